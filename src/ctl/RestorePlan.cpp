/*
 * Turns the differences found by a memory job into printable lines: a count, the changes in words,
 * then the changes byte by byte. The hex list is built before the words but appended after them,
 * because wording the changes means putting the backup's bytes into the mouse object.
 */
#include "ctl/RestorePlan.h"

#include "device/IcKX41Vx.h"
#include "engine/SaveSummary.h"

namespace vantor {

QStringList RestorePlanLines(const MemoryJobReport& report, CIcKX41Vx& mouse,
                             const BackupImage& backup, int layoutIndex)
{
    const int changes = static_cast<int>(report.differences.size());
    QStringList lines;
    if (changes == 0) {
        lines << QStringLiteral("The mouse already holds this backup; a restore writes nothing.");
        return lines;
    }
    lines << QStringLiteral("A restore writes %1 byte%2:")
                 .arg(changes)
                 .arg(changes == 1 ? QString() : QStringLiteral("s"));
    QStringList bytes;
    // With address 26, mouse byte 5 and backup byte 255 this gives "  0x001a: 0x05 -> 0xff".
    for (int a : report.differences)
        bytes << QStringLiteral("  0x%1: 0x%2 -> 0x%3")
                     .arg(a, 4, 16, QLatin1Char('0'))
                     .arg(mouse.ValueAt(a) & 0xFF, 2, 16, QLatin1Char('0'))
                     .arg(backup.bytes[static_cast<size_t>(a)], 2, 16, QLatin1Char('0'));
    // Must follow the loop above, which still needs the bytes read from the mouse.
    for (int a : report.differences)
        mouse.SetCell(a, backup.bytes[static_cast<size_t>(a)]);
    for (const std::u16string& line : SaveSummary(mouse, layoutIndex, SensorTypeOf(mouse)))
        lines << QStringLiteral("  ") + QString::fromStdU16String(line);
    lines << QStringLiteral("Byte by byte (mouse -> backup):") << bytes;
    return lines;
}

} // namespace vantor
