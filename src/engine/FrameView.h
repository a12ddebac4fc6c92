#pragma once

#include "engine/MemoryJob.h"
#include "engine/TextJob.h"
#include "library/LibraryFile.h"
#include "messages/MessageCatalogue.h"

#include <string>
#include <vector>

namespace vantor {

// Control numbers of the main window the engine shows, hides or enables.
enum FrameControl : int
{
    CtlOk = 1,
    CtlCancel = 2,
    CtlApply = 3,
    CtlStatusPicture = 1009,
    CtlProgressBar = 1052,
    CtlProductPicture = 1090,
    CtlPageTab0 = 1093,
    CtlPageTab1 = 1094,
    CtlProgressPicture = 1751,
};

// Pictures of the big status picture 1009 and the progress frames of 1751.
inline constexpr int kNoMousePicture = 284;
inline constexpr int kLoadingPicture = 493;
inline constexpr int kRestartPicture = 836;
inline constexpr int kFirstProgressFrame = 633; // frame f shows bitmap 633 + f, 25 frames
inline constexpr int kProgressFrames = 25;

// The fourteen transfer jobs.
enum class JobKind : int
{
    FirstLoad,
    SaveAll,
    LoadProfile,
    SaveProfile,
    DownloadProfile,
    UploadProfile,
    LoadMacro,
    SaveMacro,
    DownloadMacro,
    UploadMacro,
    LoadScript,
    SaveScript,
    DownloadScript,
    UploadScript,
};

// What the engine asks of the main window. The real window draws; tests record.
class CFrameView : public CMessageBoxes
{
public:
    // Picture 1009 with `bitmap`; 0 hides it.
    virtual void ShowStatusPicture(int bitmap) = 0;
    // Picture button 1751 with progress frame `frame` (0..24), made visible.
    virtual void ShowProgressFrame(int frame) = 0;
    // The changed marker: 1751 with its first picture keyed on pure green, or hidden.
    virtual void ShowChangedMarker(bool shown) = 0;
    // The product picture button with the picture of `layoutIndex`; -1 hides it.
    virtual void ShowProductPicture(int layoutIndex) = 0;
    virtual void ShowControl(int control, bool shown) = 0;
    virtual void EnableControl(int control, bool enabled) = 0;
    // Tool tips of the two page tab buttons.
    virtual void SetPageTabTooltips() = 0;
    // The tab picture of `page` goes back to its not-selected state.
    virtual void ResetPageTabPicture(int page) = 0;
    // Turns off (or back on) the controls that must not act during a job.
    virtual void SetJobControls(bool enable) = 0;
    // Hides the assignment pages of the three layouts and the macro and script pages.
    virtual void HidePages() = 0;
    // Shows main page `page` (0 assignment page of the current profile, 1 sensitivity page).
    virtual void ShowMainPage(int page, bool show) = 0;
    // Rebuilds every page from the edit image after a first load; selections are cleared.
    virtual void RebuildPages() = 0;
    // Re-reads the pages from the edit image after a load from the mouse or the library.
    virtual void RefreshPages() = 0;
    // The choice among several mice: one line each; the chosen index or -1 for Cancel.
    virtual int ChooseDevice(const std::vector<std::u16string>& lines) = 0;
    // Closes the main window (the program ends).
    virtual void CloseWindow() = 0;
    // Shows or hides the page of `profile` in the current edit mode (the button page, or the
    // macro or script editor).
    virtual void ShowProfilePage(int profile, bool show) = 0;
    // The picture of profile button 1..3: selected or not.
    virtual void SetProfileButtonSelected(int profile, bool selected) = 0;
    // Shows the library view and buttons that belong to the edit mode.
    virtual void UpdateLibraryView() = 0;
    // A library file was written; the browser lists a new one.
    virtual void LibraryFileSaved(const SavedLibraryFile& saved) { (void)saved; }
    // A library file could not be written: its message was shown, `saved.writeFailure` says why.
    virtual void LibraryFileNotWritten(const SavedLibraryFile& saved) { (void)saved; }
    // Bytes the save job `kind` wrote did not hold on the mouse; `text` says how many and where.
    // True when the user wants to save again now; a window that asks later calls SaveAgain.
    virtual bool AskSaveAgain(JobKind kind, const std::u16string& text)
    {
        (void)kind;
        (void)text;
        return false;
    }
    // The "Save again" offer is withdrawn: its mouse went away. The window hides its notice.
    virtual void WithdrawSaveAgain() {}
    // A mouse came back with edits that had not reached it; `text` is what a save now writes.
    // True when the user wants them saved now; a window that asks later calls OnApply.
    virtual bool OfferKeptEdits(const std::u16string& text)
    {
        (void)text;
        return false;
    }
    // A whole-memory job moved on: steps done of the steps known so far.
    virtual void MemoryProgress(int done, int total)
    {
        (void)done;
        (void)total;
    }
    // Before a restore writes: `changes` bytes of the mouse will change; true to go on. The window
    // asks; `unsavedEdits` says the edit copy holds changes the reload after the restore drops.
    virtual bool ConfirmRestore(int changes, bool unsavedEdits);
    // The same question with the places the restore changes, in the save summary's words. The
    // window names them; a view without a place for them asks as above.
    virtual bool ConfirmRestoreAt(const std::vector<std::u16string>& places, int changes,
                                  bool unsavedEdits)
    {
        (void)places;
        return ConfirmRestore(changes, unsavedEdits);
    }
    // A whole-memory job ended, after its own end actions.
    virtual void MemoryJobEnded(MemoryJobKind kind, bool succeeded, const MemoryJobReport& report)
    {
        (void)kind;
        (void)succeeded;
        (void)report;
    }
    // An edit stored a value and the changed state was shown again: the window takes the step for
    // undo at once.
    virtual void EditStored() {}
    // Before an applied text is set into the edit image and saved: what the save writes, in the
    // summary's words; true to go on. The window asks.
    virtual bool ConfirmTextApply(const QString& file, const std::vector<std::u16string>& summary);
    // A text export or apply ended (an apply that saves ends with the save's JobEnded).
    virtual void TextJobEnded(TextJobKind kind, bool succeeded)
    {
        (void)kind;
        (void)succeeded;
    }
    // A close was asked for during a write job: the window says it closes when the job ends.
    virtual void ShowClosePending() {}
    // A job ended, after its own end actions.
    virtual void JobEnded(JobKind kind, bool succeeded)
    {
        (void)kind;
        (void)succeeded;
    }
};

} // namespace vantor
