// Reads in timed ticks: a read tick reads back to back for as long as its time on the mouse lasts
// and the next one follows at once; the indicator takes one step per tick, the start and end
// commands stay as they were, and writes keep one per tick at the job interval.
#include "EngineFixture.h"

#include "device/SimulatedFactory.h"
#include "engine/MainFrameEngine.h"
#include "engine/RecordingFrameView.h"
#include "model/AddressMap.h"
#include "platform/Pauser.h"
#include "platform/SimulatedHidBus.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace vantor {
namespace {

// Hand-fired timers that remember every arm with its interval.
class CArmLog : public CManualJobTimers
{
public:
    void Arm(int id, int intervalMs) override
    {
        CManualJobTimers::Arm(id, intervalMs);
        arms.push_back({id, intervalMs});
    }
    std::vector<std::pair<int, int>> arms;
};

// An engine on one simulated mouse with `latencyMs` per exchange; `timed` gives it the window's
// read ticks, otherwise one read per tick.
struct Rig
{
    Rig(int model, int latencyMs, bool timed)
    {
        auto made = MakeFactoryMouse(model);
        made->faults.latencyMs = latencyMs;
        mouse = made;
        bus.Plug(made, u"/dev/hidraw-sim1");
        bus.DeliverPending();
        engine.tickClock = &clock;
        engine.readTickBudgetMs = timed ? kWindowReadTickMs : 0;
        timers.handler = [this, inner = std::move(timers.handler)](int id) {
            ++ticks;
            if (inner)
                inner(id);
        };
    }
    void Forget()
    {
        mouse->log.clear();
        mouse->controls.clear();
        timers.arms.clear();
        ticks = 0;
    }
    void Run()
    {
        while (timers.RunAll() > 0) {
        }
    }

    CRecordingPauser pauser;
    CRecordedPauseClock clock{pauser};
    CSimulatedHidBus bus{&pauser};
    CRecordingFrameView view;
    CArmLog timers;
    CMainFrameEngine engine{bus, pauser, view, timers};
    std::shared_ptr<CSimulatedMouse> mouse;
    int ticks = 0;
};

std::vector<int> Addresses(const CSimulatedMouse& mouse, uint8_t command)
{
    std::vector<int> addresses;
    for (const SimExchange& e : mouse.log)
        if (e.direction == 's' && e.report[1] == command)
            addresses.push_back(e.report[2] | e.report[4] << 8);
    return addresses;
}

bool IsIndicatorStep(const HidReport& r)
{
    return r[1] == 0xC4 && r[2] == 6 && (r[3] == 0 || r[3] == 1);
}

// The control commands without the indicator steps: the job's start and end commands.
std::vector<HidReport> StartAndEnd(const CSimulatedMouse& mouse)
{
    std::vector<HidReport> commands;
    for (const HidReport& r : mouse.controls)
        if (!IsIndicatorStep(r))
            commands.push_back(r);
    return commands;
}

int IndicatorSteps(const CSimulatedMouse& mouse)
{
    int steps = 0;
    for (const HidReport& r : mouse.controls)
        steps += r[3] == 1 && IsIndicatorStep(r);
    return steps;
}

// The first address whose cell (flags and value) differs between the two images; -1 when none.
int FirstCellApart(const CIcKX41Vx& x, const CIcKX41Vx& y)
{
    for (size_t a = 0; a < std::min(x.cells.size(), y.cells.size()); ++a) {
        const ImageCell& p = x.cells[a];
        const ImageCell& q = y.cells[a];
        if (p.loaded != q.loaded || p.dirty != q.dirty || p.value != q.value)
            return static_cast<int>(a);
    }
    return x.cells.size() == y.cells.size() ? -1 : static_cast<int>(x.cells.size());
}

enum class Job
{
    FirstLoad,
    LoadProfile,
    LoadMacro,
    LoadScript,
    DownloadScript,
    Backup,
};

struct JobCase
{
    const char* name;
    Job job;
    int model;
};

// Connects and loads (unless the job is the first load itself), then runs the job.
void RunJob(Rig& rig, const JobCase& c, const QString& folder)
{
    rig.engine.loadOnConnect = c.job != Job::Backup;
    if (c.job != Job::FirstLoad) {
        rig.engine.Connect();
        rig.Run();
        rig.engine.SelectProfile(2);
        rig.engine.transfer.selectedMacro = 2;
        rig.engine.transfer.selectedScript = 1;
        rig.engine.folders.scriptLibPath = folder;
        rig.Forget();
    }
    switch (c.job) {
    case Job::FirstLoad:
        rig.engine.Connect();
        break;
    case Job::LoadProfile:
        ASSERT_EQ(rig.engine.StartJob(JobKind::LoadProfile), 1);
        break;
    case Job::LoadMacro:
        ASSERT_EQ(rig.engine.StartJob(JobKind::LoadMacro), 1);
        break;
    case Job::LoadScript:
        ASSERT_EQ(rig.engine.StartJob(JobKind::LoadScript), 1);
        break;
    case Job::DownloadScript:
        ASSERT_EQ(rig.engine.StartJob(JobKind::DownloadScript), 1);
        break;
    case Job::Backup:
        ASSERT_EQ(rig.engine.StartBackup(folder + QStringLiteral("/m.vbk")), 1);
        break;
    }
    rig.Run();
    EXPECT_FALSE(rig.engine.JobActive());
}

TEST(ReadTicks, EveryReadJobReadsTheSameInFewerTicksWithOneIndicatorStepEach)
{
    const JobCase cases[] = {
        {"first load KX41", Job::FirstLoad, 0x0603},
        {"first load KX52", Job::FirstLoad, 0x0705},
        {"profile load", Job::LoadProfile, 0x0603},
        {"macro load", Job::LoadMacro, 0x0603},
        {"script load", Job::LoadScript, 0x0603},
        {"script download", Job::DownloadScript, 0x0603},
        {"backup", Job::Backup, 0x0603},
    };
    for (const JobCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        Rig before(c.model, 1, false);
        RunJob(before, c, dir.path());
        Rig timed(c.model, 1, true);
        RunJob(timed, c, dir.path());

        // The same reads in the same order, the same start and end commands, the same image.
        const std::vector<int> reads = Addresses(*before.mouse, 0xDF);
        ASSERT_FALSE(reads.empty());
        EXPECT_EQ(Addresses(*timed.mouse, 0xDF), reads);
        EXPECT_EQ(StartAndEnd(*timed.mouse), StartAndEnd(*before.mouse));
        EXPECT_TRUE(Addresses(*timed.mouse, 0xDE).empty());
        EXPECT_EQ(FirstCellApart(before.engine.editImage, timed.engine.editImage), -1);
        EXPECT_EQ(timed.view.boxes.shown.size(), before.view.boxes.shown.size());

        // Fewer ticks, none of them idle but the mouse's start pause, a timer's wait now, and
        // the first tick of a job the user starts: it waits one interval more, for the window to
        // show the controls the job holds still.
        EXPECT_LT(timed.ticks, before.ticks);
        ASSERT_GE(timed.timers.arms.size(), 2u);
        EXPECT_EQ(timed.timers.arms[0].second, kStartPauseMs);
        EXPECT_EQ(timed.timers.arms[1].second,
                  c.job == Job::FirstLoad ? 0 : timed.engine.jobInterval);
        for (size_t i = 2; i < timed.timers.arms.size(); ++i)
            EXPECT_EQ(timed.timers.arms[i].second, 0) << std::hex << timed.timers.arms[i].first;
        // Timed, the indicator's reset after the start pause and the job's end have ticks of
        // their own.
        const bool indicators = c.job != Job::Backup;
        EXPECT_EQ(IndicatorSteps(*before.mouse), indicators ? before.ticks : 0);
        EXPECT_EQ(IndicatorSteps(*timed.mouse), indicators ? timed.ticks - 2 : 0);
    }
}

TEST(ReadTicks, ATickReadsWhatFitsInItsTime)
{
    // A read is two exchanges; the indicator step two more, about one read's time.
    struct Case
    {
        const char* name;
        int model;
        int latencyMs;
        int readsPerTick;
    };
    const Case cases[] = {
        {"1 ms per exchange: two reads and the indicator step", 0x0603, 1, 2},
        {"2 ms per exchange: one read and the indicator step, as always", 0x0603, 2, 1},
        {"a mouse that answers at once: the whole phase in one tick", 0x0603, 0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.model, c.latencyMs, true);
        rig.engine.Connect();
        ASSERT_TRUE(rig.engine.JobActive());
        size_t most = 0;
        // The reads of the identification and of the list's builder come before the ticks.
        size_t seen = Addresses(*rig.mouse, 0xDF).size();
        while (rig.timers.FireNext()) {
            const size_t reads = Addresses(*rig.mouse, 0xDF).size();
            most = std::max(most, reads - seen);
            seen = reads;
        }
        if (c.readsPerTick < 1000) {
            EXPECT_EQ(most, static_cast<size_t>(c.readsPerTick));
        } else {
            EXPECT_GT(most, 20u);
        }
    }
}

// The mouse time of each tick, from the recorded pauses, and its reads.
struct TickRecord
{
    long long mouseMs = 0; // the tick's exchanges, its start and end commands left out
    int reads = 0;
    int startCommands = 0; // the indicator's reset after the start pause
    int endCommands = 0;
    std::vector<int> pauses;
};

std::vector<TickRecord> FireAndRecord(Rig& rig, int latencyMs)
{
    std::vector<TickRecord> ticks;
    for (;;) {
        const size_t pauses = rig.pauser.pauses.size();
        const size_t log = rig.mouse->log.size();
        const size_t controls = rig.mouse->controls.size();
        if (!rig.timers.FireNext())
            break;
        TickRecord t;
        t.pauses.assign(rig.pauser.pauses.begin() + static_cast<long>(pauses),
                        rig.pauser.pauses.end());
        for (int p : t.pauses)
            t.mouseMs += p;
        for (size_t i = log; i < rig.mouse->log.size(); ++i)
            t.reads += rig.mouse->log[i].direction == 's' && rig.mouse->log[i].report[1] == 0xDF;
        for (size_t i = controls; i < rig.mouse->controls.size(); ++i)
            if (!IsIndicatorStep(rig.mouse->controls[i])) {
                t.mouseMs -= latencyMs;
                ++(rig.mouse->controls[i] == HidReport{0, 0xC4, 6, 3, 0, 0} ? t.startCommands
                                                                            : t.endCommands);
            }
        ticks.push_back(t);
    }
    return ticks;
}

// A profile load whose buttons run scripts reads their table entries before phase 2 can list
// them: with timed reads in ticks of their own, within the tick's time, and to the same result.
TEST(ReadTicks, AProfileLoadReadsItsScriptsTableEntriesInTicksWithinTheirTime)
{
    struct Case
    {
        const char* name;
        JobKind job;
        int profile;
        int latencyMs;
        int readsPerTick;
    };
    const Case cases[] = {
        {"profile 3 (scripts 1, 1, 2), 2 ms per exchange", JobKind::LoadProfile, 3, 2, 1},
        {"profile 3, 1 ms per exchange", JobKind::LoadProfile, 3, 1, 2},
        {"profile 1 (script 0)", JobKind::LoadProfile, 1, 2, 1},
        {"download of profile 3", JobKind::DownloadProfile, 3, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        Rig before(0x0603, c.latencyMs, false);
        Rig timed(0x0603, c.latencyMs, true);
        std::vector<TickRecord> ticks[2];
        for (Rig* rig : {&before, &timed}) {
            rig->engine.Connect();
            rig->Run();
            rig->engine.folders.profileLibPath = dir.path();
            // The profile to load is not the one the first load brought.
            rig->engine.SelectProfile(c.profile == 1 ? 2 : 1);
            rig->engine.SelectProfile(c.profile);
            rig->Forget();
            rig->pauser.Clear();
            ASSERT_EQ(rig->engine.StartJob(c.job), 1);
            ticks[rig == &timed] = FireAndRecord(*rig, c.latencyMs);
            EXPECT_FALSE(rig->engine.JobActive());
            EXPECT_EQ(rig->view.jobsEnded.back(), std::make_pair(c.job, true));
        }
        // One read per tick did the table reads inside the tick that ended phase 1.
        int mostBefore = 0;
        for (const TickRecord& t : ticks[0])
            mostBefore = std::max(mostBefore, t.reads);
        EXPECT_GT(mostBefore, 4);
        // Timed: no tick reads more than fits, none takes more mouse time than the tick has, and
        // every pause in a tick is an exchange's: nothing sleeps in one.
        for (size_t i = 0; i < ticks[1].size(); ++i) {
            const TickRecord& t = ticks[1][i];
            EXPECT_LE(t.reads, c.readsPerTick) << i;
            EXPECT_LE(t.mouseMs, kWindowReadTickMs) << i;
            for (int p : t.pauses)
                EXPECT_EQ(p, c.latencyMs) << i;
        }
        // The mouse's start pause is a timer's wait, not a sleep: the reset after it and the end
        // each in a tick of their own, with no read.
        EXPECT_EQ(
            std::count(before.pauser.pauses.begin(), before.pauser.pauses.end(), kStartPauseMs), 1);
        EXPECT_EQ(std::count(timed.pauser.pauses.begin(), timed.pauser.pauses.end(), kStartPauseMs),
                  0);
        EXPECT_EQ(timed.timers.arms.front().second, kStartPauseMs);
        ASSERT_GE(ticks[1].size(), 3u);
        EXPECT_EQ(ticks[1].front().reads, 0);
        EXPECT_EQ(ticks[1].front().startCommands, 1);
        EXPECT_EQ(ticks[1].back().reads, 0);
        EXPECT_EQ(ticks[1].back().endCommands, 1);
        for (size_t i = 1; i + 1 < ticks[1].size(); ++i)
            EXPECT_TRUE(ticks[1][i].startCommands == 0 && ticks[1][i].endCommands == 0) << i;
        EXPECT_EQ(IndicatorSteps(*timed.mouse), static_cast<int>(ticks[1].size()) - 2);
        // The same reads in the same order, the same commands, lists, flags and images.
        EXPECT_EQ(Addresses(*timed.mouse, 0xDF), Addresses(*before.mouse, 0xDF));
        EXPECT_EQ(StartAndEnd(*timed.mouse), StartAndEnd(*before.mouse));
        const TransferState& x = before.engine.transfer;
        const TransferState& y = timed.engine.transfer;
        ASSERT_EQ(y.listCount, x.listCount);
        EXPECT_TRUE(std::equal(x.transferList.begin(), x.transferList.begin() + x.listCount,
                               y.transferList.begin()));
        EXPECT_EQ(y.scriptLoaded, x.scriptLoaded);
        EXPECT_EQ(y.macroLoaded, x.macroLoaded);
        EXPECT_EQ(FirstCellApart(before.engine.editImage, timed.engine.editImage), -1);
        EXPECT_EQ(FirstCellApart(before.engine.transferImage, timed.engine.transferImage), -1);
        EXPECT_EQ(timed.view.boxes.shown.size(), before.view.boxes.shown.size());
    }
}

// A table entry that cannot be read is passed over, as the builder always did: the load goes on.
TEST(ReadTicks, ATableEntryThatCannotBeReadDoesNotEndTheLoad)
{
    Rig rig(0x0603, 2, true);
    rig.engine.Connect();
    rig.Run();
    rig.engine.SelectProfile(3);
    rig.Forget();
    ASSERT_EQ(rig.engine.StartJob(JobKind::LoadProfile), 1);
    // Phase 1 is the profile block and six macro headers, one read a tick at 2 ms per exchange.
    while (Addresses(*rig.mouse, 0xDF).size() < 50 + 18)
        ASSERT_TRUE(rig.timers.FireNext());
    const uint8_t mode = static_cast<uint8_t>(rig.engine.editImage.ValueAt(0xAB));
    rig.mouse->Memory()[0xAB] = static_cast<uint8_t>(mode ^ 0x0F);
    rig.mouse->faults.failFetches = kCommandAttempts; // every attempt of the next read
    rig.Run();
    EXPECT_EQ(rig.view.jobsEnded.back(), std::make_pair(JobKind::LoadProfile, true));
    EXPECT_TRUE(rig.view.boxes.shown.empty());
    // The second button's read of the same entry found the mouse's byte; the scripts came.
    EXPECT_EQ(rig.engine.editImage.ValueAt(0xAB), mode ^ 0x0F);
    EXPECT_TRUE(rig.engine.transfer.scriptLoaded[1] && rig.engine.transfer.scriptLoaded[2]);
    EXPECT_EQ(rig.engine.editImage.ValueAt(0x300), rig.mouse->ByteAt(0x300));
}

// A backup's end (its command, the file's write) comes in a tick of its own after the last read
// tick; a mouse that goes away in between leaves no file and is told as during the reads.
TEST(ReadTicks, ABackupEndsInATickOfItsOwn)
{
    for (const bool unplugBeforeTheEnd : {false, true}) {
        SCOPED_TRACE(unplugBeforeTheEnd ? "unplugged before the end" : "to the end");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("m.vbk"));
        Rig rig(0x0603, 2, true);
        rig.engine.RegisterNotify();
        rig.engine.loadOnConnect = false;
        rig.engine.Connect();
        rig.Forget();
        ASSERT_EQ(rig.engine.StartBackup(file), 1);
        if (unplugBeforeTheEnd) {
            while (Addresses(*rig.mouse, 0xDF).size() <
                   static_cast<size_t>(rig.mouse->Memory().size()))
                ASSERT_TRUE(rig.timers.FireNext());
            ASSERT_TRUE(rig.engine.JobActive());
            rig.bus.Unplug(u"/dev/hidraw-sim1");
            rig.bus.DeliverPending();
            rig.Run();
            EXPECT_FALSE(QFile::exists(file));
            ASSERT_FALSE(rig.view.Messages().empty());
            EXPECT_EQ(rig.view.Messages().back(),
                      u"The mouse went away before the backup was done. " + file.toStdU16String() +
                          u": the backup was not written.");
            EXPECT_EQ(rig.engine.jobRunning, 0);
            continue;
        }
        const std::vector<TickRecord> ticks = FireAndRecord(rig, 2);
        ASSERT_GE(ticks.size(), 3u);
        EXPECT_EQ(ticks.front().startCommands, 1);
        EXPECT_EQ(ticks.back().reads, 0);
        EXPECT_EQ(ticks.back().endCommands, 1);
        for (size_t i = 0; i + 1 < ticks.size(); ++i) {
            EXPECT_EQ(ticks[i].endCommands, 0) << i;
            EXPECT_LE(ticks[i].mouseMs, kWindowReadTickMs) << i;
        }
        ASSERT_FALSE(rig.view.memoryJobsEnded.empty());
        EXPECT_TRUE(rig.view.memoryJobsEnded.back().second);
        EXPECT_TRUE(QFile::exists(file));
        EXPECT_FALSE(rig.engine.JobActive());
    }
}

TEST(ReadTicks, AVerifiedSaveReadsEachWriteBackBeforeTheNextAndKeepsTheWriteSpacing)
{
    Rig rig(0x0603, 1, true);
    rig.engine.Connect();
    rig.Run();
    rig.Forget();
    for (int a = 0x0F00; a < 0x0F00 + 20; ++a)
        rig.engine.editImage.SetCell(a, rig.engine.editImage.ValueAt(a) ^ 0x5A);
    // A byte the mouse does not keep is found by its read-back as before.
    rig.mouse->faults.stuckAddresses = {0x0F07};
    rig.engine.OnApply();
    // The time at which each write tick began: the recorded pauses (the mouse's latency, the
    // protocol's pauses) and the intervals the ticks waited.
    std::vector<long long> writeTimes;
    std::vector<int> order; // +address for a write, -address for a read-back
    size_t seen = 0;
    for (;;) {
        long long now = rig.pauser.total;
        for (const auto& arm : rig.timers.arms)
            now += arm.second;
        if (!rig.timers.FireNext())
            break;
        for (; seen < rig.mouse->log.size(); ++seen) {
            const SimExchange& e = rig.mouse->log[seen];
            const int address = e.report[2] | e.report[4] << 8;
            if (e.direction == 's' && e.report[1] == 0xDE) {
                order.push_back(address);
                writeTimes.push_back(now);
            } else if (e.direction == 's' && e.report[1] == 0xDF) {
                order.push_back(-address);
            }
        }
    }
    // Write, read it back, write the next: every byte read back once, after its write and before
    // the next one.
    std::vector<int> expected;
    for (int a = 0x0F00; a < 0x0F00 + 20; ++a) {
        expected.push_back(a);
        expected.push_back(-a);
    }
    EXPECT_EQ(order, expected);
    // From the second write on, writes are as far apart as without the read-backs: the job
    // interval and the write tick's own exchanges (the write and an indicator step, 3 ms here).
    ASSERT_EQ(writeTimes.size(), 20u);
    for (size_t i = 2; i < writeTimes.size(); ++i)
        EXPECT_EQ(writeTimes[i] - writeTimes[i - 1], rig.engine.jobInterval + 3) << i;
    EXPECT_EQ(rig.view.saveAgainQuestions.size(), 1u);
    EXPECT_TRUE(rig.engine.editImage.Cell(0x0F07)->dirty);
    EXPECT_TRUE(rig.engine.editChanged);
}

// A save's end waits the mouse's pause after its last write on the job's timer: the same commands
// in the same order as a save that sleeps it, the job holding its controls until its end tick. A
// mouse that goes away in that wait leaves nothing to save again; a close waits for the end.
TEST(ReadTicks, ASaveWaitsTheMousesPauseBeforeItsEndOnATimer)
{
    struct Case
    {
        const char* name;
        JobKind job;
        int pauseMs;
    };
    const Case cases[] = {
        {"save of all changes", JobKind::SaveAll, 30},
        {"profile save", JobKind::SaveProfile, 10},
    };
    enum class During
    {
        Nothing,
        Unplug,
        Close,
    };
    const int edited = ProfileBase(kKX41, 1) + 20;
    const HidReport endCommand{0, 0xC4, 0, 0, 0, 0};
    for (const Case& c : cases) {
        for (const During during : {During::Nothing, During::Unplug, During::Close}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(static_cast<int>(during)));
            Rig before(0x0603, 1, false);
            Rig timed(0x0603, 1, true);
            for (Rig* rig : {&before, &timed}) {
                rig->engine.RegisterNotify();
                rig->engine.verifyWrites = 1;
                rig->engine.Connect();
                rig->Run();
                rig->Forget();
                rig->pauser.Clear();
                rig->view.jobsEnded.clear();
                for (int a = edited; a < edited + 4; ++a)
                    rig->engine.editImage.SetCell(a, rig->engine.editImage.ValueAt(a) ^ 0x5A);
                ASSERT_EQ(rig->engine.StartJob(c.job), 1);
            }
            before.Run();
            ASSERT_EQ(before.view.jobsEnded.size(), 1u);
            EXPECT_EQ(
                std::count(before.pauser.pauses.begin(), before.pauser.pauses.end(), c.pauseMs), 1);

            // Up to the indicator's end: the writes and read-backs are done, the end not yet.
            const HidReport indicatorEnd{0, 0xC4, 6, 3, 3, 0};
            while (std::find(timed.mouse->controls.begin(), timed.mouse->controls.end(),
                             indicatorEnd) == timed.mouse->controls.end())
                ASSERT_TRUE(timed.timers.FireNext());
            EXPECT_EQ(Addresses(*timed.mouse, 0xDE), Addresses(*before.mouse, 0xDE));
            EXPECT_EQ(timed.mouse->controls.back(), indicatorEnd);
            ASSERT_FALSE(timed.timers.arms.empty());
            EXPECT_EQ(timed.timers.arms.back().second, c.pauseMs);
            EXPECT_TRUE(timed.engine.JobActive());
            EXPECT_EQ(timed.engine.jobRunning, 1);
            EXPECT_TRUE(timed.view.jobsEnded.empty());
            for (int p : timed.pauser.pauses)
                EXPECT_LE(p, 1) << "the window slept";

            if (during == During::Unplug) {
                timed.bus.Unplug(u"/dev/hidraw-sim1");
                timed.bus.DeliverPending();
                timed.Run();
                EXPECT_FALSE(timed.engine.JobActive());
                EXPECT_EQ(timed.engine.jobRunning, 0);
                // Every byte went to the mouse and read back as written: nothing to keep, and
                // the save was not cut short.
                EXPECT_TRUE(timed.engine.keptEdits.empty());
                EXPECT_TRUE(timed.view.Messages().empty());
                EXPECT_EQ(std::count(timed.mouse->controls.begin(), timed.mouse->controls.end(),
                                     endCommand),
                          0);
                continue;
            }
            if (during == During::Close) {
                EXPECT_FALSE(timed.engine.OnCancel());
                EXPECT_EQ(timed.view.closes, 0);
            }
            timed.Run();
            EXPECT_EQ(StartAndEnd(*timed.mouse), StartAndEnd(*before.mouse));
            EXPECT_EQ(timed.mouse->controls.back(), endCommand);
            EXPECT_EQ(timed.view.jobsEnded, before.view.jobsEnded);
            EXPECT_FALSE(timed.engine.JobActive());
            EXPECT_EQ(timed.engine.jobRunning, 0);
            EXPECT_FALSE(timed.engine.editChanged);
            EXPECT_EQ(timed.view.closes, during == During::Close ? 1 : 0);
            for (int a = edited; a < edited + 4; ++a)
                EXPECT_EQ(timed.mouse->ByteAt(a), timed.engine.editImage.ValueAt(a) & 0xFF);
        }
    }
}

// A text job's start pause is the wait of its first tick: the same reads, start and end commands
// and text as with the pause slept, and the window sleeps for none of it, also when a second
// export finds everything read already and has nothing to read.
TEST(ReadTicks, ATextJobWaitsTheMousesStartPauseOnATimer)
{
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again ? "a second export" : "an export");
        Rig before(0x0603, 1, false);
        Rig timed(0x0603, 1, true);
        for (Rig* rig : {&before, &timed}) {
            rig->engine.loadOnConnect = false;
            rig->engine.Connect();
            rig->Run();
            for (int round = again ? 0 : 1; round < 2; ++round) {
                rig->Forget();
                rig->pauser.Clear();
                ASSERT_EQ(rig->engine.StartTextExport({}), 1);
                rig->Run();
                EXPECT_FALSE(rig->engine.JobActive());
                EXPECT_EQ(rig->engine.jobRunning, 0);
            }
        }
        EXPECT_FALSE(before.engine.textJob.text.isEmpty());
        EXPECT_EQ(timed.engine.textJob.text, before.engine.textJob.text);
        EXPECT_EQ(Addresses(*timed.mouse, 0xDF), Addresses(*before.mouse, 0xDF));
        EXPECT_EQ(Addresses(*before.mouse, 0xDF).empty(), again);
        EXPECT_EQ(StartAndEnd(*timed.mouse), StartAndEnd(*before.mouse));
        EXPECT_EQ(
            std::count(before.pauser.pauses.begin(), before.pauser.pauses.end(), kStartPauseMs), 1);
        for (int p : timed.pauser.pauses)
            EXPECT_LE(p, 1) << "the window slept";
        ASSERT_FALSE(timed.timers.arms.empty());
        EXPECT_EQ(timed.timers.arms[0],
                  std::make_pair(static_cast<int>(TimerTextRead), kStartPauseMs));
    }
}

TEST(ReadTicks, OneReadPerTickKeepsTheReadBackAfterTheLastWrite)
{
    Rig rig(0x0603, 1, false);
    rig.engine.Connect();
    rig.Run();
    rig.Forget();
    for (int a = 0x0F00; a < 0x0F00 + 5; ++a)
        rig.engine.editImage.SetCell(a, rig.engine.editImage.ValueAt(a) ^ 0x5A);
    rig.engine.OnApply();
    rig.Run();
    EXPECT_EQ(Addresses(*rig.mouse, 0xDE),
              (std::vector<int>{0x0F00, 0x0F01, 0x0F02, 0x0F03, 0x0F04}));
    EXPECT_EQ(Addresses(*rig.mouse, 0xDF), Addresses(*rig.mouse, 0xDE));
    // Every read-back after every write.
    size_t lastWrite = 0;
    size_t firstRead = rig.mouse->log.size();
    for (size_t i = 0; i < rig.mouse->log.size(); ++i) {
        const SimExchange& e = rig.mouse->log[i];
        if (e.direction == 's' && e.report[1] == 0xDE)
            lastWrite = i;
        if (e.direction == 's' && e.report[1] == 0xDF)
            firstRead = std::min(firstRead, i);
    }
    EXPECT_LT(lastWrite, firstRead);
    for (const auto& [id, interval] : rig.timers.arms)
        EXPECT_EQ(interval, rig.engine.jobInterval);
}

TEST(ReadTicks, ARestoreKeepsItsWritesSpacedAndReadsTheRestInTimedTicks)
{
    QTemporaryDir dir;
    Rig rig(0x0603, 1, true);
    rig.engine.loadOnConnect = false;
    rig.engine.Connect();
    BackupImage backup = BackupOf(*rig.mouse);
    for (int a : {0x0F00, 0x0F01, 0x1234})
        backup.bytes[static_cast<size_t>(a)] ^= 0x5A;
    rig.Forget();
    ASSERT_EQ(rig.engine.StartRestore(backup, QStringLiteral("b.vbk")), 1);
    rig.Run();
    ASSERT_FALSE(rig.view.memoryJobsEnded.empty());
    EXPECT_TRUE(rig.view.memoryJobsEnded.back().second);
    EXPECT_EQ(rig.mouse->Memory(), backup.bytes);
    EXPECT_EQ(Addresses(*rig.mouse, 0xDE), (std::vector<int>{0x0F00, 0x0F01, 0x1234}));
    int spaced = 0;
    for (const auto& [id, interval] : rig.timers.arms) {
        if (id == TimerMemoryWrite) {
            EXPECT_EQ(interval, rig.engine.jobInterval);
        }
        spaced += interval > 0;
    }
    // The start pause, the first tick, three writes, the read-back's first tick after the last,
    // and the mouse's pause before the end, which is waited, not slept.
    EXPECT_EQ(spaced, 1 + 1 + 3 + 1 + 1);
    EXPECT_EQ(rig.timers.arms.back(), std::make_pair(static_cast<int>(TimerMemoryRead), 10));
    for (int p : rig.pauser.pauses)
        EXPECT_LE(p, 1) << "the window slept";
    EXPECT_EQ(rig.mouse->controls.back(), (HidReport{0, 0xC4, 0, 0, 0, 0}));
    EXPECT_LT(rig.ticks, 6169 / 3 + 10);
}

// A close asked for while a restore waits the mouse's pause after its writes waits for the end,
// which sends the end command; then the window closes.
TEST(ReadTicks, ACloseDuringARestoresEndPauseWaitsForItsEnd)
{
    Rig rig(0x0603, 0, true);
    rig.engine.loadOnConnect = false;
    rig.engine.Connect();
    BackupImage backup = BackupOf(*rig.mouse);
    backup.bytes[0x0F00] ^= 0x5A;
    rig.Forget();
    ASSERT_EQ(rig.engine.StartRestore(backup, QStringLiteral("b.vbk")), 1);
    const HidReport indicatorEnd{0, 0xC4, 6, 3, 3, 0};
    while (rig.mouse->controls.empty() || rig.mouse->controls.back() != indicatorEnd)
        ASSERT_TRUE(rig.timers.FireNext());
    ASSERT_TRUE(rig.engine.JobActive());
    EXPECT_EQ(rig.timers.arms.back(), std::make_pair(static_cast<int>(TimerMemoryRead), 10));
    EXPECT_FALSE(rig.engine.OnCancel());
    EXPECT_EQ(rig.view.closes, 0);
    rig.Run();
    EXPECT_EQ(rig.view.closes, 1);
    EXPECT_EQ(rig.mouse->controls.back(), (HidReport{0, 0xC4, 0, 0, 0, 0}));
    EXPECT_EQ(rig.mouse->Memory(), backup.bytes);
}

} // namespace
} // namespace vantor
