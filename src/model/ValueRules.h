#pragma once

#include "model/AddressMap.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace vantor {

// DpiControl: bits 0-1 the active level, bits 4-6 the number of levels in use.
inline constexpr int ActiveLevelOf(int dpiControl)
{
    return dpiControl & 3;
}

// The number of levels in use; 0 and anything above 4 count as 4.
inline constexpr int LevelCountOf(int dpiControl)
{
    const int count = (dpiControl >> 4) & 7;
    return count == 0 || count > kDpiLevels ? kDpiLevels : count;
}

inline constexpr int WithActiveLevel(int dpiControl, int level)
{
    return (dpiControl & 0xFC) | (level & 3);
}

// Writing the number of levels keeps the active level and bits 2-3 and clears bit 7.
inline constexpr int WithLevelCount(int dpiControl, int count)
{
    return (dpiControl & 0x0F) | ((count & 7) << 4);
}

// ReportRate (KX41, KX52): bit 6 the user's rate is in force, bits 0-3 the interval code.
inline constexpr int kRateSwitchBit = 0x40;

inline constexpr bool RateSwitchOf(int reportRate)
{
    return (reportRate & kRateSwitchBit) != 0;
}

inline constexpr int WithRateSwitch(int reportRate, bool on)
{
    return (on ? reportRate | kRateSwitchBit : reportRate & ~kRateSwitchBit) & 0xFF;
}

inline constexpr int WithRateInterval(int reportRate, int intervalCode)
{
    return (reportRate & 0xF0) | (intervalCode & 0x0F);
}

// The report-rate selector: text and interval code of each position.
struct ReportRateEntry
{
    std::u16string_view text;
    int intervalCode;
};

inline constexpr std::array<ReportRateEntry, 4> kReportRateList = {{
    {u"1,000", 1},
    {u"  500", 2},
    {u"  250", 4},
    {u"  125", 8},
}};

// The interval code a selector position stores: 1, 4 and 8 for positions 0, 2 and 3, 2 otherwise.
inline constexpr int RateCodeAt(int position)
{
    switch (position) {
    case 0:
        return 1;
    case 2:
        return 4;
    case 3:
        return 8;
    default:
        return 2;
    }
}

// The selector position of the stored interval code, -1 when it is none of 1, 2, 4, 8.
inline constexpr int RatePositionOf(int reportRate)
{
    const int code = reportRate & 0x0F;
    for (std::size_t i = 0; i < kReportRateList.size(); ++i)
        if (kReportRateList[i].intervalCode == code)
            return static_cast<int>(i);
    return -1;
}

// ProfileControl: the profile the mouse is using, 0 counting as 1.
inline constexpr int CurrentProfileOf(int profileControl)
{
    const int profile = profileControl & 3;
    return profile == 0 ? 1 : profile;
}

// Flags by profile number 0..3: which profiles ProfileControl and ProfileList enable.
std::array<uint8_t, 4> EnabledProfiles(int profileControl, int profileList);

// Run modes of a macro or script and how each family stores them.
inline constexpr int kRunModeNone = 0;
inline constexpr int kNeverSet = 0xFF;

// The run mode a stored byte holds; kRunModeNone for a KX63 code other than 0, 1, 2.
inline constexpr int RunModeOf(int family, int stored)
{
    if (family == kKX63) {
        switch (stored) {
        case 0:
            return 4;
        case 1:
            return 5;
        case 2:
            return 7;
        default:
            return kRunModeNone;
        }
    }
    return (stored >> 4) & 7;
}

// The byte that stores `mode`; on KX41/KX52 the low four bits of `stored` are kept.
inline constexpr int RunModeByte(int family, int mode, int stored)
{
    if (family == kKX63)
        return mode == 4 ? 0 : mode == 5 ? 1 : mode == 7 ? 2 : 3;
    return (stored & 0x0F) | ((mode & 7) << 4);
}

// What the editors' CLEAR writes into a run-mode byte that was never set (mode 5).
inline constexpr int ClearedRunModeByte(int family)
{
    return family == kKX63 ? 1 : 0x50;
}

// Length of one delay tick in milliseconds for a delay step code.
inline constexpr int DelayTickMs(int family, int stepCode)
{
    return stepCode * (family == kKX63 ? 8 : 12);
}

} // namespace vantor
