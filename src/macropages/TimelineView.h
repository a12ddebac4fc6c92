#pragma once

#include "macro/Timeline.h"

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <span>
#include <vector>

class QPainter;
class QToolButton;

namespace vantor {

class CCmdListWidget;

// Draws the picture of a layout in the skin's colours; `highlighted` items stand out. The page's
// timeline, its larger view, its saved pictures and the benchmark all draw through here.
void DrawTimeline(QPainter& painter, const TimelineLayout& layout, const TimelinePicture& picture,
                  std::span<const TimelineRef> highlighted);
// The time cursor over a drawn picture: its line, the time and what is held then.
void DrawTimelineCursor(QPainter& painter, const TimelineLayout& layout,
                        const TimelinePicture& picture, const TimelineCursor& cursor);

// The metrics of a saved picture of `layout`: every lane and every warning has its line.
TimelineMetrics SavedTimelineMetrics(const TimelineLayout& layout);
// The size a saved picture takes: wide enough for the rows, tall enough for every lane.
QSize SavedTimelineSize(const TimelineLayout& layout, QSize shown);

// The picture of `layout` at `size` showing `view`, on an opaque background.
QImage RenderTimeline(const TimelineLayout& layout, QSize size,
                      std::span<const TimelineRef> highlighted = {}, TimelineView view = {},
                      const TimelineMetrics& metrics = kTimelineMetrics);

class CTimelineWindow;

// The timeline of a command list: it follows the list's rows and selection, and a click on a
// bar, bracket, mark or warning selects the rows behind it. Ctrl+wheel zooms around the pointer,
// the wheel and a drag pan, Shift+wheel (or the wheel over the names) scrolls the lanes; the
// pointer shows the time and what is held then.
class CTimelineView : public QWidget
{
    Q_OBJECT
public:
    // `large`: the view of a window of its own, with taller lanes and room for the warnings.
    explicit CTimelineView(QWidget* parent, bool large = false);
    ~CTimelineView() override;

    // The list widget whose list is shown; nullptr for none.
    void SetListWidget(CCmdListWidget* listWidget);
    // The run mode the header names (kRunFire, kRunLoop, kRunKeepFiring; 0 none).
    void SetRunMode(int runMode);
    // Every pass of the loops one after the other instead of each row once.
    void SetEveryPass(bool on);
    bool EveryPass() const { return everyPass; }
    void SetLegendShown(bool shown);

    // The layout and picture of the list as it is now.
    const TimelineLayout& Layout();
    const TimelinePicture& Picture();
    // The items of the selected rows.
    std::vector<TimelineRef> Highlighted();
    // What is asked of the time axis and the lanes (a span of 0: the whole macro); the picture
    // holds what is shown.
    TimelineView View() const { return view; }
    void SetView(TimelineView view);
    // The time cursor where the pointer last rested over the plot.
    const TimelineCursor& Cursor() const { return cursor; }

    // Zooms by `factor` around the point `x` of the widget, and back to the whole macro.
    void ZoomAt(double factor, int x);
    void Fit();

    // The larger view of its own (opened, and then raised, by the button in the header).
    CTimelineWindow* OpenLarger();
    CTimelineWindow* Larger() const { return larger; }

    // Saves the picture as a PNG file; 1 on success.
    int SavePng(const QString& path);

    // The header's buttons: fit, zoom out, zoom in, every pass, legend, larger view, save.
    QToolButton* fitButton;
    QToolButton* zoomOutButton;
    QToolButton* zoomInButton;
    QToolButton* passesButton;
    QToolButton* legendButton;
    QToolButton* largerButton; // none in the larger view itself
    QToolButton* saveButton;
    // The save button was pressed.
    std::function<void()> onSave;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Invalidate();
    void Replace();
    void Update();
    void PlaceButtons();
    void UpdateCursor(QPoint at);
    void RevealSelection();
    void ClickOffItems(QPoint at);
    QString Describe(TimelineRef item);

    bool large;
    CCmdListWidget* listWidget = nullptr;
    bool stale = true;
    bool placed = false;
    TimelineLayout layout;
    TimelinePicture picture;
    TimelineView view;
    TimelineCursor cursor;
    int runMode = 0;
    bool everyPass = false;
    bool legendShown = false;
    bool dragging = false;
    bool dragged = false;
    QPoint dragStart;
    TimelineView dragView;
    QPointer<CTimelineWindow> larger;
};

// The timeline in a resizable window of its own, over the same list and selection as the page's.
class CTimelineWindow : public QDialog
{
    Q_OBJECT
public:
    CTimelineWindow(QWidget* parent, CCmdListWidget* listWidget);
    CTimelineView* view;
};

} // namespace vantor
