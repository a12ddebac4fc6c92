/*
 * Table checks of two readers of typed numbers. ParseNumberText returns a success flag and writes
 * its value through a reference, while LeadingDecimal returns the value itself and has no way to
 * report failure.
 */
#include "macro/NumberText.h"

#include <gtest/gtest.h>

namespace vantor {
namespace {

TEST(ParseNumberText, Table)
{
    struct Case
    {
        std::u16string_view text;
        int ok;
        int value;
    };
    // A separator starts the number afresh but keeps the sign: "10 20" gives 20, "-5 3" gives -3,
    // and "5 " ends on an empty number, 0.
    const Case cases[] = {
        {u"", 1, 0},
        {u"12", 1, 12},
        {u"-12", 1, -12},
        {u"+7", 1, 7},
        {u"10 20", 1, 20},
        {u"1,5", 1, 5},
        {u"1 ,5", 1, 5},
        {u" 5", 1, 5},
        {u", 5", 1, 5},
        {u"5 ", 1, 0},
        {u"5-", 1, 0},
        {u"-5 3", 1, -3},
        {u"0x1A", 1, 26},
        {u"0X1a", 1, 26},
        {u"-0x10", 1, -16},
        {u"0x223", 1, 0x223},
        {u"00x5", 1, 5},
        {u"x5", 1, 5},
        {u"5x", 1, 5},
        {u"0x1A 10", 1, 10},
        {u"1a", 0, 0},
        {u"F", 0, 0},
        {u"12g", 0, 0},
        {u"1.5", 0, 0},
        {u"\u0663", 0, 0}, // a digit of another script
        {u"2147483647", 1, 2147483647},
        {u"-2147483648", 1, -2147483647 - 1},
        {u"2147483648", 0, 0},
        {u"99999999999999999999", 0, 0},
        {u"0xFFFFFFFF", 0, 0},
    };
    for (const Case& c : cases) {
        // No case expects 12345, so a refused text must itself write 0.
        int value = 12345;
        EXPECT_EQ(ParseNumberText(c.text, value), c.ok)
            << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(value, c.value) << std::string(c.text.begin(), c.text.end());
    }
}

TEST(LeadingDecimal, ReadsLikeTheDelayField)
{
    EXPECT_EQ(LeadingDecimal(u"  13ms"), 13);
    EXPECT_EQ(LeadingDecimal(u"-20"), -20);
    EXPECT_EQ(LeadingDecimal(u"abc"), 0);
    EXPECT_EQ(LeadingDecimal(u""), 0);
    // Too many digits clamp here, where ParseNumberText refuses them.
    EXPECT_EQ(LeadingDecimal(u"99999999999999"), 2147483647);
}

} // namespace
} // namespace vantor
