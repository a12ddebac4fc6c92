// What the window shows is what a save writes: the changed marker, Apply, the summary and the
// pages against the edit image and the mouse, through the real window on a simulated mouse.
#include "WindowFixture.h"

#include "app/EditHistory.h"
#include "app/NoticePanel.h"
#include "engine/SaveSummary.h"
#include "library/BackupFile.h"
#include "macro/Instruction.h"
#include "macropages/CmdListView.h"
#include "macropages/InstructionDialogs.h"
#include "macropages/KeyInput.h"
#include "macropages/StringPage.h"
#include "model/FunctionCodec.h"
#include "model/ValueRules.h"
#include "pages/LibraryView.h"
#include "pages/Pictures.h"

#include <QAbstractItemView>
#include <QFile>
#include <QHelpEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>

#include <functional>

namespace vantor {
namespace {

constexpr int kKeyboard = 2;
constexpr int kKeepshotMouse = 4;
constexpr int kKeepshotKeyboard = 5;
constexpr int kButton4 = 3; // its factory function is its own macro
constexpr int kButton6 = 5; // DPI (+) from the factory
constexpr int kXkbLeftCtrl = 37;
constexpr int kXkbLeftShift = 50;
constexpr int kXkbA = 38;
constexpr int kXkbB = 56;
constexpr int kXkbY = 29;
constexpr int kXkbZ = 52;

class WindowTruth : public WindowFixture
{
public:
    using WindowFixture::Mouse;
    using WindowFixture::Settle;
    using WindowFixture::window;

    CStringPage& MacroPage() { return *window->stringEditors->macroPage; }
    void Undo() { QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier); }
    void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    // Button-4's own macro open in the editor, as the mouse holds it.
    void OpenMacro()
    {
        Click(Row(kButton4).edit);
        Settle();
        ASSERT_EQ(Engine().editMode, 1);
        ASSERT_TRUE(MacroPage().EditingEnabled());
        Engine().strings.macroToggles.timingOn = 0; // recorded rows do not depend on the clock
    }
    void ClickRow(int row)
    {
        QAbstractItemView* view = MacroPage().list;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(row, 0)).center());
    }
    void RecordTake()
    {
        CStringPage& page = MacroPage();
        Click(page.startRecord);
        ASSERT_TRUE(page.Recording());
        Tap(page.surface, Qt::Key_A, kXkbA);
        Tap(page.surface, Qt::Key_B, kXkbB);
        Click(page.stopRecord);
    }
    void Back() { Click(window->sidePanel->back); }
    std::vector<int> DirtyAddresses()
    {
        std::vector<int> out;
        const CIcKX41Vx& image = Engine().editImage;
        for (int a = 0; a < image.imageSize; ++a)
            if (image.cells[static_cast<size_t>(a)].dirty)
                out.push_back(a);
        return out;
    }
    bool MarkerShown()
    {
        auto* marker = qobject_cast<CBitmapButton*>(window->Control(CtlProgressPicture));
        return marker && marker->isVisible() && marker->NormalPicture() == pic::FirstProgress;
    }
    QString ApplyTooltip()
    {
        QWidget* apply = window->Control(CtlApply);
        QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), apply->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(apply, &hover);
        return QToolTip::text();
    }
    // The macro's string as the mouse holds it: length byte, then the instructions.
    std::vector<uint8_t> MouseMacro(const std::u16string& path, int profile, int slot)
    {
        const int block = MacroBlockAddress(Family(), profile, slot);
        std::vector<uint8_t> bytes;
        const int length = Mouse(path).ByteAt(block);
        for (int i = 0; i < length; ++i)
            bytes.push_back(Mouse(path).ByteAt(block + 3 + i));
        return bytes;
    }
    std::vector<uint8_t> ListBytes(const CLVCmdList& list)
    {
        std::vector<uint8_t> bytes;
        EncodeString(list, bytes);
        return bytes;
    }
    int RestartsSent(const std::u16string& path)
    {
        int n = 0;
        for (const HidReport& r : Mouse(path).controls)
            n += r[1] == 0xC4 && r[2] == 2 && r[3] == 0 && r[4] == 0 ? 1 : 0;
        return n;
    }
};

// A list-only undo after a save: the bytes the undo changed back stay changed, Cancel asks, and
// OK writes them.
TEST_F(WindowTruth, AListUndoAfterASaveKeepsItsBytesChanged)
{
    const auto path = Plug(0x0603);
    Start();
    const int p = Engine().transfer.currentProfile;
    const std::vector<uint8_t> original = MouseMacro(path, p, 1);
    OpenMacro();
    ASSERT_GE(MacroPage().CurrentList()->RowCount(), 3);
    ClickRow(2);
    Click(MacroPage().moveUp);
    Back();
    Apply();
    ASSERT_NE(MouseMacro(path, p, 1), original);
    ASSERT_EQ(Engine().editChanged, 0);

    Undo();
    Undo();
    EXPECT_EQ(DirtyAddresses().size(), 2u);
    EXPECT_EQ(Engine().editChanged, 1);
    EXPECT_TRUE(window->Control(CtlApply)->isEnabled());
    EXPECT_TRUE(MarkerShown());
    boxAnswer = kBoxCancel;
    EXPECT_FALSE(window->RequestClose());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"Really have to give up all the changes?");

    Click(window->Control(CtlOk));
    Settle();
    EXPECT_EQ(MouseMacro(path, p, 1), original);
}

struct EditorEdit
{
    const char* name;
    std::function<void(WindowTruth&)> edit;
};

class EditorRows : public WindowTruth, public ::testing::WithParamInterface<EditorEdit>
{
};

void PrintTo(const EditorEdit& e, std::ostream* os)
{
    *os << e.name;
}

// Rows the open editor holds count as the save will store them: the marker, Apply, its tool tip
// and the summary say so, and the save writes exactly the rows shown.
TEST_P(EditorRows, CountAsTheSaveStoresThem)
{
    const auto path = Plug(0x0603);
    Start();
    const int p = Engine().transfer.currentProfile;
    OpenMacro();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Engine().editChanged, 0);
    const int rowsBefore = MacroPage().CurrentList()->RowCount();
    GetParam().edit(*this);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(ListBytes(*MacroPage().CurrentList()), MouseMacro(path, p, 1))
        << "the edit changed no row";

    EXPECT_EQ(Engine().editChanged, 1);
    EXPECT_TRUE(window->Control(CtlApply)->isEnabled());
    EXPECT_TRUE(MarkerShown());
    const QString summary = window->SaveSummaryText();
    EXPECT_TRUE(summary.contains(QStringLiteral("Macro: Profile#%1, Button-4: %2 rows -> %3 rows")
                                     .arg(p)
                                     .arg(rowsBefore)
                                     .arg(MacroPage().CurrentList()->RowCount())))
        << summary.toStdString();
    EXPECT_EQ(ApplyTooltip(), summary);

    QTest::mouseClick(window->Control(CtlProgressPicture), Qt::LeftButton);
    ASSERT_TRUE(window->notice->isVisible());
    const std::vector<uint8_t> shown = ListBytes(*MacroPage().CurrentList());
    Mouse(path).log.clear();
    Click(window->notice->acceptButton);
    Settle();
    EXPECT_EQ(MouseMacro(path, p, 1), shown);
    EXPECT_EQ(Engine().editChanged, 0);
}

INSTANTIATE_TEST_SUITE_P(
    EveryRowEdit, EditorRows,
    ::testing::Values(EditorEdit{"Moved",
                                 [](WindowTruth& t) {
                                     t.ClickRow(2);
                                     t.Click(t.MacroPage().moveUp);
                                 }},
                      EditorEdit{"Deleted",
                                 [](WindowTruth& t) {
                                     t.ClickRow(1);
                                     t.Click(t.MacroPage().remove);
                                 }},
                      EditorEdit{"Recorded", [](WindowTruth& t) { t.RecordTake(); }},
                      EditorEdit{"Edited",
                                 [](WindowTruth& t) {
                                     t.MacroPage().dialogs->onOpened = [](CInstructionDialog& d) {
                                         d.DelayField()->setText(QStringLiteral("36"));
                                         QTimer::singleShot(0, &d, [&d] { d.accept(); });
                                     };
                                     QAbstractItemView* view = t.MacroPage().list;
                                     const QPoint first =
                                         view->visualRect(view->model()->index(0, 0)).center();
                                     QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, first);
                                     QTest::mouseDClick(view->viewport(), Qt::LeftButton, {},
                                                        first);
                                 }},
                      EditorEdit{"MovedThenRunMode",
                                 [](WindowTruth& t) {
                                     t.ClickRow(2);
                                     t.Click(t.MacroPage().moveUp);
                                     t.Click(t.MacroPage().runModes[1]);
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// After a restore the button page is built from the restored image: every selector shows its
// button's function, and a control of the function the button held before writes nothing.
TEST_F(WindowTruth, ARestoreRebuildsTheButtonPage)
{
    const auto path = Plug(0x0603);
    Start();
    QTemporaryDir files;
    const QString file = files.filePath(QStringLiteral("factory.vbk"));
    window->backupFileHandler = [&](bool) { return file; };
    window->OnBackup();
    Settle();
    Choose(kButton6, kKeepshotKeyboard);
    Apply();
    ASSERT_EQ(Mouse(path).ByteAt(Code(kButton6)), Value(Code(kButton6)));
    window->OnRestore();
    Settle();
    ASSERT_EQ(Engine().connected, 1);
    ASSERT_EQ(Engine().jobRunning, 0);

    const LayoutDescriptor* layout = Layout(Engine().layoutIndex);
    ASSERT_NE(layout, nullptr);
    for (int b = 0; b < kButtonsPerProfile; ++b) {
        if (!layout->present[static_cast<size_t>(b)])
            continue;
        SCOPED_TRACE(b);
        const int stored = DecodeFunction(Family(), Value(Code(b)), Value(Param(b, 0)));
        EXPECT_EQ(Row(b).function->currentIndex(),
                  PositionOf(Family(), Engine().layoutIndex, b, stored));
    }
    EXPECT_FALSE(Row(kButton6).key->isVisible());
    EXPECT_FALSE(Row(kButton6).shots->isVisible());
    // The old Keepshot field, typed into anyway, leaves the restored DPI (+) button alone.
    Row(kButton6).key->setText(QStringLiteral("q"));
    Q_EMIT Row(kButton6).key->textEdited(QStringLiteral("q"));
    Row(kButton6).shots->setText(QStringLiteral("9"));
    Q_EMIT Row(kButton6).shots->textEdited(QStringLiteral("9"));
    EXPECT_TRUE(DirtyAddresses().empty());
    EXPECT_EQ(Engine().editChanged, 0);
}

// An undo made while the other page is shown: the sensitivity page shows the image when it is
// shown again.
TEST_F(WindowTruth, APageShowsTheImageWhenItIsShown)
{
    Plug(0x0603);
    Start();
    window->SwitchPage(1);
    CSensitivityPage& page = *window->sensitivityPage;
    const int levels = LevelCountOf(Value(DpiControl));
    ASSERT_EQ(levels, 4);
    Pick(page.levelSelector, 1);
    ASSERT_EQ(LevelCountOf(Value(DpiControl)), 2);
    window->SwitchPage(0);
    Undo();
    ASSERT_EQ(LevelCountOf(Value(DpiControl)), levels);
    window->SwitchPage(1);
    EXPECT_EQ(page.levelSelector->currentIndex(), levels - 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(page.sliders[static_cast<size_t>(i)]->isVisible()) << i;
}

// The undo keys typed into a key-capture field are captured like any key; undo stays on the
// buttons.
TEST_F(WindowTruth, UndoKeysGoToAKeyCaptureField)
{
    struct Combo
    {
        const char* name;
        Qt::Key key;
        int xkb;
        bool shifted;
        int modifiers; // the combination's modifier byte
        int usage;
    };
    const Combo combos[] = {
        {"Ctrl+Z", Qt::Key_Z, kXkbZ, false, 0x01, 0x1D},
        {"Ctrl+Y", Qt::Key_Y, kXkbY, false, 0x01, 0x1C},
        {"Ctrl+Shift+Z", Qt::Key_Z, kXkbZ, true, 0x03, 0x1D},
    };
    Plug(0x0603);
    Start();
    Choose(1, kKeyboard);
    const int record =
        CKeyInWnd::RecordAddressOf(Family(), Engine().transfer.currentProfile - 1, 1);
    QWidget* field = Row(1).keyCapture;
    for (const Combo& c : combos) {
        SCOPED_TRACE(c.name);
        Click(Row(1).clearKeys);
        Click(field);
        const int steps = window->history->stack.index();
        const Qt::KeyboardModifiers held =
            c.shifted ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier;
        Key(field, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, kXkbLeftCtrl);
        if (c.shifted)
            Key(field, QEvent::KeyPress, Qt::Key_Shift, held, kXkbLeftShift);
        Key(field, QEvent::KeyPress, c.key, held, c.xkb);
        Key(field, QEvent::KeyRelease, c.key, held, c.xkb);
        if (c.shifted)
            Key(field, QEvent::KeyRelease, Qt::Key_Shift, Qt::ControlModifier, kXkbLeftShift);
        Key(field, QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier, kXkbLeftCtrl);
        EXPECT_EQ(Value(record), c.modifiers);
        EXPECT_EQ(Value(record + 1), c.usage);
        EXPECT_GE(window->history->stack.index(), steps) << "the keys undid a step";
    }
    // The undo button still undoes the last capture.
    Click(window->Control(CtlUndo));
    EXPECT_NE(Value(record + 1), combos[2].usage);
}

struct RateCase
{
    const char* name;
    std::vector<int> offsets; // positions picked, as offsets from the shown one
    bool restarts;
};

// A restart is owed only when the save changes the rate byte, and the summary says so then.
TEST_F(WindowTruth, ARestartIsOwedOnlyWhenTheRateByteChanges)
{
    const std::vector<RateCase> cases = {
        {"SameRateAgain", {0}, false},
        {"RateChanged", {1}, true},
        {"RateChangedBack", {1, 0}, false},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = Plug(0x0603);
        Start();
        window->SwitchPage(1);
        QComboBox* rate = window->sensitivityPage->rateSelector;
        const int shown = rate->currentIndex();
        ASSERT_GE(shown, 0);
        for (int offset : c.offsets)
            Pick(rate, (shown + offset) % rate->count());
        window->SwitchPage(0);
        Choose(kButton4, kKeepshotMouse);
        EXPECT_EQ(window->SaveSummaryText().contains(QStringLiteral("(the mouse restarts)")),
                  c.restarts)
            << window->SaveSummaryText().toStdString();
        Apply();
        EXPECT_EQ(RestartsSent(path), c.restarts ? 1 : 0);
        Settle();
        window.reset();
        bus.Unplug(path);
        bus.DeliverPending();
        boxes.clear();
    }
}

// The changed state after a store of editor rows: a save to the library and a save to the mouse
// that failed leave the rows changed, and Cancel asks.
TEST_F(WindowTruth, EveryStoreOfEditorRowsRecomputesTheChangedState)
{
    struct StoreCase
    {
        const char* name;
        std::function<void(WindowTruth&, const std::u16string&)> store;
    };
    const std::vector<StoreCase> cases = {
        {"SavedToTheLibrary",
         [](WindowTruth& t, const std::u16string&) {
             t.window->libraryView->onDialogOpened = [](CLibraryDialog& d) { d.accept(); };
             t.window->libraryView->pickSaveFile = [](const SaveFileRequest& request) {
                 return request.folder + "/mine.mcr";
             };
             t.Click(t.window->Control(1736));
         }},
        {"FailedSaveToTheMouse",
         [](WindowTruth& t, const std::u16string& path) {
             t.Mouse(path).faults.failAfter = 3;
             t.Click(t.window->Control(1734));
             t.Settle();
             t.Mouse(path).faults.failAfter = -1;
         }},
    };
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = Plug(0x0603);
        Start();
        OpenMacro();
        ClickRow(2);
        // The rows change without a word to the changed state, as a drag or a stale page would.
        MacroPage().CurrentList()->MoveUp();
        Engine().SetEditChanged(false);
        c.store(*this, path);
        EXPECT_EQ(Engine().jobRunning, 0);
        EXPECT_FALSE(Engine().OpenEditorUnstored());
        EXPECT_EQ(Engine().editChanged, 1);
        EXPECT_TRUE(window->Control(CtlApply)->isEnabled());
        boxes.clear();
        boxAnswer = kBoxCancel;
        EXPECT_FALSE(window->RequestClose());
        EXPECT_FALSE(boxes.empty());
        window.reset();
        bus.Unplug(path);
        bus.DeliverPending();
        boxes.clear();
        boxAnswer = kBoxOk;
    }
}

// States that mislead: Undo is there right after an edit; during a job Apply and Undo are not;
// a job's first frame is not the changed marker.
TEST_F(WindowTruth, TheControlsShowTheStateTheyAreIn)
{
    const auto path = Plug(0x0603);
    Start();
    ASSERT_FALSE(window->Control(CtlUndo)->isEnabled());
    Choose(kButton4, kKeepshotMouse);
    EXPECT_TRUE(window->Control(CtlUndo)->isEnabled());
    EXPECT_TRUE(window->Control(CtlApply)->isEnabled());

    Click(window->Control(CtlApply));
    ASSERT_EQ(Engine().jobRunning, 1);
    EXPECT_FALSE(window->Control(CtlApply)->isEnabled());
    EXPECT_FALSE(window->Control(CtlUndo)->isEnabled());
    Settle();
    EXPECT_TRUE(window->Control(CtlUndo)->isEnabled());

    Choose(kButton6, kKeepshotMouse);
    QTemporaryDir files;
    window->backupFileHandler = [&](bool) { return files.filePath(QStringLiteral("m.vbk")); };
    window->OnBackup();
    ASSERT_EQ(Engine().jobRunning, 1);
    auto* picture = qobject_cast<CBitmapButton*>(window->Control(CtlProgressPicture));
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->isVisible());
    EXPECT_NE(picture->NormalPicture(), pic::FirstProgress) << "the job starts with the marker";
    EXPECT_FALSE(window->Control(CtlApply)->isEnabled());
    Settle();
    EXPECT_TRUE(window->Control(CtlApply)->isEnabled());
    EXPECT_TRUE(MarkerShown());
    (void)path;
}

// The KX52 setting byte the first load corrects is a change to save from the start, named in
// words.
TEST_F(WindowTruth, AByteTheFirstLoadCorrectsShowsAsAChange)
{
    Plug(0x0703);
    Start();
    ASSERT_EQ(Engine().connected, 1);
    ASSERT_TRUE(Dirty(KX52SettingByte));
    EXPECT_EQ(Engine().editChanged, 1);
    EXPECT_TRUE(window->Control(CtlApply)->isEnabled());
    EXPECT_TRUE(MarkerShown());
    EXPECT_TRUE(window->SaveSummaryText().startsWith(
        QStringLiteral("Mouse settings \u00B7 setting byte: 0x43 -> 0x61")))
        << window->SaveSummaryText().toStdString();
}

} // namespace
} // namespace vantor
