/*
 * Builds the modal dialogs that edit a row of a command list and writes the result back on OK. The
 * runner gets a dialog from the factory by number, lets a hook see it and executes it. The base
 * constructor supplies the delay field and the buttons, and the derived constructors fill the grid
 * above them from the list. OK goes through accept, which calls the derived ApplyOk before the
 * dialog closes. The list is held by pointer and must outlive the dialog, and the typed texts go
 * unparsed to the Apply functions.
 */
#include "macropages/InstructionDialogs.h"

#include "macropages/KeyInput.h"
#include "model/FunctionCatalogue.h"
#include "pages/ControlKit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantor {

namespace {

std::u16string TextOf(const QLineEdit* field)
{
    return field->text().toStdU16String();
}

// The dialogs' font: the template font of the dialogs.
QFont DialogFont()
{
    QFont font(QStringLiteral("MS Shell Dlg"));
    font.setPointSize(8);
    // The style hint lets Qt choose a similar face where the named font is not installed.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

} // namespace

CInstructionDialog::CInstructionDialog(QWidget* parent, int dialog, const char* caption,
                                       CLVCmdList& list_)
    : QDialog(parent), list(&list_), number(dialog)
{
    SetControlNumber(this, dialog);
    setWindowTitle(QString::fromLatin1(caption));
    setModal(true);
    setFont(DialogFont());
    auto* outer = new QVBoxLayout(this);
    // Stays empty here, because the derived constructors run later. As the grid is already in the
    // outer layout, their widgets land above the delay row and the buttons.
    grid = new QGridLayout;
    outer->addLayout(grid);

    auto* delayRow = new QHBoxLayout;
    delayRow->addWidget(new QLabel(QStringLiteral("Delay:"), this));
    delay = new QLineEdit(this);
    SetControlNumber(delay, 1697);
    delay->setMaxLength(kFieldChars);
    delay->setText(QString::fromStdU16String(ShowDelayField(*list)));
    delayRow->addWidget(delay);
    delayRow->addWidget(new QLabel(QStringLiteral("ms"), this));
    outer->addLayout(delayRow);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    SetControlNumber(buttons->button(QDialogButtonBox::Ok), 1);
    SetControlNumber(buttons->button(QDialogButtonBox::Cancel), 2);
    // The connection names QDialog::accept, but the call is virtual and reaches the override, so
    // the edit is applied before the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
}

void CInstructionDialog::accept()
{
    // Stored before closing so that it can be read after exec. The result does not hold the dialog
    // open: exec returns Accepted for 0 as well, and only Applied tells the two apart.
    applied = ApplyOk();
    QDialog::accept();
}

std::u16string CInstructionDialog::DelayText() const
{
    return TextOf(delay);
}

// Sets no validator, so letters can be typed too and the OK step gets the raw text. The caller
// places the field in the grid.
QLineEdit* CInstructionDialog::NumberField(int control)
{
    auto* field = new QLineEdit(this);
    SetControlNumber(field, control);
    field->setMaxLength(kFieldChars);
    return field;
}

QLabel* CInstructionDialog::Label(const char* text)
{
    return new QLabel(QString::fromLatin1(text), this);
}

// ---- 604 ----

CMouseActionDialog::CMouseActionDialog(QWidget* parent, CLVCmdList& list_)
    : CInstructionDialog(parent, DialogMouseAction, "Instruction Edit: Mouse Action", list_)
{
    actions = new QComboBox(this);
    SetControlNumber(actions, 1689);
    // Items go in table order, because ApplyMouseAction is given the bare combo position.
    for (const MouseActionChoice& choice : kMouseActionChoices)
        actions->addItem(QStringView(choice.text).toString());
    // With 4 rows and a current index of 4 there is no row to read, so the position is -1 and the
    // combo stays blank. OK then passes -1 on unless the user has chosen an action.
    const int current = list->Current();
    actions->setCurrentIndex(
        current < list->RowCount() ? MouseActionPosition(list->Row(current).opcode) : -1);
    grid->addWidget(actions, 0, 0, 1, 2);
}

int CMouseActionDialog::ApplyOk()
{
    return ApplyMouseAction(*list, actions->currentIndex(), DelayText());
}

// ---- 605, 606, 607 ----

namespace {

// Runs while the base class is being constructed, so it works from the number alone. Its cases
// must match those in CMotionDialog::ApplyOk, or the caption would name another form than the one
// written.
const char* MotionCaption(int dialog)
{
    switch (dialog) {
    case DialogMotion8:
        return "Instruction Edit: 8-Bits Motion";
    case DialogMotion16:
        return "Instruction Edit: 16-Bits Motion";
    default:
        return "Instruction Edit: Absoluted Motion";
    }
}

} // namespace

CMotionDialog::CMotionDialog(QWidget* parent, int dialog, CLVCmdList& list_)
    : CInstructionDialog(parent, dialog, MotionCaption(dialog), list_)
{
    const MotionTexts texts = ShowMotionFields(*list);
    x = NumberField(1692);
    y = NumberField(1693);
    x->setText(QString::fromStdU16String(texts.x));
    y->setText(QString::fromStdU16String(texts.y));
    grid->addWidget(Label("X="), 0, 0);
    grid->addWidget(x, 0, 1);
    grid->addWidget(Label("Y="), 1, 0);
    grid->addWidget(y, 1, 1);
}

int CMotionDialog::ApplyOk()
{
    // The three forms share the same two fields; only the number fixed at construction tells which
    // function takes the texts.
    switch (Number()) {
    case DialogMotion8:
        return ApplyMotion8(*list, TextOf(x), TextOf(y), DelayText());
    case DialogMotion16:
        return ApplyMotion16(*list, TextOf(x), TextOf(y), DelayText());
    default:
        return ApplyAbsoluteMotion(*list, TextOf(x), TextOf(y), DelayText());
    }
}

// ---- 608 ----

CConsumerDialog::CConsumerDialog(QWidget* parent, CLVCmdList& list_)
    : CInstructionDialog(parent, DialogConsumer, "Instruction Edit: Consumer Control", list_)
{
    usages = new QComboBox(this);
    SetControlNumber(usages, 1694);
    // Combo positions stand for positions in kConsumerList, and the handler below compares them
    // with kUserDefinedConsumer, so sorting the combo would break the match.
    for (const ConsumerEntry& entry : kConsumerList)
        usages->addItem(QStringView(entry.name).toString());
    hidLabel = new QLabel(QStringLiteral("HID Code:"), this);
    SetControlNumber(hidLabel, 1695);
    hidCode = NumberField(1696);
    grid->addWidget(usages, 0, 0, 1, 2);
    grid->addWidget(hidLabel, 1, 0);
    grid->addWidget(hidCode, 1, 1);
    // Show touches all three widgets, so it can run only once they exist.
    Show(ShowConsumer(*list));
    // The activated signal comes from the user's choice alone. The setCurrentIndex call in Show
    // therefore does not lead back into this handler.
    connect(usages, &QComboBox::activated, this, [this](int position) {
        Show(ConsumerSelectionChanged(*list, position));
        if (position == kUserDefinedConsumer)
            hidCode->setFocus();
    });
}

void CConsumerDialog::Show(const ConsumerDialogState& state)
{
    usages->setCurrentIndex(state.position);
    hidLabel->setVisible(state.showUsage != 0);
    hidCode->setVisible(state.showUsage != 0);
    // A hidden field keeps its earlier text, and ApplyOk passes that text along with the position
    // even then.
    if (state.showUsage)
        hidCode->setText(QString::fromStdU16String(state.usageText));
}

int CConsumerDialog::ApplyOk()
{
    return ApplyConsumer(*list, usages->currentIndex(), TextOf(hidCode), DelayText());
}

// ---- 610 ----

CRepeatLoopDialog::CRepeatLoopDialog(QWidget* parent, CLVCmdList& list_)
    : CInstructionDialog(parent, DialogRepeatLoop, "Instruction Edit: Repeat Loop ", list_)
{
    count = NumberField(1698);
    count->setText(QString::fromStdU16String(ShowRepeatLoop(*list)));
    grid->addWidget(Label("Repeat Loop ="), 0, 0);
    grid->addWidget(count, 0, 1);
}

int CRepeatLoopDialog::ApplyOk()
{
    return ApplyRepeatLoop(*list, TextOf(count), DelayText());
}

// ---- 611 ----

CKeyboardDialog::CKeyboardDialog(QWidget* parent, CLVCmdList& list_)
    : CInstructionDialog(parent, DialogKeyboard, "Instruction Edit: Keyboard", list_)
{
    // The input widget keeps a pointer to this field and paints from it, so the field is opened on
    // the list first. A captured key stays in the field until OK, and Cancel drops it with the
    // dialog.
    field.Open(*list);
    keyInput = new CCmdKeyInput(this, field);
    keyInput->setMinimumSize(150, 20);
    grid->addWidget(Label("Keyboard:"), 0, 0);
    grid->addWidget(keyInput, 0, 1);
    // Keys are captured as soon as the dialog opens, without a click.
    keyInput->setFocus();
}

int CKeyboardDialog::ApplyOk()
{
    return ApplyKeyboard(*list, field, DelayText());
}

// The returned pointer owns the dialog even when it has a Qt parent: a destroyed child leaves its
// parent's list, so it is not deleted twice.
std::unique_ptr<CInstructionDialog> CreateInstructionDialog(int dialog, CLVCmdList& list,
                                                            QWidget* parent)
{
    switch (dialog) {
    case DialogMouseAction:
        return std::make_unique<CMouseActionDialog>(parent, list);
    case DialogMotion8:
    case DialogMotion16:
    case DialogAbsoluteMotion:
        return std::make_unique<CMotionDialog>(parent, dialog, list);
    case DialogConsumer:
        return std::make_unique<CConsumerDialog>(parent, list);
    case DialogRepeatLoop:
        return std::make_unique<CRepeatLoopDialog>(parent, list);
    case DialogKeyboard:
        return std::make_unique<CKeyboardDialog>(parent, list);
    default:
        return nullptr;
    }
}

int CEditDialogRunner::RunEditDialog(int dialog, CLVCmdList& list)
{
    std::unique_ptr<CInstructionDialog> box = CreateInstructionDialog(dialog, list, parent);
    if (!box)
        return 0;
    // The dialog is destroyed when this method returns, so the hook must not keep the reference.
    if (onOpened)
        onOpened(*box);
    // 1 means that OK was pressed, not that the row changed. An unknown dialog number gives the
    // same 0 as Cancel.
    return box->exec() == QDialog::Accepted ? 1 : 0;
}

} // namespace vantor
