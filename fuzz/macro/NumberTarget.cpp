// Number texts as typed into the edit fields: the input read as UTF-16 code units.
#include "macro/NumberText.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    int value = 1;
    if (!vantor::ParseNumberText(text, value) && value != 0)
        std::abort(); // a failed parse always leaves 0

    // The same bytes as one character each, the way most typed texts look.
    std::u16string narrow(data, data + size);
    vantor::ParseNumberText(narrow, value);
    vantor::LeadingDecimal(narrow);
    return 0;
}
