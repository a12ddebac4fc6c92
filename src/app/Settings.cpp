/*
 * Opens the per-user settings store of the platform and reads the vendor id from it, falling back
 * to kMakerVendorId for a value that is absent or unusable.
 */
#include "app/Settings.h"

#include "device/ModelTable.h"

namespace vantor {

std::unique_ptr<QSettings> OpenHalvardSettings()
{
#ifdef _WIN32
    return std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\Software\\Halvard"),
                                       QSettings::NativeFormat);
#else
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       QStringLiteral("Halvard"));
#endif
}

uint16_t VendorIdSetting(const QSettings& settings)
{
    const QVariant value = settings.value(QStringLiteral("Vendor Id"));
    if (!value.isValid())
        return kMakerVendorId;
    bool ok = false;
    // Base 0 lets the prefix pick the base: "0x1234" gives 4660. Text that is no number, 0 and
    // 70000 all end in kMakerVendorId.
    const uint id = value.toString().trimmed().toUInt(&ok, 0);
    return ok && id >= 1 && id <= 0xFFFF ? static_cast<uint16_t>(id) : kMakerVendorId;
}

} // namespace vantor
