#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vantor {

// Model families as the configuration model knows them: the high byte of the model code.
inline constexpr int kKX41 = 0x06;
inline constexpr int kKX52 = 0x07;
inline constexpr int kKX63 = 0x08;

inline constexpr bool IsKnownFamily(int family)
{
    return family == kKX41 || family == kKX52 || family == kKX63;
}

// Index of a family in the per-family tables (sensor table, function lists): 0, 1, 2; -1 unknown.
inline constexpr int FamilyIndex(int family)
{
    return IsKnownFamily(family) ? family - kKX41 : -1;
}

// Named addresses shared by every family.
inline constexpr int DpiControl = 0;
inline constexpr int DpiLevelFirst = 1; // DpiLevel 1..4 at 1..4
inline constexpr int kDpiLevels = 4;
inline constexpr int SignatureFirst = 186; // two identification bytes, 186 and 187

// Named addresses of KX41 and KX52.
inline constexpr int ReportRate = 5;
inline constexpr int KX52SettingByte = 157;
inline constexpr int ProfileControl = 166;
inline constexpr int ProfileList = 167;
inline constexpr int ReservedByte = 169;
inline constexpr std::array<int, 4> ReservedBlock = {179, 180, 181, 182};
inline constexpr int ScriptModeFirst = 170;   // ScriptMode 1..8 at 170..177 (0xAA + s)
inline constexpr int DpiLevelAuxFirst = 4653; // KX52 only: DpiLevelAux 1..4 at 4653..4656

// Named addresses of KX63.
inline constexpr int UsbIdentity = 188; // four bytes: vendor low, vendor high, product low, high
inline constexpr int LayoutFlags = 192;
inline constexpr int ActionBlockFirst = 256; // ActionBlock 1..6 at 256 + 128 i

// Sizes of the areas.
inline constexpr int kProfileBlockSize = 50;
inline constexpr int kButtonsPerProfile = 10; // function codes at the start of a profile block
inline constexpr int kParamsPerButton = 4;
inline constexpr int kMacroSlots = 6;
inline constexpr int kMacroBlockSize = 128;
inline constexpr int kBlockHeaderBytes = 3; // length, run mode, delay step in front of instructions
inline constexpr int kMacroCapacity = 124;  // instruction bytes a macro or action block offers
inline constexpr int kMacroLengthTrusted = 125; // a stored macro length above this counts as 0
inline constexpr int kScriptHeaderBytes = 3;
inline constexpr int kMaxScripts = 8;
inline constexpr int kMaxProfiles = 3;
inline constexpr int kKX63ScriptLimit = 124;

inline constexpr int SensorTypeAddress(int family)
{
    return family == kKX63 ? 5 : 6;
}

inline constexpr int DpiLevelAddress(int level) // level 0..3
{
    return DpiLevelFirst + level;
}

inline constexpr int DpiLevelAuxAddress(int level) // level 0..3, KX52 only
{
    return DpiLevelAuxFirst + level;
}

inline constexpr int ScriptModeAddress(int script) // script 0..7, KX41 and KX52
{
    return ScriptModeFirst + script;
}

inline constexpr int ActionBlockAddress(int slot) // slot 0..5, KX63
{
    return ActionBlockFirst + kMacroBlockSize * slot;
}

inline constexpr int ProfileCount(int family)
{
    return family == kKX63 ? 1 : kMaxProfiles;
}

inline constexpr int ScriptCount(int family)
{
    switch (family) {
    case kKX41:
        return 8;
    case kKX52:
    case kKX63:
        return 6;
    default:
        return 0;
    }
}

inline constexpr bool IsScript(int family, int script)
{
    return script >= 0 && script < ScriptCount(family);
}

// Data start and capacity of the KX41 scripts; KX52 has the first six.
inline constexpr std::array<int, kMaxScripts> kScriptDataStart = {0x100, 0x200, 0x300, 0x400,
                                                                  0x500, 0x700, 0x900, 0xB00};
inline constexpr std::array<int, kMaxScripts> kScriptLimit = {256, 256, 256, 256,
                                                              512, 512, 512, 1024};

inline constexpr int kMacroBase41 = 3840;
inline constexpr int kMacroBase52 = 2304;
inline constexpr int kScriptHeaderBase41 = 6144;
inline constexpr int kScriptHeaderBase52 = 4608;

// Start of the 50-byte profile block; -1 for a profile or family that has none.
inline constexpr int ProfileBase(int family, int profile)
{
    if (family == kKX63)
        return 6;
    if ((family != kKX41 && family != kKX52) || profile < 1 || profile > kMaxProfiles)
        return -1;
    return 7 + kProfileBlockSize * (profile - 1);
}

inline constexpr int FunctionCodeAddress(int family, int profile, int button)
{
    const int base = ProfileBase(family, profile);
    if (base < 0 || button < 0 || button >= kButtonsPerProfile)
        return -1;
    return base + button;
}

inline constexpr int FunctionParamAddress(int family, int profile, int button, int k)
{
    const int base = ProfileBase(family, profile);
    if (base < 0 || button < 0 || button >= kButtonsPerProfile || k < 0 || k >= kParamsPerButton)
        return -1;
    return base + kButtonsPerProfile + kParamsPerButton * button + k;
}

// Start of the 128-byte macro block of (profile, slot). KX63 has one set of six shared blocks
// (the action blocks) whatever the profile.
inline constexpr int MacroBlockAddress(int family, int profile, int slot)
{
    if (slot < 0 || slot >= kMacroSlots)
        return -1;
    if (family == kKX63)
        return ActionBlockAddress(slot);
    if (profile < 1 || profile > kMaxProfiles)
        return -1;
    const int base = family == kKX41 ? kMacroBase41 : family == kKX52 ? kMacroBase52 : -1;
    if (base < 0)
        return -1;
    return base + ((profile - 1) * kMacroSlots + slot) * kMacroBlockSize;
}

// First instruction byte of a script; -1 for a script the family does not have.
inline constexpr int ScriptDataAddress(int family, int script)
{
    if (!IsScript(family, script))
        return -1;
    if (family == kKX63)
        return ActionBlockAddress(script) + kBlockHeaderBytes;
    return kScriptDataStart[static_cast<std::size_t>(script)];
}

// The script's three header bytes (length low, length high, delay step); on KX63 the action
// block, whose byte 0 is the length.
inline constexpr int ScriptHeaderAddress(int family, int script)
{
    if (!IsScript(family, script))
        return -1;
    switch (family) {
    case kKX41:
        return kScriptHeaderBase41 + kScriptHeaderBytes * script;
    case kKX52:
        return kScriptHeaderBase52 + kScriptHeaderBytes * script;
    default:
        return ActionBlockAddress(script);
    }
}

// Most instruction bytes a script may hold; 0 for a script the family does not have.
inline constexpr int ScriptLengthLimit(int family, int script)
{
    if (!IsScript(family, script))
        return 0;
    return family == kKX63 ? kKX63ScriptLimit : kScriptLimit[static_cast<std::size_t>(script)];
}

// The 11-bit script length held by header bytes 0 and 1.
inline constexpr int ScriptLength(int headerLow, int headerHigh)
{
    return (headerHigh & 7) * 256 + (headerLow & 0xFF);
}

// Function codes that run a shared script on KX41 and KX52: 7 + script.
inline constexpr int kFirstScriptCode = 7;

// The highest function code (catalogue row) that runs a script: 14 on KX41, 12 elsewhere.
inline constexpr int HighestScriptCode(int family)
{
    return IsKnownFamily(family) ? kFirstScriptCode + ScriptCount(family) - 1 : -1;
}

// The script a catalogue row runs (rows 7..14 as far as the family has scripts), or -1.
inline constexpr int ScriptOfRow(int family, int row)
{
    if (row < kFirstScriptCode || row > HighestScriptCode(family))
        return -1;
    return row - kFirstScriptCode;
}

// KX63 function codes 0..14 and the catalogue row each stands for; every other code (15..48 and
// anything above 48) stands for row 39, "[Disabled]".
inline constexpr std::array<int, 15> kKX63CodeTable = {
    //  0  1  2  3  4  5  6  7   8   9  10  11  12  13  14
    0, 1, 2, 4, 5, 7, 8, 9, 10, 11, 12, 48, 19, 23, 39};
inline constexpr int kKX63DisabledCode = 14;

inline constexpr int KX63CodeToRow(int code)
{
    if (code < 0 || code >= static_cast<int>(kKX63CodeTable.size()))
        return 39;
    return kKX63CodeTable[static_cast<std::size_t>(code)];
}

// The script a stored function code runs, or -1. A KX63 code is first mapped to its catalogue row,
// which then reads like a KX41 code (KX63 codes 5..10 run the action blocks 0..5).
inline constexpr int ScriptOfCode(int family, int code)
{
    return ScriptOfRow(family, family == kKX63 ? KX63CodeToRow(code) : code);
}

} // namespace vantor
