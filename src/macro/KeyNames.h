#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vantor {

// Virtual keys the capture code names itself.
inline constexpr int VkShift = 0x10;
inline constexpr int VkControl = 0x11;
inline constexpr int VkMenu = 0x12;
inline constexpr int VkSnapshot = 0x2C; // print screen: only its release is reported
inline constexpr int VkLeftWin = 0x5B;
inline constexpr int VkRightWin = 0x5C;
inline constexpr int VkApps = 0x5D;
inline constexpr int VkLeftShift = 0xA0;
inline constexpr int VkRightShift = 0xA1;
inline constexpr int VkLeftControl = 0xA2;
inline constexpr int VkRightControl = 0xA3;
inline constexpr int VkLeftMenu = 0xA4;
inline constexpr int VkRightMenu = 0xA5;

// Key codes the capture code names itself.
inline constexpr int KeyPrintScreen = 0x46;
inline constexpr int KeyFirstModifier = 0x70; // 0x70 + i stands for bit i of a modifier mask
inline constexpr int KeyLastModifier = 0x77;

// One row of the virtual key table.
struct VirtualKeyRow
{
    int virtualKey;
    int keyCode;
};

// Virtual key to key code. The generic Shift, Ctrl and Alt give the right-hand codes; the
// left-hand rule below picks the left ones.
// clang-format off
inline constexpr std::array<VirtualKeyRow, 103> kVirtualKeyTable = {{
    {0x08, 0x2A}, {0x09, 0x2B}, {0x0D, 0x28},               // backspace, tab, return
    {0x10, 0x75}, {0x11, 0x74}, {0x12, 0x76},               // shift, control, menu: right side
    {0x13, 0x48}, {0x14, 0x39}, {0x1B, 0x29}, {0x20, 0x2C}, // pause, caps lock, escape, space
    {0x21, 0x4B}, {0x22, 0x4E}, {0x23, 0x4D}, {0x24, 0x4A}, // page up, page down, end, home
    {0x25, 0x50}, {0x26, 0x52}, {0x27, 0x4F}, {0x28, 0x51}, // left, up, right, down
    {0x2C, 0x46}, {0x2D, 0x49}, {0x2E, 0x4C},               // print screen, insert, delete
    {0x30, 0x27}, {0x31, 0x1E}, {0x32, 0x1F}, {0x33, 0x20}, // digits 0..9
    {0x34, 0x21}, {0x35, 0x22}, {0x36, 0x23}, {0x37, 0x24},
    {0x38, 0x25}, {0x39, 0x26},
    {0x41, 0x04}, {0x42, 0x05}, {0x43, 0x06}, {0x44, 0x07}, // letters A..Z
    {0x45, 0x08}, {0x46, 0x09}, {0x47, 0x0A}, {0x48, 0x0B},
    {0x49, 0x0C}, {0x4A, 0x0D}, {0x4B, 0x0E}, {0x4C, 0x0F},
    {0x4D, 0x10}, {0x4E, 0x11}, {0x4F, 0x12}, {0x50, 0x13},
    {0x51, 0x14}, {0x52, 0x15}, {0x53, 0x16}, {0x54, 0x17},
    {0x55, 0x18}, {0x56, 0x19}, {0x57, 0x1A}, {0x58, 0x1B},
    {0x59, 0x1C}, {0x5A, 0x1D},
    {0x5B, 0x73}, {0x5C, 0x77}, {0x5D, 0x65},               // left Windows, right Windows, apps
    {0x60, 0x62}, {0x61, 0x59}, {0x62, 0x5A}, {0x63, 0x5B}, // keypad 0..9
    {0x64, 0x5C}, {0x65, 0x5D}, {0x66, 0x5E}, {0x67, 0x5F},
    {0x68, 0x60}, {0x69, 0x61},
    {0x6A, 0x55}, {0x6B, 0x57}, {0x6D, 0x56}, {0x6E, 0x63}, // keypad * + - . /
    {0x6F, 0x54},
    {0x70, 0x3A}, {0x71, 0x3B}, {0x72, 0x3C}, {0x73, 0x3D}, // F1..F12
    {0x74, 0x3E}, {0x75, 0x3F}, {0x76, 0x40}, {0x77, 0x41},
    {0x78, 0x42}, {0x79, 0x43}, {0x7A, 0x44}, {0x7B, 0x45},
    {0x90, 0x53}, {0x91, 0x47},                             // num lock, scroll lock
    {0xA0, 0x71}, {0xA2, 0x70}, {0xA4, 0x72},               // left shift, control, menu
    {0xBA, 0x33}, {0xBB, 0x2E}, {0xBC, 0x36}, {0xBD, 0x2D}, // ; = , -
    {0xBE, 0x37}, {0xBF, 0x38}, {0xC0, 0x35},               // . / `
    {0xDB, 0x2F}, {0xDC, 0x31}, {0xDD, 0x30}, {0xDE, 0x34}, // [ \ ] '
}};
// clang-format on

// The key code of a virtual key, 0 when it has none.
int KeyCodeFromVirtualKey(int virtualKey);

// Whether a key is down at this moment; the window system's key state stands behind it.
class CKeyStateSource
{
public:
    virtual ~CKeyStateSource() = default;
    virtual int IsKeyDown(int virtualKey) const = 0;
    // The sided virtual key (left or right Shift, Ctrl, Alt) of the key event being handled when
    // it is the generic modifier `genericKey` and the event names its own side; 0 otherwise. The
    // event's own side outranks the key state, which a key released elsewhere leaves behind.
    virtual int EventSide(int genericKey) const
    {
        (void)genericKey;
        return 0;
    }
};

// The key state as the key events that passed through it left it, for platforms whose key events
// name the side of every modifier.
class CKeyStateTracker : public CKeyStateSource
{
public:
    void KeyDown(int virtualKey);
    void KeyUp(int virtualKey);
    int IsKeyDown(int virtualKey) const override;
    // The key of the event being handled, sided when the platform names the side.
    void SetEventKey(int virtualKey) { eventKey = virtualKey; }
    int EventSide(int genericKey) const override;
    // Every key up: keys released while another window had the keyboard never reported it.
    void Clear();

private:
    std::array<uint8_t, 256> down{};
    int eventKey = 0;
};

// A generic Shift, Ctrl or Alt becomes its left-hand virtual key when the left key is down; every
// other key stays as it is (so the generic key then gives the right-hand code).
int ResolveLeftHand(int virtualKey, const CKeyStateSource& keys);

// The key code of a key press with the left and right rule: a generic Shift, Ctrl or Alt gives
// the left-hand code while its left key is down and the right-hand code otherwise.
int KeyCodeFromVirtualKey(int virtualKey, const CKeyStateSource& keys);

// The recording surface's conversion: the application key and the left-hand virtual keys give 0,
// and each generic modifier reports its release on the side its press was reported on.
class CRecordingKeyMap
{
public:
    int KeyCode(int virtualKey, int release, const CKeyStateSource& keys);
    // Forgets which side each modifier was pressed on.
    void Forget();

private:
    // Per modifier (shift, control, menu): the side reported as pressed, left and right.
    std::array<uint8_t, 3> leftHeld{};
    std::array<uint8_t, 3> rightHeld{};
};

// The name the capture fields show, empty for a code without one; a release reads like its press.
std::u16string_view BracketedKeyName(int keyCode);

// The modifier mask bit of a key code 0x70..0x77, 0 for any other code.
int ModifierBit(int keyCode);

// The virtual key of a HID keyboard usage (modifiers as 0xE0..0xE7), 0 when none.
int UsageToVirtualKey(int usage);

// The key usage of a character on a US keyboard and whether it needs Shift.
struct CharUsage
{
    int usage;
    int shift; // 0xE1, the left Shift usage, when the character needs Shift; 0 otherwise
};

CharUsage CharToUsage(char16_t c);

// The character a key usage types on a US keyboard, with Shift or without; 0 for a usage that
// types none. The inverse of CharToUsage.
char16_t UsageToChar(int usage, int shifted);

} // namespace vantor
