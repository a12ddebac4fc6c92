#include "device/SimulatedFactory.h"

#include "model/AddressMap.h"
#include "platform/SimulatedHidBus.h"

#include <QStringList>
#include <initializer_list>
#include <span>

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

void Put(std::vector<uint8_t>& memory, int address, std::initializer_list<int> bytes)
{
    for (int byte : bytes) {
        if (address >= 0 && address < static_cast<int>(memory.size()))
            memory[static_cast<size_t>(address)] = static_cast<uint8_t>(byte);
        ++address;
    }
}

// One button as the factory sets it: function code and four parameter bytes.
struct FactoryButton
{
    int code;
    std::array<int, kParamsPerButton> params;
};

using FactoryProfile = std::array<FactoryButton, kButtonsPerProfile>;

void PutProfile(std::vector<uint8_t>& memory, int family, int profile,
                const FactoryProfile& buttons)
{
    for (int b = 0; b < kButtonsPerProfile; ++b) {
        const FactoryButton& button = buttons[static_cast<size_t>(b)];
        Put(memory, FunctionCodeAddress(family, profile, b), {button.code});
        for (int k = 0; k < kParamsPerButton; ++k)
            Put(memory, FunctionParamAddress(family, profile, b, k),
                {button.params[static_cast<size_t>(k)]});
    }
}

// A macro block or KX63 action block: length, run-mode byte, delay step, instructions.
void PutBytes(std::vector<uint8_t>& memory, int address, std::span<const int> bytes)
{
    for (int byte : bytes)
        Put(memory, address++, {byte});
}

void PutBlock(std::vector<uint8_t>& memory, int block, int runMode, int delayStep,
              std::span<const int> instructions)
{
    Put(memory, block, {static_cast<int>(instructions.size()), runMode, delayStep});
    PutBytes(memory, block + kBlockHeaderBytes, instructions);
}

void PutScript(std::vector<uint8_t>& memory, int family, int script, int runMode, int delayStep,
               std::span<const int> instructions)
{
    const int length = static_cast<int>(instructions.size());
    Put(memory, ScriptModeAddress(script), {runMode});
    Put(memory, ScriptHeaderAddress(family, script), {length & 0xFF, length >> 8, delayStep});
    PutBytes(memory, ScriptDataAddress(family, script), instructions);
}

// Instruction strings the factory ships.
// Key A down, 10 more ticks, A up, B down, B up, stop.
inline constexpr std::array<int, 7> kTapAB = {0x04, 0x01, 0x0A, 0x84, 0x05, 0x85, 0xFF};
// Five clicks of the left button with pauses between them.
inline constexpr std::array<int, 10> kFiveClicks = {0x02, 0x04, 0x78, 0x01, 0x05,
                                                    0xF8, 0x01, 0x05, 0x82, 0xFF};
// Volume up, 20 more ticks, volume down.
inline constexpr std::array<int, 8> kVolume = {0x03, 0xE9, 0x00, 0x01, 0x14, 0x03, 0xEA, 0x00};
// Left Ctrl, left Shift and Escape pressed and released.
inline constexpr std::array<int, 6> kCtrlShiftEsc = {0x70, 0x71, 0x29, 0xA9, 0xF1, 0xF0};
// A small pointer move and one wheel step each way.
inline constexpr std::array<int, 7> kNudge = {0x7F, 0x0A, 0xF6, 0x01, 0x02, 0x7E, 0xFE};

// KX41 and KX52: DPI levels, report rate, three profiles, macros, scripts and the profile list.
void FillThreeProfileMemory(std::vector<uint8_t>& memory, int family)
{
    if (family == kKX52) {
        // Sensor 1: 500, 1000, 2000 and 3750 DPI; four levels, the third active; 500 reports.
        Put(memory, DpiControl, {0x42, 29, 61, 125, 238, 0x42, 1});
        Put(memory, DpiLevelAuxFirst, {67, 71, 79, 93});
        Put(memory, KX52SettingByte, {0x43});
    } else {
        // Sensor 4: 400, 800, 1600 and 3200 DPI; four levels, the second active; 1000 reports.
        Put(memory, DpiControl, {0x41, 1, 2, 4, 7, 0x41, 4});
    }
    const FactoryProfile office = {{{0, {0, 0, 0, 0}},
                                    {1, {2, 0, 0, 0}},  // R-Button
                                    {1, {4, 0, 0, 0}},  // M-Button
                                    {6, {0, 0, 0, 0}},  // Button-4: its own macro
                                    {7, {0, 0, 0, 0}},  // Button-5: script 1
                                    {17, {0, 0, 0, 0}}, // DPI (+)
                                    {18, {0, 0, 0, 0}}, // DPI (-)
                                    {0, {0, 0, 0, 0}},
                                    {0, {0, 0, 0, 0}},
                                    {0, {0, 0, 0, 0}}}};
    const FactoryProfile shooter = {{{0, {0, 0, 0, 0}},
                                     {1, {2, 0, 0, 0}},       // R-Button
                                     {6, {0, 0, 0, 0}},       // M: its own macro
                                     {2, {0x01, 0x06, 0, 0}}, // Ctrl+C
                                     {2, {0, 0x2C, 0, 0}},    // Space
                                     {4, {1, 3, 8, 8}},       // three left clicks
                                     {1, {4, 0, 0, 0}},       // remapped to the M button
                                     {17, {0, 0, 0, 0}},      // DPI (+)
                                     {0, {0, 0, 0, 0}},
                                     {0, {0, 0, 0, 0}}}};
    const FactoryProfile media = {{{0, {0, 0, 0, 0}},
                                   {1, {2, 0, 0, 0}},       // R-Button
                                   {3, {0xE9, 0x00, 0, 0}}, // Volume Up
                                   {8, {0, 0, 0, 0}},       // script 2
                                   {8, {0, 0, 0, 0}},       // script 2 again
                                   {5, {0x04, 5, 2, 1}},    // A five times
                                   {9, {0, 0, 0, 0}},       // script 3
                                   {19, {0, 0, 0, 0}},      // Cyclic DPI (+)
                                   {0, {0, 0, 0, 0}},
                                   {0, {0, 0, 0, 0}}}};
    PutProfile(memory, family, 1, office);
    PutProfile(memory, family, 2, shooter);
    PutProfile(memory, family, 3, media);

    for (int profile = 1; profile <= kMaxProfiles; ++profile)
        for (int slot = 0; slot < kMacroSlots; ++slot)
            PutBlock(memory, MacroBlockAddress(family, profile, slot), 0xFF, 0xFF, {});
    PutBlock(memory, MacroBlockAddress(family, 1, 1), 0x50, 1, kCtrlShiftEsc);
    PutBlock(memory, MacroBlockAddress(family, 2, 0), 0x40, 2, kNudge);

    for (int script = 0; script < ScriptCount(family); ++script)
        PutScript(memory, family, script, 0xFF, 1, {});
    PutScript(memory, family, 0, 0x50, 1, kTapAB);
    PutScript(memory, family, 1, 0x70, 2, kFiveClicks);
    PutScript(memory, family, 2, 0x40, 1, kVolume);

    // Profile 1 in use; three entries in the list: profiles 1, 2, 3.
    Put(memory, ProfileControl, {0x0D, 0x39});
    Put(memory, ReservedByte, {0x00});
    Put(memory, ReservedBlock[0], {0x05, 0x00, 0x00, 0x00});
}

// KX63: DPI levels, the one profile, its identity and two of the six action blocks.
void FillKX63Memory(std::vector<uint8_t>& memory)
{
    // Sensor 0: 125, 500, 1000 and 1375 DPI; three levels, the first active.
    Put(memory, DpiControl, {0x30, 17, 20, 24, 27, 0});
    const FactoryProfile buttons = {{{0, {0, 0, 0, 0}},
                                     {0, {0, 0, 0, 0}},
                                     {12, {0, 0, 0, 0}},      // Cyclic DPI (+)
                                     {5, {0, 0, 0, 0}},       // action block 1
                                     {6, {0, 0, 0, 0}},       // action block 2
                                     {3, {1, 10, 2, 2}},      // ten left clicks
                                     {2, {0x02, 0x04, 0, 0}}, // Shift+A
                                     {14, {0, 0, 0, 0}},      // disabled
                                     {0, {0, 0, 0, 0}},
                                     {0, {0, 0, 0, 0}}}};
    PutProfile(memory, kKX63, 1, buttons);
    Put(memory, UsbIdentity,
        {kMakerVendorId & 0xFF, kMakerVendorId >> 8, kSupportedProductIds[2] & 0xFF,
         kSupportedProductIds[2] >> 8});
    Put(memory, LayoutFlags, {0x00});
    for (int slot = 0; slot < kMacroSlots; ++slot)
        PutBlock(memory, ActionBlockAddress(slot), 0xFF, 0xFF, {});
    PutBlock(memory, ActionBlockAddress(0), 1, 1, kTapAB);
    PutBlock(memory, ActionBlockAddress(1), 2, 3, kFiveClicks);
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
    std::vector<uint8_t> memory(static_cast<size_t>(info ? info->imageSize : kDefaultImageSize),
                                0xFF);
    if (FamilyOf(modelCode) == kKX63)
        FillKX63Memory(memory);
    else
        FillThreeProfileMemory(memory, FamilyOf(modelCode) == kKX52 ? kKX52 : kKX41);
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

std::vector<SimulatedModel> ParseSimulatedModels(const QString& text)
{
    std::vector<SimulatedModel> models;
    if (text.trimmed() == QLatin1String("none"))
        return models;
    for (const QString& word : text.split(',', Qt::SkipEmptyParts)) {
        const QStringList parts = word.trimmed().split(':');
        bool ok = false;
        const int code = parts[0].toInt(&ok, 16);
        if (!ok || code <= 0 || code > 0xFFFF)
            continue;
        uint16_t product = 0;
        if (parts.size() == 2) {
            bool productOk = false;
            const int p = parts[1].toInt(&productOk, 16);
            if (productOk && p > 0 && p <= 0xFFFF)
                product = static_cast<uint16_t>(p);
        }
        models.push_back({code, product});
    }
    if (models.empty())
        models.push_back({kDefaultModelCode, 0});
    return models;
}

void PlugSimulatedMice(CSimulatedHidBus& bus, const QString& stateFile, const QString& modelsText,
                       uint16_t vendorId)
{
    if (stateFile.isEmpty() || !bus.LoadState(stateFile.toStdU16String()))
        for (const SimulatedModel& m : ParseSimulatedModels(modelsText))
            bus.Plug(MakeFactoryMouse(m.modelCode, m.productId, vendorId));
    bus.DeliverPending();
}

} // namespace vantor
