/*
 * Checks the table of user messages and the calls that turn an entry into text or a message box.
 * The limits on the table come first, then joining an entry to a path, then showing it. The box
 * test runs on CRecordingBoxes, which keeps its boxes in a list, so its later checks build on what
 * the earlier calls left there.
 */
#include "messages/MessageCatalogue.h"
#include "messages/RecordingBoxes.h"

#include <gtest/gtest.h>

namespace vantor {
namespace {

TEST(MessageCatalogue, EveryEntryFitsItsSlotAndPathEntriesEndWithABlank)
{
    for (int i = 0; i < kMessageCount; ++i) {
        const auto text = MessageCatalogue[static_cast<size_t>(i)];
        EXPECT_FALSE(text.empty()) << i;
        EXPECT_LE(text.size(), static_cast<size_t>(kMessageSlotChars - 1)) << i;
    }
    // The path is joined straight onto entries 5 and 34, so without the closing blank it would run
    // into the colon.
    EXPECT_EQ(MessageCatalogue[5].back(), u' ');
    EXPECT_EQ(MessageCatalogue[34].back(), u' ');
    EXPECT_EQ(MessageCatalogue[0], u"TOO MANY INSTANCES!");
    EXPECT_EQ(MessageCatalogue[44], u"Buffer Full!");
}

TEST(MessageCatalogue, ComposedTextAppendsThePathAndStopsAt119Characters)
{
    EXPECT_EQ(ComposeMessage(5, u"/home/u/a.mac"),
              u"FAILURE: Can't find the file path: /home/u/a.mac");
    EXPECT_EQ(ComposeMessage(34, u"x"), u"Bad Path: x");

    const std::u16string longPath(300, u'p');
    const std::u16string composed = ComposeMessage(5, longPath);
    // Entry 5 takes 35 of the 119 characters, so 84 of the 300 path characters are kept.
    EXPECT_EQ(composed.size(), 119u);
    EXPECT_EQ(composed.substr(0, MessageCatalogue[5].size()), MessageCatalogue[5]);

    EXPECT_EQ(ComposeMessage(45), u"");
    EXPECT_EQ(ComposeMessage(-1, u"x"), u"");
}

TEST(MessageCatalogue, ErrorAndWarningBoxes)
{
    CRecordingBoxes boxes;
    EXPECT_EQ(ShowError(boxes, 5, true, u"C:/lib/x.pf1"), kBoxOk);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, u"FAILURE: Can't find the file path: C:/lib/x.pf1");
    EXPECT_EQ(boxes.shown[0].caption, u"Vantor");
    EXPECT_EQ(boxes.shown[0].icon, BoxIcon::Error);
    EXPECT_TRUE(boxes.shown[0].topmost);

    EXPECT_EQ(ShowWarning(boxes, 23), kBoxOk);
    EXPECT_EQ(boxes.shown.back().text, u"Please Wait!");
    EXPECT_EQ(boxes.shown.back().icon, BoxIcon::Warning);

    // The second start shows its message before any window exists.
    ShowError(boxes, 0, false);
    EXPECT_FALSE(boxes.shown.back().owned);

    const size_t before = boxes.shown.size();
    // A number outside the catalogue comes back unchanged and adds no box, which the count taken
    // before these calls shows.
    EXPECT_EQ(ShowWarning(boxes, 45), 45);
    EXPECT_EQ(ShowWarning(boxes, 200), 200);
    EXPECT_EQ(ShowError(boxes, 45), 45);
    EXPECT_EQ(boxes.shown.size(), before);
}

} // namespace
} // namespace vantor
