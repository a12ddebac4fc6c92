/*
 * Remembers the paths of nodes that could be a mouse, so that a removal can be judged from the
 * path alone.
 */
#include "platform/MouseNodeFilter.h"

#include "platform/ReportDescriptor.h"

namespace vantor {

// Null, an unreadable descriptor, passes; one that was read but is damaged does not.
bool CMouseNodeFilter::CanBeMouse(bool wanted, const std::vector<uint8_t>* descriptor)
{
    return wanted && (!descriptor || DescribesMouse(descriptor->data(), descriptor->size()) == 1);
}

void CMouseNodeFilter::Present(const std::u16string& path, bool wanted,
                               const std::vector<uint8_t>* descriptor)
{
    if (CanBeMouse(wanted, descriptor))
        mice.insert(path);
}

bool CMouseNodeFilter::Arrived(const std::u16string& path, bool wanted,
                               const std::vector<uint8_t>* descriptor)
{
    if (!CanBeMouse(wanted, descriptor)) {
        // Node names are reused: without this, an earlier mouse's path would make this node's
        // removal be told.
        mice.erase(path);
        return false;
    }
    mice.insert(path);
    return true;
}

bool CMouseNodeFilter::Removed(const std::u16string& path)
{
    return mice.erase(path) > 0;
}

} // namespace vantor
