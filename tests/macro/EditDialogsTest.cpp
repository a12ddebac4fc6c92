/*
 * Runs the logic behind the macro edit dialogs without opening a window. Each test builds a short
 * command list, passes a Show or Apply function the text a user would type, and checks the rows
 * that result. The functions work on the selected row, so Build comes before them. A result of 1
 * means the edit was taken and 0 that it was refused. Editing a press or a release can also change
 * its partner row, and delays typed in milliseconds are stored as ticks of 12 ms.
 */
#include "macro/EditDialogs.h"
#include "MacroTestSupport.h"
#include "macro/KeyCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantor {
namespace {

using test::Opcodes;

// A list built from opcodes, with row `current` selected as the dialogs find it.
class DialogTest : public ::testing::Test
{
protected:
    void Build(std::initializer_list<int> opcodes, int current)
    {
        list.Clear();
        list.SetCapacity(124);
        for (int op : opcodes)
            list.Append(op, 0, 0);
        list.SelectRow(current);
    }
    CLVCmdList list;
};

// Position 1 turns 0x78 into 0x79. The search below stops at the first matching release, so only
// the nearer 0xF8 becomes 0xF9.
TEST_F(DialogTest, MouseActionMovesTheReleaseWithThePress)
{
    Build({0x78, 0x04, 0xF8, 0xF8}, 0);
    EXPECT_EQ(MouseActionPosition(0x78), 0);
    EXPECT_EQ(ApplyMouseAction(list, 1, u""), 1);
    EXPECT_EQ(Opcodes(list), std::vector<int>({0x79, 0x04, 0xF9, 0xF8}));
}

// From a release the search runs upwards and takes the nearest press: row 1 becomes 0x7B, while
// the equal press in row 0 stays.
TEST_F(DialogTest, MouseActionOnAReleaseMovesThePressAbove)
{
    Build({0x7A, 0x7A, 0x04, 0xFA}, 3);
    EXPECT_EQ(MouseActionPosition(0xFA), 2);
    EXPECT_EQ(ApplyMouseAction(list, 3, u""), 1);
    EXPECT_EQ(Opcodes(list), std::vector<int>({0x7A, 0x7B, 0x04, 0xFB}));
}

TEST_F(DialogTest, MouseActionToAWheelLeavesThePartner)
{
    Build({0x78, 0xF8}, 1);
    EXPECT_EQ(ApplyMouseAction(list, 7, u""), 1);
    EXPECT_EQ(Opcodes(list), std::vector<int>({0x78, 0xFE}));
    EXPECT_EQ(MouseActionPosition(0xFE), 7);
    // Position -1 refuses the whole edit, so the 500 ms delay is not stored either.
    EXPECT_EQ(ApplyMouseAction(list, -1, u"500"), 0);
    EXPECT_EQ(list.Row(1).ticks, 1);
}

TEST_F(DialogTest, MotionRanges)
{
    struct Case
    {
        int opcode;
        std::u16string_view x;
        int ok;
    };
    // The 8-bit field takes -128 to 127 and the 16-bit one -32768 to 32767, with hexadecimal
    // allowed. The absolute field has no such limit. Text without a number is refused, but an
    // empty field is accepted.
    const Case cases[] = {
        {0x7F, u"128", 0},   {0x7F, u"-128", 1},   {0x7F, u"127", 1},
        {0x80, u"32768", 0}, {0x80, u"-32768", 1}, {0x80, u"0x7FFF", 1},
        {0x83, u"70000", 1}, {0x83, u"abc", 0},    {0x7F, u"", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Utf8(std::u16string(c.x)));
        Build({c.opcode}, 0);
        const int result = c.opcode == 0x7F   ? ApplyMotion8(list, c.x, u"3", u"100")
                           : c.opcode == 0x80 ? ApplyMotion16(list, c.x, u"3", u"100")
                                              : ApplyAbsoluteMotion(list, c.x, u"3", u"100");
        EXPECT_EQ(result, c.ok);
        // A refused value changes nothing, the delay included.
        EXPECT_EQ(list.Row(0).ticks, c.ok ? 9 : 1);
    }
    Build({0x83}, 0);
    // An absolute value keeps its low 16 bits: 70000 - 65536 = 4464.
    ApplyAbsoluteMotion(list, u"70000", u"-1", u"");
    EXPECT_EQ(list.Row(0).text, u"Absoluted Move: (4464, -1)");
    const MotionTexts shown = ShowMotionFields(list);
    EXPECT_EQ(shown.x, u"4464");
    EXPECT_EQ(shown.y, u"-1");
}

TEST_F(DialogTest, FieldsReadAtMostNineCharacters)
{
    Build({0x80}, 0);
    // "0000000001" is cut to nine zeros.
    EXPECT_EQ(ApplyMotion16(list, u"0000000001", u"1", u""), 1);
    EXPECT_EQ(Motion16XOf(list.Row(0)), 0);
}

TEST_F(DialogTest, DelayFieldRoundsUpToTicks)
{
    struct Case
    {
        std::u16string_view text;
        int ticks;
    };
    // Ticks are the milliseconds divided by 12, rounded up: 3061 / 12 is just over 255 and gives
    // 256. Zero and empty text leave the 5 ticks alone, and a negative value gives the minimum of
    // 1.
    const Case cases[] = {
        {u"13", 2}, {u"0", 5},   {u"", 5},       {u"12", 1},
        {u"1", 1},  {u"-40", 1}, {u"3061", 256}, {u"24ms", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(test::Utf8(std::u16string(c.text)));
        Build({0x04}, 0);
        // A delay makes no row of its own. It adds to the row above, 1 + 4 = 5 ticks, hence the 60
        // ms shown.
        list.Append(OpDelay, 4);
        EXPECT_EQ(ShowDelayField(list), u"60");
        ApplyDelayField(list, c.text);
        EXPECT_EQ(list.Row(0).ticks, c.ticks);
        EXPECT_EQ(list.Row(0).bytes, RowBytes(0x04, c.ticks));
    }
    Build({0x04}, 0);
    ApplyDelayField(list, u"13");
    EXPECT_EQ(list.DelayText(0), u"24ms");
}

TEST_F(DialogTest, DelayOverTheCapacityIsDropped)
{
    Build({0x04}, 0);
    // Three bytes hold the key and a single delay pair. 3000 ms is 250 ticks and fits in one pair;
    // the huge value needs many more, so the row keeps its old wait.
    list.SetCapacity(3);
    ApplyDelayField(list, u"999999999");
    EXPECT_EQ(list.Row(0).ticks, 1);
    ApplyDelayField(list, u"3000");
    EXPECT_EQ(list.Row(0).ticks, 250);
}

TEST_F(DialogTest, ConsumerChoices)
{
    Build({0x03}, 0);
    list.SetRow(0x03, 0, 0x0300, 0);
    const ConsumerDialogState opened = ShowConsumer(list);
    // Usage 0x0300 matches no listed choice, so the dialog opens on position 12, the one with the
    // free usage field, and shows it in decimal.
    EXPECT_EQ(opened.position, 12);
    EXPECT_TRUE(opened.showUsage);
    EXPECT_EQ(opened.usageText, u"768");
    EXPECT_FALSE(ConsumerSelectionChanged(list, 3).showUsage);
    EXPECT_EQ(ApplyConsumer(list, 12, u"0x223", u""), 1);
    EXPECT_EQ(list.Row(0).text, u"Consumer: Web Browser");
    EXPECT_EQ(ShowConsumer(list).position, 0);
    // The usage text counts only at position 12, so junk is harmless at position 9 and refused at
    // 12.
    EXPECT_EQ(ApplyConsumer(list, 9, u"junk", u""), 1);
    EXPECT_EQ(ConsumerUsageOf(list.Row(0)), 0x00E2);
    EXPECT_EQ(ApplyConsumer(list, 12, u"junk", u""), 0);
    EXPECT_EQ(ApplyConsumer(list, -1, u"", u""), 0);
    EXPECT_EQ(ConsumerUsageOf(list.Row(0)), 0x00E2);
}

// The operand holds the count minus one: 255 is stored as 254, and a zero operand shows as 1.
TEST_F(DialogTest, RepeatLoopCounts)
{
    Build({0x02}, 0);
    EXPECT_EQ(ShowRepeatLoop(list), u"1");
    EXPECT_EQ(ApplyRepeatLoop(list, u"256", u""), 0);
    EXPECT_EQ(ApplyRepeatLoop(list, u"0", u""), 0);
    EXPECT_EQ(ApplyRepeatLoop(list, u"255", u""), 1);
    EXPECT_EQ(list.Row(0).operand[0], 254);
    EXPECT_EQ(list.Row(0).text, u"<Loop> Repeat: 255 Times");
    EXPECT_EQ(ShowRepeatLoop(list), u"255");
}

// GoogleTest builds a new fixture for each test, so held keys and captures do not pass from one
// test to the next.
class KeyboardDialogTest : public DialogTest
{
protected:
    CKeyStateTracker keys;
    CCmdKeyField field;
};

// The 0x00 row ends the search for a partner, so the 0x84 below it keeps its key.
TEST_F(KeyboardDialogTest, AllKeysUpEndsThePartnerSearch)
{
    Build({0x04, 0x00, 0x84}, 0);
    field.Open(list);
    EXPECT_EQ(field.Text(), u"[A]");
    EXPECT_EQ(field.Color(), kStoredKeyColor);
    field.KeyDown(0x42, keys); // B
    EXPECT_EQ(field.Text(), u"[B]");
    EXPECT_EQ(field.Color(), kCapturedColor);
    EXPECT_EQ(ApplyKeyboard(list, field, u""), 1);
    EXPECT_EQ(Opcodes(list), std::vector<int>({0x05, 0x00, 0x84}));
}

TEST_F(KeyboardDialogTest, PressAndReleaseChangeTogether)
{
    Build({0x04, 0x16, 0x84, 0x84}, 0);
    field.Open(list);
    field.KeyDown(0x42, keys);
    ApplyKeyboard(list, field, u"");
    EXPECT_EQ(Opcodes(list), std::vector<int>({0x05, 0x16, 0x85, 0x84}));

    // Starting from the release, the nearest 0x04 above changes too. The capture holds the press
    // code 0x71, and the release row gets 0x71 + 0x80 = 0xF1.
    Build({0x04, 0x04, 0x84}, 2);
    field.Open(list);
    keys.KeyDown(VkLeftShift);
    field.KeyDown(VkShift, keys);
    EXPECT_EQ(field.CapturedKey(), 0x71);
    ApplyKeyboard(list, field, u"");
    EXPECT_EQ(Opcodes(list), std::vector<int>({0x04, 0x71, 0xF1}));
}

TEST_F(KeyboardDialogTest, CaptureRulesOfTheKeyField)
{
    Build({0x04}, 0);
    field.Open(list);
    field.KeyUp(0x41); // releases capture nothing but print screen
    EXPECT_EQ(field.CapturedKey(), 0);
    field.KeyUp(VkSnapshot);
    EXPECT_EQ(field.Text(), u"[PrtSc]");
    EXPECT_EQ(field.CapturedKey(), 0x46);
    // A click blanks only the text. The captured 0x46 survives and is what ApplyKeyboard stores
    // below.
    field.LeftButtonDown();
    EXPECT_EQ(field.Text(), u"");
    EXPECT_EQ(field.DisplayText(), std::u16string(kBlotBlanks, u' '));
    field.KeyDown(0xFF, keys); // no key: nothing captured
    EXPECT_EQ(field.Text(), u"");
    EXPECT_EQ(ApplyKeyboard(list, field, u""), 1);
    EXPECT_EQ(list.Row(0).opcode, 0x46);

    // Nothing captured: the row keeps its key.
    Build({0x8A}, 0);
    // Opening the field again drops the earlier capture, so only the delay changes here.
    field.Open(list);
    EXPECT_EQ(field.Text(), u"[G]");
    ApplyKeyboard(list, field, u"100");
    EXPECT_EQ(list.Row(0).opcode, 0x8A);
    EXPECT_EQ(list.Row(0).ticks, 9);
}

} // namespace
} // namespace vantor
