#pragma once

#include "messages/MessageCatalogue.h"

#include <QString>

#include <cstdint>

namespace vantor {

// Reads up to `count` bytes from the start of the file at `path`; the number read, -1 when the
// file cannot be opened.
int ReadFileStart(const QString& path, uint8_t* bytes, int count);

// Reads at most `limit` bytes of the file at `path` into `bytes`; 0 when it cannot be opened.
int ReadFileBytes(const QString& path, qint64 limit, QByteArray& bytes);

// Writes `length` bytes to `path` atomically: the file is replaced only once every byte reached
// the disk, so a failed or interrupted write leaves the old file as it was. Message 5 with the
// path when the file cannot be created, message 21 when it was not written completely; 1 on
// success. `reason` (when given) gets the system's words for a failure, as in "File too large".
int WriteLibraryFile(const QString& path, const uint8_t* bytes, int length, CMessageBoxes& boxes,
                     QString* reason = nullptr);

// The file at `path` lies directly in `folder` (links resolved), so a scan of the library folder
// would find it.
bool IsInFolder(const QString& path, const QString& folder);

} // namespace vantor
