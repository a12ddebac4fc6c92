#pragma once

#include "platform/HidBackend.h"

#include <map>
#include <memory>

struct hid_device_;
struct hid_device_info;

namespace vantor {

class CHidapiCalls;
class CHotplugMonitor;

// The real HID services: hidapi (hidraw on Linux) plus the platform's hot-plug source.
class CHidapiBackend : public CHidBackend
{
public:
    CHidapiBackend();
    // Runs on the given calls instead of the library's own.
    explicit CHidapiBackend(std::unique_ptr<CHidapiCalls> calls);
    ~CHidapiBackend() override;

    int IsAvailable() const override { return initialised; }
    // One entry per top-level collection. Where the platform gives a node's report descriptor the
    // collections are read from it, so collections nested in another are not counted; otherwise
    // they are taken in the order the library lists them.
    int ListInterfaces(InterfaceClass cls, std::vector<HidInterfaceInfo>& out) override;
    HidHandle Open(std::u16string_view path, OpenMode mode) override;
    int GetAttributes(HidHandle handle, HidAttributes& attributes) override;
    int GetProductString(HidHandle handle, std::u16string& text) override;
    int GetManufacturerString(HidHandle handle, std::u16string& text) override;
    // Only a full 6-byte report is a success, both ways.
    int SetFeature(HidHandle handle, const HidReport& report) override;
    int GetFeature(HidHandle handle, HidReport& report) override;
    int ReadInput(HidHandle handle, uint8_t* buffer, int length) override;
    void Close(HidHandle handle) override;
    int RegisterNotify(CDeviceEventSink* sink) override;
    int UnregisterNotify() override;

private:
    // An identity handle needs no access to the device: it answers from the listing, so a mouse
    // whose node the user may not open still shows its identity.
    struct OpenDevice
    {
        hid_device_* device = nullptr;
        HidInterfaceInfo info;
    };

    int ListAll(std::vector<HidInterfaceInfo>& all);
    bool ListingFailed();
    const HidInterfaceInfo* Listed(std::u16string_view path) const;
    HidInterfaceInfo InfoOf(const hid_device_info& d) const;
    const OpenDevice* Find(HidHandle handle) const;
    int IdentityString(HidHandle handle, std::u16string HidInterfaceInfo::*field,
                       wchar_t* hid_device_info::*wide, std::u16string& text);

    std::unique_ptr<CHidapiCalls> calls;
    int initialised = 0;
    int nextHandle = 1;
    std::map<HidHandle, OpenDevice> open;
    std::vector<HidInterfaceInfo> lastListing; // every interface of the last listing
    std::unique_ptr<CHotplugMonitor> monitor;
};

} // namespace vantor
