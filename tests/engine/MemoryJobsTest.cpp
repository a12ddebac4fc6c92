// Whole-memory backup, verify and restore: as the command line runs them (back to back, a fresh
// engine per run) and in the window (on its job timers).
#include "EngineFixture.h"

#include "model/AddressMap.h"

#include <QTemporaryDir>

namespace vantor {
namespace {

// One run of the command line: a fresh engine on a fresh bus holding `mouse`, connected without
// the first load, its ticks back to back.
struct CommandLineRun
{
    explicit CommandLineRun(std::shared_ptr<CSimulatedMouse> mouse)
    {
        path = bus.Plug(std::move(mouse), u"/dev/hidraw-sim1");
        bus.DeliverPending();
        engine.loadOnConnect = false;
        engine.Connect();
    }
    bool Backup(const QString& file)
    {
        if (engine.StartBackup(file) != 1)
            return false;
        timers.Run();
        return Succeeded();
    }
    bool Restore(const BackupImage& backup)
    {
        if (engine.StartRestore(backup, QStringLiteral("b.vbk")) != 1)
            return false;
        timers.Run();
        return Succeeded();
    }
    bool Verify(const BackupImage& backup)
    {
        if (engine.StartVerify(backup, QStringLiteral("b.vbk")) != 1)
            return false;
        timers.Run();
        return Succeeded();
    }
    bool Succeeded() const
    {
        return !view.memoryJobsEnded.empty() && view.memoryJobsEnded.back().second;
    }

    CRecordingPauser pauser;
    CSimulatedHidBus bus{&pauser};
    CRecordingFrameView view;
    CBackToBackJobTimers timers{pauser, WriteJobTimers()};
    CMainFrameEngine engine{bus, pauser, view, timers};
    std::u16string path;
};

std::vector<int> WrittenAddresses(const CSimulatedMouse& mouse)
{
    std::vector<int> written;
    for (const SimExchange& e : mouse.log)
        if (e.direction == 's' && e.report[1] == 0xDE)
            written.push_back(e.report[2] | e.report[4] << 8);
    return written;
}

TEST(MemoryJobs, BackupReadsEveryAddressOnceAndWritesNothing)
{
    QTemporaryDir dir;
    for (int model : {0x0603, 0x0705}) {
        auto mouse = MakeFactoryMouse(model);
        CommandLineRun run(mouse);
        ASSERT_EQ(run.engine.connected, 1);
        mouse->log.clear();
        const QString file = dir.filePath(QStringLiteral("b%1.vbk").arg(model));
        ASSERT_TRUE(run.Backup(file));
        BackupImage read;
        ASSERT_EQ(ReadBackupFile(file, read), BackupRefusal::None);
        EXPECT_EQ(read.bytes, mouse->Memory());
        EXPECT_EQ(read.modelCode, model);
        std::vector<int> reads;
        for (const SimExchange& e : mouse->log) {
            EXPECT_FALSE(e.direction == 's' && e.report[1] == 0xDE) << "a backup wrote";
            if (e.direction == 's' && e.report[1] == 0xDF)
                reads.push_back(e.report[2] | e.report[4] << 8);
        }
        ASSERT_EQ(reads.size(), mouse->Memory().size());
        for (size_t a = 0; a < reads.size(); ++a)
            ASSERT_EQ(reads[a], static_cast<int>(a));
        // Back to back: no pause between reads of a model without pacing; only the start pause.
        EXPECT_EQ(run.pauser.pauses, std::vector<int>{40});
    }
}

TEST(MemoryJobs, BackToBackTimersSpaceOnlyTheWriteTicks)
{
    CRecordingPauser pauser;
    CBackToBackJobTimers timers(pauser, WriteJobTimers());
    std::vector<int> fired;
    timers.SetHandler([&](int id) {
        fired.push_back(id);
        if (fired.size() == 1)
            timers.Arm(TimerMemoryWrite, 10);
        else if (fired.size() == 2)
            timers.Arm(TimerSaveAll, 20);
    });
    timers.Arm(TimerMemoryRead, 10);
    EXPECT_EQ(timers.Run(), 3);
    EXPECT_EQ(fired, (std::vector<int>{TimerMemoryRead, TimerMemoryWrite, TimerSaveAll}));
    EXPECT_EQ(pauser.pauses, (std::vector<int>{10, 20}));
}

TEST(MemoryJobs, RestoreWritesOnlyTheDifferingBytesAndReadsThemBack)
{
    auto mouse = MakeFactoryMouse(0x0603);
    const BackupImage backup = BackupOf(*mouse);
    mouse->Memory()[3000] ^= 0x5A;
    mouse->Memory()[1] ^= 0x01;
    mouse->Memory()[6168] ^= 0xFF;
    CommandLineRun run(mouse);
    mouse->log.clear();
    mouse->controls.clear();
    ASSERT_TRUE(run.Restore(backup));
    EXPECT_EQ(mouse->Memory(), backup.bytes);
    EXPECT_EQ(WrittenAddresses(*mouse), (std::vector<int>{1, 3000, 6168}));
    EXPECT_EQ(run.view.lastMemoryReport.written, 3);
    // Each written byte is read back after the writes.
    std::vector<int> lastReads;
    for (const SimExchange& e : mouse->log)
        if (e.direction == 's' && e.report[1] == 0xDF)
            lastReads.push_back(e.report[2] | e.report[4] << 8);
    ASSERT_GE(lastReads.size(), 3u);
    EXPECT_EQ(std::vector<int>(lastReads.end() - 3, lastReads.end()),
              (std::vector<int>{1, 3000, 6168}));
    // Start and end commands as every write job sends them; no restart without a change of
    // the report-rate byte.
    EXPECT_EQ(mouse->controls, (std::vector<HidReport>{Control(5, 0, 0), Control(6, 3, 0),
                                                       Control(6, 3, 3), Control(0, 0, 0)}));
    // The writes keep the window's spacing: one job interval before each write tick.
    EXPECT_EQ(std::count(run.pauser.pauses.begin(), run.pauser.pauses.end(), 10), 3 + 1);
}

TEST(MemoryJobs, ARestoreOfTheReportRateRestartsTheMouse)
{
    auto mouse = MakeFactoryMouse(0x0705);
    const BackupImage backup = BackupOf(*mouse);
    mouse->Memory()[ReportRate] ^= 0x40;
    CommandLineRun run(mouse);
    mouse->controls.clear();
    ASSERT_TRUE(run.Restore(backup));
    ASSERT_FALSE(mouse->controls.empty());
    EXPECT_EQ(mouse->controls.back(), Control(2, 0, 0));
    EXPECT_EQ(run.engine.restartPending, 1);
}

TEST(MemoryJobs, ABackupOfAnotherMouseIsRefusedWithoutAnExchange)
{
    auto kx41 = MakeFactoryMouse(0x0603);
    auto kx52a = MakeFactoryMouse(0x0701); // same memory size as the KX41
    auto kx52b = MakeFactoryMouse(0x0705);
    struct Case
    {
        const char* what;
        BackupImage backup;
        const char* says;
    };
    BackupImage otherProduct = BackupOf(*kx41);
    otherProduct.productId = 0x0121;
    BackupImage shorter = BackupOf(*kx41);
    shorter.bytes.pop_back();
    const Case cases[] = {
        {"another model of the same size", BackupOf(*kx52a), "another mouse model"},
        {"another family", BackupOf(*kx52b), "another mouse model"},
        {"another product", otherProduct, "another mouse model"},
        {"wrong size", shorter, "memory size"},
    };
    for (const Case& c : cases) {
        auto mouse = MakeFactoryMouse(0x0603);
        CommandLineRun run(mouse);
        const long long before = mouse->exchanges;
        EXPECT_EQ(run.engine.StartRestore(c.backup, QStringLiteral("x.vbk")), 0) << c.what;
        EXPECT_EQ(run.engine.StartVerify(c.backup, QStringLiteral("x.vbk")), 0) << c.what;
        EXPECT_EQ(mouse->exchanges, before) << c.what;
        ASSERT_EQ(run.view.boxes.shown.size(), 2u) << c.what;
        const QString text = QString::fromStdU16String(run.view.boxes.shown[0].text);
        EXPECT_TRUE(text.startsWith(QLatin1String("x.vbk: "))) << c.what;
        EXPECT_TRUE(text.contains(QLatin1String(c.says))) << c.what << text.toStdString();
        EXPECT_EQ(run.engine.jobRunning, 0);
    }
}

// The safety of a restore: whatever exchange the mouse goes away at, a second restore leaves the
// mouse equal to the backup, and verify agrees. Every exchange from the end of the reads on is an
// unplug point; in the long read stage every 257th.
TEST(MemoryJobs, RestoreIsSafeToRepeatAfterAnUnplugAtAnyExchange)
{
    auto reference = MakeFactoryMouse(0x0603);
    const BackupImage backup = BackupOf(*reference);
    const std::vector<std::pair<int, uint8_t>> changes = {
        {ReportRate, 0x42}, {7, 0x09}, {0x0F00, 0x10}, {0x1801, 0x03}, {6168, 0xAA}};
    auto changed = [&] {
        auto mouse = MakeFactoryMouse(0x0603);
        for (const auto& [address, value] : changes)
            mouse->Memory()[static_cast<size_t>(address)] = value;
        mouse->logExchanges = false;
        return mouse;
    };
    // How many exchanges a whole restore takes after the connection.
    long long total = 0;
    {
        auto mouse = changed();
        CommandLineRun run(mouse);
        const long long before = mouse->exchanges;
        ASSERT_TRUE(run.Restore(backup));
        total = mouse->exchanges - before;
    }
    const long long readsEnd = 2 + 2LL * 6169;
    ASSERT_GT(total, readsEnd);
    int runs = 0;
    for (long long cut = 1; cut <= total; ++cut) {
        if (cut < readsEnd - 4 && cut % 257 != 0)
            continue;
        ++runs;
        auto mouse = changed();
        {
            CommandLineRun run(mouse);
            mouse->faults.unplugAfter = static_cast<int>(cut);
            run.Restore(backup);
        }
        mouse->faults = SimFaults{};
        mouse->unplugRequested = false;
        mouse->restartRequested = false;
        CommandLineRun second(mouse);
        ASSERT_EQ(second.engine.connected, 1) << "cut at " << cut;
        ASSERT_TRUE(second.Restore(backup)) << "cut at " << cut;
        ASSERT_EQ(mouse->Memory(), backup.bytes) << "cut at " << cut;
        CommandLineRun check(mouse);
        ASSERT_TRUE(check.Verify(backup));
        ASSERT_TRUE(check.engine.memoryJob.Report().differences.empty()) << "cut at " << cut;
    }
    EXPECT_GT(runs, 60);
}

// In the window: the same jobs on the window's timers, a question before the writes, and the edit
// copy loaded again afterwards.
TEST(MemoryJobs, TheWindowAsksBeforeARestoreAndLoadsTheMouseAgain)
{
    EngineFixture f;
    const std::u16string path = f.Plug(0x0603);
    ASSERT_EQ(f.ConnectAndLoad(), 1);
    CSimulatedMouse& mouse = f.Mouse(path);
    const BackupImage backup = BackupOf(mouse);
    mouse.Memory()[DpiLevelAddress(0)] ^= 0x03;
    mouse.Memory()[0x1000] ^= 0x03;

    // Cancel: nothing written.
    f.view.boxes.answer = kBoxCancel;
    mouse.log.clear();
    ASSERT_EQ(f.engine.StartRestore(backup, QStringLiteral("b.vbk")), 1);
    EXPECT_TRUE(f.timers.IsArmed(TimerMemoryRead));
    EXPECT_EQ(f.timers.lastInterval, f.engine.jobInterval);
    f.timers.RunAll();
    EXPECT_TRUE(WrittenAddresses(mouse).empty());
    ASSERT_FALSE(f.view.boxes.shown.empty());
    EXPECT_EQ(f.view.boxes.shown.back().text,
              u"The restore changes 2 bytes of the mouse's memory. Restore now?");
    EXPECT_TRUE(f.view.lastMemoryReport.declined);

    // OK: the two bytes go, and the edit copy shows what the mouse now holds.
    f.view.boxes.answer = kBoxOk;
    ASSERT_EQ(f.engine.StartRestore(backup, QStringLiteral("b.vbk")), 1);
    bool sawWriteTick = false;
    while (f.timers.FireNext())
        sawWriteTick = sawWriteTick || f.timers.IsArmed(TimerMemoryWrite);
    EXPECT_TRUE(sawWriteTick);
    EXPECT_EQ(WrittenAddresses(mouse), (std::vector<int>{DpiLevelAddress(0), 0x1000}));
    EXPECT_EQ(mouse.Memory(), backup.bytes);
    EXPECT_EQ(f.view.jobsEnded.back(), std::make_pair(JobKind::FirstLoad, true));
    EXPECT_EQ(f.engine.editImage.ValueAt(DpiLevelAddress(0)), backup.bytes[DpiLevelAddress(0)]);
    EXPECT_EQ(f.engine.jobRunning, 0);
}

TEST(MemoryJobs, AnotherJobWaitsForAWholeMemoryJob)
{
    EngineFixture f;
    f.Plug(0x0603);
    ASSERT_EQ(f.ConnectAndLoad(), 1);
    QTemporaryDir dir;
    ASSERT_EQ(f.engine.StartBackup(dir.filePath(QStringLiteral("b.vbk"))), 1);
    f.timers.FireNext();
    EXPECT_EQ(f.engine.StartJob(JobKind::LoadProfile), 0);
    EXPECT_EQ(f.view.boxes.shown.back().text, u"Please Wait!");
    EXPECT_EQ(f.engine.StartBackup(dir.filePath(QStringLiteral("c.vbk"))), 0);
    f.timers.RunAll();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("b.vbk"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("c.vbk"))));
}

} // namespace
} // namespace vantor
