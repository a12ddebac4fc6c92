/*
 * Checks how the library folders are found, compared, changed and entered. FindLibraryFolders
 * fills a LibraryFolders from the settings and falls back to defaults below the documents folder;
 * ChangeLibraryFolder then replaces one path and stores it, using the same notion of equal folders
 * that SameFolder tests directly. The fixture keeps settings and documents in temporary folders,
 * so the user's own are not touched. Finding the folders may also change the current directory,
 * which belongs to the whole process and therefore has to be restored after a test.
 */
#include "LibraryTestSupport.h"

#include "library/LibraryFolders.h"

#include <QFileInfo>
#include <QSettings>

namespace vantor {
namespace {

// A documents folder and a settings file of their own, and the process's current directory put
// back afterwards.
class Folders : public testing::Test
{
protected:
    // Without this, a test that stores a "Path" value would leave the process in a temporary
    // folder that is then removed, and later tests would start from there.
    void TearDown() override { QDir::setCurrent(savedCurrent); }

    QString Documents(const QString& rest = {}) const
    {
        return rest.isEmpty() ? docs.path() : JoinPath(docs.path(), rest);
    }
    // Joins one part at a time with JoinPath, so expected paths get their separators in the same
    // way as the other paths in these tests.
    QString Under(const QStringList& parts) const
    {
        QString path = docs.path();
        for (const QString& part : parts)
            path = JoinPath(path, part);
        return path;
    }

    QTemporaryDir docs;
    QTemporaryDir config;
    // Has to stay below config: members are constructed in order of declaration, and the file path
    // needs that folder. Destruction runs the other way, so the settings are closed before their
    // folder is removed.
    QSettings settings{JoinPath(config.path(), "Halvard.ini"), QSettings::IniFormat};
    LibraryFolders folders;
    QString savedCurrent = QDir::currentPath();
};

TEST_F(Folders, FirstRunCreatesTheDefaultsAndWritesNoSettings)
{
    FindLibraryFolders(folders, settings, LibraryHome::Own, 0, docs.path());
    EXPECT_EQ(folders.basePath, QDir::toNativeSeparators(QDir::currentPath()));
    EXPECT_EQ(folders.homePath, Under({"Vantor"}));
    EXPECT_EQ(folders.profileLibPath, Under({"Vantor", "Library", "Profiles"}));
    EXPECT_EQ(folders.scriptLibPath, Under({"Vantor", "Library", "Scripts"}));
    EXPECT_EQ(folders.macroLibPath, Under({"Vantor", "Library", "Macros"}));
    for (const QString& path :
         {folders.profileLibPath, folders.scriptLibPath, folders.macroLibPath})
        EXPECT_TRUE(QFileInfo(path).isDir()) << path.toStdString();
    // QSettings delays its writing. Syncing first makes a stray value reach the disk, where the
    // two checks below would notice it.
    settings.sync();
    EXPECT_TRUE(settings.allKeys().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(settings.fileName()));
}

TEST_F(Folders, SiblingHomeDependsOnTheLayout)
{
    struct Row
    {
        int layout;
        const char* product;
    };
    // Layout 2 selects one product folder, while 0 and 1 share the other. The same folders object
    // is reused, so each pass also shows that an earlier home path is replaced.
    for (const Row& row : {Row{2, "Velt K4"}, Row{0, "Pryde K5"}, Row{1, "Pryde K5"}}) {
        FindLibraryFolders(folders, settings, LibraryHome::Sibling, row.layout, docs.path());
        EXPECT_EQ(folders.homePath, Under({"Norrow-Gaming", row.product}));
        EXPECT_TRUE(QFileInfo(Under({"Norrow-Gaming", row.product, "Library", "Macros"})).isDir());
    }
}

TEST_F(Folders, StoredScriptFolderIsUsedUnchanged)
{
    // A stored folder is taken as it stands, even if it does not exist: it is not created and the
    // default is not used in its place. The other two folders still get their defaults, since each
    // value is looked up by itself.
    const QString stored = JoinPath(docs.path(), "does-not-exist");
    settings.setValue("Script Lib Path", stored);
    FindLibraryFolders(folders, settings, LibraryHome::Own, 0, docs.path());
    EXPECT_EQ(folders.scriptLibPath, stored);
    EXPECT_FALSE(QFileInfo::exists(stored));
    EXPECT_FALSE(QFileInfo::exists(Under({"Vantor", "Library", "Scripts"})));
    EXPECT_TRUE(QFileInfo(Under({"Vantor", "Library", "Profiles"})).isDir());
    EXPECT_EQ(folders.profileLibPath, Under({"Vantor", "Library", "Profiles"}));
}

TEST_F(Folders, ValuesLongerThan259CharactersCountAsMissing)
{
    struct Row
    {
        QString value;
        bool taken;
    };
    // One slash and 258 letters make 259 characters, the longest value accepted. Adding "q" gives
    // 260, which falls back to the default, as does an empty value.
    const QString at259 = "/" + QString(258, QChar('p'));
    const Row rows[] = {
        {at259, true}, {at259 + "q", false}, {QString(400, QChar('r')), false}, {QString(), false}};
    for (const Row& row : rows) {
        settings.setValue("Macro Lib Path", row.value);
        FindLibraryFolders(folders, settings, LibraryHome::Own, 0, docs.path());
        EXPECT_EQ(folders.macroLibPath,
                  row.taken ? row.value : Under({"Vantor", "Library", "Macros"}))
            << row.value.size();
    }
}

TEST_F(Folders, PathValueBecomesTheCurrentDirectory)
{
    QTemporaryDir base;
    settings.setValue("Path", base.path());
    FindLibraryFolders(folders, settings, LibraryHome::Own, 0, docs.path());
    EXPECT_EQ(folders.basePath, base.path());
    // Both sides are made canonical because the system may report the current directory with
    // symbolic links resolved, while the temporary path may still contain them.
    EXPECT_EQ(QFileInfo(QDir::currentPath()).canonicalFilePath(),
              QFileInfo(base.path()).canonicalFilePath());
}

TEST_F(Folders, ChoosingAFolder)
{
    FindLibraryFolders(folders, settings, LibraryHome::Own, 0, docs.path());
    // A copy taken before the changes, to show at the end that choosing library folders leaves the
    // home path alone.
    const LibraryFolders before = folders;

    // The folder in use, a cancelled picker and an unknown mode change nothing.
    EXPECT_EQ(ChangeLibraryFolder(folders, settings, 1, folders.macroLibPath), 0);
    EXPECT_EQ(ChangeLibraryFolder(folders, settings, 0, QString()), 0);
    EXPECT_EQ(ChangeLibraryFolder(folders, settings, 3, Documents("x")), 0);
    settings.sync();
    // A call that returns 0 must write nothing, not even the unchanged value.
    EXPECT_TRUE(settings.allKeys().isEmpty());

    struct Row
    {
        int mode;
        QString LibraryFolders::*field;
        const char* value;
    };
    // Ties each mode to the field it changes and to its settings key: 0 for profiles, 1 for
    // macros, 2 for scripts. A mix-up of two modes would show in the field or in the key.
    const Row rows[] = {{0, &LibraryFolders::profileLibPath, "Profile Lib Path"},
                        {1, &LibraryFolders::macroLibPath, "Macro Lib Path"},
                        {2, &LibraryFolders::scriptLibPath, "Script Lib Path"}};
    for (const Row& row : rows) {
        const QString chosen = Documents(QString("chosen%1").arg(row.mode));
        EXPECT_EQ(ChangeLibraryFolder(folders, settings, row.mode, chosen), 1);
        EXPECT_EQ(folders.*row.field, chosen);
        // A second settings object on the same file must find the value without a sync by the
        // test, so the change has to be stored by the call itself.
        QSettings reread(settings.fileName(), QSettings::IniFormat);
        EXPECT_EQ(reread.value(row.value).toString(), chosen);
    }
    EXPECT_EQ(folders.homePath, before.homePath);
}

TEST(FolderSpelling, SameFolderUnderEachSystemsRules)
{
    // Each pair carries its expected result under both rules. Repeated and trailing slashes are
    // ignored by both. Case counts under Posix but not under Windows, and a backslash is a
    // separator under Windows alone, so the drive paths that differ in slashes match there and not
    // under Posix.
    const struct
    {
        const char* a;
        const char* b;
        bool posix;
        bool windows;
    } cases[] = {
        {"/home/ann/macros", "/home/ann/macros", true, true},
        {"/home/ann/macros/", "/home/ann/macros", true, true},
        {"/home/ann//macros", "/home/ann/macros", true, true},
        {"/home/ann/Macros", "/home/ann/macros", false, true},
        {"/home/ann/macros", "/home/ann/macros2", false, false},
        {R"(C:\Users\Ann\My Documents\Vantor\Library\Macros)",
         "C:/Users/Ann/My Documents/Vantor/Library/Macros", false, true},
        {R"(C:\Users\Ann\My Documents\Vantor\Library\Macros)",
         "c:/users/ANN/my documents/vantor/library/macros/", false, true},
        {R"(C:\Users\Ann\Macros)", R"(C:\Users\Ann\Scripts)", false, false},
        {R"(C:\)", "C:/", false, true},
        {"", "", true, true},
    };
    for (const auto& c : cases) {
        const QString a = QString::fromUtf8(c.a);
        const QString b = QString::fromUtf8(c.b);
        EXPECT_EQ(SameFolder(a, b, FolderRules::Posix), c.posix) << c.a << " | " << c.b;
        EXPECT_EQ(SameFolder(a, b, FolderRules::Windows), c.windows) << c.a << " | " << c.b;
        // The comparison must give the same answer with its arguments swapped.
        EXPECT_EQ(SameFolder(b, a, FolderRules::Windows), c.windows) << c.b << " | " << c.a;
    }
}

// The Windows folder picker answers with "/" and the user's own spelling of case; the folders in
// use were built with backslashes.
TEST_F(Folders, OnWindowsTheFolderInUseIsKnownHoweverItIsSpelled)
{
    // The field is set directly and the rules are passed as an argument, so the Windows behaviour
    // can be tested on another system too.
    folders.macroLibPath = QStringLiteral(R"(C:\Users\Ann\My Documents\Vantor\Library\Macros)");
    for (const char* picked : {"C:/Users/Ann/My Documents/Vantor/Library/Macros",
                               "c:/users/ann/My Documents/Vantor/Library/Macros/",
                               R"(C:\Users\Ann\My Documents\Vantor\Library\Macros)"}) {
        EXPECT_EQ(ChangeLibraryFolder(folders, settings, 1, QString::fromUtf8(picked),
                                      FolderRules::Windows),
                  0)
            << picked;
    }
    settings.sync();
    EXPECT_TRUE(settings.allKeys().isEmpty()) << "nothing rewritten";

    EXPECT_EQ(ChangeLibraryFolder(folders, settings, 1, QStringLiteral("D:/Games/Macros"),
                                  FolderRules::Windows),
              1);
    // The picked path is converted to backslashes before it is kept, and the settings receive that
    // same form.
    EXPECT_EQ(folders.macroLibPath, QStringLiteral(R"(D:\Games\Macros)"));
    settings.sync();
    EXPECT_EQ(settings.value("Macro Lib Path").toString(), QStringLiteral(R"(D:\Games\Macros)"));
    // Case is a different folder where the system says so.
    folders.scriptLibPath = QStringLiteral("/home/ann/Scripts");
    EXPECT_EQ(ChangeLibraryFolder(folders, settings, 2, QStringLiteral("/home/ann/scripts"),
                                  FolderRules::Posix),
              1);
}

TEST_F(Folders, UnwritableSettingsKeepTheFolderForThisRun)
{
    // The settings file would have to live below a plain file: it can never be written.
    const QString blocker = JoinPath(config.path(), "blocker");
    WriteBytes(blocker, {0});
    QSettings broken(JoinPath(blocker, "Halvard.ini"), QSettings::IniFormat);
    EXPECT_EQ(SaveLibraryFolderSetting(broken, Documents("m"), kMacroLibPathValue), 0);
    // The result tells whether the folder changed, not whether it was stored: saving gives 0 on
    // these settings, yet the change gives 1 and the new folder is in use.
    EXPECT_EQ(ChangeLibraryFolder(folders, broken, 1, Documents("m")), 1);
    EXPECT_EQ(folders.macroLibPath, Documents("m"));

    // The same arguments succeed with writable settings, so the earlier 0 came from the file and
    // not from the path or the key.
    EXPECT_EQ(SaveLibraryFolderSetting(settings, Documents("m"), kMacroLibPathValue), 1);
}

TEST_F(Folders, EnteringAFolderThatCannotBeListed)
{
    CRecordingBoxes boxes;
    EXPECT_EQ(EnterLibraryFolder(docs.path(), boxes), 1);
    const QString file = Documents("file");
    WriteBytes(file, {0});
    EXPECT_EQ(EnterLibraryFolder(file, boxes), 0);
    EXPECT_EQ(EnterLibraryFolder(Documents("none"), boxes), 0);
    EXPECT_EQ(EnterLibraryFolder(QString(), boxes), 0);
    // The successful call leaves no message. A plain file, a missing folder and an empty path give
    // one each, and the empty path has nothing to append.
    EXPECT_EQ(Texts(boxes), (std::vector<std::u16string>{
                                Message(34, file), Message(34, Documents("none")), Message(34)}));
}

} // namespace
} // namespace vantor
