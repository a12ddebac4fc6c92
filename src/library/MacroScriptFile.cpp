/*
 * Moves single macros and scripts between a device image and library files, with a
 * LibraryFileBuffer holding the file in between. Saving runs from the build functions, which lay
 * the image's cells out as a file, to the write functions, which ask for a name and put the buffer
 * on disk. Loading runs from the read functions through the parse functions to the apply
 * functions, which store the buffer through SetCell. Parsing judges the file by its own header,
 * while applying checks that it fits the chosen slot or script. A failed build or parse leaves the
 * buffer's length at 0, so check each result before the next step.
 */
#include "library/MacroScriptFile.h"

#include "device/IcKX41Vx.h"
#include "library/FileImage.h"
#include "library/LibraryDisk.h"
#include "model/AddressMap.h"

#include <QFileInfo>

#include <algorithm>

namespace vantor {

namespace {

// Header offsets of a macro file: the slot's three header bytes follow the kind.
constexpr int kMacroLength = 3;
constexpr int kMacroMode = 4;
constexpr int kMacroDelay = 5;

// Header offsets of a script file.
constexpr int kScriptLengthLow = 3;
// The file has the delay before the mode. A KX63 block in the image has them the other way round,
// so the two must be swapped on the way in and out.
constexpr int kScriptLengthHigh = 4;
constexpr int kScriptDelay = 5;
constexpr int kScriptMode = 6;

// The run-mode byte of a macro file holds the mode in its high bits only.
constexpr bool ModeByteClean(int mode)
{
    // 0x30 passes, while 0x31 and 0xFF do not.
    return (mode & 0x0F) == 0;
}

// The script length a script file gives: header byte 4 adds bits 8-10.
constexpr int FileScriptLength(int low, int high)
{
    // Low 44 with high 1 gives 300, and so does high 9, because bits above the third are ignored.
    // The largest result is 2047.
    return low + 256 * (high & 7);
}

// Reads the library file at `path` into memory; message 5 when it cannot be opened.
int ReadListedFile(const QString& path, QByteArray& bytes, CMessageBoxes& boxes)
{
    if (ReadFileBytes(path, kFileHeaderMax + kFileBodyMax, bytes))
        return 1;
    ShowError(boxes, MsgCantFindPath, true, path.toStdU16String());
    return 0;
}

// Copies the first `count` bytes of `bytes` into the buffer as its file image.
void TakeFileImage(const QByteArray& bytes, int count, LibraryFileBuffer& buffer)
{
    // The callers have checked that `bytes` holds at least `count` bytes. Anything in the file
    // after its code is left behind here.
    std::copy_n(bytes.constData(), count, reinterpret_cast<char*>(buffer.bytes.data()));
    buffer.length = count;
}

// The common save step of macros and scripts. `codeLength` goes into the text of the list entry
// only; `length` decides how much is written.
int WriteListedFile(int length, const LibraryFileBuffer& buffer, const QString& folder,
                    QStringView filter, QStringView suffix, QStringView extension, int codeLength,
                    CLibraryDialogs& dialogs, CMessageBoxes& boxes, SavedLibraryFile& saved)
{
    const QString path = dialogs.AskSaveFileName({folder, filter.toString(), suffix.toString()});
    if (path.isEmpty())
        return 0;
    // A length outside the buffer's content means the whole content, so no stale bytes past its
    // end reach the file.
    if (length < 0 || length > buffer.length)
        length = buffer.length;
    saved = SavedLibraryFile{};
    saved.path = path;
    // This has to be asked before the write, since afterwards the file exists in either case.
    saved.isNew = !QFileInfo::exists(path);
    if (!WriteLibraryFile(path, buffer.bytes.data(), length, boxes, &saved.writeFailure))
        return 0;
    // Only a name with the library's extension in the library's folder gets an entry: an entry
    // names its file by it, and the list shows that folder only.
    const QString fileName = QFileInfo(path).fileName();
    // A name that is nothing but the extension is not listed, because chopping it would leave an
    // entry without a name.
    saved.listed = fileName.size() > extension.size() &&
                   fileName.endsWith(extension, Qt::CaseInsensitive) && IsInFolder(path, folder);
    if (saved.listed)
        saved.entryText = EntryText(fileName.chopped(extension.size()), codeLength);
    return 1;
}

} // namespace

int BuildMacroFile(const CIcKX41Vx& image, int p, int s, LibraryFileBuffer& buffer,
                   CMessageBoxes& boxes)
{
    buffer.length = 0;
    // `p` counts profiles from 0, but the address function counts them from 1.
    const int slot = MacroBlockAddress(image.Family(), p + 1, s);
    if (slot < 0)
        return 0;
    // A length byte of 0xFF counts as 255 and is refused below, before any byte goes into the
    // buffer.
    const int length = image.ValueAt(slot) & 0xFF;
    if (length > kMacroLengthMax) {
        ShowError(boxes, MsgBadMacroLength);
        return 0;
    }
    CFileImageWriter writer(buffer);
    for (int value : {kFileMark, static_cast<int>(ModelLetter(image.Family())), kFileKindMacro})
        writer.Put(value);
    // The run-mode byte goes in cut to its mode bits, as a stored macro has it: an erased slot's
    // 0xFF would make a file no upload takes.
    writer.PutCells(image, slot, 1);
    // 0xFF becomes 0x70 and 0x35 becomes 0x30, so the low four bits are 0, as ModeByteClean
    // demands when the file is loaded.
    writer.Put(image.ValueAt(slot + 1) & 0x70);
    writer.PutCells(image, slot + 2, kBlockHeaderBytes - 2);
    writer.PutCells(image, slot + kBlockHeaderBytes, length);
    return writer.Length();
}

// Every check comes before the first SetCell, so a refused file leaves the slot as it was.
int ApplyMacroFile(const LibraryFileBuffer& buffer, CIcKX41Vx& image, int p, int s)
{
    const int slot = MacroBlockAddress(image.Family(), p + 1, s);
    const int length = buffer.At(kMacroLength);
    // The reader spans the bytes after the header, so Has(length) compares the length the header
    // claims with the code that is really there.
    CFileImageReader code(buffer, kMacroHeaderBytes, buffer.length);
    if (slot < 0 || buffer.length < kMacroHeaderBytes || length > kMacroCapacity ||
        !ModeByteClean(buffer.At(kMacroMode)) || !code.Has(length))
        return 0;
    image.SetCell(slot, length);
    image.SetCell(slot + 1, buffer.At(kMacroMode));
    image.SetCell(slot + 2, buffer.At(kMacroDelay));
    code.StoreCells(image, slot + kBlockHeaderBytes, length);
    return 1;
}

int ReadMacroFile(const LibraryFolders& folders, const ListSelection& selection,
                  LibraryFileBuffer& buffer, CMessageBoxes& boxes)
{
    buffer.length = 0;
    QString path;
    if (SelectedMacroPath(folders, selection, boxes, path) < 0)
        return 0;
    QByteArray bytes;
    return ReadListedFile(path, bytes, boxes) && ParseMacroFile(bytes, buffer, boxes);
}

// The header is checked first, then the length and mode, then the file's size against that length.
// The order decides which message the user sees, and it keeps the length from being read out of a
// file too short to have one.
int ParseMacroFile(const QByteArray& bytes, LibraryFileBuffer& buffer, CMessageBoxes& boxes)
{
    buffer.length = 0;
    // Plain char may be signed, in which case a byte such as 0xFF would turn negative and fail the
    // comparisons below.
    const auto at = [&bytes](int i) { return static_cast<uint8_t>(bytes[i]); };
    const bool good = bytes.size() >= kMacroHeaderBytes && at(0) == kFileMark &&
                      (at(1) == 0x54 || at(1) == 0x70) && at(2) == kFileKindMacro;
    if (!good) {
        ShowError(boxes, MsgBadFileFormat);
        return 0;
    }
    const int length = at(kMacroLength);
    if (length > kMacroLengthMax || !ModeByteClean(at(kMacroMode))) {
        ShowError(boxes, MsgBadMacroLength);
        return 0;
    }
    if (bytes.size() < kMacroHeaderBytes + length) {
        ShowError(boxes, MsgBadFileFormat);
        return 0;
    }
    TakeFileImage(bytes, kMacroHeaderBytes + length, buffer);
    return 1;
}

int WriteMacroFile(int length, const LibraryFileBuffer& buffer, const LibraryFolders& folders,
                   CLibraryDialogs& dialogs, CMessageBoxes& boxes, SavedLibraryFile& saved)
{
    return WriteListedFile(length, buffer, folders.macroLibPath, kMacroFilter, kMacroSuffix,
                           kMacroExtension, buffer.At(kMacroLength), dialogs, boxes, saved);
}

int BuildScriptFile(const CIcKX41Vx& image, int k, LibraryFileBuffer& buffer)
{
    buffer.length = 0;
    const int family = image.Family();
    const int header = ScriptHeaderAddress(family, k);
    if (header < 0)
        return 0;
    CFileImageWriter writer(buffer);
    writer.Put(kFileMark);
    writer.Put(ModelLetter(family));
    writer.Put(kFileKindScript);
    // The KX63 keeps length, mode and delay together in front of the code. Its length fits one
    // byte, so the file's high length byte is 0, and cell 2 goes out before cell 1 to give the
    // file's order of delay, then mode.
    if (family == kKX63) {
        const int length = std::min(image.ValueAt(header) & 0xFF, kKX63ScriptLimit);
        for (int value : {length, 0, image.ValueAt(header + 2), image.ValueAt(header + 1)})
            writer.Put(value);
        writer.PutCells(image, header + kBlockHeaderBytes, length);
        return writer.Length();
    }
    // The cut is made before the header is written, so the length in the file matches the code
    // that follows. A length of 300 is written as 44 and 1.
    const int length = std::min(ScriptLength(image.ValueAt(header), image.ValueAt(header + 1)),
                                ScriptLengthLimit(family, k));
    for (int value : {length & 0xFF, (length >> 8) & 7, image.ValueAt(header + 2),
                      image.ValueAt(ScriptModeAddress(k))})
        writer.Put(value);
    writer.PutCells(image, ScriptDataAddress(family, k), length);
    return writer.Length();
}

// As with macros, all checks precede the first store.
int ApplyScriptFile(const LibraryFileBuffer& buffer, CIcKX41Vx& image, int k)
{
    const int family = image.Family();
    const int header = ScriptHeaderAddress(family, k);
    CFileImageReader code(buffer, kScriptHeaderFileBytes, buffer.length);
    if (header < 0 || buffer.length < kScriptHeaderFileBytes)
        return 0;
    const int high = buffer.At(kScriptLengthHigh);
    if (family == kKX63) {
        const int length = buffer.At(kScriptLengthLow);
        if (length > kKX63ScriptLimit || !code.Has(length))
            return 0;
        image.SetCell(header, length);
        image.SetCell(header + 1, buffer.At(kScriptMode));
        image.SetCell(header + 2, buffer.At(kScriptDelay));
        code.StoreCells(image, header + kBlockHeaderBytes, length);
        return 1;
    }
    // The parser accepts lengths up to 2047 without knowing the target. Whether the code fits the
    // area of script `k` is decided here.
    const int length = FileScriptLength(buffer.At(kScriptLengthLow), high);
    if (length > ScriptLengthLimit(family, k) || !code.Has(length))
        return 0;
    // On these models the mode lives in a cell of its own, apart from the length and delay in the
    // script header.
    image.SetCell(ScriptModeAddress(k), buffer.At(kScriptMode));
    image.SetCell(header, length & 0xFF);
    // Cutting the byte to three bits keeps the stored header in step with the length that was
    // checked above.
    image.SetCell(header + 1, high & 7);
    image.SetCell(header + 2, buffer.At(kScriptDelay));
    code.StoreCells(image, ScriptDataAddress(family, k), length);
    return 1;
}

int ReadScriptFile(const LibraryFolders& folders, const ListSelection& selection,
                   LibraryFileBuffer& buffer, CMessageBoxes& boxes)
{
    buffer.length = 0;
    QString path;
    if (SelectedScriptPath(folders, selection, boxes, path) < 0)
        return 0;
    QByteArray bytes;
    return ReadListedFile(path, bytes, boxes) && ParseScriptFile(bytes, buffer, boxes);
}

int ParseScriptFile(const QByteArray& bytes, LibraryFileBuffer& buffer, CMessageBoxes& boxes)
{
    buffer.length = 0;
    const auto at = [&bytes](int i) { return static_cast<uint8_t>(bytes[i]); };
    bool good = bytes.size() >= kScriptHeaderFileBytes && at(0) == kFileMark &&
                IsModelLetter(at(1)) && at(2) == kFileKindScript;
    // The length bytes are read only once the header has passed, since a shorter file may not
    // contain them.
    const int length = good ? FileScriptLength(at(kScriptLengthLow), at(kScriptLengthHigh)) : 0;
    good = good && bytes.size() >= kScriptHeaderFileBytes + length;
    if (!good) {
        ShowError(boxes, MsgBadFileFormat);
        return 0;
    }
    TakeFileImage(bytes, kScriptHeaderFileBytes + length, buffer);
    return 1;
}

int WriteScriptFile(int length, const LibraryFileBuffer& buffer, const LibraryFolders& folders,
                    CLibraryDialogs& dialogs, CMessageBoxes& boxes, SavedLibraryFile& saved)
{
    // The entry's code length is what remains of `length` after the file header, so pass the file
    // length that BuildScriptFile returned.
    return WriteListedFile(length, buffer, folders.scriptLibPath, kScriptFilter, kScriptSuffix,
                           kScriptExtension, length - kScriptHeaderFileBytes, dialogs, boxes,
                           saved);
}

} // namespace vantor
