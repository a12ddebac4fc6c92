/*
 * Runs the jobs' timer ticks, on the Qt event loop or back to back without one, and measures how
 * many reads fit in a tick. Arming a timer leads to one call of the shared handler with its id,
 * and a job goes on only if something arms a timer again.
 */
#include "engine/JobTimers.h"

#include "platform/Pauser.h"

#include <QTimer>

#include <chrono>

namespace vantor {

CQtJobTimers::CQtJobTimers() = default;

CQtJobTimers::~CQtJobTimers() = default;

void CQtJobTimers::SetHandler(std::function<void(int)> h)
{
    handler = std::move(h);
}

QTimer* CQtJobTimers::TimerFor(int id)
{
    auto it = timers.find(id);
    if (it != timers.end())
        return it->second;
    // Made on the first arming of an id and reused after that; this object is the Qt parent and
    // deletes it.
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, this, [this, id] {
        if (handler)
            handler(id);
    });
    timers.emplace(id, timer);
    return timer;
}

void CQtJobTimers::Arm(int id, int intervalMs)
{
    TimerFor(id)->start(intervalMs);
}

void CQtJobTimers::Stop(int id)
{
    auto it = timers.find(id);
    if (it != timers.end())
        it->second->stop();
}

bool CQtJobTimers::IsArmed(int id) const
{
    auto it = timers.find(id);
    return it != timers.end() && it->second->isActive();
}

double CRecordedPauseClock::NowMs()
{
    return static_cast<double>(pauser->total);
}

double CSteadyTickClock::NowMs()
{
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

CTickReads::CTickReads(CTickClock& clock_, double budgetMs_, bool indicatorFollows_)
    : clock(&clock_), start(clock_.NowMs()), budgetMs(budgetMs_),
      indicatorFollows(indicatorFollows_)
{
}

bool CTickReads::Another()
{
    // Counted first, so the division below never sees zero.
    ++reads;
    if (budgetMs <= 0)
        return false;
    // With a budget of 8 ms, reads of 2 ms and an indicator step, the first read gives 2 + 4 = 6
    // and allows another; the second gives 4 + 4 = 8 and ends the tick.
    const double elapsed = clock->NowMs() - start;
    const double perRead = elapsed / reads;
    // Strictly within: a tick that would end exactly at the budget leaves no room for the
    // machine's own jitter.
    return elapsed + perRead * (indicatorFollows ? 2 : 1) < budgetMs;
}

CBackToBackJobTimers::CBackToBackJobTimers(CPauser& pauser_, std::set<int> spaced_)
    : pauser(&pauser_), spaced(std::move(spaced_))
{
}

long long CBackToBackJobTimers::Run()
{
    long long ticks = 0;
    while (!armed.empty()) {
        const auto [id, interval] = *armed.begin();
        // Removed before the handler runs, so that a handler arming the same id again is not
        // undone.
        armed.erase(armed.begin());
        if (spaced.count(id))
            pauser->Pause(interval);
        ++ticks;
        if (handler)
            handler(id);
    }
    return ticks;
}

} // namespace vantor
