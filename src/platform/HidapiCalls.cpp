/*
 * Passes the CHidapiCalls operations on to the hidapi library, and the descriptor read to the
 * platform's hot-plug code. It adds no checks, state or conversions, so return values and
 * ownership reach the backend just as the called functions give them.
 */
#include "platform/HidapiCalls.h"

#include <hidapi.h>

namespace vantor {

namespace {

class CHidapiLibrary : public CHidapiCalls
{
public:
    int Init() override { return hid_init(); }
    int Exit() override { return hid_exit(); }
    hid_device_info* Enumerate(unsigned short vendorId, unsigned short productId) override
    {
        return hid_enumerate(vendorId, productId);
    }
    void FreeEnumeration(hid_device_info* list) override { hid_free_enumeration(list); }
    hid_device_* OpenPath(const char* path) override { return hid_open_path(path); }
    hid_device_info* GetDeviceInfo(hid_device_* device) override
    {
        return hid_get_device_info(device);
    }
    int SendFeatureReport(hid_device_* device, const unsigned char* data, size_t length) override
    {
        return hid_send_feature_report(device, data, length);
    }
    int GetFeatureReport(hid_device_* device, unsigned char* data, size_t length) override
    {
        return hid_get_feature_report(device, data, length);
    }
    int ReadTimeout(hid_device_* device, unsigned char* data, size_t length,
                    int milliseconds) override
    {
        return hid_read_timeout(device, data, length, milliseconds);
    }
    void Close(hid_device_* device) override { hid_close(device); }
    const wchar_t* Error(hid_device_* device) override { return hid_error(device); }
    // The one operation that does not go to hidapi: ReadNodeReportDescriptor is defined once per
    // platform, next to that platform's CHotplugMonitor.
    int ReadReportDescriptor(const char* path, std::vector<uint8_t>& descriptor) override
    {
        return ReadNodeReportDescriptor(path, descriptor);
    }
};

} // namespace

// Keeps the concrete class private to this source; callers see only the interface, so a fake can
// take its place.
std::unique_ptr<CHidapiCalls> MakeHidapiCalls()
{
    return std::make_unique<CHidapiLibrary>();
}

} // namespace vantor
