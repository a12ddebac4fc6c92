#pragma once

#include "device/ModelTable.h"
#include "platform/HidBackend.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace vantor {

class CMessageBoxes;

inline constexpr int kDeviceTableSize = 127;
inline constexpr int kDeviceTablePathChars = 1023;
inline constexpr int kDeviceTableNameChars = 127;
inline constexpr int kInputReadBytes = 256;

// Finds the HID devices the program can talk to and keeps them in a fixed-size table, with
// by-index feature-report operations and a diagnostic dump for other users of the class.
class CHidClient
{
public:
    explicit CHidClient(CHidBackend& backend, CMessageBoxes* boxes = nullptr);
    virtual ~CHidClient();

    CHidClient(const CHidClient&) = delete;
    CHidClient& operator=(const CHidClient&) = delete;

    int LoadDll();

    // Devices matching one of the pairs with a version in lowest..highest (both included).
    int CreateDeviceTable(const SUsbId* pairs, int pairCount, uint16_t lowest, uint16_t highest);
    // Vendor 0 and product 0: every HID device; otherwise mouse-class devices of the one pair.
    int CreateDeviceTable(uint16_t vendorId, uint16_t productId);
    int CreateDeviceTable(const SUsbId* pairs, int pairCount);
    // Mouse-class devices whose version is one of `versions`.
    int CreateDeviceTable(const uint16_t* versionList, int versionCount);
    // 1 when the platform still lists a mouse interface at `path`, whether or not it could be
    // opened for its identity just now.
    int IsListed(std::u16string_view path);

    int RegisterNotify(CDeviceEventSink* recipient);
    int UnRegisterNotify();
    int ReRegisterNotify(CDeviceEventSink* recipient);
    int RecoverRegisterNotify();

    int GetRecognizedDevices() const { return count; }
    const char16_t* GetDevice(int index) const;
    const char16_t* GetDeviceName(int index) const;
    const char16_t* GetVendorName(int index) const;
    const char16_t* GetDeviceID(int index) const;
    uint16_t GetDeviceVID(int index) const;
    uint16_t GetDevicePID(int index) const;
    uint16_t GetDeviceVer(int index) const;

    HidHandle Open(int index);
    int Close(HidHandle handle);
    int Read(HidHandle handle, uint8_t* buffer);
    int Write(int index, const uint8_t* buffer, int length);
    int Read(int index, uint8_t* buffer, int length);
    int ReadInputReport(int index, uint8_t* buffer, int& length);

    std::u16string Id2ProductString(HidHandle handle);
    std::u16string Id2ManufactureString(HidHandle handle);
    const char16_t* Id2String(uint16_t vendorId, uint16_t productId);
    int IsMorvekProduct(uint16_t vendorId, uint16_t productId) const;

    // The table as the diagnostic box shows it, and the box itself (caption "MORVEK HID
    // TestSuite").
    std::u16string CurrentTableText(int kind) const;
    void ShowCurrentTable(int kind);
    int ModifyDeviceRegistry(int flag);

    int count = 0;
    // 1 when the last table build found nothing because the platform could not list its devices,
    // as opposed to finding no matching device.
    int listingFailed = 0;
    InterfaceClass interfaceClass = InterfaceClass::Mouse;
    int notificationRegistered = 0;
    CDeviceEventSink* notificationRecipient = nullptr;
    std::array<std::u16string, kDeviceTableSize> devicePaths;
    std::array<std::u16string, kDeviceTableSize> productNames;
    std::array<std::u16string, kDeviceTableSize> manufacturerNames;
    std::array<std::u16string, kDeviceTableSize> idStrings;
    std::array<std::u16string, kDeviceTableSize> registryKeyNames;
    std::array<uint16_t, kDeviceTableSize> versions{};
    std::array<uint16_t, kDeviceTableSize> vendorIds{};
    std::array<uint16_t, kDeviceTableSize> productIds{};
    int librariesLoaded = 0;

private:
    using Accept = std::function<bool(const HidAttributes&)>;
    int BuildTable(InterfaceClass cls, bool excludeCollection, const Accept& accept);
    HidHandle OpenEntryForReport(int index);

    CHidBackend* backend;
    CMessageBoxes* boxes;
    std::u16string sharedIdString;
};

// "VID=%04X, PID=%04X"
std::u16string FormatIdString(uint16_t vendorId, uint16_t productId);

// Vendor ids of the maker's products.
inline constexpr std::array<uint16_t, 6> kMakerVendorIds = {kMakerVendorId, 0x3A1E, 0x3A1F,
                                                            0x3A20,         0x3A21, 0x3A22};

} // namespace vantor
