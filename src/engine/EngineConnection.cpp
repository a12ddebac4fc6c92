// Connecting to a mouse, plug and unplug events, the waiting frames and the restart state.
#include "engine/MainFrameEngine.h"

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
        if (deviceCount > 1) {
            std::vector<std::u16string> lines;
            for (int i = 0; i < deviceCount; ++i)
                lines.push_back(ChoiceLine(table.GetDeviceVer(i), table.GetDeviceName(i)));
            deviceIndex = view->ChooseDevice(lines);
        }
        // An index outside the list means no mouse was chosen: the window is closed and the rest
        // runs as if none were plugged in.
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
    // Both images are emptied before a model is set, so nothing of a previous mouse carries over,
    // also when the connection fails below.
    editImage.Reset();
    transferImage.Reset();

    bool ok = !empty;
    if (ok) {
        const uint16_t version = table.GetDeviceVer(deviceIndex);
        editImage.SetModel(version);
        transferImage.SetModel(version);
        jobInterval = JobIntervalFor(version);
        const std::u16string path = table.GetDevice(deviceIndex);
        // The order matters, as each step runs only if the one before succeeded: identify the
        // mouse, give the transfer image the same path, then find the layout whose picture is
        // shown.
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
    // Kept for OnDeviceArrival, which looks for these three values when a restarted mouse returns
    // under a new path.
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
    (void)path;
    if (connected == 1)
        return;
    if (restartPending) {
        // The mouse is back from its restart, perhaps under another path: find it by its
        // identity; an unrelated device arriving meanwhile does not end the wait.
        RebuildTable();
        int found = -1;
        // The path is tried first because it can tell two mice of the same model apart; the ids
        // serve only when no path matches.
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
        // Only the paths are replaced. The images are not reset, so their contents survive the
        // restart.
        editImage.SetDevicePath(table.GetDevice(found));
        transferImage.SetDevicePath(table.GetDevice(found));
        SetRestartState(false);
        connected = 1;
        restartPending = 0;
        return;
    }
    RebuildTable();
    // An unchanged number of mice means the arrival was of no concern here. With an empty table
    // the code goes on and resets the window.
    if (table.count > 0 && table.count == deviceCount)
        return;
    connected = 0;
    DisconnectReset();
    if (table.count >= 1)
        Connect();
}

bool CMainFrameEngine::IsCandidate(uint16_t deviceVendorId, uint16_t deviceProductId) const
{
    return LayoutIndexOf(deviceVendorId, deviceProductId, vendorId) >= 0;
}

void CMainFrameEngine::OnDeviceRemoval(std::u16string_view path)
{
    (void)path;
    if (connected != 1)
        return;
    // During a restart the removal is expected. Only the connected flag drops, which lets
    // OnDeviceArrival get past its first check; images and pages stay.
    if (restartPending) {
        connected = 0;
        return;
    }
    RebuildTable();
    // Another device may have gone. If the edited mouse is still listed, only its index is
    // refreshed, since the rebuilt table can have shifted it.
    for (int i = table.count - 1; i >= 0; --i) {
        if (editImage.IsSamePath(table.GetDevice(i))) {
            deviceIndex = i;
            return;
        }
    }
    connected = 0;
    // The edited mouse is gone: reset first, then let Connect take up another one or show that
    // there is none.
    deviceCount = 0;
    DisconnectReset();
    Connect();
}

void CMainFrameEngine::LeavePage()
{
    // Only pages 0 and 1 have a tab; 2 is the value while neither is open.
    if (currentPage == 0 || currentPage == 1)
        view->ResetPageTabPicture(currentPage);
}

void CMainFrameEngine::DisconnectReset()
{
    // Must run before currentPage becomes 2, or the open page's tab would keep its picture.
    LeavePage();
    transfer.currentProfile = 1;
    editMode = 0;
    transfer.selectedScript = kNoScriptSelected;
    transfer.selectedMacro = kNoMacroSelected;
    currentPage = 2;
    buttonFlags.fill(1);
    // The job state and the timers are cleared together, so that no timer goes on driving a job
    // for a mouse that is gone.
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
        // Saved before the 2 overwrites it, so that the same page can be reopened when the mouse
        // returns.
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
    // If no page was open when the restart began, the remembered value is 2 and none is shown now.
    if (currentPage == 0 || currentPage == 1)
        view->ShowMainPage(currentPage, true);
}

} // namespace vantor
