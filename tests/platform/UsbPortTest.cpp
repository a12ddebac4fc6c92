// The USB port of a hidraw node, read from a sysfs tree laid out as the kernel lays it out: the
// class link of the node points into the device tree, through the USB interface's folder.
#include "platform/UsbPort.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantor {
namespace {

TEST(UsbPort, FollowsTheNodeToItsUsbInterface)
{
    QTemporaryDir sys;
    ASSERT_TRUE(sys.isValid());
    QDir root(sys.path());
    struct Case
    {
        const char* what;
        const char* node;
        const char* device; // the hidraw node's device folder under devices/, or null: none
        const char* port;
    };
    const Case cases[] = {
        {"on a root port", "hidraw3",
         "pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/0003:3A1D:0066.0004", "1-2:1.0"},
        {"behind a hub", "hidraw5",
         "pci0000:00/0000:00:14.0/usb3/3-1/3-1.4/3-1.4:1.1/0003:3A1D:0121.0007", "3-1.4:1.1"},
        {"behind two hubs", "hidraw6",
         "pci0000:00/0000:00:14.0/usb2/2-3/2-3.1/2-3.1.2/2-3.1.2:1.0/0003:3A1D:0801.0009",
         "2-3.1.2:1.0"},
        {"over Bluetooth on a USB dongle", "hidraw7",
         "pci0000:00/0000:00:14.0/usb1/1-9/1-9:1.0/bluetooth/hci0/hci0:3/0005:3A1D:0066.000A", ""},
        {"not on USB at all", "hidraw8", "platform/i8042/serio1/0018:3A1D:0066.000B", ""},
        {"a node sysfs does not know", "hidraw9", nullptr, ""},
    };
    for (const Case& c : cases) {
        if (c.device) {
            const QString device = root.filePath(QStringLiteral("devices/") + c.device);
            ASSERT_TRUE(QDir().mkpath(device + QStringLiteral("/hidraw/") + c.node));
            const QString classFolder =
                root.filePath(QStringLiteral("class/hidraw/") + QString::fromLatin1(c.node));
            ASSERT_TRUE(QDir().mkpath(classFolder));
            ASSERT_TRUE(QFile::link(device, classFolder + QStringLiteral("/device")));
        }
        EXPECT_EQ(UsbPortOfNode(QStringLiteral("/dev/") + c.node, sys.path()),
                  QString::fromLatin1(c.port))
            << c.what;
    }
    // Paths that are no hidraw nodes: a simulated mouse, a Windows path.
    EXPECT_TRUE(UsbPortOfNode(QStringLiteral("/dev/hidraw-sim1"), sys.path()).isEmpty());
    EXPECT_TRUE(
        UsbPortOfNode(QStringLiteral("\\\\?\\hid#vid_3a1d&pid_0066"), sys.path()).isEmpty());
}

} // namespace
} // namespace vantor
