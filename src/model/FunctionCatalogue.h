#pragma once

#include "model/AddressMap.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vantor {

inline constexpr int kCatalogueRows = 49;
inline constexpr int kDisabledRow = 39;
inline constexpr int kRemapRow = 1;        // "Mouse Button Remapped"
inline constexpr int kFirstButtonRow = 40; // "L-Button" .. "Button-8" are rows 40..47
inline constexpr int kLastButtonRow = 47;
inline constexpr int kNameChars = 40; // name fields hold 39 characters and a terminator
inline constexpr int kConsumerNameChars = 32;
inline constexpr int kLayoutCount = 3;
inline constexpr int kPageButtons = 11; // buttons 0..10 of a button page
inline constexpr int kListsPerFamily = 7;
inline constexpr int kNoPosition = -1;

using NameTableRows = std::array<std::u16string_view, kCatalogueRows>;

// Name table 1, used by KX41 and KX52.
inline constexpr NameTableRows kNameTable1 = {
    u"Standard Function",      // 0
    u"Mouse Button Remapped",  // 1
    u"Keyboard",               // 2
    u"Emulated Hid",           // 3
    u"Keepshot (Mouse)",       // 4
    u"Keepshot (keyboard)",    // 5
    u"Macro (124 Bytes)",      // 6
    u"Script #1 (256 Bytes)",  // 7
    u"Script #2 (256 Bytes)",  // 8
    u"Script #3 (256 Bytes)",  // 9
    u"Script #4 (256 Bytes)",  // 10
    u"Script #5 (512 Bytes)",  // 11
    u"Script #6 (512 Bytes)",  // 12
    u"Script #7 (512 Bytes)",  // 13
    u"Script #8 (1024 Bytes)", // 14
    u"Tilt Wheel (Left)",      // 15
    u"Tilt Wheel (Right)",     // 16
    u"DPI (+)",                // 17
    u"DPI (-)",                // 18
    u"Cyclic DPI (+)",         // 19
    u"Cyclic DPI (-)",         // 20
    u"Wheel DPI",              // 21
    u"Wheel DPI (Inverted)",   // 22
    u"Profile Switch",         // 23
    u"V/H Wheel Switch",       // 24
    u"Profile #1",             // 25
    u"Profile #2",             // 26
    u"Profile #3",             // 27
    u"Profile #4",             // 28
    u"DPI Level #1",           // 29
    u"DPI Level #2",           // 30
    u"DPI Level #3",           // 31
    u"DPI Level #4",           // 32
    u"Profile (+)",            // 33
    u"Profile (-)",            // 34
    u"Fast Wheel Up",          // 35
    u"Fast Wheel Down",        // 36
    u"Sensor Motion On/Off",   // 37
    u"Left Hight Control",     // 38
    u"[Disabled]",             // 39
    u"L-Button",               // 40
    u"R-Button",               // 41
    u"M-Button",               // 42
    u"Button-4",               // 43
    u"Button-5",               // 44
    u"Button-6",               // 45
    u"Button-7",               // 46
    u"Button-8",               // 47
    u"Smart Search",           // 48
};

// Tables 2 and 3 (KX63) differ from table 1 only in rows 7..12, the six action blocks.
inline constexpr int kActionRowFirst = 7;

constexpr NameTableRows WithActionNames(const std::array<std::u16string_view, 6>& names)
{
    NameTableRows table = kNameTable1;
    for (std::size_t i = 0; i < names.size(); ++i)
        table[kActionRowFirst + i] = names[i];
    return table;
}

// Name table 2: KX63 with layout 0 or 1.
inline constexpr NameTableRows kNameTable2 = WithActionNames({
    u"Script #1 (124 Bytes)",
    u"Script #2 (124 Bytes)",
    u"Script #3 (124 Bytes)",
    u"Script #4 (124 Bytes)",
    u"Script #5 (124 Bytes)",
    u"Script #6 (124 Bytes)",
});

// Name table 3: KX63 with layout 2.
inline constexpr NameTableRows kNameTable3 = WithActionNames({
    u"Macro #1 (124 Bytes)",
    u"Macro #2 (124 Bytes)",
    u"Macro #3 (124 Bytes)",
    u"Macro #4 (124 Bytes)",
    u"Macro #5 (124 Bytes)",
    u"Macro #6 (124 Bytes)",
});

// Function lists: the rows a button's selector offers, in order. "[Disabled]" always comes last.
namespace lists {
// KX41
inline constexpr std::array<int, 21> kKX41List0 = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                                   13, 14, 17, 18, 40, 41, 42, 43, 44, 39};
inline constexpr std::array<int, 20> kKX41List1 = {2,  3,  4,  5,  7,  8,  9,  10, 11, 12,
                                                   13, 14, 17, 18, 40, 41, 42, 43, 44, 39};
inline constexpr std::array<int, 8> kKX41List2 = {2, 40, 41, 42, 43, 44, 0, 39};
inline constexpr std::array<int, 22> kKX41List3 = {2,  3,  4,  5,  7,  8,  9,  10, 11, 12, 13,
                                                   14, 15, 16, 17, 18, 40, 41, 42, 43, 44, 39};
inline constexpr std::array<int, 23> kKX41List4 = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                                   14, 15, 16, 17, 18, 40, 41, 42, 43, 44, 39};
inline constexpr std::array<int, 23> kKX41List5 = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                                   14, 17, 18, 19, 20, 40, 41, 42, 43, 44, 39};
inline constexpr std::array<int, 22> kKX41List6 = {2,  3,  4,  5,  7,  8,  9,  10, 11, 12, 13,
                                                   14, 17, 18, 19, 20, 40, 41, 42, 43, 44, 39};
// KX52: as KX41 without scripts 7 and 8
inline constexpr std::array<int, 19> kKX52List0 = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                                   12, 17, 18, 40, 41, 42, 43, 44, 39};
inline constexpr std::array<int, 18> kKX52List1 = {2,  3,  4,  5,  7,  8,  9,  10, 11,
                                                   12, 17, 18, 40, 41, 42, 43, 44, 39};
inline constexpr std::array<int, 8> kKX52List2 = {2, 40, 41, 42, 43, 44, 0, 39};
inline constexpr std::array<int, 20> kKX52List3 = {2,  3,  4,  5,  7,  8,  9,  10, 11, 12,
                                                   15, 16, 17, 18, 40, 41, 42, 43, 44, 39};
inline constexpr std::array<int, 21> kKX52List4 = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                                   15, 16, 17, 18, 40, 41, 42, 43, 44, 39};
inline constexpr std::array<int, 21> kKX52List5 = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                                   17, 18, 19, 20, 40, 41, 42, 43, 44, 39};
inline constexpr std::array<int, 20> kKX52List6 = {2,  3,  4,  5,  7,  8,  9,  10, 11, 12,
                                                   17, 18, 19, 20, 40, 41, 42, 43, 44, 39};
// KX63
inline constexpr std::array<int, 17> kKX63List0 = {2,  4,  5,  7,  8,  9,  10, 11, 12,
                                                   48, 19, 40, 41, 42, 43, 44, 39};
inline constexpr std::array<int, 16> kKX63List1 = {2,  4,  5,  7,  8,  9,  10, 11,
                                                   12, 19, 40, 41, 42, 43, 44, 39};
inline constexpr std::array<int, 8> kKX63List2 = {2, 40, 41, 42, 43, 44, 0, 39};
inline constexpr std::array<int, 14> kKX63List3 = {2,  4,  5,  7,  8,  9,  48,
                                                   19, 40, 41, 42, 43, 44, 39};
inline constexpr std::array<int, 17> kKX63List4 = {2,  4,  5,  7,  8,  9,  10, 11, 12,
                                                   19, 23, 40, 41, 42, 43, 44, 39};
inline constexpr std::array<int, 17> kKX63List5 = kKX63List4;
inline constexpr std::array<int, 17> kKX63List6 = kKX63List4;
} // namespace lists

using FunctionList = std::span<const int>;

// The seven lists of each family, by family index (KX41, KX52, KX63).
inline constexpr std::array<std::array<FunctionList, kListsPerFamily>, 3> kFunctionLists = {{
    {lists::kKX41List0, lists::kKX41List1, lists::kKX41List2, lists::kKX41List3, lists::kKX41List4,
     lists::kKX41List5, lists::kKX41List6},
    {lists::kKX52List0, lists::kKX52List1, lists::kKX52List2, lists::kKX52List3, lists::kKX52List4,
     lists::kKX52List5, lists::kKX52List6},
    {lists::kKX63List0, lists::kKX63List1, lists::kKX63List2, lists::kKX63List3, lists::kKX63List4,
     lists::kKX63List5, lists::kKX63List6},
}};

// What a product's button page shows: pictures, buttons, lists, indicators and profiles.
struct LayoutDescriptor
{
    std::array<int, 12> highlightPictures; // button 0..10 highlighted, 11 none
    uint32_t nameSet;                      // 0 wheel up/down, 1 tilt left/right
    std::array<uint8_t, kPageButtons> present;
    std::array<int, kPageButtons> functionList;
    uint8_t eightButtons;
    std::array<uint8_t, 8> indicatorPresent; // indicators 1..8
    std::array<uint8_t, 4> profilePresent;   // profile numbers 0..3
    int productPicture;
    std::u16string_view productLink;
    std::u16string_view productHint;
};

inline constexpr std::array<LayoutDescriptor, kLayoutCount> kLayouts = {{
    // Layout 0
    {{0x256, 0x258, 0x257, 0x252, 0x253, 0x254, 0x255, 0x251, 0x25A, 0x259, 0x251, 0x251},
     0,
     //   0  1  2  3  4  5  6  7  8  9  10
     {0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0},
     {1, 1, 0, 0, 0, 0, 0, 0, 2, 2, 1},
     0,
     //   1  2  3  4  5  6  7  8
     {1, 1, 1, 1, 1, 0, 0, 0},
     {1, 1, 1, 1},
     0x1DB,
     u"",
     u""},
    // Layout 1
    {{0x30E, 0x30F, 0x310, 0x311, 0x312, 0x313, 0x30D, 0x30D, 0x315, 0x314, 0x30D, 0x30D},
     0,
     {0, 1, 1, 1, 1, 0, 0, 0, 1, 1, 0},
     {6, 6, 5, 5, 5, 5, 5, 5, 2, 2, 6},
     0,
     {1, 1, 1, 0, 1, 1, 1, 0},
     {1, 1, 1, 1},
     0x1DB,
     u"",
     u""},
    // Layout 2
    {{0x33C, 0x33D, 0x33E, 0x33F, 0x340, 0x341, 0x33B, 0x33B, 0x343, 0x342, 0x33B, 0x33B},
     0,
     {0, 1, 1, 1, 1, 0, 0, 0, 1, 1, 0},
     {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 1},
     0,
     {1, 1, 1, 1, 1, 1, 1, 1},
     {1, 1, 0, 0},
     0x1DB,
     u"",
     u""},
}};

// Labels of the rows of the button page, by name set.
inline constexpr std::array<std::array<std::u16string_view, kPageButtons>, 2> kButtonLabels = {{
    {u"L-Button:", u"R-Button:", u"M-Button:", u"Button-4:", u"Button-5:", u"Button-6:",
     u"Button-7:", u"Button-8:", u"Wheel-U:", u"Wheel-D:", u"ButtonEx:"},
    {u"L-Button:", u"R-Button:", u"M-Button:", u"Button-4:", u"Button-5:", u"Button-6:",
     u"Button-7:", u"Button-8:", u"Tilt-L:", u"Tilt-R:", u"ButtonEx:"},
}};

// The value list of "Emulated Hid": consumer keys with their HID consumer usage.
struct ConsumerEntry
{
    std::u16string_view name;
    int usage; // -1: any other usage, typed as a number
};

inline constexpr int kUserDefinedConsumer = 12;

inline constexpr std::array<ConsumerEntry, 13> kConsumerList = {{
    {u"Web Browser", 0x0223},
    {u"E-Mail", 0x018A},
    {u"Media Player", 0x0183},
    {u"Play/Pause", 0x00CD},
    {u"Stop", 0x00B7},
    {u"Next Track", 0x00B5},
    {u"Prev Track", 0x00B6},
    {u"Volume Up", 0x00E9},
    {u"Volume Down", 0x00EA},
    {u"Mute", 0x00E2},
    {u"Calculator", 0x0192},
    {u"My Computer", 0x0194},
    {u"User Defined", -1},
}};

// The value list of "Keepshot (Mouse)"; the last three only when the layout has eight buttons.
inline constexpr std::array<std::u16string_view, 8> kMouseButtonNames = {
    u"L-Button", u"R-Button", u"M-Button", u"Button 4",
    u"Button 5", u"Button 6", u"Button 7", u"Button 8"};

inline constexpr int MouseButtonCount(bool eightButtons)
{
    return eightButtons ? 8 : 5;
}

// The layout descriptor of a layout index, nullptr outside 0..2.
inline constexpr const LayoutDescriptor* Layout(int layoutIndex)
{
    if (layoutIndex < 0 || layoutIndex >= kLayoutCount)
        return nullptr;
    return &kLayouts[static_cast<std::size_t>(layoutIndex)];
}

// Table 1 for KX41 and KX52, table 2 for KX63 with layout 0 or 1, table 3 for KX63 with layout 2.
inline constexpr const NameTableRows& NameTable(int family, int layoutIndex)
{
    if (family != kKX63)
        return kNameTable1;
    return layoutIndex == 2 ? kNameTable3 : kNameTable2;
}

// The row's name; empty outside rows 0..48.
inline constexpr std::u16string_view FunctionName(int family, int layoutIndex, int row)
{
    if (row < 0 || row >= kCatalogueRows)
        return {};
    return NameTable(family, layoutIndex)[static_cast<std::size_t>(row)];
}

// The function list of a button; empty for an unknown family, layout or button.
inline constexpr FunctionList ListOf(int family, int layoutIndex, int button)
{
    const int familyIndex = FamilyIndex(family);
    const LayoutDescriptor* layout = Layout(layoutIndex);
    if (familyIndex < 0 || !layout || button < 0 || button >= kPageButtons)
        return {};
    const int list = layout->functionList[static_cast<std::size_t>(button)];
    return kFunctionLists[static_cast<std::size_t>(familyIndex)][static_cast<std::size_t>(list)];
}

inline constexpr int ListCount(int family, int layoutIndex, int button)
{
    return static_cast<int>(ListOf(family, layoutIndex, button).size());
}

// The row at a selector position; "[Disabled]" for no selection or a position past the list.
inline constexpr int RowAt(int family, int layoutIndex, int button, int position)
{
    const FunctionList list = ListOf(family, layoutIndex, button);
    if (position < 0 || position >= static_cast<int>(list.size()))
        return kDisabledRow;
    return list[static_cast<std::size_t>(position)];
}

// The selector position of a row; "[Disabled]" is always the last; kNoPosition for a row the
// list does not offer.
inline constexpr int PositionOf(int family, int layoutIndex, int button, int row)
{
    const FunctionList list = ListOf(family, layoutIndex, button);
    if (list.empty() || row < 0 || row >= kCatalogueRows)
        return kNoPosition;
    if (row == kDisabledRow)
        return static_cast<int>(list.size()) - 1;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == row)
            return static_cast<int>(i);
    return kNoPosition;
}

// The label of a button row; empty for an unknown layout or button.
inline constexpr std::u16string_view ButtonLabel(int layoutIndex, int button)
{
    const LayoutDescriptor* layout = Layout(layoutIndex);
    if (!layout || button < 0 || button >= kPageButtons)
        return {};
    const std::size_t set = layout->nameSet == 1 ? 1 : 0;
    return kButtonLabels[set][static_cast<std::size_t>(button)];
}

// The consumer list position of a usage; "User Defined" for any usage the list does not name.
inline constexpr int ConsumerPositionOf(int usage)
{
    if (usage > 0x0223)
        return kUserDefinedConsumer;
    for (int i = 0; i < kUserDefinedConsumer; ++i)
        if (kConsumerList[static_cast<std::size_t>(i)].usage == usage)
            return i;
    return kUserDefinedConsumer;
}

// The usage of positions 0..11; -1 for "User Defined" and anything else.
inline constexpr int ConsumerUsageAt(int position)
{
    if (position < 0 || position >= kUserDefinedConsumer)
        return -1;
    return kConsumerList[static_cast<std::size_t>(position)].usage;
}

// The button bit of a mouse-button list position; 0 for a position the list does not have.
inline constexpr int ButtonBitAt(int position, bool eightButtons)
{
    if (position < 0 || position >= MouseButtonCount(eightButtons))
        return 0;
    return 1 << position;
}

// The mouse-button list position of a button bit; a bit the list cannot show gives the position
// just past a five-entry list (no selection) or the last of eight.
inline constexpr int ButtonPositionOf(int bit, bool eightButtons)
{
    switch (bit) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 4:
        return 2;
    case 8:
        return 3;
    case 16:
        return 4;
    case 32:
        return 5;
    case 64:
        return eightButtons ? 6 : 5;
    default:
        return eightButtons ? 7 : 5;
    }
}

} // namespace vantor
