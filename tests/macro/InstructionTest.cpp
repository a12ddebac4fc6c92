/*
 * Checks the byte format of macros in both directions: ParseString turns bytes into list rows, and
 * Encode or EncodeRow turns rows back into bytes. A delay has no row; it lengthens the wait of the
 * row before it, which starts at 1 tick. The list counts the bytes its rows will take when
 * written, not the bytes that were read, and that count is held against the capacity. SetCapacity
 * therefore comes before parsing.
 */
#include "macro/Instruction.h"
#include "MacroTestSupport.h"
#include "macro/CmdList.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace vantor {
namespace {

using test::Encode;
using test::Opcodes;
using test::SumOfBytes;

// Keeps the low eight bits of each value, so a number above 0xFF would wrap unnoticed.
std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

// The length includes the opcode byte: 0x80 has four operand bytes and so a length of 5. The cases
// sit on both sides of the points where kind or length changes.
TEST(InstructionLength, KindsAndLengthsAtEveryRangeBoundary)
{
    struct Case
    {
        int opcode;
        int length;
        int kind;
    };
    const Case cases[] = {
        {0x00, 1, KindControl},    {0x01, 2, KindDelay},      {0x02, 2, KindControl},
        {0x03, 3, KindConsumer},   {0x04, 1, KindKeyDown},    {0x77, 1, KindKeyDown},
        {0x78, 1, KindButtonDown}, {0x7D, 1, KindButtonDown}, {0x7E, 1, KindWheelDown},
        {0x7F, 3, KindMotion},     {0x80, 5, KindMotion},     {0x81, 1, KindControl},
        {0x82, 1, KindControl},    {0x83, 5, KindMotion},     {0x84, 1, KindKeyUp},
        {0xF7, 1, KindKeyUp},      {0xF8, 1, KindButtonUp},   {0xFD, 1, KindButtonUp},
        {0xFE, 1, KindWheelUp},    {0xFF, 1, KindControl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opcode);
        EXPECT_EQ(InstructionLength(c.opcode).length, c.length);
        EXPECT_EQ(InstructionLength(c.opcode).kind, c.kind);
    }
}

class ParseTest : public ::testing::Test
{
protected:
    // Large enough that no row in these tests is left out for lack of room.
    void SetUp() override { list.SetCapacity(1024); }
    CLVCmdList list;
};

// Every opcode other than Delay, with operands where it has them, reads as one row and is written
// back as its own bytes.
TEST_F(ParseTest, EveryOpcodeRoundTrips)
{
    for (int op = 0; op < 256; ++op) {
        // A delay alone has no row to lengthen, so it cannot come back as one row.
        if (op == OpDelay)
            continue;
        SCOPED_TRACE(op);
        std::vector<uint8_t> bytes = {static_cast<uint8_t>(op)};
        // Gives the operands 0x91, 0xA2, 0xB3 and 0xC4. They all differ, so swapped bytes would
        // show, and their high bits are set, so a sign error would too.
        for (int i = 1; i < InstructionLength(op).length; ++i)
            bytes.push_back(static_cast<uint8_t>(0x80 + 17 * i));
        // Each call replaces the rows of the one before, which is why the count stays at 1.
        ParseString(bytes, list);
        ASSERT_EQ(list.RowCount(), 1);
        EXPECT_EQ(list.Row(0).opcode, op);
        EXPECT_EQ(list.Row(0).bytes, static_cast<int>(bytes.size()));
        EXPECT_EQ(Encode(list), bytes);
    }
}

// The operand 0x0A adds 10 ticks to the initial 1, giving 11. The row accounts 1 key byte and 2
// delay bytes, and the release adds the fourth.
TEST_F(ParseTest, KeyWithDelayThenRelease)
{
    const auto bytes = Bytes({0x04, 0x01, 0x0A, 0x84});
    ParseString(bytes, list);
    ASSERT_EQ(list.RowCount(), 2);
    EXPECT_EQ(list.Row(0).ticks, 11);
    EXPECT_EQ(list.Row(0).bytes, 3);
    EXPECT_EQ(list.Row(1).ticks, 1);
    EXPECT_EQ(list.Row(1).bytes, 1);
    EXPECT_EQ(list.UsedBytes(), 4);
    EXPECT_EQ(Encode(list), bytes);
}

// 0xF6 reads as 246 - 256 = -10, and the pair 0x00, 0x80 as 0x8000, which is -32768. The four rows
// take 3 + 5 + 3 + 2 = 13 bytes.
TEST_F(ParseTest, OperandsReadSignedAndLittleEndian)
{
    ParseString(
        Bytes({0x7F, 0xF6, 0x05, 0x80, 0x00, 0x80, 0xFF, 0x7F, 0x03, 0xE9, 0x00, 0x02, 0xFF}),
        list);
    ASSERT_EQ(list.RowCount(), 4);
    EXPECT_EQ(Motion8XOf(list.Row(0)), -10);
    EXPECT_EQ(Motion8YOf(list.Row(0)), 5);
    EXPECT_EQ(Motion16XOf(list.Row(1)), -32768);
    EXPECT_EQ(Motion16YOf(list.Row(1)), 32767);
    EXPECT_EQ(ConsumerUsageOf(list.Row(2)), 0x00E9);
    EXPECT_EQ(list.Row(3).operand[0], 0xFF); // a loop of 256 runs
    EXPECT_EQ(Encode(list).size(), 13u);
}

TEST_F(ParseTest, LeadingDelayIsDropped)
{
    ParseString(Bytes({0x01, 0x05, 0x04}), list);
    ASSERT_EQ(list.RowCount(), 1);
    EXPECT_EQ(list.Row(0).ticks, 1);
    EXPECT_EQ(Encode(list), Bytes({0x04}));
}

// Opcode 0x80 needs four operand bytes and finds two, so nothing of it is kept. A delay opcode
// without its count likewise leaves the wait at 1 tick.
TEST_F(ParseTest, InstructionCutOffByTheEndIsDropped)
{
    ParseString(Bytes({0x04, 0x80, 0x01, 0x02}), list);
    EXPECT_EQ(Opcodes(list), std::vector<int>({0x04}));
    ParseString(Bytes({0x04, 0x01}), list);
    EXPECT_EQ(list.Row(0).ticks, 1);
    EXPECT_EQ(list.UsedBytes(), 1);
}

TEST(EncodeRow, DelaysAreFoldedIntoPairsOf255)
{
    struct Case
    {
        const char* name;
        int ticks;
        std::vector<uint8_t> delay;
    };
    // Pairs encode the ticks minus one. For 600 that is 599 = 255 + 255 + 89, and 89 is 0x59.
    // After a full 0xFF pair a closing pair follows even when nothing remains, so 256 ends in
    // 0x01, 0x00.
    const Case cases[] = {
        {"one tick", 1, {}},
        {"two ticks", 2, {0x01, 0x01}},
        {"255", 255, {0x01, 0xFE}},
        {"256", 256, {0x01, 0xFF, 0x01, 0x00}},
        {"257", 257, {0x01, 0xFF, 0x01, 0x01}},
        {"600", 600, {0x01, 0xFF, 0x01, 0xFF, 0x01, 0x59}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CmdRow row;
        row.opcode = 0x04;
        row.ticks = c.ticks;
        std::array<uint8_t, 16> out{};
        const int length = EncodeRow(row, out);
        ASSERT_EQ(length, 1 + static_cast<int>(c.delay.size()));
        EXPECT_EQ(length, RowBytes(row.opcode, row.ticks));
        EXPECT_EQ(std::vector<uint8_t>(out.begin() + 1, out.begin() + length), c.delay);

        // Read back, the row has the same wait and accounts exactly what was written.
        CLVCmdList list;
        list.SetCapacity(64);
        ParseString(std::vector<uint8_t>(out.begin(), out.begin() + length), list);
        ASSERT_EQ(list.RowCount(), 1);
        EXPECT_EQ(list.Row(0).ticks, c.ticks);
        EXPECT_EQ(list.Row(0).bytes, length);
    }
}

// The motion takes 5 bytes and its delay 2, so 7 do not fit into 6. The result 0 tells the caller
// that the row was not written.
TEST(EncodeRow, RefusesTooSmallBuffer)
{
    CmdRow row;
    row.opcode = 0x80;
    row.ticks = 2;
    std::array<uint8_t, 6> out{};
    EXPECT_EQ(EncodeRow(row, out), 0);
}

// Strings whose delays are in another form keep their rows and waits, and are written with a
// length equal to what the rows account.
TEST(ParseString, DelaysInOtherFormsKeepRowsAndAccountTheirEncoding)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<int> ticks;
    };
    // Written size can differ from the size read: the zero delay vanishes, the split one becomes a
    // single pair of 0x0A, and the lone 0xFF gains a closing pair, growing from 4 bytes in all to
    // 6.
    const Case cases[] = {
        {"zero delay", {0x04, 0x01, 0x00, 0x84}, {1, 1}},
        {"split delay", {0x04, 0x01, 0x05, 0x01, 0x05, 0x84}, {11, 1}},
        {"255 without a final pair", {0x04, 0x01, 0xFF, 0x84}, {256, 1}},
        {"many small", {0x7A, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0xFA}, {4, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLVCmdList list;
        list.SetCapacity(124);
        ParseString(c.bytes, list);
        ASSERT_EQ(list.RowCount(), static_cast<int>(c.ticks.size()));
        for (int i = 0; i < list.RowCount(); ++i)
            EXPECT_EQ(list.Row(i).ticks, c.ticks[static_cast<size_t>(i)]);
        const auto written = Encode(list);
        EXPECT_EQ(static_cast<int>(written.size()), list.UsedBytes());
        EXPECT_EQ(list.UsedBytes(), SumOfBytes(list));

        // A second round trip is stable.
        CLVCmdList again;
        again.SetCapacity(124);
        ParseString(written, again);
        EXPECT_EQ(Encode(again), written);
    }
}

TEST(ParseString, InstructionsOverTheCapacityAreLeftOut)
{
    CLVCmdList list;
    list.SetCapacity(5);
    // A, B, a 16-bit motion that does not fit, C, D, E.
    ParseString(Bytes({0x04, 0x05, 0x80, 1, 2, 3, 4, 0x06, 0x07, 0x08}), list);
    // The motion is skipped together with its operands, which are not mistaken for opcodes, and
    // reading goes on. The three bytes still free then take the last three keys.
    EXPECT_EQ(Opcodes(list), std::vector<int>({0x04, 0x05, 0x06, 0x07, 0x08}));
    EXPECT_EQ(list.UsedBytes(), 5);

    // A delay that would push the row over is left out too; the row keeps its wait.
    list.SetCapacity(2);
    ParseString(Bytes({0x04, 0x01, 0x09, 0x05}), list);
    EXPECT_EQ(Opcodes(list), std::vector<int>({0x04, 0x05}));
    EXPECT_EQ(list.Row(0).ticks, 1);
}

TEST(ParseString, MacroAndLargestScriptCapacities)
{
    CLVCmdList macro;
    macro.SetCapacity(124);
    // One key more than fits: the last is left out, and a later Append reports the full list.
    std::vector<uint8_t> keys(125, 0x04);
    ParseString(keys, macro);
    EXPECT_EQ(macro.UsedBytes(), 124);
    EXPECT_EQ(macro.Append(0x05), kListFull);

    CLVCmdList script8;
    script8.SetCapacity(1024);
    ParseString(std::vector<uint8_t>(1024, 0x05), script8);
    EXPECT_EQ(script8.UsedBytes(), 1024);
    EXPECT_EQ(script8.RowCount(), 1024);
}

} // namespace
} // namespace vantor
