/*
 * Turns a mouse's memory image into checksummed text and back, refusing text that is damaged, cut
 * short or of the wrong size. Writing passes FormatBackup's text to WriteFileWhole; reading hands
 * a bounded piece of the file to ParseBackup, which fills its output only after the last check has
 * passed. The header lines sit at fixed positions, so both directions must keep the same order.
 * ParseBackup shows only that a file agrees with itself and the model table; CheckBackupFits is
 * the separate step that compares it with a given device.
 */
#include "library/BackupFile.h"

#include "device/ModelTable.h"
#include "platform/FileWriter.h"

#include <QFile>
#include <QList>

#include <cctype>

namespace vantor {

namespace {

// A header line "key value" with a value of 1..`digits` hex digits; -1 when the line is not one.
qint64 HexField(const QByteArray& line, const char* key, int digits)
{
    const QByteArray prefix = QByteArray(key) + ' ';
    if (!line.startsWith(prefix))
        return -1;
    const QByteArray value = line.mid(prefix.size());
    if (value.isEmpty() || value.size() > digits)
        return -1;
    // Digits are checked one by one because toULongLong would also take a form such as "0x1f".
    // With at most 8 digits the value is never negative, so -1 stays free to mean failure.
    bool ok = true;
    for (char c : value)
        ok = ok && std::isxdigit(static_cast<unsigned char>(c));
    return ok ? static_cast<qint64>(value.toULongLong(nullptr, 16)) : -1;
}

// Masked and padded to exactly four digits, the most ParseBackup accepts here: 0x2A becomes
// "002a".
QByteArray Hex4(int value)
{
    return QByteArray::number(value & 0xFFFF, 16).rightJustified(4, '0');
}

} // namespace

QString BackupRefusalText(BackupRefusal refusal, const QString& file)
{
    // A refusal without a row in the table yields the file name alone.
    for (const BackupRefusalRow& row : kBackupRefusals)
        if (row.refusal == refusal)
            return file + QStringLiteral(": ") +
                   QString::fromUtf16(row.text.data(), static_cast<qsizetype>(row.text.size()));
    return file;
}

// Standard reflected CRC-32; an empty image gives 0.
uint32_t BackupChecksum(const std::vector<uint8_t>& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t byte : bytes) {
        crc ^= byte;
        // 0 - (crc & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
        // mixed in only when a 1 is shifted out.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray FormatBackup(const BackupImage& backup)
{
    QByteArray text;
    text += QByteArray(kBackupFormatName.data(), static_cast<qsizetype>(kBackupFormatName.size())) +
            ' ' + QByteArray::number(kBackupFormatVersion) + '\n';
    text += "vendor " + Hex4(backup.vendorId) + '\n';
    text += "product " + Hex4(backup.productId) + '\n';
    text += "model " + Hex4(backup.modelCode) + '\n';
    text += "size " + QByteArray::number(static_cast<qulonglong>(backup.bytes.size())) + '\n';
    text += "taken " + backup.takenAt.toUtf8() + '\n';
    text += "crc32 " + QByteArray::number(BackupChecksum(backup.bytes), 16).rightJustified(8, '0') +
            '\n';
    // The last line may be shorter: at 16 bytes per line, 40 bytes would give lines of 16, 16 and
    // 8.
    for (size_t i = 0; i < backup.bytes.size(); i += kBackupBytesPerLine) {
        const size_t n = std::min<size_t>(kBackupBytesPerLine, backup.bytes.size() - i);
        text += QByteArray(reinterpret_cast<const char*>(backup.bytes.data() + i),
                           static_cast<qsizetype>(n))
                    .toHex() +
                '\n';
    }
    text += "end\n";
    return text;
}

namespace {

// A backup opened and saved by an editor on Windows: a byte-order mark, CRLF line ends and blank
// lines after the end are the editor's, not the backup's; the checksum still decides.
QByteArray EditorNeutral(const QByteArray& text)
{
    QByteArray clean = text.startsWith("\xEF\xBB\xBF") ? text.mid(3) : text;
    // Must come before the trimming below, which looks for bare "\n\n". That loop leaves one line
    // break and adds none, so a missing final break still shows as a cut file.
    clean.replace("\r\n", "\n");
    while (clean.endsWith("\n\n"))
        clean.chop(1);
    return clean;
}

} // namespace

BackupRefusal ParseBackup(const QByteArray& original, BackupImage& backup)
{
    // Cleared first, so a refusal leaves an empty image and not the caller's earlier one.
    backup = BackupImage{};
    if (original.size() > kBackupFileMax)
        return BackupRefusal::WrongSize;
    const QByteArray text = EditorNeutral(original);
    if (text.isEmpty())
        return BackupRefusal::Empty;
    if (text.size() > kBackupFileMax)
        return BackupRefusal::WrongSize;
    QList<QByteArray> lines = text.split('\n');
    // A file ends with a line break; what follows the last one must be nothing.
    const bool ended = lines.size() > 1 && lines.back().isEmpty();
    if (ended)
        lines.removeLast();
    const QByteArray name(kBackupFormatName.data(),
                          static_cast<qsizetype>(kBackupFormatName.size()));
    // The space is part of the match, so a longer word that merely begins with the name is
    // refused.
    if (!lines[0].startsWith(name + ' '))
        return BackupRefusal::NotABackup;
    bool versionOk = false;
    const int version = lines[0].mid(name.size() + 1).toInt(&versionOk);
    if (!versionOk || version < 1)
        return BackupRefusal::NotABackup;
    if (version > kBackupFormatVersion)
        return BackupRefusal::NewerFormat;
    constexpr int kHeaderLines = 7;
    if (lines.size() < kHeaderLines)
        return BackupRefusal::CutShort;
    const qint64 vendor = HexField(lines[1], "vendor", 4);
    const qint64 product = HexField(lines[2], "product", 4);
    const qint64 model = HexField(lines[3], "model", 4);
    bool sizeOk = lines[4].startsWith("size ");
    const int size = sizeOk ? lines[4].mid(5).toInt(&sizeOk) : 0;
    const bool takenOk = lines[5].startsWith("taken ") && lines[5].size() <= 6 + 64;
    const qint64 crc = HexField(lines[6], "crc32", 8);
    if (vendor < 0 || product < 0 || model < 0 || !sizeOk || !takenOk || crc < 0)
        return BackupRefusal::NotABackup;
    // A model code the table does not know is handled with the default memory size, as the
    // channel does with such a device.
    const ModelInfo* info = FindModel(static_cast<int>(model));
    // Checked before the reserve below, so a negative or huge size in the file never reaches the
    // allocation.
    if (size != (info ? info->imageSize : kDefaultImageSize))
        return BackupRefusal::WrongSize;
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(size));
    bool sawEnd = false;
    for (qsizetype i = kHeaderLines; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        // Tested before the hex rules, which would refuse "end" for its odd length.
        if (line == "end") {
            sawEnd = i == lines.size() - 1;
            if (!sawEnd)
                return BackupRefusal::NotABackup;
            break;
        }
        // A malformed last line with no line break after it, such as "a1b", counts as cut short;
        // anywhere else it means the text is not a backup.
        if (line.isEmpty() || line.size() % 2 != 0 || line.size() > 2 * kBackupBytesPerLine)
            return i == lines.size() - 1 && !ended ? BackupRefusal::CutShort
                                                   : BackupRefusal::NotABackup;
        // fromHex skips characters that are not hex, so they have to be caught here.
        for (char c : line)
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                return BackupRefusal::NotABackup;
        const QByteArray raw = QByteArray::fromHex(line);
        bytes.insert(bytes.end(), raw.begin(), raw.end());
        if (bytes.size() > static_cast<size_t>(size))
            return BackupRefusal::WrongSize;
    }
    // Comes before the size check, so a file cut between two data lines is reported as cut short,
    // not as the wrong size.
    if (!sawEnd || !ended)
        return BackupRefusal::CutShort;
    if (bytes.size() != static_cast<size_t>(size))
        return BackupRefusal::WrongSize;
    if (BackupChecksum(bytes) != static_cast<uint32_t>(crc))
        return BackupRefusal::BadChecksum;
    backup.vendorId = static_cast<uint16_t>(vendor);
    backup.productId = static_cast<uint16_t>(product);
    backup.modelCode = static_cast<int>(model);
    backup.takenAt = QString::fromUtf8(lines[5].mid(6));
    backup.bytes = std::move(bytes);
    return BackupRefusal::None;
}

BackupRefusal ReadBackupFile(const QString& path, BackupImage& backup)
{
    backup = BackupImage{};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return BackupRefusal::Unreadable;
    // One byte past the limit is enough for ParseBackup to refuse an oversized file without
    // loading all of it.
    const QByteArray text = file.read(kBackupFileMax + 1);
    return ParseBackup(text, backup);
}

// Returns 1 when written and 0 on failure; `reason` may be null and is set only on failure.
int WriteBackupFile(const QString& path, const BackupImage& backup, QString* reason)
{
    FileWriteFailure failure;
    if (WriteFileWhole(path, FormatBackup(backup), &failure) == 1)
        return 1;
    if (reason)
        *reason = failure.reason;
    return 0;
}

BackupRefusal CheckBackupFits(const BackupImage& backup, uint16_t vendorId, uint16_t productId,
                              int modelCode, int memorySize)
{
    // Identity is compared first, so another model's backup is reported as such even when its size
    // differs too.
    if (backup.vendorId != vendorId || backup.productId != productId ||
        backup.modelCode != modelCode)
        return BackupRefusal::OtherModel;
    if (static_cast<int>(backup.bytes.size()) != memorySize)
        return BackupRefusal::WrongSize;
    return BackupRefusal::None;
}

} // namespace vantor
