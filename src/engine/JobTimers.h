#pragma once

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <set>

class QTimer;

namespace vantor {

// Job timer ids.
enum JobTimerId : int
{
    TimerFirstLoad = 0x9000,
    TimerFirstLoadPhase2 = 0x9001,
    TimerSaveAll = 0x9002,
    TimerLoadProfile = 0x9003,
    TimerLoadProfilePhase2 = 0x9004,
    TimerSaveProfile = 0x9005,
    TimerLoadMacro = 0x9006,
    TimerSaveMacro = 0x9007,
    TimerLoadScript = 0x9008,
    TimerSaveScript = 0x9009,
    TimerDownloadProfile = 0x9010,
    TimerDownloadProfilePhase2 = 0x9011,
    TimerUploadProfile = 0x9012,
    TimerDownloadMacro = 0x9013,
    TimerUploadMacro = 0x9014,
    TimerDownloadScript = 0x9015,
    TimerUploadScript = 0x9016,
    TimerMemoryRead = 0x9017,  // whole-memory jobs: a read tick
    TimerMemoryWrite = 0x9018, // whole-memory jobs: a write tick
    TimerRestartWait = 0x9019, // the wait for a restarting mouse while another one is there
    TimerTextRead = 0x901A,    // text export and apply: a read tick
};

// The window timers the jobs tick on: each armed timer fires once and calls the tick handler
// with its id.
class CJobTimers
{
public:
    virtual ~CJobTimers() = default;
    virtual void SetHandler(std::function<void(int)> handler) = 0;
    virtual void Arm(int id, int intervalMs) = 0;
    virtual void Stop(int id) = 0;
    virtual bool IsArmed(int id) const = 0;
};

// Timers of the Qt event loop.
class CQtJobTimers : public QObject, public CJobTimers
{
    Q_OBJECT
public:
    CQtJobTimers();
    ~CQtJobTimers() override;
    void SetHandler(std::function<void(int)> handler) override;
    void Arm(int id, int intervalMs) override;
    void Stop(int id) override;
    bool IsArmed(int id) const override;

private:
    QTimer* TimerFor(int id);
    std::map<int, QTimer*> timers;
    std::function<void(int)> handler;
};

class CPauser;
class CRecordingPauser;

// The clock a tick's reads are timed by.
class CTickClock
{
public:
    virtual ~CTickClock() = default;
    virtual double NowMs() = 0;
};

// The machine's steady clock.
class CSteadyTickClock : public CTickClock
{
public:
    double NowMs() override;
};

// Time made of the pauses a recording pauser was asked for (a simulated mouse's latency and the
// protocol's pauses): ticks timed by it read the same whatever the machine's speed.
class CRecordedPauseClock : public CTickClock
{
public:
    explicit CRecordedPauseClock(const CRecordingPauser& pauser) : pauser(&pauser) {}
    double NowMs() override;

private:
    const CRecordingPauser* pauser;
};

// The time one of the window's ticks may spend on the mouse: one read and one indicator step of a
// mouse that takes 2 ms per exchange, the longest tick the window has always had.
inline constexpr double kWindowReadTickMs = 8;

// The mouse's pause after a job's start command, before the job's first exchange.
inline constexpr int kStartPauseMs = 40;

// The reads of one tick: back to back for as long as the tick's time on the mouse lasts, so that
// reads go at the mouse's own pace while the window still gets its turn between ticks. With a
// budget of 0 a tick reads one address, as writes always go.
class CTickReads
{
public:
    // `indicatorFollows`: the tick ends with an indicator step, which takes about one read.
    CTickReads(CTickClock& clock, double budgetMs, bool indicatorFollows);
    // After each read of the tick: whether another read still fits in it.
    bool Another();

private:
    CTickClock* clock;
    double start;
    double budgetMs;
    int reads = 0;
    bool indicatorFollows;
};

// Timers for a program without a window to keep responsive: armed timers fire one after another
// without waiting, except the `spaced` ones (the write ticks), which wait their interval first so
// that the mouse gets its writes as far apart as the window sends them.
class CBackToBackJobTimers : public CJobTimers
{
public:
    CBackToBackJobTimers(CPauser& pauser, std::set<int> spaced);
    void SetHandler(std::function<void(int)> h) override { handler = std::move(h); }
    void Arm(int id, int intervalMs) override { armed[id] = intervalMs; }
    void Stop(int id) override { armed.erase(id); }
    bool IsArmed(int id) const override { return armed.count(id) != 0; }
    // Fires armed timers until none is armed; the ticks delivered.
    long long Run();

private:
    CPauser* pauser;
    std::set<int> spaced;
    std::map<int, int> armed;
    std::function<void(int)> handler;
};

// Timers a test fires by hand: it sees which are armed and delivers their ticks itself.
class CManualJobTimers : public CJobTimers
{
public:
    void SetHandler(std::function<void(int)> h) override { handler = std::move(h); }
    void Arm(int id, int intervalMs) override
    {
        armed.insert(id);
        lastInterval = intervalMs;
        ++arms;
    }
    void Stop(int id) override { armed.erase(id); }
    bool IsArmed(int id) const override { return armed.count(id) != 0; }
    // Fires one armed timer; false when none is armed.
    bool FireNext()
    {
        if (armed.empty())
            return false;
        const int id = *armed.begin();
        if (handler)
            handler(id);
        return true;
    }
    // Fires until no timer is armed or `limit` ticks were delivered; the ticks delivered.
    int RunAll(int limit = 1000000)
    {
        int n = 0;
        while (n < limit && FireNext())
            ++n;
        return n;
    }

    std::set<int> armed;
    std::function<void(int)> handler;
    int lastInterval = 0;
    long long arms = 0;
};

} // namespace vantor
