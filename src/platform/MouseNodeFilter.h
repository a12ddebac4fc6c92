#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace vantor {

// Decides which device nodes' arrival and removal are worth telling: only nodes that can be a
// supported mouse, that is nodes of a device the sink takes for a candidate (`wanted`) with a
// top-level mouse collection. A node whose report descriptor cannot be read is told, as it may be
// one. Removal is told for the nodes told before and for those present at start that could be a
// mouse, since a node that is gone can no longer be read.
class CMouseNodeFilter
{
public:
    // A node present before watching began; `descriptor` null when it could not be read.
    void Present(const std::u16string& path, bool wanted, const std::vector<uint8_t>* descriptor);
    // True when the arrival of the node is to be told.
    bool Arrived(const std::u16string& path, bool wanted, const std::vector<uint8_t>* descriptor);
    // True when the removal of the node is to be told.
    bool Removed(const std::u16string& path);

private:
    static bool CanBeMouse(bool wanted, const std::vector<uint8_t>* descriptor);
    std::set<std::u16string> mice;
};

} // namespace vantor
