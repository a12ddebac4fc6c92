#include "library/LibraryDisk.h"

#include "platform/FileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

int ReadFileBytes(const QString& path, qint64 limit, QByteArray& bytes)
{
    bytes.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    bytes = file.read(limit);
    return 1;
}

int WriteLibraryFile(const QString& path, const uint8_t* bytes, int length, CMessageBoxes& boxes,
                     QString* reason)
{
    FileWriteFailure failure;
    const QByteArray data(reinterpret_cast<const char*>(bytes), length < 0 ? 0 : length);
    if (WriteFileWhole(path, data, &failure) == 1)
        return 1;
    if (reason)
        *reason = failure.reason;
    if (failure.created)
        ShowError(boxes, MsgFailedToWrite);
    else
        ShowError(boxes, MsgCantFindPath, true, path.toStdU16String());
    return 0;
}

} // namespace vantor
