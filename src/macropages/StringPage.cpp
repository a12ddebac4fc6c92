/*
 * Drives the editing pages for macros and scripts, where a command list is edited, recorded into
 * and shown over time. One page class serves both, mode 1 for macros and mode 2 for scripts, and
 * finds its list and slot through the engine's transfer state. User actions change the list or the
 * engine's strings and then mark the edit as changed, while Refresh carries the stored state back
 * onto the widgets. EnableEditing combines the editing flag, a running job and a running
 * recording, so it is called again when one of them changes. CStringEditors holds one page per
 * mode and forwards calls to them.
 */
#include "macropages/StringPage.h"

#include "engine/MainFrameEngine.h"
#include "macropages/CmdListView.h"
#include "macropages/InstructionDialogs.h"
#include "macropages/KeyInput.h"
#include "macropages/MacroPictures.h"
#include "macropages/TimelineView.h"
#include "model/AddressMap.h"
#include "model/ValueRules.h"
#include "pages/ControlKit.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>

namespace vantor {

namespace {

// An `over` of 0 means the button has no hover picture and gets a null pixmap instead.
CBitmapButton* PageButton(QWidget* parent, int control, int normal, int over, int x, int y)
{
    auto* button = new CBitmapButton(parent, control);
    button->SetPixmaps(MacroPagePicture(normal), over ? MacroPagePicture(over) : QPixmap());
    button->move(x, y);
    return button;
}

// Shows a two-state button by swapping its picture. The state is also kept in the dynamic property
// "on", where it can be read without comparing pictures.
void ShowSwitch(CBitmapButton* button, int on, int offPicture, int onPicture)
{
    button->SetPixmaps(MacroPagePicture(on ? onPicture : offPicture), QPixmap());
    button->setProperty("on", on != 0);
}

// Pictures of the run-mode buttons, off and on, in button order.
constexpr std::array<std::array<int, 2>, 3> kRunModePictures = {{
    {macropic::FireOff, macropic::FireOn},
    {macropic::LoopOff, macropic::LoopOn},
    {macropic::KeepFiringOff, macropic::KeepFiringOn},
}};

// Frame controls that would take the user away from the page while recording: OK, Cancel and
// the two page tabs.
constexpr std::array<int, 4> kNavigationControls = {1, 2, 1093, 1094};

} // namespace

// Without a `clock` from the caller the page creates its own. The recorder is built on that clock,
// so `ownClock` has to be declared before `recorder` in the class: members are initialised in
// order of declaration, not in the order written here.
CStringPage::CStringPage(QWidget* parent, CMainFrameEngine& engine_, CFrameView& view_, int mode_,
                         CClock* clock)
    : QWidget(parent), engine(&engine_), view(&view_), mode(mode_),
      controls(mode_ == 1 ? &kMacroPageControls : &kScriptPageControls),
      ownClock(clock ? nullptr : std::make_unique<CSystemClock>()),
      recorder(clock ? *clock : *ownClock, view_, ProgramKeyTranslator().KeyState())
{
    setObjectName(mode == 1 ? QStringLiteral("macroPage") : QStringLiteral("scriptPage"));
    resize(kStringPageWidth, kStringPageHeight);
    dialogs = std::make_unique<CEditDialogRunner>(this);

    list = new CCmdListWidget(this, controls->firstList);
    list->setGeometry(4, 4, 260, 200);
    list->SetDialogHost(dialogs.get());
    list->onEdited = [this] { RowsChanged(); };

    using namespace macropic;
    clear = PageButton(this, controls->clear, Clear, ClearOver, 4, 210);
    remove = PageButton(this, controls->remove, Delete, DeleteOver, 68, 210);
    moveUp = PageButton(this, controls->moveUp, MoveUp, MoveUpOver, 132, 210);
    moveDown = PageButton(this, controls->moveDown, MoveDown, MoveDownOver, 196, 210);

    surface = new CRecordingSurface(this, controls->surface);
    surface->setGeometry(4, 240, 260, 40);
    surface->setToolTip(QStringLiteral("Recording: keys, clicks and wheel steps made here"));
    surface->onKey = [this](int vk, int release) {
        // Input that still arrives while a job runs is dropped before it reaches the recorder, so
        // the rows stay as they are until the job ends.
        if (engine->jobRunning)
            return;
        recorder.OnRecordedKey(vk, release);
        AfterRecordedEvent();
    };
    // Keys let go in another window send no release here. The recorder therefore has to drop its
    // held keys too, or they would still count as down when the keyboard comes back.
    surface->onKeyboardLost = [this] { recorder.ForgetHeldKeys(); };
    surface->onButton = [this](int opcode) {
        if (engine->jobRunning)
            return;
        recorder.OnRecordedButton(opcode);
        AfterRecordedEvent();
    };

    startRecord = PageButton(this, controls->startRecord, StartRecord, StartRecordOver, 4, 286);
    stopRecord = PageButton(this, controls->stopRecord, StopRecord, StopRecordOver, 152, 286);

    timing = PageButton(this, controls->timing, TimingOn, 0, 4, 316);
    insert = PageButton(this, controls->insert, InsertOff, 0, 82, 316);
    delaySelector = new QComboBox(this);
    SetControlNumber(delaySelector, controls->delaySelector);
    delaySelector->setGeometry(164, 316, 100, 24);

    // The index `i` ties together the control numbers, kRunModePictures and kRunModeButtons. All
    // three must keep the same order, or a button would show one mode and set another.
    for (size_t i = 0; i < runModes.size(); ++i) {
        runModes[i] = PageButton(this, controls->runModes[i], kRunModePictures[i][0], 0,
                                 i == 0   ? 4
                                 : i == 1 ? 82
                                          : 160,
                                 346);
        const int runMode = kRunModeButtons[i];
        connect(runModes[i], &QAbstractButton::clicked, this,
                [this, runMode] { OnRunMode(runMode); });
    }

    sizeBar = new QProgressBar(this);
    SetControlNumber(sizeBar, CtlSizeBar);
    sizeBar->setGeometry(4, 376, 260, 10);
    sizeBar->setTextVisible(false);
    sizeLabel = new QLabel(this);
    sizeLabel->setObjectName(QStringLiteral("sizeText"));
    sizeLabel->setGeometry(4, 388, 260, 20);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    font.setBold(true);
    sizeLabel->setFont(font);

    // The picture of the list over time lies in the window, in the button picture's area, shown
    // and hidden with the page.
    timeline = new CTimelineView(parent ? parent : this);
    timeline->setGeometry(kTimelineX, kTimelineY, kTimelineWidth, kTimelineHeight);
    timeline->hide();
    timeline->SetListWidget(list);
    timeline->onSave = [this] { OnSaveTimeline(); };

    connect(clear, &QAbstractButton::clicked, this, [this] { OnClear(); });
    connect(remove, &QAbstractButton::clicked, this, [this] { OnDelete(); });
    connect(moveUp, &QAbstractButton::clicked, this, [this] { OnMoveUp(); });
    connect(moveDown, &QAbstractButton::clicked, this, [this] { OnMoveDown(); });
    connect(startRecord, &QAbstractButton::clicked, this, [this] { OnStartRecord(); });
    connect(stopRecord, &QAbstractButton::clicked, this, [this] { OnStopRecord(); });
    connect(timing, &QAbstractButton::clicked, this, [this] { OnToggleTiming(); });
    connect(insert, &QAbstractButton::clicked, this, [this] { OnToggleInsert(); });
    // QComboBox emits `activated` for a choice by the user, not for setCurrentIndex. Refresh can
    // therefore set the position without the edit being marked as changed.
    connect(delaySelector, &QComboBox::activated, this, [this](int pos) { OnDelayStep(pos); });

    // These calls touch the buttons, the surface and the size display, so they come after all
    // widgets exist. The page starts hidden and locked until Refresh finds a string that was
    // parsed.
    ShowToggles();
    EnableEditing(false);
    hide();
}

// A timeline whose parent is the page is left to Qt, which deletes it with the page's other
// children. One that lies in the window would outlive the page, so it is detached from the list
// widget and deleted here.
CStringPage::~CStringPage()
{
    // The timeline lives in the window but draws this page's list: it goes with the page.
    if (timeline && timeline->parent() != this) {
        timeline->SetListWidget(nullptr);
        delete timeline;
    }
    // The command list belongs to the engine's strings and not to the page. Detaching makes it
    // forget the model, which is about to be destroyed.
    list->SetList(nullptr);
}

// The switches live in the engine's strings, one set per mode. The reference is to the stored
// values themselves, so the toggle handlers write through it.
PageToggles& CStringPage::Toggles() const
{
    return mode == 1 ? engine->strings.macroToggles : engine->strings.scriptToggles;
}

// The list is looked up on each call and not kept, so it follows a change of profile or selection.
// `selectedMacro` counts from 2 while the lists count from 0: a value of 5 means macro index 3.
// The result can be null.
CLVCmdList* CStringPage::CurrentList() const
{
    const TransferState& t = engine->transfer;
    if (mode == 1)
        return engine->strings.MacroList(t.currentProfile, t.selectedMacro - 2);
    return engine->strings.ScriptList(t.selectedScript);
}

// The slot gives the addresses of the same string inside the edit image, and uses the same offset
// of 2 as CurrentList. Its `valid` flag must be checked before an address is used.
StringSlot CStringPage::CurrentSlot() const
{
    const TransferState& t = engine->transfer;
    const int family = engine->editImage.Family();
    if (mode == 1)
        return MacroSlot(family, t.currentProfile, t.selectedMacro - 2);
    return ScriptSlot(family, t.selectedScript);
}

// The delay labels depend on the family, so the selector is refilled when the family changes or
// the entries are not complete. Otherwise it is left alone. Refilling loses the chosen position,
// which Refresh sets again afterwards.
void CStringPage::FillSelector()
{
    const int family = engine->editImage.Family();
    if (family == selectorFamily && delaySelector->count() == kDelaySteps)
        return;
    delaySelector->clear();
    for (const DelayStep& step : DelayStepsOf(family))
        delaySelector->addItem(QStringView(step.label).toString());
    selectorFamily = family;
}

// Lights the button whose mode equals `runMode` and switches the others off, then leaves storing
// the choice to the caller. The timeline is told as well, because its footer names the run mode.
void CStringPage::ShowRunMode(int runMode)
{
    timeline->SetRunMode(runMode);
    for (size_t i = 0; i < runModes.size(); ++i)
        ShowSwitch(runModes[i], kRunModeButtons[i] == runMode, kRunModePictures[i][0],
                   kRunModePictures[i][1]);
}

void CStringPage::ShowToggles()
{
    ShowSwitch(timing, Toggles().timingOn, macropic::TimingOff, macropic::TimingOn);
    ShowSwitch(insert, Toggles().insertOn, macropic::InsertOff, macropic::InsertOn);
}

// Brings the page in line with the current selection. Without a valid slot and a list, or when the
// string was not parsed, `parsed` stays false and the editing controls are locked.
void CStringPage::Refresh()
{
    CLVCmdList* current = CurrentList();
    list->SetList(current);
    const TransferState& t = engine->transfer;
    // The list takes the control number of the string it shows. Macros have six numbers per
    // profile: profile 2 with `selectedMacro` 5 gives firstList + 6 + 3. Scripts add their index
    // directly.
    SetControlNumber(list, mode == 1 ? controls->firstList + 6 * (t.currentProfile - 1) +
                                           (t.selectedMacro - 2)
                                     : controls->firstList + t.selectedScript);
    FillSelector();
    const StringSlot slot = CurrentSlot();
    bool parsed = false;
    if (slot.valid && current) {
        ShowRunMode(StoredRunMode(engine->editImage, slot));
        delaySelector->setCurrentIndex(
            DelayPositionOf(slot.family, engine->editImage.ValueAt(slot.delayStepAddress)));
        parsed = mode == 1 ? engine->strings.MacroParsed(t.currentProfile, t.selectedMacro - 2)
                           : engine->strings.ScriptParsed(t.selectedScript);
    } else {
        ShowRunMode(0);
    }
    ShowToggles();
    EnableEditing(parsed);
    RedrawSize();
}

void CStringPage::ShowPage(bool show)
{
    if (!show) {
        // Recording ends before the page disappears, because StopRecording also gives back the
        // frame controls that were disabled for it. They would otherwise stay disabled with no
        // Stop button in sight.
        StopRecording();
        hide();
        timeline->hide();
        if (QWidget* larger = timeline->Larger())
            larger->hide(); // it shows this page's list
        return;
    }
    // The contents are brought up to date before the page becomes visible. The timeline may be a
    // child of the window, so it is shown and raised separately.
    Refresh();
    this->show();
    raise();
    timeline->show();
    timeline->raise();
}

// A job locks the page through `busy` and leaves `editing` as it was. When the job ends, the same
// call restores the earlier state: a parsed string can be edited again, an unparsed one stays
// locked. `busy` is set before StopRecording, whose own EnableEditing call then already sees it.
void CStringPage::EnableForJob(bool enable)
{
    busy = !enable;
    if (busy)
        StopRecording();
    EnableEditing(editing);
}

void CStringPage::EnableEditing(bool enable)
{
    // The flag keeps what the caller asked for, not the outcome. Callers can thus pass `editing`
    // back in to work out the controls again after a job or a recording has started or ended.
    editing = enable;
    const bool on = enable && !Recording() && !busy;
    for (QWidget* w : std::initializer_list<QWidget*>{list, startRecord, timing, insert,
                                                      delaySelector, remove, moveUp, moveDown})
        w->setEnabled(on);
    for (CBitmapButton* b : runModes)
        b->setEnabled(on);
    // Unlike the list and its buttons, the surface stays enabled during a recording, since it is
    // where the input arrives.
    surface->setEnabled(enable && !busy);
    stopRecord->setEnabled(enable && Recording() && !busy);
    // A string that could not be read can always be cleared, unless a job runs.
    clear->setEnabled(!Recording() && !busy);
    RedrawSize();
}

QString CStringPage::SizeText() const
{
    const CLVCmdList* current = CurrentList();
    if (!current)
        return {};
    // The macro page always names the macro's full size.
    const int capacity = mode == 1 ? kMacroCapacity : current->Capacity();
    return QStringLiteral("%1/%2").arg(current->UsedBytes()).arg(capacity);
}

void CStringPage::RedrawSize()
{
    const CLVCmdList* current = CurrentList();
    const int capacity = !current ? 0 : mode == 1 ? kMacroCapacity : current->Capacity();
    // The maximum is at least 1 because QProgressBar shows a moving busy indicator when its
    // minimum and maximum are both 0. The range is set before the value, which is checked against
    // it.
    sizeBar->setRange(0, std::max(capacity, 1));
    // QProgressBar ignores a value above its maximum, so the value is limited here. With 70 bytes
    // used of 64 the bar is full, while the label still reads 70/64.
    sizeBar->setValue(current ? std::min(current->UsedBytes(), std::max(capacity, 1)) : 0);
    sizeLabel->setText(SizeText());
    sizeLabel->setStyleSheet(editing ? QStringLiteral("color: black;")
                                     : QStringLiteral("color: rgb(225,225,225);"));
}

// Returns 0 with a message when no mouse is connected, but 0 without one while a job runs.
int CStringPage::ListButtonsAllowed()
{
    if (engine->connected != 1) {
        ShowError(*view, MsgNoMouse);
        return 0;
    }
    return engine->jobRunning ? 0 : 1;
}

void CStringPage::OnDelete()
{
    CLVCmdList* current = CurrentList();
    if (!ListButtonsAllowed() || !current)
        return;
    current->DeleteSelected();
    RowsChanged();
}

void CStringPage::OnMoveUp()
{
    CLVCmdList* current = CurrentList();
    if (ListButtonsAllowed() && current) {
        current->MoveUp();
        RowsChanged();
    }
}

void CStringPage::OnMoveDown()
{
    CLVCmdList* current = CurrentList();
    if (ListButtonsAllowed() && current) {
        current->MoveDown();
        RowsChanged();
    }
}

// The rows are what the next save stores: the changed state counts them at once.
void CStringPage::RowsChanged()
{
    RedrawSize();
    engine->SetEditChanged(true);
}

void CStringPage::OnClear()
{
    if (engine->connected != 1) {
        ShowError(*view, MsgNoMouse);
        return;
    }
    if (engine->jobRunning) {
        ShowWarning(*view, MsgPleaseWait);
        return;
    }
    if (mode == 2)
        StopRecording();
    TransferState& t = engine->transfer;
    if (mode == 1) {
        // Both indices are checked before they reach the lists and the `macroLoaded` table. A
        // `selectedMacro` of 1, for example, gives k = -1 and ends in the error message.
        const int p = t.currentProfile;
        const int k = t.selectedMacro - 2;
        if (p < 1 || p > 3 || k < 0 || k >= kMacroSlots) {
            ShowError(*view, MsgBadSelectedMacro);
            return;
        }
        if (!engine->strings.ClearMacro(p, k))
            return;
        // The table counts profiles from 0, hence p - 1, while `k` already does. The flag is set
        // once ClearMacro has succeeded; a refused clear leaves it and the edit state alone.
        t.macroLoaded[static_cast<size_t>(p - 1)][static_cast<size_t>(k)] = 1;
    } else {
        const int s = t.selectedScript;
        if (s < 0 || s >= kScriptLists) {
            ShowError(*view, MsgBadSelectedScript);
            return;
        }
        if (!engine->strings.ClearScript(s))
            return;
        t.scriptLoaded[static_cast<size_t>(s)] = 1;
    }
    // Refresh asks again whether the string is parsed, so the controls can unlock after an
    // unreadable string has been cleared.
    Refresh();
    engine->SetEditChanged(true);
}

void CStringPage::OnDelayStep(int position)
{
    // A job re-reads the string at its end: an edit made meanwhile would be lost.
    if (engine->jobRunning)
        return;
    const TransferState& t = engine->transfer;
    int changed = 0;
    if (mode == 1) {
        const int k = t.selectedMacro - 2;
        // A selection outside the three profiles or the macro slots is ignored without a message,
        // unlike in OnClear.
        if (t.currentProfile < 1 || t.currentProfile > 3 || k < 0 || k >= kMacroSlots)
            return;
        changed = engine->strings.ChooseMacroDelayStep(t.currentProfile, k, position);
    } else {
        changed = engine->strings.ChooseScriptDelayStep(t.selectedScript, position);
    }
    if (changed)
        engine->SetEditChanged(true);
}

void CStringPage::OnRunMode(int runMode)
{
    if (engine->jobRunning)
        return;
    const TransferState& t = engine->transfer;
    if (!CurrentSlot().valid)
        return;
    // The buttons and the timeline show the choice before it is stored. The edit is marked as
    // changed only if the engine reports a change, so choosing the stored mode again need not
    // count as one.
    ShowRunMode(runMode);
    const int changed = mode == 1 ? engine->strings.ChooseMacroRunMode(t.currentProfile,
                                                                       t.selectedMacro - 2, runMode)
                                  : engine->strings.ChooseScriptRunMode(t.selectedScript, runMode);
    if (changed)
        engine->SetEditChanged(true);
}

void CStringPage::OnSaveTimeline()
{
    const QString name =
        mode == 1
            ? QStringLiteral("macro-timeline.png")
            : QStringLiteral("script-%1-timeline.png").arg(engine->transfer.selectedScript + 1);
    // The dialog returns an empty path when the user cancels. The suggested script name counts
    // from 1, so script index 0 is offered as script-1-timeline.png.
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save the timeline"),
                                                      name, QStringLiteral("PNG pictures (*.png)"));
    if (path.isEmpty())
        return;
    if (!timeline->SavePng(path))
        ShowError(*view, MsgFailedToWrite);
}

void CStringPage::OnToggleTiming()
{
    Toggles().timingOn = Toggles().timingOn ? 0 : 1;
    ShowToggles();
}

void CStringPage::OnToggleInsert()
{
    Toggles().insertOn = Toggles().insertOn ? 0 : 1;
    ShowToggles();
}

void CStringPage::SetNavigation(bool enabled)
{
    for (int control : kNavigationControls)
        view->EnableControl(control, enabled);
}

void CStringPage::OnStartRecord()
{
    if (engine->currentPage != 0 || Recording() || engine->jobRunning)
        return;
    const int family = engine->editImage.Family();
    // The tick length is taken once, from the delay step chosen at the start. The selector is
    // locked during the recording, so the tick length holds for all of it.
    const int tickMs = DelayTickMs(family, DelayCodeAt(family, delaySelector->currentIndex()));
    recorder.Start(CurrentList(), tickMs, Toggles().timingOn, Toggles().insertOn);
    EnableEditing(editing);
    stopRecord->setEnabled(true);
    // Qt does not give the focus to a disabled widget, so the surface is enabled before setFocus.
    surface->setEnabled(true);
    SetNavigation(false);
    // The surface takes the keys at once; the pointer need not be moved onto it.
    surface->setFocus(Qt::OtherFocusReason);
}

void CStringPage::OnStopRecord()
{
    if (Recording() && engine->currentPage == 0)
        StopRecording();
}

// Does nothing when no recording runs, so callers need not ask first. The recorder is stopped
// before EnableEditing, which checks Recording() to decide whether the controls unlock.
void CStringPage::StopRecording()
{
    if (!Recording())
        return;
    recorder.Stop();
    SetNavigation(true);
    EnableEditing(editing);
}

void CStringPage::AfterRecordedEvent()
{
    RowsChanged();
    // Scrolls to the list's own current row and not to its end, since recorded rows need not be
    // the last ones.
    if (CLVCmdList* current = CurrentList())
        list->Model().ScrollTo(current->Current());
}

// ---- CStringEditors ----

CStringEditors::CStringEditors(QWidget* parent, CMainFrameEngine& engine_, CFrameView& view,
                               CClock* clock)
    : QObject(parent), engine(&engine_)
{
    // Both pages are created at once as children of the same parent, which owns them. They start
    // hidden and share one position, so switching editors means hiding one and showing the other.
    macroPage = new CStringPage(parent, engine_, view, 1, clock);
    scriptPage = new CStringPage(parent, engine_, view, 2, clock);
    Move(426, 116);
}

// Any mode other than 1 or 2 gives null. The callers check for it, so an edit mode without a page
// has no effect there.
CStringPage* CStringEditors::Page(int mode) const
{
    return mode == 1 ? macroPage : mode == 2 ? scriptPage : nullptr;
}

void CStringEditors::Move(int x, int y)
{
    macroPage->move(x, y);
    scriptPage->move(x, y);
}

void CStringEditors::ShowEditor(int mode, bool show)
{
    if (CStringPage* page = Page(mode))
        page->ShowPage(show);
}

void CStringEditors::EnableForJob(bool enable)
{
    // The hidden page is told as well, so that it has the right lock state if it is shown while
    // the job runs.
    macroPage->EnableForJob(enable);
    scriptPage->EnableForJob(enable);
}

void CStringEditors::EnableEditor(bool enable)
{
    if (CStringPage* page = Page(engine->editMode))
        page->EnableEditing(enable);
}

bool CStringEditors::EditorEnabled() const
{
    const CStringPage* page = Page(engine->editMode);
    return page && page->EditingEnabled();
}

QString CStringEditors::SizeText(int mode) const
{
    const CStringPage* page = Page(mode);
    return page ? page->SizeText() : QString();
}

void CStringEditors::Refresh()
{
    CStringPage* page = Page(engine->editMode);
    // A hidden page is skipped, because ShowPage refreshes it before it is shown again.
    if (page && page->isVisible())
        page->Refresh();
}

} // namespace vantor
