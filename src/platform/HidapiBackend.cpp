/*
 * Serves HID listing, identity queries, feature reports and input reads on top of the CHidapiCalls
 * operations, and hands out integer handles for what is opened. A listing is cached in
 * lastListing; an identity handle copies its entry from there, while an exchange handle holds a
 * real device that Close or the destructor gives back. Reports and input need an exchange handle,
 * and identity queries take either kind. Nothing is listed or opened unless Init succeeded in the
 * constructor. Hot-plug events run apart from the handle table, through a CHotplugMonitor that
 * RegisterNotify creates.
 */
#include "platform/HidapiBackend.h"

#include "platform/HidapiCalls.h"
#include "platform/HotplugMonitor.h"
#include "platform/ReportDescriptor.h"

#include <hidapi.h>

#include <QDebug>
#include <QLoggingCategory>
#include <cstring>
#include <cwchar>

namespace vantor {

// With the threshold at warning, the debug dumps of reports stay silent until a logging rule such
// as vantor.hid.debug=true turns them on.
Q_LOGGING_CATEGORY(lcHid, "vantor.hid", QtWarningMsg)

namespace {

// Works for either width of wchar_t: values below 0x10000 pass through unchanged, surrogates
// included, and larger code points are split in two. Null gives an empty string, and values above
// 0x10FFFF are dropped.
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
            // Example: 0x1F5B1 less 0x10000 is 0xF5B1; its upper bits, 0x3D, give 0xD83D and its
            // lower ten, 0x1B1, give 0xDDB1.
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

// Signed, so that it compares directly with the int counts hidapi returns, where a failure is -1
// and falls below it.
constexpr int kReportBytes = static_cast<int>(std::tuple_size_v<HidReport>);

} // namespace

CHidapiBackend::CHidapiBackend() : CHidapiBackend(MakeHidapiCalls()) {}

CHidapiBackend::CHidapiBackend(std::unique_ptr<CHidapiCalls> calls_) : calls(std::move(calls_))
{
    // Init returns 0 on success, as hid_init does. When it fails, or calls is null, ListAll and
    // Open refuse, so no handle comes to exist and calls is not used again.
    initialised = calls && calls->Init() == 0 ? 1 : 0;
}

CHidapiBackend::~CHidapiBackend()
{
    // Notifications stop first, then the devices are closed, and Exit comes last because it ends
    // the library the devices belong to.
    monitor.reset();
    for (auto& [handle, entry] : open)
        if (entry.device)
            calls->Close(entry.device);
    if (initialised)
        calls->Exit();
}

// Copies the strings out of the library's entry, so the result outlives FreeEnumeration. The
// collection index is not set here; TopLevelInterfaces fills it in.
HidInterfaceInfo CHidapiBackend::InfoOf(const hid_device_info& d) const
{
    HidInterfaceInfo info;
    info.path = ToU16(d.path ? d.path : "");
    info.vendorId = d.vendor_id;
    info.productId = d.product_id;
    info.version = d.release_number;
    info.product = FromWide(d.product_string);
    info.manufacturer = FromWide(d.manufacturer_string);
    info.usagePage = d.usage_page;
    info.usage = d.usage;
    info.interfaceNumber = d.interface_number;
    return info;
}

// The library answers an empty bus and a failed listing alike with no list; its error text tells
// them apart ("No HID devices found..." for the empty bus, nothing set at all in older versions).
bool CHidapiBackend::ListingFailed()
{
    const wchar_t* error = calls->Error(nullptr);
    if (!error || !*error || std::wcscmp(error, L"Success") == 0 ||
        std::wcsncmp(error, L"No HID devices", 14) == 0)
        return false;
    qCWarning(lcHid) << "listing the HID devices failed:"
                     << QString::fromStdU16String(FromWide(error));
    return true;
}

// One entry per top-level collection: hidapi lists one entry per collection that has a usage,
// nested ones included, all under the node's path.
int CHidapiBackend::ListAll(std::vector<HidInterfaceInfo>& all)
{
    all.clear();
    // Emptied before anything can fail, so a failed listing leaves no stale entries for Open to
    // answer from.
    lastListing.clear();
    if (!initialised)
        return 0;
    // In hidapi a vendor or product id of 0 matches any device.
    hid_device_info* list = calls->Enumerate(0, 0);
    if (!list && ListingFailed())
        return 0;
    std::vector<HidInterfaceInfo> listed;
    for (const hid_device_info* d = list; d; d = d->next)
        if (d->path && *d->path)
            listed.push_back(InfoOf(*d));
    // The entries in listed own their strings, so the list can go before the descriptors are read.
    // hidapi accepts a null list here, as on an empty bus.
    calls->FreeEnumeration(list);
    all = TopLevelInterfaces(
        listed, [this](const std::u16string& path, std::vector<uint8_t>& descriptor) {
            return calls->ReadReportDescriptor(ToUtf8(path).c_str(), descriptor);
        });
    lastListing = all;
    return 1;
}

int CHidapiBackend::ListInterfaces(InterfaceClass cls, std::vector<HidInterfaceInfo>& out)
{
    out.clear();
    std::vector<HidInterfaceInfo> all;
    if (ListAll(all) != 1)
        return 0;
    // The cache in lastListing is a separate, unfiltered copy, so moving entries out of all leaves
    // it whole.
    for (HidInterfaceInfo& info : all)
        if (cls == InterfaceClass::AnyHid ||
            (info.usagePage == kMouseUsagePage && info.usage == kMouseUsage))
            out.push_back(std::move(info));
    return 1;
}

// Returns the first entry of the path. The pointer goes into lastListing and dies with the next
// ListAll, so Open copies the entry at once.
const HidInterfaceInfo* CHidapiBackend::Listed(std::u16string_view path) const
{
    for (const HidInterfaceInfo& info : lastListing)
        if (info.path == path)
            return &info;
    return nullptr;
}

HidHandle CHidapiBackend::Open(std::u16string_view path, OpenMode mode)
{
    if (!initialised || path.empty())
        return kNoHandle;
    OpenDevice entry;
    if (mode == OpenMode::Exchange) {
        // Exchange mode goes straight to the device and does not consult the listing, so
        // entry.info keeps its defaults.
        entry.device = calls->OpenPath(ToUtf8(path).c_str());
        if (!entry.device)
            return kNoHandle;
    } else {
        // A table build opens every interface it just listed: answer from that listing, and list
        // again only for a path it does not hold.
        const HidInterfaceInfo* info = Listed(path);
        std::vector<HidInterfaceInfo> fresh;
        if (!info && ListAll(fresh) == 1)
            info = Listed(path);
        if (!info)
            return kNoHandle;
        entry.info = *info;
    }
    const HidHandle handle = nextHandle++;
    if (nextHandle <= 0)
        nextHandle = 1;
    open.emplace(handle, std::move(entry));
    return handle;
}

const CHidapiBackend::OpenDevice* CHidapiBackend::Find(HidHandle handle) const
{
    auto it = open.find(handle);
    return it == open.end() ? nullptr : &it->second;
}

// On failure, whether from an unknown handle or a device without information, attributes is left
// as it was.
int CHidapiBackend::GetAttributes(HidHandle handle, HidAttributes& attributes)
{
    const OpenDevice* entry = Find(handle);
    if (!entry)
        return 0;
    if (entry->device) {
        const hid_device_info* d = calls->GetDeviceInfo(entry->device);
        if (!d)
            return 0;
        attributes = {d->vendor_id, d->product_id, d->release_number};
        return 1;
    }
    attributes = {entry->info.vendorId, entry->info.productId, entry->info.version};
    return 1;
}

// Identity handles answer from the listing, exchange handles from the device's own information.
int CHidapiBackend::IdentityString(HidHandle handle, std::u16string HidInterfaceInfo::*field,
                                   wchar_t* hid_device_info::*wide, std::u16string& text)
{
    const OpenDevice* entry = Find(handle);
    if (!entry)
        return 0;
    std::u16string found = entry->info.*field;
    if (entry->device) {
        const hid_device_info* d = calls->GetDeviceInfo(entry->device);
        found = d ? FromWide(d->*wide) : std::u16string();
    }
    // An empty string counts as a failure, and text is written only on success.
    if (found.empty())
        return 0;
    text = found;
    return 1;
}

int CHidapiBackend::GetProductString(HidHandle handle, std::u16string& text)
{
    return IdentityString(handle, &HidInterfaceInfo::product, &hid_device_info::product_string,
                          text);
}

int CHidapiBackend::GetManufacturerString(HidHandle handle, std::u16string& text)
{
    return IdentityString(handle, &HidInterfaceInfo::manufacturer,
                          &hid_device_info::manufacturer_string, text);
}

// hidapi counts the report id byte in what it sent and fetched, so a whole report is 6 bytes.
int CHidapiBackend::SetFeature(HidHandle handle, const HidReport& report)
{
    // An identity handle has no device, so it fails here just as an unknown handle does.
    const OpenDevice* entry = Find(handle);
    if (!entry || !entry->device)
        return 0;
    qCDebug(lcHid) << "set" << Hex(report.data(), report.size());
    return calls->SendFeatureReport(entry->device, report.data(), report.size()) >= kReportBytes
               ? 1
               : 0;
}

int CHidapiBackend::GetFeature(HidHandle handle, HidReport& report)
{
    const OpenDevice* entry = Find(handle);
    if (!entry || !entry->device)
        return 0;
    // Fetching into a separate buffer keeps the caller's report unchanged when the answer fails or
    // is short.
    HidReport buffer{};
    // hidapi takes the id of the wanted report from the first byte, so the caller must set
    // report[0] before the call.
    buffer[0] = report[0];
    const int got = calls->GetFeatureReport(entry->device, buffer.data(), buffer.size());
    if (got < kReportBytes) {
        qCDebug(lcHid) << "get failed or short:" << got;
        return 0;
    }
    report = buffer;
    qCDebug(lcHid) << "get" << Hex(report.data(), report.size());
    return 1;
}

int CHidapiBackend::ReadInput(HidHandle handle, uint8_t* buffer, int length)
{
    const OpenDevice* entry = Find(handle);
    if (!entry || !entry->device || !buffer || length <= 0)
        return 0;
    // A timeout of 0 returns at once, with 0 when no input is waiting. The -1 of a failed read is
    // turned into 0 below, so callers cannot tell the two apart.
    const int got = calls->ReadTimeout(entry->device, buffer, static_cast<size_t>(length), 0);
    return got > 0 ? got : 0;
}

void CHidapiBackend::Close(HidHandle handle)
{
    auto it = open.find(handle);
    // An unknown or already closed handle is ignored.
    if (it == open.end())
        return;
    if (it->second.device)
        calls->Close(it->second.device);
    open.erase(it);
}

int CHidapiBackend::RegisterNotify(CDeviceEventSink* sink)
{
    // The old monitor goes before the new one is tried, so a null sink or a failed start leaves no
    // notifications at all.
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
