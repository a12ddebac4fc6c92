// What a save will write, in words.
#include "engine/SaveSummary.h"

#include "device/IcKX41Vx.h"
#include "macro/CmdList.h"
#include "macro/Instruction.h"
#include "macro/KeyNames.h"
#include "macro/StringPages.h"
#include "model/AddressMap.h"
#include "model/FunctionCatalogue.h"
#include "model/FunctionCodec.h"
#include "model/SensorTable.h"
#include "model/ValueRules.h"

#include <algorithm>
#include <optional>
#include <tuple>

namespace vantor {

namespace {

constexpr char16_t kDot[] = u" \u00B7 ";
// Also a separator that SaveSummary searches for to split a finished line into its old and new
// text, so a name or value placed before it must not contain it.
constexpr char16_t kArrow[] = u" -> ";
constexpr char16_t kUnknown[] = u"not read from the mouse";
// What an erased byte (never written since the memory was cleared) shows.
constexpr char16_t kErased[] = u"empty";
// A code, length, run mode or delay byte is compared with this before it is decoded; otherwise it
// would be shown as an odd code or mode.
constexpr int kErasedByte = 0xFF;

// What a changed byte belongs to, as the pages show it.
enum class Area : int
{
    Button,     // a: profile, b: button
    DpiControl, // the number of levels and the active level
    DpiLevel,   // a: level 0..3 (with its KX52 second code)
    ReportRate,
    // The three macro areas, like the three script areas below, must stay adjacent and in this
    // order: Key and SlotOf test them as a range, and the order decides which line comes first.
    MacroContent, // a: profile, b: slot
    MacroRunMode,
    MacroDelay,
    ScriptContent, // a: script
    ScriptRunMode,
    ScriptDelay,
    SettingByte, // the KX52 setting byte the first load corrects
    Other,       // a: address
};

// The thing a byte belongs to. Several bytes can share one Place, such as a button's code and its
// parameters, and are then described by one line.
struct Place
{
    Area area = Area::Other;
    int a = 0;
    int b = 0;

    // Group order: buttons, sensitivity, report rate, macros, scripts, other bytes.
    auto Key() const
    {
        const bool macro = area >= Area::MacroContent && area <= Area::MacroDelay;
        const bool script = area >= Area::ScriptContent && area <= Area::ScriptDelay;
        const int group = area == Area::Button                                 ? 0
                          : area == Area::DpiControl || area == Area::DpiLevel ? 1
                          : area == Area::ReportRate                           ? 2
                          : macro                                              ? 3
                          : script                                             ? 4
                                                                               : 5;
        // The area comes last so that the content, run mode and delay of one macro stay together
        // before the next slot begins. DpiControl gives (1, 0, 0, 1) and the first level (1, 0, 0,
        // 2), so the control line leads its group.
        return std::make_tuple(group, a, b, static_cast<int>(area));
    }
    bool operator<(const Place& other) const { return Key() < other.Key(); }
    // Compares the same key as the ordering, which lets std::unique after a sort merge the bytes
    // of one place.
    bool operator==(const Place& other) const { return Key() == other.Key(); }
};

// Finds the profile block that holds the address, or nothing. A negative base marks a profile
// without a block and is skipped.
std::optional<Place> ButtonPlace(int family, int address)
{
    for (int p = 1; p <= ProfileCount(family); ++p) {
        const int base = ProfileBase(family, p);
        const int offset = address - base;
        if (base < 0 || offset < 0 || offset >= kProfileBlockSize)
            continue;
        // A block starts with one code byte per button, followed by the parameters button by
        // button. Offset 3 is the code of button 3, and offset kButtonsPerProfile +
        // kParamsPerButton is the first parameter of button 1.
        const int button =
            offset < kButtonsPerProfile ? offset : (offset - kButtonsPerProfile) / kParamsPerButton;
        return Place{Area::Button, p, button};
    }
    return std::nullopt;
}

// Treats the macro blocks of all profiles as one run of equal blocks that starts at profile 1,
// slot 0. Families other than these two get no macro place.
std::optional<Place> MacroPlace(int family, int address)
{
    if (family != kKX41 && family != kKX52)
        return std::nullopt;
    const int base = MacroBlockAddress(family, 1, 0);
    const int index = (address - base) / kMacroBlockSize;
    // The test against base is needed beside the index: division rounds toward zero, so an address
    // just below base would also give index 0.
    if (address < base || index >= kMaxProfiles * kMacroSlots)
        return std::nullopt;
    const int offset = (address - base) % kMacroBlockSize;
    const Area area = offset == 1   ? Area::MacroRunMode
                      : offset == 2 ? Area::MacroDelay
                                    : Area::MacroContent;
    // Slots run fastest. With 6 slots a profile, index 7 is profile 2, slot 1.
    return Place{area, index / kMacroSlots + 1, index % kMacroSlots};
}

// Asks each script's slot in turn, as the parts of a script are looked up by address and not
// computed from a common base. Both length bytes count as content, since changing them changes the
// rows.
std::optional<Place> ScriptPlace(int family, int address)
{
    for (int s = 0; s < ScriptCount(family); ++s) {
        const StringSlot slot = ScriptSlot(family, s);
        const int data = slot.dataAddress;
        if (address == slot.lengthAddress || address == slot.lengthHighAddress ||
            (address >= data && address < data + slot.capacity))
            return Place{Area::ScriptContent, s, 0};
        if (address == slot.runModeAddress)
            return Place{Area::ScriptRunMode, s, 0};
        if (address == slot.delayStepAddress)
            return Place{Area::ScriptDelay, s, 0};
    }
    return std::nullopt;
}

// Gives each address exactly one place; the first match wins, and what nothing claims becomes
// Other with its address. The family tests matter because the same address can mean something
// else, or nothing, on another family.
Place PlaceOf(int family, int address)
{
    if (address == DpiControl)
        return {Area::DpiControl, 0, 0};
    if (address >= DpiLevelFirst && address < DpiLevelFirst + kDpiLevels)
        return {Area::DpiLevel, address - DpiLevelFirst, 0};
    // The second code maps to the same level as the first, so a DPI change that touches both bytes
    // yields one line.
    if (family == kKX52 && address >= DpiLevelAuxFirst && address < DpiLevelAuxFirst + kDpiLevels)
        return {Area::DpiLevel, address - DpiLevelAuxFirst, 0};
    if (family != kKX63 && address == ReportRate)
        return {Area::ReportRate, 0, 0};
    if (family == kKX52 && address == KX52SettingByte)
        return {Area::SettingByte, 0, 0};
    if (const auto place = ButtonPlace(family, address))
        return *place;
    if (const auto place = MacroPlace(family, address))
        return *place;
    if (const auto place = ScriptPlace(family, address))
        return *place;
    return {Area::Other, address, 0};
}

// The image as the mouse holds it (the old side) or as the pages left it (the new side).
struct Side
{
    const CIcKX41Vx* image;
    bool mouse;

    // The old side is known only once the byte was read from the mouse; the new side is known for
    // any address inside the image.
    bool Known(int address) const
    {
        const ImageCell* cell = image->Cell(address);
        return cell && (!mouse || cell->loaded);
    }
    // Does not tell whether the byte was loaded, so callers ask Known first where that matters. An
    // address outside the image reads as 0.
    int At(int address) const
    {
        const ImageCell* cell = image->Cell(address);
        if (!cell)
            return 0;
        // The new value is cut to its low byte, which is also how SaveSummary compares it with the
        // mouse's byte.
        return mouse ? cell->mouse : cell->value & 0xFF;
    }
};

// Widening char by char is enough, as the text holds only ASCII digits and perhaps a minus sign.
std::u16string Number(int value)
{
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

// Writes exactly two digits of the low byte: 0x1A3 gives "0xA3". Wider values need one call per
// byte.
std::u16string Hex(int value)
{
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    return std::u16string(u"0x") + kDigits[(value >> 4) & 0xF] + kDigits[value & 0xF];
}

// A key name without the brackets the capture fields draw around it.
std::u16string_view KeyName(int code)
{
    std::u16string_view name = BracketedKeyName(code);
    if (name.size() >= 2 && name.front() == u'[' && name.back() == u']')
        name = name.substr(1, name.size() - 2);
    return name;
}

// Joins the names of the set modifier bits, lowest bit first, and then the keys with '+'. With no
// modifier and no named key the result is just the two quotes.
std::u16string KeyCombination(int modifiers, int key1, int key2, int key3)
{
    std::u16string text;
    const auto add = [&text](std::u16string_view name) {
        if (name.empty())
            return;
        if (!text.empty())
            text += u'+';
        text += name;
    };
    for (int bit = 0; bit < 8; ++bit)
        if (modifiers & (1 << bit))
            add(KeyName(KeyFirstModifier + bit));
    for (const int key : {key1, key2, key3}) {
        // The first key without a name ends the list, so a key stored after a gap is not shown.
        if (KeyName(key).empty())
            break;
        add(KeyName(key));
    }
    return u"'" + text + u"'";
}

// Expects exactly one bit: 4 gives the third name, while 0 or a mix such as 3 gives an empty view,
// which the caller leaves out.
std::u16string_view MouseButtonName(int bit)
{
    for (size_t i = 0; i < kMouseButtonNames.size(); ++i)
        if (bit == 1 << i)
            return kMouseButtonNames[i];
    return {};
}

// Speed 1..3 of a "Keepshot (Mouse)" step as the page's speed buttons count it.
int MouseSpeedNumber(int family, int step)
{
    const auto& steps = KeepshotMouseSteps(family);
    for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i] == step)
            return static_cast<int>(i) + 1;
    // A step outside the family's table counts as speed 1, which FunctionText does not mention.
    // Two such steps can read alike, and SaveSummary then adds the bytes.
    return 1;
}

// Labels may end in a colon for the page; it is dropped because the summary puts its own
// punctuation after the name.
std::u16string ButtonName(int layoutIndex, int button)
{
    std::u16string_view label = ButtonLabel(layoutIndex, button);
    if (!label.empty() && label.back() == u':')
        label.remove_suffix(1);
    return std::u16string(label);
}

// "Keyboard 'L-Ctrl+A'", "Keepshot (Mouse), 8 shots", "Fast Wheel Up, 20 ms", "R-Button".
std::u16string FunctionText(const Side& side, int family, int layoutIndex, int profile, int button)
{
    const int codeAddress = FunctionCodeAddress(family, profile, button);
    std::array<int, kParamsPerButton> param{};
    // All parameters are needed before any text is built: a single unread byte makes the whole
    // function unknown, so a half-read button is never shown as a real one.
    for (int k = 0; k < kParamsPerButton; ++k) {
        const int address = FunctionParamAddress(family, profile, button, k);
        if (!side.Known(address))
            return std::u16string(kUnknown);
        param[static_cast<size_t>(k)] = side.At(address);
    }
    if (!side.Known(codeAddress))
        return std::u16string(kUnknown);
    const int code = side.At(codeAddress);
    if (code == kErasedByte)
        return std::u16string(kErased);
    // The first parameter helps to choose the row, so the code byte alone does not settle the
    // name. A code with no row is shown as its plain number.
    const int row = DecodeFunction(family, code, param[0]);
    if (row == kNoRow)
        return u"code " + Number(code);
    std::u16string text(FunctionName(family, layoutIndex, row));
    switch (row) {
    case 2:
        text += u" " + KeyCombination(param[0], param[1], param[2], param[3]);
        break;
    case 3: {
        // Low byte first: parameters 0x23 and 0x02 make usage 0x0223.
        const int usage = param[1] * 256 + param[0];
        const int position = ConsumerPositionOf(usage);
        text += u" (";
        // For a usage outside the list, Hex gives "0x02" and "0x23"; substr(2) drops the second
        // prefix, leaving "0x0223". Other positions index kConsumerList, so this test must come
        // before the lookup.
        text += position == kUserDefinedConsumer
                    ? Hex(usage >> 8) + Hex(usage & 0xFF).substr(2)
                    : std::u16string(kConsumerList[static_cast<size_t>(position)].name);
        text += u")";
        break;
    }
    case 4: {
        text += u", " + Number(param[1]) + u" shots";
        // Button bit 1 is the plain case and is not named; another single button is added after
        // the shots.
        if (param[0] != 1 && !MouseButtonName(param[0]).empty())
            text += u", " + std::u16string(MouseButtonName(param[0]));
        const int speed = MouseSpeedNumber(family, param[2]);
        if (speed != 1)
            text += u", speed " + Number(speed);
        break;
    }
    case 5: {
        // Key names are looked up by key code, so the stored usage goes through its virtual key
        // first.
        const int vk = UsageToVirtualKey(param[0]);
        text += u" '" + std::u16string(KeyName(KeyCodeFromVirtualKey(vk))) + u"', " +
                Number(param[1]) + u" shots";
        // Speeds 0 and 1 are left out, and anything above 3 is shown as 3.
        if (param[2] > 1)
            text += u", speed " + Number(std::min(param[2], 3));
        break;
    }
    case 35:
    case 36:
        text += u", " + Number(param[0]) + u" ms";
        break;
    default:
        break;
    }
    return text;
}

std::u16string LevelDpiText(const Side& side, int family, int sensorType, int level)
{
    const int address = DpiLevelAddress(level);
    if (!side.Known(address))
        return std::u16string(kUnknown);
    const SensorRow* row = SensorRowOf(family, sensorType);
    const int code = side.At(address);
    // Without a supported sensor row there is no step table to turn the code into a DPI, so the
    // code itself is shown.
    if (!IsSupported(row))
        return u"code " + Number(code);
    return Number(DpiAt(*row, StepOfCode(*row, code)));
}

std::u16string RateText(const Side& side)
{
    if (!side.Known(ReportRate))
        return std::u16string(kUnknown);
    const int value = side.At(ReportRate);
    const int code = value & 0x0F;
    // The division runs only for a code that has a position in the rate list. A low half of 8
    // gives 1000 / 8 = 125.
    const std::u16string rate =
        RatePositionOf(value) < 0 ? u"code " + Number(code) : Number(1000 / code);
    // When the switch is off the stored rate still appears in brackets, so a change of rate alone
    // remains visible.
    return RateSwitchOf(value) ? rate : u"off (" + rate + u")";
}

// Takes a mode already decoded by RunModeOf, not the stored byte.
std::u16string RunModeText(int mode)
{
    switch (mode) {
    case kRunFire:
        return u"Fire";
    case kRunLoop:
        return u"Loop";
    case kRunKeepFiring:
        return u"Keep Firing";
    default:
        return u"none";
    }
}

// Labels differ by family, so the code is looked up in that family's steps; one that is not listed
// is shown as a number.
std::u16string DelayText(int family, int code)
{
    if (code == kErasedByte)
        return std::u16string(kErased);
    for (const DelayStep& step : DelayStepsOf(family))
        if (step.code == code)
            return std::u16string(step.label);
    return u"code " + Number(code);
}

// When known is false the other fields mean nothing. When erased is true there are no rows and
// bytes stays 0.
struct StringSize
{
    bool known = false;
    bool erased = false;
    int bytes = 0;
    std::vector<std::vector<int>> rows; // each row: opcode, operands and ticks
};

// The rows and bytes of a macro or script on one side.
StringSize SizeOf(const Side& side, const StringSlot& slot)
{
    StringSize size;
    // A negative lengthHighAddress means the string has a single length byte, so only a slot with
    // two needs the second one read.
    if (!side.Known(slot.lengthAddress) ||
        (slot.lengthHighAddress >= 0 && !side.Known(slot.lengthHighAddress)))
        return size;
    size.known = true;
    // With two length bytes both must be 0xFF to count as empty; one alone can be part of a real
    // length.
    if (side.At(slot.lengthAddress) == kErasedByte &&
        (slot.lengthHighAddress < 0 || side.At(slot.lengthHighAddress) == kErasedByte)) {
        size.erased = true;
        return size;
    }
    const int length = slot.lengthHighAddress < 0 ? side.At(slot.lengthAddress)
                                                  : ScriptLength(side.At(slot.lengthAddress),
                                                                 side.At(slot.lengthHighAddress));
    // The stored length may exceed the slot; the limit keeps the loop from reading bytes that
    // belong to something else.
    const int bytes = std::min(length, slot.capacity);
    std::vector<uint8_t> data(static_cast<size_t>(bytes));
    for (int i = 0; i < bytes; ++i) {
        // One unread byte makes the whole string unknown, since rows parsed from a gap would be
        // wrong.
        if (!side.Known(slot.dataAddress + i)) {
            size.known = false;
            return size;
        }
        data[static_cast<size_t>(i)] = static_cast<uint8_t>(side.At(slot.dataAddress + i));
    }
    CLVCmdList list;
    list.SetCapacity(slot.capacity);
    // The size comes from what the parser returns, which need not equal the stored length.
    size.bytes = ParseString(data, list);
    // Each row becomes a flat vector so that == and std::sort in RowChanges compare opcode,
    // operands and ticks together.
    for (const CmdRow& row : list.Rows())
        size.rows.push_back({row.opcode, row.operand[0], row.operand[1], row.operand[2],
                             row.operand[3], row.ticks});
    return size;
}

std::u16string Counted(int count, std::u16string_view what)
{
    return Number(count) + u" row" + (count == 1 ? u"" : u"s") + u" " + std::u16string(what);
}

// What changed between two lists of rows: rows kept in order are the longest common run; of the
// others, as many as pair up were changed, the rest added or removed. Rows that only changed
// places are moved.
std::u16string RowChanges(const std::vector<std::vector<int>>& old,
                          const std::vector<std::vector<int>>& now)
{
    const size_t n = old.size();
    const size_t m = now.size();
    // common[i][j] is the longest common run of the rows from old[i] and now[j] to the end. The
    // extra row and column stay 0 for an exhausted list, and filling from the end means the three
    // cells each step needs are ready.
    std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            common[i][j] = old[i] == now[j] ? common[i + 1][j + 1] + 1
                                            : std::max(common[i + 1][j], common[i][j + 1]);
    const int kept = common[0][0];
    const int removed = static_cast<int>(n) - kept;
    const int added = static_cast<int>(m) - kept;
    std::vector<std::u16string> parts;
    auto sortedOld = old;
    auto sortedNow = now;
    std::sort(sortedOld.begin(), sortedOld.end());
    std::sort(sortedNow.begin(), sortedNow.end());
    // Equal lists after sorting mean the same rows in another order. A, B, C turned into A, C, B
    // keeps 2, so it reads "1 row moved". Without the test on removed, identical lists would
    // report 0 rows moved.
    if (removed > 0 && sortedOld == sortedNow) {
        parts.push_back(Counted(removed, u"moved"));
    } else {
        // A removed and an added row pair up as one change. From 5 rows to 6 with 4 kept, 1 is
        // removed and 2 are added: "1 row added, 1 row changed".
        const int changed = std::min(added, removed);
        if (added > changed)
            parts.push_back(Counted(added - changed, u"added"));
        if (removed > changed)
            parts.push_back(Counted(removed - changed, u"removed"));
        if (changed > 0)
            parts.push_back(Counted(changed, u"changed"));
    }
    std::u16string text;
    for (const std::u16string& part : parts)
        text += (text.empty() ? u"" : u", ") + part;
    return text;
}

// Builds text such as "5 rows -> 6 rows (40 bytes): 1 row added". The byte count is given for the
// new side only, as that is what will be stored.
std::u16string ContentText(const Side& before, const Side& after, const StringSlot& slot)
{
    const StringSize old = SizeOf(before, slot);
    const StringSize now = SizeOf(after, slot);
    const auto rows = [](const StringSize& size) {
        return size.erased ? std::u16string(kErased)
                           : Number(static_cast<int>(size.rows.size())) + u" rows";
    };
    std::u16string text = old.known ? rows(old) : std::u16string(kUnknown);
    text += kArrow;
    if (!now.known)
        return text + kUnknown;
    text += rows(now);
    if (!now.erased)
        text += u" (" + Number(now.bytes) + u" bytes)";
    // Rows are compared only when both sides hold a real string; against an empty or unread side
    // every row would count as added or removed.
    if (old.known && !old.erased && !now.erased) {
        const std::u16string changes = RowChanges(old.rows, now.rows);
        if (!changes.empty())
            text += u": " + changes;
    }
    return text;
}

std::u16string ScriptName(int family, int layoutIndex, int script)
{
    if (family != kKX63)
        return u"Script #" + Number(script + 1);
    // On this family the script's name comes from the function list, cut before " (". If there is
    // no bracket, find returns npos and substr keeps the whole name.
    std::u16string_view name = FunctionName(family, layoutIndex, kFirstScriptCode + script);
    return std::u16string(name.substr(0, name.find(u" (")));
}

// Holds a reference to the image, and both sides point at that same image, so it must not outlive
// it. image has to stay declared before the sides, whose initializers use it.
struct Describer
{
    const CIcKX41Vx& image;
    int family;
    int layoutIndex;
    int sensorType;
    Side before{&image, true};
    Side after{&image, false};

    std::u16string Where(const Place& place) const
    {
        switch (place.area) {
        case Area::Button:
            return u"Profile " + Number(place.a) + std::u16string(kDot) +
                   ButtonName(layoutIndex, place.b);
        case Area::DpiControl:
            return u"Sensitivity" + std::u16string(kDot) + u"DPI levels";
        case Area::DpiLevel:
            return u"Sensitivity" + std::u16string(kDot) + u"DPI level " + Number(place.a + 1);
        case Area::ReportRate:
            return u"Report rate";
        case Area::MacroContent:
        case Area::MacroRunMode:
        case Area::MacroDelay:
            // Macro slots start at the third button: slot 0 carries the label of button index 2.
            return u"Macro: Profile#" + Number(place.a) + u", " +
                   ButtonName(layoutIndex, place.b + 2);
        case Area::ScriptContent:
        case Area::ScriptRunMode:
        case Area::ScriptDelay:
            return ScriptName(family, layoutIndex, place.a);
        case Area::SettingByte:
            return u"Mouse settings" + std::u16string(kDot) + u"setting byte";
        case Area::Other:
            break;
        }
        return u"Other" + std::u16string(kDot) + u"address " + Number(place.a);
    }

    // Only for macro and script places; any place that is not a macro is taken as a script index,
    // so callers check the area first.
    StringSlot SlotOf(const Place& place) const
    {
        if (place.area >= Area::MacroContent && place.area <= Area::MacroDelay)
            return MacroSlot(family, place.a, place.b);
        return ScriptSlot(family, place.a);
    }

    std::u16string Change(const std::u16string& old, const std::u16string& now) const
    {
        return old + std::u16string(kArrow) + now;
    }

    // Shows both sides in hex. Only the old side can be unread; the new value exists for each
    // address in the image.
    std::u16string ByteChange(int address) const
    {
        return Change(before.Known(address) ? Hex(before.At(address)) : std::u16string(kUnknown),
                      Hex(after.At(address)));
    }

    std::u16string RunModeChange(const StringSlot& slot) const
    {
        const auto text = [&](const Side& side) {
            if (!side.Known(slot.runModeAddress))
                return std::u16string(kUnknown);
            const int stored = side.At(slot.runModeAddress);
            // The erased byte is caught before RunModeOf, whose result no longer tells it from a
            // stored mode.
            return stored == kErasedByte ? std::u16string(kErased)
                                         : RunModeText(RunModeOf(family, stored));
        };
        return u"run mode " + Change(text(before), text(after));
    }

    std::u16string DelayChange(const StringSlot& slot) const
    {
        const auto text = [&](const Side& side) {
            return side.Known(slot.delayStepAddress)
                       ? DelayText(family, side.At(slot.delayStepAddress))
                       : std::u16string(kUnknown);
        };
        return u"delay step " + Change(text(before), text(after));
    }

    // Appends one line for a place, except that the DPI control byte can give two, as it holds
    // both the level count and the active level.
    void Describe(const Place& place, std::vector<std::u16string>& lines) const
    {
        const std::u16string where = Where(place);
        const auto add = [&](const std::u16string& what) { lines.push_back(where + u": " + what); };
        switch (place.area) {
        case Area::Button:
            add(Change(FunctionText(before, family, layoutIndex, place.a, place.b),
                       FunctionText(after, family, layoutIndex, place.a, place.b)));
            return;
        case Area::DpiControl: {
            const bool known = before.Known(DpiControl);
            const int old = before.At(DpiControl);
            const int now = after.At(DpiControl);
            const auto text = [&](int value) {
                return known ? Number(value) : std::u16string(kUnknown);
            };
            const std::u16string sensitivity = u"Sensitivity" + std::u16string(kDot);
            bool said = false;
            // An unread old byte forces both lines, because a comparison with it would prove
            // nothing.
            if (!known || LevelCountOf(old) != LevelCountOf(now)) {
                lines.push_back(sensitivity + u"DPI levels: " +
                                Change(text(LevelCountOf(old)), Number(LevelCountOf(now))));
                said = true;
            }
            // The active level is stored from 0 and shown from 1, like the level names in Where.
            if (!known || ActiveLevelOf(old) != ActiveLevelOf(now)) {
                lines.push_back(
                    sensitivity + u"Active DPI level: " +
                    Change(text(ActiveLevelOf(old) + 1), Number(ActiveLevelOf(now) + 1)));
                said = true;
            }
            // Neither field changed, so the difference lies in other bits of the byte; the raw
            // bytes are shown to keep the change from going unsaid.
            if (!said)
                lines.push_back(sensitivity + u"DPI control: " + ByteChange(DpiControl));
            return;
        }
        case Area::DpiLevel:
            add(Change(LevelDpiText(before, family, sensorType, place.a),
                       LevelDpiText(after, family, sensorType, place.a)));
            return;
        case Area::ReportRate:
            add(Change(RateText(before), RateText(after)) + u" (the mouse restarts)");
            return;
        case Area::MacroContent:
        case Area::ScriptContent:
            add(ContentText(before, after, SlotOf(place)));
            return;
        case Area::MacroRunMode:
        case Area::ScriptRunMode:
            add(RunModeChange(SlotOf(place)));
            return;
        case Area::MacroDelay:
        case Area::ScriptDelay:
            add(DelayChange(SlotOf(place)));
            return;
        case Area::SettingByte:
            // The first load clears bit 1 and sets bit 5 of it; the mouse keeps the corrected byte.
            add(ByteChange(KX52SettingByte) + u" (corrected as every first load does)");
            return;
        case Area::Other:
            lines.push_back(where + u": " + ByteChange(place.a));
            return;
        }
    }
};

// Turns addresses into places in display order without repeats. The sort must come first, since
// std::unique merges only neighbours.
std::vector<Place> PlacesAt(int family, const std::vector<int>& addresses)
{
    std::vector<Place> places;
    for (const int address : addresses)
        places.push_back(PlaceOf(family, address));
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    return places;
}

} // namespace

// Collects the dirty bytes that really differ, groups them by place and lets Describer word each
// group. The result is empty when nothing differs.
std::vector<std::u16string> SaveSummary(const CIcKX41Vx& image, int layoutIndex, int sensorType)
{
    std::vector<int> dirty;
    // Bounded by both the image's own size and kImageCells, so the index stays inside the cell
    // array.
    for (int address = 0; address < image.imageSize && address < kImageCells; ++address) {
        // A dirty byte never read from the mouse is kept, as there is no old value to prove it
        // unchanged.
        const ImageCell& cell = image.cells[static_cast<size_t>(address)];
        // A byte that holds what the mouse holds changes nothing and is not said.
        if (cell.dirty && !(cell.loaded && (cell.value & 0xFF) == cell.mouse))
            dirty.push_back(address);
    }
    const Describer describer{image, image.Family(), layoutIndex, sensorType};
    std::vector<std::u16string> lines;
    for (const Place& place : PlacesAt(image.Family(), dirty)) {
        std::vector<std::u16string> said;
        describer.Describe(place, said);
        for (std::u16string& line : said) {
            // A change whose words read alike on both sides names its bytes instead.
            const size_t arrow = line.find(kArrow);
            // Searching back from the arrow finds the colon just before the old text, not an
            // earlier one as in "Macro: Profile#1".
            const size_t colon = line.rfind(u": ", arrow);
            // The npos tests come first because the substr positions are computed from both finds.
            // The text between colon and arrow is the old side, the rest the new.
            if (arrow != std::u16string::npos && colon != std::u16string::npos &&
                line.substr(colon + 2, arrow - colon - 2) ==
                    line.substr(arrow + std::u16string_view(kArrow).size())) {
                std::u16string bytes;
                // Lists each dirty byte of this place, so a change hidden by equal words still
                // shows, as in " (0x05 -> 0x06)".
                for (const int address : dirty)
                    if (PlaceOf(image.Family(), address) == place)
                        bytes += (bytes.empty() ? u"" : u", ") + describer.ByteChange(address);
                line += u" (" + bytes + u")";
            }
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

std::vector<std::u16string> PlacesOf(const CIcKX41Vx& image, int layoutIndex,
                                     const std::vector<int>& addresses)
{
    // The sensor type is given as 0 because only Where is called, and it does not use it.
    const Describer describer{image, image.Family(), layoutIndex, 0};
    std::vector<std::u16string> places;
    for (const Place& place : PlacesAt(image.Family(), addresses)) {
        std::u16string where = describer.Where(place);
        // Content, run mode and delay of one macro or script share a name. The sort puts them side
        // by side, so a look at the last entry is enough.
        if (places.empty() || places.back() != where)
            places.push_back(std::move(where));
    }
    return places;
}

// bytes counts bytes, not places, so the number can be larger than the list below it; it also
// picks singular or plural in both sentences.
std::u16string UnheldMessage(int bytes, const std::vector<std::u16string>& places)
{
    std::u16string text =
        Number(bytes) + (bytes == 1 ? u" byte" : u" bytes") + u" did not hold on the mouse:";
    for (const std::u16string& place : places)
        text += u"\n    " + place;
    text += bytes == 1 ? u"\nIt stays marked as changed." : u"\nThey stay marked as changed.";
    return text + u" Save again?";
}

std::u16string RestoreQuestion(const std::vector<std::u16string>& places, int changes,
                               bool unsavedEdits)
{
    std::u16string text;
    // With no places to name, the heading is left out and the question starts with the byte count.
    if (!places.empty()) {
        text = u"The restore changes the mouse at:";
        for (const std::u16string& place : places)
            text += u"\n    " + place;
        text += u"\n";
    }
    text += u"The restore changes " + Number(changes) + (changes == 1 ? u" byte" : u" bytes") +
            u" of the mouse's memory.";
    if (unsavedEdits)
        text += u" The changes not yet saved to the mouse are given up.";
    return text + u" Restore now?";
}

// Keeps the low three bits, a value 0 to 7, of a byte whose address depends on the family. It has
// the form SaveSummary takes as sensorType.
int SensorTypeOf(const CIcKX41Vx& image)
{
    return (image.Family() == kFamilyKX63 ? image.ValueAt(5) : image.ValueAt(6)) & 7;
}

} // namespace vantor
