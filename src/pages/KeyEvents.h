#pragma once

#include <QLineEdit>

class QKeyEvent;

namespace vantor {

// One key of a US keyboard as Qt names it, for key events that carry no scan code.
struct QtKeyRow
{
    int qtKey;
    int virtualKey;
};

// The sided virtual key of a key event, as the United States English layout names the physical
// key: on Linux from the scan code the event carries, on Windows from its virtual key and scan
// code; so that what is captured does not depend on the user's layout. From the key Qt reports
// when the event names no physical key. 0 for a key without one.
int SidedVirtualKey(const QKeyEvent& event);

// The character the physical key of a press types on a US keyboard (Shift taken from the event),
// 0 for a key that types none there.
char16_t UsCharacterOfKey(const QKeyEvent& event);

// A one-character key field that shows and reports the character of the physical key pressed on a
// US keyboard, whatever the user's layout types: the key's code then makes the mouse send the key
// the user pressed. Keys that type nothing on a US keyboard are ignored; editing keys (Backspace,
// Delete, arrows) act as usual.
class CUsKeyCharEdit : public QLineEdit
{
public:
    explicit CUsKeyCharEdit(QWidget* parent);

    // No input method composes in this field: a dead key is a key press like any other, and a
    // character an input method would commit is not what the mouse sends.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
};

} // namespace vantor
