/*
 * Flags the profiles named in the first count two-bit entries of profileList: count 3 with list
 * 0x39 flags 1, 2, 3.
 */
#include "model/ValueRules.h"

namespace vantor {

std::array<uint8_t, 4> EnabledProfiles(int profileControl, int profileList)
{
    std::array<uint8_t, 4> enabled{};
    if ((profileControl & 0x1C) == 0)
        return enabled;
    const int count = (profileControl >> 2) & 7;
    for (int i = 0; i < count; ++i)
        enabled[static_cast<std::size_t>((profileList >> (2 * i)) & 3)] = 1;
    return enabled;
}

} // namespace vantor
