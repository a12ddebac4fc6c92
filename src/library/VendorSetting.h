#pragma once

#include <QSettings>
#include <cstdint>
#include <memory>

namespace vantor {

// The maker's vendor id, or the "Vendor Id" value of the settings when it holds a valid one
// (a number 1..0xFFFF, decimal or 0x-prefixed hex).
uint16_t VendorIdSetting(const QSettings& settings);

} // namespace vantor
