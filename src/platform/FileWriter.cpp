// POSIX systems; FileWriterWin.cpp stands in for this file on Windows.
#include "platform/FileWriter.h"

#ifndef _WIN32


#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantor {

namespace {

int Fail(FileWriteFailure* failure, bool created, int error)
{
    if (failure) {
        failure->created = created;
        failure->reason = QString::fromLocal8Bit(std::strerror(error));
    }
    return 0;
}

bool WriteAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// The new file without a name: a killed write leaves nothing behind. Where the file system has
// no such files, a named one in the same folder.
int OpenNewFile(const QByteArray& folder, const QByteArray& pending, bool& anonymous)
{
#ifdef O_TMPFILE
    const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    anonymous = fd >= 0;
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
#else
    (void)folder;
#endif
    anonymous = false;
    ::unlink(pending.constData());
    return ::open(pending.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

// Gives the anonymous file the name `name`; with `replace`, in place of one a killed write left.
bool NameNewFile(int fd, const QByteArray& name, bool replace)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) ==
            0)
            return true;
        if (errno != EEXIST || !replace)
            return false;
        ::unlink(name.constData());
    }
    return false;
}

} // namespace

QString PendingFileName(const QString& path)
{
    const QFileInfo info(path);
    return info.absolutePath() + QDir::separator() + QLatin1Char('.') + info.fileName() +
           QStringLiteral(".vantor-new");
}

int WriteFileWhole(const QString& path, const QByteArray& bytes, FileWriteFailure* failure)
{
    QString target = path;
    const QFileInfo link(path);
    if (link.isSymLink())
        target = link.symLinkTarget();
    const QByteArray name = QFile::encodeName(target);
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    const QByteArray pending = QFile::encodeName(PendingFileName(target));

    struct stat old = {};
    const bool existed = ::stat(name.constData(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode))
        return Fail(failure, false, EISDIR);

    bool anonymous = false;
    const int fd = OpenNewFile(folder, pending, anonymous);
    if (fd < 0)
        return Fail(failure, false, errno);
    if (existed)
        ::fchmod(fd, old.st_mode & 07777);
    bool ok = WriteAll(fd, bytes.constData(), bytes.size()) && ::fsync(fd) == 0;
    // A new file takes its name in one step. Over an old one the whole new file gets the pending
    // name and is renamed over it at once: only a kill between the two leaves the pending name,
    // and the next write of the file takes it away.
    bool named = ok && anonymous && !existed && NameNewFile(fd, name, false);
    if (named)
        ::unlink(pending.constData());
    if (ok && !named) {
        ok = (!anonymous || NameNewFile(fd, pending, true)) &&
             ::rename(pending.constData(), name.constData()) == 0;
    }
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(pending.constData());
        return Fail(failure, true, error ? error : EIO);
    }
    // The new name lasts through a power cut only once the folder is on the disk too.
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 1;
}

} // namespace vantor

#endif // _WIN32
