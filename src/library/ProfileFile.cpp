/*
 * Moves a whole profile, with its macros and the scripts its buttons call, between a device image
 * and a library file. The file is a header, a fixed part with the profile and macro blocks, and
 * then one block per script named in the header's mask. Script blocks carry no number, so building
 * and applying must both walk the mask from script 0 upwards. A LibraryFileBuffer links the steps:
 * build then write, or read, parse and apply. Applying stores as it reads, so a script block that
 * fails ends it with 0 after earlier parts have already reached the image.
 */
#include "library/ProfileFile.h"

#include "device/IcKX41Vx.h"
#include "device/TransferLists.h"
#include "library/FileImage.h"
#include "library/LibraryDisk.h"
#include "model/AddressMap.h"

#include <QFile>
#include <QFileInfo>

namespace vantor {

namespace {

// KX63 files have this part too, with filler in place of macros, so the script blocks start at the
// same offset for every model.
constexpr int kFixedBody = kProfileBlockSize + kMacroSlots * kMacroBlockSize; // 818
// Mode, length low, length high and delay, in that order, ahead of each script's code.
constexpr int kScriptBlockHeader = 4;
constexpr uint8_t kKX63Filler = 0xFF;

// Header offsets of a profile file.
constexpr int kLengthLow = 3;
constexpr int kLengthHigh = 4;
constexpr int kProfileFlagByte = 5;
constexpr int kScriptMaskByte = 6;

// The bit of ProfileControl that holds the profile flag of profile index p.
constexpr int ProfileFlagBit(int p)
{
    // Profile indexes 0 to 2 use bits 5 to 7.
    return 5 + p;
}

// A script's length as a profile file gives it: header byte 1 counts in full.
int ProfileScriptLength(int low, int high)
{
    // Low 44 with high 1 gives 300. High 9 gives 2348, since no bits are masked off as they are
    // for a script file, and a header of two 0xFF bytes gives 65535.
    return (high & 0xFF) * 256 + (low & 0xFF);
}

// ProfileControl as the mouse holds it now. When the mouse does not answer, the cell's value is
// the best knowledge the PC has.
// The profile control byte: the mouse's value, unless the image holds an edit of it that is not
// saved yet, which a read would throw away.
int CurrentProfileControl(CIcKX41Vx& image)
{
    const ImageCell* cell = image.Cell(ProfileControl);
    if (!cell || !cell->dirty)
        image.ReadCell(ProfileControl);
    return image.ValueAt(ProfileControl) & 0xFF;
}

// The scripts the buttons of the profile block at `base` call, one bit per script. Only scripts
// the family has are named, so every bit of the mask has its block in the file.
int ScriptMask(const CIcKX41Vx& image, int base)
{
    // Buttons that call the same script set the same bit, so its block goes into the file once.
    // Calls to scripts 0 and 2 give a mask of 5.
    int mask = 0;
    for (int button = 0; button < kButtonsPerProfile; ++button) {
        const int script = ScriptOfCode(image.Family(), image.ValueAt(base + button) & 0xFF);
        if (script >= 0)
            mask |= 1 << script;
    }
    return mask;
}

// Fills in the body length, which is known only after the last script has been written; until then
// the header holds zeros. A fixed part of 818 bytes and one script of 300 with its 4-byte header
// make 1122, stored as 98 and 4.
int FinishHeader(CFileImageWriter& writer)
{
    const int body = writer.Length() - kProfileHeaderBytes;
    writer.Patch(kLengthLow, body & 0xFF);
    writer.Patch(kLengthHigh, body >> 8);
    return writer.Length();
}

int BuildKX63(CIcKX41Vx& image, LibraryFileBuffer& buffer)
{
    const int family = image.Family();
    // The KX63 path works on profile 1 whatever index the caller gave, and its flag byte in the
    // file is 0.
    const int base = ProfileBase(family, 1);
    CFileImageWriter writer(buffer);
    const int mask = ScriptMask(image, base);
    for (int value :
         {kFileMark, static_cast<int>(ModelLetter(family)), kFileKindProfile, 0, 0, 0, mask})
        writer.Put(value);
    writer.PutCells(image, base, kProfileBlockSize);
    for (int i = 0; i < kMacroSlots * kMacroBlockSize; ++i)
        writer.Put(kKX63Filler);
    for (int k = 0; k < ScriptCount(family); ++k) {
        if (!(mask & (1 << k)))
            continue;
        const int slot = ActionBlockAddress(k);
        const int length = image.ValueAt(slot) & 0xFF;
        // A script that is too long makes the whole build fail, and the partly written buffer is
        // emptied so that it cannot pass for a file.
        if (length > kKX63ScriptLimit) {
            buffer.length = 0;
            return 0;
        }
        // The slot holds length, mode and delay, while the file wants mode first and two length
        // bytes. The cells are therefore written one at a time, with 0 as the high length byte.
        writer.Put(image.ValueAt(slot + 1));
        writer.Put(length);
        writer.Put(0);
        writer.Put(image.ValueAt(slot + 2));
        writer.PutCells(image, slot + kBlockHeaderBytes, length);
    }
    return FinishHeader(writer);
}

int ApplyKX63(const LibraryFileBuffer& buffer, CIcKX41Vx& image, int bodyEnd, TransferState* marks)
{
    const int family = image.Family();
    const int mask = buffer.At(kScriptMaskByte);
    CFileImageReader body(buffer, kProfileHeaderBytes, bodyEnd);
    // One test covers the profile block and the filler, which is why the results of the next two
    // steps are not looked at.
    if (!body.Has(kFixedBody))
        return 0;
    body.StoreCells(image, ProfileBase(family, 1), kProfileBlockSize);
    // The filler is stepped over, not stored, to bring the reader to the first script block.
    body.Skip(kMacroSlots * kMacroBlockSize);
    for (int k = 0; k < ScriptCount(family); ++k) {
        if (!(mask & (1 << k)))
            continue;
        if (!body.Has(kScriptBlockHeader))
            return 0;
        const int slot = ActionBlockAddress(k);
        const int mode = body.Take();
        const int length = body.Take();
        body.Take(); // always 0
        const int delay = body.Take();
        image.SetCell(slot + 1, mode);
        image.SetCell(slot, length);
        image.SetCell(slot + 2, delay);
        // The length test comes first, so code longer than the slot allows is not handed to
        // StoreCells, which fails when the body ends too early.
        if (length > kKX63ScriptLimit || !body.StoreCells(image, slot + kBlockHeaderBytes, length))
            return 0;
        // Set only after the script's code has been stored in full.
        if (marks)
            marks->scriptLoaded[static_cast<size_t>(k)] = 1;
    }
    return 1;
}

} // namespace

// The image is not const because finding the profile flag may read the control cell from the
// mouse.
int BuildProfileFile(CIcKX41Vx& image, int p, LibraryFileBuffer& buffer)
{
    const int family = image.Family();
    if (family == kKX63)
        return BuildKX63(image, buffer);
    const int base = ProfileBase(family, p + 1);
    const int macros = MacroBlockAddress(family, p + 1, 0);
    if (base < 0 || macros < 0) {
        buffer.length = 0;
        return 0;
    }
    CFileImageWriter writer(buffer);
    // For index 1 and a control byte of 0x40, shifting by 6 leaves 1.
    const int flag = (CurrentProfileControl(image) >> ProfileFlagBit(p)) & 1;
    const int mask = ScriptMask(image, base);
    for (int value :
         {kFileMark, static_cast<int>(ModelLetter(family)), kFileKindProfile, 0, 0, flag, mask})
        writer.Put(value);
    writer.PutCells(image, base, kProfileBlockSize);
    // The macro slots of a profile lie one after another, so they are copied as a single run from
    // slot 0.
    writer.PutCells(image, macros, kMacroSlots * kMacroBlockSize);
    for (int k = 0; k < ScriptCount(family); ++k) {
        if (!(mask & (1 << k)))
            continue;
        const int header = ScriptHeaderAddress(family, k);
        const int length = ProfileScriptLength(image.ValueAt(header), image.ValueAt(header + 1));
        // Unlike BuildScriptFile, which cuts an overlong script, this gives up on the file.
        if (length > ScriptLengthLimit(family, k)) {
            buffer.length = 0;
            return 0;
        }
        // The mode comes from its own cell and goes in ahead of the header cells, which gives the
        // block order that applying expects.
        writer.PutCells(image, ScriptModeAddress(k), 1);
        writer.PutCells(image, header, kScriptHeaderBytes);
        writer.PutCells(image, ScriptDataAddress(family, k), length);
    }
    return FinishHeader(writer);
}

int ApplyProfileFile(const LibraryFileBuffer& buffer, CIcKX41Vx& image, int p, TransferState& state)
{
    // The loaded marks describe the edit image only.
    TransferState* marks = state.editImage == &image ? &state : nullptr;
    if (buffer.length < kProfileHeaderBytes)
        return 0;
    // The end comes from the header, not from the buffer's length. Length bytes of 50 and 3 mean a
    // body of 818, a profile without scripts.
    const int bodyEnd = kProfileHeaderBytes + buffer.At(kLengthLow) + 256 * buffer.At(kLengthHigh);
    const int family = image.Family();
    if (family == kKX63)
        return ApplyKX63(buffer, image, bodyEnd, marks);
    const int base = ProfileBase(family, p + 1);
    const int macros = MacroBlockAddress(family, p + 1, 0);
    CFileImageReader body(buffer, kProfileHeaderBytes, bodyEnd);
    if (base < 0 || macros < 0 || !body.Has(kFixedBody))
        return 0;

    // Only this profile's bit may change, because the same byte holds the flags of the others.
    // With index 1, 0xA0 becomes 0xE0 when the file's flag is set, and 0xE0 becomes 0xA0 when it
    // is not.
    int control = CurrentProfileControl(image);
    if (buffer.At(kProfileFlagByte) != 0)
        control |= 1 << ProfileFlagBit(p);
    else
        control &= ~(1 << ProfileFlagBit(p));
    image.SetCell(ProfileControl, control);
    body.StoreCells(image, base, kProfileBlockSize);
    body.StoreCells(image, macros, kMacroSlots * kMacroBlockSize);
    if (marks)
        marks->macroLoaded[static_cast<size_t>(p)].fill(1);

    const int mask = buffer.At(kScriptMaskByte);
    // Mask bits above the family's script count are ignored.
    for (int k = 0; k < ScriptCount(family); ++k) {
        if (!(mask & (1 << k)))
            continue;
        if (!body.Has(kScriptBlockHeader))
            return 0;
        const int header = ScriptHeaderAddress(family, k);
        const int mode = body.Take();
        const int low = body.Take();
        const int high = body.Take();
        const int delay = body.Take();
        image.SetCell(ScriptModeAddress(k), mode);
        image.SetCell(header, low);
        image.SetCell(header + 1, high);
        image.SetCell(header + 2, delay);
        const int length = ProfileScriptLength(low, high);
        if (length > ScriptLengthLimit(family, k) ||
            !body.StoreCells(image, ScriptDataAddress(family, k), length))
            return 0;
        if (marks)
            marks->scriptLoaded[static_cast<size_t>(k)] = 1;
    }
    return 1;
}

int ReadProfileFile(const LibraryFolders& folders, const ProfileTreeSelection& selection,
                    int family, LibraryFileBuffer& buffer, CMessageBoxes& boxes)
{
    buffer.length = 0;
    const QString path = SelectedProfilePath(folders, selection, boxes);
    if (path.isEmpty())
        return 0;
    QByteArray bytes;
    if (!ReadFileBytes(path, kProfileHeaderBytes + kFileBodyMax, bytes)) {
        ShowError(boxes, MsgCantFindPath, true, path.toStdU16String());
        return 0;
    }
    return ParseProfileFile(bytes, family, buffer, boxes);
}

// Checks the header and that the body it announces is present. The script blocks inside the body
// are not examined until ApplyProfileFile walks them.
int ParseProfileFile(const QByteArray& bytes, int family, LibraryFileBuffer& buffer,
                     CMessageBoxes& boxes)
{
    buffer.length = 0;
    const auto at = [&bytes](int i) { return static_cast<uint8_t>(bytes[i]); };
    bool good = bytes.size() >= kProfileHeaderBytes && at(0) == kFileMark &&
                ModelLetterAccepted(at(1), family) && at(2) == kFileKindProfile;
    const int body = good ? at(kLengthLow) + 256 * at(kLengthHigh) : 0;
    // The upper limit matters for the copy below, which relies on it for the size of what goes
    // into the buffer.
    good = good && body <= kFileBodyMax && bytes.size() >= kProfileHeaderBytes + body;
    if (!good) {
        ShowError(boxes, MsgBadFileFormat);
        return 0;
    }
    std::copy_n(bytes.constData(), kProfileHeaderBytes + body,
                reinterpret_cast<char*>(buffer.bytes.data()));
    buffer.length = kProfileHeaderBytes + body;
    return 1;
}

int WriteProfileFile(int length, const LibraryFileBuffer& buffer, const LibraryFolders& folders,
                     CLibraryDialogs& dialogs, CMessageBoxes& boxes, SavedLibraryFile& saved)
{
    // The class is asked for first because its row supplies the filter and suffix of the file
    // dialog. Cancelling either dialog returns 0 with `saved` untouched.
    const int chosen = dialogs.AskGameClass(kFavoriteClass);
    if (chosen < 0 || chosen >= kGameClasses)
        return 0;
    const GameClassRow& row = GameClass[static_cast<size_t>(chosen)];
    const QString path = dialogs.AskSaveFileName(
        {folders.profileLibPath, row.filter.toString(), row.defaultSuffix.toString()});
    if (path.isEmpty())
        return 0;
    if (length < 0 || length > buffer.length)
        length = buffer.length;
    const QString fileName = QFileInfo(path).fileName();
    saved = SavedLibraryFile{};
    saved.path = path;
    // Looked up before the write, which would create the file.
    saved.isNew = !QFileInfo::exists(path);
    if (!WriteLibraryFile(path, buffer.bytes.data(), length, boxes, &saved.writeFailure))
        return 0;
    // The tree files an entry by its extension, as a scan of the library folder would; a file
    // saved elsewhere gets none.
    saved.gameClass = ProfileClassOfName(fileName);
    saved.listed = saved.gameClass >= 0 && IsInFolder(path, folders.profileLibPath);
    saved.entryText = fileName.size() > 4 ? fileName.chopped(4) : fileName;
    return 1;
}

} // namespace vantor
