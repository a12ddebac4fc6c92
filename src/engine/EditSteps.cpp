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

uint8_t& MarkAt(TransferState& transfer, int index)
{
    if (index < kMacroLists)
        return transfer.macroLoaded[static_cast<size_t>(index / kMacroSlots)]
                                   [static_cast<size_t>(index % kMacroSlots)];
    return transfer.scriptLoaded[static_cast<size_t>(index - kMacroLists)];
}

// The editor list the window shows, or -1.
int OpenList(const CMainFrameEngine& engine)
{
    const TransferState& t = engine.transfer;
    if (engine.editMode == 1)
        return (t.currentProfile - 1) * kMacroSlots + t.selectedMacro - 2;
    if (engine.editMode == 2)
        return kMacroLists + t.selectedScript;
    return -1;
}

// The step changed a byte of the string of editor list `index`.
bool TouchesString(const EditStep& step, const StringSlot& slot, int capacity)
{
    if (!slot.valid)
        return false;
    for (const CellChange& change : step.cells) {
        const int a = change.address;
        if (a == slot.lengthAddress || a == slot.lengthHighAddress ||
            (a >= slot.dataAddress && a < slot.dataAddress + capacity))
            return true;
    }
    return false;
}

} // namespace

bool EditStep::SameCells(const EditStep& other) const
{
    if (!lists.empty() || !other.lists.empty() || !marks.empty() || !other.marks.empty() ||
        cells.size() != other.cells.size())
        return false;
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
    CStringPages& strings = engine->strings;
    for (int i = 0; i < kEditorLists; ++i) {
        const size_t index = static_cast<size_t>(i);
        state.parsed[index] = strings.ParsedAt(i) ? 1 : 0;
        state.owned[index] = strings.OwnedAt(i) ? 1 : 0;
        state.marks[index] = MarkAt(engine->transfer, i);
        state.lists[index].clear();
        if (const CLVCmdList* list = strings.ListAt(i); list && state.parsed[index])
            EncodeString(*list, state.lists[index]);
    }
}

void CEditRecorder::Rebase()
{
    Capture(baseline);
}

EditStep CEditRecorder::Take()
{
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
        if (baseline.marks[index] != now->marks[index])
            step.marks.push_back({i, baseline.marks[index], now->marks[index]});
    }
    // A list opened or forgotten while nothing else changed is no edit of its own.
    const bool alone = step.cells.empty() && step.marks.empty();
    for (int i = 0; i < kEditorLists; ++i) {
        const size_t index = static_cast<size_t>(i);
        const bool bothParsed = baseline.parsed[index] && now->parsed[index];
        const bool changed = baseline.parsed[index] != now->parsed[index] ||
                             (bothParsed && (baseline.lists[index] != now->lists[index] ||
                                             baseline.owned[index] != now->owned[index]));
        if (!changed || (alone && !bothParsed && !now->owned[index]))
            continue;
        step.lists.push_back({i, baseline.lists[index], now->lists[index], baseline.parsed[index],
                              now->parsed[index], baseline.owned[index], now->owned[index]});
    }
    baseline = *now;
    return step;
}

int CEditRecorder::Apply(const EditStep& step, bool undo)
{
    CStringPages& strings = engine->strings;
    // Lists that show their string as the image holds it follow the string the step puts back.
    std::array<bool, kEditorLists> follow{};
    for (int i = 0; i < kEditorLists; ++i) {
        const CLVCmdList* list = strings.ListAt(i);
        follow[static_cast<size_t>(i)] = list && strings.ParsedAt(i) && !strings.EditedAt(i) &&
                                         TouchesString(step, strings.SlotAt(i), list->Capacity());
    }
    bool exact = true;
    for (const CellChange& change : step.cells) {
        ImageCell* cell = engine->editImage.Cell(change.address);
        if (!cell)
            continue;
        const ImageCell& left = undo ? change.after : change.before;
        const ImageCell& target = undo ? change.before : change.after;
        if (cell->loaded == left.loaded && cell->mouse == left.mouse) {
            *cell = target;
            continue;
        }
        // The mouse received or gave this byte since: what it holds decides the changed flag, and
        // a side on which the PC knew nothing of the byte (never read, never changed) is the
        // mouse's byte.
        exact = false;
        if (!cell->loaded) {
            cell->value = target.value;
            cell->dirty = target.dirty;
        } else if (!target.loaded && !target.dirty) {
            cell->value = cell->mouse;
            cell->dirty = 0;
        } else {
            cell->value = target.value;
            cell->dirty = (target.value & 0xFF) == cell->mouse ? 0 : 1;
        }
    }
    for (const MarkChange& change : step.marks) {
        uint8_t& mark = MarkAt(engine->transfer, change.list);
        if (mark == (undo ? change.after : change.before))
            mark = undo ? change.before : change.after;
    }
    for (const ListChange& change : step.lists) {
        const CLVCmdList* list = strings.ListAt(change.list);
        if (!list)
            continue;
        // A list a load has changed since is left as the load made it.
        const uint8_t leftParsed = undo ? change.parsedAfter : change.parsedBefore;
        std::vector<uint8_t> rows;
        if (strings.ParsedAt(change.list))
            EncodeString(*list, rows);
        if ((strings.ParsedAt(change.list) != 0) != (leftParsed != 0) ||
            (leftParsed && rows != (undo ? change.after : change.before)))
            continue;
        strings.RestoreAt(change.list, undo ? change.parsedBefore : change.parsedAfter,
                          undo ? change.ownedBefore : change.ownedAfter,
                          undo ? change.before : change.after);
        follow[static_cast<size_t>(change.list)] = false;
        // Rows put back into an editor that is not open go into the image at once, as leaving
        // the editor would have put them: no editor holds rows that no save writes.
        if (change.list != OpenList(*engine) && strings.EditedAt(change.list)) {
            strings.StoreAt(change.list);
            exact = false;
        }
    }
    for (int i = 0; i < kEditorLists; ++i)
        if (follow[static_cast<size_t>(i)] && strings.EditedAt(i))
            strings.ReparseAt(i);
    Rebase();
    if (!exact)
        return -1;
    return undo ? step.changedBefore : step.changedAfter;
}

} // namespace vantor
