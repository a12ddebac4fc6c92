/*
 * Decides from an interface's path or numbers whether a listing entry is left out, and converts
 * text between UTF-8 and UTF-16 through QString.
 */
#include "platform/HidBackend.h"

#include <QString>

namespace vantor {

// Windows writes the path's letters in either case ("&MI_01&Col03" and "&mi_01&col03").
bool IsExcludedCollection(const HidInterfaceInfo& info)
{
    std::u16string lower = info.path;
    // Folding A to Z is enough, since the pattern searched for is plain ASCII.
    for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    if (lower.find(u"&mi_01&col03") != std::u16string::npos)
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
