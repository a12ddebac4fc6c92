#pragma once

#include "macro/CmdList.h"

#include <array>
#include <string>
#include <string_view>

namespace vantor {

class CCmdKeyField;

// Every text field of the edit dialogs holds at most this many characters.
inline constexpr int kFieldChars = 9;

// The delay field's text when a dialog opens: the wait of the list's current row in ms.
std::u16string ShowDelayField(const CLVCmdList& list);
// Applies the delay field to the current row: 0 or no number keeps the wait, anything else is
// rounded up to whole ticks; a wait that would overflow the capacity is dropped silently.
void ApplyDelayField(CLVCmdList& list, std::u16string_view text);

// One choice of the Mouse Action list.
struct MouseActionChoice
{
    std::u16string_view text;
    int opcode;
};

inline constexpr std::array<MouseActionChoice, 8> kMouseActionChoices = {{
    {u"L-Button", 0x78},
    {u"R-Button", 0x79},
    {u"M-Button", 0x7A},
    {u"Button-4", 0x7B},
    {u"Button-5", 0x7C},
    {u"L&R Button", 0x7D},
    {u"Wheel Scroll Down", 0x7E},
    {u"Wheel Scroll Up", 0xFE},
}};

// The choice that shows a button or wheel opcode, -1 for any other opcode.
int MouseActionPosition(int opcode);

// The OK steps of the dialogs. Each works on the list's current row and returns 1 when it
// changed the row, 0 when validation failed and nothing at all was changed.
int ApplyMouseAction(CLVCmdList& list, int position, std::u16string_view delayText);
int ApplyMotion8(CLVCmdList& list, std::u16string_view x, std::u16string_view y,
                 std::u16string_view delayText);
int ApplyMotion16(CLVCmdList& list, std::u16string_view x, std::u16string_view y,
                  std::u16string_view delayText);
int ApplyAbsoluteMotion(CLVCmdList& list, std::u16string_view x, std::u16string_view y,
                        std::u16string_view delayText);
int ApplyConsumer(CLVCmdList& list, int position, std::u16string_view usageText,
                  std::u16string_view delayText);
int ApplyRepeatLoop(CLVCmdList& list, std::u16string_view countText, std::u16string_view delayText);
int ApplyKeyboard(CLVCmdList& list, const CCmdKeyField& keyField, std::u16string_view delayText);

// What the motion dialogs show when they open: X and Y of the current row in decimal.
struct MotionTexts
{
    std::u16string x;
    std::u16string y;
};

MotionTexts ShowMotionFields(const CLVCmdList& list);

// What the Consumer Control dialog shows when it opens.
struct ConsumerDialogState
{
    int position;             // the list choice, 12 for "User Defined"
    int showUsage;            // the "HID Code:" label and field are shown
    std::u16string usageText; // the field's text when shown
};

ConsumerDialogState ShowConsumer(const CLVCmdList& list);
// A new choice in the list: the User Defined choice shows the row's usage for editing.
ConsumerDialogState ConsumerSelectionChanged(const CLVCmdList& list, int position);

// The Repeat Loop field when the dialog opens: the number of runs.
std::u16string ShowRepeatLoop(const CLVCmdList& list);

} // namespace vantor
