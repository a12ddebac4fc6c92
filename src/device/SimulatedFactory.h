#pragma once

#include "device/ModelTable.h"
#include "platform/SimulatedMouse.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace vantor {

class CSimulatedHidBus;

// The memory a mouse of `modelCode` holds when new: its size, the signature bytes and a realistic
// configuration of its family. Unknown codes get the default size and their family's signature.
std::vector<uint8_t> FactoryMemory(int modelCode);

// The product id a mouse of this family usually carries.
uint16_t FactoryProductId(int modelCode);

// A simulated mouse of `modelCode` as it comes from the factory.
std::shared_ptr<CSimulatedMouse> MakeFactoryMouse(int modelCode, uint16_t productId = 0,
                                                  uint16_t vendorId = kMakerVendorId);

// One mouse of a --simulate list: a model code and a product id (0: the model's usual one).
struct SimulatedModel
{
    int modelCode;
    uint16_t productId;
};

// The models of --simulate=0603,0701,0603:0801: hex model codes, each optionally with ":PRODUCT";
// "none" is an empty bus; words that are not numbers are skipped; one KX41 mouse by default.
std::vector<SimulatedModel> ParseSimulatedModels(const QString& text);

// Plugs in the simulated mice a program starts with: those `stateFile` keeps when it reads,
// otherwise one factory mouse per model of `modelsText`; then delivers their arrivals.
void PlugSimulatedMice(CSimulatedHidBus& bus, const QString& stateFile, const QString& modelsText,
                       uint16_t vendorId);

} // namespace vantor
