/*
 * Reads two options from the settings and falls back to a built-in default when the stored text is
 * absent or not recognised.
 */
#include "library/VendorSetting.h"

#include "device/ModelTable.h"

namespace vantor {

uint16_t VendorIdSetting(const QSettings& settings)
{
    const QVariant value = settings.value(QStringLiteral("Vendor Id"));
    if (!value.isValid())
        return kMakerVendorId;
    bool ok = false;
    // Base 0 takes the radix from the prefix, so "0x10" gives 16 and "10" gives 10.
    const uint id = value.toString().trimmed().toUInt(&ok, 0);
    return ok && id >= 1 && id <= 0xFFFF ? static_cast<uint16_t>(id) : kMakerVendorId;
}

bool VerifyWritesSetting(const QSettings& settings)
{
    const QString value =
        settings.value(QStringLiteral("Verify Writes")).toString().trimmed().toLower();
    return value != QLatin1String("false") && value != QLatin1String("off") &&
           value != QLatin1String("no") && value != QLatin1String("0");
}

} // namespace vantor
