/*
 * Checks the tables that decide which functions a mouse button can be given and how they are named
 * and shown. A layout descriptor gives each button a list number, the family and that number pick
 * a list in kFunctionLists, and a position in the list yields the catalogue row that names the
 * function. The tests follow that path, first through the raw tables and then through the lookups
 * built on them. Expected lists are written as text and parsed by Numbers, so they can be compared
 * as whole vectors.
 */
#include "model/FunctionCatalogue.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vantor {
namespace {

// Base 0 lets one parser read both decimal rows and 0x picture numbers, and std::stoi skips the
// blank after each comma. It also reads a leading 0 as octal, so 010 would mean 8, and an item
// without a number throws.
std::vector<int> Numbers(const char* text)
{
    std::vector<int> numbers;
    std::istringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        numbers.push_back(std::stoi(item, nullptr, 0));
    return numbers;
}

// Copies the list into a vector so that it can be compared with the parsed one and, in a later
// test, have rows erased without touching the table.
std::vector<int> Rows(FunctionList list)
{
    return {list.begin(), list.end()};
}

// The lists as they are published for each family, list 0 first.
struct ListCase
{
    // A family value, not an index: FamilyIndex turns it into the first index of kFunctionLists.
    int family;
    int list;
    const char* rows;
};

const ListCase kListCases[] = {
    {kKX41, 0, "2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17, 18, 40, 41, 42, 43, 44, 39"},
    {kKX41, 1, "2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 17, 18, 40, 41, 42, 43, 44, 39"},
    {kKX41, 2, "2, 40, 41, 42, 43, 44, 0, 39"},
    {kKX41, 3, "2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 40, 41, 42, 43, 44, 39"},
    {kKX41, 4,
     "2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 40, 41, 42, 43, 44, 39"},
    {kKX41, 5,
     "2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17, 18, 19, 20, 40, 41, 42, 43, 44, 39"},
    {kKX41, 6, "2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 17, 18, 19, 20, 40, 41, 42, 43, 44, 39"},
    {kKX52, 0, "2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 17, 18, 40, 41, 42, 43, 44, 39"},
    {kKX52, 1, "2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 17, 18, 40, 41, 42, 43, 44, 39"},
    {kKX52, 2, "2, 40, 41, 42, 43, 44, 0, 39"},
    {kKX52, 3, "2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 15, 16, 17, 18, 40, 41, 42, 43, 44, 39"},
    {kKX52, 4, "2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 16, 17, 18, 40, 41, 42, 43, 44, 39"},
    {kKX52, 5, "2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 17, 18, 19, 20, 40, 41, 42, 43, 44, 39"},
    {kKX52, 6, "2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 17, 18, 19, 20, 40, 41, 42, 43, 44, 39"},
    {kKX63, 0, "2, 4, 5, 7, 8, 9, 10, 11, 12, 48, 19, 40, 41, 42, 43, 44, 39"},
    {kKX63, 1, "2, 4, 5, 7, 8, 9, 10, 11, 12, 19, 40, 41, 42, 43, 44, 39"},
    {kKX63, 2, "2, 40, 41, 42, 43, 44, 0, 39"},
    {kKX63, 3, "2, 4, 5, 7, 8, 9, 48, 19, 40, 41, 42, 43, 44, 39"},
    {kKX63, 4, "2, 4, 5, 7, 8, 9, 10, 11, 12, 19, 23, 40, 41, 42, 43, 44, 39"},
    {kKX63, 5, "2, 4, 5, 7, 8, 9, 10, 11, 12, 19, 23, 40, 41, 42, 43, 44, 39"},
    {kKX63, 6, "2, 4, 5, 7, 8, 9, 10, 11, 12, 19, 23, 40, 41, 42, 43, 44, 39"},
};

TEST(FunctionLists, EveryListHoldsItsRowsInOrder)
{
    // Lengths by family index and list number, kept apart from the text so that a row dropped from
    // both the table and its text still shows up.
    const int counts[3][7] = {
        {21, 20, 8, 22, 23, 23, 22}, {19, 18, 8, 20, 21, 21, 20}, {17, 16, 8, 14, 17, 17, 17}};
    for (const ListCase& c : kListCases) {
        SCOPED_TRACE(testing::Message() << "family " << c.family << " list " << c.list);
        const FunctionList list = kFunctionLists[FamilyIndex(c.family)][c.list];
        EXPECT_EQ(Rows(list), Numbers(c.rows));
        EXPECT_EQ(static_cast<int>(list.size()), counts[FamilyIndex(c.family)][c.list]);
    }
}

TEST(FunctionLists, NoListOffersTheRowsNoButtonMayTake)
{
    for (const auto& family : kFunctionLists)
        for (FunctionList list : family) {
            EXPECT_EQ(list.back(), kDisabledRow);
            for (int row : list) {
                // The catalogue has names for some of these rows, such as 38 and 47, so having a
                // name does not mean that a row is on offer.
                const bool unoffered = row == 1 || row == 21 || row == 22 ||
                                       (row >= 24 && row <= 38) || (row >= 45 && row <= 47);
                EXPECT_FALSE(unoffered) << row;
            }
        }
    // KX52 lists are the KX41 lists without scripts 7 and 8.
    for (int l = 0; l < kListsPerFamily; ++l) {
        // Erasing rows 13 and 14 takes KX41 list 0 from 21 rows to 19, the KX52 length. List 2 has
        // neither row and must match as it stands, so a change to one family's lists needs the
        // same change in the other's.
        std::vector<int> kx41 = Rows(kFunctionLists[0][l]);
        std::erase_if(kx41, [](int row) { return row == 13 || row == 14; });
        EXPECT_EQ(Rows(kFunctionLists[1][l]), kx41) << l;
    }
}

TEST(NameTables, TablesDifferOnlyInTheActionRows)
{
    for (int row = 0; row < kCatalogueRows; ++row) {
        // Comparing the difference with this flag checks both directions: rows 7 to 12 must differ
        // from table 1 and the rest must equal it. On KX63, row 9 reads Script #3 in layout 0 but
        // Macro #3 in layout 2.
        const bool action = row >= 7 && row <= 12;
        EXPECT_EQ(kNameTable2[row] != kNameTable1[row], action) << row;
        EXPECT_EQ(kNameTable3[row] != kNameTable1[row], action) << row;
        EXPECT_LT(kNameTable1[row].size(), static_cast<size_t>(kNameChars));
    }
    // Addresses are compared, so NameTable must hand out a reference to the shared table, not a
    // copy with equal text.
    EXPECT_EQ(&NameTable(kKX41, 2), &kNameTable1);
    EXPECT_EQ(&NameTable(kKX52, 0), &kNameTable1);
    EXPECT_EQ(&NameTable(kKX63, 1), &kNameTable2);
    EXPECT_EQ(&NameTable(kKX63, 2), &kNameTable3);
    EXPECT_EQ(FunctionName(kKX63, 0, 9), u"Script #3 (124 Bytes)");
    EXPECT_EQ(FunctionName(kKX63, 2, 9), u"Macro #3 (124 Bytes)");
    EXPECT_EQ(FunctionName(kKX41, 0, 14), u"Script #8 (1024 Bytes)");
    EXPECT_EQ(FunctionName(kKX41, 0, 38), u"Left Hight Control");
    EXPECT_EQ(FunctionName(kKX41, 0, 47), u"Button-8");
    EXPECT_EQ(FunctionName(kKX41, 0, 48), u"Smart Search");
    EXPECT_TRUE(FunctionName(kKX41, 0, 49).empty());
    EXPECT_TRUE(FunctionName(kKX41, 0, -1).empty());
}

// Buttons, indicators and profiles are given as the numbers of those present, not as flags.
// Flagged brings the descriptor's flags into the same form.
struct DescriptorCase
{
    int layout;
    const char* pictures;
    const char* presentButtons;
    const char* functionList;
    const char* indicators;
    const char* profiles;
};

const DescriptorCase kDescriptorCases[] = {
    {0, "0x256, 0x258, 0x257, 0x252, 0x253, 0x254, 0x255, 0x251, 0x25A, 0x259, 0x251, 0x251",
     "1, 2, 3, 4, 5, 6", "1, 1, 0, 0, 0, 0, 0, 0, 2, 2, 1", "1, 2, 3, 4, 5", "0, 1, 2, 3"},
    {1, "0x30E, 0x30F, 0x310, 0x311, 0x312, 0x313, 0x30D, 0x30D, 0x315, 0x314, 0x30D, 0x30D",
     "1, 2, 3, 4, 8, 9", "6, 6, 5, 5, 5, 5, 5, 5, 2, 2, 6", "1, 2, 3, 5, 6, 7", "0, 1, 2, 3"},
    {2, "0x33C, 0x33D, 0x33E, 0x33F, 0x340, 0x341, 0x33B, 0x33B, 0x343, 0x342, 0x33B, 0x33B",
     "1, 2, 3, 4, 8, 9", "1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 1", "1, 2, 3, 4, 5, 6, 7, 8", "0, 1"},
};

// firstNumber is the number of element 0: flags 1, 0, 1 give 1, 3 when counting from 1 and 0, 2
// when counting from 0. Indicators count from 1, buttons and profiles from 0.
std::vector<int> Flagged(const auto& flags, int firstNumber)
{
    std::vector<int> numbers;
    for (size_t i = 0; i < flags.size(); ++i)
        if (flags[i])
            numbers.push_back(firstNumber + static_cast<int>(i));
    return numbers;
}

TEST(LayoutDescriptors, EachFieldOfTheThreeLayouts)
{
    for (const DescriptorCase& c : kDescriptorCases) {
        SCOPED_TRACE(c.layout);
        const LayoutDescriptor& d = *Layout(c.layout);
        EXPECT_EQ(std::vector<int>(d.highlightPictures.begin(), d.highlightPictures.end()),
                  Numbers(c.pictures));
        EXPECT_EQ(d.nameSet, 0u);
        EXPECT_EQ(Flagged(d.present, 0), Numbers(c.presentButtons));
        EXPECT_EQ(std::vector<int>(d.functionList.begin(), d.functionList.end()),
                  Numbers(c.functionList));
        EXPECT_EQ(d.eightButtons, 0);
        EXPECT_EQ(Flagged(d.indicatorPresent, 1), Numbers(c.indicators));
        EXPECT_EQ(Flagged(d.profilePresent, 0), Numbers(c.profiles));
        EXPECT_EQ(d.productPicture, 0x1DB);
        EXPECT_TRUE(d.productLink.empty());
        EXPECT_TRUE(d.productHint.empty());
    }
    // A layout number outside 0 to 2 gives a null pointer, which a caller must rule out before
    // reading a field.
    EXPECT_EQ(Layout(3), nullptr);
    EXPECT_EQ(Layout(-1), nullptr);
}

TEST(CatalogueLookups, ListsFollowTheLayoutsButtons)
{
    EXPECT_EQ(ListOf(kKX41, 0, 1).data(), kFunctionLists[0][1].data());
    // Layout 1 gives button 4 list number 5, and KX52 has family index 1. Comparing data pointers
    // shows that the lookup returns the table's own storage.
    EXPECT_EQ(ListOf(kKX52, 1, 4).data(), kFunctionLists[1][5].data());
    EXPECT_EQ(ListCount(kKX63, 2, 9), 8);
    // An unknown button, family or layout counts as an empty list, so a loop over its positions
    // does not run.
    EXPECT_EQ(ListCount(kKX41, 0, 11), 0);
    EXPECT_EQ(ListCount(0x05, 0, 1), 0);
    EXPECT_EQ(ListCount(kKX41, 3, 1), 0);
}

TEST(CatalogueLookups, RowsAndPositions)
{
    // KX41 layout 0, button 8 uses list 2: 2, 40, 41, 42, 43, 44, 0, 39.
    EXPECT_EQ(RowAt(kKX41, 0, 8, -1), kDisabledRow);
    EXPECT_EQ(RowAt(kKX41, 0, 8, 0), 2);
    EXPECT_EQ(RowAt(kKX41, 0, 8, 6), 0);
    EXPECT_EQ(RowAt(kKX41, 0, 8, 8), kDisabledRow); // past the list
    EXPECT_EQ(RowAt(kKX41, 0, 8, 47), kDisabledRow);
    EXPECT_EQ(PositionOf(kKX41, 0, 8, 39), 7);
    EXPECT_EQ(PositionOf(kKX41, 0, 8, 0), 6);
    EXPECT_EQ(PositionOf(kKX41, 0, 8, 3), kNoPosition);
    EXPECT_EQ(PositionOf(kKX41, 0, 8, 49), kNoPosition);
    // A KX52 button storing "Script #7" shows no selection.
    EXPECT_EQ(PositionOf(kKX52, 0, 2, 13), kNoPosition);
    EXPECT_EQ(PositionOf(kKX41, 0, 2, 13), 11);
    EXPECT_EQ(PositionOf(kKX63, 0, 2, 48), 9);
    // Round trip for each family, layout and button. It also rules out a row listed twice, since
    // one row can give back just one position.
    for (int family : {kKX41, kKX52, kKX63})
        for (int layout = 0; layout < kLayoutCount; ++layout)
            for (int button = 0; button < kPageButtons; ++button)
                for (int p = 0; p < ListCount(family, layout, button); ++p)
                    EXPECT_EQ(PositionOf(family, layout, button, RowAt(family, layout, button, p)),
                              p);
}

TEST(CatalogueLookups, ButtonLabels)
{
    EXPECT_EQ(ButtonLabel(0, 0), u"L-Button:");
    EXPECT_EQ(ButtonLabel(1, 8), u"Wheel-U:");
    EXPECT_EQ(ButtonLabel(2, 9), u"Wheel-D:");
    EXPECT_EQ(ButtonLabel(2, 10), u"ButtonEx:");
    // The table holds Tilt-L for layout 1, button 8, while ButtonLabel returns Wheel-U for the
    // same pair, so reading kButtonLabels directly is no substitute for the call.
    EXPECT_EQ(kButtonLabels[1][8], u"Tilt-L:");
    EXPECT_EQ(kButtonLabels[1][9], u"Tilt-R:");
    EXPECT_TRUE(ButtonLabel(0, 11).empty());
}

TEST(CatalogueLookups, ConsumerList)
{
    const int usages[] = {0x0223, 0x018A, 0x0183, 0x00CD, 0x00B7, 0x00B5,
                          0x00B6, 0x00E9, 0x00EA, 0x00E2, 0x0192, 0x0194};
    for (int p = 0; p < 12; ++p) {
        EXPECT_EQ(ConsumerUsageAt(p), usages[p]) << p;
        EXPECT_EQ(ConsumerPositionOf(usages[p]), p) << p;
        EXPECT_LT(kConsumerList[p].name.size(), static_cast<size_t>(kConsumerNameChars));
    }
    EXPECT_EQ(kConsumerList[9].name, u"Mute");
    EXPECT_EQ(kConsumerList[12].name, u"User Defined");
    // A usage that is not among the twelve maps to the user-defined entry, and position 12 has no
    // usage and gives -1. The two calls undo each other just for positions 0 to 11.
    EXPECT_EQ(ConsumerPositionOf(0x0300), kUserDefinedConsumer);
    EXPECT_EQ(ConsumerPositionOf(0x0001), kUserDefinedConsumer);
    EXPECT_EQ(ConsumerPositionOf(-1), kUserDefinedConsumer);
    EXPECT_EQ(ConsumerUsageAt(12), -1);
    EXPECT_EQ(ConsumerUsageAt(-1), -1);
}

TEST(CatalogueLookups, MouseButtonList)
{
    struct BitCase
    {
        int bit;
        // Position in the five-button list, where 5 is one past the last button and means no
        // match.
        int fivePosition;
        // Position in the eight-button list, where unmatched values such as 3 and 0 give 7, the
        // same as bit 128, so the result alone cannot tell them apart.
        int eightPosition;
    };
    const BitCase cases[] = {{1, 0, 0},  {2, 1, 1},  {4, 2, 2},   {8, 3, 3}, {16, 4, 4},
                             {32, 5, 5}, {64, 5, 6}, {128, 5, 7}, {3, 5, 7}, {0, 5, 7}};
    for (const BitCase& c : cases) {
        EXPECT_EQ(ButtonPositionOf(c.bit, false), c.fivePosition) << c.bit;
        EXPECT_EQ(ButtonPositionOf(c.bit, true), c.eightPosition) << c.bit;
    }
    for (int p = 0; p < 8; ++p) {
        EXPECT_EQ(ButtonBitAt(p, true), 1 << p);
        // Position 5 gives 32 with eight buttons but 0 with five, since the shorter list ends at
        // position 4.
        EXPECT_EQ(ButtonBitAt(p, false), p < 5 ? 1 << p : 0);
    }
    EXPECT_EQ(ButtonBitAt(8, true), 0);
    EXPECT_EQ(ButtonBitAt(-1, true), 0);
    EXPECT_EQ(MouseButtonCount(false), 5);
    EXPECT_EQ(kMouseButtonNames[3], u"Button 4");
}

} // namespace
} // namespace vantor
