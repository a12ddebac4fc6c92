// The window's notices for a mouse that went away: "Save again" withdrawn with its mouse, and the
// edits a cut save had not brought to the mouse offered when it comes back.
#include "WindowFixture.h"

#include "app/NoticePanel.h"

#include <QPushButton>

namespace vantor {
namespace {

// The row of the function list that repeats mouse shots.
constexpr int kKeepshotMouse = 4;

class KeptEditsWindowTest : public WindowFixture
{
};

// The notice of bytes that did not hold goes with the mouse: it is hidden on the unplug, and the
// next mouse's edit is not written by it.
TEST_F(KeptEditsWindowTest, SaveAgainIsWithdrawnWithItsMouse)
{
    const auto first = Plug(0x0603);
    Start();
    const int address = Code(3);
    Mouse(first).faults.stuckAddresses = {address};
    Choose(3, kKeepshotMouse);
    Apply();
    ASSERT_TRUE(window->notice->isVisible());
    ASSERT_EQ(window->notice->acceptButton->text(), QStringLiteral("Save again"));

    bus.Unplug(first);
    Settle();
    EXPECT_FALSE(window->notice->isVisible());
    const auto second = Plug(0x0603);
    Settle();
    ASSERT_EQ(Engine().connected, 1);
    const int before = Mouse(second).ByteAt(address);
    Choose(3, kKeepshotMouse); // not applied
    Mouse(second).log.clear();
    QTest::mouseClick(window->notice->acceptButton, Qt::LeftButton); // a stale click
    Settle();
    EXPECT_EQ(Mouse(second).ByteAt(address), before);
}

// A save cut short by an unplug: the window says so; when the same mouse is back the notice
// lists, in the save summary's words, what did not reach it, and "Save now" writes it.
TEST_F(KeptEditsWindowTest, TheMouseBackIsOfferedWhatTheCutSaveDidNotWrite)
{
    const auto path = Plug(0x0603);
    Start();
    auto mouse = bus.SharedMouseAt(path);
    for (int button = 2; button <= 5; ++button)
        Choose(button, kKeepshotMouse);
    QTest::mouseClick(window->Control(CtlApply), Qt::LeftButton);
    timers.FireNext();
    timers.FireNext();
    bus.Unplug(path);
    bus.DeliverPending();
    ASSERT_EQ(Engine().connected, 0);
    ASSERT_FALSE(Texts().empty());
    EXPECT_EQ(Texts().back(), u"Error: Failed to SAVE MOUSE CONFIGURE! The mouse went away before "
                              u"the save was done.");

    bus.Plug(mouse, path);
    Settle();
    ASSERT_EQ(Engine().connected, 1);
    ASSERT_TRUE(window->notice->isVisible());
    EXPECT_EQ(window->notice->acceptButton->text(), QStringLiteral("Save now"));
    EXPECT_EQ(window->notice->Text(), window->SaveSummaryText());
    EXPECT_FALSE(window->notice->Text().isEmpty());
    EXPECT_TRUE(window->Control(CtlApply)->isEnabled());
    QTest::mouseClick(window->notice->acceptButton, Qt::LeftButton);
    Settle();
    for (int button = 2; button <= 5; ++button)
        EXPECT_EQ(mouse->ByteAt(Code(button)), Value(Code(button))) << button;
    EXPECT_FALSE(Engine().UnsavedEdits());
}

// The offer goes with the mouse it was made for.
TEST_F(KeptEditsWindowTest, TheOfferIsHiddenWhenItsMouseGoesAgain)
{
    const auto path = Plug(0x0603);
    Start();
    auto mouse = bus.SharedMouseAt(path);
    Choose(2, kKeepshotMouse);
    bus.Unplug(path);
    Settle();
    bus.Plug(mouse, path);
    Settle();
    ASSERT_TRUE(window->notice->isVisible());
    bus.Unplug(path);
    Settle();
    EXPECT_FALSE(window->notice->isVisible());
}

} // namespace
} // namespace vantor
