/*
 * Exercises the command list a macro is edited in: rows of one opcode and one wait each, kept
 * within a byte capacity. Hand-written cases cover selecting, moving, inserting, editing and the
 * limits; a seeded random run then performs such operations on the list and on a much simpler
 * model and compares the two after each step. The used-byte counter must equal the sum over the
 * rows and stay within the capacity. Small helper classes play the view and the edit dialogs, so
 * notifications and dialog choice are tested without a window.
 */
#include "macro/CmdList.h"
#include "MacroTestSupport.h"
#include "macro/RowText.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace vantor {
namespace {

using test::Encode;
using test::Opcodes;
using test::SumOfBytes;

// Rows A..E, each with its own wait, in a list of ample capacity.
class FiveRows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        list.SetCapacity(124);
        for (int i = 0; i < 5; ++i) {
            // A new row already waits one tick, and an appended delay adds to the last row instead
            // of making a row of its own. Row 0 gets 0 more and stays at 1.
            list.Append(0x04 + i);
            list.Append(OpDelay, i); // row i waits i + 1 ticks
        }
    }
    // Clears first, because an insertion is refused unless exactly one row is selected.
    void SelectOnly(int index)
    {
        list.ClearSelection();
        list.SelectRow(index);
    }
    CLVCmdList list;
};

TEST_F(FiveRows, DeleteKeepsOthersWithTheirWaitsAndSelectsTheNext)
{
    list.SetSelected(1, 1);
    list.SetSelected(3, 1);
    list.DeleteSelected();
    EXPECT_EQ(Opcodes(list), std::vector<int>({0x04, 0x06, 0x08}));
    // Old rows 0, 2 and 4 remain, with 1, 3 and 5 ticks.
    EXPECT_EQ(list.Row(1).ticks, 3);
    EXPECT_EQ(list.Row(2).ticks, 5);
    EXPECT_EQ(list.UsedBytes(), SumOfBytes(list));
    // Index 1 was the first deleted row; the row that slid into its place becomes current and
    // selected.
    EXPECT_EQ(list.Current(), 1);
    EXPECT_EQ(list.SingleSelected(), 1);
}

TEST_F(FiveRows, DeletingTheLastRowsLeavesNothingSelected)
{
    list.SetSelected(4, 1);
    list.DeleteSelected();
    EXPECT_EQ(list.RowCount(), 4);
    EXPECT_EQ(list.SelectedCount(), 0);
    // No row slid into index 4, so the current index stands one past the last row.
    EXPECT_EQ(list.Current(), 4);
}

TEST_F(FiveRows, MovesAtTheEndsDoNothing)
{
    const auto before = Encode(list);
    SelectOnly(0);
    list.MoveUp();
    SelectOnly(4);
    list.MoveDown();
    EXPECT_EQ(Encode(list), before);
}

TEST_F(FiveRows, MoveCarriesTheWaitAndTheSelection)
{
    SelectOnly(2);
    list.MoveUp();
    EXPECT_EQ(Opcodes(list), std::vector<int>({0x04, 0x06, 0x05, 0x07, 0x08}));
    EXPECT_EQ(list.Row(1).ticks, 3);
    EXPECT_EQ(list.SingleSelected(), 1);
    EXPECT_EQ(list.Current(), 1);
    // The selection went along with the row, so both moves act on the same one: from 1 back to 2,
    // then on to 3.
    list.MoveDown();
    list.MoveDown();
    EXPECT_EQ(Opcodes(list), std::vector<int>({0x04, 0x05, 0x07, 0x06, 0x08}));
    EXPECT_EQ(list.SingleSelected(), 3);
}

TEST_F(FiveRows, InsertBeforeTheSelectedRow)
{
    SelectOnly(2);
    // The new row takes index 2 and pushes the selected one to 3. The result is that new index, so
    // further insertions land in order above the same row.
    EXPECT_EQ(list.InsertBeforeSelection(0x1D), 3);
    EXPECT_EQ(Opcodes(list), std::vector<int>({0x04, 0x05, 0x1D, 0x06, 0x07, 0x08}));
    EXPECT_EQ(list.SingleSelected(), 3);
    // A delay goes to the row above the selection.
    EXPECT_EQ(list.InsertBeforeSelection(OpDelay, 4), 3);
    // The inserted 0x1D started at one tick, and 1 + 4 = 5.
    EXPECT_EQ(list.Row(2).ticks, 5);
    EXPECT_EQ(list.UsedBytes(), SumOfBytes(list));
}

TEST_F(FiveRows, InsertNeedsExactlyOneSelectedRow)
{
    EXPECT_EQ(list.InsertBeforeSelection(0x1D), 0);
    list.SetSelected(1, 1);
    list.SetSelected(2, 1);
    EXPECT_EQ(list.InsertBeforeSelection(0x1D), 0);
    SelectOnly(0);
    // Row 0 has no row above it that could take the wait.
    EXPECT_EQ(list.InsertBeforeSelection(OpDelay, 3), 0);
    EXPECT_EQ(list.RowCount(), 5);
}

TEST_F(FiveRows, TickLengthChangesTextsOnly)
{
    // Row 4 waits 5 ticks: 5 * 12 = 60 ms, and after the change 5 * 24 = 120 ms. The list stores
    // ticks and not milliseconds, so its size stays the same.
    EXPECT_EQ(list.DelayText(4), u"60ms");
    const int used = list.UsedBytes();
    list.SetTickLength(24);
    EXPECT_EQ(list.DelayText(4), u"120ms");
    EXPECT_EQ(list.Row(4).ticks, 5);
    EXPECT_EQ(list.UsedBytes(), used);
    // Zero and negative lengths are ignored, and the last valid one stays in force.
    list.SetTickLength(0);
    list.SetTickLength(-5);
    EXPECT_EQ(list.TickMs(), 24);
}

TEST_F(FiveRows, SetRowKeepsTheWaitAndRefusesWhatDoesNotFit)
{
    EXPECT_EQ(list.SetRow(0x83, 1, 5, 6), 1);
    EXPECT_EQ(list.Row(1).ticks, 2);
    EXPECT_EQ(list.Row(1).bytes, 7);
    EXPECT_EQ(list.Row(1).text, u"Absoluted Move: (5, 6)");
    // Index 5 is one past the last row.
    EXPECT_EQ(list.SetRow(0x04, 5, 0, 0), 0);
    // With no byte to spare a row may not grow. The refusal must leave both the old opcode and the
    // counter as they were.
    list.SetCapacity(list.UsedBytes());
    EXPECT_EQ(list.SetRow(0x80, 0, 1, 1), 0);
    EXPECT_EQ(list.Row(0).opcode, 0x04);
    EXPECT_EQ(list.UsedBytes(), SumOfBytes(list));
}

TEST(CmdList, AddingAtTheCapacity)
{
    CLVCmdList list;
    EXPECT_EQ(list.TickMs(), 12);
    // There is no row to carry the wait, so the answer is kListRefused and not kListFull.
    EXPECT_EQ(list.Append(OpDelay, 5), kListRefused);
    EXPECT_EQ(list.UsedBytes(), 0);
    list.SetCapacity(124);
    for (int i = 0; i < 123; ++i)
        ASSERT_EQ(list.Append(0x04), i);
    // One byte is left, but a longer wait needs two. The one-byte key after it still fits and
    // brings the total to 124.
    EXPECT_EQ(list.Append(OpDelay, 1), kListFull);
    EXPECT_EQ(list.Append(0x05), 123);
    EXPECT_EQ(list.Append(0x05), kListFull);
    EXPECT_EQ(list.UsedBytes(), 124);
}

TEST(CmdList, RowLimitRefusesInsteadOfOverflowing)
{
    CLVCmdList list;
    // Far more bytes than the rows need, so the row count is the bound that is reached.
    list.SetCapacity(100000);
    for (int i = 0; i < kMaxRows; ++i)
        ASSERT_GE(list.Append(0x04), 0);
    EXPECT_EQ(list.Append(0x04), kListRefused);
    list.SelectRow(0);
    // The same limit is answered differently here: appending gives kListRefused, inserting gives
    // kListFull.
    EXPECT_EQ(list.InsertBeforeSelection(0x04), kListFull);
    EXPECT_EQ(list.RowCount(), kMaxRows);
}

TEST(CmdList, SetupColumnsGivesDelaySecond)
{
    CLVCmdList list;
    EXPECT_EQ(list.SetupColumns(1), 1);
    EXPECT_EQ(list.ColumnCount(), 2);
    EXPECT_EQ(kListColumns[0].title, u"INSTRUCTION");
    EXPECT_EQ(kListColumns[0].width, 145);
    EXPECT_EQ(kListColumns[1].width, 85);
    EXPECT_EQ(list.HasIcons(), 1);
}

// Records what the view is told, to check that it can follow the list without its own copy.
class CMirrorView : public CCmdListView
{
public:
    explicit CMirrorView(const CLVCmdList& watched) : list(watched) {}
    // The text is read in EndInsertRow, when the list already holds the new row; until then only
    // its index is kept.
    void BeginInsertRow(int index) override { pending = index; }
    void EndInsertRow() override { texts.insert(texts.begin() + pending, list.Row(pending).text); }
    void BeginRemoveRow(int index) override { texts.erase(texts.begin() + index); }
    void BeginReset() override {}
    // A reset stands for an emptied list, so the texts are dropped and not read again.
    void EndReset() override { texts.clear(); }
    // Both ends are included, and the mirror must already hold these rows, since the index is not
    // checked.
    void RowsChanged(int first, int last) override
    {
        for (int i = first; i <= last; ++i)
            texts[static_cast<size_t>(i)] = list.Row(i).text;
    }
    void Repaint() override { ++repaints; }

    const CLVCmdList& list;
    std::vector<std::u16string> texts;
    int pending = 0;
    int repaints = 0;
};

// Dialogs that answer as told and note what they were opened for.
class CFakeDialogs : public CEditDialogHost
{
public:
    // An accepted dialog turns the current row into 0x05; a cancelled one leaves the list alone.
    int RunEditDialog(int dialog, CLVCmdList& list) override
    {
        opened.push_back(dialog);
        if (answer)
            list.SetRow(0x05, list.Current(), 0, 0);
        return answer;
    }
    std::vector<int> opened;
    int answer = 1;
};

TEST(CmdList, EditSelectedOpensTheDialogOfTheRow)
{
    // The dialog cannot be found by dropping the top bit: 0x02 edits a loop but 0x82 has no
    // dialog, and 0x03 and 0x83 lead to different ones, while 0x7E and 0xFE share theirs.
    const struct
    {
        int opcode;
        int dialog;
    } cases[] = {
        {0x00, DialogNone},        {0x81, DialogNone},        {0x82, DialogNone},
        {0xFF, DialogNone},        {0x02, DialogRepeatLoop},  {0x03, DialogConsumer},
        {0x78, DialogMouseAction}, {0xFE, DialogMouseAction}, {0x7E, DialogMouseAction},
        {0x7F, DialogMotion8},     {0x80, DialogMotion16},    {0x83, DialogAbsoluteMotion},
        {0x04, DialogKeyboard},    {0xF7, DialogKeyboard},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EditDialogFor(c.opcode), c.dialog) << c.opcode;

    CLVCmdList list;
    CMirrorView view(list);
    // Attached before the first row, so the mirror sees each insertion and its indexes match the
    // list.
    list.AttachView(&view);
    list.SetCapacity(124);
    list.Append(0x81);
    list.Append(0x04);
    CFakeDialogs dialogs;
    EXPECT_EQ(list.EditSelected(dialogs), 0); // nothing selected
    list.SelectRow(0);
    EXPECT_EQ(list.EditSelected(dialogs), 0); // a pause has no dialog
    list.ClearSelection();
    list.SelectRow(1);
    EXPECT_EQ(list.EditSelected(dialogs), 1);
    // One entry in all: the two calls that returned 0 opened no dialog.
    EXPECT_EQ(dialogs.opened, std::vector<int>({DialogKeyboard}));
    EXPECT_EQ(list.Row(1).opcode, 0x05);
    EXPECT_EQ(view.repaints, 1);
    EXPECT_EQ(list.SingleSelected(), 1);
    dialogs.answer = 0;
    EXPECT_EQ(list.EditSelected(dialogs), 0);
    EXPECT_EQ(list.Row(1).opcode, 0x05);
}

// A plain model of a list: rows as (opcode, ticks), the rules written the simplest way.
struct ModelRow
{
    int opcode;
    int ticks;
};

// Prices the rows with RowBytes, the same function the list's rows are compared with. What ties it
// to real bytes is the check against the encoded size at the end of each step.
int ModelUsed(const std::vector<ModelRow>& rows)
{
    int used = 0;
    for (const ModelRow& r : rows)
        used += RowBytes(r.opcode, r.ticks);
    return used;
}

TEST(CmdList, RandomOperationsMatchAPlainModel)
{
    // The fixed seed gives the same sequence on each run, so round and step in a failure message
    // lead back to the same operation.
    std::mt19937 random(20240611);
    const int opcodes[] = {0x04, 0x84, 0x78, 0xF8, 0x7E, 0x7F, 0x80, 0x83, 0x03, 0x02, 0x00, 0xFF};
    for (int round = 0; round < 40; ++round) {
        CLVCmdList list;
        // Between 20 and 219 bytes, so that cramped lists are tried as well as roomy ones.
        const int capacity = 20 + static_cast<int>(random() % 200);
        list.SetCapacity(capacity);
        CMirrorView view(list);
        list.AttachView(&view);
        std::vector<ModelRow> model;
        std::vector<int> selected;
        for (int step = 0; step < 300; ++step) {
            SCOPED_TRACE(::testing::Message() << "round " << round << " step " << step);
            const int what = static_cast<int>(random() % 8);
            const int n = static_cast<int>(model.size());
            const int opcode = opcodes[random() % std::size(opcodes)];
            if (what == 0 || what == 1) {
                const int result = list.Append(opcode, 1, 2);
                // The step is tried on a copy, and the copy replaces the model only if its bytes
                // fit. After a refusal the model is unchanged, and the checks at the end of the
                // step then require the same of the list.
                std::vector<ModelRow> next = model;
                next.push_back({opcode, 1});
                if (ModelUsed(next) <= capacity) {
                    EXPECT_EQ(result, n);
                    model = next;
                } else {
                    EXPECT_EQ(result, kListFull);
                }
            } else if (what == 2) {
                const int count = static_cast<int>(random() % 256);
                const int result = list.Append(OpDelay, count);
                if (n == 0) {
                    EXPECT_EQ(result, kListRefused);
                } else {
                    std::vector<ModelRow> next = model;
                    // Waits add up on the last row, so repeated delays can take it beyond the 255
                    // ticks of a single one.
                    next.back().ticks += count;
                    if (ModelUsed(next) <= capacity) {
                        EXPECT_EQ(result, n - 1);
                        model = next;
                    } else {
                        EXPECT_EQ(result, kListFull);
                    }
                }
            } else if (what == 3 && n > 0) {
                const int c = static_cast<int>(random() % n);
                list.ClearSelection();
                list.SelectRow(c);
                const int result = list.InsertBeforeSelection(opcode, 7, 0);
                std::vector<ModelRow> next = model;
                // The new row starts with one tick; the 7 and 0 above are parameters of the
                // command and not a wait.
                next.insert(next.begin() + c, {opcode, 1});
                if (ModelUsed(next) <= capacity) {
                    EXPECT_EQ(result, c + 1);
                    model = next;
                } else {
                    EXPECT_EQ(result, kListFull);
                }
            } else if (what == 4 && n > 0) {
                list.ClearSelection();
                std::vector<ModelRow> kept;
                int first = -1;
                // About a third of the rows is chosen. first keeps the lowest chosen index, the
                // place the next remaining row slides into.
                for (int i = 0; i < n; ++i) {
                    if (random() % 3 == 0) {
                        list.SetSelected(i, 1);
                        if (first < 0)
                            first = i;
                    } else {
                        kept.push_back(model[static_cast<size_t>(i)]);
                    }
                }
                list.DeleteSelected();
                model = kept;
                // Skipped when nothing was deleted or when no row is left at that index.
                if (first >= 0 && first < static_cast<int>(model.size())) {
                    EXPECT_EQ(list.SingleSelected(), first);
                }
            } else if (what == 5 && n > 0) {
                const int w = static_cast<int>(random() % n);
                list.ClearSelection();
                list.SelectRow(w);
                if (random() % 2) {
                    list.MoveUp();
                    // At the first row the list must stay as it is, so the model swaps only when
                    // there is a neighbour.
                    if (w > 0)
                        std::swap(model[static_cast<size_t>(w)], model[static_cast<size_t>(w - 1)]);
                } else {
                    list.MoveDown();
                    if (w < n - 1)
                        std::swap(model[static_cast<size_t>(w)], model[static_cast<size_t>(w + 1)]);
                }
            } else if (what == 6 && n > 0) {
                const int index = static_cast<int>(random() % n);
                const int ticks = 1 + static_cast<int>(random() % 700);
                std::vector<ModelRow> next = model;
                // Sets the wait outright, where an appended delay adds to it, so a row can also
                // become shorter.
                next[static_cast<size_t>(index)].ticks = ticks;
                const int result = list.SetRowTicks(index, ticks);
                EXPECT_EQ(result, ModelUsed(next) <= capacity ? 1 : 0);
                if (result)
                    model = next;
            } else if (what == 7 && random() % 10 == 0) {
                // Reached in about one step of 80, which leaves the list time to fill up between
                // two clears.
                list.Clear();
                model.clear();
            }

            // Stops at a wrong count, because the loop below uses the list's indexes on the model.
            ASSERT_EQ(list.RowCount(), static_cast<int>(model.size()));
            for (int i = 0; i < list.RowCount(); ++i) {
                EXPECT_EQ(list.Row(i).opcode, model[static_cast<size_t>(i)].opcode);
                EXPECT_EQ(list.Row(i).ticks, model[static_cast<size_t>(i)].ticks);
                EXPECT_GE(list.Row(i).ticks, 1);
                EXPECT_EQ(list.Row(i).bytes, RowBytes(list.Row(i).opcode, list.Row(i).ticks));
            }
            EXPECT_EQ(list.UsedBytes(), SumOfBytes(list));
            EXPECT_LE(list.UsedBytes(), capacity);
            // The counter has to match the bytes actually encoded, not just the sizes noted in the
            // rows.
            EXPECT_EQ(static_cast<int>(Encode(list).size()), list.UsedBytes());
            // The mirror learns of rows only through notifications, so a missing or misplaced one
            // shows as a wrong size or text.
            ASSERT_EQ(view.texts.size(), static_cast<size_t>(list.RowCount()));
            for (int i = 0; i < list.RowCount(); ++i)
                EXPECT_EQ(view.texts[static_cast<size_t>(i)], list.Row(i).text);
        }
    }
}

} // namespace
} // namespace vantor

namespace vantor {
namespace {

// A full list refuses an insertion before its first row as before any other, a Delay included:
// nothing is added past the capacity and the caller hears "does not fit".
TEST(CmdListInsert, TheLengthIsTestedFirst)
{
    struct Case
    {
        const char* name;
        int opcode;
        int spare; // bytes left
        int expected;
    };
    const Case cases[] = {
        {"delay, full", OpDelay, 0, kListFull},
        {"delay, one byte left", OpDelay, 1, kListFull},
        {"delay, room", OpDelay, 2, 0},
        {"key, full", 0x04, 0, kListFull},
        {"key, room", 0x04, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLVCmdList list;
        list.SetCapacity(100);
        for (int i = 0; i < 3; ++i)
            list.Append(0x05);
        // Filled first and narrowed afterwards: three one-byte rows leave exactly the spare bytes
        // of the case.
        list.SetCapacity(list.UsedBytes() + c.spare);
        list.SelectRow(0);
        const int used = list.UsedBytes();
        // Before row 0 a delay has no row to go to, which gives 0 when its two bytes would fit.
        // With less room the answer is kListFull, so space is judged before the missing row. A key
        // that fits returns 1, the new index of the selected row.
        EXPECT_EQ(list.InsertBeforeSelection(c.opcode, 5), c.expected);
        EXPECT_LE(list.UsedBytes(), list.Capacity());
        if (c.expected == kListFull) {
            EXPECT_EQ(list.UsedBytes(), used);
        }
    }
}

} // namespace
} // namespace vantor
