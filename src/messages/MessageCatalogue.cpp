/*
 * Turns a message number into text and shows it through the caller's CMessageBoxes as a topmost
 * box with an OK button. Numbers are checked before the catalogue is read or a box is opened.
 */
#include "messages/MessageCatalogue.h"

#include <algorithm>

namespace vantor {

std::u16string ComposeMessage(int index, std::u16string_view appendix)
{
    if (index < 0 || index >= kMessageCount)
        return {};
    std::u16string text(MessageCatalogue[static_cast<size_t>(index)]);
    // "Bad Path: " has 10 characters and so leaves 109 for the appendix. The inner minimum keeps
    // the unsigned subtraction from wrapping.
    text.append(appendix.substr(0, kComposedMessageMax -
                                       std::min<size_t>(text.size(), kComposedMessageMax)));
    return text;
}

int ShowError(CMessageBoxes& boxes, int index, bool owned, std::u16string_view appendix)
{
    if (index < 0 || index >= kMessageCount)
        return index;
    return boxes.ShowBox(ComposeMessage(index, appendix), kMessageCaption, BoxIcon::Error,
                         BoxButtons::Ok, true, owned);
}

int ShowWarning(CMessageBoxes& boxes, int index, bool owned)
{
    if (index < 0 || index >= kMessageCount)
        return index;
    return boxes.ShowBox(ComposeMessage(index), kMessageCaption, BoxIcon::Warning, BoxButtons::Ok,
                         true, owned);
}

} // namespace vantor
