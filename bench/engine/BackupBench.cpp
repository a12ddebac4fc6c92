// A whole-memory backup, and show and apply of the mouse as text, against a simulated mouse with 1
// ms latency per exchange, as vantorctl runs it (ticks back to back) and as the window runs it (on
// real Qt timers at its job interval). The figure is wall time over the floor the protocol sets:
// exchanges x latency, plus the pauses the channel itself demands (the 20 ms read pacing of the
// KX63 family) and, for the window, its tick intervals.
#include "device/SimulatedFactory.h"
#include "engine/MainFrameEngine.h"
#include "engine/MouseText.h"
#include "engine/RecordingFrameView.h"
#include "platform/Pauser.h"
#include "platform/SimulatedHidBus.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>

namespace vantor {
namespace {

constexpr int kLatencyMs = 1;

// Pauses for real and adds up what the channel asked for.
class CCountingPauser : public CPauser
{
public:
    void Pause(int milliseconds) override
    {
        asked += milliseconds;
        precise.Pause(milliseconds);
    }
    long long asked = 0;
    CPrecisePauser precise;
};

void Report(benchmark::State& state, double seconds, long long exchanges, long long pausedMs,
            long long tickMs)
{
    const double exchangeFloor = static_cast<double>(exchanges) * kLatencyMs / 1000.0;
    const double floor = exchangeFloor + static_cast<double>(pausedMs + tickMs) / 1000.0;
    state.counters["exchanges"] = static_cast<double>(exchanges);
    state.counters["wall_s"] = seconds;
    state.counters["floor_s"] = floor;
    state.counters["ratio_to_floor"] = seconds / floor;
}

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A factory mouse of `model` on `bus` that takes kLatencyMs per exchange, plugged in and seen.
std::shared_ptr<CSimulatedMouse> PlugSlowMouse(CSimulatedHidBus& bus, int model)
{
    auto mouse = MakeFactoryMouse(model);
    mouse->logExchanges = false;
    mouse->faults.latencyMs = kLatencyMs;
    bus.Plug(mouse);
    bus.DeliverPending();
    return mouse;
}

// KX41 and KX52 mice through the engine, as vantorctl backup runs them.
void BM_BackupBackToBack(benchmark::State& state)
{
    const int model = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    for (auto _ : state) {
        CPrecisePauser latency;
        CSimulatedHidBus bus(&latency);
        const auto mouse = PlugSlowMouse(bus, model);
        CCountingPauser pauser;
        CRecordingFrameView view;
        CBackToBackJobTimers timers(pauser, WriteJobTimers());
        CMainFrameEngine engine(bus, pauser, view, timers);
        engine.loadOnConnect = false;
        engine.Connect();
        const long long before = mouse->exchanges;
        pauser.asked = 0;
        const auto start = std::chrono::steady_clock::now();
        engine.StartBackup(dir.filePath(QStringLiteral("b.vbk")));
        timers.Run();
        Report(state, Since(start), mouse->exchanges - before, pauser.asked, 0);
        if (view.memoryJobsEnded.empty() || !view.memoryJobsEnded.back().second)
            state.SkipWithError("the backup failed");
    }
}
BENCHMARK(BM_BackupBackToBack)
    ->Arg(0x0603)
    ->Arg(0x0705)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The KX63 family is not found by the device search, so its backup runs the job's steps on a
// channel set up by hand.
void BM_BackupBackToBackKX63(benchmark::State& state)
{
    for (auto _ : state) {
        CPrecisePauser latency;
        CSimulatedHidBus bus(&latency);
        auto mouse = MakeFactoryMouse(0x0802);
        mouse->logExchanges = false;
        mouse->faults.latencyMs = kLatencyMs;
        const std::u16string path = bus.Plug(mouse);
        CCountingPauser pauser;
        CIcKX41Vx image(bus, pauser);
        image.Reset();
        image.SetModel(0x0802);
        image.SetDevicePath(path);
        CMemoryJob job;
        const long long before = mouse->exchanges;
        const auto start = std::chrono::steady_clock::now();
        job.Begin(MemoryJobKind::Backup, image, nullptr);
        while (job.Step() == MemoryStage::Read) {
        }
        Report(state, Since(start), mouse->exchanges - before, pauser.asked, 0);
        if (job.Stage() != MemoryStage::Finished)
            state.SkipWithError("the backup failed");
    }
}
BENCHMARK(BM_BackupBackToBackKX63)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Counts the ticks of the window's timers.
class CCountingTimers : public CQtJobTimers
{
public:
    void SetHandler(std::function<void(int)> h) override
    {
        CQtJobTimers::SetHandler([this, h](int id) {
            ++ticks;
            if (h)
                h(id);
        });
    }
    long long ticks = 0;
};

// The same backup through the window's tick pattern: one exchange per timer tick.
void BM_BackupWindowTicks(benchmark::State& state)
{
    const int model = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    for (auto _ : state) {
        CPrecisePauser latency;
        CSimulatedHidBus bus(&latency);
        const auto mouse = PlugSlowMouse(bus, model);
        CCountingPauser pauser;
        CRecordingFrameView view;
        CCountingTimers timers;
        CMainFrameEngine engine(bus, pauser, view, timers);
        engine.loadOnConnect = false;
        engine.Connect();
        const long long before = mouse->exchanges;
        pauser.asked = 0;
        timers.ticks = 0;
        const auto start = std::chrono::steady_clock::now();
        engine.StartBackup(dir.filePath(QStringLiteral("b.vbk")));
        while (engine.JobActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        Report(state, Since(start), mouse->exchanges - before, pauser.asked,
               timers.ticks * engine.jobInterval);
    }
}
BENCHMARK(BM_BackupWindowTicks)
    ->Arg(0x0603)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The mouse as text, as vantorctl show and apply run it: show reads what the text names; apply
// reads what its file names, then writes and reads back the bytes that differ. Applied here: the
// shown text unchanged (reads only) and with the active level and one macro row changed.
void BM_TextBackToBack(benchmark::State& state)
{
    const int model = static_cast<int>(state.range(0));
    const bool apply = state.range(1) != 0;
    const bool edit = state.range(2) != 0;
    for (auto _ : state) {
        CPrecisePauser latency;
        CSimulatedHidBus bus(&latency);
        const auto mouse = PlugSlowMouse(bus, model);
        CCountingPauser pauser;
        CRecordingFrameView view;
        CBackToBackJobTimers timers(pauser, WriteJobTimers());
        CMainFrameEngine engine(bus, pauser, view, timers);
        engine.loadOnConnect = false;
        engine.Connect();
        QString text;
        if (apply) {
            engine.StartTextExport({});
            timers.Run();
            text = engine.textJob.text;
            if (edit) {
                text.replace(QStringLiteral("active = 2"), QStringLiteral("active = 3"));
                const QString empty = QStringLiteral("rows = []");
                text.replace(text.indexOf(empty), empty.size(),
                             QStringLiteral("rows = [\"'A' down, 24ms\", \"'A' up, 12ms\"]"));
            }
            // A new connection, as a second run of vantorctl makes it.
            engine.DisconnectReset();
            engine.Connect();
        }
        CMouseText parsed;
        TextError error;
        if (apply && !parsed.Parse(text, error))
            state.SkipWithError("the text was refused");
        const long long before = mouse->exchanges;
        pauser.asked = 0;
        const auto start = std::chrono::steady_clock::now();
        if (apply)
            engine.StartTextApply(std::move(parsed), QStringLiteral("m.toml"));
        else
            engine.StartTextExport({});
        timers.Run();
        Report(state, Since(start), mouse->exchanges - before, pauser.asked, 0);
        state.counters["written"] = static_cast<double>(engine.writtenAddresses.size());
        if (engine.textJob.text.isEmpty() && !apply)
            state.SkipWithError("show failed");
    }
}
BENCHMARK(BM_TextBackToBack)
    ->ArgNames({"model", "apply", "edit"})
    ->Args({0x0603, 0, 0})
    ->Args({0x0705, 0, 0})
    ->Args({0x0603, 1, 0})
    ->Args({0x0705, 1, 0})
    ->Args({0x0603, 1, 1})
    ->Args({0x0705, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
} // namespace vantor

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
