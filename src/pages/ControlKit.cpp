#include "pages/ControlKit.h"

#include "pages/Pictures.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace vantor {

namespace {

// Applies `change` to every pixel of the picture.
template <typename Change> QPixmap Recoloured(const QPixmap& source, Change change)
{
    if (source.isNull())
        return source;
    // Unpremultiplied 32-bit pixels let the scan line be read as QRgb and the colours change
    // independently of alpha.
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = change(line[x]);
    }
    return QPixmap::fromImage(image);
}

// Moves each channel a quarter of the way to white plus 12, capped at 255: 100 becomes 100 + 38 +
// 12 = 150. The fixed 12 lifts even bright channels. Alpha stays, so the outline does not change.
QPixmap Brightened(const QPixmap& source)
{
    return Recoloured(source, [](QRgb c) {
        auto up = [](int v) { return std::min(255, v + (255 - v) / 4 + 12); };
        return qRgba(up(qRed(c)), up(qGreen(c)), up(qBlue(c)), qAlpha(c));
    });
}

// Grey and faded: a disabled control looks switched off whatever its colours.
QPixmap Greyed(const QPixmap& source)
{
    return Recoloured(source, [](QRgb c) {
        // Two parts of 150 to one part of the pixel's grey squeeze the contrast: black gives 100,
        // white gives 185. Opaque alpha 255 drops to 191, while fully transparent pixels stay
        // transparent.
        const int g = (qGray(c) + 2 * 150) / 3;
        return qRgba(g, g, g, qAlpha(c) * 3 / 4);
    });
}

} // namespace

void SetControlNumber(QWidget* widget, int control)
{
    widget->setObjectName(QString::number(control));
    widget->setProperty("control", control);
}

int ControlNumber(const QWidget* widget)
{
    // Returns 0 both for null and for a widget that was never given a number.
    return widget ? widget->property("control").toInt() : 0;
}

// ---- CBitmapButton ----

CBitmapButton::CBitmapButton(QWidget* parent, int control) : QAbstractButton(parent)
{
    SetControlNumber(this, control);
    // A click leaves the keyboard focus where it was, for example in a text field.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void CBitmapButton::SetPictures(int normalPicture, int overPicture)
{
    normalNumber = normalPicture;
    overNumber = overPicture;
    // Picture number 0 means no hover picture; the null pixmap makes SetPixmaps brighten the
    // normal one instead.
    SetPixmaps(KeyedPicture(normalPicture), overPicture ? KeyedPicture(overPicture) : QPixmap());
}

void CBitmapButton::SetPixmaps(const QPixmap& normalPixmap, const QPixmap& overPixmap)
{
    normal = normalPixmap;
    over = overPixmap.isNull() ? Brightened(normalPixmap) : overPixmap;
    disabled = Greyed(normalPixmap);
    busyLayer = QPixmap();
    if (!normal.isNull())
        resize(normal.size());
    update();
}

void CBitmapButton::SetTooltipText(const QString& text)
{
    setToolTip(text);
}

// The hatching is made when a job first makes the button busy, not in every repaint of a job:
// a window of busy buttons repaints at the job's start, between two of its ticks.
void CBitmapButton::SetBusy(bool on)
{
    busy = on;
    if (busy)
        BusyLayer();
    update();
}

// Amber hatching over the picture's own shape.
const QPixmap& CBitmapButton::BusyLayer()
{
    if ((!busyLayer.isNull() && busyLayer.size() == size()) || width() <= 0 || height() <= 0)
        return busyLayer;
    QImage layer(size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xf0, 0x89, 0x2a, 150), 2));
    for (int x = -height(); x < width(); x += 7)
        p.drawLine(x, height(), x + height(), 0);
    if (!normal.isNull()) {
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawPixmap(0, 0, normal);
    }
    p.end();
    busyLayer = QPixmap::fromImage(layer);
    return busyLayer;
}

QSize CBitmapButton::sizeHint() const
{
    return normal.isNull() ? QSize(16, 16) : normal.size();
}

void CBitmapButton::enterEvent(QEnterEvent* event)
{
    hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CBitmapButton::leaveEvent(QEvent* event)
{
    hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// Clicks on the keyed-out corners of a picture miss the button.
bool CBitmapButton::hitButton(const QPoint& pos) const
{
    if (normal.isNull())
        return QAbstractButton::hitButton(pos);
    // Tests the normal picture even while another is shown, so the clickable shape stays the same
    // in every state. Positions outside the picture miss too.
    const QImage image = normal.toImage();
    return image.valid(pos) && qAlpha(image.pixel(pos)) != 0;
}

void CBitmapButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool enabled = isEnabled();
    const QPixmap& picture = !enabled ? disabled : (hovered || isDown()) ? over : normal;
    p.drawPixmap(isDown() ? QPoint(1, 1) : QPoint(0, 0), picture);
    // Amber hatching: the control waits for the running job.
    if (busy)
        p.drawPixmap(0, 0, BusyLayer());
}

// ---- CHoverButton ----

CHoverButton::CHoverButton(QWidget* parent, int control, int picture, const QString& tooltip)
    : CBitmapButton(parent, control)
{
    SetPictures(picture);
    if (!tooltip.isEmpty())
        SetTooltipText(tooltip);
}

// ---- CPictureLabel ----

CPictureLabel::CPictureLabel(QWidget* parent, int control) : QLabel(parent)
{
    SetControlNumber(this, control);
    // Mouse events pass through to whatever lies beneath the picture.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CPictureLabel::SetPicture(int picture)
{
    number = picture;
    const QPixmap pixmap = KeyedPicture(picture);
    setPixmap(pixmap);
    if (!pixmap.isNull())
        resize(pixmap.size());
}

// ---- CBitmapSlider ----

CBitmapSlider::CBitmapSlider(QWidget* parent, int control) : QWidget(parent)
{
    SetControlNumber(this, control);
    SetThumbs(pic::ThumbNormal, pic::ThumbActive);
    setCursor(Qt::PointingHandCursor);
}

void CBitmapSlider::SetChannel(int picture)
{
    channelNumber = picture;
    channel = KeyedPicture(picture);
    if (!channel.isNull())
        resize(channel.size());
    update();
}

void CBitmapSlider::SetThumbs(int normalPicture, int activePicture)
{
    thumb = KeyedPicture(normalPicture);
    thumbActive = KeyedPicture(activePicture);
    update();
}

// A hi below lo collapses the range to lo. The position is pulled into the new range without a
// signal.
void CBitmapSlider::SetRange(int lo, int hi)
{
    minimum = lo;
    maximum = std::max(lo, hi);
    pos = std::clamp(pos, minimum, maximum);
    update();
}

void CBitmapSlider::SetMargins(int left, int right)
{
    marginLeft = std::max(0, left);
    marginRight = std::max(0, right);
    update();
}

void CBitmapSlider::SetPos(int value)
{
    pos = std::clamp(value, minimum, maximum);
    update();
}

QSize CBitmapSlider::sizeHint() const
{
    return channel.isNull() ? QSize(200, 24) : channel.size();
}

int CBitmapSlider::ThumbWidth() const
{
    return thumb.isNull() ? 10 : thumb.width();
}

int CBitmapSlider::XOfPos(int value) const
{
    // x0 and x1 are where the thumb's centre stops, half a thumb inside the margins. With width
    // 200, no margins and a thumb of 10 they are 5 and 195, so value 50 of 0..100 lies at 5 + 190
    // * 50 / 100 = 100.
    const int x0 = marginLeft + ThumbWidth() / 2;
    const int x1 = width() - marginRight - ThumbWidth() / 2;
    // An empty range would divide by zero below.
    if (maximum <= minimum)
        return x0;
    return x0 + (x1 - x0) * (std::clamp(value, minimum, maximum) - minimum) / (maximum - minimum);
}

int CBitmapSlider::PosOfX(int x) const
{
    const int x0 = marginLeft + ThumbWidth() / 2;
    const int x1 = width() - marginRight - ThumbWidth() / 2;
    if (maximum <= minimum || x1 <= x0)
        return minimum;
    const double t = double(x - x0) / double(x1 - x0);
    // The cast truncates, so adding half with the sign of t rounds to the nearest value. With the
    // ends 5 and 195 and range 0..100, x = 101 gives 50.53, hence 51. An x beyond the ends is
    // clamped.
    const int value = minimum + static_cast<int>(t * (maximum - minimum) + (t >= 0 ? 0.5 : -0.5));
    return std::clamp(value, minimum, maximum);
}

void CBitmapSlider::DragTo(int x)
{
    const int value = PosOfX(x - grabOffset);
    // Mouse moves that stay within one value emit nothing.
    if (value == pos)
        return;
    pos = value;
    update();
    Q_EMIT Moving(ControlNumber(this), pos);
}

void CBitmapSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int x = event->position().toPoint().x();
    // With the centre at 100 and a thumb of 10, a press at 103 stores offset 3, so DragTo still
    // sees 100 and the thumb does not jump.
    const int thumbX = XOfPos(pos);
    dragging = true;
    // Grabbing the thumb keeps the grip point; a click on the channel jumps there.
    grabOffset = std::abs(x - thumbX) <= ThumbWidth() / 2 ? x - thumbX : 0;
    DragTo(x);
    // DragTo skips the repaint when the value is unchanged, yet the thumb must still switch to its
    // active picture.
    update();
}

void CBitmapSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging)
        DragTo(event->position().toPoint().x());
}

void CBitmapSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragging || event->button() != Qt::LeftButton)
        return;
    dragging = false;
    update();
    // Sent at the end of each left-button drag, even if the value never changed.
    Q_EMIT Released(ControlNumber(this), pos);
}

void CBitmapSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!channel.isNull())
        p.drawPixmap(0, 0, channel);
    const QPixmap& t = !isEnabled() ? thumb : dragging ? thumbActive : thumb;
    if (!isEnabled())
        p.setOpacity(0.45);
    p.drawPixmap(XOfPos(pos) - ThumbWidth() / 2, 0, t);
}

// ---- CTreeCtrlExp ----

CTreeCtrlExp::CTreeCtrlExp(QWidget* parent, int control) : QTreeWidget(parent)
{
    SetControlNumber(this, control);
    setAnimated(false);
    setHeaderHidden(true);
    connect(this, &QTreeWidget::itemExpanded, this, [this] { CountExpansion(); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this] { CountExpansion(); });
}

// Counts a change as quiet when it happens with updates off. The input handlers and
// SetItemExpanded below turn them off first, so their changes count as quiet.
void CTreeCtrlExp::CountExpansion()
{
    if (updatesEnabled())
        ++loudExpansions;
    else
        ++quietExpansions;
}

void CTreeCtrlExp::SetItemExpanded(QTreeWidgetItem* item, bool expanded)
{
    if (!item)
        return;
    setUpdatesEnabled(false);
    // The expansion signal fires inside this call, so updates must still be off here.
    item->setExpanded(expanded);
    setUpdatesEnabled(true);
}

// Mouse and key input may expand or collapse an item: redrawing waits until it is done.
void CTreeCtrlExp::mousePressEvent(QMouseEvent* event)
{
    setUpdatesEnabled(false);
    QTreeWidget::mousePressEvent(event);
    // Turning updates back on schedules one repaint for everything the click changed.
    setUpdatesEnabled(true);
}

void CTreeCtrlExp::mouseDoubleClickEvent(QMouseEvent* event)
{
    setUpdatesEnabled(false);
    QTreeWidget::mouseDoubleClickEvent(event);
    setUpdatesEnabled(true);
}

void CTreeCtrlExp::keyPressEvent(QKeyEvent* event)
{
    setUpdatesEnabled(false);
    QTreeWidget::keyPressEvent(event);
    setUpdatesEnabled(true);
}

} // namespace vantor
