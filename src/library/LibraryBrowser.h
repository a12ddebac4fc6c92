#pragma once

#include "library/LibraryFile.h"
#include "library/LibraryFolders.h"
#include "messages/MessageCatalogue.h"

#include <QString>

#include <vector>

namespace vantor {

// One profile file found in the profile folder: its class and its name without the extension.
struct ProfileEntry
{
    int gameClass = 0;
    QString name;
};

// What the profile tree has selected: nothing, a class node, or a file item, whose parent is class
// node `parentClass` (-1 for any other parent).
struct ProfileTreeSelection
{
    bool hasItem = false;
    bool isClassNode = false;
    int parentClass = -1;
    QString text;
};

// What a macro or script list has selected: the entry's index (-1 for none) and its text.
struct ListSelection
{
    int index = -1;
    QString text;
};

// The game class a file name is filed under by its extension (any letter case), or -1.
int ProfileClassOfName(const QString& fileName);

// A list entry: the name, a blank, "(", the code length and " bytes)".
QString EntryText(const QString& name, int codeLength);

// Splits an entry text at its last "(": the name before the blank in front of it, and the suffix
// from that blank on. 1 when the text had a "("; 0 leaves the whole text as the name.
int SplitEntryText(const QString& text, QString& name, QString& suffix);

// The entry checks of the scans: 1 and the entry text when `fileName` in `folder` is a valid macro
// (script) file, 0 otherwise.
int MacroEntryCheck(const QString& folder, const QString& fileName, QString& entryText);
int ScriptEntryCheck(const QString& folder, const QString& fileName, QString& entryText);
// The same checks on the first `count` bytes of the file, already in memory.
int MacroEntryOfHeader(const QString& fileName, const uint8_t* header, int count,
                       QString& entryText);
int ScriptEntryOfHeader(const QString& fileName, const uint8_t* header, int count,
                        QString& entryText);

// The scans of the three library folders. Each fails with message 34 and the folder appended when
// the folder cannot be listed, and otherwise appends one entry per valid file, sorted by name
// without regard to letter case; invalid files are left out silently. 1 when the folder was listed.
int ScanProfileLibrary(const QString& folder, CMessageBoxes& boxes,
                       std::vector<ProfileEntry>& entries);
int ScanMacroLibrary(const QString& folder, CMessageBoxes& boxes, std::vector<QString>& entries);
int ScanScriptLibrary(const QString& folder, CMessageBoxes& boxes, std::vector<QString>& entries);

// The file `name` + `extension` in `folder`. Library entries name their files with an upper-case
// extension while the files may carry any letter case, so on a file system that tells cases apart
// an existing file whose extension differs only in case is the one meant.
QString LibraryFilePath(const QString& folder, const QString& name, QStringView extension);

// The extension a profile path is composed with for class `gameClass` (".PF0" ... ".PF4"; ".POF"
// for class 5 and any other value).
QString ProfilePathExtension(int gameClass);

// The file of the selected tree item; an empty string after message 33 when no file item is
// selected.
QString SelectedProfilePath(const LibraryFolders& folders, const ProfileTreeSelection& selection,
                            CMessageBoxes& boxes);

// The file of the selected list entry in `path`; the entry's index, or -1 (after message 24 or 27
// when nothing is selected, silently for an entry text without "(").
int SelectedMacroPath(const LibraryFolders& folders, const ListSelection& selection,
                      CMessageBoxes& boxes, QString& path);
int SelectedScriptPath(const LibraryFolders& folders, const ListSelection& selection,
                       CMessageBoxes& boxes, QString& path);

// 1 when `name` names a file directly inside a folder: not empty, not "." or "..", no path
// separator, no control character, nothing the file system refuses, and the path short enough.
// Dots inside a name are allowed.
int IsPlainFileName(const QString& folder, const QString& name);

// Deletes `name` + `extension` from `folder`, and only a file that lies inside that folder. A
// failing deletion is silent; 1 when the file was removed.
int DeleteLibraryFile(const QString& folder, const QString& name, QStringView extension);

// Renames `oldName` + `oldExtension` in `folder` to `newName` + `newExtension` in the same folder.
// A new name that is no plain file name, a new file that already exists, or a failing rename shows
// message 34 with the new path and renames nothing; 1 when renamed, and 1 without any change for
// a rename to the file's own name.
int RenameLibraryFile(const QString& folder, const QString& oldName, QStringView oldExtension,
                      const QString& newName, QStringView newExtension, CMessageBoxes& boxes);

} // namespace vantor
