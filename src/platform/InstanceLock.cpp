/*
 * Keeps a per-user lock file through QLockFile, so that programs asking for the same folder
 * exclude each other. The constructor only settles the path; Take makes the lock object and tries
 * it once. A failed Take keeps that object, because Holder reads the other program's details
 * through it.
 */
#include "platform/InstanceLock.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace vantor {

QString InstanceLockFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Not the application's own configuration folder: the window and vantorctl have different
    // application names and must meet in one folder.
    if (folder.isEmpty())
        folder = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                     .filePath(QStringLiteral("Vantor"));
    QDir().mkpath(folder);
    return folder;
}

CInstanceLock::CInstanceLock(const QString& folder)
    : path(QDir(folder.isEmpty() ? InstanceLockFolder() : folder)
               .filePath(QString::fromLatin1(kInstanceMutexName) + QStringLiteral(".lock")))
{
}

CInstanceLock::~CInstanceLock()
{
    Release();
}

CInstanceLock::Result CInstanceLock::Take()
{
    if (held)
        return Result::Taken;
    file = std::make_unique<QLockFile>(path);
    // Zero turns off expiry by age, so a lock held for days stays valid; one whose process has
    // died is still taken over.
    file->setStaleLockTime(0);
    held = file->tryLock(0);
    if (held)
        return Result::Taken;
    return file->error() == QLockFile::LockFailedError ? Result::HeldByOther : Result::Unavailable;
}

void CInstanceLock::Release()
{
    if (file && held)
        file->unlock();
    held = false;
    file.reset();
}

LockHolder CInstanceLock::Holder() const
{
    LockHolder holder;
    QString host;
    // Before the first Take and after Release there is no lock object, and the answer stays
    // process 0 with an empty program name.
    if (file)
        file->getLockInfo(&holder.processId, &host, &holder.program);
    return holder;
}

} // namespace vantor
