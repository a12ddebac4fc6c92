/*
 * Turns the decoded rows of a string into a picture over time and answers questions about that
 * picture. LayOutTimeline first gives each row a start time, then pairs loop starts with ends,
 * then collects the lanes, and last builds bars and marks; each pass uses what the ones before it
 * left in the layout. PlaceTimeline maps that layout to pixel boxes and scale ticks, and
 * HitTimeline and BoxOfItem search those boxes. A TimelineRef, a kind with an index into the
 * matching vector of the layout, ties rows, items and boxes together, so a ref has meaning just
 * for the layout it came from. Nothing is kept between calls.
 */
#include "macro/Timeline.h"

#include "macro/RowText.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace vantor {

namespace {

// Compares against the limit less b, so the sum is formed just when it stays below kTimelineMaxMs.
// Expects b in 0..kTimelineMaxMs, which holds for the times and SatMul results passed in.
int64_t SatAdd(int64_t a, int64_t b)
{
    return a >= kTimelineMaxMs - b ? kTimelineMaxMs : a + b;
}

// Divides the limit instead of multiplying first, so no product can overflow before it is checked.
// A zero or negative factor gives 0, which also keeps b from being a zero divisor.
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
    int code;
};

// A press and its release must land in the same lane for a bar to join them, so bit 7 is dropped
// from the code: 0x04 and 0x84 both give key code 0x04. An opcode that fits no other kind goes to
// the control lane.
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
    // Just keys and buttons need their code for a label; the other kinds have one lane each and a
    // fixed word. The two empty table entries belong to keys and buttons and are not reached.
    if (kind != LaneKey && kind != LaneButton)
        return std::u16string(kLaneKindLabels[static_cast<size_t>(kind)]);
    const std::u16string_view name = OpcodeName(code);
    if (name.size() == 3 && name.front() == u'\'' && name.back() == u'\'')
        return std::u16string(name.substr(1, 1)); // "'''" is the quote key itself
    // Drops each quote wherever it stands, so a name made of several quoted parts loses all of
    // them. The quote key had to be handled before this, as it would end up with an empty label
    // here.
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
        const std::u16string_view name = OpcodeName(row.opcode);
        // The row text is expected to begin with the opcode's name, which the lane label already
        // tells, so just the rest is kept. A text that begins otherwise is shown whole.
        std::u16string text = row.text;
        if (text.compare(0, name.size(), name) == 0)
            text.erase(0, name.size());
        return text;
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

// Expects a row that is neither a press nor a release. Opcodes not listed fall through to
// MarkMotion, so a new single-event instruction needs its own case here and a word in MarkLabel.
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

// Pads with zeros on the left up to width and never cuts: 5 at width 2 gives "05", 123 stays
// "123".
void AppendNumber(std::u16string& text, int64_t value, int width = 0)
{
    std::string digits = std::to_string(value);
    while (static_cast<int>(digits.size()) < width)
        digits.insert(digits.begin(), '0');
    text.append(digits.begin(), digits.end());
}

} // namespace

TimelineLayout LayOutTimeline(std::span<const CmdRow> rows, int tickMs)
{
    TimelineLayout layout;
    // A tick of at least 1 ms, together with at least one tick per row below, makes each row take
    // time, so totalMs is above 0 for any non-empty list.
    layout.tickMs = std::max(tickMs, 1);
    const int n = static_cast<int>(rows.size());

    // Times: each row waits its ticks after its instruction.
    layout.rowStartMs.resize(static_cast<size_t>(n) + 1);
    int64_t t = 0;
    for (int i = 0; i < n; ++i) {
        layout.rowStartMs[static_cast<size_t>(i)] = t;
        const int ticks = std::max(rows[static_cast<size_t>(i)].ticks, 1);
        t = SatAdd(t, SatMul(ticks, layout.tickMs));
    }
    layout.rowStartMs[static_cast<size_t>(n)] = t;
    layout.totalMs = t;
    const auto startOf = [&layout](int row) { return layout.rowStartMs[static_cast<size_t>(row)]; };
    layout.rowItem.assign(static_cast<size_t>(n), TimelineRef{});

    // Loops: a loop end closes the innermost open loop. The body after the start, the end row
    // included, runs as often as the count says; a loop never closed runs to the end.
    std::vector<int> open;
    // Holds how often the current row runs: the product of the counts of all open loops. It always
    // has one entry more than open, the outermost 1, so back() is valid outside loops too.
    std::vector<int64_t> factor = {1};
    std::vector<uint8_t> loneEnd(static_cast<size_t>(n), 0);
    int64_t run = 0;
    for (int i = 0; i < n; ++i) {
        const CmdRow& row = rows[static_cast<size_t>(i)];
        const int64_t rowMs = startOf(i + 1) - startOf(i);
        // The row is counted before the loop stack changes, so a loop start runs at the outer
        // factor and a loop end at the inner one. Start, body and end of 10 ms each with 3 runs
        // give 10 + 30 + 30 = 70 ms, while totalMs is 30.
        run = SatAdd(run, SatMul(rowMs, factor.back()));
        const int op = row.opcode & 0xFF;
        if (op == OpLoopStart) {
            // The operand counts the repeats after the first pass, so 0 means one run and 255
            // means 256.
            const int runs = (row.operand[0] & 0xFF) + 1;
            layout.rowItem[static_cast<size_t>(i)] = {ItemLoop,
                                                      static_cast<int>(layout.loops.size())};
            // The loop is entered as never closed, with end row -1 and the total as its end. A
            // matching loop end overwrites both; otherwise they stand. Its depth is the number of
            // loops open before it.
            layout.loops.push_back(
                {i, -1, runs, static_cast<int>(open.size()), startOf(i), layout.totalMs});
            layout.loopLevels = std::max(layout.loopLevels, static_cast<int>(open.size()) + 1);
            open.push_back(static_cast<int>(layout.loops.size()) - 1);
            factor.push_back(SatMul(factor.back(), runs));
        } else if (op == OpLoopEnd) {
            // With no loop open there is nothing to close or pop. The row is only flagged here,
            // because its mark needs a lane and the lanes do not exist yet.
            if (open.empty()) {
                loneEnd[static_cast<size_t>(i)] = 1;
                continue;
            }
            TimelineLoop& loop = layout.loops[static_cast<size_t>(open.back())];
            loop.endRow = i;
            // The bracket reaches to the end of the loop end's own wait, since that wait is
            // repeated with the body.
            loop.endMs = startOf(i + 1);
            layout.rowItem[static_cast<size_t>(i)] = {ItemLoop, open.back()};
            open.pop_back();
            factor.pop_back();
        }
    }
    layout.runMs = run;

    // Lanes: by kind, and within a kind in the order of first use.
    constexpr int kNoRow = -1;
    // Holds the first row for each kind and code. The lanes are all found before any bar is built,
    // so their indexes stay final and held can be sized once.
    std::array<std::array<int, 256>, kLaneKinds> firstUse;
    for (auto& kind : firstUse)
        kind.fill(kNoRow);
    for (int i = 0; i < n; ++i) {
        const LaneSlot lane = LaneOf(rows[static_cast<size_t>(i)].opcode);
        const bool lone = loneEnd[static_cast<size_t>(i)] != 0;
        if (lane.kind < 0 && !lone)
            continue;
        // LaneOf gives kind -1 for a lone loop end too, which must not be used as an index, so the
        // control lane is put in its place.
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
        // Pairs sort by first row, so lanes follow first use and not key code: with code 0x05
        // pressed in row 0 and 0x04 in row 2, the lane of 0x05 comes first.
        std::sort(used.begin(), used.end());
        for (const auto& [first, code] : used) {
            laneIndex[static_cast<size_t>(kind)][static_cast<size_t>(code)] =
                static_cast<int>(layout.lanes.size());
            layout.lanes.push_back(
                {kind, kind == LaneKey || kind == LaneButton ? code : 0, LaneLabel(kind, code)});
        }
    }
    const auto laneOf = [&laneIndex](LaneSlot key) {
        return laneIndex[static_cast<size_t>(key.kind)][static_cast<size_t>(key.code)];
    };

    // Bars and marks. A press of something already down changes nothing and its first release
    // lets it go, as a keyboard report does; All Keys Up lets every key go, not the buttons.
    std::vector<int> held(layout.lanes.size(), -1); // open span per lane
    const auto addMark = [&](int lane, int row, int kind) {
        layout.rowItem[static_cast<size_t>(row)] = {ItemMark,
                                                    static_cast<int>(layout.marks.size())};
        layout.marks.push_back(
            {lane, row, kind, startOf(row), MarkLabel(rows[static_cast<size_t>(row)], kind)});
    };
    // Needs an open span in the lane, so callers test held first. The bar ends when the ending row
    // starts, before that row's wait. With All Keys Up the row is not tied to the span: one such
    // row can end many bars, and it gets a mark of its own instead.
    const auto closeSpan = [&](int lane, int row, int end) {
        TimelineSpan& span = layout.spans[static_cast<size_t>(held[static_cast<size_t>(lane)])];
        span.endRow = row;
        span.releaseRow = end == SpanReleased ? row : -1;
        span.end = end;
        span.endMs = startOf(row);
        if (end == SpanReleased)
            layout.rowItem[static_cast<size_t>(row)] = {ItemSpan, held[static_cast<size_t>(lane)]};
        held[static_cast<size_t>(lane)] = -1;
    };
    for (int i = 0; i < n; ++i) {
        const CmdRow& row = rows[static_cast<size_t>(i)];
        const int op = row.opcode & 0xFF;
        const int kind = InstructionLength(op).kind;
        if (loneEnd[static_cast<size_t>(i)]) {
            addMark(laneOf({LaneControl, 0}), i, MarkLoneLoopEnd);
            continue;
        }
        const LaneSlot key = LaneOf(op);
        if (key.kind < 0)
            continue; // a loop row, already a bracket
        const int lane = laneOf(key);
        if (kind == KindKeyDown || kind == KindButtonDown) {
            if (held[static_cast<size_t>(lane)] >= 0) {
                addMark(lane, i, MarkPressAgain);
                continue;
            }
            // The index is taken before the push below, while size() still names the slot the new
            // span will get.
            held[static_cast<size_t>(lane)] = static_cast<int>(layout.spans.size());
            layout.rowItem[static_cast<size_t>(i)] = {ItemSpan,
                                                      static_cast<int>(layout.spans.size())};
            // The span starts out as held to the end of the string; closeSpan changes that if a
            // release or All Keys Up follows.
            layout.spans.push_back({lane, i, -1, -1, SpanHeld, startOf(i), layout.totalMs});
        } else if (kind == KindKeyUp || kind == KindButtonUp) {
            if (held[static_cast<size_t>(lane)] >= 0)
                closeSpan(lane, i, SpanReleased);
            else
                addMark(lane, i, MarkLoneRelease);
        } else {
            if (op == OpAllKeysUp)
                for (size_t l = 0; l < layout.lanes.size(); ++l)
                    if (layout.lanes[l].kind == LaneKey && held[l] >= 0)
                        closeSpan(static_cast<int>(l), i, SpanAllKeysUp);
            addMark(lane, i, SingleMarkKind(op));
        }
    }
    return layout;
}

// Gives no rows for ItemNone or for an index beyond the layout. A bar ended by All Keys Up yields
// its press row alone, because releaseRow stays -1.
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
    }
    return rows;
}

std::vector<TimelineRef> ItemsOfRows(const TimelineLayout& layout,
                                     std::span<const uint8_t> selected)
{
    std::vector<TimelineRef> items;
    // The shorter length bounds the walk, so a selection made for a different number of rows does
    // not read past either end.
    const size_t n = std::min(selected.size(), layout.rowItem.size());
    for (size_t row = 0; row < n; ++row) {
        // Several selected rows can point to one item, such as the press and release of a bar, so
        // an item already listed is passed over. Items come in the order of their first selected
        // row.
        const TimelineRef item = layout.rowItem[row];
        if (selected[row] && item.kind != ItemNone &&
            std::find(items.begin(), items.end(), item) == items.end())
            items.push_back(item);
    }
    return items;
}

std::u16string FormatTimelineDuration(int64_t ms)
{
    if (ms < 60'000)
        return FormatDelay(static_cast<uint32_t>(std::max<int64_t>(ms, 0)));
    std::u16string text;
    if (ms < 3'600'000) {
        // Rounds to the nearest second: 90'499 ms gives "1m 30s", 90'500 ms gives "1m 31s".
        const int64_t seconds = (ms + 500) / 1000;
        AppendNumber(text, seconds / 60);
        text += u"m ";
        AppendNumber(text, seconds % 60, 2);
        text += u"s";
        return text;
    }
    // From one hour on seconds are dropped and the minute is rounded: 3'900'000 ms is 65 minutes,
    // "1h 05m".
    const int64_t minutes = (ms + 30'000) / 60'000;
    AppendNumber(text, minutes / 60);
    text += u"h ";
    AppendNumber(text, minutes % 60, 2);
    text += u"m";
    return text;
}

// Remainders are cut, not rounded, and carry no leading zero, unlike in FormatTimelineDuration:
// 65'000 ms gives "1m5s". A zero remainder is left out to keep labels short.
std::u16string FormatScaleLabel(int64_t ms)
{
    std::u16string text;
    if (ms == 0)
        return u"0";
    if (ms < 1000) {
        AppendNumber(text, ms);
        return text + u"ms";
    }
    if (ms < 60'000) {
        AppendNumber(text, ms / 1000);
        if (ms % 1000) {
            text += u".";
            AppendNumber(text, (ms % 1000) / 100);
        }
        return text + u"s";
    }
    if (ms < 3'600'000) {
        AppendNumber(text, ms / 60'000);
        text += u"m";
        if (ms % 60'000)
            AppendNumber(text, (ms % 60'000) / 1000);
        return ms % 60'000 ? text + u"s" : text;
    }
    AppendNumber(text, ms / 3'600'000);
    text += u"h";
    if (ms % 3'600'000) {
        AppendNumber(text, (ms % 3'600'000) / 60'000);
        text += u"m";
    }
    return text;
}

namespace {

// Steps of the time scale: whole milliseconds, seconds, minutes and hours that read well.
constexpr std::array<int64_t, 27> kScaleSteps = {
    1,         2,         5,          10,         20,         50,         100,
    200,       500,       1'000,      2'000,      5'000,      10'000,     15'000,
    30'000,    60'000,    120'000,    300'000,    600'000,    900'000,    1'800'000,
    3'600'000, 7'200'000, 10'800'000, 21'600'000, 43'200'000, 86'400'000,
};

// Returns 0 when there is nothing to scale, which callers must test before stepping. A plot 300
// high with a gap of 26 allows 11 steps, so 5000 ms skips 200 (25 steps) and takes 500 (10 steps).
int64_t ScaleStep(int64_t totalMs, int plotHeight, int minGap)
{
    if (totalMs <= 0 || plotHeight <= 0)
        return 0;
    // The most labels the height holds, then the smallest step that needs no more.
    const int64_t most = std::max<int64_t>(plotHeight / std::max(minGap, 1), 1);
    for (int64_t step : kScaleSteps)
        if (totalMs / step <= most)
            return step;
    // Beyond the table the one-day step doubles until it fits; the bound on step keeps the
    // doubling from running past the time limit.
    int64_t step = kScaleSteps.back();
    while (totalMs / step > most && step < kTimelineMaxMs / 2)
        step *= 2;
    return step;
}

// Sizes are cut first, so the upper bound for the position cannot fall below the lower one, which
// std::clamp requires. A box over the edge is moved inside rather than cut: a mark 7 high at y 160
// in a plot ending at 164 moves to 157.
TimelineBox Clamp(TimelineBox box, const TimelineBox& outer)
{
    box.w = std::clamp(box.w, 0, outer.w);
    box.h = std::clamp(box.h, 0, outer.h);
    box.x = std::clamp(box.x, outer.x, outer.x + outer.w - box.w);
    box.y = std::clamp(box.y, outer.y, outer.y + outer.h - box.h);
    return box;
}

} // namespace

int TimelineY(const TimelinePicture& picture, const TimelineLayout& layout, int64_t ms)
{
    const TimelineBox& plot = picture.plot;
    if (layout.totalMs <= 0 || plot.h <= 0)
        return plot.y;
    // Time 0 maps to the first pixel row of the plot and totalMs to the last, plot.h - 1 below it,
    // so the end of the string still lies inside. Values outside the string are pulled to its
    // ends.
    const double share = static_cast<double>(std::clamp<int64_t>(ms, 0, layout.totalMs)) /
                         static_cast<double>(layout.totalMs);
    return plot.y + static_cast<int>(share * (plot.h - 1) + 0.5);
}

TimelinePicture PlaceTimeline(const TimelineLayout& layout, int width, int height,
                              const TimelineMetrics& m)
{
    TimelinePicture picture;
    width = std::max(width, 0);
    height = std::max(height, 0);
    picture.frame = {0, 0, width, height};
    // Each edge is limited by the one before it, so a picture too small for its parts gives empty
    // boxes, not negative sizes. At 300 x 400 with the default metrics, top is 64, the footer
    // starts at 372 and the plot is 264 x 304.
    const int top = std::min(m.captionHeight + m.labelHeight, height);
    const int footerTop = std::max(top, height - m.footerHeight);
    const int left = std::min(m.scaleWidth, width);
    picture.labels = {left, std::min(m.captionHeight, top), width - left,
                      top - std::min(m.captionHeight, top)};
    picture.plot = {left, top, std::max(width - left - 2, 0), std::max(footerTop - top - 4, 0)};
    picture.footer = {0, footerTop, width, height - footerTop};
    const TimelineBox& plot = picture.plot;

    // Loop brackets take one narrow column per nesting level, the lanes share the rest.
    const int levels = std::min(layout.loopLevels, m.maxLoopLevelsShown);
    const int gutter = std::min(levels * m.loopLevelWidth, plot.w);
    const int lanesX = plot.x + gutter;
    const int laneCount = static_cast<int>(layout.lanes.size());
    // A few lanes stay narrow bars rather than filling the width.
    const int lanesW = std::min(plot.w - gutter, laneCount * m.maxLaneWidth);
    for (int l = 0; l < laneCount; ++l) {
        // Both edges come from the same formula, so neighbouring lanes meet without gaps and
        // rounding does not add up: 100 pixels for 3 lanes give edges 0, 33, 66, 100. Without
        // lanes the loop does not run, so laneCount is never a zero divisor.
        const int x0 = lanesX + static_cast<int>(int64_t{lanesW} * l / laneCount);
        const int x1 = lanesX + static_cast<int>(int64_t{lanesW} * (l + 1) / laneCount);
        picture.lanes.push_back(Clamp({x0, plot.y, std::max(x1 - x0, 1), plot.h}, plot));
    }
    const auto laneBox = [&picture](int lane) { return picture.lanes[static_cast<size_t>(lane)]; };
    const auto y = [&picture, &layout](int64_t ms) { return TimelineY(picture, layout, ms); };

    picture.items.reserve(layout.spans.size() + layout.loops.size() + layout.marks.size());
    for (size_t i = 0; i < layout.spans.size(); ++i) {
        const TimelineSpan& span = layout.spans[i];
        const TimelineBox lane = laneBox(span.lane);
        // Leaves a gap between the bars of neighbouring lanes, but only where the lane is wide
        // enough to keep at least one pixel of bar.
        const int inset = lane.w > 4 ? 2 : 0;
        const int y0 = y(span.startMs);
        TimelineBox box{lane.x + inset, y0, lane.w - 2 * inset,
                        std::max(y(span.endMs) - y0, m.minBarHeight)};
        picture.items.push_back({{ItemSpan, static_cast<int>(i)}, Clamp(box, plot)});
    }
    for (size_t i = 0; i < layout.loops.size(); ++i) {
        const TimelineLoop& loop = layout.loops[i];
        // Loops nested deeper than the columns shown share the last column: with 3 levels, depth 4
        // is drawn in column 2.
        const int level = std::min(loop.depth, std::max(levels - 1, 0));
        const int y0 = y(loop.startMs);
        TimelineBox box{plot.x + level * m.loopLevelWidth, y0, std::max(m.loopLevelWidth - 1, 1),
                        std::max(y(loop.endMs) - y0, m.minBarHeight)};
        picture.items.push_back({{ItemLoop, static_cast<int>(i)}, Clamp(box, plot)});
    }
    for (size_t i = 0; i < layout.marks.size(); ++i) {
        const TimelineMark& mark = layout.marks[i];
        const TimelineBox lane = laneBox(mark.lane);
        // Centres the mark on its time; at the very start or end of the plot Clamp shifts it back
        // inside.
        TimelineBox box{lane.x, y(mark.atMs) - m.markHeight / 2, lane.w, m.markHeight};
        picture.items.push_back({{ItemMark, static_cast<int>(i)}, Clamp(box, plot)});
    }

    picture.scaleStepMs = ScaleStep(layout.totalMs, plot.h, m.minTickGap);
    // A step of 0 would never advance the loop, hence the test.
    if (picture.scaleStepMs > 0)
        for (int64_t ms = 0; ms <= layout.totalMs; ms += picture.scaleStepMs)
            picture.ticks.push_back({y(ms), ms, FormatScaleLabel(ms)});
    picture.totalText = u"Total " + FormatTimelineDuration(layout.totalMs);
    // Stays empty when loops add no time, as with a single run. A run time at the saturation limit
    // is only a lower bound and is shown with ">".
    if (layout.runMs > layout.totalMs)
        picture.runText = (layout.runMs >= kTimelineMaxMs ? u"Looped > " : u"Looped ") +
                          FormatTimelineDuration(layout.runMs);
    return picture;
}

TimelineRef HitTimeline(const TimelinePicture& picture, int x, int y)
{
    // The topmost item under the point, then the nearest small one within a few pixels.
    for (auto it = picture.items.rbegin(); it != picture.items.rend(); ++it)
        if (it->box.Contains(x, y))
            return it->ref;
    constexpr int kSlack = 3;
    // A separate second pass, so an exact hit on any item wins over a near miss on one drawn above
    // it. It too goes backwards and takes the last drawn item in reach; a mark 7 pixels high
    // responds over 13.
    for (auto it = picture.items.rbegin(); it != picture.items.rend(); ++it) {
        const TimelineBox& b = it->box;
        const TimelineBox wider{b.x - kSlack, b.y - kSlack, b.w + 2 * kSlack, b.h + 2 * kSlack};
        if (wider.Contains(x, y))
            return it->ref;
    }
    return {};
}

// The empty box returned for an unplaced item has no width or height, so its Contains is false for
// every point.
TimelineBox BoxOfItem(const TimelinePicture& picture, TimelineRef item)
{
    for (const PlacedItem& placed : picture.items)
        if (placed.ref == item)
            return placed.box;
    return {};
}

} // namespace vantor
