// A first load, and small and full saves with and without their read-back, on real Qt timers
// against a simulated mouse with 1 ms latency per exchange. The figure is wall time over the
// protocol floor: ticks x interval + exchanges x latency.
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

// Counts ticks by wrapping the timers the engine arms.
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

struct Rig
{
    Rig()
    {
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
    CSleepPauser sleeper;
    CPrecisePauser deviceLatency;
    CSimulatedHidBus bus{&deviceLatency};
    CRecordingFrameView view;
    CCountingTimers timers;
    CMainFrameEngine engine{bus, sleeper, view, timers};
    std::u16string path;
    std::shared_ptr<CSimulatedMouse> mouse;
};

void Report(benchmark::State& state, double seconds, long long ticks, long long exchanges,
            int interval)
{
    const double floor =
        (static_cast<double>(ticks) * interval + static_cast<double>(exchanges) * kLatencyMs) /
        1000.0;
    state.counters["ticks"] = static_cast<double>(ticks);
    state.counters["exchanges"] = static_cast<double>(exchanges);
    state.counters["ratio_to_floor"] = seconds / floor;
}

void BM_FirstLoad(benchmark::State& state)
{
    for (auto _ : state) {
        Rig rig;
        const long long before = rig.mouse->exchanges;
        const auto start = std::chrono::steady_clock::now();
        rig.engine.Connect();
        rig.RunUntilIdle();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        Report(state, seconds, rig.timers.ticks, rig.mouse->exchanges - before,
               rig.engine.jobInterval);
    }
}
BENCHMARK(BM_FirstLoad)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A save of `bytes` changed bytes (from the start of the three profiles' macro area), with or
// without the read-back of what it wrote. Small: one button's function and parameters (5 bytes);
// full: every byte of the macro area (2304 bytes).
void Save(benchmark::State& state, int bytes, bool verify)
{
    for (auto _ : state) {
        Rig rig;
        rig.engine.Connect();
        rig.RunUntilIdle();
        rig.engine.verifyWrites = verify ? 1 : 0;
        for (int a = 0x0F00; a < 0x0F00 + bytes; ++a)
            rig.engine.editImage.SetCell(a, rig.engine.editImage.ValueAt(a) ^ 0x5A);
        rig.timers.ticks = 0;
        const long long before = rig.mouse->exchanges;
        const auto start = std::chrono::steady_clock::now();
        rig.engine.OnApply();
        rig.RunUntilIdle();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        Report(state, seconds, rig.timers.ticks, rig.mouse->exchanges - before,
               rig.engine.jobInterval);
        state.counters["seconds"] = seconds;
    }
}

constexpr int kSmallSave = 5;
constexpr int kFullSave = 0x1800 - 0x0F00;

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
BENCHMARK(BM_SmallSave)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SmallSaveVerified)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FullSave)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_FullSaveVerified)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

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
