// Every file the library writes (library files, backups, the library folder settings) under a
// file-size limit, in a read-only folder and killed at random: the old file stays whole, the user
// is told, and no temporary stays behind.
#include "LibraryTestSupport.h"

#include "library/BackupFile.h"
#include "library/LibraryDisk.h"
#include "library/LibraryFolders.h"
#include "platform/FileWriter.h"

#include "support/WriteChild.h"

#include <QFileInfo>
#include <QSettings>

namespace vantor {
namespace {

// Puts the library's three writers through the same trials. Each entry from Writers() can write a
// version 1 or 2 of its file and tell which one is there, with 0 for anything else. The tests
// write version 1 normally, then try further writes in a child under a limit, in a read-only
// folder or with kills, and compare the file, the folder listing and the text told. The last two
// tests deal with the folder setting alone: a change that cannot be stored, and awkward values
// beside other keys.
BackupImage Backup(uint8_t fill)
{
    BackupImage backup;
    backup.vendorId = 0x3A1D;
    backup.productId = 0x0066;
    backup.modelCode = 0x0603;
    backup.takenAt = QStringLiteral("2027-01-02T12:00:00Z");
    // The size has to be the one that belongs to model 0x0603; otherwise the backup is refused as
    // WrongSize and BackupVersion gives 0.
    backup.bytes.assign(6169, fill);
    return backup;
}

// The version (1 or 2, by its fill byte) of the backup at `path`; 0 when it is not whole.
int BackupVersion(const QString& path)
{
    BackupImage backup;
    if (ReadBackupFile(path, backup) != BackupRefusal::None)
        return 0;
    for (int version : {1, 2})
        if (std::all_of(backup.bytes.begin(), backup.bytes.end(),
                        [version](uint8_t b) { return b == 0x10 * version; }))
            return version;
    return 0;
}

QByteArray LibraryBytes(uint8_t fill)
{
    return QByteArray(6 + 124, static_cast<char>(fill));
}

// The file must match one version byte for byte: 130 times 0x10 is version 1, 130 times 0x20 is
// version 2. A cut or mixed file is 0.
int LibraryVersion(const QString& path)
{
    const QByteArray bytes = FileBytes(path);
    for (int version : {1, 2})
        if (bytes == LibraryBytes(static_cast<uint8_t>(0x10 * version)))
            return version;
    return 0;
}

// Quotes, comma, semicolon, backslash and accented letters all need care in an INI file, so a
// value stored without escaping comes back as neither version.
QString Folder(int version)
{
    return QStringLiteral("/home/ann/Vantor \"%1\", macros; \\ \u00e9t\u00e9").arg(version);
}

// Gives 0 also when the seeded Path value is gone or altered: a save that stores its own key but
// damages its neighbours counts as a broken file.
int SettingsVersion(const QString& path)
{
    QSettings settings(path, QSettings::IniFormat);
    if (settings.value(QStringLiteral("Path")).toString() != QStringLiteral("@base, with comma"))
        return 0;
    for (int version : {1, 2})
        if (settings.value(kMacroLibPathValue.toString()).toString() == Folder(version))
            return version;
    return 0;
}

// The writers of the library, each with the two versions it writes and how to tell them apart.
struct Writer
{
    const char* name;
    const char* file;
    // Returns 1 when the write succeeded and 0 when it failed, and leaves in `say` the text that
    // the tests compare.
    std::function<int(const QString& path, int version, std::string& say)> write;
    std::function<int(const QString& path)> version;
};

// The tests look up expected texts by `name` with at(), which throws for an unknown one, and seed
// the settings file where `file` is Halvard.ini. A new or renamed entry has to be matched there.
std::vector<Writer> Writers()
{
    return {
        {"backup", "good.vbk",
         [](const QString& path, int version, std::string& say) {
             QString reason;
             const int ok =
                 WriteBackupFile(path, Backup(static_cast<uint8_t>(0x10 * version)), &reason);
             say = reason.toStdString();
             return ok;
         },
         BackupVersion},
        {"library file", "burst.mac",
         [](const QString& path, int version, std::string& say) {
             CRecordingBoxes boxes;
             const QByteArray bytes = LibraryBytes(static_cast<uint8_t>(0x10 * version));
             QString reason;
             const int ok = WriteLibraryFile(path, reinterpret_cast<const uint8_t*>(bytes.data()),
                                             static_cast<int>(bytes.size()), boxes, &reason);
             // The system's reason for the caller, then the message the user was shown.
             say = reason.toStdString() + "|";
             for (const auto& box : boxes.shown)
                 say += QString::fromStdU16String(box.text).toStdString();
             return ok;
         },
         LibraryVersion},
        {"library folder setting", "Halvard.ini",
         [](const QString& path, int version, std::string& say) {
             QSettings settings(path, QSettings::IniFormat);
             QString reason;
             const int ok =
                 SaveLibraryFolderSetting(settings, Folder(version), kMacroLibPathValue, &reason);
             say = reason.toStdString();
             return ok;
         },
         SettingsVersion},
    };
}

// The settings file the setting writer starts from: a value it does not write, kept through it.
void SeedSettings(const QString& path)
{
    QSettings settings(path, QSettings::IniFormat);
    // A leading @ and a comma both have a meaning of their own in the QSettings INI format, so
    // this value also shows whether the rest of the file is carried over with its escaping.
    settings.setValue(QStringLiteral("Path"), QStringLiteral("@base, with comma"));
    settings.sync();
}

TEST(Writers, ASizeLimitKeepsTheOldFileWholeAndTellsTheUser)
{
    // Whole texts, compared for equality. The library file has a second part because its writer
    // also shows a box.
    const std::map<std::string, std::string> said = {
        {"backup", "File too large"},
        {"library file", "File too large|FAILURE: 201, failed to write!?"},
        {"library folder setting", "File too large"},
    };
    for (const Writer& writer : Writers()) {
        SCOPED_TRACE(writer.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(writer.file);
        if (std::string(writer.file) == "Halvard.ini")
            SeedSettings(path);
        std::string ignored;
        ASSERT_EQ(writer.write(path, 1, ignored), 1);
        // Serves both as the bytes that must survive and as the measure for the limit: the
        // 130-byte library file gets 65.
        const QByteArray good = FileBytes(path);
        ASSERT_EQ(writer.version(path), 1);
        // The limit lets the new file begin but not end.
        const ChildResult child = RunWriteChild(
            {good.size() / 2, false}, [&](std::string& say) { return writer.write(path, 2, say); });
        // The child's status is the writer's own result, so 0 means that the failure was reported.
        EXPECT_EQ(child.status, 0);
        EXPECT_EQ(child.said, said.at(writer.name));
        EXPECT_EQ(FileBytes(path), good);
        EXPECT_EQ(FolderNames(dir.path()), QStringList{writer.file});
        // Without the limit the same write goes through.
        EXPECT_EQ(writer.write(path, 2, ignored), 1);
        EXPECT_EQ(writer.version(path), 2);
    }
}

TEST(Writers, AReadOnlyFolderKeepsTheOldFileAndTellsTheUser)
{
    const std::map<std::string, std::string> said = {
        {"backup", "Permission denied"},
        {"library file", "Permission denied|FAILURE: Can't find the file path: "},
        {"library folder setting", "Permission denied"},
    };
    for (const Writer& writer : Writers()) {
        SCOPED_TRACE(writer.name);
        QTemporaryDir dir;
        // QTemporaryDir opens its folder to its owner alone. Others get read and execute
        // permission so that a process under another user can still reach the file inside `ro`.
        ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                          QFile::ExeOwner | QFile::ReadOther |
                                                          QFile::ExeOther));
        const QString folder = dir.filePath("ro");
        ASSERT_TRUE(QDir().mkdir(folder));
        const QString path = JoinPath(folder, writer.file);
        std::string ignored;
        if (std::string(writer.file) == "Halvard.ini")
            SeedSettings(path);
        ASSERT_EQ(writer.write(path, 1, ignored), 1);
        const QByteArray good = FileBytes(path);
        // Has to come after the seed and version 1 are written. The file keeps its own
        // permissions; what is withdrawn is the right to create or replace names in the folder.
        ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner |
                                                      QFile::ReadOther | QFile::ExeOther));
        const ChildResult child =
            RunWriteChild({-1, true}, [&](std::string& say) { return writer.write(path, 2, say); });
        EXPECT_EQ(child.status, 0);
        // The expected library text stops at "path: ", so just that much is compared; what follows
        // may depend on the temporary folder.
        EXPECT_EQ(child.said.substr(0, said.at(writer.name).size()), said.at(writer.name));
        EXPECT_EQ(FileBytes(path), good);
        EXPECT_EQ(FolderNames(folder), QStringList{writer.file});
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

TEST(Writers, EveryWriterSurvivesKillsAtRandomPoints)
{
    unsigned seed = 1;
    for (const Writer& writer : Writers()) {
        SCOPED_TRACE(writer.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(writer.file);
        if (std::string(writer.file) == "Halvard.ini")
            SeedSettings(path);
        std::string ignored;
        ASSERT_EQ(writer.write(path, 1, ignored), 1);
        const KillFigures figures = KillWritesAtRandom(
            dir.path(), path, PendingFileName(path), KillRounds(),
            [&](bool second) {
                std::string say;
                return writer.write(path, second ? 2 : 1, say);
            },
            [&] { return writer.version(path); }, seed++);
        std::printf("%s: %d kills, %d first, %d second, %d wrong, %d pending, %d other\n",
                    writer.name, figures.rounds, figures.first, figures.second, figures.wrong,
                    figures.pendingLeft, figures.otherLeft);
        EXPECT_EQ(figures.rounds, KillRounds());
        // A killed process cannot tidy up, so a pending file may remain: pendingLeft is printed
        // but not tested. A leftover under another name is a failure.
        EXPECT_EQ(figures.wrong, 0);
        EXPECT_EQ(figures.otherLeft, 0);
        // Both versions must have been found at least once; if the kills all fell on one side of
        // the replacement, the run would show little.
        EXPECT_GT(figures.first, 0);
        EXPECT_GT(figures.second, 0);
        // The next write takes a pending name a kill left away.
        ASSERT_EQ(writer.write(path, 2, ignored), 1);
        EXPECT_EQ(FolderNames(dir.path()), QStringList{writer.file});
    }
}

TEST(Writers, AFolderSettingThatCannotBeStoredIsToldAndTheFolderKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Halvard.ini");
    SeedSettings(path);
    const QByteArray good = FileBytes(path);
    LibraryFolders folders;
    folders.macroLibPath = QStringLiteral("/old/macros");
    const ChildResult child = RunWriteChild({good.size() / 2, false}, [&](std::string& say) {
        QSettings settings(path, QSettings::IniFormat);
        QString notStored;
        const int changed =
            ChangeLibraryFolder(folders, settings, 1, Folder(1), FolderRules::Posix, &notStored);
        // Sends back the message and the folder now in use, as the parent does not see the child's
        // change to `folders`.
        say = notStored.toStdString() + "|" + folders.macroLibPath.toStdString();
        return changed;
    });
    // The result is 1 although nothing was stored: the change holds for the running program, and
    // the text after the bar must be the new folder, not /old/macros.
    EXPECT_EQ(child.status, 1);
    EXPECT_EQ(child.said, (path +
                           QStringLiteral(": the library folder setting could not be "
                                          "written (File too large); the folder is used "
                                          "until the program ends.|") +
                           Folder(1))
                              .toStdString());
    EXPECT_EQ(FileBytes(path), good);

    // Stored: nothing to tell.
    QSettings settings(path, QSettings::IniFormat);
    QString notStored;
    EXPECT_EQ(ChangeLibraryFolder(folders, settings, 1, Folder(2), FolderRules::Posix, &notStored),
              1);
    EXPECT_TRUE(notStored.isEmpty());
    EXPECT_EQ(SettingsVersion(path), 2);
}

TEST(Writers, TheSettingsTextReadsBackAsEveryValueWasStored)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Halvard.ini");
    // Each text holds something an INI file must take care over: outer blanks, backslashes, a
    // leading @, separators, a tab with quotes, non-ASCII letters. The null string comes last, so
    // it has to replace a stored value; it compares equal to an empty one.
    const QStringList values = {QStringLiteral(" leading and trailing "),
                                QStringLiteral("C:\\Users\\ann\\My Documents"),
                                QStringLiteral("@at first"),
                                QStringLiteral("semi;colon, comma = equals"),
                                QStringLiteral("tab\there \"quoted\""),
                                QStringLiteral("\u00e9t\u00e9 \u6f22\u5b57"),
                                QString()};
    {
        // QSettings writes these keys in a special form, the space as %20 and the group as a
        // section of its own. They are read again after every save, which must leave them alone.
        QSettings seed(path, QSettings::IniFormat);
        seed.setValue(QStringLiteral("Vendor Id"), 0x3A1D);
        seed.setValue(QStringLiteral("Group/Inner Key"), QStringLiteral("in a group"));
        seed.sync();
    }
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        QSettings settings(path, QSettings::IniFormat);
        ASSERT_EQ(SaveLibraryFolderSetting(settings, value, kScriptLibPathValue), 1);
        EXPECT_EQ(settings.value(kScriptLibPathValue.toString()).toString(), value);
        QSettings fresh(path, QSettings::IniFormat);
        EXPECT_EQ(fresh.value(kScriptLibPathValue.toString()).toString(), value);
        EXPECT_EQ(fresh.value(QStringLiteral("Vendor Id")).toInt(), 0x3A1D);
        EXPECT_EQ(fresh.value(QStringLiteral("Group/Inner Key")).toString(),
                  QStringLiteral("in a group"));
    }
}

} // namespace
} // namespace vantor
