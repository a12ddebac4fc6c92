#pragma once

#include "messages/MessageCatalogue.h"

#include <QString>

#include <memory>

class QSettings;

namespace vantor {

// Longest path or settings value the library accepts, in characters (a 260-character buffer with
// its terminator).
inline constexpr int kLibraryPathMax = 259;

// Value names under the "Software\Halvard" settings key.
inline constexpr QStringView kBasePathValue = u"Path";
inline constexpr QStringView kProfileLibPathValue = u"Profile Lib Path";
inline constexpr QStringView kMacroLibPathValue = u"Macro Lib Path";
inline constexpr QStringView kScriptLibPathValue = u"Script Lib Path";

// Where the three library folders are, found once after each first load from a mouse.
struct LibraryFolders
{
    QString basePath;
    QString homePath;
    QString profileLibPath;
    QString macroLibPath;
    QString scriptLibPath;
};

// Which product's home the library lives in.
enum class LibraryHome
{
    Own,     // every supported model
    Sibling, // a KX63 mouse recognised as the sibling product
};

// The settings key "Software\Halvard": the registry under the current user on Windows, an INI file
// under the user's config folder elsewhere.
std::unique_ptr<QSettings> OpenLibrarySettings();

// The folder the library's home is made in: the user profile folder with "My Documents" on
// Windows, the user's documents folder elsewhere.
QString UserDocumentsFolder();

// `folder` and `name` joined by one separator.
QString JoinPath(const QString& folder, const QString& name);

// Reads one string value of the settings key; a value that is missing, not a string, empty or
// longer than kLibraryPathMax counts as missing. 1 when `value` was filled.
int ReadLibrarySetting(QSettings& settings, QStringView name, QString& value);

// Fills basePath, homePath and the three library folders from the settings, creating the default
// folders below `documentsFolder` for every folder the settings do not name. The "Path" value, when
// present, becomes the process's current directory.
void FindLibraryFolders(LibraryFolders& folders, QSettings& settings, LibraryHome home,
                        int layoutIndex, const QString& documentsFolder = UserDocumentsFolder());

// Stores `path` under the value `name`; 1 when the store reached the settings. A settings file is
// replaced in one step; a failed store leaves it whole, 0 with `reason` (when given) saying why.
int SaveLibraryFolderSetting(QSettings& settings, const QString& path, QStringView name,
                             QString* reason = nullptr);

// How the file system spells folders: Windows takes "/" and "\" alike and ignores case.
enum class FolderRules
{
    Posix,
    Windows,
};

#ifdef Q_OS_WIN
inline constexpr FolderRules kHostFolderRules = FolderRules::Windows;
#else
inline constexpr FolderRules kHostFolderRules = FolderRules::Posix;
#endif

// Whether two spellings name the same folder: repeated separators, a trailing separator and "."
// or ".." steps do not count; under the Windows rules neither do the kind of separator and case.
bool SameFolder(const QString& a, const QString& b, FolderRules rules = kHostFolderRules);

// The folder picker's answer for the library the browser shows (`editMode` 0 profiles, 1 macros,
// 2 scripts): a new folder replaces the one in use and is stored in the settings (a failed store
// keeps the folder for this run). 1 when the folder changed and the view has to be scanned again; 0
// for a cancelled picker (empty path), the folder already in use however it is spelled, or an
// unknown mode. Under the Windows rules the folder is kept and stored with backslashes, as the
// default folders are. A store that failed leaves the settings file whole and gives the line to
// tell in `notStored`.
int ChangeLibraryFolder(LibraryFolders& folders, QSettings& settings, int editMode,
                        const QString& chosen, FolderRules rules = kHostFolderRules,
                        QString* notStored = nullptr);

// The check every scan makes before listing a library folder: 1 when `folder` can be listed,
// otherwise message 34 with the folder appended and 0. Scans list by absolute path, so the
// process's current directory stays where FindLibraryFolders put it.
int EnterLibraryFolder(const QString& folder, CMessageBoxes& boxes);

} // namespace vantor
