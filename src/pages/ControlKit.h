#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QPixmap>
#include <QTreeWidget>
#include <QWidget>

namespace vantor {

// The control number a kit control answers to; also its object name, so that the window and the
// tests find every control by its number.
void SetControlNumber(QWidget* widget, int control);
int ControlNumber(const QWidget* widget);

// A bitmap button with the green key: a normal picture and, when given, a pointer-over picture
// (otherwise the normal one brightened); disabled and busy states drawn over the picture.
class CBitmapButton : public QAbstractButton
{
    Q_OBJECT
public:
    CBitmapButton(QWidget* parent, int control);

    // Pictures by number; 0 for `over` brightens the normal picture while the pointer is over it.
    void SetPictures(int normal, int over = 0);
    void SetPixmaps(const QPixmap& normal, const QPixmap& over);
    void SetTooltipText(const QString& text);
    // Busy: the button is off for the time of a job and shows hatching over its picture.
    void SetBusy(bool busy);
    bool Busy() const { return busy; }
    int NormalPicture() const { return normalNumber; }
    int OverPicture() const { return overNumber; }
    bool PointerOver() const { return hovered; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    const QPixmap& BusyLayer();

    QPixmap normal;
    QPixmap over;
    QPixmap disabled;
    QPixmap busyLayer; // the hatching of the busy look, in the picture's shape; made once
    int normalNumber = 0;
    int overNumber = 0;
    bool busy = false;
    bool hovered = false;
};

// The hover bitmap button of the frame and the transfer buttons: one picture that lights up while
// the pointer is over it, and a tooltip.
class CHoverButton : public CBitmapButton
{
    Q_OBJECT
public:
    CHoverButton(QWidget* parent, int control, int picture, const QString& tooltip = {});
};

// A picture control: shows one picture by number with the green key; 0 shows nothing.
class CPictureLabel : public QLabel
{
    Q_OBJECT
public:
    CPictureLabel(QWidget* parent, int control);
    void SetPicture(int number);
    int PictureNumber() const { return number; }

private:
    int number = 0;
};

// A horizontal slider drawn from a channel picture and two thumb pictures. While the thumb is
// dragged it reports every change of its position, kept within the range; nothing when the
// position stays the same.
class CBitmapSlider : public QWidget
{
    Q_OBJECT
public:
    CBitmapSlider(QWidget* parent, int control);

    void SetChannel(int picture);
    void SetThumbs(int normal, int active);
    void SetRange(int minimum, int maximum);
    void SetMargins(int left, int right);
    // Moves the thumb; the value is kept within the range. Reports nothing.
    void SetPos(int pos);
    int Pos() const { return pos; }
    int Minimum() const { return minimum; }
    int Maximum() const { return maximum; }
    int ChannelPicture() const { return channelNumber; }
    // The x of the thumb's centre for a position, and the position nearest to an x.
    int XOfPos(int pos) const;
    int PosOfX(int x) const;
    QSize sizeHint() const override;

Q_SIGNALS:
    // The thumb moved to `pos` while being dragged (the parent's 0x28D1).
    void Moving(int control, int pos);
    // The thumb was released at `pos` (0x28D2).
    void Released(int control, int pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void DragTo(int x);
    int ThumbWidth() const;

    QPixmap channel;
    QPixmap thumb;
    QPixmap thumbActive;
    int channelNumber = 0;
    int minimum = 0;
    int maximum = 0;
    int pos = 0;
    int marginLeft = 0;
    int marginRight = 0;
    bool dragging = false;
    int grabOffset = 0;
};

// A tree that suspends its redrawing while an item expands or collapses, so that a class node
// with many files opens in one paint.
class CTreeCtrlExp : public QTreeWidget
{
    Q_OBJECT
public:
    CTreeCtrlExp(QWidget* parent, int control);
    void SetItemExpanded(QTreeWidgetItem* item, bool expanded);
    // Expansions seen while redrawing was suspended, and while it was not.
    int quietExpansions = 0;
    int loudExpansions = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CountExpansion();
};

} // namespace vantor
