// A first load, a profile load, and small and full saves with and without their read-back, on
// real Qt timers against a simulated mouse with 1 ms latency per exchange. Each runs with one read
// per tick (argument 0, the window as it was) and with the window's timed read ticks (argument 1).
// Figures: ratio_to_floor, wall time over ticks x interval + exchanges x latency; and
// ratio_to_exchange_floor, wall time over what the mouse itself needs: exchanges x latency, the
// protocol's fixed pauses and the interval before each write (and before the first read-back),
// no idle read ticks.
#include "device/SimulatedFactory.h"
#include "engine/MainFrameEngine.h"
#include "engine/RecordingFrameView.h"
#include "platform/Pauser.h"
#include "platform/SimulatedHidBus.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <chrono>

namespace vantor {
namespace {

constexpr int kLatencyMs = 1;
constexpr int kSmallSave = 5;
constexpr int kFullSave = 0x1800 - 0x0F00;

// Counts ticks by wrapping the timers the engine arms, and the ticks that wait an interval.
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

// Sleeps the protocol's pauses and adds them up.
class CCountingPauser : public CSleepPauser
{
public:
    void Pause(int milliseconds) override
    {
        totalMs += milliseconds;
        CSleepPauser::Pause(milliseconds);
    }
    long long totalMs = 0;
};

struct Rig
{
    explicit Rig(bool timedReads)
    {
        engine.readTickBudgetMs = timedReads ? kWindowReadTickMs : 0;
        auto mouse = MakeFactoryMouse(0x0603);
        mouse->logExchanges = false;
        mouse->faults.latencyMs = kLatencyMs;
        path = bus.Plug(mouse);
        bus.DeliverPending();
        this->mouse = mouse;
    }
    void RunUntilIdle()
    {
        while (engine.JobActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // Zeroes the counts before the part measured.
    void Mark()
    {
        timers.ticks = 0;
        sleeper.totalMs = 0;
        exchangesBefore = mouse->exchanges;
    }
    CCountingPauser sleeper;
    long long exchangesBefore = 0;
    CPrecisePauser deviceLatency;
    CSimulatedHidBus bus{&deviceLatency};
    CRecordingFrameView view;
    CCountingTimers timers;
    CMainFrameEngine engine{bus, sleeper, view, timers};
    std::u16string path;
    std::shared_ptr<CSimulatedMouse> mouse;
};

// `spacedTicks`: the ticks that must wait the job interval first, the writes (and the first
// read-back after the last of them). The protocol's pauses count to the floor: those slept, and
// with timed reads the mouse's start pause, which the job's first tick waits instead.
void Report(benchmark::State& state, double seconds, const Rig& rig, long long spacedTicks = 0)
{
    const long long exchanges = rig.mouse->exchanges - rig.exchangesBefore;
    const long long protocolMs =
        rig.sleeper.totalMs + (rig.engine.readTickBudgetMs > 0 ? kStartPauseMs : 0);
    const double floor = (static_cast<double>(rig.timers.ticks) * rig.engine.jobInterval +
                          static_cast<double>(exchanges) * kLatencyMs) /
                         1000.0;
    const double exchangeFloor =
        (static_cast<double>(exchanges) * kLatencyMs + static_cast<double>(protocolMs) +
         static_cast<double>(spacedTicks * rig.engine.jobInterval)) /
        1000.0;
    state.counters["ticks"] = static_cast<double>(rig.timers.ticks);
    state.counters["exchanges"] = static_cast<double>(exchanges);
    state.counters["ratio_to_floor"] = seconds / floor;
    state.counters["ratio_to_exchange_floor"] = seconds / exchangeFloor;
    state.counters["seconds"] = seconds;
}

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_FirstLoad(benchmark::State& state)
{
    for (auto _ : state) {
        Rig rig(state.range(0) == 1);
        rig.Mark();
        const auto start = std::chrono::steady_clock::now();
        rig.engine.Connect();
        rig.RunUntilIdle();
        Report(state, Since(start), rig);
    }
}
BENCHMARK(BM_FirstLoad)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// A profile loaded from the mouse after the first load: profile 2 (its buttons run no script) or
// profile 3 (scripts 1, 1 and 2: their table entries are read before phase 2 lists them).
void BM_ProfileLoad(benchmark::State& state)
{
    for (auto _ : state) {
        Rig rig(state.range(0) == 1);
        rig.engine.Connect();
        rig.RunUntilIdle();
        rig.engine.SelectProfile(static_cast<int>(state.range(1)));
        rig.Mark();
        const auto start = std::chrono::steady_clock::now();
        if (rig.engine.StartJob(JobKind::LoadProfile) != 1) {
            state.SkipWithError("the profile load did not start");
            break;
        }
        rig.RunUntilIdle();
        Report(state, Since(start), rig);
    }
}
BENCHMARK(BM_ProfileLoad)
    ->Args({0, 2})
    ->Args({1, 2})
    ->Args({0, 3})
    ->Args({1, 3})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// Seconds of the last unverified full save of each read mode, for the verified one's ratio.
double unverifiedFullSave[2] = {0, 0};

// A save of `bytes` changed bytes (from the start of the three profiles' macro area), with or
// without the read-back of what it wrote. Small: one button's function and parameters (5 bytes);
// full: every byte of the macro area (2304 bytes).
void Save(benchmark::State& state, int bytes, bool verify)
{
    const bool timed = state.range(0) == 1;
    for (auto _ : state) {
        Rig rig(timed);
        rig.engine.Connect();
        rig.RunUntilIdle();
        rig.engine.verifyWrites = verify ? 1 : 0;
        for (int a = 0x0F00; a < 0x0F00 + bytes; ++a)
            rig.engine.editImage.SetCell(a, rig.engine.editImage.ValueAt(a) ^ 0x5A);
        rig.Mark();
        const auto start = std::chrono::steady_clock::now();
        rig.engine.OnApply();
        rig.RunUntilIdle();
        const double seconds = Since(start);
        const auto writes = static_cast<long long>(rig.engine.writtenAddresses.size());
        Report(state, seconds, rig, writes + (verify ? 1 : 0));
        if (bytes == kFullSave && !verify)
            unverifiedFullSave[timed ? 1 : 0] = seconds;
        if (bytes == kFullSave && verify && unverifiedFullSave[timed ? 1 : 0] > 0)
            state.counters["ratio_to_unverified"] = seconds / unverifiedFullSave[timed ? 1 : 0];
    }
}

void BM_SmallSave(benchmark::State& state)
{
    Save(state, kSmallSave, false);
}
void BM_SmallSaveVerified(benchmark::State& state)
{
    Save(state, kSmallSave, true);
}
void BM_FullSave(benchmark::State& state)
{
    Save(state, kFullSave, false);
}
void BM_FullSaveVerified(benchmark::State& state)
{
    Save(state, kFullSave, true);
}
BENCHMARK(BM_SmallSave)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_SmallSaveVerified)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_FullSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_FullSaveVerified)
    ->Arg(0)
    ->Arg(1)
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
