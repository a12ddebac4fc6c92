/*
 * Pins the arithmetic that locates settings in the mouse's memory and the bit rules for the bytes
 * stored there. The address half passes family, profile, button, slot or script numbers and
 * compares the results with fixed addresses, with -1 for places a family lacks. The value half
 * packs and unpacks single bytes and checks which neighbouring bits survive a write. The tests
 * share no state, so their order does not matter.
 */
#include "model/AddressMap.h"
#include "model/ValueRules.h"

#include <gtest/gtest.h>

namespace vantor {
namespace {

struct AddressCase
{
    const char* name;
    int actual;
    int expected;
};

// A profile takes 50 bytes: ten function codes, then four parameter bytes for each of ten buttons.
// For KX41 profile 2, button 9, the code is at 57 + 9 = 66 and parameter 3 at 57 + 10 + 4 * 9 + 3
// = 106. Macro blocks on KX41 and KX52 step by 0x80 per slot and 0x300 per profile.
TEST(AddressMap, AddressesOfEachFamily)
{
    // Some rows show that regions touch: KX41 script 7 starts at 0xB00 and may take 1024 bytes, up
    // to the first macro at 3840, and the last macro ends at 6143, right before header 0.
    // Enlarging one region would run into the next.
    const AddressCase cases[] = {
        {"KX41 profile 1 base", ProfileBase(kKX41, 1), 7},
        {"KX41 profile 2 base", ProfileBase(kKX41, 2), 57},
        {"KX52 profile 3 base", ProfileBase(kKX52, 3), 107},
        {"KX63 base whatever the profile", ProfileBase(kKX63, 3), 6},
        {"KX41 profile 0 has no base", ProfileBase(kKX41, 0), -1},
        {"KX41 profile 4 has no base", ProfileBase(kKX41, 4), -1},
        {"unknown family has no base", ProfileBase(0x09, 1), -1},
        {"KX41 p2 button 9 code", FunctionCodeAddress(kKX41, 2, 9), 66},
        {"KX41 p2 button 9 param 0", FunctionParamAddress(kKX41, 2, 9, 0), 103},
        {"KX41 p2 button 9 param 3", FunctionParamAddress(kKX41, 2, 9, 3), 106},
        {"KX41 p3 last profile byte", FunctionParamAddress(kKX41, 3, 9, 3), 156},
        {"KX63 button 9 param 3", FunctionParamAddress(kKX63, 1, 9, 3), 55},
        {"button 10 has no code", FunctionCodeAddress(kKX41, 1, 10), -1},
        {"param 4 does not exist", FunctionParamAddress(kKX41, 1, 0, 4), -1},
        {"KX41 macro p1 s0", MacroBlockAddress(kKX41, 1, 0), 3840},
        {"KX41 macro p3 s5 ends at 6143", MacroBlockAddress(kKX41, 3, 5) + 127, 6143},
        {"KX52 macro p1 s0", MacroBlockAddress(kKX52, 1, 0), 2304},
        {"KX52 macro p2 s1", MacroBlockAddress(kKX52, 2, 1), 0x0900 + 0x300 + 0x80},
        {"KX52 macro p3 s5 ends at 4607", MacroBlockAddress(kKX52, 3, 5) + 127, 4607},
        {"KX63 shared slot 2", MacroBlockAddress(kKX63, 3, 2), 0x200},
        {"slot 6 does not exist", MacroBlockAddress(kKX41, 1, 6), -1},
        {"KX41 script 4 data", ScriptDataAddress(kKX41, 4), 0x500},
        {"KX41 script 5 data", ScriptDataAddress(kKX41, 5), 0x700},
        {"KX41 script 7 data", ScriptDataAddress(kKX41, 7), 0xB00},
        {"KX52 script 5 data", ScriptDataAddress(kKX52, 5), 0x700},
        {"KX52 has no script 6", ScriptDataAddress(kKX52, 6), -1},
        {"KX63 script 1 data", ScriptDataAddress(kKX63, 1), 387},
        {"KX63 has no script 6", ScriptDataAddress(kKX63, 6), -1},
        {"KX41 header 0", ScriptHeaderAddress(kKX41, 0), 6144},
        {"KX41 header 7 ends at 6167", ScriptHeaderAddress(kKX41, 7) + 2, 6167},
        {"KX52 header 5 ends at 4625", ScriptHeaderAddress(kKX52, 5) + 2, 4625},
        {"KX52 has no header 6", ScriptHeaderAddress(kKX52, 6), -1},
        {"KX63 header is the action block", ScriptHeaderAddress(kKX63, 5), 0x380},
        {"KX41 script 7 limit", ScriptLengthLimit(kKX41, 7), 1024},
        {"KX52 script 4 limit", ScriptLengthLimit(kKX52, 4), 512},
        {"KX52 script 7 limit", ScriptLengthLimit(kKX52, 7), 0},
        {"KX63 limit", ScriptLengthLimit(kKX63, 0), 124},
        {"script count KX41", ScriptCount(kKX41), 8},
        {"script count KX52", ScriptCount(kKX52), 6},
        {"KX63 sensor type", SensorTypeAddress(kKX63), 5},
        {"KX52 sensor type", SensorTypeAddress(kKX52), 6},
        {"KX52 aux level 4", DpiLevelAuxAddress(3), 4656},
        {"script mode 8", ScriptModeAddress(7), 177},
    };
    for (const AddressCase& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(AddressMap, ScriptLengthUsesElevenBits)
{
    // The high byte gives only its low three bits: 1 * 256 + 0x2C = 300, and 0xFF counts as 7, so
    // 7 * 256 + 255 = 2047 is the largest length.
    EXPECT_EQ(ScriptLength(0x2C, 0x01), 300);
    EXPECT_EQ(ScriptLength(0xFF, 0xFF), 2047);
    EXPECT_EQ(ScriptLength(0x100, 0), 0); // only the low byte of a cell counts
}

// Script codes start at 7 on KX41 and KX52 but at 5 on KX63, where code 7 is script 2. KX63 rows
// start at 7, so a code must not be passed where a row is expected.
TEST(AddressMap, FunctionCodesThatRunScripts)
{
    const AddressCase cases[] = {
        {"KX41 code 7", ScriptOfCode(kKX41, 7), 0},
        {"KX41 code 14", ScriptOfCode(kKX41, 14), 7},
        {"KX41 code 15", ScriptOfCode(kKX41, 15), -1},
        {"KX41 code 6 is the macro", ScriptOfCode(kKX41, 6), -1},
        {"KX52 code 12", ScriptOfCode(kKX52, 12), 5},
        {"KX52 code 13", ScriptOfCode(kKX52, 13), -1},
        {"KX63 code 5", ScriptOfCode(kKX63, 5), 0},
        {"KX63 code 10", ScriptOfCode(kKX63, 10), 5},
        {"KX63 code 7 is row 9", ScriptOfCode(kKX63, 7), 2},
        {"KX63 code 11 is Smart Search", ScriptOfCode(kKX63, 11), -1},
        {"KX63 code 200", ScriptOfCode(kKX63, 200), -1},
        {"KX63 row 12", ScriptOfRow(kKX63, 12), 5},
        {"KX63 row 13", ScriptOfRow(kKX63, 13), -1},
    };
    for (const AddressCase& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

// The count sits in bits 4 to 6 and the active level in bits 0 and 1. A stored count of 0 reads as
// 4.
TEST(ValueRules, DpiControl)
{
    EXPECT_EQ(LevelCountOf(0x00), 4);
    EXPECT_EQ(ActiveLevelOf(0x00), 0);
    EXPECT_EQ(LevelCountOf(0x50), 4); // five counts as four
    EXPECT_EQ(LevelCountOf(0x70), 4);
    EXPECT_EQ(LevelCountOf(0xB0), 3); // bit 7 is not part of the count
    EXPECT_EQ(WithLevelCount(0x00, 2), 0x20);
    // Writing the count clears bit 7 and keeps bits 0-3.
    EXPECT_EQ(WithLevelCount(0xFE, 1), 0x1E);
    EXPECT_EQ(WithActiveLevel(0x32, 0), 0x30);
    EXPECT_EQ(WithActiveLevel(0xFF, 1), 0xFD);
    // Three levels with level 3 active, then one level: level 1 active.
    EXPECT_EQ(WithActiveLevel(WithLevelCount(0x32, 1), 0), 0x10);
}

TEST(ValueRules, ReportRate)
{
    EXPECT_EQ(WithRateSwitch(0x00, true), 0x40);
    EXPECT_EQ(WithRateSwitch(0xFF, false), 0xBF);
    EXPECT_EQ(WithRateSwitch(0x1C1, true), 0xC1); // kept to 8 bits
    // The interval code replaces the low four bits and leaves the high four as they were.
    EXPECT_EQ(WithRateInterval(0xB1, 8), 0xB8);
    EXPECT_EQ(RatePositionOf(0x44), 2);
    EXPECT_EQ(RatePositionOf(0x40), -1);
    EXPECT_EQ(RatePositionOf(0x43), -1);
    const int codes[] = {1, 2, 4, 8, 2, 2};
    // Positions -1 and 4 lie outside the four rates and fall back to code 2. The -1 needs its own
    // branch because codes has no such element.
    for (int position = -1; position < 5; ++position)
        EXPECT_EQ(RateCodeAt(position), position == -1 ? 2 : codes[position]) << position;
    EXPECT_EQ(kReportRateList[1].text, u"  500");
}

// Bits 2 and 3 of the first byte count the entries in use, and the second byte holds them two bits
// each, lowest first. 0x0D gives three entries, and 0x39 reads as 1, 2, 3.
TEST(ValueRules, EnabledProfiles)
{
    using Flags = std::array<uint8_t, 4>;
    EXPECT_EQ(EnabledProfiles(0x0D, 0x39), (Flags{0, 1, 1, 1}));
    EXPECT_EQ(EnabledProfiles(0x05, 0x3B), (Flags{0, 0, 0, 1})); // one entry: profile 3
    EXPECT_EQ(EnabledProfiles(0x08, 0x09), (Flags{0, 1, 1, 0})); // two entries: 1, 2
    EXPECT_EQ(EnabledProfiles(0x03, 0xFF), (Flags{0, 0, 0, 0})); // no entries in use
    EXPECT_EQ(CurrentProfileOf(0x0C), 1);
    EXPECT_EQ(CurrentProfileOf(0x0E), 2);
}

TEST(ValueRules, RunModesAndDelaySteps)
{
    // KX41 and KX52 keep the mode in the high four bits and preserve the low four, while KX63
    // replaces the whole byte with a small code.
    EXPECT_EQ(RunModeByte(kKX41, 7, 0x5A), 0x7A);
    EXPECT_EQ(RunModeByte(kKX52, 4, 0xFF), 0x4F);
    EXPECT_EQ(RunModeOf(kKX41, 0x50), 5);
    const int kx63Modes[][2] = {{4, 0}, {5, 1}, {7, 2}, {6, 3}};
    for (const auto& m : kx63Modes) {
        EXPECT_EQ(RunModeByte(kKX63, m[0], 0xFF), m[1]);
        // Mode 6 can be written as 3 but is not read back: 3 yields kRunModeNone.
        EXPECT_EQ(RunModeOf(kKX63, m[1]), m[0] == 6 ? kRunModeNone : m[0]);
    }
    EXPECT_EQ(RunModeOf(kKX63, 0xFF), kRunModeNone);
    EXPECT_EQ(ClearedRunModeByte(kKX41), 0x50);
    EXPECT_EQ(ClearedRunModeByte(kKX63), 1);
    EXPECT_EQ(DelayTickMs(kKX52, 3), 36);
    EXPECT_EQ(DelayTickMs(kKX63, 3), 24);
}

} // namespace
} // namespace vantor
