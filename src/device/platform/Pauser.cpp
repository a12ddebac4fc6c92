/*
 * Blocks the calling thread for the given milliseconds; zero or less returns immediately.
 */
#include "device/platform/Pauser.h"

#include <chrono>
#include <thread>

namespace vantor {

void CSleepPauser::Pause(int milliseconds)
{
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace vantor
