/*
 * Checks how an instruction becomes the text of a list row, and the helpers beneath that: opcode
 * names, stored operand bytes, tick arithmetic and delay formatting. Tables pin the exact wording,
 * quotes included, since a row's text is compared as a whole.
 */
#include "macro/RowText.h"
#include "MacroTestSupport.h"

#include <gtest/gtest.h>

namespace vantor {
namespace {

TEST(BuildRowText, TextsOfEveryClass)
{
    struct Case
    {
        int opcode;
        int first;
        int second;
        std::u16string_view text;
    };
    // A loop stores one run less than it makes, so operand 2 reads 3 times and 255 reads 256. A
    // consumer usage without a name is shown in decimal: 0x0300 becomes 768. Operands of an 8-bit
    // move are read as signed bytes, so 0x80 is -128.
    const Case cases[] = {
        {0x00, 0, 0, u"<All-Keys-Up>"},
        {0x01, 10, 0, u"... Delay: 10 Cycles"},
        {0x02, 2, 0, u"<Loop> Repeat: 3 Times"},
        {0x02, 255, 0, u"<Loop> Repeat: 256 Times"},
        {0x03, 0x00E9, 0, u"Consumer: Volume Up"},
        {0x03, 0x0223, 0, u"Consumer: Web Browser"},
        {0x03, 0x0000, 0, u"Consumer: 0"},
        {0x03, 400, 0, u"Consumer: 400"},
        {0x03, 0x0300, 0, u"Consumer: 768"},
        {0x04, 0, 0, u"'A'"},
        {0x84, 0, 0, u"'A'"},
        {0x27, 0, 0, u"'0'"},
        {0x31, 0, 0, u"'\\'"},
        {0x34, 0, 0, u"'''"},
        {0x35, 0, 0, u"[`]"},
        {0x54, 0, 0, u"Keypad-'/'"},
        {0x68, 0, 0, u"F13'"},
        {0xEF, 0, 0, u"F20'"},
        {0x77, 0, 0, u"'Right-Win'"},
        {0x78, 0, 0, u"L-Button"},
        {0xFD, 0, 0, u"L&R Buttons"},
        {0x7E, 0, 0, u"Wheel Scroll"},
        {0xFE, 0, 0, u"Wheel Scroll"},
        {0x7F, 0x80, 0x7F, u"8-Bit Move: (-128, 127)"},
        {0x7F, -10, 5, u"8-Bit Move: (-10, 5)"},
        {0x80, 300, -2, u"16-Bit Move: (300, -2)"},
        {0x83, -32768, 100, u"Absoluted Move: (-32768, 100)"},
        {0x83, 70000, 0, u"Absoluted Move: (4464, 0)"}, // only the low 16 bits are stored
        {0x81, 0, 0, u"<Pause>"},
        {0x82, 0, 0, u"<Loop> End"},
        {0xFF, 0, 0, u"Script Stop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Utf8(std::u16string(c.text)));
        CmdRow row;
        BuildRowText(row, c.opcode, c.first, c.second);
        EXPECT_EQ(row.text, c.text);
        EXPECT_EQ(row.opcode, c.opcode);
        EXPECT_LE(row.text.size(), static_cast<size_t>(kMaxRowText));
    }
}

TEST(BuildRowText, StoresOperandBytes)
{
    CmdRow row;
    BuildRowText(row, 0x80, -2, 0x1234);
    // Each 16-bit operand is stored low byte first: -2 is 0xFFFE and becomes FE FF.
    EXPECT_EQ(row.operand, (std::array<int, 4>{0xFE, 0xFF, 0x34, 0x12}));
    BuildRowText(row, 0x03, 0x018A, 0);
    EXPECT_EQ(row.operand[0], 0x8A);
    EXPECT_EQ(row.operand[1], 0x01);
}

TEST(OpcodeName, EveryReleaseReadsLikeItsPress)
{
    // A release is its press plus 0x80, for 0x04 to 0x7E. The pair 0x7F and 0xFF lies outside this
    // rule: one is a move, the other the script stop.
    for (int op = 0x84; op <= 0xFE; ++op)
        EXPECT_EQ(OpcodeName(op), OpcodeName(op - 0x80)) << op;
    EXPECT_NE(OpcodeName(0xFF), OpcodeName(0x7F));
    for (int op = 0; op < 256; ++op)
        EXPECT_FALSE(OpcodeName(op).empty()) << op;
}

TEST(FormatDelay, Boundaries)
{
    struct Case
    {
        uint32_t ms;
        std::u16string_view text;
    };
    // Up to and including 1000 the text stays in milliseconds. Above that it is seconds with one
    // decimal, halves rounded up: 1949 gives 1.9 and 1950 gives 2.0. The largest value shows that
    // rounding does not wrap around.
    const Case cases[] = {
        {0, u"0ms"},
        {12, u"12ms"},
        {996, u"996ms"},
        {1000, u"1000ms"},
        {1001, u"1.0sec"},
        {1008, u"1.0sec"},
        {1500, u"1.5sec"},
        {1949, u"1.9sec"},
        {1950, u"2.0sec"},
        {1960, u"2.0sec"},
        {9999, u"10.0sec"},
        {60049, u"60.0sec"},
        {4294967295u, u"4294967.3sec"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDelay(c.ms), c.text) << c.ms;
}

TEST(DelayMs, TickProductsWithoutOverflow)
{
    EXPECT_EQ(DelayMs(84, 12), 1008u);
    // The product exceeds 32 bits and saturates at the largest value instead of wrapping to a
    // short delay.
    EXPECT_EQ(DelayMs(2000000000, 504), 4294967295u);
    EXPECT_EQ(DelayMs(1, 0), 0u);
}

} // namespace
} // namespace vantor
