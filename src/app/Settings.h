#pragma once

#include <QSettings>
#include <cstdint>
#include <memory>

namespace vantor {

// The per-user settings key "Software\Halvard": the registry on Windows, an INI file under the
// user's config folder elsewhere.
std::unique_ptr<QSettings> OpenHalvardSettings();

// The maker's vendor id, or the "Vendor Id" value of the settings when it holds a valid one
// (a number 1..0xFFFF, decimal or 0x-prefixed hex).
uint16_t VendorIdSetting(const QSettings& settings);

} // namespace vantor
