#pragma once

#include "model/AddressMap.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vantor {

class CIcKX41Vx;
class CPauser;

inline constexpr int kTransferListCapacity = 8193;
inline constexpr int kNoMacroSelected = 10;
inline constexpr int kNoScriptSelected = 8;
inline constexpr int kScriptReadPauseMs = 10;

// Flags of the shared scripts a list already covers, so that a script referenced twice goes once.
using ScriptFlags = std::array<uint8_t, kMaxScripts>;

// The address list of the one running transfer, with the selections and loaded flags its builders
// read. The main window's engine owns it; `editImage` tells the builders which image is the edit
// image, `pauser` paces the reads they make while building.
struct TransferState
{
    std::array<int32_t, kTransferListCapacity> transferList{};
    int32_t listCount = 0;
    int32_t listPos = 0;

    int currentProfile = 1;                 // 1..3
    int selectedMacro = kNoMacroSelected;   // button 2..7, 10 none
    int selectedScript = kNoScriptSelected; // 0..7, 8 none
    std::array<std::array<uint8_t, kMacroSlots>, kMaxProfiles> macroLoaded{}; // [profile-1][slot]
    ScriptFlags scriptLoaded{};

    const CIcKX41Vx* editImage = nullptr;
    CPauser* pauser = nullptr;
};

// Every builder appends at `listCount` and reports 1 or 0; after a 0 the caller drops the list.
// A builder also fails rather than list an address outside the image or past the list's capacity.

// First load after a connection (edit image): identity, DPI, report rate, profile list, the
// current profile's area with the script table.
int BuildConnectList(TransferState& state, CIcKX41Vx& edit);

// The 50 bytes of profile p, the headers of its six macro blocks and, when asked, the script table.
int AppendProfileArea(TransferState& state, const CIcKX41Vx& image, int profile, bool withScripts);

// KX63: the profile block and, when asked, the headers of the six action blocks.
int AppendKX63Area(TransferState& state, const CIcKX41Vx& image, bool withSlotHeaders);

// One macro block: its three header bytes and its instructions. With readNow the length byte is
// read from the mouse first.
int AppendMacroBlock(TransferState& state, CIcKX41Vx& image, int profile, int slot, bool readNow);

// One script: its mode byte, header and instructions. With readNow the length bytes are read first.
int AppendScript(TransferState& state, CIcKX41Vx& image, int script, bool readNow);
int AppendKX63Script(TransferState& state, CIcKX41Vx& image, int script, bool readNow);

// The instruction bytes of the script a function code runs (a KX41-style code; KX63 codes mapped
// to their row first). Gives the count (0: nothing to move) and sets `start`; a script already
// in `taken` or longer than its limit gives 0. Marks the script taken otherwise.
int ScriptRange(const CIcKX41Vx& image, int code, ScriptFlags& taken, int& start);

// What phase 2 of a profile load reads before it can list the scripts (not for a first load, whose
// area brought them): the mode byte and header of every script a button of profile p runs, in
// button order and as often as buttons run it; KX63: the headers of the six action blocks.
std::vector<int> ReferencedDataReads(const CIcKX41Vx& image, int profile, bool firstLoad);

// Phase 2 of a profile load: the macro data of profile p and the scripts its buttons run.
// 0 when nothing was added (no phase 2). `readsDone`: the job read what ReferencedDataReads names
// in ticks of its own; otherwise they are read here, a failed read leaving the cell as it was.
int AppendReferencedData(TransferState& state, CIcKX41Vx& image, int profile, bool firstLoad,
                         bool readsDone = false);

// The data a profile save moves after its area: macros (loaded ones only on the edit image),
// script headers unless already listed, and the scripts the buttons run.
int AppendReferencedDataForSave(TransferState& state, CIcKX41Vx& image, int profile,
                                bool headersListed);
int AppendKX63ReferencedData(TransferState& state, const CIcKX41Vx& image, bool withSlotHeaders);

// Every dirty address of the edit image, ascending.
int BuildDirtyList(TransferState& state, const CIcKX41Vx& edit);

} // namespace vantor
