/*
 * Exercises the library browser with files on disk and a mouse whose memory the tests can read and
 * overwrite. Saving a profile asks for a game class and a file name, writes the edit copy to a
 * file and lists it in the side panel; the transfer buttons then move data between the library and
 * the mouse. The engine's edit mode decides whether profiles, macros or scripts are meant. A
 * transfer needs the fixture's timers to finish, so timers.RunAll() has to come before the result
 * is checked.
 */
#include "UiFixture.h"

#include "library/LibraryBrowser.h"
#include "model/AddressMap.h"
#include "pages/ControlKit.h"
#include "pages/SidePanel.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace vantor::test {
namespace {

// The side panel and the library browser over a loaded KX41 mouse; the save-file dialog answers
// with `saveName` and the library dialogs with `dialogName` and `dialogClass`.
struct LibraryFixture : UiFixture, ::testing::Test
{
    LibraryFixture() : panel(&window, engine), library(&window, engine, view, panel, &settings)
    {
        view.library = &library;
        // Installed before the mouse is connected, so that a dialog opened from then on gets its
        // answer from the fixture; an empty path stands for a cancelled choice.
        library.pickSaveFile = [this](const SaveFileRequest& request) {
            requests.push_back(request);
            return saveName.isEmpty() ? QString() : request.folder + "/" + saveName;
        };
        library.onDialogOpened = [this](CLibraryDialog& dialog) {
            dialogs.push_back(dialog.Number());
            // A null name leaves the field as the dialog filled it, while an empty but non-null
            // one is typed in; the test of refused names needs that difference for "".
            if (dialog.nameField && !dialogName.isNull())
                dialog.nameField->setText(dialogName);
            if (dialog.classes && dialogClass >= 0)
                dialog.classes->setCurrentIndex(dialogClass);
            if (answerOk)
                dialog.accept();
            else
                dialog.reject();
        };
        ConnectAndLoad(&library);
        library.RefreshAfterConnection();
        block = ProfileBase(kKX41, engine.transfer.currentProfile);
    }
    QTreeWidgetItem* Item(int gameClass, const QString& name)
    {
        return library.ProfileItem(gameClass, name);
    }
    void Select(QTreeWidgetItem* item) { panel.tree->setCurrentItem(item); }
    std::vector<uint8_t> MouseBytes(int address, int count)
    {
        // Copies the bytes, so a snapshot taken here stays the same when the test later overwrites
        // the mouse.
        return {mouse->Memory().begin() + address, mouse->Memory().begin() + address + count};
    }
    std::vector<uint8_t> EditBytes(int address, int count)
    {
        std::vector<uint8_t> out;
        for (int a = address; a < address + count; ++a)
            out.push_back(static_cast<uint8_t>(engine.editImage.ValueAt(a)));
        return out;
    }
    // Saves the edit copy of what the mode shows into a new library file.
    void SaveToLibrary(const QString& name, int gameClass = kFavoriteClass)
    {
        // The answers have to be in place before the save starts, because the dialogs are answered
        // inside that call.
        saveName = name;
        dialogClass = gameClass;
        engine.SaveToLibrary(); // button 1736
    }
    void OpenMacroPage(int button)
    {
        TransferState& t = engine.transfer;
        t.selectedMacro = button;
        // Button 3 is macro index 1, hence the subtraction of 2. The macro is opened before the
        // mode changes to 1, the macro page.
        engine.strings.OpenMacro(t.currentProfile, button - 2, 1);
        engine.SetEditMode(1);
    }

    CSidePanel panel;
    CLibraryView library;
    QString saveName;
    QString dialogName;
    // Game class to choose in the dialog; -1 leaves the dialog's own choice.
    int dialogClass = -1;
    bool answerOk = true;
    std::vector<int> dialogs;
    std::vector<SaveFileRequest> requests;
    int block = 0;
};

TEST_F(LibraryFixture, TheTreeHoldsTheSixGameClassesWithTheirIcons)
{
    ASSERT_EQ(panel.tree->topLevelItemCount(), 6);
    const char* names[] = {"FPS Games",      "RPG Games",   "On-Line Games",
                           "Strategy Games", "Sport Games", "My Favorite Games"};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(panel.tree->topLevelItem(c)->text(0), QString::fromLatin1(names[c]));
        EXPECT_FALSE(panel.tree->topLevelItem(c)->icon(0).isNull());
    }
    EXPECT_TRUE(library.profileLibraryListed);
}

TEST_F(LibraryFixture, ProfileSavedToTheLibraryLoadsBackIntoTheEditCopyAndTheMouse)
{
    const std::vector<uint8_t> original = EditBytes(block, 50);
    SaveToLibrary(QStringLiteral("mine.pf0"), 0);
    EXPECT_EQ(dialogs, (std::vector<int>{614}));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].filter, QStringLiteral("Mouse Profile Files (*.pf0);;All Files (*.*)"));
    EXPECT_EQ(requests[0].defaultSuffix, QStringLiteral("PF0"));
    QTreeWidgetItem* item = Item(0, QStringLiteral("mine"));
    ASSERT_TRUE(item);
    // The new entry becomes the selection, and it is this selection that the load and the upload
    // below use.
    EXPECT_EQ(panel.tree->currentItem(), item);
    EXPECT_TRUE(item->parent()->isExpanded());
    EXPECT_EQ(engine.profileSelection.parentClass, 0);

    // The edit copy changes; loading from the library puts the saved profile back.
    for (int a = block; a < block + 50; ++a)
        engine.editImage.SetCell(a, 0x11);
    engine.LoadFromLibrary(); // button 1735
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(EditBytes(block, 50), original);

    // The mouse changes; an upload from the library puts it back there too.
    for (int a = block; a < block + 50; ++a)
        mouse->Memory()[static_cast<size_t>(a)] = 0x22;
    // The button starts the upload; the timers carry it through, and the mouse holds the profile
    // after they have run.
    engine.OnTransferButton(1738);
    timers.RunAll();
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(MouseBytes(block, 50), original);

    // A download from the mouse writes a new file that the tree lists.
    SaveToLibrary(QStringLiteral("down.pf3"), 3);
    dialogs.clear();
    saveName = QStringLiteral("down.pf3");
    engine.OnTransferButton(1737);
    timers.RunAll();
    EXPECT_TRUE(Item(3, QStringLiteral("down")));
}

TEST_F(LibraryFixture, MacroAndScriptRoundTripsThroughTheLists)
{
    // The factory's macro of button 3, profile 1.
    OpenMacroPage(3);
    // Profile 1, macro index 1: the same 3 - 2 that OpenMacroPage uses. The 20 bytes begin at the
    // length address, so the stored length is compared along with the macro data.
    const StringSlot slot = MacroSlot(kKX41, 1, 1);
    const std::vector<uint8_t> macro = MouseBytes(slot.lengthAddress, 20);
    SaveToLibrary(QStringLiteral("ctrl.mac"));
    ASSERT_EQ(panel.macroFiles->count(), 1);
    EXPECT_TRUE(panel.macroFiles->item(0)->text().startsWith(QStringLiteral("ctrl (")));
    EXPECT_TRUE(panel.macroFiles->item(0)->text().endsWith(QStringLiteral(" bytes)")));
    panel.macroFiles->setCurrentRow(0);
    // 0xFF in the mouse makes sure that equality afterwards comes from the upload and not from
    // bytes left in place.
    for (int a = slot.lengthAddress; a < slot.lengthAddress + 20; ++a)
        mouse->Memory()[static_cast<size_t>(a)] = 0xFF;
    engine.OnTransferButton(1738);
    timers.RunAll();
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(MouseBytes(slot.lengthAddress, 20), macro);
    saveName = QStringLiteral("back.mac");
    engine.OnTransferButton(1737);
    timers.RunAll();
    EXPECT_EQ(panel.macroFiles->count(), 2);

    // Script 1 of the mouse, through the script list.
    engine.SetEditMode(0);
    engine.transfer.selectedScript = 0;
    engine.strings.OpenScript(0, engine.transfer.scriptLoaded[0]);
    engine.SetEditMode(2);
    SaveToLibrary(QStringLiteral("first.sh"));
    ASSERT_EQ(panel.scriptFiles->count(), 1);
    panel.scriptFiles->setCurrentRow(0);
    const StringSlot script = ScriptSlot(kKX41, 0);
    const int length = StoredLength(engine.editImage, script);
    // With a length of zero the two byte vectors would be empty and compare equal without proving
    // anything.
    ASSERT_GT(length, 0);
    const std::vector<uint8_t> stored = MouseBytes(script.dataAddress, length);
    for (int a = script.dataAddress; a < script.dataAddress + length; ++a)
        mouse->Memory()[static_cast<size_t>(a)] = 0;
    engine.OnTransferButton(1738);
    timers.RunAll();
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(MouseBytes(script.dataAddress, length), stored);
}

TEST_F(LibraryFixture, RenameAcrossClassesChangesTheExtensionAndMovesTheItem)
{
    SaveToLibrary(QStringLiteral("aim.pf0"), 0);
    Select(Item(0, QStringLiteral("aim")));
    dialogs.clear();
    dialogName = QStringLiteral("ball");
    // The class number becomes the last character of the extension: class 0 was saved as ".pf0",
    // and class 4 gives ".PF4".
    dialogClass = 4;
    QTest::mouseClick(panel.renameFile, Qt::LeftButton);
    // Profiles get dialog 612, which asks for name and class; macro entries get 613, which has a
    // name field but no class list.
    EXPECT_EQ(dialogs, (std::vector<int>{612}));
    const QString folder = engine.folders.profileLibPath;
    EXPECT_FALSE(QFile::exists(folder + "/aim.pf0"));
    EXPECT_TRUE(QFile::exists(folder + "/ball.PF4"));
    EXPECT_FALSE(Item(0, QStringLiteral("aim")));
    QTreeWidgetItem* moved = Item(4, QStringLiteral("ball"));
    ASSERT_TRUE(moved);
    EXPECT_EQ(panel.tree->currentItem(), moved);
    EXPECT_EQ(engine.profileSelection.parentClass, 4);

    // Cancel renames nothing.
    answerOk = false;
    library.OnRename();
    EXPECT_TRUE(QFile::exists(folder + "/ball.PF4"));
}

TEST_F(LibraryFixture, HostileNamesAreRefused)
{
    OpenMacroPage(3);
    SaveToLibrary(QStringLiteral("keep.mac"));
    panel.macroFiles->setCurrentRow(0);
    const QString entry = panel.macroFiles->item(0)->text();
    // Path separators, an empty name, the parent folder and a control character: one message per
    // name, with the entry and its file unchanged.
    for (const char* name : {"../evil", "sub/evil", "", "..", "a\x01"}) {
        view.boxes.shown.clear();
        dialogName = QString::fromLatin1(name);
        library.OnRename();
        ASSERT_EQ(Messages().size(), 1u) << name;
        EXPECT_NE(Messages()[0].find(u"MAC"), std::u16string::npos) << "the new path is named";
        EXPECT_EQ(panel.macroFiles->item(0)->text(), entry) << name;
        EXPECT_TRUE(QFile::exists(engine.folders.macroLibPath + "/keep.mac")) << name;
    }
    EXPECT_FALSE(QFile::exists(QDir(engine.folders.macroLibPath).filePath("../evil.MAC")));
}

TEST_F(LibraryFixture, RenameOfAListEntryKeepsItsPlaceAndSize)
{
    OpenMacroPage(3);
    SaveToLibrary(QStringLiteral("b.mac"));
    SaveToLibrary(QStringLiteral("c.mac"));
    panel.macroFiles->setCurrentRow(0);
    // "z" sorts after "c", yet the renamed entry must stay at row 0: the list is not sorted again.
    dialogName = QStringLiteral("z");
    library.OnRename();
    EXPECT_EQ(dialogs.back(), 613);
    ASSERT_EQ(panel.macroFiles->count(), 2);
    EXPECT_TRUE(panel.macroFiles->item(0)->text().startsWith(QStringLiteral("z (")));
    EXPECT_EQ(panel.macroFiles->currentRow(), 0);
    EXPECT_TRUE(QFile::exists(engine.folders.macroLibPath + "/z.MAC"));
}

TEST_F(LibraryFixture, DeletingTheLastEntrySelectsTheNewLast)
{
    OpenMacroPage(3);
    SaveToLibrary(QStringLiteral("a.mac"));
    SaveToLibrary(QStringLiteral("b.mac"));
    panel.macroFiles->setCurrentRow(1);
    QTest::mouseClick(panel.deleteFile, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(engine.folders.macroLibPath + "/b.mac"));
    ASSERT_EQ(panel.macroFiles->count(), 1);
    // Row 1 is gone, so the selection falls back to row 0; the engine's index must follow the
    // list.
    EXPECT_EQ(panel.macroFiles->currentRow(), 0);
    EXPECT_EQ(engine.macroSelection.index, 0);
    library.OnDelete();
    EXPECT_EQ(panel.macroFiles->count(), 0);
    // -1 means that nothing is selected, and a further delete ends in the message below.
    EXPECT_EQ(engine.macroSelection.index, -1);
    library.OnDelete();
    EXPECT_EQ(Messages().back(), u"Bad Selected Macro!");
}

TEST_F(LibraryFixture, DeleteOnAClassNodeDeletesNothing)
{
    SaveToLibrary(QStringLiteral("x.pof"), kFavoriteClass);
    // A class node is a tree item without a file, so deleting it gives a message and the profile
    // stays.
    Select(library.ClassNode(kFavoriteClass));
    view.boxes.shown.clear();
    library.OnDelete();
    EXPECT_EQ(Messages(), (std::vector<std::u16string>{u"Bad Selected Profile!"}));
    EXPECT_TRUE(QFile::exists(engine.folders.profileLibPath + "/x.pof"));
    Select(Item(kFavoriteClass, QStringLiteral("x")));
    library.OnDelete();
    EXPECT_FALSE(QFile::exists(engine.folders.profileLibPath + "/x.pof"));
    EXPECT_FALSE(Item(kFavoriteClass, QStringLiteral("x")));
}

TEST_F(LibraryFixture, WithoutAMouseTheLibraryButtonsDoNothing)
{
    SaveToLibrary(QStringLiteral("x.pof"), kFavoriteClass);
    Select(Item(kFavoriteClass, QStringLiteral("x")));
    // Cleared after the save, so that there is a selected file the buttons could act on.
    engine.connected = 0;
    int picked = 0;
    library.pickFolder = [&](const QString&, const QString&) {
        ++picked;
        return QString();
    };
    // The save above opened its class dialog; that number has to go before the list can prove that
    // no dialog was opened.
    dialogs.clear();
    library.OnDelete();
    library.OnRename();
    library.OnChooseFolder();
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(picked, 0);
    EXPECT_TRUE(QFile::exists(engine.folders.profileLibPath + "/x.pof"));
    engine.connected = 1;
}

TEST_F(LibraryFixture, ChoosingAFolderRescansItAndRemembersIt)
{
    QDir(dir.path()).mkdir(QStringLiteral("other"));
    const QString other = dir.path() + "/other";
    // The extension decides the class: ".pf1" goes to class 1, ".pof" to the favorites, and ".txt"
    // is passed over. The files are empty, since the scan needs no content to list them.
    for (const char* name : {"a.pf1", "a.pof", "skip.txt"}) {
        QFile file(other + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString title;
    library.pickFolder = [&](const QString& t, const QString&) {
        title = t;
        return other;
    };
    library.OnChooseFolder();
    EXPECT_EQ(title, QStringLiteral("Select Libraries Source Directory..."));
    EXPECT_EQ(engine.folders.profileLibPath, other);
    EXPECT_EQ(settings.value(QStringLiteral("Profile Lib Path")).toString(), other);
    EXPECT_TRUE(Item(1, QStringLiteral("a")));
    EXPECT_TRUE(Item(kFavoriteClass, QStringLiteral("a")));
    int items = 0;
    for (int c = 0; c < kGameClasses; ++c)
        items += library.ClassNode(c)->childCount();
    EXPECT_EQ(items, 2);

    // The folder in use again: nothing is scanned.
    Select(Item(1, QStringLiteral("a")));
    // A selection that survives the call shows that the tree was not filled again.
    library.OnChooseFolder();
    EXPECT_EQ(panel.tree->currentItem(), Item(1, QStringLiteral("a")));
}

TEST_F(LibraryFixture, ClassDialogCancelledSavesNothing)
{
    answerOk = false;
    SaveToLibrary(QStringLiteral("none.pof"));
    EXPECT_TRUE(requests.empty());
    EXPECT_FALSE(QFile::exists(engine.folders.profileLibPath + "/none.pof"));
    // Dialog 614 has the class list and no name field; 613 below is the reverse. The braces give
    // the starting class and name.
    CLibraryDialog dialog(nullptr, 614, {3, QString()});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Library View: Select Game Class"));
    EXPECT_EQ(dialog.classes->currentIndex(), 3);
    EXPECT_EQ(dialog.classes->count(), 6);
    EXPECT_FALSE(dialog.nameField);
    CLibraryDialog rename(nullptr, 613, {0, QStringLiteral("n")});
    EXPECT_EQ(rename.windowTitle(), QStringLiteral("Library View: RENAME"));
    EXPECT_FALSE(rename.classes);
    EXPECT_EQ(rename.nameField->text(), QStringLiteral("n"));
}

} // namespace
} // namespace vantor::test
