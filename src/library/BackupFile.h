#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vantor {

// A copy of every byte of one mouse's memory with the identity of the mouse it came from.
struct BackupImage
{
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    int modelCode = 0;
    QString takenAt;            // UTC, ISO 8601
    std::vector<uint8_t> bytes; // address 0 first; as many as the model's memory holds
};

inline constexpr std::string_view kBackupFormatName = "vantor-backup";
inline constexpr int kBackupFormatVersion = 1;
inline constexpr int kBackupBytesPerLine = 32;
// No backup comes near this; a longer file is not read into memory at all.
inline constexpr qint64 kBackupFileMax = 64 * 1024;

// Why a backup file is refused.
enum class BackupRefusal : int
{
    None,
    Unreadable,
    Empty,
    NotABackup,
    NewerFormat,
    CutShort,
    WrongSize,
    BadChecksum,
    OtherModel,
};

struct BackupRefusalRow
{
    BackupRefusal refusal;
    std::u16string_view text; // follows the file's name and ": "
};

// clang-format off
inline constexpr std::array<BackupRefusalRow, 9> kBackupRefusals = {{
    {BackupRefusal::None,        u"the backup is sound"},
    {BackupRefusal::Unreadable,  u"the file cannot be read"},
    {BackupRefusal::Empty,       u"the file is empty"},
    {BackupRefusal::NotABackup,  u"the file is not a Vantor backup"},
    {BackupRefusal::NewerFormat, u"the backup is of a newer format version than this program reads"},
    {BackupRefusal::CutShort,    u"the backup is cut short"},
    {BackupRefusal::WrongSize,   u"the backup does not hold the memory size of its model"},
    {BackupRefusal::BadChecksum, u"the backup's bytes do not match its checksum"},
    {BackupRefusal::OtherModel,  u"the backup was taken from another mouse model"},
}};
// clang-format on

// "FILE: why", the one line a refusal is reported with.
QString BackupRefusalText(BackupRefusal refusal, const QString& file);

// CRC-32 (the common polynomial 0xEDB88320, as zip and PNG use it) of `bytes`.
uint32_t BackupChecksum(const std::vector<uint8_t>& bytes);

// The text of a backup file.
QByteArray FormatBackup(const BackupImage& backup);

// Reads the text of a backup file into `backup`; refuses anything that is not a whole, sound
// backup of a known model (the image is then left empty).
BackupRefusal ParseBackup(const QByteArray& text, BackupImage& backup);

// Reads and checks a backup file.
BackupRefusal ReadBackupFile(const QString& path, BackupImage& backup);

// Writes the backup in one step: a new file appears whole or not at all, an existing one is
// replaced only once the new one is complete, and a failed write leaves it whole. 1 when
// written; 0 with `reason` (when given) in the system's words.
int WriteBackupFile(const QString& path, const BackupImage& backup, QString* reason = nullptr);

// Whether the backup may go to the mouse of this identity and memory size: OtherModel when the
// vendor, product or model differ, WrongSize when the sizes differ, None when it fits.
BackupRefusal CheckBackupFits(const BackupImage& backup, uint16_t vendorId, uint16_t productId,
                              int modelCode, int memorySize);

} // namespace vantor
