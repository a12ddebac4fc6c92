// Connection and job paths where the mouse's memory or the user's edits used to be lost.
#include "EngineFixture.h"

#include "device/ModelTable.h"
#include "macro/Instruction.h"
#include "model/AddressMap.h"

namespace vantor {
namespace {

// Six macros of profile 2 on the mouse, each three bytes long.
void PutProfile2Macros(CSimulatedMouse& mouse, int family)
{
    for (int slot = 0; slot < kMacroSlots; ++slot) {
        const int block = MacroBlockAddress(family, 2, slot);
        auto& memory = mouse.Memory();
        memory[static_cast<size_t>(block)] = 3;
        memory[static_cast<size_t>(block + 3)] = 0x04;
        memory[static_cast<size_t>(block + 4)] = 0x01;
        memory[static_cast<size_t>(block + 5)] = 0x84;
    }
}

// A profile 2 load marks its macros loaded; a new connection must forget that, or a profile save
// on profile 2 writes the never-read length cells (0) over the mouse's macros.
TEST(Mends, LoadedMacroMarksDoNotSurviveANewConnection)
{
    for (int model : {0x0603, 0x0701}) {
        SCOPED_TRACE(model);
        Loaded f(model);
        const int family = f.engine.editImage.Family();
        PutProfile2Macros(*f.mouse, family);
        f.engine.SelectProfile(2);
        ASSERT_EQ(f.engine.StartJob(JobKind::LoadProfile), 1);
        f.timers.RunAll();

        f.Replug();
        ASSERT_EQ(f.engine.connected, 1);
        // The first load's own setting change of a KX52 goes out first.
        f.engine.OnApply();
        f.timers.RunAll();
        const std::vector<uint8_t> before = f.mouse->Memory();
        f.engine.SelectProfile(2);
        f.engine.StartJob(JobKind::SaveProfile);
        f.timers.RunAll();
        f.engine.OnApply();
        f.timers.RunAll();
        for (size_t a = 0; a < before.size(); ++a)
            EXPECT_EQ(f.mouse->Memory()[a], before[a]) << "written unasked at " << a;
    }
}

// Unplugging during any job but the first load gives the job controls back to the window.
TEST(Mends, UnplugDuringAJobGivesTheControlsBack)
{
    for (JobKind kind : {JobKind::LoadProfile, JobKind::SaveProfile, JobKind::DownloadProfile}) {
        SCOPED_TRACE(static_cast<int>(kind));
        Loaded f;
        ASSERT_EQ(f.engine.StartJob(kind), 1);
        EXPECT_FALSE(f.view.jobControlsEnabled);
        f.timers.FireNext();
        f.Replug();
        EXPECT_EQ(f.engine.connected, 1);
        EXPECT_EQ(f.engine.jobRunning, 0);
        EXPECT_TRUE(f.view.jobControlsEnabled);
    }
}

// A report-rate edit owes a restart but does not mean the mouse is restarting: an unplug before
// the save is an ordinary unplug, and the next save of a rate edit sends the restart command.
TEST(Mends, AnOwedRestartIsNotARestart)
{
    Loaded f;
    f.engine.editImage.SetCell(5, f.engine.editImage.ValueAt(5) ^ 1);
    f.engine.restartPending = 1;
    ASSERT_EQ(f.engine.StartJob(JobKind::LoadProfile), 1);
    f.timers.FireNext();
    f.bus.Unplug(f.path);
    f.bus.DeliverPending();
    EXPECT_EQ(f.engine.connected, 0);
    EXPECT_EQ(f.view.statusPicture, kNoMousePicture);
    EXPECT_FALSE(f.engine.JobActive());
    EXPECT_EQ(f.timers.FireNext(), false) << "the dropped job ticked on";

    // Another mouse is taken at once.
    const auto other = f.Plug(0x0701);
    f.Settle();
    ASSERT_EQ(f.engine.connected, 1);
    EXPECT_EQ(f.engine.editImage.devicePath, other);
    EXPECT_EQ(f.view.rebuilds, 2);

    f.engine.editImage.SetCell(5, f.engine.editImage.ValueAt(5) ^ 1);
    f.engine.restartPending = 1;
    f.engine.OnApply();
    f.timers.RunAll();
    EXPECT_EQ(f.Mouse(other).controls.back(), Control(2, 0, 0));
}

// A mouse that failed its identification is tried again when it is plugged in again.
TEST(Mends, AMouseThatFailedIdentificationConnectsWhenPluggedAgain)
{
    EngineFixture f;
    const auto path = f.Plug(0x0603);
    auto mouse = f.bus.SharedMouseAt(path);
    const uint8_t signature = mouse->Memory()[kSignatureAddress1];
    mouse->Memory()[kSignatureAddress1] = static_cast<uint8_t>(signature ^ 0xFF);
    EXPECT_EQ(f.ConnectAndLoad(), 0);
    EXPECT_EQ(f.engine.connected, 0);

    mouse->Memory()[kSignatureAddress1] = signature;
    f.bus.Unplug(path);
    f.bus.DeliverPending();
    f.bus.Plug(mouse, path);
    f.Settle();
    EXPECT_EQ(f.engine.connected, 1);
    EXPECT_EQ(f.view.rebuilds, 1);
}

// Two identical mice: the one coming back from its restart under a new path is the restarted
// one, never the other mouse that was there all along.
TEST(Mends, TheMouseBackFromItsRestartIsNeverTheOtherOne)
{
    EngineFixture f;
    const auto first = f.Plug(0x0603);
    const auto second = f.Plug(0x0603);
    f.view.chooseAnswer = 0;
    ASSERT_EQ(f.ConnectAndLoad(), 1);
    ASSERT_EQ(f.engine.editImage.devicePath, first);
    f.engine.editImage.SetCell(5, f.engine.editImage.ValueAt(5) ^ 1);
    f.engine.restartPending = 1;
    f.bus.nextRestartPath = u"/dev/hidraw-after-restart";
    f.engine.OnApply();
    f.timers.RunAll();
    ASSERT_EQ(f.view.statusPicture, kRestartPicture);
    f.bus.DeliverPending();
    EXPECT_EQ(f.engine.connected, 1);
    EXPECT_EQ(f.engine.editImage.devicePath, u"/dev/hidraw-after-restart");
    EXPECT_EQ(f.engine.transferImage.devicePath, u"/dev/hidraw-after-restart");
    (void)second;
}

// The failure end finishes the job before its message: an unplug and replug while the box is
// open starts a first load that the end of the box leaves running.
TEST(Mends, PlugEventsInsideAFailureMessageAreNotUndone)
{
    Loaded f;
    bool replugged = false;
    f.view.onBox = [&](std::u16string_view) {
        if (replugged)
            return;
        replugged = true;
        f.mouse->faults.failFetches = 0;
        f.bus.Unplug(f.path);
        f.bus.DeliverPending();
        f.bus.Plug(f.mouse, f.path);
        f.bus.DeliverPending();
    };
    ASSERT_EQ(f.engine.StartJob(JobKind::LoadProfile), 1);
    f.mouse->faults.failFetches = 1000;
    f.timers.FireNext();
    ASSERT_TRUE(replugged);
    EXPECT_EQ(f.engine.jobRunning, 1) << "the new first load was clobbered";
    EXPECT_TRUE(f.engine.JobActive());
    f.timers.RunAll();
    EXPECT_EQ(f.engine.connected, 1);
    EXPECT_EQ(f.engine.jobRunning, 0);
    EXPECT_EQ(f.view.rebuilds, 2);
    EXPECT_TRUE(f.view.jobControlsEnabled);
}

// A job that fails while the mouse leaves: the message box's plug events leave an image without
// a mouse, and nothing is sent to it after the box.
TEST(Mends, NothingIsSentAfterAFailureMessage)
{
    Loaded f;
    f.view.onBox = [&](std::u16string_view) {
        f.bus.Unplug(f.path);
        f.bus.DeliverPending();
        f.pauser.Clear();
    };
    ASSERT_EQ(f.engine.StartJob(JobKind::LoadProfile), 1);
    f.mouse->faults.failFetches = 1000;
    f.timers.FireNext();
    ASSERT_EQ(f.view.Messages().size(), 1u);
    EXPECT_EQ(f.engine.connected, 0);
    EXPECT_TRUE(f.pauser.pauses.empty()) << "an exchange was tried after the box";
}

// The first load of a mouse whose list cannot be built says so, and nothing was sent first.
TEST(Mends, AFirstLoadThatCannotBuildItsListSaysSoAndSendsNothing)
{
    Loaded f;
    f.mouse->faults.wrongAddressReplies = 100000;
    EXPECT_EQ(f.engine.StartFirstLoadJob(), 0);
    EXPECT_EQ(f.view.Messages(),
              std::vector<std::u16string>{u"Error: Failed to LOAD MOUSE CONFIGURE!"});
    EXPECT_EQ(f.engine.jobRunning, 0);
    EXPECT_TRUE(f.view.shown[CtlApply]);
    EXPECT_TRUE(f.view.shown[CtlCancel]);
    EXPECT_EQ(f.view.statusPicture, 0);
    EXPECT_TRUE(f.mouse->controls.empty());
}

// A job whose selection is not valid sends no start command.
TEST(Mends, AJobThatCannotStartSendsNoStartCommand)
{
    const JobKind kinds[] = {JobKind::LoadMacro,  JobKind::SaveMacro,  JobKind::DownloadMacro,
                             JobKind::LoadScript, JobKind::SaveScript, JobKind::DownloadScript};
    for (JobKind kind : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        Loaded f;
        f.engine.transfer.selectedMacro = kNoMacroSelected;
        f.engine.transfer.selectedScript = kNoScriptSelected;
        EXPECT_EQ(f.engine.StartJob(kind), 0);
        EXPECT_TRUE(f.mouse->controls.empty());
        EXPECT_EQ(f.engine.jobRunning, 0);
    }
}

// A close during a write job waits for the job's end and then closes; during a read job it
// closes at once.
TEST(Mends, CloseDuringAWriteJobWaitsForItsEnd)
{
    struct Case
    {
        JobKind kind;
        bool waits;
    };
    const Case cases[] = {
        {JobKind::SaveAll, true},
        {JobKind::SaveProfile, true},
        {JobKind::LoadProfile, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        Loaded f;
        const int address = ProfileBase(kKX41, 1) + 20;
        const int value = f.engine.editImage.ValueAt(address) ^ 0x5A;
        for (int a = address; a < address + 10; ++a)
            f.engine.editImage.SetCell(a, value);
        f.engine.SetEditChanged(true);
        if (c.kind == JobKind::SaveAll)
            f.engine.OnApply();
        else
            ASSERT_EQ(f.engine.StartJob(c.kind), 1);
        f.timers.FireNext();
        EXPECT_EQ(f.engine.OnCancel(), !c.waits);
        if (!c.waits)
            continue;
        EXPECT_EQ(f.view.closePendingShown, 1);
        EXPECT_EQ(f.view.closes, 0);
        f.timers.RunAll();
        EXPECT_EQ(f.view.closes, 1);
        EXPECT_EQ(f.mouse->ByteAt(address), value);
        EXPECT_EQ(f.mouse->controls.back(), Control(0, 0, 0));
    }
}

// OK and Apply store the open macro editor's rows first; Cancel asks when the editor holds rows
// the image does not.
TEST(Mends, TheOpenEditorsRowsAreStoredByApplyAndAskedForByCancel)
{
    for (bool viaApply : {true, false}) {
        SCOPED_TRACE(viaApply);
        Loaded f;
        const int p = f.engine.transfer.currentProfile;
        f.engine.transfer.selectedMacro = 2;
        f.engine.strings.OpenMacro(p, 0, 1);
        f.engine.SetEditMode(1);
        CLVCmdList* list = f.engine.strings.MacroList(p, 0);
        ASSERT_NE(list, nullptr);
        ASSERT_GE(list->Append(OpFirstKeyDown), 0);
        ASSERT_GE(list->Append(OpFirstKeyDown | kReleaseBit), 0);
        // Rows appended behind the pages' back are not counted yet; what opening the macro
        // stored in the image is (it tidies an erased header's delay step).
        EXPECT_EQ(f.engine.editChanged, f.engine.AnyDirty() ? 1 : 0);
        const int block = MacroBlockAddress(kKX41, p, 0);
        if (viaApply) {
            f.engine.OnApply();
            f.timers.RunAll();
            EXPECT_EQ(f.mouse->ByteAt(block), 2);
            EXPECT_EQ(f.mouse->ByteAt(block + 3), OpFirstKeyDown);
        } else {
            f.view.boxes.answer = kBoxCancel;
            EXPECT_FALSE(f.engine.OnCancel());
            EXPECT_EQ(f.view.Messages(),
                      std::vector<std::u16string>{std::u16string(kGiveUpChangesQuestion)});
        }
    }
}

} // namespace
} // namespace vantor
