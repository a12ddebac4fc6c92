#pragma once

#include <vector>

namespace vantor {

// Every fixed pause of the protocol goes through this, so tests can record pauses without waiting.
class CPauser
{
public:
    virtual ~CPauser() = default;
    virtual void Pause(int milliseconds) = 0;
};

// Sleeps for real.
class CSleepPauser : public CPauser
{
public:
    void Pause(int milliseconds) override;
};

// Pauses to the exact length asked for: sleeps most of it and spins the rest. Stands in for a
// device's own latency in benchmarks, where a sleep's overshoot would be charged to the host.
class CPrecisePauser : public CPauser
{
public:
    void Pause(int milliseconds) override;
};

// Records the pauses asked for and returns at once.
class CRecordingPauser : public CPauser
{
public:
    void Pause(int milliseconds) override
    {
        pauses.push_back(milliseconds);
        total += milliseconds;
    }
    void Clear()
    {
        pauses.clear();
        total = 0;
    }

    std::vector<int> pauses;
    long long total = 0;
};

} // namespace vantor
