#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vantor {

// The numbered user messages: every failure and refusal the user sees is one of these.
inline constexpr int kMessageCount = 45;
inline constexpr int kMessageSlotChars = 80;
inline constexpr int kComposedMessageMax = 119;

// clang-format off
inline constexpr std::array<std::u16string_view, kMessageCount> MessageCatalogue = {
    u"TOO MANY INSTANCES!",                                   // 0
    u"No Gamer Mouse Connected!",                             // 1
    u"Input Error(301): Bad HID Code Formate!?",              // 2
    u"No Help Document!",                                     // 3
    u"Error: Failed to load DLL for MS-Magnify!",             // 4
    u"FAILURE: Can't find the file path: ",                   // 5
    u"FAILURE: 101, Bad File formate!?",                      // 6
    u"Error: Failed to LOAD DEFAULT PROFILE!",                // 7
    u"Error: Failed to initiate one LOAD Whole EEPROM!",      // 8
    u"Error: Failed to LOAD Whole EEPROM!",                   // 9
    u"Error: Failed to initiate one SAVE Whole EEPROM!",      // 10
    u"Error: Failed to SAVE Whole EEPROM!",                   // 11
    u"Error: Failed to initiate one LOAD MOUSE CONFIGURE!",   // 12
    u"Error: Failed to LOAD MOUSE CONFIGURE!",                // 13
    u"Error: Failed to initiate one SAVE MOUSE CONFIGURE!",   // 14
    u"Error: Failed to SAVE MOUSE CONFIGURE!",                // 15
    u"Error: Failed to initiate one LOAD ONE SCRIPT!",        // 16
    u"Error: Failed to LOAD ONE SCRIPT!",                     // 17
    u"Error: Failed to initiate one SAVE ONE SCRIPT!",        // 18
    u"Error: Failed to SAVE ONE SCRIPT!",                     // 19
    u"Error: Failed to initiate one SAVE CURRENT PROFILE!",   // 20
    u"FAILURE: 201, failed to write!?",                       // 21
    u"No L-Button or Profile-Switch Button!",                 // 22
    u"Please Wait!",                                          // 23
    u"Bad Selected Macro!",                                   // 24
    u"Bad Macro Length!",                                     // 25
    u"Memory Fault!",                                         // 26
    u"Bad Selected Script!",                                  // 27
    u"Bad Script Length!",                                    // 28
    u"Can't create profile directory!",                       // 29
    u"Can't delete Macro File!",                              // 30
    u"Can't delete Script File!",                             // 31
    u"No Selected macro or script!",                          // 32
    u"Bad Selected Profile!",                                 // 33
    u"Bad Path: ",                                            // 34
    u"Bad Selected Sensitivity Parameters!",                  // 35
    u"Failed to delete profile!",                             // 36
    u"Failed to delete Sensitivity Parameters!",              // 37
    u"No Selected Profile or Parameters!",                    // 38
    u"Bad Sensitivity Type!",                                 // 39
    u"Bad size of Sensitivity Parameters",                    // 40
    u"Can't Open Video File!",                                // 41
    u"Failed to load profile!",                               // 42
    u"Failed to load macro!",                                 // 43
    u"Buffer Full!",                                          // 44
};
// clang-format on

// Message numbers the code names where it shows them.
enum MessageId : int
{
    MsgTooManyInstances = 0,
    MsgNoMouse = 1,
    MsgCantFindPath = 5,
    MsgBadFileFormat = 6,
    MsgLoadDefaultProfile = 7,
    MsgSaveWholeEeprom = 11,
    MsgLoadMouseConfigure = 13,
    MsgSaveMouseConfigure = 15,
    MsgLoadOneScript = 17,
    MsgFailedToWrite = 21,
    MsgNoLButton = 22,
    MsgPleaseWait = 23,
    MsgBadSelectedMacro = 24,
    MsgBadMacroLength = 25,
    MsgMemoryFault = 26,
    MsgBadSelectedScript = 27,
    MsgBadScriptLength = 28,
    MsgCantDeleteMacroFile = 30,
    MsgBadSelectedProfile = 33,
    MsgBadPath = 34,
    MsgFailedToLoadProfile = 42,
    MsgBufferFull = 44,
};

inline constexpr std::u16string_view kMessageCaption = u"Vantor";
inline constexpr std::u16string_view kGiveUpChangesQuestion =
    u"Really have to give up all the changes?";

// The text a box shows for message `index` with `appendix` added directly after it, cut so that
// the whole holds at most 119 characters. An index outside the catalogue gives an empty text.
std::u16string ComposeMessage(int index, std::u16string_view appendix = {});

enum class BoxIcon
{
    Error,
    Warning,
    Question,
    Information,
};

enum class BoxButtons
{
    Ok,
    OkCancel,
};

inline constexpr int kBoxOk = 1;
inline constexpr int kBoxCancel = 2;

// What a message box needs from the window system; the main window implements it, tests record.
class CMessageBoxes
{
public:
    virtual ~CMessageBoxes() = default;
    // Shows one modal box and returns the button pressed (kBoxOk or kBoxCancel). `owned` is false
    // for boxes shown before any window exists.
    virtual int ShowBox(std::u16string_view text, std::u16string_view caption, BoxIcon icon,
                        BoxButtons buttons, bool topmost, bool owned) = 0;
};

// Shows catalogue message `index` with the error icon, `appendix` added after it. An index
// outside the catalogue shows nothing and returns the index.
int ShowError(CMessageBoxes& boxes, int index, bool owned = true,
              std::u16string_view appendix = {});

// Shows catalogue message `index` with the warning icon; 45 and above show nothing and return
// the index itself.
int ShowWarning(CMessageBoxes& boxes, int index, bool owned = true);

} // namespace vantor
