/*
 * Converts between virtual keys, key codes, bracketed names, HID usages and US keyboard
 * characters, mostly by linear search in constant tables, with 0 or an empty name for no match.
 * The generic Shift, Ctrl and Alt need more than a table: the side named by the event decides
 * first, then the state of the left key. The free functions keep no state. CKeyStateTracker holds
 * what its owner feeds it, so it must be updated before a key is converted, and CRecordingKeyMap
 * remembers reported sides so that releases can match their presses.
 */
#include "macro/KeyNames.h"

namespace vantor {

namespace {

// Names by key code 0x00..0x77; an empty name means the code has none and is not captured.
// clang-format off
constexpr std::array<std::u16string_view, 0x78> kBracketedNames = {
    u"", u"", u"", u"",                                                         // 0x00
    u"[A]", u"[B]", u"[C]", u"[D]", u"[E]", u"[F]", u"[G]", u"[H]",             // 0x04
    u"[I]", u"[J]", u"[K]", u"[L]", u"[M]", u"[N]", u"[O]", u"[P]",             // 0x0C
    u"[Q]", u"[R]", u"[S]", u"[T]", u"[U]", u"[V]", u"[W]", u"[X]",             // 0x14
    u"[Y]", u"[Z]",                                                             // 0x1C
    u"[1]", u"[2]", u"[3]", u"[4]", u"[5]", u"[6]", u"[7]", u"[8]", u"[9]",     // 0x1E
    u"[0]",                                                                     // 0x27
    u"[Enter]", u"[ESC]", u"[BackSpace]", u"[Tab]", u"[Space]",                 // 0x28
    u"[-]", u"[=]", u"[[]", u"[]]", u"[\\]",                                    // 0x2D
    u"",                                                                        // 0x32
    u"[;]", u"[\"]", u"[`]", u"[<]", u"[>]", u"[?]",                            // 0x33
    u"[Caps]",                                                                  // 0x39
    u"[F1]", u"[F2]", u"[F3]", u"[F4]", u"[F5]", u"[F6]",                       // 0x3A
    u"[F7]", u"[F8]", u"[F9]", u"[F10]", u"[F11]", u"[F12]",                    // 0x40
    u"[PrtSc]", u"[ScrLk]", u"[Pause]", u"[Inst]", u"[Home]",                   // 0x46
    u"[PgUp]", u"[Del]", u"[End]", u"[PgDn]",                                   // 0x4B
    u"[->]", u"[<-]", u"[Down]", u"[Up]", u"[NumLk]",                           // 0x4F
    u"[KeyPad-/]", u"[KeyPad-*]", u"[KeyPad--]", u"[KeyPad-+]",                 // 0x54
    u"",                                                                        // 0x58
    u"[KeyPad-1]", u"[KeyPad-2]", u"[KeyPad-3]", u"[KeyPad-4]", u"[KeyPad-5]",  // 0x59
    u"[KeyPad-6]", u"[KeyPad-7]", u"[KeyPad-8]", u"[KeyPad-9]",                 // 0x5E
    u"[KeyPad-0]", u"[KeyPad-.]",                                               // 0x62
    u"", u"[Apps]", u"", u"",                                                   // 0x64
    u"", u"", u"", u"", u"", u"", u"", u"",                                     // 0x68
    u"[LCtrl]", u"[LShift]", u"[LAlt]", u"[LWin]",                              // 0x70
    u"[RCtrl]", u"[RShift]", u"[RAlt]", u"[RWin]",                              // 0x74
};
// clang-format on

// HID keyboard usage to virtual key, for the single-key edit boxes. The right-hand modifiers
// give the generic key of their kind (the right Windows key its own), which converts back to the
// right-hand code.
// clang-format off
constexpr std::array<VirtualKeyRow, 72> kUsageTable = {{
    {0x04, 0x41}, {0x05, 0x42}, {0x06, 0x43}, {0x07, 0x44}, {0x08, 0x45}, {0x09, 0x46},
    {0x0A, 0x47}, {0x0B, 0x48}, {0x0C, 0x49}, {0x0D, 0x4A}, {0x0E, 0x4B}, {0x0F, 0x4C},
    {0x10, 0x4D}, {0x11, 0x4E}, {0x12, 0x4F}, {0x13, 0x50}, {0x14, 0x51}, {0x15, 0x52},
    {0x16, 0x53}, {0x17, 0x54}, {0x18, 0x55}, {0x19, 0x56}, {0x1A, 0x57}, {0x1B, 0x58},
    {0x1C, 0x59}, {0x1D, 0x5A},                                             // A..Z
    {0x1E, 0x31}, {0x1F, 0x32}, {0x20, 0x33}, {0x21, 0x34}, {0x22, 0x35}, {0x23, 0x36},
    {0x24, 0x37}, {0x25, 0x38}, {0x26, 0x39}, {0x27, 0x30},                 // 1..9, 0
    {0x28, 0x0D}, {0x29, 0x1B}, {0x2A, 0x08}, {0x2B, 0x09}, {0x2C, 0x20},   // enter .. space
    {0x2D, 0x6D}, {0x31, 0x6C}, {0x37, 0x6E}, {0x38, 0x6F}, {0x39, 0x14},
    {0x3A, 0x70}, {0x3B, 0x71}, {0x3C, 0x72}, {0x3D, 0x73}, {0x3E, 0x74}, {0x3F, 0x75},
    {0x40, 0x76}, {0x41, 0x77}, {0x42, 0x78}, {0x43, 0x79}, {0x44, 0x7A}, {0x45, 0x7B}, // F1..F12
    {0x46, 0x2C}, {0x47, 0x91}, {0x48, 0x13}, {0x49, 0x2D}, {0x4A, 0x24}, {0x4B, 0x21},
    {0x4C, 0x2E}, {0x4D, 0x23}, {0x4E, 0x22}, {0x4F, 0x27}, {0x50, 0x25}, {0x51, 0x28},
    {0x52, 0x26}, {0x53, 0x90},
}};
// clang-format on

// clang-format off
constexpr std::array<VirtualKeyRow, 8> kModifierUsageTable = {{
    {0xE0, 0x11}, {0xE1, 0x10}, {0xE2, 0x12}, {0xE3, 0x5B}, // left Ctrl, Shift, Alt, Windows
    {0xE4, 0x11}, {0xE5, 0x10}, {0xE6, 0x12}, {0xE7, 0x5C}, // right Ctrl, Shift, Alt, Windows
}};
// clang-format on

// One character of a US keyboard: its usage without Shift and with it.
struct CharRow
{
    char16_t plain;
    char16_t shifted;
    int usage;
};

// Returned as CharUsage::shift, so it is a usage in its own right and not just a flag:
// UsageToVirtualKey turns it into 0x10.
constexpr int kShiftUsage = 0xE1;

// clang-format off
constexpr std::array<CharRow, 21> kCharTable = {{
    {u'1', u'!', 0x1E}, {u'2', u'@', 0x1F}, {u'3', u'#', 0x20}, {u'4', u'$', 0x21},
    {u'5', u'%', 0x22}, {u'6', u'^', 0x23}, {u'7', u'&', 0x24}, {u'8', u'*', 0x25},
    {u'9', u'(', 0x26}, {u'0', u')', 0x27},
    {u'-', u'_', 0x2D}, {u'=', u'+', 0x2E}, {u'[', u'{', 0x2F}, {u']', u'}', 0x30},
    {u'\\', u'|', 0x31}, {u';', u':', 0x33}, {u'\'', u'"', 0x34}, {u'`', u'~', 0x35},
    {u',', u'<', 0x36}, {u'.', u'>', 0x37}, {u'/', u'?', 0x38},
}};
// clang-format on

// The generic modifiers and their left-hand keys and codes.
struct ModifierSides
{
    // The first three members are virtual keys, the last two are key codes. A right-hand code is
    // its left-hand code plus 4.
    int generic;
    int leftKey;
    int rightKey;
    int leftCode;
    int rightCode;
};

// The row order (shift, control, menu) is also the index into leftHeld and rightHeld of
// CRecordingKeyMap, so the arrays must change together. The Windows keys need no row because each
// side has its own virtual key.
constexpr std::array<ModifierSides, 3> kModifierSides = {{
    {VkShift, VkLeftShift, VkRightShift, 0x71, 0x75},
    {VkControl, VkLeftControl, VkRightControl, 0x70, 0x74},
    {VkMenu, VkLeftMenu, VkRightMenu, 0x72, 0x76},
}};

// Matches the first column and returns the second. The usage tables reuse VirtualKeyRow with the
// usage in virtualKey and the virtual key in keyCode, so the same search serves both directions.
// No listed row has 0 in its second column, which leaves 0 free to mean not found.
int FindRow(const auto& table, int key)
{
    for (const VirtualKeyRow& row : table)
        if (row.virtualKey == key)
            return row.keyCode;
    return 0;
}

} // namespace

// The sided right-hand keys 0xA1, 0xA3 and 0xA5 have no row and give 0. Right-hand codes come from
// the generic keys instead, for example 0x10 gives 0x75.
int KeyCodeFromVirtualKey(int virtualKey)
{
    return FindRow(kVirtualKeyTable, virtualKey);
}

// Marks just the key it is given: a generic 0x10 does not mark 0xA0. The left-hand rule asks for
// the sided key, so sided keys must be fed in for it to work. Values outside 0..255 are ignored.
void CKeyStateTracker::KeyDown(int virtualKey)
{
    if (virtualKey >= 0 && virtualKey < static_cast<int>(down.size()))
        down[static_cast<size_t>(virtualKey)] = 1;
}

void CKeyStateTracker::KeyUp(int virtualKey)
{
    if (virtualKey >= 0 && virtualKey < static_cast<int>(down.size()))
        down[static_cast<size_t>(virtualKey)] = 0;
}

int CKeyStateTracker::IsKeyDown(int virtualKey) const
{
    // A key outside the table counts as up, matching KeyDown, which never records one.
    if (virtualKey < 0 || virtualKey >= static_cast<int>(down.size()))
        return 0;
    return down[static_cast<size_t>(virtualKey)];
}

// Answers only when the event key belongs to the modifier asked about. With event key 0xA1, a
// query for 0x10 returns 0xA1 and a query for 0x11 returns 0. A generic event key names no side
// and also gives 0, which sends the caller to the key state.
int CKeyStateTracker::EventSide(int genericKey) const
{
    for (const ModifierSides& sides : kModifierSides)
        if (genericKey == sides.generic &&
            (eventKey == sides.leftKey || eventKey == sides.rightKey))
            return eventKey;
    return 0;
}

void CKeyStateTracker::Clear()
{
    down.fill(0);
    // The event key must go as well, since a leftover side would outrank the cleared key state.
    eventKey = 0;
}

namespace {

// Whether a generic modifier event is the left-hand key: its own side when it names one, else
// the key state of the left-hand key.
bool IsLeftHand(const ModifierSides& sides, const CKeyStateSource& keys)
{
    // With both Shift keys down and 0xA1 as the event key, the key state alone would say left; the
    // event's side correctly makes it right.
    if (const int side = keys.EventSide(sides.generic))
        return side == sides.leftKey;
    return keys.IsKeyDown(sides.leftKey) != 0;
}

} // namespace

// The result is deliberately uneven: left becomes a sided key, while right stays generic because
// the generic row of the table carries the right-hand code. Left Shift thus goes 0x10, 0xA0, 0x71
// and right Shift 0x10, 0x75. A key that arrives already sided passes through.
int ResolveLeftHand(int virtualKey, const CKeyStateSource& keys)
{
    for (const ModifierSides& sides : kModifierSides)
        if (virtualKey == sides.generic)
            return IsLeftHand(sides, keys) ? sides.leftKey : virtualKey;
    return virtualKey;
}

int KeyCodeFromVirtualKey(int virtualKey, const CKeyStateSource& keys)
{
    return KeyCodeFromVirtualKey(ResolveLeftHand(virtualKey, keys));
}

int CRecordingKeyMap::KeyCode(int virtualKey, int release, const CKeyStateSource& keys)
{
    // Left modifiers are reported through their generic key, so the sided key must yield nothing
    // or one press could count twice.
    if (virtualKey == VkApps || virtualKey == VkLeftShift || virtualKey == VkLeftControl ||
        virtualKey == VkLeftMenu)
        return 0;
    for (size_t i = 0; i < kModifierSides.size(); ++i) {
        const ModifierSides& sides = kModifierSides[i];
        if (virtualKey != sides.generic)
            continue;
        if (release) {
            // A release that names its side reports that side; otherwise the side its press
            // was reported on.
            const int side = keys.EventSide(sides.generic);
            // The key state is not consulted for a release, because the left key may already read
            // as up by then. Left Shift pressed as 0x71 sets leftHeld[0], and a release without a
            // side then gives 0x71 and clears it; the next such release gives 0x75. When both
            // sides are held, the left is therefore released first, and a release with no recorded
            // press comes out as right.
            if (side ? side == sides.leftKey : leftHeld[i] != 0) {
                leftHeld[i] = 0;
                return sides.leftCode;
            }
            rightHeld[i] = 0;
            return sides.rightCode;
        }
        // Auto-repeat presses only set the same flag again, so one release is enough to clear it.
        if (IsLeftHand(sides, keys)) {
            leftHeld[i] = 1;
            return sides.leftCode;
        }
        rightHeld[i] = 1;
        return sides.rightCode;
    }
    // For other keys the release argument plays no part: press and release return the same code,
    // and the caller has to tell them apart.
    return KeyCodeFromVirtualKey(virtualKey);
}

// After this, a release that names no side is reported as right-hand until a new left press is
// seen.
void CRecordingKeyMap::Forget()
{
    leftHeld.fill(0);
    rightHeld.fill(0);
}

std::u16string_view BracketedKeyName(int keyCode)
{
    // Dropping bit 7 folds a release onto its press, so 0xF0 reads as 0x70, [LCtrl]. The range
    // test uses the unmasked value, as masking would let 0x104 pass for [A]. The table ends at
    // 0x77, so 0x78..0x7F and 0xF8..0xFF have no name. The returned view points to a string
    // literal and never dangles.
    const int code = keyCode & 0x7F;
    if (keyCode < 0 || keyCode > 0xFF || code >= static_cast<int>(kBracketedNames.size()))
        return {};
    return kBracketedNames[static_cast<size_t>(code)];
}

int ModifierBit(int keyCode)
{
    // Unlike BracketedKeyName this does not fold releases: 0x75 gives 1 << 5 = 0x20, but 0xF5
    // gives 0.
    if (keyCode < KeyFirstModifier || keyCode > KeyLastModifier)
        return 0;
    return 1 << (keyCode - KeyFirstModifier);
}

int UsageToVirtualKey(int usage)
{
    const int key = FindRow(kUsageTable, usage);
    // Left and right Shift, Ctrl and Alt share one generic virtual key here, so 0xE1 and 0xE5 both
    // give 0x10 and the side is lost.
    return key ? key : FindRow(kModifierUsageTable, usage);
}

CharUsage CharToUsage(char16_t c)
{
    // Only the carriage return stands for Enter; a line feed or a tab matches nothing below and
    // gives {0, 0}.
    if (c == u'\r')
        return {0x28, 0};
    if (c == u' ')
        return {0x2C, 0};
    if (c >= u'a' && c <= u'z')
        return {0x04 + (c - u'a'), 0};
    // Letters are consecutive in both codings, so the offset carries over: 'C' gives 0x04 + 2 =
    // 0x06 with Shift, and 'c' the same usage without it.
    if (c >= u'A' && c <= u'Z')
        return {0x04 + (c - u'A'), kShiftUsage};
    for (const CharRow& row : kCharTable) {
        if (c == row.plain)
            return {row.usage, 0};
        if (c == row.shifted)
            return {row.usage, kShiftUsage};
    }
    return {0, 0};
}

// Any nonzero value counts as shifted, so CharUsage::shift can be passed in as it is: 0x06 with
// 0xE1 gives back 'C'. Enter and space ignore Shift.
char16_t UsageToChar(int usage, int shifted)
{
    if (usage == 0x28)
        return u'\r';
    if (usage == 0x2C)
        return u' ';
    if (usage >= 0x04 && usage <= 0x1D)
        return static_cast<char16_t>((shifted ? u'A' : u'a') + (usage - 0x04));
    // Each usage occurs in one row, so the first match is the only one. 0x1E gives '1' or '!',
    // while 0x32 has no row and gives 0.
    for (const CharRow& row : kCharTable)
        if (row.usage == usage)
            return shifted ? row.shifted : row.plain;
    return 0;
}

} // namespace vantor
