/*
 * Checks the lists of addresses that decide which image cells a transfer moves, and in which
 * order. The builders append to the list in TransferState, and Load works through it from listPos.
 * Loading takes two phases: the fixed part or profile area is listed and read first, then
 * AppendReferencedData uses the button codes and lengths just read to add macro and script data.
 * Saving uses AppendReferencedDataForSave, which goes by what the image holds. A new list needs
 * listCount and listPos set back to 0, since the builders continue where the last one stopped.
 */
#include "device/TransferLists.h"
#include "device/IcKX41Vx.h"
#include "device/SimulatedFactory.h"
#include "platform/Pauser.h"
#include "platform/SimulatedHidBus.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace vantor {
namespace {

using Addresses = std::vector<int>;

// Builds an expected list piece by piece: single addresses and runs.
struct ListBuilder
{
    // Returns the builder so that pieces can be chained. Lists are compared in order, so pieces
    // must be added in the order of transfer.
    ListBuilder& Add(std::initializer_list<int> addresses)
    {
        list.insert(list.end(), addresses);
        return *this;
    }
    ListBuilder& Run(int first, int count)
    {
        for (int i = 0; i < count; ++i)
            list.push_back(first + i);
        return *this;
    }
    Addresses list;
};

// Macro block of (p, k) and script header of s, written out independently of the model layer.
int Block41(int p, int k)
{
    // Profiles count from 1, slots from 0. A slot takes 0x80 bytes and a profile six of them,
    // 0x300. Block41(3, 5) is 0x0F00 + 0x600 + 0x280 = 0x1780, so the last slot ends at 0x17FF,
    // right before the script headers at 0x1800.
    return 0x0F00 + 0x300 * (p - 1) + 0x80 * k;
}
int Block52(int p, int k)
{
    // The same spacing from a lower base: the last slot starts at 0x1180 and ends at 0x11FF, right
    // before this family's script headers at 0x1200.
    return 0x0900 + 0x300 * (p - 1) + 0x80 * k;
}

// A factory mouse of one model on a simulated bus, an edit image identified on it, a transfer
// image for the same model, and the transfer state the engine would own.
struct TransferFixture
{
    explicit TransferFixture(int model)
        : mousePtr(MakeFactoryMouse(model)), edit(bus, pauser), transfer(bus, pauser)
    {
        path = bus.Plug(mousePtr);
        for (CIcKX41Vx* image : {&edit, &transfer}) {
            image->Reset();
            image->SetModel(model);
        }
        // EXPECT and not ASSERT, because ASSERT returns from the function and does not compile in
        // a constructor.
        EXPECT_EQ(edit.OpenAndIdentify(path), 1);
        // The transfer image gets the path without being identified, so its cells start out
        // unloaded.
        transfer.SetDevicePath(path);
        state.editImage = &edit;
        state.pauser = &pauser;
    }

    CSimulatedMouse& Mouse() { return *mousePtr; }

    Addresses List() const
    {
        // The array has a fixed capacity; entries from listCount on are not part of the list.
        return Addresses(state.transferList.begin(), state.transferList.begin() + state.listCount);
    }

    Addresses ListFrom(int first) const
    {
        // With the count noted before a second phase as first, this gives just what that phase
        // appended.
        return Addresses(state.transferList.begin() + first,
                         state.transferList.begin() + state.listCount);
    }

    // Moves what the list names from the mouse into the image, as a load job would.
    void Load(CIcKX41Vx& image)
    {
        // Goes on from listPos, so a second call reads only what was appended since the first. On
        // a failed read ASSERT leaves the function with listPos still on that entry.
        for (; state.listPos < state.listCount; ++state.listPos)
            ASSERT_EQ(image.ReadCell(state.transferList[static_cast<size_t>(state.listPos)]), 1);
    }

    // The first load after connection, both phases.
    void FirstLoad()
    {
        state.listCount = 0;
        state.listPos = 0;
        ASSERT_EQ(BuildConnectList(state, edit), 1);
        // Phase 2 follows the button codes and lengths in the image, so phase 1 has to be read
        // before it is built.
        Load(edit);
        // The result is not checked, since 0 also means that there was nothing to add.
        AppendReferencedData(state, edit, state.currentProfile, true);
        Load(edit);
    }

    void StartList()
    {
        state.listCount = 0;
        state.listPos = 0;
    }

    CRecordingPauser pauser;
    // Has to come after the pauser and before the two images, which are built from both.
    CSimulatedHidBus bus{&pauser};
    std::shared_ptr<CSimulatedMouse> mousePtr;
    CIcKX41Vx edit;
    CIcKX41Vx transfer;
    std::u16string path;
    TransferState state;
};

// Profile p's block and its six macro headers.
ListBuilder& ProfileArea(ListBuilder& b, int p, int (*block)(int, int))
{
    // The profile blocks are 50 bytes each and start at 7, 57 and 107.
    b.Run(7 + 50 * (p - 1), 50);
    for (int k = 0; k < 6; ++k)
        b.Run(block(p, k), 3);
    return b;
}

ListBuilder& ScriptTable(ListBuilder& b, int scripts, int headerBase)
{
    for (int s = 0; s < scripts; ++s)
        b.Add({0xAA + s}).Run(headerBase + 3 * s, 3);
    return b;
}

TEST(ConnectList, KX41FirstLoadListsIdentityProfileAndReferencedData)
{
    TransferFixture f(0x0603);
    ASSERT_EQ(BuildConnectList(f.state, f.edit), 1);
    EXPECT_EQ(f.state.currentProfile, 1);
    ListBuilder phase1;
    phase1.Add({167, 0, 1, 2, 3, 4, 5, 6, 169, 179, 180, 181, 182});
    ProfileArea(phase1, 1, Block41);
    ScriptTable(phase1, 8, 0x1800);
    EXPECT_EQ(f.List(), phase1.list);
    // Cell 166 is loaded without being in the list: the builder reads it itself, because it must
    // know the profile before it can list that profile's area.
    EXPECT_TRUE(f.edit.cells[166].loaded);
    EXPECT_FALSE(f.edit.cells[157].loaded); // the setting byte belongs to KX52 only

    f.Load(f.edit);
    const int before = f.state.listCount;
    ASSERT_EQ(AppendReferencedData(f.state, f.edit, 1, true), 1);
    // Profile 1: the Button-4 macro (slot 1, 6 bytes) and script 1 (7 bytes) on Button-5.
    const Addresses phase2 = ListBuilder().Run(Block41(1, 1) + 3, 6).Run(0x100, 7).list;
    EXPECT_EQ(f.ListFrom(before), phase2);
    // All six slots of the profile are marked, the empty ones too; an empty slot counts as known
    // once its header has been read.
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(f.state.macroLoaded[0][k], 1) << k;
    EXPECT_EQ(f.state.macroLoaded[1][0], 0);
    EXPECT_EQ(f.state.scriptLoaded, (ScriptFlags{1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ConnectList, KX52CorrectsTheSettingByteAndListsTheAuxLevels)
{
    TransferFixture f(0x0703);
    // 0x43 is 0100 0011 in binary. Clearing bit 1 gives 0x41 and setting bit 5 gives 0x61. The
    // corrected cell becomes dirty, so it still has to be saved to the mouse.
    ASSERT_EQ(f.Mouse().ByteAt(157), 0x43);
    ASSERT_EQ(BuildConnectList(f.state, f.edit), 1);
    EXPECT_EQ(f.edit.cells[157].value, 0x61); // bit 1 cleared, bit 5 set
    EXPECT_TRUE(f.edit.cells[157].dirty);
    ListBuilder expected;
    expected.Add({167, 0, 1, 2, 3, 4, 5, 6, 4653, 4654, 4655, 4656, 169, 179, 180, 181, 182});
    ProfileArea(expected, 1, Block52);
    ScriptTable(expected, 6, 0x1200);
    EXPECT_EQ(f.List(), expected.list);

    // A byte that needs no correction stays clean.
    TransferFixture g(0x0703);
    // 0x21 already has bit 1 clear and bit 5 set, so the correction yields the same value.
    g.Mouse().Memory()[157] = 0x21;
    ASSERT_EQ(BuildConnectList(g.state, g.edit), 1);
    EXPECT_FALSE(g.edit.cells[157].dirty);
}

TEST(ConnectList, ProfileControlSelectsTheProfile)
{
    struct Case
    {
        int control;
        int profile;
    };
    // The results follow the two low bits: 2 selects profile 2, 3 selects profile 3, and both 0
    // (0x0C) and 1 (0xFD) give profile 1.
    for (const Case c : {Case{0x0C, 1}, Case{0x0E, 2}, Case{0x0F, 3}, Case{0xFD, 1}}) {
        SCOPED_TRACE(c.control);
        TransferFixture f(0x0603);
        f.Mouse().Memory()[166] = static_cast<uint8_t>(c.control);
        ASSERT_EQ(BuildConnectList(f.state, f.edit), 1);
        EXPECT_EQ(f.state.currentProfile, c.profile);
        // Thirteen fixed addresses come first, so index 13 is the first byte of the profile block:
        // 7, 57 or 107.
        EXPECT_EQ(f.List()[13], 7 + 50 * (c.profile - 1));
    }
}

TEST(ConnectList, FailedReadOfProfileControlFailsAfterTheFixedPart)
{
    TransferFixture f(0x0603);
    f.Mouse().faults.failFetches = 1000;
    // Set beforehand to show that the flags are cleared even when the build fails.
    f.state.scriptLoaded.fill(1);
    EXPECT_EQ(BuildConnectList(f.state, f.edit), 0);
    EXPECT_EQ(f.state.currentProfile, 1);
    // The fixed part remains in the list after the failure, so the caller has to go by the return
    // value and not by the count.
    EXPECT_EQ(f.List(), (Addresses{167, 0, 1, 2, 3, 4, 5, 6, 169, 179, 180, 181, 182}));
    EXPECT_EQ(f.state.scriptLoaded, ScriptFlags{});
    EXPECT_FALSE(f.edit.cells[166].loaded);
}

TEST(ConnectList, KX63ListsTheSingleProfileAndAllActionBlocks)
{
    TransferFixture f(0x0801);
    // A profile number left over from another model must not survive, because this family has a
    // single profile.
    f.state.currentProfile = 3;
    const size_t exchanges = f.Mouse().log.size();
    ASSERT_EQ(BuildConnectList(f.state, f.edit), 1);
    EXPECT_EQ(f.state.currentProfile, 1);
    ListBuilder expected;
    // The profile block starts at 6 here, not at 7 as on the other models.
    expected.Run(0, 6).Run(188, 5).Run(6, 50);
    for (int k = 0; k < 6; ++k)
        expected.Run(0x100 + 0x80 * k, 3);
    EXPECT_EQ(f.List(), expected.list);
    EXPECT_EQ(f.Mouse().log.size(), exchanges); // nothing is read while building

    f.Load(f.edit);
    const int before = f.state.listCount;
    ASSERT_EQ(AppendReferencedData(f.state, f.edit, 1, true), 1);
    // Slot 0 holds 7 instruction bytes, slot 1 holds 10, the others none.
    EXPECT_EQ(f.ListFrom(before), ListBuilder().Run(0x103, 7).Run(0x183, 10).list);
    // Slots without instructions count as loaded too. The last two flags stay 0 because there are
    // six slots.
    EXPECT_EQ(f.state.scriptLoaded, (ScriptFlags{1, 1, 1, 1, 1, 1, 0, 0}));
}

TEST(ReferencedData, ScriptsReferencedTwiceOnceAndOverLongOnesLeftOut)
{
    TransferFixture f(0x0603);

    // Profile 3 runs script 2 from two buttons and script 3 from a third.
    f.StartList();
    ASSERT_EQ(AppendProfileArea(f.state, f.edit, 3, false), 1);
    f.Load(f.edit);
    const int before = f.state.listCount;
    ASSERT_EQ(AppendReferencedData(f.state, f.edit, 3, false), 1);
    // Two buttons run the script at 0x200, yet its bytes are listed once.
    EXPECT_EQ(f.ListFrom(before), ListBuilder().Run(0x200, 10).Run(0x300, 8).list);
    // Not a first load: the table entries of the scripts the buttons run were read while building.
    for (int address : {0xAB, 0x1803, 0x1804, 0x1805, 0xAC, 0x1806, 0x1807, 0x1808})
        EXPECT_TRUE(f.edit.cells[static_cast<size_t>(address)].loaded) << address;
    // No button of this profile runs the fourth script, so its table entry is not read.
    EXPECT_FALSE(f.edit.cells[0xAD].loaded);
    EXPECT_EQ(f.state.scriptLoaded, (ScriptFlags{0, 1, 1, 0, 0, 0, 0, 0}));

    // Script 2 grows past its 256-byte limit: it is left out, script 3 still goes.
    f.edit.SetCell(0x1803, 0x2C);
    f.edit.SetCell(0x1804, 0x01);
    ScriptFlags taken{};
    int start = -1;
    EXPECT_EQ(ScriptRange(f.edit, 8, taken, start), 0);
    // The start is reported even for a script that is refused, but its flag is not taken.
    EXPECT_EQ(start, 0x200);
    EXPECT_EQ(taken, ScriptFlags{});
    EXPECT_EQ(ScriptRange(f.edit, 9, taken, start), 8);
    // The first call set the flag in taken, so the same script now counts as already listed and
    // yields 0. This is what keeps shared scripts from being listed twice.
    EXPECT_EQ(ScriptRange(f.edit, 9, taken, start), 0);
}

// What phase 2 reads before it lists, and that the builder lists the same after those reads were
// made elsewhere (the window's ticks) as after making them itself.
TEST(ReferencedData, TheReadsBeforePhase2AreNamedAndTheListIsTheSameWhoeverReadsThem)
{
    struct Case
    {
        const char* name;
        int model;
        int profile;
        bool firstLoad;
        Addresses reads;
    };
    const Case cases[] = {
        // Scripts 1, 1 and 2: a script is read as often as a button runs it.
        {"KX41 profile 3", 0x0603, 3, false,
         ListBuilder()
             .Add({0xAB})
             .Run(0x1803, 3)
             .Add({0xAB})
             .Run(0x1803, 3)
             .Add({0xAC})
             .Run(0x1806, 3)
             .list},
        {"KX41 profile 1 runs script 0", 0x0603, 1, false,
         ListBuilder().Add({0xAA}).Run(0x1800, 3).list},
        {"KX41 profile 2 runs none", 0x0603, 2, false, {}},
        {"KX52 profile 3", 0x0705, 3, false,
         ListBuilder()
             .Add({0xAB})
             .Run(0x1203, 3)
             .Add({0xAB})
             .Run(0x1203, 3)
             .Add({0xAC})
             .Run(0x1206, 3)
             .list},
        {"a first load reads nothing", 0x0603, 3, true, {}},
        {"KX63: the six action block headers", 0x0801, 1, false,
         ListBuilder()
             .Run(0x100, 3)
             .Run(0x180, 3)
             .Run(0x200, 3)
             .Run(0x280, 3)
             .Run(0x300, 3)
             .Run(0x380, 3)
             .list},
        {"no such profile", 0x0603, 4, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two equal mice: with one the builder makes its own reads, with the other they are made
        // beforehand. Everything compared below must come out the same.
        TransferFixture inBuilder(c.model);
        TransferFixture inTicks(c.model);
        for (TransferFixture* f : {&inBuilder, &inTicks}) {
            f->StartList();
            // Profile 4 has no area to list, so that case starts from an empty image and an empty
            // list.
            if (c.profile <= 3) {
                ASSERT_EQ(AppendProfileArea(f->state, f->edit, c.profile, false), 1);
            }
            f->Load(f->edit);
            // Drops the exchanges of identification and phase 1, so the log holds just the reads
            // made from here on.
            f->Mouse().log.clear();
        }
        EXPECT_EQ(ReferencedDataReads(inTicks.edit, c.profile, c.firstLoad), c.reads);

        const int made =
            AppendReferencedData(inBuilder.state, inBuilder.edit, c.profile, c.firstLoad);
        Addresses readByBuilder;
        // A set report with 0xDF in byte 1 is a read request. Fetches are skipped, otherwise each
        // read would count twice. The shift binds tighter than the bitwise or, so the address is
        // low byte plus high byte times 256.
        for (const SimExchange& e : inBuilder.Mouse().log)
            if (e.direction == 's' && e.report[1] == 0xDF)
                readByBuilder.push_back(e.report[2] | e.report[4] << 8);
        EXPECT_EQ(readByBuilder, c.reads);

        for (int address : c.reads)
            inTicks.edit.ReadCell(address);
        inTicks.Mouse().log.clear();
        // The last argument says that the reads have been made; the builder must then leave the
        // mouse alone, as the empty log confirms.
        EXPECT_EQ(AppendReferencedData(inTicks.state, inTicks.edit, c.profile, c.firstLoad, true),
                  made);
        EXPECT_TRUE(inTicks.Mouse().log.empty());
        EXPECT_EQ(inTicks.List(), inBuilder.List());
        EXPECT_EQ(inTicks.state.scriptLoaded, inBuilder.state.scriptLoaded);
        EXPECT_EQ(inTicks.state.macroLoaded, inBuilder.state.macroLoaded);
        for (size_t a = 0; a < inTicks.edit.cells.size(); ++a) {
            const ImageCell& x = inBuilder.edit.cells[a];
            const ImageCell& y = inTicks.edit.cells[a];
            // ASSERT stops at the first differing cell, which keeps one mistake from printing
            // thousands of lines.
            ASSERT_TRUE(x.loaded == y.loaded && x.dirty == y.dirty && x.value == y.value) << a;
        }
    }
}

TEST(ReferencedData, ScriptRangeOfEachFamily)
{
    struct Case
    {
        const char* name;
        int model;
        int code;
        int start;
        int count;
    };
    // Script codes start at 7. KX41 has eight scripts, codes 7 to 14; KX52 has six, so 13 is
    // already outside. A count of 0 can mean an empty script or no script, and the start tells
    // them apart: 0xB00 against 0.
    const Case cases[] = {
        {"KX41 script 1", 0x0603, 7, 0x100, 7},
        {"KX41 empty script 8", 0x0603, 14, 0xB00, 0},
        {"KX41 code 6 is no script", 0x0603, 6, 0, 0},
        {"KX52 code 13 is no script", 0x0703, 13, 0, 0},
        {"KX52 script 2", 0x0703, 8, 0x200, 10},
        {"KX63 mapped row 8 is slot 1", 0x0801, 8, 0x183, 10},
        {"KX63 row 12 is slot 5", 0x0801, 12, 0x383, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransferFixture f(c.model);
        f.FirstLoad();
        ScriptFlags taken{};
        int start = -1;
        EXPECT_EQ(ScriptRange(f.edit, c.code, taken, start), c.count);
        EXPECT_EQ(start, c.start);
    }
}

TEST(ReferencedData, MacroLengthAbove125IsClearedAndMarked)
{
    TransferFixture f(0x0603);
    // A slot is 128 bytes with a 3-byte header, which leaves 125 for the macro, so 200 cannot be a
    // true length.
    f.Mouse().Memory()[static_cast<size_t>(Block41(1, 1))] = 200;
    f.FirstLoad();
    const ImageCell& length = f.edit.cells[static_cast<size_t>(Block41(1, 1))];
    EXPECT_EQ(length.value, 0);
    EXPECT_TRUE(length.dirty);
    // Only script 1 follows the fixed part.
    const Addresses list = f.List();
    EXPECT_EQ(Addresses(list.end() - 7, list.end()), ListBuilder().Run(0x100, 7).list);
    // The entry before the script is 0x1817, the last header byte of the eighth script. Nothing
    // lies between them, so the cleared macro added no addresses.
    EXPECT_EQ(list[list.size() - 8], 0x1800 + 3 * 7 + 2);

    // 125 bytes fill the block exactly and are trusted.
    TransferFixture g(0x0603);
    g.Mouse().Memory()[static_cast<size_t>(Block41(1, 1))] = 125;
    g.FirstLoad();
    EXPECT_FALSE(g.edit.cells[static_cast<size_t>(Block41(1, 1))].dirty);
    const Addresses list125 = g.List();
    // Offset 127 is the last byte of the slot: 3 header bytes and 125 macro bytes use offsets 0 to
    // 127.
    EXPECT_EQ(std::count(list125.begin(), list125.end(), Block41(1, 1) + 127), 1);
}

TEST(ReferencedData, NothingToAddMeansNoSecondPhase)
{
    TransferFixture f(0x0603);
    f.FirstLoad();
    for (int address = 7; address < 17; ++address) // profile 1 buttons all standard
        f.edit.SetCell(address, 0);
    // The buttons no longer run a script, but the macro in slot 1 would still be listed by its
    // length, so that has to be 0 as well.
    f.edit.SetCell(Block41(1, 1), 0);
    f.StartList();
    EXPECT_EQ(AppendReferencedData(f.state, f.edit, 1, true), 0);
    EXPECT_EQ(f.state.listCount, 0);
    // Profiles run from 1 to 3; a number outside adds nothing and returns 0, the same as a profile
    // without referenced data.
    EXPECT_EQ(AppendReferencedData(f.state, f.edit, 0, true), 0);
    EXPECT_EQ(AppendReferencedData(f.state, f.edit, 4, true), 0);
}

TEST(ProfileSave, EditImageSaveListsLoadedSlotsAndReferencedScripts)
{
    TransferFixture f(0x0603); // first load reads profile 1 only
    f.FirstLoad();
    // Profile 2 was not part of the first load, so the image has none of its macro slots.
    f.state.currentProfile = 2;
    f.StartList();
    ASSERT_EQ(AppendProfileArea(f.state, f.edit, 2, true), 1);
    ASSERT_EQ(AppendReferencedDataForSave(f.state, f.edit, 2, true), 1);
    // No macro slot of profile 2 was loaded into the edit image and its buttons run no script.
    ListBuilder expected;
    ProfileArea(expected, 2, Block41);
    ScriptTable(expected, 8, 0x1800);
    EXPECT_EQ(f.List(), expected.list);

    // Profile 1 was loaded: its slots and its script are listed.
    f.StartList();
    ASSERT_EQ(AppendProfileArea(f.state, f.edit, 1, true), 1);
    ASSERT_EQ(AppendReferencedDataForSave(f.state, f.edit, 1, true), 1);
    ListBuilder withData;
    ProfileArea(withData, 1, Block41);
    ScriptTable(withData, 8, 0x1800);
    withData.Run(Block41(1, 1) + 3, 6).Run(0x100, 7);
    EXPECT_EQ(f.List(), withData.list);
    // Listing for a save checks each length, but a valid one from a loaded slot must not become
    // dirty by that.
    EXPECT_FALSE(f.edit.cells[static_cast<size_t>(Block41(1, 1))].dirty);
}

TEST(ProfileSave, UploadListsHeadersForEachReferenceAndClampsLengths)
{
    TransferFixture f(0x0603);
    // The transfer image holds profile 3 as a library file would leave it: nothing loaded.
    f.transfer.SetCell(107 + 3, 8);
    f.transfer.SetCell(107 + 4, 8);
    f.transfer.SetCell(107 + 6, 14);
    f.transfer.SetCell(0x1803, 10);
    f.transfer.SetCell(0x1815, 0x00);
    f.transfer.SetCell(0x1816, 0x04); // script 8: 1024 bytes, exactly its limit
    f.transfer.SetCell(Block41(3, 0), 4);
    f.transfer.SetCell(Block41(3, 2), 200);
    f.StartList();
    ASSERT_EQ(AppendProfileArea(f.state, f.transfer, 3, false), 1);
    ASSERT_EQ(AppendReferencedDataForSave(f.state, f.transfer, 3, false), 1);
    ListBuilder expected;
    ProfileArea(expected, 3, Block41);
    expected.Run(Block41(3, 0) + 3, 4);
    // The table entry is listed once for each button that runs the script, so 0xAB and its header
    // appear twice. The script bytes that follow are listed once.
    expected.Add({0xAB}).Run(0x1803, 3).Add({0xAB}).Run(0x1803, 3).Add({0xB1}).Run(0x1815, 3);
    expected.Run(0x200, 10).Run(0xB00, 1024);
    EXPECT_EQ(f.List(), expected.list);
    // Every slot length went through the save rule: unloaded cells are marked, 200 became 0.
    EXPECT_EQ(f.transfer.cells[static_cast<size_t>(Block41(3, 2))].value, 0);
    EXPECT_TRUE(f.transfer.cells[static_cast<size_t>(Block41(3, 5))].dirty);
    EXPECT_TRUE(f.state.macroLoaded == decltype(f.state.macroLoaded){}); // transfer image
}

TEST(ProfileSave, KX63SaveListsSlotHeadersAndMappedScripts)
{
    TransferFixture f(0x0801);
    f.FirstLoad();
    f.StartList();
    ASSERT_EQ(AppendProfileArea(f.state, f.edit, 1, true), 1);
    ASSERT_EQ(AppendReferencedDataForSave(f.state, f.edit, 1, true), 1);
    ListBuilder expected;
    expected.Run(6, 50);
    for (int k = 0; k < 6; ++k)
        expected.Run(0x100 + 0x80 * k, 3);
    // The headers appear twice on purpose: once from the profile area and once from the referenced
    // data.
    for (int k = 0; k < 6; ++k)
        expected.Run(0x100 + 0x80 * k, 3);
    expected.Run(0x103, 7).Run(0x183, 10); // codes 5 and 6 run slots 0 and 1
    EXPECT_EQ(f.List(), expected.list);
}

TEST(BlockTransfers, MacroBlockReadNowAndFromImage)
{
    TransferFixture f(0x0603);
    f.StartList();
    ASSERT_EQ(AppendMacroBlock(f.state, f.edit, 2, 0, true), 1);
    // Three header bytes and the 7 macro bytes whose count was just read from the mouse.
    EXPECT_EQ(f.List(), ListBuilder().Run(Block41(2, 0), 3 + 7).list);
    EXPECT_TRUE(f.edit.cells[static_cast<size_t>(Block41(2, 0))].loaded);

    f.StartList();
    f.edit.SetCell(Block41(3, 5), 2);
    ASSERT_EQ(AppendMacroBlock(f.state, f.edit, 3, 5, false), 1);
    EXPECT_EQ(f.List(), ListBuilder().Run(Block41(3, 5), 5).list);

    // A stored length past the block lists the block and no more.
    f.StartList();
    f.edit.SetCell(Block41(3, 5), 255);
    ASSERT_EQ(AppendMacroBlock(f.state, f.edit, 3, 5, false), 1);
    // 3 + 255 would be 258 addresses and run into the next slots, so the list is cut to the 128 of
    // the block.
    EXPECT_EQ(f.List(), ListBuilder().Run(Block41(3, 5), 128).list);

    f.StartList();
    EXPECT_EQ(AppendMacroBlock(f.state, f.edit, 0, 0, false), 0);
    EXPECT_EQ(AppendMacroBlock(f.state, f.edit, 1, 6, false), 0);
    f.Mouse().faults.failFetches = 1000;
    EXPECT_EQ(AppendMacroBlock(f.state, f.edit, 1, 0, true), 0);
    // The length could not be read, so nothing is listed, not even the header.
    EXPECT_EQ(f.state.listCount, 0);
}

TEST(BlockTransfers, ScriptReadNowAndFromImage)
{
    TransferFixture f(0x0603);
    f.StartList();
    f.pauser.Clear();
    ASSERT_EQ(AppendScript(f.state, f.edit, 1, true), 1);
    // The builder reads the length at 0x1803 and 0x1804 itself, so these two are missing from the
    // list. Taken from the image, as further down, they are listed with the rest.
    EXPECT_EQ(f.List(), ListBuilder().Add({0xAB, 0x1805}).Run(0x200, 10).list);
    EXPECT_NE(std::find(f.pauser.pauses.begin(), f.pauser.pauses.end(), 10), f.pauser.pauses.end());

    f.StartList();
    ASSERT_EQ(AppendScript(f.state, f.edit, 1, false), 1);
    EXPECT_EQ(f.List(), ListBuilder().Add({0xAB, 0x1803, 0x1804, 0x1805}).Run(0x200, 10).list);

    // A length past the script's area lists the area and no more.
    f.StartList();
    // 0xFF and 0x07 make 2047. The area of this script holds 256 bytes, so the list is its 4 table
    // addresses and 256 more.
    f.edit.SetCell(0x1803, 0xFF);
    f.edit.SetCell(0x1804, 0x07);
    ASSERT_EQ(AppendScript(f.state, f.edit, 1, false), 1);
    EXPECT_EQ(f.state.listCount, 4 + 256);

    f.StartList();
    // Scripts are numbered from 0 here, so 8 is one past the last on KX41 and 6 is one past the
    // last on KX52.
    EXPECT_EQ(AppendScript(f.state, f.edit, 8, false), 0);
    TransferFixture g(0x0703);
    EXPECT_EQ(AppendScript(g.state, g.edit, 6, false), 0);
    EXPECT_EQ(AppendScript(g.state, g.edit, 5, false), 1);
}

TEST(BlockTransfers, KX63ActionBlocks)
{
    TransferFixture f(0x0801);
    f.StartList();
    ASSERT_EQ(AppendScript(f.state, f.edit, 1, true), 1);
    // 0x180 holds the length and was read while building, so the list starts at 0x181 with the
    // other 2 header bytes and 10 instruction bytes.
    EXPECT_EQ(f.List(), ListBuilder().Run(0x181, 2 + 10).list);

    f.StartList();
    ASSERT_EQ(AppendKX63Script(f.state, f.edit, 0, false), 1);
    EXPECT_EQ(f.List(), ListBuilder().Run(0x100, 3).list); // slot 0 not loaded: length 0

    f.StartList();
    f.edit.SetCell(0x100, 125);
    // Here a length of 125 is refused outright, whereas a KX41 macro slot accepts it and cuts
    // longer ones.
    EXPECT_EQ(AppendKX63Script(f.state, f.edit, 0, false), 0);
    EXPECT_EQ(AppendKX63Script(f.state, f.edit, 6, false), 0);
}

TEST(ListBounds, BuildersFailRatherThanOverrun)
{
    TransferFixture f(0x0603);
    // A list close to its capacity.
    f.state.listCount = kTransferListCapacity - 10;
    EXPECT_EQ(AppendProfileArea(f.state, f.edit, 1, false), 0);
    EXPECT_EQ(f.state.listCount, kTransferListCapacity - 10);

    // An image too small for the family's map.
    f.StartList();
    // Profile 3's macro blocks start at 0x1500, which is 5376, and the script header at 0x1803 is
    // 6147. Both lie past 4000, so both builders must refuse.
    f.edit.imageSize = 4000;
    EXPECT_EQ(AppendProfileArea(f.state, f.edit, 3, false), 0);
    f.StartList();
    f.edit.SetCell(0x1803, 0x00);
    EXPECT_EQ(AppendScript(f.state, f.edit, 1, false), 0);
}

TEST(DirtyList, AscendingAndBoundedByTheImage)
{
    TransferFixture f(0x0703);
    // Given out of order to show that the list is sorted by address. The image has 6892 cells, so
    // 6891 is the last one listed, and 6892 and 8000 are left out.
    for (int address : {4656, 5, 0, 6891, 157, 6892, 8000})
        f.edit.SetCell(address, 1);
    f.StartList();
    ASSERT_EQ(BuildDirtyList(f.state, f.edit), 1);
    EXPECT_EQ(f.List(), (Addresses{0, 5, 157, 4656, 6891}));

    for (ImageCell& cell : f.edit.cells)
        cell.dirty = 1;
    f.StartList();
    ASSERT_EQ(BuildDirtyList(f.state, f.edit), 1);
    // The longest dirty list this model can have, one entry for each cell of its image, still fits
    // the capacity.
    EXPECT_EQ(f.state.listCount, 6892);
    EXPECT_EQ(f.List().back(), 6891);
}

} // namespace
} // namespace vantor
