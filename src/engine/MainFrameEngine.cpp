#include "engine/MainFrameEngine.h"

#include "device/platform/Pauser.h"
#include "model/AddressMap.h"
#include "model/FunctionCatalogue.h"

#include <cstdio>

namespace vantor {

namespace {

constexpr int kStartPauseMs = 40;
constexpr int kEndPauseMs = 10;
constexpr int kAfterSavePauseMs = 30;
constexpr int kSettingByteAddress = 5;

bool HasIndicators(int family)
{
    return family != kFamilyKX63;
}

// "603: Corvane Gaming Mouse": the version in lower-case hex without leading zeros, then the
// product string.
std::u16string ChoiceLine(uint16_t version, const char16_t* product)
{
    char hex[8];
    std::snprintf(hex, sizeof hex, "%x", version);
    std::u16string line(hex, hex + std::char_traits<char>::length(hex));
    line += u": ";
    if (product)
        line += product;
    return line;
}

constexpr std::array<char16_t, 6> kMacroButtons = {u'M', u'4', u'5', u'6', u'7', u'8'};

} // namespace

CMainFrameEngine::CMainFrameEngine(CHidBackend& backend, CPauser& pauser_, CFrameView& view_,
                                   CJobTimers& timers_, uint16_t vendorId_)
    : table(backend, &view_), editImage(backend, pauser_), transferImage(backend, pauser_),
      strings(editImage, view_), pauser(&pauser_), view(&view_), timers(&timers_),
      vendorId(vendorId_)
{
    buttonFlags.fill(1);
    strings.SetupStringPages(1);
    transfer.editImage = &editImage;
    transfer.pauser = pauser;
    ResetNames();
    timers->SetHandler([this](int id) { OnTimer(id); });
}

CMainFrameEngine::~CMainFrameEngine()
{
    timers->SetHandler(nullptr);
    StopAllJobTimers();
}

void CMainFrameEngine::SetLibrary(QSettings* settings_, CLibraryDialogs* dialogs_,
                                  const QString& documentsFolder_)
{
    settings = settings_;
    dialogs = dialogs_;
    documentsFolder = documentsFolder_;
}

void CMainFrameEngine::ResetNames()
{
    names[0] = u"Standard";
    for (int p = 1; p <= 3; ++p)
        names[static_cast<size_t>(p)] = u"Profile#" + std::u16string(1, char16_t(u'0' + p));
    for (int p = 1; p <= 3; ++p)
        for (int k = 0; k < 6; ++k)
            names[static_cast<size_t>(4 + 6 * (p - 1) + k)] =
                u"      Macro: Profile#" + std::u16string(1, char16_t(u'0' + p)) + u", Button-" +
                std::u16string(1, kMacroButtons[static_cast<size_t>(k)]);
    for (int s = 0; s < 8; ++s)
        names[static_cast<size_t>(22 + s)] = u"Script #" + std::u16string(1, char16_t(u'1' + s));
}

// ---- Connection ----

int CMainFrameEngine::RebuildTable()
{
    const auto pairs = SupportedDevices(vendorId);
    return table.CreateDeviceTable(pairs.data(), static_cast<int>(pairs.size()), kLowestVersion,
                                   kHighestVersion);
}

int CMainFrameEngine::RegisterNotify()
{
    return table.RegisterNotify(this);
}

int CMainFrameEngine::Start()
{
    transfer.currentProfile = 1;
    editMode = 0;
    const int result = Connect();
    RegisterNotify();
    return result;
}

int CMainFrameEngine::Connect()
{
    RebuildTable();
    deviceIndex = 0;
    bool empty = table.count <= 0;
    if (!empty) {
        deviceCount = table.count;
        if (deviceCount > 1) {
            std::vector<std::u16string> lines;
            for (int i = 0; i < deviceCount; ++i)
                lines.push_back(ChoiceLine(table.GetDeviceVer(i), table.GetDeviceName(i)));
            deviceIndex = view->ChooseDevice(lines);
        }
        if (deviceIndex < 0 || deviceIndex >= deviceCount) {
            deviceIndex = 0;
            deviceCount = 0;
            view->CloseWindow();
            empty = true;
        }
    } else {
        deviceCount = 0;
    }
    view->SetPageTabTooltips();
    editImage.Reset();
    transferImage.Reset();

    bool ok = !empty;
    if (ok) {
        const uint16_t version = table.GetDeviceVer(deviceIndex);
        editImage.SetModel(version);
        transferImage.SetModel(version);
        jobInterval = JobIntervalFor(version);
        const std::u16string path = table.GetDevice(deviceIndex);
        ok = editImage.OpenAndIdentify(path) == 1 && transferImage.SetDevicePath(path) == 1 &&
             ChooseLayout() == 1;
    }
    if (!ok) {
        connected = 0;
        view->ShowStatusPicture(kNoMousePicture);
        view->ShowProductPicture(-1);
        view->ShowControl(CtlApply, false);
        view->ShowControl(CtlCancel, false);
        return 0;
    }
    connectedIdentity = {table.GetDeviceVID(deviceIndex), table.GetDevicePID(deviceIndex),
                         table.GetDeviceVer(deviceIndex)};
    connected = 1;
    view->ShowProductPicture(layoutIndex);
    return StartFirstLoadJob();
}

int CMainFrameEngine::ChooseLayout()
{
    const int index =
        LayoutIndexOf(table.GetDeviceVID(deviceIndex), table.GetDevicePID(deviceIndex), vendorId);
    if (index < 0)
        return 0;
    layoutIndex = index;
    view->ShowProductPicture(layoutIndex);
    return 1;
}

void CMainFrameEngine::OnDeviceArrival(std::u16string_view path)
{
    (void)path;
    if (connected == 1)
        return;
    if (restartPending) {
        // The mouse is back from its restart, perhaps under another path: find it by its
        // identity; an unrelated device arriving meanwhile does not end the wait.
        RebuildTable();
        int found = -1;
        for (int i = 0; i < table.count && found < 0; ++i)
            if (editImage.IsSamePath(table.GetDevice(i)))
                found = i;
        for (int i = 0; i < table.count && found < 0; ++i)
            if (table.GetDeviceVID(i) == connectedIdentity.vendorId &&
                table.GetDevicePID(i) == connectedIdentity.productId &&
                table.GetDeviceVer(i) == connectedIdentity.version)
                found = i;
        if (found < 0)
            return;
        deviceIndex = found;
        deviceCount = table.count;
        editImage.SetDevicePath(table.GetDevice(found));
        transferImage.SetDevicePath(table.GetDevice(found));
        SetRestartState(false);
        connected = 1;
        restartPending = 0;
        return;
    }
    RebuildTable();
    if (table.count > 0 && table.count == deviceCount)
        return;
    connected = 0;
    DisconnectReset();
    if (table.count >= 1)
        Connect();
}

void CMainFrameEngine::OnDeviceRemoval(std::u16string_view path)
{
    (void)path;
    if (connected != 1)
        return;
    if (restartPending) {
        connected = 0;
        return;
    }
    RebuildTable();
    for (int i = table.count - 1; i >= 0; --i) {
        if (editImage.IsSamePath(table.GetDevice(i))) {
            deviceIndex = i;
            return;
        }
    }
    connected = 0;
    deviceCount = 0;
    DisconnectReset();
    Connect();
}

void CMainFrameEngine::LeavePage()
{
    if (currentPage == 0 || currentPage == 1)
        view->ResetPageTabPicture(currentPage);
}

void CMainFrameEngine::DisconnectReset()
{
    LeavePage();
    transfer.currentProfile = 1;
    editMode = 0;
    transfer.selectedScript = kNoScriptSelected;
    transfer.selectedMacro = kNoMacroSelected;
    currentPage = 2;
    buttonFlags.fill(1);
    jobRunning = 0;
    restartPending = 0;
    StopAllJobTimers();
    ShowWaitingFrame(kNoMousePicture);
    view->ShowProductPicture(-1);
    view->HidePages();
    strings.ResetStringPages();
}

// The frame while there is no mouse to edit: no page tabs, only OK, no changed marker, and the
// status picture saying why.
void CMainFrameEngine::ShowWaitingFrame(int picture)
{
    view->ShowControl(CtlPageTab0, false);
    view->ShowControl(CtlPageTab1, false);
    view->EnableControl(CtlOk, true);
    view->EnableControl(CtlCancel, true);
    view->EnableControl(CtlApply, false);
    view->ShowChangedMarker(false);
    editChanged = 0;
    view->ShowStatusPicture(picture);
    view->ShowControl(CtlCancel, false);
    view->ShowControl(CtlApply, false);
}

void CMainFrameEngine::SetRestartState(bool on)
{
    if (on) {
        LeavePage();
        rememberedPage = currentPage;
        currentPage = 2;
        ShowWaitingFrame(kRestartPicture);
        return;
    }
    view->ShowStatusPicture(0);
    view->ShowControl(CtlCancel, true);
    view->ShowControl(CtlApply, true);
    view->ShowControl(CtlPageTab0, true);
    view->ShowControl(CtlPageTab1, true);
    currentPage = rememberedPage;
    if (currentPage == 0 || currentPage == 1)
        view->ShowMainPage(currentPage, true);
}

// ---- Jobs ----

CIcKX41Vx& CMainFrameEngine::ImageOf(const JobTraits& job)
{
    return job.transfer ? transferImage : editImage;
}

void CMainFrameEngine::StartCommands()
{
    editImage.SendControl(5, 0, 0);
    pauser->Pause(kStartPauseMs);
    if (HasIndicators(editImage.Family())) {
        indicatorCounter = 0;
        editImage.SendControl(6, 3, 0);
    }
}

int CMainFrameEngine::BuildPhase1(JobKind kind)
{
    const int p = transfer.currentProfile;
    const int k = transfer.selectedMacro - 2;
    const int s = transfer.selectedScript;
    switch (kind) {
    case JobKind::FirstLoad:
        return BuildConnectList(transfer, editImage);
    case JobKind::SaveAll:
        return BuildDirtyList(transfer, editImage);
    case JobKind::LoadProfile:
        return AppendProfileArea(transfer, editImage, p, false);
    case JobKind::SaveProfile:
        return AppendProfileArea(transfer, editImage, p, true) &&
               AppendReferencedDataForSave(transfer, editImage, p, true);
    case JobKind::DownloadProfile:
        return AppendProfileArea(transfer, transferImage, p, true);
    case JobKind::UploadProfile:
        return AppendProfileArea(transfer, transferImage, p, false) &&
               AppendReferencedDataForSave(transfer, transferImage, p, false);
    case JobKind::LoadMacro:
    case JobKind::DownloadMacro:
    case JobKind::SaveMacro:
    case JobKind::UploadMacro: {
        const bool readNow = kind == JobKind::LoadMacro || kind == JobKind::DownloadMacro;
        if (k < 0 || k >= kMacroSlots)
            return 0;
        return AppendMacroBlock(transfer, ImageOf(TraitsOf(kind)), p, k, readNow);
    }
    case JobKind::LoadScript:
    case JobKind::DownloadScript:
    case JobKind::SaveScript:
    case JobKind::UploadScript: {
        const bool readNow = kind == JobKind::LoadScript || kind == JobKind::DownloadScript;
        if (s < 0 || s >= kMaxScripts)
            return 0;
        return AppendScript(transfer, ImageOf(TraitsOf(kind)), s, readNow);
    }
    }
    return 0;
}

int CMainFrameEngine::BuildPhase2(JobKind kind)
{
    switch (kind) {
    case JobKind::FirstLoad:
        return AppendReferencedData(transfer, editImage, transfer.currentProfile, true);
    case JobKind::LoadProfile:
        return AppendReferencedData(transfer, editImage, transfer.currentProfile, false);
    case JobKind::DownloadProfile:
        return AppendReferencedData(transfer, transferImage, transfer.currentProfile, false);
    default:
        return 0;
    }
}

// A profile upload starts from an empty transfer image. A macro or script upload keeps the
// image's values but forgets what it knew of the mouse, so that every byte the file stores is
// sent, even where an earlier download left the same value in the image.
int CMainFrameEngine::PrepareUpload(JobKind kind)
{
    if (kind == JobKind::UploadProfile) {
        for (ImageCell& cell : transferImage.cells)
            cell = ImageCell{};
    } else if (kind == JobKind::UploadMacro || kind == JobKind::UploadScript) {
        for (ImageCell& cell : transferImage.cells)
            cell.loaded = cell.dirty = 0;
    }
    return PrepareUploadFile(kind);
}

int CMainFrameEngine::StartJob(JobKind kind)
{
    if (kind == JobKind::FirstLoad)
        return StartFirstLoadJob();
    const JobTraits& job = TraitsOf(kind);
    if (connected != 1) {
        ShowError(*view, MsgNoMouse);
        return 0;
    }
    if (kind != JobKind::SaveAll && jobRunning) {
        ShowWarning(*view, MsgPleaseWait);
        return 0;
    }
    if (PrepareUpload(kind) != 1) {
        if (kind == JobKind::UploadProfile)
            ShowError(*view, MsgLoadDefaultProfile);
        return 0;
    }
    StartCommands();
    if (kind == JobKind::SaveMacro &&
        strings.StoreMacro(transfer.currentProfile, transfer.selectedMacro - 2) != 1)
        return 0;
    if (kind == JobKind::SaveScript && strings.StoreScript(transfer.selectedScript) != 1)
        return 0;
    transfer.listCount = 0;
    if (BuildPhase1(kind) != 1 || (transfer.listCount == 0 && kind != JobKind::SaveAll)) {
        transfer.listCount = 0;
        if (kind == JobKind::UploadProfile)
            ShowError(*view, MsgLoadDefaultProfile);
        return 0;
    }
    ProgressStart(job.phase2Timer ? 2 * transfer.listCount : transfer.listCount);
    transfer.listPos = 0;
    activeJob = static_cast<int>(kind);
    timers->Arm(job.timer, jobInterval);
    view->SetJobControls(false);
    jobRunning = 1;
    return 1;
}

int CMainFrameEngine::StartFirstLoadJob()
{
    if (connected != 1) {
        ShowError(*view, MsgNoMouse);
        return 0;
    }
    StartCommands();
    transfer.listCount = 0;
    if (BuildConnectList(transfer, editImage) != 1 || transfer.listCount == 0) {
        transfer.listCount = 0;
        return 0;
    }
    ProgressStart(2 * transfer.listCount);
    view->ShowControl(CtlApply, false);
    view->ShowControl(CtlCancel, false);
    view->ShowStatusPicture(kLoadingPicture);
    transfer.listPos = 0;
    activeJob = static_cast<int>(JobKind::FirstLoad);
    timers->Arm(TimerFirstLoad, jobInterval);
    jobRunning = 1;
    return 1;
}

int CMainFrameEngine::StartSaveAllJob(bool closeAfter)
{
    closeAfterSave = closeAfter ? 1 : 0;
    return StartJob(JobKind::SaveAll);
}

void CMainFrameEngine::OnTimer(int id)
{
    if (activeJob < 0)
        return;
    const JobTraits& job = kJobs[static_cast<size_t>(activeJob)];
    if (id == job.timer)
        Tick(job, false);
    else if (job.phase2Timer && id == job.phase2Timer)
        Tick(job, true);
}

void CMainFrameEngine::Tick(const JobTraits& job, bool phase2)
{
    const int timer = phase2 ? job.phase2Timer : job.timer;
    timers->Stop(timer);
    CIcKX41Vx& image = ImageOf(job);
    if (transfer.listPos < 0 || transfer.listPos >= transfer.listCount) {
        // Nothing left to move (an empty save): the job finishes at its first tick.
        if (job.write)
            FinishWrite(job);
        else
            FinishRead(job);
        return;
    }
    const int address = transfer.transferList[static_cast<size_t>(transfer.listPos)];
    bool ok = true;
    if (job.write) {
        const ImageCell* cell = image.Cell(address);
        if (address >= image.imageSize || !cell)
            ok = false;
        else if (cell->dirty)
            ok = image.WriteCell(address) == 1;
    } else {
        ok = image.ReadCell(address) == 1;
    }
    ++transfer.listPos;
    if (!ok) {
        FailJob(job, phase2);
        return;
    }
    if (phase2)
        ProgressPhase2Step(transfer.listPos);
    else
        ProgressStep(transfer.listPos);
    IndicatorStep();
    if (transfer.listPos < transfer.listCount) {
        timers->Arm(timer, jobInterval);
        return;
    }
    if (!phase2 && job.phase2Timer) {
        const int before = transfer.listCount;
        if (BuildPhase2(job.kind) == 1 && transfer.listCount > before) {
            ProgressPhase2Start(transfer.listCount);
            timers->Arm(job.phase2Timer, jobInterval);
            return;
        }
        transfer.listCount = before;
    }
    if (job.write)
        FinishWrite(job);
    else
        FinishRead(job);
}

void CMainFrameEngine::FinishRead(const JobTraits& job)
{
    activeJob = -1;
    ProgressStep(job.phase2Timer ? 2 * transfer.listCount : transfer.listCount);
    if (HasIndicators(editImage.Family()))
        editImage.SendControl(6, 3, 3);
    if (job.kind == JobKind::FirstLoad) {
        jobRunning = 0;
        PostLoadRefresh();
        view->JobEnded(job.kind, true);
        return;
    }
    // A download writes its file before anything else may start.
    WriteDownloadedFile(job.kind);
    view->SetJobControls(true);
    jobRunning = 0;
    if (job.kind == JobKind::LoadProfile || job.kind == JobKind::LoadMacro ||
        job.kind == JobKind::LoadScript)
        RefreshPages();
    view->JobEnded(job.kind, true);
}

void CMainFrameEngine::FinishWrite(const JobTraits& job)
{
    activeJob = -1;
    if (job.kind == JobKind::SaveAll) {
        AfterSaveAll();
        return;
    }
    if (HasIndicators(editImage.Family()))
        editImage.SendControl(6, 3, 3);
    jobRunning = 0;
    view->SetJobControls(true);
    pauser->Pause(kEndPauseMs);
    ImageOf(job).SendControl(0, 0, 0);
    if (!job.transfer)
        RecomputeEditChanged();
    view->JobEnded(job.kind, true);
}

void CMainFrameEngine::FailJob(const JobTraits& job, bool phase2)
{
    activeJob = -1;
    ShowError(*view, phase2 ? job.failMessage2 : job.failMessage);
    if (HasIndicators(editImage.Family()))
        editImage.SendControl(6, 3, 3);
    if (job.kind == JobKind::FirstLoad) {
        view->ShowControl(CtlApply, true);
        view->ShowControl(CtlCancel, true);
        view->ShowStatusPicture(0);
    } else {
        view->SetJobControls(true);
    }
    jobRunning = 0;
    view->JobEnded(job.kind, false);
}

// Every job timer, the download and upload timers included, so that no job ticks on after the
// mouse is gone.
void CMainFrameEngine::StopAllJobTimers()
{
    for (const JobTraits& job : kJobs) {
        timers->Stop(job.timer);
        if (job.phase2Timer)
            timers->Stop(job.phase2Timer);
    }
    activeJob = -1;
}

void CMainFrameEngine::IndicatorStep()
{
    if (!HasIndicators(editImage.Family()))
        return;
    editImage.SendControl(6, 0, indicatorCounter);
    const LayoutDescriptor* layout = Layout(layoutIndex);
    for (int i = 0; i < 8; ++i) {
        indicatorCounter = indicatorCounter >= 8 ? 1 : indicatorCounter + 1;
        if (layout && layout->indicatorPresent[static_cast<size_t>(indicatorCounter - 1)])
            break;
    }
    editImage.SendControl(6, 1, indicatorCounter);
}

void CMainFrameEngine::ProgressStart(int total)
{
    progress.frame = 0;
    progress.total = total;
    if (total <= 0)
        progress.step = 1;
    else if (total <= 25)
        progress.step = 25 / total;
    else
        progress.step = total / 25;
    view->ShowProgressFrame(0);
}

void CMainFrameEngine::ProgressStep(int pos)
{
    int frame = progress.total <= 25 ? static_cast<int>(pos * progress.step)
                                     : static_cast<int>(pos / progress.step);
    if (frame > 24 || pos >= progress.total)
        frame = 24;
    if (frame != progress.frame && frame >= 0) {
        progress.frame = frame;
        view->ShowProgressFrame(frame);
    }
}

void CMainFrameEngine::ProgressPhase2Start(int count)
{
    const int m = count - progress.total / 2;
    progress.phase2Count = m;
    if (m <= 0)
        progress.step = 1;
    else if (m <= 12)
        progress.step = 12 / m;
    else
        progress.step = m / 12;
}

void CMainFrameEngine::ProgressPhase2Step(int pos)
{
    const int x = pos - progress.total / 2;
    const double value = progress.phase2Count <= 12 ? x * progress.step : x / progress.step;
    const int frame = static_cast<int>(value + 13);
    if (frame != progress.frame && frame >= 1 && frame <= 24) {
        progress.frame = frame;
        view->ShowProgressFrame(frame);
    }
}

void CMainFrameEngine::PostLoadRefresh()
{
    const bool kx63 = editImage.Family() == kFamilyKX63;
    sensorType = (kx63 ? editImage.ValueAt(5) : editImage.ValueAt(6)) & 7;
    bool raised = false;
    if (kx63 && layoutIndex + 1 < 3 && (editImage.ValueAt(LayoutFlags) & 0x81) != 0) {
        ++layoutIndex;
        raised = true;
        view->ShowProductPicture(layoutIndex);
        for (int i = 0; i < 6; ++i)
            names[static_cast<size_t>(22 + i)] = u"Macro #" + std::u16string(1, char16_t(u'1' + i));
    }
    FindLibraryFolders(raised);
    strings.PrepareStringPages();
    view->RebuildPages();
    view->ShowControl(CtlApply, true);
    view->ShowControl(CtlCancel, true);
    view->ShowStatusPicture(0);
    view->ShowControl(CtlPageTab0, true);
    view->ShowControl(CtlPageTab1, true);
    if (currentPage != 0) {
        if (currentPage == 1)
            view->ShowMainPage(1, false);
        currentPage = 0;
        view->ShowMainPage(0, true);
    }
}

void CMainFrameEngine::AfterSaveAll()
{
    if (HasIndicators(editImage.Family()))
        editImage.SendControl(6, 3, 3);
    jobRunning = 0;
    pauser->Pause(kAfterSavePauseMs);
    if (connected) {
        if (restartPending) {
            editImage.SendControl(editImage.Family() == kFamilyKX63 ? 1 : 2, 0, 0);
            SetRestartState(true);
        } else {
            editImage.SendControl(0, 0, 0);
        }
    }
    view->SetJobControls(true);
    view->JobEnded(JobKind::SaveAll, true);
    if (closeAfterSave) {
        view->CloseWindow();
        return;
    }
    SetEditChanged(false);
    view->ShowControl(CtlProgressBar, false);
}

// ---- Buttons and changed state ----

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
    if (AnyDirty())
        StartSaveAllJob(closeAfter);
    else if (closeAfter)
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

bool CMainFrameEngine::OnCancel()
{
    if (jobRunning || !editChanged)
        return true;
    return view->ShowBox(kGiveUpChangesQuestion, kMessageCaption, BoxIcon::Question,
                         BoxButtons::OkCancel, false, true) == kBoxOk;
}

void CMainFrameEngine::SetEditChanged(bool changed)
{
    view->EnableControl(CtlOk, true);
    view->EnableControl(CtlCancel, true);
    view->EnableControl(CtlApply, changed);
    if (changed)
        view->ShowChangedMarker(true);
    editChanged = changed ? 1 : 0;
}

void CMainFrameEngine::RecomputeEditChanged()
{
    bool changed = false;
    for (int a = 0; a < editImage.imageSize && a < kImageCells && !changed; ++a)
        changed = editImage.cells[static_cast<size_t>(a)].dirty != 0;
    SetEditChanged(changed);
}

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

// ---- Pages ----

void CMainFrameEngine::SelectProfile(int profile)
{
    if (jobRunning || connected != 1 || profile < 1 || profile > 3 ||
        profile == transfer.currentProfile)
        return;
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
}

} // namespace vantor
