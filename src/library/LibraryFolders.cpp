/*
 * Settles where the profile, script and macro libraries lie and stores changes to them.
 * FindLibraryFolders takes each path from the settings when a usable one is there and otherwise
 * creates a default folder below the home folder. ChangeLibraryFolder later updates both the
 * LibraryFolders in memory and the settings. EnterLibraryFolder is the check made before a folder
 * is listed, and the place where a missing folder is reported, since creating one fails silently.
 */
#include "library/LibraryFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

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

int SaveLibraryFolderSetting(QSettings& settings, const QString& path, QStringView name)
{
    if (!settings.isWritable())
        return 0;
    settings.setValue(name.toString(), path);
    // setValue only changes the value in memory; sync writes it out now, so that status() can
    // report a failed write.
    settings.sync();
    return settings.status() == QSettings::NoError ? 1 : 0;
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
                        const QString& picked, FolderRules rules)
{
    // The mode picks the member and the setting name together; the two must always belong to the
    // same library.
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
    // Windows paths are kept with backslashes, whichever separator the picked path came with.
    if (rules == FolderRules::Windows)
        chosen.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // A cancelled choice or the folder already in use changes nothing, and 0 tells the caller so.
    if (chosen.isEmpty() || SameFolder(chosen, *target, rules))
        return 0;
    *target = chosen;
    // The new folder holds in `folders` even when it cannot be stored; 1 reports the change, not
    // the storing.
    SaveLibraryFolderSetting(settings, chosen, valueName);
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
