/*
 * Drives the macro and script editor pages through clicks, synthetic events and direct handler
 * calls, then checks the command list, the bytes in the engine's edit image and the state of the
 * widgets. A page is opened by selecting a string in the engine first and showing its editor
 * afterwards. Recorded input goes to the page's surface, and delays are measured on a clock the
 * test moves, so tick counts are exact. A key's release opcode is its press opcode plus 0x80, as
 * 0x04 and 0x84 for A. Macro 2 starts erased, so the tests that edit it clear it first, while
 * macro 3 starts with rows.
 */
#include "UiFixture.h"

#include "macropages/CmdListView.h"
#include "macropages/KeyInput.h"
#include "macropages/StringPage.h"
#include "model/AddressMap.h"
#include "pages/ControlKit.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QWheelEvent>

namespace vantor::test {
namespace {

// The macro and script pages over a loaded KX41 mouse, with a clock the test moves.
struct PageFixture : UiFixture, ::testing::Test
{
    PageFixture()
    {
        // The mouse is loaded before the editors are built, so they start over a filled engine.
        ConnectAndLoad(nullptr);
        editors = std::make_unique<CStringEditors>(&window, engine, view, &clock);
        window.resize(900, 600);
    }
    // Opens the macro of button `button` (2..7) of profile 1 as button 1744's way in does.
    CStringPage& OpenMacro(int button)
    {
        TransferState& t = engine.transfer;
        t.selectedMacro = button;
        // Macros are indexed from button 2 and profiles count from 1, so button 3 of profile 1 is
        // read from macroLoaded[0][1].
        const int k = button - 2;
        engine.strings.OpenMacro(
            t.currentProfile, k,
            t.macroLoaded[static_cast<size_t>(t.currentProfile - 1)][static_cast<size_t>(k)]);
        // Edit mode and editor number go together: 1 for macros here, 2 for scripts in OpenScript.
        // The string is opened in the engine before the page is shown.
        engine.editMode = 1;
        editors->ShowEditor(1, true);
        return *editors->macroPage;
    }
    CStringPage& OpenScript(int script)
    {
        // Scripts are indexed from 0, so the number needs no shift, unlike a macro's button.
        engine.transfer.selectedScript = script;
        engine.strings.OpenScript(script,
                                  engine.transfer.scriptLoaded[static_cast<size_t>(script)]);
        engine.editMode = 2;
        editors->ShowEditor(2, true);
        return *editors->scriptPage;
    }
    // Presses and releases a physical key on the surface, `holdMs` apart.
    void Tap(CStringPage& page, Qt::Key key, int xkbCode, int holdMs)
    {
        // The clock moves between the two events, so holdMs becomes the delay after the press.
        // With 0 both events carry the same time.
        PressKey(page.surface, key, xkbCode);
        clock.now += holdMs;
        ReleaseKey(page.surface, key, xkbCode);
    }

    // Declared before the editors, which are given its address: members are destroyed in reverse
    // order, so the clock outlives them.
    CFakeClock clock;
    std::unique_ptr<CStringEditors> editors;
};

TEST_F(PageFixture, ARecordingWithTimingIntoAMacro)
{
    CStringPage& page = OpenMacro(2); // an erased macro: CLEAR makes it editable
    page.OnClear();
    ASSERT_TRUE(page.EditingEnabled());
    QTest::mouseClick(page.startRecord, Qt::LeftButton);
    ASSERT_TRUE(page.Recording());
    clock.now += 5000; // the wait before the first event is not recorded
    Tap(page, Qt::Key_A, xkb::A, 100);
    clock.now += 24;
    // Qt reports the same key for both Shifts. Only the native code tells left (0x71) from right
    // (0x75).
    Tap(page, Qt::Key_Shift, xkb::LeftShift, 0);
    Tap(page, Qt::Key_Shift, xkb::RightShift, 0);
    QTest::mouseClick(page.stopRecord, Qt::LeftButton);
    EXPECT_FALSE(page.Recording());

    const CLVCmdList& list = *page.CurrentList();
    EXPECT_EQ(Opcodes(list), (std::vector<int>{0x04, 0x84, 0x71, 0xF1, 0x75, 0xF5}));
    // The division drops the remainder: 100 / 12 is 8, plus 1 makes 9 ticks. The delay belongs to
    // the row before the wait, here A's press.
    EXPECT_EQ(list.Row(0).ticks, 9) << "1 + 100 / 12";
    EXPECT_EQ(list.Row(1).ticks, 3) << "1 + 24 / 12";
    // At the default delay step a tick lasts 12 ms, so 9 ticks read 108 ms although the key was
    // held for 100.
    EXPECT_EQ(page.list->model()->index(0, 1).data().toString(), QStringLiteral("108ms"));
    EXPECT_EQ(page.sizeLabel->text(), page.SizeText());
    EXPECT_EQ(page.SizeText(), QStringLiteral("%1/124").arg(list.UsedBytes()));
    EXPECT_EQ(page.sizeBar->value(), list.UsedBytes());
}

// Alt+Tab: the left Alt goes down on the surface and comes up in another window. What the
// recording takes afterwards is what each key says of itself, not what was left held.
TEST_F(PageFixture, ModifiersReleasedElsewhereAreNotHeldAnyMore)
{
    struct Case
    {
        const char* what;
        QEvent::Type lost; // how the keyboard went away; None: it did not
        // The opcodes without the second A press, which the loop adds for the cases that lose the
        // keyboard. The left Alt's release, 0xF2, is in none of them because the surface never
        // receives it.
        std::vector<int> opcodes;
    };
    const Case cases[] = {
        {"focus moved to another window", QEvent::FocusOut, {0x72, 0x04, 0x84, 0x76, 0xF6}},
        {"application deactivated", QEvent::WindowDeactivate, {0x72, 0x04, 0x84, 0x76, 0xF6}},
        // Still on the surface, the right Alt names its own side.
        {"no loss: the right key says right", QEvent::None, {0x72, 0x04, 0x84, 0x76, 0xF6}},
    };
    CStringPage& page = OpenMacro(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page.OnClear();
        // This is a toggle, so each pass must call it twice, here and after the checks. Otherwise
        // the second case would record with delays.
        page.OnToggleTiming(); // no delays
        page.OnStartRecord();
        PressKey(page.surface, Qt::Key_Alt, xkb::LeftAlt);
        PressKey(page.surface, Qt::Key_A, xkb::A);
        if (c.lost == QEvent::FocusOut) {
            QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            // Sent straight to the surface, so the loss of the keyboard does not depend on a
            // window manager or on real focus.
            QApplication::sendEvent(page.surface, &out);
        } else if (c.lost == QEvent::WindowDeactivate) {
            QEvent deactivate(QEvent::WindowDeactivate);
            QApplication::sendEvent(page.surface, &deactivate);
        }
        // Back on the surface: A again (its release went elsewhere), then the right Alt.
        if (c.lost != QEvent::None)
            PressKey(page.surface, Qt::Key_A, xkb::A);
        // In the case without a loss this is the release of the first A. In the others it pairs
        // with the second press.
        ReleaseKey(page.surface, Qt::Key_A, xkb::A);
        PressKey(page.surface, Qt::Key_AltGr, xkb::RightAlt);
        ReleaseKey(page.surface, Qt::Key_AltGr, xkb::RightAlt);
        page.OnStopRecord();
        std::vector<int> expected = c.opcodes;
        // Index 2 is just after the left Alt and the first A, so a loss gives 0x72, 0x04, 0x04,
        // 0x84, 0x76, 0xF6. If A still counted as held, its second press would be taken for a
        // repeat and be missing.
        if (c.lost != QEvent::None) // the second A press counts: nothing was held
            expected.insert(expected.begin() + 2, 0x04);
        EXPECT_EQ(Opcodes(*page.CurrentList()), expected);
        page.OnToggleTiming();
        // The left Alt was pressed and never released on the surface, so without this the next
        // case could start with it still held.
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(page.surface, &deactivate); // nothing stays held for the next
    }
}

TEST_F(PageFixture, ARecordingIntoAScriptTakesButtonsAndWheelSteps)
{
    CStringPage& page = OpenScript(0);
    page.OnClear();
    page.OnToggleTiming(); // no delays
    page.OnStartRecord();
    QTest::mousePress(page.surface, Qt::LeftButton);
    QTest::mouseRelease(page.surface, Qt::LeftButton);
    // The press and the release are of different buttons on purpose: each event is recorded by its
    // own button, 0x7B for Back down and 0xFC for Forward up, with no pairing between them.
    QTest::mousePress(page.surface, Qt::BackButton);
    QTest::mouseRelease(page.surface, Qt::ForwardButton);
    // A negative vertical angle turns the wheel towards the user and records 0x7E. The opposite
    // turn records 0xFE, so for the wheel the high bit gives the direction, not a release.
    QWheelEvent towards(QPointF(5, 5), page.surface->mapToGlobal(QPointF(5, 5)), QPoint(),
                        QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(page.surface, &towards);
    QWheelEvent away(QPointF(5, 5), page.surface->mapToGlobal(QPointF(5, 5)), QPoint(),
                     QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(page.surface, &away);
    // QTest's key events carry no native scan code, so this key has to be recognised from its Qt
    // key alone.
    QTest::keyPress(page.surface, Qt::Key_Print);
    QTest::keyRelease(page.surface, Qt::Key_Print);
    page.OnStopRecord();
    EXPECT_EQ(Opcodes(*page.CurrentList()),
              (std::vector<int>{0x78, 0xF8, 0x7B, 0xFC, 0x7E, 0xFE, 0x46, 0xC6}));
    page.OnToggleTiming();
}

// The wheel records the way it physically turned: natural scrolling and the horizontal event a
// modifier makes of it change nothing.
TEST_F(PageFixture, WheelStepsFollowThePhysicalWheel)
{
    struct Case
    {
        const char* what;
        QPoint angle;
        // Qt's flag that the system reversed the angle. The sign has to be turned back to get the
        // physical direction: {0, 120} with the flag set counts as -120, towards the user, 0x7E.
        bool inverted;
        // Decides whether a horizontal angle counts: {120, 0} with Alt is a vertical turn the
        // system moved to the other axis, while the same angle with no modifier is a real tilt and
        // records nothing.
        Qt::KeyboardModifiers modifiers;
        int opcode; // 0: nothing recorded
    };
    const Case cases[] = {
        {"away from the user", {0, 120}, false, Qt::NoModifier, 0xFE},
        {"towards the user", {0, -120}, false, Qt::NoModifier, 0x7E},
        {"away, natural scrolling", {0, -120}, true, Qt::NoModifier, 0xFE},
        {"towards, natural scrolling", {0, 120}, true, Qt::NoModifier, 0x7E},
        {"away with Alt: made horizontal", {120, 0}, false, Qt::AltModifier, 0xFE},
        {"towards with Alt, natural", {120, 0}, true, Qt::AltModifier, 0x7E},
        {"towards with Shift: made horizontal", {-120, 0}, false, Qt::ShiftModifier, 0x7E},
        {"a wheel tilted sideways", {120, 0}, false, Qt::NoModifier, 0},
        {"no turn", {0, 0}, false, Qt::NoModifier, 0},
    };
    CStringPage& page = OpenScript(0);
    page.OnClear();
    page.OnToggleTiming(); // no delays
    page.OnStartRecord();
    std::vector<int> expected;
    for (const Case& c : cases) {
        QWheelEvent wheel(QPointF(5, 5), page.surface->mapToGlobal(QPointF(5, 5)), QPoint(),
                          c.angle, Qt::NoButton, c.modifiers, Qt::NoScrollPhase, c.inverted);
        // The mapping is checked on its own first and then through the surface, so a failure shows
        // whether the decoding or the recording is wrong.
        EXPECT_EQ(WheelOpcode(wheel), c.opcode) << c.what;
        // The events that map to 0 are sent as well. If the page recorded them, the final list
        // would be longer than the seven opcodes expected.
        QApplication::sendEvent(page.surface, &wheel);
        if (c.opcode != 0)
            expected.push_back(c.opcode);
    }
    page.OnStopRecord();
    EXPECT_EQ(Opcodes(*page.CurrentList()), expected);
    page.OnToggleTiming();
}

TEST_F(PageFixture, InsertModeRecordsBeforeTheSelectedRowInOrder)
{
    CStringPage& page = OpenMacro(2);
    page.OnClear();
    CLVCmdList& list = *page.CurrentList();
    for (int op : {0x05, 0x85, 0x06, 0x86})
        list.Append(op);
    list.ClearSelection();
    // Row 2 is 0x06, the insertion point. A's press goes in before it as row 2 and its release as
    // row 3, so the insertion point has to advance with each event or the pair would come out
    // reversed.
    list.SelectRow(2);
    page.OnToggleInsert();
    // Timing is switched off so that the inserted rows are the two key events alone.
    page.OnToggleTiming();
    page.OnStartRecord();
    Tap(page, Qt::Key_A, xkb::A, 0);
    page.OnStopRecord();
    EXPECT_EQ(Opcodes(list), (std::vector<int>{0x05, 0x85, 0x04, 0x84, 0x06, 0x86}));
    EXPECT_TRUE(page.list->selectionModel()->isRowSelected(list.Current(), {}))
        << "the view shows the list's selection";
    page.OnToggleInsert();
    page.OnToggleTiming();
}

TEST_F(PageFixture, AFullMacroSaysBufferFullAndKeepsWhatFitted)
{
    CStringPage& page = OpenMacro(2);
    page.OnClear();
    CLVCmdList& list = *page.CurrentList();
    // Each plain opcode takes one byte, so the loop stops at 123 of 124 bytes. The negative result
    // ends it too, should the list refuse a row earlier.
    while (list.Append(0x05) >= 0 && list.UsedBytes() < list.Capacity() - 1) {
    }
    const int used = list.UsedBytes();
    page.OnStartRecord();
    Tap(page, Qt::Key_B, xkb::B, 0);
    page.OnStopRecord();
    EXPECT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(), u"Buffer Full!");
    // The recording may use the last free byte, but it must neither pass the capacity nor drop
    // what was there before.
    EXPECT_LE(list.UsedBytes(), list.Capacity());
    EXPECT_GE(list.UsedBytes(), used);
}

TEST_F(PageFixture, ClearOnAnErasedHeaderLightsFireAndWritesTheDefaults)
{
    CStringPage& page = OpenMacro(2);
    const StringSlot slot = page.CurrentSlot();
    // 0xFF is the erased value, and the rest of the test depends on starting from it.
    ASSERT_EQ(engine.editImage.ValueAt(slot.runModeAddress), 0xFF);
    // Puts the page in its non-editable state, in which DELETE is off but CLEAR stays on as the
    // way out.
    page.EnableEditing(false);
    EXPECT_TRUE(page.clear->isEnabled()) << "an unreadable string can always be cleared";
    EXPECT_FALSE(page.remove->isEnabled());
    EXPECT_EQ(page.sizeLabel->styleSheet(), QStringLiteral("color: rgb(225,225,225);"));
    QTest::mouseClick(page.clear, Qt::LeftButton);
    // CLEAR replaces the erased header with run mode 0x50, which lights the first button, and
    // delay step 1, which the selector shows as index 0.
    EXPECT_EQ(engine.editImage.ValueAt(slot.runModeAddress), 0x50);
    EXPECT_EQ(engine.editImage.ValueAt(slot.delayStepAddress), 1);
    EXPECT_TRUE(page.runModes[0]->property("on").toBool());
    EXPECT_FALSE(page.runModes[1]->property("on").toBool());
    EXPECT_EQ(page.delaySelector->currentIndex(), 0);
    EXPECT_TRUE(page.EditingEnabled());
    EXPECT_TRUE(page.remove->isEnabled());
    // The first index is profile 1 and the second is button 2: clearing also marks the macro as
    // loaded.
    EXPECT_EQ(engine.transfer.macroLoaded[0][0], 1);
    EXPECT_EQ(page.SizeText(), QStringLiteral("0/124"));
}

TEST_F(PageFixture, ADelayStepChangeRewritesEveryDelayText)
{
    CStringPage& page = OpenMacro(2);
    page.OnClear();
    CLVCmdList& list = *page.CurrentList();
    list.Append(0x04);
    // A delay makes no row of its own. It is added to the row before it and shows as one tick more
    // than the value given: 4 becomes 5 ticks of 12 ms, 60 ms.
    list.Append(OpDelay, 4);
    list.Append(0x84);
    list.Append(OpDelay, 1);
    EXPECT_EQ(page.list->model()->index(0, 1).data().toString(), QStringLiteral("60ms"));
    // Reset so that the 1 checked at the end can come only from the step change, not from CLEAR.
    engine.editChanged = 0;
    page.delaySelector->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends only for a choice made by the user,
    // so the test emits it itself.
    Q_EMIT page.delaySelector->activated(1);
    EXPECT_EQ(page.list->model()->index(0, 1).data().toString(), QStringLiteral("120ms"));
    // Index 1 is step 2, a tick of 24 ms. The second row has 1 + 1 ticks and so reads 48 ms: the
    // ticks stay and only their length changes.
    EXPECT_EQ(page.list->model()->index(1, 1).data().toString(), QStringLiteral("48ms"));
    EXPECT_EQ(engine.editImage.ValueAt(page.CurrentSlot().delayStepAddress), 2);
    EXPECT_EQ(engine.editChanged, 1);
}

TEST_F(PageFixture, StartRecordTurnsTheListButtonsOffUntilStopRecord)
{
    CStringPage& page = OpenMacro(3); // the factory's Ctrl+Shift+Esc macro
    ASSERT_TRUE(page.EditingEnabled());
    // Without rows the later check that DELETE removes nothing would pass for the wrong reason.
    ASSERT_GT(page.CurrentList()->RowCount(), 0);
    EXPECT_FALSE(page.stopRecord->isEnabled());
    page.OnStartRecord();
    for (QWidget* w : std::initializer_list<QWidget*>{
             page.clear, page.remove, page.moveUp, page.moveDown, page.startRecord, page.timing,
             page.insert, page.delaySelector, page.runModes[0]})
        EXPECT_FALSE(w->isEnabled()) << ControlNumber(w);
    EXPECT_TRUE(page.stopRecord->isEnabled());
    EXPECT_TRUE(page.surface->isEnabled());
    // These are controls of the window, not of the page: recording locks them too, and stopping
    // has to give them back.
    for (int control : {1, 2, 1093, 1094})
        EXPECT_FALSE(view.enabled[control]) << control;
    const int rows = page.CurrentList()->RowCount();
    QTest::mouseClick(page.remove, Qt::LeftButton);
    EXPECT_EQ(page.CurrentList()->RowCount(), rows) << "a disabled DELETE takes no click";

    page.OnStopRecord();
    for (QWidget* w : std::initializer_list<QWidget*>{page.clear, page.remove, page.moveUp,
                                                      page.moveDown, page.startRecord})
        EXPECT_TRUE(w->isEnabled()) << ControlNumber(w);
    EXPECT_FALSE(page.stopRecord->isEnabled());
    for (int control : {1, 2, 1093, 1094})
        EXPECT_TRUE(view.enabled[control]) << control;
}

TEST_F(PageFixture, HidingThePageEndsTheRecording)
{
    CStringPage& page = OpenMacro(3);
    page.OnStartRecord();
    ASSERT_TRUE(page.Recording());
    // Hiding must end the recording by itself, since the page's STOP button is then out of reach
    // and the window's controls would stay locked.
    editors->ShowEditor(1, false);
    EXPECT_FALSE(page.Recording());
    EXPECT_TRUE(view.enabled[1093]);
}

TEST_F(PageFixture, ListButtonsWithoutAMouseSayNoMouse)
{
    CStringPage& page = OpenMacro(3);
    const int rows = page.CurrentList()->RowCount();
    // A row is selected so that delete and move have something to act on. Only the missing mouse
    // stops them.
    page.CurrentList()->SelectRow(0);
    engine.connected = 0;
    page.OnDelete();
    page.OnMoveDown();
    page.OnClear();
    // Compares the whole message list, so each of the three handlers must report exactly once.
    EXPECT_EQ(Messages(), (std::vector<std::u16string>(3, u"No Gamer Mouse Connected!")));
    EXPECT_EQ(page.CurrentList()->RowCount(), rows);
    // The mouse is connected again so that the handlers get past that check and are stopped by the
    // running job instead.
    engine.connected = 1;
    engine.jobRunning = 1;
    page.OnDelete();
    page.OnClear();
    EXPECT_EQ(Messages().back(), u"Please Wait!");
    EXPECT_EQ(page.CurrentList()->RowCount(), rows);
    engine.jobRunning = 0;
}

TEST_F(PageFixture, RunModeButtonsWriteTheHeaderAndLightOneButton)
{
    CStringPage& page = OpenMacro(3);
    const int address = page.CurrentSlot().runModeAddress;
    engine.editChanged = 0;
    QTest::mouseClick(page.runModes[2], Qt::LeftButton); // Keep Firing
    // The mask looks at the run mode bits alone. Keep Firing sets all three of them, whereas the
    // default 0x50 that CLEAR writes leaves one at 0.
    EXPECT_EQ(engine.editImage.ValueAt(address) & 0x70, 0x70);
    EXPECT_TRUE(page.runModes[2]->property("on").toBool());
    EXPECT_FALSE(page.runModes[0]->property("on").toBool());
    EXPECT_EQ(engine.editChanged, 1);
}

// While a job runs the editor is off as the other job controls are, and its handlers refuse
// edits even when reached: the job's end would parse the string again over them.
TEST_F(PageFixture, TheEditorsAreOffAndRefuseEditsWhileAJobRuns)
{
    // The first pass checks that the widgets are off. The second leaves them on and calls the
    // handlers directly, so their own refusal is tested without help from the disabled widgets.
    for (bool disabled : {true, false}) {
        SCOPED_TRACE(disabled);
        CStringPage& page = OpenMacro(3);
        ASSERT_TRUE(page.EditingEnabled());
        const StringSlot slot = page.CurrentSlot();
        engine.SetEditMode(1);
        ASSERT_EQ(engine.StartJob(JobKind::LoadMacro), 1);
        if (disabled) {
            editors->EnableForJob(false); // as the window's job controls do
            for (QWidget* w : std::initializer_list<QWidget*>{
                     page.list, page.startRecord, page.delaySelector, page.clear, page.remove,
                     page.runModes[0], page.runModes[1], page.runModes[2], page.surface})
                EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        }
        // Copied after the job has started, so the comparison below sees only what the handlers do
        // and not what starting the job did.
        const std::vector<ImageCell> before(engine.editImage.cells.begin(),
                                            engine.editImage.cells.end());
        page.OnDelayStep(5);
        page.OnRunMode(kRunKeepFiring);
        page.OnStartRecord();
        EXPECT_FALSE(page.Recording());
        PressKey(page.surface, Qt::Key_A, xkb::A);
        // Compares the dirty mark of every cell, so a write that marks any address would show, not
        // only one in this macro's header.
        for (size_t a = 0; a < before.size(); ++a)
            ASSERT_EQ(engine.editImage.cells[a].dirty, before[a].dirty) << a;
        EXPECT_EQ(engine.editImage.ValueAt(slot.runModeAddress),
                  before[static_cast<size_t>(slot.runModeAddress)].value);
        // Runs the waiting timers so that the job can finish. The second pass needs StartJob to
        // return 1 again.
        timers.RunAll();
        editors->EnableForJob(true);
        EXPECT_TRUE(page.list->isEnabled());
        EXPECT_TRUE(page.delaySelector->isEnabled());
        EXPECT_TRUE(page.clear->isEnabled());
    }
}

TEST_F(PageFixture, DeleteAndMoveWorkOnTheRowsSelectedInTheView)
{
    CStringPage& page = OpenMacro(2);
    page.OnClear();
    CLVCmdList& list = *page.CurrentList();
    for (int op : {0x04, 0x05, 0x06})
        list.Append(op);
    // The click goes to a position on screen, so the window is shown first to have its rows laid
    // out.
    window.show();
    const QRect second = page.list->visualRect(page.list->model()->index(1, 0));
    QTest::mouseClick(page.list->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(list.SingleSelected(), 1);
    QTest::mouseClick(page.moveUp, Qt::LeftButton);
    EXPECT_EQ(Opcodes(list), (std::vector<int>{0x05, 0x04, 0x06}));
    // No row is selected again after the move. That 0x05 is the one deleted shows that the
    // selection travelled with it from row 1 to row 0.
    QTest::mouseClick(page.remove, Qt::LeftButton);
    EXPECT_EQ(Opcodes(list), (std::vector<int>{0x04, 0x06}));
    EXPECT_EQ(page.SizeText(), QStringLiteral("2/124"));
    window.hide();
}

TEST_F(PageFixture, TheListShowsItsColumnsAndRowIcons)
{
    CStringPage& page = OpenMacro(3);
    const QAbstractItemModel* model = page.list->model();
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("INSTRUCTION"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("DELAY"));
    EXPECT_EQ(page.list->columnWidth(0), 145);
    EXPECT_EQ(page.list->columnWidth(1), 85);
    EXPECT_EQ(page.list->selectionMode(), QAbstractItemView::ExtendedSelection);
    const CLVCmdList& list = *page.CurrentList();
    for (int row = 0; row < list.RowCount(); ++row) {
        // The model has to show the list's own text, so the two are compared row by row instead of
        // against fixed strings.
        EXPECT_EQ(model->index(row, 0).data().toString().toStdU16String(), list.Row(row).text);
        EXPECT_FALSE(model->index(row, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    }
    // The list's control number is a base plus the macro's index, and button 3 has index 1.
    EXPECT_EQ(ControlNumber(page.list), 1579 + 1) << "profile 1, button 3";
}

} // namespace
} // namespace vantor::test
