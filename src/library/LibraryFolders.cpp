#include "library/LibraryFolders.h"

#include "platform/FileWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <map>

namespace vantor {

namespace {

// Folder creation ignores every error: an existing folder is the normal case, and a folder that
// could not be made is reported by the scan that tries to list it.
// Creates the folder, and the documents folder above it where a new account has none yet.
void MakeFolder(const QString& path)
{
    QDir().mkpath(path);
}

// The default folder of one library below the home: home, "Library", then `leaf`, each created.
QString DefaultLibraryFolder(const QString& home, const QString& leaf)
{
    MakeFolder(home);
    const QString library = JoinPath(home, QStringLiteral("Library"));
    MakeFolder(library);
    const QString folder = JoinPath(library, leaf);
    MakeFolder(folder);
    return folder;
}

} // namespace

std::unique_ptr<QSettings> OpenLibrarySettings()
{
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\Software\\Halvard"),
                                       QSettings::NativeFormat);
#else
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("Halvard"));
#endif
}

QString UserDocumentsFolder()
{
#ifdef Q_OS_WIN
    return JoinPath(QDir::toNativeSeparators(QDir::homePath()), QStringLiteral("My Documents"));
#else
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = JoinPath(QDir::homePath(), QStringLiteral("Documents"));
    return documents;
#endif
}

QString JoinPath(const QString& folder, const QString& name)
{
    return folder + QDir::separator() + name;
}

int ReadLibrarySetting(QSettings& settings, QStringView name, QString& value)
{
    const QVariant stored = settings.value(name.toString());
    // A missing value and one of another type are both refused. On every refusal `value` stays as
    // it was, so the caller must supply its own default.
    if (stored.typeId() != QMetaType::QString)
        return 0;
    const QString text = stored.toString();
    // An empty value would name the current directory, which is no library folder.
    if (text.isEmpty() || text.size() > kLibraryPathMax)
        return 0;
    value = text;
    return 1;
}

void FindLibraryFolders(LibraryFolders& folders, QSettings& settings, LibraryHome home,
                        int layoutIndex, const QString& documentsFolder)
{
    QString base;
    if (ReadLibrarySetting(settings, kBasePathValue, base)) {
        folders.basePath = base;
        // This changes the working directory of the whole process, so relative paths used
        // afterwards start from the stored base. Without a stored base it is the other way round:
        // the current directory becomes the base.
        QDir::setCurrent(base);
    } else {
        folders.basePath = QDir::toNativeSeparators(QDir::currentPath());
    }

    if (home == LibraryHome::Sibling) {
        const QString maker = JoinPath(documentsFolder, QStringLiteral("Norrow-Gaming"));
        MakeFolder(maker);
        folders.homePath = JoinPath(maker, layoutIndex == 2 ? QStringLiteral("Velt K4")
                                                            : QStringLiteral("Pryde K5"));
        MakeFolder(folders.homePath);
    } else {
        // Unlike the sibling's home, this folder is not created here; DefaultLibraryFolder makes
        // it once a library has no stored path.
        folders.homePath = JoinPath(documentsFolder, QStringLiteral("Vantor"));
    }

    // Each library is decided on its own, so one may have a stored path while another gets its
    // default. A stored path is taken without looking at the disk, and a default is not written
    // back to the settings.
    if (!ReadLibrarySetting(settings, kProfileLibPathValue, folders.profileLibPath))
        folders.profileLibPath = DefaultLibraryFolder(folders.homePath, QStringLiteral("Profiles"));
    if (!ReadLibrarySetting(settings, kScriptLibPathValue, folders.scriptLibPath))
        folders.scriptLibPath = DefaultLibraryFolder(folders.homePath, QStringLiteral("Scripts"));
    if (!ReadLibrarySetting(settings, kMacroLibPathValue, folders.macroLibPath))
        folders.macroLibPath = DefaultLibraryFolder(folders.homePath, QStringLiteral("Macros"));
}

namespace {

// A key or section name as the settings' text spells it: letters, digits and "-_./" stay, every
// other character is written as %XX or %UXXXX.
QByteArray IniName(const QString& name)
{
    QByteArray out;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
            u == '-' || u == '_' || u == '.' || u == '/')
            out += static_cast<char>(u);
        else if (u < 0x100)
            out += '%' + QByteArray::number(u, 16).toUpper().rightJustified(2, '0');
        else
            out += "%U" + QByteArray::number(u, 16).toUpper().rightJustified(4, '0');
    }
    return out;
}

// A value as the settings' text spells it: in quotes, with backslashes, quotes and control
// characters escaped, and a leading "@" doubled (the settings read "@..." as a typed value).
QByteArray IniValue(const QString& value)
{
    QByteArray out = "\"";
    if (value.startsWith(QLatin1Char('@')))
        out += '@';
    for (const char c : value.toUtf8()) {
        if (c == '\\' || c == '"')
            out += QByteArray("\\") + c;
        else if (static_cast<unsigned char>(c) < 0x20)
            out += "\\x" + QByteArray::number(static_cast<unsigned char>(c), 16);
        else
            out += c;
    }
    return out + '"';
}

// The text of the settings with `name` set to `value`: every key the settings hold, in its
// section ("General" for a key without one).
QByteArray SettingsText(const QSettings& settings, const QString& name, const QString& value)
{
    std::map<QString, std::map<QString, QString>> sections;
    for (const QString& key : settings.allKeys()) {
        const qsizetype slash = key.indexOf(QLatin1Char('/'));
        const QVariant stored = settings.value(key);
        const QString text = stored.typeId() == QMetaType::QStringList
                                 ? stored.toStringList().join(QLatin1Char(','))
                                 : stored.toString();
        if (slash < 0)
            sections[QStringLiteral("General")][key] = text;
        else
            sections[key.left(slash)][key.mid(slash + 1)] = text;
    }
    sections[QStringLiteral("General")][name] = value;
    QByteArray out;
    for (const auto& [section, keys] : sections) {
        if (!out.isEmpty())
            out += '\n';
        out += '[' + IniName(section) + "]\n";
        for (const auto& [key, text] : keys)
            out += IniName(key) + '=' + IniValue(text) + '\n';
    }
    return out;
}

// A settings file is written like every other file of the program: the new text replaces the
// file in one step, so that a full disk or a file-size limit leaves the old settings whole. The
// settings object then reads the new file.
int SaveSettingsFile(QSettings& settings, const QString& name, const QString& value,
                     QString* reason)
{
    const QByteArray text = SettingsText(settings, name, value);
    const QString file = settings.fileName();
    const QFileInfo before(file);
    const qint64 oldSize = before.exists() ? before.size() : -1;
    const QDateTime oldTime = before.lastModified();
    QDir().mkpath(before.absolutePath());
    FileWriteFailure failure;
    if (WriteFileWhole(file, text, &failure) != 1) {
        if (reason)
            *reason = failure.reason;
        return 0;
    }
    // The settings object reads its file again only when its size or time changed.
    if (oldSize == text.size() && QFileInfo(file).lastModified() == oldTime) {
        QFile touched(file);
        if (touched.open(QIODevice::ReadOnly))
            touched.setFileTime(oldTime.addMSecs(1), QFileDevice::FileModificationTime);
    }
    settings.sync();
    return 1;
}

} // namespace

int SaveLibraryFolderSetting(QSettings& settings, const QString& path, QStringView name,
                             QString* reason)
{
#ifdef Q_OS_WIN
    if (settings.format() == QSettings::NativeFormat) {
        // The registry: no file that a failed write could cut.
        settings.setValue(name.toString(), path);
        settings.sync();
        if (settings.status() == QSettings::NoError)
            return 1;
        if (reason)
            *reason = QStringLiteral("the settings cannot be written");
        return 0;
    }
#endif
    return SaveSettingsFile(settings, name.toString(), path, reason);
}

namespace {

QString ComparableFolder(QString path, FolderRules rules)
{
    // With the Windows rules "C:\Lib\Macros\" becomes "C:/Lib/Macros/", loses its last slash in
    // cleanPath and ends as "c:/lib/macros". With the other rules a backslash is an ordinary
    // character and letter case counts.
    if (rules == FolderRules::Windows)
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    path = QDir::cleanPath(path);
    return rules == FolderRules::Windows ? path.toCaseFolded() : path;
}

} // namespace

bool SameFolder(const QString& a, const QString& b, FolderRules rules)
{
    // Compares text only, without touching the disk, so a link and its target count as different
    // folders.
    return ComparableFolder(a, rules) == ComparableFolder(b, rules);
}

int ChangeLibraryFolder(LibraryFolders& folders, QSettings& settings, int editMode,
                        const QString& picked, FolderRules rules, QString* notStored)
{
    QString* target = nullptr;
    QStringView valueName;
    switch (editMode) {
    case 0:
        target = &folders.profileLibPath;
        valueName = kProfileLibPathValue;
        break;
    case 1:
        target = &folders.macroLibPath;
        valueName = kMacroLibPathValue;
        break;
    case 2:
        target = &folders.scriptLibPath;
        valueName = kScriptLibPathValue;
        break;
    default:
        return 0;
    }
    QString chosen = picked;
    if (rules == FolderRules::Windows)
        chosen.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (chosen.isEmpty() || SameFolder(chosen, *target, rules))
        return 0;
    *target = chosen;
    QString reason;
    if (!SaveLibraryFolderSetting(settings, chosen, valueName, &reason) && notStored)
        *notStored = WriteFailureLine(settings.fileName(), QStringLiteral("library folder setting"),
                                      reason) +
                     QStringLiteral("; the folder is used until the program ends.");
    return 1;
}

int EnterLibraryFolder(const QString& folder, CMessageBoxes& boxes)
{
    const QFileInfo info(folder);
    bool listable = !folder.isEmpty() && info.isDir() && info.isReadable();
#ifndef Q_OS_WIN
    listable = listable && info.isExecutable(); // a folder is searched through its x permission
#endif
    if (!listable) {
        ShowError(boxes, MsgBadPath, true, folder.toStdU16String());
        return 0;
    }
    return 1;
}

} // namespace vantor
