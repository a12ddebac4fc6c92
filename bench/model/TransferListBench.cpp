#include "device/IcKX41Vx.h"
#include "device/SimulatedFactory.h"
#include "device/TransferLists.h"
#include "model/FunctionCodec.h"
#include "platform/Pauser.h"
#include "platform/SimulatedHidBus.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace vantor {
namespace {

// Pauses cost nothing here: the builders' own work is what is measured.
class CNoPauser : public CPauser
{
public:
    void Pause(int) override {}
};

// An edit image identified on a factory mouse of `model`, as after a connection.
struct BenchMouse
{
    explicit BenchMouse(int model) : image(bus, pauser)
    {
        auto mouse = MakeFactoryMouse(model);
        mouse->logExchanges = false;
        const auto path = bus.Plug(mouse);
        image.Reset();
        image.SetModel(model);
        image.OpenAndIdentify(path);
        state = std::make_unique<TransferState>();
        state->editImage = &image;
        state->pauser = &pauser;
    }

    CNoPauser pauser;
    CSimulatedHidBus bus{&pauser};
    CIcKX41Vx image;
    std::unique_ptr<TransferState> state;
};

// Phase 1 of the first load (with its read-now exchanges through the simulated bus) followed by
// phase 2 on the image as the factory mouse filled it.
void BM_FirstLoadList(benchmark::State& run)
{
    BenchMouse m(static_cast<int>(run.range(0)));
    for (int address = 0; address < m.image.imageSize; ++address)
        m.image.ReadCell(address);
    for (auto _ : run) {
        m.state->listCount = 0;
        BuildConnectList(*m.state, m.image);
        AppendReferencedData(*m.state, m.image, m.state->currentProfile, true);
        benchmark::DoNotOptimize(m.state->listCount);
    }
    run.counters["addresses"] = m.state->listCount;
}
BENCHMARK(BM_FirstLoadList)->Arg(0x0603)->Arg(0x0703)->Arg(0x0801);

void BM_DirtyListOfFullyDirtyImage(benchmark::State& run)
{
    BenchMouse m(static_cast<int>(run.range(0)));
    for (ImageCell& cell : m.image.cells)
        cell.dirty = 1;
    for (auto _ : run) {
        m.state->listCount = 0;
        BuildDirtyList(*m.state, m.image);
        benchmark::DoNotOptimize(m.state->listCount);
    }
    run.counters["addresses"] = m.state->listCount;
}
BENCHMARK(BM_DirtyListOfFullyDirtyImage)->Arg(0x0603)->Arg(0x0703)->Arg(0x0801);

void BM_DecodeEveryCode(benchmark::State& run)
{
    for (auto _ : run)
        for (int family : {kKX41, kKX52, kKX63})
            for (int code = 0; code < 256; ++code)
                benchmark::DoNotOptimize(DecodeFunction(family, code, 1));
}
BENCHMARK(BM_DecodeEveryCode);

} // namespace
} // namespace vantor
