#pragma once

#include "device/IcKX41Vx.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vantor {

class CMainFrameEngine;

inline constexpr int kEditorLists = 26; // 18 macros, then 8 scripts

// One cell as an edit found it and left it.
struct CellChange
{
    int address = 0;
    ImageCell before;
    ImageCell after;
};

// One editor list (macro or script rows not yet stored into the image) as an edit found it and
// left it, as the instruction bytes the rows encode to, with whether it held a string at all and
// whether CLEAR made it the user's.
struct ListChange
{
    int list = 0; // 0..17 macro (profile - 1) * 6 + slot, 18..25 script
    std::vector<uint8_t> before;
    std::vector<uint8_t> after;
    uint8_t parsedBefore = 1;
    uint8_t parsedAfter = 1;
    uint8_t ownedBefore = 0;
    uint8_t ownedAfter = 0;
};

// One loaded mark (the image holds that macro's or script's data) as an edit found it and left
// it.
struct MarkChange
{
    int list = 0; // as ListChange
    uint8_t before = 0;
    uint8_t after = 0;
};

// What one user action changed; undone and redone as a whole.
struct EditStep
{
    std::vector<CellChange> cells;
    std::vector<ListChange> lists;
    std::vector<MarkChange> marks;
    // The window's changed state on either side (it is not always what the flags say: a page
    // rebuild clears it over cells the rebuild itself tidied).
    uint8_t changedBefore = 0;
    uint8_t changedAfter = 0;

    bool Empty() const { return cells.empty() && lists.empty() && marks.empty(); }
    // Whether both steps touched exactly the same cells and no list (typing on in one field).
    bool SameCells(const EditStep& other) const;
    // Takes `later` in: this step now ends where `later` ends.
    void Merge(const EditStep& later);
};

// Everything the pages edit: the edit image and the editors' parsed lists.
struct EditState
{
    std::array<ImageCell, kImageCells> cells{};
    std::array<std::vector<uint8_t>, kEditorLists> lists;
    std::array<uint8_t, kEditorLists> parsed{};
    std::array<uint8_t, kEditorLists> owned{};
    std::array<uint8_t, kEditorLists> marks{};
    uint8_t changed = 0;
};

// Finds what the user changed between two moments and puts it back on undo and redo. The
// baseline is the state after the last step; jobs and loads move it on without a step.
class CEditRecorder
{
public:
    explicit CEditRecorder(CMainFrameEngine& engine);

    // The current state becomes the baseline; nothing is recorded.
    void Rebase();
    // What changed since the baseline, which moves on to the current state. Opening a macro or
    // script (its list parsed, nothing else changed) is no edit; a list parsed or forgotten along
    // with other changes (a library load) belongs to the step.
    EditStep Take();
    // Puts the cells and lists of one side of `step` back (`undo`: the side before it) and
    // rebases, loaded marks and the lists' parsed state included. A cell the mouse has received or
    // been read into since keeps what the PC knows of the mouse, and is changed exactly when its
    // value differs from the mouse's; a side on which the user had not changed the cell is what
    // the mouse holds. A list that showed its string as the image held it shows the string the
    // step puts back. Returns the changed state to show: that side's, or -1 when the mouse moved
    // on and the flags decide.
    int Apply(const EditStep& step, bool undo);

private:
    void Capture(EditState& state) const;
    CMainFrameEngine* engine;
    EditState baseline;
};

} // namespace vantor
