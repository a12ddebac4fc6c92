/*
 * Blocks the calling thread for a number of milliseconds; zero or negative returns at once.
 */
#include "platform/Pauser.h"

#include <chrono>
#include <thread>

namespace vantor {

void CSleepPauser::Pause(int milliseconds)
{
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void CPrecisePauser::Pause(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // For 5 ms this sleeps 4 and spins until the deadline; for 1 ms it is 0 and the whole pause is
    // spun.
    const auto coarse = std::chrono::milliseconds(milliseconds) - std::chrono::milliseconds(1);
    if (coarse.count() > 0)
        std::this_thread::sleep_for(coarse);
    while (std::chrono::steady_clock::now() < deadline) {
    }
}

} // namespace vantor
