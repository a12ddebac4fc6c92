/*
 * Keeps a table of HID devices and does feature and input report exchanges with them through a
 * backend. A CreateDeviceTable overload picks a filter and BuildTable fills the parallel arrays,
 * whose first count entries are valid; the getters and by-index operations then address devices by
 * their position there. A rebuild can therefore change which device an index means. Device
 * notifications are managed apart from the table, with one recipient at a time.
 */
#include "device/HidClient.h"

#include "messages/MessageCatalogue.h"

#include <algorithm>
#include <cstdio>

namespace vantor {

namespace {
constexpr std::u16string_view kTableCaption = u"MORVEK HID TestSuite";
constexpr std::u16string_view kOpenFailedCaption = u"Open failed";

// The width is a minimum, filled with zeros: 0x4D with width 4 gives "004D", while 0x110 with
// width 1 gives "110".
std::u16string Hex(unsigned value, int width)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", width, value);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

// Widening char by char is enough here, as the text holds only ASCII digits and perhaps a minus
// sign.
std::u16string Decimal(int value)
{
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}
} // namespace

std::u16string FormatIdString(uint16_t vendorId, uint16_t productId)
{
    return u"VID=" + Hex(vendorId, 4) + u", PID=" + Hex(productId, 4);
}

// Both pointers are borrowed. The backend must outlive this object, because the destructor may
// still call it; boxes may be null, and then no box is shown.
CHidClient::CHidClient(CHidBackend& backend_, CMessageBoxes* boxes_)
    : backend(&backend_), boxes(boxes_)
{
    LoadDll();
}

CHidClient::~CHidClient()
{
    if (notificationRegistered)
        backend->UnregisterNotify();
}

int CHidClient::LoadDll()
{
    // The answer is remembered, not asked again for each table: a backend that becomes available
    // later is noticed only after another LoadDll().
    librariesLoaded = backend->IsAvailable() ? 1 : 0;
    return librariesLoaded;
}

// One table build: list the interfaces of the class, open each for its identity and keep the
// accepted ones. Interfaces that cannot be opened or identified are skipped; paths too long for the
// table are skipped rather than cut, so that no entry ever names another device.
int CHidClient::BuildTable(InterfaceClass cls, bool excludeCollection, const Accept& accept)
{
    // Resetting count first leaves the table empty when the build fails; old strings may remain in
    // the arrays, but the index checks hide them. listingFailed tells a failed listing from one
    // without accepted devices, as both return 0.
    count = 0;
    listingFailed = 0;
    if (!librariesLoaded) {
        listingFailed = 1;
        return 0;
    }
    interfaceClass = cls;
    std::vector<HidInterfaceInfo> listed;
    if (backend->ListInterfaces(cls, listed) != 1) {
        listingFailed = 1;
        return 0;
    }
    // The limit applies to the interfaces looked at, so skipped ones use it up too.
    const size_t looked = std::min<size_t>(listed.size(), kDeviceTableSize);
    for (size_t i = 0; i < looked && count < kDeviceTableSize; ++i) {
        const HidInterfaceInfo& info = listed[i];
        if (excludeCollection && IsExcludedCollection(info))
            continue;
        if (info.path.empty() || info.path.size() > static_cast<size_t>(kDeviceTablePathChars))
            continue;
        // Identity mode serves for reading attributes and names; Open(index) asks for Exchange
        // mode when reports are to be moved.
        const HidHandle handle = backend->Open(info.path, OpenMode::Identity);
        if (handle == kNoHandle)
            continue;
        HidAttributes attributes;
        if (backend->GetAttributes(handle, attributes) == 1 && accept(attributes)) {
            // All the arrays are filled at the same position and count grows last, so an entry
            // becomes visible only when it is complete.
            const auto at = static_cast<size_t>(count);
            devicePaths[at] = info.path;
            productNames[at] = Id2ProductString(handle);
            manufacturerNames[at] = Id2ManufactureString(handle);
            idStrings[at] = FormatIdString(attributes.vendorId, attributes.productId);
            versions[at] = attributes.version;
            vendorIds[at] = attributes.vendorId;
            productIds[at] = attributes.productId;
            ++count;
        }
        // Reached for refused devices as well, so no handle stays open after the build.
        backend->Close(handle);
    }
    return count > 0 ? 1 : 0;
}

// Takes a device when its version lies in lowest..highest, both included, and its vendor and
// product match one pair together.
int CHidClient::CreateDeviceTable(const SUsbId* pairs, int pairCount, uint16_t lowest,
                                  uint16_t highest)
{
    return BuildTable(InterfaceClass::Mouse, true, [&](const HidAttributes& a) {
        if (a.version < lowest || a.version > highest)
            return false;
        for (int p = 0; p < pairCount; ++p)
            if (pairs[p].vendorId == a.vendorId && pairs[p].productId == a.productId)
                return true;
        return false;
    });
}

int CHidClient::CreateDeviceTable(const SUsbId* pairs, int pairCount)
{
    return BuildTable(InterfaceClass::Mouse, true, [&](const HidAttributes& a) {
        for (int p = 0; p < pairCount; ++p)
            if (pairs[p].vendorId == a.vendorId && pairs[p].productId == a.productId)
                return true;
        return false;
    });
}

int CHidClient::CreateDeviceTable(uint16_t vendorId, uint16_t productId)
{
    // Only two zeros together mean "everything", which also widens the listing from mice to any
    // HID interface. A single zero is compared literally: 0x1234 with 0 finds only product 0.
    if (vendorId == 0 && productId == 0)
        return BuildTable(InterfaceClass::AnyHid, false, [](const HidAttributes&) { return true; });
    return BuildTable(InterfaceClass::Mouse, false, [&](const HidAttributes& a) {
        return a.vendorId == vendorId && a.productId == productId;
    });
}

int CHidClient::CreateDeviceTable(const uint16_t* versionList, int versionCount)
{
    return BuildTable(InterfaceClass::Mouse, false, [&](const HidAttributes& a) {
        // A negative versionCount is treated as 0, which makes the range empty and accepts no
        // device.
        return std::find(versionList, versionList + std::max(versionCount, 0), a.version) !=
               versionList + std::max(versionCount, 0);
    });
}

// Asks the backend afresh and leaves the table alone, so it can tell whether a device from the
// table is still there. A failed listing also gives 0.
int CHidClient::IsListed(std::u16string_view path)
{
    if (!librariesLoaded || path.empty())
        return 0;
    std::vector<HidInterfaceInfo> listed;
    if (backend->ListInterfaces(InterfaceClass::Mouse, listed) != 1)
        return 0;
    for (const HidInterfaceInfo& info : listed)
        if (info.path == path)
            return 1;
    return 0;
}

int CHidClient::RegisterNotify(CDeviceEventSink* recipient)
{
    if (!recipient || backend->RegisterNotify(recipient) != 1)
        return 0;
    // The recipient is stored only once the backend has accepted it, and is not owned.
    notificationRegistered = 1;
    notificationRecipient = recipient;
    return 1;
}

int CHidClient::UnRegisterNotify()
{
    // If the backend refuses, the flag stays set and the destructor tries again.
    if (!notificationRegistered || backend->UnregisterNotify() != 1)
        return 0;
    notificationRegistered = 0;
    notificationRecipient = nullptr;
    return 1;
}

int CHidClient::ReRegisterNotify(CDeviceEventSink* recipient)
{
    // The old registration is dropped before the new one is tried. If the new one fails,
    // notificationRecipient still names the previous recipient, which RecoverRegisterNotify would
    // then use.
    if (notificationRegistered) {
        backend->UnregisterNotify();
        notificationRegistered = 0;
    }
    return RegisterNotify(recipient);
}

int CHidClient::RecoverRegisterNotify()
{
    if (notificationRegistered) {
        backend->UnregisterNotify();
        notificationRegistered = 0;
    }
    // Nobody was registered, so there is nothing to recover and that counts as success.
    if (!notificationRecipient)
        return 1;
    return RegisterNotify(notificationRecipient);
}

// The pointer leads into the table and is good only until the table is built again; an index
// outside the table gives null. The three text getters below work the same way.
const char16_t* CHidClient::GetDevice(int index) const
{
    return index >= 0 && index < count ? devicePaths[static_cast<size_t>(index)].c_str() : nullptr;
}

const char16_t* CHidClient::GetDeviceName(int index) const
{
    return index >= 0 && index < count ? productNames[static_cast<size_t>(index)].c_str() : nullptr;
}

const char16_t* CHidClient::GetVendorName(int index) const
{
    return index >= 0 && index < count ? manufacturerNames[static_cast<size_t>(index)].c_str()
                                       : nullptr;
}

const char16_t* CHidClient::GetDeviceID(int index) const
{
    return index >= 0 && index < count ? idStrings[static_cast<size_t>(index)].c_str() : nullptr;
}

// 0xFFFF stands for an index outside the table, here and in the two getters below.
uint16_t CHidClient::GetDeviceVID(int index) const
{
    return index >= 0 && index < count ? vendorIds[static_cast<size_t>(index)] : 0xFFFF;
}

uint16_t CHidClient::GetDevicePID(int index) const
{
    return index >= 0 && index < count ? productIds[static_cast<size_t>(index)] : 0xFFFF;
}

uint16_t CHidClient::GetDeviceVer(int index) const
{
    return index >= 0 && index < count ? versions[static_cast<size_t>(index)] : 0xFFFF;
}

// The caller owns the handle and has to give it back through Close().
HidHandle CHidClient::Open(int index)
{
    if (index < 0 || index >= count)
        return kNoHandle;
    return backend->Open(devicePaths[static_cast<size_t>(index)], OpenMode::Exchange);
}

int CHidClient::Close(HidHandle handle)
{
    if (handle == kNoHandle)
        return 0;
    backend->Close(handle);
    return 1;
}

// No length is passed, so the buffer must have room for kInputReadBytes bytes.
int CHidClient::Read(HidHandle handle, uint8_t* buffer)
{
    if (handle == kNoHandle || !buffer)
        return 0;
    return backend->ReadInput(handle, buffer, kInputReadBytes);
}

// The by-index operations build the unfiltered table first when it is empty, and tell the user
// which path would not open.
HidHandle CHidClient::OpenEntryForReport(int index)
{
    if (count <= 0)
        CreateDeviceTable(uint16_t{0}, uint16_t{0});
    if (index < 0 || index >= count)
        return kNoHandle;
    const HidHandle handle = Open(index);
    // An index outside the table has already returned silently; the box is only for a listed
    // device that would not open.
    if (handle == kNoHandle && boxes)
        boxes->ShowBox(devicePaths[static_cast<size_t>(index)], kOpenFailedCaption, BoxIcon::Error,
                       BoxButtons::Ok, false, true);
    return handle;
}

int CHidClient::Write(int index, const uint8_t* buffer, int length)
{
    if (!buffer || length <= 0 || length > static_cast<int>(HidReport().size()))
        return 0;
    const HidHandle handle = OpenEntryForReport(index);
    if (handle == kNoHandle)
        return 0;
    // The report starts as zeros, so a shorter buffer is padded: with length 3, bytes 0 to 2 come
    // from the caller and the rest stay 0.
    HidReport out{};
    std::copy(buffer, buffer + length, out.begin());
    const int result = backend->SetFeature(handle, out);
    backend->Close(handle);
    return result;
}

int CHidClient::Read(int index, uint8_t* buffer, int length)
{
    if (!buffer || length <= 0 || length > static_cast<int>(HidReport().size()))
        return 0;
    const HidHandle handle = OpenEntryForReport(index);
    if (handle == kNoHandle)
        return 0;
    HidReport in{};
    // The first byte of a feature report is its report number, so the caller must set buffer[0]
    // before the call to choose which one is fetched.
    in[0] = buffer[0];
    const int result = backend->GetFeature(handle, in);
    // After a failure the caller's buffer is left as it was.
    if (result == 1)
        std::copy(in.begin(), in.begin() + length, buffer);
    backend->Close(handle);
    return result;
}

int CHidClient::ReadInputReport(int index, uint8_t* buffer, int& length)
{
    if (!buffer || length <= 0) {
        length = 0;
        return 0;
    }
    const HidHandle handle = OpenEntryForReport(index);
    if (handle == kNoHandle) {
        length = 0;
        return 0;
    }
    // On entry length is the room in the buffer, on return what the backend read; the early exits
    // set it to 0.
    length = backend->ReadInput(handle, buffer, length);
    backend->Close(handle);
    return length > 0 ? 1 : 0;
}

std::u16string CHidClient::Id2ProductString(HidHandle handle)
{
    std::u16string text;
    // A missing name becomes one space, so table entries are not empty. Longer names are cut,
    // which paths must not be, since they are used to open the device.
    if (backend->GetProductString(handle, text) != 1 || text.empty())
        return u" ";
    return text.substr(0, kDeviceTableNameChars);
}

std::u16string CHidClient::Id2ManufactureString(HidHandle handle)
{
    std::u16string text;
    if (backend->GetManufacturerString(handle, text) != 1 || text.empty())
        return u" ";
    return text.substr(0, kDeviceTableNameChars);
}

const char16_t* CHidClient::Id2String(uint16_t vendorId, uint16_t productId)
{
    // Each call overwrites the one shared string, so a caller that needs two results must copy the
    // first.
    sharedIdString = FormatIdString(vendorId, productId);
    return sharedIdString.c_str();
}

int CHidClient::IsMorvekProduct(uint16_t vendorId, uint16_t productId) const
{
    (void)productId;
    // The vendor id alone decides; the product id has no influence.
    return std::find(kMakerVendorIds.begin(), kMakerVendorIds.end(), vendorId) !=
                   kMakerVendorIds.end()
               ? 1
               : 0;
}

std::u16string CHidClient::CurrentTableText(int kind) const
{
    if (kind < 0 || kind > 4)
        return u"No Slection";
    std::u16string text;
    // A negative count would turn into a huge size_t, hence the lower bound of 0.
    const auto n = static_cast<size_t>(std::max(count, 0));
    // Kind 0 joins the texts of kinds 1, 2 and 3 in that order; kind 4 is a fuller list of its own
    // and not part of it.
    if (kind == 1 || kind == 0) {
        text += u"All Hid Interface:\n";
        for (size_t i = 0; i < n; ++i)
            text += devicePaths[i] + u"\n";
    }
    if (kind == 2 || kind == 0) {
        text += u"All Hid Device:\n";
        for (size_t i = 0; i < n; ++i)
            text += productNames[i] + u"\n";
    }
    if (kind == 3 || kind == 0) {
        for (size_t i = 0; i < n; ++i)
            text += u"Device: " + idStrings[i] + u"\n";
    }
    if (kind == 4) {
        for (size_t i = 0; i < n; ++i)
            text += u"[" + Decimal(static_cast<int>(i)) + u"] Device: " + idStrings[i] +
                    u"\n      Product=" + productNames[i] + u"\n      Manufacture=" +
                    manufacturerNames[i] + u"\n      VersionNumber=" + Hex(versions[i], 1) + u"\n";
    }
    return text;
}

void CHidClient::ShowCurrentTable(int kind)
{
    if (boxes)
        boxes->ShowBox(CurrentTableText(kind), kTableCaption, BoxIcon::Information, BoxButtons::Ok,
                       false, true);
}

} // namespace vantor
