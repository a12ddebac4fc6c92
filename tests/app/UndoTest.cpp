// Undo and redo of every kind of edit, through the real window on a simulated mouse.
#include "WindowFixture.h"

#include "app/EditHistory.h"
#include "app/NoticePanel.h"
#include "macropages/CmdListView.h"
#include "macropages/InstructionDialogs.h"
#include "macropages/KeyInput.h"
#include "macropages/StringPage.h"
#include "pages/LibraryView.h"

#include <QAbstractItemView>
#include <QFile>
#include <QHelpEvent>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>

#include <functional>

namespace vantor {
namespace {

constexpr int kKeyboard = 2;
constexpr int kKeepshotMouse = 4;
constexpr int kMacro = 6;
constexpr int kXkbA = 38;
constexpr int kXkbB = 56;

// What the user sees of the edit: the edit image with its flags, and every visible field,
// selector, label, list row and picture of the window.
struct Seen
{
    // One entry per address in address order, holding value, dirty, loaded and mouse, so the index
    // is the cell number that Diff prints.
    std::vector<std::array<int, 4>> cells;
    // Each entry is a widget's object name, a blank and what it shows. The order is that of the
    // widget search, so two looks are equal only if the same widgets are visible in the same
    // order.
    std::vector<QString> page;
    int editChanged = 0;
    bool applyEnabled = false;
    // Compares all four members; the table test uses it to make sure that an edit had any effect
    // at all.
    bool operator==(const Seen&) const = default;
};

// What differs between two looks, for the failure message; empty when nothing does.
std::string Diff(const Seen& a, const Seen& b)
{
    // The tests compare the result with an empty string, so a failure prints the differing cells
    // and page entries by themselves.
    std::string out;
    // All four numbers of a cell are compared but only value and dirty are printed: "cell 7: 4/1
    // vs 4/1" therefore means that loaded or mouse differs.
    for (size_t i = 0; i < a.cells.size() && i < b.cells.size(); ++i)
        if (a.cells[i] != b.cells[i])
            out += "cell " + std::to_string(i) + ": " + std::to_string(a.cells[i][0]) + "/" +
                   std::to_string(a.cells[i][1]) + " vs " + std::to_string(b.cells[i][0]) + "/" +
                   std::to_string(b.cells[i][1]) + "\n";
    // Runs to the longer of the two pages. If one look has 40 entries and the other 42, the last
    // two are set against "(none)" instead of being dropped.
    for (size_t i = 0; i < std::max(a.page.size(), b.page.size()); ++i) {
        const QString x = i < a.page.size() ? a.page[i] : QStringLiteral("(none)");
        const QString y = i < b.page.size() ? b.page[i] : QStringLiteral("(none)");
        if (x != y)
            out += "page: " + x.toStdString() + " vs " + y.toStdString() + "\n";
    }
    if (a.editChanged != b.editChanged || a.applyEnabled != b.applyEnabled)
        out += "changed state differs\n";
    return out;
}

// EditKind's functions take an UndoTest&, while UndoTest itself returns a vector of EditKind, so
// one of the two has to be declared ahead.
class UndoTest;

// One row of the undo table. What setUp does lies before the first look and is not measured; edit
// has to be exactly one user action, because the test expects it to add exactly one step.
struct EditKind
{
    // Also becomes the last part of the test's name, so it must be unique in the table and hold
    // only characters GoogleTest accepts there: letters and digits, no blanks.
    const char* name;
    // May be null when the edit needs no preparation; the test checks this before calling.
    std::function<void(UndoTest&)> setUp;
    std::function<void(UndoTest&)> edit;
};

class UndoTest : public WindowFixture
{
public:
    // A static member because its lambdas call the protected helpers below, which code outside the
    // class may not do. It is public so that the suite's instantiation can reach it.
    static const std::vector<EditKind>& EditKinds();

protected:
    // Takes the snapshot from both sides, the engine's image and the widgets, so an undo that
    // restores the bytes but leaves an old text on the page still shows up as a difference.
    Seen Look()
    {
        Seen seen;
        const CIcKX41Vx& image = Engine().editImage;
        for (int a = 0; a < image.imageSize; ++a) {
            const ImageCell& c = image.cells[static_cast<size_t>(a)];
            seen.cells.push_back({c.value, c.dirty, c.loaded, c.mouse});
        }
        // isVisibleTo leaves out the widgets of pages that are not in front. The notice and its
        // children are skipped so that one opening or closing between two looks is no difference,
        // and names starting with qt_ belong to Qt's own inner widgets.
        for (QWidget* w : window->findChildren<QWidget*>()) {
            // The changed marker is also the progress picture: its picture is not the edit's.
            if (!w->isVisibleTo(window.get()) || w == window->notice ||
                w == window->Control(CtlProgressPicture) || window->notice->isAncestorOf(w) ||
                w->objectName().startsWith("qt_"))
                continue;
            // The name in front tells in a failure message which widget differs.
            const QString name = w->objectName() + QLatin1Char(' ');
            if (auto* edit = qobject_cast<QLineEdit*>(w))
                seen.page.push_back(name + edit->text());
            else if (auto* combo = qobject_cast<QComboBox*>(w))
                seen.page.push_back(name + QString::number(combo->currentIndex()));
            else if (auto* label = qobject_cast<QLabel*>(w))
                seen.page.push_back(name + label->text());
            else if (auto* button = qobject_cast<CBitmapButton*>(w))
                seen.page.push_back(name + QString::number(button->NormalPicture()));
            else if (auto* slider = qobject_cast<CBitmapSlider*>(w))
                seen.page.push_back(name + QString::number(slider->Pos()));
            // Rows come from the model, so those scrolled out of sight count too. Only the top
            // level is read: the children of a tree's items are not visited.
            if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model())
                for (int r = 0; r < view->model()->rowCount(); ++r) {
                    // A press and its release read alike: their icons tell them apart.
                    const QModelIndex first = view->model()->index(r, 0);
                    // Icons cannot be compared directly, so each is drawn at 16 by 16 pixels and
                    // the hash of those pixels goes into the page as a number.
                    const QImage icon =
                        first.data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
                    seen.page.push_back(
                        name + QString::number(qHashBits(icon.constBits(),
                                                         static_cast<size_t>(icon.sizeInBytes()))));
                    for (int c = 0; c < view->model()->columnCount(); ++c)
                        seen.page.push_back(name + view->model()->index(r, c).data().toString());
                }
        }
        seen.editChanged = Engine().editChanged;
        seen.applyEnabled = window->Control(CtlApply)->isEnabled();
        return seen;
    }
    // Sends the keys to the window instead of calling the history, so the shortcut is tested along
    // with the undo.
    void Undo() { QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier); }
    // There are two shortcuts for redo, and the table test runs each of them once per edit.
    void Redo(bool shifted)
    {
        if (shifted)
            QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        else
            QTest::keyClick(window.get(), Qt::Key_Y, Qt::ControlModifier);
    }
    CStringPage& MacroPage() { return *window->stringEditors->macroPage; }
    // Button 4 runs its macro and the editor shows it, CLEARed and so editable.
    void OpenClearedMacro()
    {
        // The order matters: the button must have the macro function before its edit button opens
        // the macro, and Settle lets that finish before the mode is checked. The page takes edits
        // only after the click on clear.
        Choose(3, kMacro);
        QTest::mouseClick(Row(3).edit, Qt::LeftButton);
        Settle();
        ASSERT_EQ(Engine().editMode, 1);
        QTest::mouseClick(MacroPage().clear, Qt::LeftButton);
        ASSERT_TRUE(MacroPage().EditingEnabled());
    }
    // A take of A and B on the recording surface.
    void RecordTake()
    {
        // The take is stopped before returning, so the caller finds a finished recording in the
        // list and not one still running.
        CStringPage& page = MacroPage();
        QTest::mouseClick(page.startRecord, Qt::LeftButton);
        ASSERT_TRUE(page.Recording());
        Tap(page.surface, Qt::Key_A, kXkbA);
        Tap(page.surface, Qt::Key_B, kXkbB);
        QTest::mouseClick(page.stopRecord, Qt::LeftButton);
    }
    void ClickRow(int row)
    {
        // An item view gets its mouse events on the viewport, and visualRect gives viewport
        // coordinates, so the click has to go there and not to the view itself.
        QAbstractItemView* view = MacroPage().list;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(row, 0)).center());
    }
    void SaveProfileToLibrary()
    {
        // Both handlers must be in place before the click below, since they answer the dialog and
        // the file choice that it brings up.
        window->libraryView->onDialogOpened = [](CLibraryDialog& dialog) { dialog.accept(); };
        window->libraryView->pickSaveFile = [](const SaveFileRequest& request) {
            return request.folder + "/mine.pof";
        };
        QTest::mouseClick(window->Control(1736), Qt::LeftButton);
        // Shows that the folder offered in the request was the library's profile folder; the load
        // test later looks the file up there by the name "mine".
        ASSERT_TRUE(QFile::exists(Engine().folders.profileLibPath + "/mine.pof"));
    }
};

// A class of its own because GoogleTest does not let TEST_F and TEST_P share one fixture class;
// the single tests further down stay on UndoTest.
class UndoTable : public UndoTest, public ::testing::WithParamInterface<EditKind>
{
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in EditKind's namespace.
// Without it a failing parameter would be printed as raw bytes.
void PrintTo(const EditKind& kind, std::ostream* os)
{
    *os << kind.name;
}

// Each kind of edit done, undone with Ctrl+Z and redone with Ctrl+Y, then the same with the
// buttons and Ctrl+Shift+Z: the image, its flags and the page are exactly as they were each time.
const std::vector<EditKind>& UndoTest::EditKinds()
{
    // Built on the first call and then shared, so it does not depend on the order in which globals
    // are initialised.
    static const std::vector<EditKind> kinds = {
        {"FunctionChosen", nullptr, [](UndoTest& t) { t.Choose(3, kKeepshotMouse); }},
        {"ParameterTyped", [](UndoTest& t) { t.Choose(3, kKeepshotMouse); },
         [](UndoTest& t) { t.Type(t.Row(3).shots, QStringLiteral("123")); }},
        {"KeyCaptured", [](UndoTest& t) { t.Choose(1, kKeyboard); },
         [](UndoTest& t) {
             QWidget* field = t.Row(1).keyCapture;
             QTest::mouseClick(field, Qt::LeftButton);
             t.Tap(field, Qt::Key_A, kXkbA);
         }},
        {"DpiLevelDragged", [](UndoTest& t) { t.window->SwitchPage(1); },
         [](UndoTest& t) {
             // The drag begins on the thumb where it now stands and ends 50 pixels past the right
             // edge, so it needs no knowledge of the scale. Press, move and release together must
             // make one step.
             CBitmapSlider* slider = t.window->sensitivityPage->sliders[0];
             const QPoint thumb(slider->XOfPos(slider->Pos()), slider->height() / 2);
             const QPoint end(slider->width() + 50, thumb.y());
             QTest::mousePress(slider, Qt::LeftButton, {}, thumb);
             QTest::mouseMove(slider, end);
             QTest::mouseRelease(slider, Qt::LeftButton, {}, end);
         }},
        {"LevelCount", [](UndoTest& t) { t.window->SwitchPage(1); },
         [](UndoTest& t) {
             // The modulo picks another entry from wherever the selector stands: with 6 entries,
             // index 5 goes to (5 + 1) % 6 = 0. Picking the current entry would change nothing and
             // fail the test.
             QComboBox* levels = t.window->sensitivityPage->levelSelector;
             t.Pick(levels, (levels->currentIndex() + 1) % levels->count());
         }},
        {"ReportRate", [](UndoTest& t) { t.window->SwitchPage(1); },
         [](UndoTest& t) {
             QComboBox* rate = t.window->sensitivityPage->rateSelector;
             t.Pick(rate, (rate->currentIndex() + 1) % rate->count());
         }},
        {"MacroCleared",
         [](UndoTest& t) {
             // Clearing is the edit under test here, so the editor is opened by hand:
             // OpenClearedMacro would already have pressed clear.
             t.Choose(3, kMacro);
             QTest::mouseClick(t.Row(3).edit, Qt::LeftButton);
             t.Settle();
             t.RecordTake();
         },
         [](UndoTest& t) { QTest::mouseClick(t.MacroPage().clear, Qt::LeftButton); }},
        {"MacroTakeRecorded", [](UndoTest& t) { t.OpenClearedMacro(); },
         [](UndoTest& t) { t.RecordTake(); }},
        {"MacroRowAdded",
         [](UndoTest& t) {
             t.OpenClearedMacro();
             t.RecordTake();
             // Insert and the choice of row 1 belong to the set-up, which leaves the recording of
             // one key as the measured action.
             QTest::mouseClick(t.MacroPage().insert, Qt::LeftButton);
             t.ClickRow(1);
         },
         [](UndoTest& t) {
             CStringPage& page = t.MacroPage();
             QTest::mouseClick(page.startRecord, Qt::LeftButton);
             t.Tap(page.surface, Qt::Key_A, kXkbA);
             QTest::mouseClick(page.stopRecord, Qt::LeftButton);
         }},
        {"MacroRowEdited",
         [](UndoTest& t) {
             t.OpenClearedMacro();
             // Without timing the take's first row waits one tick, whatever the machine's load,
             // so that 36 ms is always an edit.
             t.Engine().strings.macroToggles.timingOn = 0;
             t.RecordTake();
             // Set here because the dialog opens inside the edit's double click. The zero timer
             // accepts it from the event loop, after this callback has returned, and passing the
             // dialog as context drops the timer if the dialog is destroyed first.
             t.MacroPage().dialogs->onOpened = [](CInstructionDialog& d) {
                 d.DelayField()->setText(QStringLiteral("36"));
                 QTimer::singleShot(0, &d, [&d] { d.accept(); });
             };
         },
         [](UndoTest& t) {
             QAbstractItemView* view = t.MacroPage().list;
             const QPoint first = view->visualRect(view->model()->index(0, 0)).center();
             QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, first);
             QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, first);
         }},
        {"MacroRowMoved",
         [](UndoTest& t) {
             t.OpenClearedMacro();
             t.RecordTake(); // the take's last row stays selected
         },
         [](UndoTest& t) { QTest::mouseClick(t.MacroPage().moveUp, Qt::LeftButton); }},
        {"MacroRowDeleted",
         [](UndoTest& t) {
             t.OpenClearedMacro();
             t.RecordTake();
             t.ClickRow(0);
         },
         [](UndoTest& t) { QTest::mouseClick(t.MacroPage().remove, Qt::LeftButton); }},
        {"LibraryProfileLoaded",
         [](UndoTest& t) {
             // The profile is saved first and two buttons are changed afterwards. Without those
             // changes the load would bring back what is already there and the test would stop at
             // "the edit changed nothing".
             t.SaveProfileToLibrary();
             t.Choose(3, kKeyboard);
             t.Choose(4, kKeepshotMouse);
             // Saves the two changes to the mouse, so they are no longer waiting to be written
             // when the library profile is loaded over them.
             QTest::mouseClick(t.window->Control(CtlApply), Qt::LeftButton);
             t.Settle();
             QTreeWidgetItem* item = t.window->libraryView->ProfileItem(kFavoriteClass, "mine");
             ASSERT_NE(item, nullptr);
             t.window->sidePanel->tree->setCurrentItem(item);
         },
         [](UndoTest& t) { QTest::mouseClick(t.window->Control(1735), Qt::LeftButton); }},
    };
    return kinds;
}

TEST_P(UndoTable, DoneUndoneAndRedone)
{
    const EditKind& kind = GetParam();
    Plug(0x0603);
    Start();
    // Calling an empty std::function throws, so rows without a set-up are skipped here.
    if (kind.setUp)
        kind.setUp(*this);
    // A failed ASSERT inside a lambda or helper only returns from that function; this check is
    // what ends the test.
    ASSERT_FALSE(HasFatalFailure());
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(5, 300)); // closes the set-up step
    const Seen before = Look();
    // Counted after the set-up, whose own edits may already be on the stack.
    const int steps = window->history->stack.count();
    kind.edit(*this);
    const Seen after = Look();
    // Without this an edit that does nothing would pass every comparison below.
    ASSERT_FALSE(after == before) << "the edit changed nothing";

    Undo();
    // An undone step still counts because it can be redone: with 0 steps before, the count is 1
    // here. A count of 2 would mean that the edit was split and that one undo took back only half
    // of it.
    EXPECT_EQ(window->history->stack.count(), steps + 1) << "one action, one step";
    EXPECT_EQ(Diff(Look(), before), "");
    Redo(false);
    EXPECT_EQ(Diff(Look(), after), "");

    // The buttons and the other redo key do the same.
    QTest::mouseClick(window->Control(CtlUndo), Qt::LeftButton);
    EXPECT_EQ(Diff(Look(), before), "");
    Redo(true);
    EXPECT_EQ(Diff(Look(), after), "");
    // Undo and redo move along the stack and add nothing to it, even after two rounds.
    EXPECT_EQ(window->history->stack.count(), steps + 1);
}

INSTANTIATE_TEST_SUITE_P(EveryEditKind, UndoTable, ::testing::ValuesIn(UndoTest::EditKinds()),
                         [](const auto& info) { return std::string(info.param.name); });

// The mouse has the edit; undoing it makes the address changed again and the next save sends
// the old value; redo after that save makes it changed once more.
TEST_F(UndoTest, AnUndoAfterASaveIsSavedNext)
{
    const auto path = Plug(0x0603);
    Start();
    const int address = Code(3);
    const int old = Value(address);
    // The selector's position is kept besides the byte, to check that undo brings back the page as
    // well as the image.
    const int shown = Row(3).function->currentIndex();
    Choose(3, kKeepshotMouse);
    const int edited = Value(address);
    ASSERT_NE(edited, old);
    Apply();
    ASSERT_EQ(Mouse(path).ByteAt(address), edited);
    ASSERT_FALSE(Dirty(address));
    EXPECT_FALSE(window->Control(CtlApply)->isEnabled());

    Undo();
    EXPECT_EQ(Value(address), old);
    // The address is dirty because the mouse holds the edited byte since the save while the image
    // is back at the old one. Restoring the flag from before the edit would leave it clean, and
    // the next save would skip it.
    EXPECT_TRUE(Dirty(address));
    EXPECT_EQ(Engine().editChanged, 1);
    EXPECT_TRUE(window->Control(CtlApply)->isEnabled());
    EXPECT_EQ(Row(3).function->currentIndex(), shown);
    Apply();
    EXPECT_EQ(Mouse(path).ByteAt(address), old);
    EXPECT_FALSE(Dirty(address));

    Redo(false);
    EXPECT_EQ(Value(address), edited);
    // The same in reverse: the second save put the old byte into the mouse, so the redone value
    // differs from it again.
    EXPECT_TRUE(Dirty(address));
    Apply();
    EXPECT_EQ(Mouse(path).ByteAt(address), edited);
}

// Typing a number is one step however many keys it takes; two fields are two steps.
TEST_F(UndoTest, TypingInOneFieldIsOneStep)
{
    Plug(0x0603);
    Start();
    Choose(3, kKeepshotMouse);
    Choose(4, kKeepshotMouse);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(5, 300));
    // Read after Choose, since choosing the function can set the parameter too; these are the
    // values that the undos must come back to.
    const int shots3 = Value(Param(3, 1));
    const int shots4 = Value(Param(4, 1));
    Type(Row(3).shots, QStringLiteral("77"));
    Type(Row(4).shots, QStringLiteral("88"));
    ASSERT_EQ(Value(Param(3, 1)), 77);
    ASSERT_EQ(Value(Param(4, 1)), 88);
    // Takes back the whole 88 and leaves the 77 of the other field alone; stopping at a single 8
    // would mean a step per key.
    Undo();
    EXPECT_EQ(Value(Param(4, 1)), shots4);
    EXPECT_EQ(Value(Param(3, 1)), 77);
    EXPECT_EQ(Row(4).shots->text(), QString::number(shots4));
    Undo();
    EXPECT_EQ(Value(Param(3, 1)), shots3);
    EXPECT_EQ(Row(3).shots->text(), QString::number(shots3));
}

// The history belongs to one connection.
TEST_F(UndoTest, ADisconnectOrANewConnectionForgetsTheHistory)
{
    const auto path = Plug(0x0603);
    Start();
    Choose(3, kKeepshotMouse);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(5, 300));
    ASSERT_TRUE(window->history->stack.canUndo());
    EXPECT_TRUE(window->Control(CtlUndo)->isEnabled());
    bus.Unplug(path);
    Settle();
    EXPECT_EQ(Engine().connected, 0);
    EXPECT_FALSE(window->history->stack.canUndo());
    EXPECT_FALSE(window->Control(CtlUndo)->isEnabled());
    Undo(); // nothing to undo and no mouse: nothing happens

    Plug(0x0603);
    Settle();
    ASSERT_EQ(Engine().connected, 1);
    Choose(4, kKeepshotMouse);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(5, 300));
    // Only the choice made on the second connection is counted; a leftover from the first one
    // would give 2.
    EXPECT_EQ(window->history->stack.count(), 1);
}

// Clicking the changed marker shows what the next save writes; Apply's tool tip says the same.
TEST_F(UndoTest, TheChangedMarkerShowsTheSaveSummary)
{
    Plug(0x0603);
    Start();
    const int p = Engine().transfer.currentProfile;
    // Button indexes start at 0, so index 3 is the "Button-4" of the text below.
    Choose(3, kKeepshotMouse);
    QTest::mouseClick(window->Control(CtlProgressPicture), Qt::LeftButton);
    ASSERT_TRUE(window->notice->isVisible());
    EXPECT_EQ(window->notice->Title(), QStringLiteral("The next save writes"));
    EXPECT_TRUE(
        window->notice->Text().contains(QStringLiteral("Profile %1 \u00B7 Button-4: ").arg(p)));
    EXPECT_TRUE(window->notice->Text().contains(QStringLiteral(" -> Keepshot (Mouse), 255 shots")))
        << window->notice->Text().toStdString();
    EXPECT_EQ(window->notice->Text(), window->SaveSummaryText());

    QWidget* apply = window->Control(CtlApply);
    // The tool tip event is sent directly, which avoids waiting for the hover delay. sendEvent
    // returns once it is handled, so the text can be read right after.
    QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), apply->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(apply, &hover);
    EXPECT_EQ(QToolTip::text(), window->SaveSummaryText());

    // The notice's button starts the save itself, which is why no change is left afterwards.
    QTest::mouseClick(window->notice->acceptButton, Qt::LeftButton);
    Settle();
    EXPECT_FALSE(window->notice->isVisible());
    EXPECT_EQ(Engine().editChanged, 0);
}

// "Verify Writes" in the settings turns the read-back off; anything but a no leaves it on.
TEST_F(UndoTest, TheVerifySettingIsReadWithTheLibrary)
{
    // An invalid QVariant stands for a missing setting, which leaves verifying on. " OFF " shows
    // that blanks and case are ignored, and "maybe" that an unknown word counts as on.
    const std::vector<std::pair<QVariant, int>> values = {
        {QVariant(), 1},           {QStringLiteral("false"), 0}, {QStringLiteral(" OFF "), 0},
        {QStringLiteral("no"), 0}, {QStringLiteral("0"), 0},     {QStringLiteral("true"), 1},
        {QStringLiteral("1"), 1},  {QStringLiteral("maybe"), 1},
    };
    for (const auto& [value, verify] : values) {
        SCOPED_TRACE(value.toString().toStdString());
        if (value.isValid())
            librarySettings.setValue(QStringLiteral("Verify Writes"), value);
        else
            librarySettings.remove(QStringLiteral("Verify Writes"));
        // Each value gets a new window, so the result cannot come from the setting read in the
        // round before.
        CMainFrameDlg dialog(bus, pauser, kMakerVendorId, lockDir.path(), &timers);
        dialog.SetLibrary(&librarySettings, libraryDir.path());
        EXPECT_EQ(dialog.engine.verifyWrites, verify);
    }
}

// A mouse that drops a byte: the window says so in words and saves again on request.
TEST_F(UndoTest, BytesThatDidNotHoldAreOfferedForAnotherSave)
{
    const auto path = Plug(0x0603);
    Start();
    const int address = Code(3);
    // Has to be set before Apply, so that the byte fails to hold during the first save.
    Mouse(path).faults.stuckAddresses = {address};
    Choose(3, kKeepshotMouse);
    Apply();
    ASSERT_TRUE(window->notice->isVisible());
    EXPECT_TRUE(window->notice->Text().contains(QStringLiteral("1 byte did not hold")));
    // The byte that did not hold stays dirty, which keeps Apply enabled and lets the second save
    // send it again.
    EXPECT_TRUE(Dirty(address));
    EXPECT_TRUE(window->Control(CtlApply)->isEnabled());
    // The fault goes before the click, or the repeated save would fail on the same byte.
    Mouse(path).faults.stuckAddresses.clear();
    QTest::mouseClick(window->notice->acceptButton, Qt::LeftButton);
    Settle();
    EXPECT_FALSE(Dirty(address));
    EXPECT_EQ(Mouse(path).ByteAt(address), Value(address));
    EXPECT_FALSE(window->notice->isVisible());
}

} // namespace
} // namespace vantor
