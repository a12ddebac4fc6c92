#pragma once

#include "macro/Timeline.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <span>
#include <vector>

class QPainter;
class QToolButton;

namespace vantor {

class CCmdListWidget;

// Draws the picture of a layout in the skin's colours; `highlighted` items stand out. The page's
// timeline, its saved pictures and the benchmark all draw through here.
void DrawTimeline(QPainter& painter, const TimelineLayout& layout, const TimelinePicture& picture,
                  std::span<const TimelineRef> highlighted);

// The picture of `layout` at `size`, on an opaque background.
QImage RenderTimeline(const TimelineLayout& layout, QSize size,
                      std::span<const TimelineRef> highlighted = {});

// The size a saved picture takes: wide enough for readable lanes, tall enough for the rows.
QSize SavedTimelineSize(const TimelineLayout& layout, QSize shown);

// The timeline beside a command list: it follows the list's rows and selection, and a click on a
// bar, bracket or mark selects the rows behind it.
class CTimelineView : public QWidget
{
    Q_OBJECT
public:
    explicit CTimelineView(QWidget* parent);

    // The list widget whose list is shown; nullptr for none.
    void SetListWidget(CCmdListWidget* listWidget);

    // The layout and picture of the list as it is now.
    const TimelineLayout& Layout();
    const TimelinePicture& Picture();
    // The items of the selected rows.
    std::vector<TimelineRef> Highlighted();

    // Saves the picture as a PNG file; 1 on success.
    int SavePng(const QString& path);

    QToolButton* saveButton;
    // The save button was pressed.
    std::function<void()> onSave;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Invalidate();
    void Update();
    QString Describe(TimelineRef item);

    CCmdListWidget* listWidget = nullptr;
    bool stale = true;
    TimelineLayout layout;
    TimelinePicture picture;
};

} // namespace vantor
