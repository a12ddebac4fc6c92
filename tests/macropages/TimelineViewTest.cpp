#include "UiFixture.h"

#include "macropages/CmdListView.h"
#include "macropages/KeyInput.h"
#include "macropages/StringPage.h"
#include "macropages/TimelineView.h"
#include "pages/ControlKit.h"

#include <QTest>

#include <vector>

namespace vantor::test {
namespace {

// A list widget with its timeline, over a list of Ctrl held across a wheel step, then Volume Up.
struct TimelineFixture : ::testing::Test
{
    TimelineFixture()
    {
        list.SetCapacity(124);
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
    ~TimelineFixture() override { listWidget->SetList(nullptr); }

    QPoint CentreOf(TimelineRef item)
    {
        const TimelineBox b = BoxOfItem(timeline->Picture(), item);
        return {b.x + b.w / 2, b.y + b.h / 2};
    }
    void ClickRow(int row, Qt::KeyboardModifiers modifiers = {})
    {
        const QRect r = listWidget->visualRect(listWidget->model()->index(row, 0));
        QTest::mouseClick(listWidget->viewport(), Qt::LeftButton, modifiers, r.center());
    }
    // The timeline's pixels inside an item's box.
    QImage PixelsOf(TimelineRef item)
    {
        const TimelineBox b = BoxOfItem(timeline->Picture(), item);
        return timeline->grab().toImage().copy(b.x, b.y, b.w, b.h);
    }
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

constexpr TimelineRef kCtrlBar{ItemSpan, 0};
constexpr TimelineRef kWheelMark{ItemMark, 0};
constexpr TimelineRef kVolumeMark{ItemMark, 1};

TEST_F(TimelineFixture, SelectingARowHighlightsItsMark)
{
    ASSERT_EQ(timeline->Layout().rowItem.size(), 4u);
    const QImage wheelBefore = PixelsOf(kWheelMark);
    const QImage volumeBefore = PixelsOf(kVolumeMark);
    const QImage barBefore = PixelsOf(kCtrlBar);
    EXPECT_TRUE(timeline->Highlighted().empty());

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
    list.SelectRow(3);
    EXPECT_EQ(timeline->Highlighted(), std::vector<TimelineRef>{kVolumeMark});
    EXPECT_NE(PixelsOf(kVolumeMark), volumeBefore);
}

TEST_F(TimelineFixture, ClickingAMarkOrBarSelectsItsRows)
{
    QTest::mouseClick(timeline, Qt::LeftButton, {}, CentreOf(kVolumeMark));
    EXPECT_EQ(SelectedRows(), std::vector<int>{3});
    const QModelIndexList shown = listWidget->selectionModel()->selectedRows();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].row(), 3) << "the list view shows the row selected";

    QTest::mouseClick(timeline, Qt::LeftButton, {}, CentreOf(kCtrlBar));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 2})) << "a bar selects its press and release";
    EXPECT_EQ(listWidget->selectionModel()->selectedRows().size(), 2);

    QTest::mouseClick(timeline, Qt::LeftButton, Qt::ControlModifier, CentreOf(kWheelMark));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 1, 2})) << "Ctrl adds to the selection";

    // Off every item nothing changes; while the list is disabled (recording) nothing is taken.
    QTest::mouseClick(timeline, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 1, 2}));
    listWidget->setEnabled(false);
    QTest::mouseClick(timeline, Qt::LeftButton, {}, CentreOf(kVolumeMark));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 1, 2}));
}

TEST_F(TimelineFixture, EditsShowAtOnce)
{
    const int64_t total = timeline->Layout().totalMs;
    list.SetTickLength(24);
    EXPECT_EQ(timeline->Layout().totalMs, 2 * total) << "a new delay step rescales the picture";

    list.Append(0x04);
    EXPECT_EQ(timeline->Layout().rowItem.size(), 5u);
    EXPECT_EQ(timeline->Layout().spans.size(), 2u) << "A, pressed and never released";
    EXPECT_EQ(timeline->Layout().spans[1].end, SpanHeld);

    list.ClearSelection();
    list.SelectRow(1);
    list.DeleteSelected();
    EXPECT_TRUE(timeline->Layout().marks.size() == 1u) << "the wheel step is gone";

    list.ClearSelection();
    list.SelectRow(0);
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
    ASSERT_EQ(timeline->SavePng(path), 1);
    QImage saved;
    ASSERT_TRUE(saved.load(path, "PNG"));
    EXPECT_EQ(saved.size(), SavedTimelineSize(timeline->Layout(), timeline->size()));
    EXPECT_GE(saved.width(), timeline->width());
    EXPECT_EQ(timeline->SavePng(dir.filePath(QStringLiteral("missing/timeline.png"))), 0);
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
    clock.now += 120;
    ReleaseKey(page.surface, Qt::Key_A, xkb::A);
    ASSERT_EQ(page.timeline->Layout().spans.size(), 1u);
    EXPECT_EQ(page.timeline->Layout().spans[0].end, SpanReleased);
    EXPECT_EQ(page.timeline->Layout().spans[0].endMs, 132) << "1 + 120 / 12 ticks of 12 ms";
    EXPECT_EQ(page.timeline->Highlighted(), (std::vector<TimelineRef>{{ItemSpan, 0}}))
        << "the recorded row is selected, so its bar is highlighted";
    QTest::mouseClick(page.stopRecord, Qt::LeftButton);
    editors->ShowEditor(1, false);
    EXPECT_TRUE(page.timeline->isHidden()) << "the timeline goes with its page";
}

} // namespace
} // namespace vantor::test
