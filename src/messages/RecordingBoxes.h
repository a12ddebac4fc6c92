#pragma once

#include "messages/MessageCatalogue.h"

#include <string>
#include <vector>

namespace vantor {

// Message boxes that are recorded instead of shown, answering with a chosen button; used by
// tests and by the simulator when no window is up.
class CRecordingBoxes : public CMessageBoxes
{
public:
    struct Box
    {
        std::u16string text;
        std::u16string caption;
        BoxIcon icon;
        BoxButtons buttons;
        bool topmost;
        bool owned;
    };

    int ShowBox(std::u16string_view text, std::u16string_view caption, BoxIcon icon,
                BoxButtons buttons, bool topmost, bool owned) override
    {
        shown.push_back(
            {std::u16string(text), std::u16string(caption), icon, buttons, topmost, owned});
        return answer;
    }

    std::vector<Box> shown;
    int answer = kBoxOk;
};

} // namespace vantor
