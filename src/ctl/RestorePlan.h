#pragma once

#include "engine/MemoryJob.h"

#include <QStringList>

namespace vantor {

class CIcKX41Vx;

// What a restore changes, in words, for `restore --dry-run`: how many bytes, then each address
// with the byte the mouse holds and the byte the backup gives it. `mouse` holds what was read.
QStringList RestorePlanLines(const MemoryJobReport& report, const CIcKX41Vx& mouse,
                             const BackupImage& backup);

} // namespace vantor
