#pragma once

#include "platform/HidBackend.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace vantor {

// One exchange as the simulated mouse saw it: 's' for a report set on it, 'g' for one fetched.
struct SimExchange
{
    char direction = 's';
    HidReport report{};
};

// What a simulated mouse says about itself when listed and asked for its identity.
struct SimIdentity
{
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t version = 0;
    std::u16string product = u"Corvane Gaming Mouse";
    std::u16string manufacturer = u"Halvard";
};

// Faults a test or the simulator panel can inject. Counters count down as they fire.
struct SimFaults
{
    int failOpens = 0;            // the next N opens fail
    int failSends = 0;            // the next N set-feature exchanges fail
    int failFetches = 0;          // the next N get-feature exchanges fail
    int wrongAddressReplies = 0;  // the next N read replies name another address
    int wrongHighByteReplies = 0; // the next N read replies name another high address byte
    int unplugAfter = -1;         // leave the bus after N more exchanges (-1: never)
    int latencyMs = 0;            // pause per exchange
    double failRate = 0.0;        // chance that any exchange fails, from a seeded generator
};

// The mouse's side of the protocol: a byte memory, replies to read, write and control reports,
// the leave-and-return after the restart command, an exchange log and fault injection.
class CSimulatedMouse
{
public:
    CSimulatedMouse(SimIdentity identity, std::vector<uint8_t> memory);

    const SimIdentity& Identity() const { return identity; }
    std::vector<uint8_t>& Memory() { return memory; }
    const std::vector<uint8_t>& Memory() const { return memory; }
    uint8_t ByteAt(int address) const;

    // Protocol side: the bus calls these for each exchange. 1 when the mouse took or gave a report.
    int TakeReport(const HidReport& report);
    int GiveReport(HidReport& report);
    // Decides whether one more open succeeds (consumes a failOpens count).
    int AcceptOpen();

    SimFaults faults;
    std::vector<SimExchange> log;
    std::vector<HidReport> controls; // every control command taken, in order
    bool logExchanges = true;
    bool restartRequested = false; // set by 2,0,0 or 1,0,0; the bus carries out the restart
    bool unplugRequested = false;  // set when unplugAfter ran out
    long long exchanges = 0;
    void Seed(unsigned seed) { random.seed(seed); }

private:
    bool CountExchange();
    bool RandomFailure();

    SimIdentity identity;
    std::vector<uint8_t> memory;
    int pendingAddress = -1;
    std::mt19937 random{12345};
};

} // namespace vantor
