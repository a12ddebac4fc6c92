#pragma once

#include "macro/Instruction.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

class CLVCmdList;

// What the view of a command list is told when the list changes; the item model that shows a
// list implements it and reads everything else from the list itself.
class CCmdListView
{
public:
    virtual ~CCmdListView() = default;
    virtual void BeginInsertRow(int /*index*/) {}
    virtual void EndInsertRow() {}
    virtual void BeginRemoveRow(int /*index*/) {}
    virtual void EndRemoveRow() {}
    virtual void BeginReset() {}
    virtual void EndReset() {}
    // Text, icon or delay text of rows first..last changed.
    virtual void RowsChanged(int /*first*/, int /*last*/) {}
    virtual void SelectionChanged() {}
    virtual void ScrollTo(int /*index*/) {}
    // An edit dialog closed over the list; the view repaints.
    virtual void Repaint() {}
};

// The instruction edit dialogs, by resource number.
enum EditDialog : int
{
    DialogNone = 0,
    DialogMouseAction = 604,
    DialogMotion8 = 605,
    DialogMotion16 = 606,
    DialogAbsoluteMotion = 607,
    DialogConsumer = 608,
    DialogRepeatLoop = 610,
    DialogKeyboard = 611,
};

// The dialog that edits a row of `opcode`; DialogNone for rows without one.
inline constexpr int EditDialogFor(int opcode)
{
    const int op = opcode & 0xFF;
    switch (op) {
    case OpAllKeysUp:
    case OpDelay:
    case OpPause:
    case OpLoopEnd:
    case OpScriptStop:
        return DialogNone;
    case OpLoopStart:
        return DialogRepeatLoop;
    case OpConsumer:
        return DialogConsumer;
    case OpMotion8:
        return DialogMotion8;
    case OpMotion16:
        return DialogMotion16;
    case OpAbsoluteMotion:
        return DialogAbsoluteMotion;
    default:
        break;
    }
    const int kind = InstructionLength(op).kind;
    if (kind == KindButtonDown || kind == KindButtonUp || kind == KindWheelDown ||
        kind == KindWheelUp)
        return DialogMouseAction;
    return DialogKeyboard;
}

// Runs one modal edit dialog over the list's `current` row; the window supplies it.
class CEditDialogHost
{
public:
    virtual ~CEditDialogHost() = default;
    // 1 when the dialog ended with OK.
    virtual int RunEditDialog(int dialog, CLVCmdList& list) = 0;
};

// A column of the list's view.
struct ListColumn
{
    std::u16string_view title;
    int width;
};

inline constexpr std::array<ListColumn, 2> kListColumns = {{
    {u"INSTRUCTION", 145},
    {u"DELAY", 85},
}};
inline constexpr int kDelayColumn = 1;

// Results of the adding operations.
inline constexpr int kListRefused = -1;
inline constexpr int kListFull = -3;

// The editable form of one macro or script: its rows in order, its selection and the byte
// accounting that keeps it within its string's capacity.
class CLVCmdList
{
public:
    CLVCmdList();
    virtual ~CLVCmdList();

    CLVCmdList(const CLVCmdList&) = delete;
    CLVCmdList& operator=(const CLVCmdList&) = delete;

    // The view told of changes; nullptr for none.
    void AttachView(CCmdListView* listView);

    // Gives the view its two columns, with or without row icons; 1 when DELAY is column 1.
    int SetupColumns(int withIcons);
    int ColumnCount() const { return columnCount; }
    int HasIcons() const { return withIcons; }

    void Clear();
    // Adds one instruction at the end; a Delay adds its ticks to the last row. Returns the index of
    // the row that carries it, kListRefused when there is no such row, kListFull when it does not
    // fit.
    int Append(int opcode, int first = 0, int second = 0);
    // Inserts before the single selected row; a Delay adds to the row above it. Returns the new
    // index of the selected row, 0 when nothing was inserted, kListFull when it does not fit.
    int InsertBeforeSelection(int opcode, int first = 0, int second = 0);
    void DeleteSelected();
    void MoveUp();
    void MoveDown();
    // Replaces the instruction of row `index`, keeping its wait; 0 when the index is not a row or
    // the new instruction would not fit.
    int SetRow(int opcode, int index, int first, int second);
    // Gives row `index` a wait of `ticks` (at least 1); 0 when it would not fit.
    int SetRowTicks(int index, int ticks);
    // Tick length in milliseconds; values below 1 are ignored.
    void SetTickLength(int ms);
    void SelectRow(int index);
    void DeselectRow(int index = -1);
    // Opens the dialog of the single selected row; 1 when it ended with OK.
    int EditSelected(CEditDialogHost& host);

    // The user's own selection, as the view reports it.
    void SetSelected(int index, int selected);
    void ClearSelection();
    int IsSelected(int index) const;
    int SelectedCount() const;
    // The selected row when exactly one is selected, otherwise -1.
    int SingleSelected() const;

    int RowCount() const { return static_cast<int>(rows.size()); }
    const CmdRow& Row(int index) const { return rows[static_cast<size_t>(index)]; }
    const std::vector<CmdRow>& Rows() const { return rows; }
    // One flag per row: 1 when the row is selected.
    const std::vector<uint8_t>& Selection() const { return selected; }
    int UsedBytes() const { return usedBytes; }
    int Capacity() const { return capacity; }
    void SetCapacity(int bytes) { capacity = bytes < 0 ? 0 : bytes; }
    int TickMs() const { return tickMs; }
    int Current() const { return current; }
    int Focused() const { return focused; }
    std::u16string DelayText(int index) const;
    int RowKindAt(int index) const;
    // Where a string read into the list was shortened to fit it: the row before which the first
    // instruction left out stood; -1 when all of it was taken. Emptying the list clears it.
    int CutRow() const { return cutRow; }
    void SetCutRow(int row) { cutRow = row < 0 ? -1 : row; }

private:
    int IsRow(int index) const { return index >= 0 && index < RowCount(); }
    int AddDelay(int index, int count);
    int InsertRow(int index, int opcode, int first, int second);
    void SwapRows(int a, int b);
    void Changed(int first, int last);

    std::vector<CmdRow> rows;
    std::vector<uint8_t> selected;
    int capacity = 0;
    int usedBytes = 0;
    int tickMs = 12;
    int current = 0;
    int focused = -1;
    int columnCount = 0;
    int withIcons = 0;
    int cutRow = -1;
    CCmdListView* view = nullptr;
};

} // namespace vantor
