#include "macro/Recorder.h"
#include "MacroTestSupport.h"
#include "macro/CmdList.h"
#include "messages/RecordingBoxes.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantor {
namespace {

using test::Opcodes;

class CFakeClock : public CClock
{
public:
    int64_t NowMs() override { return now; }
    int64_t now = 1'700'000'000'000;
};

// A recorder with a fake clock and key state, recording into a macro-sized list.
class RecorderTest : public ::testing::Test
{
protected:
    RecorderTest() : recorder(clock, boxes, keys) { list.SetCapacity(124); }

    void Start(int timing = 1, int insert = 0) { recorder.Start(&list, 12, timing, insert); }
    void At(int64_t ms) { clock.now = start + ms; }
    void Key(int vk, int release) { recorder.OnRecordedKey(vk, release); }
    int BufferFullShown() const
    {
        int count = 0;
        for (const auto& box : boxes.shown)
            count += box.text == MessageCatalogue[MsgBufferFull] ? 1 : 0;
        return count;
    }

    CFakeClock clock;
    const int64_t start = clock.now;
    CRecordingBoxes boxes;
    CKeyStateTracker keys;
    CRecorder recorder;
    CLVCmdList list;
};

TEST_F(RecorderTest, PauseBetweenPressAndRelease)
{
    Start();
    At(2000); // the wait before the first event is not recorded
    Key(0x41, 0);
    At(2100);
    Key(0x41, 1);
    EXPECT_EQ(Opcodes(list), std::vector<int>({0x04, 0x84}));
    EXPECT_EQ(list.Row(0).ticks, 9);
    EXPECT_EQ(list.Row(1).ticks, 1);
    EXPECT_EQ(list.SingleSelected(), 1);
}

TEST_F(RecorderTest, LongPausesSplitIntoDelaysOf255)
{
    struct Case
    {
        const char* name;
        int64_t pause;
        int ticks;
        int delayBytes;
    };
    const Case cases[] = {
        {"4 s", 4000, 334, 4},
        {"3060 ms", 3060, 256, 4},
        {"11 ms", 11, 1, 0},
        {"24 ms", 24, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list.Clear();
        Start();
        At(0);
        recorder.OnRecordedButton(0x78);
        At(c.pause);
        recorder.OnRecordedButton(0xF8);
        ASSERT_EQ(list.RowCount(), 2);
        EXPECT_EQ(list.Row(0).ticks, c.ticks);
        EXPECT_EQ(list.Row(0).bytes, 1 + c.delayBytes);
    }
}

TEST_F(RecorderTest, ReleaseOfAKeyPressedBeforeTheStart)
{
    Start();
    Key(0x42, 1);
    EXPECT_EQ(Opcodes(list), std::vector<int>({0x05, 0x85}));
}

TEST_F(RecorderTest, PrintScreenRecordsPressAndRelease)
{
    Start();
    Key(0x2C, 1);
    EXPECT_EQ(Opcodes(list), std::vector<int>({0x46, 0xC6}));
}

TEST_F(RecorderTest, HeldCheckLooksUpwardsFromTheCurrentRow)
{
    Start(0);
    Key(0x41, 0);
    Key(0x42, 0);
    Key(0x41, 1); // A is held: only its release
    EXPECT_EQ(Opcodes(list), std::vector<int>({0x04, 0x05, 0x84}));
    Key(0x41, 1); // released already: press first
    EXPECT_EQ(Opcodes(list), std::vector<int>({0x04, 0x05, 0x84, 0x04, 0x84}));
}

TEST_F(RecorderTest, AutoRepeatAndModifierSides)
{
    Start(0);
    Key(0x41, 0);
    Key(0x41, 0);
    Key(0x41, 0);
    keys.KeyDown(0xA0);
    Key(0x10, 0);
    keys.KeyUp(0xA0);
    Key(0x10, 1);
    keys.KeyDown(0xA1);
    Key(0x10, 0);
    Key(0x10, 1);
    Key(0x5D, 0); // the application key is not recorded
    EXPECT_EQ(Opcodes(list), std::vector<int>({0x04, 0x71, 0xF1, 0x75, 0xF5}));
}

TEST_F(RecorderTest, InsertModeRecordsBeforeTheSelectedRow)
{
    for (int op : {0x04, 0x05, 0x06, 0x07})
        list.Append(op);
    Start(1, 1);
    recorder.OnRecordedButton(0x78); // nothing selected: nothing inserted, row 0 selected
    EXPECT_EQ(list.RowCount(), 4);
    EXPECT_EQ(list.SingleSelected(), 0);

    list.ClearSelection();
    list.SelectRow(2);
    At(0);
    recorder.OnRecordedButton(0x7A);
    At(120);
    recorder.OnRecordedButton(0xFA);
    EXPECT_EQ(Opcodes(list), std::vector<int>({0x04, 0x05, 0x7A, 0xFA, 0x06, 0x07}));
    EXPECT_EQ(list.Row(2).ticks, 11);
    EXPECT_EQ(list.SingleSelected(), 4);
}

// Insert mode into an empty list: there is no row to insert before, so the rows are appended in
// the order recorded, waits included.
TEST_F(RecorderTest, InsertModeIntoAnEmptyListAppends)
{
    Start(1, 1);
    At(0);
    Key(0x41, 0);
    At(120);
    Key(0x41, 1);
    At(240);
    recorder.OnRecordedButton(0x78);
    EXPECT_EQ(Opcodes(list), std::vector<int>({0x04, 0x84, 0x78}));
    EXPECT_EQ(list.Row(0).ticks, 11);
    EXPECT_EQ(list.Row(1).ticks, 11);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(RecorderTest, FullListKeepsWhatFitted)
{
    list.SetCapacity(3);
    Start();
    At(0);
    Key(0x41, 0);
    At(100);
    Key(0x42, 0); // the delay fits, the key does not
    At(200);
    Key(0x43, 0); // more wait for A costs nothing more; the key does not fit
    EXPECT_EQ(Opcodes(list), std::vector<int>({0x04}));
    EXPECT_EQ(list.Row(0).ticks, 17);
    EXPECT_EQ(list.UsedBytes(), 3);
    EXPECT_EQ(BufferFullShown(), 2);

    list.SetCapacity(1);
    list.Clear();
    Start();
    At(0);
    Key(0x41, 0);
    At(100);
    Key(0x41, 1); // neither the delay nor the release fits
    EXPECT_EQ(Opcodes(list), std::vector<int>({0x04}));
    EXPECT_EQ(list.Row(0).ticks, 1);
    EXPECT_EQ(BufferFullShown(), 4);
}

TEST_F(RecorderTest, RefusalsAndClockSetBack)
{
    Key(0x41, 0); // not recording
    EXPECT_EQ(list.RowCount(), 0);
    recorder.Start(nullptr, 12, 1, 0);
    recorder.OnRecordedButton(0x78);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, MessageCatalogue[MsgBadSelectedMacro]);

    Start();
    At(1000);
    recorder.OnRecordedButton(0x78);
    At(-50000); // the system clock was set back
    recorder.OnRecordedButton(0xF8);
    EXPECT_EQ(list.Row(0).ticks, 1);
    recorder.Stop();
    recorder.OnRecordedButton(0x79);
    EXPECT_EQ(list.RowCount(), 2);
}

TEST_F(RecorderTest, VeryLongPauseWithNowhereToPutItEndsAtOnce)
{
    for (int op : {0x04, 0x05, 0x06})
        list.Append(op);
    list.SetSelected(1, 1);
    list.SetSelected(2, 1);
    Start(1, 1); // insert mode with two rows selected: nothing can be inserted
    At(0);
    recorder.OnRecordedButton(0x78);
    At(int64_t{1} << 50);
    recorder.OnRecordedButton(0xF8);
    EXPECT_EQ(Opcodes(list), std::vector<int>({0x04, 0x05, 0x06}));
    for (int i = 0; i < list.RowCount(); ++i)
        EXPECT_EQ(list.Row(i).ticks, 1);
}

} // namespace
} // namespace vantor
