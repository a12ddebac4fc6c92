// OK, Apply, Cancel, the transfer buttons, the changed marker, profile selection and page refresh.
#include "engine/MainFrameEngine.h"

#include "engine/SaveSummary.h"
#include "model/AddressMap.h"
#include "model/FunctionCatalogue.h"

namespace vantor {

// Looks at the cells themselves rather than at editChanged, so the choice between saving and
// finishing rests on what would be written.
bool CMainFrameEngine::AnyDirty() const
{
    for (const ImageCell& cell : editImage.cells)
        if (cell.dirty)
            return true;
    return false;
}

// OK and Apply: refused while a job runs; with changes they save them all, OK closing the
// window once the save succeeded; without, OK closes at once and Apply clears the marker.
void CMainFrameEngine::SaveAllOrFinish(bool closeAfter)
{
    if (jobRunning) {
        ShowWarning(*view, MsgPleaseWait);
        return;
    }
    if (StoreOpenEditor() != 1)
        return;
    TidyUnchangedCells();
    if (AnyDirty())
        StartSaveAllJob(closeAfter);
    else if (closeAfter && (keptEdits.empty() || AskGiveUpChanges()))
        view->CloseWindow();
    else
        SetEditChanged(false);
}

void CMainFrameEngine::OnOk()
{
    SaveAllOrFinish(true);
}

void CMainFrameEngine::OnApply()
{
    SaveAllOrFinish(false);
}

// Mode 1 stores the open macro and mode 2 the open script. In other modes there is nothing to
// store, which counts as success. Returns 0 after showing the message when the store fails.
int CMainFrameEngine::StoreOpenEditor()
{
    const int p = transfer.currentProfile;
    int stored = 1;
    if (editMode == 1)
        stored = strings.StoreMacro(p, transfer.selectedMacro - 2);
    else if (editMode == 2)
        stored = strings.StoreScript(transfer.selectedScript);
    else
        return 1;
    if (stored != 1) {
        ShowError(*view, MsgBufferFull);
        return 0;
    }
    // Storing may have changed cells, so the marker is worked out again.
    RecomputeEditChanged();
    return 1;
}

// Asks without storing, so OnCancel can warn about open edits and still leave the image as it was.
bool CMainFrameEngine::OpenEditorUnstored() const
{
    if (editMode == 1)
        return strings.MacroUnstored(transfer.currentProfile, transfer.selectedMacro - 2);
    if (editMode == 2)
        return strings.ScriptUnstored(transfer.selectedScript);
    return false;
}

void CMainFrameEngine::LeaveEditor()
{
    if (jobRunning || connected != 1)
        return;
    // A list that does not fit stays open with its rows rather than being dropped.
    if (StoreOpenEditor() != 1)
        return;
    // StoreOpenEditor goes by editMode, so the mode may change only after it has run.
    SetEditMode(0);
    RecomputeEditChanged();
}

bool CMainFrameEngine::OnCancel()
{
    // A job that writes is never left half done: the window closes when it has ended.
    if (jobRunning && JobWrites()) {
        closePending = 1;
        view->ShowClosePending();
        return false;
    }
    // The question follows what a save would write now, whatever the marker last showed.
    if (!jobRunning)
        RecomputeEditChanged();
    // During any other job as without one: unsaved edits go only when the user says so.
    return !UnsavedEdits() || AskGiveUpChanges();
}

bool CMainFrameEngine::AskGiveUpChanges()
{
    return view->ShowBox(kGiveUpChangesQuestion, kMessageCaption, BoxIcon::Question,
                         BoxButtons::OkCancel, false, true) == kBoxOk;
}

void CMainFrameEngine::SetEditChanged(bool changed)
{
    if (!changed) {
        ShowEditChanged(false);
        return;
    }
    RecomputeEditChanged();
    view->EditStored();
}

void CMainFrameEngine::ShowEditChanged(bool changed)
{
    view->EnableControl(CtlOk, true);
    view->EnableControl(CtlCancel, true);
    view->EnableControl(CtlApply, changed);
    // During a job the picture shows the job's progress.
    if (changed || !jobRunning)
        view->ShowChangedMarker(changed);
    editChanged = changed ? 1 : 0;
}

void CMainFrameEngine::RecomputeEditChanged()
{
    ShowEditChanged(!SaveAddresses().empty());
    FollowRateCell();
}

const CIcKX41Vx& CMainFrameEngine::SaveImage()
{
    saveImage.cells = editImage.cells;
    saveImage.modelCode = editImage.modelCode;
    saveImage.imageSize = editImage.imageSize;
    const int family = editImage.Family();
    const int p = transfer.currentProfile;
    const int k = transfer.selectedMacro - 2;
    const int s = transfer.selectedScript;
    if (editMode == 1 && strings.MacroUnstored(p, k)) {
        if (const CLVCmdList* list = strings.MacroList(p, k))
            StoreString(saveImage, MacroSlot(family, p, k), *list);
    } else if (editMode == 2 && strings.ScriptUnstored(s)) {
        if (const CLVCmdList* list = strings.ScriptList(s))
            StoreString(saveImage, ScriptSlot(family, s), *list);
    }
    for (ImageCell& cell : saveImage.cells)
        if (HoldsMouseValue(cell))
            cell.dirty = 0;
    return saveImage;
}

std::vector<int> CMainFrameEngine::SaveAddresses()
{
    const CIcKX41Vx& image = SaveImage();
    std::vector<int> addresses;
    for (int a = 0; a < image.imageSize && a < kImageCells; ++a)
        if (image.cells[static_cast<size_t>(a)].dirty)
            addresses.push_back(a);
    return addresses;
}

std::vector<std::u16string> CMainFrameEngine::SaveSummaryLines()
{
    const CIcKX41Vx& image = SaveImage();
    return SaveSummary(image, layoutIndex, sensorType);
}

void CMainFrameEngine::TidyUnchangedCells()
{
    for (ImageCell& cell : editImage.cells)
        if (HoldsMouseValue(cell))
            cell.dirty = 0;
}

// The button picks the table and row, the edit mode the column: 0 profile, 1 macro, 2 script.
// Button 1738 in mode 1 gives UploadMacro.
void CMainFrameEngine::OnTransferButton(int control)
{
    static constexpr JobKind kByMode[2][3] = {
        {JobKind::LoadProfile, JobKind::LoadMacro, JobKind::LoadScript},
        {JobKind::SaveProfile, JobKind::SaveMacro, JobKind::SaveScript},
    };
    static constexpr JobKind kLibraryJobs[2][3] = {
        {JobKind::DownloadProfile, JobKind::DownloadMacro, JobKind::DownloadScript},
        {JobKind::UploadProfile, JobKind::UploadMacro, JobKind::UploadScript},
    };
    // The mode is used as an array index below, so a value outside 0 to 2 must stop here.
    if (editMode < 0 || editMode > 2)
        return;
    const auto mode = static_cast<size_t>(editMode);
    switch (control) {
    case 1733:
        StartJob(kByMode[0][mode]);
        break;
    case 1734:
        StartJob(kByMode[1][mode]);
        break;
    case 1735:
        LoadFromLibrary();
        break;
    case 1736:
        SaveToLibrary();
        break;
    case 1737:
        StartJob(kLibraryJobs[0][mode]);
        break;
    case 1738:
        StartJob(kLibraryJobs[1][mode]);
        break;
    default:
        break;
    }
}

// Ignored while a job runs, because jobs read currentProfile again: BuildPhase2 would otherwise
// fetch data for a different profile than phase 1 did.
void CMainFrameEngine::SelectProfile(int profile)
{
    if (jobRunning || connected != 1 || profile < 1 || profile > 3 ||
        profile == transfer.currentProfile)
        return;
    // The old profile's button and page are switched off while currentProfile still names it.
    view->SetProfileButtonSelected(transfer.currentProfile, false);
    view->ShowProfilePage(transfer.currentProfile, false);
    transfer.currentProfile = profile;
    view->SetProfileButtonSelected(profile, true);
    view->ShowProfilePage(profile, true);
}

void CMainFrameEngine::SetEditMode(int mode)
{
    if (mode == editMode || mode < 0 || mode > 2)
        return;
    view->ShowProfilePage(transfer.currentProfile, false);
    editMode = mode;
    view->ShowProfilePage(transfer.currentProfile, true);
    view->UpdateLibraryView();
    // Opening an editor may have normalised a header byte; leaving it stored its rows.
    if (connected == 1)
        RecomputeEditChanged();
}

void CMainFrameEngine::RefreshPages()
{
    const int p = transfer.currentProfile;
    if (editMode == 1) {
        const int k = transfer.selectedMacro - 2;
        if (p >= 1 && p <= 3 && k >= 0 && k < kMacroSlots) {
            transfer.macroLoaded[static_cast<size_t>(p - 1)][static_cast<size_t>(k)] = 1;
            strings.RefreshMacro(p, k);
        }
    } else if (editMode == 2) {
        const int s = transfer.selectedScript;
        if (s >= 0 && s < kMaxScripts) {
            transfer.scriptLoaded[static_cast<size_t>(s)] = 1;
            strings.RefreshScript(s);
        }
    } else {
        strings.ForgetProfileMacros(p);
        strings.ForgetScripts();
    }
    view->RefreshPages();
    // The open editor now holds what the image holds: its rows are no longer owed.
    RecomputeEditChanged();
}

} // namespace vantor
