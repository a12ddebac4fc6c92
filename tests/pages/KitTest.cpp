/*
 * Drives the page controls with synthetic Qt events and checks the signals, pictures and rendered
 * pixels that come out. The slider tests share a fixture whose spies record moves and releases.
 * The sensitivity tests plug in no mouse: they write cells of the engine's edit image by hand,
 * load the page from them, call the page's handlers directly and then read back the widgets, the
 * image and the recording view. A cell therefore has to be set before the page is loaded, or
 * loaded again after it.
 */
#include "engine/MainFrameEngine.h"
#include "engine/RecordingFrameView.h"
#include "model/FunctionCatalogue.h"
#include "model/SensorTable.h"
#include "pages/ControlKit.h"
#include "pages/Pictures.h"
#include "pages/SensitivityPage.h"
#include "platform/Pauser.h"
#include "platform/SimulatedHidBus.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace vantor {

namespace {

// A slider of 11 positions with its moves recorded.
struct SliderFixture : ::testing::Test
{
    // The spies are attached before this body runs, so a Moving signal sent by the setup calls
    // would show up in the tests that expect none.
    SliderFixture()
    {
        slider.SetChannel(0x30C);
        slider.SetRange(0, 10);
        slider.SetMargins(2, 8);
        slider.show();
    }
    // Takes the second argument of each Moving signal, the position, in the order the signals
    // came.
    std::vector<int> Moves() const
    {
        std::vector<int> out;
        for (const QList<QVariant>& args : moving)
            out.push_back(args.at(1).toInt());
        return out;
    }
    // Declared before the two spies because members are built in this order and a spy needs a live
    // sender.
    CBitmapSlider slider{nullptr, 1477};
    QSignalSpy moving{&slider, &CBitmapSlider::Moving};
    QSignalSpy released{&slider, &CBitmapSlider::Released};
};

} // namespace

TEST_F(SliderFixture, DraggingBeyondEitherEndReportsTheEndOfTheRange)
{
    const int y = slider.height() / 2;
    // The press lands on the thumb at position 0, so the drag starts without a jump.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(slider.XOfPos(0), y));
    EXPECT_TRUE(moving.isEmpty()) << "pressing the thumb where it is reports nothing";
    // Both moves lie past the right end and clamp to 10. The second changes nothing, so 10 is
    // expected once in the list.
    QTest::mouseMove(&slider, QPoint(slider.width() + 200, y));
    QTest::mouseMove(&slider, QPoint(slider.width() + 300, y));
    QTest::mouseMove(&slider, QPoint(-400, y));
    // The release is at the place of the last move, so it adds no Moving signal and Released
    // carries the final position 0.
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(-400, y));
    EXPECT_EQ(Moves(), (std::vector<int>{10, 0}));
    ASSERT_EQ(released.size(), 1);
    EXPECT_EQ(released.at(0).at(0).toInt(), 1477);
    EXPECT_EQ(released.at(0).at(1).toInt(), 0);
}

TEST_F(SliderFixture, EveryStepOfADragIsReportedOnce)
{
    const int y = slider.height() / 2;
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(slider.XOfPos(0), y));
    for (int pos = 1; pos <= 4; ++pos) {
        QTest::mouseMove(&slider, QPoint(slider.XOfPos(pos), y));
        // One pixel further still maps to the same position, so it must not add a second report:
        // eight moves give four entries.
        QTest::mouseMove(&slider, QPoint(slider.XOfPos(pos) + 1, y));
    }
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(slider.XOfPos(4), y));
    EXPECT_EQ(Moves(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(slider.Pos(), 4);
}

TEST_F(SliderFixture, SettingThePositionKeepsItInRangeAndReportsNothing)
{
    // The range is 0 to 10, so 99 becomes 10 and -3 becomes 0. Neither call emits Moving, which
    // keeps a position set by code apart from a user's drag.
    slider.SetPos(99);
    EXPECT_EQ(slider.Pos(), 10);
    slider.SetPos(-3);
    EXPECT_EQ(slider.Pos(), 0);
    EXPECT_TRUE(moving.isEmpty());
    // The two conversions must undo each other at all 11 positions. The drag tests aim the mouse
    // with XOfPos and rely on this.
    for (int pos = 0; pos <= 10; ++pos)
        EXPECT_EQ(slider.PosOfX(slider.XOfPos(pos)), pos);
}

TEST(Pictures, AllGreenShowsNothingAndTheSkinShapeLeavesItsCorners)
{
    // Pure green is the key colour, and the format has an alpha channel, so a keyed pixel can be
    // told by its alpha of 0.
    QImage green(20, 10, QImage::Format_ARGB32);
    green.fill(QColor(0, 255, 0));
    const QImage keyed = KeyedPixmap(green).toImage();
    for (int y = 0; y < keyed.height(); ++y)
        for (int x = 0; x < keyed.width(); ++x)
            ASSERT_EQ(qAlpha(keyed.pixel(x, y)), 0);
    EXPECT_TRUE(RegionOfNonGreen(green).isEmpty());
    // A null image must give an empty region too, not fail.
    EXPECT_TRUE(RegionOfNonGreen(QImage()).isEmpty());

    const QRegion shape = RegionOfNonGreen(PictureImage(pic::Skin));
    // The bounding box still spans the whole client area although the corners are cut out, because
    // other pixels reach each edge.
    EXPECT_EQ(shape.boundingRect(), QRect(0, 0, kClientWidth, kClientHeight));
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));
    EXPECT_FALSE(shape.contains(QPoint(kClientWidth - 1, kClientHeight - 1)));
    EXPECT_TRUE(shape.contains(QPoint(kClientWidth / 2, 2)));
}

// Every picture number the pages name resolves, and the states of each pair differ.
TEST(Pictures, EveryNamedPictureIsDrawnAndStatesDiffer)
{
    std::vector<int> numbers = {pic::Icon,
                                pic::NoMouse,
                                pic::Loading,
                                pic::Restart,
                                pic::Skin,
                                pic::ProductPicture,
                                pic::ClearKeys,
                                pic::PlusButton,
                                pic::ThumbNormal,
                                pic::ThumbActive,
                                pic::SensitivityBackground,
                                pic::ButtonPageBackground,
                                pic::EditorBackground};
    // The progress pictures are 25 consecutive numbers, so only the first has a name.
    for (int n = 0; n < 25; ++n)
        numbers.push_back(pic::FirstProgress + n);
    for (const LayoutDescriptor& layout : kLayouts) {
        numbers.push_back(layout.productPicture);
        for (int n : layout.highlightPictures)
            numbers.push_back(n);
    }
    // Rows without steps are skipped, so their picture number is not required to resolve.
    for (const auto& family : SensorTable)
        for (const SensorRow& row : family)
            if (row.stepCount > 0)
                numbers.push_back(row.sliderPicture);
    for (int n : numbers) {
        EXPECT_TRUE(HasPicture(n)) << n;
        EXPECT_FALSE(PictureImage(n).isNull()) << n;
    }
    const std::pair<int, int> pairs[] = {
        {pic::Tab0, pic::Tab0Selected},
        {pic::Tab1, pic::Tab1Selected},
        {pic::SwitchOff, pic::SwitchOn},
        {pic::Edit, pic::EditHover},
        {pic::Edit, pic::EditDisabled},
        {pic::Fast, pic::FastSelected},
        {pic::Medium, pic::MediumSelected},
        {pic::Slow, pic::SlowSelected},
        {pic::FirstLevelButton, pic::FirstLevelButton + 1},
        {pic::FirstProfileButton, pic::FirstProfileButton + 1},
        {kLayouts[0].highlightPictures[11], kLayouts[0].highlightPictures[1]},
        {pic::FirstProgress, pic::FirstProgress + 12},
    };
    for (auto [a, b] : pairs)
        EXPECT_NE(PictureImage(a), PictureImage(b)) << a << " and " << b;
    // Each highlight picture of a layout lights a different button.
    for (const LayoutDescriptor& layout : kLayouts)
        for (int b = 0; b < 6; ++b)
            if (layout.highlightPictures[static_cast<size_t>(b)] != layout.highlightPictures[11]) {
                // Entry 11 is the picture the others are measured against. A button that shares
                // its number is skipped above, since the image would be compared with itself.
                EXPECT_NE(PictureImage(layout.highlightPictures[static_cast<size_t>(b)]),
                          PictureImage(layout.highlightPictures[11]));
            }
}

TEST(ControlKit, ADisabledButtonTakesNoClicksAndClicksMissItsGreenCorners)
{
    CBitmapButton button(nullptr, 1739);
    button.SetPictures(pic::FirstProfileButton);
    button.show();
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    // With no point given the click goes to the middle of the button, inside the picture.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks.size(), 1);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(1, 1)); // a keyed-out corner
    EXPECT_EQ(clicks.size(), 1);
    button.setEnabled(false);
    // The count stays at 1 because Qt does not pass mouse clicks on to a disabled widget.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks.size(), 1);
    EXPECT_EQ(ControlNumber(&button), 1739);
}

// The busy look: amber hatching over the picture, never over its keyed-out corners, and after a
// change of picture over the new one's shape.
TEST(ControlKit, BusyHatchingStaysInsideThePicturesShape)
{
    // The image starts transparent and the flags leave out the window background, so alpha 0 marks
    // a pixel the button itself did not paint.
    auto render = [](CBitmapButton& button) {
        QImage image(button.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    CBitmapButton button(nullptr, 1739);
    for (int picture : {pic::FirstProfileButton, pic::Apply}) {
        SCOPED_TRACE(picture);
        button.SetPictures(picture);
        // Disabled for both renders, so the only difference between them is the busy look.
        button.setEnabled(false);
        // The first round leaves the button busy, so the look has to be switched off before the
        // plain render of the second picture.
        button.SetBusy(false);
        const QImage plain = render(button);
        button.SetBusy(true);
        const QImage busy = render(button);
        ASSERT_EQ(busy.size(), plain.size());
        int hatched = 0;
        int outside = 0;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x) {
                const QRgb p = plain.pixel(x, y);
                const QRgb b = busy.pixel(x, y);
                if (qAlpha(p) == 0) {
                    ++outside;
                    EXPECT_EQ(qAlpha(b), 0) << x << "," << y;
                } else if (b != p) {
                    ++hatched;
                    // Amber raises red against blue. A grey pixel, where the two are equal, must
                    // end with more red than blue.
                    EXPECT_GT(qRed(b) - qBlue(b), qRed(p) - qBlue(p)) << x << "," << y;
                }
            }
        // Without any keyed-out pixel the alpha check above would pass without testing anything.
        EXPECT_GT(outside, 0);
        // Asks for more changed pixels than one row holds, so a few stray ones do not count as
        // hatching.
        EXPECT_GT(hatched, plain.width());
    }
}

TEST(ControlKit, TreeRedrawsOnceAnItemHasExpanded)
{
    CTreeCtrlExp tree(nullptr, 1675);
    // The tree owns this node and the node owns its 50 children, so nothing here is deleted by
    // hand.
    auto* node = new QTreeWidgetItem(&tree, {QStringLiteral("FPS Games")});
    for (int i = 0; i < 50; ++i)
        new QTreeWidgetItem(node, {QStringLiteral("file %1").arg(i)});
    tree.show();
    tree.SetItemExpanded(node, true);
    tree.SetItemExpanded(node, false);
    // Expanding and collapsing count one each, which makes 2.
    EXPECT_EQ(tree.quietExpansions, 2);
    EXPECT_EQ(tree.loudExpansions, 0);
    // Updates left switched off would freeze the tree's display, so they must be on again after
    // each change.
    EXPECT_TRUE(tree.updatesEnabled());
    // The right arrow key expands it by the user's hand, equally quietly.
    tree.setCurrentItem(node);
    // The key works on the current item and expands it only because it was collapsed above. It
    // goes through Qt's own key handling instead of a direct call to SetItemExpanded.
    QTest::keyClick(&tree, Qt::Key_Right);
    EXPECT_TRUE(node->isExpanded());
    EXPECT_EQ(tree.loudExpansions, 0);
    EXPECT_TRUE(tree.updatesEnabled());
}

// The sensitivity page over an engine whose image is set by hand.
class SensitivityFixture : public ::testing::Test
{
protected:
    // The model is set first because the address of the sensor type depends on the family the
    // image then reports. The connected flag is set by hand, since the page ignores slider moves
    // without it.
    void Load(int model, int sensor, int dpiControl)
    {
        engine.editImage.SetModel(model);
        engine.connected = 1;
        Put(SensorTypeAddress(engine.editImage.Family()), sensor);
        Put(DpiControl, dpiControl);
        page.LoadSensitivityPage();
        page.ShowSensitivityPage(true);
    }
    // Leaves the cell loaded and not dirty, so a dirty flag seen later comes from the page. The
    // cell pointer is used unchecked, so the address must exist in the image.
    void Put(int address, int value)
    {
        ImageCell* cell = engine.editImage.Cell(address);
        cell->value = value;
        cell->loaded = 1;
        cell->dirty = 0;
    }
    int Value(int address) { return engine.editImage.ValueAt(address); }

    CRecordingPauser pauser;
    CSimulatedHidBus bus{&pauser};
    CRecordingFrameView view;
    CManualJobTimers timers;
    // Built from the four members above it and used by the page below, so the declaration order
    // matters both for building and for the reverse order of destruction.
    CMainFrameEngine engine{bus, pauser, view, timers};
    QWidget parent;
    CSensitivityPage page{&parent, engine};
};

TEST_F(SensitivityFixture, FewerLevelsMoveTheActiveLevelDown)
{
    Load(0x0603, 0, 0x32); // three levels, level 3 active
    EXPECT_EQ(page.levelCount, 3);
    EXPECT_EQ(page.activeLevel, 2);
    // Index 0 means one level. Level index 2 is then gone, so the active level falls to 0 and the
    // stored byte goes from 0x32 to 0x10: the high digit is the count, the low digit the active
    // level from zero.
    page.OnLevelCount(0);
    EXPECT_EQ(page.activeLevel, 0);
    EXPECT_EQ(Value(DpiControl), 0x10);
    EXPECT_EQ(page.levelButtons[0]->NormalPicture(), pic::FirstLevelButton + 1);
    // Each level button has two pictures, plain and lit. Button 2 starts at 2 * 2 = 4 and is no
    // longer lit, while button 0 shows its lit one at 0 + 1.
    EXPECT_EQ(page.levelButtons[2]->NormalPicture(), pic::FirstLevelButton + 4);
    EXPECT_TRUE(view.changedMarker);
}

TEST_F(SensitivityFixture, TypingTheValueALevelHasLeavesTheChangedStateAlone)
{
    Load(0x0603, 4, 0x40);
    Put(DpiLevelAddress(0), 4); // 1600
    // Load already filled the page before this level was set, so it is loaded again to show 1600.
    page.LoadSensitivityPage();
    EXPECT_EQ(page.values[0]->text(), QStringLiteral("1600"));
    page.values[0]->setText(QStringLiteral("1600"));
    // The typed value leads back to the step the level already has, so neither the view's marker
    // nor the engine's changed flag may be set.
    page.OnValueTyped(0);
    EXPECT_FALSE(view.changedMarker);
    EXPECT_EQ(engine.editChanged, 0);
}

TEST_F(SensitivityFixture, ACodeOutsideTheRowShowsTheLowestStepUntouched)
{
    Load(0x0603, 4, 0x40);
    Put(DpiLevelAddress(2), 99);
    page.LoadSensitivityPage();
    EXPECT_EQ(page.sliders[2]->Pos(), 0);
    EXPECT_EQ(page.values[2]->text(), QStringLiteral("400"));
    // Only the display falls back to the lowest step. The image keeps 99 and stays clean, so
    // merely showing the page does not change what a later save would write.
    EXPECT_EQ(Value(DpiLevelAddress(2)), 99);
    EXPECT_FALSE(engine.editImage.Cell(DpiLevelAddress(2))->dirty);
}

TEST_F(SensitivityFixture, KX63HasAFixedReportRate)
{
    Load(0x0801, 1, 0x40);
    EXPECT_FALSE(page.rateSwitch->isEnabled());
    EXPECT_FALSE(page.rateSelector->isEnabled());
    // The leading spaces belong to the entry's text, so the comparison needs them.
    EXPECT_EQ(page.rateSelector->currentText(), QStringLiteral("  125"));
    EXPECT_EQ(page.sliders[0]->Maximum(), 31);
}

TEST_F(SensitivityFixture, AnUnsupportedSensorLeavesThePageAsItWas)
{
    Load(0x0603, 4, 0x40);
    const int channel = page.sliders[0]->ChannelPicture();
    Put(6, 7);
    // The reload meets a sensor number the page has no steps for. It keeps type 4 and the old
    // channel picture but switches the level sliders off.
    page.LoadSensitivityPage();
    EXPECT_EQ(page.sensorType, 4);
    EXPECT_EQ(page.sliders[0]->ChannelPicture(), channel);
    // Its levels are not the old sensor's: they stay off and store nothing.
    EXPECT_FALSE(page.sliders[0]->isEnabled());
    // The direct call goes past the disabled slider, so the handler itself has to refuse.
    page.OnSliderMoved(0, 5);
    EXPECT_FALSE(engine.editImage.Cell(DpiLevelAddress(0))->dirty);
}

TEST_F(SensitivityFixture, MovesAreIgnoredWithoutAMouseOrDuringAJob)
{
    Load(0x0603, 4, 0x40);
    engine.jobRunning = 1;
    page.OnSliderMoved(0, 5);
    // This level was not set by the test and holds 0, so 0 here means nothing was stored.
    EXPECT_EQ(Value(DpiLevelAddress(0)), 0);
    engine.jobRunning = 0;
    engine.connected = 0;
    page.OnSliderMoved(0, 5);
    EXPECT_EQ(Value(DpiLevelAddress(0)), 0);
    engine.connected = 1;
    page.OnSliderMoved(0, 5);
    // The same call now gets through, which shows that the two flags held it back. Position 5
    // stores code 6, so codes and slider positions are not the same numbers.
    EXPECT_EQ(Value(DpiLevelAddress(0)), 6);
}

} // namespace vantor
