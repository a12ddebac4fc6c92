#pragma once

#include "platform/HidBackend.h"

#include <map>
#include <memory>

struct hid_device_;

namespace vantor {

class CHotplugMonitor;

// The real HID services: hidapi (hidraw on Linux) plus the platform's hot-plug source.
class CHidapiBackend : public CHidBackend
{
public:
    CHidapiBackend();
    ~CHidapiBackend() override;

    int IsAvailable() const override { return initialised; }
    int ListInterfaces(InterfaceClass cls, std::vector<HidInterfaceInfo>& out) override;
    HidHandle Open(std::u16string_view path, OpenMode mode) override;
    int GetAttributes(HidHandle handle, HidAttributes& attributes) override;
    int GetProductString(HidHandle handle, std::u16string& text) override;
    int GetManufacturerString(HidHandle handle, std::u16string& text) override;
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

    int initialised = 0;
    int nextHandle = 1;
    std::map<HidHandle, OpenDevice> open;
    std::unique_ptr<CHotplugMonitor> monitor;
};

} // namespace vantor
