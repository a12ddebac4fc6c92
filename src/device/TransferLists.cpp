/*
 * Builds the address list for one transfer by appending memory cells, region by region, to the
 * shared TransferState; the list holds addresses, not values. Work goes in two phases, because the
 * lengths stored in block and script headers decide how many data bytes follow. The area builders
 * list profile bytes and headers first, and once those lengths are in the image the
 * referenced-data builders list the instructions behind them. Every address passes through
 * AppendRange, which checks image bounds and capacity. Loading also sets the loaded flags of the
 * edit image, and saving consults the macro flags to skip macros it doesn't hold.
 */
#include "device/TransferLists.h"

#include "device/IcKX41Vx.h"
#include "model/ValueRules.h"
#include "platform/Pauser.h"

#include <algorithm>

namespace vantor {

namespace {

// A length byte, or any byte the builders interpret: only the low 8 bits of a cell count.
int ByteAt(const CIcKX41Vx& image, int address)
{
    return image.ValueAt(address) & 0xFF;
}

// Compares identity, not contents: the loaded flags in the state describe the edit image alone, so
// a copy with equal cells neither sets nor obeys them.
bool IsEdit(const TransferState& state, const CIcKX41Vx& image)
{
    return state.editImage == &image;
}

// Appends first .. first + count - 1, all or nothing: an address outside the image or a list
// that would pass its capacity fails instead of overrunning.
int AppendRange(TransferState& state, const CIcKX41Vx& image, int first, int count)
{
    // An empty range counts as success, so callers can pass the zero length of an empty macro or
    // script without a test of their own.
    if (count <= 0)
        return 1;
    // Comparing with the room left admits an exact fit: with 8190 entries listed a count of 3
    // fills the list to 8193, and a count of 4 is refused before anything is written.
    if (first < 0 || first + count > image.imageSize || state.listCount < 0 ||
        count > kTransferListCapacity - state.listCount)
        return 0;
    for (int i = 0; i < count; ++i)
        state.transferList[static_cast<size_t>(state.listCount++)] = first + i;
    return 1;
}

int Append(TransferState& state, const CIcKX41Vx& image, int address)
{
    return AppendRange(state, image, address, 1);
}

template <size_t N>
int AppendEach(TransferState& state, const CIcKX41Vx& image, const std::array<int, N>& addresses)
{
    // Unlike a range, this is not all or nothing: addresses before the failing one stay in the
    // list, which the caller drops after a 0.
    for (int address : addresses)
        if (!Append(state, image, address))
            return 0;
    return 1;
}

// The mode byte and the three header bytes of a KX41/KX52 script.
int AppendScriptTableEntry(TransferState& state, const CIcKX41Vx& image, int script)
{
    return Append(state, image, ScriptModeAddress(script)) &&
           AppendRange(state, image, ScriptHeaderAddress(image.Family(), script),
                       kScriptHeaderBytes);
}

int ScriptLengthAt(const CIcKX41Vx& image, int header)
{
    return ScriptLength(ByteAt(image, header), ByteAt(image, header + 1));
}

// The function codes of profile p: the first ten bytes of its block.
template <typename Visit> void ForEachFunctionCode(const CIcKX41Vx& image, int profile, Visit visit)
{
    // Codes arrive in button order with repeats, so visitors that need each script once must
    // filter for themselves. The visitor's result is ignored and the loop can't be cut short.
    const int family = image.Family();
    for (int button = 0; button < kButtonsPerProfile; ++button)
        visit(ByteAt(image, FunctionCodeAddress(family, profile, button)));
}

// Appends the data of every script the profile's buttons run, each script once.
int AppendScriptRanges(TransferState& state, const CIcKX41Vx& image, int profile,
                       ScriptFlags& taken)
{
    const int family = image.Family();
    // The visit can't be stopped, so `ok` remembers the first failure and blocks further appends.
    // Scripts may still be marked in `taken` after that, so the flags match the list only when
    // this returns 1.
    int ok = 1;
    ForEachFunctionCode(image, profile, [&](int code) {
        const int row = family == kKX63 ? KX63CodeToRow(code) : code;
        int start = 0;
        const int count = ScriptRange(image, row, taken, start);
        if (ok && !AppendRange(state, image, start, count))
            ok = 0;
    });
    return ok;
}

bool ValidProfile(int profile)
{
    // Profiles count from 1 and slots from 0, hence the `profile - 1` wherever the loaded flags
    // are indexed.
    return profile >= 1 && profile <= kMaxProfiles;
}

bool ValidSlot(int slot)
{
    return slot >= 0 && slot < kMacroSlots;
}

} // namespace

int BuildConnectList(TransferState& state, CIcKX41Vx& edit)
{
    const int family = edit.Family();
    if (family == kKX63) {
        state.currentProfile = 1;
        // The second range includes both of its ends, hence the + 1.
        if (!AppendRange(state, edit, DpiControl, 6) ||
            !AppendRange(state, edit, UsbIdentity, LayoutFlags - UsbIdentity + 1))
            return 0;
        state.scriptLoaded.fill(0);
        return AppendKX63Area(state, edit, true);
    }
    if (family != kKX41 && family != kKX52)
        return 0;
    // Clears bit 1, sets bit 5 and keeps the other bits: 0x03 becomes 0x21. This happens only
    // after a successful read, since the kept bits must be the mouse's own.
    if (family == kKX52 && edit.ReadCell(KX52SettingByte))
        edit.SetCell(KX52SettingByte, (ByteAt(edit, KX52SettingByte) & 0xDD) | 0x20);
    const int controlRead = edit.ReadCell(ProfileControl);
    // A failed read leaves the cell as it was; after a reset that is 0, profile 1.
    state.currentProfile = CurrentProfileOf(ByteAt(edit, ProfileControl));
    if (!Append(state, edit, ProfileList) || !AppendRange(state, edit, DpiControl, 7))
        return 0;
    if (family == kKX52 && !AppendRange(state, edit, DpiLevelAuxFirst, kDpiLevels))
        return 0;
    if (!Append(state, edit, ReservedByte) || !AppendEach(state, edit, ReservedBlock))
        return 0;
    state.scriptLoaded.fill(0);
    // The failure is acted on only here, after the profile-independent cells: without a fresh
    // control byte the current profile is unknown, and the area of the wrong one might be listed.
    if (!controlRead)
        return 0;
    return AppendProfileArea(state, edit, state.currentProfile, true);
}

int AppendProfileArea(TransferState& state, const CIcKX41Vx& image, int profile, bool withScripts)
{
    const int family = image.Family();
    if (family == kKX63)
        return AppendKX63Area(state, image, withScripts);
    if (!ValidProfile(profile) || ProfileBase(family, profile) < 0)
        return 0;
    if (!AppendRange(state, image, ProfileBase(family, profile), kProfileBlockSize))
        return 0;
    // Only headers are listed here, because the instruction count is known only once the length
    // byte is in the image; AppendReferencedData adds the rest.
    for (int slot = 0; slot < kMacroSlots; ++slot)
        if (!AppendRange(state, image, MacroBlockAddress(family, profile, slot), kBlockHeaderBytes))
            return 0;
    if (withScripts)
        for (int script = 0; script < ScriptCount(family); ++script)
            if (!AppendScriptTableEntry(state, image, script))
                return 0;
    return 1;
}

int AppendKX63Area(TransferState& state, const CIcKX41Vx& image, bool withSlotHeaders)
{
    if (!AppendRange(state, image, ProfileBase(kKX63, 1), kProfileBlockSize))
        return 0;
    if (withSlotHeaders)
        for (int slot = 0; slot < kMacroSlots; ++slot)
            if (!AppendRange(state, image, ActionBlockAddress(slot), kBlockHeaderBytes))
                return 0;
    return 1;
}

// The length is bounded by the block: a longer stored length would reach into the next block.
int AppendMacroBlock(TransferState& state, CIcKX41Vx& image, int profile, int slot, bool readNow)
{
    if (!ValidProfile(profile) || !ValidSlot(slot))
        return 0;
    const int block = MacroBlockAddress(image.Family(), profile, slot);
    if (block < 0)
        return 0;
    // The length must be current before it is used below. The byte is still listed again as part
    // of the header.
    if (readNow && !image.ReadCell(block))
        return 0;
    // Too long a length is cut to the limit here, while the profile builders treat it as 0. A
    // length of 5 lists 8 addresses: three header bytes and five instructions.
    const int length = std::min(ByteAt(image, block), kMacroLengthTrusted);
    return AppendRange(state, image, block, kBlockHeaderBytes + length);
}

// The length is bounded by the script's area: a longer stored length would reach into the next.
int AppendScript(TransferState& state, CIcKX41Vx& image, int script, bool readNow)
{
    const int family = image.Family();
    if (family == kKX63)
        return AppendKX63Script(state, image, script, readNow);
    if (!IsScript(family, script))
        return 0;
    if (!Append(state, image, ScriptModeAddress(script)))
        return 0;
    const int header = ScriptHeaderAddress(family, script);
    // Both length bytes must be in the image before the data can be sized. When read here they are
    // not listed again; otherwise the image's present values are used and the two addresses join
    // the list. The pause separates the two reads and is skipped without a pauser.
    if (readNow) {
        if (!image.ReadCell(header))
            return 0;
        if (state.pauser)
            state.pauser->Pause(kScriptReadPauseMs);
        if (!image.ReadCell(header + 1))
            return 0;
    } else if (!AppendRange(state, image, header, 2)) {
        return 0;
    }
    if (!Append(state, image, header + 2))
        return 0;
    const int length = std::min(ScriptLengthAt(image, header), ScriptLengthLimit(family, script));
    return AppendRange(state, image, ScriptDataAddress(family, script), length);
}

int AppendKX63Script(TransferState& state, CIcKX41Vx& image, int script, bool readNow)
{
    if (!IsScript(kKX63, script))
        return 0;
    const int block = ActionBlockAddress(script);
    if (readNow) {
        if (!image.ReadCell(block))
            return 0;
    } else if (!Append(state, image, block)) {
        return 0;
    }
    const int length = ByteAt(image, block);
    // An excessive length fails the whole call instead of being cut as in AppendScript.
    if (length > kKX63ScriptLimit)
        return 0;
    // The length byte is already dealt with, so this takes the other two header bytes and the
    // instructions: a length of 20 lists block + 1 to block + 22.
    return AppendRange(state, image, block + 1, 2 + length);
}

int ScriptRange(const CIcKX41Vx& image, int code, ScriptFlags& taken, int& start)
{
    const int family = image.Family();
    const int script = ScriptOfRow(family, code);
    start = 0;
    if (script < 0)
        return 0;
    start = ScriptDataAddress(family, script);
    const int length = family == kKX63 ? ByteAt(image, ActionBlockAddress(script))
                                       : ScriptLengthAt(image, ScriptHeaderAddress(family, script));
    // `start` is already set here, so a count of 0 doesn't imply a start of 0. An overlong script
    // stays unmarked and is therefore never flagged as loaded, whereas an empty one within the
    // limit is marked.
    if (taken[static_cast<size_t>(script)] || length > ScriptLengthLimit(family, script))
        return 0;
    taken[static_cast<size_t>(script)] = 1;
    return length;
}

std::vector<int> ReferencedDataReads(const CIcKX41Vx& image, int profile, bool firstLoad)
{
    std::vector<int> reads;
    const int family = image.Family();
    // Only names addresses and reads nothing. An empty result can mean a first load, an unusable
    // profile or buttons that run no script, so AppendReferencedData checks the profile itself.
    if (firstLoad)
        return reads;
    if (family == kKX63) {
        for (int slot = 0; slot < kMacroSlots; ++slot)
            for (int i = 0; i < kBlockHeaderBytes; ++i)
                reads.push_back(ActionBlockAddress(slot) + i);
        return reads;
    }
    if (!ValidProfile(profile) || ProfileBase(family, profile) < 0)
        return reads;
    // The profile area was moved without the script table: the entries its buttons need.
    ForEachFunctionCode(image, profile, [&](int code) {
        const int script = ScriptOfRow(family, code);
        if (script < 0)
            return;
        // Four addresses per button: two buttons running the same script give eight.
        reads.push_back(ScriptModeAddress(script));
        const int header = ScriptHeaderAddress(family, script);
        for (int i = 0; i < kScriptHeaderBytes; ++i)
            reads.push_back(header + i);
    });
    return reads;
}

// KX63 phase 2: the instruction bytes of all six action blocks, whose headers a later load reads
// first. The blocks are the family's scripts, so the scripts the buttons run are among them.
static int AppendKX63LoadData(TransferState& state, CIcKX41Vx& image, int countBefore)
{
    for (int slot = 0; slot < kMacroSlots; ++slot) {
        const int block = ActionBlockAddress(slot);
        int length = ByteAt(image, block);
        // An untrusted length is zeroed in the image too, so that the image and the list agree
        // that the block has no instructions.
        if (length > kMacroLengthTrusted) {
            length = 0;
            image.SetCell(block, 0);
        }
        if (!AppendRange(state, image, block + kBlockHeaderBytes, length))
            return 0;
        // Set when the data is listed, not when it arrives, and for empty blocks as well.
        if (IsEdit(state, image))
            state.scriptLoaded[static_cast<size_t>(slot)] = 1;
    }
    return state.listCount > countBefore ? 1 : 0;
}

int AppendReferencedData(TransferState& state, CIcKX41Vx& image, int profile, bool firstLoad,
                         bool readsDone)
{
    const int family = image.Family();
    const int countBefore = state.listCount;
    // KX63 skips this check because its builders don't use the profile number.
    if (family != kKX63 && (!ValidProfile(profile) || ProfileBase(family, profile) < 0))
        return 0;
    // A failed read leaves the cell as it was.
    if (!readsDone)
        for (int address : ReferencedDataReads(image, profile, firstLoad))
            image.ReadCell(address);
    if (family == kKX63)
        return AppendKX63LoadData(state, image, countBefore);
    // Relies on the macro headers already being in the image from the profile area; the reads
    // above cover only scripts for these families.
    for (int slot = 0; slot < kMacroSlots; ++slot) {
        const int block = MacroBlockAddress(family, profile, slot);
        int length = ByteAt(image, block);
        if (length > kMacroLengthTrusted) {
            length = 0;
            image.SetCell(block, 0);
        }
        if (!AppendRange(state, image, block + kBlockHeaderBytes, length))
            return 0;
        if (IsEdit(state, image))
            state.macroLoaded[static_cast<size_t>(profile - 1)][static_cast<size_t>(slot)] = 1;
    }
    ScriptFlags taken{};
    if (!AppendScriptRanges(state, image, profile, taken))
        return 0;
    // Waits until all ranges were appended, because `taken` may include scripts whose data didn't
    // fit.
    if (IsEdit(state, image))
        for (size_t s = 0; s < taken.size(); ++s)
            if (taken[s])
                state.scriptLoaded[s] = 1;
    return state.listCount > countBefore ? 1 : 0;
}

int AppendReferencedDataForSave(TransferState& state, CIcKX41Vx& image, int profile,
                                bool headersListed)
{
    const int family = image.Family();
    if (family == kKX63)
        return AppendKX63ReferencedData(state, image, headersListed);
    if (!ValidProfile(profile) || ProfileBase(family, profile) < 0)
        return 0;
    for (int slot = 0; slot < kMacroSlots; ++slot) {
        // The edit image has no instructions for a macro that was never loaded, so saving it would
        // send meaningless bytes. The flags say nothing about other images, whose slots are all
        // listed.
        if (IsEdit(state, image) &&
            !state.macroLoaded[static_cast<size_t>(profile - 1)][static_cast<size_t>(slot)])
            continue;
        const int block = MacroBlockAddress(family, profile, slot);
        int length = ByteAt(image, block);
        if (length > kMacroLengthTrusted)
            length = 0;
        image.SetCell(block, length);
        if (!AppendRange(state, image, block + kBlockHeaderBytes, length))
            return 0;
    }
    // Entries are not filtered for repeats: a script on two buttons has its four table bytes
    // listed twice, but its data once through `taken`.
    if (!headersListed) {
        int ok = 1;
        ForEachFunctionCode(image, profile, [&](int code) {
            const int script = ScriptOfRow(family, code);
            if (ok && script >= 0 && !AppendScriptTableEntry(state, image, script))
                ok = 0;
        });
        if (!ok)
            return 0;
    }
    ScriptFlags taken{};
    // Having nothing to add is a success here, unlike in the load, where 0 also means that no
    // second phase is needed.
    return AppendScriptRanges(state, image, profile, taken);
}

int AppendKX63ReferencedData(TransferState& state, const CIcKX41Vx& image, bool withSlotHeaders)
{
    if (withSlotHeaders)
        for (int slot = 0; slot < kMacroSlots; ++slot)
            if (!AppendRange(state, image, ActionBlockAddress(slot), kBlockHeaderBytes))
                return 0;
    // Only blocks that a button runs contribute instructions, while a load lists those of all six.
    ScriptFlags taken{};
    return AppendScriptRanges(state, image, 1, taken);
}

int BuildDirtyList(TransferState& state, const CIcKX41Vx& edit)
{
    // The smaller of the two sizes keeps the scan inside the cell array and the image. With no
    // dirty cell the list stays as it was and the result is still 1.
    const int size = std::min(edit.imageSize, static_cast<int>(edit.cells.size()));
    for (int address = 0; address < size; ++address)
        if (edit.cells[static_cast<size_t>(address)].dirty && !Append(state, edit, address))
            return 0;
    return 1;
}

} // namespace vantor
