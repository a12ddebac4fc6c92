#pragma once

#include "macro/Instruction.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vantor {

// The picture of a macro or script over time: one lane per key or button it touches, a bar from
// each press to its release, marks for the single events, brackets for the loops. Everything here
// is a pure function of the rows and the tick length; the page's widget only draws the result.

// What a lane shows, in the order the lanes are laid out from left to right.
enum LaneKind : int
{
    LaneButton = 0,
    LaneKey = 1,
    LaneWheel = 2,
    LaneMotion = 3,
    LaneConsumer = 4,
    LaneControl = 5,
};
inline constexpr int kLaneKinds = 6;

struct TimelineLane
{
    int kind;
    int code; // key code 0x04..0x77 or button press opcode 0x78..0x7D; 0 for the other kinds
    std::u16string label;
};

// How a bar ends.
enum SpanEnd : int
{
    SpanReleased = 0,  // by its own release
    SpanAllKeysUp = 1, // by an All Keys Up row
    SpanHeld = 2,      // never: the key or button stays down to the end
};

// A key or button held from its press to its release.
struct TimelineSpan
{
    int lane;
    int pressRow;
    int releaseRow; // its own release; -1 when it ended otherwise
    int endRow;     // the row that ended it (release or All Keys Up); -1 when held to the end
    int end;        // SpanEnd
    int64_t startMs;
    int64_t endMs;
};

enum MarkKind : int
{
    MarkWheelDown = 0,
    MarkWheelUp,
    MarkMotion,
    MarkConsumer,
    MarkAllKeysUp,
    MarkPause,
    MarkScriptStop,
    MarkPressAgain,  // a press of a key or button that is already down
    MarkLoneRelease, // a release of a key or button that is not down
    MarkLoneLoopEnd, // a loop end without a loop start before it
};

// One row shown as a single event in its lane.
struct TimelineMark
{
    int lane;
    int row;
    int kind; // MarkKind
    int64_t atMs;
    std::u16string label;
};

// A loop start with its loop end; the rows after the start through the end run `runs` times.
struct TimelineLoop
{
    int startRow;
    int endRow; // -1: never closed, the loop runs to the end of the string
    int runs;
    int depth; // 0 for a loop inside no other
    int64_t startMs;
    int64_t endMs;
};

enum TimelineItemKind : int
{
    ItemNone = -1,
    ItemSpan = 0,
    ItemMark = 1,
    ItemLoop = 2,
};

// One span, mark or loop of a layout.
struct TimelineRef
{
    int kind = ItemNone;
    int index = -1;
    bool operator==(const TimelineRef&) const = default;
};

struct TimelineLayout
{
    int tickMs = 1;
    std::vector<TimelineLane> lanes;
    std::vector<TimelineSpan> spans;
    std::vector<TimelineMark> marks;
    std::vector<TimelineLoop> loops;
    std::vector<int64_t> rowStartMs;  // one per row and one more: the end of the last row's wait
    std::vector<TimelineRef> rowItem; // the span, mark or loop that shows each row
    int64_t totalMs = 0;              // once through, every row once
    int64_t runMs = 0;                // every loop body run as often as its count says
    int loopLevels = 0;               // deepest nesting of loops; 0 without loops
};

// Times saturate here: no list can come near it, and no sum or product overflows.
inline constexpr int64_t kTimelineMaxMs = int64_t{1} << 52;

// Lays out `rows` with ticks of `tickMs` milliseconds (values below 1 count as 1).
TimelineLayout LayOutTimeline(std::span<const CmdRow> rows, int tickMs);

// The rows an item shows: a bar its press and release, a loop its start and end, a mark its row.
std::vector<int> RowsOfItem(const TimelineLayout& layout, TimelineRef item);

// The items of which at least one row is selected (`selected` holds one flag per row).
std::vector<TimelineRef> ItemsOfRows(const TimelineLayout& layout,
                                     std::span<const uint8_t> selected);

// "996ms", "1.5sec", "2m 30s", "1h 05m".
std::u16string FormatTimelineDuration(int64_t ms);
// The scale's labels: "0", "50ms", "1.5s", "2m", "1h30m".
std::u16string FormatScaleLabel(int64_t ms);

// ---- Placing a layout in a picture of a given size ----

struct TimelineBox
{
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    bool Inside(const TimelineBox& outer) const
    {
        return x >= outer.x && y >= outer.y && w >= 0 && h >= 0 && x + w <= outer.x + outer.w &&
               y + h <= outer.y + outer.h;
    }
};

// Metrics of the picture: a caption line, the lane labels, the time scale on the left, the loop
// brackets beside it and two footer lines with the durations.
struct TimelineMetrics
{
    int captionHeight = 18;
    int labelHeight = 46;
    int scaleWidth = 34;
    int loopLevelWidth = 12;
    int maxLoopLevelsShown = 3;
    int footerHeight = 28;
    int markHeight = 7;
    int minBarHeight = 3;
    int minTickGap = 26; // pixels between two scale labels at least
    int maxLaneWidth = 24;
};
inline constexpr TimelineMetrics kTimelineMetrics{};

struct PlacedItem
{
    TimelineRef ref;
    TimelineBox box;
};

struct ScaleTick
{
    int y;
    int64_t ms;
    std::u16string label;
};

struct TimelinePicture
{
    TimelineBox frame;              // the whole picture
    TimelineBox labels;             // the band of lane labels
    TimelineBox plot;               // the time area: loop brackets, then lanes
    TimelineBox footer;             // the duration lines
    std::vector<TimelineBox> lanes; // each lane's column within the plot
    // Bars, then loop brackets, then marks: the order of drawing; hits are looked up backwards.
    std::vector<PlacedItem> items;
    std::vector<ScaleTick> ticks;
    int64_t scaleStepMs = 0;
    std::u16string totalText; // "Total 1.2sec"
    std::u16string runText;   // "Looped 3.6sec" when loops make the run longer; else empty
};

// Where everything of `layout` goes in a picture of `width` x `height` pixels.
TimelinePicture PlaceTimeline(const TimelineLayout& layout, int width, int height,
                              const TimelineMetrics& metrics = kTimelineMetrics);

// The vertical position of a time within the plot.
int TimelineY(const TimelinePicture& picture, const TimelineLayout& layout, int64_t ms);

// The item drawn at (x, y), marks before loops before bars; ItemNone for none. Small items take
// clicks a few pixels around them.
TimelineRef HitTimeline(const TimelinePicture& picture, int x, int y);

// The placed box of an item; an empty box when it is not placed.
TimelineBox BoxOfItem(const TimelinePicture& picture, TimelineRef item);

} // namespace vantor
