// What a script and a terminal user rely on without reading the code: wrong command lines that do
// nothing, simulation that never reaches a real mouse, one program per mouse, questions before
// writes, exit statuses that tell failures apart, quiet runs, standard input and output, file
// errors that name the file and the reason.
#include "CtlFixture.h"

#include "model/SensorTable.h"
#include "platform/InstanceLock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vantor {
namespace {

QByteArray ReadAll(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

void WriteAll(const QString& file, const QByteArray& bytes)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
}

QStringList Words(std::initializer_list<const char*> words)
{
    QStringList list;
    for (const char* w : words)
        list << QString::fromUtf8(w);
    return list;
}

// Version and help never run a command, and a short -v is no version: a script that meant a
// "verbose" backup must not get exit status 0 and no backup.
TEST_F(CtlProgram, VersionAndHelpNeverRunACommand)
{
    const QString state = State({0x0603});
    struct Case
    {
        const char* what;
        QStringList arguments;
        int status;
    };
    const Case cases[] = {
        {"-v is no option", Words({"-v", "backup", "x.vbk"}), kCtlUsage},
        {"--version with a command", Words({"--version", "backup", "x.vbk"}), kCtlUsage},
        {"-V with a command", Words({"backup", "x.vbk", "-V"}), kCtlUsage},
        {"--help among a command's arguments", Words({"backup", "x.vbk", "--help"}), kCtlUsage},
        {"help with two topics", Words({"help", "backup", "restore"}), kCtlUsage},
        {"--version alone", Words({"--version"}), kCtlOk},
        {"-V alone", Words({"-V"}), kCtlOk},
    };
    for (const Case& c : cases) {
        const Ran ran = Run(Sim(state, c.arguments));
        EXPECT_EQ(ran.status, c.status) << c.what << ": " << ran.err.toStdString();
        EXPECT_FALSE(QFile::exists(Path(QStringLiteral("x.vbk")))) << c.what;
        if (c.status == kCtlOk) {
            EXPECT_TRUE(ran.out.startsWith(QLatin1String("vantorctl "))) << c.what;
        } else {
            EXPECT_EQ(ErrorLines(ran).size(), 1) << c.what << ": " << ran.err.toStdString();
        }
    }
}

// The arguments are checked before anything connects: with no mouse at all, a wrong argument is a
// usage error (2), not "no mouse" (3); a file that cannot be used is refused (5) before the mouse
// is looked for. Export takes only the names import takes.
TEST_F(CtlProgram, ArgumentsAreCheckedBeforeConnecting)
{
    WriteAll(Path(QStringLiteral("there.pf0")), QByteArray(20, '\0'));
    struct Case
    {
        const char* what;
        QStringList arguments;
        int status;
    };
    const Case cases[] = {
        {"profile number not a number", Words({"profile", "export", "abc", "x.pf0"}), kCtlUsage},
        {"profile 0", Words({"profile", "export", "0", "x.pf0"}), kCtlUsage},
        {"script 9", Words({"script", "import", "9", "s.sh"}), kCtlUsage},
        {"macro button 3", Words({"macro", "export", "1", "3", "m.mac"}), kCtlUsage},
        {"list with an argument", Words({"list", "extra"}), kCtlUsage},
        {"info with an argument", Words({"info", "extra"}), kCtlUsage},
        {"verify of two files", Words({"verify", "a.vbk", "b.vbk"}), kCtlUsage},
        {"export to a name import refuses", Words({"profile", "export", "1", "p.txt"}), kCtlUsage},
        {"macro export to a script name", Words({"macro", "export", "1", "M", "m.sh"}), kCtlUsage},
        {"script export to a profile name", Words({"script", "export", "1", "s.pf0"}), kCtlUsage},
        {"--device for list", Words({"--device", "1", "list"}), kCtlUsage},
        {"import of a missing file", Words({"profile", "import", "1", "none.pf0"}),
         kCtlFileRefused},
        {"restore of a missing file", Words({"restore", "none.vbk"}), kCtlFileRefused},
        {"backup into a missing folder", Words({"backup", "no/such/folder/b.vbk"}),
         kCtlFileRefused},
        {"a good import, but no mouse", Words({"profile", "import", "1", "there.pf0"}),
         kCtlNoMouse},
    };
    for (const Case& c : cases) {
        const Ran ran = Run(QStringList{QStringLiteral("--simulate=none")} + c.arguments);
        EXPECT_EQ(ran.status, c.status) << c.what << ": " << ran.err.toStdString();
        EXPECT_EQ(ErrorLines(ran).size(), 1) << c.what << ": " << ran.err.toStdString();
        // Nothing was looked for before the arguments were sound.
        if (c.status != kCtlNoMouse) {
            EXPECT_FALSE(ran.err.contains(QLatin1String("no supported mouse"))) << c.what;
        }
        EXPECT_TRUE(ran.out.isEmpty()) << c.what;
    }
}

// --simulate-state and --simulate-fail-after are only ever meant for simulated mice: they imply
// --simulate. A state file is never written over a file that is something else, and a state that
// cannot be kept is an error.
TEST_F(CtlProgram, SimulationOptionsNeverReachARealMouse)
{
    const QString state = State({0x0705});
    const Ran info = Run({QStringLiteral("--simulate-state"), state, QStringLiteral("info")});
    EXPECT_EQ(info.status, kCtlOk) << info.err.toStdString();
    EXPECT_TRUE(info.out.contains(QLatin1String("mouse:            /dev/hidraw-sim1")));
    EXPECT_TRUE(info.out.contains(QLatin1String("0705")));
    const Ran failing = Run({QStringLiteral("--simulate-fail-after"), QStringLiteral("100000"),
                             QStringLiteral("info")});
    EXPECT_EQ(failing.status, kCtlOk) << failing.err.toStdString();
    EXPECT_TRUE(failing.out.contains(QLatin1String("/dev/hidraw-sim1")));

    const QByteArray notes = "my notes\nline two\n";
    const QString other = Path(QStringLiteral("notes.txt"));
    WriteAll(other, notes);
    const Ran refused = Run({QStringLiteral("--simulate-state"), other, QStringLiteral("info")});
    EXPECT_EQ(refused.status, kCtlFileRefused);
    ASSERT_EQ(ErrorLines(refused).size(), 1) << refused.err.toStdString();
    EXPECT_TRUE(ErrorLines(refused)[0].contains(other));
    EXPECT_TRUE(ErrorLines(refused)[0].contains(QLatin1String("my notes")));
    EXPECT_EQ(ReadAll(other), notes);
    EXPECT_TRUE(refused.out.isEmpty());

    // A full disk: the state does not fit; the old state stays and the run says so.
    const QByteArray before = ReadAll(state);
    const Ran full = Run(Sim(state, {QStringLiteral("info")}), {}, 4096);
    EXPECT_EQ(full.status, kCtlFileRefused) << full.err.toStdString();
    ASSERT_EQ(ErrorLines(full).size(), 1) << full.err.toStdString();
    EXPECT_TRUE(ErrorLines(full)[0].contains(state));
    EXPECT_TRUE(ErrorLines(full)[0].contains(QLatin1String("File too large")))
        << ErrorLines(full)[0].toStdString();
    EXPECT_EQ(ReadAll(state), before);
}

// One program per mouse: while the window or another vantorctl holds the user's lock, a command
// that uses the mouse refuses with one line and status 4, and writes nothing; list still lists.
TEST_F(CtlProgram, OneProgramAtATimeUsesTheMouse)
{
    const QString state = State({0x0603});
    const QString file = Path(QStringLiteral("b.vbk"));
    ASSERT_EQ(Run(Sim(state, {QStringLiteral("backup"), file})).status, kCtlOk);
    Poke(state, kFirst, {{2, 0x77}});
    const auto poked = Memories(state);
    {
        // The lock as the window takes it, held by this test's process.
        CInstanceLock window(RuntimeFolder());
        ASSERT_EQ(window.Take(), CInstanceLock::Result::Taken);
        for (const QStringList& command :
             {QStringList{QStringLiteral("restore"), QStringLiteral("--yes"), file},
              QStringList{QStringLiteral("info")},
              QStringList{QStringLiteral("profile"), QStringLiteral("import"), QStringLiteral("1"),
                          Path(QStringLiteral("p.pf0"))}}) {
            if (command[0] == QLatin1String("profile"))
                WriteAll(command.back(), QByteArray(10, '\0'));
            const Ran busy = Run(Sim(state, command));
            EXPECT_EQ(busy.status, kCtlBusy) << command.join(' ').toStdString();
            ASSERT_EQ(ErrorLines(busy).size(), 1) << busy.err.toStdString();
            EXPECT_TRUE(ErrorLines(busy)[0].contains(QLatin1String("in use by")));
            EXPECT_FALSE(busy.err.contains(QLatin1String("connecting")));
        }
        EXPECT_EQ(Memories(state), poked);
        EXPECT_EQ(Run(Sim(state, {QStringLiteral("list")})).status, kCtlOk);
    }

    // Another vantorctl, stuck on a mouse that does not answer: the second one refuses until
    // the first has gone, even when it went without tidying up.
    auto first = StartUntil(Sim(state, {QStringLiteral("--simulate-fail-after"),
                                        QStringLiteral("0"), QStringLiteral("info")}),
                            {QStringLiteral("no answer, retrying (2/20)")});
    const Ran second = Run(Sim(state, {QStringLiteral("restore"), QStringLiteral("--yes"), file}));
    EXPECT_EQ(second.status, kCtlBusy) << second.err.toStdString();
    EXPECT_TRUE(ErrorLines(second).value(0).contains(QLatin1String("vantorctl")))
        << second.err.toStdString();
    EXPECT_EQ(Memories(state), poked);
    first->kill();
    first->waitForFinished();
    const Ran after = Run(Sim(state, {QStringLiteral("restore"), QStringLiteral("--yes"), file}));
    EXPECT_EQ(after.status, kCtlOk) << after.err.toStdString();
    EXPECT_NE(Memories(state), poked);
}

// A terminal user is told what the program waits for: the connection, then each retry of a mouse
// that does not answer, instead of minutes of silence.
TEST_F(CtlProgram, SaysWhatItWaitsFor)
{
    const QString state = State({0x0603});
    auto run = StartUntil(Sim(state, {QStringLiteral("--simulate-fail-after"), QStringLiteral("0"),
                                      QStringLiteral("info")}),
                          {QStringLiteral("connecting to /dev/hidraw-sim1 ...\n"),
                           QStringLiteral("no answer, retrying (2/20)\n"),
                           QStringLiteral("no answer, retrying (3/20)\n")});
    run->kill();
    run->waitForFinished();
}

// --quiet: no progress, no chatter; a failure is its one line on standard error, and nothing
// but data ever goes to standard output.
TEST_F(CtlProgram, QuietRunsSayOnlyTheirFailure)
{
    const QString state = State({0x0603});
    const QString file = Path(QStringLiteral("q.vbk"));
    const Ran backup = Run(Sim(state, {QStringLiteral("-q"), QStringLiteral("backup"), file}));
    EXPECT_EQ(backup.status, kCtlOk);
    EXPECT_TRUE(backup.out.isEmpty()) << backup.out.toStdString();
    EXPECT_TRUE(backup.err.isEmpty()) << backup.err.toStdString();
    EXPECT_TRUE(QFile::exists(file));

    const Ran restore = Run(Sim(state, {QStringLiteral("--quiet"), QStringLiteral("--yes"),
                                        QStringLiteral("restore"), file}));
    EXPECT_EQ(restore.status, kCtlOk);
    EXPECT_TRUE(restore.out.isEmpty() && restore.err.isEmpty());

    WriteAll(Path(QStringLiteral("bad.vbk")), "vantor-backup 1\n");
    struct Case
    {
        const char* what;
        QStringList arguments;
        int status;
    };
    const Case failures[] = {
        {"refused backup", Words({"-q", "verify", "bad.vbk"}), kCtlFileRefused},
        {"mouse stops answering",
         Words({"-q", "--simulate-fail-after", "400", "backup", "cut.vbk"}), kCtlTransferFailed},
        {"usage", Words({"-q", "backup"}), kCtlUsage},
        {"no such mouse", Words({"-q", "--device", "7", "info"}), kCtlNoMouse},
    };
    for (const Case& c : failures) {
        for (bool quiet : {true, false}) {
            QStringList arguments = c.arguments;
            if (!quiet)
                arguments.removeAll(QStringLiteral("-q"));
            const Ran ran = Run(Sim(state, arguments));
            EXPECT_EQ(ran.status, c.status) << c.what;
            EXPECT_TRUE(ran.out.isEmpty()) << c.what << ": " << ran.out.toStdString();
            if (quiet) {
                EXPECT_EQ(ran.err.count(QLatin1Char('\n')), 1)
                    << c.what << ": " << ran.err.toStdString();
            }
            EXPECT_EQ(ErrorLines(ran).size(), 1) << c.what << ": " << ran.err.toStdString();
        }
    }
}

// "-" is standard output for backup and export, standard input for verify, restore and import;
// the chatter then goes to standard error, so the data stays clean.
TEST_F(CtlProgram, StandardInputAndOutput)
{
    const QString state = State({0x0603});
    const auto before = Memories(state);
    const Ran backup = Run(Sim(state, {QStringLiteral("backup"), QStringLiteral("-")}));
    ASSERT_EQ(backup.status, kCtlOk) << backup.err.toStdString();
    BackupImage image;
    ASSERT_EQ(ParseBackup(backup.out.toUtf8(), image), BackupRefusal::None);
    EXPECT_EQ(image.bytes, before.at(kFirst));
    EXPECT_TRUE(backup.err.contains(QLatin1String("written to standard output")));

    const QByteArray text = backup.out.toUtf8();
    EXPECT_EQ(Run(Sim(state, {QStringLiteral("verify"), QStringLiteral("-")}), text).status,
              kCtlOk);
    Poke(state, kFirst, {{3, 0x42}});
    const Ran differs = Run(Sim(state, {QStringLiteral("verify"), QStringLiteral("-")}), text);
    EXPECT_EQ(differs.status, kCtlDiffers);
    EXPECT_TRUE(differs.out.contains(QLatin1String("standard input")));
    const Ran restore = Run(Sim(state, {QStringLiteral("restore"), QStringLiteral("-")}), text);
    EXPECT_EQ(restore.status, kCtlOk) << restore.err.toStdString();
    EXPECT_EQ(Memories(state).at(kFirst), before.at(kFirst));
    const Ran empty = Run(Sim(state, {QStringLiteral("restore"), QStringLiteral("-")}));
    EXPECT_EQ(empty.status, kCtlFileRefused);
    EXPECT_TRUE(
        ErrorLines(empty).value(0).contains(QLatin1String("standard input: the file is empty")));

    struct Case
    {
        const char* what;
        QStringList exportArgs; // the file last
        QStringList importArgs; // "-" last
    };
    const Case cases[] = {
        {"profile", Words({"profile", "export", "2"}), Words({"profile", "import", "3", "-"})},
        {"macro", Words({"macro", "export", "1", "4"}), Words({"macro", "import", "2", "5", "-"})},
        {"script", Words({"script", "export", "1"}), Words({"script", "import", "2", "-"})},
    };
    for (const Case& c : cases) {
        const QString file =
            Path(QStringLiteral("e.") +
                 (QString::fromLatin1(c.what) == QLatin1String("profile") ? QStringLiteral("pf0")
                  : QString::fromLatin1(c.what) == QLatin1String("macro") ? QStringLiteral("mac")
                                                                          : QStringLiteral("sh")));
        ASSERT_EQ(Run(Sim(state, c.exportArgs + QStringList{file})).status, kCtlOk) << c.what;
        const Ran out = Run(Sim(state, c.exportArgs + QStringList{QStringLiteral("-")}));
        ASSERT_EQ(out.status, kCtlOk) << c.what << ": " << out.err.toStdString();
        const QByteArray exported = ReadAll(file);
        const auto mid = Memories(state);
        const Ran in = Run(Sim(state, c.importArgs), exported);
        EXPECT_EQ(in.status, kCtlOk) << c.what << ": " << in.err.toStdString();
        EXPECT_TRUE(in.out.isEmpty() || in.out.contains(QLatin1String("standard input"))) << c.what;
        EXPECT_NE(Memories(state), mid) << c.what;
    }
}

// Binary data on standard output is the file, byte for byte.
TEST_F(CtlProgram, ExportToStandardOutputIsTheFile)
{
    const QString state = State({0x0603});
    const QString file = Path(QStringLiteral("p.pf0"));
    ASSERT_EQ(Run(Sim(state, Words({"profile", "export", "1"}) + QStringList{file})).status,
              kCtlOk);
    QProcess process;
    process.setEnvironment(Environment());
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral(VANTORCTL_PROGRAM),
                  Sim(state, Words({"profile", "export", "1", "-"})));
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), kCtlOk);
    EXPECT_EQ(process.readAllStandardOutput(), ReadAll(file));
}

// The output file is checked before the mouse is read, not after a 12-second read; a write that
// fails anyway (a full disk) names the file and the reason, and leaves the old file as it was.
TEST_F(CtlProgram, OutputFilesAreCheckedFirstAndFailuresSayWhy)
{
    const QString state = State({0x0603});
    QDir(dir.path()).mkdir(QStringLiteral("folder.vbk"));
    struct Case
    {
        const char* what;
        QStringList arguments;
        const char* reason;
    };
    const Case cases[] = {
        {"backup into a missing folder", Words({"backup", "none/b.vbk"}), "No such file"},
        {"backup onto a folder", Words({"backup", "folder.vbk"}), "director"},
        {"export into a missing folder", Words({"script", "export", "1", "none/s.sh"}),
         "No such file"},
    };
    for (const Case& c : cases) {
        const Ran ran = Run(Sim(state, c.arguments));
        EXPECT_EQ(ran.status, kCtlFileRefused) << c.what;
        ASSERT_EQ(ErrorLines(ran).size(), 1) << c.what << ": " << ran.err.toStdString();
        EXPECT_TRUE(ErrorLines(ran)[0].contains(c.arguments.back())) << c.what;
        EXPECT_TRUE(ErrorLines(ran)[0].contains(QLatin1String(c.reason), Qt::CaseInsensitive))
            << c.what << ": " << ErrorLines(ran)[0].toStdString();
        EXPECT_FALSE(ran.err.contains(QLatin1String("connecting"))) << c.what;
        EXPECT_FALSE(ran.err.contains(QLatin1String("reading"))) << c.what;
    }

    const QString file = Path(QStringLiteral("old.vbk"));
    WriteAll(file, "an older backup\n");
    const Ran full = Run(Sim(state, {QStringLiteral("backup"), file}), {}, 8192);
    EXPECT_EQ(full.status, kCtlFileRefused) << full.err.toStdString();
    ASSERT_GE(ErrorLines(full).size(), 1);
    EXPECT_TRUE(ErrorLines(full)[0].contains(file));
    EXPECT_TRUE(ErrorLines(full)[0].contains(QLatin1String("File too large")))
        << ErrorLines(full)[0].toStdString();
    EXPECT_EQ(ReadAll(file), QByteArray("an older backup\n"));

    // A library file on a full disk: the system's own message, the file and the reason; the old
    // file stays whole, and nothing else is written beside it.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("library")));
    const QString library = Path(QStringLiteral("library"));
    const QString profile = Path(QStringLiteral("library/old.pf0"));
    WriteAll(profile, "old");
    const Ran export_ = Run({QStringLiteral("--simulate"), QStringLiteral("profile"),
                             QStringLiteral("export"), QStringLiteral("1"), profile},
                            {}, 10);
    EXPECT_EQ(export_.status, kCtlFileRefused) << export_.err.toStdString();
    ASSERT_EQ(ErrorLines(export_).size(), 1) << export_.err.toStdString();
    EXPECT_EQ(ErrorLines(export_)[0],
              QStringLiteral("vantorctl: %1: FAILURE: 201, failed to write!? (File too large)")
                  .arg(profile));
    EXPECT_EQ(ReadAll(profile), QByteArray("old"));
    EXPECT_EQ(QDir(library).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                      QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("old.pf0")});
}

// A library file the mouse cannot take: the system's own message, with the file and the reason
// beside it.
TEST_F(CtlProgram, LibraryFileErrorsNameTheFileAndTheReason)
{
    const QString state = State({0x0603});
    const QString junk = Path(QStringLiteral("junk.pf0"));
    WriteAll(junk, "not a profile at all");
    const QString folder = Path(QStringLiteral("folder.mac"));
    QDir(dir.path()).mkdir(QStringLiteral("folder.mac"));
    struct Case
    {
        const char* what;
        QStringList arguments;
        QString file;
        const char* message;
        const char* reason;
    };
    const Case cases[] = {
        {"not a profile file", Words({"--yes", "profile", "import", "1"}) + QStringList{junk}, junk,
         "FAILURE: 101, Bad File formate!?", "20 bytes"},
        {"a folder", Words({"--yes", "macro", "import", "1", "M"}) + QStringList{folder}, folder,
         "cannot be read", "director"},
    };
    for (const Case& c : cases) {
        const auto before = Memories(state);
        const Ran ran = Run(Sim(state, c.arguments));
        EXPECT_EQ(ran.status, kCtlFileRefused) << c.what << ": " << ran.err.toStdString();
        ASSERT_EQ(ErrorLines(ran).size(), 1) << c.what << ": " << ran.err.toStdString();
        const QString line = ErrorLines(ran)[0];
        EXPECT_TRUE(line.contains(c.file)) << c.what << ": " << line.toStdString();
        EXPECT_TRUE(line.contains(QLatin1String(c.message)))
            << c.what << ": " << line.toStdString();
        EXPECT_TRUE(line.contains(QLatin1String(c.reason), Qt::CaseInsensitive))
            << c.what << ": " << line.toStdString();
        EXPECT_EQ(Memories(state), before) << c.what;
    }
}

// A backup opened and saved again on Windows still reads: CRLF, a byte-order mark, blank lines
// after the end. The checksum still decides.
TEST_F(CtlProgram, ABackupEditedOnWindowsStillReads)
{
    const QString state = State({0x0603});
    const QString file = Path(QStringLiteral("b.vbk"));
    ASSERT_EQ(Run(Sim(state, {QStringLiteral("backup"), file})).status, kCtlOk);
    const QByteArray text = ReadAll(file);
    QByteArray windows = "\xEF\xBB\xBF" + QByteArray(text).replace("\n", "\r\n") + "\r\n\r\n";
    WriteAll(Path(QStringLiteral("w.vbk")), windows);
    EXPECT_EQ(Run(Sim(state, {QStringLiteral("verify"), Path(QStringLiteral("w.vbk"))})).status,
              kCtlOk);
    const qsizetype digit = windows.indexOf("\r\nend") - 1;
    windows[digit] = windows[digit] == '0' ? '1' : '0';
    WriteAll(Path(QStringLiteral("w.vbk")), windows);
    const Ran changed = Run(Sim(state, {QStringLiteral("verify"), Path(QStringLiteral("w.vbk"))}));
    EXPECT_EQ(changed.status, kCtlFileRefused);
    EXPECT_TRUE(ErrorLines(changed).value(0).contains(QLatin1String("checksum")));
}

// --device takes the number list shows and the stable id, not only the node's path.
TEST_F(CtlProgram, DevicesByNumberAndStableId)
{
    const QString state = State({0x0603, 0x0705});
    const Ran list = Run(Sim(state, {QStringLiteral("list")}));
    EXPECT_TRUE(list.out.contains(QLatin1String("1  /dev/hidraw-sim1  3a1d:0066")));
    EXPECT_TRUE(list.out.contains(QLatin1String("id 3a1d:0121:0705")));
    struct Case
    {
        const char* device;
        int status;
        const char* path;
    };
    const Case cases[] = {
        {"2", kCtlOk, "/dev/hidraw-sim2"},
        {"1", kCtlOk, "/dev/hidraw-sim1"},
        {"3a1d:0121:0705", kCtlOk, "/dev/hidraw-sim2"},
        {"3A1D:0066:0603", kCtlOk, "/dev/hidraw-sim1"},
        {"/dev/hidraw-sim2", kCtlOk, "/dev/hidraw-sim2"},
        {"3", kCtlNoMouse, nullptr},
        {"0", kCtlNoMouse, nullptr},
        {"3a1d:0066:0705", kCtlNoMouse, nullptr},
    };
    for (const Case& c : cases) {
        const Ran ran = Run(Sim(state, {QStringLiteral("--device"), QString::fromLatin1(c.device),
                                        QStringLiteral("info")}));
        EXPECT_EQ(ran.status, c.status) << c.device << ": " << ran.err.toStdString();
        if (c.path) {
            EXPECT_TRUE(
                ran.out.contains(QLatin1String("mouse:            ") + QLatin1String(c.path)))
                << c.device;
        }
    }
    // Two mice of one model: vendor:product:model names neither, the numbers still do.
    const QString twins = State({0x0603, 0x0603}, QStringLiteral("twins"));
    const Ran twinList = Run(Sim(twins, {QStringLiteral("list")}));
    EXPECT_FALSE(twinList.out.contains(QLatin1String("id 3a1d"))) << twinList.out.toStdString();
    EXPECT_EQ(Run(Sim(twins, {QStringLiteral("--device"), QStringLiteral("3a1d:0066:0603"),
                              QStringLiteral("info")}))
                  .status,
              kCtlNoMouse);
    EXPECT_EQ(
        Run(Sim(twins, {QStringLiteral("--device"), QStringLiteral("2"), QStringLiteral("info")}))
            .status,
        kCtlOk);
}

// JSON: one shape with a format version; info carries the ids list has; what is not known is
// null, not 0.
TEST_F(CtlProgram, JsonHasOneShape)
{
    const QString state = State({0x0603, 0x0705});
    const Ran list = Run(Sim(state, {QStringLiteral("list"), QStringLiteral("--json")}));
    const QJsonObject listed = QJsonDocument::fromJson(list.out.toUtf8()).object();
    EXPECT_EQ(listed.value(QStringLiteral("format")).toInt(), 1);
    EXPECT_TRUE(listed.value(QStringLiteral("hints")).isArray());
    const QJsonArray mice = listed.value(QStringLiteral("mice")).toArray();
    ASSERT_EQ(mice.size(), 2);
    for (int number = 1; number <= 2; ++number) {
        const Ran info = Run(Sim(state, {QStringLiteral("--device"), QString::number(number),
                                         QStringLiteral("info"), QStringLiteral("--json")}));
        const QJsonObject shown = QJsonDocument::fromJson(info.out.toUtf8()).object();
        EXPECT_EQ(shown.value(QStringLiteral("format")).toInt(), 1);
        EXPECT_EQ(shown.value(QStringLiteral("mouse")).toObject(), mice[number - 1].toObject())
            << info.out.toStdString();
    }
    const QJsonObject first = mice[0].toObject();
    EXPECT_EQ(first.value(QStringLiteral("number")).toInt(), 1);
    EXPECT_EQ(first.value(QStringLiteral("id")).toString(), QStringLiteral("3a1d:0066:0603"));
    EXPECT_TRUE(first.value(QStringLiteral("usbPort")).isNull()); // simulated: no USB port

    // A sensor the table has no steps for: its DPI levels are unknown.
    int unknownSensor = -1;
    for (int t = 0; t < 8 && unknownSensor < 0; ++t)
        if (!IsSupported(SensorRowOf(kFamilyKX41, t)))
            unknownSensor = t;
    ASSERT_GE(unknownSensor, 0);
    Poke(state, kFirst, {{SensorTypeAddress(kFamilyKX41), static_cast<uint8_t>(unknownSensor)}});
    const Ran info = Run(Sim(state, {QStringLiteral("--device"), QStringLiteral("1"),
                                     QStringLiteral("info"), QStringLiteral("--json")}));
    const QJsonArray levels = QJsonDocument::fromJson(info.out.toUtf8())
                                  .object()
                                  .value(QStringLiteral("dpiLevels"))
                                  .toArray();
    ASSERT_FALSE(levels.isEmpty()) << info.out.toStdString();
    for (const QJsonValue& level : levels)
        EXPECT_TRUE(level.isNull()) << info.out.toStdString();

    const Ran verify =
        Run(Sim(state, {QStringLiteral("--device"), QStringLiteral("2"), QStringLiteral("verify"),
                        QStringLiteral("--json"), Path(QStringLiteral("none.vbk"))}));
    EXPECT_EQ(verify.status, kCtlFileRefused);
    EXPECT_TRUE(verify.out.isEmpty());
}

} // namespace
} // namespace vantor
