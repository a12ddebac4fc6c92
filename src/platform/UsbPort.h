#pragma once

#include <QString>

namespace vantor {

// The USB port and interface a hidraw node sits on ("1-2.3:1.0": bus 1, port 2, hub port 3,
// configuration 1, interface 0), read from sysfs under `sysRoot`: it stays the same when the mouse
// is plugged in again at the same port, while the node's number does not. Empty when the node is
// not a hidraw node of a USB device or the system has no sysfs.
QString UsbPortOfNode(const QString& node, const QString& sysRoot = QStringLiteral("/sys"));

} // namespace vantor
