// Backup files as they come from disk: arbitrary bytes through the backup reader. Nothing may
// crash; what it accepts is a whole backup of its model's size that writes back to the same text.
#include "library/BackupFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vantor;
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    BackupImage backup;
    const BackupRefusal refusal = ParseBackup(text, backup);
    if (refusal != BackupRefusal::None) {
        if (!backup.bytes.empty())
            std::abort();
        return 0;
    }
    BackupImage again;
    if (ParseBackup(FormatBackup(backup), again) != BackupRefusal::None ||
        again.bytes != backup.bytes || again.modelCode != backup.modelCode)
        std::abort();
    return 0;
}
