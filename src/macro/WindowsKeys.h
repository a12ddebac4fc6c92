#pragma once

#include "macro/KeyNames.h"
#include "macro/LinuxKeys.h"

namespace vantor {

// Windows key messages carry the virtual key of the user's own layout and the key's set-1 scan
// code, with bit 8 set for an extended key (the right-hand Ctrl and Alt among them). Set-1 scan
// codes of the main block number the physical keys as evdev does.
inline constexpr int kWindowsExtendedKey = 0x100;
inline constexpr int kWindowsRightShiftScanCode = 0x36;

// Whether the layout decides which virtual key a physical key gives: letters, digits and the
// punctuation keys. Every other virtual key names its key on every layout.
inline constexpr bool LayoutDependentVirtualKey(int virtualKey)
{
    return (virtualKey >= 0x30 && virtualKey <= 0x39) ||
           (virtualKey >= 0x41 && virtualKey <= 0x5A) ||
           (virtualKey >= 0xBA && virtualKey <= 0xC0) ||
           (virtualKey >= 0xDB && virtualKey <= 0xDF) || virtualKey == 0xE2;
}

// The sided virtual key of a Windows key message as the United States English layout gives it:
// Shift by its scan code, Ctrl and Alt by the extended-key bit, and the layout's letter, digit and
// punctuation keys by their physical key. 0 when the message has no virtual key.
inline constexpr int SidedVirtualKeyFromWindowsKey(int virtualKey, int scanCode)
{
    const bool extended = (scanCode & kWindowsExtendedKey) != 0;
    switch (virtualKey) {
    case VkShift:
        return (scanCode & 0xFF) == kWindowsRightShiftScanCode ? VkRightShift : VkLeftShift;
    case VkControl:
        return extended ? VkRightControl : VkLeftControl;
    case VkMenu:
        return extended ? VkRightMenu : VkLeftMenu;
    default:
        break;
    }
    if (LayoutDependentVirtualKey(virtualKey) && !extended)
        if (const int us = VirtualKeyFromScanCode(scanCode); LayoutDependentVirtualKey(us))
            return us;
    return virtualKey;
}

} // namespace vantor
