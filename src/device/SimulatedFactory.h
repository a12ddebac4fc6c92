#pragma once

#include "device/ModelTable.h"
#include "platform/SimulatedMouse.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vantor {

// The memory a mouse of `modelCode` holds when new: its size, the signature bytes and a realistic
// configuration of its family. Unknown codes get the default size and their family's signature.
std::vector<uint8_t> FactoryMemory(int modelCode);

// The product id a mouse of this family usually carries.
uint16_t FactoryProductId(int modelCode);

// A simulated mouse of `modelCode` as it comes from the factory.
std::shared_ptr<CSimulatedMouse> MakeFactoryMouse(int modelCode, uint16_t productId = 0,
                                                  uint16_t vendorId = kMakerVendorId);

} // namespace vantor
