/*
 * Moves macro and script strings between the device image and the editor's lists. A StringSlot
 * says where a string's length, run mode, delay step and data lie, and the free functions measure,
 * encode and compare strings through it. CStringPages keeps one list per string with two flags:
 * parsed means the list stands for the string, and owned means it counts as edited whatever the
 * image holds. Opening parses the image bytes into a list once, later opens reuse those rows, and
 * storing encodes an edited list back. Macro and script entry points check their slot and then
 * share code through one flat index, macros first.
 */
#include "macro/StringPages.h"

#include "device/IcKX41Vx.h"
#include "macro/Instruction.h"
#include "messages/MessageCatalogue.h"
#include "model/AddressMap.h"
#include "model/ValueRules.h"

#include <algorithm>
#include <vector>

namespace vantor {

namespace {

// Keeps the low eight bits, so the result is 0 to 255 and compares directly with encoded bytes and
// with kErasedByte. It does not tell whether the byte was ever read; IsLoaded answers that.
int ByteAt(const CIcKX41Vx& image, int address)
{
    return image.ValueAt(address) & 0xFF;
}

int IsLoaded(const CIcKX41Vx& image, int address)
{
    const ImageCell* cell = image.Cell(address);
    return cell && cell->loaded;
}

// Profiles count from 1 and slots from 0, so profile 2, slot 3 gives kMacroSlots + 3. A pair out
// of range gives -1, which callers test before they index an array.
int MacroIndex(int profile, int slot)
{
    if (profile < 1 || profile > kMaxProfiles || slot < 0 || slot >= kMacroSlots)
        return -1;
    return (profile - 1) * kMacroSlots + slot;
}

// Said when a string read from the mouse has more rows than its list can hold.
constexpr std::u16string_view kMacroShortenedNotice =
    u"This macro holds more than the list can show; only its first rows are shown. The mouse "
    u"keeps the whole macro unless you edit it.";
constexpr std::u16string_view kScriptShortenedNotice =
    u"This script holds more than the list can show; only its first rows are shown. The mouse "
    u"keeps the whole script unless you edit it.";

// The erased value of a header byte.
constexpr int kErasedByte = 0xFF;

} // namespace

const std::array<DelayStep, kDelaySteps>& DelayStepsOf(int family)
{
    return family == kKX63 ? kDelayStepsKX63 : kDelayStepsKX41;
}

// A code the family's table does not hold gives position 0, the same as the first step;
// NormaliseDelayStep relies on this to replace such a code.
int DelayPositionOf(int family, int code)
{
    const auto& steps = DelayStepsOf(family);
    for (int i = 0; i < kDelaySteps; ++i)
        if (steps[static_cast<size_t>(i)].code == code)
            return i;
    return 0;
}

int DelayCodeAt(int family, int position)
{
    const int at = position >= 0 && position < kDelaySteps ? position : 0;
    return DelayStepsOf(family)[static_cast<size_t>(at)].code;
}

// The first three bytes of a macro block are length, run mode and delay step. No high length
// address is set, because a macro's length is a single byte. A family without macros, or a pair
// out of range, gets the default slot.
StringSlot MacroSlot(int family, int profile, int slot)
{
    StringSlot result;
    if ((family != kKX41 && family != kKX52) || MacroIndex(profile, slot) < 0)
        return result;
    const int block = MacroBlockAddress(family, profile, slot);
    result.valid = 1;
    result.isMacro = 1;
    result.family = family;
    result.lengthAddress = block;
    result.runModeAddress = block + 1;
    result.delayStepAddress = block + 2;
    result.dataAddress = block + kBlockHeaderBytes;
    result.capacity = kMacroCapacity;
    return result;
}

StringSlot ScriptSlot(int family, int script)
{
    StringSlot result;
    if (!IsScript(family, script))
        return result;
    const int header = ScriptHeaderAddress(family, script);
    result.valid = 1;
    result.family = family;
    result.lengthAddress = header;
    if (family == kKX63) {
        // The action block: length, run mode and delay step in front of the instructions.
        result.runModeAddress = header + 1;
        result.delayStepAddress = header + 2;
    } else {
        // In these families the length takes two header bytes, and the run mode lies at an address
        // of its own outside the header.
        result.lengthHighAddress = header + 1;
        result.runModeAddress = ScriptModeAddress(script);
        result.delayStepAddress = header + 2;
    }
    result.dataAddress = ScriptDataAddress(family, script);
    result.capacity = ScriptLengthLimit(family, script);
    return result;
}

// An invalid slot has length 0, so loops over its data do not run. A negative high address marks a
// string whose length is one byte.
int StoredLength(const CIcKX41Vx& image, const StringSlot& slot)
{
    if (!slot.valid)
        return 0;
    if (slot.lengthHighAddress < 0)
        return ByteAt(image, slot.lengthAddress);
    return ScriptLength(ByteAt(image, slot.lengthAddress), ByteAt(image, slot.lengthHighAddress));
}

int StoredRunMode(const CIcKX41Vx& image, const StringSlot& slot)
{
    return slot.valid ? RunModeOf(slot.family, ByteAt(image, slot.runModeAddress)) : 0;
}

// Turns the stored byte into a position and back into a code. A listed code comes back unchanged,
// so a difference means that the byte is not in the family's table and the first step takes its
// place. Returns the position for the step selector.
int NormaliseDelayStep(CIcKX41Vx& image, const StringSlot& slot, CLVCmdList& list, int writeBack)
{
    if (!slot.valid)
        return 0;
    const int stored = ByteAt(image, slot.delayStepAddress);
    const int position = DelayPositionOf(slot.family, stored);
    const int code = DelayCodeAt(slot.family, position);
    // A header that was never read stays as the mouse holds it: its byte is unknown here, and
    // writing a guess would change the mouse where the user changed nothing.
    if (writeBack && code != stored && IsLoaded(image, slot.delayStepAddress))
        image.SetCell(slot.delayStepAddress, code);
    // Set even when nothing is written, so the list counts its waits with the same step as the
    // returned position.
    list.SetTickLength(DelayTickMs(slot.family, code));
    return position;
}

// Returns 0 for an invalid slot or a string over the capacity, in both cases before any cell is
// touched, so a refused string is never half written.
int StoreString(CIcKX41Vx& image, const StringSlot& slot, const CLVCmdList& list)
{
    if (!slot.valid)
        return 0;
    std::vector<uint8_t> bytes;
    const int length = EncodeString(list, bytes);
    // Never write past the string's own area into its neighbour.
    if (length > slot.capacity)
        return 0;
    // Every byte goes through SetCell: one the mouse already holds stays unchanged, one never
    // read is sent (the length of an emptied string never read included).
    for (int i = 0; i < length; ++i)
        image.SetCell(slot.dataAddress + i, bytes[static_cast<size_t>(i)]);
    if (slot.lengthHighAddress < 0) {
        image.SetCell(slot.lengthAddress, length);
    } else {
        // The length is kept in eleven bits: 600 (0x258) is stored as 0x58 in the low byte and 2
        // in the high byte.
        image.SetCell(slot.lengthAddress, length & 0xFF);
        image.SetCell(slot.lengthHighAddress, (length >> 8) & 7);
    }
    // The mode bits are kept and the rest cleared; a mode byte never read stays as it is, since
    // its mode is not known here.
    const ImageCell* mode = image.Cell(slot.runModeAddress);
    // A mode byte that was set here but never read is dirty and counts as known too. The mask
    // keeps bits 4 to 6, so 0x93 becomes 0x10. Scripts keep their mode byte as it is.
    if (slot.isMacro && mode && (mode->loaded || mode->dirty))
        image.SetCell(slot.runModeAddress, ByteAt(image, slot.runModeAddress) & 0x70);
    return 1;
}

// The lengths are compared first, so the byte loop runs only over strings of equal length. Image
// bytes beyond the stored length play no part.
int StringDiffers(const CIcKX41Vx& image, const StringSlot& slot, const CLVCmdList& list)
{
    if (!slot.valid)
        return 0;
    std::vector<uint8_t> bytes;
    const int length = EncodeString(list, bytes);
    if (length != StoredLength(image, slot))
        return 1;
    for (int i = 0; i < length; ++i)
        if (ByteAt(image, slot.dataAddress + i) != bytes[static_cast<size_t>(i)])
            return 1;
    return 0;
}

// Equal content is not enough to call a store needless: a cell neither read nor set may show the
// right value by chance, and storing would still send it.
int StoreWouldChange(const CIcKX41Vx& image, const StringSlot& slot, const CLVCmdList& list)
{
    if (!slot.valid)
        return 0;
    if (StringDiffers(image, slot, list))
        return 1;
    // A negative address, which a one-byte length has for its high part, is not unknown; neither
    // is a cell that was set here, because its value is decided.
    const auto unknown = [&](int address) {
        const ImageCell* cell = image.Cell(address);
        return address >= 0 && cell && !cell->loaded && !cell->dirty;
    };
    if (unknown(slot.lengthAddress) || unknown(slot.lengthHighAddress))
        return 1;
    // The strings are equal at this point, so the stored length is also the encoded length and the
    // loop covers the data bytes StoreString would write.
    for (int i = 0; i < StoredLength(image, slot); ++i)
        if (unknown(slot.dataAddress + i))
            return 1;
    return 0;
}

// Parses the stored string into a scratch list of the given capacity and encodes the rows again.
// Comparing against this form instead of the raw bytes keeps anything the parser drops or rewrites
// from looking like a user's edit.
std::vector<uint8_t> ShownBytes(const CIcKX41Vx& image, const StringSlot& slot, int capacity)
{
    std::vector<uint8_t> shown;
    if (!slot.valid)
        return shown;
    const int length = StoredLength(image, slot);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(ByteAt(image, slot.dataAddress + i));
    CLVCmdList rows;
    rows.SetCapacity(capacity);
    ParseString(bytes, rows);
    EncodeString(rows, shown);
    return shown;
}

CStringPages::CStringPages(CIcKX41Vx& target, CMessageBoxes& messageBoxes)
    : image(&target), boxes(&messageBoxes)
{
}

// Brings the pages to their starting state, toggles included; ResetStringPages leaves the columns
// and toggles alone.
void CStringPages::SetupStringPages(int withIcons)
{
    for (CLVCmdList& list : macroLists) {
        list.SetupColumns(withIcons);
        list.Clear();
    }
    for (CLVCmdList& list : scriptLists) {
        list.SetupColumns(withIcons);
        list.Clear();
    }
    macroParsed = {};
    scriptParsed = {};
    owned = {};
    macroToggles = {};
    scriptToggles = {};
}

void CStringPages::PrepareStringPages()
{
    const int family = image->Family();
    for (CLVCmdList& list : macroLists)
        list.SetCapacity(kMacroCapacity);
    // ScriptSlot takes its capacity from the same function, so list and slot agree as long as this
    // runs again after the family changes.
    for (int script = 0; script < kScriptLists; ++script)
        scriptLists[static_cast<size_t>(script)].SetCapacity(ScriptLengthLimit(family, script));
}

void CStringPages::ResetStringPages()
{
    for (CLVCmdList& list : macroLists)
        list.Clear();
    for (CLVCmdList& list : scriptLists)
        list.Clear();
    macroParsed = {};
    scriptParsed = {};
    owned = {};
}

CLVCmdList* CStringPages::MacroList(int profile, int slot)
{
    const int index = MacroIndex(profile, slot);
    return index < 0 ? nullptr : &macroLists[static_cast<size_t>(index)];
}

CLVCmdList* CStringPages::ScriptList(int script)
{
    if (script < 0 || script >= kScriptLists)
        return nullptr;
    return &scriptLists[static_cast<size_t>(script)];
}

int CStringPages::MacroParsed(int profile, int slot) const
{
    const int index = MacroIndex(profile, slot);
    return index < 0 ? 0 : macroParsed[static_cast<size_t>(index)];
}

int CStringPages::ScriptParsed(int script) const
{
    if (script < 0 || script >= kScriptLists)
        return 0;
    return scriptParsed[static_cast<size_t>(script)];
}

// The reverse of MacroIndex: index kMacroSlots + 3 gives profile 2, slot 3. Indexes from
// kMacroLists on are scripts, counted from 0.
StringSlot CStringPages::SlotAt(int index) const
{
    if (index >= 0 && index < kMacroLists)
        return MacroSlot(image->Family(), index / kMacroSlots + 1, index % kMacroSlots);
    return ScriptSlot(image->Family(), index - kMacroLists);
}

// A negative index becomes a negative script number, for which ScriptList gives nullptr.
CLVCmdList* CStringPages::ListAt(int index)
{
    if (index >= 0 && index < kMacroLists)
        return &macroLists[static_cast<size_t>(index)];
    return ScriptList(index - kMacroLists);
}

uint8_t* CStringPages::ParsedFlag(int index)
{
    if (index >= 0 && index < kMacroLists)
        return &macroParsed[static_cast<size_t>(index)];
    if (index >= kMacroLists && index < kMacroLists + kScriptLists)
        return &scriptParsed[static_cast<size_t>(index - kMacroLists)];
    return nullptr;
}

int CStringPages::ParsedAt(int index) const
{
    if (index >= 0 && index < kMacroLists)
        return macroParsed[static_cast<size_t>(index)];
    if (index >= kMacroLists && index < kMacroLists + kScriptLists)
        return scriptParsed[static_cast<size_t>(index - kMacroLists)];
    return 0;
}

// The owned flag counts only together with the parsed flag. The refresh and forget methods clear
// just the parsed flag, so a stale owned flag can remain and must not be read alone.
int CStringPages::OwnedAt(int index) const
{
    return ParsedAt(index) ? owned[static_cast<size_t>(index)] : 0;
}

// An owned list is edited without any comparison, which is how an emptied list still counts when
// the image cannot confirm it. Any other parsed list is compared with the image string.
int CStringPages::EditedAt(int index) const
{
    if (!ParsedAt(index))
        return 0;
    if (owned[static_cast<size_t>(index)])
        return 1;
    const CLVCmdList* list = const_cast<CStringPages*>(this)->ListAt(index);
    std::vector<uint8_t> rows;
    EncodeString(*list, rows);
    // The image string passes through the list's own capacity, so a string too long for the list
    // is cut alike on both sides, and a shortened list the user did not touch is not taken for an
    // edit.
    return rows != ShownBytes(*image, SlotAt(index), list->Capacity()) ? 1 : 0;
}

// Puts back a saved state of one list. The bytes are used only for a parsed list, and an owned
// flag without a parsed one is dropped, since it would mean nothing.
void CStringPages::RestoreAt(int index, int parsed, int ownedFlag, const std::vector<uint8_t>& bytes)
{
    CLVCmdList* list = ListAt(index);
    uint8_t* flag = ParsedFlag(index);
    if (!list || !flag)
        return;
    *flag = parsed ? 1 : 0;
    owned[static_cast<size_t>(index)] = parsed && ownedFlag ? 1 : 0;
    if (parsed)
        ParseString(bytes, *list);
    else
        list->Clear();
}

// Takes the rows of an already parsed list from the image again, which discards edits not yet
// stored. The parsed flag stays set and the list is no longer owned.
void CStringPages::ReparseAt(int index)
{
    const StringSlot slot = SlotAt(index);
    CLVCmdList* list = ListAt(index);
    if (!list || !ParsedAt(index) || !slot.valid)
        return;
    // However large the stored length is, at most one byte past the slot's capacity is read.
    const int length = std::min(StoredLength(*image, slot), slot.capacity + 1);
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(ByteAt(*image, slot.dataAddress + i));
    ParseString(bytes, *list);
    owned[static_cast<size_t>(index)] = 0;
}

// Shows the header's run mode and delay step whatever becomes of the string itself. The index must
// name an existing list, because list and flag are dereferenced before the slot is checked;
// OpenMacro and OpenScript see to that.
OpenResult CStringPages::Open(int index, int loaded)
{
    OpenResult result;
    const StringSlot slot = SlotAt(index);
    CLVCmdList& list = *ListAt(index);
    uint8_t& parsed = *ParsedFlag(index);
    if (!slot.valid)
        return result;
    result.runMode = StoredRunMode(*image, slot);
    // The step is written back only for a string the editor holds: one that stays unread or
    // refused is not the user's to change.
    result.delayPosition = NormaliseDelayStep(*image, slot, list, 0);
    // Rows parsed earlier are kept, edits included, and the loaded argument no longer matters.
    if (parsed) {
        NormaliseDelayStep(*image, slot, list);
        result.outcome = OpenParsed;
        return result;
    }
    // From here the parsed flag is 0 until the rows are in place. Each early return below
    // therefore leaves an empty list that StoreParsed will not write over the string in the image.
    list.Clear();
    owned[static_cast<size_t>(index)] = 0;
    const int length = StoredLength(*image, slot);
    if (!loaded) {
        // Only a script with a length other than 0 asks to be loaded; a macro or an empty script
        // is just reported as not loaded.
        result.outcome = !slot.isMacro && length != 0 ? OpenNeedsLoad : OpenNotLoaded;
        return result;
    }
    // A macro is refused above kMacroLengthTrusted, not above its slot's capacity, and only a
    // macro shows the error box. A refused script is reported through the outcome alone.
    if (slot.isMacro ? length > kMacroLengthTrusted : length > slot.capacity) {
        if (slot.isMacro)
            ShowError(*boxes, MsgBufferFull);
        result.outcome = OpenBadLength;
        return result;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(ByteAt(*image, slot.dataAddress + i));
    ParseString(bytes, list);
    // Rows the list has no room for are not shown: the string cannot be shown whole.
    std::vector<uint8_t> shown;
    // Compares the encoded size of the list's rows with the size the string has in a list as large
    // as the image. If the large list gives 130 bytes and this one 120, rows were cut. Both sizes
    // come from parsed rows, so bytes the parser itself drops do not count.
    result.shortened =
        EncodeString(list, shown) < static_cast<int>(ShownBytes(*image, slot, kImageCells).size())
            ? 1
            : 0;
    if (result.shortened)
        boxes->ShowBox(slot.isMacro ? kMacroShortenedNotice : kScriptShortenedNotice,
                       kMessageCaption, BoxIcon::Information, BoxButtons::Ok, false, true);
    // Comes after the refusals, so the step byte of a string that was not accepted is left alone.
    NormaliseDelayStep(*image, slot, list);
    parsed = 1;
    result.outcome = OpenParsed;
    return result;
}

OpenResult CStringPages::OpenMacro(int profile, int slot, int macroLoaded)
{
    const int index = MacroIndex(profile, slot);
    if (index < 0 || !MacroSlot(image->Family(), profile, slot).valid)
        return {};
    return Open(index, macroLoaded);
}

OpenResult CStringPages::OpenScript(int script, int scriptLoaded)
{
    if (!ScriptSlot(image->Family(), script).valid)
        return {};
    return Open(kMacroLists + script, scriptLoaded);
}

// Parses the macro from the image again, and edits not yet stored are lost. The caller vouches
// that the string has been read, since it is opened as loaded.
OpenResult CStringPages::RefreshMacro(int profile, int slot)
{
    const int index = MacroIndex(profile, slot);
    if (index < 0)
        return {};
    macroParsed[static_cast<size_t>(index)] = 0;
    return OpenMacro(profile, slot, 1);
}

OpenResult CStringPages::RefreshScript(int script)
{
    if (script < 0 || script >= kScriptLists)
        return {};
    scriptParsed[static_cast<size_t>(script)] = 0;
    return OpenScript(script, 1);
}

// Only the parsed flags fall. The old rows stay in the lists until the next open clears them, but
// they no longer count as edited and will not be stored. A profile out of range changes nothing.
void CStringPages::ForgetProfileMacros(int profile)
{
    for (int slot = 0; slot < kMacroSlots; ++slot) {
        const int index = MacroIndex(profile, slot);
        if (index >= 0)
            macroParsed[static_cast<size_t>(index)] = 0;
    }
}

// A list that never held the string (it was not read, or was refused) has nothing to store: the
// image keeps what the mouse holds. So has a list the user did not edit, whatever its rows
// encode to. A list too long for its slot is refused either way.
int CStringPages::StoreParsed(int index)
{
    const StringSlot slot = SlotAt(index);
    const CLVCmdList& list = *ListAt(index);
    if (ParsedAt(index) && EditedAt(index)) {
        if (StoreString(*image, slot, list) != 1)
            return 0;
        // The image holds the rows now: what they are measured against from here on.
        owned[static_cast<size_t>(index)] = 0;
        return 1;
    }
    // Nothing needs writing, so 1 here means only that the rows would fit the slot; the image is
    // untouched.
    std::vector<uint8_t> bytes;
    return EncodeString(list, bytes) <= slot.capacity ? 1 : 0;
}

int CStringPages::StoreMacro(int profile, int slot)
{
    const int index = MacroIndex(profile, slot);
    if (index < 0 || !MacroSlot(image->Family(), profile, slot).valid)
        return 0;
    return StoreParsed(index);
}

int CStringPages::StoreScript(int script)
{
    if (!ScriptSlot(image->Family(), script).valid)
        return 0;
    return StoreParsed(kMacroLists + script);
}

// Both tests are needed. Clearing a macro that was read with length 0 makes its list owned and so
// edited, yet storing it would change no byte, and the result is 0.
int CStringPages::Unstored(int index) const
{
    return EditedAt(index) && StoreWouldChange(*image, SlotAt(index),
                                               *const_cast<CStringPages*>(this)->ListAt(index));
}

int CStringPages::MacroUnstored(int profile, int slot) const
{
    const int index = MacroIndex(profile, slot);
    if (index < 0 || !MacroSlot(image->Family(), profile, slot).valid)
        return 0;
    return Unstored(index);
}

int CStringPages::ScriptUnstored(int script) const
{
    if (!ScriptSlot(image->Family(), script).valid)
        return 0;
    return Unstored(kMacroLists + script);
}

// Empties the list and repairs the header where it is erased or unknown. The string's length and
// data stay in the image until the next store.
int CStringPages::Clear(int index)
{
    const StringSlot slot = SlotAt(index);
    CLVCmdList& list = *ListAt(index);
    // A header byte never read from the mouse counts as erased: the editor then shows, and the
    // next save writes, the header it defines.
    const auto unknown = [&](int address) {
        const ImageCell* cell = image->Cell(address);
        return cell && !cell->loaded && !cell->dirty;
    };
    // A run mode that was read or chosen survives the clearing; only an erased or unknown byte
    // gets the family's default.
    if (ByteAt(*image, slot.runModeAddress) == kErasedByte || unknown(slot.runModeAddress))
        image->SetCell(slot.runModeAddress, ClearedRunModeByte(slot.family));
    const int step = ByteAt(*image, slot.delayStepAddress);
    // Besides an unknown byte, 0 and the erased value lead to the first step. Another code missing
    // from the table stays for now and is replaced when the string is next opened.
    if (step == 0 || step == kErasedByte || unknown(slot.delayStepAddress)) {
        image->SetCell(slot.delayStepAddress, DelayCodeAt(slot.family, 0));
        list.SetTickLength(DelayTickMs(slot.family, DelayCodeAt(slot.family, 0)));
    }
    list.Clear();
    // The emptied list is the string now; opening it again must not bring the old one back, and
    // the next store empties the slot on the mouse whatever was read of it.
    *ParsedFlag(index) = 1;
    owned[static_cast<size_t>(index)] = 1;
    return 1;
}

// Unlike StoreMacro, which just returns 0, this tells the user when no such macro exists.
int CStringPages::ClearMacro(int profile, int slot)
{
    const int index = MacroIndex(profile, slot);
    if (index < 0 || !MacroSlot(image->Family(), profile, slot).valid) {
        ShowError(*boxes, MsgBadSelectedMacro);
        return 0;
    }
    return Clear(index);
}

int CStringPages::ClearScript(int script)
{
    if (!ScriptSlot(image->Family(), script).valid) {
        ShowError(*boxes, MsgBadSelectedScript);
        return 0;
    }
    return Clear(kMacroLists + script);
}

// Returns 1 when the step byte was set, and 0 when the position is out of range or the step is
// already in force.
int CStringPages::ChooseDelayStep(const StringSlot& slot, CLVCmdList& list, int position)
{
    if (position < 0 || position >= kDelaySteps)
        return 0;
    const int code = DelayCodeAt(slot.family, position);
    // Choosing the step already shown is no change only if the byte was really read. An unread
    // cell may show the same code by chance, so the choice is written.
    if (code == ByteAt(*image, slot.delayStepAddress) && IsLoaded(*image, slot.delayStepAddress))
        return 0;
    image->SetCell(slot.delayStepAddress, code);
    list.SetTickLength(DelayTickMs(slot.family, code));
    return 1;
}

int CStringPages::ChooseMacroDelayStep(int profile, int slot, int position)
{
    const StringSlot where = MacroSlot(image->Family(), profile, slot);
    if (!where.valid)
        return 0;
    // MacroSlot is valid only where MacroIndex is not negative, so the index needs no second test.
    return ChooseDelayStep(where, macroLists[static_cast<size_t>(MacroIndex(profile, slot))],
                           position);
}

int CStringPages::ChooseScriptDelayStep(int script, int position)
{
    const StringSlot where = ScriptSlot(image->Family(), script);
    if (!where.valid)
        return 0;
    return ChooseDelayStep(where, scriptLists[static_cast<size_t>(script)], position);
}

// Validity is checked here, so both callers pass their slot on untested. The stored byte goes
// along with the new mode into RunModeByte, and the result is what SetCell returns.
int CStringPages::ChooseRunMode(const StringSlot& slot, int mode)
{
    if (!slot.valid)
        return 0;
    const int stored = ByteAt(*image, slot.runModeAddress);
    return image->SetCell(slot.runModeAddress, RunModeByte(slot.family, mode, stored));
}

int CStringPages::ChooseMacroRunMode(int profile, int slot, int mode)
{
    return ChooseRunMode(MacroSlot(image->Family(), profile, slot), mode);
}

int CStringPages::ChooseScriptRunMode(int script, int mode)
{
    return ChooseRunMode(ScriptSlot(image->Family(), script), mode);
}

} // namespace vantor
