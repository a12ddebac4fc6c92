/*
 * Checks the path of a macro from bytes to pixels: a byte string is parsed into rows, the rows are
 * laid out in time as lanes, spans, marks, loops and warnings, and the layout is placed into boxes
 * for one size and view. Layout tests compare rows and milliseconds worked out by hand; picture
 * and view tests place the layout and read it back through hit-testing, zooming, panning and
 * scrolling. Items refer to their source by kind and index, so a picture has to be read beside the
 * layout it was placed from. The tests share no state, only the small helpers and byte strings
 * defined between them.
 */
#include "MacroTestSupport.h"

#include "macro/CmdList.h"
#include "macro/StringPages.h"
#include "macro/Timeline.h"
#include "model/AddressMap.h"
#include "model/ValueRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace vantor::test {
namespace {

// The rows of a byte string as the page's list holds them.
std::vector<CmdRow> RowsOf(const std::vector<uint8_t>& bytes, int capacity = 1024)
{
    // The list lives only for this call; the rows are returned by value, so they outlast it.
    CLVCmdList list;
    // Capacity counts bytes and has to be set before parsing, because parsing drops what does not
    // fit. With capacity 3, the bytes 0x04 0x7F 0x01 0x02 keep the key and lose the motion, since
    // 1 + 3 bytes make 4.
    list.SetCapacity(capacity);
    ParseString(bytes, list);
    return list.Rows();
}

// Parses and lays out in one step, with 12 ms ticks unless told otherwise. The rows are gone when
// it returns, so the tests rely on a layout that holds its own data and keeps no reference to the
// rows.
TimelineLayout Lay(const std::vector<uint8_t>& bytes, int tickMs = 12)
{
    const std::vector<CmdRow> rows = RowsOf(bytes);
    return LayOutTimeline(rows, tickMs);
}

// The lane must be a valid index into this layout's lanes; it is not checked, and -1 would turn
// into a huge unsigned index.
std::string LaneName(const TimelineLayout& layout, int lane)
{
    return Utf8(layout.lanes[static_cast<size_t>(lane)].label);
}

// One bar expected in a lane, from the row that presses to the row that ends it. endRow is -1 when
// nothing ends the bar and it runs to the end of the macro; end says which of the three ways
// applied.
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

// The two orders differ on purpose: lanes are listed from top to bottom, buttons before keys,
// while spans are listed by the row of their press. In the button case the key A is pressed first,
// so it is span 0 but lane 2.
struct PairingCase
{
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<std::string> lanes;
    std::vector<ExpectedSpan> spans;
    std::vector<ExpectedMark> marks;
};

// Row numbers here count parsed rows, not bytes: in 0x04 0x01 0x0A 0x84 the middle pair is a wait
// that joins row 0, so the release is row 1. A release is the press opcode plus 0x80, as 0x78 and
// 0xF8, and 0x00 ends held keys but leaves buttons down.
TEST(TimelineLayout, PressesAndReleasesPairPerKeyAndButton)
{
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
        // The counts are asserted, not just expected, because the loop below indexes both vectors
        // and would read past the shorter one.
        ASSERT_EQ(layout.spans.size(), c.spans.size());
        for (size_t i = 0; i < c.spans.size(); ++i) {
            const TimelineSpan& s = layout.spans[i];
            EXPECT_EQ(LaneName(layout, s.lane), c.spans[i].lane) << "span " << i;
            EXPECT_EQ(s.pressRow, c.spans[i].pressRow) << "span " << i;
            EXPECT_EQ(s.endRow, c.spans[i].endRow) << "span " << i;
            EXPECT_EQ(s.end, c.spans[i].end) << "span " << i;
            // releaseRow is narrower than endRow: it is set only when the key's own release ended
            // the bar. A bar ended by All Keys Up has an endRow but a releaseRow of -1.
            EXPECT_EQ(s.releaseRow, s.end == SpanReleased ? s.endRow : -1) << "span " << i;
            EXPECT_EQ(s.startMs, layout.rowStartMs[static_cast<size_t>(s.pressRow)]);
            // A bar ends at the start of its end row, so that row's own wait is not part of the
            // hold. With no end row it reaches the total time.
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

// A tick length is chosen by device family and step code together, and rowStartMs lists the start
// of each row, so a case with two rows has three entries.
struct DelayCase
{
    const char* name;
    int family;
    int stepCode;
    std::vector<uint8_t> bytes;
    std::vector<int64_t> rowStartMs; // with the total last
};

// A row lasts one tick of its own plus the operands of the delays after it. At 12 ms, 0x04 0x01
// 0x0A takes 1 + 10 = 11 ticks, which is 132 ms, and the release after it takes one tick, 144 ms
// in all. Several delays add up before the row's own tick is counted once: 1 + 2 + 3 = 6 ticks for
// the last case, not 7.
TEST(TimelineLayout, DelaysSumWithTheTickLengthOfEachFamily)
{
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
        // Works for each case because row 0 presses and row 1 releases; a new case has to keep
        // that shape or its first span will not match rowStartMs[1].
        EXPECT_EQ(layout.spans[0].endMs - layout.spans[0].startMs, c.rowStartMs[1]);
    }
    // A tick of no length counts as one millisecond rather than folding every time to zero.
    EXPECT_EQ(Lay({0x04, 0x84}, 0).totalMs, 2);
}

// The operand of a loop start is the number of runs less one: 0x02 gives 3 runs, 0x01 gives 2 and
// 0xFF gives 256. totalMs counts each row once, while runMs multiplies the rows by the loops
// around them, here 25 ticks or 300 ms against 7 ticks or 84 ms.
TEST(TimelineLayout, LoopsBracketTheirBodyAndMultiplyItsTime)
{
    // Loop 3 times { A down, loop 2 times { wheel }, A up }.
    const TimelineLayout layout = Lay({0x02, 0x02, 0x04, 0x02, 0x01, 0x7E, 0x82, 0x84, 0x82});
    // Both references below point into this vector, so its size has to be certain before they are
    // taken. Loops are ordered by their start row, which puts the outer one first.
    ASSERT_EQ(layout.loops.size(), 2u);
    const TimelineLoop& outer = layout.loops[0];
    const TimelineLoop& inner = layout.loops[1];
    EXPECT_EQ(outer.startRow, 0);
    EXPECT_EQ(outer.endRow, 6);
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
    // The inner loop covers rows 2 to 4, so it ends where row 5 starts: five ticks, 60 ms.
    EXPECT_EQ(inner.endMs, 5 * 12);
    EXPECT_EQ(layout.totalMs, 7 * 12);
    // The outer start once; A down, inner start, A up, outer end three times; the wheel and the
    // inner end six times.
    EXPECT_EQ(layout.runMs, 12 * (1 + 3 * 4 + 6 * 2));
    for (int row : {0, 6})
        EXPECT_EQ(layout.rowItem[static_cast<size_t>(row)], (TimelineRef{ItemLoop, 0}));
    for (int row : {2, 4})
        EXPECT_EQ(layout.rowItem[static_cast<size_t>(row)], (TimelineRef{ItemLoop, 1}));
    // A loop's rows are its start and its end, not the body between them; the body rows belong to
    // the items they draw.
    EXPECT_EQ(RowsOfItem(layout, {ItemLoop, 1}), (std::vector<int>{2, 4}));

    // A loop the string never closes runs to the end; a loop end with no start is a mark.
    const TimelineLayout open = Lay({0x82, 0x02, 0xFF, 0x04, 0x84});
    ASSERT_EQ(open.loops.size(), 1u);
    EXPECT_EQ(open.loops[0].startRow, 1);
    EXPECT_EQ(open.loops[0].endRow, -1);
    EXPECT_EQ(open.loops[0].runs, 256);
    EXPECT_EQ(open.loops[0].endMs, open.totalMs);
    // The lone end and the loop start run once each, the press and release 256 times: 12 * 514 =
    // 6168 ms. The unclosed loop repeats its body although no row ends it.
    EXPECT_EQ(open.runMs, 12 * (2 + 2 * 256));
    ASSERT_EQ(open.marks.size(), 1u);
    EXPECT_EQ(open.marks[0].kind, MarkLoneLoopEnd);
    EXPECT_EQ(open.marks[0].row, 0);
    EXPECT_EQ(LaneName(open, open.marks[0].lane), "Control");
    EXPECT_EQ(RowsOfItem(open, {ItemLoop, 0}), (std::vector<int>{1}));
}

// Each instruction gives one row with no delay after it, so the rows are one tick apart and row i
// starts at 12 * i ms. Two-byte operands put the low byte first and motions are signed: 0x90 0x01
// reads as 400, 0x2C 0x01 as 300, 0xFE 0xFF as -2, and the single byte 0xF6 as -10.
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
    const std::vector<Expected> expected = {
        {"Consumer", MarkConsumer, "Volume Up"}, {"Consumer", MarkConsumer, "400"},
        {"Wheel", MarkWheelDown, "Down"},        {"Wheel", MarkWheelUp, "Up"},
        {"Move", MarkMotion, "(-10, 5)"},        {"Move", MarkMotion, "(300, -2)"},
        {"Move", MarkMotion, "(-32768, 100)"},   {"Control", MarkPause, "Pause"},
        {"Control", MarkScriptStop, "Stop"},     {"Control", MarkAllKeysUp, "All Up"},
    };
    // In this string row i makes mark i, which lets one index serve for the row, the mark and the
    // time.
    ASSERT_EQ(layout.marks.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(layout.marks[i].row, static_cast<int>(i));
        EXPECT_EQ(LaneName(layout, layout.marks[i].lane), expected[i].lane);
        EXPECT_EQ(layout.marks[i].kind, expected[i].kind);
        EXPECT_EQ(Utf8(layout.marks[i].label), expected[i].label);
        EXPECT_EQ(layout.marks[i].atMs, 12 * static_cast<int64_t>(i));
    }
    EXPECT_EQ(layout.lanes.size(), 4u) << "wheel, move, consumer and control, in that order";
    EXPECT_EQ(LaneName(layout, 0), "Wheel");

    // Every opcode on its own: each row is shown by an item that names it.
    for (int op = 0; op < 256; ++op) {
        // A delay makes no row of its own, it lengthens the row before it, so there is no item to
        // look for.
        if (op == OpDelay)
            continue;
        SCOPED_TRACE(op);
        // The instruction needs its full length, with operands of zero, because the list drops one
        // whose operands are missing and there would be no row to test. The length has to be at
        // least 1 for the write to bytes[0].
        std::vector<uint8_t> bytes(static_cast<size_t>(InstructionLength(op).length), 0);
        bytes[0] = static_cast<uint8_t>(op);
        const TimelineLayout one = Lay(bytes);
        ASSERT_EQ(one.rowItem.size(), 1u);
        EXPECT_NE(one.rowItem[0].kind, ItemNone);
        // Checks the way back as well: the row leads to an item and that item leads to the same
        // row, which is what lets a click on the picture select in the list.
        EXPECT_EQ(RowsOfItem(one, one.rowItem[0]), std::vector<int>{0});
    }
}

// Strings that take a script 8 of 1024 bytes to the limit in different ways.
std::vector<std::vector<uint8_t>> FullStrings()
{
    // The order matters to a caller: the overflow test takes element 2 as the nested loops, so a
    // new string belongs at the end.
    std::vector<std::vector<uint8_t>> strings;
    std::vector<uint8_t> keys; // every key and button pressed, nothing released
    // Cycles through the 122 opcodes from 0x04 to 0x7D, so the same keys are pressed again after
    // 122 rows while still held. That gives many lanes, bars that never end and a large number of
    // warnings.
    for (int i = 0; keys.size() < 1024; ++i)
        keys.push_back(static_cast<uint8_t>(0x04 + i % (0x7E - 0x04)));
    strings.push_back(keys);
    std::vector<uint8_t> waits; // the longest waits a row can carry
    // Three bytes per row: 341 rows fill 1023 bytes, and each lasts 1 + 255 = 256 ticks.
    while (waits.size() + 3 <= 1024) {
        waits.push_back(static_cast<uint8_t>(0x04 + waits.size() % 100));
        waits.push_back(0x01);
        waits.push_back(0xFF);
    }
    strings.push_back(waits);
    std::vector<uint8_t> loops; // loops of 256 runs nested as deep as they go
    // 1020 bytes hold 510 loop starts, and the four bytes added after them reach 1024 exactly. No
    // loop end follows, so each loop lies inside the one before it.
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
    // Only whole patterns are added, so no instruction is cut at the end: 51 copies of 20 bytes
    // make 1020.
    while (mixed.size() + pattern.size() <= 1024)
        mixed.insert(mixed.end(), pattern.begin(), pattern.end());
    strings.push_back(mixed);
    return strings;
}

// Sizes of the page's timeline, of its larger view, of a saved picture, and too small for anything.
constexpr std::pair<int, int> kPictureSizes[] = {
    {380, 153}, {900, 460}, {2400, 1400}, {40, 30}, {0, 0}};

// Runs each full string through three tick lengths, both ways of drawing loops, five picture sizes
// and two views, and checks rules that hold for any input: times do not go backwards, counts stay
// under their limits and boxes stay inside the area they belong to.
TEST(TimelineLayout, AListOfTheLargestSizeFitsWithoutOverflow)
{
    for (const std::vector<uint8_t>& bytes : FullStrings()) {
        const std::vector<CmdRow> rows = RowsOf(bytes);
        // Guards the test itself: if parsing took only a few rows, the checks below would pass
        // without meaning much.
        ASSERT_GT(rows.size(), 100u);
        for (int tickMs : {8, 12, 504}) {
            for (bool everyPass : {false, true}) {
                // The options are the run mode, whether each pass of a loop is drawn, and the row
                // where the string was cut, with -1 for no cut.
                const TimelineLayout layout = LayOutTimeline(rows, tickMs, {0, everyPass, -1});
                SCOPED_TRACE(testing::Message() << rows.size() << " rows, tick " << tickMs
                                                << (everyPass ? ", every pass" : ""));
                EXPECT_EQ(layout.rowItem.size(), rows.size());
                for (size_t r = 1; r < layout.rowStartMs.size(); ++r)
                    ASSERT_GE(layout.rowStartMs[r], layout.rowStartMs[r - 1]);
                for (size_t r = 1; r < layout.stepStartMs.size(); ++r)
                    ASSERT_GE(layout.stepStartMs[r], layout.stepStartMs[r - 1]);
                EXPECT_LE(layout.stepRow.size(), static_cast<size_t>(kMaxPassRows));
                EXPECT_GT(layout.totalMs, 0);
                // Compared with onceMs and not totalMs, since totalMs grows to the length of the
                // drawn passes when each pass is laid out.
                EXPECT_GE(layout.runMs, layout.onceMs);
                EXPECT_LE(layout.runMs, kTimelineMaxMs);
                for (auto [w, h] : kPictureSizes) {
                    SCOPED_TRACE(testing::Message() << w << "x" << h);
                    // The whole macro, and a narrow view in its middle.
                    const TimelineView middle{layout.totalMs / 2, MinTimelineSpan(layout), 5};
                    // An empty view stands for the whole macro. The other starts at lane 5, which
                    // a layout with few lanes does not have, so limiting the view is tried along
                    // with drawing it.
                    for (const TimelineView& view : {TimelineView{}, middle}) {
                        const TimelinePicture picture = PlaceTimeline(layout, w, h, view);
                        for (const TimelineBox* box :
                             {&picture.header, &picture.scale, &picture.loops, &picture.names,
                              &picture.plot, &picture.footer})
                            EXPECT_TRUE(box->Inside(picture.frame));
                        EXPECT_LE(static_cast<int>(picture.lanes.size()), picture.lanesShown);
                        for (const PlacedLane& lane : picture.lanes) {
                            EXPECT_TRUE(lane.row.Inside(picture.plot));
                            EXPECT_TRUE(lane.label.Inside(picture.names));
                        }
                        // Loop brackets are drawn in a strip of their own and everything else in
                        // the plot, so the area to test against depends on the kind of item.
                        for (const PlacedItem& item : picture.items)
                            ASSERT_TRUE(item.box.Inside(item.ref.kind == ItemLoop ? picture.loops
                                                                                  : picture.plot))
                                << item.ref.kind << " " << item.ref.index;
                        for (const PlacedItem& warning : picture.warnings)
                            EXPECT_TRUE(warning.box.Inside(picture.footer));
                        for (const ScaleTick& tick : picture.ticks) {
                            EXPECT_GE(tick.x, picture.plot.x);
                            EXPECT_LE(tick.x, picture.plot.x + picture.plot.w);
                        }
                        // The smallest sizes can leave no plot at all, and the limit on ticks
                        // means something only where there is width. Ticks at least minTickGap
                        // apart allow one more than the number of gaps; the second extra leaves a
                        // margin of one.
                        if (picture.plot.w > 0) {
                            EXPECT_LE(static_cast<int>(picture.ticks.size()),
                                      picture.plot.w / kTimelineMetrics.minTickGap + 2);
                        }
                    }
                }
            }
        }
    }
    // Nested loops of 256 runs multiply past any clock: the run time saturates and says so in
    // words; every pass is drawn up to its limit and says that too.
    const TimelineLayout deep = LayOutTimeline(RowsOf(FullStrings()[2]), 504);
    EXPECT_EQ(deep.runMs, kTimelineMaxMs);
    EXPECT_EQ(Utf8(PlaceTimeline(deep, 380, 153).runText), "Looped more than a year");
    // No two loops lie side by side in this string, so the depth equals the number of loops.
    EXPECT_EQ(deep.loopLevels, static_cast<int>(deep.loops.size()));
    const TimelineLayout passes = LayOutTimeline(RowsOf(FullStrings()[2]), 504, {0, true, -1});
    EXPECT_TRUE(passes.passesCut);
    EXPECT_EQ(passes.stepRow.size(), static_cast<size_t>(kMaxPassRows));
    // The number in the text is written out here, so a change of kMaxPassRows needs a change of
    // this string too.
    EXPECT_NE(Utf8(PlaceTimeline(passes, 380, 153).footerText).find("the first 20000 rows"),
              std::string::npos);
}

// Rows 0 and 1 take 33 ticks each, so the wheel step falls at tick 33 and the release of Ctrl at
// tick 66. The wheel mark should therefore sit at half the length of the bar, which is checked
// below to within two pixels.
TEST(TimelinePicture, ItemsAreFoundWhereTheyAreDrawnAndSelectionFindsItsItems)
{
    // Ctrl held over a wheel step, then a pause and a long wait.
    const TimelineLayout layout = Lay({0x70, 0x01, 0x20, 0x7E, 0x01, 0x20, 0xF0, 0x81, 0x01, 0x40});
    const TimelinePicture picture = PlaceTimeline(layout, 380, 153);
    // Four rows make three items, because the press and release of Ctrl share one bar.
    ASSERT_EQ(picture.items.size(), 3u);
    for (const PlacedItem& item : picture.items) {
        SCOPED_TRACE(item.ref.index);
        const TimelineBox& b = item.box;
        EXPECT_EQ(HitTimeline(picture, b.x + b.w / 2, b.y + b.h / 2), item.ref);
        EXPECT_EQ(BoxOfItem(picture, item.ref).x, b.x);
    }
    // Time runs from left to right at one scale; each lane is a row of its own.
    const TimelineBox bar = BoxOfItem(picture, {ItemSpan, 0});
    const TimelineBox wheel = BoxOfItem(picture, {ItemMark, 0});
    EXPECT_EQ(bar.x, picture.plot.x);
    EXPECT_NEAR(wheel.x + wheel.w / 2 - picture.plot.x, (bar.x + bar.w - picture.plot.x) / 2, 2);
    EXPECT_GE(wheel.y, bar.y + bar.h - 2) << "the wheel's lane is under the Ctrl lane";
    EXPECT_EQ(HitTimeline(picture, picture.plot.x + 2, 2), TimelineRef{})
        << "the header is no item";
    const TimelineBox name = picture.lanes[0].label;
    EXPECT_EQ(HitTimeline(picture, name.x + 4, name.y + name.h / 2), (TimelineRef{ItemLane, 0}));

    // One flag per row. Selecting just the release in row 2 still finds the whole bar, and with
    // both of its rows selected the bar is listed once.
    const std::vector<uint8_t> releaseOnly = {0, 0, 1, 0};
    EXPECT_EQ(ItemsOfRows(layout, releaseOnly), (std::vector<TimelineRef>{{ItemSpan, 0}}));
    const std::vector<uint8_t> all = {1, 1, 1, 1};
    EXPECT_EQ(ItemsOfRows(layout, all),
              (std::vector<TimelineRef>{{ItemSpan, 0}, {ItemMark, 0}, {ItemMark, 1}}));
    EXPECT_EQ(RowsOfItem(layout, {ItemSpan, 0}), (std::vector<int>{0, 2}));
    // The layout has a single span, so index 7 is out of range; the answer is an empty list.
    EXPECT_TRUE(RowsOfItem(layout, {ItemSpan, 7}).empty());
}

// The two formats treat the same time differently: a scale label is exact, so a tick can be told
// from its neighbour, while a duration is rounded to its last unit. 125,500 ms is 2m05.5s on the
// scale but 2m 06s as a duration, and 3,630,000 ms rounds up to 1h 01m.
TEST(TimelinePicture, ScaleAndDurationsRead)
{
    struct Case
    {
        int64_t ms;
        const char* scale;
        const char* duration;
    };
    const std::vector<Case> cases = {
        {0, "0", "0ms"},
        {50, "50ms", "50ms"},
        {1000, "1s", "1000ms"},
        {1500, "1.5s", "1.5sec"},
        {1999, "1.999s", "2.0sec"}, // the list's rounding, not a cut to 1.9
        {1050, "1.05s", "1.1sec"},
        {59'940, "59.94s", "59.9sec"},
        {90'000, "1m30s", "1m 30s"},
        {120'000, "2m", "2m 00s"},
        {125'500, "2m05.5s", "2m 06s"},
        {5'400'000, "1h30m", "1h 30m"},
        {3'630'000, "1h00m30s", "1h 01m"},
        {7'200'000, "2h", "2h 00m"},
        {273'600'000, "76h", "3d 04h"},
        {kTimelineMaxMs, nullptr, "more than a year"},
    };
    for (const Case& c : cases) {
        // A null scale marks a time whose scale label is not checked.
        if (c.scale) {
            EXPECT_EQ(Utf8(FormatScaleLabel(c.ms)), c.scale) << c.ms;
        }
        EXPECT_EQ(Utf8(FormatTimelineDuration(c.ms)), c.duration) << c.ms;
    }
    // A scale step that reads well and keeps the labels apart.
    const TimelineLayout layout = Lay({0x04, 0x01, 0xFF, 0x84}, 12); // 3084 ms
    const TimelinePicture picture = PlaceTimeline(layout, 380, 153);
    // The 3084 ms allow marks at 0, 1, 2 and 3 seconds. The total rounds to 3.1sec, and with no
    // loop there is no separate run time to show.
    EXPECT_EQ(picture.scaleStepMs, 1000);
    ASSERT_GE(picture.ticks.size(), 2u);
    EXPECT_GE(picture.ticks[1].x - picture.ticks[0].x, kTimelineMetrics.minTickGap);
    EXPECT_EQ(Utf8(picture.ticks[1].label), "1s");
    EXPECT_EQ(Utf8(picture.totalText), "Total 3.1sec");
    EXPECT_TRUE(picture.runText.empty());
}

// A scale label read back as milliseconds: "1h05m30.5s", "2m", "1.05s", "50ms", "0"; -1 when it
// does not read.
int64_t ReadScaleLabel(const std::string& label)
{
    if (label == "0")
        return 0;
    // Has to come before the loop, which would take the m of "50ms" for minutes and then find an s
    // without a number. Requiring more than two characters keeps an empty string away from stoll.
    if (label.size() > 2 && label.compare(label.size() - 2, 2, "ms") == 0)
        return std::stoll(label.substr(0, label.size() - 2));
    int64_t ms = 0;
    size_t p = 0;
    while (p < label.size()) {
        size_t q = p;
        while (q < label.size() &&
               (std::isdigit(static_cast<unsigned char>(label[q])) || label[q] == '.'))
            ++q;
        // Fails on a unit with no digits before it and on digits with no unit after them. Either
        // would otherwise stall the loop or read past the label.
        if (q == p || q == label.size())
            return -1;
        const std::string number = label.substr(p, q - p);
        const size_t dot = number.find('.');
        const int64_t whole = std::stoll(number.substr(0, dot));
        int64_t thousandths = 0;
        if (dot != std::string::npos) {
            std::string digits = number.substr(dot + 1);
            // Pads on the right because these are decimal places: "5" becomes 500 thousandths and
            // "05" becomes 50, so "1.05s" reads as 1050 ms.
            digits.resize(3, '0');
            thousandths = std::stoll(digits);
        }
        switch (label[q]) {
        case 'h':
            ms += whole * 3'600'000;
            break;
        case 'm':
            ms += whole * 60'000;
            break;
        case 's':
            ms += whole * 1000 + thousandths;
            break;
        default:
            return -1;
        }
        // Continues after the unit letter, so parts add up: "2m05.5s" gives 120,000 and then
        // 5,500.
        p = q + 1;
    }
    return ms;
}

// The labels of the scale never repeat: at every step the scale takes, at every size and from
// any start, each reads back as its tick's time and they increase.
TEST(TimelinePicture, ScaleLabelsAreDistinctAndIncreasingAtEveryScaleAndSize)
{
    // One row long enough for every step, and 124 rows of one tick each (the longest macro of
    // the shortest rows).
    std::vector<CmdRow> longRow(1);
    // Built by hand because no byte string within the list's capacity could carry this wait. It
    // makes 8,000,000,000 ms, more than 32 bits hold, so the sweep covers large times as well.
    longRow[0].opcode = 0x04;
    longRow[0].ticks = 8'000'000; // 8 s short of 93 days at 1 s ticks
    const TimelineLayout longest = LayOutTimeline(longRow, 1000);
    const TimelineLayout oneTicks = Lay(std::vector<uint8_t>(124, 0x05));
    std::vector<int64_t> seen;
    for (const TimelineLayout* layout : {&longest, &oneTicks}) {
        for (int width : {60, 200, 380, 900, 2400, 4000}) {
            for (const TimelineMetrics& metrics : {kTimelineMetrics, kLargeTimelineMetrics}) {
                // Grows the span by about 30 percent a step, 10, 14, 19, 25 and on, which passes
                // through small and huge scales in a few dozen steps.
                for (int64_t span = 10; span <= layout->totalMs; span = span * 13 / 10 + 1) {
                    // Apart from zero these starts mostly miss round times, so the first tick has
                    // to be found inside the view and not at its edge. The 124 short rows last
                    // only 1488 ms, so some starts lie past their end; the trace therefore prints
                    // the view the picture really used.
                    for (int64_t start : {int64_t{0}, int64_t{999}, int64_t{61'001},
                                          int64_t{3'599'500}, layout->totalMs / 3}) {
                        const TimelinePicture picture =
                            PlaceTimeline(*layout, width, 300, {start, span, 0}, metrics);
                        SCOPED_TRACE(testing::Message()
                                     << "width " << width << ", view " << picture.view.startMs
                                     << " + " << picture.view.spanMs);
                        seen.push_back(picture.scaleStepMs);
                        // Both start values lie below anything the first tick can have, so a tick
                        // at time 0 passes.
                        int64_t previous = -1;
                        int previousX = -1000;
                        for (const ScaleTick& tick : picture.ticks) {
                            const std::string label = Utf8(tick.label);
                            ASSERT_EQ(ReadScaleLabel(label), tick.ms) << label;
                            ASSERT_GT(tick.ms, previous) << label;
                            ASSERT_GT(tick.x, previousX) << label;
                            ASSERT_EQ(tick.ms % picture.scaleStepMs, 0) << label;
                            previous = tick.ms;
                            previousX = tick.x;
                        }
                    }
                }
            }
        }
    }
    // Proves the sweep reached each step of the table. A step added to the table fails here until
    // some width and span above makes the scale choose it.
    for (int64_t step : TimelineScaleSteps())
        EXPECT_NE(std::find(seen.begin(), seen.end(), step), seen.end()) << "step " << step;
}

// A factor above 1 zooms in and one below 1 zooms out, and the anchor is the pointer's place as a
// fraction of the plot's width. From start 3000 and span 1000, factor 0.5 at anchor 0.25 keeps
// 3250 ms in place: the span becomes 2000 and the start 3250 - 500 = 2750.
TEST(TimelineView, ZoomKeepsThePointersTimeAndPanStaysInside)
{
    // 100 rows of A tapped with a 10-tick wait: 100 * 2 rows, 12 ms ticks.
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 100; ++i)
        bytes.insert(bytes.end(), {0x04, 0x01, 0x09, 0x84});
    const TimelineLayout layout = Lay(bytes);
    ASSERT_EQ(layout.totalMs, 100 * (120 + 12));
    const TimelineView whole = FitTimeline(layout);
    EXPECT_EQ(whole, (TimelineView{0, layout.totalMs, 0}));
    EXPECT_EQ(ClampTimelineView({}, layout), whole) << "a view of no span is the whole macro";

    struct Case
    {
        const char* name;
        TimelineView from;
        double factor;
        double anchor;
    };
    const std::vector<Case> cases = {
        {"in at the left end", whole, 4, 0},
        {"in at the middle", whole, 4, 0.5},
        {"in near the right end", whole, 2.5, 0.9},
        {"out around a quarter", {3000, 1000, 0}, 0.5, 0.25},
        {"a small step in", {6000, 2000, 0}, 1.25, 0.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TimelinePicture before = PlaceTimeline(layout, 380, 153, c.from);
        // The same pixel is used before and after the zoom, as the pointer does not move; the plot
        // has the same place in both pictures because their size is the same.
        const int x = before.plot.x + static_cast<int>(c.anchor * before.plot.w);
        const int64_t at = TimelineMsAt(before, x);
        const TimelineView zoomed = ZoomTimeline(c.from, layout, c.factor, c.anchor);
        EXPECT_NEAR(static_cast<double>(zoomed.spanMs), c.from.spanMs / c.factor, 1.0);
        const TimelinePicture after = PlaceTimeline(layout, 380, 153, zoomed);
        // The time under the pointer is the same, to a pixel's worth of time.
        const double pixelMs = static_cast<double>(zoomed.spanMs) / after.plot.w;
        EXPECT_NEAR(static_cast<double>(TimelineMsAt(after, x)), static_cast<double>(at),
                    pixelMs + 1);
        // Items sit where their time says in the zoomed picture.
        for (const PlacedItem& item : after.items) {
            if (item.ref.kind != ItemMark && item.ref.kind != ItemSpan)
                continue;
            const int64_t t = item.ref.kind == ItemSpan
                                  ? layout.spans[static_cast<size_t>(item.ref.index)].startMs
                                  : layout.marks[static_cast<size_t>(item.ref.index)].atMs;
            // This flag hides the view of the same name outside the loop. Boxes are kept inside
            // the plot, so a bar that begins before the view or reaches the right edge may not
            // start at its own time; the position is compared only for the others.
            const bool whole = item.box.x + item.box.w < after.plot.x + after.plot.w;
            if (t >= zoomed.startMs && item.ref.kind == ItemSpan && whole) {
                EXPECT_EQ(item.box.x, TimelineX(after, t));
            }
        }
        // Zooming in has to leave fewer items than before. Zooming out may add some, and the
        // allowance of 400 is more than the 100 bars this layout has.
        EXPECT_LT(after.items.size(), before.items.size() + (c.factor < 1 ? 400u : 0u));
    }
    // Zooming stops at the narrowest span and at the whole macro; panning at either end.
    TimelineView v = whole;
    // Far more steps than needed: nine halvings take 13,200 ms below the 48 ms floor, and the rest
    // check that the view stays there. On the way back the span passes the whole macro, so the
    // start must return to 0 whatever the anchor.
    for (int i = 0; i < 40; ++i)
        v = ZoomTimeline(v, layout, 2, 0.5);
    EXPECT_EQ(v.spanMs, MinTimelineSpan(layout));
    EXPECT_EQ(MinTimelineSpan(layout), 48) << "four ticks";
    for (int i = 0; i < 40; ++i)
        v = ZoomTimeline(v, layout, 0.5, 0.3);
    EXPECT_EQ(v, whole);
    const TimelineView narrow{5000, 1000, 0};
    EXPECT_EQ(PanTimeline(narrow, layout, -100'000).startMs, 0);
    EXPECT_EQ(PanTimeline(narrow, layout, 100'000).startMs, layout.totalMs - 1000);
    EXPECT_EQ(PanTimeline(narrow, layout, 250).startMs, 5250);
    // Adding the largest delta to a start of 5000 would overflow, so the pan has to limit the
    // delta before or instead of a plain sum.
    EXPECT_EQ(PanTimeline(narrow, layout, std::numeric_limits<int64_t>::min()).startMs, 0);
    EXPECT_EQ(PanTimeline(narrow, layout, std::numeric_limits<int64_t>::max()).startMs,
              layout.totalMs - 1000);
}

// A recorded 37-key macro: every lane keeps a readable name, the lanes scroll, and each name is
// found where it is drawn.
TEST(TimelineView, ManyLanesKeepTheirNamesAndScroll)
{
    std::vector<uint8_t> bytes;
    // Opcodes 0x04 to 0x28 with their releases at 0x84 to 0xA8: 37 different keys, each tapped
    // once, so none share a lane.
    for (int k = 0; k < 37; ++k)
        bytes.insert(bytes.end(),
                     {static_cast<uint8_t>(0x04 + k), 0x01, 0x02, static_cast<uint8_t>(0x84 + k)});
    const TimelineLayout layout = Lay(bytes);
    ASSERT_EQ(layout.lanes.size(), 37u);
    struct Case
    {
        TimelineMetrics m;
        int w;
        int h;
    };
    for (const auto& [m, w, h] :
         {Case{kTimelineMetrics, 380, 153}, Case{kLargeTimelineMetrics, 900, 460}}) {
        TimelinePicture picture = PlaceTimeline(layout, w, h, {}, m);
        ASSERT_GT(picture.lanesShown, 3);
        EXPECT_EQ(picture.lanesShown, picture.plot.h / m.laneHeight);
        std::vector<int> named;
        TimelineView view;
        // The guard ends the loop if scrolling stops moving. More than three lanes are shown at a
        // time, so ten pages are enough for 37 lanes.
        for (int guard = 0; guard < 40 && named.size() < layout.lanes.size(); ++guard) {
            picture = PlaceTimeline(layout, w, h, view, m);
            for (const PlacedLane& lane : picture.lanes) {
                EXPECT_GE(lane.label.h, 12) << "a name a line high";
                EXPECT_EQ(lane.label.w, m.labelWidth);
                EXPECT_EQ(HitTimeline(picture, lane.label.x + 10, lane.label.y + lane.label.h / 2),
                          (TimelineRef{ItemLane, lane.lane}));
                // The last page is pulled back to end at the last lane, so it can repeat lanes
                // already seen; each is counted once.
                if (std::find(named.begin(), named.end(), lane.lane) == named.end())
                    named.push_back(lane.lane);
            }
            // Moves on by one page: the first count is how far to scroll, the second how many
            // lanes are visible, which sets the furthest first lane.
            view = ScrollTimelineLanes(view, layout, picture.lanesShown, picture.lanesShown);
        }
        EXPECT_EQ(named.size(), layout.lanes.size()) << "scrolling reaches every lane";
        EXPECT_EQ(ScrollTimelineLanes({}, layout, 1000, picture.lanesShown).firstLane,
                  37 - picture.lanesShown);
        EXPECT_EQ(ScrollTimelineLanes({0, 0, 5}, layout, -1000, picture.lanesShown).firstLane, 0);
    }
}

// The three presses last 10 ticks each and start at 0, 120 and 240 ms, the releases follow at 360,
// 372 and 384, and the click runs from 396 to 456. A press counts from its own millisecond and a
// release ends the hold at its own, so at 120 Shift is held and at 360 Escape no longer is.
TEST(TimelineLayout, TheCursorTellsTheTimeAndWhatIsHeld)
{
    // Ctrl, Shift and Esc pressed with waits, let go in reverse; then a click; 12 ms ticks.
    const TimelineLayout layout = Lay({0x70, 0x01, 0x09, 0x71, 0x01, 0x09, 0x29, 0x01, 0x09, 0xA9,
                                       0xF1, 0xF0, 0x78, 0x01, 0x04, 0xF8});
    struct Case
    {
        int64_t ms;
        int row;
        std::vector<std::string> held;
    };
    const std::vector<Case> cases = {
        {0, 0, {"Left-Ctrl"}},
        {119, 0, {"Left-Ctrl"}},
        {120, 1, {"Left-Ctrl", "Left-Shift"}},
        {250, 2, {"Left-Ctrl", "Left-Shift", "Escape"}},
        {360, 3, {"Left-Ctrl", "Left-Shift"}},
        {372, 4, {"Left-Ctrl"}},
        {384, 5, {}},
        {400, 6, {"L-Button"}},
        {456, 7, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(RowAt(layout, c.ms), c.row);
        std::vector<std::string> held;
        for (int lane : HeldAt(layout, c.ms))
            held.push_back(LaneName(layout, lane));
        // Both sides are sorted, so the test does not depend on the order in which held lanes are
        // reported.
        std::sort(held.begin(), held.end());
        std::vector<std::string> expected = c.held;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(held, expected);
    }
    EXPECT_EQ(RowAt(layout, -1), -1);
    EXPECT_EQ(RowAt(layout, layout.totalMs + 1), -1);

    // Over the plot the cursor says it in words; off the plot it says nothing.
    const TimelinePicture picture = PlaceTimeline(layout, 380, 153);
    const int x = TimelineX(picture, 250);
    const TimelineCursor cursor = CursorAt(layout, picture, x, picture.plot.y + 2);
    ASSERT_TRUE(cursor.inside);
    // Going from time to pixel and back loses up to the time a pixel covers, so two pixels' worth
    // is allowed.
    EXPECT_NEAR(static_cast<double>(cursor.ms), 250.0, 2.0 * layout.totalMs / picture.plot.w);
    // The text is built from the time the cursor reports, not from 250, because of that rounding.
    // Row index 2 is shown as row 3, as the words count from 1.
    const std::string ms = std::to_string(cursor.ms);
    EXPECT_EQ(cursor.text, std::u16string(ms.begin(), ms.end()) +
                               u"ms \u00b7 row 3 \u00b7 held: Left-Ctrl, Left-Shift, Escape");
    EXPECT_FALSE(CursorAt(layout, picture, 2, picture.plot.y + 2).inside) << "over the names";
    EXPECT_FALSE(CursorAt(layout, picture, x, picture.footer.y + 2).inside) << "over the footer";
    // 390 ms lies in the short gap between the release of Ctrl at 384 and the click at 396.
    const TimelineCursor late = CursorAt(layout, picture, TimelineX(picture, 390), picture.plot.y);
    EXPECT_NE(Utf8(late.text).find("nothing held"), std::string::npos);
}

// The row stored with a warning counts from 0 and the row in its words from 1, so row 0 goes with
// "(row 1)". The order of the warnings is checked too.
TEST(TimelineLayout, WarningsNameTheFaultAndItsRow)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<std::pair<int, std::string>> warnings; // row, words
    };
    const std::vector<Case> cases = {
        {"a clean tap", {0x04, 0x84}, {}},
        {"a modifier never let go",
         {0x71, 0x04, 0x84},
         {{0, "Left-Shift is never released (row 1)"}}},
        {"a press of a held key and a release of none",
         {0x04, 0x04, 0x84, 0x84},
         {{1, "A is pressed while already held (row 2)"},
          {3, "A is released while not held (row 4)"}}},
        {"a button too", {0xF9}, {{0, "R-Button is released while not held (row 1)"}}},
        {"a loop end alone", {0x04, 0x84, 0x82}, {{2, "A loop end closes no loop (row 3)"}}},
        {"a loop never closed",
         {0x02, 0x01, 0x04, 0x84},
         {{0, "A loop is never closed: it runs to the end (row 1)"}}},
        {"All Keys Up lets the keys go", {0x70, 0x04, 0x00}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TimelineLayout layout = Lay(c.bytes);
        ASSERT_EQ(layout.warnings.size(), c.warnings.size());
        for (size_t i = 0; i < c.warnings.size(); ++i) {
            EXPECT_EQ(layout.warnings[i].row, c.warnings[i].first);
            EXPECT_EQ(Utf8(layout.warnings[i].text), c.warnings[i].second);
            // A click on the warning selects its row.
            EXPECT_EQ(RowsOfItem(layout, {ItemWarning, static_cast<int>(i)}),
                      std::vector<int>{c.warnings[i].first});
        }
    }
    // In the footer each warning has its line and is found there; what does not fit is counted.
    const TimelineLayout many = Lay({0x70, 0x71, 0x72, 0x73, 0x04});
    // Five presses with no release give five warnings, one for each key, plain or modifier.
    ASSERT_EQ(many.warnings.size(), 5u);
    const TimelinePicture small = PlaceTimeline(many, 380, 153);
    // The small footer has room for one line, so the other four are counted: 1 + 4 = 5. The larger
    // one shows them all and needs no count.
    ASSERT_EQ(small.warnings.size(), 1u);
    EXPECT_EQ(Utf8(small.moreWarnings), "+ 4 more");
    const TimelinePicture large = PlaceTimeline(many, 900, 460, {}, kLargeTimelineMetrics);
    ASSERT_EQ(large.warnings.size(), 5u);
    EXPECT_TRUE(large.moreWarnings.empty());
    for (const PlacedItem& line : large.warnings)
        EXPECT_EQ(HitTimeline(large, line.box.x + 20, line.box.y + line.box.h / 2), line.ref);
}

// Worked out in ticks: the outer start runs once; the wheel, inner start and outer end twice; the
// press, release and inner end six times. That is 1 + 6 + 18 = 25 ticks, or 300 ms, and must equal
// the run time of the folded layout.
TEST(TimelineLayout, EveryPassDrawsEachRunOfTheLoops)
{
    // Three runs of a tap of A, inside two runs of a wheel step and the loop: 12 ms ticks.
    const std::vector<CmdRow> rows = RowsOf({0x02, 0x01, 0x7E, 0x02, 0x02, 0x04, 0x84, 0x82, 0x82});
    const TimelineLayout once = LayOutTimeline(rows, 12);
    const TimelineLayout passes = LayOutTimeline(rows, 12, {kRunLoop, true, -1});
    EXPECT_EQ(once.spans.size(), 1u);
    EXPECT_EQ(passes.spans.size(), 6u) << "two outer runs of three taps";
    EXPECT_EQ(passes.marks.size(), 2u) << "a wheel step in each outer run";
    EXPECT_EQ(passes.totalMs, once.runMs) << "every pass takes as long as the run";
    EXPECT_EQ(passes.loops.size(), 3u) << "the outer loop and the inner loop of each outer run";
    EXPECT_FALSE(passes.passesCut);
    for (size_t i = 1; i < passes.spans.size(); ++i)
        EXPECT_GT(passes.spans[i].startMs, passes.spans[i - 1].endMs - 1);
    // Each row still points to its first pass; selecting it lights every pass.
    EXPECT_EQ(passes.rowItem[3], (TimelineRef{ItemSpan, 0}));
    // One flag per row, not per pass: row 3 is the press of A, which stands for six bars here and
    // for one bar in the folded layout.
    std::vector<uint8_t> pressSelected(rows.size(), 0);
    pressSelected[3] = 1;
    EXPECT_EQ(ItemsOfRows(passes, pressSelected).size(), 6u);
    EXPECT_EQ(ItemsOfRows(once, pressSelected).size(), 1u);
    EXPECT_EQ(RunModeText(passes), u"Loop \u00b7 one pass " + FormatTimelineDuration(once.runMs));
    EXPECT_TRUE(passes.warnings.empty()) << "each run lets A go before the next";
    // A key pressed in a loop and never let go is pressed again in the next run.
    const TimelineLayout sticky =
        LayOutTimeline(RowsOf({0x02, 0x01, 0x04, 0x82}), 12, {0, true, -1});
    ASSERT_EQ(sticky.warnings.size(), 2u);
    EXPECT_EQ(Utf8(sticky.warnings[1].text), "A is pressed while already held (row 2)");
}

// Items that fall on the same pixels are each placed while there are few; with every pass of
// long loops (far more items than pixels) a lane draws each pixel once.
TEST(TimelinePicture, CrowdedPicturesPlaceEachPixelOnce)
{
    // Four quick taps, then a long wait: at the whole view the taps share their pixels.
    const TimelineLayout taps =
        Lay({0x04, 0x84, 0x04, 0x84, 0x04, 0x84, 0x04, 0x84, 0x05, 0x01, 0xFF, 0x01, 0xFF});
    // A tap is 12 ms long and the whole macro 6228 ms, so even 380 pixels would give a tap less
    // than one pixel. The taps still need a box each, or a selected row would have nothing to
    // light.
    const TimelinePicture few = PlaceTimeline(taps, 380, 153);
    EXPECT_EQ(few.items.size(), taps.spans.size() + taps.marks.size());
    for (const PlacedItem& item : few.items)
        EXPECT_GT(BoxOfItem(few, item.ref).w, 0) << "each tap can light when its row is selected";

    // Three nested loops of 256 runs come to over 16 million passes of the body, so the layout
    // stops at its row limit. With five rows in each inner pass, that still leaves thousands of
    // marks and bars in three lanes.
    const std::vector<CmdRow> rows = RowsOf({0x02, 0xFF, 0x02, 0xFF, 0x02, 0xFF, 0x7F, 0x05, 0xFB,
                                             0x03, 0xE9, 0x00, 0x04, 0x84, 0x82, 0x82, 0x82});
    const TimelineLayout passes = LayOutTimeline(rows, 12, {0, true, -1});
    ASSERT_TRUE(passes.passesCut);
    const TimelinePicture crowded = PlaceTimeline(passes, 380, 153);
    const size_t lanes = crowded.lanes.size();
    // At most one item for each pixel of a lane, with three rows more for the loops, which are
    // nested three deep and placed among the items too.
    EXPECT_LE(crowded.items.size(), (lanes + 3) * static_cast<size_t>(crowded.plot.w));
    EXPECT_LT(crowded.items.size(), passes.spans.size() + passes.marks.size());
    // Zoomed in, the items of the view are placed again one by one.
    const TimelineView zoomed = ZoomTimeline({}, passes, 400, 0.5);
    const TimelinePicture close = PlaceTimeline(passes, 380, 153, zoomed);
    int looked = 0;
    for (size_t i = 0; i < passes.marks.size(); ++i) {
        const TimelineMark& mark = passes.marks[i];
        // Marks in lanes scrolled out of the picture have no box, so they are not looked for;
        // marks exactly on the edge of the view are skipped below as well.
        const bool shown = std::any_of(close.lanes.begin(), close.lanes.end(),
                                       [&](const PlacedLane& l) { return l.lane == mark.lane; });
        if (shown && mark.atMs > zoomed.startMs && mark.atMs < zoomed.startMs + zoomed.spanMs) {
            EXPECT_GT(BoxOfItem(close, {ItemMark, static_cast<int>(i)}).w, 0) << i;
            ++looked;
        }
    }
    // Keeps the loop above from passing because it found nothing to check. The zoomed view covers
    // about 600 ms, some ten inner passes with two marks each.
    EXPECT_GT(looked, 10);
}

// The header gives the time of a full pass with its loops, and the footer adds the time with each
// row counted once. One pass is 12 + 3 * 420 = 1272 ms, shown as 1.3sec, against 432 ms; run mode
// 0 names no mode.
TEST(TimelineLayout, RunModeAndOnePassInTheHeader)
{
    const std::vector<CmdRow> rows = RowsOf({0x02, 0x02, 0x04, 0x01, 0x20, 0x84, 0x82}); // 3 runs
    struct Case
    {
        int runMode;
        std::u16string text;
    };
    // Once through: 12 + 33 * 12 + 12 + 12 ms; a pass runs the body three times.
    for (const Case& c : {Case{kRunFire, u"Fire \u00b7 one pass 1.3sec"},
                          Case{kRunLoop, u"Loop \u00b7 one pass 1.3sec"},
                          Case{kRunKeepFiring, u"Keep Firing \u00b7 one pass 1.3sec"},
                          Case{0, u"One pass 1.3sec"}}) {
        const TimelineLayout layout = LayOutTimeline(rows, 12, {c.runMode, false, -1});
        EXPECT_EQ(layout.runMs, 12 + 3 * (396 + 12 + 12));
        EXPECT_EQ(RunModeText(layout), c.text);
        EXPECT_EQ(PlaceTimeline(layout, 380, 153).footerText, c.text + u" (each row once 432ms)");
    }
}

// A string read from the mouse that does not fit its list is cut; the list tells where, and the
// picture marks the place and says so in words.
TEST(TimelineLayout, AStringShortenedToFitIsMarkedWhereItWasCut)
{
    // cutRow is the index the first dropped instruction would have had, or -1 when nothing was
    // dropped. In the case with capacity 3 it stays at 1 even though a later key still fits.
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int capacity;
        int cutRow;
    };
    std::vector<uint8_t> stored125(125, 0x04); // a macro's stored length may say 125
    const std::vector<Case> cases = {
        {"it fits", {0x04, 0x84}, 124, -1},
        {"one byte more than a macro holds", stored125, 124, 124},
        {"a motion without its operands at the end", {0x04, 0x84, 0x7F, 0x05}, 124, 2},
        {"a motion that does not fit, then a key that does", {0x04, 0x7F, 0x01, 0x02, 0x05}, 3, 1},
        {"nothing of it whole", {0x80, 0x01}, 124, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLVCmdList list;
        list.SetCapacity(c.capacity);
        ParseString(c.bytes, list);
        EXPECT_EQ(list.CutRow(), c.cutRow);
        const TimelineLayout layout = LayOutTimeline(list.Rows(), 12, {0, false, list.CutRow()});
        EXPECT_EQ(layout.cutRow, c.cutRow);
        const TimelinePicture picture = PlaceTimeline(layout, 380, 153);
        if (c.cutRow < 0) {
            EXPECT_EQ(picture.cutX, -1);
            EXPECT_TRUE(layout.warnings.empty());
            continue;
        }
        // The cut can lie after the last row: with 124 rows taken and a cut at 124, this reads the
        // total that closes rowStartMs. With no row taken at all, that entry must still exist.
        EXPECT_EQ(layout.cutMs, layout.rowStartMs[static_cast<size_t>(c.cutRow)]);
        // A cut at the very end falls one pixel past the plot, so it is pulled back to the last
        // column to stay visible.
        EXPECT_EQ(picture.cutX,
                  std::min(TimelineX(picture, layout.cutMs), picture.plot.x + picture.plot.w - 1));
        ASSERT_FALSE(layout.warnings.empty());
        // The cut is reported first, ahead of warnings for earlier rows: the 125-byte case also
        // presses A again while it is held.
        EXPECT_EQ(layout.warnings[0].kind, WarnCut);
        EXPECT_EQ(layout.warnings[0].row, c.cutRow - 1) << "the last row taken; none: -1";
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix and leaves the rest of the sentence free.
        EXPECT_EQ(Utf8(layout.warnings[0].text).rfind("Shortened to fit the list", 0), 0u);
        // When nothing was taken, the warning's row is -1 and a click on it has no row to select.
        EXPECT_EQ(RowsOfItem(layout, {ItemWarning, 0}).size(), c.cutRow > 0 ? 1u : 0u);
        list.Clear();
        EXPECT_EQ(list.CutRow(), -1) << "an emptied list holds no cut string";
    }
}

} // namespace
} // namespace vantor::test
