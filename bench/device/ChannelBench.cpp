// Host cost of one exchange and of one ReadByte against a simulated mouse, and ReadByte against a
// mouse with 1 ms latency per exchange as a ratio to its floor (two exchanges of 1 ms).
#include "device/IcKX41Vx.h"
#include "device/SimulatedFactory.h"
#include "platform/Pauser.h"
#include "platform/SimulatedHidBus.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace vantor {
namespace {

struct Rig
{
    explicit Rig(int latencyMs)
    {
        auto mouse = MakeFactoryMouse(0x0603);
        mouse->logExchanges = false;
        mouse->faults.latencyMs = latencyMs;
        const auto path = bus.Plug(mouse);
        image.Reset();
        image.SetModel(0x0603);
        image.SetDevicePath(path);
    }
    CSleepPauser sleeper;
    CRecordingPauser recorder;
    CPrecisePauser deviceLatency;
    CSimulatedHidBus bus{&deviceLatency};
    CIcKX41Vx image{bus, recorder};
};

void BM_Exchange(benchmark::State& state)
{
    Rig rig(0);
    rig.image.report = {0, 0xC4, 0, 0, 0, 0};
    for (auto _ : state)
        benchmark::DoNotOptimize(rig.image.SendReport());
}
BENCHMARK(BM_Exchange);

void BM_ReadByte(benchmark::State& state)
{
    Rig rig(0);
    int value = 0;
    int address = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rig.image.ReadByte(address, value));
        address = (address + 1) % 6169;
    }
}
BENCHMARK(BM_ReadByte);

void BM_ReadByteWith1msLatency(benchmark::State& state)
{
    Rig rig(1);
    int value = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(rig.image.ReadByte(0x10, value));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double floor = static_cast<double>(state.iterations()) * 2 * 0.001;
    state.counters["ratio_to_floor"] = seconds / floor;
}
BENCHMARK(BM_ReadByteWith1msLatency)->Unit(benchmark::kMillisecond)->Iterations(500);

} // namespace
} // namespace vantor
