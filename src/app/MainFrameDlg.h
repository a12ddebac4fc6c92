#pragma once

#include "engine/FrameView.h"
#include "engine/JobTimers.h"
#include "engine/MainFrameEngine.h"
#include "platform/InstanceLock.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QProgressBar;
class QSettings;

namespace vantor {

class CBitmapButton;
class CButtonPages;
class CEditHistory;
class CNoticePanel;
class CHoverButton;
class CPauser;
class CPictureLabel;
class CSensitivityPage;
class CLibraryView;
class CSidePanel;
class CStringEditors;

// The undo and redo buttons of the bottom bar.
inline constexpr int CtlUndo = 1990;
inline constexpr int CtlRedo = 1991;

// One message box the window was asked to show.
struct BoxRequest
{
    std::u16string text;
    std::u16string caption;
    BoxIcon icon = BoxIcon::Error;
    BoxButtons buttons = BoxButtons::Ok;
    bool topmost = false;
    bool owned = false;
};

// The main window: the skinned frameless dialog with its tabs, frame buttons, status and progress
// pictures, and the pages; it shows what the engine asks for and hands every click to it.
class CMainFrameDlg : public QDialog, public CFrameView
{
    Q_OBJECT
public:
    // `timers` drives the jobs; the window's own Qt timers when none is given.
    CMainFrameDlg(CHidBackend& backend, CPauser& pauser, uint16_t vendorId,
                  const QString& lockFolder = {}, CJobTimers* timers = nullptr);
    ~CMainFrameDlg() override;

    // The library's settings key and the folder its default folders are made in; without them
    // the library is not used. Set before Initialise.
    void SetLibrary(QSettings* settings, const QString& documentsFolder);
    // Builds the pages, puts them into their start state, connects and registers for hot-plug.
    void Initialise();

    // CMessageBoxes and CFrameView.
    int ShowBox(std::u16string_view text, std::u16string_view caption, BoxIcon icon,
                BoxButtons buttons, bool topmost, bool owned) override;
    void ShowStatusPicture(int bitmap) override;
    void ShowProgressFrame(int frame) override;
    void ShowChangedMarker(bool shown) override;
    void ShowProductPicture(int layoutIndex) override;
    void ShowControl(int control, bool shown) override;
    void EnableControl(int control, bool enabled) override;
    void SetPageTabTooltips() override;
    void ResetPageTabPicture(int page) override;
    void SetJobControls(bool enable) override;
    void HidePages() override;
    void ShowMainPage(int page, bool show) override;
    void RebuildPages() override;
    void RefreshPages() override;
    int ChooseDevice(const std::vector<std::u16string>& lines) override;
    void CloseWindow() override;
    void ShowProfilePage(int profile, bool show) override;
    void SetProfileButtonSelected(int profile, bool selected) override;
    void UpdateLibraryView() override;
    void JobEnded(JobKind kind, bool succeeded) override;
    void MemoryJobEnded(MemoryJobKind kind, bool succeeded, const MemoryJobReport& report) override;
    void LibraryFileSaved(const SavedLibraryFile& saved) override;
    bool AskSaveAgain(JobKind kind, const std::u16string& text) override;
    void EditStored() override;
    bool ConfirmRestoreAt(const std::vector<std::u16string>& places, int changes,
                          bool unsavedEdits) override;
    void WithdrawSaveAgain() override;
    bool OfferKeptEdits(const std::u16string& text) override;
    void TextJobEnded(TextJobKind kind, bool succeeded) override;

    // What the next save writes, in words: on the panel (a click on the changed marker) and as
    // Apply's tool tip.
    void ShowSaveSummary();
    QString SaveSummaryText();
    // The pages show the edit image and the lists again after an undo or redo.
    void RefreshAfterUndo();

    // The page tabs 1093 and 1094.
    void SwitchPage(int page);
    void ResetPages();
    void OnProductPicture();
    // The close request (Cancel, Escape, the window's close): true when the window closed.
    bool RequestClose();
    // The frame's context menu: a backup of the whole mouse into a file, and a restore from one.
    void OnBackup();
    void OnRestore();
    // The widget of a control number, nullptr when there is none.
    QWidget* Control(int control) const;

    std::unique_ptr<CQtJobTimers> qtTimers;
    CMainFrameEngine engine;
    std::unique_ptr<CInstanceLock> instanceMutex;
    bool otherInstanceRunning = false;
    bool closed = false;

    CButtonPages* buttonPages = nullptr;
    CSensitivityPage* sensitivityPage = nullptr;
    CSidePanel* sidePanel = nullptr;
    CStringEditors* stringEditors = nullptr;
    CLibraryView* libraryView = nullptr;
    std::unique_ptr<CEditHistory> history;
    CNoticePanel* notice = nullptr;

    // Answers message boxes and the mouse choice instead of the user (tests, the screenshot tool).
    std::function<int(const BoxRequest&)> boxHandler;
    std::function<int(const std::vector<std::u16string>&)> chooseHandler;
    // Told after every job (the simulator keeps its state file with it).
    std::function<void(JobKind, bool)> onJobEnded;
    // Names the backup file instead of the file dialogs (tests): `save` for a backup.
    std::function<QString(bool save)> backupFileHandler;
    // Names the text file instead of the file dialogs (tests): `save` for an export.
    std::function<QString(bool save)> textFileHandler;
    // The frame's menu: the mouse as a text file, and a text file applied to the mouse.
    void OnExportText();
    void OnApplyText();
    // Told after every backup, verify and restore.
    std::function<void(MemoryJobKind, bool)> onMemoryJobEnded;
    // Explains why a listed mouse could not be opened; empty when nothing is known.
    std::function<QString()> accessHint;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BuildFrame();
    void UpdateUndoButtons();
    void SetTabSelected(int page, bool selected);
    QString AskBackupFile(bool save);
    QString AskTextFile(bool save);

    QImage skin;
    CHoverButton* okButton = nullptr;
    CHoverButton* cancelButton = nullptr;
    CHoverButton* applyButton = nullptr;
    CHoverButton* undoButton = nullptr;
    CHoverButton* redoButton = nullptr;
    std::array<CHoverButton*, 2> tabs{};
    CBitmapButton* productButton = nullptr;
    CBitmapButton* progressPicture = nullptr;
    CBitmapButton* hiddenButton = nullptr;
    CPictureLabel* statusPicture = nullptr;
    QLabel* statusHint = nullptr;
    QProgressBar* progressBar = nullptr;
    QSettings* librarySettings = nullptr;
    QString documentsFolder;
    QPoint dragStart;
    bool dragging = false;
    bool closeAccepted = false;
};

} // namespace vantor
