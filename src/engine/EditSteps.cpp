// What one user action changed in the edit image and the editors' lists, for undo and redo.
#include "engine/EditSteps.h"

#include "engine/MainFrameEngine.h"
#include "macro/Instruction.h"
#include "model/AddressMap.h"

#include <memory>

namespace vantor {

namespace {

// Flags and the mouse's byte count too: a cell whose value stayed the same can still differ and
// become part of a step.
bool SameCell(const ImageCell& a, const ImageCell& b)
{
    return a.loaded == b.loaded && a.dirty == b.dirty && a.mouse == b.mouse && a.value == b.value;
}

// Macros come first, six per profile: index 8 is profile 2, slot 2. Scripts follow from 18, so
// index 20 is script 2.
CLVCmdList* ListAt(CStringPages& strings, int index)
{
    if (index < kMacroLists)
        return strings.MacroList(index / kMacroSlots + 1, index % kMacroSlots);
    return strings.ScriptList(index - kMacroLists);
}

bool ParsedAt(const CStringPages& strings, int index)
{
    if (index < kMacroLists)
        return strings.MacroParsed(index / kMacroSlots + 1, index % kMacroSlots) != 0;
    return strings.ScriptParsed(index - kMacroLists) != 0;
}

} // namespace

bool EditStep::SameCells(const EditStep& other) const
{
    if (!lists.empty() || !other.lists.empty() || cells.size() != other.cells.size())
        return false;
    // Comparing position by position is enough because Take collects cells in ascending address
    // order.
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].address != other.cells[i].address)
            return false;
    return true;
}

// Pairs cells by position, so it is meant for steps for which SameCells holds. The before side
// stays, and one undo goes back past both edits.
void EditStep::Merge(const EditStep& later)
{
    for (size_t i = 0; i < cells.size() && i < later.cells.size(); ++i)
        cells[i].after = later.cells[i].after;
    changedAfter = later.changedAfter;
}

CEditRecorder::CEditRecorder(CMainFrameEngine& engine_) : engine(&engine_)
{
    // Reads the engine's image and lists immediately, so they must be constructed before the
    // recorder.
    Rebase();
}

void CEditRecorder::Capture(EditState& state) const
{
    state.cells = engine->editImage.cells;
    state.changed = engine->editChanged;
    for (int i = 0; i < kEditorLists; ++i) {
        const size_t index = static_cast<size_t>(i);
        state.parsed[index] = ParsedAt(engine->strings, i) ? 1 : 0;
        // Rebase reuses the baseline's vectors, so old bytes are dropped first; a list that is not
        // parsed stays empty.
        state.lists[index].clear();
        if (const CLVCmdList* list = ListAt(engine->strings, i); list && state.parsed[index])
            EncodeString(*list, state.lists[index]);
    }
}

void CEditRecorder::Rebase()
{
    Capture(baseline);
}

EditStep CEditRecorder::Take()
{
    // The state holds a full image of cells, so it is kept off the stack.
    auto now = std::make_unique<EditState>();
    Capture(*now);
    EditStep step;
    step.changedBefore = baseline.changed;
    step.changedAfter = now->changed;
    for (int a = 0; a < kImageCells; ++a) {
        const size_t index = static_cast<size_t>(a);
        if (!SameCell(baseline.cells[index], now->cells[index]))
            step.cells.push_back({a, baseline.cells[index], now->cells[index]});
    }
    for (int i = 0; i < kEditorLists; ++i) {
        const size_t index = static_cast<size_t>(i);
        if (baseline.parsed[index] && now->parsed[index] &&
            baseline.lists[index] != now->lists[index])
            step.lists.push_back({i, baseline.lists[index], now->lists[index]});
    }
    baseline = *now;
    return step;
}

int CEditRecorder::Apply(const EditStep& step, bool undo)
{
    bool exact = true;
    for (const CellChange& change : step.cells) {
        ImageCell* cell = engine->editImage.Cell(change.address);
        if (!cell)
            continue;
        const ImageCell& left = undo ? change.after : change.before;
        const ImageCell& target = undo ? change.before : change.after;
        // If the loaded flag and the mouse's byte are still those of the side being left, nothing
        // was exchanged since, and the whole cell can go back, dirty flag included.
        if (cell->loaded == left.loaded && cell->mouse == left.mouse) {
            *cell = target;
            continue;
        }
        // The mouse received or gave this byte since: what it holds decides the changed flag.
        exact = false;
        cell->value = target.value;
        // With 5 in the mouse, going back to 5 clears the flag and going back to 7 sets it; a cell
        // never loaded is always dirty.
        cell->dirty = cell->loaded && (target.value & 0xFF) == cell->mouse ? 0 : 1;
    }
    for (const ListChange& change : step.lists) {
        CLVCmdList* list = ListAt(engine->strings, change.list);
        // A list closed since the step is left alone, as there are no parsed rows to replace.
        if (list && ParsedAt(engine->strings, change.list))
            ParseString(undo ? change.before : change.after, *list);
    }
    // Moves the baseline along, so that the next Take does not record this undo or redo as a new
    // edit.
    Rebase();
    if (!exact)
        return -1;
    return undo ? step.changedBefore : step.changedAfter;
}

} // namespace vantor
