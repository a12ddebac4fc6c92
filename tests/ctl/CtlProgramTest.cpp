// vantorctl as a script runs it: the built program, its exit status, its standard output and
// error, and the simulated mice's memory in the --simulate-state file before and after.
#include "CtlFixture.h"
#include "model/AddressMap.h"

#include <QRegularExpression>

namespace vantor {
namespace {

// Takes the command names from kCtlCommands, so a command added to that table must also appear in
// --help and answer both help spellings. The second half is a table of command lines that must end
// with kCtlUsage. Each Run is a new process, so no state passes from one row to the next.
TEST_F(CtlProgram, HelpVersionAndWrongCommandLines)
{
    const Ran version = Run({QStringLiteral("--version")});
    EXPECT_EQ(version.status, kCtlOk);
    EXPECT_TRUE(version.out.startsWith(QLatin1String("vantorctl ")));

    const Ran help = Run({QStringLiteral("--help")});
    EXPECT_EQ(help.status, kCtlOk);
    for (const CtlCommandRow& row : kCtlCommands) {
        // The name is a UTF-16 view, which carries its own length and need not end in a zero, so
        // pointer and size are both passed.
        const QString name = QString::fromUtf16(row.name.data(), qsizetype(row.name.size()));
        EXPECT_TRUE(help.out.contains(name)) << name.toStdString();
        // Every command has its own help, in both spellings.
        for (const QStringList& asked : {QStringList{name, QStringLiteral("--help")},
                                         QStringList{QStringLiteral("help"), name}}) {
            const Ran one = Run(asked);
            EXPECT_EQ(one.status, kCtlOk) << name.toStdString();
            // Only the start of the help text is fixed: the usage line must name the command asked
            // for, and what follows it is free to change.
            EXPECT_TRUE(one.out.startsWith(QLatin1String("Usage: vantorctl [OPTIONS] ") + name))
                << one.out.toStdString();
        }
    }

    struct Case
    {
        const char* what;
        QStringList arguments;
    };
    // The rows cover a missing or unknown word, an option the command does not take, a missing
    // argument, and numbers out of range: profile 4, script 9 and macro button 3.
    const Case cases[] = {
        {"no command", {}},
        {"unknown command", {QStringLiteral("format")}},
        {"unknown option", {QStringLiteral("list"), QStringLiteral("--colour")}},
        {"backup without file", {QStringLiteral("--simulate"), QStringLiteral("backup")}},
        {"json where nothing lists",
         {QStringLiteral("--simulate"), QStringLiteral("backup"), QStringLiteral("--json"),
          QStringLiteral("b")}},
        {"dry run of a backup",
         {QStringLiteral("--simulate"), QStringLiteral("backup"), QStringLiteral("--dry-run"),
          QStringLiteral("b")}},
        {"profile without direction",
         {QStringLiteral("--simulate"), QStringLiteral("profile"), QStringLiteral("send"),
          QStringLiteral("1"), QStringLiteral("p.pf0")}},
        {"profile 4",
         {QStringLiteral("--simulate"), QStringLiteral("profile"), QStringLiteral("export"),
          QStringLiteral("4"), QStringLiteral("p.pf0")}},
        {"script 9",
         {QStringLiteral("--simulate"), QStringLiteral("script"), QStringLiteral("export"),
          QStringLiteral("9"), QStringLiteral("s.sh")}},
        {"macro button 3",
         {QStringLiteral("--simulate"), QStringLiteral("macro"), QStringLiteral("export"),
          QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("m.mac")}},
    };
    for (const Case& c : cases) {
        const Ran ran = Run(c.arguments);
        EXPECT_EQ(ran.status, kCtlUsage) << c.what;
        // Each row with arguments must print exactly one newline on standard error, so one
        // finished line. For the empty command line the expected count is the actual count, which
        // leaves the length of that message open.
        EXPECT_EQ(ran.err.count(QLatin1Char('\n')), c.arguments.isEmpty() ? ran.err.count('\n') : 1)
            << c.what << ": " << ran.err.toStdString();
        // The name b is relative, and RunProgram starts the program in the test's folder, so this
        // is where the two rows that pass it to backup would have left their file.
        EXPECT_FALSE(QFile::exists(Path(QStringLiteral("b")))) << c.what;
    }
}

TEST_F(CtlProgram, ListShowsEveryMouseAndNoMouse)
{
    // The order of the models fixes the paths: 0x0603 is plugged first and becomes sim1, 0x0705
    // becomes sim2. The expected lines below depend on it.
    const QString state = State({0x0603, 0x0705});
    const Ran text = Run(Sim(state, {QStringLiteral("list")}));
    EXPECT_EQ(text.status, kCtlOk);
    EXPECT_TRUE(
        text.out.contains(QLatin1String("/dev/hidraw-sim1  3a1d:0066  model 0603  KX41  layout 0")))
        << text.out.toStdString();
    EXPECT_TRUE(
        text.out.contains(QLatin1String("/dev/hidraw-sim2  3a1d:0121  model 0705  KX52  layout 1")))
        << text.out.toStdString();

    const Ran json = Run(Sim(state, {QStringLiteral("list"), QStringLiteral("--json")}));
    EXPECT_EQ(json.status, kCtlOk);
    EXPECT_TRUE(json.out.contains(QLatin1String("\"modelCode\": \"0705\"")));
    EXPECT_TRUE(json.out.contains(QLatin1String("\"family\": \"KX52\"")));
    EXPECT_TRUE(json.out.contains(QLatin1String("\"path\": \"/dev/hidraw-sim2\"")));

    // These runs leave out Sim, because the state file it names would bring its two mice along. An
    // empty list is still a success for list, while info answers the same situation with
    // kCtlNoMouse.
    const Ran none = Run({QStringLiteral("--simulate=none"), QStringLiteral("list")});
    EXPECT_EQ(none.status, kCtlOk);
    EXPECT_EQ(none.out.trimmed(), QStringLiteral("No supported mouse found."));
    const Ran noneJson =
        Run({QStringLiteral("--simulate=none"), QStringLiteral("list"), QStringLiteral("--json")});
    // The match includes the line break and the four spaces before the closing bracket, so a
    // change to the JSON indentation fails here as well.
    EXPECT_TRUE(noneJson.out.contains(QLatin1String("\"mice\": [\n    ]")))
        << noneJson.out.toStdString();
}

// With two mice in the state, info has to be told which one to read. The expected memory sizes,
// 6169 bytes for model 0603 and 6892 for 0705, return in the backup tests further down.
TEST_F(CtlProgram, InfoOfTheChosenMouse)
{
    const QString state = State({0x0603, 0x0705});
    // Sim puts its own options first and appends the rest, so --device stands before the command
    // word.
    const Ran second =
        Run(Sim(state, {QStringLiteral("--device"), QStringLiteral("/dev/hidraw-sim2"),
                        QStringLiteral("info")}));
    EXPECT_EQ(second.status, kCtlOk) << second.err.toStdString();
    EXPECT_TRUE(second.out.contains(QLatin1String("model:            0705 (KX52, layout 1)")));
    EXPECT_TRUE(second.out.contains(QLatin1String("memory size:      6892 bytes")));
    EXPECT_TRUE(second.out.contains(QLatin1String("enabled profiles: 1, 2, 3")));
    EXPECT_TRUE(second.out.contains(QLatin1String("DPI levels:       ")));
    EXPECT_TRUE(second.out.contains(QLatin1String("report rate:      ")));

    const Ran json = Run(Sim(state, {QStringLiteral("--device"), QStringLiteral("/dev/hidraw-sim1"),
                                     QStringLiteral("info"), QStringLiteral("--json")}));
    EXPECT_EQ(json.status, kCtlOk);
    EXPECT_TRUE(json.out.contains(QLatin1String("\"memorySize\": 6169")));
    EXPECT_TRUE(json.out.contains(QLatin1String("\"modelCode\": \"0603\"")));

    // Several mice and no choice, a choice that is not there, no mouse at all: one line each.
    const Ran several = Run(Sim(state, {QStringLiteral("info")}));
    EXPECT_EQ(several.status, kCtlNoMouse);
    // Comparing the whole list checks the wording and also that no second line starting with
    // "vantorctl: " was printed. Progress lines lack that prefix and do not count.
    EXPECT_EQ(ErrorLines(several),
              QStringList{QStringLiteral("vantorctl: 2 mice found; choose one with --device "
                                         "(vantorctl list shows them)")});
    const Ran missing = Run(Sim(state, {QStringLiteral("--device"), QStringLiteral("/dev/hidraw9"),
                                        QStringLiteral("info")}));
    EXPECT_EQ(missing.status, kCtlNoMouse);
    EXPECT_EQ(ErrorLines(missing).size(), 1);
    EXPECT_TRUE(missing.err.contains(QLatin1String("no supported mouse at /dev/hidraw9")));
    const Ran none = Run({QStringLiteral("--simulate=none"), QStringLiteral("info")});
    EXPECT_EQ(none.status, kCtlNoMouse);
    EXPECT_EQ(ErrorLines(none), QStringList{QStringLiteral("vantorctl: no supported mouse found")});
}

// A file-size limit (the signal it raises ignored, as `trap '' XFSZ` does) cuts a backup or a
// state file short: the program fails, says why in one line, and the old file stays whole.
TEST_F(CtlProgram, AFileSizeLimitKeepsTheOldFileAndFails)
{
    // The arguments are one string, not a list, because they are pasted into a shell line that
    // splits them at the spaces. The file is a bare name for the same reason: the shell runs in
    // the test's folder.
    struct Case
    {
        const char* name;
        const char* arguments;
        const char* file;
        const char* line;
    };
    const Case cases[] = {
        {"backup", "--simulate backup good.vbk", "good.vbk",
         "vantorctl: good.vbk: the backup could not be written (File too large)"},
        // Only a run that used the mouse keeps the state: list, which works beside the window,
        // writes nothing.
        {"simulate state", "--simulate --simulate-state mice.state info", "mice.state",
         "vantorctl: mice.state: the simulate state could not be written (File too large)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = Path(QString::fromUtf8(c.file));
        const QString state = State({0x0603}, QStringLiteral("mice.state"));
        // The state file of the second row exists already through State. The backup of the first
        // row needs an unlimited run beforehand, so that there is an old file to keep.
        if (QString::fromUtf8(c.file) == QStringLiteral("good.vbk")) {
            ASSERT_EQ(Run({QStringLiteral("--simulate"), QStringLiteral("backup"), file}).status,
                      kCtlOk);
        }
        QFile before(file);
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        const QByteArray good = before.readAll();
        // Depending on the shell, ulimit -f counts blocks of 512 or 1024 bytes, so 4 blocks are at
        // most 4096 bytes. The old file has to be larger than that: a new one of the same size
        // would otherwise fit under the limit and the run would succeed.
        ASSERT_GT(good.size(), 4096);
        // An ignored signal stays ignored in the program the shell starts. Without the trap,
        // SIGXFSZ would end the program at the write; with it, the write fails with EFBIG, which
        // is the "File too large" in the expected line. The parentheses keep trap and limit inside
        // a subshell.
        const Ran ran = RunShell(QStringLiteral("(trap '' XFSZ; ulimit -f 4; \"$VANTORCTL\" %1)")
                                     .arg(QString::fromUtf8(c.arguments)));
        EXPECT_EQ(ran.status, kCtlFileRefused);
        EXPECT_TRUE(ErrorLines(ran).contains(QString::fromUtf8(c.line))) << ran.err.toStdString();
        QFile after(file);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), good);
        // The listing includes hidden files and is filtered by the name as a substring, so a
        // leftover such as good.vbk.tmp or .good.vbk.new would make a second entry and fail the
        // comparison.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(c.file),
                  QStringList{QString::fromUtf8(c.file)});
    }
}

// show -o under a file-size limit of 1 KiB (the text of a mouse is larger): the old text stays.
TEST_F(CtlProgram, AFileSizeLimitKeepsTheOldTextAndFails)
{
    const QString file = Path(QStringLiteral("good.toml"));
    ASSERT_EQ(
        Run({QStringLiteral("--simulate"), QStringLiteral("show"), QStringLiteral("-o"), file})
            .status,
        kCtlOk);
    QFile before(file);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray good = before.readAll();
    // As with the backup above, the old text must exceed the limit, or writing it again would not
    // be cut short.
    ASSERT_GT(good.size(), 1024);
    const Ran ran = RunShell(
        QStringLiteral("(trap '' XFSZ; ulimit -f 1; \"$VANTORCTL\" --simulate show -o good.toml)"));
    // This failure has the status kCtlFailed, not the kCtlFileRefused of the backup and state
    // files. The expected message also gives the full path although the command line has only
    // good.toml, whereas those two messages repeat the name as it was typed.
    EXPECT_EQ(ran.status, kCtlFailed);
    EXPECT_TRUE(ErrorLines(ran).contains(
        QStringLiteral("vantorctl: %1: the text could not be written (File too large)").arg(file)))
        << ran.err.toStdString();
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), good);
}

// The state file is the only memory shared between the runs, so the order matters: snapshot,
// backup, poke, verify, dry run, restore. Each step compares with what an earlier one left there.
TEST_F(CtlProgram, BackupVerifyAndRestoreRoundTrip)
{
    const QString state = State({0x0603, 0x0705});
    const QString file = Path(QStringLiteral("kx52.vbk"));
    // These words go in front of every command, so that all runs work on the second mouse and the
    // first one can show whether a restore touches anything it should not.
    const QStringList second{QStringLiteral("--device"), QStringLiteral("/dev/hidraw-sim2")};
    const auto before = Memories(state);

    const Ran backup = Run(Sim(state, second + QStringList{QStringLiteral("backup"), file}));
    ASSERT_EQ(backup.status, kCtlOk) << backup.err.toStdString();
    // Not a terminal: plain progress lines.
    EXPECT_TRUE(backup.err.contains(QLatin1String("backup: reading 100% (6892 of 6892 bytes)")))
        << backup.err.toStdString();
    BackupImage image;
    // The backup is parsed here in the test's own process and compared with the snapshot. A
    // mistake made alike by the program's backup and verify commands could cancel out between
    // them, but not in this comparison.
    ASSERT_EQ(ReadBackupFile(file, image), BackupRefusal::None);
    EXPECT_EQ(image.bytes, before.at(kSecond));
    EXPECT_EQ(image.modelCode, 0x0705);
    EXPECT_EQ(image.productId, 0x0121);

    EXPECT_EQ(Run(Sim(state, second + QStringList{QStringLiteral("verify"), file})).status, kCtlOk);

    // Changed bytes, the report-rate byte among them: verify lists them, the dry run says what
    // a restore would write and writes nothing.
    Poke(state, kSecond, {{1, 0x99}, {5, 0x48}, {4000, 0x12}});
    // The count of 3 holds only while each poked value differs from the factory byte at its
    // address. A changed factory image that happened to contain one of them would lower the count.
    const Ran differs = Run(Sim(state, second + QStringList{QStringLiteral("verify"), file}));
    EXPECT_EQ(differs.status, kCtlDiffers);
    EXPECT_TRUE(differs.out.contains(QLatin1String("at 3 addresses")));
    // Address 4000 is 0x0fa0 in hexadecimal, the form used in the text output; the JSON below
    // gives the same address as the decimal number 4000.
    EXPECT_TRUE(differs.out.contains(QLatin1String("0x0fa0: mouse 0x12")));
    const Ran json = Run(
        Sim(state, second + QStringList{QStringLiteral("verify"), QStringLiteral("--json"), file}));
    EXPECT_EQ(json.status, kCtlDiffers);
    EXPECT_TRUE(json.out.contains(QLatin1String("\"matches\": false")));
    EXPECT_TRUE(json.out.contains(QLatin1String("\"address\": 4000")));

    // Taken after the poke, this is the state that the dry run must leave as it is, for both mice.
    const auto poked = Memories(state);
    const Ran dry = Run(Sim(
        state, second + QStringList{QStringLiteral("restore"), QStringLiteral("--dry-run"), file}));
    EXPECT_EQ(dry.status, kCtlOk);
    EXPECT_TRUE(dry.out.contains(QLatin1String("A restore writes 3 bytes")));
    // The arrow runs from the mouse's present value, here the poked 0x99, to the value in the
    // file, which is left open.
    EXPECT_TRUE(dry.out.contains(QLatin1String("0x0001: 0x99 -> ")));
    // The same words as the window's save summary.
    EXPECT_TRUE(dry.out.contains(QStringLiteral("  Sensitivity \u00b7 DPI level 1: ")))
        << dry.out.toStdString();
    EXPECT_TRUE(dry.out.contains(QLatin1String("  Report rate: "))) << dry.out.toStdString();
    EXPECT_TRUE(dry.out.contains(QLatin1String("(the mouse restarts)"))) << dry.out.toStdString();
    EXPECT_EQ(Memories(state), poked);

    const Ran restore = Run(Sim(state, second + QStringList{QStringLiteral("restore"), file}));
    EXPECT_EQ(restore.status, kCtlOk) << restore.err.toStdString();
    // The restore writes the same 3 bytes that the dry run announced, not the whole memory of 6892
    // bytes.
    EXPECT_TRUE(restore.out.contains(QLatin1String("Restored 3 bytes")));
    EXPECT_TRUE(restore.out.contains(QLatin1String("the mouse restarts")));
    const auto after = Memories(state);
    // The comparison is with the snapshot from before the poke, so all three changed bytes must be
    // back and no other byte may have moved.
    EXPECT_EQ(after.at(kSecond), before.at(kSecond));
    EXPECT_EQ(after.at(kFirst), before.at(kFirst)); // the other mouse untouched
    EXPECT_EQ(Run(Sim(state, second + QStringList{QStringLiteral("verify"), file})).status, kCtlOk);

    // A second restore has nothing to do.
    const Ran again = Run(Sim(state, second + QStringList{QStringLiteral("restore"), file}));
    EXPECT_EQ(again.status, kCtlOk);
    EXPECT_TRUE(again.out.contains(QLatin1String("nothing written")));
}

// Every file a restore or verify must refuse: one clear line, a non-zero status, and not one byte
// of the mouse changed.
TEST_F(CtlProgram, RefusedBackupFilesWriteNothing)
{
    // The second mouse is needed for the last row of the table, where an intact backup of the
    // first mouse is offered to a mouse of another model.
    const QString state = State({0x0603, 0x0705});
    const QString good = Path(QStringLiteral("good.vbk"));
    ASSERT_EQ(Run(Sim(state, {QStringLiteral("--device"), QStringLiteral("/dev/hidraw-sim1"),
                              QStringLiteral("backup"), good}))
                  .status,
              kCtlOk);
    // The mouse is changed afterwards, so that any write a refusal let through would show.
    Poke(state, kFirst, {{2, 0x77}});
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray text = in.readAll();
    QByteArray badDigit = text;
    // The last character before the end line becomes 0, or 1 if it was 0 already. It therefore
    // always changes, stays a valid digit and keeps the length, which leaves the checksum as the
    // thing that disagrees.
    badDigit[badDigit.indexOf("\nend") - 1] =
        badDigit[badDigit.indexOf("\nend") - 1] == '0' ? '1' : '0';
    // The header now claims the size of the other model while the 6169 bytes below it stay, so
    // header and contents contradict each other. In the next variant the header stays and one more
    // byte, 00, is added before the end line.
    QByteArray wrongSize = text;
    wrongSize.replace("size 6169", "size 6892");
    QByteArray longer = text;
    longer.replace("\nend\n", "\n00\nend\n");

    struct Case
    {
        const char* what;
        QByteArray contents;
        const char* device;
        const char* says;
    };
    // Each row pairs file contents with a fragment that the error line must contain. The PNG
    // signature is given with its length of 8. Taking 4 characters off the text removes the
    // closing "end" and its newline. The newer-format row edits a copy, because replace works in
    // place and the last row needs the text unchanged.
    const Case cases[] = {
        {"empty", {}, "/dev/hidraw-sim1", "the file is empty"},
        {"not a backup", "vantor-sim-state 1\n", "/dev/hidraw-sim1", "is not a Vantor backup"},
        {"binary", QByteArray("\x89PNG\r\n\x1a\n", 8), "/dev/hidraw-sim1",
         "is not a Vantor backup"},
        {"cut short in the header", text.left(40), "/dev/hidraw-sim1", "cut short"},
        {"cut short in the bytes", text.left(text.size() / 2), "/dev/hidraw-sim1", "cut short"},
        {"cut short before end", text.left(text.size() - 4), "/dev/hidraw-sim1", "cut short"},
        {"wrong size", wrongSize, "/dev/hidraw-sim1", "memory size"},
        {"a byte too many", longer, "/dev/hidraw-sim1", "memory size"},
        {"bad checksum", badDigit, "/dev/hidraw-sim1", "checksum"},
        {"newer format", QByteArray(text).replace("vantor-backup 1", "vantor-backup 2"),
         "/dev/hidraw-sim1", "newer format"},
        {"another model", text, "/dev/hidraw-sim2", "another mouse model"},
    };
    for (const Case& c : cases) {
        const QString file = Path(QStringLiteral("refused.vbk"));
        QFile out(file);
        // Every row reuses the same file name, so the file is truncated first; otherwise a short
        // row would keep the tail of the longer one before it.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.contents);
        out.close();
        const auto before = Memories(state);
        for (const char* command : {"restore", "verify"}) {
            const Ran ran =
                Run(Sim(state, {QStringLiteral("--device"), QString::fromLatin1(c.device),
                                QString::fromLatin1(command), file}));
            EXPECT_EQ(ran.status, kCtlFileRefused) << c.what << " " << command;
            const QStringList lines = ErrorLines(ran);
            // This has to be an ASSERT: the next lines read lines[0], which does not exist if the
            // program printed no error line.
            ASSERT_EQ(lines.size(), 1) << c.what << ": " << ran.err.toStdString();
            EXPECT_TRUE(lines[0].contains(QLatin1String(c.says)))
                << c.what << ": " << lines[0].toStdString();
            EXPECT_TRUE(lines[0].contains(file)) << c.what;
        }
        // One comparison after both commands is enough, since neither restore nor verify may
        // change a byte of either mouse.
        EXPECT_EQ(Memories(state), before) << c.what;
    }
    const Ran missing =
        Run(Sim(state, {QStringLiteral("--device"), QStringLiteral("/dev/hidraw-sim1"),
                        QStringLiteral("restore"), Path(QStringLiteral("none.vbk"))}));
    // A file that does not exist ends with the same status as one whose contents are refused; only
    // the message tells them apart.
    EXPECT_EQ(missing.status, kCtlFileRefused);
    EXPECT_TRUE(missing.err.contains(QLatin1String("cannot be read")));
}

TEST_F(CtlProgram, AFailingMouse)
{
    // A mouse that stops answering in the middle of a backup: no file, not even a partial one.
    const QString state = State({0x0603});
    const QString file = Path(QStringLiteral("cut.vbk"));
    // Going by the counts in the next test, identification takes 8 exchanges and each address read
    // takes 2. A limit of 400 therefore stops the backup after the mouse has been accepted but
    // long before its 6169 addresses are read.
    const Ran backup = Run(Sim(state, {QStringLiteral("--simulate-fail-after"),
                                       QStringLiteral("400"), QStringLiteral("backup"), file}));
    EXPECT_EQ(backup.status, kCtlTransferFailed);
    EXPECT_EQ(ErrorLines(backup).size(), 1);
    EXPECT_TRUE(backup.err.contains(QLatin1String("The mouse did not answer at address")));
    EXPECT_FALSE(QFile::exists(file));

    // A device that does not identify itself as a Corvane mouse is not used.
    CSimulatedHidBus bus;
    // State can plug factory mice only, so this part fills a bus of its own. The byte is changed
    // before SaveState, because the program sees nothing of the mouse but what that file holds.
    auto stranger = MakeFactoryMouse(0x0603);
    stranger->Memory()[0xBA] = 0;
    bus.Plug(stranger);
    const QString strangerState = Path(QStringLiteral("stranger"));
    ASSERT_EQ(bus.SaveState(strangerState.toStdU16String()), 1);
    const Ran info = Run(Sim(strangerState, {QStringLiteral("info")}));
    // A mouse that is present but fails the identification gets the same status as no mouse at
    // all, with a message that names its path.
    EXPECT_EQ(info.status, kCtlNoMouse);
    EXPECT_EQ(ErrorLines(info), QStringList{QStringLiteral(
                                    "vantorctl: the mouse at /dev/hidraw-sim1 does not answer as "
                                    "a Corvane mouse")});
}

// The program keeps no record of an interrupted restore. The next run compares the mouse with the
// file again and writes what still differs, and the byte counts below show this.
TEST_F(CtlProgram, ARestoreCutShortFinishesOnTheNextRun)
{
    const QString state = State({0x0603});
    const QString file = Path(QStringLiteral("b.vbk"));
    ASSERT_EQ(Run(Sim(state, {QStringLiteral("backup"), file})).status, kCtlOk);
    // Memories returns a temporary map, so the vector must be copied out of it here. A reference
    // would dangle after this line.
    const auto backup = Memories(state).at(kFirst);
    Poke(state, kFirst, {{1, 0x11}, {2, 0x22}, {3000, 0x33}});
    // The mouse stops answering after the identification (eight exchanges), the two start
    // commands, the reads (two exchanges per address) and two writes.
    const Ran cut =
        Run(Sim(state, {QStringLiteral("--simulate-fail-after"),
                        QString::number(8 + 2 + 2 * 6169 + 2), QStringLiteral("restore"), file}));
    // The limit comes to 8 + 2 + 12338 + 2 = 12350 exchanges. Three bytes were poked and only two
    // writes fit, so the third byte is still wrong when the mouse falls silent.
    EXPECT_EQ(cut.status, kCtlTransferFailed);
    EXPECT_TRUE(cut.err.contains(QLatin1String("Restore again to finish the restore.")))
        << cut.err.toStdString();
    EXPECT_NE(Memories(state).at(kFirst), backup);
    const Ran again = Run(Sim(state, {QStringLiteral("restore"), file}));
    EXPECT_EQ(again.status, kCtlOk) << again.err.toStdString();
    // One byte is left, not three, so the two writes of the failed run did reach the state file.
    // The space after "byte" keeps "bytes" from matching.
    EXPECT_TRUE(again.out.contains(QLatin1String("Restored 1 byte ")));
    EXPECT_EQ(Memories(state).at(kFirst), backup);
}

// Each row exports from one place, imports into a different one and exports from there again; the
// two files must then agree. The rows share one state file, so the imports add up from row to row.
TEST_F(CtlProgram, ProfileMacroAndScriptFilesRoundTrip)
{
    const QString state = State({0x0603});
    // A file that cannot be opened reads as empty, which the size check in the loop reports.
    auto read = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The file name has to be the last element of both export lists, because the loop takes it
    // from there with back().
    struct Case
    {
        const char* what;
        QStringList exportFirst;
        QStringList import;
        QStringList exportAgain;
    };
    const Case cases[] = {
        {"profile",
         {QStringLiteral("profile"), QStringLiteral("export"), QStringLiteral("1"), Path("p1.pf0")},
         {QStringLiteral("profile"), QStringLiteral("import"), QStringLiteral("3"), Path("p1.pf0")},
         {QStringLiteral("profile"), QStringLiteral("export"), QStringLiteral("3"),
          Path("p3.pof")}},
        {"macro",
         {QStringLiteral("macro"), QStringLiteral("export"), QStringLiteral("1"),
          QStringLiteral("4"), Path("m.mac")},
         {QStringLiteral("macro"), QStringLiteral("import"), QStringLiteral("2"),
          QStringLiteral("8"), Path("m.mac")},
         {QStringLiteral("macro"), QStringLiteral("export"), QStringLiteral("2"),
          QStringLiteral("8"), Path("m2.mac")}},
        {"script",
         {QStringLiteral("script"), QStringLiteral("export"), QStringLiteral("1"), Path("s.sh")},
         {QStringLiteral("script"), QStringLiteral("import"), QStringLiteral("4"), Path("s.sh")},
         {QStringLiteral("script"), QStringLiteral("export"), QStringLiteral("4"), Path("s4.sh")}},
    };
    for (const Case& c : cases) {
        const Ran first = Run(Sim(state, c.exportFirst));
        ASSERT_EQ(first.status, kCtlOk) << c.what << ": " << first.err.toStdString();
        const QByteArray exported = read(c.exportFirst.back());
        // The comparison at the end skips the first 6 bytes. A file of 6 bytes or fewer would
        // leave nothing to compare and pass without proof.
        EXPECT_GT(exported.size(), 6) << c.what;
        const auto before = Memories(state);
        const Ran import = Run(Sim(state, c.import));
        ASSERT_EQ(import.status, kCtlOk) << c.what << ": " << import.err.toStdString();
        // The target must have held something else before the import. If it already had the same
        // data, an import that did nothing would pass the comparison below.
        EXPECT_NE(Memories(state), before) << c.what;
        ASSERT_EQ(Run(Sim(state, c.exportAgain)).status, kCtlOk) << c.what;
        // The profile file carries its own profile's flag; everything else comes back the same.
        const QByteArray again = read(c.exportAgain.back());
        // The sizes are compared in full because the next check leaves out the first 6 bytes.
        ASSERT_EQ(again.size(), exported.size()) << c.what;
        EXPECT_EQ(again.mid(6), exported.mid(6)) << c.what;
    }

    // The macro row has already written m.mac, so the file exists and the refusal is about its
    // kind: kCtlUsage. The missing script below ends with kCtlFileRefused instead.
    const Ran wrongName = Run(Sim(state, {QStringLiteral("profile"), QStringLiteral("import"),
                                          QStringLiteral("1"), Path("m.mac")}));
    EXPECT_EQ(wrongName.status, kCtlUsage);
    EXPECT_EQ(ErrorLines(wrongName).size(), 1);
    const Ran noFile = Run(Sim(state, {QStringLiteral("script"), QStringLiteral("import"),
                                       QStringLiteral("1"), Path("none.sh")}));
    EXPECT_EQ(noFile.status, kCtlFileRefused);
    EXPECT_TRUE(noFile.err.contains(QLatin1String("cannot be read (No such file or directory)")));
}

// show then apply of the same file writes nothing; an edited file writes that setting only, after
// the summary; a dry run and a refused file write nothing; a file for another mouse is refused
// before any exchange.
TEST_F(CtlProgram, ShowAndApplyText)
{
    const QString state = State({0x0705});
    const QString text = Path(QStringLiteral("mouse.toml"));
    const Ran shown = Run(Sim(state, {QStringLiteral("show"), QStringLiteral("-o"), text}));
    ASSERT_EQ(shown.status, kCtlOk) << shown.err.toStdString();
    // Printing to standard output and writing with -o must give the same text, which is compared
    // below.
    const Ran printed = Run(Sim(state, {QStringLiteral("show")}));
    ASSERT_EQ(printed.status, kCtlOk);
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(file.readAll());
    file.close();
    EXPECT_EQ(printed.out, written);
    EXPECT_TRUE(written.contains(QLatin1String("model = \"0x0705\"")));

    const auto before = Memories(state);
    const Ran same = Run(Sim(state, {QStringLiteral("apply"), QStringLiteral("--yes"), text}));
    EXPECT_EQ(same.status, kCtlOk) << same.err.toStdString();
    EXPECT_TRUE(same.out.contains(QLatin1String("nothing written")));
    EXPECT_EQ(Memories(state), before);

    // Writes the text into the test's folder and returns the full path. The QFile is closed when
    // the lambda returns, so the contents are on disk before the program is started on them.
    const auto save = [&](const QString& body, const QString& name) {
        QFile out(Path(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(body.toUtf8());
        return Path(name);
    };
    // With (?m) the anchors match at every line, so only a line that consists of "active = " and
    // one digit is replaced.
    QString edited = written;
    edited.replace(QRegularExpression(QStringLiteral("(?m)^active = \\d$")),
                   QStringLiteral("active = 4"));
    const QString editedFile = save(edited, QStringLiteral("edited.toml"));
    const Ran dry =
        Run(Sim(state, {QStringLiteral("apply"), QStringLiteral("--dry-run"), editedFile}));
    EXPECT_EQ(dry.status, kCtlOk);
    EXPECT_TRUE(dry.out.contains(QLatin1String("Active DPI level"))) << dry.out.toStdString();
    EXPECT_EQ(Memories(state), before);
    // Not on a terminal, apply writes only with --yes.
    const Ran unasked = Run(Sim(state, {QStringLiteral("apply"), editedFile}));
    // Run connects the program to pipes, so there is no terminal to ask on. Without --yes this
    // counts as a wrong command line, and nothing is written.
    EXPECT_EQ(unasked.status, kCtlUsage);
    EXPECT_EQ(Memories(state), before);
    const Ran applied =
        Run(Sim(state, {QStringLiteral("apply"), QStringLiteral("--yes"), editedFile}));
    ASSERT_EQ(applied.status, kCtlOk) << applied.err.toStdString();
    EXPECT_TRUE(applied.out.contains(QLatin1String("1 byte written"))) << applied.out.toStdString();
    auto after = Memories(state);
    // The level is stored counting from zero in the two lowest bits: level 4 in the text is 4 - 1
    // = 3 in the byte.
    EXPECT_EQ(after[kFirst][DpiControl] & 3, 3);
    // Putting the old value back into this one byte must make the whole memory equal to the
    // earlier snapshot, which proves that no other address was written.
    after[kFirst][DpiControl] = before.at(kFirst)[DpiControl];
    EXPECT_EQ(after, before);
    const Ran again = Run(Sim(state, {QStringLiteral("show")}));
    // The text read back must match the edited file character for character, so show has to keep a
    // fixed layout for the same settings.
    EXPECT_EQ(again.out, edited);

    // The refusals below are measured against the memory with the edit in it, no longer against
    // the first snapshot.
    const auto afterEdit = Memories(state);
    // The expected line is what follows the file's path in the message, so it starts with a colon.
    // A position, where there is one, is given as line and column counted from 1.
    struct Refused
    {
        QString body;
        const char* line;
        int status = kCtlFileRefused;
    };
    const QString head = QStringLiteral("format = 1\nvendor = \"0x3a1d\"\nproduct = \"0x0121\"\n"
                                        "model = \"0x0705\"\nlayout = 1\n");
    for (const Refused& r :
         {Refused{head + QStringLiteral("[profile.1]\nButton-4 = { function = \"Keybaord\" }\n"),
                  ":7:25: unknown function 'Keybaord'; did you mean 'Keyboard'?"},
          Refused{QString(head).replace(QLatin1String("0x0705"), QLatin1String("0x0603")),
                  ": the file is for model 0x0603; this mouse is model 0x0705"},
          // Found only once the mouse's sensor is read: the apply job ends as failed.
          Refused{head + QStringLiteral("[sensitivity]\ndpi = [130]\n"),
                  ":7:8: 130 DPI is not a step of this sensor; did you mean 125?", kCtlFailed},
          Refused{QStringLiteral("format = 1\n[[x"), ":2:"}}) {
        const QString refusedFile = save(r.body, QStringLiteral("refused.toml"));
        const Ran refused =
            Run(Sim(state, {QStringLiteral("apply"), QStringLiteral("--yes"), refusedFile}));
        EXPECT_EQ(refused.status, r.status) << r.line;
        // ASSERT again protects the [0] that follows, and it also holds the program to one error
        // line per refused file.
        ASSERT_EQ(ErrorLines(refused).size(), 1) << refused.err.toStdString();
        EXPECT_TRUE(ErrorLines(refused)[0].contains(refusedFile + QLatin1String(r.line)))
            << ErrorLines(refused)[0].toStdString();
        EXPECT_EQ(Memories(state), afterEdit);
    }
    // The model check comes before any exchange: a mouse that fails every exchange still gets
    // the file's own refusal.
    const QString otherModel =
        save(QString(head).replace(QLatin1String("0x0705"), QLatin1String("0x0603")),
             QStringLiteral("other.toml"));
    const Ran failing =
        Run(Sim(state, {QStringLiteral("--simulate-fail-after"), QStringLiteral("0"),
                        QStringLiteral("apply"), QStringLiteral("--yes"), otherModel}));
    // A failed exchange would have ended with kCtlTransferFailed, so this status shows that the
    // model in the file was compared first.
    EXPECT_EQ(failing.status, kCtlFileRefused);
    EXPECT_TRUE(failing.err.contains(QLatin1String("the file is for model")))
        << failing.err.toStdString();

    // An argument that show does not take, a missing file for apply, options given to the wrong
    // command, and a profile that is not a number all end as usage errors.
    for (const QStringList& wrong :
         {QStringList{QStringLiteral("show"), text}, QStringList{QStringLiteral("apply")},
          QStringList{QStringLiteral("list"), QStringLiteral("--yes")},
          QStringList{QStringLiteral("apply"), QStringLiteral("-o"), text, text},
          QStringList{QStringLiteral("show"), QStringLiteral("--profile"), QStringLiteral("x")}})
        EXPECT_EQ(Run(Sim(state, wrong)).status, kCtlUsage) << wrong.join(' ').toStdString();
    // With --profile the text is limited to that profile and its macros: the other profile and the
    // sensitivity section must be absent, while the macro section of profile 2 must still be
    // there.
    const Ran oneProfile =
        Run(Sim(state, {QStringLiteral("show"), QStringLiteral("--profile"), QStringLiteral("2")}));
    EXPECT_EQ(oneProfile.status, kCtlOk);
    EXPECT_TRUE(oneProfile.out.contains(QLatin1String("[profile.2]")));
    EXPECT_FALSE(oneProfile.out.contains(QLatin1String("[profile.1]")));
    EXPECT_FALSE(oneProfile.out.contains(QLatin1String("[sensitivity]")));
    EXPECT_TRUE(oneProfile.out.contains(QLatin1String("[macro.\"2.M\"]")));
}

} // namespace
} // namespace vantor
