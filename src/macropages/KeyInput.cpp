/*
 * Turns Qt key, mouse and wheel events into virtual keys and opcodes for two key fields and a
 * recording surface. The windows share one translator, which tracks the held keys and returns the
 * key to report, or 0 for nothing. The window then hands the key to its key object or its
 * callback. Because the held keys are shared state, the common base class clears them when a
 * window loses the keyboard. The fields draw their text from the key objects, so they ask for a
 * repaint after each key.
 */
#include "macropages/KeyInput.h"

#include "macro/LinuxKeys.h"
#include "pages/ControlKit.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <array>

namespace vantor {

// Unlike Release, this does not filter auto-repeat, so a held key is reported again with each
// repeat.
int CKeyEventTranslator::Press(const QKeyEvent& event)
{
    const int vk = SidedVirtualKey(event);
    if (vk == 0)
        return 0;
    state.KeyDown(vk);
    state.SetEventKey(vk); // a sided modifier names its own side
    if (vk == VkSnapshot)
        return 0; // print screen is captured on its release
    // Callers get the generic key; the side stays in the state, which they can pass on through
    // KeyState.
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
    state.SetEventKey(vk);
    // Print screen reaches the callers only from here, since Press returns 0 for it.
    return GenericVirtualKey(vk);
}

CKeyEventTranslator& ProgramKeyTranslator()
{
    // Built on first use and shared, because held keys belong to the keyboard and not to one
    // window.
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
    // Without tracking, Qt sends mouse moves only while a button is held, and mouseMoveEvent
    // relies on plain hovering to take the focus.
    setMouseTracking(true);
    // An input method could use key presses to compose text, and they would not arrive as plain
    // keys.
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
        // An accepted override makes Qt deliver the key as an ordinary press instead of running
        // the shortcut.
        e->accept();
        return true;
    }
    if (e->type() == QEvent::KeyPress) {
        // Calls the handler directly because QWidget::event would first try Tab as a focus move.
        keyPressEvent(static_cast<QKeyEvent*>(e));
        return true;
    }
    // The release of a key held now goes to another window, so the key would otherwise count as
    // held from then on. Qt also sends WindowDeactivate to child widgets without the focus, so
    // onKeyboardLost must bear being called more than once. The event still goes on to QWidget.
    if (e->type() == QEvent::FocusOut || e->type() == QEvent::WindowDeactivate) {
        ProgramKeyTranslator().ForgetHeldKeys();
        if (onKeyboardLost)
            onKeyboardLost();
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
    // The text starts 3 pixels in and 1 down: a widget of 150 by 20 leaves it a box of 147 by 19.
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
    onKeyboardLost = [this] { keys->ForgetLastKey(); };
}

void CKeyComboInput::paintEvent(QPaintEvent*)
{
    DrawFieldText(this, keys->DisplayText(profile, row), keys->TextColor(profile, row));
}

void CKeyComboInput::keyPressEvent(QKeyEvent* e)
{
    CKeyEventTranslator& translator = ProgramKeyTranslator();
    const int vk = translator.Press(*e);
    // Runs even when the key gives 0, and before KeyDown, so the row is active by the time a key
    // arrives.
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
    // Any button activates the row, but only the left one takes the focus.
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
    // An unaccepted key would go on to the parent dialog, where Escape cancels and Enter presses
    // the default button.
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
    // With a one-pixel pen, drawRect covers one pixel more than the rectangle's size. A widget 100
    // wide therefore uses 99, which fills columns 0 to 99 and keeps the right edge visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (hasFocus()) {
        p.setPen(QPen(QColor(0xf0, 0x89, 0x2a), 2));
        p.drawRect(rect().adjusted(1, 1, -1, -1));
    }
}

void CRecordingSurface::keyPressEvent(QKeyEvent* e)
{
    const int vk = ProgramKeyTranslator().Press(*e);
    // The second argument is 0 for a press and 1 for a release; a repeating key gives several 0
    // calls before its 1.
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

// A release is the press opcode with kReleaseBit added: the left button gives 0x78, then 0x78 |
// kReleaseBit. 0 marks a button that is not recorded.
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
    // Qt sends the release to the widget that took the press even if the pointer has left it, so a
    // recorded press is not left without its release.
    Button(e->button(), 1);
    e->accept();
}

int WheelOpcode(const QWheelEvent& event)
{
    // Qt turns a vertical wheel into a horizontal one while Alt (on some systems Shift) is held;
    // the turn of the wheel is what counts. A wheel tilted sideways records nothing.
    const QPoint angle = event.angleDelta();
    int delta = angle.y();
    // With Alt held, an angle of (120, 0) is read as 120; without a modifier the same angle is a
    // sideways tilt and gives 0.
    if (delta == 0 && (event.modifiers() & (Qt::AltModifier | Qt::ShiftModifier)))
        delta = angle.x();
    // Natural scrolling reports the opposite of the way the wheel turned.
    if (event.inverted())
        delta = -delta;
    if (delta == 0)
        return 0;
    // Only the sign counts, so 15 and 120 both give one wheel-up. An inverted 120 has become -120
    // and gives wheel-down.
    return delta > 0 ? OpWheelUp : OpWheelDown;
}

void CRecordingSurface::wheelEvent(QWheelEvent* e)
{
    const int opcode = WheelOpcode(*e);
    if (opcode != 0 && onButton)
        onButton(opcode);
    // Accepting the event keeps a scrolling parent from moving while the wheel is recorded.
    e->accept();
}

} // namespace vantor
