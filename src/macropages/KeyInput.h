#pragma once

#include "macro/KeyCapture.h"
#include "macro/KeyNames.h"
#include "pages/KeyEvents.h"

#include <QWidget>

#include <functional>

class QKeyEvent;
class QWheelEvent;

namespace vantor {

// What the capture windows see of the keyboard: key events become the virtual keys of key
// messages (generic Shift, Ctrl and Alt), while the key state keeps the side of every modifier,
// so that the left-hand rule of the macro core tells left from right.
class CKeyEventTranslator
{
public:
    // The virtual key of a press or release, 0 when the key has none or the event is one the
    // capture never sees (print screen reports only its release).
    int Press(const QKeyEvent& event);
    int Release(const QKeyEvent& event);
    const CKeyStateSource& KeyState() const { return state; }
    // The keyboard went to another window or application: what it releases there is never
    // seen, so nothing counts as held any more.
    void ForgetHeldKeys() { state.Clear(); }

private:
    CKeyStateTracker state;
};

// The key state is one for the whole program, as the keyboard is.
CKeyEventTranslator& ProgramKeyTranslator();

// Base of the three capture windows: takes every key, Tab and arrows included, and takes the
// focus when the pointer moves over it.
class CCaptureWindow : public QWidget
{
    Q_OBJECT
public:
    CCaptureWindow(QWidget* parent, int control, const char* windowClass);

    // Called when the window loses the keyboard (focus moved, window or application
    // deactivated), after the program's key state has forgotten every held key.
    std::function<void()> onKeyboardLost;

protected:
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

// A key-combination field of a button assignment page ("KX41-Input-Dialog"): feeds its keys to
// the shared CKeyInWnd, which writes them into the edit image, and shows the field's text.
class CKeyComboInput : public CCaptureWindow
{
    Q_OBJECT
public:
    CKeyComboInput(QWidget* parent, int control, CKeyInWnd& keys, int profile, int row);
    int Profile() const { return profile; }
    int Row() const { return row; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    CKeyInWnd* keys;
    int profile;
    int row;
};

// The key field 1699 of the Keyboard edit dialog ("KX41-CmdList-Input").
class CCmdKeyInput : public CCaptureWindow
{
    Q_OBJECT
public:
    CCmdKeyInput(QWidget* parent, CCmdKeyField& field);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    CCmdKeyField* field;
};

// The recording surface of the macro and script pages ("KX41-Smart-Input-Dialog"): hands keys,
// mouse buttons and wheel steps to the recorder.
class CRecordingSurface : public CCaptureWindow
{
    Q_OBJECT
public:
    CRecordingSurface(QWidget* parent, int control);

    std::function<void(int virtualKey, int release)> onKey;
    std::function<void(int opcode)> onButton;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Button(Qt::MouseButton button, int release);
};

// The opcode a mouse button records, 0 for a button the recorder does not know.
int ButtonOpcode(Qt::MouseButton button, int release);

// The wheel step a wheel event records, by the way the wheel physically turned: 0xFE away from
// the user, 0x7E towards; 0 for none.
int WheelOpcode(const QWheelEvent& event);

} // namespace vantor
