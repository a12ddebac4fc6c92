/*
 * Checks that a whole-file write either replaces its target completely or leaves the old content,
 * gives a reason when it fails and drops no extra file in the folder. Writes that are to fail run
 * in a child process under limits, which sends back a short text and a status while the parent
 * inspects the disk. The last tests put the saved state of simulated mice through the same size
 * limit and through random kills. There each version fills the mouse memory with one byte value,
 * so a mixed file can be recognised.
 */
#include "platform/FileWriter.h"
#include "platform/SimulatedHidBus.h"

#include "support/WriteChild.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace vantor {
namespace {

// The child's write: "1" or "0 created REASON" through the pipe, for the parent to check.
int SayWrite(const QString& path, const QByteArray& bytes, std::string& say)
{
    FileWriteFailure failure;
    const int ok = WriteFileWhole(path, bytes, &failure);
    // The word before the reason tells how far the write got: "created" when a file was made
    // before the failure, as with the size limit, and "none" when not even that worked, as in a
    // read-only folder.
    say = ok ? std::string("1")
             : "0 " + std::string(failure.created ? "created " : "none ") +
                   failure.reason.toStdString();
    // Becomes the child's status, so 1 stands for success there, not 0.
    return ok;
}

// Writes through plain QFile, so the setup does not rely on the writer under test. A failed ASSERT
// leaves only this helper, not the test that called it.
void WriteOld(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST(FileWriter, ReplacesTheFileAndKeepsItsPermissionsAndLinks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.bin");
    ASSERT_EQ(WriteFileWhole(path, "first"), 1);
    EXPECT_EQ(FileBytes(path), "first");
    // 0640 is neither 0600 nor 0644, the modes a new file commonly gets, so finding it again shows
    // that it was carried over.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    ASSERT_EQ(WriteFileWhole(path, "second, longer"), 1);
    EXPECT_EQ(FileBytes(path), "second, longer");
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask drops the file type bits, which stat returns in the same field.
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // A link stays a link; the file it names is replaced.
    const QString link = dir.filePath("link.bin");
    ASSERT_TRUE(QFile::link(path, link));
    ASSERT_EQ(WriteFileWhole(link, "through the link"), 1);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(FileBytes(path), "through the link");
    // Just the file and the link remain, so the three writes left no temporary behind.
    EXPECT_EQ(FolderNames(dir.path()), (QStringList{"a.bin", "link.bin"}));

    // An empty file is a file too.
    ASSERT_EQ(WriteFileWhole(path, QByteArray()), 1);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

TEST(FileWriter, AFailedWriteKeepsTheOldFileWholeAndSaysWhy)
{
    const QByteArray big(10000, 'n');
    struct Case
    {
        const char* name;
        bool existing;
        // The first value is the size limit in bytes, and -1 is used in the cases without one.
        ChildLimits limits;
        const char* subPath; // below the folder; "plain/x" names a file below a plain file
        QByteArray bytes;
        const char* said;
    };
    // The limit is tested from both sides: 10000 bytes must fail at 4096, while exactly 4096 must
    // pass.
    const Case cases[] = {
        {"past the size limit, over a file",
         true,
         {4096, false},
         "t.bin",
         big,
         "0 created File too large"},
        {"past the size limit, no file before",
         false,
         {4096, false},
         "t.bin",
         big,
         "0 created File too large"},
        {"exactly at the size limit", true, {4096, false}, "t.bin", QByteArray(4096, 'e'), "1"},
        {"a read-only folder", true, {-1, true}, "ro/t.bin", big, "0 none Permission denied"},
        {"a folder that is a plain file",
         false,
         {-1, false},
         "plain/t.bin",
         big,
         "0 none Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // QTemporaryDir creates its folder for the owner alone; this lets others read and enter it
        // but not write.
        ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                          QFile::ExeOwner | QFile::ReadOther |
                                                          QFile::ExeOther));
        WriteOld(dir.filePath("plain"), "a plain file");
        ASSERT_TRUE(QDir(dir.path()).mkdir("ro"));
        const QString path = dir.filePath(c.subPath);
        // For "plain/t.bin" this names the plain file, not a folder, which is why the listings
        // below ask isDir first.
        const QString folder = QFileInfo(path).absolutePath();
        if (c.existing) {
            WriteOld(path, "the old good file");
        }
        // Done after the old file is in place, since creating that file needs write access to the
        // folder.
        if (QString(c.subPath).startsWith("ro/")) {
            ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner |
                                                          QFile::ReadOther | QFile::ExeOther));
        }
        const QStringList before = QFileInfo(folder).isDir() ? FolderNames(folder) : QStringList();

        // The limits hold for the child alone, so the parent can go on checking and cleaning up.
        // The text in `say` comes back as child.said.
        const ChildResult child =
            RunWriteChild(c.limits, [&](std::string& say) { return SayWrite(path, c.bytes, say); });
        EXPECT_EQ(child.said, c.said);
        const bool written = std::string(c.said) == "1";
        EXPECT_EQ(child.status, written ? 1 : 0);
        if (written) {
            EXPECT_EQ(FileBytes(path), c.bytes);
        } else if (c.existing) {
            EXPECT_EQ(FileBytes(path), "the old good file");
        } else {
            EXPECT_FALSE(QFileInfo::exists(path));
        }
        // Nothing new beside the file: no temporary stays.
        if (QFileInfo(folder).isDir()) {
            QStringList after = FolderNames(folder);
            QStringList expected = before;
            if (written && !c.existing)
                expected << QFileInfo(path).fileName();
            // Both lists are sorted, so only the names count and not the order of the listing.
            after.sort();
            expected.sort();
            EXPECT_EQ(after, expected);
        }
        // Gives the owner write access back, without which the temporary folder could not be
        // emptied and removed.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

std::shared_ptr<CSimulatedMouse> StateMouse(uint8_t fill)
{
    SimIdentity id;
    id.vendorId = 0x3A1D;
    id.productId = 0x0066;
    id.version = 0x0603;
    return std::make_shared<CSimulatedMouse>(id, std::vector<uint8_t>(6169, fill));
}

// The version of the state file in `path`: 1 or 2 by its mice's memory, 0 when it is not whole.
int StateVersion(const QString& path)
{
    // A new bus for each check, so that no mouse from an earlier parse is counted.
    CSimulatedHidBus bus;
    if (bus.ParseState(FileBytes(path)) != 1 || bus.Paths().size() != 1)
        return 0;
    const std::vector<uint8_t>& memory = bus.MouseAt(bus.Paths().front())->Memory();
    if (memory.size() != 6169)
        return 0;
    // The fills are 0x10 * 1 = 0x10 and 0x10 * 2 = 0x20. A memory with some bytes of each matches
    // neither version and gives 0.
    for (int version : {1, 2})
        if (std::all_of(memory.begin(), memory.end(),
                        [version](uint8_t b) { return b == 0x10 * version; }))
            return version;
    return 0;
}

TEST(FileWriter, TheSimulateStateFileSurvivesASizeLimit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("mice.state");
    CSimulatedHidBus bus;
    const std::u16string mousePath = bus.Plug(StateMouse(0x10));
    ASSERT_EQ(bus.SaveState(path.toStdU16String()), 1);
    const QByteArray good = FileBytes(path);
    // The state must be well over the child's limit of 4096 bytes, or the second save would not
    // fail.
    ASSERT_GT(good.size(), 12000);
    // The memory now differs from the saved file, so finding the old bytes afterwards proves that
    // nothing of the new state reached it.
    bus.MouseAt(mousePath)->Memory().assign(6169, 0x20);

    const ChildResult child = RunWriteChild({4096, false}, [&](std::string& say) {
        FileWriteFailure failure;
        const int ok = bus.SaveState(path.toStdU16String(), &failure);
        say = failure.reason.toStdString();
        return ok;
    });
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.said, "File too large");
    EXPECT_EQ(FileBytes(path), good);
    EXPECT_EQ(FolderNames(dir.path()), QStringList{"mice.state"});
}

TEST(FileWriter, TheSimulateStateFileSurvivesKills)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("mice.state");
    CSimulatedHidBus first;
    first.Plug(StateMouse(0x10), u"/dev/hidraw-sim1");
    CSimulatedHidBus second;
    // Both mice have the same device path and identity, so the two states differ only in their
    // memory fill.
    second.Plug(StateMouse(0x20), u"/dev/hidraw-sim1");
    ASSERT_EQ(first.SaveState(path.toStdU16String()), 1);
    // The first callback saves whichever state is asked for, and the second tells which version is
    // then on disk, 0 meaning neither is whole.
    const KillFigures figures = KillWritesAtRandom(
        dir.path(), path, PendingFileName(path), KillRounds(),
        [&](bool two) { return (two ? second : first).SaveState(path.toStdU16String()); },
        [&] { return StateVersion(path); }, 24);
    RecordProperty("first", figures.first);
    RecordProperty("second", figures.second);
    RecordProperty("pending_left", figures.pendingLeft);
    std::printf("simulate state: %d kills, %d first, %d second, %d wrong, %d pending, %d other\n",
                figures.rounds, figures.first, figures.second, figures.wrong, figures.pendingLeft,
                figures.otherLeft);
    EXPECT_EQ(figures.rounds, KillRounds());
    EXPECT_EQ(figures.wrong, 0);
    // A killed write may leave its pending file, so that count is only printed; a file under
    // another name is not accepted.
    EXPECT_EQ(figures.otherLeft, 0);
    // Each version must have been found at least once. Otherwise the kills would not have shown
    // both outcomes, and zero wrong files would prove little.
    EXPECT_GT(figures.first, 0);
    EXPECT_GT(figures.second, 0);
    // The next write takes any pending name away.
    ASSERT_EQ(second.SaveState(path.toStdU16String()), 1);
    EXPECT_EQ(FolderNames(dir.path()), QStringList{"mice.state"});
}

} // namespace
} // namespace vantor
