/*
 * Turns the rows of a macro or script into a picture in two stages, plus the lookups that go with
 * it. LayOutTimeline works in milliseconds and knows nothing of pixels: it times the rows, matches
 * loops, assigns lanes, pairs presses with releases and collects warnings. PlaceTimeline then
 * projects that layout through a view (start, span, first lane) into boxes, which HitTimeline,
 * BoxOfItem and CursorAt read back. Items are named by kind and index into the layout's lists, so
 * a reference or a picture fits just the layout it came from. Nothing is kept between calls.
 */
#include "macro/Timeline.h"

#include "macro/RowText.h"
#include "macro/StringPages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

namespace vantor {

namespace {

// Adds without overflow: the limit is compared with a before the sum is formed, so the result
// stops at kTimelineMaxMs. The second argument must not be negative.
int64_t SatAdd(int64_t a, int64_t b)
{
    return a >= kTimelineMaxMs - b ? kTimelineMaxMs : a + b;
}

// A zero or negative factor gives 0, which also keeps the division below from dividing by zero.
// The product is formed only after the division has shown that it stays within kTimelineMaxMs.
int64_t SatMul(int64_t a, int64_t b)
{
    if (a <= 0 || b <= 0)
        return 0;
    return a > kTimelineMaxMs / b ? kTimelineMaxMs : a * b;
}

// The lane a row is drawn in, kind -1 for the loop rows (they become brackets).
struct LaneSlot
{
    int kind;
    // The low seven bits of the opcode for keys and buttons, 0 for kinds that have a single lane.
    int code;
};

// Masking with 0x7F drops bit 7, so a press and a release whose opcodes differ in that bit alone
// land in the same lane: 0x04 and 0x84 both give code 4. This is what lets LayOutTimeline pair
// them through one held entry per lane. An opcode that matches no other case falls into the
// control lane, so it is still drawn.
LaneSlot LaneOf(int opcode)
{
    const int op = opcode & 0xFF;
    switch (InstructionLength(op).kind) {
    case KindKeyDown:
    case KindKeyUp:
        return {LaneKey, op & 0x7F};
    case KindButtonDown:
    case KindButtonUp:
        return {LaneButton, op & 0x7F};
    case KindWheelDown:
    case KindWheelUp:
        return {LaneWheel, 0};
    case KindMotion:
        return {LaneMotion, 0};
    case KindConsumer:
        return {LaneConsumer, 0};
    default:
        break;
    }
    if (op == OpLoopStart || op == OpLoopEnd)
        return {-1, 0};
    return {LaneControl, 0};
}

// The lane labels of the kinds without a code.
constexpr std::array<std::u16string_view, kLaneKinds> kLaneKindLabels = {
    u"", u"", u"Wheel", u"Move", u"Consumer", u"Control",
};

// A key's name without the quotes the list puts around it: "Left-Ctrl", "Keypad-1", "F13".
std::u16string LaneLabel(int kind, int code)
{
    // The kind is used as an index into kLaneKindLabels, so the -1 of the loop rows must not come
    // here. LayOutTimeline gives lanes only to kinds from 0 up.
    if (kind != LaneKey && kind != LaneButton)
        return std::u16string(kLaneKindLabels[static_cast<size_t>(kind)]);
    const std::u16string_view name = OpcodeName(code);
    if (name.size() == 3 && name.front() == u'\'' && name.back() == u'\'')
        return std::u16string(name.substr(1, 1)); // "'''" is the quote key itself
    // Quotes are removed wherever they stand, not just at the ends, so a name with several quoted
    // parts comes out clean too.
    std::u16string label;
    for (char16_t c : name)
        if (c != u'\'')
            label.push_back(c);
    return label;
}

// The short text of a mark: the consumer's name, the motion's offsets, the control's word.
std::u16string MarkLabel(const CmdRow& row, int kind)
{
    switch (kind) {
    case MarkWheelDown:
        return u"Down";
    case MarkWheelUp:
        return u"Up";
    case MarkMotion:
    case MarkConsumer: {
        // The row's text is expected to begin with the opcode's name; cutting it off leaves the
        // part that differs from row to row. Text that begins otherwise is shown whole.
        const std::u16string_view name = OpcodeName(row.opcode);
        if (row.text.compare(0, name.size(), name) == 0)
            return row.text.substr(name.size());
        return row.text;
    }
    case MarkAllKeysUp:
        return u"All Up";
    case MarkPause:
        return u"Pause";
    case MarkScriptStop:
        return u"Stop";
    case MarkPressAgain:
        return u"Again";
    case MarkLoneRelease:
        return u"Release";
    default:
        return u"End";
    }
}

int SingleMarkKind(int opcode)
{
    switch (opcode & 0xFF) {
    case OpWheelDown:
        return MarkWheelDown;
    case OpWheelUp:
        return MarkWheelUp;
    case OpConsumer:
        return MarkConsumer;
    case OpAllKeysUp:
        return MarkAllKeysUp;
    case OpPause:
        return MarkPause;
    case OpScriptStop:
        return MarkScriptStop;
    case OpLoopEnd:
        return MarkLoneLoopEnd;
    default:
        return MarkMotion;
    }
}

// The width is a minimum: 5 with width 2 gives "05", while 123 with width 2 stays "123".
void AppendNumber(std::u16string& text, int64_t value, int width = 0)
{
    std::string digits = std::to_string(value);
    while (static_cast<int>(digits.size()) < width)
        digits.insert(digits.begin(), '0');
    text.append(digits.begin(), digits.end());
}

// Loop starts matched with the loop end that closes them (the innermost open loop), -1 for a
// loop never closed; loop ends that close nothing are flagged.
struct LoopMatch
{
    // Indexed by row, like loneEnd; an entry that is not a loop start stays -1.
    std::vector<int> endOf;
    std::vector<uint8_t> loneEnd;
};

// Works as a stack of open loops. With starts in rows 0 and 1 and ends in rows 2, 3 and 4, row 2
// closes row 1, row 3 closes row 0, and row 4 finds the stack empty and is flagged. It follows
// that a loop never closed cannot lie inside a closed one, because the end would have gone to the
// inner loop first; Walk relies on this.
LoopMatch MatchLoops(std::span<const CmdRow> rows)
{
    const size_t n = rows.size();
    LoopMatch match{std::vector<int>(n, -1), std::vector<uint8_t>(n, 0)};
    std::vector<int> open;
    for (size_t i = 0; i < n; ++i) {
        const int op = rows[i].opcode & 0xFF;
        if (op == OpLoopStart) {
            open.push_back(static_cast<int>(i));
        } else if (op == OpLoopEnd) {
            if (open.empty()) {
                match.loneEnd[i] = 1;
                continue;
            }
            match.endOf[static_cast<size_t>(open.back())] = static_cast<int>(i);
            open.pop_back();
        }
    }
    return match;
}

// A row takes at least one tick, so 0 or negative ticks still move the time on and rows do not
// fall on the same instant.
int64_t RowMs(const CmdRow& row, int tickMs)
{
    return SatMul(std::max(row.ticks, 1), tickMs);
}

// Runs the rows as the mouse does, every loop body as often as its count says, and notes each
// row run with its time and each pass of a loop; stops after kMaxPassRows rows.
class CPassWalker
{
public:
    // The match and the layout are held by reference and must outlive the walker; Walk appends the
    // loops straight to the layout, while the steps stay here until the caller takes them.
    CPassWalker(std::span<const CmdRow> rows_, int tickMs_, const LoopMatch& match_,
                TimelineLayout& layout_)
        : rows(rows_), tickMs(tickMs_), match(match_), layout(layout_)
    {
    }
    // Runs the rows from..to-1 once and calls itself for each pass of a loop body, one depth
    // further in. An inner loop is therefore entered in layout.loops again for every pass of the
    // loop around it.
    void Walk(int from, int to, int depth)
    {
        for (int r = from; r < to && !full; ++r) {
            const CmdRow& row = rows[static_cast<size_t>(r)];
            const int64_t start = t;
            Emit(r);
            if ((row.opcode & 0xFF) != OpLoopStart)
                continue;
            const int end = match.endOf[static_cast<size_t>(r)];
            // The body takes in the loop end row, whose own time passes on every run. An open loop
            // reaches to the last row; that does not overrun the caller's range, since such a loop
            // lies only inside other open loops.
            const int bodyEnd = end < 0 ? static_cast<int>(rows.size()) : end + 1;
            // The count byte holds the repeats after the first run: 0 runs the body once, 3 runs
            // it four times, 255 runs it 256 times.
            const int runs = (row.operand[0] & 0xFF) + 1;
            // The index is kept rather than a reference, because the nested Walk calls append to
            // layout.loops and may move its elements. The end time is filled in after the last
            // pass.
            const size_t loop = layout.loops.size();
            layout.loops.push_back({r, end, runs, depth, start, start});
            layout.loopLevels = std::max(layout.loopLevels, depth + 1);
            for (int pass = 0; pass < runs && !full; ++pass)
                Walk(r + 1, bodyEnd, depth + 1);
            layout.loops[loop].endMs = t;
            // The loop's own ++r then steps to the row after the loop end, as the passes have
            // already run the body.
            r = bodyEnd - 1;
        }
    }
    std::vector<std::pair<int, int64_t>> steps; // row, start
    int64_t t = 0;
    bool full = false;

private:
    void Emit(int r)
    {
        // The flag is raised by the first row that no longer fits, so a run of exactly
        // kMaxPassRows rows does not count as cut. Once it is set, both loops in Walk stop and the
        // recursion unwinds.
        if (steps.size() >= static_cast<size_t>(kMaxPassRows)) {
            full = true;
            return;
        }
        steps.push_back({r, t});
        t = SatAdd(t, RowMs(rows[static_cast<size_t>(r)], tickMs));
    }
    std::span<const CmdRow> rows;
    int tickMs;
    const LoopMatch& match;
    TimelineLayout& layout;
};

// Widens byte by byte, so the text has to be plain ASCII.
std::u16string Words(std::string_view text)
{
    return std::u16string(text.begin(), text.end());
}

std::u16string RowNumber(int row)
{
    std::u16string text = u" (row ";
    AppendNumber(text, row + 1);
    return text + u")";
}

// The footer's words for the faults of the pairing, the loops and the read.
void CollectWarnings(TimelineLayout& layout, int rowCount)
{
    std::vector<TimelineWarning>& out = layout.warnings;
    const auto lane = [&layout](int l) { return layout.lanes[static_cast<size_t>(l)].label; };
    // Every pass may meet the same fault of a row again: it is named once.
    constexpr int kKinds = WarnCut + 1;
    // One flag per pair of kind and row, at kind * rowCount + row. The table's size rests on
    // WarnCut being the highest warning kind; a new kind placed after it would index past the end.
    std::vector<uint8_t> named(static_cast<size_t>(kKinds) * static_cast<size_t>(rowCount), 0);
    // The words are made only for the first time a fault is met: every pass of a long loop
    // meets them again.
    const auto first = [&named, rowCount](int kind, int row) {
        uint8_t& seen = named[static_cast<size_t>(kind) * static_cast<size_t>(rowCount) +
                              static_cast<size_t>(row)];
        const bool fresh = seen == 0;
        seen = 1;
        return fresh;
    };
    const auto add = [&out](int kind, int row, std::u16string text) {
        out.push_back({kind, row, std::move(text) + RowNumber(row)});
    };
    for (const TimelineSpan& span : layout.spans)
        if (span.end == SpanHeld && first(WarnNeverReleased, span.pressRow))
            add(WarnNeverReleased, span.pressRow, lane(span.lane) + u" is never released");
    for (const TimelineMark& mark : layout.marks) {
        if (mark.kind == MarkPressAgain && first(WarnPressAgain, mark.row))
            add(WarnPressAgain, mark.row, lane(mark.lane) + u" is pressed while already held");
        else if (mark.kind == MarkLoneRelease && first(WarnLoneRelease, mark.row))
            add(WarnLoneRelease, mark.row, lane(mark.lane) + u" is released while not held");
        else if (mark.kind == MarkLoneLoopEnd && first(WarnLoneLoopEnd, mark.row))
            add(WarnLoneLoopEnd, mark.row, Words("A loop end closes no loop"));
    }
    for (const TimelineLoop& loop : layout.loops)
        if (loop.endRow < 0 && first(WarnOpenLoop, loop.startRow))
            add(WarnOpenLoop, loop.startRow, Words("A loop is never closed: it runs to the end"));
    // The stable sort puts the faults in row order and keeps those of one row in the order found
    // above: spans, then marks, then loops. The notice of a shortened string is inserted after the
    // sort, so it comes first whatever its row.
    std::stable_sort(
        out.begin(), out.end(),
        [](const TimelineWarning& a, const TimelineWarning& b) { return a.row < b.row; });
    // Without rows there is no last row to name, and the clamp in the other branch would have an
    // upper bound of -1 below its lower bound of 0.
    if (layout.cutRow >= 0 && rowCount == 0) {
        out.insert(out.begin(),
                   {WarnCut, -1, Words("Shortened to fit the list: none of the string was taken")});
    } else if (layout.cutRow >= 0) {
        // cutRow is the first row missing, so the row named is the one before it; a cut at row 0
        // still names row 0.
        const int last = std::clamp(layout.cutRow - 1, 0, rowCount - 1);
        out.insert(out.begin(),
                   {WarnCut, last,
                    Words("Shortened to fit the list: the string goes on after this row") +
                        RowNumber(last)});
    }
}

} // namespace

TimelineLayout LayOutTimeline(std::span<const CmdRow> rows, int tickMs,
                              const TimelineOptions& options)
{
    TimelineLayout layout;
    // At least 1 ms a tick keeps the row times growing from row to row, whatever the caller
    // passes.
    layout.tickMs = std::max(tickMs, 1);
    layout.runMode = options.runMode;
    layout.everyPass = options.everyPass;
    const int n = static_cast<int>(rows.size());

    // Times once through: each row waits its ticks after its instruction.
    layout.rowStartMs.resize(static_cast<size_t>(n) + 1);
    int64_t t = 0;
    for (int i = 0; i < n; ++i) {
        layout.rowStartMs[static_cast<size_t>(i)] = t;
        t = SatAdd(t, RowMs(rows[static_cast<size_t>(i)], layout.tickMs));
    }
    layout.rowStartMs[static_cast<size_t>(n)] = t;
    layout.onceMs = t;
    layout.totalMs = t;
    layout.rowItem.assign(static_cast<size_t>(n), TimelineRef{});
    if (options.cutRow >= 0) {
        // A cut past the last row is drawn at the end of the timeline; the extra entry of
        // rowStartMs makes index n valid.
        layout.cutRow = std::min(options.cutRow, n);
        layout.cutMs = layout.rowStartMs[static_cast<size_t>(layout.cutRow)];
    }

    // The run: the body after a loop start, the end row included, runs as often as the count
    // says; a loop never closed runs to the end.
    const LoopMatch match = MatchLoops(rows);
    int64_t rowsRun = 0; // rows the mouse runs, every pass counted
    {
        // The top of the stack is the product of the runs of the loops open at this row. A start
        // row is counted before its factor is pushed and an end row before it is popped, the same
        // bounds as in Walk. A start with count 2, one key row and the end, one 12 ms tick each,
        // give 12 + 3 * 12 + 3 * 12 = 84 ms. Multiplying instead of walking keeps runMs and
        // rowsRun whole even where the drawn passes are cut short.
        std::vector<int64_t> factor = {1};
        int64_t run = 0;
        for (int i = 0; i < n; ++i) {
            const int64_t rowMs = layout.rowStartMs[static_cast<size_t>(i) + 1] -
                                  layout.rowStartMs[static_cast<size_t>(i)];
            run = SatAdd(run, SatMul(rowMs, factor.back()));
            rowsRun = SatAdd(rowsRun, factor.back());
            const int op = rows[static_cast<size_t>(i)].opcode & 0xFF;
            if (op == OpLoopStart)
                factor.push_back(
                    SatMul(factor.back(), (rows[static_cast<size_t>(i)].operand[0] & 0xFF) + 1));
            else if (op == OpLoopEnd && !match.loneEnd[static_cast<size_t>(i)] && factor.size() > 1)
                factor.pop_back();
        }
        layout.runMs = run;
    }

    // The rows as they are drawn: once each, or every pass one after the other.
    std::vector<std::pair<int, int64_t>> steps; // row, start
    if (options.everyPass) {
        CPassWalker walker(rows, layout.tickMs, match, layout);
        walker.steps.reserve(static_cast<size_t>(std::min<int64_t>(rowsRun, kMaxPassRows)));
        walker.Walk(0, n, 0);
        steps = std::move(walker.steps);
        // The total now covers the steps that are drawn; when the walk stopped early it is shorter
        // than runMs.
        layout.totalMs = walker.t;
        layout.passesCut = walker.full;
    } else {
        steps.reserve(static_cast<size_t>(n));
        // Serves only as the nesting depth. An end that is not flagged as lone has a matching
        // start before it, so the stack is not empty when it is popped.
        std::vector<int> open;
        for (int i = 0; i < n; ++i) {
            steps.push_back({i, layout.rowStartMs[static_cast<size_t>(i)]});
            const int op = rows[static_cast<size_t>(i)].opcode & 0xFF;
            if (op == OpLoopStart) {
                const int end = match.endOf[static_cast<size_t>(i)];
                const int depth = static_cast<int>(open.size());
                layout.loops.push_back(
                    {i, end, (rows[static_cast<size_t>(i)].operand[0] & 0xFF) + 1, depth,
                     layout.rowStartMs[static_cast<size_t>(i)],
                     end < 0 ? layout.totalMs : layout.rowStartMs[static_cast<size_t>(end) + 1]});
                layout.loopLevels = std::max(layout.loopLevels, depth + 1);
                open.push_back(i);
            } else if (op == OpLoopEnd && !match.loneEnd[static_cast<size_t>(i)]) {
                open.pop_back();
            }
        }
    }
    for (size_t l = 0; l < layout.loops.size(); ++l) {
        const TimelineLoop& loop = layout.loops[l];
        // The first loop entry that touches a row keeps it, so with every pass drawn the row
        // refers to the loop's first appearance.
        for (int row : {loop.startRow, loop.endRow})
            if (row >= 0 && layout.rowItem[static_cast<size_t>(row)].kind == ItemNone)
                layout.rowItem[static_cast<size_t>(row)] = {ItemLoop, static_cast<int>(l)};
    }

    // Lanes: by kind, and within a kind in the order of first use.
    constexpr int kNoRow = -1;
    // Codes come from LaneOf, where they are 0 or cut to seven bits, so 256 entries per kind are
    // enough. The scan goes over the rows, not the steps, so the lanes and their order are the
    // same whether passes are drawn or not.
    std::array<std::array<int, 256>, kLaneKinds> firstUse;
    for (auto& kind : firstUse)
        kind.fill(kNoRow);
    for (int i = 0; i < n; ++i) {
        const LaneSlot lane = LaneOf(rows[static_cast<size_t>(i)].opcode);
        const bool lone = match.loneEnd[static_cast<size_t>(i)] != 0;
        if (lane.kind < 0 && !lone)
            continue;
        // A loop end that closes nothing has no bracket to show it, so it gets a place in the
        // control lane.
        const LaneSlot key = lone ? LaneSlot{LaneControl, 0} : lane;
        int& first = firstUse[static_cast<size_t>(key.kind)][static_cast<size_t>(key.code)];
        if (first == kNoRow)
            first = i;
    }
    std::array<std::array<int, 256>, kLaneKinds> laneIndex;
    for (int kind = 0; kind < kLaneKinds; ++kind) {
        std::vector<std::pair<int, int>> used; // first row, code
        for (int code = 0; code < 256; ++code) {
            laneIndex[static_cast<size_t>(kind)][static_cast<size_t>(code)] = -1;
            const int first = firstUse[static_cast<size_t>(kind)][static_cast<size_t>(code)];
            if (first != kNoRow)
                used.push_back({first, code});
        }
        // Pairs sort by their first element, the row of first use, which gives the order within
        // the kind.
        std::sort(used.begin(), used.end());
        for (const auto& [first, code] : used) {
            laneIndex[static_cast<size_t>(kind)][static_cast<size_t>(code)] =
                static_cast<int>(layout.lanes.size());
            layout.lanes.push_back(
                {kind, kind == LaneKey || kind == LaneButton ? code : 0, LaneLabel(kind, code)});
        }
    }
    // Valid for kinds from 0 up; the -1 of a loop row would index outside the table.
    const auto laneOf = [&laneIndex](LaneSlot key) {
        return laneIndex[static_cast<size_t>(key.kind)][static_cast<size_t>(key.code)];
    };

    // Bars and marks. A press of something already down changes nothing and its first release
    // lets it go, as a keyboard report does; All Keys Up lets every key go, not the buttons.
    // What a row does is worked out once per row: every pass of a loop meets the row again.
    enum RowPart : int
    {
        PartNone,    // a loop row, already a bracket
        PartPress,   // opens a bar, or marks a press again
        PartRelease, // closes a bar, or marks a lone release
        PartSingle,  // a mark of its own
    };
    struct RowShape
    {
        int part = PartNone;
        int lane = -1;
        int markKind = 0; // the mark the row makes, when it makes one
        bool allKeysUp = false;
        std::u16string label;
    };
    std::vector<RowShape> shapes(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const CmdRow& row = rows[static_cast<size_t>(i)];
        const int op = row.opcode & 0xFF;
        const int kind = InstructionLength(op).kind;
        RowShape& shape = shapes[static_cast<size_t>(i)];
        if (match.loneEnd[static_cast<size_t>(i)]) {
            shape = {PartSingle, laneOf({LaneControl, 0}), MarkLoneLoopEnd, false, {}};
        } else if (const LaneSlot key = LaneOf(op); key.kind >= 0) {
            shape.lane = laneOf(key);
            if (kind == KindKeyDown || kind == KindButtonDown) {
                shape.part = PartPress;
                shape.markKind = MarkPressAgain;
            } else if (kind == KindKeyUp || kind == KindButtonUp) {
                shape.part = PartRelease;
                shape.markKind = MarkLoneRelease;
            } else {
                shape.part = PartSingle;
                shape.markKind = SingleMarkKind(op);
                shape.allKeysUp = op == OpAllKeysUp;
            }
        }
        if (shape.part != PartNone)
            shape.label = MarkLabel(row, shape.markKind);
    }
    // Holds the index into layout.spans of the bar still open in each lane, or -1. An index stays
    // right while spans are appended.
    std::vector<int> held(layout.lanes.size(), -1); // open span per lane
    int keysHeld = 0;                               // key lanes with an open span
    // The first item a row makes is the one it refers to; later passes leave it alone. ItemsOfRows
    // finds the items of the other passes by searching the lists.
    const auto show = [&layout](int row, TimelineRef item) {
        TimelineRef& shown = layout.rowItem[static_cast<size_t>(row)];
        if (shown.kind == ItemNone)
            shown = item;
    };
    const auto addMark = [&](const RowShape& shape, int row, int64_t at) {
        show(row, {ItemMark, static_cast<int>(layout.marks.size())});
        layout.marks.push_back({shape.lane, row, shape.markKind, at, shape.label});
    };
    // Needs a lane with an open span. A bar ended by All Keys Up records that row as its endRow
    // but gets no releaseRow, and the row is not tied to the bar: it refers to its own mark
    // instead.
    const auto closeSpan = [&](int lane, int row, int end, int64_t at) {
        const int index = held[static_cast<size_t>(lane)];
        TimelineSpan& span = layout.spans[static_cast<size_t>(index)];
        span.endRow = row;
        span.releaseRow = end == SpanReleased ? row : -1;
        span.end = end;
        span.endMs = at;
        if (end == SpanReleased)
            show(row, {ItemSpan, index});
        held[static_cast<size_t>(lane)] = -1;
        // Adds or takes off one for a key lane and nothing for a button lane. The count lets the
        // scan at All Keys Up stop as soon as no key is left down.
        keysHeld -= layout.lanes[static_cast<size_t>(lane)].kind == LaneKey;
    };
    // Every pass of a long loop adds its bars and marks again: room for all of them at once.
    size_t presses = 0;
    // An upper bound for the marks, since a step makes at most one; presses and releases are
    // counted because either may turn into a mark.
    size_t singles = 0;
    for (const auto& [i, at] : steps) {
        const int part = shapes[static_cast<size_t>(i)].part;
        presses += part == PartPress;
        singles += part != PartNone;
    }
    layout.spans.reserve(presses);
    layout.marks.reserve(singles);
    // Steps come in time order, so held describes what is down just before each one. A key pressed
    // at 0, pressed again at 12 and released at 24 makes one bar from 0 to 24 and an "Again" mark
    // at 12; another release at 36 finds nothing held and becomes a "Release" mark.
    for (const auto& [i, at] : steps) {
        const RowShape& shape = shapes[static_cast<size_t>(i)];
        const int lane = shape.lane;
        switch (shape.part) {
        case PartPress:
            if (held[static_cast<size_t>(lane)] >= 0) {
                addMark(shape, i, at);
                break;
            }
            held[static_cast<size_t>(lane)] = static_cast<int>(layout.spans.size());
            keysHeld += layout.lanes[static_cast<size_t>(lane)].kind == LaneKey;
            show(i, {ItemSpan, static_cast<int>(layout.spans.size())});
            // The bar starts out as held to the end of the timeline. closeSpan overwrites this, so
            // a bar with no release keeps SpanHeld and reaches totalMs without a further pass.
            layout.spans.push_back({lane, i, -1, -1, SpanHeld, at, layout.totalMs});
            break;
        case PartRelease:
            if (held[static_cast<size_t>(lane)] >= 0)
                closeSpan(lane, i, SpanReleased, at);
            else
                addMark(shape, i, at);
            break;
        case PartSingle:
            if (shape.allKeysUp)
                for (size_t l = 0; l < layout.lanes.size() && keysHeld > 0; ++l)
                    if (layout.lanes[l].kind == LaneKey && held[l] >= 0)
                        closeSpan(static_cast<int>(l), i, SpanAllKeysUp, at);
            addMark(shape, i, at);
            break;
        default:
            break;
        }
    }
    // Two parallel lists, with the start times in ascending order, which the binary search in
    // RowAt needs.
    layout.stepRow.reserve(steps.size());
    layout.stepStartMs.reserve(steps.size());
    for (const auto& [row, at] : steps) {
        layout.stepRow.push_back(row);
        layout.stepStartMs.push_back(at);
    }
    CollectWarnings(layout, n);
    return layout;
}

// Gives the rows behind an item, the press or start row first. An index past its list, or a kind
// without rows such as a lane, gives an empty list. A bar ended by All Keys Up yields its press
// row alone.
std::vector<int> RowsOfItem(const TimelineLayout& layout, TimelineRef item)
{
    std::vector<int> rows;
    if (item.index < 0)
        return rows;
    const auto index = static_cast<size_t>(item.index);
    if (item.kind == ItemSpan && index < layout.spans.size()) {
        const TimelineSpan& span = layout.spans[index];
        rows.push_back(span.pressRow);
        if (span.releaseRow >= 0)
            rows.push_back(span.releaseRow);
    } else if (item.kind == ItemMark && index < layout.marks.size()) {
        rows.push_back(layout.marks[index].row);
    } else if (item.kind == ItemLoop && index < layout.loops.size()) {
        rows.push_back(layout.loops[index].startRow);
        if (layout.loops[index].endRow >= 0)
            rows.push_back(layout.loops[index].endRow);
    } else if (item.kind == ItemWarning && index < layout.warnings.size()) {
        const int row = layout.warnings[index].row;
        // The notice of a shortened string without rows carries row -1 and so selects nothing.
        if (row >= 0 && row < static_cast<int>(layout.rowItem.size()))
            rows.push_back(row);
    }
    return rows;
}

// The counterpart of RowsOfItem: the items to highlight for the selected rows, without duplicates
// and in row order for a layout of single passes. If the selection and the layout differ in
// length, the rows beyond the shorter one are ignored.
std::vector<TimelineRef> ItemsOfRows(const TimelineLayout& layout,
                                     std::span<const uint8_t> selected)
{
    std::vector<TimelineRef> items;
    const size_t n = std::min(selected.size(), layout.rowItem.size());
    for (size_t row = 0; row < n; ++row) {
        const TimelineRef item = layout.rowItem[row];
        if (selected[row] && item.kind != ItemNone &&
            std::find(items.begin(), items.end(), item) == items.end())
            items.push_back(item);
    }
    if (!layout.everyPass)
        return items;
    // Every pass draws a row more than once: each of its items stands out.
    const auto on = [&](int row) {
        return row >= 0 && static_cast<size_t>(row) < n && selected[static_cast<size_t>(row)];
    };
    const auto add = [&items](TimelineRef item) {
        if (std::find(items.begin(), items.end(), item) == items.end())
            items.push_back(item);
    };
    for (size_t i = 0; i < layout.spans.size(); ++i)
        if (on(layout.spans[i].pressRow) || on(layout.spans[i].releaseRow))
            add({ItemSpan, static_cast<int>(i)});
    for (size_t i = 0; i < layout.marks.size(); ++i)
        if (on(layout.marks[i].row))
            add({ItemMark, static_cast<int>(i)});
    for (size_t i = 0; i < layout.loops.size(); ++i)
        if (on(layout.loops[i].startRow) || on(layout.loops[i].endRow))
            add({ItemLoop, static_cast<int>(i)});
    return items;
}

// Shows two units, the smaller one rounded: 90,000 ms gives "1m 30s". When rounding fills the
// larger unit, the branch falls through to the next one: 3,599,600 ms rounds to 3600 seconds, so
// it comes out as "1h 00m" and not "60m 00s".
std::u16string FormatTimelineDuration(int64_t ms)
{
    if (ms < 60'000)
        return FormatDelay(static_cast<uint32_t>(std::max<int64_t>(ms, 0)));
    constexpr int64_t kMinute = 60'000;
    constexpr int64_t kHour = 60 * kMinute;
    constexpr int64_t kDay = 24 * kHour;
    std::u16string text;
    const auto two = [&text](int64_t whole, int64_t part, std::u16string_view big,
                             std::u16string_view small) {
        AppendNumber(text, whole);
        text += big;
        text += u" ";
        AppendNumber(text, part, 2);
        text += small;
        return text;
    };
    if (ms < kHour) {
        const int64_t seconds = (ms + 500) / 1000;
        if (seconds < 3600)
            return two(seconds / 60, seconds % 60, u"m", u"s");
    }
    if (ms < kDay) {
        const int64_t minutes = (ms + kMinute / 2) / kMinute;
        if (minutes < 24 * 60)
            return two(minutes / 60, minutes % 60, u"h", u"m");
    }
    if (ms < 365 * kDay) {
        const int64_t hours = (ms + kHour / 2) / kHour;
        return two(hours / 24, hours % 24, u"d", u"h");
    }
    return u"more than a year";
}

// Exact where FormatTimelineDuration rounds, as a tick label must name its own time. Units that
// are zero at the end are left out: 1500 gives "1.5s", 90,000 gives "1m30s" and 3,600,000 gives
// "1h".
std::u16string FormatScaleLabel(int64_t ms)
{
    if (ms <= 0)
        return u"0";
    std::u16string text;
    if (ms < 1000) {
        AppendNumber(text, ms);
        return text + u"ms";
    }
    const int64_t hours = ms / 3'600'000;
    const int64_t minutes = ms / 60'000 % 60;
    const int64_t seconds = ms / 1000 % 60;
    const int64_t thousandths = ms % 1000;
    const bool secondsShown = seconds != 0 || thousandths != 0;
    if (hours > 0) {
        AppendNumber(text, hours);
        text += u"h";
    }
    // Once hours are shown, zero minutes are kept if seconds follow, so 3,605,000 ms reads
    // "1h00m05s".
    if (hours > 0 && (minutes != 0 || secondsShown)) {
        AppendNumber(text, minutes, 2);
        text += u"m";
    } else if (hours == 0 && minutes > 0) {
        AppendNumber(text, minutes);
        text += u"m";
    }
    if (!secondsShown)
        return text;
    AppendNumber(text, seconds, ms >= 60'000 ? 2 : 0);
    if (thousandths != 0) {
        std::u16string digits;
        AppendNumber(digits, thousandths, 3);
        // Ends before the text is empty, because the thousandths are not zero here and one digit
        // must differ from '0'.
        while (digits.back() == u'0')
            digits.pop_back();
        text += u".";
        text += digits;
    }
    return text + u"s";
}

std::u16string RunModeText(const TimelineLayout& layout)
{
    std::u16string text;
    switch (layout.runMode) {
    case kRunFire:
        text = u"Fire \u00b7 ";
        break;
    case kRunLoop:
        text = u"Loop \u00b7 ";
        break;
    case kRunKeepFiring:
        text = u"Keep Firing \u00b7 ";
        break;
    default:
        break;
    }
    // The phrase begins with a capital when no mode stands before it, as for a header whose run
    // mode is none of the three.
    text += text.empty() ? u"One pass " : u"one pass ";
    return text + FormatTimelineDuration(layout.runMs);
}

// A bar covers its start but not its end, so at the instant of release the key counts as up. A bar
// never released ends at totalMs itself and is still down there. The lane indices come back
// sorted, which is the order the lanes are drawn in.
std::vector<int> HeldAt(const TimelineLayout& layout, int64_t ms)
{
    std::vector<int> lanes;
    for (const TimelineSpan& span : layout.spans) {
        const bool down = span.startMs <= ms &&
                          (ms < span.endMs || (span.end == SpanHeld && ms <= layout.totalMs));
        if (down && std::find(lanes.begin(), lanes.end(), span.lane) == lanes.end())
            lanes.push_back(span.lane);
    }
    std::sort(lanes.begin(), lanes.end());
    return lanes;
}

int RowAt(const TimelineLayout& layout, int64_t ms)
{
    const std::vector<int64_t>& starts = layout.stepStartMs;
    if (starts.empty() || ms < 0 || ms > layout.totalMs)
        return -1;
    // The last row that started at or before `ms`.
    const auto it = std::upper_bound(starts.begin(), starts.end(), ms);
    if (it == starts.begin())
        return -1;
    return layout.stepRow[static_cast<size_t>(it - starts.begin() - 1)];
}

namespace {

// Steps of the time scale: whole milliseconds, seconds, minutes and hours that read well.
constexpr std::array<int64_t, 27> kScaleSteps = {
    1,         2,         5,          10,         20,         50,         100,
    200,       500,       1'000,      2'000,      5'000,      10'000,     15'000,
    30'000,    60'000,    120'000,    300'000,    600'000,    900'000,    1'800'000,
    3'600'000, 7'200'000, 10'800'000, 21'600'000, 43'200'000, 86'400'000,
};

// Returns 0 when there is nothing to scale, and PlaceTimeline then draws no ticks. For 1000 ms
// over 600 pixels with a gap of 60, ten labels fit; 50 ms would need 20, so the step is 100 ms.
int64_t ScaleStep(int64_t spanMs, int plotWidth, int minGap)
{
    if (spanMs <= 0 || plotWidth <= 0)
        return 0;
    // The most labels the width holds, then the smallest step that needs no more.
    const int64_t most = std::max<int64_t>(plotWidth / std::max(minGap, 1), 1);
    for (int64_t step : kScaleSteps)
        if (spanMs / step <= most)
            return step;
    // Beyond a day the step doubles until the labels fit; the limit on step keeps the doubling
    // from overflowing.
    int64_t step = kScaleSteps.back();
    while (spanMs / step > most && step < kTimelineMaxMs / 2)
        step *= 2;
    return step;
}

// The size is cut first, so the range for the position cannot turn negative. A box that sticks out
// over an edge is moved inwards, not trimmed: a narrow bar at the right edge keeps its width.
TimelineBox Clamp(TimelineBox box, const TimelineBox& outer)
{
    box.w = std::clamp(box.w, 0, outer.w);
    box.h = std::clamp(box.h, 0, outer.h);
    box.x = std::clamp(box.x, outer.x, outer.x + outer.w - box.w);
    box.y = std::clamp(box.y, outer.y, outer.y + outer.h - box.h);
    return box;
}

// At least 1 ms, so that an empty layout still gives a span that can be divided by.
int64_t WholeSpan(const TimelineLayout& layout)
{
    return std::max<int64_t>(layout.totalMs, 1);
}

// The legend's lines, in the order they are listed.
constexpr std::array<std::string_view, kLegendSymbols> kLegendTexts = {
    "Key or button held", "Never released",     "All Keys Up",        "Pause",
    "Script Stop",        "Loop end, no start", "Wheel down, up",     "Move",
    "Consumer key",       "Pressed while held", "Released, not held", "String shortened here",
    "Loop and its runs",
};

} // namespace

std::span<const int64_t> TimelineScaleSteps()
{
    return kScaleSteps;
}

TimelineView FitTimeline(const TimelineLayout& layout)
{
    return {0, WholeSpan(layout), 0};
}

int64_t MinTimelineSpan(const TimelineLayout& layout)
{
    return std::clamp<int64_t>(4 * int64_t{layout.tickMs}, 10, WholeSpan(layout));
}

// The span is settled before the start, because the latest start allowed depends on it. A span of
// 0 or less stands for the whole timeline.
TimelineView ClampTimelineView(TimelineView view, const TimelineLayout& layout)
{
    const int64_t whole = WholeSpan(layout);
    view.spanMs =
        view.spanMs <= 0 ? whole : std::clamp(view.spanMs, MinTimelineSpan(layout), whole);
    view.startMs = std::clamp<int64_t>(view.startMs, 0, whole - view.spanMs);
    view.firstLane =
        std::clamp(view.firstLane, 0, std::max(static_cast<int>(layout.lanes.size()) - 1, 0));
    return view;
}

// A factor above 1 zooms in. The anchor is a share of the view's width, and the time under it
// stays in place: a view of 0 to 1000 ms with factor 2 and anchor 0.5 becomes 250 to 750 ms.
TimelineView ZoomTimeline(TimelineView view, const TimelineLayout& layout, double factor,
                          double anchor)
{
    view = ClampTimelineView(view, layout);
    // Written as a negation so that a NaN factor is turned away as well as zero and negative ones.
    if (!(factor > 0))
        return view;
    anchor = std::clamp(anchor, 0.0, 1.0);
    const double at = static_cast<double>(view.startMs) + anchor * static_cast<double>(view.spanMs);
    const double span = std::clamp(static_cast<double>(view.spanMs) / factor,
                                   static_cast<double>(MinTimelineSpan(layout)),
                                   static_cast<double>(WholeSpan(layout)));
    view.spanMs = static_cast<int64_t>(span + 0.5);
    view.startMs = static_cast<int64_t>(at - anchor * span + 0.5);
    return ClampTimelineView(view, layout);
}

TimelineView PanTimeline(TimelineView view, const TimelineLayout& layout, int64_t deltaMs)
{
    view = ClampTimelineView(view, layout);
    // The delta is bounded before it is added; the last start allowed is applied by
    // ClampTimelineView afterwards, which leaves the span as it is.
    view.startMs =
        std::max<int64_t>(view.startMs + std::clamp(deltaMs, -kTimelineMaxMs, kTimelineMaxMs), 0);
    return ClampTimelineView(view, layout);
}

TimelineView ScrollTimelineLanes(TimelineView view, const TimelineLayout& layout, int delta,
                                 int shown)
{
    // Scrolling stops when the last lane reaches the bottom: with 10 lanes and 4 shown, the first
    // lane goes no further than 6.
    const int most = std::max(static_cast<int>(layout.lanes.size()) - std::max(shown, 1), 0);
    view.firstLane = std::clamp(view.firstLane + delta, 0, most);
    return view;
}

// Relies on picture.plot and picture.view being final. With a plot 400 pixels wide from x 100 and
// a view of 0 to 1000 ms, 250 ms falls on x 200.
int TimelineX(const TimelinePicture& picture, int64_t ms)
{
    const TimelineBox& plot = picture.plot;
    if (picture.view.spanMs <= 0 || plot.w <= 0)
        return plot.x;
    const double share =
        static_cast<double>(ms - picture.view.startMs) / static_cast<double>(picture.view.spanMs);
    // Times far outside the view are held within one plot width on either side, so the conversion
    // to int stays in range. The result may therefore lie outside the plot.
    const double x = plot.x + std::clamp(share, -1.0, 2.0) * plot.w;
    return static_cast<int>(std::floor(x + 0.5));
}

// The reverse of TimelineX, except that points left or right of the plot give the ends of the
// view.
int64_t TimelineMsAt(const TimelinePicture& picture, int x)
{
    const TimelineBox& plot = picture.plot;
    if (plot.w <= 0)
        return picture.view.startMs;
    const double share = std::clamp(static_cast<double>(x - plot.x) / plot.w, 0.0, 1.0);
    return picture.view.startMs +
           static_cast<int64_t>(share * static_cast<double>(picture.view.spanMs) + 0.5);
}

TimelinePicture PlaceTimeline(const TimelineLayout& layout, int width, int height,
                              TimelineView view, const TimelineMetrics& m, bool legend)
{
    TimelinePicture picture;
    width = std::max(width, 0);
    height = std::max(height, 0);
    picture.frame = {0, 0, width, height};
    const TimelineBox& frame = picture.frame;
    picture.view = ClampTimelineView(view, layout);

    // Bands from the top and the footer from the bottom, each cut to what the height leaves.
    const int headerH = std::min(m.headerHeight, height);
    // The footer has the lines it needs: the durations and each warning, as many as it holds.
    const int footerLines = std::min(m.footerLines, 1 + static_cast<int>(layout.warnings.size()));
    const int footerH = std::clamp(footerLines * m.footerLineHeight, 0, height - headerH);
    picture.header = {0, 0, width, headerH};
    picture.footer = {0, height - footerH, width, footerH};
    const int namesW = std::min(m.labelWidth, width);
    const int plotX = namesW;
    const int plotW = std::max(width - namesW - 2, 0);
    int y = headerH;
    const int bottom = std::max(picture.footer.y - 2, y);
    const int scaleH = std::min(m.scaleHeight, bottom - y);
    picture.scale = {plotX, y, plotW, scaleH};
    y += scaleH;
    const int levels = std::min(layout.loopLevels, m.maxLoopLevelsShown);
    const int loopsH = std::min(levels * m.loopLevelHeight, bottom - y);
    picture.loops = {plotX, y, plotW, loopsH};
    y += loopsH;
    picture.names = {0, y, namesW, bottom - y};
    picture.plot = {plotX, y, plotW, bottom - y};
    const TimelineBox& plot = picture.plot;

    // The lanes that fit, from the first one shown.
    const int laneCount = static_cast<int>(layout.lanes.size());
    // Whole lanes only; a lane that would be cut off at the bottom is not placed.
    picture.lanesShown = m.laneHeight > 0 ? plot.h / m.laneHeight : 0;
    // Clamped again now that the number of visible lanes is known, so the last page is full.
    // Callers should go on with picture.view, which may differ from the view they passed.
    picture.view.firstLane =
        std::clamp(picture.view.firstLane, 0, std::max(laneCount - picture.lanesShown, 0));
    const int first = picture.view.firstLane;
    const int last = std::min(laneCount, first + picture.lanesShown);
    // Maps a lane of the layout to its entry in picture.lanes, -1 when it is scrolled out.
    std::vector<int> rowOfLane(static_cast<size_t>(laneCount), -1);
    for (int l = first; l < last; ++l) {
        const int ly = plot.y + (l - first) * m.laneHeight;
        rowOfLane[static_cast<size_t>(l)] = static_cast<int>(picture.lanes.size());
        picture.lanes.push_back({l,
                                 {picture.names.x, ly, picture.names.w, m.laneHeight},
                                 {plot.x, ly, plot.w, m.laneHeight}});
    }
    const int64_t viewStart = picture.view.startMs;
    const int64_t viewEnd = viewStart + picture.view.spanMs;
    const auto x = [&picture](int64_t ms) { return TimelineX(picture, ms); };
    // The pointer leads into picture.lanes, so no lane may be added while it is in use.
    const auto laneRow = [&](int lane) -> const TimelineBox* {
        const int r = lane >= 0 && lane < laneCount ? rowOfLane[static_cast<size_t>(lane)] : -1;
        return r < 0 ? nullptr : &picture.lanes[static_cast<size_t>(r)].row;
    };
    const auto inView = [viewStart, viewEnd](int64_t from, int64_t to) {
        return to >= viewStart && from <= viewEnd;
    };

    // With far more items than pixels (every pass of long loops), items of a lane or a loop
    // level that fall on the same pixels are placed once: the others would draw the same picture
    // over the first. Below that every item is placed, so each selected row lights its own.
    const bool crowded = layout.spans.size() + layout.marks.size() + layout.loops.size() >
                         4 * size_t{plot.w > 0 ? static_cast<size_t>(plot.w) : 0u};
    const auto same = [crowded](const TimelineBox& a, const TimelineBox& b) {
        return crowded && a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
    };
    std::vector<TimelineBox> lastSpan(static_cast<size_t>(laneCount), TimelineBox{-1, -1, 0, 0});
    std::vector<std::pair<int, int>> lastMark(static_cast<size_t>(laneCount), {-1, -1});
    if (plot.w > 0 && plot.h > 0) {
        for (size_t i = 0; i < layout.spans.size(); ++i) {
            const TimelineSpan& span = layout.spans[i];
            const TimelineBox* row = laneRow(span.lane);
            if (!row || !inView(span.startMs, span.endMs))
                continue;
            const int x0 = x(std::max(span.startMs, viewStart));
            const int x1 = x(std::min(span.endMs, viewEnd));
            const int inset = row->h > 6 ? 2 : 0;
            // A press too short for a pixel still gets minBarWidth, so it can be seen and clicked.
            const TimelineBox box = Clamp(
                {x0, row->y + inset, std::max(x1 - x0, m.minBarWidth), row->h - 2 * inset}, plot);
            TimelineBox& last = lastSpan[static_cast<size_t>(span.lane)];
            // Only a plainly released bar is dropped as a repeat; one that is never released or is
            // ended by All Keys Up is placed even on the same pixels.
            if (same(box, last) && span.end == SpanReleased)
                continue;
            last = box;
            picture.items.push_back({{ItemSpan, static_cast<int>(i)}, box});
        }
    }
    const TimelineBox& band = picture.loops;
    std::vector<TimelineBox> lastLoop(static_cast<size_t>(std::max(levels, 1)),
                                      TimelineBox{-1, -1, 0, 0});
    if (band.w > 0 && band.h > 0 && levels > 0) {
        for (size_t i = 0; i < layout.loops.size(); ++i) {
            const TimelineLoop& loop = layout.loops[i];
            if (!inView(loop.startMs, loop.endMs))
                continue;
            // Loops nested deeper than the levels shown share the lowest line.
            const int level = std::min(loop.depth, levels - 1);
            const int x0 = x(std::max(loop.startMs, viewStart));
            const int x1 = x(std::min(loop.endMs, viewEnd));
            const TimelineBox box =
                Clamp({x0, band.y + level * m.loopLevelHeight, std::max(x1 - x0, m.minBarWidth),
                       std::max(m.loopLevelHeight - 1, 1)},
                      band);
            TimelineBox& last = lastLoop[static_cast<size_t>(level)];
            if (same(box, last))
                continue;
            last = box;
            picture.items.push_back({{ItemLoop, static_cast<int>(i)}, box});
        }
    }
    // The marks come after the bars and loops because HitTimeline searches from the back: a mark
    // lying on a bar is found first.
    if (plot.w > 0 && plot.h > 0) {
        for (size_t i = 0; i < layout.marks.size(); ++i) {
            const TimelineMark& mark = layout.marks[i];
            const TimelineBox* row = laneRow(mark.lane);
            if (!row || !inView(mark.atMs, mark.atMs))
                continue;
            const TimelineBox box = Clamp(
                {x(mark.atMs) - m.markWidth / 2, row->y + 1, m.markWidth, std::max(row->h - 2, 1)},
                plot);
            std::pair<int, int>& last = lastMark[static_cast<size_t>(mark.lane)];
            // The kind is compared too, so two different marks on one pixel are both placed.
            if (crowded && last == std::pair{box.x, mark.kind})
                continue;
            last = {box.x, mark.kind};
            picture.items.push_back({{ItemMark, static_cast<int>(i)}, box});
        }
    }
    // A cut at the very end of the view maps to one pixel past the plot, hence the clamp to its
    // last column.
    if (layout.cutRow >= 0 && inView(layout.cutMs, layout.cutMs) && plot.w > 0)
        picture.cutX = std::clamp(x(layout.cutMs), plot.x, plot.x + plot.w - 1);

    picture.scaleStepMs = ScaleStep(picture.view.spanMs, plot.w, m.minTickGap);
    if (picture.scaleStepMs > 0) {
        const int64_t step = picture.scaleStepMs;
        // Starts at the first multiple of the step not before the view: a view from 130 ms with a
        // step of 50 begins at 150. Ticks thus stay on round times while the view is panned.
        for (int64_t ms = (viewStart + step - 1) / step * step; ms <= viewEnd; ms += step)
            picture.ticks.push_back({x(ms), ms, FormatScaleLabel(ms)});
    }

    // The footer: the durations, then one line per warning as long as lines are left.
    const TimelineBox& footer = picture.footer;
    // One line is taken off for the durations. Without a footer this gives -1, which the max below
    // turns into 0 warnings shown.
    const int lines = footer.h / std::max(m.footerLineHeight, 1) - 1;
    const int warnings = static_cast<int>(layout.warnings.size());
    const int shown = warnings <= lines ? warnings : std::max(lines, 0);
    for (int i = 0; i < shown; ++i) {
        TimelineBox box{footer.x + 2, footer.y + (i + 1) * m.footerLineHeight, footer.w - 4,
                        m.footerLineHeight};
        if (i == shown - 1 && shown < warnings)
            box.w = std::max(box.w - 64, 0); // room for "+ 3 more" at its end
        picture.warnings.push_back({{ItemWarning, i}, Clamp(box, frame)});
    }
    // With 5 warnings and 2 lines, two are listed and the text reads "+ 3 more".
    if (shown < warnings) {
        picture.moreWarnings = u"+ ";
        AppendNumber(picture.moreWarnings, warnings - shown);
        picture.moreWarnings += u" more";
    }

    if (legend) {
        // Columns of the legend over the scale, the loops and the lanes, right of the names.
        const int top = picture.scale.y;
        // Symbols fill a column downwards before the next begins: with 5 rows to a column, symbol
        // 7 stands in column 1, row 2, counting from 0. The first box outside the frame ends the
        // legend, as those after it would lie outside too.
        const int rowsPerColumn = std::max((bottom - top) / std::max(m.legendLineHeight, 1), 1);
        const int columnW = 150;
        for (int s = 0; s < kLegendSymbols; ++s) {
            const int column = s / rowsPerColumn;
            const TimelineBox box{plot.x + 2 + column * columnW,
                                  top + (s % rowsPerColumn) * m.legendLineHeight, columnW,
                                  m.legendLineHeight};
            if (!box.Inside(frame))
                break;
            picture.legend.push_back({s, box, Words(kLegendTexts[static_cast<size_t>(s)])});
        }
    }

    picture.totalText = u"Total " + FormatTimelineDuration(layout.onceMs);
    // The looped time is longer than one pass over the rows only when some loop repeats; otherwise
    // the text stays empty.
    if (layout.runMs > layout.onceMs)
        picture.runText = u"Looped " + FormatTimelineDuration(layout.runMs);
    picture.modeText = RunModeText(layout);
    picture.footerText = picture.modeText;
    if (layout.runMs > layout.onceMs)
        picture.footerText += u" (each row once " + FormatTimelineDuration(layout.onceMs) + u")";
    // The row count is spelled out in this text and not taken from kMaxPassRows, so a change of
    // that limit has to be made here as well.
    if (layout.everyPass)
        picture.footerText += layout.passesCut ? u" \u00b7 the first 20000 rows of the passes"
                                               : u" \u00b7 every pass";
    return picture;
}

// Both searches run from the last placed item back, so marks win over loops and loops over bars.
// The exact search goes first, so the slack of a neighbour cannot take a click that lies inside
// another item. Warnings and lane names are tried last, and a miss gives an empty reference.
TimelineRef HitTimeline(const TimelinePicture& picture, int x, int y)
{
    // The topmost item under the point, then the nearest small one within a few pixels.
    for (auto it = picture.items.rbegin(); it != picture.items.rend(); ++it)
        if (it->box.Contains(x, y))
            return it->ref;
    constexpr int kSlack = 3;
    for (auto it = picture.items.rbegin(); it != picture.items.rend(); ++it) {
        const TimelineBox& b = it->box;
        const TimelineBox wider{b.x - kSlack, b.y - kSlack, b.w + 2 * kSlack, b.h + 2 * kSlack};
        if (wider.Contains(x, y))
            return it->ref;
    }
    for (const PlacedItem& warning : picture.warnings)
        if (warning.box.Contains(x, y))
            return warning.ref;
    for (const PlacedLane& lane : picture.lanes)
        if (lane.label.Contains(x, y))
            return {ItemLane, lane.lane};
    return {};
}

// Gives an empty box when the item is not in the picture: scrolled out of view, or left out as a
// repeat of the same pixels.
TimelineBox BoxOfItem(const TimelinePicture& picture, TimelineRef item)
{
    if (item.kind == ItemWarning) {
        for (const PlacedItem& warning : picture.warnings)
            if (warning.ref == item)
                return warning.box;
        return {};
    }
    if (item.kind == ItemLane) {
        for (const PlacedLane& lane : picture.lanes)
            if (lane.lane == item.index)
                return lane.label;
        return {};
    }
    for (const PlacedItem& placed : picture.items)
        if (placed.ref == item)
            return placed.box;
    return {};
}

// Covers the scale and the loop band as well as the lanes. Outside them, or with no rows, just the
// default cursor with inside unset comes back, so callers check that flag before using the rest.
TimelineCursor CursorAt(const TimelineLayout& layout, const TimelinePicture& picture, int x, int y)
{
    TimelineCursor cursor;
    const TimelineBox& plot = picture.plot;
    const int top = picture.scale.y;
    cursor.inside = plot.w > 0 && x >= plot.x && x < plot.x + plot.w && y >= top &&
                    y < plot.y + plot.h && !layout.rowItem.empty();
    if (!cursor.inside)
        return cursor;
    cursor.x = x;
    cursor.ms = TimelineMsAt(picture, x);
    cursor.row = RowAt(layout, cursor.ms);
    cursor.held = HeldAt(layout, cursor.ms);
    AppendNumber(cursor.text, cursor.ms);
    cursor.text += u"ms";
    if (cursor.row >= 0) {
        // Rows are counted from 0 inside and from 1 in the text. At 250 ms in the third row with
        // one key down the text reads "250ms · row 3 · held: Left-Ctrl".
        cursor.text += u" \u00b7 row ";
        AppendNumber(cursor.text, cursor.row + 1);
    }
    if (cursor.held.empty()) {
        cursor.text += u" \u00b7 nothing held";
        return cursor;
    }
    cursor.text += u" \u00b7 held: ";
    for (size_t i = 0; i < cursor.held.size(); ++i) {
        if (i > 0)
            cursor.text += u", ";
        cursor.text += layout.lanes[static_cast<size_t>(cursor.held[i])].label;
    }
    return cursor;
}

} // namespace vantor
