#pragma once

#include "macro/CmdList.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vantor {

class CIcKX41Vx;
class CMessageBoxes;

// One position of the delay-step selector: the step code stored and the label shown.
struct DelayStep
{
    int code;
    std::u16string_view label;
};

inline constexpr int kDelaySteps = 12;

// Delay steps of KX41 and KX52 (12 ms a step) by selector position.
// clang-format off
inline constexpr std::array<DelayStep, kDelaySteps> kDelayStepsKX41 = {{
    {1, u"12ms"}, {2, u"24ms"}, {3, u"36ms"}, {4, u"48ms"}, {5, u"60ms"}, {6, u"72ms"},
    {7, u"84ms"}, {8, u"96ms"}, {17, u"200ms"}, {21, u"250ms"}, {33, u"400ms"}, {42, u"0.5 Sec"},
}};
// clang-format on

// Delay steps of KX63 (8 ms a step) by selector position.
// clang-format off
inline constexpr std::array<DelayStep, kDelaySteps> kDelayStepsKX63 = {{
    {1, u"8ms"}, {2, u"16ms"}, {3, u"24ms"}, {4, u"32ms"}, {5, u"40ms"}, {6, u"48ms"},
    {7, u"56ms"}, {8, u"64ms"}, {25, u"200ms"}, {32, u"256ms"}, {50, u"400ms"}, {62, u"0.5 Sec"},
}};
// clang-format on

const std::array<DelayStep, kDelaySteps>& DelayStepsOf(int family);
// The selector position of a stored code; a code the table lacks reads as position 0.
int DelayPositionOf(int family, int code);
// The code of a selector position; positions outside 0..11 give the code of position 0.
int DelayCodeAt(int family, int position);

// Run modes as the pages offer them.
inline constexpr int kRunLoop = 4;
inline constexpr int kRunFire = 5;
inline constexpr int kRunKeepFiring = 7;

// Where one macro or script lives in the image and how much it may hold.
struct StringSlot
{
    int valid = 0;
    int isMacro = 0;
    int family = 0;
    int lengthAddress = -1;     // length, or its bits 0..7
    int lengthHighAddress = -1; // length bits 8..10 (KX41/KX52 scripts), -1 when one byte
    int runModeAddress = -1;
    int delayStepAddress = -1;
    int dataAddress = -1;
    int capacity = 0;
};

// The macro of (profile 1..3, slot 0..5); not valid on KX63, which has no macro blocks.
StringSlot MacroSlot(int family, int profile, int slot);
// Script 0..7 of the family; not valid for a script the family does not have.
StringSlot ScriptSlot(int family, int script);

// The instruction length the header holds.
int StoredLength(const CIcKX41Vx& image, const StringSlot& slot);
// The run mode the header holds (4, 5, 7), or another value that lights no button.
int StoredRunMode(const CIcKX41Vx& image, const StringSlot& slot);

// Reads the header's delay step, writes it back (with writeBack) when it was read from the mouse
// and is not one the selector offers, and gives the list that tick length. Returns the selector
// position.
int NormaliseDelayStep(CIcKX41Vx& image, const StringSlot& slot, CLVCmdList& list,
                       int writeBack = 1);

// Encodes the list into the string's area and writes its length (and, for a macro, the run-mode
// byte cut to its mode bits). Returns 1, or 0 without writing anything when the encoding would
// not fit the slot.
int StoreString(CIcKX41Vx& image, const StringSlot& slot, const CLVCmdList& list);

// The list encodes to other bytes than the slot's stored length and instructions.
int StringDiffers(const CIcKX41Vx& image, const StringSlot& slot, const CLVCmdList& list);

// Storing the list would change a cell of the image: a byte that differs, or one the mouse was
// never read for.
int StoreWouldChange(const CIcKX41Vx& image, const StringSlot& slot, const CLVCmdList& list);

// The stored instructions as the list shows them, encoded again: what the rows of a list that
// the user has not edited encode to (a foreign string may come out shorter or otherwise spelled).
std::vector<uint8_t> ShownBytes(const CIcKX41Vx& image, const StringSlot& slot, int capacity);

// What opening a macro or script found.
enum OpenOutcome : int
{
    OpenInvalid = 0,   // no such macro or script
    OpenParsed = 1,    // the list holds the string; editing is enabled
    OpenNotLoaded = 2, // the image does not hold the string; the list stays empty
    OpenNeedsLoad = 3, // a script the image lacks but the mouse holds: load it, then open again
    OpenBadLength = 4, // the stored length is too long; the list stays empty
};

struct OpenResult
{
    int outcome = OpenInvalid;
    int runMode = 0;
    int delayPosition = 0;
    // The string read from the mouse holds more than the list can show; it stays on the mouse
    // as it is until the user edits the list.
    int shortened = 0;
};

// The toggles of one page.
struct PageToggles
{
    int timingOn = 1;
    int insertOn = 0;
};

inline constexpr int kMacroLists = 18;
inline constexpr int kScriptLists = 8;

// The lists of the macro and script pages with their parsed flags, and the page rules that
// move strings between the lists and the edit image.
class CStringPages
{
public:
    CStringPages(CIcKX41Vx& image, CMessageBoxes& boxes);

    // Every list gets its columns and is emptied; flags and toggles start afresh.
    void SetupStringPages(int withIcons);
    // After a load from the mouse: capacities of the image's family.
    void PrepareStringPages();
    // The mouse went away.
    void ResetStringPages();

    // The list of (profile 1..3, slot 0..5) or of script 0..7; nullptr for none.
    CLVCmdList* MacroList(int profile, int slot);
    CLVCmdList* ScriptList(int script);
    int MacroParsed(int profile, int slot) const;
    int ScriptParsed(int script) const;

    OpenResult OpenMacro(int profile, int slot, int macroLoaded);
    OpenResult OpenScript(int script, int scriptLoaded);
    // Parses the string again from the image (after a load or an applied library file).
    OpenResult RefreshMacro(int profile, int slot);
    OpenResult RefreshScript(int script);
    // The assignment page forgets what it parsed of a profile's macros.
    void ForgetProfileMacros(int profile);
    // Every script is parsed again from the image at its next opening.
    void ForgetScripts() { scriptParsed.fill(0); }

    // The list goes into the image when it holds the parsed string; a list that does not (the
    // string was never read, or was refused) leaves the image alone. 0 when it does not fit.
    int StoreMacro(int profile, int slot);
    int StoreScript(int script);
    // The list holds the parsed string and differs from what the image holds.
    int MacroUnstored(int profile, int slot) const;
    int ScriptUnstored(int script) const;

    // Editor lists by one index: 0..17 the macros, (profile - 1) * 6 + slot, then the scripts.
    StringSlot SlotAt(int index) const;
    CLVCmdList* ListAt(int index);
    int ParsedAt(int index) const;
    // The list holds rows the user made: it was cleared, or its rows are not those the image's
    // string shows. An unedited list is never stored: the mouse keeps its string byte for byte.
    int EditedAt(int index) const;
    // CLEAR made the list the user's (it is stored even where it looks like the image).
    int OwnedAt(int index) const;
    // The list as one side of an undo left it: not parsed (emptied), or parsed with these rows.
    void RestoreAt(int index, int parsed, int owned, const std::vector<uint8_t>& bytes);
    // The list shows the image's string again (after the image changed under an unedited list).
    void ReparseAt(int index);
    // The list goes into the image as leaving its editor stores it; 0 when it does not fit.
    int StoreAt(int index) { return StoreParsed(index); }

    // CLEAR: an erased header, or one never read from the mouse, gets Fire and the first delay
    // step; the list is emptied and holds the (empty) string, which the next store writes. Returns
    // 1, or 0 after "Bad Selected Macro!" / "Bad Selected Script!"; the caller then sets its loaded
    // flag.
    int ClearMacro(int profile, int slot);
    int ClearScript(int script);

    // A delay step chosen; 1 when the header changed (the window's changed state follows).
    int ChooseMacroDelayStep(int profile, int slot, int position);
    int ChooseScriptDelayStep(int script, int position);
    // A run-mode button pressed; 1 when the header changed.
    int ChooseMacroRunMode(int profile, int slot, int mode);
    int ChooseScriptRunMode(int script, int mode);

    PageToggles macroToggles;
    PageToggles scriptToggles;

private:
    OpenResult Open(int index, int loaded);
    int Clear(int index);
    int StoreParsed(int index);
    int Unstored(int index) const;
    uint8_t* ParsedFlag(int index);
    int ChooseDelayStep(const StringSlot& slot, CLVCmdList& list, int position);
    int ChooseRunMode(const StringSlot& slot, int mode);

    CIcKX41Vx* image;
    CMessageBoxes* boxes;
    std::array<CLVCmdList, kMacroLists> macroLists;
    std::array<CLVCmdList, kScriptLists> scriptLists;
    std::array<uint8_t, kMacroLists> macroParsed{};
    std::array<uint8_t, kScriptLists> scriptParsed{};
    std::array<uint8_t, kMacroLists + kScriptLists> owned{};
};

} // namespace vantor
