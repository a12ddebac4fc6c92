// Simulate-state files as they come from disk: any bytes through the state reader, in memory.
// Nothing may crash; a state it accepts writes back to a text it reads again into the same mice,
// and every mouse it plugs answers the exchanges of an identification.
#include "platform/SimulatedHidBus.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vantor;
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CSimulatedHidBus bus;
    if (bus.ParseState(text) != 1) {
        if (!bus.Paths().empty())
            std::abort();
        return 0;
    }
    const QByteArray again = bus.FormatState();
    CSimulatedHidBus second;
    if (second.ParseState(again) != 1 || second.FormatState() != again)
        std::abort();
    for (const std::u16string& path : bus.Paths()) {
        const HidHandle handle = bus.Open(path, OpenMode::Exchange);
        if (!handle)
            continue;
        for (int address : {0, 0xBA, 0xBB, 0x1800, 0xFFFF}) {
            const HidReport ask = {0,
                                   0xDF,
                                   static_cast<uint8_t>(address & 0xFF),
                                   0,
                                   static_cast<uint8_t>(address >> 8),
                                   0};
            HidReport answer{};
            bus.SetFeature(handle, ask);
            bus.GetFeature(handle, answer);
            const HidReport write = {0,
                                     0xDE,
                                     static_cast<uint8_t>(address & 0xFF),
                                     0x5A,
                                     static_cast<uint8_t>(address >> 8),
                                     0};
            bus.SetFeature(handle, write);
        }
        bus.Close(handle);
    }
    return 0;
}
