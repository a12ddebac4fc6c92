/*
 * Finds out why no mouse can be used, by listing the mouse interfaces and testing the device node
 * of each supported one until a node is refused. The test itself is passed in as canOpen, for
 * which NodeAccessible has a fitting signature, and AccessHint reduces the result to its text.
 */
#include "device/AccessCheck.h"

#include "device/ModelTable.h"

#if defined(__unix__)
#include <unistd.h>
#endif

namespace vantor {

bool NodeAccessible(const std::string& path)
{
#if defined(__unix__)
    // Both rights are needed: a node that can be read but not written counts as not accessible.
    return ::access(path.c_str(), R_OK | W_OK) == 0;
#else
    (void)path;
    return true;
#endif
}

AccessProblem FindAccessProblem(CHidBackend& backend, uint16_t vendorId,
                                const std::function<bool(const std::string&)>& canOpen)
{
    std::vector<HidInterfaceInfo> found;
    if (!backend.IsAvailable() || backend.ListInterfaces(InterfaceClass::Mouse, found) != 1)
        return {QStringLiteral("no-listing"), QString(),
                QStringLiteral("The HID devices of this computer could not be listed, so no mouse "
                               "can be found.")};
    const auto pairs = SupportedDevices(vendorId);
    for (const HidInterfaceInfo& info : found) {
        bool supported = false;
        for (const SUsbId& id : pairs)
            supported =
                supported || (id.vendorId == info.vendorId && id.productId == info.productId);
        // Both version bounds are inclusive.
        if (!supported || info.version < kLowestVersion || info.version > kHighestVersion)
            continue;
        const std::string path = ToUtf8(info.path);
        // rfind with position 0 is a prefix test. Paths outside /dev/ are passed over without
        // calling canOpen.
        if (path.rfind("/dev/", 0) != 0 || canOpen(path))
            continue;
        // The first refused node ends the search, even if an earlier supported mouse could be
        // opened.
        return {QStringLiteral("no-access"), QString::fromStdString(path),
                QStringLiteral(
                    "A Corvane mouse is connected, but this user may not open it (%1). Install the "
                    "udev rule and plug the mouse in again:\nsudo cp 70-vantor.rules "
                    "/etc/udev/rules.d/ && sudo udevadm control --reload-rules && sudo udevadm "
                    "trigger")
                    .arg(QString::fromStdString(path))};
    }
    return {};
}

QString AccessHint(CHidBackend& backend, uint16_t vendorId,
                   const std::function<bool(const std::string&)>& canOpen)
{
    return FindAccessProblem(backend, vendorId, canOpen).text;
}

} // namespace vantor
