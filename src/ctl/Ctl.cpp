/*
 * Turns a vantorctl command line into one run against a real or simulated mouse and an exit
 * status. RunVantorCtl checks the words, picks the backend and builds a CCtl, whose Run finds the
 * command in kCtlRuns. The other CCtl methods are shared steps: taking the lock and connecting,
 * asking before a write, handling files and reporting failures as a status the caller can return.
 * Ctrl-C sets a flag that the view's poll, the retry callbacks and Confirm look at, and
 * Interrupted then ends the process in an orderly way.
 */
#include "ctl/Ctl.h"

#include "ctl/CtlSession.h"
#include "ctl/TextCommands.h"
#include "device/AccessCheck.h"
#include "device/SimulatedFactory.h"
#include "library/LibraryFolders.h"
#include "library/VendorSetting.h"
#include "platform/FileWriter.h"
#include "platform/HidapiBackend.h"
#include "platform/SimulatedHidBus.h"
#include "platform/UsbPort.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

#if defined(__unix__)
#include <unistd.h>
#endif

namespace vantor {

namespace {

QString Text(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Keeps the low 16 bits and pads to four lower-case digits: 0x603 gives 0603, and -1 gives ffff.
QString Hex4(int value)
{
    return QStringLiteral("%1").arg(value & 0xFFFF, 4, 16, QLatin1Char('0'));
}

void Print(std::FILE* to, const QString& text)
{
    std::fputs(text.toUtf8().constData(), to);
    std::fputc('\n', to);
    // Flushed line by line, so that text on standard output and standard error keeps its order
    // when both reach the same terminal.
    std::fflush(to);
}

bool IsTerminal(std::FILE* file)
{
#if defined(__unix__)
    return ::isatty(::fileno(file)) == 1;
#else
    (void)file;
    // Without a terminal check the progress falls back to plain lines and Confirm finds no
    // terminal to ask on.
    return false;
#endif
}

// Set by Ctrl-C; the run looks at it between exchanges.
volatile std::sig_atomic_t interrupted = 0;
// Set while the question before a write waits for its answer: nothing is written yet, so Ctrl-C
// ends the program at once (a read of the answer would otherwise go on waiting).
volatile std::sig_atomic_t asking = 0;

// Runs as a signal handler, so it may do very little: set the flag, or while a question waits,
// write a fixed text and leave without running destructors or exit handlers.
extern "C" void OnInterrupt(int)
{
    interrupted = 1;
    if (asking) {
        static const char line[] = "\nvantorctl: interrupted; nothing written\n";
#if defined(__unix__)
        // The result is tested only to use it; the program ends either way.
        if (::write(2, line, sizeof line - 1) < 0) {
        }
        ::_exit(kCtlInterrupted);
#else
        std::_Exit(kCtlInterrupted);
#endif
    }
}

void CatchInterrupt()
{
#if defined(__unix__)
    struct sigaction action
    {
    };
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // A second Ctrl-C ends the program at once; no restart, so that a question waiting for its
    // answer sees the first.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
#else
    std::signal(SIGINT, OnInterrupt);
#endif
}

const CtlCommandRow* FindCommand(const QString& name)
{
    for (const CtlCommandRow& row : kCtlCommands)
        if (Text(row.name) == name)
            return &row;
    return nullptr;
}

// The commands, by name, in the order of kCtlCommands; help is answered before any runs.
struct CtlCommandRun
{
    std::u16string_view name;
    int (CCtl::*run)();
};

// Has to agree with kCtlCommands, which RunVantorCtl searches first: a name found only here is
// refused before Run is reached, and one found only there ends in Run's usage error. The array's
// size must grow with a new row.
constexpr std::array<CtlCommandRun, 10> kCtlRuns = {{
    {u"list", &CCtl::List},
    {u"info", &CCtl::Info},
    {u"backup", &CCtl::Backup},
    {u"restore", &CCtl::Restore},
    {u"verify", &CCtl::Verify},
    {u"profile", &CCtl::Profile},
    {u"macro", &CCtl::Macro},
    {u"script", &CCtl::Script},
    {u"show", &CCtl::Show},
    {u"apply", &CCtl::Apply},
}};

QString StatusTable()
{
    QString text;
    for (const CtlStatusRow& row : kCtlStatuses)
        text += QStringLiteral("  %1  %2\n").arg(row.status, 3).arg(Text(row.meaning));
    return text;
}

QString GlobalHelp()
{
    QString text = QStringLiteral(
        "Usage: vantorctl [OPTIONS] COMMAND [ARGUMENTS]\n"
        "Configures Corvane gaming mice from scripts: backups of the whole memory, their\n"
        "restore and check, and profile, macro and script files of the library.\n\nCommands:\n");
    for (const CtlCommandRow& row : kCtlCommands)
        text += QStringLiteral("  %1\n      %2\n").arg(Text(row.usage), Text(row.summary));
    text += QStringLiteral(
        "\nOptions:\n"
        "  --device MOUSE         the mouse to use when several are connected: the number,\n"
        "                         path or id that list shows\n"
        "  -q, --quiet            no progress and no chatter; only a failure's one line\n"
        "  -y, --yes              write without asking first (restore, imports, apply)\n"
        "  --json                 machine-readable output (list, info, verify)\n"
        "  --dry-run              restore, apply: say what would change, write nothing\n"
        "  --profile N            show: only profile N and its macros\n"
        "  -o, --output FILE      show: write the text to FILE\n"
        "  --simulate[=MODELS]    simulated mice instead of real ones: hex model codes, each\n"
        "                         optionally :PRODUCT; none for an empty bus\n"
        "  --simulate-state FILE  keep the simulated mice's ids and memory in FILE\n"
        "                         (implies --simulate)\n"
        "  --simulate-fail-after N  every exchange of a simulated mouse after the first N fails\n"
        "                         (implies --simulate)\n"
        "  -h, --help             this help, or with a command that command's help\n"
        "  -V, --version          the version\n"
        "\nExit status:\n");
    text += StatusTable();
    // Drops the table's last line end, because Print adds one.
    text.chop(1);
    return text;
}

QString CommandHelp(const CtlCommandRow& row)
{
    return QStringLiteral("Usage: vantorctl [OPTIONS] %1\n%2\n\nThe options of vantorctl --help "
                          "apply (--device, --quiet, --yes, --simulate, --simulate-state).")
        .arg(Text(row.usage), Text(row.summary));
}

int UsageLine(const QString& line)
{
    Print(stderr, QStringLiteral("vantorctl: ") + line +
                      QStringLiteral(" (vantorctl --help shows the commands)"));
    return kCtlUsage;
}

// Error 0 gives an empty string, for which FileFail leaves out the bracketed reason.
QString SystemReason(int error)
{
    return error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : QString();
}

} // namespace

// Answers the engine's file question with the path set beforehand, so no dialog appears.
QString CFixedFileDialogs::AskSaveFileName(const SaveFileRequest& request)
{
    (void)request;
    return file;
}

int CFixedFileDialogs::AskGameClass(int presetClass)
{
    // A class recognised in the file's name wins; a negative result means none was found, and the
    // preset class stays.
    const int named = ProfileClassOfName(QFileInfo(file).fileName());
    return named >= 0 ? named : presetClass;
}

// Wires the parts together: the engine reports to the view and takes its pauses from the sleeper,
// and the view gets a null stream in a quiet run, which silences progress but not the failure
// lines that Print writes itself.
CCtl::CCtl(const CtlOptions& options_, CHidBackend& backend_, CSimulatedHidBus* bus_,
           uint16_t vendorId_)
    : options(options_), backend(&backend_), bus(bus_), vendorId(vendorId_),
      view(options_.quiet ? nullptr : stderr, IsTerminal(stderr)),
      timers(sleeper, WriteJobTimers()), engine(backend_, sleeper, view, timers, vendorId_)
{
    settings = OpenLibrarySettings();
    engine.SetLibrary(settings.get(), &dialogs);
    // The view calls this at each step it is told of, which puts the reaction to Ctrl-C between
    // exchanges and not in the middle of one.
    view.poll = [this] {
        if (interrupted)
            Interrupted();
    };
    view.job = &engine.memoryJob;
    // A mouse that does not answer may produce no progress steps for a while, so the flag is
    // looked at on each retry as well. Both images get the callback.
    auto retrying = [this](int attempt, int attempts) {
        if (interrupted)
            Interrupted();
        view.Note(QStringLiteral("no answer, retrying (%1/%2)").arg(attempt).arg(attempts));
    };
    engine.editImage.retrying = retrying;
    engine.transferImage.retrying = retrying;
}

CCtl::~CCtl() = default;

// Closes an open bar, prints the one line and hands the status back, so that a caller can report
// and return in a single statement.
int CCtl::Fail(int status, const QString& line)
{
    view.EndBar();
    Print(stderr, QStringLiteral("vantorctl: ") + line);
    return status;
}

int CCtl::Usage(const QString& line)
{
    return UsageLine(line);
}

// Builds a line such as "a.bin: cannot be read (reason)"; the name "-" is spelled out as standard
// input/output.
int CCtl::FileFail(const QString& file, const QString& what, const QString& reason)
{
    QString line = file == QLatin1String("-") ? QStringLiteral("standard input/output") : file;
    line += QStringLiteral(": ") + what;
    if (!reason.isEmpty())
        line += QStringLiteral(" (") + reason + QLatin1Char(')');
    return Fail(kCtlFileRefused, line);
}

int CCtl::FailFromMessages(int status, const QString& fallback)
{
    // The first message is taken because it is nearest to the cause; later ones may only follow
    // from it.
    return Fail(status, view.messages.isEmpty() ? fallback : view.messages.front());
}

void CCtl::Say(const QString& line)
{
    // When the data itself goes to standard output, chatter moves to standard error so that it
    // does not mix into the data.
    if (!options.quiet)
        Print(dataOnStandardOutput ? stderr : stdout, line);
}

void CCtl::Data(const QString& text)
{
    Print(stdout, text);
}

void CCtl::Note(const QString& line)
{
    // Unlike the view's Note, this one is printed in a quiet run too.
    view.EndBar();
    Print(stderr, QStringLiteral("vantorctl: ") + line);
}

// Ctrl-C between two exchanges: the line ends, the simulated mice keep what they got, and the
// user learns how to finish.
void CCtl::Interrupted()
{
    view.EndBar();
    // The terminal shows ^C where the cursor was: the line starts afresh.
    if (IsTerminal(stderr))
        std::fputc('\n', stderr);
    QString line = QStringLiteral("vantorctl: interrupted");
    if (!interruptedHint.isEmpty())
        line += QStringLiteral("; ") + interruptedHint;
    Print(stderr, line);
    // Only the run that held the mouse may write the state file; another run would replace it with
    // a state it had no claim to.
    if (ownsMouse && bus && !options.stateFile.isEmpty())
        bus->SaveState(options.stateFile.toStdU16String());
    // std::exit does not destroy objects on the stack, so the lock and the temporary folder are
    // given up by hand here.
    lock.Release();
    scratch.reset();
    std::exit(kCtlInterrupted);
}

QString CCtl::MousePath() const
{
    return QString::fromStdU16String(engine.editImage.devicePath);
}

// The id that stays when the node's number changes: the USB port, or the vendor, product and
// model when only one such mouse is there.
QString CCtl::StableId(int index) const
{
    const QString path = QString::fromStdU16String(engine.table.GetDevice(index));
    const QString port = UsbPortOfNode(path);
    if (!port.isEmpty())
        return port;
    const auto triple = [this](int i) {
        return QStringLiteral("%1:%2:%3")
            .arg(Hex4(engine.table.GetDeviceVID(i)), Hex4(engine.table.GetDevicePID(i)),
                 Hex4(engine.table.GetDeviceVer(i)));
    };
    // The mouse counts itself, so 1 means the triple is unique. With two mice of the same vendor,
    // product and model the count is 2 and the id is empty, as it could not tell them apart.
    int same = 0;
    for (int i = 0; i < engine.table.GetRecognizedDevices(); ++i)
        same += triple(i) == triple(index) ? 1 : 0;
    return same == 1 ? triple(index) : QString();
}

// Gives the table index of the wanted mouse, or -1 after the failure line has been printed.
// Without --device a single mouse is taken, and several are refused instead of guessing.
int CCtl::ChooseMouse(int count)
{
    const QString& wanted = options.device;
    if (wanted.isEmpty()) {
        if (count == 1)
            return 0;
        Fail(kCtlNoMouse, QStringLiteral("%1 mice found; choose one with --device "
                                         "(vantorctl list shows them)")
                              .arg(count));
        return -1;
    }
    bool isNumber = false;
    const int number = wanted.toInt(&isNumber);
    // Numbers count from 1 as the user sees them: 2 means index 1. A purely numeric word is not
    // tried as a path or id, so 0 or a number above the count falls through to the failure.
    if (isNumber) {
        if (number >= 1 && number <= count)
            return number - 1;
    } else {
        // The path must match exactly, while the id may differ in case. An empty StableId cannot
        // match, since the wanted text is not empty here.
        for (int i = 0; i < count; ++i)
            if (QString::fromStdU16String(engine.table.GetDevice(i)) == wanted ||
                StableId(i).compare(wanted, Qt::CaseInsensitive) == 0)
                return i;
    }
    Fail(kCtlNoMouse,
         QStringLiteral("no supported mouse at %1 (vantorctl list shows the mice found)")
             .arg(wanted));
    return -1;
}

// Takes the lock, finds and picks the mouse, connects, and with firstLoad also reads its
// configuration. The lock comes first so that no device is listed or opened while another program
// holds it. A result other than kCtlOk has already been reported.
int CCtl::ConnectMouse(bool firstLoad)
{
    switch (lock.Take()) {
    case CInstanceLock::Result::HeldByOther: {
        const LockHolder holder = lock.Holder();
        return Fail(
            kCtlBusy,
            QStringLiteral("the mouse is in use by %1 (process %2); close it and try "
                           "again")
                .arg(holder.program.isEmpty() ? QStringLiteral("another program") : holder.program)
                .arg(holder.processId));
    }
    // A lock that cannot be made is no reason to refuse the run; only a known other holder is.
    case CInstanceLock::Result::Taken:
    case CInstanceLock::Result::Unavailable:
        break;
    }
    // From here on the simulated mice's state may be saved; Interrupted, KeepState and
    // RunVantorCtl all look at this flag.
    ownsMouse = true;
    const int count = engine.ListDevices();
    if (count <= 0) {
        QString line = QStringLiteral("no supported mouse found");
        // The access check looks at real device nodes, so it is skipped for the simulated bus. Its
        // line breaks become blanks to keep the failure on one line.
        const QString hint =
            bus ? QString() : FindAccessProblem(*backend, vendorId, NodeAccessible).text;
        if (!hint.isEmpty())
            line +=
                QStringLiteral("; ") + QString(hint).replace(QLatin1Char('\n'), QLatin1Char(' '));
        return Fail(kCtlNoMouse, line);
    }
    const int index = ChooseMouse(count);
    // ChooseMouse has printed the reason already; using Fail here would print a second line.
    if (index < 0)
        return kCtlNoMouse;
    const QString path = QString::fromStdU16String(engine.table.GetDevice(index));
    view.Note(QStringLiteral("connecting to %1 ...").arg(path));
    chosenIndex = index;
    // Set before Connect, because the engine may ask the view which of several mice to use, and
    // the view answers with this index.
    view.chosenDevice = index;
    engine.loadOnConnect = firstLoad;
    engine.Connect();
    if (engine.connected != 1)
        return Fail(kCtlNoMouse,
                    QStringLiteral("the mouse at %1 does not answer as a Corvane mouse").arg(path));
    if (firstLoad) {
        view.label = QStringLiteral("load");
        timers.Run();
        // A run of the timers that returns without the job having ended counts as a failure too,
        // not just a job that ended badly.
        if (!view.jobEnded || !view.jobSucceeded)
            return FailFromMessages(kCtlTransferFailed,
                                    QStringLiteral("the mouse's configuration could not be read"));
    }
    return kCtlOk;
}

// Returns kCtlOk to go on and kCtlDeclined after a refusal. A dry run is not asked, as it writes
// nothing.
int CCtl::Confirm(const QString& question)
{
    if (options.yes || options.dryRun)
        return kCtlOk;
    // The answer comes from the terminal: standard input, or the terminal itself when the
    // data comes through standard input. Without one, nothing waits for an answer.
    std::FILE* answers = nullptr;
    bool own = false;
    if (IsTerminal(stdin)) {
        answers = stdin;
    } else if (dataOnStandardOutput || options.args.back() == QLatin1String("-")) {
#if defined(__unix__)
        if (IsTerminal(stderr)) {
            // Standard input carries the data here, so the answer is read from the controlling
            // terminal; own records that this stream was opened here and has to be closed.
            answers = std::fopen("/dev/tty", "r");
            own = answers != nullptr;
        }
#endif
    }
    if (!answers)
        return kCtlOk;
    view.EndBar();
    std::fprintf(stderr, "%s [y/N] ", qPrintable(question));
    std::fflush(stderr);
    // Raised before the flag is looked at, which leaves no gap: a Ctrl-C that came earlier is
    // caught by the check below, and one that comes later ends the program in the handler.
    asking = 1;
    if (interrupted)
        Interrupted();
    char line[64] = {};
    const bool got = std::fgets(line, sizeof line, answers) != nullptr;
    asking = 0;
    if (own)
        std::fclose(answers);
    if (interrupted)
        Interrupted();
    const QString answer = QString::fromLocal8Bit(line).trimmed().toLower();
    // At the end of input nobody pressed Enter, so the line is ended here. The buffer is still
    // empty then, which counts as no.
    if (!got)
        std::fputc('\n', stderr);
    if (answer == QLatin1String("y") || answer == QLatin1String("yes"))
        return kCtlOk;
    return Fail(kCtlDeclined, QStringLiteral("nothing written"));
}

int CCtl::ReadInput(const QString& file, qint64 limit, QByteArray& bytes)
{
    QFile in;
    if (file == QLatin1String("-")) {
        if (!in.open(stdin, QIODevice::ReadOnly))
            return FileFail(file, QStringLiteral("cannot be read"), in.errorString());
    } else {
        in.setFileName(file);
        if (!in.open(QIODevice::ReadOnly))
            return FileFail(file, QStringLiteral("cannot be read"), in.errorString());
    }
    // One byte beyond the limit is asked for: with a limit of 100, a result of 101 bytes shows
    // that the input is too large, without reading all of it.
    bytes = in.read(limit + 1);
    if (in.error() != QFileDevice::NoError)
        return FileFail(file, QStringLiteral("cannot be read"), in.errorString());
    return kCtlOk;
}

// Tells early whether the output can be written, before time is spent on the mouse. For "-" it
// also sets the flag that sends Say to standard error and lets Confirm turn to the terminal.
int CCtl::CheckOutput(const QString& file)
{
    if (file == QLatin1String("-")) {
        dataOnStandardOutput = true;
        return kCtlOk;
    }
    // The same kind of open the writer makes, given up at once: the file stays as it is.
    QSaveFile probe(file);
    if (!probe.open(QIODevice::WriteOnly))
        return FileFail(file, QStringLiteral("cannot be written"), probe.errorString());
    probe.cancelWriting();
    return kCtlOk;
}

// The folder is made at the first request and shared by later ones; it is removed with its files
// when scratch is reset or destroyed. An empty result means it could not be made.
QString CCtl::ScratchFile(const QString& name)
{
    if (!scratch)
        scratch = std::make_unique<QTemporaryDir>();
    return scratch->isValid() ? scratch->filePath(name) : QString();
}

int CCtl::CopyToStandardOutput(const QString& madeFile)
{
    QFile in(madeFile);
    if (!in.open(QIODevice::ReadOnly))
        return FileFail(QStringLiteral("-"), QStringLiteral("cannot be written"), in.errorString());
    const QByteArray bytes = in.readAll();
    // The flush belongs to the check: the data is buffered, so a full disk or a closed pipe may
    // show only when the buffer is written out.
    if (std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout) !=
            static_cast<size_t>(bytes.size()) ||
        std::fflush(stdout) != 0)
        return FileFail(QStringLiteral("-"), QStringLiteral("cannot be written"),
                        SystemReason(errno));
    return kCtlOk;
}

// Does nothing, successfully, for real mice, without a state file, or when this run did not get as
// far as holding the mouse.
int CCtl::KeepState()
{
    if (!ownsMouse || !bus || options.stateFile.isEmpty())
        return kCtlOk;
    FileWriteFailure failure;
    if (bus->SaveState(options.stateFile.toStdU16String(), &failure) == 1)
        return kCtlOk;
    return Fail(
        kCtlFileRefused,
        WriteFailureLine(options.stateFile, QStringLiteral("simulate state"), failure.reason));
}

// Relies on at least one argument being present, which RunVantorCtl makes sure of.
int CCtl::Run()
{
    const QString command = options.args[0];
    for (const CtlCommandRun& row : kCtlRuns)
        if (Text(row.name) == command)
            return (this->*row.run)();
    return Usage(QStringLiteral("no command %1").arg(command));
}

// Refuses whatever can be judged from the words alone before a device is touched, then sets up the
// backend, runs the command and keeps the simulated state.
int RunVantorCtl(const QStringList& arguments)
{
    // --simulate may carry its models directly (--simulate=0603,0705), as the window takes it.
    CtlOptions options;
    QStringList words = arguments;
    // The option is declared without a value so that it can stand alone. A value joined to it is
    // therefore cut off first: "--simulate=0603,0705" leaves "--simulate" for the parser and
    // "0603,0705" as the models, 11 being the length of the prefix with its equals sign.
    for (QString& a : words) {
        if (a.startsWith(QLatin1String("--simulate="))) {
            options.simulate = true;
            options.simulateModels = a.mid(11);
            a = QStringLiteral("--simulate");
        }
    }
    QCommandLineParser parser;
    // Options may stand after the command and its arguments, as in "restore FILE --yes".
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, {});
    const QCommandLineOption version({QStringLiteral("V"), QStringLiteral("version")}, {});
    const QCommandLineOption device(QStringLiteral("device"), {}, QStringLiteral("MOUSE"));
    const QCommandLineOption simulate(QStringLiteral("simulate"), {});
    const QCommandLineOption state(QStringLiteral("simulate-state"), {}, QStringLiteral("FILE"));
    const QCommandLineOption failAfter(QStringLiteral("simulate-fail-after"), {},
                                       QStringLiteral("N"));
    const QCommandLineOption json(QStringLiteral("json"), {});
    const QCommandLineOption dryRun(QStringLiteral("dry-run"), {});
    const QCommandLineOption quiet({QStringLiteral("q"), QStringLiteral("quiet")}, {});
    const QCommandLineOption yes({QStringLiteral("y"), QStringLiteral("yes")}, {});
    parser.addOptions(
        {help, version, device, simulate, state, failAfter, json, dryRun, quiet, yes});
    AddTextOptions(parser);
    // "-" is a file (standard input or output), not an option.
    if (!parser.parse(words))
        return UsageLine(parser.errorText());
    options.args = parser.positionalArguments();
    if (parser.isSet(version)) {
        if (!options.args.isEmpty() || parser.isSet(help))
            return UsageLine(QStringLiteral("--version takes nothing else"));
        Print(stdout, QStringLiteral("vantorctl ") + QCoreApplication::applicationVersion());
        return kCtlOk;
    }
    const bool helpCommand = !options.args.isEmpty() && options.args[0] == QLatin1String("help");
    if (parser.isSet(help) || helpCommand || options.args.isEmpty()) {
        // --help alone, COMMAND --help, help, help COMMAND; nothing more.
        const qsizetype topics = options.args.size() - (helpCommand ? 1 : 0);
        if (topics > 1 || (helpCommand && parser.isSet(help) && topics > 0))
            return UsageLine(QStringLiteral("--help takes at most a command's name"));
        QString topic = topics == 1 ? options.args.back() : QString();
        if (helpCommand && parser.isSet(help))
            topic = options.args[0]; // help --help: the help of help
        if (topic.isEmpty()) {
            // Help that was asked for is a result, on standard output with status 0; an empty
            // command line gets the same text on standard error as a usage error.
            const bool asked = parser.isSet(help) || helpCommand;
            Print(asked ? stdout : stderr, GlobalHelp());
            return asked ? kCtlOk : kCtlUsage;
        }
        const CtlCommandRow* row = FindCommand(topic);
        if (!row)
            return UsageLine(QStringLiteral("no command %1").arg(topic));
        Print(stdout, CommandHelp(*row));
        return kCtlOk;
    }
    const CtlCommandRow* row = FindCommand(options.args[0]);
    if (!row)
        return UsageLine(QStringLiteral("no command %1").arg(options.args[0]));
    const qsizetype given = options.args.size() - 1;
    // The message reuses the usage text with the command's name and the blank after it removed, so
    // only the arguments are named.
    if (given < row->minArgs || given > row->maxArgs)
        return UsageLine(QStringLiteral("%1 takes %2")
                             .arg(options.args[0],
                                  row->maxArgs == 0 ? QStringLiteral("no arguments")
                                                    : Text(row->usage).mid(row->name.size() + 1)));
    options.device = parser.value(device);
    options.stateFile = parser.value(state);
    options.json = parser.isSet(json);
    options.dryRun = parser.isSet(dryRun);
    options.quiet = parser.isSet(quiet);
    options.yes = parser.isSet(yes);
    if (const int status = ReadTextOptions(parser, options.args[0], options.text); status != kCtlOk)
        return status;
    // A state file or failures are only ever meant for simulated mice: never a real mouse.
    options.simulate = options.simulate || parser.isSet(simulate) || parser.isSet(state) ||
                       parser.isSet(failAfter);
    if (parser.isSet(failAfter)) {
        bool ok = false;
        options.failAfter = parser.value(failAfter).toInt(&ok);
        // Zero is valid and makes the very first exchange fail. Negative numbers are refused,
        // because a negative failAfter stands for no planned failure further down.
        if (!ok || options.failAfter < 0)
            return UsageLine(QStringLiteral("--simulate-fail-after takes a number"));
    }
    if ((options.json && !row->json) || (options.dryRun && !row->dryRun))
        return UsageLine(QStringLiteral("%1 does not take %2")
                             .arg(options.args[0], options.json ? QStringLiteral("--json")
                                                                : QStringLiteral("--dry-run")));
    // --yes answers the question before a write; a command that asks none refuses it.
    static const QStringList writers{QStringLiteral("restore"), QStringLiteral("profile"),
                                     QStringLiteral("macro"), QStringLiteral("script"),
                                     QStringLiteral("apply")};
    if (options.yes && !writers.contains(options.args[0]))
        return UsageLine(QStringLiteral("%1 does not take --yes").arg(options.args[0]));
    if (!options.device.isEmpty() && !row->usesMouse)
        return UsageLine(QStringLiteral("%1 does not take --device").arg(options.args[0]));
    QString firstLine;
    // Checked before anything is plugged or saved, so that a mistyped path does not cost the user
    // an unrelated file.
    if (!options.stateFile.isEmpty() && !MayHoldSimulatedState(options.stateFile, &firstLine)) {
        Print(stderr, QStringLiteral("vantorctl: %1: not a simulated mice's state file (its first "
                                     "line is \"%2\"); it is not written over")
                          .arg(options.stateFile, firstLine.left(40)));
        return kCtlFileRefused;
    }

    CatchInterrupt();
    const auto settings = OpenLibrarySettings();
    const uint16_t vendorId = VendorIdSetting(*settings);
    // Declared before the backend because the simulated bus keeps a pointer to it; locals are
    // destroyed in reverse order, so it outlives the bus. For the same reason ctl comes after the
    // backend.
    CSleepPauser latency;
    std::unique_ptr<CHidBackend> backend;
    CSimulatedHidBus* bus = nullptr;
    if (options.simulate) {
        auto simulated = std::make_unique<CSimulatedHidBus>(&latency);
        // The plain pointer stays valid after the move below: ownership passes to backend, but the
        // object stays where it is. A null bus is how CCtl knows that the mice are real.
        bus = simulated.get();
        PlugSimulatedMice(*bus, options.stateFile, options.simulateModels, vendorId);
        // Set after plugging, since it applies to the mice present on the bus at this point.
        if (options.failAfter >= 0)
            for (const std::u16string& path : bus->Paths())
                bus->MouseAt(path)->faults.failAfter = options.failAfter;
        for (const std::u16string& path : bus->Paths())
            bus->MouseAt(path)->logExchanges = false;
        backend = std::move(simulated);
    } else {
        backend = std::make_unique<CHidapiBackend>();
    }
    CCtl ctl(options, *backend, bus, vendorId);
    const int status = ctl.Run();
    // As the window does at its end: the simulated mice's state is kept whatever happened, but
    // only by the run that held the mouse.
    if (ctl.ownsMouse) {
        const int kept = ctl.KeepState();
        // The command's own failure takes precedence; a failed save changes the status only of a
        // run that otherwise succeeded. KeepState has printed its line in both cases.
        if (status == kCtlOk && kept != kCtlOk)
            return kept;
    }
    return status;
}

} // namespace vantor
