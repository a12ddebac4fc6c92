// Unplugs, closes and restarts that meet a job or unsaved edits: what the window keeps, what the
// user is told, and which mouse the window takes.
#include "EngineFixture.h"

#include "engine/SaveSummary.h"
#include "model/AddressMap.h"

#include <QTemporaryDir>

#include <functional>
#include <map>

namespace vantor {
namespace {

// Gives `count` bytes of profile `profile`'s block values the mouse does not hold.
std::vector<int> EditProfileBytes(EngineFixture& f, CSimulatedMouse& mouse, int profile, int count)
{
    std::vector<int> addresses;
    const int base = ProfileBase(f.engine.editImage.Family(), profile) + 20;
    for (int a = base; a < base + count; ++a) {
        f.engine.editImage.SetCell(a, mouse.ByteAt(a) ^ 0x5A);
        addresses.push_back(a);
    }
    f.engine.SetEditChanged(true);
    return addresses;
}

// The mouse's memory with `count` bytes from `from` on changed: a backup the restore writes.
BackupImage ChangedBackup(const CSimulatedMouse& mouse, int from, int count)
{
    BackupImage backup;
    backup.vendorId = mouse.Identity().vendorId;
    backup.productId = mouse.Identity().productId;
    backup.modelCode = mouse.Identity().version;
    backup.bytes = mouse.Memory();
    for (int a = from; a < from + count; ++a)
        backup.bytes[static_cast<size_t>(a)] ^= 0x21;
    return backup;
}

int WritesIn(const CSimulatedMouse& mouse)
{
    int writes = 0;
    for (const SimExchange& e : mouse.log)
        writes += e.direction == 's' && e.report[1] == 0xDE;
    return writes;
}

std::u16string Joined(const std::vector<std::u16string>& lines)
{
    std::u16string text;
    for (const std::u16string& line : lines)
        text += (text.empty() ? u"" : u"\n") + line;
    return text;
}

// A close during a job: a job that writes (a restore's writes too) is never left half done;
// during a job that only reads, unsaved edits are given up only when the user says so.
TEST(CutShort, CloseDuringEveryKindOfJob)
{
    struct Case
    {
        const char* name;
        bool edits;
        std::function<void(Loaded&, const QString&)> start;
        bool waits; // the close waits for the job's end
        bool asks;  // the close asks about the unsaved edits (answered Cancel)
    };
    const auto restoreWriting = [](Loaded& f, const QString&) {
        ASSERT_EQ(f.engine.StartRestore(ChangedBackup(*f.mouse, 0x300, 40), "b.vbk"), 1);
        while (f.engine.memoryJob.Report().written < 5)
            ASSERT_TRUE(f.timers.FireNext());
    };
    const auto loadProfile = [](Loaded& f, const QString&) {
        ASSERT_EQ(f.engine.StartJob(JobKind::LoadProfile), 1);
        f.timers.FireNext();
    };
    const auto backup = [](Loaded& f, const QString& file) {
        ASSERT_EQ(f.engine.StartBackup(file), 1);
        f.timers.FireNext();
    };
    const auto restoreReading = [](Loaded& f, const QString&) {
        ASSERT_EQ(f.engine.StartRestore(ChangedBackup(*f.mouse, 0x300, 40), "b.vbk"), 1);
        f.timers.FireNext();
    };
    const Case cases[] = {
        {"restore writing", false, restoreWriting, true, false},
        {"profile load with edits", true, loadProfile, false, true},
        {"backup with edits", true, backup, false, true},
        {"restore still reading, with edits", true, restoreReading, false, true},
        {"profile load without edits", false, loadProfile, false, false},
        {"backup without edits", false, backup, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded f;
        QTemporaryDir dir;
        // Profile 3's bytes: the load of profile 1 does not read them again.
        const std::vector<int> edited =
            c.edits ? EditProfileBytes(f, *f.mouse, 3, 4) : std::vector<int>{};
        const BackupImage restored = ChangedBackup(*f.mouse, 0x300, 40);
        c.start(f, dir.filePath("b.vbk"));
        f.view.boxes.shown.clear();
        f.view.boxes.answer = kBoxCancel;
        const bool closes = f.engine.OnCancel();
        EXPECT_EQ(closes, !c.waits && !c.asks);
        EXPECT_EQ(f.view.closePendingShown, c.waits ? 1 : 0);
        EXPECT_EQ(f.view.Messages(),
                  c.asks ? std::vector<std::u16string>{std::u16string(kGiveUpChangesQuestion)}
                         : std::vector<std::u16string>{});
        for (int a : edited)
            EXPECT_EQ(f.engine.editImage.cells[static_cast<size_t>(a)].dirty, 1) << a;
        f.view.boxes.answer = kBoxOk;
        f.timers.RunAll();
        if (c.waits) {
            EXPECT_EQ(f.view.closes, 1);
            EXPECT_EQ(f.mouse->Memory(), restored.bytes) << "the restore was left half done";
        } else {
            EXPECT_EQ(f.view.closes, 0);
        }
    }
}

// "Save again" belongs to the mouse it was offered for: once that mouse is gone the offer is
// withdrawn and writes nothing of the next mouse's edits.
TEST(CutShort, SaveAgainBelongsToTheMouseItWasOfferedFor)
{
    EngineFixture f;
    const auto first = f.Plug(0x0603);
    const auto second = f.Plug(0x0603);
    f.view.chooseAnswer = 0;
    ASSERT_EQ(f.ConnectAndLoad(), 1);
    ASSERT_EQ(f.engine.editImage.devicePath, first);
    const int address = ProfileBase(kKX41, 1) + 20;
    f.Mouse(first).faults.stuckAddresses = {address};
    f.engine.editImage.SetCell(address, f.Mouse(first).ByteAt(address) ^ 0x5A);
    f.engine.OnApply();
    f.timers.RunAll();
    ASSERT_EQ(f.view.saveAgainQuestions.size(), 1u);

    f.bus.Unplug(first);
    f.Settle();
    ASSERT_EQ(f.engine.connected, 1);
    ASSERT_EQ(f.engine.editImage.devicePath, second);
    EXPECT_EQ(f.view.saveAgainWithdrawn, 1);
    const int other = ProfileBase(kKX41, 2) + 30;
    const uint8_t before = f.Mouse(second).ByteAt(other);
    f.engine.editImage.SetCell(other, before ^ 0x33); // not applied by the user
    f.Mouse(second).log.clear();
    EXPECT_EQ(f.engine.SaveAgain(JobKind::SaveAll), 0);
    f.timers.RunAll();
    EXPECT_EQ(f.Mouse(second).ByteAt(other), before);
    EXPECT_EQ(WritesIn(f.Mouse(second)), 0);
}

// "Save again" of a profile save saves that profile again, not the one the pages show now.
TEST(CutShort, SaveAgainOfAProfileSaveSavesThatProfile)
{
    Loaded f;
    const int stuck = ProfileBase(kKX41, 1) + 20;
    f.mouse->faults.stuckAddresses = {stuck};
    const int wanted = f.mouse->ByteAt(stuck) ^ 0x5A;
    f.engine.editImage.SetCell(stuck, wanted);
    ASSERT_EQ(f.engine.StartJob(JobKind::SaveProfile), 1);
    f.timers.RunAll();
    ASSERT_EQ(f.view.saveAgainQuestions.size(), 1u);

    f.engine.SelectProfile(2);
    const int other = ProfileBase(kKX41, 2) + 20;
    const uint8_t before = f.mouse->ByteAt(other);
    f.engine.editImage.SetCell(other, before ^ 0x33); // not saved by the user
    f.mouse->faults.stuckAddresses.clear();
    ASSERT_EQ(f.engine.SaveAgain(JobKind::SaveProfile), 1);
    EXPECT_EQ(f.engine.transfer.currentProfile, 2) << "the pages' selection changed";
    f.timers.RunAll();
    EXPECT_EQ(f.mouse->ByteAt(stuck), wanted);
    EXPECT_EQ(f.mouse->ByteAt(other), before);
    EXPECT_EQ(f.engine.editImage.cells[static_cast<size_t>(other)].dirty, 1);
}

// A report-rate byte that did not hold still owes its restart after the mouse came back from
// the restart, also after other edits; the save that finally writes it restarts the mouse.
TEST(CutShort, TheOwedRestartFollowsTheRateByte)
{
    Loaded f;
    const int rate = f.engine.editImage.ValueAt(ReportRate);
    f.mouse->faults.stuckAddresses = {ReportRate};
    f.engine.editImage.SetCell(ReportRate, rate ^ 0x40);
    f.engine.restartPending = 1;
    f.engine.SetEditChanged(true);
    f.engine.OnApply();
    f.timers.RunAll();
    ASSERT_EQ(f.view.saveAgainQuestions.size(), 1u);
    ASSERT_EQ(f.mouse->controls.back(), Control(2, 0, 0));
    f.bus.DeliverPending();
    ASSERT_EQ(f.engine.connected, 1);
    ASSERT_EQ(f.engine.restarting, 0);
    EXPECT_EQ(f.engine.restartPending, 1);
    EXPECT_EQ(f.engine.editChanged, 1) << "Cancel would give the byte up without asking";

    f.engine.editImage.SetCell(0x700, f.mouse->ByteAt(0x700) ^ 1);
    f.engine.RecomputeEditChanged();
    EXPECT_EQ(f.engine.restartPending, 1);

    f.mouse->faults.stuckAddresses.clear();
    f.mouse->controls.clear();
    ASSERT_EQ(f.engine.SaveAgain(JobKind::SaveAll), 1);
    f.timers.RunAll();
    EXPECT_EQ(f.mouse->ByteAt(ReportRate), (rate ^ 0x40) & 0xFF);
    ASSERT_FALSE(f.mouse->controls.empty());
    EXPECT_EQ(f.mouse->controls.back(), Control(2, 0, 0));
    f.bus.DeliverPending();
    EXPECT_EQ(f.engine.connected, 1);
    EXPECT_EQ(f.engine.restartPending, 0);
}

// A backup, verify or restore that the mouse's unplugging cut short says so; a restore with the
// words of its own failure.
TEST(CutShort, AWholeMemoryJobCutByAnUnplugSaysSo)
{
    struct Case
    {
        const char* name;
        MemoryJobKind kind;
        int writtenBeforeUnplug; // -1: unplug during the reads
        std::u16string text;     // %f stands for the backup file
    };
    const Case cases[] = {
        {"backup", MemoryJobKind::Backup, -1,
         u"The mouse went away before the backup was done. %f: the backup was not written."},
        {"verify", MemoryJobKind::Verify, -1, u"The mouse went away before the verify was done."},
        {"restore reading", MemoryJobKind::Restore, -1,
         u"The mouse went away before the restore was done. Nothing was written."},
        {"restore writing", MemoryJobKind::Restore, 7,
         u"The mouse went away before the restore was done. Restore again to finish the "
         u"restore."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded f;
        QTemporaryDir dir;
        const QString file = dir.filePath("whole.vbk");
        const BackupImage backup = ChangedBackup(*f.mouse, 0x300, 40);
        int started = 0;
        if (c.kind == MemoryJobKind::Backup)
            started = f.engine.StartBackup(file);
        else if (c.kind == MemoryJobKind::Verify)
            started = f.engine.StartVerify(backup, file);
        else
            started = f.engine.StartRestore(backup, file);
        ASSERT_EQ(started, 1);
        if (c.writtenBeforeUnplug < 0)
            for (int i = 0; i < 50; ++i)
                f.timers.FireNext();
        while (f.engine.memoryJob.Report().written < c.writtenBeforeUnplug)
            ASSERT_TRUE(f.timers.FireNext());
        f.view.boxes.shown.clear();
        f.bus.Unplug(f.path);
        f.bus.DeliverPending();
        EXPECT_EQ(f.engine.connected, 0);
        EXPECT_FALSE(f.engine.JobActive());
        std::u16string expected = c.text;
        if (const size_t at = expected.find(u"%f"); at != std::u16string::npos)
            expected.replace(at, 2, file.toStdU16String());
        EXPECT_EQ(f.view.Messages(), std::vector<std::u16string>{expected});
        EXPECT_FALSE(QFile::exists(file));
    }
}

// The platform still lists the connected mouse although its identity could not be read while
// another mouse went away: it stays connected with its edits. A mouse no longer listed is gone.
TEST(CutShort, AStillListedMouseStaysConnected)
{
    struct Case
    {
        const char* name;
        bool ownUnplugged;
        bool ownOpenFails;
        bool staysConnected;
    };
    const Case cases[] = {
        {"other unplugged, own identity open fails", false, true, true},
        {"other unplugged", false, false, true},
        {"own unplugged", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineFixture f;
        const auto own = f.Plug(0x0603);
        const auto other = f.Plug(0x0705);
        f.view.chooseAnswer = 0;
        ASSERT_EQ(f.ConnectAndLoad(), 1);
        auto ownMouse = f.bus.SharedMouseAt(own);
        const std::vector<int> edited = EditProfileBytes(f, *ownMouse, 1, 3);
        if (c.ownOpenFails)
            ownMouse->faults.failOpens = 1;
        f.bus.Unplug(c.ownUnplugged ? own : other);
        f.bus.DeliverPending();
        EXPECT_EQ(f.engine.connected == 1 && f.engine.editImage.devicePath == own,
                  c.staysConnected);
        if (!c.staysConnected)
            continue;
        EXPECT_EQ(f.engine.editChanged, 1);
        for (int a : edited)
            EXPECT_EQ(f.engine.editImage.cells[static_cast<size_t>(a)].dirty, 1) << a;
    }
}

// A restart that meets another mouse: one that plainly is not the restarting mouse is taken at
// once; one that was there all along is taken when the restarting mouse stays away for the wait.
TEST(CutShort, AnotherMouseDuringARestart)
{
    struct Case
    {
        const char* name;
        int otherModel;
        bool otherThereBefore;
        bool takenAtOnce;
    };
    const Case cases[] = {
        {"another model plugged in", 0x0705, false, true},
        {"a mouse like it, there before", 0x0603, true, false},
        {"another model, there before", 0x0705, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineFixture f;
        const auto own = f.Plug(0x0603);
        std::u16string other;
        if (c.otherThereBefore)
            other = f.Plug(c.otherModel);
        f.view.chooseAnswer = 0;
        ASSERT_EQ(f.ConnectAndLoad(), 1);
        ASSERT_EQ(f.engine.editImage.devicePath, own);
        auto ownMouse = f.bus.SharedMouseAt(own);
        f.engine.editImage.SetCell(ReportRate, f.engine.editImage.ValueAt(ReportRate) ^ 0x40);
        f.engine.restartPending = 1;
        f.engine.OnApply();
        f.timers.RunAll();
        ASSERT_EQ(f.view.statusPicture, kRestartPicture);
        // The mouse does not come back from its restart.
        f.bus.Unplug(own);
        if (!c.otherThereBefore)
            other = f.Plug(c.otherModel);
        f.bus.DeliverPending();
        if (c.takenAtOnce) {
            EXPECT_EQ(f.engine.connected, 1);
            EXPECT_EQ(f.engine.editImage.devicePath, other);
            EXPECT_EQ(f.engine.restarting, 0);
            continue;
        }
        EXPECT_EQ(f.engine.connected, 0);
        EXPECT_EQ(f.view.statusPicture, kRestartPicture);
        ASSERT_TRUE(f.timers.IsArmed(TimerRestartWait));
        EXPECT_EQ(f.timers.armed.size(), 1u);
        f.timers.FireNext(); // the wait is over
        f.timers.RunAll();
        EXPECT_EQ(f.engine.connected, 1);
        EXPECT_EQ(f.engine.restarting, 0);
        EXPECT_EQ(f.engine.editImage.devicePath, other);
        EXPECT_EQ(f.view.statusPicture, 0);
        (void)ownMouse;
    }
}

// An unplug cuts a save short: the user is told, the edits that had not reached the mouse are
// kept, and when the same mouse comes back they are offered in the save summary's words before
// anything is written. Another mouse under the same path, or the same model under another path,
// is not offered them.
TEST(CutShort, EditsAnUnplugCutShortAreOfferedWhenTheMouseComesBack)
{
    struct Case
    {
        const char* name;
        JobKind job; // FirstLoad: no job runs at the unplug
        int ticksBeforeUnplug;
        int returningModel;
        bool samePath;
        bool offered;
        std::u16string message;
    };
    const Case cases[] = {
        {"save of all changes", JobKind::SaveAll, 5, 0x0603, true, true,
         u"Error: Failed to SAVE MOUSE CONFIGURE! The mouse went away before the save was done."},
        {"profile save", JobKind::SaveProfile, 25, 0x0603, true, true,
         u"Error: Failed to SAVE Whole EEPROM! The mouse went away before the save was done."},
        {"no job, unsaved edits", JobKind::FirstLoad, 0, 0x0603, true, true, u""},
        {"another model at the same path", JobKind::SaveAll, 5, 0x0701, true, false,
         u"Error: Failed to SAVE MOUSE CONFIGURE! The mouse went away before the save was done."},
        {"the same model at another path", JobKind::SaveAll, 5, 0x0603, false, false,
         u"Error: Failed to SAVE MOUSE CONFIGURE! The mouse went away before the save was done."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Loaded f;
        const std::vector<int> edited = EditProfileBytes(f, *f.mouse, 1, 12);
        std::map<int, int> wanted;
        for (int a : edited)
            wanted[a] = f.engine.editImage.ValueAt(a);
        if (c.job == JobKind::SaveAll) {
            f.engine.OnApply();
        } else if (c.job != JobKind::FirstLoad) {
            ASSERT_EQ(f.engine.StartJob(c.job), 1);
        }
        for (int i = 0; i < c.ticksBeforeUnplug; ++i)
            ASSERT_TRUE(f.timers.FireNext());
        const int reached = WritesIn(*f.mouse);
        if (c.job != JobKind::FirstLoad) {
            ASSERT_GT(reached, 0);
        }
        ASSERT_LT(reached, static_cast<int>(edited.size()));
        f.view.boxes.shown.clear();
        f.bus.Unplug(f.path);
        f.bus.DeliverPending();
        ASSERT_EQ(f.engine.connected, 0);
        EXPECT_EQ(f.view.Messages(), c.message.empty() ? std::vector<std::u16string>{}
                                                       : std::vector<std::u16string>{c.message});
        EXPECT_TRUE(f.view.keptEditOffers.empty());
        EXPECT_TRUE(f.engine.UnsavedEdits()) << "the close would not ask";

        auto back = c.returningModel == f.mouse->Identity().version
                        ? f.mouse
                        : MakeFactoryMouse(c.returningModel);
        back->log.clear();
        f.bus.Plug(back, c.samePath ? f.path : std::u16string());
        f.Settle();
        ASSERT_EQ(f.engine.connected, 1);
        EXPECT_EQ(WritesIn(*back), 0) << "written before the offer";
        if (!c.offered) {
            EXPECT_TRUE(f.view.keptEditOffers.empty());
            for (int a : edited)
                EXPECT_EQ(f.engine.editImage.cells[static_cast<size_t>(a)].dirty, 0) << a;
            continue;
        }
        ASSERT_EQ(f.view.keptEditOffers.size(), 1u);
        EXPECT_EQ(
            f.view.keptEditOffers[0],
            Joined(SaveSummary(f.engine.editImage, f.engine.layoutIndex, f.engine.sensorType)));
        EXPECT_FALSE(f.view.keptEditOffers[0].empty());
        EXPECT_EQ(f.engine.editChanged, 1);
        // What reached the mouse is not offered again; what did not is.
        for (int a : edited) {
            const ImageCell& cell = f.engine.editImage.cells[static_cast<size_t>(a)];
            EXPECT_EQ(cell.value, wanted[a]) << a;
            EXPECT_EQ(cell.dirty, back->ByteAt(a) != wanted[a]) << a;
        }
        f.engine.OnApply();
        f.timers.RunAll();
        for (int a : edited)
            EXPECT_EQ(back->ByteAt(a), wanted[a]) << a;
        EXPECT_FALSE(f.engine.UnsavedEdits());
    }
}

} // namespace
} // namespace vantor
