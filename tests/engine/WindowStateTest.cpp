/*
 * Drives the engine through a simulated mouse and a view that records its calls, checking when the
 * window may close, how profile and edit mode changes reach the view, and what the transfer
 * buttons start. Each test builds its own fixture, so no state passes between them. Jobs advance
 * when the test runs the timers by hand, which lets it look at the engine while a job is still
 * under way.
 */
#include "EngineFixture.h"

namespace vantor {
namespace {

TEST(WindowState, CloseAsksOnlyWithUnsavedChangesAndNoJob)
{
    EngineFixture f;
    const auto path = f.Plug(0x0603);
    f.bus.DeliverPending();
    ASSERT_EQ(f.engine.Start(), 1);
    EXPECT_TRUE(f.engine.OnCancel()); // a job runs: close at once
    f.timers.RunAll();
    EXPECT_TRUE(f.engine.OnCancel()); // nothing changed
    EXPECT_TRUE(f.view.boxes.shown.empty());

    f.engine.editImage.SetCell(0x700, 1);
    f.engine.SetEditChanged(true);
    EXPECT_TRUE(f.view.enabled[CtlApply]);
    EXPECT_TRUE(f.view.changedMarker);
    // The answer has to be in place before OnCancel, which returns the outcome of the question
    // directly. Cancel keeps the window open and the cell dirty.
    f.view.boxes.answer = kBoxCancel;
    EXPECT_FALSE(f.engine.OnCancel());
    ASSERT_EQ(f.view.boxes.shown.size(), 1u);
    EXPECT_EQ(f.view.boxes.shown[0].text, u"Really have to give up all the changes?");
    EXPECT_EQ(f.view.boxes.shown[0].icon, BoxIcon::Question);
    EXPECT_FALSE(f.view.boxes.shown[0].topmost);
    EXPECT_EQ(f.engine.editImage.cells[0x700].dirty, 1);
    f.view.boxes.answer = kBoxOk;
    EXPECT_TRUE(f.engine.OnCancel());

    // The changed state follows the dirty cells inside the image only.
    f.engine.editImage.cells[0x700].dirty = 0;
    // Cell 7000 exists in the array but lies past the 6169 bytes this model holds, so its dirty
    // flag must not count.
    f.engine.editImage.cells[7000].dirty = 1;
    f.engine.RecomputeEditChanged();
    EXPECT_EQ(f.engine.editChanged, 0);
    EXPECT_FALSE(f.view.enabled[CtlApply]);
    (void)path;
}

TEST(WindowState, ProfileSelectionAndEditModes)
{
    EngineFixture f;
    f.Plug(0x0603);
    ASSERT_EQ(f.ConnectAndLoad(), 1);
    const int start = f.engine.transfer.currentProfile;
    // Selecting the profile that is already current sends nothing to the view.
    f.engine.SelectProfile(start);
    EXPECT_TRUE(f.view.profileButtons.empty());

    // Picks a different profile from 1 to 3: 1 gives 2, 2 gives 3, and 3 wraps to 1.
    const int other = start == 3 ? 1 : start + 1;
    f.engine.SelectProfile(other);
    EXPECT_EQ(f.engine.transfer.currentProfile, other);
    // The view logs the profile being left as a negative number, then the new one: from 1 to 2
    // gives -1, 2.
    EXPECT_EQ(f.view.profileButtons, (std::vector<int>{-start, other}));
    EXPECT_EQ(f.view.profilePages, (std::vector<int>{-start, other}));

    // While a job runs, a selection is ignored and the current profile stays.
    f.engine.jobRunning = 1;
    f.engine.SelectProfile(start);
    EXPECT_EQ(f.engine.transfer.currentProfile, other);
    f.engine.jobRunning = 0;

    f.view.profilePages.clear();
    f.engine.SetEditMode(1);
    EXPECT_EQ(f.engine.editMode, 1);
    // A mode change takes the current profile's page away and shows it again, hence the same
    // number twice.
    EXPECT_EQ(f.view.profilePages, (std::vector<int>{-other, other}));
    EXPECT_EQ(f.view.libraryViewUpdates, 1);
    f.engine.SetEditMode(1);
    EXPECT_EQ(f.view.libraryViewUpdates, 1);
    // Mode 3 is refused and leaves mode 1 in force.
    f.engine.SetEditMode(3);
    EXPECT_EQ(f.engine.editMode, 1);
}

TEST(WindowState, TransferButtonsFollowTheEditMode)
{
    EngineFixture f;
    const auto path = f.Plug(0x0603);
    ASSERT_EQ(f.ConnectAndLoad(), 1);
    f.engine.transfer.selectedScript = 1;
    f.engine.SetEditMode(2);
    // In mode 2 this button loads the selected script; in mode 1, below, the same button acts on
    // the macro selection.
    f.engine.OnTransferButton(1733);
    EXPECT_TRUE(f.timers.IsArmed(TimerLoadScript));
    f.timers.RunAll();
    EXPECT_EQ(f.engine.transfer.scriptLoaded[1], 1);
    EXPECT_EQ(f.view.refreshes, 1);
    f.engine.SetEditMode(1);
    f.engine.transfer.selectedMacro = 10; // nothing selected: no job, no word
    f.engine.OnTransferButton(1733);
    EXPECT_TRUE(f.timers.armed.empty());
    f.engine.OnTransferButton(1999);
    EXPECT_TRUE(f.timers.armed.empty());
    EXPECT_TRUE(f.view.boxes.shown.empty());
    (void)path;
}

} // namespace
} // namespace vantor
