// Device-interface notifications on Windows: a message-only window registered for HID interface
// arrival and removal, whose messages the Qt event loop dispatches on the main thread.
#include "platform/HidapiCalls.h"
#include "platform/HotplugMonitor.h"

#include <windows.h>

#include <dbt.h>
#include <initguid.h>
#include <string>

namespace vantor {

namespace {
// The mouse interface class.
const GUID kMouseInterfaceClass = {
    0x378DE44C, 0x56EF, 0x11D1, {0xBC, 0x8C, 0x00, 0xA0, 0xC9, 0x14, 0x05, 0xDD}};
const wchar_t kWindowClass[] = L"VantorDeviceNotify";
} // namespace

// Its address is stored in the window's user data, which is how the static window procedure finds
// the sink. The sink is not owned and must outlive the window.
struct CHotplugMonitor::Impl
{
    CDeviceEventSink* sink = nullptr;
    HWND window = nullptr;
    HDEVNOTIFY registration = nullptr;

    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        // Some device-change messages carry no data block; with lParam 0 there is no header to
        // read, so they go to the default procedure.
        if (msg == WM_DEVICECHANGE && lParam) {
            auto* self = reinterpret_cast<Impl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            auto* header = reinterpret_cast<DEV_BROADCAST_HDR*>(lParam);
            // The user data is null until the constructor sets it, so messages sent while the
            // window is being created find no Impl. The type must be checked before the block is
            // read as a device interface.
            if (self && header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE) {
                auto* iface = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(lParam);
                const std::wstring name(iface->dbcc_name);
                // wchar_t is 16 bits wide on Windows, so copying unit by unit keeps the UTF-16
                // text intact.
                const std::u16string path(name.begin(), name.end());
                if (wParam == DBT_DEVICEARRIVAL)
                    self->sink->OnDeviceArrival(path);
                else if (wParam == DBT_DEVICEREMOVECOMPLETE)
                    self->sink->OnDeviceRemoval(path);
            }
            return TRUE;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }

    ~Impl()
    {
        // The registration names the window as its target, so it is withdrawn before the window is
        // destroyed.
        if (registration)
            UnregisterDeviceNotification(registration);
        if (window)
            DestroyWindow(window);
    }
};

CHotplugMonitor::CHotplugMonitor(CDeviceEventSink* sink) : impl(std::make_unique<Impl>())
{
    impl->sink = sink;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &Impl::Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kWindowClass;
    // The result is not checked: for a second monitor the class already exists and this call
    // fails, yet the window can still be created from it.
    RegisterClassW(&wc);
    impl->window = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   wc.hInstance, nullptr);
    if (!impl->window)
        return;
    // Set before registering, so that the first notification already finds its Impl.
    SetWindowLongPtrW(impl->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(impl.get()));
    DEV_BROADCAST_DEVICEINTERFACE_W filter = {};
    filter.dbcc_size = sizeof(filter);
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = kMouseInterfaceClass;
    impl->registration =
        RegisterDeviceNotificationW(impl->window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

CHotplugMonitor::~CHotplugMonitor() = default;

// Windows names every top-level collection in its own path, so the descriptor is not needed.
int ReadNodeReportDescriptor(const char* path, std::vector<uint8_t>& descriptor)
{
    (void)path;
    // With 0 returned, TopLevelInterfaces keeps the entries as the library listed them.
    descriptor.clear();
    return 0;
}

bool CHotplugMonitor::IsRunning() const
{
    return impl->registration != nullptr;
}

} // namespace vantor
