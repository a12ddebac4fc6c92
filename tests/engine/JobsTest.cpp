/*
 * Runs the engine's timed jobs against a simulated mouse and compares the reports the mouse
 * received with what the window was told. Jobs advance only when a test fires the timers, so a
 * test can act in the middle of one: press OK again, start a second job or make the device fail.
 * The Loaded fixture clears the reports, message boxes, frames and pauses of the first load, so
 * those lists start empty in a test. The progress and indicator tests call the engine's step
 * functions directly, with no job running.
 */
#include "EngineFixture.h"

#include "model/AddressMap.h"

#include <random>

namespace vantor {
namespace {

// Addresses of the write reports the mouse received, in order.
std::vector<int> Writes(const CSimulatedMouse& mouse, size_t from = 0)
{
    // An address is split over two bytes that are not adjacent: the low byte is report[2] and the
    // high byte report[4]. For 0x0300 they are 0x00 and 0x03, joined as 0x00 | 0x03 << 8. Only
    // sent reports count, so a reply that carries 0xDE in the same place is not mistaken for a
    // write.
    std::vector<int> out;
    for (size_t i = from; i < mouse.log.size(); ++i) {
        const SimExchange& e = mouse.log[i];
        if (e.direction == 's' && e.report[1] == 0xDE)
            out.push_back(e.report[2] | (e.report[4] << 8));
    }
    return out;
}

TEST(SaveAll, WritesExactlyTheDirtyCellsBelowTheImageSizeInAscendingOrder)
{
    Loaded f;
    // The cells are set out of order on purpose: the ascending order expected below must come from
    // the job's own list, not from the order of the edits.
    f.engine.editImage.SetCell(0x1000, 0x11);
    f.engine.editImage.SetCell(10, 0x22);
    f.engine.editImage.SetCell(0x0300, 0x33);
    f.engine.editImage.SetCell(7000, 0x44); // past the KX41 memory: never listed
    f.engine.SetEditChanged(true);
    f.engine.OnApply();
    EXPECT_EQ(f.engine.jobRunning, 1);
    EXPECT_FALSE(f.view.jobControlsEnabled);
    f.timers.RunAll();

    EXPECT_EQ(Writes(*f.mouse), (std::vector<int>{10, 0x0300, 0x1000}));
    EXPECT_EQ(f.mouse->ByteAt(0x1000), 0x11);
    EXPECT_EQ(f.engine.editImage.cells[0x1000].dirty, 0);
    // The cell outside the memory stays dirty after a successful save, yet editChanged drops to 0
    // and Apply is disabled. A leftover dirty flag up there must not keep the window in its
    // changed state.
    EXPECT_EQ(f.engine.editImage.cells[7000].dirty, 1);
    EXPECT_EQ(f.mouse->controls.front(), Control(5, 0, 0));
    EXPECT_EQ(f.mouse->controls[f.mouse->controls.size() - 2], Control(6, 3, 3));
    EXPECT_EQ(f.mouse->controls.back(), Control(0, 0, 0));
    // The job's ticks add nothing here, because hand-fired timers do not go through the pauser.
    // The two entries are the pauses the job itself asks for; a macro save asks for 40 and 10
    // instead.
    EXPECT_EQ(f.pauser.pauses, (std::vector<int>{40, 30}));
    EXPECT_EQ(f.engine.jobRunning, 0);
    EXPECT_EQ(f.engine.editChanged, 0);
    EXPECT_FALSE(f.view.enabled[CtlApply]);
    EXPECT_TRUE(f.view.jobControlsEnabled);
    EXPECT_EQ(f.view.closes, 0);
    EXPECT_TRUE(f.view.boxes.shown.empty());
}

// Started directly, a save with no dirty cells still counts as a job: it returns 1, needs one tick
// to end and sends the closing 0,0,0. The shortcut that avoids this lies in OnApply and OnOk,
// which the second half checks.
TEST(SaveAll, AnEmptySaveFinishesAtItsFirstTick)
{
    Loaded f;
    ASSERT_EQ(f.engine.StartSaveAllJob(false), 1);
    EXPECT_EQ(f.timers.RunAll(), 1);
    EXPECT_TRUE(Writes(*f.mouse).empty());
    EXPECT_EQ(f.mouse->controls.back(), Control(0, 0, 0));

    // Apply with nothing to save starts no job; OK closes without a word to the mouse.
    f.mouse->log.clear();
    f.engine.OnApply();
    EXPECT_FALSE(f.engine.JobActive());
    // No timer is fired after this call, so the close has to happen inside OnOk itself.
    f.engine.OnOk();
    EXPECT_EQ(f.view.closes, 1);
    EXPECT_TRUE(f.mouse->log.empty());
}

TEST(SaveAll, OkClosesAfterTheSaveAndRefusesWhileAJobRuns)
{
    Loaded f;
    f.engine.editImage.SetCell(0x400, 1);
    // The first OnOk starts the save and the second arrives before any tick, so it meets a running
    // job. It is refused with one warning and adds no second close: the count is 1 once the save
    // has ended.
    f.engine.OnOk();
    f.engine.OnOk();
    EXPECT_EQ(f.view.Messages(), (std::vector<std::u16string>{u"Please Wait!"}));
    EXPECT_EQ(f.view.boxes.shown[0].icon, BoxIcon::Warning);
    f.timers.RunAll();
    EXPECT_EQ(f.view.closes, 1);
}

// Follows a save that restarts the mouse, once with the mouse returning under its old path and
// once under a new one. The reconnect must be treated as the same mouse: edits stay, the page
// comes back and no first load begins.
TEST(SaveAll, ReportRateChangeRestartsTheMouseAndKeepsTheImage)
{
    for (bool newPath : {false, true}) {
        SCOPED_TRACE(newPath);
        Loaded f;
        f.engine.RegisterNotify();
        f.engine.currentPage = 1;
        const int rate = f.engine.editImage.ValueAt(5);
        f.engine.editImage.SetCell(5, rate ^ 1);
        // With this flag set the save ends with 2,0,0 as its last command, not with the usual
        // 0,0,0, and the window waits on page 2 until the mouse is back.
        f.engine.restartPending = 1;
        if (newPath)
            f.bus.nextRestartPath = u"/dev/hidraw-after-restart";
        f.engine.OnApply();
        f.timers.RunAll();
        EXPECT_EQ(f.mouse->controls.back(), Control(2, 0, 0));
        EXPECT_EQ(f.view.statusPicture, kRestartPicture);
        EXPECT_EQ(f.engine.currentPage, 2);

        // This value exists only in the edit image, as the save is already over. If the reconnect
        // loaded the mouse again, the edit would be lost; the dirty flag and the unarmed
        // first-load timer checked below show that it does not.
        f.engine.editImage.SetCell(0x500, 9); // an edit still waiting to be saved
        const int rebuilds = f.view.rebuilds;
        f.bus.DeliverPending();
        EXPECT_EQ(f.engine.connected, 1);
        EXPECT_EQ(f.engine.restartPending, 0);
        EXPECT_EQ(f.view.statusPicture, 0);
        EXPECT_EQ(f.engine.currentPage, 1);
        EXPECT_EQ(f.view.rebuilds, rebuilds);
        EXPECT_EQ(f.engine.editImage.cells[0x500].dirty, 1);
        EXPECT_EQ(f.engine.editImage.cells[5].value, rate ^ 1);
        EXPECT_FALSE(f.timers.IsArmed(TimerFirstLoad));
        // Both images carry a device path and both must follow the mouse. If either kept the old
        // one, the save at the end of this test could go to a path where no mouse is left.
        const std::u16string expected = newPath ? u"/dev/hidraw-after-restart" : f.path;
        EXPECT_EQ(f.engine.editImage.devicePath, expected);
        EXPECT_EQ(f.engine.transferImage.devicePath, expected);

        // The next save reaches the mouse that came back.
        f.engine.OnApply();
        f.timers.RunAll();
        EXPECT_EQ(f.bus.MouseAt(expected)->ByteAt(0x500), 9);
    }
}

TEST(Jobs, StartingAJobWhileAnotherRunsSaysPleaseWait)
{
    Loaded f;
    // Gives the macro load a usable selection, so that its refusal can only come from the job
    // already running.
    f.engine.transfer.selectedMacro = 3;
    ASSERT_EQ(f.engine.StartJob(JobKind::LoadProfile), 1);
    const int listCount = f.engine.transfer.listCount;
    EXPECT_EQ(f.engine.StartJob(JobKind::LoadMacro), 0);
    EXPECT_EQ(f.view.Messages(), (std::vector<std::u16string>{u"Please Wait!"}));
    // The refusal has to come before the new job builds its address list, since the running job is
    // still working through the one in transfer.
    EXPECT_EQ(f.engine.transfer.listCount, listCount);
    EXPECT_TRUE(f.timers.IsArmed(TimerLoadProfile));
    f.timers.RunAll();
    EXPECT_EQ(f.view.refreshes, 1);

    // Cleared by hand, without an unplug event. No job is running by now, so the connection check
    // is the one that answers.
    f.engine.connected = 0;
    EXPECT_EQ(f.engine.StartJob(JobKind::SaveProfile), 0);
    EXPECT_EQ(f.view.Messages().back(), u"No Gamer Mouse Connected!");
}

TEST(Jobs, AFailedTickShowsItsJobsMessageForItsPhase)
{
    struct Case
    {
        const char* name;
        JobKind kind;
        bool inPhase2;
        std::u16string message;
    } const cases[] = {
        {"load profile, phase 1", JobKind::LoadProfile, false,
         u"Error: Failed to LOAD MOUSE CONFIGURE!"},
        {"load profile, phase 2", JobKind::LoadProfile, true,
         u"Error: Failed to LOAD DEFAULT PROFILE!"},
        {"save profile", JobKind::SaveProfile, false, u"Error: Failed to SAVE Whole EEPROM!"},
        {"load macro", JobKind::LoadMacro, false, u"Error: Failed to LOAD ONE SCRIPT!"},
        {"save all", JobKind::SaveAll, false, u"Error: Failed to SAVE MOUSE CONFIGURE!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded f;
        f.engine.transfer.selectedMacro = 2;
        for (int a = 7; a < 57; ++a) // make every write job have something to write
            f.engine.editImage.SetCell(a, f.engine.editImage.ValueAt(a) ^ 0x80);
        ASSERT_EQ(f.engine.StartJob(c.kind), 1);
        if (c.inPhase2) {
            // Phase 2 has its own timer, so its being armed marks the change of phase. The
            // assertion ends the test if the job finishes without reaching phase 2; without it
            // this loop would never end.
            while (!f.timers.IsArmed(TimerLoadProfilePhase2)) {
                ASSERT_TRUE(f.timers.FireNext());
            }
        }
        // One tick succeeds before the opens begin to fail, so the error strikes a job that is
        // under way. The job must then stop for good: one message, no timer left armed and the
        // controls enabled again.
        f.timers.FireNext();
        f.mouse->faults.failOpens = 1000;
        f.timers.RunAll();
        EXPECT_EQ(f.view.Messages(), (std::vector<std::u16string>{c.message}));
        EXPECT_EQ(f.view.boxes.shown[0].icon, BoxIcon::Error);
        EXPECT_EQ(f.engine.jobRunning, 0);
        EXPECT_TRUE(f.view.jobControlsEnabled);
        EXPECT_TRUE(f.timers.armed.empty());
    }
}

TEST(Jobs, MacroSaveSendsItsCommandsAroundTheWrites)
{
    Loaded f;
    f.engine.transfer.selectedMacro = 2;
    const int block = MacroBlockAddress(kKX41, 1, 0);
    f.engine.editImage.SetCell(block + 1, f.engine.editImage.ValueAt(block + 1) ^ 1);
    ASSERT_EQ(f.engine.StartJob(JobKind::SaveMacro), 1);
    const int listed = f.engine.transfer.listCount;
    // The list covers the whole macro, its 3 header bytes and as many data bytes as the first of
    // them says, whether dirty or not. With a length of 4 that is 7 addresses, hence 7 ticks and 2
    // + 14 + 2 = 18 control reports, although just one byte is written.
    EXPECT_EQ(listed, f.engine.editImage.ValueAt(block) + 3);
    f.timers.RunAll();
    EXPECT_EQ(Writes(*f.mouse), (std::vector<int>{block + 1}));
    // 5,0,0; 6,3,0; per tick 6,0,n and 6,1,n; then 6,3,3 and, 10 ms later, 0,0,0.
    const auto& c = f.mouse->controls;
    ASSERT_EQ(c.size(), static_cast<size_t>(2 + 2 * listed + 2));
    EXPECT_EQ(c[0], Control(5, 0, 0));
    EXPECT_EQ(c[1], Control(6, 3, 0));
    // Within a tick 6,0,n puts out the indicator lit last and 6,1,n lights the next one. The first
    // tick has nothing to put out and names 0.
    EXPECT_EQ(c[2], Control(6, 0, 0));
    EXPECT_EQ(c[3], Control(6, 1, 1));
    EXPECT_EQ(c[4], Control(6, 0, 1));
    EXPECT_EQ(c[5], Control(6, 1, 2));
    EXPECT_EQ(c[c.size() - 2], Control(6, 3, 3));
    EXPECT_EQ(c.back(), Control(0, 0, 0));
    EXPECT_EQ(f.pauser.pauses, (std::vector<int>{40, 10}));
}

TEST(Jobs, TheIndicatorChaseCirclesThroughTheLayoutsIndicators)
{
    const struct
    {
        int layout;
        std::vector<int> lit;
    } cases[] = {
        {0, {1, 2, 3, 4, 5, 1, 2}},
        {1, {1, 2, 3, 5, 6, 7, 1}},
        {2, {1, 2, 3, 4, 5, 6, 7, 8, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        Loaded f;
        f.engine.layoutIndex = c.layout;
        f.engine.indicatorCounter = 0;
        std::vector<int> lit;
        int previous = 0;
        for (size_t i = 0; i < c.lit.size(); ++i) {
            f.mouse->controls.clear();
            f.engine.IndicatorStep();
            ASSERT_EQ(f.mouse->controls.size(), 2u);
            EXPECT_EQ(f.mouse->controls[0], Control(6, 0, previous));
            // Index 4 is the last argument of Control, here the number of the indicator being lit.
            lit.push_back(f.mouse->controls[1][4]);
            previous = f.engine.indicatorCounter;
        }
        EXPECT_EQ(lit, c.lit);
    }
}

TEST(Progress, FramesAsComputed)
{
    Loaded f;
    const struct
    {
        int total;
        std::vector<int> positions;
        std::vector<int> frames; // frames shown after the start's frame 0
    } cases[] = {
        {5, {1, 2, 3, 4, 5}, {5, 10, 15, 20, 24}},
        {0, {0, 1}, {24}},
        {100, {3, 4, 8, 50, 99, 100}, {1, 2, 12, 24}},
        {26, {1, 2, 25, 26}, {1, 2, 24}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        f.view.frames.clear();
        f.engine.ProgressStart(c.total);
        for (int pos : c.positions)
            f.engine.ProgressStep(pos);
        std::vector<int> expected{0};
        expected.insert(expected.end(), c.frames.begin(), c.frames.end());
        EXPECT_EQ(f.view.frames, expected);
    }

    // Two phases: 20 addresses in phase 1 (total 40), then 5 more, then 30 more.
    f.view.frames.clear();
    // Phase 2 counts from 13 up to at most 23, whatever phase 1 reached, so the bar may step back,
    // here from 20 to 15. Five remaining addresses move it 12 / 5 = 2 frames each: position 21
    // gives 13 + 2 = 15 and position 25 gives 23.
    f.engine.ProgressStart(40);
    f.engine.ProgressStep(20);
    f.engine.ProgressPhase2Start(25);
    for (int pos = 21; pos <= 25; ++pos)
        f.engine.ProgressPhase2Step(pos);
    EXPECT_EQ(f.view.frames, (std::vector<int>{0, 20, 15, 17, 19, 21, 23}));
    f.view.frames.clear();
    // Thirty remaining addresses need 30 / 12 = 2 positions per frame: 26 gives 13 + 6 / 2 = 16.
    // Position 46 would give 26, is held at 23 and therefore shows nothing new.
    f.engine.ProgressStart(40);
    f.engine.ProgressPhase2Start(50);
    for (int pos = 21; pos <= 50; pos += 5)
        f.engine.ProgressPhase2Step(pos);
    EXPECT_EQ(f.view.frames, (std::vector<int>{0, 13, 16, 18, 21, 23}));
}

TEST(Jobs, ProfileLoadWithEmptyMacrosAndScriptsEndsAfterPhaseOne)
{
    Loaded f;
    const int p = f.engine.transfer.currentProfile;
    // Changed in the mouse after the first load, so the job finds these zeros only by reading the
    // mouse. With no macro lengths and no function codes, phase 2 has no addresses to add to the
    // list, and the bar must still finish at 24.
    for (int k = 0; k < 6; ++k)
        f.mouse->Memory()[static_cast<size_t>(MacroBlockAddress(kKX41, p, k))] = 0;
    for (int b = 0; b < 10; ++b)
        f.mouse->Memory()[static_cast<size_t>(FunctionCodeAddress(kKX41, p, b))] = 0;
    ASSERT_EQ(f.engine.StartJob(JobKind::LoadProfile), 1);
    const int listCount = f.engine.transfer.listCount;
    f.timers.RunAll();
    EXPECT_EQ(f.engine.transfer.listCount, listCount + 0);
    EXPECT_EQ(f.view.frames.back(), 24);
    EXPECT_EQ(f.view.refreshes, 1);
}

} // namespace
} // namespace vantor
