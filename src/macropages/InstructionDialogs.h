#pragma once

#include "macro/CmdList.h"
#include "macro/EditDialogs.h"
#include "macro/KeyCapture.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;

namespace vantor {

class CCmdKeyInput;

// Base of the seven instruction edit dialogs: the caption, the delay field 1697 between "Delay:"
// and "ms", OK (1) and Cancel (2). OK runs the dialog's OK step and always ends the dialog with
// OK; a step whose validation fails changes nothing. Cancel leaves the row as it was.
class CInstructionDialog : public QDialog
{
    Q_OBJECT
public:
    CInstructionDialog(QWidget* parent, int dialog, const char* caption, CLVCmdList& list);

    int Number() const { return number; }
    // 1 when the last OK step changed the row.
    int Applied() const { return applied; }
    QLineEdit* DelayField() const { return delay; }

    void accept() override;

protected:
    // The dialog's own OK step; 1 when it changed the row.
    virtual int ApplyOk() = 0;
    std::u16string DelayText() const;
    // A text field of at most nine characters, numbered `control`.
    QLineEdit* NumberField(int control);
    QLabel* Label(const char* text);

    CLVCmdList* list;
    QGridLayout* grid;

private:
    int number;
    int applied = 0;
    QLineEdit* delay;
};

// 604 "Instruction Edit: Mouse Action": the button or wheel step of the row, list 1689.
class CMouseActionDialog : public CInstructionDialog
{
    Q_OBJECT
public:
    CMouseActionDialog(QWidget* parent, CLVCmdList& list);
    QComboBox* actions;

protected:
    int ApplyOk() override;
};

// 605, 606 and 607: the two motion values, edits 1692 after "X=" and 1693 after "Y=".
class CMotionDialog : public CInstructionDialog
{
    Q_OBJECT
public:
    CMotionDialog(QWidget* parent, int dialog, CLVCmdList& list);
    QLineEdit* x;
    QLineEdit* y;

protected:
    int ApplyOk() override;
};

// 608 "Instruction Edit: Consumer Control": list 1694, and label 1695 "HID Code:" with edit 1696
// for a usage without a name.
class CConsumerDialog : public CInstructionDialog
{
    Q_OBJECT
public:
    CConsumerDialog(QWidget* parent, CLVCmdList& list);
    QComboBox* usages;
    QLabel* hidLabel;
    QLineEdit* hidCode;

protected:
    int ApplyOk() override;

private:
    void Show(const ConsumerDialogState& state);
};

// 610 "Instruction Edit: Repeat Loop ": the number of runs, edit 1698.
class CRepeatLoopDialog : public CInstructionDialog
{
    Q_OBJECT
public:
    CRepeatLoopDialog(QWidget* parent, CLVCmdList& list);
    QLineEdit* count;

protected:
    int ApplyOk() override;
};

// 611 "Instruction Edit: Keyboard": the key of the row, captured in field 1699.
class CKeyboardDialog : public CInstructionDialog
{
    Q_OBJECT
public:
    CKeyboardDialog(QWidget* parent, CLVCmdList& list);
    CCmdKeyField field;
    CCmdKeyInput* keyInput;

protected:
    int ApplyOk() override;
};

// The dialog for a row family (604 ... 611), nullptr for any other number.
std::unique_ptr<CInstructionDialog> CreateInstructionDialog(int dialog, CLVCmdList& list,
                                                            QWidget* parent);

// Runs the dialogs modally over the window; the command lists ask it when a row is double-clicked.
class CEditDialogRunner : public CEditDialogHost
{
public:
    explicit CEditDialogRunner(QWidget* parent) : parent(parent) {}
    int RunEditDialog(int dialog, CLVCmdList& list) override;

    // Called with each dialog once it is built and before it runs (the screenshot tool, tests).
    std::function<void(CInstructionDialog&)> onOpened;

private:
    QWidget* parent;
};

} // namespace vantor
