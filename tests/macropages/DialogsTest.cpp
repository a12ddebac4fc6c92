/*
 * Opens the instruction edit dialogs on a small macro list and checks what they show, what OK
 * writes back and that Cancel writes nothing. A test fills the list, selects one row, constructs a
 * dialog on that list, sets its fields and clicks a button, then reads the list again. The row has
 * to be selected before the dialog is constructed, because the opening values come from it. The
 * last test starts from a double click in the list view instead, and the runner opens the dialog.
 */
#include "UiFixture.h"

#include "macropages/CmdListView.h"
#include "macropages/InstructionDialogs.h"
#include "macropages/KeyInput.h"
#include "pages/ControlKit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace vantor::test {
namespace {

// A macro list with a 12 ms tick; `current` is the row the dialogs edit.
struct DialogFixture : ::testing::Test
{
    DialogFixture()
    {
        list.SetupColumns(1);
        list.SetCapacity(124);
        // Delays are whole ticks of 12 ms: a row of one tick shows "12", and 48 ms is stored as 4
        // ticks.
        list.SetTickLength(12);
    }
    void Rows(std::initializer_list<int> opcodes)
    {
        for (int op : opcodes)
            list.Append(op);
    }
    void Edit(int row)
    {
        list.ClearSelection();
        list.SelectRow(row);
    }
    template <typename T> T* Field(QWidget* dialog, int control)
    {
        // Controls carry their number in decimal as object name; the result is null when no child
        // of type T has that name.
        return dialog->findChild<T*>(QString::number(control));
    }
    void Ok(CInstructionDialog& d) { QTest::mouseClick(Field<QPushButton>(&d, 1), Qt::LeftButton); }
    void Cancel(CInstructionDialog& d)
    {
        QTest::mouseClick(Field<QPushButton>(&d, 2), Qt::LeftButton);
    }

    CLVCmdList list;
};

TEST_F(DialogFixture, CaptionsAndControlsOfTheSevenDialogs)
{
    struct Row
    {
        int dialog;
        int opcode;
        const char* caption;
        std::vector<int> controls;
    };
    const Row rows[] = {
        {604, 0x78, "Instruction Edit: Mouse Action", {1689}},
        {605, 0x7F, "Instruction Edit: 8-Bits Motion", {1692, 1693}},
        {606, 0x80, "Instruction Edit: 16-Bits Motion", {1692, 1693}},
        {607, 0x83, "Instruction Edit: Absoluted Motion", {1692, 1693}},
        {608, 0x03, "Instruction Edit: Consumer Control", {1694, 1695, 1696}},
        {610, 0x02, "Instruction Edit: Repeat Loop ", {1698}},
        {611, 0x04, "Instruction Edit: Keyboard", {1699}},
    };
    for (const Row& row : rows) {
        list.Clear();
        list.Append(row.opcode);
        Edit(0);
        ASSERT_EQ(EditDialogFor(row.opcode), row.dialog);
        auto dialog = CreateInstructionDialog(row.dialog, list, nullptr);
        ASSERT_TRUE(dialog) << row.dialog;
        EXPECT_EQ(dialog->windowTitle(), QString::fromLatin1(row.caption));
        EXPECT_EQ(ControlNumber(dialog.get()), row.dialog);
        for (int control : row.controls)
            EXPECT_TRUE(Field<QWidget>(dialog.get(), control)) << row.dialog << " " << control;
        // The delay field is looked up apart from the table because the seven dialogs share it.
        // The appended row has one tick, hence "12".
        QLineEdit* delay = Field<QLineEdit>(dialog.get(), 1697);
        ASSERT_TRUE(delay);
        EXPECT_EQ(delay->maxLength(), 9);
        EXPECT_EQ(delay->text(), QStringLiteral("12"));
    }
}

TEST_F(DialogFixture, MouseActionChangesThePartnerReleaseAndCancelChangesNothing)
{
    // A release opcode is its press with bit 0x80 set: 0x78 pairs with 0xF8, so changing row 0 to
    // 0x79 must turn row 2 into 0xF9 and leave the 0x04 between them alone.
    Rows({0x78, 0x04, 0xF8});
    Edit(0);
    {
        CMouseActionDialog d(nullptr, list);
        EXPECT_EQ(d.actions->currentIndex(), 0);
        EXPECT_EQ(d.actions->count(), 8);
        d.actions->setCurrentIndex(1);
        Cancel(d);
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
    EXPECT_EQ(Opcodes(list), (std::vector<int>{0x78, 0x04, 0xF8}));
    {
        CMouseActionDialog d(nullptr, list);
        d.actions->setCurrentIndex(1); // R-Button
        // 13 ms does not fit in one 12 ms tick and is rounded up to two, which reads back as 24
        // ms.
        d.DelayField()->setText(QStringLiteral("13"));
        Ok(d);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    EXPECT_EQ(Opcodes(list), (std::vector<int>{0x79, 0x04, 0xF9}));
    EXPECT_EQ(list.DelayText(0), u"24ms");
    // A release becoming a wheel step leaves its press alone.
    Edit(2);
    CMouseActionDialog d(nullptr, list);
    EXPECT_EQ(d.actions->currentIndex(), 1);
    d.actions->setCurrentIndex(7);
    Ok(d);
    EXPECT_EQ(Opcodes(list), (std::vector<int>{0x79, 0x04, 0xFE}));
}

TEST_F(DialogFixture, MotionDialogsCheckTheirRanges)
{
    struct Row
    {
        const char* name;
        int dialog;
        const char* x;
        const char* y;
        // True when OK writes the row; false when a refused field leaves both the motion and the
        // delay as they were.
        bool changes;
    };
    const Row rows[] = {
        {"8-bit upper bound exceeded", 605, "128", "0", false},
        {"8-bit lower bound", 605, "-128", "127", true},
        {"16-bit upper bound exceeded", 606, "32768", "1", false},
        {"16-bit hex", 606, "0x7FFF", "-32768", true},
        {"absolute takes any number", 607, "70000", "5", true},
        {"not a number", 607, "12a", "5", false},
    };
    for (const Row& row : rows) {
        const int opcode = row.dialog == 605 ? 0x7F : row.dialog == 606 ? 0x80 : 0x83;
        list.Clear();
        list.Append(opcode);
        Edit(0);
        const std::u16string before = list.Row(0).text;
        CMotionDialog d(nullptr, row.dialog, list);
        EXPECT_EQ(d.x->text(), QStringLiteral("0")) << row.name;
        d.x->setText(QString::fromLatin1(row.x));
        d.y->setText(QString::fromLatin1(row.y));
        d.DelayField()->setText(QStringLiteral("48"));
        Ok(d);
        EXPECT_EQ(d.result(), QDialog::Accepted) << row.name << ": OK always closes with OK";
        // The dialog result is Accepted in both cases, so Applied() is what tells a written row
        // from a refused one.
        EXPECT_EQ(d.Applied() == 1, row.changes) << row.name;
        EXPECT_EQ(list.Row(0).text != before, row.changes) << row.name;
        EXPECT_EQ(list.Row(0).ticks, row.changes ? 4 : 1) << row.name << ": the delay too";
    }
}

TEST_F(DialogFixture, ConsumerUserDefinedShowsTheCodeField)
{
    list.Append(OpConsumer, 0x00E9);
    Edit(0);
    CConsumerDialog d(nullptr, list);
    EXPECT_EQ(d.usages->currentIndex(), 7); // Volume Up
    // isHidden() is asked instead of isVisible(), because the dialog is never shown and its
    // children would count as invisible anyway.
    EXPECT_TRUE(d.hidCode->isHidden());
    d.usages->setCurrentIndex(12);
    // Setting the index from code does not emit activated(), which Qt sends for a user's choice,
    // so the test emits it by hand.
    Q_EMIT d.usages->activated(12);
    EXPECT_FALSE(d.hidCode->isHidden());
    EXPECT_FALSE(d.hidLabel->isHidden());
    EXPECT_EQ(d.hidLabel->text(), QStringLiteral("HID Code:"));
    EXPECT_EQ(d.hidCode->text(), QStringLiteral("233"));
    d.hidCode->setText(QStringLiteral("0x223"));
    Ok(d);
    EXPECT_EQ(list.Row(0).text, u"Consumer: Web Browser");
}

TEST_F(DialogFixture, RepeatLoopTakes1To255)
{
    // The operand holds the count minus one: 4 is shown as 5, and 255 is stored as 254. A count of
    // 256 is refused, which leaves Applied() at 0 and the operand at 4.
    list.Append(OpLoopStart, 4);
    Edit(0);
    {
        CRepeatLoopDialog d(nullptr, list);
        EXPECT_EQ(d.count->text(), QStringLiteral("5"));
        d.count->setText(QStringLiteral("256"));
        Ok(d);
        EXPECT_EQ(d.Applied(), 0);
    }
    EXPECT_EQ(list.Row(0).operand[0], 4);
    CRepeatLoopDialog d(nullptr, list);
    d.count->setText(QStringLiteral("255"));
    Ok(d);
    EXPECT_EQ(list.Row(0).operand[0], 254);
    EXPECT_EQ(list.Row(0).text, u"<Loop> Repeat: 255 Times");
}

TEST_F(DialogFixture, KeyboardDialogCapturesAKeyAndStopsAtAllKeysUp)
{
    // The all-keys-up row ends the search for the partner release: row 0 becomes 0x05, while 0x84
    // beyond it stays.
    Rows({0x04, OpAllKeysUp, 0x84});
    Edit(0);
    CKeyboardDialog d(nullptr, list);
    EXPECT_EQ(d.field.Text(), u"[A]");
    EXPECT_EQ(d.field.Color(), kStoredKeyColor);
    QTest::mouseClick(d.keyInput, Qt::LeftButton);
    EXPECT_EQ(d.field.Text(), u"");
    QTest::keyPress(d.keyInput, Qt::Key_B);
    QTest::keyRelease(d.keyInput, Qt::Key_B);
    EXPECT_EQ(d.field.Text(), u"[B]");
    EXPECT_EQ(d.field.Color(), kCapturedColor);
    // Enter goes to the key field, not to the OK button.
    QTest::keyClick(d.keyInput, Qt::Key_Return);
    EXPECT_EQ(d.field.Text(), u"[Enter]");
    EXPECT_TRUE(d.result() != QDialog::Accepted);
    // A capture replaces the one before it, so B is typed again to take the place of Enter before
    // OK stores it.
    QTest::keyClick(d.keyInput, Qt::Key_B);
    Ok(d);
    EXPECT_EQ(Opcodes(list), (std::vector<int>{0x05, OpAllKeysUp, 0x84}));
}

TEST_F(DialogFixture, KeyboardDialogCancelLeavesTheRowAsItWas)
{
    Rows({0x04, 0x84});
    Edit(1);
    CKeyboardDialog d(nullptr, list);
    PressKey(d.keyInput, Qt::Key_Shift, xkb::LeftShift);
    EXPECT_EQ(d.field.Text(), u"[LShift]");
    ReleaseKey(d.keyInput, Qt::Key_Shift, xkb::LeftShift);
    Cancel(d);
    EXPECT_EQ(Opcodes(list), (std::vector<int>{0x04, 0x84}));
}

TEST_F(DialogFixture, DoubleClickOpensTheRowsDialogModally)
{
    Rows({0x7F, 0x04});
    QWidget window;
    window.resize(300, 200);
    CCmdListWidget view(&window, 1579);
    view.setGeometry(0, 0, 300, 200);
    view.SetList(&list);
    CEditDialogRunner runner(&window);
    view.SetDialogHost(&runner);
    int edited = 0;
    view.onEdited = [&] { ++edited; };
    int opened = 0;
    // Runs before the dialog's modal loop starts. The accept is queued with a zero timer for that
    // loop to deliver, and the dialog as context object cancels it if the dialog is gone first.
    runner.onOpened = [&](CInstructionDialog& d) {
        ++opened;
        EXPECT_EQ(d.Number(), 605);
        auto* motion = static_cast<CMotionDialog*>(&d);
        motion->x->setText(QStringLiteral("-5"));
        // Answered once the dialog runs its own loop.
        QTimer::singleShot(0, &d, [&d] { d.accept(); });
    };
    window.show();
    const QPoint first = view.visualRect(view.model()->index(0, 0)).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, first);
    // Returns after the modal dialog has closed, so the counters and the row can be checked
    // straight away.
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, first);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(edited, 1);
    EXPECT_EQ(Motion8XOf(list.Row(0)), -5);
    EXPECT_EQ(view.model()->index(0, 0).data().toString().toStdU16String(), list.Row(0).text);
}

} // namespace
} // namespace vantor::test
