/*
 * Moves profiles, macros and scripts between library files, the edit image and the simulated
 * mouse, and checks what arrives at the other end. Downloads and uploads are jobs that exchange
 * data with the mouse and need their timers fired; SaveToLibrary and LoadFromLibrary finish within
 * the call. The edit mode picks the kind of item: 0 for profiles, 1 for macros, 2 for scripts. A
 * save takes its file name from the scripted dialogs, while a load takes its file from the
 * selection a test sets beforehand.
 */
#include "EngineFixture.h"

#include "library/LibraryBrowser.h"
#include "model/AddressMap.h"

#include <QSettings>
#include <QTemporaryDir>

namespace vantor {
namespace {

// Answers the save dialogs with a name in the folder asked for.
class CNamingDialogs : public CLibraryDialogs
{
public:
    QString AskSaveFileName(const SaveFileRequest& request) override
    {
        // Recorded before the answer is chosen, so a test can also prove that no dialog was
        // opened.
        asked.push_back(request);
        return name.isEmpty() ? QString() : request.folder + "/" + name;
    }
    // A negative gameClass accepts whatever class the engine proposes; 0 is a real class and so
    // cannot serve as the unset value.
    int AskGameClass(int presetClass) override { return gameClass < 0 ? presetClass : gameClass; }

    QString name;
    int gameClass = -1;
    std::vector<SaveFileRequest> asked;
};

// A loaded mouse with a library in a temporary folder.
struct LibraryFixture : EngineFixture
{
    LibraryFixture() : settings(dir.path() + "/settings.ini", QSettings::IniFormat)
    {
        // Has to come before ConnectAndLoad, because the first load is what fills in the library
        // folders. Everything lies under the temporary folder, which keeps the user's own library
        // out of the tests.
        engine.SetLibrary(&settings, &dialogs, dir.path());
        path = Plug(0x0603);
        EXPECT_EQ(ConnectAndLoad(), 1);
        mouse = bus.SharedMouseAt(path);
        // Only the message boxes are cleared. Unlike in Loaded, the mouse's log and controls still
        // hold the first load, so tests here compare counts or look at the last entry.
        view.boxes.shown.clear();
    }
    // The name goes in without its extension, which follows from the class: "saved" with class 1
    // stands for saved.pf1, and "mine" with kFavoriteClass for mine.pof.
    void SelectProfileFile(const QString& name, int gameClass)
    {
        engine.profileSelection = {true, false, gameClass, name};
    }

    // Must stay above settings: members are built in the order of declaration, and the settings
    // file's path is taken from this folder. In the reverse order of destruction the settings are
    // also gone before the folder is removed.
    QTemporaryDir dir;
    QSettings settings;
    CNamingDialogs dialogs;
    std::u16string path;
    std::shared_ptr<CSimulatedMouse> mouse;
};

TEST(LibraryOperations, FirstLoadFindsTheLibraryFoldersAndWritesNoSettings)
{
    LibraryFixture f;
    EXPECT_FALSE(f.engine.folders.profileLibPath.isEmpty());
    EXPECT_TRUE(f.engine.folders.profileLibPath.startsWith(f.dir.path()));
    // Finding the folders must not store them; looking at a mouse leaves the user's settings as
    // they were.
    EXPECT_TRUE(f.settings.allKeys().isEmpty());
}

TEST(LibraryOperations, ProfileDownloadAndUploadRoundTrip)
{
    LibraryFixture f;
    const int p = f.engine.transfer.currentProfile;
    const int block = ProfileBase(kKX41, p);
    // A copy taken before anything is changed, as the memory it comes from is zeroed further down.
    // A profile block is compared over 50 bytes.
    const std::vector<uint8_t> original(f.mouse->Memory().begin() + block,
                                        f.mouse->Memory().begin() + block + 50);

    f.dialogs.name = "mine.pof";
    f.dialogs.gameClass = kFavoriteClass;
    ASSERT_EQ(f.engine.StartJob(JobKind::DownloadProfile), 1);
    f.timers.RunAll();
    ASSERT_TRUE(f.view.boxes.shown.empty());
    ASSERT_EQ(f.dialogs.asked.size(), 1u);
    EXPECT_TRUE(QFile::exists(f.engine.folders.profileLibPath + "/mine.pof"));
    EXPECT_EQ(f.engine.jobRunning, 0);

    // The mouse changes; the upload puts the profile back.
    for (int a = block; a < block + 50; ++a)
        f.mouse->Memory()[static_cast<size_t>(a)] = 0x00;
    // The zeros went straight into the mouse, past the engine, whose images know nothing of them.
    // The upload must therefore send the file's bytes even where the engine believes the mouse
    // already has them.
    f.SelectProfileFile("mine", kFavoriteClass);
    ASSERT_EQ(f.engine.StartJob(JobKind::UploadProfile), 1);
    f.timers.RunAll();
    EXPECT_TRUE(f.view.boxes.shown.empty());
    EXPECT_EQ(std::vector<uint8_t>(f.mouse->Memory().begin() + block,
                                   f.mouse->Memory().begin() + block + 50),
              original);
    EXPECT_EQ(f.mouse->controls.back(), Control(0, 0, 0));
}

// An upload reads its file before it starts, so a bad file makes StartJob return 0 with no timer
// armed and nothing sent. A missing profile selection gives two messages, a macro file that cannot
// be found just one.
TEST(LibraryOperations, UploadsOfUnreadableFilesSayWhatIsWrongOnce)
{
    LibraryFixture f;
    // Nothing selected in the tree: the reader's message, then the upload's own.
    EXPECT_EQ(f.engine.StartJob(JobKind::UploadProfile), 0);
    EXPECT_EQ(f.view.Messages(),
              (std::vector<std::u16string>{u"Bad Selected Profile!",
                                           u"Error: Failed to LOAD DEFAULT PROFILE!"}));
    f.view.boxes.shown.clear();
    const size_t controls = f.mouse->controls.size();
    f.engine.transfer.selectedMacro = 3;
    // Entries in the macro tree carry the size after the name. This one has the right form, but
    // the library holds no such file.
    f.engine.macroSelection = {0, "gone (10 bytes)"};
    EXPECT_EQ(f.engine.StartJob(JobKind::UploadMacro), 0);
    ASSERT_EQ(f.view.boxes.shown.size(), 1u);
    // Only the beginning is compared with the catalogue text, so whatever the engine adds after it
    // does not matter here.
    EXPECT_EQ(f.view.Messages()[0].substr(0, MessageCatalogue[5].size()), MessageCatalogue[5]);
    EXPECT_TRUE(f.timers.armed.empty());
    EXPECT_EQ(f.mouse->controls.size(), controls); // nothing was sent
}

TEST(LibraryOperations, LoadingAProfileFileMarksItsCellsDirtyAndRefreshesThePages)
{
    LibraryFixture f;
    f.dialogs.name = "saved.pf1";
    f.dialogs.gameClass = 1;
    f.engine.SaveToLibrary();
    ASSERT_TRUE(QFile::exists(f.engine.folders.profileLibPath + "/saved.pf1"));
    EXPECT_EQ(f.engine.jobRunning, 0);

    const int p = f.engine.transfer.currentProfile;
    const int code = FunctionCodeAddress(kKX41, p, 3);
    const int before = f.engine.editImage.ValueAt(code);
    // Makes the edit image differ from the saved file in one byte, so that the load has something
    // visible to put back.
    f.engine.editImage.SetCell(code, before ^ 1);
    f.engine.RecomputeEditChanged();
    f.SelectProfileFile("saved", 1);
    const int refreshes = f.view.refreshes;
    f.engine.LoadFromLibrary();
    EXPECT_TRUE(f.view.boxes.shown.empty());
    EXPECT_EQ(f.engine.editImage.ValueAt(code), before);
    EXPECT_EQ(f.view.refreshes, refreshes + 1);
    // The function code is back at its old value and the window still counts as changed: a load
    // marks the cells it fills as dirty, even where they match what the mouse holds.
    EXPECT_EQ(f.engine.editChanged, 1);
    EXPECT_EQ(f.engine.jobRunning, 0);

    // A macro load with no macro selected is refused before anything is read.
    f.engine.SetEditMode(1);
    // Macro selections run from 2 to 7, so 10 is outside the range. The warning shown here is the
    // engine's own check, not an error from the file reader.
    f.engine.transfer.selectedMacro = 10;
    f.engine.LoadFromLibrary();
    EXPECT_EQ(f.view.Messages().back(), u"Bad Selected Macro!");
    EXPECT_EQ(f.view.boxes.shown.back().icon, BoxIcon::Warning);

    // A damaged profile file: the reader's message and then the load's.
    QFile bad(f.engine.folders.profileLibPath + "/bad.pf2");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a profile");
    bad.close();
    // Back to profiles, or the next load would again be taken for a macro. The boxes are cleared
    // because the macro warning is still among them.
    f.engine.SetEditMode(0);
    f.view.boxes.shown.clear();
    f.SelectProfileFile("bad", 2);
    f.engine.LoadFromLibrary();
    EXPECT_EQ(f.view.Messages(), (std::vector<std::u16string>{u"FAILURE: 101, Bad File formate!?",
                                                              u"Failed to load profile!"}));
}

TEST(LibraryOperations, ScriptSaveAndLoadBack)
{
    LibraryFixture f;
    f.engine.SetEditMode(2);
    f.engine.transfer.selectedScript = 0;
    // Script 0 is opened first, and the test goes on only if it parses, so the save below works
    // from a script known to be readable.
    ASSERT_EQ(f.engine.strings.OpenScript(0, 1).outcome, OpenParsed);
    f.dialogs.name = "s0.sh";
    f.engine.SaveToLibrary();
    const QString file = f.engine.folders.scriptLibPath + "/s0.sh";
    ASSERT_TRUE(QFile::exists(file));
    QString entry;
    // Supplies the entry text as the script tree would show it, which is what the selection below
    // needs; the bare file name is not enough.
    ASSERT_EQ(ScriptEntryCheck(f.engine.folders.scriptLibPath, "s0.sh", entry), 1);

    // The target is the selected script, not the one the file was saved from, so the file of
    // script 0 is loaded into script 1 and the two data areas can be compared.
    f.engine.transfer.selectedScript = 1;
    f.engine.scriptSelection = {0, entry};
    f.engine.LoadFromLibrary();
    EXPECT_TRUE(f.view.boxes.shown.empty());
    const int from = ScriptDataAddress(kKX41, 0);
    const int to = ScriptDataAddress(kKX41, 1);
    // The first header byte of script 0 is its length, and only that many bytes are compared. Both
    // sides are read from the edit image; the mouse is not involved.
    const int length = f.engine.editImage.ValueAt(ScriptHeaderAddress(kKX41, 0));
    for (int i = 0; i < length; ++i)
        EXPECT_EQ(f.engine.editImage.ValueAt(to + i), f.engine.editImage.ValueAt(from + i)) << i;
    EXPECT_EQ(f.engine.transfer.scriptLoaded[1], 1);
}

} // namespace
} // namespace vantor

namespace vantor {
namespace {

TEST(LibraryOperations, AMacroDownloadedAndUploadedAgainRestoresTheMouse)
{
    LibraryFixture f;
    f.engine.SetEditMode(1);
    const int p = f.engine.transfer.currentProfile;
    int slot = 0;
    // Looks for the first macro that is not empty. The search stops at slot 5 without testing it,
    // so if all the slots are empty the length check below ends the test.
    while (slot < 5 && f.mouse->ByteAt(MacroBlockAddress(kKX41, p, slot)) == 0)
        ++slot;
    // Slots 0 to 5 are selected as macros 2 to 7.
    f.engine.transfer.selectedMacro = 2 + slot;
    const int block = MacroBlockAddress(kKX41, p, slot);
    const int length = f.mouse->ByteAt(block);
    ASSERT_GT(length, 0);
    ASSERT_LE(length, 124);
    // The block is 3 header bytes followed by the data, so a macro of length 10 takes 13 bytes.
    const std::vector<uint8_t> original(f.mouse->Memory().begin() + block,
                                        f.mouse->Memory().begin() + block + 3 + length);
    f.dialogs.name = "m.mac";
    // Button 1737 downloads from the mouse to a file and 1738 below uploads again. Both only start
    // a job, so the timers have to run before the result is checked.
    f.engine.OnTransferButton(1737);
    f.timers.RunAll();
    ASSERT_TRUE(QFile::exists(f.engine.folders.macroLibPath + "/m.mac"));

    // The mouse's macro changes behind the window's back; the same file goes up again.
    for (int i = 3; i < 3 + length; ++i)
        f.mouse->Memory()[static_cast<size_t>(block + i)] ^= 0xFF;
    QString entry;
    ASSERT_EQ(MacroEntryCheck(f.engine.folders.macroLibPath, "m.mac", entry), 1);
    f.engine.macroSelection = {0, entry};
    f.engine.OnTransferButton(1738);
    f.timers.RunAll();
    EXPECT_TRUE(f.view.boxes.shown.empty());
    EXPECT_EQ(std::vector<uint8_t>(f.mouse->Memory().begin() + block,
                                   f.mouse->Memory().begin() + block + 3 + length),
              original);
}

TEST(LibraryOperations, TheLibraryButtonsLoadAndSave)
{
    LibraryFixture f;
    f.dialogs.name = "b.pf0";
    f.dialogs.gameClass = 0;
    // Button 1736 saves to the library and 1735 loads from it, both without a timer: the file and
    // the page refresh are there when the call returns.
    f.engine.OnTransferButton(1736);
    EXPECT_TRUE(QFile::exists(f.engine.folders.profileLibPath + "/b.pf0"));
    f.SelectProfileFile("b", 0);
    const int refreshes = f.view.refreshes;
    f.engine.OnTransferButton(1735);
    EXPECT_EQ(f.view.refreshes, refreshes + 1);
    EXPECT_TRUE(f.view.boxes.shown.empty());
}

// Saving a macro or script to the library with nothing valid selected says which selection is
// missing, and writes no file.
TEST(LibraryOperations, SaveToTheLibraryWithoutASelectionSaysSo)
{
    struct Case
    {
        int mode;
        int macro;
        int script;
        const char16_t* message;
    };
    // Macros 1 and 8 lie just outside the valid 2 to 7. In each row the selection of the other
    // kind is valid, so the message must follow from the edit mode.
    const Case cases[] = {
        {1, kNoMacroSelected, 0, u"Bad Selected Macro!"},
        {1, 1, 0, u"Bad Selected Macro!"},
        {1, 8, 0, u"Bad Selected Macro!"},
        {2, 2, kNoScriptSelected, u"Bad Selected Script!"},
        {2, 2, -1, u"Bad Selected Script!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.macro * 100 + c.script);
        LibraryFixture f;
        f.engine.SetEditMode(c.mode);
        f.engine.transfer.selectedMacro = c.macro;
        f.engine.transfer.selectedScript = c.script;
        // A usable name is ready, so a save that failed to stop at the selection would go on to
        // ask for a file and show up in asked.
        f.dialogs.name = "x.mac";
        f.engine.OnTransferButton(1736);
        EXPECT_EQ(f.view.Messages(), std::vector<std::u16string>{c.message});
        EXPECT_TRUE(f.dialogs.asked.empty());
        EXPECT_EQ(f.engine.jobRunning, 0);
    }
}

} // namespace
} // namespace vantor
