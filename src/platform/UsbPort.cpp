#include "platform/UsbPort.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace vantor {

QString UsbPortOfNode(const QString& node, const QString& sysRoot)
{
    const QString name = QFileInfo(node).fileName();
    if (!node.startsWith(QLatin1String("/dev/")) || !name.startsWith(QLatin1String("hidraw")))
        return {};
    const QString device =
        QFileInfo(QDir(sysRoot).filePath(QStringLiteral("class/hidraw/%1/device").arg(name)))
            .canonicalFilePath();
    if (device.isEmpty())
        return {};
    // The HID device sits right in the USB interface's folder, bus-port[.port...]:config.interface;
    // a HID device behind something else (a Bluetooth link on a USB dongle) has no port of its own.
    static const QRegularExpression usbInterface(
        QStringLiteral("^\\d+-\\d+(\\.\\d+)*:\\d+\\.\\d+$"));
    const QStringList parts = device.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() >= 2 && usbInterface.match(parts[parts.size() - 2]).hasMatch())
        return parts[parts.size() - 2];
    return {};
}

} // namespace vantor
