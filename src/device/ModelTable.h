#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace vantor {

// Model families: the high byte of the model code.
inline constexpr int kFamilyKX41 = 0x06;
inline constexpr int kFamilyKX52 = 0x07;
inline constexpr int kFamilyKX63 = 0x08;

inline constexpr int FamilyOf(int modelCode)
{
    return (modelCode >> 8) & 0xFF;
}

inline constexpr int kSignatureAddress1 = 0xBA;
inline constexpr int kSignatureAddress2 = 0xBB;
inline constexpr uint8_t kSignatureByte1 = 0x6D;

inline constexpr int kDefaultModelCode = 0x0603;
inline constexpr int kDefaultImageSize = 6169;
inline constexpr int kImageCells = 8192;

// What a model code implies.
struct ModelInfo
{
    int modelCode;
    int family;
    int imageSize;
    uint8_t pacing;
    uint8_t signature2; // expected byte at address 0xBB
    int jobIntervalMs;
};

// The model table.
// clang-format off
inline constexpr std::array<ModelInfo, 8> kModelTable = {{
    // code   family       size  pacing  0xBB   interval
    {0x0603, kFamilyKX41, 6169, 0, 0x54, 10},
    {0x0701, kFamilyKX52, 6169, 0, 0x70, 10},
    {0x0703, kFamilyKX52, 6892, 0, 0x70, 10},
    {0x0704, kFamilyKX52, 6892, 0, 0x70, 10},
    {0x0705, kFamilyKX52, 6892, 0, 0x70, 10},
    {0x0706, kFamilyKX52, 6892, 0, 0x70, 10},
    {0x0801, kFamilyKX63, 1024, 1, 0x58, 20},
    {0x0802, kFamilyKX63, 1024, 1, 0x58, 10},
}};
// clang-format on

inline constexpr const ModelInfo* FindModel(int modelCode)
{
    for (const ModelInfo& info : kModelTable)
        if (info.modelCode == modelCode)
            return &info;
    return nullptr;
}

// The job timer interval the connection uses: 20 ms for a device of version 0x0801 exactly.
inline constexpr int JobIntervalFor(int deviceVersion)
{
    return deviceVersion == 0x0801 ? 20 : 10;
}

// Version window of the supported-device search.
inline constexpr uint16_t kLowestVersion = 0x0603;
inline constexpr uint16_t kHighestVersion = 0x0706;

// The maker's vendor id: the default of the "Vendor Id" setting, used by the udev rule too.
inline constexpr uint16_t kMakerVendorId = 0x3A1D;

struct SUsbId
{
    uint16_t vendorId = 0;
    uint16_t productId = 0;
};

// Supported vendor/product pairs; the row index is the layout index.
inline constexpr std::array<uint16_t, 3> kSupportedProductIds = {0x0066, 0x0121, 0x0801};

inline constexpr std::array<SUsbId, 3> SupportedDevices(uint16_t vendorId = kMakerVendorId)
{
    return {{{vendorId, kSupportedProductIds[0]},
             {vendorId, kSupportedProductIds[1]},
             {vendorId, kSupportedProductIds[2]}}};
}

// The layout index of a vendor/product pair, or -1 when it is not supported.
inline constexpr int LayoutIndexOf(uint16_t vendorId, uint16_t productId,
                                   uint16_t supportedVendorId = kMakerVendorId)
{
    const auto pairs = SupportedDevices(supportedVendorId);
    for (int i = 0; i < static_cast<int>(pairs.size()); ++i)
        if (pairs[static_cast<size_t>(i)].vendorId == vendorId &&
            pairs[static_cast<size_t>(i)].productId == productId)
            return i;
    return -1;
}

} // namespace vantor
