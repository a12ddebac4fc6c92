#include "WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>

namespace vantor {

namespace {

// Sets an environment variable for the life of the object.
class ScopedEnv
{
public:
    ScopedEnv(const char* name_, const QString& value) : name(name_)
    {
        had = qEnvironmentVariableIsSet(name);
        old = qgetenv(name);
        qputenv(name, value.toLocal8Bit());
    }
    ~ScopedEnv()
    {
        if (had)
            qputenv(name, old);
        else
            qunsetenv(name);
    }

private:
    const char* name;
    bool had = false;
    QByteArray old;
};

QString LockIn(const QString& folder)
{
    return QDir(folder).filePath(QString::fromLatin1(kInstanceMutexName) + QStringLiteral(".lock"));
}

// The id of a process that has ended: its lock is stale.
qint64 EndedProcessId()
{
    QProcess process;
    process.start(QStringLiteral("true"), {});
    process.waitForStarted();
    const qint64 pid = process.processId();
    process.waitForFinished();
    return pid;
}

// A lock file as a crashed instance leaves it: this machine, a process that is gone.
void WriteStaleLock(const QString& file)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray::number(EndedProcessId()) + "\nvantor\n" +
              QSysInfo::machineHostName().toUtf8() + "\n");
}

enum class Place
{
    OwnRuntime,   // this user's runtime folder
    OtherRuntime, // another user's runtime folder
    SharedTemp,   // the temporary folder every user shares
};

} // namespace

// Where the lock lives decides who it can block: this user's own runtime folder only.
class InstanceLock : public WindowFixture
{
protected:
    InstanceLock()
    {
        for (const char* name : {"own", "other", "tmp"})
            QDir(root.path()).mkdir(QString::fromLatin1(name));
        QFile::setPermissions(Folder(Place::OwnRuntime),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString Folder(Place place) const
    {
        const char* name = place == Place::OwnRuntime     ? "own"
                           : place == Place::OtherRuntime ? "other"
                                                          : "tmp";
        return QDir(root.path()).filePath(QString::fromLatin1(name));
    }
    bool Blocked()
    {
        CMainFrameDlg next(bus, pauser, kMakerVendorId, QString(), &timers);
        const bool blocked = next.otherInstanceRunning;
        // A window that runs holds the lock in this user's runtime folder.
        EXPECT_EQ(QFile::exists(LockIn(Folder(Place::OwnRuntime))), true);
        return blocked;
    }

    QTemporaryDir root;
    ScopedEnv runtime{"XDG_RUNTIME_DIR", Folder(Place::OwnRuntime)};
    ScopedEnv temp{"TMPDIR", Folder(Place::SharedTemp)};
};

TEST_F(InstanceLock, LivesInTheUsersRuntimeFolder)
{
    EXPECT_EQ(QDir(InstanceLockFolder()).canonicalPath(),
              QDir(Folder(Place::OwnRuntime)).canonicalPath());
}

TEST_F(InstanceLock, OnlyALiveLockOfTheSameUserBlocks)
{
    struct Case
    {
        const char* what;
        Place place;
        bool live;
        bool blocks;
    };
    const Case cases[] = {
        {"a running instance of this user", Place::OwnRuntime, true, true},
        {"a stale lock of a crashed instance", Place::OwnRuntime, false, false},
        {"another user's running instance", Place::OtherRuntime, true, false},
        {"a lock in the shared temporary folder", Place::SharedTemp, true, false},
        {"a stale lock in the shared temporary folder", Place::SharedTemp, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = LockIn(Folder(c.place));
        QLockFile holder(file);
        if (c.live)
            ASSERT_TRUE(holder.tryLock(0));
        else
            WriteStaleLock(file);
        EXPECT_EQ(Blocked(), c.blocks);
        if (c.live)
            holder.unlock();
        QFile::remove(file);
    }
}

TEST_F(InstanceLock, ALockThatCannotBeMadeDoesNotBlock)
{
    // The lock folder lies below a plain file: no lock can ever be made there.
    QFile plain(QDir(root.path()).filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    CMainFrameDlg next(bus, pauser, kMakerVendorId, plain.fileName() + QStringLiteral("/locks"),
                       &timers);
    EXPECT_FALSE(next.otherInstanceRunning);
}

} // namespace vantor
