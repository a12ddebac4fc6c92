#pragma once

#include "macro/Recorder.h"
#include "macro/StringPages.h"
#include "pages/ButtonPages.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>

class QComboBox;
class QLabel;
class QProgressBar;

namespace vantor {

class CBitmapButton;
class CCmdListWidget;
class CEditDialogRunner;
class CFrameView;
class CMainFrameEngine;
class CRecordingSurface;
class CTimelineView;

// Control numbers of one editor page.
struct StringPageControls
{
    int firstList; // the list of the first macro (script); the others follow
    int clear;
    int remove;
    int moveUp;
    int moveDown;
    int surface;
    int startRecord;
    int stopRecord;
    int timing;
    int insert;
    int delaySelector;
    std::array<int, 3> runModes; // Fire, Loop, Keep Firing
};

inline constexpr StringPageControls kMacroPageControls = {
    1579, 1573, 1572, 1571, 1570, 1597, 1566, 1567, 11, 12, 1529, {1745, 1746, 1747}};
inline constexpr StringPageControls kScriptPageControls = {
    1630, 1638, 1639, 1640, 1641, 1645, 1649, 1648, 1647, 1646, 1599, {1748, 1749, 1750}};
inline constexpr int CtlSizeBar = 1054;

// The run modes of the three run-mode buttons, in button order.
inline constexpr std::array<int, 3> kRunModeButtons = {kRunFire, kRunLoop, kRunKeepFiring};

// The size of the editor's page.
inline constexpr int kStringPageWidth = 268;
inline constexpr int kStringPageHeight = 412;
// The timeline's place in the window: the button picture's area, which shows no button while an
// editor is open, above the editor's title. It hides none of the page's or the frame's controls.
inline constexpr int kTimelineX = 24;
inline constexpr int kTimelineY = 112;
inline constexpr int kTimelineWidth = 380;
inline constexpr int kTimelineHeight = 153;

// The macro page (edit mode 1) or the script page (edit mode 2): the visible command list with
// its buttons, the recording surface with Start Record and Stop Record, the Timing and Insert
// toggles, the delay-step selector, the run-mode buttons and the size display.
class CStringPage : public QWidget
{
    Q_OBJECT
public:
    // `clock` measures the pauses of a recording; nullptr takes the system's clock.
    CStringPage(QWidget* parent, CMainFrameEngine& engine, CFrameView& view, int mode,
                CClock* clock = nullptr);
    ~CStringPage() override;

    int Mode() const { return mode; }
    // Shows the page for the selected macro (script) or hides it; hiding ends a recording.
    void ShowPage(bool show);
    // Reads the selected string's header and list again (after a load or a CLEAR).
    void Refresh();
    // The editing controls follow whether the list holds a parsed string.
    void EnableEditing(bool enable);
    // Off while a job runs (a recording ends), back on after it as the string allows.
    void EnableForJob(bool enable);
    bool EditingEnabled() const { return editing; }
    // "used/capacity" of the visible list.
    QString SizeText() const;
    void RedrawSize();
    // After the rows changed: the size and the changed state follow.
    void RowsChanged();

    CLVCmdList* CurrentList() const;
    StringSlot CurrentSlot() const;
    bool Recording() const { return recorder.IsRecording() != 0; }

    // Handlers of the page's controls.
    void OnClear();
    void OnDelete();
    void OnMoveUp();
    void OnMoveDown();
    void OnStartRecord();
    void OnStopRecord();
    void OnToggleTiming();
    void OnToggleInsert();
    void OnDelayStep(int position);
    void OnRunMode(int mode);
    // Asks for a file and saves the timeline there as a PNG picture.
    void OnSaveTimeline();

    CCmdListWidget* list;
    CBitmapButton* clear;
    CBitmapButton* remove;
    CBitmapButton* moveUp;
    CBitmapButton* moveDown;
    CRecordingSurface* surface;
    CBitmapButton* startRecord;
    CBitmapButton* stopRecord;
    CBitmapButton* timing;
    CBitmapButton* insert;
    QComboBox* delaySelector;
    std::array<CBitmapButton*, 3> runModes{};
    QProgressBar* sizeBar;
    QLabel* sizeLabel;
    QPointer<CTimelineView> timeline; // a child of the window, not of the page
    std::unique_ptr<CEditDialogRunner> dialogs;

private:
    PageToggles& Toggles() const;
    int ListButtonsAllowed();
    void ShowRunMode(int runMode);
    void ShowToggles();
    void FillSelector();
    void SetNavigation(bool enabled);
    void StopRecording();
    void AfterRecordedEvent();

    CMainFrameEngine* engine;
    CFrameView* view;
    int mode;
    const StringPageControls* controls;
    std::unique_ptr<CSystemClock> ownClock;
    CRecorder recorder;
    bool editing = false;
    bool busy = false; // a job runs
    int selectorFamily = 0;
};

// The two editor pages as the assignment pages see them: they show the page of an edit mode in
// the pages' area and tell its state.
class CStringEditors : public QObject, public CStringEditorArea
{
    Q_OBJECT
public:
    CStringEditors(QWidget* parent, CMainFrameEngine& engine, CFrameView& view,
                   CClock* clock = nullptr);

    void ShowEditor(int mode, bool show) override;
    void EnableEditor(bool enable) override;
    bool EditorEnabled() const override;
    QString SizeText(int mode) const override;

    // The page refresh after a load from the mouse or the library: the open page reads its
    // string again.
    void Refresh();
    // Both pages' controls off while a job runs, and back on after it.
    void EnableForJob(bool enable);
    // The page of `mode` (1 macro, 2 script), nullptr for any other mode.
    CStringPage* Page(int mode) const;
    // Moves both pages (they share one place).
    void Move(int x, int y);

    CStringPage* macroPage;
    CStringPage* scriptPage;

private:
    CMainFrameEngine* engine;
};

} // namespace vantor
