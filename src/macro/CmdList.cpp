#include "macro/CmdList.h"

#include "macro/RowText.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace vantor {

CLVCmdList::CLVCmdList()
{
    rows.reserve(64);
    selected.reserve(64);
}

CLVCmdList::~CLVCmdList() = default;

// The list does not own the view: it must outlive the list or be detached with nullptr first.
void CLVCmdList::AttachView(CCmdListView* listView)
{
    view = listView;
}

int CLVCmdList::SetupColumns(int icons)
{
    withIcons = icons ? 1 : 0;
    columnCount = static_cast<int>(kListColumns.size());
    return kListColumns[kDelayColumn].title == u"DELAY";
}

void CLVCmdList::Changed(int first, int last)
{
    // SetTickLength on an empty list passes 0 to -1, and the range test drops that call.
    if (view && first <= last)
        view->RowsChanged(first, last);
}

void CLVCmdList::Clear()
{
    if (view)
        view->BeginReset();
    rows.clear();
    selected.clear();
    usedBytes = 0;
    current = 0;
    focused = -1;
    cutRow = -1;
    if (view)
        view->EndReset();
}

// Adds `count` ticks of wait to row `index`. The row's byte count stays the length its encoding
// takes, so a string read with delays in any form is written back within what it was accounted.
int CLVCmdList::AddDelay(int index, int count)
{
    CmdRow& row = rows[static_cast<size_t>(index)];
    const int add = count & 0xFF;
    // Tested by subtraction, because the sum itself could overflow an int.
    if (row.ticks > std::numeric_limits<int>::max() - add)
        return kListFull;
    const int ticks = row.ticks + add;
    // Delays merge, so the size is worked out anew from the total. A one-byte row with 1 tick
    // grows to 3 bytes when 5 ticks are added, and adding 5 more leaves it at 3.
    const int bytes = RowBytes(row.opcode, ticks);
    if (usedBytes - row.bytes + bytes > capacity)
        return kListFull;
    usedBytes += bytes - row.bytes;
    row.ticks = ticks;
    row.bytes = bytes;
    Changed(index, index);
    return index;
}

int CLVCmdList::InsertRow(int index, int opcode, int first, int second)
{
    const int length = InstructionLength(opcode).length;
    if (usedBytes > capacity - length)
        return kListFull;
    if (RowCount() >= kMaxRows)
        return kListRefused;
    CmdRow row;
    BuildRowText(row, opcode, first, second);
    // One tick is the wait that needs no delay instruction, so the row takes just the
    // instruction's length.
    row.ticks = 1;
    row.bytes = length;
    if (view)
        view->BeginInsertRow(index);
    rows.insert(rows.begin() + index, std::move(row));
    selected.insert(selected.begin() + index, 0);
    // The focus follows its row: with row 3 focused, an insert at 3 moves the focus to 4.
    if (focused >= index)
        ++focused;
    usedBytes += length;
    if (view)
        view->EndInsertRow();
    return index;
}

int CLVCmdList::Append(int opcode, int first, int second)
{
    // Delays are routed to AddDelay here and in InsertBeforeSelection, so neither of them creates
    // a row for one.
    if ((opcode & 0xFF) == OpDelay) {
        if (rows.empty())
            return kListRefused; // a wait before the first instruction has no row to belong to
        return AddDelay(RowCount() - 1, first);
    }
    return InsertRow(RowCount(), opcode, first, second);
}

int CLVCmdList::InsertBeforeSelection(int opcode, int first, int second)
{
    const int c = SingleSelected();
    if (c < 0)
        return 0;
    // The length is tested before anything else, a Delay before the first row included.
    if (usedBytes > capacity - InstructionLength(opcode).length)
        return kListFull;
    if ((opcode & 0xFF) == OpDelay) {
        if (c == 0)
            return 0;
        // The wait belongs to the row above, so no row is added and the selected row keeps index
        // c.
        const int result = AddDelay(c - 1, first);
        return result < 0 ? result : c;
    }
    const int result = InsertRow(c, opcode, first, second);
    if (result == kListRefused)
        return kListFull;
    // The new row's flag is 0 and the selected flag moved down with its row, so repeated calls
    // insert in the order they are made.
    return result < 0 ? result : c + 1;
}

void CLVCmdList::DeleteSelected()
{
    int first = -1;
    // Going from the bottom up keeps the indexes still to be visited valid after an erase. `first`
    // ends as the lowest deleted index: deleting rows 1 and 3 of five leaves it at 1, where the
    // former row 2 now stands and is selected.
    for (int i = RowCount() - 1; i >= 0; --i) {
        if (!selected[static_cast<size_t>(i)])
            continue;
        if (view)
            view->BeginRemoveRow(i);
        usedBytes -= rows[static_cast<size_t>(i)].bytes;
        rows.erase(rows.begin() + i);
        selected.erase(selected.begin() + i);
        if (view)
            view->EndRemoveRow();
        first = i;
    }
    if (first < 0)
        return;
    // When the end of the list was deleted, `first` equals the row count. Nothing is selected
    // then, and `current` stays past the last row until something sets it.
    focused = -1;
    current = first;
    if (IsRow(first))
        SelectRow(first);
    else if (view)
        view->SelectionChanged();
}

void CLVCmdList::SwapRows(int a, int b)
{
    // The selection flags are not swapped; MoveUp and MoveDown clear and set them around this
    // call. Ticks and bytes travel inside the row, so the wait moves with its instruction and the
    // total stays the same.
    std::swap(rows[static_cast<size_t>(a)], rows[static_cast<size_t>(b)]);
    Changed(std::min(a, b), std::max(a, b));
}

void CLVCmdList::MoveUp()
{
    const int w = SingleSelected();
    if (w <= 0)
        return;
    // Deselecting comes first: it clears the flag at the old index and resets `current`, which
    // SelectRow then sets to the new one.
    DeselectRow(w);
    SwapRows(w - 1, w);
    SelectRow(w - 1);
}

void CLVCmdList::MoveDown()
{
    const int w = SingleSelected();
    if (RowCount() <= 1 || w < 0 || w >= RowCount() - 1)
        return;
    DeselectRow(w);
    SwapRows(w, w + 1);
    SelectRow(w + 1);
}

int CLVCmdList::SetRow(int opcode, int index, int first, int second)
{
    if (!IsRow(index))
        return 0;
    CmdRow& row = rows[static_cast<size_t>(index)];
    // The dialogs keep the instruction's length; anything else is accounted before it is taken.
    const int bytes = RowBytes(opcode, row.ticks);
    if (usedBytes - row.bytes + bytes > capacity)
        return 0;
    usedBytes += bytes - row.bytes;
    row.bytes = bytes;
    // Cleared so that operand bytes of a longer former instruction do not stay behind a shorter
    // one.
    row.operand = {};
    BuildRowText(row, opcode, first, second);
    Changed(index, index);
    return 1;
}

int CLVCmdList::SetRowTicks(int index, int ticks)
{
    if (!IsRow(index))
        return 0;
    CmdRow& row = rows[static_cast<size_t>(index)];
    const int t = ticks < 2 ? 1 : ticks;
    // The size grows in steps: going from 255 to 256 ticks costs two more bytes, as the 255 extra
    // ticks need a full pair and a final one.
    const int bytes = RowBytes(row.opcode, t);
    if (usedBytes - row.bytes + bytes > capacity)
        return 0;
    usedBytes += bytes - row.bytes;
    row.ticks = t;
    row.bytes = bytes;
    Changed(index, index);
    return 1;
}

void CLVCmdList::SetTickLength(int ms)
{
    // A tick of no length would make every delay zero and the delay field's division undefined.
    if (ms < 1)
        return;
    tickMs = ms;
    // Rows store ticks, so their sizes do not change, but the delay text of all of them does.
    Changed(0, RowCount() - 1);
}

void CLVCmdList::SelectRow(int index)
{
    if (!IsRow(index))
        return;
    current = index;
    // Other flags are left as they are; a caller that wants a single selection has to clear them
    // first.
    selected[static_cast<size_t>(index)] = 1;
    focused = index;
    if (view) {
        view->SelectionChanged();
        view->ScrollTo(index);
    }
}

void CLVCmdList::DeselectRow(int index)
{
    const int row = index < 0 ? current : index;
    if (IsRow(row))
        selected[static_cast<size_t>(row)] = 0;
    if (focused == row)
        focused = -1;
    // Reset whichever row was given, even when the index is not a row.
    current = 0;
    if (view)
        view->SelectionChanged();
}

int CLVCmdList::EditSelected(CEditDialogHost& host)
{
    const int row = SingleSelected();
    if (row < 0)
        return 0;
    // Set before the dialog runs, since the dialog functions find their row through Current().
    current = row;
    const int dialog = EditDialogFor(rows[static_cast<size_t>(row)].opcode);
    if (dialog == DialogNone)
        return 0;
    const int ok = host.RunEditDialog(dialog, *this);
    if (view)
        view->Repaint();
    if (!ok)
        return 0;
    SelectRow(current);
    return 1;
}

void CLVCmdList::SetSelected(int index, int on)
{
    if (!IsRow(index))
        return;
    // Stored as exactly 1 or 0, because SelectedCount counts the entries equal to 1.
    selected[static_cast<size_t>(index)] = on ? 1 : 0;
    if (view)
        view->SelectionChanged();
}

void CLVCmdList::ClearSelection()
{
    std::fill(selected.begin(), selected.end(), 0);
    if (view)
        view->SelectionChanged();
}

int CLVCmdList::IsSelected(int index) const
{
    return IsRow(index) ? selected[static_cast<size_t>(index)] : 0;
}

int CLVCmdList::SelectedCount() const
{
    return static_cast<int>(std::count(selected.begin(), selected.end(), 1));
}

int CLVCmdList::SingleSelected() const
{
    int found = -1;
    for (int i = 0; i < RowCount(); ++i) {
        if (!selected[static_cast<size_t>(i)])
            continue;
        if (found >= 0)
            return -1;
        found = i;
    }
    return found;
}

std::u16string CLVCmdList::DelayText(int index) const
{
    if (!IsRow(index))
        return {};
    return FormatDelay(DelayMs(rows[static_cast<size_t>(index)].ticks, tickMs));
}

int CLVCmdList::RowKindAt(int index) const
{
    return IsRow(index) ? InstructionLength(rows[static_cast<size_t>(index)].opcode).kind
                        : KindControl;
}

} // namespace vantor
