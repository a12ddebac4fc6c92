#include "platform/HidBackend.h"

#include <QString>

namespace vantor {

bool IsExcludedCollection(const HidInterfaceInfo& info)
{
    if (info.path.find(u"&mi_01&col03") != std::u16string::npos)
        return true;
    return info.interfaceNumber == 1 && info.collectionIndex == 2;
}

std::u16string ToU16(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toStdU16String();
}

std::string ToUtf8(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

} // namespace vantor
