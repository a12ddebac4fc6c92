// Renaming the device in the system's device registry exists only on Windows; elsewhere there is
// no such registry and nothing is renamed.
#include "device/HidClient.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace vantor {

#ifdef _WIN32
namespace {
// The one device whose registry entries the diagnostic rename touches.
constexpr wchar_t kUsbEnumKey[] = L"SYSTEM\\CurrentControlSet\\Enum\\USB\\VID_3A1D&PID_0066";
constexpr wchar_t kHidEnumKey[] = L"SYSTEM\\CurrentControlSet\\Enum\\HID\\VID_3A1D&PID_0066";
constexpr wchar_t kMfg[] = L"Pallas";
constexpr wchar_t kDeviceDesc[] = L"Pallas Gaming Mosue";
} // namespace

int CHidClient::ModifyDeviceRegistry(int flag)
{
    HKEY parent = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, flag == 0 ? kUsbEnumKey : kHidEnumKey, 0,
                      KEY_READ | KEY_WRITE, &parent) != ERROR_SUCCESS)
        return 0;
    int found = 0;
    for (DWORD i = 0; i < static_cast<DWORD>(kDeviceTableSize); ++i) {
        wchar_t name[kDeviceTableNameChars + 1];
        DWORD length = kDeviceTableNameChars + 1;
        if (RegEnumKeyExW(parent, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        registryKeyNames[i] = std::u16string(name, name + length);
        HKEY instance = nullptr;
        if (RegOpenKeyExW(parent, name, 0, KEY_SET_VALUE, &instance) == ERROR_SUCCESS) {
            RegSetValueExW(instance, L"Mfg", 0, REG_SZ, reinterpret_cast<const BYTE*>(kMfg),
                           sizeof kMfg);
            RegSetValueExW(instance, L"DeviceDesc", 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(kDeviceDesc), sizeof kDeviceDesc);
            RegCloseKey(instance);
        }
        ++found;
    }
    RegCloseKey(parent);
    return found > 0 ? 1 : 0;
}
#else
int CHidClient::ModifyDeviceRegistry(int flag)
{
    (void)flag;
    return 0;
}
#endif

} // namespace vantor
