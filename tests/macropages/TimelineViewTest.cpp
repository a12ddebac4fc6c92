/*
 * Drives the timeline view through a list widget and its command list, and checks that the
 * picture, the selection and the list agree. Input goes in as mouse, wheel and help events or as
 * direct edits of the list; results are read from the layout (times, spans, marks), from the
 * placed picture (boxes, view) and from grabbed pixels. The list holds the selection that its
 * widget, the timeline and the larger window share, so a change made through one must show in the
 * others. Some tests skip the widgets and run the layout, place and draw steps on a bare list. The
 * last test works on a whole page, with a fake clock that makes recorded times exact.
 */
#include "UiFixture.h"

#include "macropages/CmdListView.h"
#include "macropages/KeyInput.h"
#include "macropages/StringPage.h"
#include "macropages/TimelineView.h"
#include "pages/ControlKit.h"

#include "support/WriteChild.h"

#include <QHelpEvent>
#include <QPainter>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>

#include <vector>

namespace vantor::test {
namespace {

// A list widget with its timeline, over a list of Ctrl held across a wheel step, then Volume Up.
struct TimelineFixture : ::testing::Test
{
    // No tick length is set here, yet the times expected in the tests, such as 792 ms, rest on a
    // step of 12 ms.
    TimelineFixture()
    {
        list.SetCapacity(124);
        // These bytes make four rows: 0x70 presses Ctrl (row 0), 0x7E is the wheel step (row 1),
        // 0xF0, which is 0x70 with the high bit set, releases Ctrl (row 2), and 0x03 0xE9 0x00 is
        // Volume Up (row 3). Each 0x01 0x20 is a wait of 32 ticks that belongs to the row before
        // it. A row takes one tick plus its wait, so Ctrl is down for 2 * (1 + 32) * 12 = 792 ms.
        const std::vector<uint8_t> bytes = {0x70, 0x01, 0x20, 0x7E, 0x01, 0x20,
                                            0xF0, 0x03, 0xE9, 0x00, 0x01, 0x20};
        ParseString(bytes, list);
        listWidget = new CCmdListWidget(&window, 1579);
        listWidget->setGeometry(0, 0, 260, 200);
        listWidget->SetList(&list);
        timeline = new CTimelineView(&window);
        timeline->setGeometry(270, 0, kTimelineWidth, 404);
        timeline->SetListWidget(listWidget);
        window.resize(270 + kTimelineWidth + 10, 420);
        window.show();
    }
    // Members are destroyed in reverse order, so the list goes before the window that owns the
    // widgets. Detaching it here keeps the list widget from holding a pointer to a dead list while
    // the window is torn down.
    ~TimelineFixture() override { listWidget->SetList(nullptr); }

    // The box is looked up afresh on each call, because edits, zooming and panning move the items.
    QPoint CentreOf(TimelineRef item)
    {
        const TimelineBox b = BoxOfItem(timeline->Picture(), item);
        return {b.x + b.w / 2, b.y + b.h / 2};
    }
    // Item views take mouse events on their viewport, and visualRect is in viewport coordinates,
    // so the click must go there and not to the widget itself.
    void ClickRow(int row, Qt::KeyboardModifiers modifiers = {})
    {
        const QRect r = listWidget->visualRect(listWidget->model()->index(row, 0));
        QTest::mouseClick(listWidget->viewport(), Qt::LeftButton, modifiers, r.center());
    }
    // The timeline's pixels inside an item's box.
    QImage PixelsOf(TimelineRef item)
    {
        // The box is in widget coordinates and the copy is taken in image pixels, so the two agree
        // at a device pixel ratio of 1.
        const TimelineBox b = BoxOfItem(timeline->Picture(), item);
        return timeline->grab().toImage().copy(b.x, b.y, b.w, b.h);
    }
    // Reads the selection from the list and not from the view, so a test can check the two against
    // each other. The rows come out in ascending order.
    std::vector<int> SelectedRows() const
    {
        std::vector<int> rows;
        for (int r = 0; r < list.RowCount(); ++r)
            if (list.IsSelected(r))
                rows.push_back(r);
        return rows;
    }

    QWidget window;
    CLVCmdList list;
    CCmdListWidget* listWidget;
    CTimelineView* timeline;
};

// An item is named by its kind and its index within that kind. Rows 0 and 2 share span 0, row 1 is
// mark 0 and row 3 is mark 1, so four rows give only three items.
constexpr TimelineRef kCtrlBar{ItemSpan, 0};
constexpr TimelineRef kWheelMark{ItemMark, 0};
constexpr TimelineRef kVolumeMark{ItemMark, 1};

TEST_F(TimelineFixture, SelectingARowHighlightsItsMark)
{
    ASSERT_EQ(timeline->Layout().rowItem.size(), 4u);
    // The plain looks are taken while nothing is selected; the comparisons below depend on that.
    const QImage wheelBefore = PixelsOf(kWheelMark);
    const QImage volumeBefore = PixelsOf(kVolumeMark);
    const QImage barBefore = PixelsOf(kCtrlBar);
    EXPECT_TRUE(timeline->Highlighted().empty());

    // A plain click replaces the selection, so each click here leaves one row selected and one
    // item lit.
    ClickRow(1); // the wheel step, clicked in the list
    EXPECT_EQ(timeline->Highlighted(), std::vector<TimelineRef>{kWheelMark});
    EXPECT_NE(PixelsOf(kWheelMark), wheelBefore) << "the wheel mark is drawn highlighted";
    EXPECT_EQ(PixelsOf(kVolumeMark), volumeBefore) << "the other mark is not";

    ClickRow(2); // the release of Ctrl: its bar
    EXPECT_EQ(timeline->Highlighted(), std::vector<TimelineRef>{kCtrlBar});
    EXPECT_NE(PixelsOf(kCtrlBar), barBefore);
    EXPECT_EQ(PixelsOf(kWheelMark), wheelBefore) << "the wheel mark is plain again";

    // A selection the program makes (a recorded row, a move) shows as well.
    list.ClearSelection();
    // No widget is touched here: the timeline has to learn of the change from the list.
    list.SelectRow(3);
    EXPECT_EQ(timeline->Highlighted(), std::vector<TimelineRef>{kVolumeMark});
    EXPECT_NE(PixelsOf(kVolumeMark), volumeBefore);
}

TEST_F(TimelineFixture, ClickingAMarkOrBarSelectsItsRows)
{
    QTest::mouseClick(timeline, Qt::LeftButton, {}, CentreOf(kVolumeMark));
    EXPECT_EQ(SelectedRows(), std::vector<int>{3});
    // The click landed on the timeline, so the list view's own selection model is checked too; it
    // must have been brought into line with the list.
    const QModelIndexList shown = listWidget->selectionModel()->selectedRows();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].row(), 3) << "the list view shows the row selected";

    QTest::mouseClick(timeline, Qt::LeftButton, {}, CentreOf(kCtrlBar));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 2})) << "a bar selects its press and release";
    EXPECT_EQ(listWidget->selectionModel()->selectedRows().size(), 2);

    // Without the modifier this click would leave only row 1 selected, as the plain click on the
    // bar above dropped row 3.
    QTest::mouseClick(timeline, Qt::LeftButton, Qt::ControlModifier, CentreOf(kWheelMark));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 1, 2})) << "Ctrl adds to the selection";

    // Off every item nothing changes; while the list is disabled (recording) nothing is taken.
    QTest::mouseClick(timeline, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 1, 2}));
    // Only the list widget is disabled. The timeline still receives the click and has to refuse it
    // by looking at the list widget's state.
    listWidget->setEnabled(false);
    QTest::mouseClick(timeline, Qt::LeftButton, {}, CentreOf(kVolumeMark));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 1, 2}));
}

// The edits are made on the list directly and no event loop runs between an edit and its check, so
// the layout must already be current when the edit returns.
TEST_F(TimelineFixture, EditsShowAtOnce)
{
    const int64_t total = timeline->Layout().totalMs;
    // Rows last whole ticks, so going from 12 to 24 ms doubles the total exactly.
    list.SetTickLength(24);
    EXPECT_EQ(timeline->Layout().totalMs, 2 * total) << "a new delay step rescales the picture";

    list.Append(0x04);
    EXPECT_EQ(timeline->Layout().rowItem.size(), 5u);
    EXPECT_EQ(timeline->Layout().spans.size(), 2u) << "A, pressed and never released";
    EXPECT_EQ(timeline->Layout().spans[1].end, SpanHeld);

    // DeleteSelected and MoveDown act on whatever is selected, so the selection is reset first to
    // aim them at one row.
    list.ClearSelection();
    list.SelectRow(1);
    list.DeleteSelected();
    EXPECT_TRUE(timeline->Layout().marks.size() == 1u) << "the wheel step is gone";

    list.ClearSelection();
    list.SelectRow(0);
    // The rows now start 0xF0, 0x70. The release finds no key down and becomes a mark instead of
    // the end of a bar, and it comes first among the marks because it is in row 0.
    list.MoveDown(); // Ctrl's release now comes before its press
    EXPECT_EQ(timeline->Layout().marks[0].kind, MarkLoneRelease);

    list.Clear();
    EXPECT_TRUE(timeline->Layout().rowItem.empty());
    EXPECT_TRUE(timeline->Picture().items.empty());
}

TEST_F(TimelineFixture, SavesAsPng)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("timeline.png"));
    // SavePng returns 1 when the file is written and 0 when it fails.
    ASSERT_EQ(timeline->SavePng(path), 1);
    QImage saved;
    ASSERT_TRUE(saved.load(path, "PNG"));
    EXPECT_EQ(saved.size(), SavedTimelineSize(timeline->Layout(), timeline->size()));
    EXPECT_GE(saved.width(), timeline->width());
    // The folder does not exist and is not created, so the save has to report failure.
    EXPECT_EQ(timeline->SavePng(dir.filePath(QStringLiteral("missing/timeline.png"))), 0);
}

// Sends a wheel step (120 per notch, negative down) at `at`.
void Wheel(QWidget* widget, QPoint at, int angle, Qt::KeyboardModifiers modifiers = {})
{
    // The step goes in as the angle delta, with an empty pixel delta as from a plain mouse wheel.
    // sendEvent delivers it before returning, so the new view can be read straight away.
    QWheelEvent event(QPointF(at), QPointF(widget->mapToGlobal(at)), QPoint(), QPoint(0, angle),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

TEST_F(TimelineFixture, CtrlWheelZoomsAroundThePointerTheWheelAndADragPan)
{
    const TimelinePicture& whole = timeline->Picture();
    const int64_t total = timeline->Layout().totalMs;
    ASSERT_EQ(whole.view.spanMs, total);
    // Three quarters along the plot, not its middle, so that a zoom around the centre would fail
    // the check. It also leaves hidden time on both sides for the pans below: with 1200 ms in all
    // and about 614 in view, some 439 ms lie before the view and 146 after.
    const int x = whole.plot.x + whole.plot.w * 3 / 4;
    const int y = whole.plot.y + 4;
    // The time under the pointer has to be read before the zoom changes the scale.
    const int64_t under = TimelineMsAt(whole, x);

    Wheel(timeline, {x, y}, 120, Qt::ControlModifier); // in
    // A copy, so its start and span keep their values while the timeline pans on.
    TimelinePicture zoomed = timeline->Picture();
    EXPECT_NEAR(static_cast<double>(zoomed.view.spanMs), total / 1.25, 1.0);
    // The time under the pointer may drift by one pixel's worth of time, plus 1 ms for rounding.
    EXPECT_NEAR(static_cast<double>(TimelineMsAt(zoomed, x)), static_cast<double>(under),
                static_cast<double>(zoomed.view.spanMs) / zoomed.plot.w + 1);
    Wheel(timeline, {x, y}, 240, Qt::ControlModifier); // two notches more
    zoomed = timeline->Picture();
    // Each notch divides the span by 1.25 and a double step counts as two. A total of 1200 ms
    // would go to 960 after the first event and to about 614 after the second.
    EXPECT_NEAR(static_cast<double>(zoomed.view.spanMs), total / 1.25 / 1.25 / 1.25, 1.0);

    // The wheel pans a tenth of the view; up goes back in time.
    const int64_t start = zoomed.view.startMs;
    // Down moves to later times: with a span of 614 ms the start grows by about 61.
    Wheel(timeline, {x, y}, -120);
    EXPECT_NEAR(static_cast<double>(timeline->Picture().view.startMs),
                static_cast<double>(start + zoomed.view.spanMs / 10), 1.0);
    Wheel(timeline, {x, y}, 120);
    EXPECT_NEAR(static_cast<double>(timeline->Picture().view.startMs), static_cast<double>(start),
                1.0);

    // A drag moves the time with the pointer and selects nothing.
    const double msPerPixel = static_cast<double>(zoomed.view.spanMs) / zoomed.plot.w;
    // Pulling the picture 40 pixels to the left brings later times into view, so the start grows
    // by 40 pixels' worth of time. The release must not count as a click, even if it ends over an
    // item.
    QTest::mousePress(timeline, Qt::LeftButton, {}, {x, y});
    QTest::mouseMove(timeline, {x - 40, y});
    QTest::mouseRelease(timeline, Qt::LeftButton, {}, {x - 40, y});
    EXPECT_NEAR(static_cast<double>(timeline->Picture().view.startMs),
                static_cast<double>(start) + 40 * msPerPixel, msPerPixel + 1);
    EXPECT_TRUE(SelectedRows().empty());

    // Fit shows the whole macro again, and keeps following it as it grows.
    QTest::mouseClick(timeline->fitButton, Qt::LeftButton);
    EXPECT_EQ(timeline->Picture().view.spanMs, total);
    // The added row makes the macro longer. A fitted view has to grow with it and not stay at the
    // old span.
    list.Append(0x04);
    EXPECT_EQ(timeline->Picture().view.spanMs, timeline->Layout().totalMs);
    EXPECT_GT(timeline->Layout().totalMs, total);
    QTest::mouseClick(timeline->zoomInButton, Qt::LeftButton);
    EXPECT_LT(timeline->Picture().view.spanMs, timeline->Layout().totalMs);
    // One step out after one step in must give the whole span exactly, with no remainder from
    // rounding; hence an exact comparison.
    QTest::mouseClick(timeline->zoomOutButton, Qt::LeftButton);
    EXPECT_EQ(timeline->Picture().view.spanMs, timeline->Layout().totalMs);
}

TEST_F(TimelineFixture, ThePointerShowsTheTimeAndWhatIsHeld)
{
    const TimelinePicture& picture = timeline->Picture();
    const QImage before = timeline->grab().toImage();
    // 200 ms falls in the wait that belongs to the first row, which runs from 12 to 396 ms, so the
    // text names row 1, counting from one.
    const int x = TimelineX(picture, 200); // Ctrl is down from 0 to 792 ms
    QTest::mouseMove(timeline, {x, picture.plot.y + 3});
    ASSERT_TRUE(timeline->Cursor().inside);
    const std::u16string text = timeline->Cursor().text;
    EXPECT_NE(text.find(u"held: Left-Ctrl"), std::u16string::npos);
    EXPECT_NE(text.find(u"row 1"), std::u16string::npos) << "the wait after Ctrl's press";
    EXPECT_NE(timeline->grab().toImage(), before) << "the cursor is drawn";
    // Ctrl is released at 792 ms, so by 800 no key is down.
    const int late = TimelineX(picture, 800);
    QTest::mouseMove(timeline, {late, picture.plot.y + 3});
    EXPECT_NE(timeline->Cursor().text.find(u"nothing held"), std::u16string::npos);
    // The leave event is sent by hand, since the test moves no pointer out of the widget.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(timeline, &leave);
    EXPECT_FALSE(timeline->Cursor().inside);
    EXPECT_EQ(timeline->grab().toImage(), before) << "leaving takes the cursor away";
}

TEST_F(TimelineFixture, AWarningInTheFooterSelectsItsRow)
{
    // The texts count rows from one and the list counts from zero, so the "row 5" of the warning
    // is index 4 in the selection.
    list.Append(0x71); // Left-Shift down, never released: row 5
    const TimelinePicture& picture = timeline->Picture();
    ASSERT_EQ(picture.warnings.size(), 1u);
    EXPECT_EQ(timeline->Layout().warnings[0].text, u"Left-Shift is never released (row 5)");
    const TimelineBox line = picture.warnings[0].box;
    QTest::mouseClick(timeline, Qt::LeftButton, {}, {line.x + 30, line.y + line.h / 2});
    EXPECT_EQ(SelectedRows(), std::vector<int>{4});

    // More warnings than lines: "+ N more" opens the larger view, which has a line for each.
    list.Append(0x72);
    list.Append(0x73);
    const TimelinePicture& crowded = timeline->Picture();
    ASSERT_FALSE(crowded.moreWarnings.empty());
    const TimelineBox last = crowded.warnings.back().box;
    // The "+ N more" text stands to the right of the last warning shown, so the click goes 20
    // pixels past the end of that warning's box.
    QTest::mouseClick(timeline, Qt::LeftButton, {}, {last.x + last.w + 20, last.y + last.h / 2});
    ASSERT_NE(timeline->Larger(), nullptr);
    EXPECT_EQ(timeline->Larger()->view->Picture().warnings.size(), 3u);
}

TEST_F(TimelineFixture, TheCornerOverTheNamesPagesThroughTheLanes)
{
    // Sixty different keys take a lane each, more than the small view has room for; without that
    // there would be nothing to page through.
    for (int key = 0x04; key < 0x04 + 60; ++key)
        list.Append(key);
    const TimelinePicture& picture = timeline->Picture();
    const int shown = picture.lanesShown;
    ASSERT_LT(shown, static_cast<int>(timeline->Layout().lanes.size()));
    // The corner is where the column of names meets the row of the time scale.
    const QPoint corner(picture.names.w / 2, picture.scale.y + picture.scale.h / 2);
    QTest::mouseClick(timeline, Qt::LeftButton, {}, corner);
    EXPECT_EQ(timeline->Picture().view.firstLane, shown);
    // Far more clicks than there are pages: wherever the paging ends up, the view must not run
    // past the last lane.
    for (int i = 0; i < 10; ++i)
        QTest::mouseClick(timeline, Qt::LeftButton, {}, corner);
    EXPECT_LE(timeline->Picture().view.firstLane + shown,
              static_cast<int>(timeline->Layout().lanes.size()));
    // The wheel over the names, or Shift+wheel anywhere, scrolls a lane at a time.
    timeline->SetView({});
    const QPoint names(picture.names.w / 2, picture.plot.y + 5);
    Wheel(timeline, names, -120);
    EXPECT_EQ(timeline->Picture().view.firstLane, 1);
    Wheel(timeline, names, 120);
    EXPECT_EQ(timeline->Picture().view.firstLane, 0);
    Wheel(timeline, {picture.plot.x + 5, picture.plot.y + 5}, -240, Qt::ShiftModifier);
    EXPECT_EQ(timeline->Picture().view.firstLane, 1);
    EXPECT_EQ(timeline->Picture().view.spanMs, timeline->Layout().totalMs) << "time stays put";
}

TEST_F(TimelineFixture, TheLargerWindowSharesTheListAndItsSelection)
{
    ASSERT_NE(timeline->largerButton, nullptr);
    QTest::mouseClick(timeline->largerButton, Qt::LeftButton);
    CTimelineWindow* larger = timeline->Larger();
    ASSERT_NE(larger, nullptr);
    EXPECT_TRUE(larger->isVisible());
    // The button pointer is null in the larger window's view, so code that uses it must allow for
    // that.
    EXPECT_EQ(larger->view->largerButton, nullptr) << "no larger view of the larger view";
    EXPECT_GE(larger->width(), 800);
    larger->resize(1000, 500);
    EXPECT_EQ(larger->view->Layout().rowItem.size(), timeline->Layout().rowItem.size());
    EXPECT_GT(larger->view->Picture().lanes.front().row.h, timeline->Picture().lanes.front().row.h)
        << "taller lanes";

    // A row selected in the list lights in both; a click in the larger view selects in the list.
    ClickRow(3);
    EXPECT_EQ(larger->view->Highlighted(), std::vector<TimelineRef>{kVolumeMark});
    // The box comes from the larger view's own picture, since the same item lies elsewhere in the
    // small one.
    const TimelineBox bar = BoxOfItem(larger->view->Picture(), kCtrlBar);
    QTest::mouseClick(larger->view, Qt::LeftButton, {}, {bar.x + bar.w / 2, bar.y + bar.h / 2});
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 2}));
    EXPECT_EQ(timeline->Highlighted(), std::vector<TimelineRef>{kCtrlBar});
    // Edits show in both; a second press of the button raises the same window.
    list.Append(0x05);
    EXPECT_EQ(larger->view->Layout().rowItem.size(), 5u);
    QTest::mouseClick(timeline->largerButton, Qt::LeftButton);
    // The window is made once and kept: the same pointer comes back after the second press.
    EXPECT_EQ(timeline->Larger(), larger);
}

TEST_F(TimelineFixture, TheLegendAndEveryPassAreAChoice)
{
    const QImage plain = timeline->grab().toImage();
    QTest::mouseClick(timeline->legendButton, Qt::LeftButton);
    EXPECT_EQ(timeline->Picture().legend.size(), static_cast<size_t>(kLegendSymbols));
    EXPECT_NE(timeline->grab().toImage(), plain);
    QTest::mouseClick(timeline->legendButton, Qt::LeftButton);
    EXPECT_TRUE(timeline->Picture().legend.empty());

    // A loop of three taps of A: once through one bar, every pass three.
    const std::vector<uint8_t> loop = {0x02, 0x02, 0x04, 0x84, 0x82};
    // Parsing replaces the fixture's rows, so Ctrl's bar is gone and only A's remains.
    ParseString(loop, list);
    EXPECT_EQ(timeline->Layout().spans.size(), 1u);
    QTest::mouseClick(timeline->passesButton, Qt::LeftButton);
    EXPECT_TRUE(timeline->EveryPass());
    EXPECT_EQ(timeline->Layout().spans.size(), 3u);
    // With every pass drawn the view has to cover the full run time and not just one pass.
    EXPECT_EQ(timeline->Picture().view.spanMs, timeline->Layout().runMs);
    QTest::mouseClick(timeline->passesButton, Qt::LeftButton);
    EXPECT_EQ(timeline->Layout().spans.size(), 1u);
}

// Each kind of single row is drawn with a symbol of its own: no two look alike.
TEST(TimelineSymbols, EveryKindOfMarkLooksDifferent)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int row; // the row whose mark is looked at
    };
    // Most cases are a single row. The last one needs three: its first 0x05 opens a bar, and the
    // second, with the key already down, is the row that becomes a mark, hence row 1.
    const std::vector<Case> cases = {
        {"All Keys Up", {0x00}, 0},
        {"Pause", {0x81}, 0},
        {"Script Stop", {0xFF}, 0},
        {"a loop end without start", {0x82}, 0},
        {"wheel down", {0x7E}, 0},
        {"wheel up", {0xFE}, 0},
        {"motion", {0x7F, 0x05, 0x05}, 0},
        {"consumer", {0x03, 0xE9, 0x00}, 0},
        {"a release of a key not held", {0x84}, 0},
        {"a press of a held key", {0x05, 0x05, 0x85}, 1},
    };
    std::vector<QImage> glyphs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLVCmdList list;
        list.SetCapacity(124);
        ParseString(c.bytes, list);
        // One row in a lane of its own, drawn large; the mark's box alone is compared.
        const TimelineLayout layout = LayOutTimeline(list.Rows(), 12);
        const TimelineRef mark = layout.rowItem[static_cast<size_t>(c.row)];
        // A row drawn as a bar would make the comparison meaningless, so the test stops if the
        // layout did not make a mark of it.
        ASSERT_EQ(mark.kind, ItemMark);
        const TimelinePicture picture = PlaceTimeline(layout, 900, 460, {}, kLargeTimelineMetrics);
        const TimelineBox box = BoxOfItem(picture, mark);
        ASSERT_GT(box.w, 0);
        QImage image(900, 460, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        DrawTimeline(painter, layout, picture, {});
        // Painting is finished before the pixels are copied out.
        painter.end();
        glyphs.push_back(image.copy(box.x, box.y, box.w, box.h));
    }
    // Each pair is compared once: ten cases give 45 pairs.
    for (size_t a = 0; a < glyphs.size(); ++a)
        for (size_t b = a + 1; b < glyphs.size(); ++b)
            EXPECT_NE(glyphs[a], glyphs[b]) << cases[a].name << " and " << cases[b].name;
}

// The saved picture of the longest macro of one-tick rows, and of the largest script: its scale
// never repeats a label.
TEST(TimelineSavedPicture, ScaleLabelsNeverRepeat)
{
    std::vector<uint8_t> script;
    // The codes run from 0x04 to 0x67 and start over, one byte and one row each, until 1024 rows
    // exist. All of them are presses, with no waits.
    for (int i = 0; script.size() < 1024; ++i)
        script.push_back(static_cast<uint8_t>(0x04 + i % 100));
    for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>(124, 0x05), script}) {
        CLVCmdList list;
        // The capacity covers the larger script, so neither input is cut short.
        list.SetCapacity(1024);
        ParseString(bytes, list);
        for (int tickMs : {8, 12, 504}) {
            const TimelineLayout layout = LayOutTimeline(list.Rows(), tickMs);
            // Size and metrics must both come from the same layout, as the saved picture is sized
            // to its content.
            const QSize size = SavedTimelineSize(layout, QSize(kTimelineWidth, kTimelineHeight));
            const TimelinePicture picture = PlaceTimeline(layout, size.width(), size.height(), {},
                                                          SavedTimelineMetrics(layout));
            // With fewer than two ticks the loop below would compare nothing and pass.
            ASSERT_GE(picture.ticks.size(), 3u);
            for (size_t t = 1; t < picture.ticks.size(); ++t) {
                EXPECT_LT(picture.ticks[t - 1].ms, picture.ticks[t].ms);
                EXPECT_NE(picture.ticks[t - 1].label, picture.ticks[t].label);
            }
        }
    }
}

// A lane's name tells in full what the lane is and how it is used.
TEST_F(TimelineFixture, ALaneNameHasItsToolTip)
{
    const TimelineBox name = BoxOfItem(timeline->Picture(), {ItemLane, 0});
    ASSERT_GT(name.w, 0);
    const QPoint at(name.x + 10, name.y + name.h / 2);
    // Sending the help event directly skips the hover delay, so the tool tip text can be read at
    // once.
    QHelpEvent help(QEvent::ToolTip, at, timeline->mapToGlobal(at));
    QApplication::sendEvent(timeline, &help);
    EXPECT_EQ(QToolTip::text(),
              QStringLiteral("Left-Ctrl (key): pressed 1 time, held 792ms in all"));
    // The tool tip belongs to the whole application; hiding it keeps it out of later tests.
    QToolTip::hideText();
}

TEST_F(TimelineFixture, ASavedPictureIsWholeOrTheOldOneStays)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("timeline.png"));
    ASSERT_EQ(timeline->SavePng(path), 1);
    QFile first(path);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QByteArray before = first.readAll();
    first.close();
    // The picture must be big enough for half its size to be a limit that stops the write partway.
    ASSERT_GT(before.size(), 2000);
    // Without a change, a save that went through would write the same picture again and the last
    // comparison could not tell.
    list.Append(0x71); // a different picture
    const ChildResult limited =
        RunWriteChild({before.size() / 2, false},
                      [this, &path](std::string&) { return timeline->SavePng(path); });
    EXPECT_EQ(limited.status, 0) << "a file-size limit fails the save";
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // A failed write must leave the old file as it was, so the bytes are compared in full and not
    // just the size.
    EXPECT_EQ(after.readAll(), before) << "the picture saved before is whole";
}

// The pages: the timeline sits beside the controls and follows a recording as it grows.
struct PageTimelineFixture : UiFixture, ::testing::Test
{
    PageTimelineFixture()
    {
        ConnectAndLoad(nullptr);
        editors = std::make_unique<CStringEditors>(&window, engine, view, &clock);
        window.resize(900, 600);
    }
    // The editors keep a pointer to the clock, so it is declared first and outlives them. Both are
    // destroyed before the window and engine, which belong to the base class.
    CFakeClock clock;
    std::unique_ptr<CStringEditors> editors;
};

TEST_F(PageTimelineFixture, ARecordingDrawsLiveBesideTheControls)
{
    TransferState& t = engine.transfer;
    t.selectedMacro = 2;
    engine.strings.OpenMacro(t.currentProfile, 0, t.macroLoaded[0][0]);
    engine.editMode = 1;
    editors->ShowEditor(1, true);
    CStringPage& page = *editors->macroPage;
    // Starting from an empty list makes the recorded key the first span, beginning at 0 ms.
    page.OnClear();
    ASSERT_TRUE(page.EditingEnabled());

    // The timeline lies in the window beside the page, shown with it, over none of its controls.
    ASSERT_EQ(page.timeline->parentWidget(), &window);
    EXPECT_FALSE(page.timeline->isHidden());
    const QRect timeline = page.timeline->geometry();
    EXPECT_FALSE(page.geometry().intersects(timeline));
    EXPECT_TRUE(window.rect().contains(timeline));

    QTest::mouseClick(page.startRecord, Qt::LeftButton);
    ASSERT_TRUE(page.Recording());
    PressKey(page.surface, Qt::Key_A, xkb::A);
    EXPECT_EQ(page.timeline->Layout().spans.size(), 1u);
    EXPECT_EQ(page.timeline->Layout().spans[0].end, SpanHeld) << "A is still down";
    // Time passes only when the test moves the clock, so the recorded wait is exactly 10 ticks.
    clock.now += 120;
    ReleaseKey(page.surface, Qt::Key_A, xkb::A);
    ASSERT_EQ(page.timeline->Layout().spans.size(), 1u);
    EXPECT_EQ(page.timeline->Layout().spans[0].end, SpanReleased);
    // The press row takes one tick and its wait ten more: 11 * 12 = 132 ms.
    EXPECT_EQ(page.timeline->Layout().spans[0].endMs, 132) << "1 + 120 / 12 ticks of 12 ms";
    EXPECT_EQ(page.timeline->Highlighted(), (std::vector<TimelineRef>{{ItemSpan, 0}}))
        << "the recorded row is selected, so its bar is highlighted";
    QTest::mouseClick(page.stopRecord, Qt::LeftButton);

    // The run mode and a string shortened to fit the list show in the page's timeline.
    page.OnRunMode(kRunLoop);
    // rfind from position 0 can match only at the start, so this tests what the footer begins
    // with.
    EXPECT_EQ(page.timeline->Picture().footerText.rfind(u"Loop \u00b7 one pass", 0), 0u);
    ParseString(std::vector<uint8_t>(125, 0x04), *page.CurrentList());
    // 125 one-byte rows go into a list that holds 124. Rows 0 to 123 fit, and index 124 is the
    // first that does not.
    EXPECT_EQ(page.timeline->Layout().cutRow, 124);
    EXPECT_GE(page.timeline->Picture().cutX, 0);
    CTimelineWindow* larger = page.timeline->OpenLarger();
    EXPECT_TRUE(larger->isVisible());
    // Hiding the editor must also hide the larger window, which is a separate window and would
    // otherwise stay open for a page no longer shown.
    editors->ShowEditor(1, false);
    EXPECT_TRUE(page.timeline->isHidden()) << "the timeline goes with its page";
    EXPECT_FALSE(larger->isVisible()) << "and so does its window";
}

} // namespace
} // namespace vantor::test
