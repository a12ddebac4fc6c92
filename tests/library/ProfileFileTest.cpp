/*
 * Builds, applies, reads and writes library profile files and compares the outcome with
 * expectations computed here. A simulated mouse is filled first and then read into an image;
 * BuildProfileFile turns that image into a file buffer, and ApplyProfileFile stores such a buffer
 * into another image. The expected files are composed straight from the simulated memory, not from
 * the image. Later fixtures put a temporary library folder, recorded message boxes and scripted
 * dialogs around the reading and writing functions, where return value, buffer length and messages
 * are checked together.
 */
#include "LibraryTestSupport.h"

#include "device/TransferLists.h"
#include "library/ProfileFile.h"

#include <functional>

namespace vantor {
namespace {

// The profile file layout, written out here from the format tables rather than taken from the
// code under test.
struct FamilyTable
{
    int modelCode;
    uint8_t letter;
    // Three macro blocks of 768 bytes fit exactly between macroBase and headerBase: 3840 + 3 * 768
    // = 6144 and 2304 + 3 * 768 = 4608.
    int macroBase;
    int headerBase;
};
constexpr FamilyTable kKX41Table{0x0603, 'T', 3840, 6144};
constexpr FamilyTable kKX52Table{0x0703, 'p', 2304, 4608};

// Place and size of one script's code. The areas adjoin, and the last ends at 2816 + 1024 = 3840,
// where the KX41 macros begin. On KX52 the macros already begin at 2304, the start of area 6,
// which leaves room for areas 0 to 5.
struct Area
{
    int start;
    int capacity;
};
constexpr Area kAreas[8] = {{256, 256},  {512, 256},  {768, 256},  {1024, 256},
                            {1280, 512}, {1792, 512}, {2304, 512}, {2816, 1024}};

// The seven bytes in front of the body. The length is stored low byte first and counts the body
// alone: 818 becomes 0x32, 0x03, and the whole file then takes 825 bytes.
std::vector<uint8_t> Header(uint8_t letter, size_t body, int flag, int mask)
{
    return {0x6D,
            letter,
            2,
            static_cast<uint8_t>(body & 0xFF),
            static_cast<uint8_t>(body >> 8),
            static_cast<uint8_t>(flag),
            static_cast<uint8_t>(mask)};
}

// Copies one profile in file order: 50 parameter bytes, 768 macro bytes, then a block for each bit
// set in mask, lowest script first. Flag and mask come from the caller, so nothing here works out
// which scripts the profile calls. p counts from 0.
std::vector<uint8_t> ComposeFile(const std::vector<uint8_t>& memory, const FamilyTable& table,
                                 int p, int flag, int mask)
{
    std::vector<uint8_t> body;
    auto append = [&](int from, int count) {
        body.insert(body.end(), memory.begin() + from, memory.begin() + from + count);
    };
    append(7 + 50 * p, 50);
    append(table.macroBase + 768 * p, 768);
    for (int k = 0; k < 8; ++k) {
        if (!(mask & (1 << k)))
            continue;
        // The mode byte stands apart from the three header bytes in memory but comes before them
        // in the file, so a block costs 4 bytes plus its code.
        const int header = table.headerBase + 3 * k;
        body.push_back(memory[static_cast<size_t>(170 + k)]);
        append(header, 3);
        // The length is little-endian: bytes 0xBC, 0x02 give 2 * 256 + 188 = 700. It is not
        // limited to the capacity, so the header in memory must already fit its area.
        append(kAreas[k].start,
               memory[static_cast<size_t>(header + 1)] * 256 + memory[static_cast<size_t>(header)]);
    }
    std::vector<uint8_t> file = Header(table.letter, body.size(), flag, mask);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// Stores a script the way the mouse holds it, split over header table, mode byte and code area.
// The code must not exceed the capacity of area k, or the copy would run on into the memory behind
// it.
void PutScript(std::vector<uint8_t>& memory, const FamilyTable& table, int k,
               const std::vector<uint8_t>& code)
{
    const int header = table.headerBase + 3 * k;
    memory[static_cast<size_t>(header)] = static_cast<uint8_t>(code.size() & 0xFF);
    memory[static_cast<size_t>(header + 1)] = static_cast<uint8_t>(code.size() >> 8);
    memory[static_cast<size_t>(header + 2)] = 3;
    memory[static_cast<size_t>(170 + k)] = 0x70;
    std::copy(code.begin(), code.end(), memory.begin() + kAreas[k].start);
}

struct BuildCase
{
    const char* name;
    FamilyTable table;
    int p;
    int mask; // the scripts the file must carry
    // Whole file length: 825 without scripts, plus 4 and the code length for each script carried.
    size_t length;
    // Changes the simulated memory before it is read; null when the default contents will do.
    std::function<void(std::vector<uint8_t>&)> prepare;
};

// Parameter bytes 8 and 9 of the first profile get 13 and 14, the index plus 7, to call scripts 6
// and 7. The KX52 case uses the same KX41 addresses; there the code lands in macro memory from
// 2304 on, and built and expected file both carry it as macro bytes.
void CallScripts6And7(std::vector<uint8_t>& memory)
{
    memory[7 + 8] = 13;
    memory[7 + 9] = 14;
    PutScript(memory, kKX41Table, 6, {1, 2, 3});
    // 700 does not fit into one byte, so this script needs the high length byte.
    PutScript(memory, kKX41Table, 7, std::vector<uint8_t>(700, 0x5A));
}

// The mask 0b11000001 has bit 0 as well, because the default first profile calls script 0 with 7
// bytes of code. That file comes to 825 + 11 + 7 + 704 = 1547 bytes.
const BuildCase kBuildCases[] = {
    {"KX41_NoScripts", kKX41Table, 1, 0, 825, nullptr},
    {"KX52_NoScripts", kKX52Table, 1, 0, 825, nullptr},
    {"KX41_Script2CalledTwice", kKX41Table, 2, 0b110, 825 + 4 + 10 + 4 + 8, nullptr},
    {"KX52_Script2CalledTwice", kKX52Table, 2, 0b110, 825 + 4 + 10 + 4 + 8, nullptr},
    {"KX41_Scripts6And7", kKX41Table, 0, 0b11000001, 825 + 4 + 7 + 4 + 3 + 4 + 700,
     CallScripts6And7},
    // KX52 has no scripts 6 and 7: the calls carry nothing, and the mask names nothing absent.
    {"KX52_NoScripts6And7", kKX52Table, 0, 0b00000001, 825 + 4 + 7, CallScripts6And7},
};

class ProfileBuild : public testing::TestWithParam<BuildCase>
{
};

TEST_P(ProfileBuild, FileIsByteExact)
{
    const BuildCase& c = GetParam();
    SimulatedImage sim(c.table.modelCode);
    if (c.prepare)
        c.prepare(sim.Memory());
    // The profile flag comes from the mouse even when the image holds another ProfileControl.
    sim.Memory()[166] = static_cast<uint8_t>(0x0D | (1 << (5 + c.p)));
    sim.ReadAll();
    // The flag of profile p is bit 5 + p, so 0x40 for p = 1. The cell now lacks it, and the flag 1
    // expected in the file can only come from a fresh read of the mouse. Setting the cell before
    // ReadAll would lose the disagreement.
    sim.image.cells[166].value = 0x0D;

    LibraryFileBuffer buffer;
    const int length = BuildProfileFile(sim.image, c.p, buffer);

    const std::vector<uint8_t> expected = ComposeFile(sim.Memory(), c.table, c.p, 1, c.mask);
    // The written-out length guards ComposeFile itself: if it and the build went wrong in the same
    // way, their bytes would still agree.
    EXPECT_EQ(expected.size(), c.length);
    EXPECT_EQ(length, static_cast<int>(expected.size()));
    EXPECT_EQ(BufferBytes(buffer), expected);
    // The fresh read leaves the mouse's value in the cell, marked as loaded and not as an edit.
    EXPECT_EQ(sim.image.cells[166].value, sim.Memory()[166]);
    EXPECT_EQ(sim.image.cells[166].loaded, 1);
    EXPECT_EQ(sim.image.cells[166].dirty, 0);
}

INSTANTIATE_TEST_SUITE_P(Families, ProfileBuild, testing::ValuesIn(kBuildCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Here the parameters begin at 6, and each 128-byte slot from 256 on holds length, mode, one more
// byte and then the code. The file keeps the shape of the other families: 768 bytes of 0xFF take
// the place of the macros, and the slot bytes are rearranged into mode, length, a zero high byte
// and the third byte.
TEST(ProfileBuild, KX63CarriesSlotsBehindTheFiller)
{
    SimulatedImage sim(0x0801);
    auto& memory = sim.Memory();
    // Cleared so that the default contents call no slot of their own.
    for (int b = 0; b < 10; ++b)
        memory[static_cast<size_t>(6 + b)] = 0;
    memory[6 + 3] = 7; // action block 2
    memory[6 + 4] = 5; // action block 0
    memory[6 + 5] = 7; // action block 2 again
    // Counting from 5, the value 12 would be block 7, but no block is expected for it. The
    // repeated 7 above adds block 2 only once.
    memory[6 + 6] = 12;
    sim.ReadAll();

    LibraryFileBuffer buffer;
    const int length = BuildProfileFile(sim.image, 0, buffer);

    std::vector<uint8_t> body(memory.begin() + 6, memory.begin() + 56);
    body.insert(body.end(), 768, 0xFF);
    for (int k : {0, 2}) {
        const int slot = 256 + 128 * k;
        const int n = memory[static_cast<size_t>(slot)];
        body.insert(body.end(), {memory[static_cast<size_t>(slot + 1)], static_cast<uint8_t>(n), 0,
                                 memory[static_cast<size_t>(slot + 2)]});
        body.insert(body.end(), memory.begin() + slot + 3, memory.begin() + slot + 3 + n);
    }
    std::vector<uint8_t> expected = Header('X', body.size(), 0, 0b101);
    expected.insert(expected.end(), body.begin(), body.end());
    EXPECT_EQ(length, static_cast<int>(expected.size()));
    EXPECT_EQ(BufferBytes(buffer), expected);
}

// An oversized script makes the build return 0 with an empty buffer; the script is not cut to fit.
TEST(ProfileBuild, ScriptLongerThanItsAreaWritesNothing)
{
    for (const FamilyTable& table : {kKX41Table, kKX52Table}) {
        SimulatedImage sim(table.modelCode);
        sim.ReadAll();
        // Profile 3 calls script index 1 (256 bytes); its header claims 257.
        sim.image.cells[static_cast<size_t>(table.headerBase + 3)].value = 1;
        // High byte 1 and low byte 1 give 256 + 1 = 257. The edit is made after ReadAll and in the
        // image only, so the length has to be taken from the cells.
        sim.image.cells[static_cast<size_t>(table.headerBase + 4)].value = 1;
        LibraryFileBuffer buffer;
        EXPECT_EQ(BuildProfileFile(sim.image, 2, buffer), 0);
        EXPECT_EQ(buffer.length, 0);
    }
    SimulatedImage kx63(0x0801);
    kx63.ReadAll();
    kx63.image.cells[6].value = 5;
    // The 5 above calls block 0, whose length byte is cell 256. A length of 125 is refused.
    kx63.image.cells[256].value = 125;
    LibraryFileBuffer buffer;
    EXPECT_EQ(BuildProfileFile(kx63.image, 0, buffer), 0);
}

TEST(ProfileBuild, SilentMouseLeavesTheProfileFlagToTheImage)
{
    SimulatedImage sim(0x0603);
    sim.ReadAll();
    // Unplugged only after the image was filled, so the profile itself can still be built from the
    // cells.
    sim.Unplug();
    for (int cell : {0x0D, 0x0D | 0x40}) {
        sim.image.cells[166].value = cell;
        LibraryFileBuffer buffer;
        ASSERT_EQ(BuildProfileFile(sim.image, 1, buffer), 825);
        // Profile index 1 owns bit 6: 0x0D >> 6 is 0 and 0x4D >> 6 is 1.
        EXPECT_EQ(buffer.bytes[5], cell >> 6);
    }
}

// Applying: a file built from one mouse stored into another image.
class ProfileApply : public testing::Test
{
protected:
    // Leaves each test a file of the source's third profile and makes the target the edit image.
    // The source must be read before the build, which takes its bytes from the image. The target
    // stays unread, so a test chooses its own starting state.
    void SetUp() override
    {
        source.ReadAll();
        ASSERT_GT(BuildProfileFile(source.image, 2, buffer), 825);
        state.editImage = &target.image;
    }

    // Returns the addresses in ascending order; expected lists must be sorted the same way to
    // compare equal.
    std::vector<int> DirtyAddresses() const
    {
        std::vector<int> dirty;
        for (int a = 0; a < kImageCells; ++a)
            if (target.image.cells[static_cast<size_t>(a)].dirty)
                dirty.push_back(a);
        return dirty;
    }

    SimulatedImage source{0x0603};
    SimulatedImage target{0x0603};
    LibraryFileBuffer buffer;
    TransferState state;
};

TEST_F(ProfileApply, OnlyChangedCellsBecomeDirty)
{
    auto& memory = target.Memory();
    // Profile 3 of the target differs in a parameter, a macro byte and a script byte.
    memory[107 + 12] ^= 0x11;
    // Byte 40 of the sixth 128-byte macro in the third block: 3840 + 1536 + 640 + 40 = 6056. XOR
    // with a nonzero value makes sure the byte differs.
    memory[3840 + 2 * 768 + 5 * 128 + 40] ^= 0x22;
    memory[512 + 3] ^= 0x33;
    target.ReadAll();

    ASSERT_EQ(ApplyProfileFile(buffer, target.image, 2, state), 1);
    EXPECT_EQ(DirtyAddresses(),
              (std::vector<int>{107 + 12, 512 + 3, 3840 + 2 * 768 + 5 * 128 + 40}));
    // Both memories were equal apart from the three bytes changed above, so the entire image must
    // now match the source.
    for (int a = 0; a < target.image.imageSize; ++a)
        ASSERT_EQ(target.image.cells[static_cast<size_t>(a)].value,
                  source.Memory()[static_cast<size_t>(a)])
            << a;
}

TEST_F(ProfileApply, NeverLoadedCellsBecomeDirtyEvenWhenEqual)
{
    // A reset image has no loaded cells, so it cannot tell that a value already matches the mouse.
    // Equal values must be marked for writing too.
    target.image.Reset();
    target.image.SetModel(0x0603); // no device: ProfileControl stays the cell's own value
    ASSERT_EQ(ApplyProfileFile(buffer, target.image, 2, state), 1);

    std::vector<int> expected = {166};
    for (int a : {1, 2}) { // the two scripts profile 3 calls: mode, header, data
        expected.push_back(170 + a);
        // The low length byte is enough, because both scripts are shorter than 256 bytes.
        const int length = source.Memory()[static_cast<size_t>(6144 + 3 * a)];
        for (int i = 0; i < length; ++i)
            expected.push_back(kAreas[a].start + i);
        for (int i = 0; i < 3; ++i)
            expected.push_back(6144 + 3 * a + i);
    }
    for (int i = 0; i < 50; ++i)
        expected.push_back(107 + i);
    for (int i = 0; i < 768; ++i)
        expected.push_back(3840 + 2 * 768 + i);
    // The loops above go script by script and not by address, while DirtyAddresses is ascending.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(DirtyAddresses(), expected);
}

TEST_F(ProfileApply, ProfileFlagIsMergedIntoTheMouseValue)
{
    target.Memory()[166] = 0x0D | 0x20 | 0x80; // flags of profiles 1 and 3 set in the mouse
    target.ReadAll();
    target.image.cells[166].value = 0; // stale image value: the mouse's counts
    buffer.bytes[5] = 0;
    ASSERT_EQ(ApplyProfileFile(buffer, target.image, 2, state), 1);
    // Flag 0 clears just bit 7, the third profile's own: 0xAD becomes 0x2D. Had the stale 0 been
    // the base, the 0x0D and the first profile's flag would be lost.
    EXPECT_EQ(target.image.cells[166].value, 0x0D | 0x20);
    EXPECT_EQ(target.image.cells[166].dirty, 1);
}

// Two files loaded into two profiles before Apply: the second keeps the flag the first set, and
// so does a file built meanwhile.
TEST_F(ProfileApply, APendingProfileFlagEditIsKept)
{
    struct Case
    {
        int secondFlag;
        int expected;
    };
    for (const Case& c : {Case{0, 0x0D | 0x20}, Case{1, 0x0D | 0x20 | 0x40}}) {
        SCOPED_TRACE(c.secondFlag);
        target.Memory()[166] = 0x0D;
        target.ReadAll();
        buffer.bytes[5] = 1;
        ASSERT_EQ(ApplyProfileFile(buffer, target.image, 0, state), 1);
        ASSERT_EQ(target.image.cells[166].value, 0x0D | 0x20);
        LibraryFileBuffer built;
        // The mouse still holds 0x0D, so a build that preferred its value over the pending edit
        // would write flag 0.
        ASSERT_GT(BuildProfileFile(target.image, 0, built), 0);
        EXPECT_EQ(built.bytes[5], 1);
        buffer.bytes[5] = static_cast<uint8_t>(c.secondFlag);
        // Profile index 1 owns bit 6, so flag 0 leaves 0x2D and flag 1 gives 0x6D.
        ASSERT_EQ(ApplyProfileFile(buffer, target.image, 1, state), 1);
        EXPECT_EQ(target.image.cells[166].value, c.expected);
        EXPECT_EQ(target.image.cells[166].dirty, 1);
    }
}

TEST_F(ProfileApply, LoadedMarksAreSetForTheEditImageOnly)
{
    target.ReadAll();
    state.editImage = &source.image; // the target is the transfer image
    ASSERT_EQ(ApplyProfileFile(buffer, target.image, 2, state), 1);
    EXPECT_EQ(state.macroLoaded, decltype(state.macroLoaded){});
    EXPECT_EQ(state.scriptLoaded, ScriptFlags{});

    state.editImage = &target.image;
    ASSERT_EQ(ApplyProfileFile(buffer, target.image, 2, state), 1);
    // The 768 macro bytes are six macros of 128, marked together for profile index 2 only.
    EXPECT_EQ(state.macroLoaded[2], (std::array<uint8_t, 6>{1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(state.macroLoaded[0], (std::array<uint8_t, 6>{}));
    EXPECT_EQ(state.scriptLoaded, (ScriptFlags{0, 1, 1, 0, 0, 0, 0, 0}));
}

TEST_F(ProfileApply, BlockLongerThanItsAreaStopsWithThePartialState)
{
    target.ReadAll();
    // 818 bytes of 0x42 fill the 50 parameters and the 768 macro bytes.
    std::vector<uint8_t> body(818, 0x42);
    body.insert(body.end(), {0x50, 3, 0, 1, 0xAA, 0xBB, 0xCC}); // script 0: three bytes
    body.insert(body.end(), {0x40, 0x2C, 0x01, 2});             // script 1: 300 > 256
    // The 300 bytes are really present, so it is the area size that stops the apply and not the
    // end of the file.
    body.insert(body.end(), 300, 0x77);
    std::vector<uint8_t> file = Header('T', body.size(), 1, 0b11);
    file.insert(file.end(), body.begin(), body.end());
    FillBuffer(buffer, file);

    EXPECT_EQ(ApplyProfileFile(buffer, target.image, 0, state), 0);
    const auto value = [&](int a) { return target.image.cells[static_cast<size_t>(a)].value; };
    EXPECT_EQ(value(7), 0x42);
    EXPECT_EQ(value(3840 + 767), 0x42);
    EXPECT_EQ((std::vector<int>{value(256), value(257), value(258)}),
              (std::vector<int>{0xAA, 0xBB, 0xCC}));
    // Mode and header are stored before the length is compared with the area, so they hold the
    // file's values although the code was refused.
    EXPECT_EQ((std::vector<int>{value(171), value(6147), value(6148), value(6149)}),
              (std::vector<int>{0x40, 0x2C, 0x01, 2}));
    for (int i = 0; i < 256; ++i)
        ASSERT_NE(value(512 + i), 0x77) << "script 1 data must not be stored";
    // A script is marked once its code is stored: script 0 was complete before the failure, script
    // 1 was not.
    EXPECT_EQ(state.scriptLoaded, (ScriptFlags{1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ProfileApply, FileEndingEarlyIsRefused)
{
    target.ReadAll();
    // Too short for the profile and macro blocks: nothing is stored.
    std::vector<uint8_t> shortFile = Header('T', 100, 0, 0);
    shortFile.insert(shortFile.end(), 100, 0x42);
    FillBuffer(buffer, shortFile);
    EXPECT_EQ(ApplyProfileFile(buffer, target.image, 0, state), 0);
    for (const ImageCell& cell : target.image.cells)
        ASSERT_EQ(cell.dirty, 0);

    // The mask names a block the file does not carry.
    std::vector<uint8_t> file = Header('T', 818, 0, 0b1);
    file.insert(file.end(), 818, 0x42);
    FillBuffer(buffer, file);
    EXPECT_EQ(ApplyProfileFile(buffer, target.image, 0, state), 0);
    // Parameters and macros are complete in this file, so only the result and the script mark are
    // checked.
    EXPECT_EQ(state.scriptLoaded[0], 0);
}

TEST(ProfileApplyKX63, RoundTripRestoresSlotsAndSkipsTheFiller)
{
    SimulatedImage source(0x0801);
    for (int b = 0; b < 10; ++b)
        source.Memory()[static_cast<size_t>(6 + b)] = 0;
    source.Memory()[6 + 4] = 6; // action block 1
    source.ReadAll();
    LibraryFileBuffer buffer;
    ASSERT_GT(BuildProfileFile(source.image, 0, buffer), 825);

    SimulatedImage target(0x0801);
    // With the target emptied, the values compared below can only have come from the file.
    target.image.Reset();
    target.image.SetModel(0x0801);
    TransferState state;
    state.editImage = &target.image;
    ASSERT_EQ(ApplyProfileFile(buffer, target.image, 0, state), 1);
    const int slot = 256 + 128;
    const int n = source.Memory()[slot];
    // First and last parameter, the three slot header bytes, then first and last code byte: slot +
    // 3 + (n - 1) is slot + 2 + n.
    for (int a : {6, 55, slot, slot + 1, slot + 2, slot + 3, slot + 2 + n})
        EXPECT_EQ(target.image.cells[static_cast<size_t>(a)].value,
                  source.Memory()[static_cast<size_t>(a)])
            << a;
    // Cell 56 follows the last parameter, and the filler must not spill into it. Cell 166 stays
    // clean as well, since no profile flag is merged for this model.
    EXPECT_EQ(target.image.cells[56].dirty, 0);
    EXPECT_EQ(target.image.cells[166].dirty, 0);
    EXPECT_EQ(state.scriptLoaded, (ScriptFlags{0, 1, 0, 0, 0, 0, 0, 0}));
}

// Reading profile files from the library.
class ProfileRead : public testing::Test
{
protected:
    // Describes a selected file. The second flag must be false: with it true, as in a test below,
    // the read ends with message 33.
    ProfileTreeSelection Select(const QString& name, int parentClass)
    {
        return {true, false, parentClass, name};
    }

    // A complete file without scripts: 7 + 818 = 825 bytes.
    std::vector<uint8_t> ValidFile(uint8_t letter) const
    {
        std::vector<uint8_t> file = Header(letter, 818, 0, 0);
        file.insert(file.end(), 818, 0x11);
        return file;
    }

    TempLibrary library;
    CRecordingBoxes boxes;
    LibraryFileBuffer buffer;
};

TEST_F(ProfileRead, ModelLettersAreAcceptedPerFamily)
{
    struct Row
    {
        uint8_t letter;
        int family;
        int accepted;
    };
    // T and p are interchangeable between families 6 and 7, X goes with family 8 alone, and upper
    // and lower case count as different letters.
    const Row rows[] = {{'T', 0x06, 1}, {'T', 0x07, 1}, {'p', 0x06, 1}, {'p', 0x07, 1},
                        {'X', 0x08, 1}, {'X', 0x06, 0}, {'X', 0x07, 0}, {'T', 0x08, 0},
                        {'p', 0x08, 0}, {'t', 0x06, 0}, {'Q', 0x07, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(1, static_cast<char>(row.letter)) + " into family " +
                     std::to_string(row.family));
        boxes.shown.clear();
        WriteBytes(JoinPath(library.folders.profileLibPath, "f.pof"), ValidFile(row.letter));
        EXPECT_EQ(ReadProfileFile(library.folders, Select("f", 5), row.family, buffer, boxes),
                  row.accepted);
        // The rows share one buffer, so a refusal also has to reset the length that an accepted
        // row left at 825.
        EXPECT_EQ(buffer.length, row.accepted ? 825 : 0);
        EXPECT_EQ(Texts(boxes), row.accepted ? std::vector<std::u16string>{}
                                             : std::vector<std::u16string>{Message(6)});
    }
}

TEST_F(ProfileRead, MalformedFilesShowMessage6)
{
    struct Row
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Length field and body agree at 8193, so the size itself is what gets refused.
    std::vector<uint8_t> tooLong = Header('T', 8193, 0, 0);
    tooLong.insert(tooLong.end(), 8193, 0);
    std::vector<uint8_t> shortBody = ValidFile('T');
    // 817 bytes remain of the 818 announced.
    shortBody.pop_back();
    std::vector<uint8_t> macroKind = ValidFile('T');
    macroKind[2] = 1;
    std::vector<uint8_t> badMark = ValidFile('T');
    badMark[0] = 'M';
    const Row rows[] = {{"body of 8193", tooLong},
                        {"body shorter than its length", shortBody},
                        {"macro kind", macroKind},
                        {"bad mark", badMark},
                        {"header cut", {0x6D, 'T', 2, 0, 0}},
                        {"empty", {}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        boxes.shown.clear();
        WriteBytes(JoinPath(library.folders.profileLibPath, "bad.pf3"), row.bytes);
        EXPECT_EQ(ReadProfileFile(library.folders, Select("bad", 3), 0x06, buffer, boxes), 0);
        EXPECT_EQ(Texts(boxes), std::vector<std::u16string>{Message(6)});
        EXPECT_EQ(buffer.length, 0);
    }
}

TEST_F(ProfileRead, NothingSelectedOrMissingFile)
{
    EXPECT_EQ(ReadProfileFile(library.folders, {true, true, -1, "FPS Games"}, 6, buffer, boxes), 0);
    EXPECT_EQ(ReadProfileFile(library.folders, {}, 6, buffer, boxes), 0);
    EXPECT_EQ(ReadProfileFile(library.folders, Select("gone", 0), 6, buffer, boxes), 0);
    // Class 0 gives the extension PF0, and the message names the full path that was tried. The
    // boxes are not cleared between the calls, so the order of the messages is checked too.
    const QString gone = JoinPath(library.folders.profileLibPath, "gone.PF0");
    EXPECT_EQ(Texts(boxes),
              (std::vector<std::u16string>{Message(33), Message(33), Message(5, gone)}));
}

// The two files differ in their letter, which tells which one was read. A parent class of -1 leads
// to the .pof name, just as class 5 does above.
TEST_F(ProfileRead, ExtensionComesFromTheParentClass)
{
    WriteBytes(JoinPath(library.folders.profileLibPath, "a.pf4"), ValidFile('T'));
    WriteBytes(JoinPath(library.folders.profileLibPath, "a.pof"), ValidFile('p'));
    ASSERT_EQ(ReadProfileFile(library.folders, Select("a", 4), 6, buffer, boxes), 1);
    EXPECT_EQ(buffer.bytes[1], 'T');
    ASSERT_EQ(ReadProfileFile(library.folders, Select("a", -1), 6, buffer, boxes), 1);
    EXPECT_EQ(buffer.bytes[1], 'p');
}

// Writing profile files.
class ProfileWrite : public testing::Test
{
protected:
    // These bytes are no valid profile file; the writer stores them as they stand and does not
    // check the contents.
    void SetUp() override { FillBuffer(buffer, std::vector<uint8_t>(825, 0x5C)); }

    TempLibrary library;
    CRecordingBoxes boxes;
    CFakeLibraryDialogs dialogs;
    LibraryFileBuffer buffer;
    SavedLibraryFile saved;
};

TEST_F(ProfileWrite, AsksClassThenFileAndWritesTheBuffer)
{
    dialogs.gameClass = 2;
    dialogs.savePath = JoinPath(library.folders.profileLibPath, "Quest.pf2");
    ASSERT_EQ(WriteProfileFile(825, buffer, library.folders, dialogs, boxes, saved), 1);
    // The class dialog opens once with 5 preset, and its answer 2 decides filter and suffix of the
    // file dialog.
    EXPECT_EQ(dialogs.classPresets, std::vector<int>{5});
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_EQ(dialogs.saveRequests[0].folder, library.folders.profileLibPath);
    EXPECT_EQ(dialogs.saveRequests[0].filter, "Mouse Profile Files (*.pf2);;All Files (*.*)");
    EXPECT_EQ(dialogs.saveRequests[0].defaultSuffix, "PF2");
    EXPECT_EQ(ReadBytes(dialogs.savePath), BufferBytes(buffer));
    EXPECT_TRUE(saved.isNew);
    EXPECT_TRUE(saved.listed);
    EXPECT_EQ(saved.gameClass, 2);
    // The entry text is the file name without folder and extension.
    EXPECT_EQ(saved.entryText, "Quest");

    // Saving again under the same name replaces the file and adds no second entry.
    FillBuffer(buffer, std::vector<uint8_t>(830, 0x33));
    ASSERT_EQ(WriteProfileFile(830, buffer, library.folders, dialogs, boxes, saved), 1);
    EXPECT_FALSE(saved.isNew);
    EXPECT_EQ(ReadBytes(dialogs.savePath), BufferBytes(buffer));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ProfileWrite, CancelledDialogsWriteNothingSilently)
{
    dialogs.gameClass = -1;
    // The path is set although the class dialog is cancelled, so going on to the file dialog by
    // mistake would leave a file behind.
    dialogs.savePath = JoinPath(library.folders.profileLibPath, "x.pof");
    EXPECT_EQ(WriteProfileFile(825, buffer, library.folders, dialogs, boxes, saved), 0);
    EXPECT_TRUE(dialogs.saveRequests.empty());
    dialogs.gameClass = 5;
    // An empty path means the file dialog was cancelled.
    dialogs.savePath.clear();
    EXPECT_EQ(WriteProfileFile(825, buffer, library.folders, dialogs, boxes, saved), 0);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(QDir(library.folders.profileLibPath).isEmpty());
}

TEST_F(ProfileWrite, UncreatableFileShowsMessage5)
{
    // The folder does not exist and is not created, so the file cannot be opened. The message is
    // the one a missing file gets when reading.
    dialogs.savePath = JoinPath(JoinPath(library.folders.profileLibPath, "missing"), "x.pof");
    EXPECT_EQ(WriteProfileFile(825, buffer, library.folders, dialogs, boxes, saved), 0);
    EXPECT_EQ(Texts(boxes), std::vector<std::u16string>{Message(5, dialogs.savePath)});
}

} // namespace
} // namespace vantor
