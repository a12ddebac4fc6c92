/*
 * Runs the library browser's functions against real files in temporary folders. Tests write files
 * through the fixture's path helpers, call a scan, selection, rename or delete function, and
 * compare its result with the disk and with the messages recorded in boxes. The scans turn files
 * into entries, the selection functions turn an entry back into a path, and rename and delete work
 * on a folder, a name and an extension. Recorded messages pile up across calls, so a test either
 * clears them before a case or compares the whole sequence at the end.
 */
#include "LibraryTestSupport.h"

#include "library/LibraryBrowser.h"

#include <QFileInfo>

namespace vantor {
namespace {

class Browser : public testing::Test
{
protected:
    QString Macro(const QString& name) const
    {
        return JoinPath(library.folders.macroLibPath, name);
    }
    QString Script(const QString& name) const
    {
        return JoinPath(library.folders.scriptLibPath, name);
    }
    QString Profile(const QString& name) const
    {
        return JoinPath(library.folders.profileLibPath, name);
    }

    TempLibrary library;
    CRecordingBoxes boxes;
};

TEST_F(Browser, MacroScanListsValidFilesWithTheirLengths)
{
    // The scan takes the length from header byte 3 and not from the file size: this six-byte file
    // holds no code at all, yet it is listed as 12 bytes.
    WriteBytes(Macro("x.MAC"), {0x6D, 'T', 1, 12, 0x50, 1});
    WriteBytes(Macro("Jump.mac"), {0x6D, 'p', 1, 125, 0x00, 1});
    // Lengths 0 and 125 are the two ends of the accepted range, so both must be listed.
    WriteBytes(Macro("alpha.Mac"), {0x6D, 'p', 1, 0, 0x70, 1});
    WriteBytes(Macro("short.mac"), {0x6D, 'T', 1, 12, 0x50});     // header cut
    WriteBytes(Macro("long.mac"), {0x6D, 'T', 1, 126, 0x50, 1});  // length above 125
    WriteBytes(Macro("mode.mac"), {0x6D, 'T', 1, 12, 0x51, 1});   // mode low bit
    WriteBytes(Macro("script.mac"), {0x6D, 'T', 0, 12, 0x50, 1}); // script kind
    WriteBytes(Macro("kx63.mac"), {0x6D, 'X', 1, 12, 0x50, 1});   // no macro letter
    WriteBytes(Macro("nodot_mac"), {0x6D, 'T', 1, 12, 0x50, 1});  // no extension
    WriteBytes(Macro(".mac"), {0x6D, 'T', 1, 12, 0x50, 1});       // no name
    // A directory whose name fits the pattern must be left out as well, since the list is meant
    // for files.
    QDir(library.folders.macroLibPath).mkdir("folder.mac");

    std::vector<QString> entries;
    ASSERT_EQ(ScanMacroLibrary(library.folders.macroLibPath, boxes, entries), 1);
    // The order ignores case: a plain character comparison would put "Jump" ahead of "alpha",
    // because capitals sort before small letters. The extension is dropped in whatever case it was
    // written.
    EXPECT_EQ(entries,
              (std::vector<QString>{"alpha (0 bytes)", "Jump (125 bytes)", "x (12 bytes)"}));
    // Files that fail the checks are skipped silently; a message is kept for a folder that cannot
    // be listed.
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Browser, ScriptScanChecksNameAndLength)
{
    // A script header has seven bytes. The length is byte 3 plus 256 times the low four bits of
    // byte 4, here 0 + 4 * 256 = 1024, the largest length the scan lists.
    const std::vector<uint8_t> valid = {0x6D, 'X', 0, 0x00, 0x04, 1, 0};
    WriteBytes(Script("run.sh"), valid); // 1024 bytes
    WriteBytes(Script("notes.sh.txt"), valid);
    WriteBytes(Script("B.SH"), {0x6D, 'p', 0, 5, 0xF0, 1, 0});       // bits 4-7 of byte 4 ignored
    WriteBytes(Script("big.sh"), {0x6D, 'T', 0, 0x01, 0x04, 1, 0});  // 1025 bytes
    // Byte 4 is 0x08, so the length is 8 * 256 = 2048 and the file is refused. A mask of three
    // bits would read 0 and list it.
    WriteBytes(Script("wide.sh"), {0x6D, 'T', 0, 0x00, 0x08, 1, 0}); // bit 3 counts: 2048
    WriteBytes(Script("six.sh"), {0x6D, 'T', 0, 5, 0, 1});           // header cut

    std::vector<QString> entries;
    ASSERT_EQ(ScanScriptLibrary(library.folders.scriptLibPath, boxes, entries), 1);
    EXPECT_EQ(entries, (std::vector<QString>{"B (5 bytes)", "run (1024 bytes)"}));
}

TEST_F(Browser, ProfileScanFilesByClass)
{
    // The class comes from the extension alone: pf0 to pf4 give classes 0 to 4 and pof gives 5. A
    // digit of 5, a missing digit, a missing dot or an empty name keeps a file out. The single
    // content byte shows that the scan does not judge a profile by its contents.
    for (const char* name :
         {"a.pf1", "a.pof", "Zed.PF0", "b.Pf4", "c.pf5", "abpof", "x.pf", ".pof"})
        WriteBytes(Profile(name), {1});
    std::vector<ProfileEntry> entries;
    ASSERT_EQ(ScanProfileLibrary(library.folders.profileLibPath, boxes, entries), 1);
    std::vector<std::pair<int, QString>> got;
    for (const ProfileEntry& entry : entries)
        got.emplace_back(entry.gameClass, entry.name);
    // Entries come in class order, and the name "a" appears twice because the same name may exist
    // once per extension.
    EXPECT_EQ(got,
              (std::vector<std::pair<int, QString>>{{0, "Zed"}, {1, "a"}, {4, "b"}, {5, "a"}}));
}

TEST_F(Browser, UnlistableFolderShowsMessage34WithThePath)
{
    const QString missing = JoinPath(library.dir.path(), "gone");
    // The vector starts with an entry so that the last check can show that a failing scan leaves
    // the caller's list as it was, neither cleared nor extended.
    std::vector<QString> entries{"kept (1 bytes)"};
    std::vector<ProfileEntry> profiles;
    EXPECT_EQ(ScanMacroLibrary(missing, boxes, entries), 0);
    EXPECT_EQ(ScanScriptLibrary(missing, boxes, entries), 0);
    EXPECT_EQ(ScanProfileLibrary(missing, boxes, profiles), 0);
    EXPECT_EQ(Texts(boxes), std::vector<std::u16string>(3, Message(34, missing)));
    EXPECT_EQ(entries, std::vector<QString>{"kept (1 bytes)"});
}

TEST_F(Browser, EntryTextsSplitAtTheLastParenthesis)
{
    struct Row
    {
        const char* text;
        int split;
        const char* name;
        const char* suffix;
    };
    // The split falls at the last opening parenthesis, and the space before it goes to the suffix.
    // "a (b) (3 bytes)" therefore gives "a (b)" and " (3 bytes)", which keeps names with
    // parentheses intact. Without a parenthesis the result is 0 and the whole text becomes the
    // name; a leading one leaves an empty name but still counts as a split.
    const Row rows[] = {{"Jump (12 bytes)", 1, "Jump", " (12 bytes)"},
                        {"a (b) (3 bytes)", 1, "a (b)", " (3 bytes)"},
                        {"plain", 0, "plain", ""},
                        {"(3 bytes)", 1, "", "(3 bytes)"}};
    for (const Row& row : rows) {
        QString name;
        QString suffix;
        EXPECT_EQ(SplitEntryText(row.text, name, suffix), row.split) << row.text;
        EXPECT_EQ(name, row.name);
        EXPECT_EQ(suffix, row.suffix);
    }
    EXPECT_EQ(EntryText("Jump", 12), "Jump (12 bytes)");
}

TEST_F(Browser, SelectedPathsAreComposedFromTheSelection)
{
    struct Row
    {
        ProfileTreeSelection selection;
        QString path; // empty: message 33
    };
    // No profile file exists in this test, so the paths show the default upper-case extension.
    // Classes 0 and 4 give .PF0 and .PF4, while 5 and -1 both give .POF. The empty selection and
    // the row with both flags set yield no path and one message.
    const Row rows[] = {
        {{}, {}},
        {{true, true, -1, "FPS Games"}, {}},
        {{true, false, 0, "Zed"}, Profile("Zed.PF0")},
        {{true, false, 4, "b"}, Profile("b.PF4")},
        {{true, false, 5, "a"}, Profile("a.POF")},
        {{true, false, -1, "a"}, Profile("a.POF")},
    };
    for (const Row& row : rows) {
        boxes.shown.clear();
        EXPECT_EQ(SelectedProfilePath(library.folders, row.selection, boxes), row.path);
        EXPECT_EQ(boxes.shown.size(), row.path.isEmpty() ? 1u : 0u);
    }

    QString path;
    boxes.shown.clear();
    EXPECT_EQ(SelectedMacroPath(library.folders, {-1, {}}, boxes, path), -1);
    EXPECT_EQ(SelectedScriptPath(library.folders, {-1, {}}, boxes, path), -1);
    // An entry text that cannot be split gives -1 without a message, which is why three failing
    // calls leave just two texts below.
    EXPECT_EQ(SelectedMacroPath(library.folders, {2, "no parenthesis"}, boxes, path), -1);
    EXPECT_EQ(Texts(boxes), (std::vector<std::u16string>{Message(24), Message(27)}));
    // On success the return value is the index of the selection, so 0 is a valid result and
    // failure has to be tested as -1.
    EXPECT_EQ(SelectedMacroPath(library.folders, {3, "Jump (12 bytes)"}, boxes, path), 3);
    EXPECT_EQ(path, Macro("Jump.MAC"));
    EXPECT_EQ(SelectedScriptPath(library.folders, {0, "Run (1 bytes)"}, boxes, path), 0);
    EXPECT_EQ(path, Script("Run.SH"));
}

TEST_F(Browser, SelectedPathFindsTheFileWhateverTheCaseOfItsExtension)
{
    WriteBytes(Macro("Jump.mac"), {1});
    WriteBytes(Profile("a.Pf1"), {1});
    QString path;
    ASSERT_EQ(SelectedMacroPath(library.folders, {0, "Jump (1 bytes)"}, boxes, path), 0);
    // The path takes the spelling found on disk. On a case-sensitive file system a composed
    // "Jump.MAC" would miss this file.
    EXPECT_EQ(path, Macro("Jump.mac"));
    EXPECT_EQ(SelectedProfilePath(library.folders, {true, false, 1, "a"}, boxes), Profile("a.Pf1"));
    // The name itself must match as written.
    ASSERT_EQ(SelectedMacroPath(library.folders, {0, "jump (1 bytes)"}, boxes, path), 0);
    // The call above returned 0 although nothing has that name: success means that a path was
    // composed, not that a file is there.
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(Browser, DeleteRemovesOnlyAFileInsideTheFolder)
{
    WriteBytes(Macro("x.mac"), {1});
    const QString outside = JoinPath(library.dir.path(), "outside.mac");
    WriteBytes(outside, {1});
    // The link lies inside the folder but points outside it, so a check of the name alone would
    // let it pass.
    QFile::link(outside, Macro("link.mac"));

    // Both the relative path and the link lead to outside.mac, which must survive. Refusals and a
    // missing file alike give 0.
    EXPECT_EQ(DeleteLibraryFile(library.folders.macroLibPath, "../outside", u".MAC"), 0);
    EXPECT_EQ(DeleteLibraryFile(library.folders.macroLibPath, "link", u".MAC"), 0);
    EXPECT_EQ(DeleteLibraryFile(library.folders.macroLibPath, "", u".MAC"), 0);
    EXPECT_EQ(DeleteLibraryFile(library.folders.macroLibPath, "missing", u".MAC"), 0);
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_EQ(DeleteLibraryFile(library.folders.macroLibPath, "x", u".MAC"), 1);
    EXPECT_FALSE(QFileInfo::exists(Macro("x.mac")));
}

TEST_F(Browser, RenameMovesTheFileWithinTheFolder)
{
    WriteBytes(Profile("duel.pf0"), {7});
    // The extension carries the class, so this call changes the name and moves the profile from
    // class 0 to class 4 in one step. The old file is found although its extension is in small
    // letters, and the new one gets the upper-case form.
    ASSERT_EQ(RenameLibraryFile(library.folders.profileLibPath, "duel", ProfilePathExtension(0),
                                "Match", ProfilePathExtension(4), boxes),
              1);
    EXPECT_EQ(ReadBytes(Profile("Match.PF4")), std::vector<uint8_t>{7});
    EXPECT_FALSE(QFileInfo::exists(Profile("duel.pf0")));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Browser, RenameRefusesUnsafeOrTakenNames)
{
    WriteBytes(Macro("a.mac"), {1});
    WriteBytes(Macro("b.MAC"), {2});
    // "b" is taken by b.MAC; the others are empty, dot names, or contain a separator or a control
    // character. Even for a refused name the message shows the path as it would have been
    // composed.
    const char* names[] = {"b", "", "..", ".", "../escape", "sub/x", "back\\slash", "tab\there"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        boxes.shown.clear();
        EXPECT_EQ(
            RenameLibraryFile(library.folders.macroLibPath, "a", u".MAC", name, u".MAC", boxes), 0);
        EXPECT_EQ(Texts(boxes),
                  std::vector<std::u16string>{Message(34, Macro(QString(name) + ".MAC"))});
    }
    const QString longName(260, QChar('n'));
    EXPECT_EQ(
        RenameLibraryFile(library.folders.macroLibPath, "a", u".MAC", longName, u".MAC", boxes), 0);
    EXPECT_EQ(ReadBytes(Macro("a.mac")), std::vector<uint8_t>{1});
    EXPECT_EQ(ReadBytes(Macro("b.MAC")), std::vector<uint8_t>{2});
    // The count catches a file created under some unexpected name inside the folder; the next
    // check covers one that escaped to the parent.
    EXPECT_EQ(QDir(library.folders.macroLibPath).entryList(QDir::Files).size(), 2);
    EXPECT_FALSE(QFileInfo::exists(JoinPath(library.dir.path(), "escape.MAC")));

    // A missing old file is a failing rename, reported the same way.
    boxes.shown.clear();
    EXPECT_EQ(RenameLibraryFile(library.folders.macroLibPath, "gone", u".MAC", "c", u".MAC", boxes),
              0);
    EXPECT_EQ(Texts(boxes), std::vector<std::u16string>{Message(34, Macro("c.MAC"))});
}

// Dots inside a name are part of it: such a file can be renamed and deleted like any other, and
// a rename to the file's own name succeeds without touching it.
TEST_F(Browser, NamesWithDotsInsideAreOrdinaryNames)
{
    struct Case
    {
        const char* name;
        const char* renamed;
    };
    // The pairs put dots at the start, in the middle and at the end. A rule that refused any name
    // containing ".." would fail here; just the exact names "." and ".." are special.
    const Case cases[] = {
        {"v1..2", "v1..3"}, {"a..b", "..c"}, {"x...", "y..z.."}, {"..hidden", "b..."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        const QString renamed = QString::fromLatin1(c.renamed);
        WriteBytes(Macro(name + ".MAC"), {3});
        EXPECT_EQ(
            RenameLibraryFile(library.folders.macroLibPath, name, u".MAC", name, u".MAC", boxes),
            1);
        EXPECT_EQ(ReadBytes(Macro(name + ".MAC")), std::vector<uint8_t>{3});
        ASSERT_EQ(
            RenameLibraryFile(library.folders.macroLibPath, name, u".MAC", renamed, u".MAC", boxes),
            1);
        EXPECT_FALSE(QFileInfo::exists(Macro(name + ".MAC")));
        // Deleting the renamed file leaves the folder empty for the next case and for the final
        // listing.
        EXPECT_EQ(DeleteLibraryFile(library.folders.macroLibPath, renamed, u".MAC"), 1);
        EXPECT_FALSE(QFileInfo::exists(Macro(renamed + ".MAC")));
    }
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(QDir(library.folders.macroLibPath).entryList(QDir::Files).isEmpty());
    // With an empty extension the composed names are the directory entries ".." and "."
    // themselves, which must not be deleted.
    EXPECT_EQ(DeleteLibraryFile(library.folders.macroLibPath, "..", u""), 0);
    EXPECT_EQ(DeleteLibraryFile(library.folders.macroLibPath, ".", u""), 0);
}

} // namespace
} // namespace vantor
