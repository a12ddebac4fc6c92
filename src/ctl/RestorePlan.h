#pragma once

#include "engine/MemoryJob.h"

#include <QStringList>

namespace vantor {

class CIcKX41Vx;

// What a restore changes, for `restore --dry-run`: how many bytes, then the changes in the words
// of a save's summary (buttons, sensitivity, report rate, macros, scripts, other bytes), then each
// address with the byte the mouse holds and the byte the backup gives it. `mouse` holds what was
// read; the backup's bytes are set into it as edits, so it is spent for anything but the words.
QStringList RestorePlanLines(const MemoryJobReport& report, CIcKX41Vx& mouse,
                             const BackupImage& backup, int layoutIndex);

} // namespace vantor
