#pragma once

#include <QByteArray>
#include <QString>

namespace vantor {

// Why a file write did not happen: the stage it failed at and the system's own words for it.
struct FileWriteFailure
{
    bool created = false; // the new file could be made; the write or its commit failed later
    QString reason;       // the system's words, as in "File too large"
};

// Replaces the file at `path` with `bytes` in one step: every byte is written and flushed to the
// disk before the new file takes the old one's name, so a full disk, a file-size limit or a
// killed process leaves the old file whole (or no file, where there was none). A link is
// followed and the file it points to replaced; an existing file keeps its permissions. 1 when
// written; 0 with `failure` (when given) saying why.
int WriteFileWhole(const QString& path, const QByteArray& bytes,
                   FileWriteFailure* failure = nullptr);

// "FILE: the WHAT could not be written (REASON)", the one line a failed write is told with.
inline QString WriteFailureLine(const QString& file, const QString& what, const QString& reason)
{
    return file + QStringLiteral(": the ") + what + QStringLiteral(" could not be written (") +
           reason + QLatin1Char(')');
}

// The name the new file has for a moment before it replaces `path` (the folder's hidden file
// ".NAME.vantor-new"); a write removes one a killed write left behind.
QString PendingFileName(const QString& path);

} // namespace vantor
