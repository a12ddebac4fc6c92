#include "app/MainFrameDlg.h"
#include "device/SimulatedFactory.h"
#include "platform/Pauser.h"
#include "platform/SimulatedHidBus.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

using namespace vantor;

// The whole program from process start to its window on the (offscreen) screen, with one
// simulated mouse, and back out.
static void BM_StartUpToShownWindow(benchmark::State& state)
{
    // Starting from the system environment keeps the search paths the child may need; only the
    // platform plugin is overridden.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(VANTOR_BINARY),
                      {QStringLiteral("--simulate=0603"), QStringLiteral("--no-panel"),
                       QStringLiteral("--quit-when-shown")});
        // waitForFinished also returns false when the process could not start, so this covers a
        // failed start, a run longer than 30 s and a non-zero exit code. SkipWithError does not
        // leave the loop by itself, hence the break.
        if (!process.waitForFinished(30000) || process.exitCode() != 0) {
            state.SkipWithError("the program did not start and end cleanly");
            break;
        }
    }
}
BENCHMARK(BM_StartUpToShownWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

// The window on its own timers with one simulated KX41 mouse that takes 2 ms per exchange, every
// box answered OK.
struct SlowMouseWindow
{
    SlowMouseWindow()
    {
        auto mouse = MakeFactoryMouse(0x0603);
        mouse->faults.latencyMs = 2;
        bus.Plug(mouse);
        bus.DeliverPending();
        window.boxHandler = [](const BoxRequest&) { return kBoxOk; };
    }
    QTemporaryDir lockDir;
    CPrecisePauser pauser;
    CSimulatedHidBus bus{&pauser};
    CMainFrameDlg window{bus, pauser, kMakerVendorId, lockDir.path()};
};

// The longest time the main thread goes without serving its event loop while the first load runs
// on the window's own timers against a mouse that takes 2 ms per exchange.
static void BM_LongestStallDuringFirstLoad(benchmark::State& state)
{
    double longest = 0;
    double total = 0;
    double initialise = 0;
    for (auto _ : state) {
        SlowMouseWindow rig;
        CMainFrameDlg& window = rig.window;
        QEventLoop loop;
        bool loaded = false;
        window.onJobEnded = [&](JobKind kind, bool) {
            if (kind == JobKind::FirstLoad) {
                loaded = true;
                loop.quit();
            }
        };
        QElapsedTimer clock;
        QElapsedTimer whole;
        double stall = 0;
        QTimer heartbeat;
        heartbeat.setInterval(0);
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            stall = std::max(stall, clock.nsecsElapsed() / 1e6);
            clock.restart();
        });
        whole.start();
        clock.start();
        heartbeat.start();
        window.Initialise();
        window.show();
        // Building the pages and identifying the mouse come before the load; counted apart.
        initialise = std::max(initialise, clock.nsecsElapsed() / 1e6);
        stall = 0;
        clock.restart();
        if (!loaded)
            loop.exec();
        heartbeat.stop();
        longest = std::max(longest, stall);
        total += whole.nsecsElapsed() / 1e6;
        if (!loaded)
            state.SkipWithError("the first load did not finish");
    }
    state.counters["longest_stall_ms"] = longest;
    state.counters["initialise_ms"] = initialise;
    state.counters["first_load_ms"] = total / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LongestStallDuringFirstLoad)->Unit(benchmark::kMillisecond)->Iterations(2);

// The longest stall while the window loads a profile, loads one whose buttons run scripts (their
// headers are read before the scripts are listed), saves a few bytes with their read-back and
// takes a backup, each after the other, against a mouse that takes 2 ms per exchange: every kind
// of tick the window has (timed reads with indicator steps, writes, read-backs, whole-memory
// reads), from the first tick of each job to its last.
static void BM_LongestStallDuringOtherJobs(benchmark::State& state)
{
    double longest = 0;
    double each[4] = {0, 0, 0, 0};
    double ends[4] = {0, 0, 0, 0};
    double starts[4] = {0, 0, 0, 0};
    for (auto _ : state) {
        SlowMouseWindow rig;
        CMainFrameDlg& window = rig.window;
        QEventLoop loop;
        window.onJobEnded = [&](JobKind, bool) { loop.quit(); };
        window.onMemoryJobEnded = [&](MemoryJobKind, bool) { loop.quit(); };
        window.Initialise();
        window.show();
        loop.exec(); // the first load
        QElapsedTimer clock;
        double stall = 0;
        QTimer heartbeat;
        heartbeat.setInterval(0);
        // Counted while the job runs. The mouse's fixed pauses (40 ms before the first tick, 30 ms
        // before a save's end) are the waits of the job's timers.
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            if (window.engine.JobActive())
                stall = std::max(stall, clock.nsecsElapsed() / 1e6);
            clock.restart();
        });
        const std::function<bool()> jobs[] = {
            [&] {
                window.engine.SelectProfile(2);
                return window.engine.StartJob(JobKind::LoadProfile) == 1;
            },
            [&] {
                // The factory's third profile runs scripts 2, 2 and 3.
                window.engine.SelectProfile(3);
                return window.engine.StartJob(JobKind::LoadProfile) == 1;
            },
            [&] {
                window.engine.verifyWrites = 1;
                for (int a = 0x0F00; a < 0x0F00 + 30; ++a)
                    window.engine.editImage.SetCell(a, window.engine.editImage.ValueAt(a) ^ 0x5A);
                window.engine.OnApply();
                return window.engine.JobActive();
            },
            [&] {
                return window.engine.StartBackup(rig.lockDir.filePath(QStringLiteral("b.vbk"))) ==
                       1;
            },
        };
        for (size_t j = 0; j < std::size(jobs); ++j) {
            const auto& start = jobs[j];
            stall = 0;
            QElapsedTimer starter;
            starter.start();
            if (!start()) {
                state.SkipWithError("a job did not start");
                break;
            }
            starts[j] = std::max(starts[j], starter.nsecsElapsed() / 1e6);
            clock.start();
            heartbeat.start();
            loop.exec();
            // The last tick with the job's end, up to the window's word that it ended.
            ends[j] = std::max(ends[j], clock.nsecsElapsed() / 1e6);
            heartbeat.stop();
            each[j] = std::max(each[j], stall);
            longest = std::max(longest, stall);
        }
    }
    state.counters["longest_stall_ms"] = longest;
    // Apart, `_end`: the last tick of each job, its end (a save's end tick, the backup file's
    // write), whose heartbeat comes after the job; `_start`: the click that starts it (its start
    // commands; for the loads also the switch of the profile page).
    const char* const names[] = {"profile_load", "script_profile_load", "verified_save", "backup"};
    for (size_t j = 0; j < std::size(names); ++j) {
        const std::string name = names[j];
        state.counters[name + "_ms"] = each[j];
        state.counters[name + "_end_ms"] = ends[j];
        state.counters[name + "_start_ms"] = starts[j];
    }
}
BENCHMARK(BM_LongestStallDuringOtherJobs)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    // The platform is chosen when QApplication is constructed, so the default must be set before
    // it; a value from the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
