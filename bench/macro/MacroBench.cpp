// Reading and writing the largest script (1024 bytes) of mixed instructions with delays.
#include "macro/CmdList.h"
#include "macro/Instruction.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<uint8_t> FullScript()
{
    const std::vector<uint8_t> pattern = {
        0x04, 0x01, 0x0A, 0x84,             // key A with a delay, its release
        0x78, 0x01, 0xFF, 0x01, 0x00, 0xF8, // button with 256 ticks, its release
        0x7F, 0xF6, 0x05,                   // 8-bit motion
        0x80, 0x2C, 0x01, 0xFE, 0xFF,       // 16-bit motion
        0x03, 0xE9, 0x00, 0x01, 0x03,       // consumer key with a delay
        0x02, 0x04, 0x7E, 0x82,             // a loop of wheel steps
    };
    std::vector<uint8_t> script;
    while (script.size() + pattern.size() <= 1024)
        script.insert(script.end(), pattern.begin(), pattern.end());
    script.resize(1024, 0x05);
    return script;
}

void BM_ParseFullScript(benchmark::State& state)
{
    const std::vector<uint8_t> script = FullScript();
    vantor::CLVCmdList list;
    list.SetCapacity(1024);
    for (auto _ : state) {
        vantor::ParseString(script, list);
        benchmark::DoNotOptimize(list.UsedBytes());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1024);
}
BENCHMARK(BM_ParseFullScript);

void BM_EncodeFullScript(benchmark::State& state)
{
    vantor::CLVCmdList list;
    list.SetCapacity(1024);
    vantor::ParseString(FullScript(), list);
    std::vector<uint8_t> out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vantor::EncodeString(list, out));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1024);
}
BENCHMARK(BM_EncodeFullScript);

} // namespace
