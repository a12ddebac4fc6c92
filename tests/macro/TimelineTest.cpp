/*
 * Follows a macro's bytes through the three stages that make its timeline: parsing into rows,
 * laying the rows out in time as spans, marks and loops on named lanes, and placing those in a
 * picture of a given size. The layout tests check pairing, times and loop arithmetic in
 * milliseconds; the picture tests check boxes, hit testing and scale labels in pixels. Items are
 * referred to by kind and index, which links a row, its layout item and its box in both
 * directions. Row numbers count parsed rows, not bytes, because delays are folded into the row
 * before them.
 */
#include "MacroTestSupport.h"

#include "macro/CmdList.h"
#include "macro/Timeline.h"
#include "model/AddressMap.h"
#include "model/ValueRules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vantor::test {
namespace {

// The rows of a byte string as the page's list holds them.
std::vector<CmdRow> RowsOf(const std::vector<uint8_t>& bytes, int capacity = 1024)
{
    // Parsing goes through a real list, so rows carry their waits just as they do on the page.
    // What passes the capacity is not kept, hence a default as large as the longest string used
    // here.
    CLVCmdList list;
    list.SetCapacity(capacity);
    ParseString(bytes, list);
    // The rows are returned by value and outlive the local list.
    return list.Rows();
}

TimelineLayout Lay(const std::vector<uint8_t>& bytes, int tickMs = 12)
{
    // These rows are gone when the function returns, so the layout must hold its own data and not
    // point into them.
    const std::vector<CmdRow> rows = RowsOf(bytes);
    return LayOutTimeline(rows, tickMs);
}

// Spans and marks store a lane as an index into the layout's lanes. Comparing labels instead keeps
// the expected tables readable and independent of the lane numbers.
std::string LaneName(const TimelineLayout& layout, int lane)
{
    return Utf8(layout.lanes[static_cast<size_t>(lane)].label);
}

// Expected rows are indexes into the parsed rows. An endRow of -1 stands for a press that nothing
// ends.
struct ExpectedSpan
{
    std::string lane;
    int pressRow;
    int endRow;
    int end;
};

struct ExpectedMark
{
    std::string lane;
    int row;
    int kind;
};

// Lanes are listed in display order, spans by their press row and marks by their row; the test
// compares position by position, so the order counts.
struct PairingCase
{
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<std::string> lanes;
    std::vector<ExpectedSpan> spans;
    std::vector<ExpectedMark> marks;
};

TEST(TimelineLayout, PressesAndReleasesPairPerKeyAndButton)
{
    // In the first case the delay bytes 0x01, 0x0A belong to row 0, so the release is row 1
    // although it is the fourth byte. Names are shortened for lanes: the row text 'A' becomes A,
    // and Keypad-'1' becomes Keypad-1.
    const std::vector<PairingCase> cases = {
        {"a key held and let go", {0x04, 0x01, 0x0A, 0x84}, {"A"}, {{"A", 0, 1, SpanReleased}}, {}},
        {"nested keys: Ctrl+Shift+Esc",
         {0x70, 0x71, 0x29, 0xA9, 0xF1, 0xF0},
         {"Left-Ctrl", "Left-Shift", "Escape"},
         {{"Left-Ctrl", 0, 5, SpanReleased},
          {"Left-Shift", 1, 4, SpanReleased},
          {"Escape", 2, 3, SpanReleased}},
         {}},
        {"buttons take lanes of their own, before the keys",
         {0x04, 0x78, 0x79, 0xF8, 0x84, 0xF9},
         {"L-Button", "R-Button", "A"},
         {{"A", 0, 4, SpanReleased},
          {"L-Button", 1, 3, SpanReleased},
          {"R-Button", 2, 5, SpanReleased}},
         {}},
        {"a key pressed twice makes two bars in one lane",
         {0x05, 0x85, 0x05, 0x85},
         {"B"},
         {{"B", 0, 1, SpanReleased}, {"B", 2, 3, SpanReleased}},
         {}},
        {"a press of a held key changes nothing; its first release lets it go",
         {0x04, 0x04, 0x84, 0x84},
         {"A"},
         {{"A", 0, 2, SpanReleased}},
         {{"A", 1, MarkPressAgain}, {"A", 3, MarkLoneRelease}}},
        {"the same for a button",
         {0x7A, 0x7A, 0xFA},
         {"M-Button"},
         {{"M-Button", 0, 2, SpanReleased}},
         {{"M-Button", 1, MarkPressAgain}}},
        {"a release before any press",
         {0x84, 0x04, 0x84},
         {"A"},
         {{"A", 1, 2, SpanReleased}},
         {{"A", 0, MarkLoneRelease}}},
        {"a key never released is held to the end",
         {0x04, 0x05, 0x85},
         {"A", "B"},
         {{"A", 0, -1, SpanHeld}, {"B", 1, 2, SpanReleased}},
         {}},
        {"All Keys Up lets the keys go but not the buttons",
         {0x04, 0x78, 0x70, 0x00},
         {"L-Button", "A", "Left-Ctrl", "Control"},
         {{"A", 0, 3, SpanAllKeysUp},
          {"L-Button", 1, -1, SpanHeld},
          {"Left-Ctrl", 2, 3, SpanAllKeysUp}},
         {{"Control", 3, MarkAllKeysUp}}},
        {"left and right together is a button of its own",
         {0x7D, 0x78, 0xFD, 0xF8},
         {"L&R Buttons", "L-Button"},
         {{"L&R Buttons", 0, 2, SpanReleased}, {"L-Button", 1, 3, SpanReleased}},
         {}},
        {"quote keys lose only their quotes",
         {0x34, 0xB4, 0x59, 0xD9, 0x68, 0xE8},
         {"'", "Keypad-1", "F13"},
         {{"'", 0, 1, SpanReleased}, {"Keypad-1", 2, 3, SpanReleased}, {"F13", 4, 5, SpanReleased}},
         {}},
    };
    for (const PairingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TimelineLayout layout = Lay(c.bytes);
        std::vector<std::string> lanes;
        for (int l = 0; l < static_cast<int>(layout.lanes.size()); ++l)
            lanes.push_back(LaneName(layout, l));
        EXPECT_EQ(lanes, c.lanes);
        // A fatal check, because the loop below indexes the layout's spans by the expected count.
        ASSERT_EQ(layout.spans.size(), c.spans.size());
        for (size_t i = 0; i < c.spans.size(); ++i) {
            const TimelineSpan& s = layout.spans[i];
            EXPECT_EQ(LaneName(layout, s.lane), c.spans[i].lane) << "span " << i;
            EXPECT_EQ(s.pressRow, c.spans[i].pressRow) << "span " << i;
            EXPECT_EQ(s.endRow, c.spans[i].endRow) << "span " << i;
            EXPECT_EQ(s.end, c.spans[i].end) << "span " << i;
            // All Keys Up ends a span at its own row without being that key's release, so such a
            // span has an endRow but no releaseRow.
            EXPECT_EQ(s.releaseRow, s.end == SpanReleased ? s.endRow : -1) << "span " << i;
            EXPECT_EQ(s.startMs, layout.rowStartMs[static_cast<size_t>(s.pressRow)]);
            // A span ends when the ending row begins, leaving out that row's own wait. One that is
            // still held runs to the end of the string.
            EXPECT_EQ(s.endMs, s.endRow < 0 ? layout.totalMs
                                            : layout.rowStartMs[static_cast<size_t>(s.endRow)]);
        }
        ASSERT_EQ(layout.marks.size(), c.marks.size());
        for (size_t i = 0; i < c.marks.size(); ++i) {
            EXPECT_EQ(LaneName(layout, layout.marks[i].lane), c.marks[i].lane) << "mark " << i;
            EXPECT_EQ(layout.marks[i].row, c.marks[i].row) << "mark " << i;
            EXPECT_EQ(layout.marks[i].kind, c.marks[i].kind) << "mark " << i;
        }
    }
}

// The expected times hold one entry more than there are rows, so that the length of each row is
// the difference of two neighbours.
struct DelayCase
{
    const char* name;
    int family;
    int stepCode;
    std::vector<uint8_t> bytes;
    std::vector<int64_t> rowStartMs; // with the total last
};

TEST(TimelineLayout, DelaysSumWithTheTickLengthOfEachFamily)
{
    // A row takes one tick of its own plus its delays. In the first case A down lasts 1 + 10 = 11
    // ticks, 132 ms, and A up adds 12 to make 144. In the last one, code 17 gives ticks of 204 ms
    // and the first row lasts 1 + 2 + 3 = 6 of them.
    const std::vector<DelayCase> cases = {
        {"KX41 12 ms ticks", kKX41, 1, {0x04, 0x01, 0x0A, 0x84}, {0, 132, 144}},
        {"KX52 0.5 Sec step is 504 ms", kKX52, 42, {0x04, 0x01, 0x01, 0x84}, {0, 1008, 1512}},
        {"KX63 8 ms ticks", kKX63, 1, {0x04, 0x01, 0x0A, 0x84}, {0, 88, 96}},
        {"KX63 200ms step is exactly 200 ms", kKX63, 25, {0x78, 0xF8, 0x7E}, {0, 200, 400, 600}},
        {"a wait of 256 ticks in two delay instructions",
         kKX41,
         1,
         {0x04, 0x01, 0xFF, 0x01, 0x00, 0x84},
         {0, 256 * 12, 257 * 12}},
        {"several delays after one row add up",
         kKX41,
         17,
         {0x05, 0x01, 0x02, 0x01, 0x03, 0x85, 0x01, 0x00},
         {0, 6 * 204, 7 * 204}},
    };
    for (const DelayCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TimelineLayout layout = Lay(c.bytes, DelayTickMs(c.family, c.stepCode));
        EXPECT_EQ(layout.rowStartMs, c.rowStartMs);
        EXPECT_EQ(layout.totalMs, c.rowStartMs.back());
        EXPECT_EQ(layout.runMs, layout.totalMs) << "no loops";
        ASSERT_FALSE(layout.spans.empty());
        // In each case row 1 releases what row 0 pressed, so the first span is as long as row 0.
        EXPECT_EQ(layout.spans[0].endMs - layout.spans[0].startMs, c.rowStartMs[1]);
    }
    // A tick of no length counts as one millisecond rather than folding every time to zero.
    EXPECT_EQ(Lay({0x04, 0x84}, 0).totalMs, 2);
}

TEST(TimelineLayout, LoopsBracketTheirBodyAndMultiplyItsTime)
{
    // Loop 3 times { A down, loop 2 times { wheel }, A up }.
    const TimelineLayout layout = Lay({0x02, 0x02, 0x04, 0x02, 0x01, 0x7E, 0x82, 0x84, 0x82});
    // The parsed rows are 0 outer start, 1 A down, 2 inner start, 3 wheel, 4 inner end, 5 A up, 6
    // outer end. The innermost open loop takes the first loop end, which is why the inner loop
    // ends at row 4.
    ASSERT_EQ(layout.loops.size(), 2u);
    const TimelineLoop& outer = layout.loops[0];
    const TimelineLoop& inner = layout.loops[1];
    EXPECT_EQ(outer.startRow, 0);
    EXPECT_EQ(outer.endRow, 6);
    // The operand is one less than the number of runs: 2 gives 3 runs and 1 gives 2.
    EXPECT_EQ(outer.runs, 3);
    EXPECT_EQ(outer.depth, 0);
    EXPECT_EQ(inner.startRow, 2);
    EXPECT_EQ(inner.endRow, 4);
    EXPECT_EQ(inner.runs, 2);
    EXPECT_EQ(inner.depth, 1);
    EXPECT_EQ(layout.loopLevels, 2);
    EXPECT_EQ(outer.startMs, 0);
    EXPECT_EQ(outer.endMs, 7 * 12) << "through the loop end's own wait";
    EXPECT_EQ(inner.startMs, 2 * 12);
    EXPECT_EQ(inner.endMs, 5 * 12);
    // The total counts each row once, as drawn: 7 rows of 12 ms. The repeats appear in runMs
    // alone, here 25 ticks or 300 ms.
    EXPECT_EQ(layout.totalMs, 7 * 12);
    // The outer start once; A down, inner start, A up, outer end three times; the wheel and the
    // inner end six times.
    EXPECT_EQ(layout.runMs, 12 * (1 + 3 * 4 + 6 * 2));
    // Both bracket rows of a loop lead to the same item, so selecting either one finds the whole
    // loop.
    for (int row : {0, 6})
        EXPECT_EQ(layout.rowItem[static_cast<size_t>(row)], (TimelineRef{ItemLoop, 0}));
    for (int row : {2, 4})
        EXPECT_EQ(layout.rowItem[static_cast<size_t>(row)], (TimelineRef{ItemLoop, 1}));
    EXPECT_EQ(RowsOfItem(layout, {ItemLoop, 1}), (std::vector<int>{2, 4}));

    // A loop the string never closes runs to the end; a loop end with no start is a mark.
    const TimelineLayout open = Lay({0x82, 0x02, 0xFF, 0x04, 0x84});
    ASSERT_EQ(open.loops.size(), 1u);
    EXPECT_EQ(open.loops[0].startRow, 1);
    EXPECT_EQ(open.loops[0].endRow, -1);
    EXPECT_EQ(open.loops[0].runs, 256);
    EXPECT_EQ(open.loops[0].endMs, open.totalMs);
    // The lone loop end and the loop start run once, and the two key rows run 256 times: 12 * 514
    // = 6168 ms.
    EXPECT_EQ(open.runMs, 12 * (2 + 2 * 256));
    ASSERT_EQ(open.marks.size(), 1u);
    EXPECT_EQ(open.marks[0].kind, MarkLoneLoopEnd);
    EXPECT_EQ(open.marks[0].row, 0);
    EXPECT_EQ(LaneName(open, open.marks[0].lane), "Control");
    // Without an end row the item has its start row alone; the -1 must not turn up as a row
    // number.
    EXPECT_EQ(RowsOfItem(open, {ItemLoop, 0}), (std::vector<int>{1}));
}

TEST(TimelineLayout, EveryRowKindIsPlacedAndLabelled)
{
    const TimelineLayout layout = Lay({
        0x03, 0xE9, 0x00,             // consumer: Volume Up
        0x03, 0x90, 0x01,             // consumer: a usage without a name
        0x7E, 0xFE,                   // wheel down, wheel up
        0x7F, 0xF6, 0x05,             // 8-bit motion
        0x80, 0x2C, 0x01, 0xFE, 0xFF, // 16-bit motion
        0x83, 0x00, 0x80, 0x64, 0x00, // absolute motion
        0x81, 0xFF, 0x00,             // pause, stop, all keys up
    });
    struct Expected
    {
        std::string lane;
        int kind;
        std::string label;
    };
    // Operands are read low byte first, so 0x90, 0x01 is usage 400, and 0x00, 0x80 is -32768.
    const std::vector<Expected> expected = {
        {"Consumer", MarkConsumer, "Volume Up"}, {"Consumer", MarkConsumer, "400"},
        {"Wheel", MarkWheelDown, "Down"},        {"Wheel", MarkWheelUp, "Up"},
        {"Move", MarkMotion, "(-10, 5)"},        {"Move", MarkMotion, "(300, -2)"},
        {"Move", MarkMotion, "(-32768, 100)"},   {"Control", MarkPause, "Pause"},
        {"Control", MarkScriptStop, "Stop"},     {"Control", MarkAllKeysUp, "All Up"},
    };
    ASSERT_EQ(layout.marks.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(layout.marks[i].row, static_cast<int>(i));
        EXPECT_EQ(LaneName(layout, layout.marks[i].lane), expected[i].lane);
        EXPECT_EQ(layout.marks[i].kind, expected[i].kind);
        EXPECT_EQ(Utf8(layout.marks[i].label), expected[i].label);
        // No row here carries a delay, so each starts one 12 ms tick after the one before.
        EXPECT_EQ(layout.marks[i].atMs, 12 * static_cast<int64_t>(i));
    }
    EXPECT_EQ(layout.lanes.size(), 4u) << "wheel, move, consumer and control, in that order";
    EXPECT_EQ(LaneName(layout, 0), "Wheel");

    // Every opcode on its own: each row is shown by an item that names it.
    for (int op = 0; op < 256; ++op) {
        // A delay adds to a row's wait and makes no row of its own, so there would be nothing to
        // look up.
        if (op == OpDelay)
            continue;
        SCOPED_TRACE(op);
        // The operands are filled with zeros to the instruction's full length, so that the parser
        // gets a complete instruction and yields exactly one row.
        std::vector<uint8_t> bytes(static_cast<size_t>(InstructionLength(op).length), 0);
        bytes[0] = static_cast<uint8_t>(op);
        const TimelineLayout one = Lay(bytes);
        ASSERT_EQ(one.rowItem.size(), 1u);
        EXPECT_NE(one.rowItem[0].kind, ItemNone);
        EXPECT_EQ(RowsOfItem(one, one.rowItem[0]), std::vector<int>{0});
    }
}

// Strings that take a script 8 of 1024 bytes to the limit in different ways.
std::vector<std::vector<uint8_t>> FullStrings()
{
    std::vector<std::vector<uint8_t>> strings;
    std::vector<uint8_t> keys; // every key and button pressed, nothing released
    // The opcodes cycle from 0x04 to 0x7D, stopping short of the wheel at 0x7E. After 122 rows
    // they repeat, and by then each is a press of something already held.
    for (int i = 0; keys.size() < 1024; ++i)
        keys.push_back(static_cast<uint8_t>(0x04 + i % (0x7E - 0x04)));
    strings.push_back(keys);
    std::vector<uint8_t> waits; // the longest waits a row can carry
    // Each row takes 3 bytes, so 341 rows fill 1023 bytes; a further one would be cut in the
    // middle.
    while (waits.size() + 3 <= 1024) {
        waits.push_back(static_cast<uint8_t>(0x04 + waits.size() % 100));
        waits.push_back(0x01);
        waits.push_back(0xFF);
    }
    strings.push_back(waits);
    std::vector<uint8_t> loops; // loops of 256 runs nested as deep as they go
    // Stopping at 1020 bytes gives 510 loop starts and leaves exactly the 4 bytes that the body
    // added below needs.
    while (loops.size() + 2 <= 1020) {
        loops.push_back(0x02);
        loops.push_back(0xFF);
    }
    loops.insert(loops.end(), {0x04, 0x01, 0xFF, 0x84});
    strings.push_back(loops);
    std::vector<uint8_t> mixed; // one row of every kind over and over
    const std::vector<uint8_t> pattern = {0x04, 0x01, 0x0A, 0x78, 0x7F, 0xF6, 0x05,
                                          0x03, 0xE9, 0x00, 0x02, 0x04, 0x7E, 0xFE,
                                          0x82, 0x84, 0xF8, 0x81, 0x00, 0xFF};
    // The pattern has 20 bytes and goes in whole, 51 times for 1020 bytes, so the string does not
    // end inside an instruction.
    while (mixed.size() + pattern.size() <= 1024)
        mixed.insert(mixed.end(), pattern.begin(), pattern.end());
    strings.push_back(mixed);
    return strings;
}

TEST(TimelineLayout, AListOfTheLargestSizeFitsWithoutOverflow)
{
    for (const std::vector<uint8_t>& bytes : FullStrings()) {
        const std::vector<CmdRow> rows = RowsOf(bytes);
        // Guards the test itself: had the parser given up early, the checks below would pass on
        // almost nothing.
        ASSERT_GT(rows.size(), 100u);
        // 8 and 12 ms are the ticks of step code 1 in the families, and 504 ms is the step at
        // which times grow fastest.
        for (int tickMs : {8, 12, 504}) {
            const TimelineLayout layout = LayOutTimeline(rows, tickMs);
            SCOPED_TRACE(testing::Message() << rows.size() << " rows, tick " << tickMs);
            EXPECT_EQ(layout.rowItem.size(), rows.size());
            // Start times may not run backwards. The last entry is the total, so it is covered as
            // well.
            for (size_t r = 1; r < layout.rowStartMs.size(); ++r)
                ASSERT_GE(layout.rowStartMs[r], layout.rowStartMs[r - 1]);
            EXPECT_GT(layout.totalMs, 0);
            EXPECT_GE(layout.runMs, layout.totalMs);
            // The cap holds for the nested loops too, whose runs multiply far beyond 64 bits.
            EXPECT_LE(layout.runMs, kTimelineMaxMs);
            // The widget's size, a saved picture's size, and sizes too small for anything.
            for (auto [w, h] :
                 {std::pair{130, 404}, std::pair{900, 1400}, std::pair{40, 30}, std::pair{0, 0}}) {
                SCOPED_TRACE(testing::Message() << w << "x" << h);
                const TimelinePicture picture = PlaceTimeline(layout, w, h);
                // Boxes have to shrink into the frame at any size, even 0 by 0, where subtracting
                // fixed margins could otherwise give negative widths or heights.
                EXPECT_TRUE(picture.plot.Inside(picture.frame));
                EXPECT_TRUE(picture.labels.Inside(picture.frame));
                EXPECT_TRUE(picture.footer.Inside(picture.frame));
                EXPECT_EQ(picture.lanes.size(), layout.lanes.size());
                for (const TimelineBox& lane : picture.lanes)
                    EXPECT_TRUE(lane.Inside(picture.plot));
                // Nothing is dropped for lack of room: each span, mark and loop gets a box,
                // however small the picture.
                EXPECT_EQ(picture.items.size(),
                          layout.spans.size() + layout.marks.size() + layout.loops.size());
                for (const PlacedItem& item : picture.items)
                    ASSERT_TRUE(item.box.Inside(picture.plot))
                        << item.ref.kind << " " << item.ref.index;
                for (const ScaleTick& tick : picture.ticks) {
                    EXPECT_GE(tick.y, picture.plot.y);
                    // With a plot of no height the bound falls back to its top edge rather than
                    // one pixel above it.
                    EXPECT_LE(tick.y, picture.plot.y + std::max(picture.plot.h - 1, 0));
                }
                if (picture.plot.h > 0) {
                    // Labels must not crowd: n gaps of the smallest size have n + 1 ticks, and one
                    // more is allowed.
                    EXPECT_LE(static_cast<int>(picture.ticks.size()),
                              picture.plot.h / kTimelineMetrics.minTickGap + 2);
                }
            }
        }
    }
    // Nested loops of 256 runs multiply past any clock: the run time saturates and says so.
    const TimelineLayout deep = LayOutTimeline(RowsOf(FullStrings()[2]), 504);
    EXPECT_EQ(deep.runMs, kTimelineMaxMs);
    // Finding the text at position 0 means that it starts with it. The ">" tells the reader that
    // the time shown is a lower bound.
    EXPECT_EQ(Utf8(PlaceTimeline(deep, 130, 404).runText).rfind("Looped > ", 0), 0u);
    // The loops all lie inside one another, so there are as many levels as loops.
    EXPECT_EQ(deep.loopLevels, static_cast<int>(deep.loops.size()));
}

TEST(TimelinePicture, ItemsAreFoundWhereTheyAreDrawnAndSelectionFindsItsItems)
{
    // Ctrl held over a wheel step, then a pause and a long wait.
    const TimelineLayout layout = Lay({0x70, 0x01, 0x20, 0x7E, 0x01, 0x20, 0xF0, 0x81, 0x01, 0x40});
    // Rows 0 and 1 last 33 ticks each, row 2 one tick and row 3 65 ticks. Ctrl is thus held for 66
    // ticks, with the wheel step exactly halfway.
    const TimelinePicture picture = PlaceTimeline(layout, 130, 404);
    ASSERT_EQ(picture.items.size(), 3u);
    for (const PlacedItem& item : picture.items) {
        SCOPED_TRACE(item.ref.index);
        const TimelineBox& b = item.box;
        // Hit testing and drawing share the same boxes, so the middle of a box must lead back to
        // its own item.
        EXPECT_EQ(HitTimeline(picture, b.x + b.w / 2, b.y + b.h / 2), item.ref);
        EXPECT_EQ(BoxOfItem(picture, item.ref).y, b.y);
    }
    // Time runs down the picture at one scale.
    const TimelineBox bar = BoxOfItem(picture, {ItemSpan, 0});
    const TimelineBox wheel = BoxOfItem(picture, {ItemMark, 0});
    EXPECT_EQ(bar.y, picture.plot.y);
    // The wheel mark is centred on its time, so its middle belongs at half the bar's length. Two
    // pixels of rounding are allowed.
    EXPECT_NEAR(wheel.y + wheel.h / 2 - picture.plot.y, (bar.y + bar.h - picture.plot.y) / 2, 2);
    EXPECT_EQ(HitTimeline(picture, 1, 1), TimelineRef{}) << "the scale is no item";

    // One flag per row. Row 2 is the release alone, and it still finds the span that it ends.
    const std::vector<uint8_t> releaseOnly = {0, 0, 1, 0};
    EXPECT_EQ(ItemsOfRows(layout, releaseOnly), (std::vector<TimelineRef>{{ItemSpan, 0}}));
    const std::vector<uint8_t> all = {1, 1, 1, 1};
    // The Ctrl span has two of the selected rows but is listed once.
    EXPECT_EQ(ItemsOfRows(layout, all),
              (std::vector<TimelineRef>{{ItemSpan, 0}, {ItemMark, 0}, {ItemMark, 1}}));
    EXPECT_EQ(RowsOfItem(layout, {ItemSpan, 0}), (std::vector<int>{0, 2}));
    // An index past the last item gives no rows instead of reading out of range.
    EXPECT_TRUE(RowsOfItem(layout, {ItemSpan, 7}).empty());
}

TEST(TimelinePicture, ScaleAndDurationsRead)
{
    struct Case
    {
        int64_t ms;
        const char* scale;
        const char* duration;
    };
    // The scale label drops parts that are zero and the duration keeps them: 120000 ms is "2m" on
    // the scale and "2m 00s" as a duration. From one minute on, durations change from decimal
    // seconds to minutes and seconds.
    const std::vector<Case> cases = {
        {0, "0", "0ms"},           {50, "50ms", "50ms"},           {1000, "1s", "1000ms"},
        {1500, "1.5s", "1.5sec"},  {59'940, "59.9s", "59.9sec"},   {90'000, "1m30s", "1m 30s"},
        {120'000, "2m", "2m 00s"}, {5'400'000, "1h30m", "1h 30m"}, {7'200'000, "2h", "2h 00m"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8(FormatScaleLabel(c.ms)), c.scale) << c.ms;
        EXPECT_EQ(Utf8(FormatTimelineDuration(c.ms)), c.duration) << c.ms;
    }
    // A scale step that reads well and keeps the labels apart.
    const TimelineLayout layout = Lay({0x04, 0x01, 0xFF, 0x84}, 12); // 3084 ms
    const TimelinePicture picture = PlaceTimeline(layout, 130, 404);
    // The string lasts 256 + 1 = 257 ticks, 3084 ms, for which a step of 500 ms gives the ticks 0,
    // 500, 1000 and so on.
    EXPECT_EQ(picture.scaleStepMs, 500);
    ASSERT_GE(picture.ticks.size(), 2u);
    EXPECT_GE(picture.ticks[1].y - picture.ticks[0].y, kTimelineMetrics.minTickGap);
    EXPECT_EQ(Utf8(picture.ticks[1].label), "500ms");
    EXPECT_EQ(Utf8(picture.totalText), "Total 3.1sec");
    // Without loops the run time equals the total, so no second time is shown.
    EXPECT_TRUE(picture.runText.empty());
}

} // namespace
} // namespace vantor::test
