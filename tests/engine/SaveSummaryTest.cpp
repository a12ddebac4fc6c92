/*
 * Checks the lines SaveSummary gives for the changed cells of a mouse image, and the names
 * PlacesOf gives for a list of addresses. A test selects the model, fills the image as if it had
 * been read, stores edits through SetCell and compares the returned lines as a whole, so wording,
 * order and number all count. The parameterised fixture runs the big table, one entry per layout;
 * the plain tests build their own images for single rules. The bus is there because the image's
 * constructor takes one: no mouse is plugged into it.
 */
#include "engine/SaveSummary.h"
#include "device/IcKX41Vx.h"
#include "model/AddressMap.h"
#include "platform/Pauser.h"
#include "platform/SimulatedHidBus.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vantor {
namespace {

using Bytes = std::vector<std::pair<int, int>>;

// One entry of the big table. Nothing here derives layout from model, so a new entry must give a
// pair that belongs together.
struct SummaryCase
{
    const char* name;
    int model;
    int layout;
    Bytes mouse;             // what the mouse holds besides zeros
    Bytes edits;             // what the pages store, through SetCell
    // Reset to a default ImageCell after the mouse's bytes are loaded, so a value that mouse gives
    // for the same address is lost: cell 3 of the first case is listed there with 128, yet its old
    // side is "not read from the mouse", not 800.
    std::vector<int> unread; // cells never read from the mouse
    std::vector<std::u16string> lines;
};

// Six key presses and releases with nine delays: 12 rows in 30 bytes.
Bytes TwelveRows(int data)
{
    Bytes bytes;
    int at = data;
    // The first three rounds write 6 bytes and the last three 4, so 3 * 6 + 3 * 4 = 30, the length
    // the first case stores in cell 3968. Against the six bare rows the mouse holds there, keys
    // 0x04 to 0x06 only gain delays (6 rows changed) and keys 0x07 to 0x09 are new (6 rows added).
    for (int i = 0; i < 6; ++i) {
        bytes.push_back({at++, 0x04 + i});
        bytes.push_back({at++, 0x01});
        bytes.push_back({at++, 3});
        // A release is the press code with the top bit set: 0x04 is released by 0x84.
        bytes.push_back({at++, 0x84 + i});
        if (i < 3) {
            bytes.push_back({at++, 0x01});
            bytes.push_back({at++, 2});
        }
    }
    return bytes;
}

// An image as a full read of the mouse leaves it: every cell loaded, zero but for `mouse`.
void LoadImage(CIcKX41Vx& image, const Bytes& mouse)
{
    // The loop ends at the model's imageSize, so SetModel has to come before this call. Cells
    // beyond that are left as they were.
    for (int address = 0; address < image.imageSize; ++address)
        image.cells[static_cast<size_t>(address)] = ImageCell{1, 0, 0, 0};
    // Value and mouse byte start out equal with the dirty flag clear, so an image just loaded has
    // nothing to describe.
    for (const auto& [address, value] : mouse)
        image.cells[static_cast<size_t>(address)] =
            ImageCell{1, 0, value, static_cast<uint8_t>(value)};
}

// Takes the first list by value, so the caller's list stays as it was while the copy grows.
Bytes Join(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A function with a static local, so the table exists by the time the name generator below asks
// for it, whichever comes first.
const std::vector<SummaryCase>& Cases()
{
    // Cells and lines do not pair one to one. In the second case cells 1 and 4653 go from 5 and 64
    // to 13 and 65 and give one line, 100 -> 200. In the third, cell 0 alone goes from 0x40 to
    // 0x21 and gives two: the high digit is the number of levels, 4 -> 2, the low digit the active
    // level counted from zero, 1 -> 2.
    static const std::vector<SummaryCase> cases = {
        {"KX41_layout0",
         0x0603,
         0,
         {{60, 2},
          {80, 0x04},
          {2, 128},
          {3, 128},
          {5, 0x42},
          {172, 0x50},
          {3968, 6},
          {3971, 0x04},
          {3972, 0x84},
          {3973, 0x05},
          {3974, 0x85},
          {3975, 0x06},
          {3976, 0x86}},
         Join({{60, 4},
               {79, 1},
               {80, 8},
               {81, 4},
               {82, 4},
               {2, 1},
               {3, 1},
               {5, 0x41},
               {172, 0x40},
               {15, 35},
               {49, 20},
               {169, 5},
               {3968, 30}},
              TwelveRows(3971)),
         {3},
         {
             u"Profile 1 \u00B7 Wheel-U: Standard Function -> Fast Wheel Up, 20 ms",
             u"Profile 2 \u00B7 Button-4: Keyboard 'A' -> Keepshot (Mouse), 8 shots",
             u"Sensitivity \u00B7 DPI level 2: 800 -> 1600",
             u"Sensitivity \u00B7 DPI level 3: not read from the mouse -> 1600",
             u"Report rate: 500 -> 1000 (the mouse restarts)",
             u"Macro: Profile#1, Button-4: 6 rows -> 12 rows (30 bytes): 6 rows added, 6 rows "
             u"changed",
             u"Script #3: run mode Fire -> Loop",
             u"Other \u00B7 address 169: 0x00 -> 0x05",
         }},
        {"KX52_layout1",
         0x0703,
         1,
         {{1, 5}, {4653, 64}, {157, 0x22}, {4482, 1}, {5, 0x48}},
         {{8, 3},
          {21, 0xCD},
          {109, 2},
          {125, 0x01},
          {126, 0x06},
          {1, 13},
          {4653, 65},
          {4482, 2},
          {4623, 2},
          {0x700, 0x78},
          {0x701, 0xF8},
          {157, 0x20},
          {5, 0x04}},
         {},
         {
             u"Profile 1 \u00B7 R-Button: Standard Function -> Emulated Hid (Play/Pause)",
             u"Profile 3 \u00B7 M-Button: Standard Function -> Keyboard 'LCtrl+C'",
             u"Sensitivity \u00B7 DPI level 1: 100 -> 200",
             u"Report rate: 125 -> off (250) (the mouse restarts)",
             u"Macro: Profile#3, Button-8: delay step 12ms -> 24ms",
             u"Script #6: 0 rows -> 2 rows (2 bytes): 2 rows added",
             u"Mouse settings \u00B7 setting byte: 0x22 -> 0x20 (corrected as every first load "
             u"does)",
         }},
        {"KX63_layout2",
         0x0801,
         2,
         {{0, 0x40}, {4, 17}, {257, 0}},
         {{9, 4},
          {28, 0x04},
          {29, 8},
          {30, 2},
          {31, 1},
          {6, 1},
          {16, 2},
          {0, 0x21},
          {4, 24},
          {257, 2},
          {384, 2},
          {387, 0x04},
          {388, 0x84}},
         {},
         {
             u"Profile 1 \u00B7 L-Button: Standard Function -> R-Button",
             u"Profile 1 \u00B7 Button-4: Standard Function -> Keepshot (keyboard) 'A', 8 shots, "
             u"speed 2",
             u"Sensitivity \u00B7 DPI levels: 4 -> 2",
             u"Sensitivity \u00B7 Active DPI level: 1 -> 2",
             u"Sensitivity \u00B7 DPI level 4: 125 -> 1000",
             u"Macro #1: run mode Loop -> Keep Firing",
             u"Macro #2: 0 rows -> 2 rows (2 bytes): 2 rows added",
         }},
    };
    return cases;
}

class SaveSummaryTable : public ::testing::TestWithParam<size_t>
{
protected:
    // Declaration order matters: the bus holds on to the pauser and the image is built from both,
    // so each must be constructed before its user and destroyed after it.
    CRecordingPauser pauser;
    CSimulatedHidBus bus{&pauser};
    CIcKX41Vx image{bus, pauser};

    // An image as a full read of the mouse leaves it: every cell loaded with the mouse's value.
    void LoadFromMouse(const SummaryCase& c)
    {
        ASSERT_EQ(image.SetModel(c.model), 1);
        LoadImage(image, c.mouse);
        for (const int address : c.unread)
            image.cells[static_cast<size_t>(address)] = ImageCell{};
    }
};

TEST_P(SaveSummaryTable, DescribesEveryChangedCellOnce)
{
    const SummaryCase& c = Cases()[GetParam()];
    SCOPED_TRACE(c.name);
    LoadFromMouse(c);
    // Before any edit the summary must be empty, also with unread cells in the image: a cell that
    // was never read is no change by itself.
    EXPECT_TRUE(SaveSummary(image, c.layout, 0).empty());
    for (const auto& [address, value] : c.edits)
        image.SetCell(address, value);
    EXPECT_EQ(SaveSummary(image, c.layout, 0), c.lines);
}

// The values are indices into Cases(), so a fourth entry runs only if 3u is added here. The
// entry's name becomes part of the test's name, which is why it must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(ThreeLayouts, SaveSummaryTable, ::testing::Values(0u, 1u, 2u),
                         [](const auto& info) { return std::string(Cases()[info.param].name); });

// The old side is what the mouse holds, not what an earlier edit left in the image; a value set
// back to the mouse's own changes nothing and is not said.
TEST(SaveSummary, OldSideIsTheMouseEvenAfterSeveralEdits)
{
    CRecordingPauser pauser;
    CSimulatedHidBus bus{&pauser};
    CIcKX41Vx image{bus, pauser};
    ASSERT_EQ(image.SetModel(0x0603), 1);
    for (int address = 0; address < image.imageSize; ++address)
        image.cells[static_cast<size_t>(address)] = ImageCell{1, 0, 0, 0};
    // 128 stands for 800 in this cell, 1 for 1600 and 65 for 2400. The 1600 of the first edit must
    // not show up in the line.
    image.cells[2] = ImageCell{1, 0, 128, 128};
    image.SetCell(2, 1);
    image.SetCell(2, 65);
    EXPECT_EQ(SaveSummary(image, 0, 0),
              std::vector<std::u16string>{u"Sensitivity \u00B7 DPI level 2: 800 -> 2400"});
    image.SetCell(2, 128);
    EXPECT_TRUE(SaveSummary(image, 0, 0).empty());
    // Cells past the model's memory are never sent and never described.
    image.cells[7000].dirty = 1;
    // With this flag cleared, cell 7000 is the only dirty one left, so the empty summary below
    // depends on it alone.
    image.cells[2].dirty = 0;
    EXPECT_TRUE(SaveSummary(image, 0, 0).empty());
}

// The words of the summary: an erased slot or button reads as empty, a list says how its rows
// changed, and a change whose words read alike names its bytes.
TEST(SaveSummary, WordsSayWhatChanged)
{
    struct WordsCase
    {
        const char* name;
        int model;
        Bytes mouse;
        Bytes edits;
        std::vector<std::u16string> lines;
    };
    // A slot of four rows: cell 3968 holds the length in bytes, 3969 the run mode (0x50 is Fire),
    // 3970 the delay step (1 is 12ms), and the rows start at 3971. RowsRemoved changes just the
    // length, 4 to 2: the bytes of the last two rows stay in their cells but no longer count.
    const Bytes fourRows = {{3968, 4},    {3969, 0x50}, {3970, 1},   {3971, 0x04},
                            {3972, 0x84}, {3973, 0x05}, {3974, 0x85}};
    // RowsMoved swaps the two press and release pairs, which counts as 2 rows moved, not 4
    // changed. SameWordsNameTheirBytes goes from 64 to 65, which both read as 100, so the bytes
    // are added to tell them apart. ErasedButton counts buttons from zero: index 3 is Button-4.
    const std::vector<WordsCase> cases = {
        {"ErasedSlot",
         0x0603,
         {{3968, 0xFF}, {3969, 0xFF}, {3970, 0xFF}},
         {{3968, 2}, {3969, 0x50}, {3970, 1}, {3971, 0x04}, {3972, 0x84}},
         {u"Macro: Profile#1, Button-4: empty -> 2 rows (2 bytes)",
          u"Macro: Profile#1, Button-4: run mode empty -> Fire",
          u"Macro: Profile#1, Button-4: delay step empty -> 12ms"}},
        {"RowsMoved",
         0x0603,
         fourRows,
         {{3971, 0x05}, {3972, 0x85}, {3973, 0x04}, {3974, 0x84}},
         {u"Macro: Profile#1, Button-4: 4 rows -> 4 rows (4 bytes): 2 rows moved"}},
        {"RowsRemoved",
         0x0603,
         fourRows,
         {{3968, 2}},
         {u"Macro: Profile#1, Button-4: 4 rows -> 2 rows (2 bytes): 2 rows removed"}},
        {"RowChanged",
         0x0603,
         fourRows,
         {{3973, 0x06}},
         {u"Macro: Profile#1, Button-4: 4 rows -> 4 rows (4 bytes): 1 row changed"}},
        {"RowAddedAndChanged",
         0x0603,
         fourRows,
         {{3968, 6}, {3973, 0x06}, {3975, 0x07}, {3976, 0x87}},
         {u"Macro: Profile#1, Button-4: 4 rows -> 6 rows (6 bytes): 2 rows added, 1 row "
          u"changed"}},
        {"SameWordsNameTheirBytes",
         0x0703,
         {{1, 5}, {4653, 64}},
         {{4653, 65}},
         {u"Sensitivity \u00B7 DPI level 1: 100 -> 100 (0x40 -> 0x41)"}},
        {"ValueSetBack", 0x0603, {{2, 128}}, {{2, 1}, {2, 128}}, {}},
        {"ErasedButton",
         0x0603,
         {{FunctionCodeAddress(kKX41, 1, 3), 0xFF}},
         {{FunctionCodeAddress(kKX41, 1, 3), 1}, {FunctionParamAddress(kKX41, 1, 3, 0), 2}},
         {u"Profile 1 \u00B7 Button-4: empty -> R-Button"}},
    };
    for (const WordsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh image for each case, so no dirty flag or value carries over from the one before.
        CRecordingPauser pauser;
        CSimulatedHidBus bus{&pauser};
        CIcKX41Vx image{bus, pauser};
        ASSERT_EQ(image.SetModel(c.model), 1);
        LoadImage(image, c.mouse);
        for (const auto& [address, value] : c.edits)
            image.SetCell(address, value);
        // WordsCase has no layout of its own: 0x0703 means layout 1 and any other model layout 0,
        // so a case for a model of layout 2 would need this line extended.
        EXPECT_EQ(SaveSummary(image, c.model == 0x0703 ? 1 : 0, 0), c.lines);
    }
}

TEST(SaveSummary, PlacesNameEachGroupOnce)
{
    CRecordingPauser pauser;
    CSimulatedHidBus bus{&pauser};
    CIcKX41Vx image{bus, pauser};
    ASSERT_EQ(image.SetModel(0x0603), 1);
    // Seven addresses give five places: 82 and 60 belong to the same button, 3968 and 3975 to the
    // same macro slot. No cell was loaded or edited here, so the names come from the addresses and
    // not from what changed, and 169 after 5000 shows that the result is not sorted by address.
    EXPECT_EQ(PlacesOf(image, 0, {82, 60, 2, 3968, 3975, 5000, 169}),
              (std::vector<std::u16string>{
                  u"Profile 2 \u00B7 Button-4", u"Sensitivity \u00B7 DPI level 2",
                  u"Macro: Profile#1, Button-4", u"Macro: Profile#2, Button-6",
                  u"Other \u00B7 address 169"}));
}

} // namespace
} // namespace vantor
