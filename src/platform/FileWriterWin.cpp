// Windows: the save file replaces the old file once the new one is complete; its final flush is
// made and checked here, as its commit does not report a failure of it.
#include "platform/FileWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace vantor {

QString PendingFileName(const QString& path)
{
    const QFileInfo info(path);
    return info.absolutePath() + QDir::separator() + QLatin1Char('.') + info.fileName() +
           QStringLiteral(".vantor-new");
}

int WriteFileWhole(const QString& path, const QByteArray& bytes, FileWriteFailure* failure)
{
    QSaveFile file(path);
    const auto fail = [&](bool created) {
        if (failure) {
            failure->created = created;
            failure->reason = file.errorString();
        }
        file.cancelWriting();
        return 0;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail(false);
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError)
        return fail(true);
    if (!file.commit()) {
        if (failure) {
            failure->created = true;
            failure->reason = file.errorString();
        }
        return 0;
    }
    return 1;
}

} // namespace vantor
