#include "library/VendorSetting.h"

#include "device/ModelTable.h"

namespace vantor {

uint16_t VendorIdSetting(const QSettings& settings)
{
    const QVariant value = settings.value(QStringLiteral("Vendor Id"));
    if (!value.isValid())
        return kMakerVendorId;
    bool ok = false;
    const uint id = value.toString().trimmed().toUInt(&ok, 0);
    return ok && id >= 1 && id <= 0xFFFF ? static_cast<uint16_t>(id) : kMakerVendorId;
}

} // namespace vantor
