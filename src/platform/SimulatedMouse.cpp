/*
 * Plays the device side of a byte-wise memory protocol. A read command only remembers its address,
 * and the next fetch returns the byte there; writes and control commands act at once. Injected
 * faults are applied on the way. Unplug and restart are only flagged here, for the bus to carry
 * out.
 */
#include "platform/SimulatedMouse.h"

namespace vantor {

namespace {
constexpr uint8_t kCmdRead = 0xDF;
constexpr uint8_t kCmdWrite = 0xDE;
constexpr uint8_t kCmdControl = 0xC4;
} // namespace

CSimulatedMouse::CSimulatedMouse(SimIdentity identity_, std::vector<uint8_t> memory_)
    : identity(std::move(identity_)), memory(std::move(memory_))
{
}

// Addresses outside the memory read as 0xFF, so a short memory needs no padding.
uint8_t CSimulatedMouse::ByteAt(int address) const
{
    if (address < 0 || static_cast<size_t>(address) >= memory.size())
        return 0xFF;
    return memory[static_cast<size_t>(address)];
}

int CSimulatedMouse::AcceptOpen()
{
    if (faults.failOpens > 0) {
        --faults.failOpens;
        return 0;
    }
    return 1;
}

bool CSimulatedMouse::RandomFailure()
{
    if (faults.failRate <= 0.0)
        return false;
    return std::uniform_real_distribution<double>(0.0, 1.0)(random) < faults.failRate;
}

bool CSimulatedMouse::CountExchange()
{
    ++exchanges;
    // With unplugAfter at 1 this very exchange sets the request; the reset to -1 stops it from
    // firing again.
    if (faults.unplugAfter > 0 && --faults.unplugAfter == 0) {
        faults.unplugAfter = -1;
        unplugRequested = true;
    }
    return true;
}

int CSimulatedMouse::TakeReport(const HidReport& report)
{
    // Counted and logged before the faults, so a failed send leaves a trace too.
    CountExchange();
    if (logExchanges)
        log.push_back({'s', report});
    if (faults.failSends > 0) {
        --faults.failSends;
        return 0;
    }
    if (RandomFailure())
        return 0;
    // Low byte in report[2], high byte in report[4]: 0x10 and 0x0F give 0x0F10.
    const int address = report[2] | (report[4] << 8);
    switch (report[1]) {
    case kCmdRead:
        pendingAddress = address;
        break;
    case kCmdWrite:
        if (static_cast<size_t>(address) < memory.size())
            memory[static_cast<size_t>(address)] = report[3];
        break;
    case kCmdControl:
        controls.push_back(report);
        if ((report[2] == 2 || report[2] == 1) && report[3] == 0 && report[4] == 0)
            restartRequested = true;
        break;
    default:
        break;
    }
    return 1;
}

int CSimulatedMouse::GiveReport(HidReport& report)
{
    CountExchange();
    if (faults.failFetches > 0) {
        --faults.failFetches;
        return 0;
    }
    if (RandomFailure())
        return 0;
    report = {};
    if (pendingAddress >= 0) {
        int address = pendingAddress;
        if (faults.wrongAddressReplies > 0) {
            --faults.wrongAddressReplies;
            address = (address + 1) & 0xFFFF;
        } else if (faults.wrongHighByteReplies > 0) {
            --faults.wrongHighByteReplies;
            address ^= 0x0100;
        }
        report[1] = static_cast<uint8_t>(address & 0xFF);
        // The byte comes from the address really asked for; a fault falsifies only the address
        // named.
        report[2] = ByteAt(pendingAddress);
        report[3] = static_cast<uint8_t>(address >> 8);
    }
    if (logExchanges)
        log.push_back({'g', report});
    return 1;
}

} // namespace vantor
