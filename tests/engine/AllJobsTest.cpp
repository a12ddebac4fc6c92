/*
 * Runs each transfer job from the button that starts it, once to a good end and once with the
 * device failing under it. The table gives the edit mode, the button and the failure message, and
 * both tests walk all of it. A new fixture per case loads a mouse, fills a library and changes a
 * few cells, so nothing one job writes reaches the next. The button leaves the job active; the
 * tests then run the timers and read the outcome from the recorded view and the mouse's control
 * log.
 */
#include "EngineFixture.h"

#include "model/AddressMap.h"

#include <QSettings>
#include <QTemporaryDir>

namespace vantor {
namespace {

class CFixedDialogs : public CLibraryDialogs
{
public:
    QString AskSaveFileName(const SaveFileRequest& request) override
    {
        return request.folder + "/" + name;
    }
    int AskGameClass(int presetClass) override { return presetClass; }
    QString name = "x.pof";
};

struct JobCase
{
    const char* name;
    JobKind kind;
    int mode;   // edit mode of the button that starts it
    int button; // 1733, 1734, 1737, 1738
    const char16_t* failure;
};

// The same four button numbers return in each mode, so mode and button together pick the job: 1734
// starts SaveProfile in mode 0 but SaveScript in mode 2.
const JobCase kCases[] = {
    {"LoadProfile", JobKind::LoadProfile, 0, 1733, u"Error: Failed to LOAD MOUSE CONFIGURE!"},
    {"SaveProfile", JobKind::SaveProfile, 0, 1734, u"Error: Failed to SAVE Whole EEPROM!"},
    {"DownloadProfile", JobKind::DownloadProfile, 0, 1737,
     u"Error: Failed to LOAD MOUSE CONFIGURE!"},
    {"UploadProfile", JobKind::UploadProfile, 0, 1738, u"Error: Failed to SAVE Whole EEPROM!"},
    {"LoadMacro", JobKind::LoadMacro, 1, 1733, u"Error: Failed to LOAD ONE SCRIPT!"},
    {"SaveMacro", JobKind::SaveMacro, 1, 1734, u"Error: Failed to SAVE Whole EEPROM!"},
    {"DownloadMacro", JobKind::DownloadMacro, 1, 1737, u"Error: Failed to LOAD ONE SCRIPT!"},
    {"UploadMacro", JobKind::UploadMacro, 1, 1738, u"Error: Failed to SAVE Whole EEPROM!"},
    {"LoadScript", JobKind::LoadScript, 2, 1733, u"Error: Failed to LOAD ONE SCRIPT!"},
    {"SaveScript", JobKind::SaveScript, 2, 1734, u"Error: Failed to SAVE Whole EEPROM!"},
    {"DownloadScript", JobKind::DownloadScript, 2, 1737, u"Error: Failed to LOAD ONE SCRIPT!"},
    {"UploadScript", JobKind::UploadScript, 2, 1738, u"Error: Failed to SAVE Whole EEPROM!"},
};

// A loaded KX41 mouse, a library holding one file of each kind written from it, and the macro of
// button 3 and script 1 selected and open in their editors.
struct AllJobsFixture : EngineFixture
{
    AllJobsFixture() : settings(dir.path() + "/settings.ini", QSettings::IniFormat)
    {
        engine.SetLibrary(&settings, &dialogs, dir.path());
        path = Plug(0x0603);
        EXPECT_EQ(ConnectAndLoad(), 1);
        mouse = bus.SharedMouseAt(path);
        engine.transfer.selectedMacro = 2;
        engine.transfer.selectedScript = 0;
        engine.strings.OpenMacro(engine.transfer.currentProfile, 0, 1);
        engine.strings.OpenScript(0, 1);
        // The name must be set before SaveToLibrary, because AskSaveFileName builds its answer
        // from it.
        for (int mode = 0; mode < 3; ++mode) {
            engine.SetEditMode(mode);
            dialogs.name = mode == 0 ? "p.pof" : mode == 1 ? "m.mac" : "s.sh";
            engine.SaveToLibrary();
        }
        engine.profileSelection = {true, false, kFavoriteClass, "p"};
        QString entry;
        MacroEntryCheck(engine.folders.macroLibPath, "m.mac", entry);
        engine.macroSelection = {0, entry};
        ScriptEntryCheck(engine.folders.scriptLibPath, "s.sh", entry);
        engine.scriptSelection = {0, entry};
        // Something to write for the save jobs.
        const int p = engine.transfer.currentProfile;
        engine.editImage.SetCell(FunctionParamAddress(kKX41, p, 9, 3), 0x5A);
        engine.editImage.SetCell(MacroBlockAddress(kKX41, p, 0) + 2, 3);
        engine.editImage.SetCell(ScriptModeAddress(0), 1);
        // Drops what the set-up itself caused, so that the first control and the single ended job
        // seen by the tests belong to the job under test.
        mouse->controls.clear();
        view.boxes.shown.clear();
        view.jobsEnded.clear();
        // Differs from the three names saved above, so a job that asks for a file name is not
        // pointed at one of those files.
        dialogs.name = "again";
    }

    // Has to stay declared before settings: members are initialised in declaration order, and the
    // settings path is built from dir.path().
    QTemporaryDir dir;
    QSettings settings;
    CFixedDialogs dialogs;
    std::u16string path;
    std::shared_ptr<CSimulatedMouse> mouse;
};

TEST(AllJobs, EachJobRunsFromItsButtonWithItsCommands)
{
    for (const JobCase& c : kCases) {
        SCOPED_TRACE(c.name);
        AllJobsFixture f;
        f.engine.SetEditMode(c.mode);
        f.engine.OnTransferButton(c.button);
        ASSERT_TRUE(f.engine.JobActive());
        EXPECT_EQ(f.engine.jobRunning, 1);
        EXPECT_FALSE(f.view.jobControlsEnabled);
        f.timers.RunAll();
        EXPECT_TRUE(f.view.boxes.shown.empty());
        ASSERT_EQ(f.view.jobsEnded.size(), 1u);
        EXPECT_EQ(f.view.jobsEnded[0].first, c.kind);
        EXPECT_TRUE(f.view.jobsEnded[0].second);
        EXPECT_EQ(f.engine.jobRunning, 0);
        EXPECT_TRUE(f.view.jobControlsEnabled);
        const auto& controls = f.mouse->controls;
        // Stops the test here if the log is short, since the lines below index it from both ends.
        ASSERT_GE(controls.size(), 4u);
        EXPECT_EQ(controls[0], Control(5, 0, 0));
        EXPECT_EQ(controls[1], Control(6, 3, 0));
        const bool write = TraitsOf(c.kind).write;
        // A write job sends one more command after the closing one. With 9 controls logged,
        // Control(6, 3, 3) is expected at index 7 for a write and at index 8 for a read.
        EXPECT_EQ(controls[controls.size() - (write ? 2 : 1)], Control(6, 3, 3));
        if (write) {
            EXPECT_EQ(controls.back(), Control(0, 0, 0));
        }
        EXPECT_EQ(f.view.frames.back(), 24);
    }
}

TEST(AllJobs, AFailedTickEndsEachJobWithItsMessage)
{
    for (const JobCase& c : kCases) {
        SCOPED_TRACE(c.name);
        AllJobsFixture f;
        f.engine.SetEditMode(c.mode);
        f.engine.OnTransferButton(c.button);
        ASSERT_TRUE(f.engine.JobActive());
        // Set only after the job is active, so the failure comes up in a timer tick and not in the
        // button handler.
        f.mouse->faults.failOpens = 1000000;
        f.timers.RunAll();
        // Comparing the whole list also proves that the message is shown once, not once per failed
        // tick.
        EXPECT_EQ(f.view.Messages(), (std::vector<std::u16string>{c.failure}));
        ASSERT_EQ(f.view.jobsEnded.size(), 1u);
        EXPECT_FALSE(f.view.jobsEnded[0].second);
        EXPECT_EQ(f.engine.jobRunning, 0);
        EXPECT_TRUE(f.view.jobControlsEnabled);
    }
}

} // namespace
} // namespace vantor
