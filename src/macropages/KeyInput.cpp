#include "macropages/KeyInput.h"

#include "macro/LinuxKeys.h"
#include "pages/ControlKit.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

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
    if (event.nativeVirtualKey() != 0) {
        const int vk = static_cast<int>(event.nativeVirtualKey());
        // The scan code names the side of Shift; Ctrl and Alt are told apart by the key state.
        if (vk == VkShift)
            return event.nativeScanCode() == 0x36 ? VkRightShift : VkLeftShift;
        return vk;
    }
#endif
    return VirtualKeyOfQtKey(event);
}

int CKeyEventTranslator::Press(const QKeyEvent& event)
{
    const int vk = SidedVirtualKey(event);
    if (vk == 0)
        return 0;
    state.KeyDown(vk);
    if (vk == VkSnapshot)
        return 0; // print screen is captured on its release
    return GenericVirtualKey(vk);
}

int CKeyEventTranslator::Release(const QKeyEvent& event)
{
    // A held key repeats as release and press pairs on some systems; the key stays down.
    if (event.isAutoRepeat())
        return 0;
    const int vk = SidedVirtualKey(event);
    if (vk == 0)
        return 0;
    state.KeyUp(vk);
    return GenericVirtualKey(vk);
}

CKeyEventTranslator& ProgramKeyTranslator()
{
    static CKeyEventTranslator translator;
    return translator;
}

// ---- CCaptureWindow ----

CCaptureWindow::CCaptureWindow(QWidget* parent, int control, const char* windowClass)
    : QWidget(parent)
{
    if (control != 0)
        SetControlNumber(this, control);
    setProperty("windowClass", QString::fromLatin1(windowClass));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
}

bool CCaptureWindow::event(QEvent* e)
{
    // The field wants every key: Tab, Enter and the arrows reach it instead of moving the focus
    // or pressing a dialog's default button, and no shortcut takes a key away from it.
    if (e->type() == QEvent::ShortcutOverride) {
        e->accept();
        return true;
    }
    if (e->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(e));
        return true;
    }
    return QWidget::event(e);
}

bool CCaptureWindow::focusNextPrevChild(bool)
{
    return false;
}

void CCaptureWindow::mouseMoveEvent(QMouseEvent* e)
{
    setFocus(Qt::MouseFocusReason);
    QWidget::mouseMoveEvent(e);
}

namespace {

void DrawFieldText(QWidget* widget, const std::u16string& text, Rgb color)
{
    QPainter p(widget);
    p.fillRect(widget->rect(), Qt::white);
    p.setPen(QColor(color.red, color.green, color.blue));
    p.drawText(QRect(3, 1, widget->width() - 3, widget->height() - 1),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QString::fromStdU16String(text));
}

} // namespace

// ---- CKeyComboInput ----

CKeyComboInput::CKeyComboInput(QWidget* parent, int control, CKeyInWnd& keys_, int profile_,
                               int row_)
    : CCaptureWindow(parent, control, "KX41-Input-Dialog"), keys(&keys_), profile(profile_),
      row(row_)
{
}

void CKeyComboInput::paintEvent(QPaintEvent*)
{
    DrawFieldText(this, keys->DisplayText(profile, row), keys->TextColor(profile, row));
}

void CKeyComboInput::keyPressEvent(QKeyEvent* e)
{
    CKeyEventTranslator& translator = ProgramKeyTranslator();
    const int vk = translator.Press(*e);
    keys->Activate(profile, row);
    if (vk != 0)
        keys->KeyDown(profile, row, vk, translator.KeyState());
    e->accept();
    update();
}

void CKeyComboInput::keyReleaseEvent(QKeyEvent* e)
{
    const int vk = ProgramKeyTranslator().Release(*e);
    if (vk != 0)
        keys->KeyUp(profile, row, vk);
    e->accept();
    update();
}

void CKeyComboInput::mousePressEvent(QMouseEvent* e)
{
    keys->Activate(profile, row);
    if (e->button() == Qt::LeftButton)
        setFocus(Qt::MouseFocusReason);
}

// ---- CCmdKeyInput ----

CCmdKeyInput::CCmdKeyInput(QWidget* parent, CCmdKeyField& field_)
    : CCaptureWindow(parent, 1699, "KX41-CmdList-Input"), field(&field_)
{
}

void CCmdKeyInput::paintEvent(QPaintEvent*)
{
    DrawFieldText(this, field->DisplayText(), field->Color());
}

void CCmdKeyInput::keyPressEvent(QKeyEvent* e)
{
    CKeyEventTranslator& translator = ProgramKeyTranslator();
    const int vk = translator.Press(*e);
    if (vk != 0)
        field->KeyDown(vk, translator.KeyState());
    e->accept();
    update();
}

void CCmdKeyInput::keyReleaseEvent(QKeyEvent* e)
{
    const int vk = ProgramKeyTranslator().Release(*e);
    if (vk != 0)
        field->KeyUp(vk);
    e->accept();
    update();
}

void CCmdKeyInput::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        field->LeftButtonDown();
        update();
    }
    setFocus(Qt::MouseFocusReason);
}

// ---- CRecordingSurface ----

CRecordingSurface::CRecordingSurface(QWidget* parent, int control)
    : CCaptureWindow(parent, control, "KX41-Smart-Input-Dialog")
{
    setCursor(Qt::PointingHandCursor);
}

void CRecordingSurface::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), isEnabled() ? QColor(Qt::white) : QColor(0xee, 0xf1, 0xf4));
    p.setPen(QColor(0xb8, 0xc0, 0xc9));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (hasFocus()) {
        p.setPen(QPen(QColor(0xf0, 0x89, 0x2a), 2));
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

void CRecordingSurface::keyPressEvent(QKeyEvent* e)
{
    const int vk = ProgramKeyTranslator().Press(*e);
    if (vk != 0 && onKey)
        onKey(vk, 0);
    e->accept();
}

void CRecordingSurface::keyReleaseEvent(QKeyEvent* e)
{
    const int vk = ProgramKeyTranslator().Release(*e);
    if (vk != 0 && onKey)
        onKey(vk, 1);
    e->accept();
}

int ButtonOpcode(Qt::MouseButton button, int release)
{
    int opcode = 0;
    switch (button) {
    case Qt::LeftButton:
        opcode = 0x78;
        break;
    case Qt::RightButton:
        opcode = 0x79;
        break;
    case Qt::MiddleButton:
        opcode = 0x7A;
        break;
    case Qt::BackButton: // the first extra button
        opcode = 0x7B;
        break;
    case Qt::ForwardButton:
        opcode = 0x7C;
        break;
    default:
        return 0;
    }
    return release ? opcode | kReleaseBit : opcode;
}

void CRecordingSurface::Button(Qt::MouseButton button, int release)
{
    const int opcode = ButtonOpcode(button, release);
    if (opcode != 0 && onButton)
        onButton(opcode);
}

void CRecordingSurface::mousePressEvent(QMouseEvent* e)
{
    setFocus(Qt::MouseFocusReason);
    Button(e->button(), 0);
    e->accept();
}

void CRecordingSurface::mouseReleaseEvent(QMouseEvent* e)
{
    Button(e->button(), 1);
    e->accept();
}

void CRecordingSurface::wheelEvent(QWheelEvent* e)
{
    const int delta = e->angleDelta().y();
    if (delta != 0 && onButton)
        onButton(delta > 0 ? OpWheelUp : OpWheelDown);
    e->accept();
}

} // namespace vantor
