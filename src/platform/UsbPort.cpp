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
    // The last folder of the device's path that names a USB interface: bus-port[.port...]:c.i
    static const QRegularExpression usbInterface(QStringLiteral("^\\d+-\\d+(\\.\\d+)*:\\d+\\.\\d+$"));
    const QStringList parts = device.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = parts.size() - 1; i >= 0; --i)
        if (usbInterface.match(parts[i]).hasMatch())
            return parts[i];
    return {};
}

} // namespace vantor
