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
    ItemWarning = 3, // a line of the footer that names a fault of the list
    ItemLane = 4,    // a lane's name at the left
};

// Faults of a list the footer names in words, each with the row it points to.
enum WarningKind : int
{
    WarnNeverReleased = 0, // a key or button stays down to the end
    WarnPressAgain,        // pressed while it is already down
    WarnLoneRelease,       // released while it is not down
    WarnLoneLoopEnd,       // a loop end without a loop start
    WarnOpenLoop,          // a loop start without its end
    WarnCut,               // the string read from the mouse was shortened to fit the list
};

struct TimelineWarning
{
    int kind;
    int row;
    std::u16string text; // "Left-Shift is never released (row 7)"
};

// How a list is laid out besides its rows and tick length.
struct TimelineOptions
{
    int runMode = 0;        // the header's run mode (kRunFire, kRunLoop, kRunKeepFiring); 0 none
    bool everyPass = false; // every pass of the loops one after the other, not once through
    int cutRow = -1;        // where the string read from the mouse was cut; -1 when it was not
};

// Every pass of the loops is drawn up to this many rows; beyond, the picture says so.
inline constexpr int kMaxPassRows = 20000;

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
    std::vector<TimelineRef> rowItem; // the span, mark or loop that shows each row (first pass)
    std::vector<int> stepRow;         // the rows in the order they are drawn, with their starts
    std::vector<int64_t> stepStartMs;
    int64_t totalMs = 0; // the drawn length: once through, or every pass
    int64_t onceMs = 0;  // once through, every row once
    int64_t runMs = 0;   // every loop body run as often as its count says
    int loopLevels = 0;  // deepest nesting of loops; 0 without loops
    int runMode = 0;
    bool everyPass = false;
    bool passesCut = false; // every pass was asked for and more than kMaxPassRows rows run
    int cutRow = -1;
    int64_t cutMs = 0;
    std::vector<TimelineWarning> warnings;
};

// Times saturate here: no list can come near it, and no sum or product overflows.
inline constexpr int64_t kTimelineMaxMs = int64_t{1} << 52;

// Lays out `rows` with ticks of `tickMs` milliseconds (values below 1 count as 1).
TimelineLayout LayOutTimeline(std::span<const CmdRow> rows, int tickMs,
                              const TimelineOptions& options = {});

// The rows an item shows: a bar its press and release, a loop its start and end, a mark or a
// warning its row.
std::vector<int> RowsOfItem(const TimelineLayout& layout, TimelineRef item);

// The items of which at least one row is selected (`selected` holds one flag per row).
std::vector<TimelineRef> ItemsOfRows(const TimelineLayout& layout,
                                     std::span<const uint8_t> selected);

// Durations as the list writes them below a minute ("996ms", "2.0sec" for 1999 ms), then
// "2m 30s", "1h 05m", "3d 04h", and "more than a year" for what runs longer.
std::u16string FormatTimelineDuration(int64_t ms);
// The scale's labels, exact to the millisecond so that no two ticks read alike: "0", "50ms",
// "1.05s", "2m", "2m05.5s", "1h30m".
std::u16string FormatScaleLabel(int64_t ms);
// "Fire · one pass 1.2sec": the run mode and the time of one pass; without a run mode only the
// pass.
std::u16string RunModeText(const TimelineLayout& layout);

// The keys and buttons down at `ms`, as lanes, in lane order.
std::vector<int> HeldAt(const TimelineLayout& layout, int64_t ms);
// The row running at `ms` (its instruction done, its wait not over); -1 for none.
int RowAt(const TimelineLayout& layout, int64_t ms);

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

// Metrics of the picture. Time runs from left to right; each lane is a row with its name at the
// left. From the top: a header with the caption, the time scale, the loop brackets, the lanes,
// and footer lines with the run mode, the durations and the warnings.
struct TimelineMetrics
{
    int headerHeight = 16;
    int scaleHeight = 13;
    int loopLevelHeight = 7;
    int maxLoopLevelsShown = 3;
    int laneHeight = 13;
    int labelWidth = 74;
    int footerLineHeight = 12;
    int footerLines = 2; // the durations, then the warnings
    int markWidth = 9;
    int minBarWidth = 3;
    int minTickGap = 64; // pixels between two scale labels at least
    int legendLineHeight = 13;
};
inline constexpr TimelineMetrics kTimelineMetrics{};
// The larger view of its own: taller lanes and room for the warnings.
inline constexpr TimelineMetrics kLargeTimelineMetrics{
    .headerHeight = 18,
    .scaleHeight = 14,
    .loopLevelHeight = 9,
    .maxLoopLevelsShown = 6,
    .laneHeight = 17,
    .labelWidth = 96,
    .footerLineHeight = 14,
    .footerLines = 7,
    .markWidth = 11,
    .minBarWidth = 3,
    .minTickGap = 72,
    .legendLineHeight = 15,
};

// The part of the time axis shown, and the first lane shown. A span of 0 shows the whole macro.
struct TimelineView
{
    int64_t startMs = 0;
    int64_t spanMs = 0;
    int firstLane = 0;
    bool operator==(const TimelineView&) const = default;
};

// The whole macro.
TimelineView FitTimeline(const TimelineLayout& layout);
// The narrowest span a view zooms to: a few ticks, never below 10 ms.
int64_t MinTimelineSpan(const TimelineLayout& layout);
// `view` kept inside the macro: the span between the narrowest and the whole, the start within.
TimelineView ClampTimelineView(TimelineView view, const TimelineLayout& layout);
// Zooms in by `factor` (above 1 in, below 1 out) around the time at `anchor` (0..1 of the plot's
// width from its left): that time stays under the pointer.
TimelineView ZoomTimeline(TimelineView view, const TimelineLayout& layout, double factor,
                          double anchor);
// Moves the view by `deltaMs` along the time axis.
TimelineView PanTimeline(TimelineView view, const TimelineLayout& layout, int64_t deltaMs);
// Scrolls the lanes by `delta` lanes; `shown` lanes fit the picture.
TimelineView ScrollTimelineLanes(TimelineView view, const TimelineLayout& layout, int delta,
                                 int shown);

struct PlacedItem
{
    TimelineRef ref;
    TimelineBox box;
};

struct ScaleTick
{
    int x;
    int64_t ms;
    std::u16string label;
};

struct PlacedLane
{
    int lane;
    TimelineBox label; // the name at the left
    TimelineBox row;   // the lane across the plot
};

// One line of the legend: the symbol of a mark kind (or of a bar's end) and its words.
enum LegendSymbol : int
{
    LegendBar = 0,
    LegendHeld,
    LegendAllKeysUp,
    LegendPause,
    LegendStop,
    LegendLoneLoopEnd,
    LegendWheel,
    LegendMotion,
    LegendConsumer,
    LegendPressAgain,
    LegendLoneRelease,
    LegendCut,
    LegendLoop,
};
inline constexpr int kLegendSymbols = 13;

struct PlacedLegend
{
    int symbol;
    TimelineBox box;
    std::u16string text;
};

struct TimelinePicture
{
    TimelineBox frame;  // the whole picture
    TimelineBox header; // the caption, with room for the view's buttons
    TimelineBox scale;  // the time scale's labels, above the plot
    TimelineBox loops;  // the loop brackets, under the scale
    TimelineBox names;  // the column of lane names
    TimelineBox plot;   // the lanes across the time axis
    TimelineBox footer; // the duration line and the warning lines
    TimelineView view;  // what is shown, kept inside the macro
    int lanesShown = 0; // lanes that fit the picture
    std::vector<PlacedLane> lanes;
    // Bars, then loop brackets, then marks: the order of drawing; hits are looked up backwards.
    std::vector<PlacedItem> items;
    std::vector<ScaleTick> ticks;
    int64_t scaleStepMs = 0;
    std::vector<PlacedItem> warnings; // one footer line each
    std::u16string moreWarnings;      // "+ 3 more" when not all fit
    int cutX = -1;                    // where the string was cut, when it is in view
    std::vector<PlacedLegend> legend; // placed over the plot when asked for
    std::u16string totalText;         // "Total 1.2sec"
    std::u16string runText;           // "Looped 3.6sec" when loops make the run longer; else empty
    std::u16string modeText;          // "Fire · one pass 1.2sec"
    // The footer's first line: the mode and one pass, each row once when loops make it longer,
    // and whether every pass is drawn.
    std::u16string footerText;
};

// Where everything of `layout` goes in a picture of `width` x `height` pixels showing `view`.
TimelinePicture PlaceTimeline(const TimelineLayout& layout, int width, int height,
                              TimelineView view = {},
                              const TimelineMetrics& metrics = kTimelineMetrics,
                              bool legend = false);

// The horizontal position of a time within the plot, and the time at a position.
int TimelineX(const TimelinePicture& picture, int64_t ms);
int64_t TimelineMsAt(const TimelinePicture& picture, int x);

// The item drawn at (x, y), marks before loops before bars, then footer warnings and lane names;
// ItemNone for none. Small items take clicks a few pixels around them.
TimelineRef HitTimeline(const TimelinePicture& picture, int x, int y);

// The placed box of an item; an empty box when it is not placed.
TimelineBox BoxOfItem(const TimelinePicture& picture, TimelineRef item);

// What the time cursor tells at a point of the plot.
struct TimelineCursor
{
    bool inside = false;
    int x = 0;
    int64_t ms = 0;
    int row = -1;
    std::vector<int> held; // lanes down at that moment
    std::u16string text;   // "1999ms · row 4 · held: Left-Ctrl, A"
};
TimelineCursor CursorAt(const TimelineLayout& layout, const TimelinePicture& picture, int x, int y);

// Every scale step the picture may take, smallest first.
std::span<const int64_t> TimelineScaleSteps();

} // namespace vantor
