/*
 * Builds a modal choice from ready-made lines and gives back the position of the picked one. The
 * combo box keeps the order of `lines`, so the index from Chosen fits the caller's vector
 * directly. Chosen tells nothing about OK or Cancel; the caller has to look at the result of
 * exec() first.
 */
#include "app/ChoiceDialog.h"

#include "pages/ControlKit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantor {

CChoiceDialog::CChoiceDialog(QWidget* parent, const std::vector<std::u16string>& lines)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Vantor"));
    auto* layout = new QVBoxLayout(this);
    auto* description = new QGroupBox(this);
    auto* descriptionLayout = new QVBoxLayout(description);
    descriptionLayout->addWidget(
        new QLabel(QStringLiteral("More than one Gamer Mouse connected!  Please select one mouse."),
                   description));
    layout->addWidget(description);
    auto* operation = new QGroupBox(this);
    auto* operationLayout = new QVBoxLayout(operation);
    list = new QComboBox(operation);
    SetControlNumber(list, CtlChoiceList);
    for (const std::u16string& line : lines)
        list->addItem(QString::fromStdU16String(line));
    // With no lines the index is -1, which Chosen then returns; otherwise the first line is
    // preselected, so OK without a choice gives 0.
    list->setCurrentIndex(lines.empty() ? -1 : 0);
    operationLayout->addWidget(list);
    layout->addWidget(operation);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    SetControlNumber(buttons->button(QDialogButtonBox::Ok), 1);
    SetControlNumber(buttons->button(QDialogButtonBox::Cancel), 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

int CChoiceDialog::Chosen() const
{
    return list->currentIndex();
}

} // namespace vantor
