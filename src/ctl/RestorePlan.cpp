#include "ctl/RestorePlan.h"

#include "device/IcKX41Vx.h"

namespace vantor {

QStringList RestorePlanLines(const MemoryJobReport& report, const CIcKX41Vx& mouse,
                             const BackupImage& backup)
{
    const int changes = static_cast<int>(report.differences.size());
    QStringList lines;
    if (changes == 0) {
        lines << QStringLiteral("The mouse already holds this backup; a restore writes nothing.");
        return lines;
    }
    lines << QStringLiteral("A restore writes %1 byte%2 (mouse -> backup):")
                 .arg(changes)
                 .arg(changes == 1 ? QString() : QStringLiteral("s"));
    for (int a : report.differences)
        lines << QStringLiteral("  0x%1: 0x%2 -> 0x%3")
                     .arg(a, 4, 16, QLatin1Char('0'))
                     .arg(mouse.ValueAt(a) & 0xFF, 2, 16, QLatin1Char('0'))
                     .arg(backup.bytes[static_cast<size_t>(a)], 2, 16, QLatin1Char('0'));
    return lines;
}

} // namespace vantor
