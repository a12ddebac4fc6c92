// The real window driven by seeded random user actions on simulated mice, with what it shows,
// its changed state, its summary and the mouse checked against each other after every action.
// VANTOR_WINDOW_SOAK_ACTIONS sets the number of actions (a short run by default).
#include "WindowFixture.h"

#include "app/EditHistory.h"
#include "app/NoticePanel.h"
#include "engine/SaveSummary.h"
#include "macro/Instruction.h"
#include "macro/KeyNames.h"
#include "macropages/CmdListView.h"
#include "macropages/KeyInput.h"
#include "macropages/StringPage.h"
#include "model/FunctionCodec.h"
#include "model/SensorTable.h"
#include "model/ValueRules.h"
#include "pages/LibraryView.h"
#include "pages/Pictures.h"

#include <QAbstractItemView>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>

namespace vantor {
namespace {

// Runs a weighted random sequence of user actions against the real window and a simulated mouse,
// and checks the result after each one. The test body notes which addresses a save would write,
// clears the mouse's log, runs one action, lets all jobs finish and then compares the logged
// writes with that note. The actions report back through shared members that are reset before each
// turn, and the checks recompute what the window should show from the edit image. A closed window
// is replaced by a new one on the same bus, while the mouse and the files made so far stay.
constexpr int kMacroRow = 6;
// X key codes of a few letter and digit keys (evdev + 8) and the key they are on a US keyboard.
constexpr std::array<std::pair<int, Qt::Key>, 8> kKeys = {{
    {38, Qt::Key_A},
    {56, Qt::Key_B},
    {54, Qt::Key_C},
    {40, Qt::Key_D},
    {26, Qt::Key_E},
    {10, Qt::Key_1},
    {11, Qt::Key_2},
    {65, Qt::Key_Space},
}};

// Unset, non-numeric, zero and negative settings all give the default of 200, since atoi yields 0
// for text that does not start with a number.
int SoakActions()
{
    const char* text = std::getenv("VANTOR_WINDOW_SOAK_ACTIONS");
    const int actions = text ? std::atoi(text) : 0;
    return actions > 0 ? actions : 200;
}

// What the soak counts, for the closing figures.
struct SoakFigures
{
    // One action can raise several entries: its own name, then its name with the detail and ",
    // wrote" if it wrote, then a "(closed by ...)" entry. The entries therefore add up to more
    // than the number of actions.
    std::map<std::string, int> actions;
    // Counts actions that wrote to the mouse and left it connected, apart from the backup/restore
    // and download/upload actions, whose writes still go into bytesWritten.
    int saves = 0;
    long long bytesWritten = 0;
    long long bytesChecked = 0;
    int checks = 0;
    int reopened = 0;
};

// Adds the actions and the checks to the fixture; the order they run in belongs to the test body.
// An action may leave savedAll, asked and detail set for the body to read, and the body clears all
// three before the next action.
class WindowSoak : public WindowFixture
{
protected:
    // Gives 0 to n - 1. For n of 1 or less it gives 0 without drawing from the generator, so a
    // caller that uses the result as an index must know its list is not empty. This name hides the
    // fixture's Pick for combo boxes, which is why those calls are written WindowFixture::Pick.
    int Pick(int n) { return n <= 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(random); }
    // Pick(100) gives 0 to 99, so Chance(25) holds for 0 to 24, exactly 25 of the 100 values.
    bool Chance(int percent) { return Pick(100) < percent; }
    // Null while the edit mode is 0, so callers test the pointer before using the page.
    CStringPage* OpenPage()
    {
        return Engine().editMode == 0 ? nullptr : window->stringEditors->Page(Engine().editMode);
    }
    void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    const LayoutDescriptor& CurrentLayout() { return *Layout(Engine().layoutIndex); }
    std::vector<int> PresentButtons()
    {
        std::vector<int> out;
        for (int b = 0; b < kButtonsPerProfile; ++b)
            if (CurrentLayout().present[static_cast<size_t>(b)])
                out.push_back(b);
        return out;
    }
    // Works out the catalogue row from the function code and the low byte of the first parameter
    // in the edit image, not from the selector. CheckShown relies on this: it compares the
    // selector with a value that was found without it.
    int StoredRow(int b)
    {
        return DecodeFunction(Family(), Value(Code(b)), Value(Param(b, 0)) & 0xFF);
    }
    // Takes a log entry as a write when its direction is 's' and its second report byte is 0xDE.
    // The address is put together from byte 2 (low) and byte 4 (high): 0x34 and 0x01 give 0x134.
    // Repeated addresses stay in the list, in log order.
    std::vector<int> MouseWrites()
    {
        std::vector<int> out;
        for (const SimExchange& e : mouse->log)
            if (e.direction == 's' && e.report[1] == 0xDE)
                out.push_back(e.report[2] | e.report[4] << 8);
        return out;
    }

    // ---- the user's actions ----

    void ChooseFunction()
    {
        const std::vector<int> buttons = PresentButtons();
        const int b = buttons[static_cast<size_t>(Pick(static_cast<int>(buttons.size())))];
        QComboBox* selector = Row(b).function;
        // A press on the window first, as the click that opens the list would be.
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(5, 300));
        // Picks by list position, so the result is always a function the selector offers, possibly
        // the one already set. The fixture's Pick also emits activated, because setCurrentIndex
        // alone does not emit it.
        WindowFixture::Pick(selector, Pick(selector->count()));
    }
    void EditParameter()
    {
        // Collects one closure for each visible control over all present buttons and then runs a
        // single one, so a button with more visible controls is chosen more often. With none
        // visible the action does nothing. Numbers go up to 299, more than the single byte
        // CheckShown compares them with can hold, so entries that are too large are tried as well.
        std::vector<std::function<void()>> offered;
        for (int b : PresentButtons()) {
            RowControls& row = Row(b);
            if (row.shots->isVisible())
                offered.push_back([this, &row] { Type(row.shots, QString::number(Pick(300))); });
            if (row.speed->isVisible())
                offered.push_back([this, &row] { Type(row.speed, QString::number(Pick(300))); });
            if (row.hidCode->isVisible())
                offered.push_back(
                    [this, &row] { Type(row.hidCode, QString::number(Pick(0x400))); });
            if (row.consumer->isVisible())
                offered.push_back([this, &row] {
                    WindowFixture::Pick(row.consumer, Pick(row.consumer->count()));
                });
            if (row.mouseButton->isVisible())
                offered.push_back([this, &row] {
                    WindowFixture::Pick(row.mouseButton, Pick(row.mouseButton->count()));
                });
            if (row.speedButtons[0]->isVisible())
                offered.push_back(
                    [this, &row] { Click(row.speedButtons[static_cast<size_t>(Pick(3))]); });
            if (row.key->isVisible())
                offered.push_back([this, &row] {
                    // The same table entry supplies both the Qt key and the X key code, so the two
                    // halves of the event agree. The click comes first to put the control into the
                    // state in which a user would press the key.
                    const auto& [xkb, key] = kKeys[static_cast<size_t>(Pick(kKeys.size()))];
                    Click(row.key);
                    Tap(row.key, key, xkb);
                });
            if (row.keyCapture->isVisible())
                offered.push_back([this, &row] {
                    if (Chance(20)) {
                        Click(row.clearKeys);
                        return;
                    }
                    const auto& [xkb, key] = kKeys[static_cast<size_t>(Pick(kKeys.size()))];
                    Click(row.keyCapture);
                    Tap(row.keyCapture, key, xkb);
                });
        }
        if (!offered.empty())
            offered[static_cast<size_t>(Pick(static_cast<int>(offered.size())))]();
    }
    void Sensitivity()
    {
        CSensitivityPage& page = *window->sensitivityPage;
        switch (Pick(5)) {
        case 0:
            WindowFixture::Pick(page.levelSelector, Pick(4));
            break;
        case 1:
            Click(page.levelButtons[static_cast<size_t>(Pick(page.levelCount))]);
            break;
        // Drags the thumb: the press lands on the pixel of the current position, and the release
        // on a random x at the same height. Starting on the thumb makes this a drag and not a
        // click somewhere on the track.
        case 2: {
            CBitmapSlider* slider = page.sliders[static_cast<size_t>(Pick(page.levelCount))];
            const QPoint thumb(slider->XOfPos(slider->Pos()), slider->height() / 2);
            const QPoint end(Pick(slider->width()), thumb.y());
            QTest::mousePress(slider, Qt::LeftButton, {}, thumb);
            QTest::mouseMove(slider, end);
            QTest::mouseRelease(slider, Qt::LeftButton, {}, end);
            break;
        }
        case 3:
            if (page.rateSelector->isEnabled())
                WindowFixture::Pick(page.rateSelector, Pick(page.rateSelector->count()));
            break;
        default:
            if (page.rateSwitch->isEnabled())
                Click(page.rateSwitch);
            break;
        }
    }
    // The EDIT button of a button that runs its macro or a script; without one, a button is
    // given its macro first.
    void OpenEditor()
    {
        std::vector<int> editable;
        for (int b : PresentButtons()) {
            const int row = StoredRow(b);
            // The macro row counts only on buttons 2 to 7, while rows 7 to 14 count on any present
            // button.
            if ((b >= 2 && b <= 7 && row == kMacroRow) || (row > kMacroRow && row <= 14))
                editable.push_back(b);
        }
        if (editable.empty()) {
            // Gives button 2, 3, 4 or 5. The test for the button and the offered row comes before
            // Choose because Choose fails the test when the row is not offered. The editor is not
            // opened in this turn; a later "open editor" action finds the button editable.
            const int b = 2 + Pick(4);
            if (!CurrentLayout().present[static_cast<size_t>(b)] ||
                PositionOf(Family(), Engine().layoutIndex, b, kMacroRow) < 0)
                return;
            Choose(b, kMacroRow);
            return;
        }
        // Recorded rows do not depend on the clock.
        Engine().strings.macroToggles.timingOn = 0;
        Engine().strings.scriptToggles.timingOn = 0;
        Click(Row(editable[static_cast<size_t>(Pick(static_cast<int>(editable.size())))]).edit);
    }
    // Rolls 6 and 7 both fall to the default, so one action in four leaves the editor and the soak
    // does not stay in it for long. The row actions are skipped when there is no list or too few
    // rows, and moving needs at least two.
    void EditorAction(CStringPage& page)
    {
        CLVCmdList* list = page.CurrentList();
        const int rows = list ? list->RowCount() : 0;
        // Clicks the centre of the row on the viewport, since that is the widget of an item view
        // that receives mouse events. The row must exist in the view's model; CheckShown keeps the
        // model's row count equal to the list's.
        const auto clickRow = [&](int row) {
            QAbstractItemView* view = page.list;
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              view->visualRect(view->model()->index(row, 0)).center());
        };
        switch (Pick(8)) {
        case 0:
            if (rows > 1) {
                clickRow(Pick(rows));
                Click(Chance(50) ? page.moveUp : page.moveDown);
            }
            break;
        case 1:
            if (rows > 0) {
                clickRow(Pick(rows));
                Click(page.remove);
            }
            break;
        case 2: {
            Click(page.startRecord);
            // Recording may not have started after the click; then no keys are tapped and stop is
            // not clicked. Otherwise one to three keys are recorded and the recording is ended
            // within the same action.
            if (!page.Recording())
                break;
            for (int i = Pick(3) + 1; i > 0; --i) {
                const auto& [xkb, key] = kKeys[static_cast<size_t>(Pick(kKeys.size()))];
                Tap(page.surface, key, xkb);
            }
            Click(page.stopRecord);
            break;
        }
        case 3:
            Click(page.runModes[static_cast<size_t>(Pick(3))]);
            break;
        case 4:
            if (page.delaySelector->isEnabled())
                WindowFixture::Pick(page.delaySelector, Pick(page.delaySelector->count()));
            break;
        case 5:
            if (Chance(30))
                Click(page.clear);
            break;
        default:
            Click(window->sidePanel->back);
            break;
        }
    }
    // Undo gets 70 of 100 cases (60 by Ctrl+Z, 10 by the button) and redo 30 (20 by Ctrl+Y, 10 by
    // the button). It runs on either page and in any edit mode.
    void UndoOrRedo()
    {
        if (Chance(60))
            QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
        else if (Chance(50))
            QTest::keyClick(window.get(), Qt::Key_Y, Qt::ControlModifier);
        else
            Click(window->Control(Chance(50) ? CtlUndo : CtlRedo));
    }
    void SwitchPageOrProfile()
    {
        if (Chance(50)) {
            Click(window->Control(Engine().currentPage == 0 ? CtlPageTab1 : CtlPageTab0));
            return;
        }
        // Profiles are switched only on the button page with no editor open. The profile is 1 to 3
        // while the button array starts at 0, hence p - 1 below.
        if (Engine().currentPage != 0 || Engine().editMode != 0)
            return;
        const int p = 1 + Pick(3);
        if (window->sidePanel->Offered(p))
            Click(window->sidePanel->profileButtons[static_cast<size_t>(p - 1)]);
    }
    // The library buttons for the current profile or the open macro: `toLibrary` (1736 save,
    // 1737 download) while the soak's file is not there yet or by chance, else `fromLibrary`
    // (1735 load, 1738 upload).
    void LibraryButtons(int toLibrary, const char* toName, int fromLibrary, const char* fromName)
    {
        if (Engine().currentPage != 0 || Engine().editMode == 2)
            return;
        const QString name =
            Engine().editMode == 1 ? QStringLiteral("soak.mcr") : QStringLiteral("soak.pof");
        // The handlers are set on each call because a window that was closed and started again has
        // a new library view without them. The name is captured by value, as the handler outlives
        // this call.
        window->libraryView->onDialogOpened = [](CLibraryDialog& dialog) { dialog.accept(); };
        window->libraryView->pickSaveFile = [name](const SaveFileRequest& request) {
            return request.folder + "/" + name;
        };
        // The file is selected only when the first roll failed, since || stops early. A successful
        // SelectLibraryFile leaves the file as the current item, which the click on the
        // `fromLibrary` button then follows.
        if (Chance(50) || !SelectLibraryFile()) {
            detail = toName;
            Click(window->Control(toLibrary));
            return;
        }
        detail = fromName;
        Click(window->Control(fromLibrary));
    }
    // Selects the soak's own library file of the edit mode; false when there is none yet.
    bool SelectLibraryFile()
    {
        if (Engine().editMode == 1) {
            QListWidget* list = window->sidePanel->macroFiles;
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->text().contains(QStringLiteral("soak"))) {
                    list->setCurrentRow(i);
                    return true;
                }
            return false;
        }
        QTreeWidgetItem* item = window->libraryView->ProfileItem(kFavoriteClass, "soak");
        if (!item)
            return false;
        window->sidePanel->tree->setCurrentItem(item);
        return true;
    }
    void Transfer()
    {
        if (Engine().currentPage != 0)
            return;
        const int button = Chance(50) ? 1733 : 1734;
        // Written before the click, so it names the edit mode the button was pressed in even if
        // the click changes the mode.
        detail = "transfer button " + std::to_string(button) + " in mode " +
                 std::to_string(Engine().editMode);
        Click(window->Control(button));
    }
    void BackupOrRestore()
    {
        // Backup and restore share one path, whichever way the handler is asked. The folder
        // belongs to the test and not to the window, so a backup made before a restart can be
        // restored after it, and the first action is always a backup.
        const QString file = files.filePath(QStringLiteral("soak.vbk"));
        window->backupFileHandler = [file](bool) { return file; };
        if (Chance(50) || !QFile::exists(file))
            window->OnBackup();
        else
            window->OnRestore();
    }
    // The frame menu's text files: the window exported as text, then mostly applied back, as it
    // is or with its first DPI level changed, which the summary asks about and a save of all
    // changes writes.
    void TextFiles()
    {
        const QString file = files.filePath(QStringLiteral("soak.toml"));
        window->textFileHandler = [file](bool) { return file; };
        window->OnExportText();
        Settle();
        if (Chance(25)) {
            detail = "export";
            return;
        }
        QFile in(file);
        // A failed ASSERT leaves only this function; the test body sees it through HasFatalFailure
        // and stops there.
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << "the export wrote no file";
        QString text = QString::fromUtf8(in.readAll());
        in.close();
        // The first level takes another level's DPI, a step of this mouse's sensor.
        static const QRegularExpression levels(QStringLiteral("dpi = \\[(\\d+)((, \\d+)*)\\]"));
        // For "dpi = [400, 800, 1600]" the first group is 400 and the second ", 800, 1600". The
        // loop keeps the last value that differs from the first, so other becomes 1600 and the
        // line turns into "dpi = [1600, 800, 1600]". With one level, or all levels equal, other
        // stays empty and the text is applied unchanged.
        const QRegularExpressionMatch level = levels.match(text);
        QString other;
        if (level.hasMatch())
            for (const QString& dpi :
                 level.captured(2).split(QStringLiteral(", "), Qt::SkipEmptyParts))
                if (dpi != level.captured(1))
                    other = dpi;
        detail = "apply as exported";
        if (!other.isEmpty() && Chance(70)) {
            text.replace(level.capturedStart(1), level.capturedLength(1), other);
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(text.toUtf8());
            out.close();
            // The user's edit: the level's code, and on KX52 its second code.
            asked = {DpiLevelAddress(0)};
            if (Family() == kFamilyKX52)
                asked.push_back(DpiLevelAuxAddress(0));
            detail = "apply with a DPI level changed";
        }
        // The answer has to be set before OnApplyText, which may ask. Only an OK counts as a save
        // of all changes; after Cancel the addresses in asked are still allowed but not required
        // to be written.
        boxAnswer = Chance(85) ? kBoxOk : kBoxCancel;
        savedAll = boxAnswer == kBoxOk;
        window->OnApplyText();
    }
    void OkApplyCancel()
    {
        // Out of 20 rolls, 18 are Apply, one is OK and one is Cancel, because OK and a confirmed
        // Cancel close the window and make the soak start a new one. savedAll is set even if
        // nothing was changed; the test body looks at it only after something was written.
        const int roll = Pick(20);
        if (roll < 18) {
            Click(window->Control(CtlApply));
            savedAll = true;
        } else if (roll < 19) {
            Click(window->Control(CtlOk));
            savedAll = true;
        } else {
            boxAnswer = Chance(25) ? kBoxOk : kBoxCancel;
            detail = "cancel";
            Click(window->Control(CtlCancel));
        }
    }
    void UnplugAndReplug()
    {
        // The same mouse object goes back to the same path, so its memory survives the replug and
        // later checks read the right mouse. The window is allowed to settle after the unplugging,
        // so it handles the removal before the mouse returns.
        if (!bus.Paths().empty()) {
            bus.Unplug(path);
            Settle();
        }
        bus.Plug(mouse, path);
    }

    // ---- the checks ----

    // Every visible control shows what the edit image and the open editor hold.
    void CheckShown()
    {
        CMainFrameEngine& e = Engine();
        if (e.currentPage == 0 && e.editMode == 0) {
            for (int b : PresentButtons()) {
                RowControls& row = Row(b);
                const int stored = StoredRow(b);
                ASSERT_TRUE(row.function->isVisible()) << "button " << b;
                ASSERT_EQ(row.function->currentIndex(),
                          PositionOf(Family(), e.layoutIndex, b, stored))
                    << "button " << b;
                if (row.shots->isVisible()) {
                    ASSERT_EQ(row.shots->text(), QString::number(Value(Param(b, 1)) & 0xFF))
                        << "button " << b;
                }
                if (row.speed->isVisible()) {
                    ASSERT_EQ(row.speed->text(), QString::number(Value(Param(b, 0)) & 0xFF))
                        << "button " << b;
                }
                if (row.key->isVisible() && !row.key->text().isEmpty()) {
                    ASSERT_EQ(CharToUsage(row.key->text().at(0).unicode()).usage & 0xFF,
                              Value(Param(b, 0)) & 0xFF)
                        << "button " << b;
                }
                if (row.mouseButton->isVisible()) {
                    // A stored button whose position lies beyond the end of the list must show no
                    // selection: position 6 in a list of 5 entries expects index -1.
                    const int position =
                        ButtonPositionOf(Value(Param(b, 0)) & 0xFF, CurrentLayout().eightButtons);
                    ASSERT_EQ(row.mouseButton->currentIndex(),
                              position < row.mouseButton->count() ? position : -1)
                        << "button " << b;
                }
                // The checks above are skipped for hidden fields, so visibility itself is checked
                // here in both directions: the shots field belongs to rows 4 and 5, the key field
                // to row 5 alone.
                ASSERT_EQ(row.shots->isVisible(), stored == 4 || stored == 5) << "button " << b;
                ASSERT_EQ(row.key->isVisible(), stored == 5) << "button " << b;
            }
        } else if (e.currentPage == 1) {
            CSensitivityPage& page = *window->sensitivityPage;
            const int control = Value(DpiControl);
            // The selector starts at 0 and the count at 1. With three levels the index is 2,
            // sliders 0 to 2 are visible and slider 3 is hidden.
            ASSERT_EQ(page.levelSelector->currentIndex(), LevelCountOf(control) - 1);
            const SensorRow* sensor = SensorRowOf(Family(), SensorTypeOf(e.editImage));
            for (int i = 0; i < 4; ++i) {
                ASSERT_EQ(page.sliders[static_cast<size_t>(i)]->isVisible(),
                          i < LevelCountOf(control));
                // The sensor row is used only once IsSupported has accepted it. The expected text
                // goes from the stored code to a step and from the step to a DPI value.
                if (IsSupported(sensor) && i < LevelCountOf(control)) {
                    ASSERT_EQ(page.values[static_cast<size_t>(i)]->text(),
                              QString::number(DpiAt(
                                  *sensor, StepOfCode(*sensor, Value(DpiLevelAddress(i)) & 0xFF))));
                }
            }
        } else if (CStringPage* page = OpenPage()) {
            const CLVCmdList* list = page->CurrentList();
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(page->list->model()->rowCount(), list->RowCount());
        }
    }
    // The marker and Apply are on exactly when a save would write something, and the summary's
    // places are exactly those of the addresses it writes.
    void CheckChangedState()
    {
        CMainFrameEngine& e = Engine();
        const std::vector<int> addresses = e.SaveAddresses();
        ASSERT_EQ(e.editChanged != 0, !addresses.empty()) << detail;
        ASSERT_EQ(window->Control(CtlApply)->isEnabled(), !addresses.empty());
        // The marker counts as on only when it is visible and also carries the FirstProgress
        // picture; visible with another picture is not a changed mark.
        auto* marker = qobject_cast<CBitmapButton*>(window->Control(CtlProgressPicture));
        ASSERT_EQ(marker->isVisible() && marker->NormalPicture() == pic::FirstProgress,
                  !addresses.empty());
        std::set<std::u16string> places;
        for (const std::u16string& place : PlacesOf(e.SaveImage(), e.layoutIndex, addresses))
            places.insert(place);
        // Several addresses can share one place, so both sides are compared as sets. A line that
        // matches no known place goes in whole, which makes the sets differ and the check fail.
        std::set<std::u16string> said;
        for (const std::u16string& line : e.SaveSummaryLines()) {
            // Each line begins with its place; the DPI control byte has two lines of its own.
            std::u16string place = line;
            for (const std::u16string& known : places)
                if (line.starts_with(known + u": "))
                    place = known;
            if (line.starts_with(u"Sensitivity \u00B7 Active DPI level: ") ||
                line.starts_with(u"Sensitivity \u00B7 DPI control: "))
                place = u"Sensitivity \u00B7 DPI levels";
            said.insert(place);
        }
        ASSERT_EQ(said, places);
        ASSERT_EQ(window->SaveSummaryText().isEmpty(), addresses.empty());
    }
    // After a save every byte the window shows is the mouse's.
    void CheckMouseHoldsTheWindow()
    {
        const CIcKX41Vx& image = Engine().editImage;
        for (int a = 0; a < image.imageSize; ++a) {
            const ImageCell& cell = image.cells[static_cast<size_t>(a)];
            // Cells that were not loaded have no value to compare, and dirty ones may rightly
            // differ from the mouse until they are saved.
            if (!cell.loaded || cell.dirty)
                continue;
            ++figures.bytesChecked;
            ASSERT_EQ(mouse->ByteAt(a), cell.value & 0xFF) << "address " << a;
        }
    }
    // Must run after Settle, since no job may be left running. Without a connected mouse that is
    // all it checks. The stop after CheckShown is needed because a failed ASSERT in there returns
    // only from that function.
    void Check()
    {
        ++figures.checks;
        ASSERT_EQ(Engine().jobRunning, 0);
        if (Engine().connected != 1)
            return;
        CheckShown();
        if (HasFatalFailure())
            return;
        CheckChangedState();
    }

    std::mt19937 random{20270102};
    bool savedAll = false;  // the action was OK or Apply
    std::vector<int> asked; // bytes the action itself asked to write, beside what was owed
    std::string detail;     // what the last action did, for a failure message
    QTemporaryDir files;
    // Shared with the bus, so the mouse stays alive while it is unplugged and can be plugged in
    // again.
    std::shared_ptr<CSimulatedMouse> mouse;
    std::u16string path;
    SoakFigures figures;
};

// A model code and a product id (0: the model's usual one).
struct SoakMouse
{
    int model;
    uint16_t product;
    bool timedReads = false; // the window's timed read ticks
};

// GoogleTest finds this by argument-dependent lookup and prints the parameter with it, as in
// "0603:0000 timed", instead of as raw bytes.
void PrintTo(const SoakMouse& m, std::ostream* os)
{
    char text[40];
    std::snprintf(text, sizeof text, "%04X:%04X%s", m.model, m.product,
                  m.timedReads ? " timed" : "");
    *os << text;
}

class WindowSoakModels : public WindowSoak, public ::testing::WithParamInterface<SoakMouse>
{
};

TEST_P(WindowSoakModels, RandomActionsKeepTheWindowTruthful)
{
    // A fixed seed for each parameter set makes a failing run repeatable. Model 0x0603 adds 1539
    // and timed reads one more, so the timed run follows a sequence of its own.
    random.seed(static_cast<unsigned>(20270102 + GetParam().model + GetParam().product +
                                      GetParam().timedReads));
    // Start reads timedReads and runs the first load, so the flag has to be set and the mouse
    // plugged in before it is called.
    timedReads = GetParam().timedReads;
    path = Plug(GetParam().model, GetParam().product);
    mouse = bus.SharedMouseAt(path);
    Start();
    ASSERT_EQ(Engine().connected, 1);
    struct Action
    {
        const char* name;
        int weight;
        std::function<void()> run;
    };
    // The weights add up to 90. An action that does not fit the current page or mode does nothing,
    // but still uses its turn and is followed by the checks. The names are compared as strings
    // below to decide who may write, so a renamed action needs the same change there.
    const std::vector<Action> actions = {
        {"function", 12,
         [this] {
             if (Engine().currentPage == 0 && Engine().editMode == 0)
                 ChooseFunction();
         }},
        {"parameter", 12,
         [this] {
             if (Engine().currentPage == 0 && Engine().editMode == 0)
                 EditParameter();
         }},
        {"sensitivity", 8,
         [this] {
             if (Engine().currentPage == 1)
                 Sensitivity();
         }},
        {"open editor", 5,
         [this] {
             if (Engine().currentPage == 0 && Engine().editMode == 0)
                 OpenEditor();
         }},
        {"editor", 14,
         [this] {
             if (CStringPage* page = OpenPage(); page && Engine().currentPage == 0)
                 EditorAction(*page);
         }},
        {"undo/redo", 10, [this] { UndoOrRedo(); }},
        {"page/profile", 8, [this] { SwitchPageOrProfile(); }},
        {"library", 3,
         [this] { LibraryButtons(1736, "save to the library", 1735, "load from the library"); }},
        {"transfer", 3, [this] { Transfer(); }},
        // Downloads and uploads go through the transfer image.
        {"download/upload", 2, [this] { LibraryButtons(1737, "download", 1738, "upload"); }},
        {"backup/restore", 2, [this] { BackupOrRestore(); }},
        {"ok/apply/cancel", 8, [this] { OkApplyCancel(); }},
        {"text files", 2, [this] { TextFiles(); }},
        {"unplug/replug", 1, [this] { UnplugAndReplug(); }},
    };
    int total = 0;
    for (const Action& a : actions)
        total += a.weight;
    const int count = SoakActions();
    for (int n = 0; n < count; ++n) {
        // Takes each weight off the roll until it fits. A roll of 30 passes function (18 left) and
        // parameter (6 left) and lands on sensitivity, whose weight is 8. As the roll is below the
        // total, the index stays inside the list.
        int roll = Pick(total);
        size_t chosen = 0;
        while (roll >= actions[chosen].weight)
            roll -= actions[chosen++].weight;
        const Action& action = actions[chosen];
        SCOPED_TRACE(std::to_string(n) + ": " + action.name);
        const bool connected = Engine().connected == 1;
        // Must be read before the action, because a save clears what was owed. Without a
        // connection it is empty, so a write by an action that is not a restore or upload is then
        // accepted only at an address in asked.
        const std::vector<int> owed = connected ? Engine().SaveAddresses() : std::vector<int>{};
        const bool saving = std::string(action.name) == "ok/apply/cancel" ||
                            std::string(action.name) == "transfer" ||
                            std::string(action.name) == "text files";
        // A restore and an upload write what the user chose to the mouse, not the edit image.
        const bool restoring = std::string(action.name) == "backup/restore" ||
                               std::string(action.name) == "download/upload";
        mouse->log.clear();
        savedAll = false;
        asked.clear();
        detail.clear();
        action.run();
        Settle();
        ++figures.actions[action.name];
        // No write the user did not ask for: only a save writes, and only what it owed.
        const std::vector<int> writes = MouseWrites();
        if (!detail.empty())
            ++figures.actions[std::string(action.name) + ": " + detail +
                              (writes.empty() ? "" : ", wrote")];
        figures.bytesWritten += static_cast<long long>(writes.size());
        if (!restoring) {
            if (!saving) {
                ASSERT_TRUE(writes.empty()) << "an unasked write";
            }
            // Every write has to be in this set, but not every member has to be written, as a
            // transfer or a cancelled box may leave changes owed.
            std::set<int> owedSet(owed.begin(), owed.end());
            owedSet.insert(asked.begin(), asked.end());
            for (int a : writes)
                ASSERT_TRUE(owedSet.count(a)) << "an unasked write at " << a;
        }
        if (!writes.empty() && !restoring && Engine().connected == 1) {
            ++figures.saves;
            CheckMouseHoldsTheWindow();
            ASSERT_FALSE(HasFatalFailure());
            // No edit is lost: a save of all changes leaves nothing owed.
            if (savedAll && !window->closed) {
                ASSERT_TRUE(Engine().SaveAddresses().empty()) << "an edit was not written";
            }
        }
        if (window->closed) {
            // The window closed (OK, or Cancel answered with OK): the user starts it again.
            ++figures.reopened;
            ++figures.actions["(closed by " + (detail.empty() ? std::string(action.name) : detail) +
                              ")"];
            // The old window must be gone before Start. Start constructs the new one before
            // assigning it, so both would otherwise exist at once with the same lock directory.
            window.reset();
            boxAnswer = kBoxOk;
            Start();
        }
        boxAnswer = kBoxOk;
        if (window->notice->isVisible())
            Click(window->notice->closeButton);
        {
            // The inner block limits this trace to the checks, so their failures name both the
            // action and what it did.
            SCOPED_TRACE("the action's detail: " + detail);
            Check();
        }
        // Also catches failures inside the action itself, whose ASSERTs returned only from their
        // own function.
        ASSERT_FALSE(HasFatalFailure());
    }
    std::printf("window soak, model %04x product %04x%s: %d actions, %d checks, %d saves, %lld "
                "bytes written, %lld bytes checked, %d reopened\n",
                GetParam().model, GetParam().product, timedReads ? ", timed reads" : "", count,
                figures.checks, figures.saves, figures.bytesWritten, figures.bytesChecked,
                figures.reopened);
    for (const auto& [name, n] : figures.actions)
        std::printf("  %s: %d\n", name.c_str(), n);
}

// The two families the device search takes, the third layout (product 0x0801) on KX41, and
// KX41 with the window's timed read ticks.
INSTANTIATE_TEST_SUITE_P(EveryFamily, WindowSoakModels,
                         ::testing::Values(SoakMouse{0x0603, 0}, SoakMouse{0x0703, 0},
                                           SoakMouse{0x0603, 0x0801}, SoakMouse{0x0603, 0, true}),
                         [](const auto& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names and needs each to be unique, hence
                             // "model0603_product0000_timed" and not the form PrintTo writes.
                             char name[40];
                             std::snprintf(name, sizeof name, "model%04X_product%04X%s",
                                           info.param.model, info.param.product,
                                           info.param.timedReads ? "_timed" : "");
                             return std::string(name);
                         });

} // namespace
} // namespace vantor
