// A first load and a full save on real Qt timers against a simulated mouse with 1 ms latency per
// exchange. The figure is wall time over the protocol floor: ticks x interval + exchanges x
// latency.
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

void BM_FullSave(benchmark::State& state)
{
    for (auto _ : state) {
        Rig rig;
        rig.engine.Connect();
        rig.RunUntilIdle();
        // Every data byte of the three profiles' macro area changed.
        for (int a = 0x0F00; a < 0x1800; ++a)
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
    }
}
BENCHMARK(BM_FullSave)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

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
