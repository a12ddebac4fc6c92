#include "EngineFixture.h"

#include "engine/EditSteps.h"
#include "library/BackupFile.h"
#include "library/LibraryBrowser.h"
#include "macro/Instruction.h"
#include "model/AddressMap.h"

#include <QSettings>
#include <QTemporaryDir>

#include <functional>

namespace vantor {
namespace {

// Save dialogs answered with a name in the folder asked for, filed under the first class.
class CNamedDialogs : public CLibraryDialogs
{
public:
    QString AskSaveFileName(const SaveFileRequest& request) override
    {
        return request.folder + "/" + name;
    }
    int AskGameClass(int) override { return 0; }
    QString name;
};

// A KX41 mouse loaded in profile 1 (profiles 2 and 3 never read), a library in a temporary
// folder and the window's undo history over the engine.
struct Window : EngineFixture
{
    explicit Window(int model = 0x0603, const std::function<void(CSimulatedMouse&)>& prepare = {})
        : settings(dir.path() + "/settings.ini", QSettings::IniFormat), recorder(engine)
    {
        engine.SetLibrary(&settings, &dialogs, dir.path());
        auto made = MakeFactoryMouse(model);
        if (prepare)
            prepare(*made);
        path = bus.Plug(made);
        mouse = made;
        EXPECT_EQ(ConnectAndLoad(), 1);
        recorder.Rebase();
        view.boxes.shown.clear();
    }
    int Family() const { return engine.editImage.Family(); }
    // One user action ends: what it changed becomes a step of the history.
    void Record()
    {
        EditStep step = recorder.Take();
        if (!step.Empty())
            undo.push_back(step);
    }
    void Undo()
    {
        ASSERT_FALSE(undo.empty());
        const EditStep step = undo.back();
        undo.pop_back();
        const int changed = recorder.Apply(step, true);
        if (changed < 0)
            engine.RecomputeEditChanged();
        else
            engine.SetEditChanged(changed != 0);
    }
    // A job runs to its end; its reads and writes are no step.
    void Run()
    {
        Settle();
        recorder.Rebase();
    }
    void OpenMacro(int profile, int slot)
    {
        engine.transfer.selectedMacro = slot + 2;
        engine.strings.OpenMacro(profile, slot,
                                 engine.transfer.macroLoaded[static_cast<size_t>(profile - 1)]
                                                            [static_cast<size_t>(slot)]);
        engine.SetEditMode(1);
    }
    void SaveMacroFile(int profile, int slot, const QString& name)
    {
        OpenMacro(profile, slot);
        dialogs.name = name;
        engine.SaveToLibrary();
        QString entry;
        ASSERT_EQ(MacroEntryCheck(engine.folders.macroLibPath, name, entry), 1);
        engine.macroSelection = {0, entry};
        engine.LeaveEditor();
    }
    std::vector<uint8_t> Bytes(int address, int count) const
    {
        const auto& memory = mouse->Memory();
        return {memory.begin() + address, memory.begin() + address + count};
    }
    // The mouse's addresses whose bytes differ from `before`.
    std::vector<int> ChangedSince(const std::vector<uint8_t>& before) const
    {
        std::vector<int> changed;
        for (size_t a = 0; a < before.size(); ++a)
            if (mouse->Memory()[a] != before[a])
                changed.push_back(static_cast<int>(a));
        return changed;
    }

    QTemporaryDir dir;
    QSettings settings;
    CNamedDialogs dialogs;
    std::u16string path;
    std::shared_ptr<CSimulatedMouse> mouse;
    CEditRecorder recorder;
    std::vector<EditStep> undo;
};

// An undo of a library load into a profile never read from the mouse puts everything back: the
// next save writes only what the user changed after the undo.
TEST(NothingLost, UndoOfALibraryLoadIntoAnUnreadProfile)
{
    struct Case
    {
        const char* name;
        // Runs with profile 2 selected and the library file chosen; returns the addresses the
        // user changed after the undo.
        std::function<std::vector<int>(Window&)> act;
    };
    const Case cases[] = {
        {"macro file into button M, back, Apply",
         [](Window& w) -> std::vector<int> {
             w.OpenMacro(2, 0);
             w.engine.LoadFromLibrary();
             w.Record();
             w.Undo();
             w.engine.LeaveEditor();
             w.Record();
             w.engine.OnApply();
             w.Run();
             return {};
         }},
        {"profile file, one button changed, profile saved",
         [](Window& w) -> std::vector<int> {
             w.engine.SetEditMode(0);
             w.engine.LoadFromLibrary();
             w.Record();
             w.Undo();
             const int address = FunctionParamAddress(kKX41, 2, 9, 0);
             w.engine.editImage.SetCell(address, 0x2A);
             w.Record();
             w.engine.StartJob(JobKind::SaveProfile);
             w.Run();
             return {address};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w;
        w.SaveMacroFile(1, 1, "m.mac");
        w.engine.SetEditMode(0);
        w.dialogs.name = "p.pf0";
        w.engine.SaveToLibrary();
        w.engine.profileSelection = {true, false, 0, "p"};
        w.engine.SelectProfile(2);
        w.recorder.Rebase();
        const std::vector<uint8_t> before = w.mouse->Memory();
        const std::vector<int> expected = c.act(w);
        EXPECT_TRUE(w.view.boxes.shown.empty());
        EXPECT_EQ(w.ChangedSince(before), expected);
    }
}

// A whole-memory restore is not undone by what the editors held before it, and its question
// counts an editor's unstored rows as unsaved edits.
TEST(NothingLost, RestoreIsNotUndoneByTheEditorsOldRows)
{
    for (const bool reopen : {false, true}) {
        SCOPED_TRACE(reopen ? "opened again" : "left");
        Window w;
        const QString file = w.dir.path() + "/all.vbk";
        ASSERT_EQ(w.engine.StartBackup(file), 1);
        w.Run();
        BackupImage backup;
        ASSERT_EQ(ReadBackupFile(file, backup), BackupRefusal::None);

        // The macro changes on the mouse; the editor stays open on it with one more row.
        w.OpenMacro(1, 1);
        CLVCmdList* list = w.engine.strings.MacroList(1, 1);
        list->Append(0x04);
        w.engine.OnApply();
        w.Run();
        list->Append(0x84);
        ASSERT_TRUE(w.engine.OpenEditorUnstored());

        w.view.boxes.shown.clear();
        ASSERT_EQ(w.engine.StartRestore(backup, file), 1);
        w.Run();
        ASSERT_FALSE(w.view.boxes.shown.empty());
        EXPECT_NE(w.view.boxes.shown.front().text.find(u"not yet saved"), std::u16string::npos);
        const int block = MacroBlockAddress(kKX41, 1, 1);
        const std::vector<uint8_t> restored(backup.bytes.begin() + block,
                                            backup.bytes.begin() + block + 9);
        ASSERT_EQ(w.Bytes(block, 9), restored);

        if (reopen) {
            w.engine.SetEditMode(0);
            w.OpenMacro(1, 1);
        }
        w.engine.LeaveEditor();
        w.engine.OnApply();
        w.Run();
        EXPECT_EQ(w.Bytes(block, 9), restored);
        EXPECT_EQ(w.mouse->Memory(), backup.bytes);
    }
}

// After an upload the next save makes the mouse equal what the window shows: the file's bytes
// do not mix with the user's next edit.
TEST(NothingLost, AnUploadDoesNotMixWithTheNextEdit)
{
    {
        SCOPED_TRACE("profile file with Button-4 Ctrl+C, then Button-4 key A");
        Window w;
        w.engine.SelectProfile(2);
        ASSERT_EQ(w.engine.StartJob(JobKind::LoadProfile), 1);
        w.Run();
        w.engine.SetEditMode(0);
        w.dialogs.name = "shooter.pf0";
        w.engine.SaveToLibrary();
        w.engine.profileSelection = {true, false, 0, "shooter"};
        w.engine.SelectProfile(1);
        ASSERT_EQ(w.engine.StartJob(JobKind::UploadProfile), 1);
        w.Run();
        const int code = FunctionCodeAddress(kKX41, 1, 3);
        const int modifier = FunctionParamAddress(kKX41, 1, 3, 0);
        const int key = FunctionParamAddress(kKX41, 1, 3, 1);
        ASSERT_EQ(w.mouse->ByteAt(modifier), 0x01);
        w.engine.editImage.SetCell(code, 2);
        w.engine.editImage.SetCell(modifier, 0);
        w.engine.editImage.SetCell(key, 0x04);
        w.engine.OnOk();
        w.Run();
        EXPECT_EQ(w.mouse->ByteAt(code), 2);
        EXPECT_EQ(w.mouse->ByteAt(modifier), 0);
        EXPECT_EQ(w.mouse->ByteAt(key), 0x04);
        for (int a = 0; a < w.engine.editImage.imageSize; ++a) {
            const ImageCell& cell = w.engine.editImage.cells[static_cast<size_t>(a)];
            if (cell.loaded) {
                ASSERT_EQ(cell.value & 0xFF, w.mouse->ByteAt(a)) << a;
            }
        }
    }
    {
        SCOPED_TRACE("macro file into the open macro, then one more row");
        Window w;
        w.SaveMacroFile(1, 1, "m.mac");
        w.OpenMacro(1, 1);
        CLVCmdList* list = w.engine.strings.MacroList(1, 1);
        ASSERT_EQ(w.engine.strings.ClearMacro(1, 1), 1);
        list->Append(0x1E);
        list->Append(0x9E);
        w.engine.OnApply();
        w.Run();
        ASSERT_EQ(w.engine.StartJob(JobKind::UploadMacro), 1);
        w.Run();
        list->Append(0x05);
        list->Append(0x85);
        w.engine.LeaveEditor();
        w.engine.OnApply();
        w.Run();
        std::vector<uint8_t> shown;
        const int length = EncodeString(*list, shown);
        const int block = MacroBlockAddress(kKX41, 1, 1);
        EXPECT_EQ(shown, (std::vector<uint8_t>{0x70, 0x71, 0x29, 0xA9, 0xF1, 0xF0, 0x05, 0x85}));
        EXPECT_EQ(w.mouse->ByteAt(block), length);
        EXPECT_EQ(w.Bytes(block + 3, length), shown);
    }
}

// A macro or script the user only opened and left stays as the mouse holds it, byte for byte,
// and is no change to ask about.
TEST(NothingLost, AForeignStringOpenedAndLeftIsNotRewritten)
{
    struct Case
    {
        const char* name;
        bool macro;
        std::vector<int> bytes;
        bool shortened;
    };
    std::vector<int> full;
    for (int i = 0; i < 125; ++i)
        full.push_back(0x04 + i % 20);
    const Case cases[] = {
        {"a 125-byte macro", true, full, true},
        {"a leading delay", true, {0x01, 0x05, 0x04, 0x84}, false},
        {"split delays", true, {0x04, 0x01, 0x05, 0x01, 0x06, 0x84}, false},
        {"a zero delay", true, {0x04, 0x01, 0x00, 0x84}, false},
        {"a single 255-tick delay", true, {0x04, 0x01, 0xFF, 0x84}, false},
        {"a script with a leading delay", false, {0x01, 0x09, 0x05, 0x85, 0xFF}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w(0x0603, [&](CSimulatedMouse& mouse) {
            const int start =
                c.macro ? MacroBlockAddress(kKX41, 1, 1) : ScriptHeaderAddress(kKX41, 0);
            const int n = static_cast<int>(c.bytes.size());
            mouse.Memory()[static_cast<size_t>(start)] = static_cast<uint8_t>(n);
            if (!c.macro)
                mouse.Memory()[static_cast<size_t>(start + 1)] = 0;
            const int data = c.macro ? start + 3 : ScriptDataAddress(kKX41, 0);
            for (int i = 0; i < n; ++i)
                mouse.Memory()[static_cast<size_t>(data + i)] =
                    static_cast<uint8_t>(c.bytes[static_cast<size_t>(i)]);
        });
        const std::vector<uint8_t> before = w.mouse->Memory();
        OpenResult opened;
        if (c.macro) {
            w.engine.transfer.selectedMacro = 3;
            opened = w.engine.strings.OpenMacro(1, 1, 1);
            w.engine.SetEditMode(1);
        } else {
            w.engine.transfer.selectedScript = 0;
            opened = w.engine.strings.OpenScript(0, 1);
            w.engine.SetEditMode(2);
        }
        ASSERT_EQ(opened.outcome, OpenParsed);
        EXPECT_EQ(opened.shortened != 0, c.shortened);
        // A string that cannot be shown whole says so when it is opened.
        EXPECT_EQ(w.view.boxes.shown.size(), c.shortened ? 1u : 0u);
        EXPECT_FALSE(w.engine.OpenEditorUnstored());
        w.view.boxes.answer = kBoxCancel;
        EXPECT_TRUE(w.engine.OnCancel()) << "Cancel asks right after opening";
        w.view.boxes.answer = kBoxOk;
        w.engine.LeaveEditor();
        EXPECT_EQ(w.engine.editChanged, 0);
        w.engine.OnApply();
        w.Run();
        EXPECT_EQ(w.ChangedSince(before), std::vector<int>{});
    }
}

// CLEAR empties the slot on the mouse, also for a macro never read from it.
TEST(NothingLost, ClearOfAMacroNeverReadEmptiesItOnTheMouse)
{
    Window w;
    w.engine.SelectProfile(2);
    const int block = MacroBlockAddress(kKX41, 2, 0);
    ASSERT_NE(w.mouse->ByteAt(block), 0);
    w.OpenMacro(2, 0);
    ASSERT_EQ(w.engine.strings.ClearMacro(2, 0), 1);
    w.engine.transfer.macroLoaded[1][0] = 1; // as the page's CLEAR does
    w.engine.LeaveEditor();
    EXPECT_EQ(w.engine.editChanged, 1);
    w.engine.OnApply();
    w.Run();
    EXPECT_EQ(w.mouse->ByteAt(block), 0);
    // The header the editor shows after CLEAR is what the mouse holds: Fire, the first step.
    EXPECT_EQ(w.mouse->ByteAt(block + 1), 0x50);
    EXPECT_EQ(w.mouse->ByteAt(block + 2), 1);
}

// An undo that changes a stored string's bytes brings its list along: editor, changed state and
// save agree.
TEST(NothingLost, UndoOfAStoredMacroReparsesItsList)
{
    Window w;
    const int block = MacroBlockAddress(kKX41, 1, 1);
    const std::vector<uint8_t> before = w.Bytes(block, 12);
    w.OpenMacro(1, 1);
    CLVCmdList* list = w.engine.strings.MacroList(1, 1);
    ASSERT_EQ(list->RowCount(), 6);
    for (int key : {0x04, 0x84, 0x05})
        list->Append(key);
    w.Record();
    w.engine.LeaveEditor();
    w.Record();
    w.OpenMacro(1, 1);
    ASSERT_EQ(list->RowCount(), 9);
    w.Undo(); // the store
    EXPECT_EQ(list->RowCount(), 6);
    EXPECT_FALSE(w.engine.OpenEditorUnstored());
    EXPECT_EQ(w.engine.editChanged, 0);
    w.engine.OnApply();
    w.Run();
    EXPECT_EQ(w.Bytes(block, 12), before);
}

// Rows a redo puts back into an editor that is no longer open reach the mouse with the next save.
TEST(NothingLost, RowsRedoneIntoAClosedEditorAreSaved)
{
    Window w;
    w.OpenMacro(1, 1);
    w.Record();
    CLVCmdList* list = w.engine.strings.MacroList(1, 1);
    list->Append(0x04);
    list->Append(0x84);
    w.Record();
    ASSERT_EQ(w.undo.size(), 1u);
    std::vector<uint8_t> rows;
    EncodeString(*list, rows);
    // The macro is read again from the mouse; the undo finds other rows and leaves them.
    ASSERT_EQ(w.engine.StartJob(JobKind::LoadMacro), 1);
    w.Run();
    const EditStep step = w.undo.back();
    w.Undo();
    w.engine.LeaveEditor();
    w.Record();
    const int changed = w.recorder.Apply(step, false); // redo, with the editor closed
    if (changed < 0)
        w.engine.RecomputeEditChanged();
    else
        w.engine.SetEditChanged(changed != 0);
    EXPECT_EQ(w.engine.editChanged, 1);
    w.engine.OnApply();
    w.Run();
    const int block = MacroBlockAddress(kKX41, 1, 1);
    EXPECT_EQ(w.mouse->ByteAt(block), static_cast<int>(rows.size()));
    EXPECT_EQ(w.Bytes(block + 3, static_cast<int>(rows.size())), rows);
}

} // namespace
} // namespace vantor
