#include "WindowFixture.h"

#include "app/Program.h"
#include "app/SimulatorPanel.h"

#include <QApplication>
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
    // The name is kept as a pointer, so it has to outlive the object; the string literals used
    // here do.
    ScopedEnv(const char* name_, const QString& value) : name(name_)
    {
        // Stored apart from the value, because qgetenv returns an empty array both for an unset
        // variable and for an empty one, and the destructor must tell them apart.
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

// Builds the file name from the program's own constant, so the tests and the program meet at the
// same lock.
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
    // Has to be read between start and finish, since QProcess gives 0 once the process has ended.
    const qint64 pid = process.processId();
    process.waitForFinished();
    return pid;
}

// A lock file as a crashed instance leaves it: this machine, a process that is gone.
void WriteStaleLock(const QString& file)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // QLockFile's layout: process id, application name and host name on lines of their own. The
    // host must be this machine, as only then can the process id be checked and found dead.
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
        // Qt expects the runtime folder to be accessible to its owner alone.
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
    // Starts a window against the locks now in place and tells whether it saw another instance.
    // The window is destroyed on return, so a lock it took does not reach the next case.
    bool Blocked()
    {
        CMainFrameDlg next(bus, pauser, kMakerVendorId, QString(), &timers);
        const bool blocked = next.otherInstanceRunning;
        // A window that runs holds the lock in this user's runtime folder.
        EXPECT_EQ(QFile::exists(LockIn(Folder(Place::OwnRuntime))), true);
        return blocked;
    }

    // Declared before the two variables below, whose initialisers call Folder and so need the root
    // to exist already.
    QTemporaryDir root;
    ScopedEnv runtime{"XDG_RUNTIME_DIR", Folder(Place::OwnRuntime)};
    ScopedEnv temp{"TMPDIR", Folder(Place::SharedTemp)};
};

TEST_F(InstanceLock, LivesInTheUsersRuntimeFolder)
{
    // Canonical paths make the comparison hold even when the temporary folder is reached through a
    // symbolic link.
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
        // The test process itself is the live holder, so the process id in the lock belongs to a
        // running process. The timeout of 0 means the lock is taken at once or not at all.
        if (c.live)
            ASSERT_TRUE(holder.tryLock(0));
        else
            WriteStaleLock(file);
        EXPECT_EQ(Blocked(), c.blocks);
        if (c.live)
            holder.unlock();
        // Clears whatever lock file is left, so each case starts with its folder empty.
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
    // Failing to create a lock must not be mistaken for finding another instance, or the program
    // could not start on such a system.
    EXPECT_FALSE(next.otherInstanceRunning);
}

// The whole program, started with simulated mice and a state file while another instance of the
// same user runs, and alone.
class SecondStart : public ::testing::Test
{
protected:
    SecondStart()
    {
        for (const char* name : {"run", "home", "config"})
            QDir(root.path()).mkdir(QString::fromLatin1(name));
        QFile::setPermissions(Path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString Path(const char* name) const
    {
        return QDir(root.path()).filePath(QString::fromLatin1(name));
    }
    static bool PanelShown()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<CSimulatorPanel*>(w) && w->isVisible())
                return true;
        return false;
    }
    // Runs the program to its end in this process and returns its exit code. The last option lets
    // it quit by itself, and the box handler answers each message so that no dialog waits for a
    // user.
    int Run()
    {
        return RunProgram({QStringLiteral("vantor"), QStringLiteral("--simulate=0705"),
                           QStringLiteral("--simulate-state"), state,
                           QStringLiteral("--simulate-log"), log,
                           QStringLiteral("--quit-when-shown")},
                          [this](CMainFrameDlg& window) {
                              window.boxHandler = [this](const BoxRequest& box) {
                                  boxes.push_back(box.text);
                                  // Noted while the box is up, since the panel's state can no
                                  // longer be seen once the program has ended.
                                  panelAtBox = PanelShown();
                                  return kBoxOk;
                              };
                          });
    }
    // A file that cannot be opened reads as empty, so a test for a missing file has to use
    // QFile::exists.
    static QByteArray Read(const QString& file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    // Must come first: the members below build their values with Path, which reads it.
    QTemporaryDir root;
    ScopedEnv runtime{"XDG_RUNTIME_DIR", Path("run")};
    ScopedEnv home{"HOME", Path("home")};
    ScopedEnv config{"XDG_CONFIG_HOME", Path("config")};
    QString state = Path("state.txt");
    QString log = Path("exchanges.log");
    std::vector<std::u16string> boxes;
    bool panelAtBox = false;
};

TEST_F(SecondStart, OnlyReportsAndWritesNothing)
{
    // Held until the test ends, so the program meets a live lock throughout. The folder comes from
    // the runtime variable the fixture has set.
    QLockFile first(LockIn(InstanceLockFolder()));
    ASSERT_TRUE(first.tryLock(0));
    // Deliberately not a valid state file, so any save by the second start would show as a
    // difference.
    const QByteArray saved = "what the first instance keeps\n";
    {
        // The inner scope closes the file, so the text is on disk before the program runs.
        QFile out(state);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(saved);
    }
    EXPECT_EQ(Run(), 1);
    ASSERT_EQ(boxes, std::vector<std::u16string>{u"TOO MANY INSTANCES!"});
    // The message has to come before any simulator window is shown.
    EXPECT_FALSE(panelAtBox);
    EXPECT_EQ(Read(state), saved);
    EXPECT_FALSE(QFile::exists(log));
}

TEST_F(SecondStart, TheOnlyInstanceKeepsItsStateAndLog)
{
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(boxes.empty());
    // The header and the start of the first mouse line as SaveState writes them, which shows that
    // the simulated mouse was saved on exit.
    EXPECT_TRUE(Read(state).startsWith("vantor-sim-state 1\nmouse "));
    EXPECT_TRUE(Read(log).startsWith("set "));
    // Its lock is gone with it.
    QLockFile next(LockIn(InstanceLockFolder()));
    // Succeeds without waiting only if the finished program has released its lock.
    EXPECT_TRUE(next.tryLock(0));
}

} // namespace vantor

namespace vantor {

// The lock is one for both programs: while vantorctl (another process) uses a mouse, the window
// does not start beside it, and once it has gone the window does.
TEST_F(SecondStart, NoWindowWhileVantorctlUsesTheMouse)
{
    QProcess ctl;
    ctl.setReadChannel(QProcess::StandardError);
    // A mouse that does not answer keeps vantorctl at work, holding the lock, until it is ended.
    ctl.start(QStringLiteral(VANTORCTL_PROGRAM),
              {QStringLiteral("--simulate"), QStringLiteral("--simulate-fail-after"),
               QStringLiteral("0"), QStringLiteral("info")});
    QByteArray err;
    while (!err.contains("no answer, retrying") && ctl.waitForReadyRead(60000))
        err += ctl.readAllStandardError();
    ASSERT_TRUE(err.contains("no answer, retrying")) << err.toStdString();
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(boxes, std::vector<std::u16string>{u"TOO MANY INSTANCES!"});
    EXPECT_FALSE(QFile::exists(log));
    ctl.kill();
    ctl.waitForFinished();
    boxes.clear();
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(boxes.empty());
}

} // namespace vantor

namespace vantor {

// vantor --help and --version answer on any terminal, without a display, and stand alone as
// vantorctl's do.
TEST(ProgramCommandLine, HelpAndVersionWithoutAWindow)
{
    struct Case
    {
        const char* what;
        QStringList arguments;
        int status;
        const char* says; // on standard output, or on standard error for a failure
    };
    const Case cases[] = {
        {"--help", {QStringLiteral("--help")}, 0, "--simulate-state <FILE>"},
        {"-h", {QStringLiteral("-h")}, 0, "--version"},
        {"--version", {QStringLiteral("--version")}, 0, "vantor 0.1"},
        {"-V", {QStringLiteral("-V")}, 0, "vantor 0.1"},
        {"--version with more",
         {QStringLiteral("--version"), QStringLiteral("--simulate")},
         2,
         "take nothing else"},
        {"--help with more",
         {QStringLiteral("--no-panel"), QStringLiteral("--help")},
         2,
         "take nothing else"},
        {"--help and --version",
         {QStringLiteral("--help"), QStringLiteral("-V")},
         2,
         "take nothing else"},
    };
    for (const Case& c : cases) {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(VANTOR_PROGRAM), c.arguments);
        ASSERT_TRUE(program.waitForFinished(60000)) << c.what;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.what;
        EXPECT_EQ(program.exitCode(), c.status) << c.what;
        const QByteArray text =
            c.status == 0 ? program.readAllStandardOutput() : program.readAllStandardError();
        EXPECT_TRUE(text.contains(c.says)) << c.what << ": " << text.toStdString();
    }
}

} // namespace vantor

namespace vantor {

// --simulate-state names a file that is somebody else's (its first line is no state file's): the
// window runs on its simulated mice but never writes over the file.
TEST_F(SecondStart, NeverWritesOverAFileThatIsNoState)
{
    const QByteArray notes = "my notes about the mouse\nsecond line\n";
    {
        QFile out(state);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(notes);
    }
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Read(state), notes);
    EXPECT_TRUE(Read(log).startsWith("set ")); // the simulated mouse was used all the same
}

} // namespace vantor
