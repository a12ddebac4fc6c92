#include "platform/HidapiBackend.h"

#include "platform/HotplugMonitor.h"

#include <hidapi.h>

#include <QDebug>
#include <QLoggingCategory>
#include <cstring>

namespace vantor {

Q_LOGGING_CATEGORY(lcHid, "vantor.hid", QtWarningMsg)

namespace {

std::u16string FromWide(const wchar_t* text)
{
    std::u16string out;
    if (!text)
        return out;
    for (; *text; ++text) {
        const auto c = static_cast<uint32_t>(*text);
        if (c < 0x10000) {
            out.push_back(static_cast<char16_t>(c));
        } else if (c <= 0x10FFFF) {
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
    }
    return out;
}

QString Hex(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).toHex(' ');
}

} // namespace

CHidapiBackend::CHidapiBackend() : initialised(hid_init() == 0 ? 1 : 0) {}

CHidapiBackend::~CHidapiBackend()
{
    monitor.reset();
    for (auto& [handle, entry] : open)
        if (entry.device)
            hid_close(entry.device);
    if (initialised)
        hid_exit();
}

int CHidapiBackend::ListInterfaces(InterfaceClass cls, std::vector<HidInterfaceInfo>& out)
{
    out.clear();
    if (!initialised)
        return 0;
    hid_device_info* list = hid_enumerate(0, 0);
    std::map<std::string, int> collectionsSeen;
    for (hid_device_info* d = list; d; d = d->next) {
        if (!d->path)
            continue;
        HidInterfaceInfo info;
        info.path = ToU16(d->path);
        info.vendorId = d->vendor_id;
        info.productId = d->product_id;
        info.version = d->release_number;
        info.product = FromWide(d->product_string);
        info.manufacturer = FromWide(d->manufacturer_string);
        info.usagePage = d->usage_page;
        info.usage = d->usage;
        info.interfaceNumber = d->interface_number;
        info.collectionIndex = collectionsSeen[d->path]++;
        if (cls == InterfaceClass::Mouse &&
            (info.usagePage != kMouseUsagePage || info.usage != kMouseUsage))
            continue;
        out.push_back(std::move(info));
    }
    hid_free_enumeration(list);
    return 1;
}

HidHandle CHidapiBackend::Open(std::u16string_view path, OpenMode mode)
{
    if (!initialised || path.empty())
        return kNoHandle;
    const std::string narrow = ToUtf8(path);
    OpenDevice entry;
    if (mode == OpenMode::Exchange) {
        entry.device = hid_open_path(narrow.c_str());
        if (!entry.device)
            return kNoHandle;
    } else {
        // The identity comes from a fresh listing of this one path; a device gone since the
        // table was listed is simply not found.
        hid_device_info* list = hid_enumerate(0, 0);
        bool found = false;
        for (hid_device_info* d = list; d && !found; d = d->next) {
            if (d->path && narrow == d->path) {
                entry.info.path = std::u16string(path);
                entry.info.vendorId = d->vendor_id;
                entry.info.productId = d->product_id;
                entry.info.version = d->release_number;
                entry.info.product = FromWide(d->product_string);
                entry.info.manufacturer = FromWide(d->manufacturer_string);
                found = true;
            }
        }
        hid_free_enumeration(list);
        if (!found)
            return kNoHandle;
    }
    const HidHandle handle = nextHandle++;
    if (nextHandle <= 0)
        nextHandle = 1;
    open.emplace(handle, std::move(entry));
    return handle;
}

int CHidapiBackend::GetAttributes(HidHandle handle, HidAttributes& attributes)
{
    auto it = open.find(handle);
    if (it == open.end())
        return 0;
    if (it->second.device) {
        hid_device_info* d = hid_get_device_info(it->second.device);
        if (!d)
            return 0;
        attributes = {d->vendor_id, d->product_id, d->release_number};
        return 1;
    }
    const HidInterfaceInfo& info = it->second.info;
    attributes = {info.vendorId, info.productId, info.version};
    return 1;
}

int CHidapiBackend::GetProductString(HidHandle handle, std::u16string& text)
{
    auto it = open.find(handle);
    if (it == open.end() || it->second.info.product.empty())
        return 0;
    text = it->second.info.product;
    return 1;
}

int CHidapiBackend::GetManufacturerString(HidHandle handle, std::u16string& text)
{
    auto it = open.find(handle);
    if (it == open.end() || it->second.info.manufacturer.empty())
        return 0;
    text = it->second.info.manufacturer;
    return 1;
}

int CHidapiBackend::SetFeature(HidHandle handle, const HidReport& report)
{
    auto it = open.find(handle);
    if (it == open.end() || !it->second.device)
        return 0;
    qCDebug(lcHid) << "set" << Hex(report.data(), report.size());
    return hid_send_feature_report(it->second.device, report.data(), report.size()) >= 0 ? 1 : 0;
}

int CHidapiBackend::GetFeature(HidHandle handle, HidReport& report)
{
    auto it = open.find(handle);
    if (it == open.end() || !it->second.device)
        return 0;
    unsigned char buffer[8] = {};
    buffer[0] = report[0];
    const int got = hid_get_feature_report(it->second.device, buffer, report.size());
    if (got < 0)
        return 0;
    std::memcpy(report.data(), buffer, report.size());
    qCDebug(lcHid) << "get" << Hex(report.data(), report.size());
    return 1;
}

int CHidapiBackend::ReadInput(HidHandle handle, uint8_t* buffer, int length)
{
    auto it = open.find(handle);
    if (it == open.end() || !it->second.device || length <= 0)
        return 0;
    const int got = hid_read_timeout(it->second.device, buffer, static_cast<size_t>(length), 0);
    return got > 0 ? got : 0;
}

void CHidapiBackend::Close(HidHandle handle)
{
    auto it = open.find(handle);
    if (it == open.end())
        return;
    if (it->second.device)
        hid_close(it->second.device);
    open.erase(it);
}

int CHidapiBackend::RegisterNotify(CDeviceEventSink* sink)
{
    monitor.reset();
    if (!sink)
        return 0;
    auto candidate = std::make_unique<CHotplugMonitor>(sink);
    if (!candidate->IsRunning())
        return 0;
    monitor = std::move(candidate);
    return 1;
}

int CHidapiBackend::UnregisterNotify()
{
    if (!monitor)
        return 0;
    monitor.reset();
    return 1;
}

} // namespace vantor
