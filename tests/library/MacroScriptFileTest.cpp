/*
 * Tests the conversion between a mouse's memory and macro or script files, in both directions and
 * across models. The Build functions copy from an image into a LibraryFileBuffer and the Apply
 * functions store such a buffer in an image's cells; the Read and Write functions move the buffer
 * from and to disk with their checks and messages. An image is filled by ReadAll before it is
 * used, and a test that then sets image.cells changes the image but not the mouse. Expected bytes
 * are put together separately from the code under test, so the layout itself is checked.
 */
#include "LibraryTestSupport.h"

#include "library/MacroScriptFile.h"
#include "library/ProfileFile.h"

#include <QFileInfo>

namespace vantor {
namespace {

// A profile takes 768 cells, six slots of 128. For family 0x06, profile 1 and slot 3 the address
// is 3840 + 768 + 384 = 4992. The last slot starts at 3840 + 1536 + 640 = 6016 and ends just
// before 6144, where the script headers begin.
constexpr int MacroSlot(int family, int p, int s)
{
    return (family == 0x07 ? 2304 : 3840) + 768 * p + 128 * s;
}

// Gives rising values, so a shifted or shortened copy is noticed. They wrap at 256: with first = 1
// the byte at index 255 is 0, and longer codes repeat from there.
std::vector<uint8_t> Code(int length, uint8_t first = 1)
{
    std::vector<uint8_t> code(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        code[static_cast<size_t>(i)] = static_cast<uint8_t>(first + i);
    return code;
}

std::vector<uint8_t> CellValues(const CIcKX41Vx& image, int from, int count)
{
    std::vector<uint8_t> values;
    for (int i = 0; i < count; ++i)
        values.push_back(static_cast<uint8_t>(image.ValueAt(from + i)));
    return values;
}

TEST(MacroFile, FullMacroGivesA130ByteFileThatLoadsIntoEverySlot)
{
    SimulatedImage source(0x0603);
    const int slot = MacroSlot(0x06, 1, 3);
    std::vector<uint8_t>& memory = source.Memory();
    // A slot starts with the length, the mode and one more byte, and the code follows. With 124
    // bytes of code it uses 127 of its 128 cells, and the three bytes put in front for the file
    // make 130.
    memory[static_cast<size_t>(slot)] = 124;
    memory[static_cast<size_t>(slot + 1)] = 0x50;
    memory[static_cast<size_t>(slot + 2)] = 4;
    const std::vector<uint8_t> code = Code(124);
    std::copy(code.begin(), code.end(), memory.begin() + slot + 3);
    // Must follow the changes to the memory, or the image would still lack the macro.
    source.ReadAll();

    LibraryFileBuffer buffer;
    CRecordingBoxes boxes;
    ASSERT_EQ(BuildMacroFile(source.image, 1, 3, buffer, boxes), 130);
    std::vector<uint8_t> expected = {0x6D, 'T', 1, 124, 0x50, 4};
    expected.insert(expected.end(), code.begin(), code.end());
    EXPECT_EQ(BufferBytes(buffer), expected);

    // The file's letter does not tie it to a model: a file built on 0x0603 has to load into 0x0703
    // too, where the slots start at a different address.
    for (int model : {0x0603, 0x0703}) {
        SimulatedImage target(model);
        target.ReadAll();
        for (int p = 0; p < 3; ++p)
            for (int s = 0; s < 6; ++s) {
                SCOPED_TRACE(std::to_string(model) + " profile " + std::to_string(p) + " slot " +
                             std::to_string(s));
                ASSERT_EQ(ApplyMacroFile(buffer, target.image, p, s), 1);
                const int at = MacroSlot(FamilyOf(model), p, s);
                // Skips the three leading file bytes, which are not stored in the slot; the
                // remaining 127 bytes must match in order.
                EXPECT_EQ(CellValues(target.image, at, 127),
                          std::vector<uint8_t>(expected.begin() + 3, expected.end()));
            }
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(MacroFile, KX52FileCarriesItsLetter)
{
    SimulatedImage source(0x0703);
    source.ReadAll();
    LibraryFileBuffer buffer;
    CRecordingBoxes boxes;
    const int slot = MacroSlot(0x07, 0, 1); // the factory's Ctrl+Shift+Esc macro
    // The length is taken from the factory memory, so the test does not depend on how long that
    // macro is.
    const int n = source.Memory()[static_cast<size_t>(slot)];
    ASSERT_EQ(BuildMacroFile(source.image, 0, 1, buffer, boxes), 6 + n);
    std::vector<uint8_t> expected = {0x6D, 'p', 1};
    expected.insert(expected.end(), source.Memory().begin() + slot,
                    source.Memory().begin() + slot + 3 + n);
    EXPECT_EQ(BufferBytes(buffer), expected);
}

TEST(MacroFile, LengthLimits)
{
    struct Row
    {
        int length;
        int built; // file length, 0 refused with message 25
        int applied;
    };
    // Building and applying have different limits. A length of 125 still builds a file of 6 + 125
    // = 131 bytes, but applying stops at 124. From 126 on the build itself is refused with a
    // message.
    const Row rows[] = {{0, 6, 1}, {124, 130, 1}, {125, 131, 0}, {126, 0, 0}, {255, 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.length);
        SimulatedImage sim(0x0603);
        sim.ReadAll();
        const int slot = MacroSlot(0x06, 0, 0);
        sim.image.cells[static_cast<size_t>(slot)].value = row.length;
        sim.image.cells[static_cast<size_t>(slot + 1)].value = 0x40;
        LibraryFileBuffer buffer;
        CRecordingBoxes boxes;
        EXPECT_EQ(BuildMacroFile(sim.image, 0, 0, buffer, boxes), row.built);
        EXPECT_EQ(Texts(boxes), row.built ? std::vector<std::u16string>{}
                                          : std::vector<std::u16string>{Message(25)});
        // A refused build leaves no file to apply. The others go into the last slot of the last
        // profile.
        if (row.built) {
            EXPECT_EQ(ApplyMacroFile(buffer, sim.image, 2, 5), row.applied);
        }
    }
}

TEST(MacroFile, ApplyKeepsTheRestOfTheSlotAndRefusesModeLowBits)
{
    SimulatedImage sim(0x0603);
    sim.ReadAll();
    const int slot = MacroSlot(0x06, 2, 0);
    // Fills the slot with a marker, so that cells Apply should leave alone can be told from those
    // it writes.
    for (int i = 0; i < 128; ++i)
        sim.image.cells[static_cast<size_t>(slot + i)].value = 0xEE;
    LibraryFileBuffer buffer;
    FillBuffer(buffer, {0x6D, 'T', 1, 2, 0x51, 1, 0xAB, 0xCD});
    EXPECT_EQ(ApplyMacroFile(buffer, sim.image, 2, 0), 0);
    buffer.bytes[4] = 0x50;
    ASSERT_EQ(ApplyMacroFile(buffer, sim.image, 2, 0), 1);
    // Three header cells and two code bytes are written; the marker must start again at the sixth
    // cell.
    EXPECT_EQ(CellValues(sim.image, slot, 7),
              (std::vector<uint8_t>{2, 0x50, 1, 0xAB, 0xCD, 0xEE, 0xEE}));
    // A buffer that ends before its code stores nothing.
    buffer.length = 7;
    // Six header bytes and two of code need 8 bytes, but the buffer now ends at 7. The changed
    // code byte would reveal a partial store: the cell must still hold 0xAB.
    buffer.bytes[6] = 0x11;
    EXPECT_EQ(ApplyMacroFile(buffer, sim.image, 2, 0), 0);
    EXPECT_EQ(sim.image.ValueAt(slot + 3), 0xAB);
}

class MacroRead : public testing::Test
{
protected:
    // The entry text says 2 bytes whatever the file holds, so a row with another length also shows
    // that the result follows the file's header and not the list.
    int Read(const std::vector<uint8_t>& bytes)
    {
        WriteBytes(JoinPath(library.folders.macroLibPath, "Jump.mac"), bytes);
        boxes.shown.clear();
        return ReadMacroFile(library.folders, {0, "Jump (2 bytes)"}, buffer, boxes);
    }

    TempLibrary library;
    CRecordingBoxes boxes;
    LibraryFileBuffer buffer;
};

TEST_F(MacroRead, ChecksAndMessages)
{
    struct Row
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int result;
        int message; // -1: none
    };
    // Reading accepts a length of 125 although ApplyMacroFile refuses it, so a file that was read
    // can still fail to load into a slot.
    std::vector<uint8_t> full = {0x6D, 'p', 1, 125, 0x70, 1};
    const std::vector<uint8_t> code = Code(125);
    full.insert(full.end(), code.begin(), code.end());
    // A wrong letter, a wrong kind or a cut file gives message 6; a length or mode out of range
    // gives 25. The row with length 126 also lacks its code and still gets 25, so the range is
    // checked before the code is read. Mode 0x58 shows that bit 3 counts among the low bits that
    // must be clear.
    const Row rows[] = {
        {"valid", {0x6D, 'T', 1, 2, 0x50, 1, 9, 9}, 1, -1},
        {"trailing bytes ignored", {0x6D, 'T', 1, 1, 0x50, 1, 9, 9}, 1, -1},
        {"length 125 is read", full, 1, -1},
        {"X letter", {0x6D, 'X', 1, 2, 0x50, 1, 9, 9}, 0, 6},
        {"script kind", {0x6D, 'T', 0, 2, 0x50, 1, 9, 9}, 0, 6},
        {"header cut", {0x6D, 'T', 1, 2, 0x50}, 0, 6},
        {"length 126", {0x6D, 'T', 1, 126, 0x50, 1}, 0, 25},
        {"mode low bit", {0x6D, 'T', 1, 2, 0x58, 1, 9, 9}, 0, 25},
        {"code cut", {0x6D, 'T', 1, 3, 0x50, 1, 9, 9}, 0, 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Read(row.bytes), row.result);
        EXPECT_EQ(Texts(boxes), row.message < 0
                                    ? std::vector<std::u16string>{}
                                    : std::vector<std::u16string>{Message(row.message)});
        if (row.result) {
            // Trailing bytes are not counted: a file of 8 bytes with a length of 1 gives 7.
            EXPECT_EQ(buffer.length, 6 + row.bytes[3]);
        }
    }
}

TEST_F(MacroRead, NothingSelectedOrMissing)
{
    EXPECT_EQ(ReadMacroFile(library.folders, {-1, {}}, buffer, boxes), 0);
    EXPECT_EQ(ReadMacroFile(library.folders, {0, "Ghost (3 bytes)"}, buffer, boxes), 0);
    EXPECT_EQ(Texts(boxes),
              (std::vector<std::u16string>{
                  Message(24), Message(5, JoinPath(library.folders.macroLibPath, "Ghost.MAC"))}));
}

TEST(ScriptFile, KX41BuildCutsToTheAreaAndCarriesTheMode)
{
    SimulatedImage sim(0x0603);
    sim.ReadAll();
    // Script 0 claims 300 bytes in its 256-byte area; header byte 1 has stray high bits.
    sim.image.cells[6144].value = 0x2C;
    // With the low four bits of 0xF1 the length is 1 * 256 + 0x2C = 300.
    sim.image.cells[6145].value = 0xF1;
    sim.image.cells[6146].value = 5;
    // The mode of script k is kept apart from its three-byte header, at cell 170 + k.
    sim.image.cells[170].value = 0x70;
    LibraryFileBuffer buffer;
    ASSERT_EQ(BuildScriptFile(sim.image, 0, buffer), 7 + 256);
    // The file states the cut length, 0 + 1 * 256, and not the 300 that was claimed, so header and
    // code agree when the file is read again.
    std::vector<uint8_t> expected = {0x6D, 'T', 0, 0x00, 0x01, 5, 0x70};
    const std::vector<uint8_t> area = CellValues(sim.image, 256, 256);
    expected.insert(expected.end(), area.begin(), area.end());
    EXPECT_EQ(BufferBytes(buffer), expected);
}

TEST(ScriptFile, KX52ScriptLoadsIntoScript7OfKX41)
{
    SimulatedImage kx52(0x0703);
    kx52.ReadAll();
    LibraryFileBuffer buffer;
    // Script headers take three cells each and start with the low length byte, so script 1 has its
    // header at 4608 + 3.
    const int n = kx52.Memory()[4608 + 3]; // the factory's script 1
    ASSERT_EQ(BuildScriptFile(kx52.image, 1, buffer), 7 + n);
    EXPECT_EQ(buffer.bytes[1], 'p');

    SimulatedImage kx41(0x0603);
    kx41.ReadAll();
    ASSERT_EQ(ApplyScriptFile(buffer, kx41.image, 7), 1);
    // Header 7 is at 6144 + 3 * 7 = 6165. It gets the low length byte, the high one and the byte
    // the source keeps in the third place.
    EXPECT_EQ(CellValues(kx41.image, 6144 + 21, 3),
              (std::vector<uint8_t>{static_cast<uint8_t>(n), 0, kx52.Memory()[4608 + 5]}));
    // The mode moves from 170 + 1 on the source to 170 + 7 on the target.
    EXPECT_EQ(kx41.image.ValueAt(177), kx52.Memory()[171]);
    // The code moves as well, from script 1's area at 512 to script 7's area at 2816, so header,
    // mode and code must each find their new place.
    EXPECT_EQ(CellValues(kx41.image, 2816, n), CellValues(kx52.image, 512, n));

    // Scripts 6 and 7 do not exist on KX52.
    for (int k : {6, 7, 8, -1})
        EXPECT_EQ(ApplyScriptFile(buffer, kx52.image, k), 0) << k;
    for (int k : {6, 7, 8, -1})
        EXPECT_EQ(BuildScriptFile(kx52.image, k, buffer), 0) << k;
}

TEST(ScriptFile, SixHundredBytesFitArea7ButNotArea4)
{
    SimulatedImage sim(0x0603);
    sim.ReadAll();
    // 600 is 0x258, so the low byte is 0x58 and the high byte is 2.
    std::vector<uint8_t> file = {0x6D, 'T', 0, 600 & 0xFF, 600 >> 8, 2, 0x50};
    const std::vector<uint8_t> code = Code(600);
    file.insert(file.end(), code.begin(), code.end());
    LibraryFileBuffer buffer;
    FillBuffer(buffer, file);
    EXPECT_EQ(ApplyScriptFile(buffer, sim.image, 4), 0);
    // The first cell of area 4 is not even marked dirty, so the size is checked before storing
    // begins. Otherwise part of a refused script could later be sent to the mouse.
    EXPECT_EQ(sim.image.cells[1280].dirty, 0);
    ASSERT_EQ(ApplyScriptFile(buffer, sim.image, 7), 1);
    EXPECT_EQ(CellValues(sim.image, 2816, 600), code);
    EXPECT_EQ(CellValues(sim.image, 6144 + 21, 3), (std::vector<uint8_t>{600 & 0xFF, 2, 2}));
}

TEST(ScriptFile, KX63SlotRoundTrip)
{
    SimulatedImage source(0x0801);
    source.ReadAll();
    const int slot = 256 + 128; // the factory's action block 1
    const int n = source.Memory()[slot];
    LibraryFileBuffer buffer;
    ASSERT_EQ(BuildScriptFile(source.image, 1, buffer), 7 + n);
    // The last two header bytes change places: the slot holds length, mode and a third byte, while
    // the file puts the third byte before the mode. The 0 between them is the high length byte,
    // which the slot does not have.
    std::vector<uint8_t> expected = {0x6D,
                                     'X',
                                     0,
                                     static_cast<uint8_t>(n),
                                     0,
                                     source.Memory()[slot + 2],
                                     source.Memory()[slot + 1]};
    expected.insert(expected.end(), source.Memory().begin() + slot + 3,
                    source.Memory().begin() + slot + 3 + n);
    EXPECT_EQ(BufferBytes(buffer), expected);

    SimulatedImage target(0x0801);
    target.ReadAll();
    ASSERT_EQ(ApplyScriptFile(buffer, target.image, 5), 1);
    // Applying swaps the two bytes back, so the target slot must equal the source slot cell for
    // cell.
    EXPECT_EQ(CellValues(target.image, 256 + 5 * 128, 3 + n),
              std::vector<uint8_t>(source.Memory().begin() + slot,
                                   source.Memory().begin() + slot + 3 + n));
    EXPECT_EQ(ApplyScriptFile(buffer, target.image, 6), 0);
    buffer.bytes[3] = 125;
    EXPECT_EQ(ApplyScriptFile(buffer, target.image, 0), 0);
}

TEST(ScriptFile, ReadChecks)
{
    TempLibrary library;
    CRecordingBoxes boxes;
    LibraryFileBuffer buffer;
    struct Row
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int result;
    };
    // Unlike a macro, a script may carry the letter X. The reader is given no image, so it cannot
    // compare the letter with a model. A wrong kind, an unknown letter and a cut header or code
    // share message 6; in the "code cut" row the header promises 3 bytes and 2 follow.
    const Row rows[] = {
        {"KX63 letter into any model", {0x6D, 'X', 0, 2, 0, 1, 0, 7, 7}, 1},
        {"length bits 8-10", {0x6D, 'T', 0, 0, 0xF9, 1, 0x50}, 0}, // 256 bytes claimed, none there
        {"macro kind", {0x6D, 'T', 1, 2, 0, 1, 0, 7, 7}, 0},
        {"unknown letter", {0x6D, 'Z', 0, 2, 0, 1, 0, 7, 7}, 0},
        {"code cut", {0x6D, 'p', 0, 3, 0, 1, 0, 7, 7}, 0},
        {"header cut", {0x6D, 'p', 0, 3, 0, 1}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        boxes.shown.clear();
        WriteBytes(JoinPath(library.folders.scriptLibPath, "s.sh"), row.bytes);
        EXPECT_EQ(ReadScriptFile(library.folders, {0, "s (2 bytes)"}, buffer, boxes), row.result);
        EXPECT_EQ(Texts(boxes), row.result ? std::vector<std::u16string>{}
                                           : std::vector<std::u16string>{Message(6)});
    }
    EXPECT_EQ(ReadScriptFile(library.folders, {-1, {}}, buffer, boxes), 0);
    // Looks at the last text because the message of the final row is still recorded.
    EXPECT_EQ(Texts(boxes).back(), Message(27));
}

TEST(LibraryWrite, MacroAndScriptFilesGetTheirEntries)
{
    TempLibrary library;
    CRecordingBoxes boxes;
    CFakeLibraryDialogs dialogs;
    LibraryFileBuffer buffer;
    SavedLibraryFile saved;

    FillBuffer(buffer, {0x6D, 'T', 1, 2, 0x50, 1, 9, 9});
    dialogs.savePath = JoinPath(library.folders.macroLibPath, "Jump.mac");
    // The first argument is the number of bytes to write, here 6 for the header and 2 for the
    // code.
    ASSERT_EQ(WriteMacroFile(8, buffer, library.folders, dialogs, boxes, saved), 1);
    EXPECT_EQ(ReadBytes(dialogs.savePath), BufferBytes(buffer));
    EXPECT_EQ(dialogs.saveRequests.back().folder, library.folders.macroLibPath);
    EXPECT_EQ(dialogs.saveRequests.back().filter, "Mouse Macro Files (*.mac);;All Files (*.*)");
    EXPECT_EQ(dialogs.saveRequests.back().defaultSuffix, "MAC");
    EXPECT_TRUE(saved.isNew && saved.listed);
    // The entry joins the file name without its extension and the length from the header, not the
    // file's size of 8.
    EXPECT_EQ(saved.entryText, "Jump (2 bytes)");
    ASSERT_EQ(WriteMacroFile(8, buffer, library.folders, dialogs, boxes, saved), 1);
    // The second save goes to the same path, so the file is replaced and must not count as new.
    EXPECT_FALSE(saved.isNew);

    FillBuffer(buffer, {0x6D, 'T', 0, 3, 0, 1, 0x50, 7, 7, 7});
    dialogs.savePath = JoinPath(library.folders.scriptLibPath, "Run.SH");
    ASSERT_EQ(WriteScriptFile(10, buffer, library.folders, dialogs, boxes, saved), 1);
    EXPECT_EQ(dialogs.saveRequests.back().filter, "Mouse Script Files (*.sh);;All Files (*.*)");
    EXPECT_EQ(dialogs.saveRequests.back().defaultSuffix, "SH");
    EXPECT_EQ(saved.entryText, "Run (3 bytes)");

    // A name without the library's extension is written but gets no entry.
    dialogs.savePath = JoinPath(library.folders.scriptLibPath, "notes.txt");
    ASSERT_EQ(WriteScriptFile(10, buffer, library.folders, dialogs, boxes, saved), 1);
    EXPECT_FALSE(saved.listed);
    EXPECT_TRUE(boxes.shown.empty());

    dialogs.savePath.clear();
    // An empty path from the dialog means cancelled: nothing is written, the result is 0 and the
    // user sees no message.
    EXPECT_EQ(WriteScriptFile(10, buffer, library.folders, dialogs, boxes, saved), 0);
    EXPECT_TRUE(boxes.shown.empty());
}

// A file saved outside its library folder is written but gets no entry: the tree and the lists
// show the library folder only, and an entry there would name a file that is not there. The
// same folder reached through other spellings still counts as the library folder.
TEST(LibraryWrite, AFileSavedOutsideItsFolderGetsNoEntry)
{
    TempLibrary library;
    QTemporaryDir elsewhere;
    CRecordingBoxes boxes;
    CFakeLibraryDialogs dialogs;
    // Class 0 agrees with the .pf0 files saved below.
    dialogs.gameClass = 0;
    LibraryFileBuffer buffer;
    SavedLibraryFile saved;
    struct Case
    {
        const char* name;
        QString folder;
        bool listed;
    };
    const auto& f = library.folders;
    // The row spelt with ".." leaves the folder and enters it again, so comparing the paths as
    // plain text would wrongly deny it an entry. The sibling rows show that being in some library
    // folder is not enough; it has to be the one for that kind of file.
    const Case cases[] = {
        {"profile in its folder", f.profileLibPath, true},
        {"profile elsewhere", elsewhere.path(), false},
        {"profile in a sibling library folder", f.macroLibPath, false},
        {"profile in its folder spelt with ..",
         f.profileLibPath + "/../" + QFileInfo(f.profileLibPath).fileName(), true},
        {"macro in its folder", f.macroLibPath, true},
        {"macro elsewhere", elsewhere.path(), false},
        {"script in its folder", f.scriptLibPath, true},
        {"script in the macro folder", f.macroLibPath, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first word of the name selects the writer. A new row has to begin with "profile" or
        // "macro", and anything else is saved as a script.
        const QString kind = QString::fromLatin1(c.name).section(' ', 0, 0);
        int written = 0;
        if (kind == "profile") {
            FillBuffer(buffer, std::vector<uint8_t>(825, 0x5C));
            dialogs.savePath = c.folder + "/Quest.pf0";
            written = WriteProfileFile(825, buffer, f, dialogs, boxes, saved);
        } else if (kind == "macro") {
            FillBuffer(buffer, {0x6D, 'T', 1, 2, 0x50, 1, 9, 9});
            dialogs.savePath = c.folder + "/Jump.mac";
            written = WriteMacroFile(8, buffer, f, dialogs, boxes, saved);
        } else {
            FillBuffer(buffer, {0x6D, 'T', 0, 3, 0, 1, 0x50, 7, 7, 7});
            dialogs.savePath = c.folder + "/Run.sh";
            written = WriteScriptFile(10, buffer, f, dialogs, boxes, saved);
        }
        // A file without an entry still counts as written, so the caller has to look at listed
        // before it adds one.
        ASSERT_EQ(written, 1);
        EXPECT_TRUE(QFileInfo::exists(dialogs.savePath));
        EXPECT_EQ(saved.listed, c.listed);
    }
    EXPECT_TRUE(boxes.shown.empty());
}

} // namespace
} // namespace vantor
