#pragma once

#include "device/ModelTable.h"

#include <QString>

#include <array>
#include <cstdint>

namespace vantor {

// Header bytes shared by every library file: a mark, the model letter and the file kind.
inline constexpr int kFileMark = 0x6D; // "m"
inline constexpr int kFileKindScript = 0;
inline constexpr int kFileKindMacro = 1;
inline constexpr int kFileKindProfile = 2;

inline constexpr int kProfileHeaderBytes = 7;
inline constexpr int kMacroHeaderBytes = 6;
inline constexpr int kScriptHeaderFileBytes = 7;
inline constexpr int kFileHeaderMax = 7;
// The longest code a macro file may announce; one more than a slot holds, so such a file is
// listed and read but refused when stored.
inline constexpr int kMacroLengthMax = 125;
inline constexpr int kFileBodyMax = 8192;

// The file image being read or written; profile, macro and script files share it.
struct LibraryFileBuffer
{
    std::array<uint8_t, kFileHeaderMax + kFileBodyMax> bytes{};
    int length = 0; // bytes of the current file image, header included

    int At(int offset) const
    {
        return offset >= 0 && offset < length ? bytes[static_cast<size_t>(offset)] : 0;
    }
};

// The model letter of a file: written for a family, and accepted when loading into one.
struct ModelLetterRow
{
    uint8_t letter;
    int writtenForFamily; // 0: every family not named by another row
    bool acceptedByKX63;  // the KX63 family accepts only its own letter, the others only the rest
};

inline constexpr std::array<ModelLetterRow, 3> kModelLetters = {{
    {0x54, 0, false},           // "T": KX41 and any model not below
    {0x70, kFamilyKX52, false}, // "p"
    {0x58, kFamilyKX63, true},  // "X"
}};

// The letter a file built from an image of `family` carries.
uint8_t ModelLetter(int family);
// 1 when `letter` is one of the model letters.
int IsModelLetter(int letter);
// 1 when a profile file with `letter` may be loaded into a mouse of `family`.
int ModelLetterAccepted(int letter, int family);

// The six game classes a profile file is filed under, told apart by its extension.
struct GameClassRow
{
    QStringView name;          // in the browser and the dialogs
    QStringView extension;     // written and listed (any letter case), with its dot
    QStringView defaultSuffix; // of the save dialog; with a dot it is the extension paths use
    QStringView filter;        // of the save dialog, in Qt's form
};

inline constexpr int kGameClasses = 6;
inline constexpr int kFavoriteClass = 5;

inline constexpr std::array<GameClassRow, kGameClasses> GameClass = {{
    {u"FPS Games", u".pf0", u"PF0", u"Mouse Profile Files (*.pf0);;All Files (*.*)"},
    {u"RPG Games", u".pf1", u"PF1", u"Mouse Profile Files (*.pf1);;All Files (*.*)"},
    {u"On-Line Games", u".pf2", u"PF2", u"Mouse Profile Files (*.pf2);;All Files (*.*)"},
    {u"Strategy Games", u".pf3", u"PF3", u"Mouse Profile Files (*.pf3);;All Files (*.*)"},
    {u"Sport Games", u".pf4", u"PF4", u"Mouse Profile Files (*.pf4);;All Files (*.*)"},
    {u"My Favorite Games", u".pof", u"POF", u"Mouse Profile Files (*.pof);;All Files (*.*)"},
}};

// Macro and script files: extension, default suffix and filter of the save dialog.
inline constexpr QStringView kMacroExtension = u".mac";
inline constexpr QStringView kMacroSuffix = u"MAC";
inline constexpr QStringView kMacroFilter = u"Mouse Macro Files (*.mac);;All Files (*.*)";
inline constexpr QStringView kScriptExtension = u".sh";
inline constexpr QStringView kScriptSuffix = u"SH";
inline constexpr QStringView kScriptFilter = u"Mouse Script Files (*.sh);;All Files (*.*)";

// What the save-file dialog is asked with: it starts in `folder` with no preset name, offers
// `filter`, appends `defaultSuffix` to a name typed without one, asks before an existing file is
// replaced, shows no read-only check box and can be resized.
struct SaveFileRequest
{
    QString folder;
    QString filter;
    QString defaultSuffix;
};

// The dialogs the library's save operations need; the main window implements them.
class CLibraryDialogs
{
public:
    virtual ~CLibraryDialogs() = default;
    // The save-file dialog; the full path chosen, or an empty string when cancelled.
    virtual QString AskSaveFileName(const SaveFileRequest& request) = 0;
    // Dialog 614, "Library View: Select Game Class", preset to `presetClass`; the chosen class,
    // or -1 when cancelled.
    virtual int AskGameClass(int presetClass) = 0;
};

// A file a save operation wrote. For a new file the browser adds `entryText` below class node
// `gameClass` (profiles) or to the list (macros, scripts); an overwritten file keeps its entry.
struct SavedLibraryFile
{
    QString path;
    QString entryText;
    int gameClass = -1;
    bool isNew = false;
    bool listed = false; // the name carries the library's extension, so a scan would list it too
    // The system's words when the file could not be written, as in "File too large".
    QString writeFailure;
};

} // namespace vantor
