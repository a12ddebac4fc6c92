/*
 * Drives the string pages against an image of a mouse's cells held in memory. A test picks a
 * model, fills cells as if they had been loaded, opens a macro or script so that its list is
 * parsed from them, edits the list or a setting, and then checks the cells, their dirty flags and
 * the messages shown. The order matters: a list has to be parsed or cleared before a store writes
 * it back. The three families differ in header layout, tick length and the strings they have, so
 * several tests switch model halfway.
 */
#include "MacroTestSupport.h"
#include "device/IcKX41Vx.h"
#include "macro/StringPages.h"
#include "messages/RecordingBoxes.h"
#include "model/AddressMap.h"
#include "platform/Pauser.h"
#include "platform/SimulatedHidBus.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantor {
namespace {

using test::Opcodes;

// The pages over an edit image of one model, with loaded cells set as a load would leave them.
class PagesTest : public ::testing::Test
{
protected:
    PagesTest() : image(bus, pauser), pages(image, boxes) {}

    // The image gets its model before the pages are set up over it. A test that switches family
    // calls this again and loads its cells afterwards.
    void UseModel(int code)
    {
        image.Reset();
        image.SetModel(code);
        pages.SetupStringPages(1);
        pages.PrepareStringPages();
    }
    // Fills consecutive cells and leaves them not dirty, so a dirty flag seen later comes from the
    // pages and not from the test's own setup.
    void Load(int address, std::vector<int> values)
    {
        for (int v : values) {
            image.cells[static_cast<size_t>(address)] = {1, 0, v};
            ++address;
        }
    }
    int Value(int address) const { return image.ValueAt(address); }
    int Dirty(int address) const { return image.cells[static_cast<size_t>(address)].dirty; }
    // Messages are recognised by their text and counted since the fixture was built; UseModel does
    // not reset the count.
    int MessagesShown(int index) const
    {
        int count = 0;
        for (const auto& box : boxes.shown)
            count += box.text == MessageCatalogue[static_cast<size_t>(index)] ? 1 : 0;
        return count;
    }

    // Members are constructed in the order declared here: the image needs the bus and the pauser,
    // and the pages need the image and the boxes. Reordering them would hand out references to
    // objects not yet constructed.
    CSimulatedHidBus bus;
    CRecordingPauser pauser;
    CIcKX41Vx image;
    CRecordingBoxes boxes;
    CStringPages pages;
};

TEST_F(PagesTest, OpenMacroParsesAndNormalisesTheDelayStep)
{
    UseModel(0x0603);
    const int block = MacroBlockAddress(kKX41, 2, 3);
    // Length 4, run mode byte 0x50, step code 99, then the string: A down, a delay of 10, A up.
    // The delay is folded into the row before it, so four bytes become two rows.
    Load(block, {4, 0x50, 99, 0x04, 0x01, 0x0A, 0x84});
    const OpenResult opened = pages.OpenMacro(2, 3, 1);
    EXPECT_EQ(opened.outcome, OpenParsed);
    EXPECT_EQ(opened.runMode, kRunFire);
    EXPECT_EQ(opened.delayPosition, 0);
    EXPECT_EQ(Value(block + 2), 1); // the foreign step code is written back as code 1
    EXPECT_TRUE(Dirty(block + 2));
    CLVCmdList& list = *pages.MacroList(2, 3);
    EXPECT_EQ(Opcodes(list), std::vector<int>({0x04, 0x84}));
    EXPECT_EQ(list.Capacity(), 124);
    EXPECT_EQ(list.TickMs(), 12);
    EXPECT_EQ(pages.MacroParsed(2, 3), 1);

    // Opened again, the list is kept as edited.
    list.Append(0x05);
    EXPECT_EQ(pages.OpenMacro(2, 3, 1).outcome, OpenParsed);
    EXPECT_EQ(list.RowCount(), 3);
    // Refreshed after a load, it is parsed from the image again.
    EXPECT_EQ(pages.RefreshMacro(2, 3).outcome, OpenParsed);
    EXPECT_EQ(list.RowCount(), 2);
}

TEST_F(PagesTest, StoredMacroLengthAbove125IsRefused)
{
    UseModel(0x0603);
    const int block = MacroBlockAddress(kKX41, 1, 0);
    Load(block, {126, 0x40, 2});
    // The refusal concerns the string alone: run mode (0x40 is loop) and delay position (code 2 is
    // position 1) are still read from the header and reported.
    const OpenResult opened = pages.OpenMacro(1, 0, 1);
    EXPECT_EQ(opened.outcome, OpenBadLength);
    EXPECT_EQ(opened.runMode, kRunLoop);
    EXPECT_EQ(opened.delayPosition, 1);
    EXPECT_EQ(MessagesShown(MsgBufferFull), 1);
    EXPECT_EQ(pages.MacroList(1, 0)->RowCount(), 0);
    EXPECT_EQ(pages.MacroParsed(1, 0), 0);

    // 125 is read, and what passes the capacity is left out.
    Load(block, {125});
    // The stored length may be 125 although the list holds 124, so the last of these one-byte rows
    // is dropped without failing the opening.
    for (int i = 0; i < 125; ++i)
        Load(block + 3 + i, {0x04});
    EXPECT_EQ(pages.OpenMacro(1, 0, 1).outcome, OpenParsed);
    EXPECT_EQ(pages.MacroList(1, 0)->UsedBytes(), 124);
}

TEST_F(PagesTest, UnloadedStringsStayEmpty)
{
    UseModel(0x0603);
    EXPECT_EQ(pages.OpenMacro(1, 0, 0).outcome, OpenNotLoaded);
    // Script 7 has its header cells but the flag 0 says its data was not read, so it needs a load.
    // Script 6 has not even a header, which gives the other outcome.
    Load(ScriptHeaderAddress(kKX41, 7), {0x10, 0x02, 1});
    EXPECT_EQ(pages.OpenScript(7, 0).outcome, OpenNeedsLoad);
    EXPECT_EQ(pages.OpenScript(6, 0).outcome, OpenNotLoaded);
    EXPECT_EQ(pages.OpenMacro(4, 0, 1).outcome, OpenInvalid);
    UseModel(0x0701);
    EXPECT_EQ(pages.OpenScript(6, 1).outcome, OpenInvalid); // KX52 has scripts 1..6 only
    UseModel(0x0801);
    EXPECT_EQ(pages.OpenMacro(1, 0, 1).outcome, OpenInvalid); // KX63 has no macro blocks
}

TEST_F(PagesTest, ScriptsOfEachFamily)
{
    UseModel(0x0603);
    // A KX41 script header is the length, low byte first, then the step code; the run mode lives
    // in a cell elsewhere. Code 42 makes ticks of 42 * 12 = 504 ms.
    const int header = ScriptHeaderAddress(kKX41, 7);
    Load(header, {0x00, 0x04, 42}); // 1024 bytes
    Load(ScriptModeAddress(7), {0x70});
    for (int i = 0; i < 1024; ++i)
        Load(ScriptDataAddress(kKX41, 7) + i, {0x05});
    const OpenResult opened = pages.OpenScript(7, 1);
    EXPECT_EQ(opened.outcome, OpenParsed);
    EXPECT_EQ(opened.runMode, kRunKeepFiring);
    EXPECT_EQ(opened.delayPosition, 11);
    EXPECT_EQ(pages.ScriptList(7)->TickMs(), 504);
    EXPECT_EQ(pages.ScriptList(7)->UsedBytes(), 1024);

    Load(ScriptHeaderAddress(kKX41, 0), {0x01, 0x01, 1}); // 257 bytes, over 256
    EXPECT_EQ(pages.OpenScript(0, 1).outcome, OpenBadLength);
    // A script that is too long is refused without a message, unlike a macro.
    EXPECT_TRUE(boxes.shown.empty());

    UseModel(0x0801);
    const int block = ScriptHeaderAddress(kKX63, 2);
    // On the KX63 the header is length, run mode and step code, with the data right behind it.
    // Mode 2 is keep firing, and code 25 gives 25 * 8 = 200 ms.
    Load(block, {2, 2, 25, 0x7A, 0xFA});
    const OpenResult kx63 = pages.OpenScript(2, 1);
    EXPECT_EQ(kx63.outcome, OpenParsed);
    EXPECT_EQ(kx63.runMode, kRunKeepFiring);
    EXPECT_EQ(kx63.delayPosition, 8);
    EXPECT_EQ(pages.ScriptList(2)->TickMs(), 200);
    EXPECT_EQ(pages.ScriptList(2)->Capacity(), 124);
}

TEST_F(PagesTest, StoreWritesBytesLengthAndMaskedRunMode)
{
    UseModel(0x0603);
    const int block = MacroBlockAddress(kKX41, 3, 5);
    Load(block, {6, 0xDB, 1, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16});
    pages.OpenMacro(3, 5, 1);
    CLVCmdList& list = *pages.MacroList(3, 5);
    list.SelectRow(1);
    list.DeleteSelected();
    list.Append(OpDelay, 255);
    ASSERT_EQ(pages.StoreMacro(3, 5), 1);
    // Row 1 (0x12) is gone. The appended delay of 255 joins the last row and is encoded as a full
    // delay followed by a zero one, so 5 key bytes and 4 delay bytes make the length 9.
    const std::vector<int> expected = {0x11, 0x13, 0x14, 0x15, 0x16, 0x01, 0xFF, 0x01, 0x00};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Value(block + 3 + static_cast<int>(i)), expected[i]) << i;
    EXPECT_EQ(Value(block), 9);
    // 0xDB is stored as 0x50: the top bit and the low four bits are cleared.
    EXPECT_EQ(Value(block + 1), 0x50);
    EXPECT_FALSE(Dirty(block + 3)); // unchanged bytes stay clean

    // A KX41 script's 11-bit length goes into two header bytes.
    const int header = ScriptHeaderAddress(kKX41, 5);
    Load(header, {0, 0, 1});
    Load(ScriptModeAddress(5), {0x5F});
    ASSERT_EQ(pages.OpenScript(5, 1).outcome, OpenParsed);
    for (int i = 0; i < 300; ++i)
        pages.ScriptList(5)->Append(0x04);
    ASSERT_EQ(pages.StoreScript(5), 1);
    // 300 is 0x12C, so the low byte is 0x2C and the high byte 1.
    EXPECT_EQ(Value(header), 300 & 0xFF);
    EXPECT_EQ(Value(header + 1), 1);
    EXPECT_EQ(Value(ScriptModeAddress(5)), 0x5F); // scripts keep their whole mode byte
}

// A string that was never parsed (not read, or refused for its length) is never stored: storing
// its empty list would write length 0 and a run mode cut from an unknown byte over the mouse's
// string. Opening it does not touch its header either.
TEST_F(PagesTest, OnlyAParsedStringIsStored)
{
    struct Case
    {
        const char* name;
        bool macro;
        int loaded;              // the loaded flag the opening is given
        std::vector<int> header; // loaded header bytes; empty: the header was never read
    };
    const Case cases[] = {
        {"macro never read", true, 0, {}},
        {"macro too long", true, 1, {200, 0x5F, 3}},
        {"script never read", false, 0, {}},
        {"script too long", false, 1, {0x01, 0x01, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseModel(0x0603);
        const int header = c.macro ? MacroBlockAddress(kKX41, 2, 1) : ScriptHeaderAddress(kKX41, 0);
        if (!c.header.empty())
            Load(header, c.header);
        const int outcome = c.macro ? pages.OpenMacro(2, 1, c.loaded).outcome
                                    : pages.OpenScript(0, c.loaded).outcome;
        EXPECT_NE(outcome, OpenParsed);
        // Skipping the store still returns 1: having nothing to write back is no failure.
        EXPECT_EQ(c.macro ? pages.StoreMacro(2, 1) : pages.StoreScript(0), 1);
        // The whole image is scanned, so a stray write outside the string's own slot is caught
        // too.
        for (int a = 0; a < image.imageSize; ++a)
            ASSERT_FALSE(Dirty(a)) << "cell " << a << " changed";
    }
}

TEST_F(PagesTest, StoreRefusesWhatWouldOverrunTheSlot)
{
    UseModel(0x0603);
    CLVCmdList& list = *pages.MacroList(1, 0);
    // The raised capacity lets the list grow to 130 bytes, more than the slot takes. The store has
    // to check the length itself, and return 0 before it changes a cell.
    list.SetCapacity(300);
    for (int i = 0; i < 130; ++i)
        list.Append(0x04);
    const int next = MacroBlockAddress(kKX41, 1, 1);
    EXPECT_EQ(pages.StoreMacro(1, 0), 0);
    EXPECT_EQ(Value(next + 3), 0);
    EXPECT_FALSE(Dirty(MacroBlockAddress(kKX41, 1, 0)));
}

TEST_F(PagesTest, ClearOnAnErasedHeader)
{
    UseModel(0x0603);
    const int block = MacroBlockAddress(kKX41, 1, 2);
    // Run mode and step code read 0xFF, as in erased memory. Clearing replaces them with the
    // defaults 0x50 and 1, and the list's tick length follows from 96 back to 12 ms.
    Load(block, {2, 0xFF, 0xFF, 0x04, 0x84});
    pages.MacroList(1, 2)->SetTickLength(96);
    EXPECT_EQ(pages.ClearMacro(1, 2), 1);
    EXPECT_EQ(Value(block + 1), 0x50);
    EXPECT_EQ(Value(block + 2), 1);
    EXPECT_EQ(pages.MacroList(1, 2)->RowCount(), 0);
    EXPECT_EQ(pages.MacroList(1, 2)->TickMs(), 12);
    EXPECT_EQ(pages.OpenMacro(1, 2, 1).outcome, OpenParsed);
    EXPECT_EQ(pages.MacroList(1, 2)->RowCount(), 0); // the cleared list is kept

    // The first macro index starts at 1, while script indexes run from 0 to 7, so 0 and 8 are the
    // nearest bad values.
    EXPECT_EQ(pages.ClearMacro(0, 2), 0);
    EXPECT_EQ(MessagesShown(MsgBadSelectedMacro), 1);
    EXPECT_EQ(pages.ClearScript(8), 0);
    EXPECT_EQ(MessagesShown(MsgBadSelectedScript), 1);

    UseModel(0x0801);
    Load(ScriptHeaderAddress(kKX63, 0), {0, 0xFF, 0});
    EXPECT_EQ(pages.ClearScript(0), 1);
    EXPECT_EQ(Value(ScriptHeaderAddress(kKX63, 0) + 1), 1);
    EXPECT_EQ(Value(ScriptHeaderAddress(kKX63, 0) + 2), 1);
}

TEST_F(PagesTest, DelayStepAndRunModeChoices)
{
    UseModel(0x0603);
    const int block = MacroBlockAddress(kKX41, 1, 0);
    // The row lasts its own tick plus the delay of 4, so 5 ticks: 60 ms at code 1 and 120 ms at
    // code 2.
    Load(block, {3, 0x53, 1, 0x04, 0x01, 0x04});
    pages.OpenMacro(1, 0, 1);
    CLVCmdList& list = *pages.MacroList(1, 0);
    EXPECT_EQ(list.DelayText(0), u"60ms");
    EXPECT_EQ(pages.ChooseMacroDelayStep(1, 0, 1), 1);
    EXPECT_EQ(Value(block + 2), 2);
    EXPECT_EQ(list.DelayText(0), u"120ms");
    // A return of 0 means nothing was changed: the position is already chosen, or, as with 12,
    // lies past the table's last position, 11.
    EXPECT_EQ(pages.ChooseMacroDelayStep(1, 0, 1), 0);
    EXPECT_EQ(pages.ChooseMacroDelayStep(1, 0, 12), 0);

    EXPECT_EQ(pages.ChooseMacroRunMode(1, 0, kRunKeepFiring), 1);
    // Choosing a run mode replaces the upper half of the byte and keeps the low 3, whereas a store
    // clears the low bits.
    EXPECT_EQ(Value(block + 1), 0x73);
    EXPECT_EQ(pages.ChooseMacroRunMode(1, 0, kRunKeepFiring), 0);
    EXPECT_EQ(pages.ChooseMacroRunMode(1, 6, kRunLoop), 0);

    UseModel(0x0801);
    Load(ScriptHeaderAddress(kKX63, 4), {0, 1, 1});
    EXPECT_EQ(pages.ChooseScriptRunMode(4, kRunLoop), 1);
    // The KX63 keeps a plain mode number in its cell, 0 for loop, with no other bits to preserve.
    EXPECT_EQ(Value(ScriptHeaderAddress(kKX63, 4) + 1), 0);
    EXPECT_EQ(pages.ChooseScriptDelayStep(4, 11), 1);
    EXPECT_EQ(Value(ScriptHeaderAddress(kKX63, 4) + 2), 62);
    EXPECT_EQ(pages.ScriptList(4)->TickMs(), 496);
}

TEST(DelaySteps, TablesOfBothFamilies)
{
    EXPECT_EQ(DelayCodeAt(kKX41, 8), 17);
    EXPECT_EQ(DelayCodeAt(kKX63, 9), 32);
    // Lookups fall back instead of failing: a position outside the table gives code 1, and a code
    // the family does not have, such as 42 on the KX63, gives position 0.
    EXPECT_EQ(DelayCodeAt(kKX41, -1), 1);
    EXPECT_EQ(DelayPositionOf(kKX52, 42), 11);
    EXPECT_EQ(DelayPositionOf(kKX63, 42), 0);
    // Labels are rounded: this step is code 62, which is 62 * 8 = 496 ms.
    EXPECT_EQ(DelayStepsOf(kKX63)[11].label, u"0.5 Sec");
    EXPECT_EQ(DelayStepsOf(kKX41)[9].label, u"250ms");
}

} // namespace
} // namespace vantor
