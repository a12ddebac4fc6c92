#include "pages/KeyEvents.h"

#include "macro/KeyNames.h"
#include "macro/LinuxKeys.h"
#include "macro/WindowsKeys.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

#include <array>

namespace vantor {

namespace {

// The keys of a US keyboard by the names Qt gives them; keypad keys are told apart by the keypad
// flag of the event. Shift, Ctrl and Alt give their generic keys: such an event names no side.
// clang-format off
constexpr std::array<QtKeyRow, 58> kQtKeyTable = {{
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09}, {Qt::Key_Backtab, 0x09},
    {Qt::Key_Return, 0x0D}, {Qt::Key_Enter, 0x0D},
    {Qt::Key_Shift, 0x10}, {Qt::Key_Control, 0x11}, {Qt::Key_Alt, 0x12},
    {Qt::Key_Pause, 0x13}, {Qt::Key_CapsLock, 0x14}, {Qt::Key_Escape, 0x1B},
    {Qt::Key_Space, 0x20}, {Qt::Key_PageUp, 0x21}, {Qt::Key_PageDown, 0x22},
    {Qt::Key_End, 0x23}, {Qt::Key_Home, 0x24},
    {Qt::Key_Left, 0x25}, {Qt::Key_Up, 0x26}, {Qt::Key_Right, 0x27}, {Qt::Key_Down, 0x28},
    {Qt::Key_Print, 0x2C}, {Qt::Key_Insert, 0x2D}, {Qt::Key_Delete, 0x2E},
    {Qt::Key_Meta, 0x5B}, {Qt::Key_Super_L, 0x5B}, {Qt::Key_Super_R, 0x5C}, {Qt::Key_Menu, 0x5D},
    {Qt::Key_F1, 0x70}, {Qt::Key_F2, 0x71}, {Qt::Key_F3, 0x72}, {Qt::Key_F4, 0x73},
    {Qt::Key_F5, 0x74}, {Qt::Key_F6, 0x75}, {Qt::Key_F7, 0x76}, {Qt::Key_F8, 0x77},
    {Qt::Key_F9, 0x78}, {Qt::Key_F10, 0x79}, {Qt::Key_F11, 0x7A}, {Qt::Key_F12, 0x7B},
    {Qt::Key_NumLock, 0x90}, {Qt::Key_ScrollLock, 0x91},
    {Qt::Key_Semicolon, 0xBA}, {Qt::Key_Equal, 0xBB}, {Qt::Key_Comma, 0xBC},
    {Qt::Key_Minus, 0xBD}, {Qt::Key_Period, 0xBE}, {Qt::Key_Slash, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0}, {Qt::Key_BracketLeft, 0xDB}, {Qt::Key_Backslash, 0xDC},
    {Qt::Key_BracketRight, 0xDD}, {Qt::Key_Apostrophe, 0xDE},
    {Qt::Key_Plus, 0xBB}, {Qt::Key_Underscore, 0xBD}, {Qt::Key_Colon, 0xBA},
    {Qt::Key_Less, 0xBC}, {Qt::Key_Greater, 0xBE}, {Qt::Key_Question, 0xBF},
}};

// Keypad keys as Qt names them with the keypad flag.
constexpr std::array<QtKeyRow, 16> kQtKeypadTable = {{
    {Qt::Key_0, 0x60}, {Qt::Key_1, 0x61}, {Qt::Key_2, 0x62}, {Qt::Key_3, 0x63},
    {Qt::Key_4, 0x64}, {Qt::Key_5, 0x65}, {Qt::Key_6, 0x66}, {Qt::Key_7, 0x67},
    {Qt::Key_8, 0x68}, {Qt::Key_9, 0x69}, {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0x6B},
    {Qt::Key_Minus, 0x6D}, {Qt::Key_Period, 0x6E}, {Qt::Key_Slash, 0x6F}, {Qt::Key_Enter, 0x0D},
}};
// clang-format on

int FromTable(const auto& table, int key)
{
    for (const QtKeyRow& row : table)
        if (row.qtKey == key)
            return row.virtualKey;
    return 0;
}

int VirtualKeyOfQtKey(const QKeyEvent& event)
{
    const int key = event.key();
    if (event.modifiers() & Qt::KeypadModifier) {
        if (const int vk = FromTable(kQtKeypadTable, key))
            return vk;
    }
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key; // the virtual keys of letters and digits are their upper-case characters
    return FromTable(kQtKeyTable, key);
}

} // namespace

int SidedVirtualKey(const QKeyEvent& event)
{
#if defined(Q_OS_LINUX)
    if (event.nativeScanCode() != 0)
        if (const int vk = VirtualKeyFromXkbKeycode(static_cast<int>(event.nativeScanCode())))
            return vk;
#elif defined(Q_OS_WIN)
    if (event.nativeVirtualKey() != 0)
        return SidedVirtualKeyFromWindowsKey(static_cast<int>(event.nativeVirtualKey()),
                                             static_cast<int>(event.nativeScanCode()));
#endif
    return VirtualKeyOfQtKey(event);
}

char16_t UsCharacterOfKey(const QKeyEvent& event)
{
    const int usage = KeyCodeFromVirtualKey(SidedVirtualKey(event));
    return UsageToChar(usage, (event.modifiers() & Qt::ShiftModifier) ? 1 : 0);
}

CUsKeyCharEdit::CUsKeyCharEdit(QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(1);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

QVariant CUsKeyCharEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImEnabled)
        return false;
    return QLineEdit::inputMethodQuery(query);
}

void CUsKeyCharEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // What an input method composes is dropped: the field holds the last physical key.
    event->accept();
}

void CUsKeyCharEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    const bool typesText = !typed.isEmpty() && typed.at(0).isPrint();
    char16_t c = UsCharacterOfKey(*event);
    // An event without a physical key (a synthesised one) and a keypad key type what they say.
    if (c == 0 && typesText &&
        (event->nativeScanCode() == 0 || (event->modifiers() & Qt::KeypadModifier)))
        c = typed.at(0).unicode();
    if (c == 0 || c == u'\r') {
        // Keys that type nothing on a US keyboard; Enter keeps its usual meaning.
        if (!typesText)
            QLineEdit::keyPressEvent(event);
        else
            event->accept();
        return;
    }
    const QString text{QChar(c)};
    if (text != this->text())
        setText(text);
    Q_EMIT textEdited(text);
    event->accept();
}

} // namespace vantor
