/*
 * Paints the button pictures and row icons of the macro and script pages at run time, so no image
 * files are loaded here. Buttons are painted on a canvas of the key colour and row icons on a
 * transparent one. MakePagePictures builds one table of button images by picture number;
 * MacroPagePicture turns an entry into a keyed pixmap on its first request and serves it from a
 * cache afterwards. RowIconPixmap caches in the same way but draws a kind only when it is first
 * asked for. The caches are static and hold pixmaps, so calls belong on the GUI thread once the
 * application object exists.
 */
#include "macropages/MacroPictures.h"

#include "pages/Pictures.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace vantor {

namespace {

// The skin's colours, so that the editor's buttons sit with the rest of the window.
using namespace skin;
const QColor kLampOff(0x6a, 0x72, 0x7c);

// A new QImage has undefined pixels, so the fill is needed. Whatever the painter leaves uncovered,
// such as the corners outside a rounded plate, keeps the exact key colour and is keyed out later.
QImage GreenCanvas(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(kGreenKey);
    return image;
}

// The half-pixel inset puts the one-pixel border on pixel centres: a 62 x 24 plate is outlined
// from 0.5 to 61.5 and from 0.5 to 23.5, inside the canvas. The painter's pen and brush stay
// changed, so callers set their own before they draw on.
void Plate(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom,
           const QColor& edge)
{
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.setPen(QPen(edge, 1));
    p.setBrush(fill);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
}

// The size is in pixels, not points, so that captions keep their proportion to the 24-pixel plates
// whatever the screen's DPI.
QFont CaptionFont(int pixels)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

// An action button of the list: dark plate, light caption; the pointer-over picture is amber.
QImage ActionButton(int w, const QString& text, bool over)
{
    QImage image = GreenCanvas(w, 24);
    QPainter p(&image);
    // Smoothing is off for the plate: blended corner pixels would no longer equal the key colour
    // and would remain as a green fringe.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRectF r(0, 0, w, 24);
    if (over)
        Plate(p, r, kAccent, kAccentDark, kAccentDark.darker(130));
    else
        Plate(p, r, kPlateTop, kPlateBottom, QColor(0x14, 0x16, 0x1a));
    p.setPen(over ? QColor(0x1a, 0x12, 0x08) : kLight);
    // The caption shrinks until it fits the plate ("Move Down" on a narrow button).
    int pixels = 11;
    // A 62-pixel button leaves 56 pixels for the text. Seven pixels is the floor, so a caption
    // still too wide at that size is drawn as it is.
    while (pixels > 7 && QFontMetrics(CaptionFont(pixels)).horizontalAdvance(text) > w - 6)
        --pixels;
    p.setFont(CaptionFont(pixels));
    p.drawText(r, Qt::AlignCenter, text);
    return image;
}

// A switch of the page (toggles and run modes): a lamp at the left, lit amber when on.
QImage SwitchButton(int w, const QString& text, bool on)
{
    QImage image = GreenCanvas(w, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRectF r(0, 0, w, 24);
    Plate(p, r, on ? QColor(0xff, 0xe9, 0xd2) : QColor(0xfb, 0xfc, 0xfd),
          on ? QColor(0xf7, 0xc9, 0x98) : QColor(0xdd, 0xe2, 0xe8),
          on ? kAccentDark : QColor(0xb8, 0xc0, 0xc9));
    // Smoothing goes on only after the plate is drawn. The lamp and its rim lie inside the plate,
    // so they blend with the plate's colours and not with the key colour.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(on ? kAccentDark : kLampOff, 1));
    p.setBrush(on ? kAccent : QColor(0xe4, 0xe8, 0xec));
    p.drawEllipse(QRectF(6, 7, 10, 10));
    p.setPen(on ? QColor(0x5a, 0x2c, 0x04) : kInk);
    p.setFont(CaptionFont(11));
    // The lamp ends at x = 16 and the text starts at 20; on a 74-pixel switch it has the 52 pixels
    // up to x = 72. The caption does not shrink here, so a longer one needs a wider switch.
    p.drawText(QRectF(20, 0, w - 22, 24), Qt::AlignVCenter | Qt::AlignLeft, text);
    return image;
}

// A record button: a red dot (start) or a square (stop) in front of the caption.
QImage RecordButton(int w, bool start, bool over)
{
    // The empty caption yields the bare plate, which leaves room for the mark at the left and a
    // caption that starts at x = 22.
    QImage image = ActionButton(w, QString(), over);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe0, 0x30, 0x2a));
    if (start)
        p.drawEllipse(QRectF(8, 7, 10, 10));
    else
        p.drawRect(QRectF(8, 7, 10, 10));
    p.setPen(over ? QColor(0x1a, 0x12, 0x08) : kLight);
    p.setFont(CaptionFont(11));
    p.drawText(QRectF(22, 0, w - 24, 24), Qt::AlignVCenter | Qt::AlignLeft,
               start ? QStringLiteral("Start Record") : QStringLiteral("Stop Record"));
    return image;
}

// The head and shaft extend from the tip against the pointing direction. A down arrow with its tip
// at y = 14 has its head's base at 10 and its shaft's end at 5; an up arrow with its tip at 2 has
// them at 6 and 11.
void Arrow(QPainter& p, QPointF tip, bool down, const QColor& color)
{
    const qreal d = down ? 1 : -1;
    QPainterPath path;
    path.moveTo(tip);
    path.lineTo(tip.x() - 3.5, tip.y() - 4 * d);
    path.lineTo(tip.x() + 3.5, tip.y() - 4 * d);
    path.closeSubpath();
    p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(tip, QPointF(tip.x(), tip.y() - 9 * d));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
}

void KeyCap(QPainter& p, const QRectF& r, const QColor& color)
{
    p.setPen(QPen(color.darker(140), 1));
    p.setBrush(color.lighter(170));
    p.drawRoundedRect(r, 2.5, 2.5);
    p.setPen(QPen(color.darker(110), 1));
    p.drawLine(QPointF(r.left() + 3, r.bottom() - 3), QPointF(r.right() - 3, r.bottom() - 3));
}

// The corner radii, half the width across and slightly less down, turn the top and bottom into
// arches; the line from the top through 42 % of the height parts the two buttons.
void MouseBody(QPainter& p, const QRectF& r, const QColor& color)
{
    p.setPen(QPen(color.darker(140), 1));
    p.setBrush(color.lighter(170));
    p.drawRoundedRect(r, r.width() / 2, r.width() / 2.2);
    p.drawLine(QPointF(r.center().x(), r.top()),
               QPointF(r.center().x(), r.top() + r.height() * 0.42));
}

// Press rows point down, release rows up; the glyph says what is pressed.
QImage DrawRowIcon(int kind)
{
    QImage image(24, 16, QImage::Format_ARGB32);
    // The background has real transparency, so these icons need no keying and can be smoothed from
    // the start.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor keys(0x3f, 0x7f, 0xbf);
    const QColor buttons(0x8f, 0x5f, 0xbf);
    const QColor wheel(0x2f, 0x9f, 0x6f);
    switch (kind) {
    case KindKeyDown:
    case KindKeyUp:
        KeyCap(p, QRectF(1.5, 2.5, 12, 11), keys);
        Arrow(p, kind == KindKeyDown ? QPointF(19, 14) : QPointF(19, 2), kind == KindKeyDown,
              keys.darker(130));
        break;
    case KindButtonDown:
    case KindButtonUp:
        MouseBody(p, QRectF(3.5, 1.5, 9, 13), buttons);
        Arrow(p, kind == KindButtonDown ? QPointF(19, 14) : QPointF(19, 2), kind == KindButtonDown,
              buttons.darker(130));
        break;
    case KindWheelDown:
    case KindWheelUp:
        p.setPen(QPen(wheel.darker(140), 1));
        p.setBrush(wheel.lighter(160));
        p.drawRoundedRect(QRectF(5.5, 1.5, 6, 13), 3, 3);
        p.setPen(QPen(wheel.darker(150), 1));
        // Draws three notches, at y = 4.5, 7.5 and 10.5; the next, 13.5, would be past the limit.
        for (qreal y = 4.5; y < 13; y += 3)
            p.drawLine(QPointF(6.5, y), QPointF(10.5, y));
        Arrow(p, kind == KindWheelDown ? QPointF(19, 14) : QPointF(19, 2), kind == KindWheelDown,
              wheel.darker(130));
        break;
    case KindDelay: {
        const QColor c(0xbf, 0x7f, 0x2f);
        p.setPen(QPen(c.darker(130), 1.4));
        p.setBrush(c.lighter(175));
        p.drawEllipse(QRectF(5.5, 1.5, 13, 13));
        p.drawLine(QPointF(12, 8), QPointF(12, 4));
        p.drawLine(QPointF(12, 8), QPointF(15, 10));
        break;
    }
    case KindConsumer: {
        const QColor c(0x7f, 0x86, 0x8f);
        p.setPen(Qt::NoPen);
        p.setBrush(c.darker(120));
        QPainterPath speaker;
        speaker.moveTo(4, 6);
        speaker.lineTo(7, 6);
        speaker.lineTo(11, 2.5);
        speaker.lineTo(11, 13.5);
        speaker.lineTo(7, 10);
        speaker.lineTo(4, 10);
        speaker.closeSubpath();
        p.drawPath(speaker);
        p.setPen(QPen(c.darker(120), 1.3));
        p.setBrush(Qt::NoBrush);
        // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock: 120 degrees
        // from -60 gives a wave that bulges to the right, away from the speaker.
        p.drawArc(QRectF(9, 4, 6, 8), -60 * 16, 120 * 16);
        p.drawArc(QRectF(9, 1.5, 10, 13), -60 * 16, 120 * 16);
        break;
    }
    case KindMotion: {
        const QColor c(0xbf, 0x3f, 0x3f);
        p.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 2), QPointF(12, 14));
        p.drawLine(QPointF(5, 8), QPointF(19, 8));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPolygon(QPolygonF({QPointF(12, 0.5), QPointF(9.5, 3.5), QPointF(14.5, 3.5)}));
        p.drawPolygon(QPolygonF({QPointF(12, 15.5), QPointF(9.5, 12.5), QPointF(14.5, 12.5)}));
        p.drawPolygon(QPolygonF({QPointF(3.5, 8), QPointF(6.5, 5.5), QPointF(6.5, 10.5)}));
        p.drawPolygon(QPolygonF({QPointF(20.5, 8), QPointF(17.5, 5.5), QPointF(17.5, 10.5)}));
        break;
    }
    case KindControl: {
        const QColor c(0x4a, 0x52, 0x5e);
        p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // The arc runs 280 degrees from 40, which leaves an 80-degree gap at the right; the
        // triangle below sits at the arc's upper end and makes it a turning arrow.
        p.drawArc(QRectF(5, 2.5, 12, 11), 40 * 16, 280 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPolygon(QPolygonF({QPointF(17.5, 2), QPointF(18, 7), QPointF(13.5, 5)}));
        break;
    }
    default:
        return {};
    }
    return image;
}

// A picture number must have an entry here, or MacroPagePicture returns null for it. The widths
// suit the fixed positions in CStringPage: run-mode switches at x = 4, 82 and 160 end at 78, 156
// and 264, the last being the list's right edge.
QHash<int, QImage> MakePagePictures()
{
    QHash<int, QImage> m;
    using namespace macropic;
    const struct
    {
        int normal;
        int over;
        int width;
        const char* text;
    } actions[] = {
        {Delete, DeleteOver, 62, "DELETE"},
        {Clear, ClearOver, 62, "CLEAR"},
        {MoveDown, MoveDownOver, 62, "Move Down"},
        {MoveUp, MoveUpOver, 62, "Move Up"},
    };
    for (const auto& a : actions) {
        m[a.normal] = ActionButton(a.width, QString::fromLatin1(a.text), false);
        m[a.over] = ActionButton(a.width, QString::fromLatin1(a.text), true);
    }
    m[StartRecord] = RecordButton(112, true, false);
    m[StartRecordOver] = RecordButton(112, true, true);
    m[StopRecord] = RecordButton(112, false, false);
    m[StopRecordOver] = RecordButton(112, false, true);
    const struct
    {
        int off;
        int on;
        int width;
        const char* text;
    } switches[] = {
        {InsertOff, InsertOn, 74, "Insert"},
        {TimingOff, TimingOn, 74, "Timing"},
        {FireOff, FireOn, 74, "Fire"},
        {LoopOff, LoopOn, 74, "Loop"},
        {KeepFiringOff, KeepFiringOn, 104, "Keep Firing"},
    };
    for (const auto& s : switches) {
        m[s.off] = SwitchButton(s.width, QString::fromLatin1(s.text), false);
        m[s.on] = SwitchButton(s.width, QString::fromLatin1(s.text), true);
    }
    return m;
}

} // namespace

// A kind out of range is refused before the lookup, so it never takes up a cache entry. On a miss,
// insert returns the position of the new entry, and the last line serves both cases.
QPixmap RowIconPixmap(int kind)
{
    static QHash<int, QPixmap> cache;
    if (kind < 0 || kind >= kRowKinds)
        return {};
    auto hit = cache.constFind(kind);
    if (hit == cache.constEnd())
        hit = cache.insert(kind, QPixmap::fromImage(DrawRowIcon(kind)));
    return *hit;
}

QIcon RowIcon(int kind)
{
    const QPixmap pixmap = RowIconPixmap(kind);
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

QPixmap MacroPagePicture(int number)
{
    // The whole table is drawn once, on the first call; the keying below is done per picture, when
    // that picture is first wanted.
    static const QHash<int, QImage> pictures = MakePagePictures();
    static QHash<int, QPixmap> cache;
    auto hit = cache.constFind(number);
    if (hit != cache.constEnd())
        return *hit;
    const auto image = pictures.constFind(number);
    if (image == pictures.constEnd())
        return {};
    return *cache.insert(number, KeyedPixmap(*image));
}

} // namespace vantor
