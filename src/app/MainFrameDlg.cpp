/*
 * Sits between the user and the engine: clicks on the frame become engine calls, and the engine
 * answers through the CFrameView overrides, which show, hide and enable the pages. The constructor
 * makes the frame controls, and Initialise makes the pages, the notice panel and the history
 * before it connects, because a connection is shown through them. What is visible follows state
 * kept in the engine: currentPage, editMode and the current profile. Pending edits are recorded as
 * a history step before a job locks the controls, and the end of a job sets a new base. Questions
 * take two forms: a message box blocks until it is answered, while the notice panel returns at
 * once and acts later through a callback.
 */
#include "app/MainFrameDlg.h"

#include "app/ChoiceDialog.h"
#include "app/EditHistory.h"
#include "app/NoticePanel.h"
#include "engine/SaveSummary.h"
#include "library/VendorSetting.h"
#include "macropages/KeyInput.h"
#include "macropages/StringPage.h"
#include "model/FunctionCatalogue.h"
#include "pages/ButtonPages.h"
#include "pages/ControlKit.h"
#include "pages/LibraryView.h"
#include "pages/Pictures.h"
#include "pages/SensitivityPage.h"
#include "pages/SidePanel.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolTip>
#include <QUrl>
#include <QWindow>

namespace vantor {

namespace {

constexpr int CtlHiddenButton = 1008;
// The two titles also identify the notice on show: WithdrawSaveAgain and HidePages compare them
// with the panel's title to decide whether the visible notice is theirs to hide.
const QString kSaveAgainTitle = QStringLiteral("The mouse did not keep every byte");
const QString kKeptEditsTitle =
    QStringLiteral("The mouse is back: these changes had not reached it");
const char* const kTabTooltips[2] = {"Gamer Mouse Profiles Management", "Sensitivity Adjusment"};
// The first index is the page, the second 0 for the plain and 1 for the selected picture;
// SetTabSelected relies on this order.
constexpr std::array<std::array<int, 2>, 2> kTabPictures = {{
    {pic::Tab0, pic::Tab0Selected},
    {pic::Tab1, pic::Tab1Selected},
}};

// QString takes a std::u16string here and not a view, so the text is copied first; the view need
// not end in a zero.
QString Q(std::u16string_view text)
{
    return QString::fromStdU16String(std::u16string(text));
}

} // namespace

// qtTimers is declared before engine in the class, so it exists by the time the engine is given a
// reference to it. When the caller passes timers, qtTimers stays null and those timers must
// outlive the window.
CMainFrameDlg::CMainFrameDlg(CHidBackend& backend, CPauser& pauser, uint16_t vendorId,
                             const QString& lockFolder, CJobTimers* timers)
    : QDialog(nullptr, Qt::Window | Qt::FramelessWindowHint),
      qtTimers(timers ? nullptr : std::make_unique<CQtJobTimers>()),
      engine(backend, pauser, *this, timers ? *timers : *qtTimers, vendorId)
{
    setWindowTitle(QStringLiteral("Vantor"));
    // On its own timers the window reads at the mouse's pace, in ticks as long as its longest
    // tick always was; a test that fires the ticks itself gets one read per tick.
    if (!timers)
        engine.readTickBudgetMs = kWindowReadTickMs;
    BuildFrame();
    // The single-instance lock: held for the window's life; a lock left by a crashed first
    // instance is stale and taken over. Only a lock that a running instance holds keeps this one
    // from running: a lock that cannot be made at all (no folder, no rights) does not.
    instanceMutex = std::make_unique<CInstanceLock>(lockFolder);
    // The constructor does not stop on a second instance; it leaves the answer in
    // otherInstanceRunning for whoever made the window.
    otherInstanceRunning = instanceMutex->Take() == CInstanceLock::Result::HeldByOther;
    // After this a non-null instanceMutex means that this instance holds the lock.
    if (!instanceMutex->Held())
        instanceMutex.reset();
    skin = PictureImage(pic::Skin);
}

CMainFrameDlg::~CMainFrameDlg()
{
    // The history refreshes the pages and the undo buttons: it goes first.
    history.reset();
    // Gives the lock back before the slower teardown of the pages.
    instanceMutex.reset();
    // Hot-plug notices are ended before the widgets they would be shown on are deleted. The loop
    // below takes the first child again and again because deleting a child removes it from the
    // list. Left to QObject's own destructor, the children would go after the engine member.
    engine.table.UnRegisterNotify();
    // The pages hold on to the engine's command lists: they go before the engine does.
    while (!children().isEmpty())
        delete children().constFirst();
}

// Makes the controls that exist without a page. Positions are fixed pixels that match the skin,
// which is why the window size is fixed too. The undo and redo buttons get their click handlers in
// Initialise, once there is a history to call.
void CMainFrameDlg::BuildFrame()
{
    setFixedSize(kClientWidth, kClientHeight);
    setWindowIcon(QIcon(Picture(pic::Icon)));

    okButton = new CHoverButton(this, CtlOk, pic::Ok);
    cancelButton = new CHoverButton(this, CtlCancel, pic::Cancel);
    applyButton = new CHoverButton(this, CtlApply, pic::Apply);
    okButton->move(563, 561);
    cancelButton->move(655, 561);
    applyButton->move(747, 561);
    connect(okButton, &QAbstractButton::clicked, this, [this] { engine.OnOk(); });
    connect(cancelButton, &QAbstractButton::clicked, this, [this] { RequestClose(); });
    connect(applyButton, &QAbstractButton::clicked, this, [this] { engine.OnApply(); });
    // Lets eventFilter answer the tool tip request with a text made at that moment.
    applyButton->installEventFilter(this);
    undoButton = new CHoverButton(this, CtlUndo, pic::Undo, QStringLiteral("Undo (Ctrl+Z)"));
    redoButton = new CHoverButton(this, CtlRedo, pic::Redo, QStringLiteral("Redo (Ctrl+Y)"));
    undoButton->move(424, 561);
    redoButton->move(490, 561);
    undoButton->setEnabled(false);
    redoButton->setEnabled(false);

    for (int page = 0; page < 2; ++page) {
        auto* tab = new CHoverButton(this, page == 0 ? CtlPageTab0 : CtlPageTab1,
                                     kTabPictures[static_cast<size_t>(page)][0]);
        // The tabs stand 156 pixels apart: page 0 at x 426, page 1 at x 582.
        tab->move(426 + 156 * page, 66);
        connect(tab, &QAbstractButton::clicked, this, [this, page] { SwitchPage(page); });
        tabs[static_cast<size_t>(page)] = tab;
    }
    productButton = new CBitmapButton(this, CtlProductPicture);
    productButton->move(20, 16);
    connect(productButton, &QAbstractButton::clicked, this, [this] { OnProductPicture(); });

    // One widget serves as the progress picture during a job and as the changed marker between
    // jobs, so a click on it can arrive in either state; ShowSaveSummary ignores it while a job
    // runs.
    progressPicture = new CBitmapButton(this, CtlProgressPicture);
    progressPicture->SetPictures(pic::FirstProgress, pic::FirstProgress);
    progressPicture->move(24, 563);
    progressPicture->setCursor(Qt::ArrowCursor);
    // The changed marker shows what the next save writes.
    connect(progressPicture, &QAbstractButton::clicked, this, [this] { ShowSaveSummary(); });
    progressBar = new QProgressBar(this);
    SetControlNumber(progressBar, CtlProgressBar);
    // Shares its top left corner with the progress picture, which Initialise raises above it. It
    // ends at x 404, short of the undo button at 424.
    progressBar->setGeometry(24, 563, 380, 26);
    hiddenButton = new CBitmapButton(this, CtlHiddenButton);

    statusPicture = new CPictureLabel(this, CtlStatusPicture);
    statusPicture->move(14, 106);
    statusHint = new QLabel(this);
    statusHint->setObjectName(QStringLiteral("accessHint"));
    statusHint->setWordWrap(true);
    statusHint->setGeometry(80, 440, 693, 90);
    statusHint->setStyleSheet(QStringLiteral(
        "color: #f2f4f6; background: #3a2a1a; border: 1px solid #f0892a; border-radius: 6px;"
        " padding: 6px;"));
    statusHint->hide();
}

// Must come before Initialise, which makes the library view only when settings are present. The
// documents folder is also where the backup dialogs start. Without settings the engine keeps its
// own value for verifyWrites.
void CMainFrameDlg::SetLibrary(QSettings* settings, const QString& documents)
{
    librarySettings = settings;
    documentsFolder = documents;
    if (settings)
        engine.verifyWrites = VerifyWritesSetting(*settings) ? 1 : 0;
}

void CMainFrameDlg::Initialise()
{
    // Pictures of the three layouts' button pages and the status pictures, drawn up front so the
    // first page switch does not stall.
    for (const LayoutDescriptor& layout : kLayouts)
        for (int number : layout.highlightPictures)
            PictureImage(number);
    for (int number : {pic::NoMouse, pic::Restart, pic::Loading})
        PictureImage(number);

    // Cuts the window to the skin's shape: its green pixels lie outside the mask and are neither
    // drawn nor clickable.
    setMask(RegionOfNonGreen(skin));
    hiddenButton->hide();
    sidePanel = new CSidePanel(this, engine);
    buttonPages = new CButtonPages(
        this, engine, *this,
        [](QWidget* parent, int control, CKeyInWnd& keys, int profile, int button) -> QWidget* {
            // Pages count profiles from 1, the key field from 0: profile 3 is passed as 2, while
            // the button number goes through unchanged.
            return new CKeyComboInput(parent, control, keys, profile - 1, button);
        });
    // The macro and script editors share the place of the button rows.
    stringEditors = new CStringEditors(this, engine, *this);
    stringEditors->Move(420, 115);
    buttonPages->SetEditorArea(stringEditors);
    sensitivityPage = new CSensitivityPage(this, engine);
    // Without settings libraryView stays null, so its later uses test for that.
    if (librarySettings) {
        libraryView = new CLibraryView(this, engine, *this, *sidePanel, librarySettings);
        engine.SetLibrary(librarySettings, libraryView, documentsFolder);
    }
    connect(sidePanel->back, &QAbstractButton::clicked, buttonPages,
            [this] { buttonPages->OnBack(); });
    // The status picture lies over the pages; the frame controls over everything.
    statusPicture->raise();
    statusHint->raise();
    // The widget raised last lies on top, so this has to follow the creation of the pages and the
    // raising of the status picture; otherwise a page could cover the tabs and buttons.
    for (QWidget* w : std::initializer_list<QWidget*>{okButton, cancelButton, applyButton, tabs[0],
                                                      tabs[1], productButton, progressPicture})
        w->raise();
    notice = new CNoticePanel(this);
    notice->setGeometry(150, 150, 553, 330);
    // Made after the pages and the notice panel because its refresh callback uses both.
    history = std::make_unique<CEditHistory>(
        *this, engine, [this] { RefreshAfterUndo(); },
        [this] {
            // A recording in either editor counts. Page may give null for a mode, which is taken
            // as not recording.
            for (int mode : {1, 2})
                if (CStringPage* page = stringEditors->Page(mode); page && page->Recording())
                    return true;
            return false;
        });
    // Keeps the buttons in step with the stack, whether the change came from a key, a click or a
    // newly recorded step.
    connect(&history->stack, &QUndoStack::indexChanged, this, [this] { UpdateUndoButtons(); });
    connect(&history->stack, &QUndoStack::undoTextChanged, undoButton, [this](const QString& text) {
        // The stack's text is empty when there is nothing to undo, and the plain tip returns. A
        // step named "macro" gives "Undo macro (Ctrl+Z)".
        undoButton->SetTooltipText(text.isEmpty() ? QStringLiteral("Undo (Ctrl+Z)")
                                                  : QStringLiteral("Undo %1 (Ctrl+Z)").arg(text));
    });
    connect(&history->stack, &QUndoStack::redoTextChanged, redoButton, [this](const QString& text) {
        redoButton->SetTooltipText(text.isEmpty() ? QStringLiteral("Redo (Ctrl+Y)")
                                                  : QStringLiteral("Redo %1 (Ctrl+Y)").arg(text));
    });
    connect(undoButton, &QAbstractButton::clicked, this, [this] { history->Undo(); });
    connect(redoButton, &QAbstractButton::clicked, this, [this] { history->Redo(); });
    undoButton->raise();
    redoButton->raise();
    engine.SetEditChanged(false);
    ResetPages();
    // Connecting comes after ResetPages; the other way round, the reset would hide the pages and
    // status picture that the connection has just shown.
    engine.Connect();
    engine.RegisterNotify();
}

// Puts both the widgets and the engine's selection into the start state: profile 1, the button
// assignment (editMode 0), no macro and no script. They are set together because RefreshPages and
// SetJobControls pick their widgets from these values.
void CMainFrameDlg::ResetPages()
{
    statusPicture->hide();
    statusHint->hide();
    productButton->hide();
    tabs[0]->hide();
    tabs[1]->hide();
    progressBar->hide();
    progressPicture->hide();
    engine.transfer.currentProfile = 1;
    engine.editMode = 0;
    engine.transfer.selectedMacro = kNoMacroSelected;
    engine.transfer.selectedScript = kNoScriptSelected;
    sidePanel->Show(false);
    buttonPages->HideAll();
    sensitivityPage->ShowSensitivityPage(false);
}

// Controls are found by object name, which is the control number in decimal, at any depth below
// the window. The number therefore has to be unique. An unknown number gives nullptr, and
// ShowControl and EnableControl then do nothing.
QWidget* CMainFrameDlg::Control(int control) const
{
    return findChild<QWidget*>(QString::number(control));
}

// ---- CMessageBoxes ----

int CMainFrameDlg::ShowBox(std::u16string_view text, std::u16string_view caption, BoxIcon icon,
                           BoxButtons buttons, bool topmost, bool owned)
{
    const BoxRequest request{
        std::u16string(text), std::u16string(caption), icon, buttons, topmost, owned};
    // A handler replaces the box completely, so no modal loop runs.
    if (boxHandler)
        return boxHandler(request);
    QMessageBox::Icon qtIcon = QMessageBox::Critical;
    switch (icon) {
    case BoxIcon::Warning:
        qtIcon = QMessageBox::Warning;
        break;
    case BoxIcon::Question:
        qtIcon = QMessageBox::Question;
        break;
    case BoxIcon::Information:
        qtIcon = QMessageBox::Information;
        break;
    case BoxIcon::Error:
        break;
    }
    // A box gets the window as its parent only when that was asked for and the window is visible;
    // before the window is shown the box stands alone.
    QMessageBox box(qtIcon, Q(caption), Q(text),
                    buttons == BoxButtons::OkCancel ? QMessageBox::Ok | QMessageBox::Cancel
                                                    : QMessageBox::Ok,
                    owned && isVisible() ? this : nullptr);
    if (topmost)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // Closing an OK and Cancel box with Escape counts as Cancel. A box with OK alone can only end
    // as kBoxOk.
    return box.exec() == QMessageBox::Cancel ? kBoxCancel : kBoxOk;
}

// ---- CFrameView ----

void CMainFrameDlg::ShowStatusPicture(int bitmap)
{
    // Bitmap 0 means no status; the hint goes with the picture it explains.
    if (bitmap == 0) {
        statusPicture->hide();
        statusHint->hide();
        return;
    }
    statusPicture->SetPicture(bitmap);
    statusPicture->show();
    statusPicture->raise();
    // The hint belongs to the no-mouse picture alone. With another picture, no callback or an
    // empty answer the text is empty and the label is hidden, which also removes a hint left from
    // before.
    const QString hint = bitmap == pic::NoMouse && accessHint ? accessHint() : QString();
    statusHint->setText(hint);
    statusHint->setVisible(!hint.isEmpty());
    statusHint->raise();
}

void CMainFrameDlg::ShowProgressFrame(int frame)
{
    // The first frame of a job is not the changed marker's picture.
    const int picture =
        frame <= 0 ? pic::JobStarting : pic::FirstProgress + std::min(frame, kProgressFrames - 1);
    // Frame 0 or below shows JobStarting, frame 1 shows FirstProgress + 1, and frames beyond
    // kProgressFrames - 1 stay on the last picture instead of running into unrelated picture
    // numbers.
    progressPicture->SetPictures(picture, picture);
    progressPicture->show();
}

void CMainFrameDlg::ShowChangedMarker(bool shown)
{
    // The widget may still show the last frame of a job, so the marker's own picture is set again
    // before it appears.
    if (shown)
        progressPicture->SetPictures(pic::FirstProgress, pic::FirstProgress);
    progressPicture->setVisible(shown);
}

void CMainFrameDlg::ShowProductPicture(int layoutIndex)
{
    // An index without a layout gives null, and the product picture is hidden.
    const LayoutDescriptor* layout = Layout(layoutIndex);
    if (!layout) {
        productButton->hide();
        return;
    }
    productButton->SetPictures(layout->productPicture);
    if (!layout->productHint.empty())
        productButton->SetTooltipText(Q(layout->productHint));
    productButton->show();
}

void CMainFrameDlg::ShowControl(int control, bool shown)
{
    if (QWidget* w = Control(control))
        w->setVisible(shown);
}

void CMainFrameDlg::EnableControl(int control, bool enabled)
{
    if (QWidget* w = Control(control))
        w->setEnabled(enabled);
}

void CMainFrameDlg::SetPageTabTooltips()
{
    for (int page = 0; page < 2; ++page)
        tabs[static_cast<size_t>(page)]->SetTooltipText(QString::fromLatin1(kTabTooltips[page]));
}

void CMainFrameDlg::SetTabSelected(int page, bool selected)
{
    // Pages outside 0 and 1 are ignored here, which lets ShowMainPage pass its page on unchecked.
    if (page < 0 || page > 1)
        return;
    tabs[static_cast<size_t>(page)]->SetPictures(
        kTabPictures[static_cast<size_t>(page)][selected ? 1 : 0]);
}

void CMainFrameDlg::ResetPageTabPicture(int page)
{
    SetTabSelected(page, false);
}

// Locks the controls when a job starts (false) and frees them when it is over (true).
// UpdateUndoButtons reads engine.jobRunning, so that flag must already be cleared when this is
// called with true, or undo and redo stay grey.
void CMainFrameDlg::SetJobControls(bool enable)
{
    // What was edited before a job starts is a step of its own, whatever started the job.
    if (!enable && history)
        history->Record();
    // Apply, undo and redo do nothing during a job, and look it; after it the marker and Apply
    // show what a save would write again.
    if (enable) {
        engine.RecomputeEditChanged();
        UpdateUndoButtons();
    } else {
        applyButton->setEnabled(false);
        undoButton->setEnabled(false);
        redoButton->setEnabled(false);
    }
    for (CHoverButton* tab : tabs) {
        tab->setEnabled(enable);
        tab->SetBusy(!enable);
    }
    const bool assignment = engine.currentPage == 0;
    sidePanel->EnableForJob(enable, assignment && engine.editMode == 0);
    stringEditors->EnableForJob(enable);
    if (enable) {
        // Locking touches just the profile in view, but freeing covers profiles 1 to 3 and the
        // sensitivity page, so a page locked earlier does not stay locked if the selection has
        // changed meanwhile.
        for (int p = 1; p <= 3; ++p)
            buttonPages->EnableProfilePage(p, true);
        sensitivityPage->Enable(true);
        return;
    }
    if (assignment && engine.editMode == 0)
        buttonPages->EnableProfilePage(engine.transfer.currentProfile, false);
    else if (engine.currentPage == 1)
        sensitivityPage->Enable(false);
}

void CMainFrameDlg::HidePages()
{
    // The offer of kept edits belongs to the mouse that came back; it goes when that mouse goes.
    if (notice && notice->isVisible() && notice->Title() == kKeptEditsTitle)
        notice->hide();
    // The steps describe edits to the mouse that is going away and must not be applied to the next
    // one. The explicit button update is needed because clearing an already empty stack emits no
    // signal.
    if (history)
        history->Clear();
    UpdateUndoButtons();
    sidePanel->Show(false);
    buttonPages->HideAll();
    buttonPages->EmptySelectors();
    sensitivityPage->ShowSensitivityPage(false);
    SetTabSelected(0, false);
    SetTabSelected(1, false);
}

void CMainFrameDlg::ShowMainPage(int page, bool show)
{
    // Page 0 is two widgets, the side panel and the current profile's rows, so they are switched
    // together.
    if (page == 0) {
        sidePanel->Show(show);
        buttonPages->ShowProfilePage(engine.transfer.currentProfile, show);
    } else if (page == 1) {
        sensitivityPage->ShowSensitivityPage(show);
    }
    SetTabSelected(page, show);
}

void CMainFrameDlg::RebuildPages()
{
    // Refills the pages for a new connection. The history is cleared at the end, so no step from
    // the previous connection can be undone into the freshly loaded values.
    buttonPages->PlaceRows();
    sidePanel->RefreshProfileButtons();
    buttonPages->FillSelectors();
    sensitivityPage->LoadSensitivityPage();
    if (libraryView)
        libraryView->RefreshAfterConnection();
    if (history)
        history->Clear();
    UpdateUndoButtons();
}

void CMainFrameDlg::RefreshPages()
{
    // The editors are refreshed whatever page is in view; the rest applies to the assignment page.
    // The side panel is brought back only in editMode 0, so an open editor is not disturbed by it.
    stringEditors->Refresh();
    if (engine.currentPage != 0)
        return;
    if (engine.editMode == 0)
        sidePanel->Show(true);
    buttonPages->ShowProfilePage(engine.transfer.currentProfile, true);
}

int CMainFrameDlg::ChooseDevice(const std::vector<std::u16string>& lines)
{
    if (chooseHandler)
        return chooseHandler(lines);
    CChoiceDialog dialog(isVisible() ? this : nullptr, lines);
    // Gives the index of the chosen line, or -1 when the dialog is cancelled.
    return dialog.exec() == QDialog::Accepted ? dialog.Chosen() : -1;
}

void CMainFrameDlg::CloseWindow()
{
    closed = true;
    // The engine has decided to close, so a later RequestClose must not ask about it again.
    closeAccepted = true;
    done(QDialog::Accepted);
}

void CMainFrameDlg::ShowProfilePage(int profile, bool show)
{
    buttonPages->ShowProfilePage(profile, show);
}

void CMainFrameDlg::SetProfileButtonSelected(int profile, bool selected)
{
    sidePanel->SetProfileButtonSelected(profile, selected);
}

void CMainFrameDlg::UpdateLibraryView()
{
    sidePanel->UpdateLibraryView();
}

void CMainFrameDlg::JobEnded(JobKind kind, bool succeeded)
{
    // What the job changed becomes the base before anybody is told; otherwise the next recorded
    // step would contain the job's changes as if the user had made them.
    if (history)
        history->Rebase();
    if (onJobEnded)
        onJobEnded(kind, succeeded);
}

bool CMainFrameDlg::AskSaveAgain(JobKind kind, const std::u16string& text)
{
    // Shows the offer and returns false straight away, meaning not now. If the user accepts later,
    // the button's callback starts the save, with the job kind it copied here.
    notice->ShowNotice(
        kSaveAgainTitle, Q(text), QStringLiteral("Save again"),
        [this, kind] { engine.SaveAgain(kind); }, QStringLiteral("Not now"));
    return false;
}

void CMainFrameDlg::WithdrawSaveAgain()
{
    if (notice && notice->isVisible() && notice->Title() == kSaveAgainTitle)
        notice->hide();
}

bool CMainFrameDlg::OfferKeptEdits(const std::u16string& text)
{
    // Works like AskSaveAgain: false is returned before the user has answered, and accepting goes
    // through the same OnApply as the Apply button.
    notice->ShowNotice(
        kKeptEditsTitle, Q(text), QStringLiteral("Save now"), [this] { engine.OnApply(); },
        QStringLiteral("Not now"));
    return false;
}

QString CMainFrameDlg::SaveSummaryText()
{
    QStringList lines;
    for (const std::u16string& line : engine.SaveSummaryLines())
        lines << Q(line);
    // With no lines the result is an empty string, which the callers replace with their own words.
    return lines.join(QLatin1Char('\n'));
}

bool CMainFrameDlg::ConfirmRestoreAt(const std::vector<std::u16string>& places, int changes,
                                     bool unsavedEdits)
{
    // A restore needs its answer before it can go on, so this uses the blocking box; Cancel or
    // Escape gives false.
    return ShowBox(RestoreQuestion(places, changes, unsavedEdits), kMessageCaption,
                   BoxIcon::Question, BoxButtons::OkCancel, true, true) == kBoxOk;
}

void CMainFrameDlg::EditStored()
{
    if (history)
        history->Record();
    UpdateUndoButtons();
}

void CMainFrameDlg::ShowSaveSummary()
{
    if (engine.jobRunning || engine.connected != 1)
        return;
    // Records first, so that what has been edited up to the click is a step of its own before Save
    // now can start a job. The changed state is then computed afresh, and the panel stays away if
    // nothing differs.
    if (history)
        history->Record();
    engine.RecomputeEditChanged();
    if (!engine.editChanged)
        return;
    const QString text = SaveSummaryText();
    notice->ShowNotice(
        QStringLiteral("The next save writes"),
        text.isEmpty() ? QStringLiteral("Nothing: the mouse holds every value.") : text,
        QStringLiteral("Save now"), [this] { engine.OnApply(); }, QStringLiteral("Close"));
}

void CMainFrameDlg::UpdateUndoButtons()
{
    // The history is tested before its stack because this can run while there is none, before
    // Initialise has made it or after the destructor has dropped it; both buttons are then grey.
    const bool idle = !engine.jobRunning;
    undoButton->setEnabled(idle && history && history->stack.canUndo());
    redoButton->setEnabled(idle && history && history->stack.canRedo());
}

void CMainFrameDlg::RefreshAfterUndo()
{
    UpdateUndoButtons();
    // A step may have changed the macro or script lists, so the editors are refreshed even when
    // they are not in view. Of the pages, just the visible one is reloaded.
    stringEditors->Refresh();
    if (engine.currentPage == 0 && engine.editMode == 0)
        buttonPages->ShowProfilePage(engine.transfer.currentProfile, true);
    else if (engine.currentPage == 1)
        sensitivityPage->LoadSensitivityPage();
    // Notices with a Save now button describe a save that the undo has just altered, so they are
    // withdrawn. The Save again notice has another button text and stays.
    if (notice->isVisible() && notice->acceptButton->text() == QStringLiteral("Save now"))
        notice->hide();
}

// Apply's tool tip is what it will write.
bool CMainFrameDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == applyButton && event->type() == QEvent::ToolTip) {
        // Returning false leaves the event to the button, which then shows its ordinary tip.
        if (engine.jobRunning || engine.connected != 1)
            return false;
        if (history)
            history->Record();
        engine.RecomputeEditChanged();
        const QString text = SaveSummaryText();
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                           text.isEmpty() ? QStringLiteral("Nothing to save") : text, applyButton);
        // True ends the event here, so the button does not put its own tip over this one.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CMainFrameDlg::MemoryJobEnded(MemoryJobKind kind, bool succeeded,
                                   const MemoryJobReport& report)
{
    // The callback comes before the message box, because the box blocks until the user closes it.
    if (onMemoryJobEnded)
        onMemoryJobEnded(kind, succeeded);
    // No message for a failed job, a verify or a declined restore; what remains is a finished
    // backup or restore.
    if (!succeeded || kind == MemoryJobKind::Verify || report.declined)
        return;
    QString text;
    if (kind == MemoryJobKind::Backup)
        text = QStringLiteral("The whole memory of the mouse is saved.");
    else if (report.written == 0)
        text = QStringLiteral("The mouse already holds this backup; nothing was written.");
    else
        text = QStringLiteral("Restored %1 byte%2, each read back and checked.")
                   .arg(report.written)
                   .arg(report.written == 1 ? QString() : QStringLiteral("s"));
    ShowBox(text.toStdU16String(), kMessageCaption, BoxIcon::Information, BoxButtons::Ok, true,
            true);
}

// A right click on the frame offers the whole-memory backup and restore and the mouse as a text
// file; they are there while a mouse is connected and no job runs.
void CMainFrameDlg::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    const bool ready = engine.connected == 1 && !engine.jobRunning;
    QAction* backup = menu.addAction(QStringLiteral("Back Up the Whole Mouse..."));
    QAction* restore = menu.addAction(QStringLiteral("Restore the Mouse from a Backup..."));
    menu.addSeparator();
    QAction* exportText = menu.addAction(QStringLiteral("Export as Text..."));
    QAction* applyText = menu.addAction(QStringLiteral("Apply a Text File..."));
    for (QAction* action : {backup, restore, exportText, applyText})
        action->setEnabled(ready);
    // The menu runs its own event loop, during which the mouse may go or a job may start; that is
    // why OnBackup and OnRestore test both again. Dismissing the menu gives null, which matches
    // none of the actions.
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == backup)
        OnBackup();
    else if (chosen == restore)
        OnRestore();
    else if (chosen == exportText)
        OnExportText();
    else if (chosen == applyText)
        OnApplyText();
}

// An empty result means that the user cancelled, and both callers then stop.
QString CMainFrameDlg::AskBackupFile(bool save)
{
    if (backupFileHandler)
        return backupFileHandler(save);
    const QString filter = QStringLiteral("Vantor Backups (*.vbk);;All Files (*)");
    if (!save)
        return QFileDialog::getOpenFileName(this, QStringLiteral("Restore the Mouse"),
                                            documentsFolder, filter);
    // The suggested name holds the version as four hex digits padded with zeros, then the local
    // date and time to the minute: version 0x105 starts it with "vantor-0105-". Backups made in
    // different minutes thus get different names.
    const QString name =
        QStringLiteral("vantor-%1-%2.vbk")
            .arg(engine.connectedIdentity.version, 4, 16, QLatin1Char('0'))
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmm")));
    return QFileDialog::getSaveFileName(this, QStringLiteral("Back Up the Mouse"),
                                        QDir(documentsFolder).filePath(name), filter);
}

void CMainFrameDlg::OnBackup()
{
    if (engine.connected != 1 || engine.jobRunning)
        return;
    const QString file = AskBackupFile(true);
    if (!file.isEmpty())
        engine.StartBackup(file);
}

void CMainFrameDlg::OnRestore()
{
    if (engine.connected != 1 || engine.jobRunning)
        return;
    const QString file = AskBackupFile(false);
    if (file.isEmpty())
        return;
    BackupImage backup;
    // The file is read and checked in full before the engine sees it, so a refused file ends in an
    // error box and no job starts.
    const BackupRefusal refusal = ReadBackupFile(file, backup);
    if (refusal != BackupRefusal::None) {
        ShowBox(BackupRefusalText(refusal, file).toStdU16String(), kMessageCaption, BoxIcon::Error,
                BoxButtons::Ok, true, true);
        return;
    }
    engine.StartRestore(backup, file);
}

void CMainFrameDlg::LibraryFileSaved(const SavedLibraryFile& saved)
{
    if (libraryView)
        libraryView->FileSaved(saved);
}

// ---- Frame handlers ----

void CMainFrameDlg::SwitchPage(int page)
{
    // A running job is tested first, so during a job the user is told to wait, whatever the
    // connection state.
    if (engine.jobRunning) {
        ShowBox(MessageCatalogue[MsgPleaseWait], kMessageCaption, BoxIcon::Warning, BoxButtons::Ok,
                true, true);
        return;
    }
    if (engine.connected != 1) {
        ShowError(*this, MsgNoMouse);
        return;
    }
    if (page == engine.currentPage || page < 0 || page > 1)
        return;
    const int old = engine.currentPage;
    // currentPage may hold a value that is no page, and then there is nothing to hide. The old
    // page is hidden before currentPage changes.
    if (old == 0 || old == 1) {
        SetTabSelected(old, false);
        ShowMainPage(old, false);
    }
    engine.currentPage = page;
    ShowMainPage(page, true);
}

void CMainFrameDlg::OnProductPicture()
{
    const LayoutDescriptor* layout = Layout(engine.layoutIndex);
    // fromUserInput also accepts a link without a scheme and completes it.
    if (layout && !layout->productLink.empty())
        QDesktopServices::openUrl(QUrl::fromUserInput(Q(layout->productLink)));
}

bool CMainFrameDlg::RequestClose()
{
    // OnCancel may refuse, and the window then stays open. Once a close has been accepted the
    // engine is not asked again.
    if (!closeAccepted && !engine.OnCancel())
        return false;
    // Set before done(), so that a reject() reached while the dialog closes passes straight
    // through. Calling reject() here instead of done() would come back to this method.
    closeAccepted = true;
    closed = true;
    done(QDialog::Rejected);
    return true;
}

void CMainFrameDlg::reject()
{
    // Qt sends both Escape and the window's close event to reject(), so overriding it brings them
    // through the same question as the Cancel button.
    RequestClose();
}

void CMainFrameDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!skin.isNull())
        p.drawImage(0, 0, skin);
}

// The background drags the window: the platform moves it where it can, else we follow the pointer.
void CMainFrameDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // True means that the platform has taken over the move; the manual drag must then stay off, or
    // both would move the window.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    dragging = true;
    // Keeps the pointer's distance from the window's corner. Pressed at (500, 300) with the window
    // at (400, 250) it is (100, 50); a pointer at (510, 300) then moves the window to (410, 250).
    dragStart = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void CMainFrameDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging)
        move(event->globalPosition().toPoint() - dragStart);
}

void CMainFrameDlg::mouseReleaseEvent(QMouseEvent*)
{
    // The release of any button ends the drag, also when none was going on.
    dragging = false;
}

} // namespace vantor
