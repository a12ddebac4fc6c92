#include "app/EditHistory.h"

#include "engine/MainFrameEngine.h"
#include "engine/SaveSummary.h"
#include "macropages/KeyInput.h"
#include "model/AddressMap.h"
#include "pages/KeyEvents.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QUndoCommand>
#include <QWidget>

#include <algorithm>

namespace vantor {

namespace {

constexpr int kTypingId = 1;

// What a step changed, in the words of the save summary: "Profile 2 · Button-4".
QString StepText(const CMainFrameEngine& engine, const EditStep& step)
{
    std::vector<int> addresses;
    for (const CellChange& change : step.cells)
        addresses.push_back(change.address);
    const int family = engine.editImage.Family();
    for (const ListChange& change : step.lists) {
        const StringSlot slot =
            change.list < kMacroLists
                ? MacroSlot(family, change.list / kMacroSlots + 1, change.list % kMacroSlots)
                : ScriptSlot(family, change.list - kMacroLists);
        if (slot.valid)
            addresses.push_back(slot.lengthAddress);
    }
    QStringList places;
    for (const std::u16string& place : PlacesOf(engine.editImage, engine.layoutIndex, addresses))
        places << QString::fromStdU16String(place);
    if (places.size() > 3)
        return places.mid(0, 3).join(QStringLiteral(", ")) + QStringLiteral(", ...");
    return places.join(QStringLiteral(", "));
}

// Takes `later` into `step`, cell by cell and list by list: `step` then ends where `later` ends.
void MergeSteps(EditStep& step, const EditStep& later)
{
    for (const CellChange& change : later.cells) {
        auto it = std::find_if(step.cells.begin(), step.cells.end(),
                               [&](const CellChange& c) { return c.address == change.address; });
        if (it != step.cells.end())
            it->after = change.after;
        else
            step.cells.insert(std::upper_bound(step.cells.begin(), step.cells.end(), change,
                                               [](const CellChange& a, const CellChange& b) {
                                                   return a.address < b.address;
                                               }),
                              change);
    }
    for (const ListChange& change : later.lists) {
        auto it = std::find_if(step.lists.begin(), step.lists.end(),
                               [&](const ListChange& l) { return l.list == change.list; });
        if (it == step.lists.end()) {
            step.lists.push_back(change);
            continue;
        }
        it->after = change.after;
        it->parsedAfter = change.parsedAfter;
        it->ownedAfter = change.ownedAfter;
    }
    for (const MarkChange& change : later.marks) {
        auto it = std::find_if(step.marks.begin(), step.marks.end(),
                               [&](const MarkChange& m) { return m.list == change.list; });
        if (it != step.marks.end())
            it->after = change.after;
        else
            step.marks.push_back(change);
    }
    step.changedAfter = later.changedAfter;
}

// One step on the stack. It is pushed after the edit happened, so its first redo does nothing.
// The parts of one user action (one press) make one step, and so does typing on in one field.
class CEditCommand : public QUndoCommand
{
public:
    CEditCommand(CEditHistory& history_, EditStep step_, QWidget* field_, int action_,
                 const QString& text)
        : QUndoCommand(text), history(&history_), step(std::move(step_)), field(field_),
          action(action_)
    {
    }
    void undo() override { history->Apply(step, true); }
    void redo() override
    {
        if (fresh) {
            fresh = false;
            return;
        }
        history->Apply(step, false);
    }
    int id() const override { return kTypingId; }
    bool mergeWith(const QUndoCommand* other) override
    {
        const auto* later = static_cast<const CEditCommand*>(other);
        if (later->action == action) {
            MergeSteps(step, later->step);
            return true;
        }
        if (!field || later->field != field || !step.SameCells(later->step))
            return false;
        step.Merge(later->step);
        action = later->action;
        return true;
    }

private:
    CEditHistory* history;
    EditStep step;
    QPointer<QWidget> field;
    int action = 0;
    bool fresh = true;
};

bool IsUndo(const QKeyEvent& key)
{
    return key.matches(QKeySequence::Undo);
}

bool IsRedo(const QKeyEvent& key)
{
    const QKeyCombination combination = key.keyCombination();
    return key.matches(QKeySequence::Redo) ||
           combination == QKeyCombination(Qt::ControlModifier, Qt::Key_Y) ||
           combination == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z);
}

// The key-capture fields, the recording surface and the one-key field store the key pressed,
// whatever it is.
bool CapturesKeys(QWidget* widget)
{
    return qobject_cast<CCaptureWindow*>(widget) || dynamic_cast<CUsKeyCharEdit*>(widget);
}

// Whether `widget` is in the main window or in a dialog the window opened.
bool Within(QWidget* widget, QWidget* window)
{
    for (QWidget* w = widget->window(); w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (w == window)
            return true;
    return false;
}

} // namespace

CEditHistory::CEditHistory(QWidget& window_, CMainFrameEngine& engine_,
                           std::function<void()> refresh_, std::function<bool()> recording_)
    : window(&window_), engine(&engine_), recorder(engine_), refresh(std::move(refresh_)),
      recording(std::move(recording_))
{
    qApp->installEventFilter(this);
}

CEditHistory::~CEditHistory()
{
    qApp->removeEventFilter(this);
}

bool CEditHistory::Allowed() const
{
    return !applying && engine->connected == 1 && !engine->jobRunning &&
           !(recording && recording());
}

void CEditHistory::Record()
{
    if (!Allowed())
        return;
    EditStep step = recorder.Take();
    if (step.Empty())
        return;
    const QString text = StepText(*engine, step);
    stack.push(new CEditCommand(*this, std::move(step), typingField, action, text));
}

void CEditHistory::Rebase()
{
    recorder.Rebase();
}

void CEditHistory::Clear()
{
    stack.clear();
    typingField = nullptr;
    recorder.Rebase();
}

void CEditHistory::Undo()
{
    Record();
    if (Allowed())
        stack.undo();
}

void CEditHistory::Redo()
{
    Record();
    if (Allowed())
        stack.redo();
}

void CEditHistory::Apply(const EditStep& step, bool undo)
{
    typingField = nullptr;
    applying = true;
    recorder.Apply(step, undo);
    if (refresh)
        refresh();
    // The changed state comes from the image and the editors as they are now, never from a
    // state recorded with the step: the mouse may have received either side since.
    engine->RecomputeEditChanged();
    applying = false;
    // Showing the pages may tidy a value (a foreign delay step, a speed step): no step of its own.
    recorder.Rebase();
}

// Every key or mouse button press and wheel turn in the window first closes the step of the
// action before it.
bool CEditHistory::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress &&
        type != QEvent::MouseButtonDblClick && type != QEvent::Wheel)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !Within(widget, window))
        return false;
    Record();
    ++action;
    if (type != QEvent::KeyPress) {
        typingField = nullptr;
        return false;
    }
    // The undo keys belong to the window; an edit dialog keeps its own for its fields, and a
    // field that captures keys takes every key, these too.
    const auto* key = static_cast<QKeyEvent*>(event);
    if (widget->window() == window && !(recording && recording()) && !CapturesKeys(widget) &&
        (IsUndo(*key) || IsRedo(*key))) {
        if (IsUndo(*key))
            Undo();
        else
            Redo();
        return true;
    }
    // A key a text field passes on to its parents still types into that field.
    if (qobject_cast<QLineEdit*>(widget))
        typingField = widget;
    else if (!typingField || !widget->isAncestorOf(typingField))
        typingField = nullptr;
    return false;
}

} // namespace vantor
