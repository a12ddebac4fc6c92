// Connecting to a mouse, plug and unplug events, the waiting frames and the restart state.
#include "engine/MainFrameEngine.h"

#include <algorithm>
#include <cstdio>

namespace vantor {

namespace {

// "603: Corvane Gaming Mouse": the version in lower-case hex without leading zeros, then the
// product string.
std::u16string ChoiceLine(uint16_t version, const char16_t* product)
{
    // A 16-bit version has at most four hex digits, so the buffer has room to spare: 0x0603 gives
    // "603".
    char hex[8];
    std::snprintf(hex, sizeof hex, "%x", version);
    std::u16string line(hex, hex + std::char_traits<char>::length(hex));
    line += u": ";
    if (product)
        line += product;
    return line;
}

} // namespace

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
    // Connecting comes before registering, so the first table and the user's choice are settled
    // before this registration delivers events.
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
        int preferred = -1;
        for (int i = 0; i < deviceCount && !preferredPath.empty(); ++i)
            if (preferredPath == table.GetDevice(i))
                preferred = i;
        if (preferred >= 0) {
            deviceIndex = preferred;
        } else if (deviceCount > 1) {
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
    // Nothing of a mouse connected before is loaded in the emptied image.
    for (auto& profile : transfer.macroLoaded)
        profile.fill(0);
    transfer.scriptLoaded.fill(0);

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
        // A mouse that could not be identified is not counted: plugging it in again retries.
        deviceCount = 0;
        view->ShowStatusPicture(kNoMousePicture);
        view->ShowProductPicture(-1);
        view->ShowControl(CtlApply, false);
        view->ShowControl(CtlCancel, false);
        return 0;
    }
    connectedIdentity = {table.GetDeviceVID(deviceIndex), table.GetDevicePID(deviceIndex),
                         table.GetDeviceVer(deviceIndex)};
    connected = 1;
    ++connectionCount;
    view->ShowProductPicture(layoutIndex);
    return loadOnConnect ? StartFirstLoadJob() : 1;
}

int CMainFrameEngine::ChooseLayout()
{
    const int index =
        LayoutIndexOf(table.GetDeviceVID(deviceIndex), table.GetDevicePID(deviceIndex), vendorId);
    // Leaves the former layoutIndex in place when the ids have no layout; Connect then takes its
    // failure branch.
    if (index < 0)
        return 0;
    layoutIndex = index;
    view->ShowProductPicture(layoutIndex);
    return 1;
}

void CMainFrameEngine::OnDeviceArrival(std::u16string_view path)
{
    if (restarting) {
        if (connected != 1 && ReturnFromRestart())
            return;
        RestartNewcomer(path);
        return;
    }
    if (connected == 1)
        return;
    RebuildTable();
    if (table.count > 0 && table.count == deviceCount)
        return;
    connected = 0;
    DisconnectReset();
    if (CloseIfPending())
        return;
    if (table.count >= 1)
        Connect();
}

// The mouse is back from its restart, perhaps under another path: find it by its identity. A
// path that was another mouse's before the restart is never taken for it.
bool CMainFrameEngine::ReturnFromRestart()
{
    RebuildTable();
    const auto wasOther = [this](const char16_t* candidate) {
        for (const std::u16string& other : pathsBeforeRestart)
            if (candidate && other == candidate)
                return true;
        return false;
    };
    int found = -1;
    for (int i = 0; i < table.count && found < 0; ++i)
        if (editImage.IsSamePath(table.GetDevice(i)))
            found = i;
    for (int i = 0; i < table.count && found < 0; ++i)
        if (table.GetDeviceVID(i) == connectedIdentity.vendorId &&
            table.GetDevicePID(i) == connectedIdentity.productId &&
            table.GetDeviceVer(i) == connectedIdentity.version && !wasOther(table.GetDevice(i)))
            found = i;
    if (found < 0)
        return false;
    deviceIndex = found;
    deviceCount = table.count;
    editImage.SetDevicePath(table.GetDevice(found));
    transferImage.SetDevicePath(table.GetDevice(found));
    timers->Stop(TimerRestartWait);
    SetRestartState(false);
    connected = 1;
    restarting = 0;
    pathsBeforeRestart.clear();
    if (reloadAfterRestart) {
        reloadAfterRestart = 0;
        ReloadEditImage();
    }
    // What the restart state hid is shown again: bytes that did not hold are still changed, and
    // a rate byte among them still owes its restart.
    RecomputeEditChanged();
    return true;
}

// A mouse arrived while the connected one is away for its restart, or about to leave for it. One
// that plainly is not the restarting mouse (other ids or model, or the path of a mouse that was
// there before) is taken at once. 1 when a mouse was taken.
int CMainFrameEngine::RestartNewcomer(std::u16string_view arrived)
{
    RebuildTable();
    for (int i = 0; i < table.count; ++i) {
        const char16_t* candidate = table.GetDevice(i);
        if (!candidate || editImage.IsSamePath(candidate))
            continue;
        const bool wasThere = std::find(pathsBeforeRestart.begin(), pathsBeforeRestart.end(),
                                        candidate) != pathsBeforeRestart.end();
        if (wasThere && arrived != candidate)
            continue; // there all along: not what arrived
        const bool sameKind = table.GetDeviceVID(i) == connectedIdentity.vendorId &&
                              table.GetDevicePID(i) == connectedIdentity.productId &&
                              table.GetDeviceVer(i) == connectedIdentity.version;
        if (wasThere || !sameKind) {
            GiveUpRestart(candidate);
            return 1;
        }
    }
    return 0;
}

// The restarting mouse has been away for the whole wait: another mouse that is there is taken.
// Without one the window goes on waiting.
void CMainFrameEngine::RestartWaitTick()
{
    timers->Stop(TimerRestartWait);
    if (!restarting || connected == 1 || ReturnFromRestart())
        return;
    RebuildTable();
    for (int i = 0; i < table.count; ++i) {
        if (!editImage.IsSamePath(table.GetDevice(i))) {
            GiveUpRestart(u"");
            return;
        }
    }
}

void CMainFrameEngine::GiveUpRestart(std::u16string_view preferred)
{
    timers->Stop(TimerRestartWait);
    KeepUnsavedEdits();
    connected = 0;
    deviceCount = 0;
    DisconnectReset();
    preferredPath = std::u16string(preferred);
    Connect();
    preferredPath.clear();
}

bool CMainFrameEngine::IsCandidate(uint16_t deviceVendorId, uint16_t deviceProductId) const
{
    return LayoutIndexOf(deviceVendorId, deviceProductId, vendorId) >= 0;
}

void CMainFrameEngine::OnDeviceRemoval(std::u16string_view path)
{
    (void)path;
    if (connected != 1) {
        // Keep the table current, so that a later arrival compares with what is there.
        if (!restarting)
            RebuildTable();
        return;
    }
    if (restarting) {
        // The mouse left for its restart; another mouse that is there is taken if it does not
        // come back in time.
        connected = 0;
        timers->Arm(TimerRestartWait, kRestartWaitMs);
        return;
    }
    RebuildTable();
    for (int i = table.count - 1; i >= 0; --i) {
        if (editImage.IsSamePath(table.GetDevice(i))) {
            deviceIndex = i;
            return;
        }
    }
    // A mouse the platform still lists is still connected, though it could not be opened for
    // its identity just now.
    if (table.IsListed(editImage.devicePath))
        return;
    // A save that waits only for its end has written every byte: it was not cut short.
    const int job = writeEndDue ? -1 : activeJob;
    const bool memory = memoryJob.Active() || memoryEndDue;
    const MemoryJobKind memoryKind = memoryJob.Kind();
    const int memoryWritten = memoryJob.Report().written;
    KeepUnsavedEdits();
    connected = 0;
    deviceCount = 0;
    // A close asked for during a save that the mouse cut short waits no more: the window stays
    // with what it kept.
    closePending = 0;
    DisconnectReset();
    SayCutShort(job, memory, memoryKind, memoryWritten);
    if (connected != 1 && !JobActive())
        Connect();
}

// The mouse of the edit image is still on the bus.
bool CMainFrameEngine::MousePresent()
{
    RebuildTable();
    for (int i = 0; i < table.count; ++i)
        if (editImage.IsSamePath(table.GetDevice(i)))
            return true;
    return false;
}

// Notes every other mouse present before the restart command goes out: the returning mouse is
// none of them. A mouse plugged in while connected was not listed yet, so the table is rebuilt.
void CMainFrameEngine::NoteOtherMice()
{
    pathsBeforeRestart.clear();
    RebuildTable();
    for (int i = 0; i < table.count; ++i) {
        const char16_t* other = table.GetDevice(i);
        if (editImage.IsSamePath(other))
            deviceIndex = i;
        else if (other)
            pathsBeforeRestart.emplace_back(other);
    }
}

// A close asked for during a write job happens once that job has ended.
bool CMainFrameEngine::CloseIfPending()
{
    if (!closePending)
        return false;
    closePending = 0;
    // What the job left unsaved is given up only when the user says so.
    if (UnsavedEdits() && !AskGiveUpChanges())
        return false;
    view->CloseWindow();
    return true;
}

void CMainFrameEngine::LeavePage()
{
    // Only pages 0 and 1 have a tab; 2 is the value while neither is open.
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
    // A job dropped here gives its controls back.
    if (jobRunning)
        view->SetJobControls(true);
    jobRunning = 0;
    restartPending = 0;
    restarting = 0;
    rateWritten = 0;
    pathsBeforeRestart.clear();
    timers->Stop(TimerRestartWait);
    StopAllJobTimers();
    WithdrawSaveAgain();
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
        restarting = 1;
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

} // namespace vantor
