#include "ctl/Ctl.h"

#include "ctl/ConsoleView.h"
#include "ctl/RestorePlan.h"
#include "ctl/TextCommands.h"
#include "device/AccessCheck.h"
#include "device/SimulatedFactory.h"
#include "engine/MainFrameEngine.h"
#include "library/BackupFile.h"
#include "library/LibraryBrowser.h"
#include "library/LibraryFolders.h"
#include "library/VendorSetting.h"
#include "model/AddressMap.h"
#include "model/SensorTable.h"
#include "model/ValueRules.h"
#include "platform/FileWriter.h"
#include "platform/HidapiBackend.h"
#include "platform/Pauser.h"
#include "platform/SimulatedHidBus.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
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

QString Hex4(int value)
{
    return QStringLiteral("%1").arg(value & 0xFFFF, 4, 16, QLatin1Char('0'));
}

QString FamilyName(int family)
{
    switch (family) {
    case kFamilyKX41:
        return QStringLiteral("KX41");
    case kFamilyKX52:
        return QStringLiteral("KX52");
    case kFamilyKX63:
        return QStringLiteral("KX63");
    default:
        return QStringLiteral("unknown");
    }
}

void Print(std::FILE* to, const QString& text)
{
    std::fputs(text.toUtf8().constData(), to);
    std::fputc('\n', to);
}

bool IsTerminal(std::FILE* file)
{
#if defined(__unix__)
    return ::isatty(::fileno(file)) == 1;
#else
    (void)file;
    return false;
#endif
}

const CtlCommandRow* FindCommand(const QString& name)
{
    for (const CtlCommandRow& row : kCtlCommands)
        if (Text(row.name) == name)
            return &row;
    return nullptr;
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
        "  --device PATH          the mouse to use when several are connected (see list)\n"
        "  --simulate[=MODELS]    simulated mice instead of real ones: hex model codes, each\n"
        "                         optionally :PRODUCT; none for an empty bus\n"
        "  --simulate-state FILE  keep the simulated mice's ids and memory in FILE\n"
        "  --simulate-fail-after N  every exchange of a simulated mouse after the first N fails\n"
        "  --json                 machine-readable output (list, info, verify)\n"
        "  --dry-run              restore, apply: say what would change, write nothing\n"
        "  --yes                  apply: write without asking\n"
        "  --profile N            show: only profile N and its macros\n"
        "  -o, --output FILE      show: write the text to FILE\n"
        "  -h, --help             this help, or with a command that command's help\n"
        "  -v, --version          the version\n"
        "\nExit status: 0 success, 1 verify found differences, 2 wrong command line,\n"
        "3 no mouse, a refused file or a failed transfer.");
    return text;
}

QString CommandHelp(const CtlCommandRow& row)
{
    return QStringLiteral("Usage: vantorctl [OPTIONS] %1\n%2\n\nThe options of vantorctl --help "
                          "apply (--device, --simulate, --simulate-state).")
        .arg(Text(row.usage), Text(row.summary));
}

// A library dialog without a dialog: the file named on the command line, the game class its
// extension names.
class CFixedFileDialogs : public CLibraryDialogs
{
public:
    QString AskSaveFileName(const SaveFileRequest& request) override
    {
        (void)request;
        return file;
    }
    int AskGameClass(int presetClass) override
    {
        const int named = ProfileClassOfName(QFileInfo(file).fileName());
        return named >= 0 ? named : presetClass;
    }
    QString file;
};

struct CtlOptions
{
    QString device;
    bool simulate = false;
    QString simulateModels;
    QString stateFile;
    int failAfter = -1;
    bool json = false;
    bool dryRun = false;
    TextOptionValues text; // show, apply
    QStringList args;      // the command and its arguments
};

class CCtl
{
public:
    CCtl(const CtlOptions& options_, CHidBackend& backend_, CSimulatedHidBus* bus_,
         uint16_t vendorId_)
        : options(options_), backend(&backend_), bus(bus_), vendorId(vendorId_),
          view(stderr, IsTerminal(stderr)), timers(sleeper, WriteJobTimers()),
          engine(backend_, sleeper, view, timers, vendorId_)
    {
        settings = OpenLibrarySettings();
        engine.SetLibrary(settings.get(), &dialogs);
    }

    int Run();

private:
    int Fail(int status, const QString& line);
    int FailFromMessages(const QString& fallback);
    int Usage(const QString& line);
    int ConnectMouse(bool firstLoad);
    QString MousePath() const;
    QString AccessText() const;
    void KeepState();

    int List();
    int Info();
    int Backup();
    int OpenBackupAndMouse(const QString& command, BackupImage& backup);
    int Verify();
    int Restore();
    int Transfer(int mode);

    CtlOptions options;
    CHidBackend* backend;
    CSimulatedHidBus* bus;
    uint16_t vendorId;
    CSleepPauser sleeper;
    CConsoleView view;
    CBackToBackJobTimers timers;
    std::unique_ptr<QSettings> settings;
    CFixedFileDialogs dialogs;
    CMainFrameEngine engine;
};

int CCtl::Fail(int status, const QString& line)
{
    Print(stderr, QStringLiteral("vantorctl: ") + line);
    return status;
}

// The first message the engine showed is the clearest: later ones follow from it.
int CCtl::FailFromMessages(const QString& fallback)
{
    return Fail(kCtlFailed, view.messages.isEmpty() ? fallback : view.messages.front());
}

int CCtl::Usage(const QString& line)
{
    Print(stderr, QStringLiteral("vantorctl: ") + line +
                      QStringLiteral(" (vantorctl --help shows the commands)"));
    return kCtlUsage;
}

QString CCtl::MousePath() const
{
    return QString::fromStdU16String(engine.editImage.devicePath);
}

// As in the window: a supported mouse whose device node this user may not open. Simulated mice
// have no device nodes.
QString CCtl::AccessText() const
{
    return bus ? QString() : AccessHint(*backend, vendorId, NodeAccessible);
}

void CCtl::KeepState()
{
    if (bus && !options.stateFile.isEmpty())
        bus->SaveState(options.stateFile.toStdU16String());
}

int CCtl::ConnectMouse(bool firstLoad)
{
    const int count = engine.ListDevices();
    if (count <= 0) {
        QString line = QStringLiteral("no supported mouse found");
        const QString hint = AccessText();
        if (!hint.isEmpty())
            line +=
                QStringLiteral("; ") + QString(hint).replace(QLatin1Char('\n'), QLatin1Char(' '));
        return Fail(kCtlFailed, line);
    }
    int index = 0;
    if (!options.device.isEmpty()) {
        index = -1;
        for (int i = 0; i < count && index < 0; ++i)
            if (QString::fromStdU16String(engine.table.GetDevice(i)) == options.device)
                index = i;
        if (index < 0)
            return Fail(kCtlFailed, QStringLiteral("no supported mouse at %1 (vantorctl list "
                                                   "shows the mice found)")
                                        .arg(options.device));
    } else if (count > 1) {
        return Fail(kCtlFailed, QStringLiteral("%1 mice found; choose one with --device PATH "
                                               "(vantorctl list shows them)")
                                    .arg(count));
    }
    view.chosenDevice = index;
    engine.loadOnConnect = firstLoad;
    engine.Connect();
    if (engine.connected != 1)
        return Fail(kCtlFailed, QStringLiteral("the mouse at %1 does not answer as a Corvane mouse")
                                    .arg(QString::fromStdU16String(engine.table.GetDevice(index))));
    if (firstLoad) {
        view.label = QStringLiteral("load");
        timers.Run();
        if (!view.jobEnded || !view.jobSucceeded)
            return FailFromMessages(QStringLiteral("the mouse's configuration could not be read"));
    }
    return kCtlOk;
}

int CCtl::List()
{
    const int count = engine.ListDevices();
    const QString hint = AccessText();
    QJsonArray mice;
    for (int i = 0; i < count; ++i) {
        const int version = engine.table.GetDeviceVer(i);
        const int layout =
            LayoutIndexOf(engine.table.GetDeviceVID(i), engine.table.GetDevicePID(i), vendorId);
        const QString path = QString::fromStdU16String(engine.table.GetDevice(i));
        if (options.json) {
            mice.append(
                QJsonObject{{QStringLiteral("path"), path},
                            {QStringLiteral("vendorId"), Hex4(engine.table.GetDeviceVID(i))},
                            {QStringLiteral("productId"), Hex4(engine.table.GetDevicePID(i))},
                            {QStringLiteral("modelCode"), Hex4(version)},
                            {QStringLiteral("family"), FamilyName(FamilyOf(version))},
                            {QStringLiteral("layout"), layout}});
            continue;
        }
        Print(stdout,
              QStringLiteral("%1  %2:%3  model %4  %5  layout %6")
                  .arg(path, Hex4(engine.table.GetDeviceVID(i)), Hex4(engine.table.GetDevicePID(i)),
                       Hex4(version), FamilyName(FamilyOf(version)))
                  .arg(layout));
    }
    if (options.json) {
        QJsonObject root{{QStringLiteral("mice"), mice}};
        if (!hint.isEmpty())
            root.insert(QStringLiteral("accessHint"), hint);
        Print(stdout,
              QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented)).trimmed());
        return kCtlOk;
    }
    if (count <= 0)
        Print(stdout, QStringLiteral("No supported mouse found."));
    if (!hint.isEmpty())
        Print(stdout, hint);
    return kCtlOk;
}

int CCtl::Info()
{
    if (const int status = ConnectMouse(true); status != kCtlOk)
        return status;
    const CIcKX41Vx& image = engine.editImage;
    const int family = image.Family();
    const int version = engine.connectedIdentity.version;
    QJsonArray profiles;
    if (family == kFamilyKX63) {
        profiles.append(1);
    } else {
        const auto enabled =
            EnabledProfiles(image.ValueAt(ProfileControl), image.ValueAt(ProfileList));
        for (int p = 1; p <= kMaxProfiles; ++p)
            if (enabled[static_cast<size_t>(p)])
                profiles.append(p);
    }
    const int dpiControl = image.ValueAt(DpiControl);
    const SensorRow* row = SensorRowOf(family, engine.sensorType);
    QJsonArray levels;
    for (int level = 0; level < LevelCountOf(dpiControl); ++level) {
        const int code = image.ValueAt(DpiLevelAddress(level)) & 0xFF;
        levels.append(IsSupported(row) ? DpiAt(*row, StepOfCode(*row, code)) : 0);
    }
    QString rate = QStringLiteral("not set (the mouse's own)");
    int rateHz = 0;
    if (family != kFamilyKX63 && RateSwitchOf(image.ValueAt(ReportRate))) {
        const int position = RatePositionOf(image.ValueAt(ReportRate));
        if (position >= 0) {
            rate = Text(kReportRateList[static_cast<size_t>(position)].text).trimmed();
            rateHz = rate.remove(QLatin1Char(',')).toInt();
            rate = QStringLiteral("%1 Hz").arg(rateHz);
        }
    }
    if (options.json) {
        const QJsonObject root{{QStringLiteral("path"), MousePath()},
                               {QStringLiteral("modelCode"), Hex4(version)},
                               {QStringLiteral("family"), FamilyName(family)},
                               {QStringLiteral("memorySize"), image.imageSize},
                               {QStringLiteral("layout"), engine.layoutIndex},
                               {QStringLiteral("currentProfile"), engine.transfer.currentProfile},
                               {QStringLiteral("enabledProfiles"), profiles},
                               {QStringLiteral("dpiLevels"), levels},
                               {QStringLiteral("activeDpiLevel"), ActiveLevelOf(dpiControl) + 1},
                               {QStringLiteral("reportRateHz"), rateHz}};
        Print(stdout,
              QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented)).trimmed());
        return kCtlOk;
    }
    QStringList profileTexts;
    for (const QJsonValue& p : profiles)
        profileTexts << QString::number(p.toInt());
    QStringList levelTexts;
    for (const QJsonValue& l : levels)
        levelTexts << QString::number(l.toInt());
    Print(stdout, QStringLiteral("mouse:            %1").arg(MousePath()));
    Print(stdout, QStringLiteral("model:            %1 (%2, layout %3)")
                      .arg(Hex4(version), FamilyName(family))
                      .arg(engine.layoutIndex));
    Print(stdout, QStringLiteral("memory size:      %1 bytes").arg(image.imageSize));
    Print(stdout, QStringLiteral("enabled profiles: %1 (current %2)")
                      .arg(profileTexts.join(QStringLiteral(", ")))
                      .arg(engine.transfer.currentProfile));
    Print(stdout, QStringLiteral("DPI levels:       %1 (active level %2)")
                      .arg(levelTexts.join(QStringLiteral(", ")))
                      .arg(ActiveLevelOf(dpiControl) + 1));
    Print(stdout, QStringLiteral("report rate:      %1").arg(rate));
    return kCtlOk;
}

int CCtl::Backup()
{
    if (options.args.size() != 2)
        return Usage(QStringLiteral("backup takes one FILE"));
    const QString file = options.args[1];
    if (const int status = ConnectMouse(false); status != kCtlOk)
        return status;
    view.label = QStringLiteral("backup");
    if (engine.StartBackup(file) != 1)
        return FailFromMessages(QStringLiteral("the backup could not start"));
    timers.Run();
    if (!view.memoryEnded || !view.memorySucceeded)
        return FailFromMessages(QStringLiteral("the backup failed"));
    Print(stdout, QStringLiteral("Backup of %1 (model %2, %3 bytes) written to %4.")
                      .arg(MousePath(), Hex4(engine.connectedIdentity.version))
                      .arg(engine.transferImage.imageSize)
                      .arg(file));
    return kCtlOk;
}

// The backup FILE a verify or restore names, read and checked, and the mouse it goes to.
int CCtl::OpenBackupAndMouse(const QString& command, BackupImage& backup)
{
    if (options.args.size() != 2)
        return Usage(command + QStringLiteral(" takes one FILE"));
    const QString& file = options.args[1];
    if (const BackupRefusal refusal = ReadBackupFile(file, backup); refusal != BackupRefusal::None)
        return Fail(kCtlFailed, BackupRefusalText(refusal, file));
    if (const int status = ConnectMouse(false); status != kCtlOk)
        return status;
    view.label = command;
    return kCtlOk;
}

int CCtl::Verify()
{
    BackupImage backup;
    if (const int status = OpenBackupAndMouse(QStringLiteral("verify"), backup); status != kCtlOk)
        return status;
    const QString& file = options.args[1];
    if (engine.StartVerify(backup, file) != 1)
        return FailFromMessages(QStringLiteral("the verify could not start"));
    timers.Run();
    if (!view.memoryEnded || !view.memorySucceeded)
        return FailFromMessages(QStringLiteral("the verify failed"));
    const std::vector<int>& differences = engine.memoryJob.Report().differences;
    if (options.json) {
        QJsonArray list;
        for (int a : differences)
            list.append(
                QJsonObject{{QStringLiteral("address"), a},
                            {QStringLiteral("mouse"), engine.transferImage.ValueAt(a) & 0xFF},
                            {QStringLiteral("backup"), backup.bytes[static_cast<size_t>(a)]}});
        const QJsonObject root{{QStringLiteral("matches"), differences.empty()},
                               {QStringLiteral("differences"), list}};
        Print(stdout,
              QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented)).trimmed());
    } else if (differences.empty()) {
        Print(stdout, QStringLiteral("The mouse matches %1.").arg(file));
    } else {
        Print(stdout, QStringLiteral("The mouse differs from %1 at %2 address%3:")
                          .arg(file)
                          .arg(differences.size())
                          .arg(differences.size() == 1 ? QString() : QStringLiteral("es")));
        for (int a : differences)
            Print(stdout, QStringLiteral("  0x%1: mouse 0x%2, backup 0x%3")
                              .arg(a, 4, 16, QLatin1Char('0'))
                              .arg(engine.transferImage.ValueAt(a) & 0xFF, 2, 16, QLatin1Char('0'))
                              .arg(backup.bytes[static_cast<size_t>(a)], 2, 16, QLatin1Char('0')));
    }
    return differences.empty() ? kCtlOk : kCtlDiffers;
}

int CCtl::Restore()
{
    BackupImage backup;
    if (const int status = OpenBackupAndMouse(QStringLiteral("restore"), backup); status != kCtlOk)
        return status;
    const QString& file = options.args[1];
    bool planShown = false;
    view.confirm = [this, &backup, &planShown](int) {
        if (!options.dryRun)
            return true;
        for (const QString& line : RestorePlanLines(engine.memoryJob.Report(), engine.transferImage,
                                                    backup, engine.layoutIndex))
            Print(stdout, line);
        planShown = true;
        return false;
    };
    if (engine.StartRestore(backup, file) != 1)
        return FailFromMessages(QStringLiteral("the restore could not start"));
    timers.Run();
    const MemoryJobReport& report = engine.memoryJob.Report();
    if (report.written > 0)
        KeepState();
    if (!view.memoryEnded || !view.memorySucceeded)
        return FailFromMessages(QStringLiteral("the restore failed"));
    if (options.dryRun) {
        if (!planShown)
            for (const QString& line :
                 RestorePlanLines(report, engine.transferImage, backup, engine.layoutIndex))
                Print(stdout, line);
        return kCtlOk;
    }
    if (report.written == 0)
        Print(stdout, QStringLiteral("The mouse already holds %1; nothing written.").arg(file));
    else
        Print(stdout,
              QStringLiteral("Restored %1 byte%2 from %3, each read back and checked%4.")
                  .arg(report.written)
                  .arg(report.written == 1 ? QString() : QStringLiteral("s"))
                  .arg(file)
                  .arg(engine.restartPending ? QStringLiteral("; the mouse restarts") : QString()));
    return kCtlOk;
}

// profile|macro|script export|import: the window's download (1737) and upload (1738) buttons
// for one selection, with the file named on the command line in place of the library's.
int CCtl::Transfer(int mode)
{
    const QString& command = options.args[0];
    const int needed = mode == 1 ? 5 : 4;
    if (options.args.size() != needed)
        return Usage(QStringLiteral("%1 takes %2")
                         .arg(command, Text(FindCommand(command)->usage).mid(command.size() + 1)));
    const QString direction = options.args[1];
    if (direction != QLatin1String("export") && direction != QLatin1String("import"))
        return Usage(QStringLiteral("%1: export or import, not %2").arg(command, direction));
    const bool exporting = direction == QLatin1String("export");
    bool numberOk = false;
    const int number = options.args[2].toInt(&numberOk);
    int slot = -1;
    if (mode == 1) {
        const QString button = options.args[3].toUpper();
        for (size_t k = 0; k < kMacroButtons.size(); ++k)
            if (button == QString(QChar(kMacroButtons[k])))
                slot = static_cast<int>(k);
        if (slot < 0)
            return Usage(QStringLiteral("macro: BUTTON is M, 4, 5, 6, 7 or 8"));
    }
    const QString file = QFileInfo(options.args.back()).absoluteFilePath();
    const QString fileName = QFileInfo(file).fileName();
    int gameClass = -1;
    if (!exporting) {
        const bool named = mode == 0   ? (gameClass = ProfileClassOfName(fileName)) >= 0
                           : mode == 1 ? fileName.endsWith(kMacroExtension, Qt::CaseInsensitive)
                                       : fileName.endsWith(kScriptExtension, Qt::CaseInsensitive);
        if (!named)
            return Fail(kCtlFailed, QStringLiteral("%1: a %2 file's name ends in %3")
                                        .arg(file, command,
                                             mode == 0   ? QStringLiteral(".pf0 .. .pf4 or .pof")
                                             : mode == 1 ? QStringLiteral(".mac")
                                                         : QStringLiteral(".sh")));
        if (!QFileInfo::exists(file))
            return Fail(kCtlFailed, QStringLiteral("%1: no such file").arg(file));
    }
    if (const int status = ConnectMouse(false); status != kCtlOk)
        return status;
    const int family = engine.editImage.Family();
    const int profiles = mode == 2 ? 1 : ProfileCount(family);
    const int scripts = ScriptCount(family);
    if (!numberOk || number < 1 || number > (mode == 2 ? scripts : profiles))
        return Usage(
            QStringLiteral("%1: this mouse has %2 1..%3")
                .arg(command, mode == 2 ? QStringLiteral("scripts") : QStringLiteral("profiles"))
                .arg(mode == 2 ? scripts : profiles));
    engine.editMode = mode;
    if (mode == 2)
        engine.transfer.selectedScript = number - 1;
    else
        engine.transfer.currentProfile = number;
    if (mode == 1)
        engine.transfer.selectedMacro = slot + 2;
    if (exporting) {
        dialogs.file = file;
    } else {
        const QString folder = QFileInfo(file).absolutePath();
        if (mode == 0) {
            engine.folders.profileLibPath = folder;
            engine.profileSelection = {true, false, gameClass, fileName.chopped(4)};
        } else {
            const QString name = fileName.chopped(mode == 1 ? 4 : 3);
            (mode == 1 ? engine.folders.macroLibPath : engine.folders.scriptLibPath) = folder;
            (mode == 1 ? engine.macroSelection : engine.scriptSelection) = {0, EntryText(name, 0)};
        }
    }
    view.label = command + QLatin1Char(' ') + direction;
    engine.OnTransferButton(exporting ? 1737 : 1738);
    timers.Run();
    if (!exporting && view.jobEnded)
        KeepState();
    if (!view.jobEnded || !view.jobSucceeded || (exporting && view.savedFile.isEmpty()))
        return FailFromMessages(QStringLiteral("the %1 %2 failed").arg(command, direction));
    Print(stdout, exporting ? QStringLiteral("Written %1.").arg(file)
                            : QStringLiteral("Sent %1 to the mouse.").arg(file));
    return kCtlOk;
}

int CCtl::Run()
{
    const QString command = options.args[0];
    if (command == QLatin1String("list"))
        return List();
    if (command == QLatin1String("info"))
        return Info();
    if (command == QLatin1String("backup"))
        return Backup();
    if (command == QLatin1String("verify"))
        return Verify();
    if (command == QLatin1String("restore"))
        return Restore();
    if (command == QLatin1String("profile"))
        return Transfer(0);
    if (command == QLatin1String("macro"))
        return Transfer(1);
    if (command == QLatin1String("script"))
        return Transfer(2);
    if (command == QLatin1String("show") || command == QLatin1String("apply")) {
        const TextCommandContext context{engine,
                                         view,
                                         timers,
                                         [this] { return ConnectMouse(false); },
                                         [this] { KeepState(); },
                                         options.args,
                                         options.device,
                                         options.dryRun,
                                         options.text};
        return command == QLatin1String("show") ? RunShow(context) : RunApply(context);
    }
    return Usage(QStringLiteral("no command %1").arg(command));
}

} // namespace

int RunVantorCtl(const QStringList& arguments)
{
    // --simulate may carry its models directly (--simulate=0603,0705), as the window takes it.
    CtlOptions options;
    QStringList words = arguments;
    for (QString& a : words) {
        if (a.startsWith(QLatin1String("--simulate="))) {
            options.simulate = true;
            options.simulateModels = a.mid(11);
            a = QStringLiteral("--simulate");
        }
    }
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, {});
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, {});
    const QCommandLineOption device(QStringLiteral("device"), {}, QStringLiteral("PATH"));
    const QCommandLineOption simulate(QStringLiteral("simulate"), {});
    const QCommandLineOption state(QStringLiteral("simulate-state"), {}, QStringLiteral("FILE"));
    const QCommandLineOption failAfter(QStringLiteral("simulate-fail-after"), {},
                                       QStringLiteral("N"));
    const QCommandLineOption json(QStringLiteral("json"), {});
    const QCommandLineOption dryRun(QStringLiteral("dry-run"), {});
    parser.addOptions({help, version, device, simulate, state, failAfter, json, dryRun});
    AddTextOptions(parser);
    if (!parser.parse(words)) {
        Print(stderr, QStringLiteral("vantorctl: ") + parser.errorText() +
                          QStringLiteral(" (vantorctl --help shows the commands)"));
        return kCtlUsage;
    }
    options.args = parser.positionalArguments();
    if (parser.isSet(version)) {
        Print(stdout, QStringLiteral("vantorctl ") + QCoreApplication::applicationVersion());
        return kCtlOk;
    }
    const bool helpCommand = !options.args.isEmpty() && options.args[0] == QLatin1String("help");
    if (parser.isSet(help) || helpCommand || options.args.isEmpty()) {
        QString topic = helpCommand ? options.args.value(1) : options.args.value(0);
        if (helpCommand && topic.isEmpty() && parser.isSet(help))
            topic = options.args[0];
        if (topic.isEmpty()) {
            Print(options.args.isEmpty() && !parser.isSet(help) ? stderr : stdout, GlobalHelp());
            return options.args.isEmpty() && !parser.isSet(help) ? kCtlUsage : kCtlOk;
        }
        const CtlCommandRow* row = FindCommand(topic);
        if (!row) {
            Print(stderr, QStringLiteral("vantorctl: no command %1 (vantorctl --help shows the "
                                         "commands)")
                              .arg(topic));
            return kCtlUsage;
        }
        Print(stdout, CommandHelp(*row));
        return kCtlOk;
    }
    if (!FindCommand(options.args[0])) {
        Print(stderr, QStringLiteral("vantorctl: no command %1 (vantorctl --help shows the "
                                     "commands)")
                          .arg(options.args[0]));
        return kCtlUsage;
    }
    options.device = parser.value(device);
    options.simulate = options.simulate || parser.isSet(simulate);
    options.stateFile = parser.value(state);
    options.json = parser.isSet(json);
    options.dryRun = parser.isSet(dryRun);
    if (const int status = ReadTextOptions(parser, options.args[0], options.text); status != kCtlOk)
        return status;
    if (parser.isSet(failAfter)) {
        bool ok = false;
        options.failAfter = parser.value(failAfter).toInt(&ok);
        if (!ok || options.failAfter < 0) {
            Print(stderr, QStringLiteral("vantorctl: --simulate-fail-after takes a number"));
            return kCtlUsage;
        }
    }
    if ((options.json && options.args[0] != QLatin1String("list") &&
         options.args[0] != QLatin1String("info") && options.args[0] != QLatin1String("verify")) ||
        (options.dryRun && options.args[0] != QLatin1String("restore") &&
         options.args[0] != QLatin1String("apply"))) {
        Print(stderr, QStringLiteral("vantorctl: %1 does not take %2")
                          .arg(options.args[0], options.json ? QStringLiteral("--json")
                                                             : QStringLiteral("--dry-run")));
        return kCtlUsage;
    }

    const auto settings = OpenLibrarySettings();
    const uint16_t vendorId = VendorIdSetting(*settings);
    CSleepPauser latency;
    std::unique_ptr<CHidBackend> backend;
    CSimulatedHidBus* bus = nullptr;
    if (options.simulate) {
        auto simulated = std::make_unique<CSimulatedHidBus>(&latency);
        bus = simulated.get();
        PlugSimulatedMice(*bus, options.stateFile, options.simulateModels, vendorId);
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
    // As the window does at its end: the simulated mice's state is kept whatever happened.
    FileWriteFailure failure;
    if (bus && !options.stateFile.isEmpty() &&
        bus->SaveState(options.stateFile.toStdU16String(), &failure) != 1) {
        Print(stderr, QStringLiteral("vantorctl: ") +
                          WriteFailureLine(options.stateFile, QStringLiteral("simulate state"),
                                           failure.reason));
        return status == kCtlOk ? kCtlFailed : status;
    }
    return status;
}

} // namespace vantor
