#pragma once

#include <string_view>

namespace vantor {

// Reads a number typed into an edit field: decimal, or hexadecimal after "0x"; a sign, a space or
// a comma between numbers starts the number again, so the last one counts ("10 20" gives 20).
// An empty text gives 0. Returns 1 with the value, or 0 with value 0 for a text that is not a
// number or does not fit an int.
int ParseNumberText(std::u16string_view text, int& value);

// The leading decimal number of a text as the delay field reads it: blanks, an optional sign,
// digits up to the first other character; 0 when there is none. Held within the int range.
int LeadingDecimal(std::u16string_view text);

} // namespace vantor
