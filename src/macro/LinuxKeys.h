#pragma once

#include "macro/KeyNames.h"

#include <array>

namespace vantor {

// One physical key: its evdev scan code and the virtual key a US English layout gives it.
struct ScanCodeRow
{
    int scanCode;
    int virtualKey;
};

// The physical keys of a PC keyboard by evdev scan code, with the virtual key of the US English
// layout. Modifiers keep their side (left Shift 0xA0, right Shift 0xA1, ...), keypad keys give
// their keypad keys whatever the Num Lock state, and keypad Enter gives return. Reading the
// physical key makes capture independent of the user's own layout, which stays untouched.
// clang-format off
inline constexpr std::array<ScanCodeRow, 105> kLinuxScanCodeTable = {{
    {1, 0x1B},                                                         // Esc
    {2, 0x31}, {3, 0x32}, {4, 0x33}, {5, 0x34}, {6, 0x35},             // 1..5
    {7, 0x36}, {8, 0x37}, {9, 0x38}, {10, 0x39}, {11, 0x30},           // 6..9, 0
    {12, 0xBD}, {13, 0xBB}, {14, 0x08}, {15, 0x09},                    // - = BackSpace Tab
    {16, 0x51}, {17, 0x57}, {18, 0x45}, {19, 0x52}, {20, 0x54},        // Q W E R T
    {21, 0x59}, {22, 0x55}, {23, 0x49}, {24, 0x4F}, {25, 0x50},        // Y U I O P
    {26, 0xDB}, {27, 0xDD}, {28, 0x0D}, {29, 0xA2},                    // [ ] Enter LeftCtrl
    {30, 0x41}, {31, 0x53}, {32, 0x44}, {33, 0x46}, {34, 0x47},        // A S D F G
    {35, 0x48}, {36, 0x4A}, {37, 0x4B}, {38, 0x4C},                    // H J K L
    {39, 0xBA}, {40, 0xDE}, {41, 0xC0}, {42, 0xA0}, {43, 0xDC},        // ; ' ` LeftShift backslash
    {44, 0x5A}, {45, 0x58}, {46, 0x43}, {47, 0x56}, {48, 0x42},        // Z X C V B
    {49, 0x4E}, {50, 0x4D}, {51, 0xBC}, {52, 0xBE}, {53, 0xBF},        // N M , . /
    {54, 0xA1}, {55, 0x6A}, {56, 0xA4}, {57, 0x20}, {58, 0x14},        // RightShift KP* LeftAlt
                                                                       // Space CapsLock
    {59, 0x70}, {60, 0x71}, {61, 0x72}, {62, 0x73}, {63, 0x74},        // F1..F5
    {64, 0x75}, {65, 0x76}, {66, 0x77}, {67, 0x78}, {68, 0x79},        // F6..F10
    {69, 0x90}, {70, 0x91},                                            // NumLock ScrollLock
    {71, 0x67}, {72, 0x68}, {73, 0x69}, {74, 0x6D},                    // KP7 KP8 KP9 KP-
    {75, 0x64}, {76, 0x65}, {77, 0x66}, {78, 0x6B},                    // KP4 KP5 KP6 KP+
    {79, 0x61}, {80, 0x62}, {81, 0x63}, {82, 0x60}, {83, 0x6E},        // KP1 KP2 KP3 KP0 KP.
    {86, 0xE2},                                                        // the 102nd key
    {87, 0x7A}, {88, 0x7B},                                            // F11 F12
    {96, 0x0D}, {97, 0xA3}, {98, 0x6F}, {99, 0x2C}, {100, 0xA5},       // KPEnter RightCtrl KP/
                                                                       // SysRq RightAlt
    {102, 0x24}, {103, 0x26}, {104, 0x21}, {105, 0x25}, {106, 0x27},   // Home Up PageUp Left
                                                                       // Right
    {107, 0x23}, {108, 0x28}, {109, 0x22}, {110, 0x2D}, {111, 0x2E},   // End Down PageDown
                                                                       // Insert Delete
    {119, 0x13}, {125, 0x5B}, {126, 0x5C}, {127, 0x5D},                // Pause LeftMeta
                                                                       // RightMeta Compose
}};
// clang-format on

// The virtual key of an evdev scan code, 0 for a key the table does not hold.
inline constexpr int VirtualKeyFromScanCode(int scanCode)
{
    for (const ScanCodeRow& row : kLinuxScanCodeTable)
        if (row.scanCode == scanCode)
            return row.virtualKey;
    return 0;
}

// X11 and Wayland number their key codes as the evdev scan code plus 8.
inline constexpr int kXkbKeycodeOffset = 8;

inline constexpr int VirtualKeyFromXkbKeycode(int keycode)
{
    return VirtualKeyFromScanCode(keycode - kXkbKeycodeOffset);
}

// The generic virtual key of a sided modifier, as key messages carry it; other keys unchanged.
inline constexpr int GenericVirtualKey(int virtualKey)
{
    switch (virtualKey) {
    case VkLeftShift:
    case VkRightShift:
        return VkShift;
    case VkLeftControl:
    case VkRightControl:
        return VkControl;
    case VkLeftMenu:
    case VkRightMenu:
        return VkMenu;
    default:
        return virtualKey;
    }
}

} // namespace vantor
