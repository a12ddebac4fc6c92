/*
 * Runs the report descriptor parser over small byte sequences and two full descriptors.
 * ParseTopLevelCollections walks the items and reports a usage page and usage for each outermost
 * collection; it returns 1 for a well-formed descriptor and 0 for a damaged one, where the
 * collections found so far remain in the output. DescribesMouse gives a yes or no on the same
 * bytes and says no to damaged ones.
 */
#include "platform/ReportDescriptor.h"
#include "Descriptors.h"

#include <gtest/gtest.h>

namespace vantor {
namespace {

using Bytes = std::vector<uint8_t>;
using Collections = std::vector<std::pair<int, int>>;

// Turns the parser's records into plain int pairs in the same order, which can be compared with ==
// and printed when a test fails.
Collections Pairs(const std::vector<ReportCollection>& found)
{
    Collections out;
    for (const ReportCollection& c : found)
        out.emplace_back(c.usagePage, c.usage);
    return out;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

TEST(ReportDescriptor, CountsTopLevelCollectionsOnly)
{
    struct Case
    {
        const char* name;
        // Multi-byte values are little-endian. The item 0x0B 02 00 01 00 therefore holds usage
        // 0x0002 in its low half and page 0x0001 in its high half, which overrides the page 0x0C
        // set before it. In the long item, 0xFE is followed by the data size 3 and a tag, so six
        // bytes are skipped in all.
        Bytes descriptor;
        // In the order of the descriptor. A collection that no usage precedes is still listed,
        // with usage 0.
        Collections expected;
    } const cases[] = {
        {"boot mouse with its pointer inside", descriptors::kBootMouse, {{0x01, 0x02}}},
        {"keyboard, consumer, mouse, vendor with nested collections",
         descriptors::kKeyboardConsumerMouseVendor,
         {{0x01, 0x06}, {0x0C, 0x01}, {0x01, 0x02}, {0xFF00, 0x01}}},
        {"the two interfaces' descriptors back to back",
         Join({descriptors::kBootMouse, descriptors::kKeyboardConsumerMouseVendor}),
         {{0x01, 0x02}, {0x01, 0x06}, {0x0C, 0x01}, {0x01, 0x02}, {0xFF00, 0x01}}},
        {"empty descriptor", {}, {}},
        {"collection without a usage", {0x05, 0x0C, 0xA1, 0x01, 0xC0}, {{0x0C, 0x00}}},
        // Only the first usage before a collection names it, as the kernel reads it.
        {"two usages before one collection",
         {0x05, 0x01, 0x09, 0x02, 0x09, 0x06, 0xA1, 0x01, 0xC0},
         {{0x01, 0x02}}},
        {"a usage used up by a main item does not name the next collection",
         {0x05, 0x01, 0x09, 0x02, 0x81, 0x02, 0xA1, 0x01, 0xC0},
         {{0x01, 0x00}}},
        {"four-byte usage carries its own page",
         {0x05, 0x0C, 0x0B, 0x02, 0x00, 0x01, 0x00, 0xA1, 0x01, 0xC0},
         {{0x01, 0x02}}},
        {"four-byte usage page",
         {0x07, 0x00, 0xFF, 0x00, 0x00, 0x09, 0x01, 0xA1, 0x01, 0xC0},
         {{0xFF00, 0x01}}},
        {"Pop restores the usage page",
         {0x05, 0x01, 0xA4, 0x05, 0x0C, 0xB4, 0x09, 0x02, 0xA1, 0x01, 0xC0},
         {{0x01, 0x02}}},
        {"long item skipped whole, even one that looks like a collection inside",
         {0x05, 0x01, 0xFE, 0x03, 0x10, 0xA1, 0x01, 0xC0, 0x09, 0x02, 0xA1, 0x01, 0xC0},
         {{0x01, 0x02}}},
        {"reserved short item skipped",
         {0x05, 0x01, 0xFC, 0x09, 0x02, 0xA1, 0x01, 0xC0},
         {{0x01, 0x02}}},
        {"deep nesting",
         {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0xA1, 0x00, 0xA1, 0x02, 0xA1, 0x00, 0xC0, 0xC0, 0xC0,
          0xC0},
         {{0x01, 0x02}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ReportCollection> found;
        EXPECT_EQ(ParseTopLevelCollections(c.descriptor.data(), c.descriptor.size(), found), 1);
        EXPECT_EQ(Pairs(found), c.expected);
    }
}

TEST(ReportDescriptor, DamagedDescriptorsFailWithoutReadingPastTheEnd)
{
    // 33 pushes without a pop, more than the parser lets pile up.
    Bytes tooManyPushes(33, 0xA4);
    struct Case
    {
        const char* name;
        Bytes descriptor;
        // A collection counts as soon as it opens: the row left open still lists {1, 2}. After a
        // fault nothing more is read, so the row that starts with 0xC0 lists nothing although a
        // collection follows.
        Collections before; // what was found before the fault
    } const cases[] = {
        {"item data cut off", {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0xC0, 0x06, 0x00}, {{1, 2}}},
        {"four-byte item cut off", {0x0B, 0x02, 0x00, 0x01}, {}},
        {"long item header cut off", {0xFE, 0x05}, {}},
        {"long item data cut off", {0xFE, 0x05, 0x10, 0x01, 0x02}, {}},
        {"end collection without a collection", {0xC0, 0x05, 0x01, 0xA1, 0x01, 0xC0}, {}},
        {"collection left open", {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0xA1, 0x00, 0xC0}, {{1, 2}}},
        {"pop without push", {0x05, 0x01, 0xB4, 0xA1, 0x01, 0xC0}, {}},
        {"push nesting beyond any device", tooManyPushes, {}},
        {"cut inside the real descriptor",
         Bytes(descriptors::kKeyboardConsumerMouseVendor.begin(),
               descriptors::kKeyboardConsumerMouseVendor.begin() + 62),
         {{0x01, 0x06}, {0x0C, 0x01}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy of exactly the descriptor's size, so that a read past its end shows under the
        // address sanitizer.
        auto exact = std::make_unique<uint8_t[]>(c.descriptor.size());
        std::copy(c.descriptor.begin(), c.descriptor.end(), exact.get());
        std::vector<ReportCollection> found;
        EXPECT_EQ(ParseTopLevelCollections(exact.get(), c.descriptor.size(), found), 0);
        EXPECT_EQ(Pairs(found), c.before);
    }
    std::vector<ReportCollection> found;
    // A null pointer is an error only when bytes are claimed; with length 0 it is the empty
    // descriptor, which is valid.
    EXPECT_EQ(ParseTopLevelCollections(nullptr, 4, found), 0);
    EXPECT_EQ(ParseTopLevelCollections(nullptr, 0, found), 1);
}

TEST(ReportDescriptor, EveryCutOfARealDescriptorIsSafe)
{
    const Bytes& full = descriptors::kKeyboardConsumerMouseVendor;
    for (size_t length = 0; length < full.size(); ++length) {
        auto exact = std::make_unique<uint8_t[]>(length + 1);
        std::copy(full.begin(), full.begin() + static_cast<long>(length), exact.get());
        std::vector<ReportCollection> found;
        // The result is not checked, because some cuts are valid descriptors, such as the one of
        // length 0. What must hold for each cut is that it yields no more than the four
        // collections of the whole.
        ParseTopLevelCollections(exact.get(), length, found);
        EXPECT_LE(found.size(), 4u) << length;
    }
}

TEST(ReportDescriptor, DescribesMouse)
{
    struct Case
    {
        const char* name;
        Bytes descriptor;
        // Only a top-level mouse counts: usage 2 inside the joystick's collection gives 0. The
        // damaged row gives 0 although the parser does find {1, 2} in it, since the collection is
        // never closed.
        int expected;
    } const cases[] = {
        {"boot mouse", descriptors::kBootMouse, 1},
        {"interface with a mouse among others", descriptors::kKeyboardConsumerMouseVendor, 1},
        {"keyboard only",
         Bytes(descriptors::kKeyboardConsumerMouseVendor.begin(),
               descriptors::kKeyboardConsumerMouseVendor.begin() + 39),
         0},
        {"pointer nested in a joystick is no mouse",
         {0x05, 0x01, 0x09, 0x04, 0xA1, 0x01, 0x09, 0x02, 0xA1, 0x00, 0xC0, 0xC0},
         0},
        {"damaged mouse descriptor", {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01}, 0},
        {"empty", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DescribesMouse(c.descriptor.data(), c.descriptor.size()), c.expected);
    }
}

} // namespace
} // namespace vantor
