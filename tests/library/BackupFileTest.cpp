// The backup file: its text, what it refuses, and its one-step write.
#include "library/BackupFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantor {
namespace {

// Takes patterned backup images through FormatBackup and ParseBackup and checks that each damaged
// copy of a good text gets the refusal meant for it. CheckBackupFits is then tried against a
// mouse's ids and size, and the last test uses real files in a temporary folder. The pattern
// shifts by one every 256 bytes (byte 0 is 0, byte 256 is 1), so blocks that change places do not
// go unseen.
BackupImage Sample(int model = 0x0603, int size = 6169)
{
    BackupImage backup;
    backup.vendorId = 0x3A1D;
    backup.productId = 0x0066;
    backup.modelCode = model;
    backup.takenAt = QStringLiteral("2026-12-15T12:00:00Z");
    for (int a = 0; a < size; ++a)
        backup.bytes.push_back(static_cast<uint8_t>(a * 7 + (a >> 8)));
    return backup;
}

TEST(BackupFile, TextRoundTripsEveryModelSize)
{
    // A code the model table does not know has the default size, as the channel gives it.
    for (const auto& [model, size] :
         {std::pair{0x0603, 6169}, {0x0705, 6892}, {0x0801, 1024}, {0x0702, 6169}}) {
        const BackupImage backup = Sample(model, size);
        const QByteArray text = FormatBackup(backup);
        EXPECT_TRUE(text.startsWith("vantor-backup 1\nvendor 3a1d\nproduct 0066\n"));
        EXPECT_TRUE(text.endsWith("\nend\n"));
        BackupImage read;
        ASSERT_EQ(ParseBackup(text, read), BackupRefusal::None) << model;
        EXPECT_EQ(read.bytes, backup.bytes);
        EXPECT_EQ(read.modelCode, model);
        EXPECT_EQ(read.takenAt, backup.takenAt);
    }
    // The common CRC-32 check value.
    const std::string check = "123456789";
    EXPECT_EQ(BackupChecksum(std::vector<uint8_t>(check.begin(), check.end())), 0xCBF43926u);
}

TEST(BackupFile, RefusesAnythingButASoundBackup)
{
    const QByteArray good = FormatBackup(Sample());
    // The crc32 line is the last of the header, so the character after its line break is the first
    // hex digit of the data.
    const qsizetype firstData = good.indexOf("\n", good.indexOf("crc32")) + 1;
    // Works on a copy, so `good` stays whole. If the searched text is missing, the copy remains a
    // sound backup and its case fails, as no case here expects None.
    auto replaced = [&](const char* from, const char* to) {
        return QByteArray(good).replace(from, to);
    };
    QByteArray flipped = good;
    // The new digit is still hex, so the checksum has to notice it: byte 0 of the sample is 00 and
    // becomes f0.
    flipped[firstData] = flipped[firstData] == 'f' ? 'e' : 'f';
    QByteArray badHex = good;
    badHex[firstData + 1] = 'g';
    struct Case
    {
        const char* what;
        QByteArray text;
        BackupRefusal expected;
    };
    // The results also fix the order of the checks. The huge text does not begin like a backup,
    // yet it is WrongSize, so its length is judged first; an added or removed byte upsets the
    // checksum too, but WrongSize wins. left(30) keeps two whole lines (16 + 12 characters) and
    // two letters of the third.
    const Case cases[] = {
        {"empty", {}, BackupRefusal::Empty},
        {"another text", "hello\n", BackupRefusal::NotABackup},
        {"name without version", "vantor-backup\n", BackupRefusal::NotABackup},
        {"newer version", replaced("vantor-backup 1", "vantor-backup 7"),
         BackupRefusal::NewerFormat},
        {"header only", good.left(firstData), BackupRefusal::CutShort},
        {"cut in a header line", good.left(30), BackupRefusal::CutShort},
        {"cut in the middle of a line", good.left(firstData + 17), BackupRefusal::CutShort},
        {"cut before end", good.left(good.size() - 4), BackupRefusal::CutShort},
        {"no final line break", good.chopped(1), BackupRefusal::CutShort},
        {"size of another model", replaced("size 6169", "size 1024"), BackupRefusal::WrongSize},
        {"a line too many", replaced("\nend\n", "\n00\nend\n"), BackupRefusal::WrongSize},
        {"a byte missing", replaced("\nend\n", "\nend\n").remove(good.lastIndexOf("\nend") - 2, 2),
         BackupRefusal::WrongSize},
        {"changed byte", flipped, BackupRefusal::BadChecksum},
        {"not hex", badHex, BackupRefusal::NotABackup},
        {"size of another family", replaced("model 0603", "model 0801"), BackupRefusal::WrongSize},
        {"vendor not hex", replaced("vendor 3a1d", "vendor zz"), BackupRefusal::NotABackup},
        {"text after end", good + "more\n", BackupRefusal::NotABackup},
        {"huge", QByteArray(kBackupFileMax + 1, 'x'), BackupRefusal::WrongSize},
    };
    for (const Case& c : cases) {
        // Starts out full, so that the empty check below proves that a refusal clears the caller's
        // image.
        BackupImage read = Sample();
        EXPECT_EQ(ParseBackup(c.text, read), c.expected) << c.what;
        EXPECT_TRUE(read.bytes.empty()) << c.what;
    }
}

// What an editor on Windows does to a text file: a byte-order mark, CRLF line ends, blank lines at
// the end. The backup still reads; the checksum still decides; a stray CR inside a line does not
// pass.
TEST(BackupFile, ReadsWhatAWindowsEditorSaved)
{
    const BackupImage backup = Sample();
    const QByteArray good = FormatBackup(backup);
    const QByteArray crlf = QByteArray(good).replace("\n", "\r\n");
    QByteArray crlfFlipped = crlf;
    const qsizetype firstData = crlf.indexOf("\r\n", crlf.indexOf("crc32")) + 2;
    crlfFlipped[firstData] = crlfFlipped[firstData] == 'f' ? 'e' : 'f';
    struct Case
    {
        const char* what;
        QByteArray text;
        BackupRefusal expected;
    };
    // The mark is dropped before the text is judged empty, so a file with nothing else is Empty
    // and not NotABackup. The stray CR lands among the digits of the last data line, with no LF
    // after it. Taking off 5 characters removes the end line with its CRLF; the data is complete,
    // but still CutShort.
    const Case cases[] = {
        {"CRLF line ends", crlf, BackupRefusal::None},
        {"a byte-order mark", "\xEF\xBB\xBF" + good, BackupRefusal::None},
        {"blank lines after the end", good + "\n\n\n", BackupRefusal::None},
        {"all three", "\xEF\xBB\xBF" + crlf + "\r\n\r\n", BackupRefusal::None},
        {"CRLF with a changed byte", crlfFlipped, BackupRefusal::BadChecksum},
        {"only a byte-order mark", "\xEF\xBB\xBF", BackupRefusal::Empty},
        {"a CR inside a data line", QByteArray(good).insert(good.indexOf("\nend") - 4, '\r'),
         BackupRefusal::NotABackup},
        {"CRLF, cut before end", crlf.left(crlf.size() - 5), BackupRefusal::CutShort},
    };
    for (const Case& c : cases) {
        BackupImage read;
        EXPECT_EQ(ParseBackup(c.text, read), c.expected) << c.what;
        if (c.expected == BackupRefusal::None) {
            EXPECT_EQ(read.bytes, backup.bytes) << c.what;
        }
    }
}

// Each refused call differs from the fitting one in a single value: vendor, product, model code,
// then size. WrongSize is the answer when the first three match.
TEST(BackupFile, FitsOnlyTheSameMouse)
{
    const BackupImage backup = Sample();
    EXPECT_EQ(CheckBackupFits(backup, 0x3A1D, 0x0066, 0x0603, 6169), BackupRefusal::None);
    EXPECT_EQ(CheckBackupFits(backup, 0x3A1E, 0x0066, 0x0603, 6169), BackupRefusal::OtherModel);
    EXPECT_EQ(CheckBackupFits(backup, 0x3A1D, 0x0121, 0x0603, 6169), BackupRefusal::OtherModel);
    EXPECT_EQ(CheckBackupFits(backup, 0x3A1D, 0x0066, 0x0701, 6169), BackupRefusal::OtherModel);
    EXPECT_EQ(CheckBackupFits(backup, 0x3A1D, 0x0066, 0x0603, 6892), BackupRefusal::WrongSize);
}

TEST(BackupFile, WritesInOneStep)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("b.vbk"));
    ASSERT_EQ(WriteBackupFile(file, Sample()), 1);
    BackupImage read;
    EXPECT_EQ(ReadBackupFile(file, read), BackupRefusal::None);
    // A write that cannot finish leaves the old file as it was and no stray file behind.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // A user such as root can write in spite of the folder's permissions. The refused write is
    // then left out, since it would succeed.
    const bool canStillWrite =
        QFile(dir.filePath(QStringLiteral("probe"))).open(QIODevice::WriteOnly);
    if (!canStillWrite) {
        // The new backup has another model code, so reading 0x0603 afterwards proves that the old
        // file is still there.
        EXPECT_EQ(WriteBackupFile(file, Sample(0x0705, 6892)), 0);
        EXPECT_EQ(ReadBackupFile(file, read), BackupRefusal::None);
        EXPECT_EQ(read.modelCode, 0x0603);
    }
    // QTemporaryDir needs the write permission back to delete what is in the folder.
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Hidden files are listed too, so a leftover with a dot name would be seen.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("b.vbk")} +
                  (canStillWrite ? QStringList{QStringLiteral("probe")} : QStringList{}));
    EXPECT_EQ(WriteBackupFile(dir.filePath(QStringLiteral("no/such/folder/b.vbk")), Sample()), 0);
    EXPECT_EQ(ReadBackupFile(dir.filePath(QStringLiteral("none.vbk")), read),
              BackupRefusal::Unreadable);
}

} // namespace
} // namespace vantor
