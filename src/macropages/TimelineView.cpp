/*
 * Turns the rows of a command list into a picture of lanes, bars and marks, and runs the widget
 * that shows it. Data goes one way: the list's rows become a layout in milliseconds, the layout is
 * placed as pixel boxes for one size and view, and the drawing functions read both without
 * changing them. The widget keeps layout and picture between paints under two flags, so Update()
 * has to run before either is read. Mouse and wheel input works backwards from the placed picture
 * to rows or to a new view. The saved PNG uses the same drawing code with its own size and
 * metrics.
 */
#include "macropages/TimelineView.h"

#include "macropages/CmdListView.h"
#include "pages/Pictures.h"
#include "platform/FileWriter.h"

#include <QBuffer>
#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace vantor {

namespace {

// The timeline's colours, all from the skin: amber keys, graphite buttons, ink marks, red faults.
struct TimelineColours
{
    QColor background{0xff, 0xff, 0xff};
    QColor stripe{0xf4, 0xf6, 0xf8};
    QColor grid{0xe3, 0xe7, 0xec};
    QColor names{0xee, 0xf1, 0xf4};
    QColor key = skin::kAccent;
    QColor keySelected = skin::kAccentDark;
    QColor button = skin::kPlateTop;
    QColor buttonSelected = skin::kInk;
    QColor mark = skin::kInk;
    QColor motion = skin::kMutedInk;
    QColor consumer = skin::kAccentDark;
    // Backs highlighted marks and loops, the vertical bands at selected marks, and the names of
    // lanes held at the cursor.
    QColor band{0xff, 0xe9, 0xd2};
    QColor outline = skin::kInk;
    QColor text = skin::kInk;
    QColor mutedText = skin::kMutedInk;
    QColor loop = skin::kMutedInk;
    // The shared fault colour: besides never-released bars it paints warnings, the stop octagon,
    // lone releases and the place where a string was shortened.
    QColor held{0xc0, 0x39, 0x2b};
    QColor cursor{0x1f, 0x6f, 0xc0};
    QColor light{0xff, 0xff, 0xff};
};
// Built on the first call and shared by later ones, so the skin's colours are copied once.
const TimelineColours& Colours()
{
    static const TimelineColours colours;
    return colours;
}

// Sizes are in pixels, the unit of the lane boxes, so the text keeps its proportion to a lane
// whatever point size the screen would give.
QFont TimelineFont(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Text sizes follow the lane height, so the larger view reads larger.
int FontPixels(const TimelinePicture& picture)
{
    // The first placed lane's height stands for them all, and 13 is assumed when there is none,
    // which gives 10. A lane 10 high would give 7 and is raised to 9; one 20 high would give 17
    // and is held at 12.
    const int lane = picture.lanes.empty() ? 13 : picture.lanes.front().row.h;
    return std::clamp(lane - 3, 9, 12);
}

// QRect::right() and bottom() are the last pixels inside, x + w - 1 and y + h - 1. Code below that
// draws up to an edge counts on this, and outlines are shrunk by one because drawRect with a
// one-pixel pen covers one pixel more than the rectangle's width and height.
QRect RectOf(const TimelineBox& b)
{
    return {b.x, b.y, b.w, b.h};
}

QString Text(const std::u16string& text)
{
    return QString::fromStdU16String(text);
}

bool IsHighlighted(std::span<const TimelineRef> highlighted, TimelineRef item)
{
    return std::find(highlighted.begin(), highlighted.end(), item) != highlighted.end();
}

void DrawScale(QPainter& p, const TimelinePicture& picture)
{
    const TimelineColours& c = Colours();
    const TimelineBox& scale = picture.scale;
    const TimelineBox& plot = picture.plot;
    p.setFont(TimelineFont(FontPixels(picture) - 1));
    const QFontMetrics metrics(p.font());
    for (const ScaleTick& tick : picture.ticks) {
        p.setPen(c.grid);
        p.drawLine(tick.x, scale.y + scale.h - 3, tick.x, plot.y + plot.h - 1);
        p.setPen(c.mutedText);
        const QString label = Text(tick.label);
        // With the scale from 60 to 360 and a label 40 wide, a tick at 100 puts its label at 102,
        // while a tick at 350 gets min(352, 320) = 320, so the label ends at the scale's edge.
        const int w = metrics.horizontalAdvance(label) + 2;
        // Labels start at their tick; the last ones end there rather than leave the picture.
        const int x = std::min(tick.x + 2, scale.x + scale.w - w);
        p.drawText(QRect(x, scale.y, w, scale.h), Qt::AlignLeft | Qt::AlignVCenter, label);
    }
}

QColor LaneColour(int kind)
{
    const TimelineColours& c = Colours();
    switch (kind) {
    case LaneKey:
        return c.key;
    case LaneButton:
        return c.button;
    case LaneConsumer:
        return c.consumer;
    case LaneControl:
        return c.mark;
    default:
        return c.motion;
    }
}

void DrawStripes(QPainter& p, const TimelinePicture& picture)
{
    // The stripe goes by the lane's number in the layout, not its place on screen, so a lane keeps
    // its shade while the view scrolls.
    for (const PlacedLane& lane : picture.lanes)
        if (lane.lane % 2 == 1)
            p.fillRect(RectOf(lane.row), Colours().stripe);
}

// The column of lane names; the lanes in `heldLanes` stand out.
void DrawLaneNames(QPainter& p, const TimelineLayout& layout, const TimelinePicture& picture,
                   const std::vector<int>& heldLanes)
{
    // Runs twice in a paint when the cursor is inside: DrawTimeline passes no held lanes, then
    // DrawTimelineCursor draws the column again with them. The fill covers the first pass
    // completely, so no old text shows through.
    const TimelineColours& c = Colours();
    p.fillRect(RectOf(picture.names), c.names);
    p.setFont(TimelineFont(FontPixels(picture)));
    const QFontMetrics metrics(p.font());
    for (const PlacedLane& lane : picture.lanes) {
        const TimelineLane& info = layout.lanes[static_cast<size_t>(lane.lane)];
        const QRect name = RectOf(lane.label);
        const bool held =
            std::find(heldLanes.begin(), heldLanes.end(), lane.lane) != heldLanes.end();
        if (held)
            p.fillRect(name, c.band);
        // A three-pixel chip in the colour of the lane's kind. It ends five pixels into the label,
        // and the text starts at eight.
        p.fillRect(QRect(name.x() + 2, name.y() + 3, 3, std::max(name.height() - 6, 1)),
                   LaneColour(info.kind));
        p.setPen(c.text);
        const QRect textRect = name.adjusted(8, 0, -2, 0);
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                   metrics.elidedText(Text(info.label), Qt::ElideRight, textRect.width()));
    }
    // More lanes than fit: which ones are shown, in the corner over the names.
    const int count = static_cast<int>(layout.lanes.size());
    // With 20 lanes and 8 shown from index 8 this reads "9-16 of 20"; from index 16 the end is
    // capped and it reads "17-20 of 20". ClickOffItems treats the same corner as a button that
    // pages on.
    if (count > picture.lanesShown && picture.lanesShown > 0) {
        const int first = picture.view.firstLane;
        const QString text = QStringLiteral("%1-%2 of %3 \u2195")
                                 .arg(first + 1)
                                 .arg(std::min(first + picture.lanesShown, count))
                                 .arg(count);
        p.setFont(TimelineFont(FontPixels(picture) - 1));
        p.setPen(c.mutedText);
        p.drawText(QRect(2, picture.scale.y, picture.names.w - 4, picture.scale.h),
                   Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}

// Measures and writes with the font already set on the painter, so the caller chooses it before
// the first span.
void DrawSpan(QPainter& p, const TimelineLayout& layout, const TimelinePicture& picture,
              const TimelineSpan& span, const TimelineBox& box, bool highlighted)
{
    const TimelineColours& c = Colours();
    const TimelineLane& lane = layout.lanes[static_cast<size_t>(span.lane)];
    const bool key = lane.kind == LaneKey;
    const QColor fill =
        key ? (highlighted ? c.keySelected : c.key) : (highlighted ? c.buttonSelected : c.button);
    const QRect r = RectOf(box);
    p.fillRect(r, fill);
    if (highlighted) {
        p.setPen(QPen(c.outline, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    // The key's name on its bar where it fits, so a lane reads without looking left.
    const QFontMetrics metrics(p.font());
    const QString name = Text(lane.label);
    // The 14 spare pixels keep the name clear of a held end. On a bar 54 wide with a name of 40,
    // the text fills pixels 3 to 42 and the arrow starts at 43.
    if (r.width() >= metrics.horizontalAdvance(name) + 14 && r.height() >= 9) {
        p.setPen(key ? c.text : c.light);
        p.drawText(r.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter, name);
    }
    // An end is marked only where the press really ends. With a view from 1000 ms that spans 500,
    // a bar ending at 1500 gets its mark, while one ending at 1501 runs on past the edge and gets
    // none.
    const bool endsInView = span.endMs <= picture.view.startMs + picture.view.spanMs;
    if (span.end == SpanHeld && r.width() > 0 && endsInView) {
        // Never released: a red end with an arrow off to the right.
        const int foot = std::min(5, r.width());
        // The foot covers the last pixels of the bar: for a bar on pixels 10 to 39 and a foot of 5
        // it fills 35 to 39, and the arrow's tip touches its left side. A bar narrower than 5 is
        // red over its whole width.
        p.fillRect(QRect(r.right() - foot + 1, r.y(), foot, r.height()), c.held);
        QPainterPath arrow;
        const int mid = r.y() + r.height() / 2;
        arrow.moveTo(r.right() - foot - 5, mid - 4);
        arrow.lineTo(r.right() - foot - 5, mid + 4);
        arrow.lineTo(r.right() - foot, mid);
        arrow.closeSubpath();
        p.fillPath(arrow, c.held);
    } else if (span.end == SpanAllKeysUp && endsInView) {
        p.fillRect(QRect(r.right(), r.y(), 1, r.height()), c.mark);
    }
}

// Draws a loop as a bracket open at the bottom: a line along the top and a leg at either end, with
// the run count inside where it fits. Like DrawSpan it relies on the caller's font.
void DrawLoop(QPainter& p, const TimelineLoop& loop, const TimelineBox& box, bool highlighted)
{
    const TimelineColours& c = Colours();
    const QRect r = RectOf(box);
    if (highlighted)
        p.fillRect(r, c.band);
    p.setPen(QPen(highlighted ? c.outline : c.loop, highlighted ? 2 : 1));
    // One pixel below the box's top, which leaves room for the two-pixel pen of a highlighted
    // loop.
    const int y = r.y() + 1;
    p.drawLine(r.left(), y, r.right(), y);
    p.drawLine(r.left(), y, r.left(), r.bottom());
    // A negative endRow means the loop was never closed, so its right leg is left out.
    if (loop.endRow >= 0)
        p.drawLine(r.right(), y, r.right(), r.bottom());
    const QString runs = QStringLiteral("\u00d7%1").arg(loop.runs);
    const QFontMetrics metrics(p.font());
    if (r.width() >= metrics.horizontalAdvance(runs) + 6 && r.height() >= 6) {
        p.setPen(c.text);
        p.drawText(r.adjusted(3, 1, -2, 1), Qt::AlignLeft | Qt::AlignVCenter, runs);
    }
}

// One symbol per kind of mark, the legend's too: each reads apart from the others.
void DrawSymbol(QPainter& p, int symbol, const QRectF& g)
{
    // Changes the painter's pen and brush without putting them back, so both callers wrap it in
    // save() and restore().
    const TimelineColours& c = Colours();
    const QPointF mid = g.center();
    // Cases that break leave an outline here, which is closed and filled with `ink` after the
    // switch. Cases that return have drawn themselves completely, and falling through to the fill
    // would add nothing but an empty path.
    QPainterPath path;
    QColor ink = c.mark;
    switch (symbol) {
    case LegendBar:
        p.fillRect(QRectF(g.left(), g.top() + g.height() / 4, g.width(), g.height() / 2), c.key);
        return;
    case LegendHeld:
        p.fillRect(QRectF(g.left(), g.top() + g.height() / 4, g.width() * 0.6, g.height() / 2),
                   c.key);
        path.moveTo(g.left() + g.width() * 0.6, g.top());
        path.lineTo(g.right(), mid.y());
        path.lineTo(g.left() + g.width() * 0.6, g.bottom());
        ink = c.held;
        break;
    case LegendAllKeysUp: // a bar across the lane with an arrow up: every key let go
        p.fillRect(QRectF(mid.x() - 1, g.top() + 2, 2, g.height() - 2), c.mark);
        p.fillRect(QRectF(g.left(), g.bottom() - 1.5, g.width(), 1.5), c.mark);
        path.moveTo(g.left() + 1, g.top() + g.height() * 0.45);
        path.lineTo(mid.x(), g.top());
        path.lineTo(g.right() - 1, g.top() + g.height() * 0.45);
        break;
    case LegendPause: // two upright bars
        path.addRect(QRectF(g.left() + g.width() * 0.12, g.top(), g.width() * 0.28, g.height()));
        path.addRect(QRectF(g.left() + g.width() * 0.6, g.top(), g.width() * 0.28, g.height()));
        break;
    case LegendStop: // a filled octagon
        for (int i = 0; i < 8; ++i) {
            // Starting at 22.5 degrees puts two corners, at 67.5 and 112.5, on the same height, so
            // the octagon lies flat on its sides instead of standing on a point.
            const double a = (22.5 + 45.0 * i) * 3.14159265358979 / 180.0;
            const QPointF pt(mid.x() + g.width() / 2 * std::cos(a),
                             mid.y() + g.height() / 2 * std::sin(a));
            if (i == 0)
                path.moveTo(pt);
            else
                path.lineTo(pt);
        }
        ink = c.held;
        break;
    case LegendLoneLoopEnd: // a closing bracket that closes nothing
        p.setPen(QPen(c.held, 2));
        p.drawLine(QPointF(g.left() + 2, g.top()), QPointF(g.right() - 2, g.top()));
        p.drawLine(QPointF(g.right() - 2, g.top()), QPointF(g.right() - 2, g.bottom()));
        p.drawLine(QPointF(g.left() + 2, g.bottom()), QPointF(g.right() - 2, g.bottom()));
        return;
    case LegendWheel: // down, then up in the lane
        path.moveTo(g.topLeft());
        path.lineTo(g.topRight());
        path.lineTo(mid.x(), g.bottom());
        break;
    case LegendMotion:
        path.moveTo(mid.x(), g.top());
        path.lineTo(g.right(), mid.y());
        path.lineTo(mid.x(), g.bottom());
        path.lineTo(g.left(), mid.y());
        ink = c.motion;
        break;
    case LegendConsumer:
        path.addEllipse(g);
        ink = c.consumer;
        break;
    case LegendPressAgain: // a red cross
        p.setPen(QPen(c.held, 2));
        p.drawLine(g.topLeft() + QPointF(1, 1), g.bottomRight() - QPointF(1, 1));
        p.drawLine(g.topRight() + QPointF(-1, 1), g.bottomLeft() + QPointF(1, -1));
        return;
    case LegendLoneRelease: // a red ring
        p.setPen(QPen(c.held, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(g.adjusted(1, 1, -1, -1));
        return;
    case LegendCut: // a red zigzag
        p.setPen(QPen(c.held, 1.5));
        // Four strokes, each a quarter of the height. The side flips with i, so a stroke starts
        // where the last one ended: the first runs from -2 to +2 around the middle, the second
        // from +2 back to -2.
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(mid.x() + (i % 2 ? 2 : -2), g.top() + g.height() * i / 4),
                       QPointF(mid.x() + (i % 2 ? -2 : 2), g.top() + g.height() * (i + 1) / 4));
        return;
    // Also the fallback: a symbol number without a case of its own is drawn as a loop bracket.
    default: // LegendLoop
        p.setPen(QPen(c.loop, 1));
        p.drawLine(QPointF(g.left(), g.top() + 2), QPointF(g.right(), g.top() + 2));
        p.drawLine(QPointF(g.left(), g.top() + 2), QPointF(g.left(), g.bottom()));
        p.drawLine(QPointF(g.right(), g.top() + 2), QPointF(g.right(), g.bottom()));
        return;
    }
    path.closeSubpath();
    p.fillPath(path, ink);
}

// Both wheel directions share one legend symbol; DrawMark draws the upward one itself and does not
// ask here for it. A kind without a case falls to the lone loop end, so a new kind of mark needs
// its own line.
int SymbolOfMark(int kind)
{
    switch (kind) {
    case MarkWheelDown:
    case MarkWheelUp:
        return LegendWheel;
    case MarkMotion:
        return LegendMotion;
    case MarkConsumer:
        return LegendConsumer;
    case MarkAllKeysUp:
        return LegendAllKeysUp;
    case MarkPause:
        return LegendPause;
    case MarkScriptStop:
        return LegendStop;
    case MarkPressAgain:
        return LegendPressAgain;
    case MarkLoneRelease:
        return LegendLoneRelease;
    default:
        return LegendLoneLoopEnd;
    }
}

void DrawMark(QPainter& p, const TimelineMark& mark, const TimelineBox& box, bool highlighted)
{
    const TimelineColours& c = Colours();
    const QRect r = RectOf(box);
    // A box without area gets neither symbol nor highlight.
    if (r.width() <= 0 || r.height() <= 0)
        return;
    if (highlighted)
        p.fillRect(r, c.band);
    // The symbol is square, limited by the box and by 11 pixels: a box of 16 by 13 gives 11, one
    // of 16 by 9 gives 9. Centring is done in fractions, so odd and even sizes both sit in the
    // middle.
    const double size = std::min({r.width(), r.height(), 11});
    const QPointF centre = QRectF(r).center();
    const QRectF glyph(centre.x() - size / 2.0, centre.y() - size / 2.0, size, size);
    if (mark.kind == MarkWheelUp) {
        // The wheel's two directions: the same triangle, turned.
        QPainterPath up;
        up.moveTo(glyph.bottomLeft());
        up.lineTo(glyph.bottomRight());
        up.lineTo(glyph.center().x(), glyph.top());
        up.closeSubpath();
        p.fillPath(up, c.mark);
    } else {
        p.save();
        DrawSymbol(p, SymbolOfMark(mark.kind), glyph);
        p.restore();
    }
    if (highlighted) {
        p.setPen(QPen(c.outline, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

// The words of consumer and control marks beside them, where there is room.
void DrawMarkWords(QPainter& p, const TimelineLayout& layout, const TimelinePicture& picture)
{
    // Motion marks get their words too. A word that finds no room is left out whole rather than
    // shortened, since the tooltip gives it in full.
    const TimelineColours& c = Colours();
    const QFontMetrics metrics(p.font());
    const QRect plot = RectOf(picture.plot);
    // The words of each lane go right of their mark, until the next mark of the lane.
    std::vector<int> laneEnd(layout.lanes.size(), plot.left());
    for (const PlacedItem& item : picture.items) {
        if (item.ref.kind != ItemMark)
            continue;
        const TimelineMark& mark = layout.marks[static_cast<size_t>(item.ref.index)];
        if (mark.kind != MarkConsumer && mark.kind != MarkAllKeysUp && mark.kind != MarkPause &&
            mark.kind != MarkScriptStop && mark.kind != MarkMotion)
            continue;
        // A reference, so the assignment at the end of the loop moves the lane's limit for the
        // marks that follow. A word on pixels 100 to 139 sets it to 141.
        int& end = laneEnd[static_cast<size_t>(mark.lane)];
        const QString text = Text(mark.label);
        const int w = metrics.horizontalAdvance(text) + 4;
        const QRect r(item.box.x + item.box.w + 1, item.box.y, w, item.box.h);
        if (r.left() < end || !plot.contains(r))
            continue;
        // Only where the next mark of the lane leaves room.
        bool free = true;
        // Tests against marks of every kind in the lane, including those that carry no words,
        // because a word may not cover a neighbour's symbol. Bars and loops don't count.
        for (const PlacedItem& other : picture.items)
            if (other.ref.kind == ItemMark && other.ref != item.ref &&
                layout.marks[static_cast<size_t>(other.ref.index)].lane == mark.lane &&
                RectOf(other.box).intersects(r)) {
                free = false;
                break;
            }
        if (!free)
            continue;
        p.setPen(c.text);
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, text);
        end = r.right() + 2;
    }
}

void DrawLegend(QPainter& p, const TimelinePicture& picture)
{
    if (picture.legend.empty())
        return;
    const TimelineColours& c = Colours();
    // Starts as a null rectangle, which united() ignores, so the first line's box becomes the
    // start of the union.
    QRect all;
    for (const PlacedLegend& line : picture.legend)
        all = all.united(RectOf(line.box));
    QColor back = c.background;
    // Barely see-through: 250 of 255 hides the lanes beneath enough for the text to be read.
    back.setAlpha(250);
    p.fillRect(all.adjusted(-3, -1, 3, 1), back);
    p.setPen(skin::kPanelEdge);
    p.drawRect(all.adjusted(-3, -1, 2, 0));
    p.setFont(TimelineFont(FontPixels(picture) - 1));
    for (const PlacedLegend& line : picture.legend) {
        const QRect r = RectOf(line.box);
        const double s = std::min(r.height() - 3, 10);
        p.save();
        DrawSymbol(p, line.symbol, QRectF(r.x() + 2, r.y() + (r.height() - s) / 2, s + 4, s));
        p.restore();
        p.setPen(c.text);
        p.drawText(r.adjusted(static_cast<int>(s) + 10, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   Text(line.text));
    }
}

void DrawFooter(QPainter& p, const TimelineLayout& layout, const TimelinePicture& picture)
{
    const TimelineColours& c = Colours();
    const TimelineBox& footer = picture.footer;
    if (footer.h <= 0)
        return;
    const int pixels = FontPixels(picture);
    // The summary's line reaches down to the first warning: with the footer at 300 and that
    // warning at 314 it is 14 high. Without warnings the summary is centred in the whole footer.
    const int lineH =
        picture.warnings.empty() ? footer.h : picture.warnings.front().box.y - footer.y;
    p.setFont(TimelineFont(pixels, true));
    const QFontMetrics bold(p.font());
    p.setPen(c.text);
    const QRect first(4, footer.y, footer.w - 8, std::min(lineH, footer.h));
    p.drawText(first, Qt::AlignLeft | Qt::AlignVCenter,
               bold.elidedText(Text(picture.footerText), Qt::ElideRight, first.width()));
    p.setFont(TimelineFont(pixels));
    const QFontMetrics plain(p.font());
    for (const PlacedItem& line : picture.warnings) {
        const TimelineWarning& warning = layout.warnings[static_cast<size_t>(line.ref.index)];
        const QRect r = RectOf(line.box);
        p.setPen(c.held);
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                   plain.elidedText(QStringLiteral("\u26a0 ") + Text(warning.text), Qt::ElideRight,
                                    r.width()));
    }
    // The count of further warnings fills the rest of the last warning's line, up to four pixels
    // before the footer's edge. ClickOffItems takes clicks in that space.
    if (!picture.moreWarnings.empty() && !picture.warnings.empty()) {
        const QRect last = RectOf(picture.warnings.back().box);
        p.setPen(c.mutedText);
        p.drawText(QRect(last.right() + 2, last.y(), footer.w - last.right() - 6, last.height()),
                   Qt::AlignRight | Qt::AlignVCenter, Text(picture.moreWarnings));
    }
}

} // namespace

// Paints from back to front, so the order of the calls decides what covers what: stripes, names
// and grid first, then bands, items and their words, and the footer and legend last. The layout
// and the picture must belong together, as the picture's items hold indexes into the layout's
// vectors.
void DrawTimeline(QPainter& p, const TimelineLayout& layout, const TimelinePicture& picture,
                  std::span<const TimelineRef> highlighted)
{
    const TimelineColours& c = Colours();
    p.save();
    p.setClipRect(RectOf(picture.frame));
    p.fillRect(RectOf(picture.frame), c.background);
    // Off so that the straight one-pixel lines stay sharp. The slanted zigzag turns it on for
    // itself.
    p.setRenderHint(QPainter::Antialiasing, false);

    const TimelineBox& header = picture.header;
    p.setFont(TimelineFont(std::min(header.h - 5, 12), true));
    p.setPen(c.mutedText);
    p.drawText(QRect(4, header.y, 80, header.h), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("TIMELINE"));

    DrawStripes(p, picture);
    DrawLaneNames(p, layout, picture, {});
    DrawScale(p, picture);

    // The selected rows' times as bands across the lanes, under everything else.
    const TimelineBox& plot = picture.plot;
    // Bands are drawn for marks alone, since bars and loops already show their own extent. An item
    // the picture does not place has a box of no width and is passed over.
    for (const TimelineRef& item : highlighted) {
        const TimelineBox box = BoxOfItem(picture, item);
        if (item.kind == ItemMark && box.w > 0)
            p.fillRect(QRect(box.x + box.w / 2 - 1, plot.y, 3, plot.h), c.band);
    }
    // The font for the bars, loops and mark words, which all measure their text with whatever the
    // painter holds.
    p.setFont(TimelineFont(FontPixels(picture) - 1));
    for (const PlacedItem& item : picture.items) {
        const bool on = IsHighlighted(highlighted, item.ref);
        // The index means a span, a loop or a mark depending on the item's kind, so it is used
        // only inside the matching branch.
        const auto index = static_cast<size_t>(item.ref.index);
        if (item.ref.kind == ItemSpan)
            DrawSpan(p, layout, picture, layout.spans[index], item.box, on);
        else if (item.ref.kind == ItemLoop)
            DrawLoop(p, layout.loops[index], item.box, on);
        else
            DrawMark(p, layout.marks[index], item.box, on);
    }
    DrawMarkWords(p, layout, picture);

    if (picture.cutX >= 0) {
        // Where the string read from the mouse was shortened: a red zigzag through the lanes.
        p.save();
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(c.held, 1.5));
        const int top = picture.scale.y;
        const int bottom = plot.y + plot.h;
        // Strokes of six pixels that change side each time: the first goes from -2 to +2, the next
        // from +2 to -2. The last one is cut at the bottom so it doesn't run into the footer.
        for (int y = top; y < bottom; y += 6)
            p.drawLine(
                QPointF(picture.cutX + ((y - top) / 6 % 2 ? 2 : -2), y),
                QPointF(picture.cutX + ((y - top) / 6 % 2 ? -2 : 2), std::min(y + 6, bottom)));
        p.restore();
        p.setPen(c.held);
        p.setFont(TimelineFont(FontPixels(picture) - 1, true));
        p.drawText(QRect(picture.cutX + 4, picture.scale.y, 60, picture.scale.h),
                   Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("shortened"));
    }

    if (layout.rowItem.empty()) {
        p.setFont(TimelineFont(10));
        p.setPen(c.mutedText);
        p.drawText(RectOf(plot), Qt::AlignCenter | Qt::TextWordWrap,
                   QStringLiteral("No instructions"));
    }
    DrawFooter(p, layout, picture);
    DrawLegend(p, picture);
    p.setPen(skin::kPanelEdge);
    p.setBrush(Qt::NoBrush);
    p.drawRect(RectOf(picture.frame).adjusted(0, 0, -1, -1));
    p.restore();
}

void DrawTimelineCursor(QPainter& p, const TimelineLayout& layout, const TimelinePicture& picture,
                        const TimelineCursor& cursor)
{
    // Outside the plot there is nothing to add, and the names stay as DrawTimeline left them.
    if (!cursor.inside)
        return;
    const TimelineColours& c = Colours();
    p.save();
    p.setClipRect(RectOf(picture.frame));
    // The held keys' names stand out, then the line and the words.
    DrawLaneNames(p, layout, picture, cursor.held);
    const TimelineBox& plot = picture.plot;
    p.setPen(QPen(c.cursor, 1));
    p.drawLine(cursor.x, picture.scale.y, cursor.x, plot.y + plot.h - 1);
    p.setFont(TimelineFont(FontPixels(picture), true));
    const QFontMetrics metrics(p.font());
    const QString text = Text(cursor.text);
    // The box goes right of the line and flips to the left when it would leave the frame. In a
    // frame 380 wide with a box of 100, a cursor at 300 would put it at 306 to 406, so it starts
    // at 194 instead. It begins no further left than 2, and longer text is shortened.
    const int w = std::min(metrics.horizontalAdvance(text) + 16, picture.frame.w - 4);
    int x = cursor.x + 6;
    if (x + w > picture.frame.w - 2)
        x = std::max(cursor.x - 6 - w, 2);
    const QRect box(x, picture.scale.y, w, std::max(picture.scale.h, metrics.height() + 2));
    p.fillRect(box, c.cursor);
    p.setPen(c.light);
    p.drawText(box.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
               metrics.elidedText(text, Qt::ElideRight, box.width() - 8));
    // The legend stays on top of what the cursor drew.
    DrawLegend(p, picture);
    p.restore();
}

TimelineMetrics SavedTimelineMetrics(const TimelineLayout& layout)
{
    // Works on a copy of the shared metrics. The footer gets one summary line and a line for each
    // warning up to 24, so 30 warnings make 25 lines.
    TimelineMetrics m = kLargeTimelineMetrics;
    m.footerLines = 1 + std::min(static_cast<int>(layout.warnings.size()), 24);
    return m;
}

QSize SavedTimelineSize(const TimelineLayout& layout, QSize shown)
{
    const TimelineMetrics m = SavedTimelineMetrics(layout);
    const int rows = static_cast<int>(layout.stepRow.size());
    // Gives 14 pixels to each entry of stepRow within limits: 30 entries would need 420 and get
    // 640, 100 get 1400, and 200 would need 2800 and get 2400.
    const int width = m.labelWidth + std::clamp(14 * rows, 640, 2400);
    const int levels = std::min(layout.loopLevels, m.maxLoopLevelsShown);
    // Mirrors the stack from top to bottom: header, scale, loop brackets, lanes and footer, and 4
    // pixels to spare. An empty macro still counts one lane, so there is a plot for its "No
    // instructions" text. A new strip in the placed picture needs its height added here as well.
    const int height = m.headerHeight + m.scaleHeight + levels * m.loopLevelHeight +
                       m.laneHeight * std::max(static_cast<int>(layout.lanes.size()), 1) +
                       m.footerLines * m.footerLineHeight + 4;
    // The picture is at least as wide as the widget on screen; its height comes from the content
    // alone, between 160 and 4000.
    return {std::max(width, shown.width()), std::clamp(height, 160, 4000)};
}

QImage RenderTimeline(const TimelineLayout& layout, QSize size,
                      std::span<const TimelineRef> highlighted, TimelineView view,
                      const TimelineMetrics& metrics)
{
    // A QImage with no width or height is null and can't be painted on, so the image has at least
    // one pixel.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Colours().background);
    QPainter p(&image);
    const TimelinePicture picture =
        PlaceTimeline(layout, size.width(), size.height(), view, metrics);
    DrawTimeline(p, layout, picture, highlighted);
    return image;
}

// ---- CTimelineView ----

namespace {

// The parent owns the button. It takes no focus, so a click on it leaves the keyboard with the
// widget that had it, such as the command list.
QToolButton* HeaderButton(QWidget* parent, const char* name, const QString& text,
                          const QString& tip, bool checkable = false)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(tip);
    button->setCheckable(checkable);
    button->setFont(TimelineFont(9, true));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; background: %2; border: 1px solid %3;"
                       " border-radius: 3px; padding: 0px 3px; }"
                       "QToolButton:hover { background: %4; color: %5; }"
                       "QToolButton:checked { background: %4; color: %5; }")
            .arg(skin::kLight.name(), skin::kPlateTop.name(), skin::kPlateBottom.name(),
                 skin::kAccent.name(), skin::kInk.name()));
    return button;
}

// The factor for one wheel notch. The zoom buttons take two notches at once, 1.25 * 1.25 = 1.5625,
// and the zoom-out button uses the reciprocal, so the two undo each other within the limits of the
// zoom.
constexpr double kZoomStep = 1.25;

} // namespace

CTimelineView::CTimelineView(QWidget* parent, bool large_) : QWidget(parent), large(large_)
{
    setObjectName(large ? QStringLiteral("largeTimeline") : QStringLiteral("timeline"));
    // Tells Qt not to clear the widget before a paint, which avoids flicker but means paintEvent
    // has to cover the area itself. DrawTimeline does that by filling the frame first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events come only while a button is down, and the cursor line would
    // not follow a free pointer.
    setMouseTracking(true);
    fitButton = HeaderButton(this, "fitTimeline", QStringLiteral("Fit"),
                             QStringLiteral("Show the whole macro"));
    zoomOutButton = HeaderButton(this, "zoomOutTimeline", QStringLiteral("\u2212"),
                                 QStringLiteral("Zoom out (Ctrl+wheel)"));
    zoomInButton = HeaderButton(this, "zoomInTimeline", QStringLiteral("+"),
                                QStringLiteral("Zoom in (Ctrl+wheel)"));
    passesButton = HeaderButton(this, "passesTimeline", QStringLiteral("Passes"),
                                QStringLiteral("Draw every pass of the loops"), true);
    legendButton = HeaderButton(this, "legendTimeline", QStringLiteral("Key"),
                                QStringLiteral("What the symbols mean"), true);
    // Stays null in the larger view, so code that uses it checks first.
    largerButton = large ? nullptr
                         : HeaderButton(this, "largerTimeline", QStringLiteral("\u2922"),
                                        QStringLiteral("Open the timeline in a window of its own"));
    saveButton = HeaderButton(this, "saveTimeline", QStringLiteral("PNG"),
                              QStringLiteral("Save the timeline as a PNG picture"));
    connect(fitButton, &QToolButton::clicked, this, [this] { Fit(); });
    connect(zoomInButton, &QToolButton::clicked, this,
            [this] { ZoomAt(kZoomStep * kZoomStep, picture.plot.x + picture.plot.w / 2); });
    connect(zoomOutButton, &QToolButton::clicked, this,
            [this] { ZoomAt(1.0 / (kZoomStep * kZoomStep), picture.plot.x + picture.plot.w / 2); });
    // toggled also fires when the code sets the button, not just on a click. SetEveryPass and
    // SetLegendShown are written for that second entry.
    connect(passesButton, &QToolButton::toggled, this, [this](bool on) { SetEveryPass(on); });
    connect(legendButton, &QToolButton::toggled, this, [this](bool on) { SetLegendShown(on); });
    if (largerButton)
        connect(largerButton, &QToolButton::clicked, this, [this] { OpenLarger(); });
    // Looks up the callback at the click, so the owner may set it after construction, and a click
    // without one does nothing.
    connect(saveButton, &QToolButton::clicked, this, [this] {
        if (onSave)
            onSave();
    });
}

CTimelineView::~CTimelineView()
{
    // The larger window's parent is the main window, not this view, so it would outlive the view
    // if it were not deleted here. If the parent has already destroyed it, the guarded pointer is
    // null.
    if (larger)
        delete larger.data();
}

void CTimelineView::SetListWidget(CCmdListWidget* widget)
{
    // Drops the connections to the old list before taking the new one. Otherwise the old list
    // would go on invalidating this view, and setting the same list twice would connect it twice.
    if (listWidget)
        disconnect(listWidget->model(), nullptr, this, nullptr);
    if (listWidget && listWidget->selectionModel())
        disconnect(listWidget->selectionModel(), nullptr, this, nullptr);
    listWidget = widget;
    // Comes before the return for a null list, so taking the list away also empties the drawing.
    Invalidate();
    if (larger)
        larger->view->SetListWidget(widget);
    if (!listWidget)
        return;
    QAbstractItemModel* model = listWidget->model();
    // The handlers merely set flags, so a burst of row changes costs one new layout when something
    // next asks for it, not one per change.
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { Invalidate(); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { Invalidate(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { Invalidate(); });
    connect(model, &QAbstractItemModel::dataChanged, this, [this] { Invalidate(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { Invalidate(); });
    // A selection alters no row, so the layout stays valid; the view is at most moved and then
    // repainted.
    connect(listWidget->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { RevealSelection(); });
}

// A row selected in the list is brought into sight: its lane scrolled to, and when zoomed its
// time panned to.
void CTimelineView::RevealSelection()
{
    // Highlighted() calls Update(), so the layout and picture read below match the current rows.
    const std::vector<TimelineRef> items = Highlighted();
    update();
    if (items.empty())
        return;
    const TimelineRef item = items.front();
    const auto index = static_cast<size_t>(item.index);
    // -1 stands for nothing to go to. A loop sets a time but no lane, so it pans without
    // scrolling.
    int lane = -1;
    int64_t at = -1;
    if (item.kind == ItemSpan) {
        lane = layout.spans[index].lane;
        at = layout.spans[index].startMs;
    } else if (item.kind == ItemMark) {
        lane = layout.marks[index].lane;
        at = layout.marks[index].atMs;
    } else if (item.kind == ItemLoop) {
        at = layout.loops[index].startMs;
    }
    TimelineView next = view;
    const TimelineView& shown = picture.view;
    // Puts the lane in the middle: with 8 lanes shown from 0, selecting lane 12 makes lane 8 the
    // first, so 8 to 15 are seen. A lane already in sight leaves the scroll alone.
    if (lane >= 0 && picture.lanesShown > 0 &&
        (lane < shown.firstLane || lane >= shown.firstLane + picture.lanesShown))
        next.firstLane = std::max(lane - picture.lanesShown / 2, 0);
    // A span of 0 shows the whole macro, so there is no need to pan. When zoomed to 0 to 1000 ms,
    // an item at 3000 moves the start to 2500, which centres it.
    if (view.spanMs > 0 && at >= 0 && (at < shown.startMs || at > shown.startMs + shown.spanMs))
        next.startMs = at - shown.spanMs / 2;
    if (!(next == view))
        SetView(next);
}

void CTimelineView::SetRunMode(int mode)
{
    // Passed on before the early return, so the larger view is brought into line even when this
    // one already has the mode.
    if (larger)
        larger->view->SetRunMode(mode);
    if (mode == runMode)
        return;
    runMode = mode;
    Invalidate();
}

void CTimelineView::SetEveryPass(bool on)
{
    // setChecked() fires toggled, which calls this method again. That inner call finds the button
    // right and does the work; when it returns, the outer call sees the value already set and
    // stops.
    if (passesButton->isChecked() != on)
        passesButton->setChecked(on); // comes back here through the button
    if (on == everyPass)
        return;
    everyPass = on;
    view = {0, 0, view.firstLane}; // the drawn length changes: show all of it
    Invalidate();
}

void CTimelineView::SetLegendShown(bool shown)
{
    if (legendButton->isChecked() != shown)
        legendButton->setChecked(shown);
    if (shown == legendShown)
        return;
    legendShown = shown;
    // The legend affects placement alone, so the layout is kept and only the boxes are worked out
    // again.
    placed = false;
    update();
}

// Cheap by design: it sets flags and asks for a repaint, and leaves the work to Update().
void CTimelineView::Invalidate()
{
    stale = true;
    placed = false;
    update();
}

// Brings layout and picture up to date, unlike QWidget's update(), which merely schedules a paint.
// A new layout forces a new placement, while a new placement can reuse the layout; with both flags
// clear the call costs nothing.
void CTimelineView::Update()
{
    if (stale) {
        const CLVCmdList* list = listWidget ? listWidget->List() : nullptr;
        TimelineOptions options;
        options.runMode = runMode;
        options.everyPass = everyPass;
        options.cutRow = list ? list->CutRow() : -1;
        // Without a list the layout is made from no rows, with a tick of 1 ms in place of the
        // list's own, so the drawing code still gets a proper, empty layout.
        layout = list ? LayOutTimeline(list->Rows(), list->TickMs(), options)
                      : LayOutTimeline({}, 1, options);
        stale = false;
        placed = false;
    }
    if (!placed)
        Replace();
}

// Places the layout at the widget's size and view. The view stays as asked (a span of 0 follows
// the whole macro as it grows); the picture holds it as shown, kept inside the macro.
void CTimelineView::Replace()
{
    picture = PlaceTimeline(layout, width(), height(), view,
                            large ? kLargeTimelineMetrics : kTimelineMetrics, legendShown);
    placed = true;
}

// The reference is to the member itself, so what it shows changes with the next update after the
// list does.
const TimelineLayout& CTimelineView::Layout()
{
    Update();
    return layout;
}

const TimelinePicture& CTimelineView::Picture()
{
    Update();
    return picture;
}

std::vector<TimelineRef> CTimelineView::Highlighted()
{
    Update();
    const CLVCmdList* list = listWidget ? listWidget->List() : nullptr;
    if (!list)
        return {};
    return ItemsOfRows(layout, list->Selection());
}

void CTimelineView::SetView(TimelineView next)
{
    // Replace() does not look at the stale flag, so the layout has to be current before the new
    // view is placed on it.
    Update();
    view = next;
    Replace();
    update();
}

void CTimelineView::ZoomAt(double factor, int x)
{
    Update();
    const TimelineBox& plot = picture.plot;
    // Where the pointer lies across the plot, as a fraction: with the plot at 60 and 300 wide, x =
    // 135 gives 0.25. A plot without width falls back to the middle.
    const double anchor = plot.w > 0 ? static_cast<double>(x - plot.x) / plot.w : 0.5;
    // Zooms from the view as shown, not as asked, because the asked span may be 0 for the whole
    // macro and could not be scaled.
    SetView(ZoomTimeline(picture.view, layout, factor, anchor));
}

void CTimelineView::Fit()
{
    Update();
    // A span of 0 asks for the whole macro and keeps following it as it grows. The lanes stay
    // scrolled where they are.
    SetView({0, 0, picture.view.firstLane});
}

CTimelineWindow* CTimelineView::OpenLarger()
{
    // Made once and then reused. Run mode and save callback are handed over here; later changes of
    // list and run mode are passed on by the setters, while zoom and the Passes setting belong to
    // each view.
    if (!larger) {
        larger = new CTimelineWindow(window(), listWidget);
        larger->view->SetRunMode(runMode);
        larger->view->onSave = onSave;
    }
    larger->show();
    larger->raise();
    larger->activateWindow();
    return larger;
}

int CTimelineView::SavePng(const QString& path)
{
    Update();
    // The whole macro with every lane and every warning, whatever the view shows.
    const QImage image = RenderTimeline(layout, SavedTimelineSize(layout, size()), {}, {},
                                        SavedTimelineMetrics(layout));
    // Written whole or not at all: a full disk keeps a picture saved before.
    QByteArray png;
    // Encodes into memory first, so a failed encoding returns 0 before the file is touched. After
    // that the result is that of the file writer.
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return 0;
    return WriteFileWhole(path, png);
}

void CTimelineView::PlaceButtons()
{
    const int h = large ? 16 : 14;
    const int y = std::max((picture.header.h - h) / 2, 0);
    int x = width() - 3;
    // Fills the header from right to left, three pixels apart. At a width of 380 the first button,
    // 32 wide, sits at 345 and the next, 20 wide, at 322. A null button takes no room, so the
    // larger view has no gap.
    const auto put = [&x, y, h](QToolButton* button, int w) {
        if (!button)
            return;
        x -= w;
        button->setGeometry(x, y, w, h);
        x -= 3;
    };
    put(saveButton, 32);
    put(largerButton, 20);
    put(legendButton, 28);
    put(passesButton, 44);
    put(zoomInButton, 18);
    put(zoomOutButton, 18);
    put(fitButton, 26);
}

void CTimelineView::paintEvent(QPaintEvent*)
{
    // Has to come first: it updates the layout and the picture that the two calls below read
    // directly.
    const std::vector<TimelineRef> highlighted = Highlighted();
    QPainter p(this);
    DrawTimeline(p, layout, picture, highlighted);
    DrawTimelineCursor(p, layout, picture, cursor);
}

void CTimelineView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The boxes depend on the widget's size, so they are placed anew, and before PlaceButtons(),
    // which reads the header's box.
    placed = false;
    Update();
    PlaceButtons();
    update();
}

void CTimelineView::UpdateCursor(QPoint at)
{
    Update();
    const TimelineCursor next = CursorAt(layout, picture, at.x(), at.y());
    // Most small moves change nothing that is drawn, so a repaint is asked for only when the line
    // or its time differs.
    if (next.inside == cursor.inside && next.x == cursor.x && next.ms == cursor.ms)
        return;
    cursor = next;
    update();
}

void CTimelineView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    Update();
    dragging = true;
    dragged = false;
    dragStart = event->position().toPoint();
    // The view at the press is kept, and later moves pan from it by the whole distance. Adding up
    // single moves would gather rounding errors and let the time slip away from the pointer.
    dragView = picture.view;
}

void CTimelineView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Up to 3 pixels of movement still count as a click, so an unsteady hand selects instead of
    // panning.
    if (dragging && (at - dragStart).manhattanLength() > 3) {
        // Dragging pans: the time under the pointer follows it.
        dragged = true;
        const int plotW = std::max(picture.plot.w, 1);
        const double msPerPixel = static_cast<double>(dragView.spanMs) / plotW;
        // Dragging left moves forward in time. With 1500 ms over 300 pixels a pixel is 5 ms, so a
        // drag of 40 pixels to the left shows 200 ms later.
        const auto delta = static_cast<int64_t>((dragStart.x() - at.x()) * msPerPixel);
        SetView(PanTimeline(dragView, layout, delta));
    }
    // Comes after the pan, so the time at the cursor is read from the picture as it is now.
    UpdateCursor(at);
    const TimelineRef item = HitTimeline(picture, at.x(), at.y());
    setCursor(dragged ? Qt::ClosedHandCursor
              : item.kind == ItemWarning || (item.kind != ItemNone && item.kind != ItemLane)
                  ? Qt::PointingHandCursor
                  : Qt::ArrowCursor);
}

void CTimelineView::mouseReleaseEvent(QMouseEvent* event)
{
    // Worked out before the flags are cleared, because it depends on both of them.
    const bool click = dragging && !dragged && event->button() == Qt::LeftButton;
    dragging = false;
    dragged = false;
    if (!click)
        return;
    CLVCmdList* list = listWidget ? listWidget->List() : nullptr;
    // A disabled list takes no selection from the timeline either.
    if (!list || !listWidget->isEnabled())
        return;
    Update();
    const QPoint at = event->position().toPoint();
    const TimelineRef item = HitTimeline(picture, at.x(), at.y());
    const std::vector<int> rows = RowsOfItem(layout, item);
    if (rows.empty()) {
        ClickOffItems(at);
        return;
    }
    // As a click in the list: a plain click selects the item's rows alone, Ctrl adds them.
    if (!(event->modifiers() & Qt::ControlModifier))
        list->ClearSelection();
    for (int row : rows)
        list->SetSelected(row, 1);
    // Brings the first of the rows into sight; the empty case has returned above, so front() is
    // valid.
    listWidget->scrollTo(listWidget->model()->index(rows.front(), 0));
    update();
}

// The corner over the names pages through the lanes; "+ 3 more" opens the larger view, which
// has a line for each warning.
void CTimelineView::ClickOffItems(QPoint at)
{
    const TimelineBox corner{0, picture.scale.y, picture.names.w, picture.scale.h};
    const int count = static_cast<int>(layout.lanes.size());
    if (corner.Contains(at.x(), at.y()) && count > picture.lanesShown && picture.lanesShown > 0) {
        TimelineView next = view;
        const int first = picture.view.firstLane;
        // Pages on by as many lanes as are shown and wraps at the end. With 20 lanes and 8 shown,
        // a first lane of 0 asks for 8, 8 asks for 16, and 12 or more goes back to 0.
        next.firstLane = first + picture.lanesShown >= count ? 0 : first + picture.lanesShown;
        SetView(ScrollTimelineLanes(next, layout, 0, picture.lanesShown));
        return;
    }
    // The larger view has no such button and nothing larger to open, so the click is ignored
    // there.
    if (!picture.moreWarnings.empty() && !picture.warnings.empty() && largerButton) {
        const TimelineBox& last = picture.warnings.back().box;
        const TimelineBox more{last.x + last.w, last.y, picture.footer.w - last.x - last.w, last.h};
        if (more.Contains(at.x(), at.y()))
            OpenLarger();
    }
}

void CTimelineView::wheelEvent(QWheelEvent* event)
{
    Update();
    const QPoint at = event->position().toPoint();
    const QPoint angle = event->angleDelta();
    // Qt reports 120 units for one notch. Finer wheels send less, so 60 is half a step, and a
    // sideways wheel counts when there is no vertical turn.
    const double steps = (angle.y() != 0 ? angle.y() : angle.x()) / 120.0;
    if (steps == 0) {
        event->ignore();
        return;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        // A power keeps the zoom even: two notches in one event give 1.5625, the same as two
        // events of one notch, and turning back gives the reciprocal.
        ZoomAt(std::pow(kZoomStep, steps), at.x());
    } else if ((event->modifiers() & Qt::ShiftModifier) || picture.names.Contains(at.x(), at.y())) {
        // Only the direction counts here, not the size of the turn.
        SetView(ScrollTimelineLanes(picture.view, layout, steps > 0 ? -1 : 1, picture.lanesShown));
    } else {
        // A wheel step pans a tenth of what is shown; up and left go back in time.
        const double tenth = static_cast<double>(picture.view.spanMs) / 10.0;
        // At least 1 ms is taken for a step, since the result is cut to whole milliseconds: with 5
        // ms shown a tenth is 0.5 and a full notch would move nothing. With 2000 ms shown, one
        // notch up goes back 200.
        SetView(
            PanTimeline(picture.view, layout, static_cast<int64_t>(-steps * std::max(tenth, 1.0))));
    }
    // The picture has moved under a pointer that stood still, and no move event follows, so the
    // cursor is read again here.
    UpdateCursor(at);
    event->accept();
}

void CTimelineView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    cursor = {};
    update();
}

// Words the tooltip from the layout as it stands, so the caller updates it and finds the item in
// the same state. What the item's index refers to depends on its kind.
QString CTimelineView::Describe(TimelineRef item)
{
    const auto index = static_cast<size_t>(item.index);
    const auto laneName = [this](int lane) {
        return Text(layout.lanes[static_cast<size_t>(lane)].label);
    };
    const auto at = [](int64_t ms) { return QStringLiteral("%1ms").arg(ms); };
    const auto duration = [](int64_t ms) { return Text(FormatTimelineDuration(ms)); };
    if (item.kind == ItemSpan) {
        const TimelineSpan& s = layout.spans[index];
        if (s.end == SpanHeld)
            return QStringLiteral("%1: pressed at %2, never released (%3 to the end)")
                .arg(laneName(s.lane), at(s.startMs), duration(s.endMs - s.startMs));
        // The values go into one arg() call, which fills the places in a single pass. Chained
        // calls would take a percent sign with a digit in a lane's name for another place.
        return QStringLiteral("%1: %2 to %3, held %4%5")
            .arg(laneName(s.lane), at(s.startMs), at(s.endMs), duration(s.endMs - s.startMs),
                 s.end == SpanAllKeysUp ? QStringLiteral(" (All Keys Up)") : QString());
    }
    if (item.kind == ItemLoop) {
        const TimelineLoop& l = layout.loops[index];
        return QStringLiteral("Loop of %1 runs: %2 to %3%4")
            .arg(l.runs)
            .arg(at(l.startMs), at(l.endMs),
                 l.endRow < 0 ? QStringLiteral(", never closed") : QString());
    }
    if (item.kind == ItemMark) {
        const TimelineMark& m = layout.marks[index];
        return QStringLiteral("%1: %2 at %3").arg(laneName(m.lane), Text(m.label), at(m.atMs));
    }
    // Lists the full text of each warning, whichever line the pointer is on, so those that found
    // no room in the footer can be read too.
    if (item.kind == ItemWarning) {
        QStringList lines;
        for (const TimelineWarning& w : layout.warnings)
            lines << Text(w.text);
        return QStringLiteral("Click to select the row.\n") + lines.join(QLatin1Char('\n'));
    }
    if (item.kind == ItemLane && index < layout.lanes.size()) {
        // The lane's name in full, what it is, and how it is used.
        int presses = 0;
        int64_t held = 0;
        for (const TimelineSpan& s : layout.spans)
            if (s.lane == item.index) {
                ++presses;
                held += s.endMs - s.startMs;
            }
        int marks = 0;
        for (const TimelineMark& m : layout.marks)
            marks += m.lane == item.index ? 1 : 0;
        const TimelineLane& lane = layout.lanes[index];
        // Indexed by the lane's kind, so the order must match the enum's values. A kind added
        // there without a word here would leave a null entry.
        static const char* const kKinds[kLaneKinds] = {
            "mouse button", "key", "wheel", "pointer motion", "consumer key", "control rows"};
        QString text =
            QStringLiteral("%1 (%2)").arg(Text(lane.label), QString::fromLatin1(kKinds[lane.kind]));
        // The parts join into one line, such as "A (key): pressed 2 times, held ... in all, 1
        // single row". The second part starts with a colon instead of a comma when the lane has no
        // presses.
        if (presses > 0)
            text += QStringLiteral(": pressed %1 time%2, held %3 in all")
                        .arg(presses)
                        .arg(presses == 1 ? QString() : QStringLiteral("s"))
                        .arg(duration(held));
        if (marks > 0)
            text += QStringLiteral("%1%2 single row%3")
                        .arg(presses > 0 ? QStringLiteral(", ") : QStringLiteral(": "))
                        .arg(marks)
                        .arg(marks == 1 ? QString() : QStringLiteral("s"));
        return text;
    }
    return {};
}

bool CTimelineView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        Update();
        auto* help = static_cast<QHelpEvent*>(event);
        // Found afresh at the tip's position, after Update(), so the index handed to Describe()
        // fits the current layout.
        const TimelineRef item = HitTimeline(picture, help->pos().x(), help->pos().y());
        if (item.kind == ItemNone)
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), Describe(item), this);
        return true;
    }
    return QWidget::event(event);
}

CTimelineWindow::CTimelineWindow(QWidget* parent, CCmdListWidget* listWidget)
    : QDialog(parent, Qt::Window)
{
    setObjectName(QStringLiteral("timelineWindow"));
    setWindowTitle(QStringLiteral("Vantor - Timeline"));
    // Closing merely hides the window, so OpenLarger() can show the same one again with its size
    // and zoom.
    setAttribute(Qt::WA_DeleteOnClose, false);
    view = new CTimelineView(this, true);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(4, 4, 4, 4);
    box->addWidget(view);
    // Connects to the same list as the smaller view, so an edit or a selection reaches both.
    view->SetListWidget(listWidget);
    resize(900, 460);
    setMinimumSize(360, 200);
}

} // namespace vantor
