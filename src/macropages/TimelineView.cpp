/*
 * Paints a command list as a timeline of lanes, bars, loop brackets and marks, and turns clicks on
 * it back into row selections. Model signals only set a stale flag; the next paint, click, tooltip
 * or save calls Update, which computes a layout from the rows and then places it in pixels as a
 * picture. DrawTimeline paints that pair for the widget and, through RenderTimeline, for image
 * files. Items in a picture refer to the layout by index, so the two must come from the same rows.
 */
#include "macropages/TimelineView.h"

#include "macropages/CmdListView.h"
#include "pages/Pictures.h"

#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>

namespace vantor {

namespace {

// The timeline's colours, all from the skin: amber keys, graphite buttons, ink marks.
struct TimelineColours
{
    QColor background{0xff, 0xff, 0xff};
    QColor stripe{0xf4, 0xf6, 0xf8};
    QColor grid{0xe3, 0xe7, 0xec};
    QColor key = skin::kAccent;
    QColor keySelected = skin::kAccentDark;
    QColor button = skin::kPlateTop;
    QColor buttonSelected = skin::kInk;
    QColor mark = skin::kInk;
    QColor motion = skin::kMutedInk;
    QColor consumer = skin::kAccentDark;
    // Lies behind a selected mark, across the lanes at its height, and inside the bracket of a
    // selected loop.
    QColor band{0xff, 0xe9, 0xd2};
    QColor outline = skin::kInk;
    QColor text = skin::kInk;
    QColor mutedText = skin::kMutedInk;
    QColor loop = skin::kMutedInk;
    // Used for keys never released and also for a second press or a lone release.
    QColor held{0xc0, 0x39, 0x2b};
};
const TimelineColours& Colours()
{
    static const TimelineColours colours;
    return colours;
}

// Sizes are in pixels, not points, because the text has to fit boxes that are measured in pixels.
QFont TimelineFont(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// QRect counts its last pixel as part of the box: y 10 with h 40 gives bottom() 49, not 50. The -1
// and +1 terms in the drawing code below follow from this.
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

// Draws a grid line across the plot for each tick, with its label in the strip left of the plot.
void DrawScale(QPainter& p, const TimelinePicture& picture)
{
    const TimelineColours& c = Colours();
    const TimelineBox& plot = picture.plot;
    p.setFont(TimelineFont(9));
    const int labelHeight = 12;
    for (const ScaleTick& tick : picture.ticks) {
        p.setPen(c.grid);
        p.drawLine(plot.x, tick.y, plot.x + plot.w - 1, tick.y);
        p.setPen(c.mutedText);
        // Centres the label on its line but keeps it inside the frame: a tick 2 pixels below the
        // top would put the label 4 pixels above it, so it is moved down to the top edge.
        const int y = std::clamp(tick.y - labelHeight / 2, picture.frame.y,
                                 picture.frame.y + picture.frame.h - labelHeight);
        p.drawText(QRect(0, y, plot.x - 3, labelHeight), Qt::AlignRight | Qt::AlignVCenter,
                   Text(tick.label));
    }
}

void DrawLanes(QPainter& p, const TimelineLayout& layout, const TimelinePicture& picture)
{
    const TimelineColours& c = Colours();
    const TimelineBox& labels = picture.labels;
    p.setFont(TimelineFont(9));
    for (size_t l = 0; l < picture.lanes.size(); ++l) {
        const TimelineBox& lane = picture.lanes[l];
        if (l % 2 == 1)
            p.fillRect(RectOf(lane), c.stripe);
        // A lane this narrow keeps its stripe but gets no label. Widths from 7 to 11 take the
        // smaller font, and 12 and up the normal one.
        if (lane.w < 7 || labels.h < 8)
            continue;
        p.setFont(TimelineFont(lane.w < 12 ? 8 : 9));
        // The label reads upwards along its lane.
        p.save();
        // After the turn by -90 degrees, x runs up the screen and y runs right. The origin sits at
        // the foot of the label area in the middle of the lane, so a rectangle starting at -lane.w
        // / 2 is centred across it.
        p.translate(lane.x + lane.w / 2, labels.y + labels.h - 2);
        p.rotate(-90);
        const QFontMetrics metrics(p.font());
        const QString text =
            metrics.elidedText(Text(layout.lanes[l].label), Qt::ElideRight, labels.h - 4);
        p.setPen(c.text);
        p.drawText(QRect(0, -lane.w / 2, labels.h - 4, lane.w), Qt::AlignLeft | Qt::AlignVCenter,
                   text);
        p.restore();
    }
}

void DrawSpan(QPainter& p, const TimelineLayout& layout, const TimelineSpan& span,
              const TimelineBox& box, bool highlighted)
{
    const TimelineColours& c = Colours();
    const bool key = layout.lanes[static_cast<size_t>(span.lane)].kind == LaneKey;
    const QColor fill =
        key ? (highlighted ? c.keySelected : c.key) : (highlighted ? c.buttonSelected : c.button);
    const QRect r = RectOf(box);
    p.fillRect(r, fill);
    if (highlighted) {
        p.setPen(QPen(c.outline, 1));
        p.setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel past the rectangle's width and height, so it is
        // shrunk to stay on the bar.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    if (span.end == SpanHeld && r.width() > 0) {
        // Never released: a red foot with an arrow down off the end.
        const int foot = std::min(6, r.height());
        // For a box with y 10 and height 40, bottom() is 49 and the foot fills rows 44 to 49. The
        // arrow's tip is then at 43, directly above it. A bar shorter than 6 pixels is all foot.
        p.fillRect(QRect(r.x(), r.bottom() - foot + 1, r.width(), foot), c.held);
        QPainterPath arrow;
        const int mid = r.x() + r.width() / 2;
        arrow.moveTo(mid - 3, r.bottom() - foot - 4);
        arrow.lineTo(mid + 3, r.bottom() - foot - 4);
        arrow.lineTo(mid, r.bottom() - foot);
        arrow.closeSubpath();
        p.fillPath(arrow, c.held);
    } else if (span.end == SpanAllKeysUp) {
        p.fillRect(QRect(r.x(), r.bottom(), r.width(), 1), c.mark);
    }
}

// Draws a bracket open to the right. A loop with a negative endRow was never closed, so its lower
// arm is left out.
void DrawLoop(QPainter& p, const TimelineLoop& loop, const TimelineBox& box, bool highlighted)
{
    const TimelineColours& c = Colours();
    const QRect r = RectOf(box);
    p.setPen(QPen(highlighted ? c.outline : c.loop, highlighted ? 2 : 1));
    const int x = r.x() + 1;
    p.drawLine(x, r.top(), x, r.bottom());
    p.drawLine(x, r.top(), r.right(), r.top());
    if (loop.endRow >= 0)
        p.drawLine(x, r.bottom(), r.right(), r.bottom());
    if (highlighted)
        p.fillRect(r.adjusted(2, 1, 0, 0), c.band);
}

void DrawMark(QPainter& p, const TimelineMark& mark, const TimelineBox& box, bool highlighted)
{
    const TimelineColours& c = Colours();
    const QRect r = RectOf(box);
    if (r.width() <= 0 || r.height() <= 0)
        return;
    // The glyph is a centred square of at most 9 pixels that shrinks with the box: a box of 20 by
    // 6 gives a glyph of 6.
    const int size = std::min({r.width(), r.height(), 9});
    const QPointF centre = QRectF(r).center();
    const QRectF glyph(centre.x() - size / 2.0, centre.y() - size / 2.0, size, size);
    if (highlighted)
        p.fillRect(r, c.band);
    QColor ink = c.mark;
    QPainterPath path;
    // The triangle and diamond cases add all sides but the last; closeSubpath after the switch
    // supplies it.
    switch (mark.kind) {
    case MarkWheelDown:
        path.moveTo(glyph.topLeft());
        path.lineTo(glyph.topRight());
        path.lineTo(glyph.center().x(), glyph.bottom());
        break;
    case MarkWheelUp:
        path.moveTo(glyph.bottomLeft());
        path.lineTo(glyph.bottomRight());
        path.lineTo(glyph.center().x(), glyph.top());
        break;
    case MarkMotion:
        ink = c.motion;
        path.moveTo(glyph.center().x(), glyph.top());
        path.lineTo(glyph.right(), glyph.center().y());
        path.lineTo(glyph.center().x(), glyph.bottom());
        path.lineTo(glyph.left(), glyph.center().y());
        break;
    case MarkConsumer:
        ink = c.consumer;
        path.addEllipse(glyph);
        break;
    case MarkPressAgain:
    case MarkLoneRelease:
        // Something off about the pairing: a short dash across the lane.
        ink = c.held;
        // Spans the full width of the box instead of the glyph, unlike the other marks.
        path.addRect(QRectF(r.x(), centre.y() - 1, r.width(), 2));
        break;
    default:
        path.addRect(glyph);
        break;
    }
    path.closeSubpath();
    p.fillPath(path, ink);
    if (highlighted) {
        p.setPen(QPen(c.outline, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

// The words of consumer and control marks, and the counts of loops, where there is room.
void DrawLabels(QPainter& p, const TimelineLayout& layout, const TimelinePicture& picture)
{
    const TimelineColours& c = Colours();
    p.setFont(TimelineFont(9));
    const QFontMetrics metrics(p.font());
    const int lineHeight = metrics.height();
    // Holds only the label drawn last, so a new label is tested against that one and not against
    // earlier ones. Turned loop counts are not recorded here.
    QRect lastLabel;
    const QRect plot = RectOf(picture.plot);
    for (const PlacedItem& item : picture.items) {
        QString text;
        QRect r;
        if (item.ref.kind == ItemLoop) {
            const TimelineLoop& loop = layout.loops[static_cast<size_t>(item.ref.index)];
            text = QStringLiteral("\u00d7%1").arg(loop.runs);
            const int w = metrics.horizontalAdvance(text) + 4;
            // The turned text needs its own length plus 4 pixels: a count 20 pixels wide fits a
            // bracket of 24 or more. In a shorter one it is written level, to the right of the
            // bracket.
            if (item.box.h >= w + 4) {
                // Along the bracket, inside its column.
                p.save();
                p.setPen(c.text);
                p.translate(item.box.x + 2, item.box.y + 2 + w);
                p.rotate(-90);
                p.drawText(QRect(0, 0, w, item.box.w - 2), Qt::AlignCenter, text);
                p.restore();
                continue;
            }
            r = QRect(item.box.x + item.box.w + 1, item.box.y + 1, w, lineHeight);
        } else if (item.ref.kind == ItemMark) {
            const TimelineMark& mark = layout.marks[static_cast<size_t>(item.ref.index)];
            if (mark.kind != MarkConsumer && mark.kind != MarkAllKeysUp && mark.kind != MarkPause &&
                mark.kind != MarkScriptStop)
                continue;
            text = Text(mark.label);
            const int w = std::min(metrics.horizontalAdvance(text) + 4, plot.width());
            const int cy = item.box.y + item.box.h / 2;
            // Mark words stand left of their mark, centred on its height. The clamping below may
            // push them back over it near the plot's left edge.
            r = QRect(item.box.x - w - 1, cy - lineHeight / 2, w, lineHeight);
        } else {
            continue;
        }
        r.moveLeft(std::clamp(r.left(), plot.left(), std::max(plot.right() - r.width(), 0)));
        r.moveTop(std::clamp(r.top(), plot.top(), std::max(plot.bottom() - r.height(), 0)));
        // A label that still does not fit the plot, or that would cover the previous one, is
        // dropped rather than cut.
        if (!plot.contains(r) || r.intersects(lastLabel))
            continue;
        QColor back = c.background;
        // Slightly transparent, so that the bars under the words still show through.
        back.setAlpha(215);
        p.fillRect(r, back);
        p.setPen(c.text);
        p.drawText(r, Qt::AlignCenter, metrics.elidedText(text, Qt::ElideRight, r.width()));
        lastLabel = r;
    }
}

} // namespace

// Paints from back to front, so the order of the steps matters: lanes, grid, selection bands,
// items, words, footer and frame. The painter's state is saved and restored for the caller.
// `picture` must have been placed from this same `layout`, since item indices are used without a
// check.
void DrawTimeline(QPainter& p, const TimelineLayout& layout, const TimelinePicture& picture,
                  std::span<const TimelineRef> highlighted)
{
    const TimelineColours& c = Colours();
    p.save();
    p.setClipRect(RectOf(picture.frame));
    p.fillRect(RectOf(picture.frame), c.background);
    p.setRenderHint(QPainter::Antialiasing, false);

    p.setFont(TimelineFont(10, true));
    p.setPen(c.mutedText);
    p.drawText(QRect(4, 0, picture.frame.w - 8, kTimelineMetrics.captionHeight),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("TIMELINE"));

    DrawLanes(p, layout, picture);
    DrawScale(p, picture);

    // The selected rows' times as bands across the lanes, under everything else.
    for (const TimelineRef& item : highlighted) {
        const TimelineBox box = BoxOfItem(picture, item);
        // Only marks get a band here, 3 pixels high and centred on the mark. Bars and brackets
        // show their selection when they are drawn.
        if (item.kind == ItemMark)
            p.fillRect(QRect(picture.plot.x, box.y + box.h / 2 - 1, picture.plot.w, 3), c.band);
    }
    for (const PlacedItem& item : picture.items) {
        const bool on = IsHighlighted(highlighted, item.ref);
        const auto index = static_cast<size_t>(item.ref.index);
        if (item.ref.kind == ItemSpan)
            DrawSpan(p, layout, layout.spans[index], item.box, on);
        else if (item.ref.kind == ItemLoop)
            DrawLoop(p, layout.loops[index], item.box, on);
        else
            DrawMark(p, layout.marks[index], item.box, on);
    }
    DrawLabels(p, layout, picture);

    if (layout.rowItem.empty()) {
        p.setFont(TimelineFont(10));
        p.setPen(c.mutedText);
        p.drawText(RectOf(picture.plot), Qt::AlignCenter | Qt::TextWordWrap,
                   QStringLiteral("No instructions"));
    }

    const TimelineBox& footer = picture.footer;
    p.setFont(TimelineFont(10, true));
    p.setPen(c.text);
    p.drawText(QRect(4, footer.y, footer.w - 8, footer.h / 2), Qt::AlignLeft | Qt::AlignVCenter,
               Text(picture.totalText));
    // The footer is split into two halves; the lower one stays blank when there is no run text.
    if (!picture.runText.empty()) {
        p.setPen(skin::kAccentDark);
        p.drawText(QRect(4, footer.y + footer.h / 2, footer.w - 8, footer.h / 2),
                   Qt::AlignLeft | Qt::AlignVCenter, Text(picture.runText));
    }
    // Drawn last so that nothing covers the border, and shrunk by one pixel so that its right and
    // bottom edges stay inside the clip.
    p.setPen(skin::kPanelEdge);
    p.setBrush(Qt::NoBrush);
    p.drawRect(RectOf(picture.frame).adjusted(0, 0, -1, -1));
    p.restore();
}

// The image is at least 1 by 1 pixel, because a QPainter cannot paint on an empty one.
QImage RenderTimeline(const TimelineLayout& layout, QSize size,
                      std::span<const TimelineRef> highlighted)
{
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Colours().background);
    QPainter p(&image);
    const TimelinePicture picture = PlaceTimeline(layout, size.width(), size.height());
    DrawTimeline(p, layout, picture, highlighted);
    return image;
}

// Each lane asks for 22 pixels of width and each row for 12 of height, on top of the fixed strips.
// Ten lanes thus add 220, while 400 rows ask for 4800 and are held at 4000. The picture is never
// narrower than the shown view, whose width must not exceed 2400 because std::clamp needs ordered
// bounds.
QSize SavedTimelineSize(const TimelineLayout& layout, QSize shown)
{
    const TimelineMetrics& m = kTimelineMetrics;
    const int lanes = static_cast<int>(layout.lanes.size());
    const int levels = std::min(layout.loopLevels, m.maxLoopLevelsShown);
    const int width = m.scaleWidth + levels * m.loopLevelWidth + 22 * lanes + 80;
    const int height = m.captionHeight + m.labelHeight + m.footerHeight +
                       12 * static_cast<int>(layout.rowItem.size());
    return {std::clamp(width, shown.width(), 2400), std::clamp(height, 600, 4000)};
}

// ---- CTimelineView ----

CTimelineView::CTimelineView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("timeline"));
    // Qt does not clear the background before a paint with this attribute, so DrawTimeline's own
    // fill has to cover the area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    saveButton = new QToolButton(this);
    saveButton->setObjectName(QStringLiteral("saveTimeline"));
    saveButton->setText(QStringLiteral("PNG"));
    saveButton->setToolTip(QStringLiteral("Save the timeline as a PNG picture"));
    saveButton->setFont(TimelineFont(9, true));
    saveButton->setCursor(Qt::PointingHandCursor);
    saveButton->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; background: %2; border: 1px solid %3;"
                       " border-radius: 3px; padding: 0px 3px; }"
                       "QToolButton:hover { background: %4; color: %5; }")
            .arg(skin::kLight.name(), skin::kPlateTop.name(), skin::kPlateBottom.name(),
                 skin::kAccent.name(), skin::kInk.name()));
    connect(saveButton, &QToolButton::clicked, this, [this] {
        if (onSave)
            onSave();
    });
}

// The widget is borrowed, not owned. The previous one must still exist at this call, as its model
// is used to disconnect.
void CTimelineView::SetListWidget(CCmdListWidget* widget)
{
    if (listWidget)
        disconnect(listWidget->model(), nullptr, this, nullptr);
    listWidget = widget;
    // Comes before the null check so that the view also redraws when the list is taken away.
    Invalidate();
    if (!listWidget)
        return;
    QAbstractItemModel* model = listWidget->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { Invalidate(); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { Invalidate(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { Invalidate(); });
    connect(model, &QAbstractItemModel::dataChanged, this, [this] { Invalidate(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { Invalidate(); });
    // A selection change needs a repaint only: highlights are looked up at each paint and do not
    // alter the layout.
    connect(listWidget->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { update(); });
}

// Defers the work: a burst of model signals costs one new layout, made when it is next needed.
void CTimelineView::Invalidate()
{
    stale = true;
    update();
}

// Not QWidget::update(), which only schedules a paint. The layout must be made first, since the
// picture is placed from it. Without a list an empty layout is used, so there is still something
// valid to draw.
void CTimelineView::Update()
{
    if (!stale)
        return;
    const CLVCmdList* list = listWidget ? listWidget->List() : nullptr;
    layout = list ? LayOutTimeline(list->Rows(), list->TickMs()) : LayOutTimeline({}, 1);
    picture = PlaceTimeline(layout, width(), height());
    stale = false;
}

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

// Places the layout anew at the saved size instead of reusing the widget's picture. No highlights
// are passed, so the selection does not appear in the file.
int CTimelineView::SavePng(const QString& path)
{
    Update();
    const QImage image = RenderTimeline(layout, SavedTimelineSize(layout, size()));
    return image.save(path, "PNG") ? 1 : 0;
}

void CTimelineView::paintEvent(QPaintEvent*)
{
    // This call also brings `layout` and `picture` up to date, even when there is no list, so it
    // must stay before DrawTimeline.
    const std::vector<TimelineRef> highlighted = Highlighted();
    QPainter p(this);
    DrawTimeline(p, layout, picture, highlighted);
}

void CTimelineView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // At a width of 130 the button starts at 94 and ends 3 pixels before the right edge.
    saveButton->setGeometry(width() - 36, 2, 33, 15);
    Invalidate();
}

// Without a list, with a disabled list or for another button, the press goes to QWidget and the
// selection stays as it is.
void CTimelineView::mousePressEvent(QMouseEvent* event)
{
    CLVCmdList* list = listWidget ? listWidget->List() : nullptr;
    if (!list || !listWidget->isEnabled() || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Rows may have changed since the last paint; a stale picture would lead the click to the
    // wrong rows.
    Update();
    const QPoint at = event->position().toPoint();
    const TimelineRef item = HitTimeline(picture, at.x(), at.y());
    const std::vector<int> rows = RowsOfItem(layout, item);
    // A click on empty space returns before anything is cleared, so it keeps the selection.
    if (rows.empty())
        return;
    // As a click in the list: a plain click selects the item's rows alone, Ctrl adds them.
    if (!(event->modifiers() & Qt::ControlModifier))
        list->ClearSelection();
    for (int row : rows)
        list->SetSelected(row, 1);
    listWidget->scrollTo(listWidget->model()->index(rows.front(), 0));
    update();
}

// Builds the tooltip text from the current layout, so Update must have run first. The index is
// used only once the kind is known, and an item of no known kind gives an empty text.
QString CTimelineView::Describe(TimelineRef item)
{
    const auto index = static_cast<size_t>(item.index);
    const auto laneName = [this](int lane) {
        return Text(layout.lanes[static_cast<size_t>(lane)].label);
    };
    const auto at = [](int64_t ms) { return Text(FormatScaleLabel(ms)); };
    if (item.kind == ItemSpan) {
        const TimelineSpan& s = layout.spans[index];
        const QString held = Text(FormatTimelineDuration(s.endMs - s.startMs));
        if (s.end == SpanHeld)
            return QStringLiteral("%1: pressed at %2, never released (%3 to the end)")
                .arg(laneName(s.lane), at(s.startMs), held);
        // One call fills all the places at once, so a percent sign in a lane's label is not taken
        // for another place.
        return QStringLiteral("%1: %2 to %3, held %4%5")
            .arg(laneName(s.lane), at(s.startMs), at(s.endMs), held,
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
    return {};
}

bool CTimelineView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        // A tooltip can be asked for between a change of the rows and the next paint.
        Update();
        auto* help = static_cast<QHelpEvent*>(event);
        const TimelineRef item = HitTimeline(picture, help->pos().x(), help->pos().y());
        if (item.kind == ItemNone)
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), Describe(item), this);
        return true;
    }
    return QWidget::event(event);
}

} // namespace vantor
