/*
 * Turns typed text into an int in two ways. The strict parser gives up on the whole text at a
 * foreign character or an overflow, while the lenient one stops at the first character it cannot
 * use and clamps to the int range. Both gather the magnitude in 64 bits and apply the sign last,
 * so that -2147483648 can be reached without overflow.
 */
#include "macro/NumberText.h"

#include <cstdint>
#include <limits>

namespace vantor {

namespace {

int HexDigit(char16_t c)
{
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// The largest magnitude a parsed number may reach before its sign is applied.
constexpr uint64_t kMagnitudeLimit = static_cast<uint64_t>(std::numeric_limits<int>::max()) + 1;

} // namespace

int ParseNumberText(std::u16string_view text, int& value)
{
    uint64_t magnitude = 0;
    uint64_t base = 10;
    bool negative = false;
    value = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const char16_t previous = i > 0 ? text[i - 1] : u'\0';
        if (c >= u'0' && c <= u'9') {
            // The magnitude is at most 2147483648 here, since the check at the end of the loop
            // body ran on the previous character, so one more digit cannot wrap 64 bits.
            magnitude = magnitude * base + static_cast<uint64_t>(c - u'0');
        } else if (c == u'x' || c == u'X') {
            // In "0x1F" the zero leaves the magnitude at 0, the x switches to base 16, and 1 and F
            // then give 1 * 16 + 15 = 31.
            if (magnitude == 0 && i > 0 && previous == u'0')
                base = 16;
        } else if (HexDigit(c) >= 0) {
            if (base != 16)
                return 0;
            magnitude = magnitude * base + static_cast<uint64_t>(HexDigit(c));
        } else if (c == u'-' || c == u'+') {
            magnitude = 0;
            base = 10;
            negative = c == u'-';
        } else if (c == u' ') {
            // The space in "1, 2" follows a comma that has already restarted the number, so it
            // changes nothing.
            if (i > 0 && previous != u' ' && previous != u',') {
                magnitude = 0;
                base = 10;
            }
        } else if (c == u',') {
            if (i == 0 || previous != u' ') {
                magnitude = 0;
                base = 10;
            }
        } else {
            return 0;
        }
        // A number too long for an int is no number at all rather than a wrapped one.
        if (magnitude > kMagnitudeLimit)
            return 0;
    }
    // 2147483648 fits an int with a minus sign but not without one.
    if (!negative && magnitude == kMagnitudeLimit)
        return 0;
    value =
        negative ? static_cast<int>(-static_cast<int64_t>(magnitude)) : static_cast<int>(magnitude);
    return 1;
}

int LeadingDecimal(std::u16string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' ||
                               text[i] == u'\r' || text[i] == u'\v' || text[i] == u'\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - u'0');
        // Clamping after each digit keeps a long run of digits from overflowing the 64-bit value.
        if (magnitude > static_cast<int64_t>(kMagnitudeLimit))
            magnitude = static_cast<int64_t>(kMagnitudeLimit);
    }
    if (negative)
        return static_cast<int>(-magnitude);
    return magnitude > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                       : static_cast<int>(magnitude);
}

} // namespace vantor
