#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

using HidReport = std::array<uint8_t, 6>;
using HidHandle = int;
inline constexpr HidHandle kNoHandle = -1;

// Usage page and usage of the top-level collection that makes an interface a mouse interface.
inline constexpr uint16_t kMouseUsagePage = 0x01;
inline constexpr uint16_t kMouseUsage = 0x02;

// One present HID interface as the platform lists it (one top-level collection).
struct HidInterfaceInfo
{
    std::u16string path;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t version = 0;
    std::u16string product;      // empty when the device gives none
    std::u16string manufacturer; // empty when the device gives none
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    int interfaceNumber = -1;
    int collectionIndex = 0; // 0 for the first top-level collection listed for this path
};

struct HidAttributes
{
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t version = 0;
};

// Which interfaces a listing returns: the mouse interface class, or every HID interface.
enum class InterfaceClass
{
    Mouse,
    AnyHid,
};

enum class OpenMode
{
    Identity, // no access rights needed: attributes and strings only
    Exchange, // write access for feature reports
};

// Receives device arrival and removal, always on the main thread.
class CDeviceEventSink
{
public:
    virtual ~CDeviceEventSink() = default;
    virtual void OnDeviceArrival(std::u16string_view path) = 0;
    virtual void OnDeviceRemoval(std::u16string_view path) = 0;
    // Whether a device with these ids may be one the sink looks for; where the platform knows a
    // node's ids, the comings and goings of other devices are not told.
    virtual bool IsCandidate(uint16_t vendorId, uint16_t productId) const
    {
        (void)vendorId;
        (void)productId;
        return true;
    }
};

// The machine's HID services: list, open, identity, feature reports, notifications.
class CHidBackend
{
public:
    virtual ~CHidBackend() = default;

    // 1 when the platform's HID services can be used at all.
    virtual int IsAvailable() const { return 1; }
    // Fills `out` with the interfaces present now, in a stable order; 1 on success (an empty bus
    // included), 0 when the platform could not list them.
    virtual int ListInterfaces(InterfaceClass cls, std::vector<HidInterfaceInfo>& out) = 0;
    virtual HidHandle Open(std::u16string_view path, OpenMode mode) = 0;
    virtual int GetAttributes(HidHandle handle, HidAttributes& attributes) = 0;
    virtual int GetProductString(HidHandle handle, std::u16string& text) = 0;
    virtual int GetManufacturerString(HidHandle handle, std::u16string& text) = 0;
    // 1 when the device took the 6-byte report.
    virtual int SetFeature(HidHandle handle, const HidReport& report) = 0;
    // 1 and `report` filled with the device's 6-byte report.
    virtual int GetFeature(HidHandle handle, HidReport& report) = 0;
    // Reads an input report of up to `length` bytes; the number read, or 0.
    virtual int ReadInput(HidHandle handle, uint8_t* buffer, int length) = 0;
    virtual void Close(HidHandle handle) = 0;

    // Arrival and removal of interfaces reach `sink` on the main thread until unregistered.
    virtual int RegisterNotify(CDeviceEventSink* sink) = 0;
    virtual int UnregisterNotify() = 0;
};

// True when a listed interface is the third top-level collection of USB interface 1, which the
// supported-device search leaves out. Where paths name the collection (Windows: "&mi_01&col03",
// in any case) the path says so; on hidraw one node serves all collections of an interface, so the
// interface number and the collection's place in the node's report descriptor say it.
bool IsExcludedCollection(const HidInterfaceInfo& info);

std::u16string ToU16(std::string_view utf8);
std::string ToUtf8(std::u16string_view text);

} // namespace vantor
