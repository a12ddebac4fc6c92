#pragma once

#include "platform/HidBackend.h"

#include <QString>

#include <functional>

namespace vantor {

// Why no mouse can be used, as data: a short code ("no-access": a supported mouse's node this user
// may not open; "no-listing": the devices could not be listed), the node it is about (may be
// empty) and the words that say so. All empty when nothing is in the way.
struct AccessProblem
{
    QString code;
    QString node;
    QString text;
};

AccessProblem FindAccessProblem(CHidBackend& backend, uint16_t vendorId,
                                const std::function<bool(const std::string&)>& canOpen);

// When a supported mouse is listed but its device node cannot be opened for reading and writing,
// the text that says so and names the fix; when the devices cannot be listed at all, the text that
// says that; empty otherwise. `canOpen` checks one node.
QString AccessHint(CHidBackend& backend, uint16_t vendorId,
                   const std::function<bool(const std::string&)>& canOpen);

// Read and write access to a device node for this user.
bool NodeAccessible(const std::string& path);

} // namespace vantor
