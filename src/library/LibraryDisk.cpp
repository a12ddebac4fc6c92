/*
 * Reads the start of library files, replaces whole files through QSaveFile, and tells whether a
 * path lies directly in a folder.
 */
#include "library/LibraryDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vantor {

bool IsInFolder(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const auto canonical = [](const QString& p) {
        const QFileInfo info(p);
        const QString resolved = info.canonicalFilePath();
        // A path that does not exist has no canonical form, so its absolute path is compared
        // instead.
        return QDir::cleanPath(resolved.isEmpty() ? info.absoluteFilePath() : resolved);
    };
    // Only the parent of `path` is resolved: a link counts as lying where the link is, not where
    // it points.
    return canonical(QFileInfo(path).absolutePath()) == canonical(folder);
}

int ReadFileStart(const QString& path, uint8_t* bytes, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const qint64 got = file.read(reinterpret_cast<char*>(bytes), count);
    // A read error counts as no bytes, which keeps -1 for a file that could not be opened.
    return got < 0 ? 0 : static_cast<int>(got);
}

int WriteLibraryFile(const QString& path, const uint8_t* bytes, int length, CMessageBoxes& boxes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        ShowError(boxes, MsgCantFindPath, true, path.toStdU16String());
        return 0;
    }
    if (file.write(reinterpret_cast<const char*>(bytes), length) != length) {
        file.cancelWriting();
        file.commit(); // discards the temporary file; the old file stays
        ShowError(boxes, MsgFailedToWrite);
        return 0;
    }
    if (!file.commit()) {
        ShowError(boxes, MsgFailedToWrite);
        return 0;
    }
    return 1;
}

} // namespace vantor
