#pragma once

#include "engine/EditSteps.h"

#include <QObject>
#include <QPointer>
#include <QUndoStack>

#include <functional>

class QWidget;

namespace vantor {

class CMainFrameEngine;

// Undo and redo of the user's edits in the main window, on Qt's undo stack. Whatever changed in
// the edit image and the editors' lists between two presses of a key or a mouse button is one
// step; typing on in the same field joins the step before. Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z
// redo, also while a text field of the window has the focus (an edit dialog keeps the keys for its
// own fields). Nothing is recorded while a job runs, without a mouse, or while a recording takes
// its keys.
class CEditHistory : public QObject
{
    Q_OBJECT
public:
    // `window` is the main window whose input is watched; `refresh` shows the pages again after
    // an undo or redo; `recording` tells whether an editor records.
    CEditHistory(QWidget& window, CMainFrameEngine& engine, std::function<void()> refresh,
                 std::function<bool()> recording);
    ~CEditHistory() override;

    // Records what changed since the last step as a new step.
    void Record();
    // Jobs and loads: the current state becomes the base of the next step.
    void Rebase();
    // A new connection or none: the history is forgotten.
    void Clear();
    void Undo();
    void Redo();
    // Puts one side of a step back and shows it (the stack's commands call it).
    void Apply(const EditStep& step, bool undo);

    QUndoStack stack;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Allowed() const;

    QWidget* window;
    CMainFrameEngine* engine;
    CEditRecorder recorder;
    std::function<void()> refresh;
    std::function<bool()> recording;
    QPointer<QWidget> typingField; // the text field the last key press typed into
    int action = 0;                // counts the presses: the parts of one action are one step
    bool applying = false;         // an undo or redo is being shown
};

} // namespace vantor
