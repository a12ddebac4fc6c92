// The transfers between the edit or transfer image and the library files: the load and save
// buttons, and the file ends of uploads and downloads.
#include "engine/MainFrameEngine.h"

#include "library/MacroScriptFile.h"
#include "library/ProfileFile.h"

namespace vantor {

namespace {

bool ValidProfile(int p)
{
    return p >= 1 && p <= kMaxProfiles;
}

bool ValidMacroButton(int button)
{
    return button >= 2 && button <= 7;
}

bool ValidScript(int s)
{
    return s >= 0 && s < kMaxScripts;
}

// Sets the guard for a synchronous library operation and clears it on every way out.
class CJobBracket
{
public:
    explicit CJobBracket(uint8_t& flag_) : flag(&flag_) { *flag = 1; }
    ~CJobBracket() { *flag = 0; }
    CJobBracket(const CJobBracket&) = delete;
    CJobBracket& operator=(const CJobBracket&) = delete;

private:
    uint8_t* flag;
};

} // namespace

void CMainFrameEngine::FindLibraryFolders(bool sibling)
{
    if (!settings)
        return;
    vantor::FindLibraryFolders(folders, *settings,
                               sibling ? LibraryHome::Sibling : LibraryHome::Own, layoutIndex,
                               documentsFolder);
}

void CMainFrameEngine::LoadFromLibrary()
{
    if (jobRunning)
        return;
    const int p = transfer.currentProfile;
    const int family = editImage.Family();
    switch (editMode) {
    case 0: {
        if (!ValidProfile(p)) {
            ShowWarning(*view, MsgBadSelectedProfile);
            return;
        }
        int ok = 0;
        {
            CJobBracket bracket(jobRunning);
            ok = ReadProfileFile(folders, profileSelection, family, fileBuffer, *view) == 1 &&
                 ApplyProfileFile(fileBuffer, editImage, p - 1, transfer) == 1;
        }
        if (!ok) {
            ShowWarning(*view, MsgFailedToLoadProfile);
            return;
        }
        break;
    }
    case 1: {
        if (!ValidProfile(p)) {
            ShowWarning(*view, MsgBadSelectedProfile);
            return;
        }
        if (!ValidMacroButton(transfer.selectedMacro)) {
            ShowWarning(*view, MsgBadSelectedMacro);
            return;
        }
        int ok = 0;
        {
            CJobBracket bracket(jobRunning);
            ok = ReadMacroFile(folders, macroSelection, fileBuffer, *view) == 1 &&
                 ApplyMacroFile(fileBuffer, editImage, p - 1, transfer.selectedMacro - 2) == 1;
        }
        if (!ok) {
            ShowWarning(*view, MsgBadMacroLength);
            return;
        }
        break;
    }
    case 2: {
        if (!ValidScript(transfer.selectedScript)) {
            ShowWarning(*view, MsgBadSelectedScript);
            return;
        }
        int ok = 0;
        {
            CJobBracket bracket(jobRunning);
            ok = ReadScriptFile(folders, scriptSelection, fileBuffer, *view) == 1 &&
                 ApplyScriptFile(fileBuffer, editImage, transfer.selectedScript) == 1;
        }
        if (!ok) {
            ShowWarning(*view, MsgBadScriptLength);
            return;
        }
        break;
    }
    default:
        return;
    }
    RefreshPages();
    SetEditChanged(true);
}

void CMainFrameEngine::SaveToLibrary()
{
    if (jobRunning || !dialogs)
        return;
    const int p = transfer.currentProfile;
    CJobBracket bracket(jobRunning);
    switch (editMode) {
    case 0:
        if (!ValidProfile(p)) {
            ShowWarning(*view, MsgBadSelectedProfile);
            return;
        }
        break;
    case 1:
        // The selection is checked before the editor's list is stored, so that a save without
        // one says why instead of ending silently.
        if (!ValidProfile(p)) {
            ShowWarning(*view, MsgBadSelectedProfile);
            return;
        }
        if (!ValidMacroButton(transfer.selectedMacro)) {
            ShowWarning(*view, MsgBadSelectedMacro);
            return;
        }
        if (strings.StoreMacro(p, transfer.selectedMacro - 2) != 1)
            return;
        break;
    case 2:
        if (!ValidScript(transfer.selectedScript)) {
            ShowWarning(*view, MsgBadSelectedScript);
            return;
        }
        if (strings.StoreScript(transfer.selectedScript) != 1)
            return;
        break;
    default:
        return;
    }
    // The rows just stored are changes a save to the mouse still has to write.
    if (editMode != 0)
        RecomputeEditChanged();
    WriteFileFrom(editImage, editMode);
}

// Builds the profile (mode 0), macro (1) or script (2) file of the current selection from `image`
// and asks where to write it; the browser lists a new file.
void CMainFrameEngine::WriteFileFrom(CIcKX41Vx& image, int mode)
{
    const int p = transfer.currentProfile;
    SavedLibraryFile saved;
    int length = 0;
    int written = 0;
    switch (mode) {
    case 0:
        length = BuildProfileFile(image, p - 1, fileBuffer);
        if (length > 0)
            written = WriteProfileFile(length, fileBuffer, folders, *dialogs, *view, saved);
        break;
    case 1:
        length = BuildMacroFile(image, p - 1, transfer.selectedMacro - 2, fileBuffer, *view);
        if (length > 0)
            written = WriteMacroFile(length, fileBuffer, folders, *dialogs, *view, saved);
        break;
    case 2:
        length = BuildScriptFile(image, transfer.selectedScript, fileBuffer);
        if (length > 0)
            written = WriteScriptFile(length, fileBuffer, folders, *dialogs, *view, saved);
        break;
    default:
        return;
    }
    if (written == 1)
        view->LibraryFileSaved(saved);
    else if (!saved.writeFailure.isEmpty())
        view->LibraryFileNotWritten(saved);
}

// The file an upload sends, read into the transfer image. The readers tell the user what is wrong
// with a file; a file that reads but does not fit its slot says so too.
int CMainFrameEngine::PrepareUploadFile(JobKind kind)
{
    const int p = transfer.currentProfile;
    switch (kind) {
    case JobKind::UploadProfile:
        return ValidProfile(p) &&
               ReadProfileFile(folders, profileSelection, transferImage.Family(), fileBuffer,
                               *view) == 1 &&
               ApplyProfileFile(fileBuffer, transferImage, p - 1, transfer) == 1;
    case JobKind::UploadMacro:
        if (!ValidProfile(p) || !ValidMacroButton(transfer.selectedMacro) ||
            ReadMacroFile(folders, macroSelection, fileBuffer, *view) != 1)
            return 0;
        if (ApplyMacroFile(fileBuffer, transferImage, p - 1, transfer.selectedMacro - 2) != 1) {
            ShowWarning(*view, MsgBadMacroLength);
            return 0;
        }
        return 1;
    case JobKind::UploadScript:
        if (!ValidScript(transfer.selectedScript) ||
            ReadScriptFile(folders, scriptSelection, fileBuffer, *view) != 1)
            return 0;
        if (ApplyScriptFile(fileBuffer, transferImage, transfer.selectedScript) != 1) {
            ShowWarning(*view, MsgBadScriptLength);
            return 0;
        }
        return 1;
    default:
        return 1;
    }
}

// The end of a download: the file is built from the transfer image the job read into.
void CMainFrameEngine::WriteDownloadedFile(JobKind kind)
{
    if (!dialogs)
        return;
    if (kind == JobKind::DownloadProfile)
        WriteFileFrom(transferImage, 0);
    else if (kind == JobKind::DownloadMacro)
        WriteFileFrom(transferImage, 1);
    else if (kind == JobKind::DownloadScript)
        WriteFileFrom(transferImage, 2);
}

} // namespace vantor
