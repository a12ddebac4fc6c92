#include "WindowFixture.h"

#include "app/ChoiceDialog.h"
#include "app/VantorApp.h"
#include "device/AccessCheck.h"
#include "macro/KeyNames.h"
#include "model/FunctionCodec.h"
#include "model/SensorTable.h"

#include "pages/Pictures.h"
#include <QListWidget>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLockFile>

namespace vantor {

namespace {

// These are catalogue rows, the numbers Choose takes, not selector positions; PositionOf
// translates them for a given family, layout and button. Rows 2 to 5 are stored under the same
// number as function code, but the plain left button, row 40, is stored as code 1 with first
// parameter 1.
constexpr int kKeyboard = 2;
constexpr int kEmulatedHid = 3;
constexpr int kKeepshotMouse = 4;
constexpr int kKeepshotKeyboard = 5;
constexpr int kMacro = 6;
// Scripts follow each other from here, counted from zero: kFirstScript + 1 selects script index 1,
// which the editor titles "Script #2".
constexpr int kFirstScript = 7;
constexpr int kLeftButton = 40;

bool Visible(QWidget* w)
{
    // Qt reports a widget as visible only if its parents are shown as well, so this holds only
    // once the window itself is shown. A null pointer counts as not visible.
    return w && w->isVisible();
}

} // namespace

using WindowTest = WindowFixture;

TEST_F(WindowTest, FirstLoadShowsTheAssignmentPageOfTheCurrentProfile)
{
    Plug(0x0603);
    Start();
    EXPECT_EQ(Engine().connected, 1);
    EXPECT_EQ(Engine().currentPage, 0);
    EXPECT_FALSE(Visible(window->Control(CtlStatusPicture)));
    EXPECT_TRUE(Visible(window->Control(CtlPageTab0)));
    EXPECT_TRUE(Visible(window->Control(CtlPageTab1)));
    EXPECT_TRUE(Visible(window->Control(CtlProductPicture)));
    EXPECT_FALSE(window->Control(CtlApply)->isEnabled());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vantor"));
    EXPECT_EQ(window->size(), QSize(kClientWidth, kClientHeight));
    EXPECT_EQ(window->Control(CtlPageTab0)->toolTip(),
              QStringLiteral("Gamer Mouse Profiles Management"));
    EXPECT_EQ(window->Control(CtlPageTab1)->toolTip(), QStringLiteral("Sensitivity Adjusment"));
    // Layout 0 shows buttons 1..6 in the six slots, each selector holding the stored function.
    const LayoutDescriptor& layout = kLayouts[0];
    // Counts only the buttons the layout has, so the expected line of a row depends on how many
    // present buttons precede it and not on its button number. An absent button leaves no gap.
    int slot = 0;
    for (int b = 0; b < kButtonsPerProfile; ++b) {
        RowControls& row = Row(b);
        EXPECT_EQ(Visible(row.function), layout.present[static_cast<size_t>(b)] != 0) << b;
        if (!layout.present[static_cast<size_t>(b)])
            continue;
        EXPECT_EQ(row.function->pos(),
                  QPoint(kSlotX + 70, kSlotFirstLineY[static_cast<size_t>(slot)] + 9));
        EXPECT_EQ(row.label->text(), QString::fromStdU16String(std::u16string(ButtonLabel(0, b))));
        // The expected selection is worked out from the stored code and first parameter, so the
        // check covers the whole way from the mouse's bytes to the selector.
        const int stored = DecodeFunction(Family(), Value(Code(b)), Value(Param(b, 0)));
        EXPECT_EQ(row.function->currentIndex(), PositionOf(Family(), 0, b, stored)) << b;
        ++slot;
    }
    // The page shows no highlighted button yet, and the shape follows the skin.
    EXPECT_EQ(window->buttonPages->highlight->PictureNumber(), layout.highlightPictures[11]);
    EXPECT_FALSE(window->mask().isEmpty());
    // The top left corner lies outside the window's shape while its centre lies inside, so a plain
    // rectangular mask would fail here.
    EXPECT_FALSE(window->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(window->mask().contains(QPoint(kClientWidth / 2, kClientHeight / 2)));
}

TEST_F(WindowTest, WithoutAMouseTheWindowShowsTheNoMousePictureAndTabsRefuse)
{
    Start();
    EXPECT_EQ(Engine().connected, 0);
    auto* status = Get<CPictureLabel>(CtlStatusPicture);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->PictureNumber(), pic::NoMouse);
    EXPECT_FALSE(Visible(window->Control(CtlPageTab0)));
    // The tab is hidden without a mouse and cannot be clicked, so the switch is requested
    // directly.
    window->SwitchPage(1);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], u"No Gamer Mouse Connected!");
    // The page stays 2, which is neither of the two tab pages 0 and 1, because the refused switch
    // changes nothing.
    EXPECT_EQ(Engine().currentPage, 2);
}

TEST_F(WindowTest, TabsRefuseWhileAJobRunsAndIgnoreTheCurrentPage)
{
    Plug(0x0603);
    Start();
    // Asking for the page already shown must return quietly, without a box.
    window->SwitchPage(0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Engine().currentPage, 0);

    // No Settle follows the click, so the job's timers stay unfired and the window remains in its
    // busy state for the checks below.
    QTest::mouseClick(window->Control(CtlFirstTransferButton), Qt::LeftButton); // load profile
    ASSERT_EQ(Engine().jobRunning, 1);
    EXPECT_FALSE(window->Control(CtlPageTab1)->isEnabled());
    EXPECT_TRUE(qobject_cast<CBitmapButton*>(window->Control(CtlPageTab1))->Busy());
    EXPECT_FALSE(Row(1).function->isEnabled());
    // The disabled tab would swallow a click, so the refusal is reached by calling the method
    // itself.
    window->SwitchPage(1);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], u"Please Wait!");
    EXPECT_EQ(boxes[0].icon, BoxIcon::Warning);
    EXPECT_TRUE(boxes[0].topmost);
    Settle();
    EXPECT_TRUE(window->Control(CtlPageTab1)->isEnabled());
    EXPECT_TRUE(Row(1).function->isEnabled());
    QTest::mouseClick(window->Control(CtlPageTab1), Qt::LeftButton);
    EXPECT_EQ(Engine().currentPage, 1);
    EXPECT_TRUE(Visible(window->sensitivityPage->levelSelector));
    EXPECT_FALSE(Visible(Row(1).function));
    EXPECT_FALSE(Visible(window->sidePanel->transferButtons[0]));
}

TEST_F(WindowTest, KeyboardRowStoresTheFunctionAndClearsItsKeys)
{
    const auto path = Plug(0x0603);
    Start();
    Choose(1, kKeyboard);
    EXPECT_EQ(Value(Code(1)), 2);
    EXPECT_TRUE(Visible(Row(1).keyCapture));
    EXPECT_TRUE(Visible(Row(1).clearKeys));
    EXPECT_FALSE(Visible(Row(1).consumer));
    EXPECT_TRUE(window->Control(CtlApply)->isEnabled());
    EXPECT_TRUE(Visible(window->Control(CtlProgressPicture)));

    // Nonzero values are planted first, 0x11 to 0x14, so the zeros read after the click can only
    // come from the clear button.
    for (int k = 0; k < 4; ++k)
        Engine().editImage.SetCell(Param(1, k), 0x11 + k);
    QTest::mouseClick(Row(1).clearKeys, Qt::LeftButton);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Value(Param(1, k)), 0) << k;
    Apply();
    EXPECT_EQ(Mouse(path).ByteAt(Code(1)), 2);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Mouse(path).ByteAt(Param(1, k)), 0) << k;
    EXPECT_FALSE(window->Control(CtlApply)->isEnabled());
}

TEST_F(WindowTest, EmulatedHidRowTakesANamedOrATypedUsage)
{
    const auto path = Plug(0x0603);
    Start();
    Choose(2, kEmulatedHid);
    EXPECT_EQ(Value(Code(2)), 3);
    EXPECT_TRUE(Visible(Row(2).consumer));
    EXPECT_EQ(Row(2).description->text(), QStringLiteral("Code: "));
    // A usage is stored low byte first: entry 9 gives 0x00E2 as 0xE2 and 0x00. The typed 0x18A
    // below becomes 0x8A in the first parameter and 0x01 in the second.
    Pick(Row(2).consumer, 9); // "Mute"
    EXPECT_EQ(Value(Param(2, 0)), 0xE2);
    EXPECT_EQ(Value(Param(2, 1)), 0x00);
    EXPECT_FALSE(Visible(Row(2).hidCode));

    Pick(Row(2).consumer, kUserDefinedConsumer);
    EXPECT_TRUE(Visible(Row(2).hidCode));
    Type(Row(2).hidCode, QStringLiteral("0x18A"));
    EXPECT_EQ(Value(Param(2, 0)), 0x8A);
    EXPECT_EQ(Value(Param(2, 1)), 0x01);
    Apply();
    EXPECT_EQ(Mouse(path).ByteAt(Param(2, 0)), 0x8A);
    EXPECT_EQ(Mouse(path).ByteAt(Param(2, 1)), 0x01);

    // A stored usage the list does not name shows "User Defined" with the field hidden.
    window->buttonPages->ShowProfilePage(1, false);
    // SetCell changes the image without touching the widgets, so the page is hidden before and
    // shown again after to make the row read usage 0x0300 afresh.
    Engine().editImage.SetCell(Param(2, 0), 0x00);
    Engine().editImage.SetCell(Param(2, 1), 0x03);
    window->buttonPages->ShowProfilePage(1, true);
    EXPECT_EQ(Row(2).consumer->currentIndex(), kUserDefinedConsumer);
    EXPECT_FALSE(Visible(Row(2).hidCode));
}

TEST_F(WindowTest, KeepshotMouseRowWritesItsDefaultsAndSpeedSteps)
{
    const auto path = Plug(0x0603);
    Start();
    Choose(3, kKeepshotMouse);
    // 1, 255, 4, 8 stored, then normalised by the row: speed 4 in both, F selected, shots 255.
    EXPECT_EQ(Value(Code(3)), 4);
    EXPECT_EQ(Value(Param(3, 0)), 1);
    EXPECT_EQ(Value(Param(3, 1)), 255);
    EXPECT_EQ(Value(Param(3, 2)), 4);
    EXPECT_EQ(Value(Param(3, 3)), 4);
    EXPECT_EQ(Row(3).shots->text(), QStringLiteral("255"));
    EXPECT_EQ(Row(3).speedButtons[0]->NormalPicture(), pic::FastSelected);
    EXPECT_EQ(Row(3).speedButtons[2]->NormalPicture(), pic::Slow);
    EXPECT_TRUE(Visible(Row(3).mouseButton));

    // The third speed button stands for step 20, and on a mouse row it writes the same number to
    // the speed byte and the repeat byte.
    QTest::mouseClick(Row(3).speedButtons[2], Qt::LeftButton);
    EXPECT_EQ(Value(Param(3, 2)), 20);
    EXPECT_EQ(Value(Param(3, 3)), 20);
    EXPECT_EQ(Row(3).speedButtons[2]->NormalPicture(), pic::SlowSelected);
    EXPECT_EQ(Row(3).speedButtons[0]->NormalPicture(), pic::Fast);
    // Position 2 stores 4, so the parameter holds a button value of its own and not the position
    // in the selector.
    Pick(Row(3).mouseButton, 2);
    EXPECT_EQ(Value(Param(3, 0)), 4);
    Apply();
    EXPECT_EQ(Mouse(path).ByteAt(Param(3, 2)), 20);
    EXPECT_EQ(Mouse(path).ByteAt(Param(3, 0)), 4);
}

TEST_F(WindowTest, KeepshotKeyboardRowTakesAKeyAndSpeeds)
{
    const auto path = Plug(0x0603);
    Start();
    Choose(4, kKeepshotKeyboard);
    EXPECT_EQ(Value(Code(4)), 5);
    EXPECT_TRUE(Visible(Row(4).key));
    EXPECT_EQ(Row(4).description->text(), QStringLiteral("Key:           Shot:            Speed:"));
    Type(Row(4).key, QStringLiteral("a"));
    EXPECT_EQ(Value(Param(4, 0)), 0x04); // the usage of A
    // On a keyboard row the two bytes differ: the third button writes speed 3 with repeat 2, the
    // second writes speed 2 with repeat 1.
    QTest::mouseClick(Row(4).speedButtons[2], Qt::LeftButton);
    EXPECT_EQ(Value(Param(4, 2)), 3);
    EXPECT_EQ(Value(Param(4, 3)), 2);
    QTest::mouseClick(Row(4).speedButtons[1], Qt::LeftButton);
    EXPECT_EQ(Value(Param(4, 2)), 2);
    EXPECT_EQ(Value(Param(4, 3)), 1);
    Apply();
    EXPECT_EQ(Mouse(path).ByteAt(Param(4, 0)), 0x04);
    EXPECT_EQ(Mouse(path).ByteAt(Param(4, 2)), 2);
}

// The single-key field shows the character that gives the stored key back, and an emptied field
// clears the key.
TEST_F(WindowTest, KeepshotKeyboardKeyFieldShowsItsKeyAndClears)
{
    struct Case
    {
        // The usage is the key number stored in the first parameter; shown is the text expected
        // for it, empty where no character stands for the key.
        int usage;
        const char* shown;
    };
    const Case cases[] = {
        {0x04, "A"}, {0x1D, "Z"},  {0x1E, "1"}, {0x27, "0"}, {0x2D, "-"}, {0x2E, "="},
        {0x2F, "["}, {0x33, ";"},  {0x34, "'"}, {0x36, ","}, {0x37, "."}, {0x38, "/"},
        {0x35, "`"}, {0x31, "\\"}, {0x00, ""},  {0x3A, ""}, // F1 has no character
    };
    const auto path = Plug(0x0603);
    Start();
    Choose(4, kKeepshotKeyboard);
    const int p = Engine().transfer.currentProfile;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.usage);
        Engine().editImage.SetCell(Param(4, 0), c.usage);
        // SetCell leaves the widgets alone, so the row has to be shown again before its key field
        // can reflect the planted usage. Filled this way, the field shows a capital letter,
        // whereas a key press leaves the lower case one.
        window->buttonPages->ShowRow(p, 4, kKeepshotKeyboard);
        EXPECT_EQ(Row(4).key->text(), QString::fromLatin1(c.shown));
        // What is shown, typed again, stores the same key.
        if (*c.shown) {
            Type(Row(4).key, QString::fromLatin1(c.shown));
            EXPECT_EQ(Value(Param(4, 0)), c.usage);
        }
    }
    // A key is saved first so that clearing it is a real change from 0x14 to 0. The second save
    // then proves that the zero reaches the mouse and is not treated as nothing to write.
    Type(Row(4).key, QStringLiteral("q"));
    Apply();
    ASSERT_EQ(Mouse(path).ByteAt(Param(4, 0)), 0x14);
    Type(Row(4).key, QString());
    EXPECT_EQ(Value(Param(4, 0)), 0);
    EXPECT_TRUE(Engine().editChanged);
    Apply();
    EXPECT_EQ(Mouse(path).ByteAt(Param(4, 0)), 0);
}

// Showing a Keepshot row brings its stored speed, repeat and shot bytes to the values its buttons
// stand for. A value that already is one of them is never a change; any other value becomes the
// nearest step and is marked for the next save. Boundaries of every step, on each family.
TEST_F(WindowTest, ShowingAKeepshotRowChangesOnlyValuesNoButtonStandsFor)
{
    struct Case
    {
        int row;
        int speed, repeat, shots;          // stored
        int button;                        // speed button shown selected
        int newSpeed, newRepeat, newShots; // stored after showing
    };
    // clang-format off
    const Case kx41[] = {
        // Keepshot (Mouse): steps 4, 8, 20, the repeat byte equal to the speed
        {kKeepshotMouse,    4,   4,   1, 0,  4,  4,   1},
        {kKeepshotMouse,    8,   8, 255, 1,  8,  8, 255},
        {kKeepshotMouse,   20,  20,  17, 2, 20, 20,  17},
        {kKeepshotMouse,    0,   0,   1, 0,  4,  4,   1},
        {kKeepshotMouse,    3,   3,   1, 0,  4,  4,   1},
        {kKeepshotMouse,    5,   5,   1, 1,  8,  8,   1},
        {kKeepshotMouse,    9,   9,   1, 2, 20, 20,   1},
        {kKeepshotMouse,   21,  21,   1, 2, 20, 20,   1},
        {kKeepshotMouse,  255, 255,   1, 2, 20, 20,   1},
        {kKeepshotMouse,    8,   4,   1, 1,  8,  8,   1},
        {kKeepshotMouse,    4,   4,   0, 0,  4,  4,   1},
        // Keepshot (Keyboard): speeds 1, 2, 3 with repeats 1, 1, 2
        {kKeepshotKeyboard, 1,   1,   1, 0,  1,  1,   1},
        {kKeepshotKeyboard, 2,   1,   9, 1,  2,  1,   9},
        {kKeepshotKeyboard, 3,   2, 255, 2,  3,  2, 255},
        {kKeepshotKeyboard, 0,   1,   1, 0,  1,  1,   1},
        {kKeepshotKeyboard, 4,   2,   1, 2,  3,  2,   1},
        {kKeepshotKeyboard, 255, 2,   1, 2,  3,  2,   1},
        {kKeepshotKeyboard, 3,   1,   1, 2,  3,  2,   1},
        {kKeepshotKeyboard, 2,   2,   1, 1,  2,  1,   1},
    };
    // clang-format on
    for (int model : {0x0603, 0x0701}) {
        SCOPED_TRACE(model);
        const auto path = Plug(model);
        Start();
        const int p = Engine().transfer.currentProfile;
        const int button = 3;
        for (const Case& c : kx41) {
            SCOPED_TRACE(testing::Message()
                         << c.row << ": " << c.speed << "/" << c.repeat << "/" << c.shots);
            // Choosing the row also writes defaults and marks cells as changed. The assignments
            // below overwrite all five cells, so a mark found later can only come from ShowRow.
            Choose(button, c.row);
            // The row as a load leaves it: every byte read from the mouse, none changed.
            const int code = Value(Code(button));
            CIcKX41Vx& image = Engine().editImage;
            image.cells[static_cast<size_t>(Code(button))] = {1, 0, code};
            // The first parameter gets 4, which both row kinds accept: a mouse button value in
            // one, the usage of A in the other. Showing the row must therefore leave it unmarked.
            image.cells[static_cast<size_t>(Param(button, 0))] = {1, 0, 4};
            image.cells[static_cast<size_t>(Param(button, 1))] = {1, 0, c.shots};
            image.cells[static_cast<size_t>(Param(button, 2))] = {1, 0, c.speed};
            image.cells[static_cast<size_t>(Param(button, 3))] = {1, 0, c.repeat};
            window->buttonPages->ShowRow(p, button, c.row);
            for (int k = 0; k < 3; ++k) {
                const int selected =
                    Row(button).speedButtons[static_cast<size_t>(k)]->NormalPicture();
                // All three buttons are compared, so the test fails if none or more than one
                // appears selected.
                const int expected = k == 0   ? (k == c.button ? pic::FastSelected : pic::Fast)
                                     : k == 1 ? (k == c.button ? pic::MediumSelected : pic::Medium)
                                              : (k == c.button ? pic::SlowSelected : pic::Slow);
                EXPECT_EQ(selected, expected) << k;
            }
            EXPECT_EQ(Value(Param(button, 1)), c.newShots);
            EXPECT_EQ(Value(Param(button, 2)), c.newSpeed);
            EXPECT_EQ(Value(Param(button, 3)), c.newRepeat);
            // A cell must be marked exactly when its number changed. For 8/4/1 only the repeat
            // byte is marked, since it goes from 4 to 8 while speed and shots stay.
            EXPECT_EQ(Dirty(Param(button, 1)), c.shots != c.newShots);
            EXPECT_EQ(Dirty(Param(button, 2)), c.speed != c.newSpeed);
            EXPECT_EQ(Dirty(Param(button, 3)), c.repeat != c.newRepeat);
            EXPECT_FALSE(Dirty(Param(button, 0)));
            EXPECT_FALSE(Dirty(Code(button)));
        }
        // The window goes first, then the mouse, and the unplug event is drained, so the next
        // model starts with one mouse on the bus and no event left over.
        window.reset();
        bus.Unplug(path);
        bus.DeliverPending();
    }
}

// The caption words of a parameter row sit beside their controls, never over one, and inside
// the row, whatever the widths of the desktop's font; the row's caption text stays as it is.
TEST_F(WindowTest, CaptionsOfParameterRowsOverlapNoControl)
{
    const auto path = Plug(0x0603);
    Start();
    const int p = Engine().transfer.currentProfile;
    struct Case
    {
        int button;
        int row;
        // How many separate caption words the row is expected to place.
        int words;
    };
    // The fast wheel rows (35, 36) as a mouse may hold them on button 5.
    for (const Case& c : {Case{3, kEmulatedHid, 1}, Case{3, kKeepshotMouse, 2},
                          Case{3, kKeepshotKeyboard, 3}, Case{5, 35, 2}, Case{5, 36, 2}}) {
        SCOPED_TRACE(c.row);
        // PositionOf is negative for a row the selector does not offer. Choose would fail on it,
        // so such a row is written into the image and shown directly.
        if (PositionOf(Family(), Engine().layoutIndex, c.button, c.row) >= 0) {
            Choose(c.button, c.row);
        } else { // stored by the mouse, shown as a load shows it
            Engine().editImage.SetCell(Code(c.button), c.row);
            window->buttonPages->ShowRow(p, c.button, c.row);
        }
        RowControls& row = Row(c.button);
        const QString text = row.description->text();
        // Each entry pairs a word with its x offset inside the description label, which is why the
        // label's own x is added before comparing with the controls.
        const auto placed = window->buttonPages->PlacedCaptions(p, c.button);
        ASSERT_EQ(static_cast<int>(placed.size()), c.words);
        const QFontMetrics metrics(row.description->font());
        std::vector<QWidget*> controls = {row.mouseButton, row.key,      row.shots,
                                          row.speed,       row.consumer, row.hidCode};
        for (CBitmapButton* b : row.speedButtons)
            controls.push_back(b);
        // Far enough left that the first word always passes; after that each word must begin to
        // the right of the previous word's end.
        int previousEnd = -1000;
        for (const auto& [word, x] : placed) {
            EXPECT_TRUE(text.contains(word));
            const int left = row.description->x() + x;
            const int right = left + metrics.horizontalAdvance(word);
            // One pixel to the left of the label is tolerated; on the right the word must end
            // within the label's width.
            EXPECT_GE(left, row.description->x() - 1) << word.toStdString();
            EXPECT_LE(right, row.description->x() + row.description->width()) << word.toStdString();
            EXPECT_GT(left, previousEnd) << word.toStdString();
            previousEnd = right;
            for (QWidget* w : controls) {
                // The list holds the controls of every kind of row, and the ones this row does not
                // use are hidden, so only visible controls can be overlapped.
                if (!w->isVisible())
                    continue;
                // Only horizontal extents are compared, and a word that just touches a control's
                // edge counts as apart.
                const bool apart = right <= w->x() || left >= w->x() + w->width();
                EXPECT_TRUE(apart)
                    << word.toStdString() << " over " << w->objectName().toStdString();
            }
        }
        // Visible controls of the line do not overlap one another either.
        for (QWidget* a : controls) {
            for (QWidget* b : controls) {
                if (a != b && a->isVisible() && b->isVisible()) {
                    EXPECT_FALSE(a->geometry().intersects(b->geometry()));
                }
            }
        }
    }
    // A keyboard row has no caption words, and nothing may be left over from the rows shown on
    // this button before.
    Choose(3, kKeyboard);
    EXPECT_TRUE(window->buttonPages->PlacedCaptions(p, 3).empty());
}

// The key field takes the physical key as a US keyboard names it: the mouse then types the key the
// user pressed, whatever the user's layout calls it.
TEST_F(WindowTest, KeepshotKeyboardKeyIsThePhysicalKey)
{
    const auto path = Plug(0x0603);
    Start();
    Choose(4, kKeepshotKeyboard);
    struct Case
    {
        const char* what;
        int xkbCode; // X11 key code: evdev scan code + 8
        Qt::Key key;
        const char16_t* typed; // what the user's layout types
        Qt::KeyboardModifiers modifiers;
        int usage; // stored; -1: the field ignores the key
        const char16_t* shown;
    };
    // Key code 24 is evdev code 16, the key a US keyboard calls Q. A French layout reports it as
    // A, yet usage 0x14 must be stored and "q" shown. With Shift, code 11 keeps the usage of the 2
    // key, 0x1F, and only the shown character becomes "@".
    const Case cases[] = {
        {"French A, where US has Q", 24, Qt::Key_A, u"a", Qt::NoModifier, 0x14, u"q"},
        {"French Q, where US has A", 38, Qt::Key_Q, u"q", Qt::NoModifier, 0x04, u"a"},
        {"German Z, where US has Y", 29, Qt::Key_Z, u"z", Qt::NoModifier, 0x1C, u"y"},
        {"German sharp s, where US has -", 20, Qt::Key_ssharp, u"\u00df", Qt::NoModifier, 0x2D,
         u"-"},
        {"French &, where US has 1", 10, Qt::Key_Ampersand, u"&", Qt::NoModifier, 0x1E, u"1"},
        {"German Shift+2, where US has @", 11, Qt::Key_QuoteDbl, u"\"", Qt::ShiftModifier, 0x1F,
         u"@"},
        {"the 102nd key, which US lacks", 94, Qt::Key_Less, u"<", Qt::NoModifier, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a known key, m with usage 0x10. An ignored key is then recognised
        // because both the stored usage and the shown text stay at m.
        Type(Row(4).key, QStringLiteral("m"));
        ASSERT_EQ(Value(Param(4, 0)), 0x10);
        // The event is built by hand because the field needs the native scan code, which QTest's
        // key functions do not supply.
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, static_cast<quint32>(c.xkbCode), 0, 0,
                        QString::fromUtf16(c.typed));
        QApplication::sendEvent(Row(4).key, &press);
        EXPECT_EQ(Value(Param(4, 0)), c.usage < 0 ? 0x10 : c.usage);
        EXPECT_EQ(Row(4).key->text(), c.shown ? QString::fromUtf16(c.shown) : QStringLiteral("m"));
    }
    // Editing keys still edit.
    QTest::keyClick(Row(4).key, Qt::Key_Backspace);
    EXPECT_TRUE(Row(4).key->text().isEmpty());
    QKeyEvent frenchA(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 24, 0, 0, QStringLiteral("a"));
    QApplication::sendEvent(Row(4).key, &frenchA);
    Apply();
    EXPECT_EQ(Mouse(path).ByteAt(Param(4, 0)), 0x14);
}

// The shots and wheel speed fields keep 1..255; a negative number is taken like 0. Typing key by
// key goes through the same rule at every key.
TEST_F(WindowTest, ShotsAndWheelSpeedFieldsClampTheirNumbers)
{
    struct Case
    {
        const char* name;
        const char* typed;
        const char* shown;
        int stored; // -1: nothing stored
    };
    const Case cases[] = {
        {"zero becomes one", "0", "1", 1},
        {"above 255 becomes 255", "300", "255", 255},
        {"hexadecimal stays as typed", "0x10", "0x10", 16},
        {"negative counts as zero", "-5", "1", 1},
        {"text that is no number empties the field", "abc", "", -1},
        {"an emptied field stores nothing", "", "", -1},
    };
    const auto path = Plug(0x0603);
    // Written before Start so that the load itself brings the wheel row onto button 5; the test
    // never chooses it in a selector.
    Mouse(path).Memory()[static_cast<size_t>(FunctionCodeAddress(kKX41, 1, 5))] = 35; // fast wheel
    Start();
    Choose(3, kKeepshotMouse);
    ASSERT_TRUE(Visible(Row(5).speed));
    EXPECT_EQ(Row(5).description->text(), QStringLiteral(" Speed:       ms"));
    for (const Case& c : cases) {
        // Both fields must follow the same rule although they belong to different rows: shots is
        // the second parameter of button 3, wheel speed the first parameter of button 5.
        for (auto [field, address] :
             {std::pair{Row(3).shots, Param(3, 1)}, std::pair{Row(5).speed, Param(5, 0)}}) {
            // 77 is not the result of any case, so finding it afterwards proves that nothing was
            // stored, and finding another number proves that the field wrote it.
            Engine().editImage.SetCell(address, 77);
            // Pasted as a whole: typed key by key, "0x10" would pass through "0" first.
            field->setText(QString::fromLatin1(c.typed));
            // QLineEdit does not emit textEdited for setText, so the signal is raised by hand to
            // run the field's handler.
            Q_EMIT field->textEdited(field->text());
            if (c.stored >= 0) {
                EXPECT_EQ(field->text(), QString::fromLatin1(c.shown)) << c.name;
            } else {
                EXPECT_TRUE(field->text().isEmpty()) << c.name;
            }
            EXPECT_EQ(Value(address), c.stored >= 0 ? c.stored : 77) << c.name;
        }
    }
    // Here the number arrives key by key: the field sees 4 and then 42, both within range, so
    // neither is rewritten on the way.
    Type(Row(5).speed, QStringLiteral("42"));
    Apply();
    EXPECT_EQ(Mouse(path).ByteAt(Param(5, 0)), 42);
}

TEST_F(WindowTest, MacroAndScriptRowsOpenTheirEditorsAndComeBack)
{
    Plug(0x0603);
    Start();
    Choose(3, kMacro);
    EXPECT_TRUE(Visible(Row(3).edit));
    QTest::mouseClick(Row(3).edit, Qt::LeftButton);
    EXPECT_EQ(Engine().editMode, 1);
    // Macros, like buttons, are counted from zero here, while the title counts from one: button 3
    // of profile 1 appears as "Button-4".
    EXPECT_EQ(Engine().transfer.selectedMacro, 3);
    EXPECT_FALSE(Visible(Row(3).function));
    EXPECT_FALSE(Visible(window->sidePanel->profileButtons[0]));
    EXPECT_TRUE(Visible(window->sidePanel->back));
    EXPECT_TRUE(Visible(window->sidePanel->macroFiles));
    EXPECT_EQ(window->buttonPages->editorTitle->text(),
              QStringLiteral("      Macro: Profile#1, Button-4"));

    QTest::mouseClick(window->sidePanel->back, Qt::LeftButton);
    EXPECT_EQ(Engine().editMode, 0);
    EXPECT_TRUE(Visible(Row(3).function));
    EXPECT_TRUE(Visible(window->sidePanel->profileButtons[0]));

    Choose(4, kFirstScript + 1);
    QTest::mouseClick(Row(4).edit, Qt::LeftButton);
    // Runs whatever the click started to its end before the editor's state is read.
    Settle();
    EXPECT_EQ(Engine().editMode, 2);
    EXPECT_EQ(Engine().transfer.selectedScript, 1);
    EXPECT_EQ(window->buttonPages->editorTitle->text(), QStringLiteral("Script #2"));
    EXPECT_TRUE(Visible(window->sidePanel->scriptFiles));
    QTest::mouseClick(window->sidePanel->back, Qt::LeftButton);
    EXPECT_EQ(Engine().editMode, 0);

    // The edit button of a keyboard row does nothing.
    Choose(1, kKeyboard);
    EXPECT_FALSE(Visible(Row(1).edit));
    // The edit control is hidden on this row, so its handler is called directly; it has to check
    // the row's function itself.
    window->buttonPages->OnEdit(1);
    EXPECT_EQ(Engine().editMode, 0);
}

TEST_F(WindowTest, FocusOnASelectorHighlightsItsButton)
{
    Plug(0x0603);
    Start();
    window->activateWindow();
    // Highlights another button first, so that picture 2 below can only come from the focus
    // change.
    window->buttonPages->OnHighlight(3);
    EXPECT_EQ(window->buttonPages->highlight->PictureNumber(), kLayouts[0].highlightPictures[3]);
    Row(2).function->setFocus();
    QApplication::processEvents();
    // Whether a window gets keyboard focus is up to the platform, so the highlight is checked only
    // when the selector really received it.
    if (Row(2).function->hasFocus()) {
        EXPECT_EQ(window->buttonPages->highlight->PictureNumber(),
                  kLayouts[0].highlightPictures[2]);
    }
}

TEST_F(WindowTest, LeftButtonRuleNeverRefusesOnLayoutsWithoutButtonZero)
{
    const auto path = Plug(0x0603);
    // Code 1 with first parameter 1 is the plain left button. It is written before Start, so the
    // load shows button 1 as row 40, and replacing it must raise no box because layout 0 has no
    // button 0.
    Mouse(path).Memory()[static_cast<size_t>(FunctionCodeAddress(kKX41, 1, 1))] = 1;
    Mouse(path).Memory()[static_cast<size_t>(FunctionParamAddress(kKX41, 1, 1, 0))] = 1;
    Start();
    EXPECT_EQ(Row(1).function->currentIndex(), PositionOf(kKX41, 0, 1, kLeftButton));
    Choose(1, kKeyboard);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Value(Code(1)), 2);
}

TEST(LeftButtonRule, RefusesOnlyWhenTheLastPlainLeftButtonWouldGo)
{
    CRecordingPauser pauser;
    CSimulatedHidBus bus{&pauser};
    CIcKX41Vx image(bus, pauser);
    image.SetModel(0x0603);
    // A copy of the layout, so that button 0 can be made present and absent again without altering
    // the shared table.
    LayoutDescriptor layout = kLayouts[0];
    layout.present[0] = 1;
    // Switching a button off changes only its code to 2 and leaves parameter 1 in place, so the
    // rule has to look at the code as well as the parameter.
    auto plainLeft = [&](int button, bool on) {
        image.SetCell(FunctionCodeAddress(kKX41, 1, button), on ? 1 : 2);
        image.SetCell(FunctionParamAddress(kKX41, 1, button, 0), 1);
    };
    plainLeft(0, true);
    // Button 0 is the only plain left button here, so giving it a keyboard function is refused
    // while choosing left again is not. Once button 3 is a left button too, the change is allowed.
    EXPECT_TRUE(LeftButtonRuleRefuses(image, layout, 1, 0, kKeyboard));
    EXPECT_FALSE(LeftButtonRuleRefuses(image, layout, 1, 0, kLeftButton));
    plainLeft(3, true);
    EXPECT_FALSE(LeftButtonRuleRefuses(image, layout, 1, 0, kKeyboard));
    plainLeft(3, false);
    // Button 0 is again the only plain left button, but the layout no longer has it, so the rule
    // does not apply.
    layout.present[0] = 0;
    EXPECT_FALSE(LeftButtonRuleRefuses(image, layout, 1, 0, kKeyboard));
}

// A sensor type without a row of steps leaves the DPI level controls off and stores nothing,
// whether it is the first mouse's or follows a mouse whose sensor had steps.
// A key field the user typed into before a mouse went away starts untouched on the next mouse.
TEST_F(WindowTest, KeyFieldsStartUntouchedAfterANewConnection)
{
    const auto path = Plug(0x0603);
    Start();
    Choose(3, kKeyboard);
    CKeyInWnd& keys = window->buttonPages->keys;
    const int p = Engine().transfer.currentProfile;
    // The key fields count profiles from zero while the engine counts from one, hence p - 1. The
    // release of this key alone is enough to mark the field as touched.
    keys.KeyUp(p - 1, 3, VkSnapshot);
    ASSERT_EQ(keys.Field(p - 1, 3).touched, 1);
    ASSERT_EQ(keys.TextColor(p - 1, 3), kTouchedColor);
    // Holding the shared pointer keeps the mouse alive while it is unplugged. The same mouse then
    // returns on the same path, so the reset has to come from the new connection and not from a
    // difference in the device.
    auto mouse = bus.SharedMouseAt(path);
    bus.Unplug(path);
    Settle();
    bus.Plug(mouse, path);
    Settle();
    ASSERT_EQ(Engine().connected, 1);
    EXPECT_EQ(keys.Field(p - 1, 3).touched, 0);
    EXPECT_EQ(keys.TextColor(p - 1, 3), kUntouchedColor);
}

TEST_F(WindowTest, DpiLevelsStayOffForASensorWithoutSteps)
{
    for (bool afterAnother : {false, true}) {
        SCOPED_TRACE(afterAnother);
        const auto path = Plug(0x0603);
        // Byte 6 selects the sensor type. On this model type 4 has DPI steps and type 1 has none,
        // so the second round begins with a mouse whose sliders work.
        Mouse(path).Memory()[6] = afterAnother ? 4 : 1;
        Start();
        if (afterAnother) {
            // The window stays open while the sensor type changes from 4 to 1, so anything kept
            // from the first connection would leave the controls usable.
            auto mouse = bus.SharedMouseAt(path);
            bus.Unplug(path);
            Settle();
            mouse->Memory()[6] = 1;
            bus.Plug(mouse, path);
            Settle();
        }
        ASSERT_EQ(Engine().connected, 1);
        window->SwitchPage(1);
        CSensitivityPage& page = *window->sensitivityPage;
        for (int i = 0; i < 4; ++i) {
            EXPECT_FALSE(page.sliders[static_cast<size_t>(i)]->isEnabled()) << i;
            EXPECT_FALSE(page.values[static_cast<size_t>(i)]->isEnabled()) << i;
        }
        // The controls are disabled and a user could not reach them, so the handlers are called
        // directly. They must refuse by themselves, which the unmarked cells and editChanged below
        // confirm.
        page.OnSliderMoved(0, 3);
        page.values[1]->setText(QStringLiteral("1600"));
        page.OnValueTyped(1);
        // A job's end turns the page's controls back on, but not these.
        page.Enable(true);
        EXPECT_FALSE(page.sliders[0]->isEnabled());
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE(Dirty(DpiLevelAddress(i))) << i;
        EXPECT_FALSE(Engine().editChanged);
        window.reset();
        for (const auto& p : bus.Paths())
            bus.Unplug(p);
        bus.DeliverPending();
    }
}

TEST_F(WindowTest, DpiLevelsSlidersAndTypedValuesOnAKX41Sensor4)
{
    const auto path = Plug(0x0603);
    Mouse(path).Memory()[6] = 4;
    Mouse(path).Memory()[DpiControl] = 0x00;
    Start();
    window->SwitchPage(1);
    CSensitivityPage& page = *window->sensitivityPage;
    EXPECT_EQ(page.levelCount, 4);
    EXPECT_EQ(page.activeLevel, 0);
    // Seven steps sit at positions 0 to 6, and the stored code is the position plus one: position
    // 3 is stored as 4 and position 6 as 7.
    EXPECT_EQ(page.sliders[0]->Maximum(), 6);
    EXPECT_EQ(page.levelButtons[0]->NormalPicture(), pic::FirstLevelButton + 1);

    // The second entry leaves two levels in use, so slider 1 stays visible and slider 2
    // disappears.
    Pick(page.levelSelector, 1);
    EXPECT_EQ(Value(DpiControl), 0x20);
    EXPECT_FALSE(Visible(page.sliders[2]));
    EXPECT_TRUE(Visible(page.sliders[1]));

    Type(page.values[1], QStringLiteral("1600"));
    EXPECT_EQ(page.sliders[1]->Pos(), 3);
    EXPECT_EQ(Value(DpiLevelAddress(1)), 4);
    const int before = Value(DpiLevelAddress(1));
    // 1500 is not one of the sensor's steps, so the level keeps the code of 1600 and no nearby
    // step is chosen.
    Type(page.values[1], QStringLiteral("1500"));
    EXPECT_EQ(Value(DpiLevelAddress(1)), before);

    // Dragging the thumb of level 1 to the right end stores the last step's code.
    CBitmapSlider* slider = page.sliders[0];
    // The press has to land on the thumb, so its x is taken from the slider's own position and its
    // y from the middle of the height.
    const QPoint thumb(slider->XOfPos(slider->Pos()), slider->height() / 2);
    QTest::mousePress(slider, Qt::LeftButton, {}, thumb);
    // The pointer moves 50 pixels past the right edge, so the position also has to be limited to
    // the maximum.
    QTest::mouseMove(slider, QPoint(slider->width() + 50, thumb.y()));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() + 50, thumb.y()));
    EXPECT_EQ(slider->Pos(), 6);
    EXPECT_EQ(Value(DpiLevelAddress(0)), 7);
    EXPECT_EQ(page.values[0]->text(), QStringLiteral("3200"));
    Apply();
    EXPECT_EQ(Mouse(path).ByteAt(DpiLevelAddress(0)), 7);
    EXPECT_EQ(Mouse(path).ByteAt(DpiControl), 0x20);
}

TEST_F(WindowTest, DpiLevelsOnAKX52Sensor1StoreBothCodes)
{
    const auto path = Plug(0x0703);
    Mouse(path).Memory()[6] = 1;
    Start();
    window->SwitchPage(1);
    CSensitivityPage& page = *window->sensitivityPage;
    // On this sensor one step is stored as two bytes in separate places: position 29 gives 238 at
    // address 2 and 93 at address 4654, shown as 3750. Both have to reach the mouse in the save.
    page.OnSliderMoved(1, 29);
    EXPECT_EQ(Value(2), 238);
    EXPECT_EQ(Value(4654), 93);
    EXPECT_EQ(page.values[1]->text(), QStringLiteral("3750"));
    Apply();
    EXPECT_EQ(Mouse(path).ByteAt(2), 238);
    EXPECT_EQ(Mouse(path).ByteAt(4654), 93);
}

TEST_F(WindowTest, ReportRateSwitchGoesThroughTheRestart)
{
    const auto path = Plug(0x0603);
    Mouse(path).Memory()[ReportRate] = 0;
    Start();
    window->SwitchPage(1);
    CSensitivityPage& page = *window->sensitivityPage;
    QTest::mouseClick(page.rateSwitch, Qt::LeftButton);
    // The switch changes the byte from 0 to 0x40 and leaves the rate unselected, so a rate has to
    // be picked next. Entry 2 then adds 4, which gives 0x44.
    EXPECT_EQ(Value(ReportRate), 0x40);
    EXPECT_EQ(page.rateSelector->currentIndex(), -1);
    EXPECT_TRUE(page.rateSelector->isEnabled());
    EXPECT_EQ(Engine().restartPending, 1);
    Pick(page.rateSelector, 2);
    EXPECT_EQ(Value(ReportRate), 0x44);

    // The fixture's Apply is not used because its Settle would also deliver the plug events that
    // follow the restart. Firing only the timers stops at the moment the window is waiting for the
    // mouse.
    QTest::mouseClick(window->Control(CtlApply), Qt::LeftButton);
    timers.RunAll();
    // The save ended with the restart command: the window waits for the mouse.
    EXPECT_EQ(Get<CPictureLabel>(CtlStatusPicture)->PictureNumber(), pic::Restart);
    EXPECT_TRUE(Visible(window->Control(CtlStatusPicture)));
    EXPECT_FALSE(Visible(window->Control(CtlPageTab0)));
    EXPECT_EQ(Mouse(path).ByteAt(ReportRate), 0x44);
    // Delivers the mouse's return and runs the new load, after which the window is back on the
    // page that was open before the save.
    Settle();
    EXPECT_EQ(Engine().connected, 1);
    EXPECT_FALSE(Visible(window->Control(CtlStatusPicture)));
    EXPECT_TRUE(Visible(window->Control(CtlPageTab0)));
    EXPECT_EQ(Engine().currentPage, 1);
    EXPECT_TRUE(Visible(page.levelSelector));
}

TEST_F(WindowTest, ProfileButtonsFollowTheLayout)
{
    struct Case
    {
        const char* name;
        int model;
        uint16_t product;
        std::array<bool, 3> shown;
    };
    // Layouts 1 and 2 share a model code and differ only in product id, so the id has to take part
    // in choosing the layout.
    const Case cases[] = {
        {"layout 0", 0x0603, 0x0066, {true, true, true}},
        {"layout 1", 0x0703, 0x0121, {true, true, true}},
        {"layout 2", 0x0703, 0x0801, {true, false, false}},
    };
    for (const Case& c : cases) {
        const auto path = Plug(c.model, c.product);
        Mouse(path).Memory()[ProfileControl] = 0x0C | 1; // three profiles listed, profile 1
        // The list packs two bits per profile, lowest pair first: 0x39 is 00 11 10 01, read as 1,
        // 2, 3. Each case lists all three, so a hidden button is the layout's doing.
        Mouse(path).Memory()[ProfileList] = 0x39;        // 1, 2, 3
        Start();
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(Visible(window->sidePanel->profileButtons[static_cast<size_t>(p)]),
                      c.shown[static_cast<size_t>(p)])
                << c.name << " profile " << p + 1;
        window.reset();
        bus.Unplug(path);
        bus.DeliverPending();
    }
}

// A visible widget stacked above `w` at `point` (window coordinates): a later sibling of `w` or of
// one of its parents. Pictures that let clicks through count too: what they cover is not seen.
// Captions (text without a picture) are left to the test of the captions' places.
QWidget* DrawnOver(QWidget& window, QWidget* w, QPoint point)
{
    for (QWidget* child = w; child && child != &window; child = child->parentWidget()) {
        QWidget* parent = child->parentWidget();
        const QObjectList& siblings = parent->children();
        const QPoint at = parent->mapFrom(&window, point);
        for (qsizetype i = siblings.indexOf(child) + 1; i < siblings.size(); ++i) {
            auto* sibling = qobject_cast<QWidget*>(siblings[i]);
            auto* caption = qobject_cast<QLabel*>(sibling);
            if (caption && caption->pixmap().isNull())
                continue;
            if (sibling && !sibling->isWindow() && sibling->isVisible() &&
                sibling->geometry().contains(at))
                return sibling;
        }
    }
    return nullptr;
}

// What a click at the centre of each visible control reaches: the control itself (or a part of
// it), with no widget drawn over it. Pictures and backgrounds take no clicks and are left out.
std::vector<std::string> CoveredControls(QWidget& window)
{
    std::vector<std::string> covered;
    const auto name = [](QWidget* w) {
        return w ? w->objectName().toStdString() + " (" + w->metaObject()->className() + ")"
                 : std::string("nothing");
    };
    for (QWidget* w : window.findChildren<QWidget*>()) {
        const bool numbered = ControlNumber(w) != 0;
        const bool title = w->objectName() == QLatin1String("editorTitle");
        if ((!numbered && !title) || !w->isVisible() || qobject_cast<CPictureLabel*>(w))
            continue;
        const QPoint centre = w->mapTo(&window, w->rect().center());
        QWidget* hit = window.childAt(centre);
        if (hit != w && !w->isAncestorOf(hit))
            covered.push_back(name(w) + " takes no click, " + name(hit) + " does");
        else if (QWidget* over = DrawnOver(window, w, centre))
            covered.push_back(name(w) + " drawn under " + name(over));
    }
    return covered;
}

TEST_F(WindowTest, EveryVisibleControlTakesAClickAtItsCentreInEveryPageAndMode)
{
    struct Case
    {
        const char* name;
        int model;
        uint16_t product;
    };
    for (const Case& c : {Case{"layout 0", 0x0603, 0x0066}, Case{"layout 1", 0x0703, 0x0121},
                          Case{"layout 2", 0x0703, 0x0801}}) {
        SCOPED_TRACE(c.name);
        const auto path = Plug(c.model, c.product);
        Start();
        ASSERT_EQ(Engine().currentPage, 0);
        EXPECT_EQ(CoveredControls(*window), std::vector<std::string>{}) << "the button page";

        // The first buttons that can run a macro and a script on this layout.
        int macroButton = -1;
        int scriptButton = -1;
        for (int b = 1; b < kButtonsPerProfile; ++b) {
            if (macroButton < 0 && PositionOf(Family(), Engine().layoutIndex, b, kMacro) >= 0)
                macroButton = b;
            else if (scriptButton < 0 &&
                     PositionOf(Family(), Engine().layoutIndex, b, kFirstScript) >= 0)
                scriptButton = b;
        }
        ASSERT_GE(scriptButton, 0);
        if (macroButton >= 0) {
            Choose(macroButton, kMacro);
            QTest::mouseClick(Row(macroButton).edit, Qt::LeftButton);
            ASSERT_EQ(Engine().editMode, 1);
            EXPECT_EQ(CoveredControls(*window), std::vector<std::string>{}) << "the macro editor";
            QTest::mouseClick(window->sidePanel->back, Qt::LeftButton);
        }
        Choose(scriptButton, kFirstScript);
        QTest::mouseClick(Row(scriptButton).edit, Qt::LeftButton);
        Settle();
        ASSERT_EQ(Engine().editMode, 2);
        EXPECT_EQ(CoveredControls(*window), std::vector<std::string>{}) << "the script editor";
        // The transfer buttons act on the open script: a click on them must reach them.
        for (CHoverButton* transfer : window->sidePanel->transferButtons)
            EXPECT_TRUE(Visible(transfer));

        // The other page, reached from the editor and from the buttons.
        window->SwitchPage(1);
        EXPECT_EQ(CoveredControls(*window), std::vector<std::string>{}) << "sensitivity, editor";
        window->SwitchPage(0);
        QTest::mouseClick(window->sidePanel->back, Qt::LeftButton);
        ASSERT_EQ(Engine().editMode, 0);
        EXPECT_EQ(CoveredControls(*window), std::vector<std::string>{}) << "buttons again";
        window->SwitchPage(1);
        EXPECT_EQ(CoveredControls(*window), std::vector<std::string>{}) << "sensitivity";
        window.reset();
        bus.Unplug(path);
        bus.DeliverPending();
    }
}

TEST_F(WindowTest, ProfileButtonsSwitchThePage)
{
    const auto path = Plug(0x0603);
    Mouse(path).Memory()[ProfileControl] = 0x0C | 1;
    Mouse(path).Memory()[ProfileList] = 0x39;
    Start();
    QTest::mouseClick(window->sidePanel->profileButtons[1], Qt::LeftButton);
    EXPECT_EQ(Engine().transfer.currentProfile, 2);
    // Each profile button has two pictures, the plain one and then the selected one. The second
    // button's pair starts at offset 2, so selected it shows offset 3, while the first returns to
    // offset 0.
    EXPECT_EQ(window->sidePanel->profileButtons[1]->NormalPicture(), pic::FirstProfileButton + 3);
    EXPECT_EQ(window->sidePanel->profileButtons[0]->NormalPicture(), pic::FirstProfileButton);
    // The profile is passed explicitly here because the fixture's Row follows the current one and
    // could not show that the rows of profile 1 are hidden.
    EXPECT_TRUE(Visible(window->buttonPages->Row(2, 1).function));
    EXPECT_FALSE(Visible(window->buttonPages->Row(1, 1).function));
    // Edits go to the shown profile.
    Choose(1, kKeyboard);
    EXPECT_EQ(Value(FunctionCodeAddress(kKX41, 2, 1)), 2);
}

TEST_F(WindowTest, CloseAsksOnlyWithUnsavedChanges)
{
    Plug(0x0603);
    Start();
    EXPECT_TRUE(window->RequestClose());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(WindowTest, CloseWithChangesAsksAndCancelKeepsTheEdits)
{
    Plug(0x0603);
    Start();
    Choose(1, kKeyboard);
    boxAnswer = kBoxCancel;
    EXPECT_FALSE(window->RequestClose());
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], u"Really have to give up all the changes?");
    EXPECT_EQ(boxes[0].icon, BoxIcon::Question);
    // A cancelled close must leave the window open with its edits intact; the second request then
    // succeeds because the answer is changed to OK.
    EXPECT_FALSE(window->closed);
    EXPECT_EQ(Value(Code(1)), 2);
    boxAnswer = kBoxOk;
    EXPECT_TRUE(window->RequestClose());
    EXPECT_TRUE(window->closed);
}

TEST_F(WindowTest, OkSavesAndCloses)
{
    const auto path = Plug(0x0603);
    Start();
    Choose(2, kKeyboard);
    QTest::mouseClick(window->Control(CtlOk), Qt::LeftButton);
    // OK only starts the save. The window may close only once the job has finished, or the edit
    // could be lost, so closed is still false until Settle.
    EXPECT_FALSE(window->closed);
    Settle();
    EXPECT_TRUE(window->closed);
    EXPECT_EQ(Mouse(path).ByteAt(Code(2)), 2);
}

TEST_F(WindowTest, SeveralMiceAreChosenInTheChoiceDialog)
{
    Plug(0x0603);
    const auto second = Plug(0x0703);
    // Set before Start because the choice is asked for during the first load. Index 1 picks the
    // second mouse, whose line begins with its model code in hexadecimal.
    chosen = 1;
    Start();
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[1].substr(0, 5), u"703: ");
    EXPECT_EQ(Engine().connected, 1);
    EXPECT_EQ(Engine().editImage.modelCode, 0x0703);

    // The fixture answers choices through a handler, so the real dialog is built here separately,
    // with the same lines, to check its list and its preselected first entry.
    CChoiceDialog dialog(nullptr, choices);
    EXPECT_EQ(dialog.list->count(), 2);
    EXPECT_EQ(dialog.Chosen(), 0);
    EXPECT_EQ(ControlNumber(dialog.list), CtlChoiceList);
}

TEST_F(WindowTest, UnpluggingTheMouseReturnsToTheNoMouseState)
{
    const auto path = Plug(0x0603);
    Start();
    bus.Unplug(path);
    Settle();
    EXPECT_EQ(Engine().connected, 0);
    EXPECT_TRUE(Visible(window->Control(CtlStatusPicture)));
    EXPECT_FALSE(Visible(Row(1).function));
    // Without a mouse the selectors are emptied as well as hidden; the next connection fills and
    // shows them again.
    EXPECT_EQ(Row(1).function->count(), 0);
    Plug(0x0603);
    Settle();
    EXPECT_EQ(Engine().connected, 1);
    EXPECT_TRUE(Visible(Row(1).function));
}

TEST_F(WindowTest, AMouseWithoutAccessRightsIsNamedWithTheFix)
{
    const auto path = bus.Plug(MakeFactoryMouse(0x0603), u"/dev/hidraw7");
    // A count this high makes every open during the test fail, so the mouse is listed on the bus
    // but cannot be used.
    Mouse(path).faults.failOpens = 1000000;
    bus.DeliverPending();
    // Built by hand instead of through Start, because accessHint has to be set before Initialise
    // runs.
    window = std::make_unique<CMainFrameDlg>(bus, pauser, kMakerVendorId, lockDir.path(), &timers);
    window->boxHandler = [this](const BoxRequest& box) {
        boxes.push_back(box);
        return kBoxOk;
    };
    window->accessHint = [this] {
        // The function passed in answers for a device path: with false the hint names the path and
        // the rules file, with true, as in the last check, the hint is empty.
        return AccessHint(bus, kMakerVendorId, [](const std::string&) { return false; });
    };
    window->Initialise();
    window->show();
    auto* hint = window->findChild<QLabel*>(QStringLiteral("accessHint"));
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_TRUE(hint->text().contains(QStringLiteral("/dev/hidraw7")));
    EXPECT_TRUE(hint->text().contains(QStringLiteral("70-vantor.rules")));
    EXPECT_TRUE(AccessHint(bus, kMakerVendorId, [](const std::string&) { return true; }).isEmpty());
}

TEST(AccessHint, AFailedListingIsReportedNotTakenForNoMouse)
{
    CSimulatedHidBus bus;
    EXPECT_TRUE(AccessHint(bus, kMakerVendorId, [](const std::string&) { return true; }).isEmpty());
    // Makes the listing itself fail. The access function still answers true, so the text can only
    // come from the failed listing.
    bus.available = 0;
    const QString hint = AccessHint(bus, kMakerVendorId, [](const std::string&) { return true; });
    EXPECT_TRUE(hint.contains(QStringLiteral("could not be listed"))) << hint.toStdString();
}

TEST_F(WindowTest, ASecondInstanceOnlyReportsAndEnds)
{
    Start();
    EXPECT_FALSE(window->otherInstanceRunning);
    // Uses the same lock directory as the fixture's window, which is how the second instance
    // notices the first.
    CVantorApp second(bus, pauser, kMakerVendorId, lockDir.path());
    std::vector<BoxRequest> shown;
    bool initialised = false;
    // The first callback receives the window early enough to catch its box. The second must never
    // run, since Run returns 1 before reaching that point.
    const int result = second.Run(
        [&](CMainFrameDlg& w) {
            w.boxHandler = [&](const BoxRequest& box) {
                shown.push_back(box);
                return kBoxOk;
            };
        },
        [&](CMainFrameDlg&) { initialised = true; });
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(initialised);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, u"TOO MANY INSTANCES!");
    EXPECT_EQ(shown[0].icon, BoxIcon::Error);
    EXPECT_FALSE(shown[0].owned);
    // The first instance keeps running; once it is gone a new start runs normally.
    EXPECT_TRUE(window->isVisible());
    // Destroying the first window releases the lock, so a window constructed afterwards no longer
    // finds another instance.
    window.reset();
    CMainFrameDlg third(bus, pauser, kMakerVendorId, lockDir.path(), &timers);
    EXPECT_FALSE(third.otherInstanceRunning);
}

TEST_F(WindowTest, ALockLeftByACrashedInstanceDoesNotBlock)
{
    // A lock file whose owner process no longer exists.
    QLockFile crashed(QDir(lockDir.path()).filePath(QStringLiteral("Corvane V2.8.lock")));
    // The lock is taken and released only to obtain a valid file name; unlocking removes the file,
    // which is then written again by hand.
    ASSERT_TRUE(crashed.tryLock(0));
    QFile file(crashed.fileName());
    crashed.unlock();
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // These are the lines QLockFile expects: process id, application name and host name. The host
    // has to be this machine, because a process id can only be checked locally.
    file.write("999999\nvantor\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    file.close();
    CMainFrameDlg next(bus, pauser, kMakerVendorId, lockDir.path(), &timers);
    EXPECT_FALSE(next.otherInstanceRunning);
}

} // namespace vantor
