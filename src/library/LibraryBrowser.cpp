#include "library/LibraryBrowser.h"

#include "library/LibraryDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace vantor {

namespace {

constexpr int kMacroEntryHeader = 6;
constexpr int kScriptEntryHeader = 7;
constexpr int kScriptEntryLengthMax = 1024;

// The plain files of a folder, hidden ones included, in the order the file system gives them.
QStringList FileNames(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
}

// Names that differ only in letter case are ordered by a second, exact comparison, so "FIRE" comes
// before "fire" whatever order the file system gave them in.
bool NameLess(const QString& a, const QString& b)
{
    const int order = a.compare(b, Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a < b;
}

// A library file name: at least one character in front of `extension`, which may have any case.
bool HasLibraryExtension(const QString& fileName, QStringView extension)
{
    return fileName.size() > extension.size() && fileName.endsWith(extension, Qt::CaseInsensitive);
}

using EntryCheck = int (*)(const QString&, const QString&, QString&);

int ScanList(const QString& folder, CMessageBoxes& boxes, EntryCheck check,
             std::vector<QString>& entries)
{
    if (!EnterLibraryFolder(folder, boxes))
        return 0;
    // Entries the caller already had stay in front and unsorted; only those from `first` on belong
    // to this scan.
    const size_t first = entries.size();
    QString text;
    for (const QString& name : FileNames(folder))
        if (check(folder, name, text))
            entries.push_back(text);
    // The sort key is the whole entry text, length included: "Fire (12 bytes)" comes before "fire
    // (9 bytes)" because "1" sorts before "9".
    std::stable_sort(entries.begin() + static_cast<std::ptrdiff_t>(first), entries.end(), NameLess);
    return 1;
}

int SelectedListPath(const QString& folder, QStringView extension, int noneMessage,
                     const ListSelection& selection, CMessageBoxes& boxes, QString& path)
{
    if (selection.index < 0) {
        ShowError(boxes, noneMessage);
        return -1;
    }
    QString name;
    QString suffix;
    // An entry without a "(" or with nothing in front of it yields no name to build a path from.
    // No message is shown, and `path` keeps its old value.
    if (!SplitEntryText(selection.text, name, suffix) || name.isEmpty())
        return -1;
    path = LibraryFilePath(folder, name, extension);
    return selection.index;
}

} // namespace

int ProfileClassOfName(const QString& fileName)
{
    // The row index in GameClass is the class number, so reordering that table would file existing
    // profiles under other classes.
    for (int gameClass = 0; gameClass < kGameClasses; ++gameClass)
        if (HasLibraryExtension(fileName, GameClass[static_cast<size_t>(gameClass)].extension))
            return gameClass;
    return -1;
}

QString EntryText(const QString& name, int codeLength)
{
    return name + QStringLiteral(" (") + QString::number(codeLength) + QStringLiteral(" bytes)");
}

int SplitEntryText(const QString& text, QString& name, QString& suffix)
{
    // The last "(" is the one EntryText added, so a name may hold its own: "Combo (v2) (12 bytes)"
    // has it at 11, is cut at 10 and gives the name "Combo (v2)" and the suffix " (12 bytes)".
    const qsizetype paren = text.lastIndexOf(QLatin1Char('('));
    if (paren < 0) {
        name = text;
        suffix.clear();
        return 0;
    }
    // Steps back over the blank in front of the "("; the lower bound covers a text that starts
    // with "(", which gives an empty name.
    const qsizetype cut = std::max<qsizetype>(paren - 1, 0);
    name = text.left(cut);
    suffix = text.mid(cut);
    return 1;
}

int MacroEntryCheck(const QString& folder, const QString& fileName, QString& entryText)
{
    if (!HasLibraryExtension(fileName, kMacroExtension))
        return 0;
    uint8_t header[kMacroEntryHeader];
    const int got = ReadFileStart(JoinPath(folder, fileName), header, kMacroEntryHeader);
    return MacroEntryOfHeader(fileName, header, got, entryText);
}

int MacroEntryOfHeader(const QString& fileName, const uint8_t* header, int count,
                       QString& entryText)
{
    if (!HasLibraryExtension(fileName, kMacroExtension) || count < kMacroEntryHeader)
        return 0;
    if (header[0] != kFileMark || (header[1] != 0x54 && header[1] != 0x70) ||
        header[2] != kFileKindMacro || header[3] > kMacroLengthMax || (header[4] & 0x0F) != 0)
        return 0;
    entryText = EntryText(fileName.chopped(kMacroExtension.size()), header[3]);
    return 1;
}

int ScriptEntryCheck(const QString& folder, const QString& fileName, QString& entryText)
{
    if (!HasLibraryExtension(fileName, kScriptExtension))
        return 0;
    uint8_t header[kScriptEntryHeader];
    const int got = ReadFileStart(JoinPath(folder, fileName), header, kScriptEntryHeader);
    return ScriptEntryOfHeader(fileName, header, got, entryText);
}

int ScriptEntryOfHeader(const QString& fileName, const uint8_t* header, int count,
                        QString& entryText)
{
    if (!HasLibraryExtension(fileName, kScriptExtension) || count < kScriptEntryHeader)
        return 0;
    const int length = header[3] + 256 * (header[4] & 0x0F);
    if (header[0] != kFileMark || !IsModelLetter(header[1]) || header[2] != kFileKindScript ||
        length > kScriptEntryLengthMax)
        return 0;
    entryText = EntryText(fileName.chopped(kScriptExtension.size()), length);
    return 1;
}

int ScanProfileLibrary(const QString& folder, CMessageBoxes& boxes,
                       std::vector<ProfileEntry>& entries)
{
    if (!EnterLibraryFolder(folder, boxes))
        return 0;
    const size_t first = entries.size();
    for (const QString& name : FileNames(folder)) {
        const int gameClass = ProfileClassOfName(name);
        // Every extension in GameClass is four characters long with its dot; an extension of
        // another length would need its own size here.
        if (gameClass >= 0)
            entries.push_back({gameClass, name.chopped(4)});
    }
    // Groups the entries by class first, so the profiles of one class node follow each other in
    // name order.
    std::stable_sort(entries.begin() + static_cast<std::ptrdiff_t>(first), entries.end(),
                     [](const ProfileEntry& a, const ProfileEntry& b) {
                         if (a.gameClass != b.gameClass)
                             return a.gameClass < b.gameClass;
                         return NameLess(a.name, b.name);
                     });
    return 1;
}

int ScanMacroLibrary(const QString& folder, CMessageBoxes& boxes, std::vector<QString>& entries)
{
    return ScanList(folder, boxes, MacroEntryCheck, entries);
}

int ScanScriptLibrary(const QString& folder, CMessageBoxes& boxes, std::vector<QString>& entries)
{
    return ScanList(folder, boxes, ScriptEntryCheck, entries);
}

QString LibraryFilePath(const QString& folder, const QString& name, QStringView extension)
{
    const QString fileName = name + extension.toString();
    const QString composed = JoinPath(folder, fileName);
    // The exact spelling wins when it exists, which also spares reading the folder in the usual
    // case.
    if (QFileInfo::exists(composed))
        return composed;
    // The name must match exactly and only the extension may differ in case, so "Fire" with ".MAC"
    // finds "Fire.mac". The equal size keeps out "Fire2.mac", which also starts with "Fire" and
    // ends with ".mac". With several matches the first one the file system lists is taken.
    for (const QString& candidate : FileNames(folder))
        if (candidate.size() == fileName.size() && candidate.startsWith(name) &&
            candidate.endsWith(extension, Qt::CaseInsensitive))
            return JoinPath(folder, candidate);
    // Nothing matched: the caller gets a path that does not exist and has to notice that itself,
    // as DeleteLibraryFile does with isFile().
    return composed;
}

QString ProfilePathExtension(int gameClass)
{
    // Any class outside the table, such as -1 for a parent that is no class node, is treated as
    // the favorites class.
    const int row = gameClass >= 0 && gameClass < kGameClasses ? gameClass : kFavoriteClass;
    return QLatin1Char('.') + GameClass[static_cast<size_t>(row)].defaultSuffix.toString();
}

QString SelectedProfilePath(const LibraryFolders& folders, const ProfileTreeSelection& selection,
                            CMessageBoxes& boxes)
{
    // A class node carries text too, but that is a class and not a file, so it is refused like an
    // empty selection.
    if (!selection.hasItem || selection.isClassNode) {
        ShowError(boxes, MsgBadSelectedProfile);
        return {};
    }
    return LibraryFilePath(folders.profileLibPath, selection.text,
                           ProfilePathExtension(selection.parentClass));
}

int SelectedMacroPath(const LibraryFolders& folders, const ListSelection& selection,
                      CMessageBoxes& boxes, QString& path)
{
    return SelectedListPath(folders.macroLibPath, u".MAC", MsgBadSelectedMacro, selection, boxes,
                            path);
}

int SelectedScriptPath(const LibraryFolders& folders, const ListSelection& selection,
                       CMessageBoxes& boxes, QString& path)
{
    return SelectedListPath(folders.scriptLibPath, u".SH", MsgBadSelectedScript, selection, boxes,
                            path);
}

int IsPlainFileName(const QString& folder, const QString& name)
{
    // "." and ".." name folders; dots inside a name ("v1..2") are an ordinary part of it.
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return 0;
#ifdef Q_OS_WIN
    static constexpr QStringView refused = u"/\\<>:\"|?*";
#else
    static constexpr QStringView refused = u"/\\";
#endif
    for (const QChar c : name)
        if (c.unicode() < 0x20 || refused.contains(c))
            return 0;
    // The limit applies to the joined path, so the same name can pass in one folder and fail in a
    // deeper one.
    return JoinPath(folder, name).size() <= kLibraryPathMax ? 1 : 0;
}

int DeleteLibraryFile(const QString& folder, const QString& name, QStringView extension)
{
    // Both forms are tested because the extension can hide a bad name: an empty name or "."
    // becomes ".MAC" or "..MAC", which would pass on its own.
    if (!IsPlainFileName(folder, name) || !IsPlainFileName(folder, name + extension.toString()))
        return 0;
    const QFileInfo file(LibraryFilePath(folder, name, extension));
    // isFile() follows links and is true for a link to a file, so links need their own test.
    if (!file.isFile() || file.isSymLink())
        return 0;
    // Compares the folders with links resolved, so two spellings of the same folder match. An
    // empty result means the parent could not be resolved, and must not count as equal to a folder
    // that could not be resolved either.
    const QString inside = QFileInfo(file.absolutePath()).canonicalFilePath();
    if (inside.isEmpty() || inside != QFileInfo(folder).canonicalFilePath())
        return 0;
    return QFile::remove(file.filePath()) ? 1 : 0;
}

int RenameLibraryFile(const QString& folder, const QString& oldName, QStringView oldExtension,
                      const QString& newName, QStringView newExtension, CMessageBoxes& boxes)
{
    const QString newFile = newName + newExtension.toString();
    const QString newPath = JoinPath(folder, newFile);
    const QString oldPath = LibraryFilePath(folder, oldName, oldExtension);
    // The old name is checked as strictly as the new one, so a separator in it cannot move a file
    // in from another folder.
    bool refused = !IsPlainFileName(folder, newName) || !IsPlainFileName(folder, newFile) ||
                   !IsPlainFileName(folder, oldName) ||
                   !IsPlainFileName(folder, oldName + oldExtension.toString());
    // A file renamed to its own name is already what was asked for.
    if (!refused && newPath == oldPath && QFileInfo(oldPath).isFile())
        return 1;
    if (!refused && QFileInfo::exists(newPath)) {
        // A file system that ignores letter case finds the file itself under a name that differs
        // only in case; anything else is a different file that must not be replaced.
        const QString target = QFileInfo(newPath).canonicalFilePath();
        // Equal paths get here only when the path is not a plain file, a directory for instance,
        // since the test above already returned for a file.
        refused = target != QFileInfo(oldPath).canonicalFilePath() || newPath == oldPath;
    }
    // QFile::rename does not overwrite, so a file that appears under the new name after the check
    // above makes the rename fail instead of being lost.
    if (refused || !QFile::rename(oldPath, newPath)) {
        ShowError(boxes, MsgBadPath, true, newPath.toStdU16String());
        return 0;
    }
    return 1;
}

} // namespace vantor
