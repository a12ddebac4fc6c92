#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct hid_device_;
struct hid_device_info;

namespace vantor {

// hidapi's C calls, one virtual operation per call, so that the backend's own code runs against a
// scripted fake as well as against the library. Results and ownership are hidapi's own: a list from
// Enumerate is given back through FreeEnumeration, a device from OpenPath through Close, and
// GetDeviceInfo's answer belongs to the device.
class CHidapiCalls
{
public:
    virtual ~CHidapiCalls() = default;

    virtual int Init() = 0;
    virtual int Exit() = 0;
    virtual hid_device_info* Enumerate(unsigned short vendorId, unsigned short productId) = 0;
    virtual void FreeEnumeration(hid_device_info* list) = 0;
    virtual hid_device_* OpenPath(const char* path) = 0;
    virtual hid_device_info* GetDeviceInfo(hid_device_* device) = 0;
    virtual int SendFeatureReport(hid_device_* device, const unsigned char* data,
                                  size_t length) = 0;
    virtual int GetFeatureReport(hid_device_* device, unsigned char* data, size_t length) = 0;
    virtual int ReadTimeout(hid_device_* device, unsigned char* data, size_t length,
                            int milliseconds) = 0;
    virtual void Close(hid_device_* device) = 0;
    // The last failure's text; `device` null asks about the last library-wide call.
    virtual const wchar_t* Error(hid_device_* device) = 0;

    // The report descriptor of the node at `path`, read without opening the node (on Linux from
    // the HID device's report_descriptor file in sysfs); 1 on success, 0 where the platform
    // cannot say.
    virtual int ReadReportDescriptor(const char* path, std::vector<uint8_t>& descriptor) = 0;
};

// The library's calls.
std::unique_ptr<CHidapiCalls> MakeHidapiCalls();

// Reads the report descriptor of a device node without opening it; 1 on success. Supplied by the
// platform's device-notification code (udev on Linux).
int ReadNodeReportDescriptor(const char* path, std::vector<uint8_t>& descriptor);

} // namespace vantor
