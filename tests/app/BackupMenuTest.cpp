// The window's backup and restore: the frame's menu actions on a simulated mouse.
#include "WindowFixture.h"

#include "library/BackupFile.h"

#include <QFile>

namespace vantor {
namespace {

// Each test plugs a simulated mouse, drives the window's menu handlers directly and judges the
// result by the mouse's memory, its exchange log and the recorded boxes.
class BackupMenu : public WindowFixture
{
protected:
    QString File(const QString& name) const { return files.filePath(name); }
    // Addresses of the logged write reports, in order and with repeats kept, so comparing the
    // whole list also catches an extra write. Byte 2 is the low half and byte 4 the high half:
    // 0x10 and 0x0F give 0x0F10.
    std::vector<int> Writes(const CSimulatedMouse& mouse) const
    {
        std::vector<int> written;
        for (const SimExchange& e : mouse.log)
            if (e.direction == 's' && e.report[1] == 0xDE)
                written.push_back(e.report[2] | e.report[4] << 8);
        return written;
    }
    QTemporaryDir files;
};

TEST_F(BackupMenu, BackUpChangeAndRestore)
{
    const std::u16string path = Plug(0x0603);
    Start();
    CSimulatedMouse& mouse = Mouse(path);
    // A copy, because Memory() returns a reference and the test alters that memory below.
    const std::vector<uint8_t> original = mouse.Memory();
    const QString file = File(QStringLiteral("mouse.vbk"));
    window->backupFileHandler = [&](bool) { return file; };

    window->OnBackup();
    // Checked before Settle, while the job is still under way; the file is read only afterwards.
    EXPECT_EQ(Engine().jobRunning, 1);
    Settle();
    BackupImage backup;
    ASSERT_EQ(ReadBackupFile(file, backup), BackupRefusal::None);
    EXPECT_EQ(backup.bytes, original);
    EXPECT_EQ(Engine().progress.frame, 24); // the progress picture ran to its last frame
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, u"The whole memory of the mouse is saved.");

    // XOR with a nonzero mask changes the byte whatever it held. Editing memory directly bypasses
    // the log, which is then cleared so that it holds only the restore's exchanges.
    mouse.Memory()[0x0F10] ^= 0x21;
    mouse.log.clear();
    boxes.clear();
    boxAnswer = kBoxOk;
    window->OnRestore();
    Settle();
    // Fatal on a mismatch, since the lines below index both boxes.
    ASSERT_EQ(boxes.size(), 2u);
    // The question names the places first, in the words of the save summary, then the count.
    EXPECT_EQ(boxes[0].text, u"The restore changes the mouse at:\n    Macro: Profile#1, M-Button\n"
                             u"The restore changes 1 byte of the mouse's memory. Restore now?");
    EXPECT_EQ(boxes[0].buttons, BoxButtons::OkCancel);
    EXPECT_EQ(boxes[1].text, u"Restored 1 byte, each read back and checked.");
    EXPECT_EQ(Writes(mouse), std::vector<int>{0x0F10});
    EXPECT_EQ(mouse.Memory(), original);
    EXPECT_EQ(Engine().jobRunning, 0);
    EXPECT_EQ(Engine().connected, 1);
}

TEST_F(BackupMenu, ARefusedFileWritesNothing)
{
    const std::u16string path = Plug(0x0603);
    Start();
    CSimulatedMouse& mouse = Mouse(path);
    const QString file = File(QStringLiteral("notes.vbk"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("shopping list\n");
    out.close();
    window->backupFileHandler = [&](bool) { return file; };
    mouse.log.clear();
    window->OnRestore();
    Settle();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(QString::fromStdU16String(boxes[0].text),
              file + QStringLiteral(": the file is not a Vantor backup"));
    // The log records fetches as well as sets, so an empty one shows the file was refused before
    // any exchange with the mouse.
    EXPECT_TRUE(mouse.log.empty());

    // Cancelled file dialogs start nothing.
    window->backupFileHandler = [](bool) { return QString(); };
    window->OnBackup();
    window->OnRestore();
    EXPECT_EQ(Engine().jobRunning, 0);
    EXPECT_TRUE(mouse.log.empty());
}

} // namespace
} // namespace vantor
