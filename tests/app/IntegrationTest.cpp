// The macro editors, key capture fields and library browser working inside the real window.
#include "WindowFixture.h"

#include "macropages/StringPage.h"
#include "pages/LibraryView.h"

#include <QFile>
#include <QListWidget>

namespace vantor {
namespace {

// The entry of a row's function selector that Choose picks to show that row's key capture field.
constexpr int kKeyboard = 2;

class IntegrationTest : public WindowFixture
{
};

TEST_F(IntegrationTest, AKeyTypedIntoAKeyboardRowLandsInThatProfilesButton)
{
    const auto path = Plug(0x0603);
    Start();
    const int p = Engine().transfer.currentProfile;
    // Another profile to watch, wrapping within 1 to 3: profile 2 is checked against 3, and
    // profile 3 against 1.
    const int other = p == 3 ? 1 : p + 1;
    // The same button and parameter as Param(1, 1), but in the other profile, so a key written to
    // the wrong profile shows up here.
    const int otherParam = FunctionParamAddress(Family(), other, 1, 1);
    const int otherBefore = Value(otherParam);
    Choose(1, kKeyboard);
    QWidget* field = Row(1).keyCapture;
    ASSERT_TRUE(field->isVisible());
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyPress(field, Qt::Key_A);
    QTest::keyRelease(field, Qt::Key_A);
    EXPECT_EQ(Value(Param(1, 1)), 0x04); // the usage of A
    EXPECT_EQ(Value(otherParam), otherBefore);
    // Up to here only the edit image has changed. The save carries it to the mouse, which is why
    // the mouse's own byte is read only after this.
    Apply();
    EXPECT_EQ(Mouse(path).ByteAt(Param(1, 1)), 0x04);

    // Clearing the keys empties this profile's field only.
    QTest::mouseClick(Row(1).clearKeys, Qt::LeftButton);
    EXPECT_EQ(Value(Param(1, 1)), 0);
    EXPECT_EQ(Value(otherParam), otherBefore);
}

TEST_F(IntegrationTest, AProfileSavedToTheLibraryLoadsBack)
{
    Plug(0x0603);
    Start();
    ASSERT_NE(window->libraryView, nullptr);
    EXPECT_FALSE(Engine().folders.profileLibPath.isEmpty());
    // Both hooks stand in for the user and must be set before the click that opens the dialog.
    window->libraryView->onDialogOpened = [](CLibraryDialog& dialog) { dialog.accept(); };
    window->libraryView->pickSaveFile = [this](const SaveFileRequest& request) {
        return request.folder + "/mine.pof";
    };
    QTest::mouseClick(window->Control(1736), Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(Engine().folders.profileLibPath + "/mine.pof"));
    QTreeWidgetItem* item = window->libraryView->ProfileItem(kFavoriteClass, "mine");
    ASSERT_NE(item, nullptr);

    // Read after the save, so this is the value the file holds and the one the load has to bring
    // back.
    const int before = Value(Code(3));
    Choose(3, kKeyboard);
    // If the choice left the code as it was, the last check would pass without any load.
    ASSERT_NE(Value(Code(3)), before);
    window->sidePanel->tree->setCurrentItem(item);
    QTest::mouseClick(window->Control(1735), Qt::LeftButton);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Value(Code(3)), before);
}

TEST_F(IntegrationTest, TheEditButtonOfAMacroRowOpensTheMacroEditor)
{
    Plug(0x0603);
    Start();
    const int p = Engine().transfer.currentProfile;
    int button = -1;
    // Takes the first visible row with the macro code 6. The loop ends as soon as button is no
    // longer -1.
    for (int b = 0; b < kButtonsPerProfile && button < 0; ++b)
        if (Row(b).edit && Value(Code(b)) == 6 && Row(b).edit->isVisible())
            button = b;
    if (button < 0)
        GTEST_SKIP() << "the factory profile " << p << " has no macro row with its EDIT button";
    QTest::mouseClick(Row(button).edit, Qt::LeftButton);
    Settle();
    EXPECT_EQ(Engine().editMode, 1);
    EXPECT_TRUE(window->stringEditors->macroPage->isVisible());
    // The editor takes the place of the button rows, so the row's selector is hidden while the
    // macro page shows.
    EXPECT_FALSE(Row(button).function->isVisible());
    QTest::mouseClick(window->sidePanel->back, Qt::LeftButton);
    EXPECT_EQ(Engine().editMode, 0);
    EXPECT_FALSE(window->stringEditors->macroPage->isVisible());
}

TEST_F(IntegrationTest, AMacroDownloadedAndUploadedThroughTheWindowRestoresTheMouse)
{
    const auto path = Plug(0x0603);
    Start();
    const int p = Engine().transfer.currentProfile;
    int button = -1;
    for (int b = 0; b < kButtonsPerProfile && button < 0; ++b)
        if (Value(Code(b)) == 6 && Row(b).edit->isVisible())
            button = b;
    ASSERT_GE(button, 0);
    QTest::mouseClick(Row(button).edit, Qt::LeftButton);
    Settle();
    ASSERT_EQ(Engine().editMode, 1);
    // selectedMacro runs 2 ahead of the number MacroBlockAddress takes: a selection of 5 addresses
    // block 3.
    const int block = MacroBlockAddress(Family(), p, Engine().transfer.selectedMacro - 2);
    const int length = Mouse(path).ByteAt(block);
    // With a length of 0 the loop below would alter nothing and the final comparison would prove
    // nothing.
    ASSERT_GT(length, 0);
    // A block is 3 leading bytes, the first of them the length, and then the data: a length of 10
    // makes 13 bytes. This is a copy because the mouse's memory is changed in place below.
    const std::vector<uint8_t> original(Mouse(path).Memory().begin() + block,
                                        Mouse(path).Memory().begin() + block + 3 + length);

    window->libraryView->pickSaveFile = [](const SaveFileRequest& request) {
        return request.folder + "/copy.mac";
    };
    QTest::mouseClick(window->Control(1737), Qt::LeftButton);
    Settle();
    ASSERT_TRUE(QFile::exists(Engine().folders.macroLibPath + "/copy.mac"));
    ASSERT_EQ(window->sidePanel->macroFiles->count(), 1);

    // Spoils the data behind the window's back. XOR with a nonzero mask changes every byte, and
    // the 3 leading bytes stay intact so the length still holds. Only an upload that reaches the
    // mouse can repair this.
    for (int i = 3; i < 3 + length; ++i)
        Mouse(path).Memory()[static_cast<size_t>(block + i)] ^= 0x5A;
    // The click on the next control names no file, so the row must be current first.
    window->sidePanel->macroFiles->setCurrentRow(0);
    QTest::mouseClick(window->Control(1738), Qt::LeftButton);
    Settle();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(std::vector<uint8_t>(Mouse(path).Memory().begin() + block,
                                   Mouse(path).Memory().begin() + block + 3 + length),
              original);
}

} // namespace
} // namespace vantor
