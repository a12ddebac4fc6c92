#include "device/SimulatedFactory.h"

namespace vantor {

namespace {

uint8_t FamilySignature(int modelCode)
{
    if (const ModelInfo* info = FindModel(modelCode))
        return info->signature2;
    switch (FamilyOf(modelCode)) {
    case kFamilyKX52:
        return 0x70;
    case kFamilyKX63:
        return 0x58;
    default:
        return 0x54;
    }
}

} // namespace

uint16_t FactoryProductId(int modelCode)
{
    switch (FamilyOf(modelCode)) {
    case kFamilyKX52:
        return kSupportedProductIds[1];
    case kFamilyKX63:
        return kSupportedProductIds[2];
    default:
        return kSupportedProductIds[0];
    }
}

std::vector<uint8_t> FactoryMemory(int modelCode)
{
    const ModelInfo* info = FindModel(modelCode);
    std::vector<uint8_t> memory(static_cast<size_t>(info ? info->imageSize : kDefaultImageSize), 0xFF);
    memory[kSignatureAddress1] = kSignatureByte1;
    memory[kSignatureAddress2] = FamilySignature(modelCode);
    return memory;
}

std::shared_ptr<CSimulatedMouse> MakeFactoryMouse(int modelCode, uint16_t productId,
                                                  uint16_t vendorId)
{
    SimIdentity identity;
    identity.vendorId = vendorId;
    identity.productId = productId ? productId : FactoryProductId(modelCode);
    identity.version = static_cast<uint16_t>(modelCode);
    return std::make_shared<CSimulatedMouse>(identity, FactoryMemory(modelCode));
}

} // namespace vantor
