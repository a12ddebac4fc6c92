/*
 * Drives a simulated bus by hand through a small tool window. The buttons lead to the action
 * methods, which change the bus, rebuild the list with Refresh and then call onChanged. Each list
 * item carries its device path, and that path, not the row or a pointer, is what finds the mouse
 * again. Unplugged mice wait in a stack that PlugBack empties from the top.
 */
#include "app/SimulatorPanel.h"

#include "device/ModelTable.h"
#include "device/SimulatedFactory.h"
#include "platform/SimulatedHidBus.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

namespace vantor {

namespace {

// Models the panel offers: every model code with the product id of each layout.
struct PanelModel
{
    int modelCode;
    uint16_t productId;
};

} // namespace

// The panel has no parent widget, so its creator must destroy it. It keeps a plain pointer to the
// bus, which therefore has to outlive it.
CSimulatorPanel::CSimulatorPanel(CSimulatedHidBus& bus_, uint16_t vendorId_)
    : QWidget(nullptr, Qt::Tool), bus(&bus_), vendorId(vendorId_)
{
    setWindowTitle(QStringLiteral("Vantor simulator"));
    auto* grid = new QGridLayout(this);
    mice = new QListWidget(this);
    mice->setMinimumWidth(320);
    grid->addWidget(new QLabel(QStringLiteral("Simulated mice on the bus:"), this), 0, 0, 1, 3);
    grid->addWidget(mice, 1, 0, 1, 3);

    model = new QComboBox(this);
    for (const ModelInfo& info : kModelTable)
        for (int layout = 0; layout < 3; ++layout) {
            const uint16_t product = kSupportedProductIds[static_cast<size_t>(layout)];
            // The text is for reading; the two numbers travel as item data, so the click handler
            // need not parse them back.
            model->addItem(QStringLiteral("model %1, product %2")
                               .arg(info.modelCode, 4, 16, QChar('0'))
                               .arg(product, 4, 16, QChar('0')),
                           QVariantList{info.modelCode, product});
        }
    auto* plug = new QPushButton(QStringLiteral("Add mouse"), this);
    connect(plug, &QPushButton::clicked, this, [this] {
        const QVariantList v = model->currentData().toList();
        // With no current item the data converts to an empty list, and nothing is plugged.
        if (v.size() == 2)
            PlugNew(v[0].toInt(), static_cast<uint16_t>(v[1].toUInt()));
    });
    grid->addWidget(model, 2, 0, 1, 2);
    grid->addWidget(plug, 2, 2);

    auto* unplug = new QPushButton(QStringLiteral("Unplug"), this);
    connect(unplug, &QPushButton::clicked, this, [this] { UnplugSelected(); });
    auto* back = new QPushButton(QStringLiteral("Plug back"), this);
    connect(back, &QPushButton::clicked, this, [this] { PlugBack(); });
    grid->addWidget(unplug, 3, 0);
    grid->addWidget(back, 3, 1);

    failures = new QSpinBox(this);
    failures->setRange(1, 1000);
    failures->setValue(1);
    auto* fail = new QPushButton(QStringLiteral("Fail next exchanges"), this);
    connect(fail, &QPushButton::clicked, this, [this] { FailNext(failures->value()); });
    grid->addWidget(failures, 4, 0);
    grid->addWidget(fail, 4, 1, 1, 2);
    Refresh();
}

void CSimulatorPanel::Refresh()
{
    // The row has to be read before clear(), which deletes the items and the selection with them.
    const int row = mice->currentRow();
    mice->clear();
    for (const std::u16string& path : bus->Paths()) {
        const CSimulatedMouse* mouse = bus->MouseAt(path);
        if (!mouse)
            continue;
        const SimIdentity& id = mouse->Identity();
        auto* item = new QListWidgetItem(QStringLiteral("%1  (model %2, product %3)")
                                             .arg(QString::fromStdU16String(path))
                                             .arg(id.version, 4, 16, QChar('0'))
                                             .arg(id.productId, 4, 16, QChar('0')),
                                         mice);
        item->setData(Qt::UserRole, QString::fromStdU16String(path));
    }
    // The old row is clamped to the new length: after removing the last of three mice, row 2
    // becomes 1. An empty list gives -1, Qt's value for no selection.
    mice->setCurrentRow(std::min(std::max(row, 0), mice->count() - 1));
}

// Asks the bus again at each call instead of caching a pointer. Null when nothing is selected.
CSimulatedMouse* CSimulatorPanel::Selected() const
{
    const QListWidgetItem* item = mice->currentItem();
    return item ? bus->MouseAt(item->data(Qt::UserRole).toString().toStdU16String()) : nullptr;
}

void CSimulatorPanel::PlugNew(int modelCode, uint16_t productId)
{
    bus->Plug(MakeFactoryMouse(modelCode, productId, vendorId));
    Refresh();
    if (onChanged)
        onChanged();
}

void CSimulatorPanel::UnplugSelected()
{
    const QListWidgetItem* item = mice->currentItem();
    if (!item)
        return;
    const std::u16string path = item->data(Qt::UserRole).toString().toStdU16String();
    // The shared pointer must be taken before Unplug, while the path still leads to the mouse; it
    // keeps the same object alive for PlugBack.
    if (auto mouse = bus->SharedMouseAt(path))
        unplugged.push_back(mouse);
    bus->Unplug(path);
    Refresh();
    if (onChanged)
        onChanged();
}

void CSimulatorPanel::PlugBack()
{
    if (unplugged.empty())
        return;
    // Last out, first in: after unplugging A and then B, the first call returns B.
    bus->Plug(unplugged.back());
    unplugged.pop_back();
    Refresh();
    if (onChanged)
        onChanged();
}

void CSimulatorPanel::FailNext(int count)
{
    // Applies to the selected mouse alone and does nothing without a selection. A negative count
    // becomes 0.
    if (CSimulatedMouse* mouse = Selected())
        mouse->faults.failSends = std::max(0, count);
}

} // namespace vantor
