#pragma once

#include "platform/HidBackend.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vantor {

// A top-level collection of a HID report descriptor, named by its usage page and usage.
struct ReportCollection
{
    uint16_t usagePage = 0;
    uint16_t usage = 0;
};

// Lists the top-level collections of a report descriptor in the order they appear; collections
// nested inside another are not listed. 1 for a well-formed descriptor; 0 when an item runs past
// the end, an End Collection has no open collection, a collection is left open, or a Pop has no
// Push before it. `out` then holds the collections found before the fault.
int ParseTopLevelCollections(const uint8_t* data, size_t size, std::vector<ReportCollection>& out);

// 1 when the descriptor parses and one of its top-level collections is a mouse.
int DescribesMouse(const uint8_t* data, size_t size);

// Reads the report descriptor of the node at a path; 1 on success.
using DescriptorReader = std::function<int(const std::u16string& path, std::vector<uint8_t>&)>;

// One entry per top-level collection, from a listing in which a node's path may carry one entry per
// collection that has a usage, nested ones included (hidapi on hidraw). Where the node's descriptor
// reads and parses, its top-level collections replace the node's entries, numbered from 0 in
// descriptor order; otherwise the node's entries stay, numbered in listed order. Identity fields
// come from the node's first entry.
std::vector<HidInterfaceInfo> TopLevelInterfaces(const std::vector<HidInterfaceInfo>& listed,
                                                 const DescriptorReader& readDescriptor);

} // namespace vantor
