#pragma once

#include <QSettings>
#include <cstdint>
#include <memory>

namespace vantor {

// The maker's vendor id, or the "Vendor Id" value of the settings when it holds a valid one
// (a number 1..0xFFFF, decimal or 0x-prefixed hex).
uint16_t VendorIdSetting(const QSettings& settings);

// Whether saves read back what they wrote: the "Verify Writes" value of the settings; on unless
// it says false, off, no or 0.
bool VerifyWritesSetting(const QSettings& settings);

} // namespace vantor
