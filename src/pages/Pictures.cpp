/*
 * Paints the program's pictures in code and hands them out by picture number. MakePainters fills
 * one table from number to painting function; PictureImage runs the painter on first demand and
 * caches the result. A painter that starts on a keyed canvas leaves a mark in the image, and
 * PictureImage then turns its clear pixels into the pure green key colour. KeyedPixmap turns that
 * green into transparency, and RegionOfNonGreen turns the rest into a window shape. The cache is a
 * shared static without a lock, so calls belong on the GUI thread, as the pixmaps do.
 */
#include "pages/Pictures.h"

#include "model/FunctionCatalogue.h"
#include "model/SensorTable.h"

#include <QFont>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <functional>

namespace vantor {

namespace {

using namespace skin;

// Keyed pictures are drawn on a clear canvas and keyed afterwards (KeyToGreen), so that their
// edges are crisp: a half-covered edge pixel never turns into a greenish fringe.
QImage Canvas(int w, int h, bool keyed)
{
    // The format without premultiplied alpha matters: KeyToGreen makes a pixel opaque by setting
    // its alpha alone, which would leave a half-covered pixel too dark if its colour had been
    // scaled by alpha.
    QImage image(w, h, QImage::Format_ARGB32);
    // A new QImage holds uninitialised memory, so it must be cleared before painting.
    image.fill(QColor(0, 0, 0, 0));
    // The mark travels with the image as a text entry, so painters can keep returning a plain
    // QImage. PictureImage reads it after the painter has finished.
    if (keyed)
        image.setText(QStringLiteral("keyed"), QStringLiteral("1"));
    return image;
}

// Pixels less than half covered become pure green, the others opaque.
QImage KeyToGreen(QImage image)
{
    // The image came in by value, so writing to its lines does not touch the caller's copy.
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = line[x];
            // An alpha of 127 becomes the key colour; 128 keeps its colour and gets alpha 255.
            line[x] = qAlpha(c) < 128 ? kGreenKey : (c | 0xFF000000u);
        }
    }
    return image;
}

// The size is given in pixels, not points, so that text fits the fixed picture sizes whatever the
// screen's DPI. Subpixel smoothing is off because its coloured fringes would stay in the finished
// image.
QFont Face(int pixels, bool bold = true)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    return font;
}

// Draws a rounded rectangle with a vertical gradient and a thin border. It leaves its pen and
// brush set on the painter, so a caller that goes on drawing must set its own.
void Plate(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom, qreal radius,
           const QColor& edge)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(edge, 1));
    p.setBrush(g);
    // Half a pixel inward puts the one-pixel pen on pixel centres: the border of a 60-pixel-wide
    // plate runs from 0.5 to 59.5, stays sharp and is not cut off by the canvas edge.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

// Leaves its pen and font on the painter. Line breaks in the text are kept, but long lines wrap
// only when the flags include Qt::TextWordWrap.
void Caption(QPainter& p, const QRectF& r, const QString& text, const QColor& color, int pixels,
             int flags = Qt::AlignCenter)
{
    p.setPen(color);
    p.setFont(Face(pixels));
    p.drawText(r, flags, text);
}

// A text button of the frame (OK, Cancel, Apply, page tabs): raised plate, amber when selected.
QImage TextButton(int w, int h, const QString& text, bool selected)
{
    QImage image = Canvas(w, h, true);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The plate fills the canvas, so just the areas outside its rounded corners stay clear and
    // later turn green.
    const QRectF r(0, 0, w, h);
    if (selected)
        Plate(p, r, kAccent, kAccentDark, 6, kAccentDark.darker(130));
    else
        Plate(p, r, kPlateTop, kPlateBottom, 6, QColor(0x14, 0x16, 0x1a));
    Caption(p, r, text, selected ? QColor(0x1a, 0x12, 0x08) : kLight, 13);
    return image;
}

// A light option plate of the pages (level buttons, switch, profile buttons): a box or a dot
// at the left, filled and amber when selected.
QImage OptionButton(int w, int h, const QString& text, bool selected, bool round)
{
    QImage image = Canvas(w, h, true);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, w, h);
    Plate(p, r, selected ? QColor(0xff, 0xe9, 0xd2) : QColor(0xfb, 0xfc, 0xfd),
          selected ? QColor(0xf7, 0xc9, 0x98) : QColor(0xdd, 0xe2, 0xe8), 5,
          selected ? kAccentDark : kPanelEdge);
    // The mark is sized from the button's height, with 6 pixels above and below: at h = 30 it is
    // 18 pixels wide and runs from x 7 to 25.
    const qreal d = h - 12;
    const QRectF mark(7, 6, d, d);
    p.setPen(QPen(selected ? kAccentDark : kMutedInk, 1.5));
    p.setBrush(Qt::white);
    if (round)
        p.drawEllipse(mark);
    else
        p.drawRoundedRect(mark, 3, 3);
    if (selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        if (round) {
            // Inset by 4 on each side, the dot in an 18-pixel ring is 10 pixels wide.
            p.drawEllipse(mark.adjusted(4, 4, -4, -4));
        } else {
            // The tick is a line, so it replaces the borderless fill set just above. Its points
            // are fractions of the box and scale with it.
            QPen tick(kAccentDark, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.setPen(tick);
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(QPolygonF({mark.topLeft() + QPointF(d * 0.2, d * 0.55),
                                      mark.topLeft() + QPointF(d * 0.42, d * 0.78),
                                      mark.topLeft() + QPointF(d * 0.82, d * 0.22)}));
        }
    }
    // The text starts 7 pixels after the mark and ends 4 before the right edge: for a button of
    // 150 by 30, from x 32 to 146.
    Caption(p, QRectF(d + 14, 0, w - d - 18, h), text, selected ? QColor(0x5a, 0x2c, 0x04) : kInk,
            12, Qt::AlignVCenter | Qt::AlignLeft);
    return image;
}

// A small square letter button of the rows (C, F, M, S, +).
QImage LetterButton(int size, const QString& letter, bool selected)
{
    QImage image = Canvas(size, size, true);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, size, size);
    if (selected)
        Plate(p, r, kAccent, kAccentDark, 3, kAccentDark.darker(130));
    else
        Plate(p, r, QColor(0xfa, 0xfb, 0xfc), QColor(0xd5, 0xdb, 0xe2), 3,
              QColor(0x8a, 0x93, 0x9e));
    // The letter is sized from the button: 9 pixels high on a 14-pixel button, 11 on a 16-pixel
    // one.
    Caption(p, r, letter, selected ? Qt::white : kInk, size - 5);
    return image;
}

// Top view of a mouse of `layout` with button `lit` (0..10) drawn amber; -1 lights none.
QImage MousePicture(int layout, int lit)
{
    const int w = 380;
    const int h = 172;
    QImage image = Canvas(w, h, false);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Panel behind the mouse; the mouse is drawn on a 230-pixel-high grid and scaled to fit.
    Plate(p, QRectF(0, 0, w, h), QColor(0xf7, 0xf8, 0xfa), QColor(0xe3, 0xe7, 0xec), 10,
          kPanelEdge);
    // The shift and scale hold only until the matching restore; the note at the right is placed in
    // picture pixels again.
    p.save();
    p.translate(40, 2);
    // 230 grid units become 165.6 pixels, which fits into the height of 172 with the shift of 2.
    // The wider body's right side, at grid x 196, lands near pixel 181, clear of the note at 220.
    p.scale(0.72, 0.72);

    const qreal cx = 130;
    const qreal top = 16;
    // Layout 2 gets a narrower and shorter body; the parts below are placed from left, right and
    // top, so most of them follow the change.
    const qreal bodyW = layout == 2 ? 112 : 132;
    const qreal bodyH = layout == 2 ? 186 : 200;
    const qreal left = cx - bodyW / 2;
    const qreal right = cx + bodyW / 2;
    QPainterPath body;
    if (layout == 0) {
        // Right-handed: a thumb rest bulges on the left.
        body.moveTo(cx, top);
        // The outline runs clockwise from the top middle. Each curve begins where the last one
        // ended, so moving an end point changes two curves, and the last must come back to (cx,
        // top).
        body.cubicTo(right + 4, top, right + 2, top + 70, right - 4, top + 120);
        body.cubicTo(right - 8, top + 170, cx + 30, top + bodyH, cx, top + bodyH);
        body.cubicTo(cx - 40, top + bodyH, left - 14, top + 170, left - 16, top + 130);
        // This curve and the one before it form the thumb rest: control points up to 18 units
        // outside the left side pull the line outward.
        body.cubicTo(left - 18, top + 110, left + 2, top + 100, left + 2, top + 80);
        body.cubicTo(left - 2, top + 30, cx - 40, top, cx, top);
    } else {
        body.moveTo(cx, top);
        // Symmetric body: the last two curves mirror the first two around cx, as in right + 2
        // against left - 2. Change both sides together.
        body.cubicTo(right + 2, top, right + 2, top + bodyH * 0.45, right, top + bodyH * 0.65);
        body.cubicTo(right - 4, top + bodyH, cx + 20, top + bodyH, cx, top + bodyH);
        body.cubicTo(cx - 20, top + bodyH, left + 4, top + bodyH, left, top + bodyH * 0.65);
        body.cubicTo(left - 2, top + bodyH * 0.45, left - 2, top, cx, top);
    }
    body.closeSubpath();
    QLinearGradient shell(QPointF(left, top), QPointF(right, top + bodyH));
    shell.setColorAt(0, QColor(0x4b, 0x53, 0x5f));
    shell.setColorAt(1, QColor(0x1f, 0x23, 0x29));
    p.setPen(QPen(QColor(0x11, 0x13, 0x16), 2));
    p.setBrush(shell);
    p.drawPath(body);

    const QColor part(0x3a, 0x41, 0x4b);
    const QColor edge(0x15, 0x18, 0x1c);
    // Parts are numbered from zero, so button 6 of the mouse is part 5 here. A `lit` of -1 equals
    // no part and leaves them all dark.
    auto fill = [&](int button) { return button == lit ? kAccent : part; };
    auto drawPart = [&](const QPainterPath& path, int button) {
        p.setPen(QPen(button == lit ? kAccentDark : edge, button == lit ? 2 : 1.2));
        p.setBrush(fill(button));
        p.drawPath(path);
    };
    const qreal split = top + 82;
    // L and R buttons: the front of the shell, split at the middle.
    QPainterPath front;
    // The rectangle reaches 20 units past the body on both sides, so that its cut with the shell
    // follows the shell's own outline there.
    front.addRect(QRectF(left - 20, top - 2, bodyW + 40, split - top + 2));
    const QPainterPath frontShell = body.intersected(front);
    QPainterPath leftHalf;
    // The width is worked out so that this half ends at cx - 3. The other starts at cx + 3, which
    // leaves a gap of 6 units between the two buttons.
    leftHalf.addRect(QRectF(left - 20, top - 2, cx - 3 - (left - 20), split - top + 2));
    QPainterPath rightHalf;
    rightHalf.addRect(QRectF(cx + 3, top - 2, right + 20 - cx, split - top + 2));
    drawPart(frontShell.intersected(leftHalf), 0);
    drawPart(frontShell.intersected(rightHalf), 1);
    // Wheel (M).
    QPainterPath wheel;
    // Drawn after the two front buttons, because it overlaps both of them and the gap between.
    wheel.addRoundedRect(QRectF(cx - 7, top + 24, 14, 36), 6, 6);
    drawPart(wheel, 2);
    p.setPen(QPen(QColor(0, 0, 0, 90), 1));
    // Five notches, 6 units apart, from top + 30 to top + 54, inside the wheel's span of top + 24
    // to top + 60.
    for (int i = 0; i < 5; ++i)
        p.drawLine(QPointF(cx - 5, top + 30 + 6 * i), QPointF(cx + 5, top + 30 + 6 * i));
    // Wheel up and down (or tilt left and right): arrows next to the wheel.
    auto arrow = [&](QPointF tip, QPointF dir, int button) {
        // `n` is the direction turned by a quarter, so the base corners lie 9 units behind the tip
        // and 7 to either side. `dir` must have length 1. For the tip (cx, top + 8) pointing up,
        // the base lies at y = top + 17, from cx - 7 to cx + 7.
        const QPointF n(-dir.y(), dir.x());
        QPainterPath a;
        a.moveTo(tip);
        a.lineTo(tip - dir * 9 + n * 7);
        a.lineTo(tip - dir * 9 - n * 7);
        a.closeSubpath();
        drawPart(a, button);
    };
    // Parts 8 and 9 sit left and right of the wheel for name set 1, and above and below it
    // otherwise. A layout without a descriptor also takes the second form.
    const LayoutDescriptor* d = Layout(layout);
    if (d && d->nameSet == 1) {
        arrow(QPointF(cx - 18, top + 42), QPointF(-1, 0), 8);
        arrow(QPointF(cx + 18, top + 42), QPointF(1, 0), 9);
    } else {
        arrow(QPointF(cx, top + 8), QPointF(0, -1), 8);
        arrow(QPointF(cx, top + 78), QPointF(0, 1), 9);
    }
    // Button 6 behind the wheel.
    QPainterPath b6;
    b6.addRoundedRect(QRectF(cx - 9, top + 92, 18, 12), 5, 5);
    drawPart(b6, 5);
    // Side buttons 4 and 5 on the thumb side, 7 and 8 on the other side.
    const qreal sideL = layout == 0 ? left - 10 : left - 3;
    // `sideL` lies 7 units further out for layout 0, because of the thumb rest. The side buttons
    // are not cut to the shell, so they show as bumps on its outline.
    QPainterPath b4;
    b4.addRoundedRect(QRectF(sideL, top + 96, 10, 26), 4, 4);
    drawPart(b4, 3);
    QPainterPath b5;
    b5.addRoundedRect(QRectF(sideL, top + 126, 10, 26), 4, 4);
    drawPart(b5, 4);
    QPainterPath b7;
    // With a width of 10 from right - 8, the button stands 2 units out of the body's nominal right
    // side.
    b7.addRoundedRect(QRectF(right - 8, top + 100, 10, 24), 4, 4);
    drawPart(b7, 6);
    QPainterPath b8;
    b8.addRoundedRect(QRectF(right - 8, top + 128, 10, 24), 4, 4);
    drawPart(b8, 7);
    // Brand mark on the palm.
    p.setPen(QColor(0x8a, 0x93, 0x9e));
    p.setFont(Face(10));
    p.drawText(QRectF(cx - 40, top + bodyH - 46, 80, 14), Qt::AlignCenter,
               QStringLiteral("CORVANE"));

    p.restore();
    // The name of the lit button, or a hint when none is lit.
    const QRectF note(220, 50, 140, 70);
    // An index outside the page's buttons, -1 included, shows the hint instead of a name.
    if (lit >= 0 && lit < kPageButtons) {
        const QString label = QString::fromStdU16String(std::u16string(ButtonLabel(layout, lit)));
        p.setPen(QPen(kAccent, 2));
        p.setBrush(QColor(0xff, 0xf1, 0xe2));
        p.drawRoundedRect(note.adjusted(0, 12, 0, -12), 6, 6);
        // A colon at the end of the label is dropped here, since the name stands alone in its box.
        Caption(p, note, label.chopped(label.endsWith(u':') ? 1 : 0), kAccentDark, 15);
    } else {
        Caption(p, note, QStringLiteral("Choose a button\nto see it here"), kMutedInk, 11);
    }
    return image;
}

// The channel of a DPI level slider: a groove with one tick per step of the sensor rows drawn on
// it.
QImage SliderChannel(int number)
{
    // These values apply when no sensor row names this picture. The search does not stop at a hit,
    // so if several rows share the picture, the last one sets the steps and margins.
    int steps = 2;
    int marginLeft = 4;
    int marginRight = 4;
    for (int f = 0; f < 3; ++f)
        for (int t = 0; t < kSensorTypes; ++t) {
            const SensorRow& row = SensorTable[static_cast<size_t>(f)][static_cast<size_t>(t)];
            if (row.stepCount > 0 && row.sliderPicture == number) {
                steps = row.stepCount;
                marginLeft = row.sliderMarginLeft;
                marginRight = row.sliderMarginRight;
            }
        }
    const int w = 420;
    const int h = 24;
    const int thumb = 12;
    QImage image = Canvas(w, h, true);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The ends are where the middle of a 12-pixel thumb stands at its outermost positions, not the
    // ends of the groove. With margins of 4 the ticks run from x 10 to x 410.
    const qreal x0 = marginLeft + thumb / 2.0;
    const qreal x1 = w - marginRight - thumb / 2.0;
    Plate(p, QRectF(marginLeft, 8, w - marginLeft - marginRight, 8), QColor(0xc6, 0xcd, 0xd5),
          QColor(0xe9, 0xed, 0xf1), 4, QColor(0x8a, 0x93, 0x9e));
    p.setPen(QPen(QColor(0x6a, 0x73, 0x7e), 1));
    for (int k = 0; k < steps; ++k) {
        // The first and last steps fall on the two ends: five steps give 10, 110, 210, 310 and
        // 410. A single step would divide by zero and goes to the left end instead.
        const qreal x = steps > 1 ? x0 + (x1 - x0) * k / (steps - 1) : x0;
        // Up to 12 steps all ticks are long. With more, just the ends and every fourth step are,
        // which keeps a dense scale readable.
        const bool major = k == 0 || k == steps - 1 || steps <= 12 || k % 4 == 0;
        p.drawLine(QPointF(x, major ? 18 : 19), QPointF(x, 23));
    }
    return image;
}

// The width of 12 must agree with `thumb` in SliderChannel, or the tip would not point at the
// ticks.
QImage Thumb(bool active)
{
    QImage image = Canvas(12, 24, true);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A block that narrows to a point at (6, 22), the middle of the width, so that the tip marks
    // the value on the scale below.
    path.moveTo(1, 1);
    path.lineTo(11, 1);
    path.lineTo(11, 16);
    path.lineTo(6, 22);
    path.lineTo(1, 16);
    path.closeSubpath();
    QLinearGradient g(0, 0, 12, 0);
    g.setColorAt(0, active ? kAccent.lighter(115) : QColor(0x5a, 0x63, 0x6f));
    g.setColorAt(1, active ? kAccentDark : QColor(0x2b, 0x31, 0x39));
    p.setPen(QPen(QColor(0x14, 0x16, 0x1a), 1));
    p.setBrush(g);
    p.drawPath(path);
    return image;
}

// A glyph of the transfer buttons: the mouse, the edit copy or the library.
void DrawMouseGlyph(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(kLight, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, r.width() / 2, r.width() / 2.4);
    p.drawLine(QPointF(r.center().x(), r.top()),
               QPointF(r.center().x(), r.top() + r.height() * 0.4));
}

// The three text lines sit at a quarter, half and three quarters of the height and stop 3 pixels
// short of the frame.
void DrawSheetGlyph(QPainter& p, const QRectF& r)
{
    p.setPen(QPen(kLight, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    for (int i = 1; i <= 3; ++i)
        p.drawLine(QPointF(r.left() + 3, r.top() + r.height() * i / 4.0),
                   QPointF(r.right() - 3, r.top() + r.height() * i / 4.0));
}

// Takes its colour from the caller, unlike the two glyphs above, because LibraryButton needs dark
// ink on its amber plate.
void DrawFolderGlyph(QPainter& p, const QRectF& r, const QColor& color)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top() + 3);
    path.lineTo(r.left() + r.width() * 0.4, r.top() + 3);
    path.lineTo(r.left() + r.width() * 0.5, r.top() + 6);
    path.lineTo(r.right(), r.top() + 6);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(QPen(color, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void DrawArrow(QPainter& p, QPointF from, QPointF to)
{
    p.setPen(QPen(kAccent, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(from, to);
    QPointF dir = to - from;
    // Keeps the division defined when both points are the same; then `dir` is zero and the head
    // shrinks to a dot.
    const qreal len = std::max<qreal>(1, std::hypot(dir.x(), dir.y()));
    dir /= len;
    const QPointF n(-dir.y(), dir.x());
    // The head is two strokes, 5 back and 4 to each side. From (25, 22) to (36, 22) it joins (31,
    // 26), (36, 22) and (31, 18).
    p.drawPolyline(QPolygonF({to - dir * 5 + n * 4, to, to - dir * 5 - n * 4}));
}

enum class Place
{
    Mouse,
    Edit,
    Library,
};

// The source is drawn at the left and the target at the right, so the arrow points the same way on
// every transfer button and only the glyphs tell them apart.
QImage TransferButton(Place from, Place to)
{
    QImage image = Canvas(60, 44, true);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Plate(p, QRectF(0, 0, 60, 44), kPlateTop, kPlateBottom, 7, QColor(0x14, 0x16, 0x1a));
    auto glyph = [&](Place place, const QRectF& r) {
        // The glyph boxes are alike for all places; each case trims its box because the three
        // shapes fill it differently.
        switch (place) {
        case Place::Mouse:
            DrawMouseGlyph(p, r.adjusted(2, 0, -2, 0));
            break;
        case Place::Edit:
            DrawSheetGlyph(p, r.adjusted(1, 1, -1, -1));
            break;
        case Place::Library:
            DrawFolderGlyph(p, r.adjusted(0, 3, 0, -2), kLight);
            break;
        }
    };
    glyph(from, QRectF(6, 10, 16, 24));
    glyph(to, QRectF(38, 10, 16, 24));
    // The arrow runs from 25 to 36, between the left glyph box, which ends at 22, and the right
    // one, which starts at 38.
    DrawArrow(p, QPointF(25, 22), QPointF(36, 22));
    return image;
}

// `what` must match one of the names exactly; any other text, "back" among them, draws the arrow
// to the left.
QImage LibraryButton(const QString& what, bool pressed)
{
    QImage image = Canvas(28, 26, true);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (pressed)
        Plate(p, QRectF(0, 0, 28, 26), kAccent, kAccentDark, 5, kAccentDark.darker(130));
    else
        Plate(p, QRectF(0, 0, 28, 26), kPlateTop, kPlateBottom, 5, QColor(0x14, 0x16, 0x1a));
    const QColor ink = pressed ? QColor(0x1a, 0x12, 0x08) : kLight;
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (what == u"delete") {
        p.drawLine(QPointF(9, 8), QPointF(19, 18));
        p.drawLine(QPointF(19, 8), QPointF(9, 18));
    } else if (what == u"rename") {
        p.drawLine(QPointF(8, 19), QPointF(19, 8));
        p.drawLine(QPointF(7, 20), QPointF(11, 19));
        p.drawLine(QPointF(7, 20), QPointF(8, 16));
    } else if (what == u"folder") {
        DrawFolderGlyph(p, QRectF(6, 6, 16, 14), ink);
    } else {
        p.drawPolyline(QPolygonF({QPointF(13, 7), QPointF(7, 13), QPointF(13, 19)}));
        p.drawLine(QPointF(7, 13), QPointF(21, 13));
    }
    return image;
}

QImage EditButton(int state) // 0 normal, 1 pointer over, 2 disabled
{
    QImage image = Canvas(46, 20, true);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, 46, 20);
    if (state == 1)
        Plate(p, r, kAccent.lighter(110), kAccent, 4, kAccentDark);
    else if (state == 2)
        Plate(p, r, QColor(0xe4, 0xe7, 0xeb), QColor(0xd6, 0xda, 0xdf), 4,
              QColor(0xbf, 0xc5, 0xcc));
    else
        Plate(p, r, kPlateTop, kPlateBottom, 4, QColor(0x14, 0x16, 0x1a));
    Caption(p, r, QStringLiteral("EDIT"),
            state == 2   ? QColor(0xa8, 0xaf, 0xb8)
            : state == 1 ? QColor(0x1a, 0x12, 0x08)
                         : kLight,
            11);
    return image;
}

// The big status picture covers the whole page well; its message sits in the middle.
QImage StatusPicture(int number)
{
    const int w = 825;
    const int h = 438;
    QImage image = Canvas(w, h, false);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Plate(p, QRectF(0, 0, w, h), QColor(0x1c, 0x20, 0x25), QColor(0x16, 0x19, 0x1d), 10,
          QColor(0x0b, 0x0c, 0x0e));
    // Moves the origin to the card's top left corner, at (152, 74): centred across, and 20 pixels
    // above the middle. All coordinates below are relative to the card.
    p.translate((w - 520) / 2, (h - 250) / 2 - 20);
    Plate(p, QRectF(0, 0, 520, 250), QColor(0x2a, 0x30, 0x38), QColor(0x20, 0x24, 0x2a), 14,
          QColor(0x3c, 0x44, 0x4e));
    // A big mouse outline on the left.
    const QRectF mouse(50, 45, 100, 150);
    // The mouse is greyed for the unplugged state and bright for the other two.
    p.setPen(QPen(number == pic::NoMouse ? kMutedInk : kLight, 4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(mouse, 50, 45);
    p.drawLine(QPointF(mouse.center().x(), mouse.top()),
               QPointF(mouse.center().x(), mouse.top() + 55));
    QString title;
    QString line;
    if (number == pic::NoMouse) {
        // The cable ends short of the mouse: unplugged.
        // The cable ends in a plug that hangs loose above the mouse.
        p.setPen(QPen(kMutedInk, 4, Qt::SolidLine, Qt::RoundCap));
        // The stub rises from the mouse's top at 45 to 36, while the plug's prongs end at 25. The
        // gap between them is what shows the cable as unplugged.
        p.drawLine(QPointF(100, 45), QPointF(100, 36));
        p.setPen(QPen(kAccent, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(100, 0), QPointF(100, 8));
        p.setBrush(kAccent);
        p.drawRoundedRect(QRectF(92, 8, 16, 12), 2, 2);
        p.drawLine(QPointF(96, 20), QPointF(96, 25));
        p.drawLine(QPointF(104, 20), QPointF(104, 25));
        p.setBrush(Qt::NoBrush);
        title = QStringLiteral("No Gamer Mouse Connected!");
        line = QStringLiteral("Plug in the mouse: it is found as soon as it arrives.");
    } else if (number == pic::Loading) {
        p.setPen(QPen(kAccent, 4, Qt::SolidLine, Qt::RoundCap));
        // Three arrows, 16 pixels long and 24 apart, from x 170 to 234, between the mouse and the
        // text at 260.
        for (int i = 0; i < 3; ++i)
            DrawArrow(p, QPointF(170 + 24 * i, 120), QPointF(186 + 24 * i, 120));
        title = QStringLiteral("Reading the mouse");
        line = QStringLiteral("The configuration is loaded, one byte at a time.");
    } else {
        QPen pen(kAccent, 5, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        const QRectF ring(175, 85, 70, 70);
        // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock: the arc
        // starts at 30 degrees, sweeps 280 and leaves 80 open. The arrow beside its start makes it
        // read as a restart.
        p.drawArc(ring, 30 * 16, 280 * 16);
        DrawArrow(p, QPointF(236, 92), QPointF(243, 105));
        title = QStringLiteral("The mouse is restarting");
        line = QStringLiteral("The new report rate takes effect when it comes back.");
    }
    Caption(p, QRectF(260, 70, 250, 60), title, kLight, 20,
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap);
    // The detail line starts where the title's box ends, at 130, and wraps within 240 pixels.
    Caption(p, QRectF(260, 130, 240, 60), line, QColor(0xb8, 0xc0, 0xc9), 13,
            Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
    return image;
}

// `frame` runs from 0 to 24. Frame 0 has two meanings, which `job` tells apart: a changed edit
// copy, or a job that has not advanced yet.
QImage ProgressFrame(int frame, bool job = false)
{
    QImage image = Canvas(380, 26, true);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track(28, 7, 290, 12);
    Plate(p, track, QColor(0x15, 0x18, 0x1c), QColor(0x26, 0x2b, 0x32), 6,
          QColor(0x0e, 0x10, 0x13));
    // Frame 0 draws no bar, since Plate would inset a width of zero to a negative one.
    if (frame > 0) {
        QRectF done = track.adjusted(1, 1, -1, -1);
        // The inner width is 288, so each frame adds 12 pixels: frame 12 fills 144.
        done.setWidth(done.width() * frame / 24.0);
        Plate(p, done, kAccent.lighter(115), kAccentDark, 5, kAccentDark);
    }
    // The pip on the left: the edit copy holds changes (frame 0) or a job moves bytes.
    p.setPen(QPen(kAccentDark, 1));
    p.setBrush(kAccent);
    p.drawEllipse(QRectF(6, 5, 16, 16));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    // A slanted pencil stroke marks the edited state, and two clock hands mark a running job.
    if (frame == 0 && !job) {
        p.drawLine(QPointF(10, 16), QPointF(17, 9));
    } else {
        p.drawLine(QPointF(14, 8), QPointF(14, 13));
        p.drawLine(QPointF(14, 13), QPointF(18, 15));
    }
    // Integer division rounds down: frame 1 reads 4 %, frame 23 reads 95 %, and only frame 24
    // reaches 100 %.
    Caption(p, QRectF(324, 0, 56, 26),
            frame == 0 && !job ? QStringLiteral("edited")
                               : QStringLiteral("%1 %").arg(frame * 100 / 24),
            kLight, 12, Qt::AlignVCenter | Qt::AlignLeft);
    return image;
}

QImage Skin()
{
    // Keyed, so what lies outside the rounded outline turns green and RegionOfNonGreen leaves it
    // out of the window shape.
    QImage image = Canvas(kClientWidth, kClientHeight, true);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all(0, 0, kClientWidth, kClientHeight);
    QPainterPath outline;
    // Inset by 1, the two-pixel pen covers exactly the outermost two pixels and is not cut at the
    // edge.
    outline.addRoundedRect(all.adjusted(1, 1, -1, -1), 18, 18);
    QLinearGradient g(all.topLeft(), all.bottomLeft());
    g.setColorAt(0, kFrameTop);
    g.setColorAt(1, kFrameBottom);
    p.setPen(QPen(QColor(0x0b, 0x0c, 0x0e), 2));
    p.setBrush(g);
    p.drawPath(outline);
    // Header: brand and an amber rule.
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawRect(QRectF(200, 56, kClientWidth - 400, 2));
    Caption(p, QRectF(200, 6, kClientWidth - 400, 30), QStringLiteral("V A N T O R"), kLight, 22);
    Caption(p, QRectF(200, 36, kClientWidth - 400, 16),
            QStringLiteral("gaming mouse configuration"), QColor(0x8a, 0x93, 0x9e), 11);
    // The page well.
    Plate(p, QRectF(12, 104, kClientWidth - 24, 442), QColor(0x17, 0x1a, 0x1e),
          QColor(0x22, 0x26, 0x2c), 10, QColor(0x0b, 0x0c, 0x0e));
    // Bottom bar.
    p.setPen(QPen(QColor(0x0b, 0x0c, 0x0e), 1));
    p.drawLine(QPointF(18, 552), QPointF(kClientWidth - 18, 552));
    // Grip dots at the corners say the background drags the window.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5a, 0x63, 0x6f));
    // Row i has i + 1 dots, counted from the right, so the six dots form a triangle in the bottom
    // right corner.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j <= i; ++j)
            p.drawEllipse(QPointF(kClientWidth - 16 - 5 * j, kClientHeight - 26 + 5 * i), 1.2, 1.2);
    return image;
}

// Common base of the page backgrounds. It is not keyed, so its rounded corners stay truly
// transparent. An empty title leaves the plate bare.
QImage PanelPicture(int w, int h, const QString& title)
{
    QImage image = Canvas(w, h, false);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Plate(p, QRectF(0, 0, w, h), kPanel, QColor(0xe2, 0xe7, 0xec), 8, kPanelEdge);
    if (!title.isEmpty())
        Caption(p, QRectF(14, 6, w - 28, 22), title, kMutedInk, 12,
                Qt::AlignLeft | Qt::AlignVCenter);
    return image;
}

QImage ButtonPageBackground()
{
    QImage image = PanelPicture(272, 426, QStringLiteral("BUTTON ASSIGNMENT"));
    // An image accepts one active painter at a time. The one in PanelPicture ended with that call,
    // so a new one may start here.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // One card per row slot, behind its two lines (the page sits at y 108 of the window).
    static constexpr int kSlotY[6] = {130, 192, 256, 315, 377, 439};
    // The slots are not evenly spaced, so their window positions are listed rather than computed.
    for (int y : kSlotY) {
        // Subtracting 108 turns the window position into a page position, and 6 more moves the
        // card down: slot 130 gives a card from y 28 to 82. These numbers must follow the page's
        // rows if those move.
        const QRectF card(6, y - 108 + 6, 260, 54);
        Plate(p, card, QColor(0xfd, 0xfd, 0xfe), QColor(0xf0, 0xf3, 0xf6), 6,
              QColor(0xd2, 0xd8, 0xdf));
    }
    return image;
}

QImage SensitivityBackground()
{
    QImage image = PanelPicture(821, 434, QStringLiteral("SENSITIVITY"));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Level rows and the report-rate group, as the page places its controls (page at 16, 108).
    for (int i = 0; i < 4; ++i) {
        // Rows of 48 pixels, 60 apart: they start at 84, 144, 204 and 264. The last ends at 312,
        // above the report-rate group at 344.
        const QRectF row(14, 84 + 60 * i, 793, 48);
        Plate(p, row, QColor(0xfb, 0xfc, 0xfd), QColor(0xf0, 0xf3, 0xf6), 6,
              QColor(0xd2, 0xd8, 0xdf));
    }
    Caption(p, QRectF(34, 42, 200, 30), QStringLiteral("Number of DPI levels"), kInk, 13,
            Qt::AlignLeft | Qt::AlignVCenter);
    // Uses the same top and height as the rows above, so each "DPI" is centred vertically in its
    // card. Change both loops together.
    for (int i = 0; i < 4; ++i)
        Caption(p, QRectF(702, 84 + 60 * i, 50, 48), QStringLiteral("DPI"), kMutedInk, 12,
                Qt::AlignLeft | Qt::AlignVCenter);
    Plate(p, QRectF(14, 344, 793, 70), QColor(0xfb, 0xfc, 0xfd), QColor(0xf0, 0xf3, 0xf6), 6,
          QColor(0xd2, 0xd8, 0xdf));
    Caption(p, QRectF(360, 344, 200, 70), QStringLiteral("reports per second"), kMutedInk, 12,
            Qt::AlignLeft | Qt::AlignVCenter);
    return image;
}

QImage ProductPicture()
{
    QImage image = Canvas(176, 44, true);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Plate(p, QRectF(0, 0, 176, 44), kPlateTop, kPlateBottom, 8, QColor(0x14, 0x16, 0x1a));
    DrawMouseGlyph(p, QRectF(12, 8, 18, 28));
    Caption(p, QRectF(40, 4, 130, 22), QStringLiteral("CORVANE"), kLight, 16,
            Qt::AlignLeft | Qt::AlignVCenter);
    Caption(p, QRectF(40, 24, 130, 16), QStringLiteral("gaming mouse"), kAccent, 11,
            Qt::AlignLeft | Qt::AlignVCenter);
    return image;
}

QImage AppIcon()
{
    // Not keyed, so the icon keeps its soft edges as real transparency instead of the hard cut of
    // KeyToGreen.
    QImage image = Canvas(64, 64, false);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Plate(p, QRectF(2, 2, 60, 60), kFrameTop, kFrameBottom, 14, QColor(0x0b, 0x0c, 0x0e));
    p.setPen(QPen(kAccent, 4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(20, 12, 24, 40), 12, 11);
    p.drawLine(QPointF(32, 12), QPointF(32, 27));
    return image;
}

// Icons of the command lists (24 x 16) and of the library tree (16 x 16): a coloured chip each.
QImage ChipIcon(int w, int h, const QColor& color, const QString& letter)
{
    // Also not keyed. The tree fetches its icons through KeyedPicture, which changes only
    // key-green pixels and so leaves the soft corners alone.
    QImage image = Canvas(w, h, false);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    Plate(p, QRectF(1, 1, w - 2, h - 2), color.lighter(120), color, 3, color.darker(150));
    // A 16-pixel-high chip gets an 11-pixel letter, whatever its width.
    Caption(p, QRectF(0, 0, w, h), letter, Qt::white, h - 5);
    return image;
}

using Painter = std::function<QImage()>;

// Stores functions and paints nothing, so building the table is cheap. An assignment to a number
// already present replaces its painter, which makes the order of entries count.
QHash<int, Painter> MakePainters()
{
    QHash<int, Painter> m;
    m[pic::Icon] = AppIcon;
    m[pic::SaveToMouse] = [] { return TransferButton(Place::Edit, Place::Mouse); };
    m[pic::LoadFromMouse] = [] { return TransferButton(Place::Mouse, Place::Edit); };
    m[pic::SaveToLibrary] = [] { return TransferButton(Place::Edit, Place::Library); };
    m[pic::LoadFromLibrary] = [] { return TransferButton(Place::Library, Place::Edit); };
    m[pic::Download] = [] { return TransferButton(Place::Mouse, Place::Library); };
    m[pic::Upload] = [] { return TransferButton(Place::Library, Place::Mouse); };
    // The number is captured by value because the function runs long after the loop has ended; the
    // loops below do the same.
    for (int n : {pic::NoMouse, pic::Loading, pic::Restart})
        m[n] = [n] { return StatusPicture(n); };
    m[pic::ProductPicture] = ProductPicture;
    m[pic::ClearKeys] = [] { return LetterButton(14, QStringLiteral("C"), false); };
    m[pic::PlusButton] = [] { return LetterButton(14, QStringLiteral("+"), false); };
    m[pic::ThumbNormal] = [] { return Thumb(false); };
    m[pic::ThumbActive] = [] { return Thumb(true); };
    m[pic::Ok] = [] { return TextButton(84, 30, QStringLiteral("OK"), false); };
    m[pic::Cancel] = [] { return TextButton(84, 30, QStringLiteral("Cancel"), false); };
    m[pic::Apply] = [] { return TextButton(84, 30, QStringLiteral("Apply"), false); };
    m[pic::Undo] = [] { return TextButton(60, 30, QStringLiteral("Undo"), false); };
    m[pic::Redo] = [] { return TextButton(60, 30, QStringLiteral("Redo"), false); };
    m[pic::Tab0] = [] { return TextButton(150, 32, QStringLiteral("Buttons & Profiles"), false); };
    m[pic::Tab0Selected] = [] {
        return TextButton(150, 32, QStringLiteral("Buttons & Profiles"), true);
    };
    m[pic::Tab1] = [] { return TextButton(150, 32, QStringLiteral("Sensitivity"), false); };
    m[pic::Tab1Selected] = [] { return TextButton(150, 32, QStringLiteral("Sensitivity"), true); };
    m[pic::Skin] = Skin;
    // Frames 0 to 24 take consecutive numbers. The 25 here and the division by 24 in ProgressFrame
    // belong together.
    for (int f = 0; f < 25; ++f)
        m[pic::FirstProgress + f] = [f] { return ProgressFrame(f); };
    m[pic::JobStarting] = [] { return ProgressFrame(0, true); };
    m[pic::SensitivityBackground] = SensitivityBackground;
    m[pic::SwitchOn] = [] {
        return OptionButton(190, 30, QStringLiteral("USB Report Rate"), true, false);
    };
    m[pic::SwitchOff] = [] {
        return OptionButton(190, 30, QStringLiteral("USB Report Rate"), false, false);
    };
    // The pictures lie in pairs, normal then selected: level 2 selected is FirstLevelButton + 5
    // and reads "DPI Level #3".
    for (int level = 0; level < 4; ++level)
        for (int selected = 0; selected < 2; ++selected)
            m[pic::FirstLevelButton + 2 * level + selected] = [level, selected] {
                return OptionButton(150, 30, QStringLiteral("DPI Level #%1").arg(level + 1),
                                    selected != 0, true);
            };
    m[pic::ButtonPageBackground] = ButtonPageBackground;
    // As wide as the editor page, so that the transfer buttons beside it stay in sight.
    m[pic::EditorBackground] = [] { return PanelPicture(272, 426, QString()); };
    // Paired like the level buttons: profile 1 selected is FirstProfileButton + 3 and reads
    // "Profile 2".
    for (int profile = 0; profile < 3; ++profile)
        for (int selected = 0; selected < 2; ++selected)
            m[pic::FirstProfileButton + 2 * profile + selected] = [profile, selected] {
                return OptionButton(136, 30, QStringLiteral("Profile %1").arg(profile + 1),
                                    selected != 0, true);
            };
    m[pic::Folder] = [] { return LibraryButton(QStringLiteral("folder"), false); };
    m[pic::FolderSelected] = [] { return LibraryButton(QStringLiteral("folder"), true); };
    m[pic::Delete] = [] { return LibraryButton(QStringLiteral("delete"), false); };
    m[pic::DeleteSelected] = [] { return LibraryButton(QStringLiteral("delete"), true); };
    m[pic::Rename] = [] { return LibraryButton(QStringLiteral("rename"), false); };
    m[pic::RenameSelected] = [] { return LibraryButton(QStringLiteral("rename"), true); };
    m[pic::Back] = [] { return LibraryButton(QStringLiteral("back"), false); };
    m[pic::BackSelected] = [] { return LibraryButton(QStringLiteral("back"), true); };
    m[pic::Edit] = [] { return EditButton(0); };
    m[pic::EditHover] = [] { return EditButton(1); };
    m[pic::EditDisabled] = [] { return EditButton(2); };
    m[pic::Fast] = [] { return LetterButton(16, QStringLiteral("F"), false); };
    m[pic::FastSelected] = [] { return LetterButton(16, QStringLiteral("F"), true); };
    m[pic::Medium] = [] { return LetterButton(16, QStringLiteral("M"), false); };
    m[pic::MediumSelected] = [] { return LetterButton(16, QStringLiteral("M"), true); };
    m[pic::Slow] = [] { return LetterButton(16, QStringLiteral("S"), false); };
    m[pic::SlowSelected] = [] { return LetterButton(16, QStringLiteral("S"), true); };
    // Mouse pictures of the three layouts: entry b lights button b, entry 11 lights none.
    for (int layout = 0; layout < kLayoutCount; ++layout) {
        const auto& pictures = kLayouts[static_cast<size_t>(layout)].highlightPictures;
        // Counts down so that the lowest button wins when several share a picture: if entries 3
        // and 7 hold one number, 3 is written last and lit.
        for (int b = 11; b >= 0; --b) {
            const int number = pictures[static_cast<size_t>(b)];
            // A button whose entry equals entry 11 has no picture of its own. It must light
            // nothing, or it would replace the unlit picture.
            const int lit = number == pictures[11] ? -1 : b;
            m[number] = [layout, lit] { return MousePicture(layout, lit); };
        }
    }
    // Slider channels of every sensor row.
    for (const auto& family : SensorTable)
        for (const SensorRow& row : family)
            if (row.stepCount > 0) {
                // Sensor rows may share a picture; setting the same painter again does no harm.
                // SliderChannel looks up the steps and margins by the number.
                const int number = row.sliderPicture;
                m[number] = [number] { return SliderChannel(number); };
            }
    // Command list icons 696..706 and library tree icons 790..793.
    static const struct
    {
        int number;
        int w;
        int h;
        QRgb color;
        const char* letter;
    } kChips[] = {
        // key down and up, wheel down and up, button down and up, delay, consumer, motion,
        // control
        {696, 24, 16, 0xff3f7fbf, "K"}, {697, 24, 16, 0xff3f7fbf, "k"},
        {698, 24, 16, 0xff2f9f6f, "W"}, {699, 24, 16, 0xff2f9f6f, "w"},
        {700, 24, 16, 0xff8f5fbf, "B"}, {702, 24, 16, 0xff8f5fbf, "b"},
        {703, 24, 16, 0xff7f868f, "D"}, {704, 24, 16, 0xffbf7f2f, "C"},
        {705, 24, 16, 0xffbf3f3f, "M"}, {706, 24, 16, 0xffbf3f3f, "S"},
        {790, 16, 16, 0xffbf7f2f, "P"}, {791, 16, 16, 0xffbf3f3f, "P"},
        {792, 16, 16, 0xff3f7fbf, "G"}, {793, 16, 16, 0xffbf3f3f, "F"},
    };
    for (const auto& chip : kChips) {
        const auto c = chip;
        // The lambda holds its own copy of the chip. fromRgb ignores the alpha byte, so the chip
        // colours are opaque in any case.
        m[c.number] = [c] {
            return ChipIcon(c.w, c.h, QColor::fromRgb(c.color), QString::fromLatin1(c.letter));
        };
    }
    return m;
}

// Built on the first call and never changed afterwards, so iterators and references into it stay
// valid while the program runs.
const QHash<int, Painter>& Painters()
{
    static const QHash<int, Painter> painters = MakePainters();
    return painters;
}

} // namespace

// An unknown number gives a null image and is not cached. The returned image shares its pixels
// with the cache until someone writes to it, so returning it by value costs little and callers
// can't alter the cached picture.
QImage PictureImage(int number)
{
    static QHash<int, QImage> cache;
    const auto hit = cache.constFind(number);
    if (hit != cache.constEnd())
        return *hit;
    const auto painter = Painters().constFind(number);
    if (painter == Painters().constEnd())
        return {};
    QImage image = (*painter)();
    // Keying happens once, after the whole picture is painted and before it is cached, so callers
    // see finished green areas.
    if (image.text(QStringLiteral("keyed")) == QStringLiteral("1"))
        image = KeyToGreen(image);
    cache.insert(number, image);
    return image;
}

// The green areas of keyed pictures stay visible here; KeyedPicture is the one that clears them.
QPixmap Picture(int number)
{
    const QImage image = PictureImage(number);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

// Asks the table alone, so nothing is painted or cached.
bool HasPicture(int number)
{
    return Painters().contains(number);
}

// Accepts any image, not just those of the table. A null image gives a null pixmap.
QPixmap KeyedPixmap(const QImage& source)
{
    if (source.isNull())
        return {};
    // The loop reads 32-bit pixels directly, so the format must be fixed first. Writing to this
    // copy leaves the source as it was.
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Only fully opaque key green is cleared, so a translucent pixel of that colour survives.
        // KeyToGreen made its pixels opaque, which is why its green always matches.
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] | 0xFF000000u) == kGreenKey && qAlpha(line[x]) == 255)
                line[x] = 0;
    }
    return QPixmap::fromImage(image);
}

QPixmap KeyedPicture(int number)
{
    return KeyedPixmap(PictureImage(number));
}

// Collects, line by line, the runs of pixels that are not key green. Alpha plays no part, unlike
// in KeyedPixmap: a clear black pixel counts as inside, so the image should be keyed first.
QRegion RegionOfNonGreen(const QImage& source)
{
    QRegion region;
    if (source.isNull())
        return region;
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        // constScanLine reads without forcing a copy of the shared pixel data.
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = 0;
        while (x < image.width()) {
            // In a row of two green, three other and two green pixels, this stops at 2 and the
            // next loop at 5, which adds a rectangle at x 2 with width 3.
            while (x < image.width() && (line[x] | 0xFF000000u) == kGreenKey)
                ++x;
            const int start = x;
            while (x < image.width() && (line[x] | 0xFF000000u) != kGreenKey)
                ++x;
            // Green at the end of a row leaves `start` at the image width with nothing behind it,
            // so no empty rectangle is added.
            if (x > start)
                region += QRect(start, y, x - start, 1);
        }
    }
    return region;
}

// Sorted because a QHash has no fixed order of keys. The list is made once, and the reference
// stays valid while the program runs.
const std::vector<int>& AllPictureNumbers()
{
    static const std::vector<int> numbers = [] {
        std::vector<int> out(Painters().keyBegin(), Painters().keyEnd());
        std::sort(out.begin(), out.end());
        return out;
    }();
    return numbers;
}

} // namespace vantor
