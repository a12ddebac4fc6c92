/*
 * Sends key events to a key-combination field and checks both the text it shows and the record it
 * writes into the edit copy. The field hands its captures to CKeyInWnd, which changes the engine's
 * edit image and reports the change through the sink. Byte 0 of the record collects the modifier
 * bits, and bytes 1 to 3 take the ordinary keys in the order they were pressed. The last test
 * skips the field and asks SidedVirtualKey directly.
 */
#include "UiFixture.h"

#include "macropages/KeyInput.h"

#include <QTest>

namespace vantor::test {
namespace {

// The changed state the capture reports, kept by the engine as the window would.
struct EngineSink : CEditChangeSink
{
    explicit EngineSink(CMainFrameEngine& e) : engine(&e) {}
    void SetEditChanged(int changed) override { engine->SetEditChanged(changed != 0); }
    CMainFrameEngine* engine;
};

// A key-combination field of profile 1, button row 2, on a loaded mouse.
struct ComboFixture : UiFixture, ::testing::Test
{
    ComboFixture()
    {
        ConnectAndLoad(nullptr);
        // The image is loaded and attached before the field is cleared, and clearing gives the
        // tests an empty record to start from.
        keys.Attach(engine.editImage, sink);
        keys.ClearField(0, 2, 1);
        field = new CKeyComboInput(&window, 1196, keys, 0, 2);
        field->resize(200, 20);
        address = CKeyInWnd::RecordAddressOf(engine.editImage.Family(), 0, 2);
    }
    int Byte(int offset) const { return engine.editImage.ValueAt(address + offset); }
    std::u16string Text() const { return keys.Field(0, 2).fieldText; }

    EngineSink sink{engine};
    CKeyInWnd keys;
    CKeyComboInput* field = nullptr;
    int address = 0;
};

TEST_F(ComboFixture, LeftShiftThenARightCtrlGiveTheirSidesAndMask0x12)
{
    PressKey(field, Qt::Key_Shift, xkb::LeftShift);
    PressKey(field, Qt::Key_A, xkb::A);
    PressKey(field, Qt::Key_Control, xkb::RightCtrl);
    EXPECT_EQ(Text(), u"[LShift]+[A]+[RCtrl]");
    // Left Shift sets 0x02 and right Ctrl 0x10, together 0x12. Modifiers take no key slot, so A
    // lands in byte 1 and byte 2 stays zero.
    EXPECT_EQ(Byte(0), 0x12);
    EXPECT_EQ(Byte(1), 0x04);
    EXPECT_EQ(Byte(2), 0x00);
    EXPECT_EQ(engine.editChanged, 1);
    EXPECT_EQ(keys.TextColor(0, 2), kTouchedColor);
    for (Qt::Key key : {Qt::Key_Control, Qt::Key_A, Qt::Key_Shift})
        QTest::keyRelease(field, key);
}

TEST_F(ComboFixture, HeldKeyRepeatsAreCapturedOnce)
{
    QTest::keyPress(field, Qt::Key_A);
    // X11 repeats a held key as release and press pairs marked as repeats.
    SendKey(field, QEvent::KeyRelease, Qt::Key_A, xkb::A, true);
    SendKey(field, QEvent::KeyPress, Qt::Key_A, xkb::A, true);
    // The release marked as a repeat did not free the key, so A still counts as held and this
    // unmarked press adds nothing.
    QTest::keyPress(field, Qt::Key_A);
    EXPECT_EQ(Text(), u"[A]");
    EXPECT_EQ(Byte(1), 0x04);
    EXPECT_EQ(Byte(2), 0x00);
    QTest::keyRelease(field, Qt::Key_A);
    QTest::keyPress(field, Qt::Key_A);
    EXPECT_EQ(Text(), u"[A]+[A]") << "a new press after the release counts again";
    QTest::keyRelease(field, Qt::Key_A);
}

TEST_F(ComboFixture, PrintScreenIsCapturedOnItsRelease)
{
    // The press must leave no trace, or one stroke would be captured twice.
    QTest::keyPress(field, Qt::Key_Print);
    EXPECT_EQ(Text(), u"");
    EXPECT_EQ(Byte(1), 0x00);
    QTest::keyRelease(field, Qt::Key_Print);
    EXPECT_EQ(Text(), u"[PrtSc]");
    EXPECT_EQ(Byte(1), 0x46);
}

TEST_F(ComboFixture, AFourthKeyIsIgnored)
{
    // The record has three key slots, so E, F and G fill bytes 1 to 3 and H finds none free.
    for (Qt::Key key : {Qt::Key_E, Qt::Key_F, Qt::Key_G, Qt::Key_H}) {
        QTest::keyPress(field, key);
        QTest::keyRelease(field, key);
    }
    EXPECT_EQ(Text(), u"[E]+[F]+[G]");
    EXPECT_EQ(Byte(1), 0x08);
    EXPECT_EQ(Byte(2), 0x09);
    EXPECT_EQ(Byte(3), 0x0A);
}

TEST_F(ComboFixture, ThePhysicalKeyCountsWhateverTheLayoutCallsIt)
{
    // On a French layout the key right of Tab reports "A" and the key where US has A reports
    // "Q"; the field names the physical key, as a US keyboard would.
    PressKey(field, Qt::Key_Q, xkb::A);
    ReleaseKey(field, Qt::Key_Q, xkb::A);
    EXPECT_EQ(Text(), u"[A]");
    EXPECT_EQ(Byte(1), 0x04);
}

// Alt+Tab from a key field: the left Alt comes up in another window.
TEST_F(ComboFixture, AModifierReleasedElsewhereLeavesTheRightHandKeyItsSide)
{
    PressKey(field, Qt::Key_Alt, xkb::LeftAlt);
    // The field never sees a release that goes to another window; losing the focus makes it forget
    // the held keys. Otherwise the left Alt would still count as down when the right one is
    // pressed.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(field, &out);
    PressKey(field, Qt::Key_AltGr, xkb::RightAlt);
    ReleaseKey(field, Qt::Key_AltGr, xkb::RightAlt);
    PressKey(field, Qt::Key_Alt, xkb::LeftAlt);
    EXPECT_EQ(Text(), u"[LAlt]+[RAlt]");
    // 0x04 for the left Alt plus 0x40 for the right one; pressing the left again adds no second
    // entry.
    EXPECT_EQ(Byte(0), 0x44);
    ReleaseKey(field, Qt::Key_Alt, xkb::LeftAlt);
    // With the left Ctrl still held, the right one is the right one.
    PressKey(field, Qt::Key_Control, xkb::LeftCtrl);
    PressKey(field, Qt::Key_Control, xkb::RightCtrl);
    EXPECT_EQ(Text(), u"[LAlt]+[RAlt]+[LCtrl]+[RCtrl]");
    ReleaseKey(field, Qt::Key_Control, xkb::RightCtrl);
    ReleaseKey(field, Qt::Key_Control, xkb::LeftCtrl);
}

TEST_F(ComboFixture, TabAndEnterReachTheFieldInsteadOfMovingTheFocus)
{
    window.show();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Tab);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(Text(), u"[Tab]+[Enter]");
    window.hide();
}

TEST(KeyTranslation, EventsWithoutAScanCodeFallBackToTheKeyName)
{
    struct Row
    {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int virtualKey;
    };
    const Row rows[] = {
        {"letter", Qt::Key_K, Qt::NoModifier, 0x4B},
        {"digit", Qt::Key_7, Qt::NoModifier, 0x37},
        {"keypad digit", Qt::Key_7, Qt::KeypadModifier, 0x67},
        {"keypad enter is enter", Qt::Key_Enter, Qt::KeypadModifier, 0x0D},
        {"F12", Qt::Key_F12, Qt::NoModifier, 0x7B},
        {"generic shift", Qt::Key_Shift, Qt::ShiftModifier, 0x10},
        {"grave", Qt::Key_QuoteLeft, Qt::NoModifier, 0xC0},
        {"unknown", Qt::Key_Launch0, Qt::NoModifier, 0},
    };
    for (const Row& row : rows) {
        // Built without native codes, the event has scan code zero, so the key name and the keypad
        // flag decide: 7 gives 0x37, or 0x67 from the keypad.
        QKeyEvent event(QEvent::KeyPress, row.key, row.modifiers);
        EXPECT_EQ(SidedVirtualKey(event), row.virtualKey) << row.name;
    }
    QKeyEvent rightAlt(QEvent::KeyPress, Qt::Key_AltGr, Qt::NoModifier, 108, 0, 0);
    EXPECT_EQ(SidedVirtualKey(rightAlt), VkRightMenu) << "scan code wins over the key name";
}

} // namespace
} // namespace vantor::test
