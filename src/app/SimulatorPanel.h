#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QListWidget;
class QSpinBox;

namespace vantor {

class CSimulatedHidBus;
class CSimulatedMouse;

// A small window beside the program run with --simulate: plug and unplug the simulated mice, add
// one of any model, and make the next exchanges of a mouse fail.
class CSimulatorPanel : public QWidget
{
    Q_OBJECT
public:
    CSimulatorPanel(CSimulatedHidBus& bus, uint16_t vendorId);

    void Refresh();
    // Panel actions; each keeps the state file when one is named.
    void PlugNew(int modelCode, uint16_t productId);
    void UnplugSelected();
    void PlugBack();
    void FailNext(int count);

    // Called after every change of the bus, to keep the state file.
    std::function<void()> onChanged;

private:
    CSimulatedMouse* Selected() const;

    CSimulatedHidBus* bus;
    uint16_t vendorId;
    QListWidget* mice;
    QComboBox* model;
    QSpinBox* failures;
    std::vector<std::shared_ptr<CSimulatedMouse>> unplugged;
};

} // namespace vantor
