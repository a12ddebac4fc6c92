/*
 * Reads HID report descriptors just far enough to find their top-level collections, and builds the
 * interface list from them. ParseTopLevelCollections walks the items in order, tracking the usage
 * page, the pending usage and the nesting depth; DescribesMouse searches its result for the mouse
 * usage. TopLevelInterfaces replaces a path's listed entries with the parsed collections, and
 * keeps the listed ones where the descriptor is unreadable, damaged or without collections.
 */
#include "platform/ReportDescriptor.h"

#include "platform/HidBackend.h"

#include <array>
#include <map>
#include <set>

namespace vantor {

namespace {

// Item prefixes with the size bits masked off (tag and type).
constexpr uint8_t kUsagePage = 0x04;
constexpr uint8_t kPush = 0xA4;
constexpr uint8_t kPop = 0xB4;
constexpr uint8_t kUsage = 0x08;
constexpr uint8_t kInput = 0x80;
constexpr uint8_t kOutput = 0x90;
constexpr uint8_t kCollection = 0xA0;
constexpr uint8_t kFeature = 0xB0;
constexpr uint8_t kEndCollection = 0xC0;
constexpr uint8_t kLongItem = 0xFE;

// Indexed by the low two bits of a prefix; the value 3 stands for four bytes, not three.
constexpr std::array<size_t, 4> kDataSizes = {0, 1, 2, 4};
// Deeper Push nesting than any real device uses is taken for a damaged descriptor.
constexpr size_t kMaxPushDepth = 32;

} // namespace

// Returns 1 only for a descriptor that is well formed as far as it is checked. On 0, out may
// already hold collections found before the damage, so callers must not use it.
int ParseTopLevelCollections(const uint8_t* data, size_t size, std::vector<ReportCollection>& out)
{
    out.clear();
    if (!data)
        return size == 0 ? 1 : 0;
    uint16_t usagePage = 0;
    // Push and Pop save the whole global state in HID; only the usage page matters here, so only
    // that is kept.
    std::vector<uint16_t> pushed;
    // The first Usage since the last main item names the collection that follows.
    bool haveUsage = false;
    uint32_t usage = 0;
    size_t usageSize = 0;
    size_t depth = 0;
    size_t pos = 0;
    while (pos < size) {
        const uint8_t prefix = data[pos];
        // Tested before the size bits are used, since 0xFE would otherwise be read as a short item
        // with two data bytes.
        if (prefix == kLongItem) {
            // Long items: prefix, data size, tag, data. No long item tags are defined.
            if (size - pos < 3 || size - pos - 3 < data[pos + 1])
                return 0;
            pos += 3 + data[pos + 1];
            continue;
        }
        const size_t length = kDataSizes[prefix & 0x03];
        // Written as a subtraction so that nothing can overflow; pos is below size here, so size -
        // pos - 1 does not wrap.
        if (size - pos - 1 < length)
            return 0;
        uint32_t value = 0;
        // Item data is little-endian. The bytes 05 01 give length 1, value 1 and, with the size
        // bits masked off, the item 0x04, a usage page.
        for (size_t i = 0; i < length; ++i)
            value |= static_cast<uint32_t>(data[pos + 1 + i]) << (8 * i);
        pos += 1 + length;

        switch (prefix & 0xFC) {
        case kUsagePage:
            usagePage = static_cast<uint16_t>(value);
            break;
        case kPush:
            if (pushed.size() >= kMaxPushDepth)
                return 0;
            pushed.push_back(usagePage);
            break;
        case kPop:
            if (pushed.empty())
                return 0;
            usagePage = pushed.back();
            pushed.pop_back();
            break;
        case kUsage:
            if (!haveUsage) {
                haveUsage = true;
                usage = value;
                usageSize = length;
            }
            break;
        case kCollection:
            // Only a collection opened at depth 0 is recorded; nested ones just raise the depth.
            if (depth == 0) {
                ReportCollection collection;
                if (haveUsage) {
                    // A four-byte usage carries its own usage page in the high half.
                    collection.usagePage =
                        usageSize == 4 ? static_cast<uint16_t>(usage >> 16) : usagePage;
                    // The low half is the usage: a four-byte 0x00010002 gives page 1 and usage 2,
                    // whatever usage page is current.
                    collection.usage = static_cast<uint16_t>(usage);
                } else {
                    collection.usagePage = usagePage;
                }
                out.push_back(collection);
            }
            ++depth;
            // Usages apply only up to the next main item, so a pending one must not name a later
            // collection.
            haveUsage = false;
            break;
        case kEndCollection:
            if (depth == 0)
                return 0;
            --depth;
            haveUsage = false;
            break;
        case kInput:
        case kOutput:
        case kFeature:
            haveUsage = false;
            break;
        default:
            break;
        }
    }
    // A collection still open at the end means the descriptor was cut short.
    return depth == 0 ? 1 : 0;
}

int DescribesMouse(const uint8_t* data, size_t size)
{
    std::vector<ReportCollection> collections;
    if (ParseTopLevelCollections(data, size, collections) != 1)
        return 0;
    for (const ReportCollection& c : collections)
        if (c.usagePage == kMouseUsagePage && c.usage == kMouseUsage)
            return 1;
    return 0;
}

std::vector<HidInterfaceInfo> TopLevelInterfaces(const std::vector<HidInterfaceInfo>& listed,
                                                 const DescriptorReader& readDescriptor)
{
    std::vector<HidInterfaceInfo> out;
    std::map<std::u16string, int> listedOfPath;
    std::set<std::u16string> described;
    for (const HidInterfaceInfo& entry : listed) {
        // The descriptor is read only at a path's first entry; later entries of the same path
        // reuse the outcome through described.
        if (listedOfPath.count(entry.path) == 0) {
            std::vector<uint8_t> descriptor;
            std::vector<ReportCollection> collections;
            if (readDescriptor && readDescriptor(entry.path, descriptor) == 1 &&
                ParseTopLevelCollections(descriptor.data(), descriptor.size(), collections) == 1 &&
                !collections.empty()) {
                described.insert(entry.path);
                for (size_t c = 0; c < collections.size(); ++c) {
                    // The ids, strings and interface number come from the path's first entry; only
                    // usage and index differ between its collections.
                    HidInterfaceInfo top = entry;
                    top.usagePage = collections[c].usagePage;
                    top.usage = collections[c].usage;
                    top.collectionIndex = static_cast<int>(c);
                    out.push_back(std::move(top));
                }
            }
        }
        // Counts the entries of a path in listing order: three entries of an undescribed path get
        // the indexes 0, 1 and 2. Those of a described path are dropped, as its collections are
        // already in out.
        const int index = listedOfPath[entry.path]++;
        if (described.count(entry.path) == 0) {
            out.push_back(entry);
            out.back().collectionIndex = index;
        }
    }
    return out;
}

} // namespace vantor
