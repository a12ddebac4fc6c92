#include "ctl/CtlSession.h"
#include "ctl/RestorePlan.h"
#include "device/AccessCheck.h"
#include "library/BackupFile.h"
#include "library/LibraryFolders.h"
#include "messages/MessageCatalogue.h"
#include "model/AddressMap.h"
#include "model/SensorTable.h"
#include "model/ValueRules.h"
#include "platform/UsbPort.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstring>

namespace vantor {

namespace {

// The shape of the JSON output; a change that drops or retypes a field raises it.
constexpr int kJsonFormat = 1;

QString Text(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QString Hex4(int value)
{
    return QStringLiteral("%1").arg(value & 0xFFFF, 4, 16, QLatin1Char('0'));
}

QJsonValue FamilyName(int family)
{
    switch (family) {
    case kFamilyKX41:
        return QStringLiteral("KX41");
    case kFamilyKX52:
        return QStringLiteral("KX52");
    case kFamilyKX63:
        return QStringLiteral("KX63");
    default:
        return QJsonValue::Null;
    }
}

QString FamilyText(int family)
{
    const QJsonValue name = FamilyName(family);
    return name.isNull() ? QStringLiteral("unknown") : name.toString();
}

QString JsonText(QJsonObject root)
{
    root.insert(QStringLiteral("format"), kJsonFormat);
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented)).trimmed();
}

QJsonValue OrNull(const QString& text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// What each kind of library file is called and named.
struct TransferKindRow
{
    const char* name;
    const char* extensions; // as the refusal names them
};
constexpr TransferKindRow kTransferKinds[3] = {
    {"profile", ".pf0 .. .pf4 or .pof"},
    {"macro", ".mac"},
    {"script", ".sh"},
};

// The messages a library file's read or write ends with; the mouse's own failures are others.
bool IsFileMessage(const QString& line)
{
    for (int id : {MsgCantFindPath, MsgBadFileFormat, MsgFailedToWrite, MsgBadPath,
                   MsgFailedToLoadProfile}) {
        const QString text = Text(MessageCatalogue[static_cast<size_t>(id)]).trimmed();
        if (line.startsWith(text))
            return true;
    }
    return false;
}

bool NamedForKind(int mode, const QString& fileName)
{
    return mode == 0   ? ProfileClassOfName(fileName) >= 0
           : mode == 1 ? fileName.endsWith(kMacroExtension, Qt::CaseInsensitive)
                       : fileName.endsWith(kScriptExtension, Qt::CaseInsensitive);
}

} // namespace

QJsonObject CCtl::MouseIds(int index) const
{
    const int version = engine.table.GetDeviceVer(index);
    const int layout =
        LayoutIndexOf(engine.table.GetDeviceVID(index), engine.table.GetDevicePID(index), vendorId);
    const QString path = QString::fromStdU16String(engine.table.GetDevice(index));
    return QJsonObject{{QStringLiteral("number"), index + 1},
                       {QStringLiteral("id"), OrNull(StableId(index))},
                       {QStringLiteral("usbPort"), OrNull(UsbPortOfNode(path))},
                       {QStringLiteral("path"), path},
                       {QStringLiteral("vendorId"), Hex4(engine.table.GetDeviceVID(index))},
                       {QStringLiteral("productId"), Hex4(engine.table.GetDevicePID(index))},
                       {QStringLiteral("modelCode"), Hex4(version)},
                       {QStringLiteral("family"), FamilyName(FamilyOf(version))},
                       {QStringLiteral("layout"),
                        layout >= 0 ? QJsonValue(layout) : QJsonValue(QJsonValue::Null)}};
}

int CCtl::List()
{
    const int count = engine.ListDevices();
    const AccessProblem problem =
        bus ? AccessProblem{} : FindAccessProblem(*backend, vendorId, NodeAccessible);
    if (options.json) {
        QJsonArray mice;
        for (int i = 0; i < count; ++i)
            mice.append(MouseIds(i));
        QJsonArray hints;
        if (!problem.code.isEmpty())
            hints.append(QJsonObject{{QStringLiteral("code"), problem.code},
                                     {QStringLiteral("node"), OrNull(problem.node)},
                                     {QStringLiteral("text"), problem.text}});
        Data(JsonText(
            QJsonObject{{QStringLiteral("mice"), mice}, {QStringLiteral("hints"), hints}}));
        return kCtlOk;
    }
    for (int i = 0; i < count; ++i) {
        const QJsonObject ids = MouseIds(i);
        const QJsonValue layout = ids.value(QStringLiteral("layout"));
        Data(QStringLiteral("%1  %2  %3:%4  model %5  %6  layout %7  id %8")
                 .arg(i + 1)
                 .arg(ids.value(QStringLiteral("path")).toString(),
                      ids.value(QStringLiteral("vendorId")).toString(),
                      ids.value(QStringLiteral("productId")).toString(),
                      ids.value(QStringLiteral("modelCode")).toString(),
                      FamilyText(FamilyOf(engine.table.GetDeviceVer(i))),
                      layout.isNull() ? QStringLiteral("-") : QString::number(layout.toInt()),
                      ids.value(QStringLiteral("id")).isNull()
                          ? QStringLiteral("-")
                          : ids.value(QStringLiteral("id")).toString()));
    }
    if (count <= 0)
        Data(QStringLiteral("No supported mouse found."));
    if (!problem.text.isEmpty())
        Note(QString(problem.text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    return kCtlOk;
}

int CCtl::Info()
{
    if (const int status = ConnectMouse(true); status != kCtlOk)
        return status;
    const CIcKX41Vx& image = engine.editImage;
    const int family = image.Family();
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
        // A sensor the table does not know gives no DPI: unknown, not 0.
        levels.append(IsSupported(row) ? QJsonValue(DpiAt(*row, StepOfCode(*row, code)))
                                       : QJsonValue(QJsonValue::Null));
    }
    QJsonValue rateHz = QJsonValue::Null;
    if (family != kFamilyKX63 && RateSwitchOf(image.ValueAt(ReportRate))) {
        const int position = RatePositionOf(image.ValueAt(ReportRate));
        if (position >= 0)
            rateHz = Text(kReportRateList[static_cast<size_t>(position)].text)
                         .trimmed()
                         .remove(QLatin1Char(','))
                         .toInt();
    }
    if (options.json) {
        Data(
            JsonText(QJsonObject{{QStringLiteral("mouse"), MouseIds(chosenIndex)},
                                 {QStringLiteral("memorySize"), image.imageSize},
                                 {QStringLiteral("currentProfile"), engine.transfer.currentProfile},
                                 {QStringLiteral("enabledProfiles"), profiles},
                                 {QStringLiteral("dpiLevels"), levels},
                                 {QStringLiteral("activeDpiLevel"), ActiveLevelOf(dpiControl) + 1},
                                 {QStringLiteral("reportRateHz"), rateHz}}));
        return kCtlOk;
    }
    QStringList profileTexts;
    for (const QJsonValue& p : profiles)
        profileTexts << QString::number(p.toInt());
    QStringList levelTexts;
    for (const QJsonValue& l : levels)
        levelTexts << (l.isNull() ? QStringLiteral("unknown") : QString::number(l.toInt()));
    const QJsonObject ids = MouseIds(chosenIndex);
    Data(QStringLiteral("mouse:            %1").arg(MousePath()));
    Data(QStringLiteral("id:               %1")
             .arg(ids.value(QStringLiteral("id")).isNull()
                      ? QStringLiteral("-")
                      : ids.value(QStringLiteral("id")).toString()));
    Data(QStringLiteral("model:            %1 (%2, layout %3)")
             .arg(Hex4(engine.connectedIdentity.version), FamilyText(family))
             .arg(engine.layoutIndex));
    Data(QStringLiteral("memory size:      %1 bytes").arg(image.imageSize));
    Data(QStringLiteral("enabled profiles: %1 (current %2)")
             .arg(profileTexts.join(QStringLiteral(", ")))
             .arg(engine.transfer.currentProfile));
    Data(QStringLiteral("DPI levels:       %1 (active level %2)")
             .arg(levelTexts.join(QStringLiteral(", ")))
             .arg(ActiveLevelOf(dpiControl) + 1));
    Data(QStringLiteral("report rate:      %1")
             .arg(rateHz.isNull() ? QStringLiteral("not set (the mouse's own)")
                                  : QStringLiteral("%1 Hz").arg(rateHz.toInt())));
    return kCtlOk;
}

int CCtl::Backup()
{
    const QString file = options.args[1];
    // The file is checked before a 12-second read, not after.
    if (const int status = CheckOutput(file); status != kCtlOk)
        return status;
    const QString target =
        file == QLatin1String("-") ? ScratchFile(QStringLiteral("out.vbk")) : file;
    if (const int status = ConnectMouse(false); status != kCtlOk)
        return status;
    view.label = QStringLiteral("backup");
    interruptedHint = QStringLiteral("no backup written");
    if (engine.StartBackup(target) != 1)
        return FailFromMessages(kCtlTransferFailed, QStringLiteral("the backup could not start"));
    timers.Run();
    if (!view.memoryEnded || !view.memorySucceeded) {
        // The reads went through; the file did not take them. The writer's line names the file
        // and the reason, but for "-" the file is a temporary one.
        if (view.memoryEnded && engine.memoryJob.Stage() == MemoryStage::Finished)
            return file == QLatin1String("-")
                       ? FileFail(file, QStringLiteral("cannot be written"),
                                  QString::fromLocal8Bit(std::strerror(view.firstErrno)))
                       : FailFromMessages(kCtlFileRefused,
                                          QStringLiteral("the backup could not be written"));
        return FailFromMessages(kCtlTransferFailed, QStringLiteral("the backup failed"));
    }
    if (file == QLatin1String("-"))
        if (const int status = CopyToStandardOutput(target); status != kCtlOk)
            return status;
    Say(QStringLiteral("Backup of %1 (model %2, %3 bytes) written to %4.")
            .arg(MousePath(), Hex4(engine.connectedIdentity.version))
            .arg(engine.transferImage.imageSize)
            .arg(file == QLatin1String("-") ? QStringLiteral("standard output") : file));
    return kCtlOk;
}

// The backup FILE a verify or restore names, read and checked, and the mouse it goes to.
int CCtl::OpenBackupAndMouse(const QString& command, BackupImage& backup, QString& file)
{
    file = options.args[1];
    QByteArray text;
    if (const int status = ReadInput(file, kBackupFileMax, text); status != kCtlOk)
        return status;
    const QString shown = file == QLatin1String("-") ? QStringLiteral("standard input") : file;
    if (const BackupRefusal refusal = ParseBackup(text, backup); refusal != BackupRefusal::None)
        return Fail(kCtlFileRefused, BackupRefusalText(refusal, shown));
    file = shown;
    if (const int status = ConnectMouse(false); status != kCtlOk)
        return status;
    view.label = command;
    return kCtlOk;
}

int CCtl::Verify()
{
    BackupImage backup;
    QString file;
    if (const int status = OpenBackupAndMouse(QStringLiteral("verify"), backup, file);
        status != kCtlOk)
        return status;
    if (engine.StartVerify(backup, file) != 1)
        return FailFromMessages(kCtlFileRefused, QStringLiteral("the verify could not start"));
    timers.Run();
    if (!view.memoryEnded || !view.memorySucceeded)
        return FailFromMessages(kCtlTransferFailed, QStringLiteral("the verify failed"));
    const std::vector<int>& differences = engine.memoryJob.Report().differences;
    if (options.json) {
        QJsonArray list;
        for (int a : differences)
            list.append(
                QJsonObject{{QStringLiteral("address"), a},
                            {QStringLiteral("mouse"), engine.transferImage.ValueAt(a) & 0xFF},
                            {QStringLiteral("backup"), backup.bytes[static_cast<size_t>(a)]}});
        Data(JsonText(QJsonObject{{QStringLiteral("mouse"), MouseIds(chosenIndex)},
                                  {QStringLiteral("file"), file},
                                  {QStringLiteral("matches"), differences.empty()},
                                  {QStringLiteral("differences"), list}}));
    } else if (differences.empty()) {
        Say(QStringLiteral("The mouse matches %1.").arg(file));
    } else {
        Data(QStringLiteral("The mouse differs from %1 at %2 address%3:")
                 .arg(file)
                 .arg(differences.size())
                 .arg(differences.size() == 1 ? QString() : QStringLiteral("es")));
        for (int a : differences)
            Data(QStringLiteral("  0x%1: mouse 0x%2, backup 0x%3")
                     .arg(a, 4, 16, QLatin1Char('0'))
                     .arg(engine.transferImage.ValueAt(a) & 0xFF, 2, 16, QLatin1Char('0'))
                     .arg(backup.bytes[static_cast<size_t>(a)], 2, 16, QLatin1Char('0')));
    }
    return differences.empty() ? kCtlOk : kCtlDiffers;
}

int CCtl::Restore()
{
    BackupImage backup;
    QString file;
    if (const int status = OpenBackupAndMouse(QStringLiteral("restore"), backup, file);
        status != kCtlOk)
        return status;
    bool planShown = false;
    int declined = kCtlOk;
    view.confirm = [this, &backup, &planShown, &declined, &file](int changes) {
        if (options.dryRun) {
            for (const QString& line : RestorePlanLines(
                     engine.memoryJob.Report(), engine.transferImage, backup, engine.layoutIndex))
                Data(line);
            planShown = true;
            return false;
        }
        declined = Confirm(QStringLiteral("Restore %1 writes %2 byte%3 to the mouse at %4. Go on?")
                               .arg(file)
                               .arg(changes)
                               .arg(changes == 1 ? QString() : QStringLiteral("s"))
                               .arg(MousePath()));
        if (declined == kCtlOk)
            interruptedHint = QStringLiteral("the mouse holds part of %1: run the restore again "
                                             "to finish it")
                                  .arg(file);
        return declined == kCtlOk;
    };
    interruptedHint = QStringLiteral("nothing was written");
    if (engine.StartRestore(backup, file) != 1)
        return FailFromMessages(kCtlFileRefused, QStringLiteral("the restore could not start"));
    timers.Run();
    const MemoryJobReport& report = engine.memoryJob.Report();
    if (report.written > 0)
        if (const int status = KeepState(); status != kCtlOk)
            return status;
    if (declined != kCtlOk)
        return declined;
    if (!view.memoryEnded || !view.memorySucceeded)
        return FailFromMessages(kCtlTransferFailed, QStringLiteral("the restore failed"));
    if (options.dryRun) {
        if (!planShown)
            for (const QString& line :
                 RestorePlanLines(report, engine.transferImage, backup, engine.layoutIndex))
                Data(line);
        return kCtlOk;
    }
    if (report.written == 0)
        Say(QStringLiteral("The mouse already holds %1; nothing written.").arg(file));
    else
        Say(QStringLiteral("Restored %1 byte%2 from %3, each read back and checked%4.")
                .arg(report.written)
                .arg(report.written == 1 ? QString() : QStringLiteral("s"))
                .arg(file)
                .arg(engine.restartPending ? QStringLiteral("; the mouse restarts") : QString()));
    return kCtlOk;
}

// profile|macro|script export|import: the window's download (1737) and upload (1738) buttons
// for one selection, with the file named on the command line in place of the library's. Every
// argument is checked before the mouse is touched.
int CCtl::Transfer(int mode)
{
    const QString& command = options.args[0];
    const TransferKindRow& kind = kTransferKinds[mode];
    const QString direction = options.args[1];
    if (direction != QLatin1String("export") && direction != QLatin1String("import"))
        return Usage(QStringLiteral("%1: export or import, not %2").arg(command, direction));
    const bool exporting = direction == QLatin1String("export");
    bool numberOk = false;
    const int number = options.args[2].toInt(&numberOk);
    const int most = mode == 2 ? kMaxScripts : kMaxProfiles;
    if (!numberOk || number < 1 || number > most)
        return Usage(QStringLiteral("%1: %2 is not a %3 number (1..%4)")
                         .arg(command, options.args[2],
                              mode == 2 ? QStringLiteral("script") : QStringLiteral("profile"))
                         .arg(most));
    int slot = -1;
    if (mode == 1) {
        const QString button = options.args[3].toUpper();
        for (size_t k = 0; k < kMacroButtons.size(); ++k)
            if (button == QString(QChar(kMacroButtons[k])))
                slot = static_cast<int>(k);
        if (slot < 0)
            return Usage(QStringLiteral("macro: BUTTON is M, 4, 5, 6, 7 or 8"));
    }
    const QString given = options.args.back();
    const bool standard = given == QLatin1String("-");
    // Export and import take the same names, so that every exported file can be imported.
    if (!standard && !NamedForKind(mode, QFileInfo(given).fileName()))
        return Usage(QStringLiteral("%1: a %2 file's name ends in %3, not %4")
                         .arg(command, QLatin1String(kind.name), QLatin1String(kind.extensions),
                              QFileInfo(given).fileName()));
    const QString defaultName =
        QStringLiteral("standard") + (mode == 0   ? QStringLiteral(".pf0")
                                      : mode == 1 ? kMacroExtension.toString()
                                                  : kScriptExtension.toString());
    QString file = QFileInfo(given).absoluteFilePath();
    if (standard)
        file = ScratchFile(defaultName);
    if (exporting) {
        if (const int status = CheckOutput(given); status != kCtlOk)
            return status;
    } else {
        QByteArray bytes;
        if (const int status = ReadInput(given, 1 << 20, bytes); status != kCtlOk)
            return status;
        if (standard) {
            QFile copy(file);
            if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size())
                return FileFail(given, QStringLiteral("cannot be read"), copy.errorString());
        }
    }
    if (const int status = ConnectMouse(false); status != kCtlOk)
        return status;
    const int family = engine.editImage.Family();
    const int profiles = ProfileCount(family);
    const int scripts = ScriptCount(family);
    if (number > (mode == 2 ? scripts : profiles))
        return Usage(
            QStringLiteral("%1: this mouse has %2 1..%3")
                .arg(command, mode == 2 ? QStringLiteral("scripts") : QStringLiteral("profiles"))
                .arg(mode == 2 ? scripts : profiles));
    const QString shown = standard ? (exporting ? QStringLiteral("standard output")
                                                : QStringLiteral("standard input"))
                                   : file;
    if (!exporting) {
        const QString what = mode == 2   ? QStringLiteral("script %1").arg(number)
                             : mode == 1 ? QStringLiteral("the macro of button %1 of profile %2")
                                               .arg(options.args[3].toUpper())
                                               .arg(number)
                                         : QStringLiteral("profile %1").arg(number);
        if (const int status = Confirm(QStringLiteral("Import %1 into %2 of the mouse at %3?")
                                           .arg(shown, what, MousePath()));
            status != kCtlOk)
            return status;
    }
    engine.editMode = mode;
    if (mode == 2)
        engine.transfer.selectedScript = number - 1;
    else
        engine.transfer.currentProfile = number;
    if (mode == 1)
        engine.transfer.selectedMacro = slot + 2;
    const QString fileName = QFileInfo(file).fileName();
    if (exporting) {
        dialogs.file = file;
    } else {
        const QString folder = QFileInfo(file).absolutePath();
        if (mode == 0) {
            engine.folders.profileLibPath = folder;
            engine.profileSelection = {true, false, ProfileClassOfName(fileName),
                                       fileName.chopped(4)};
        } else {
            const QString name = fileName.chopped(mode == 1 ? 4 : 3);
            (mode == 1 ? engine.folders.macroLibPath : engine.folders.scriptLibPath) = folder;
            (mode == 1 ? engine.macroSelection : engine.scriptSelection) = {0, EntryText(name, 0)};
        }
    }
    view.label = command + QLatin1Char(' ') + direction;
    interruptedHint =
        exporting ? QStringLiteral("no file written")
                  : QStringLiteral("the mouse may hold part of %1: import it again").arg(shown);
    engine.OnTransferButton(exporting ? 1737 : 1738);
    timers.Run();
    if (!exporting && view.jobEnded)
        if (const int status = KeepState(); status != kCtlOk)
            return status;
    if (!view.messages.isEmpty() && (!view.jobEnded || IsFileMessage(view.messages.front()))) {
        // The library file, not the mouse: its message, the file and the reason.
        QString reason;
        QFile probe(file);
        if (exporting) {
            reason = view.writeFailure;
        } else if (!probe.open(QIODevice::ReadOnly)) {
            reason = probe.errorString();
        } else {
            reason = QStringLiteral("%1 bytes that are not a %2 file this mouse takes")
                         .arg(probe.size())
                         .arg(QLatin1String(kind.name));
        }
        return FileFail(shown, view.messages.front(), reason);
    }
    if (!view.jobEnded || !view.jobSucceeded || (exporting && view.savedFile.isEmpty()))
        return FailFromMessages(kCtlTransferFailed,
                                QStringLiteral("the %1 %2 failed").arg(command, direction));
    if (exporting && standard)
        if (const int status = CopyToStandardOutput(file); status != kCtlOk)
            return status;
    Say(exporting ? QStringLiteral("Written %1.").arg(shown)
                  : QStringLiteral("Sent %1 to the mouse.").arg(shown));
    return kCtlOk;
}

} // namespace vantor
