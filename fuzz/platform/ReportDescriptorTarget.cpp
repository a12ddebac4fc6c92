// Report descriptors as a device node's sysfs file gives them: any bytes at all.
#include "platform/ReportDescriptor.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<vantor::ReportCollection> found;
    const int ok = vantor::ParseTopLevelCollections(data, size, found);
    // Each top-level collection takes at least a Collection and an End Collection item.
    if (ok == 1 && found.size() * 2 > size)
        std::abort();
    if (found.size() > size)
        std::abort();
    vantor::DescribesMouse(data, size);
    return 0;
}
