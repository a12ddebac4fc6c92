#include "EngineFixture.h"

#include "engine/EditSteps.h"
#include "engine/MouseText.h"
#include "library/BackupFile.h"
#include "library/LibraryBrowser.h"

#include "macro/Instruction.h"
#include "macro/StringPages.h"
#include "model/AddressMap.h"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>

namespace vantor {
namespace {

// Runs the armed job tick by tick, delivering plug events between ticks as the event loop does.
void RunWithEvents(EngineFixture& f)
{
    while (f.timers.FireNext())
        f.bus.DeliverPending();
    f.bus.DeliverPending();
}

// Save dialogs answered with a name in the folder asked for, filed under the first class.
class CSoakDialogs : public CLibraryDialogs
{
public:
    QString AskSaveFileName(const SaveFileRequest& request) override
    {
        return request.folder + "/" + name;
    }
    int AskGameClass(int presetClass) override
    {
        (void)presetClass;
        return 0;
    }
    QString name;
};

int SoakRounds()
{
    const char* text = std::getenv("VANTOR_SOAK_ROUNDS");
    const int rounds = text ? std::atoi(text) : 0;
    return rounds > 0 ? rounds : 200;
}

// Random edits saved to a mouse that fails 5% of its exchanges and is unplugged at random moments:
// after every successful save the mouse holds every edit the window still holds, and every failed
// save was told to the user.
TEST(Soak, RandomEditsSurviveFailuresAndUnplugs)
{
    EngineFixture f;
    std::mt19937 random(20261215);
    const auto path = f.Plug(0x0603);
    auto mouse = f.bus.SharedMouseAt(path);
    mouse->logExchanges = false;
    mouse->Seed(7);
    ASSERT_EQ(f.ConnectAndLoad(), 1);
    mouse->faults.failRate = 0.05;

    std::map<int, int> edits; // edits made since the last connection
    int saves = 0, failures = 0, unplugs = 0, reconnects = 0;
    const int rounds = SoakRounds();
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        if (!f.engine.connected) {
            // The user plugs the mouse back in; the window connects and loads afresh.
            if (f.bus.Paths().empty())
                f.bus.Plug(mouse, path);
            f.bus.DeliverPending();
            RunWithEvents(f);
            ++reconnects;
            edits.clear();
            continue;
        }
        const int count = std::uniform_int_distribution<int>(1, 8)(random);
        for (int i = 0; i < count; ++i) {
            const int address = std::uniform_int_distribution<int>(0x100, 6168)(random);
            const int value = std::uniform_int_distribution<int>(0, 255)(random);
            f.engine.editImage.SetCell(address, value);
            edits[address] = value;
        }
        if (std::uniform_int_distribution<int>(0, 9)(random) < 3) {
            mouse->faults.unplugAfter = std::uniform_int_distribution<int>(1, 60)(random);
        }
        const size_t messages = f.view.boxes.shown.size();
        f.engine.OnApply();
        RunWithEvents(f);
        mouse->faults.unplugAfter = -1;
        if (!f.engine.connected) {
            ++unplugs;
            continue;
        }
        if (f.view.boxes.shown.size() > messages) {
            ++failures;
            EXPECT_EQ(f.view.boxes.shown.back().text, u"Error: Failed to SAVE MOUSE CONFIGURE!");
            continue;
        }
        ASSERT_FALSE(f.engine.AnyDirty() && f.engine.editChanged) << "a save ended silently";
        ++saves;
        for (const auto& [address, value] : edits) {
            ASSERT_EQ(f.engine.editImage.cells[static_cast<size_t>(address)].value, value);
            ASSERT_EQ(mouse->ByteAt(address), value) << "edit lost at " << address;
        }
    }
    EXPECT_GT(saves, rounds / 4);
    EXPECT_GT(reconnects, 0);
    std::printf("soak: %d rounds, %d saves, %d failed saves, %d unplugs, %d reconnects\n", rounds,
                saves, failures, unplugs, reconnects);
}

// An unplug at every exchange of one save, each followed by reconnect and the same save of the
// same edits: every edit arrives and nothing else changes. The save of all changes, a profile
// save and a macro save.
TEST(Soak, UnplugAtEveryExchangeOfASave)
{
    struct Case
    {
        const char* name;
        std::function<void(EngineFixture&)> edit;
        std::function<void(EngineFixture&)> save;
    };
    const std::map<int, int> edits = {{0x120, 1}, {0x3FF, 2}, {0x900, 3}, {0x1001, 4}, {0x17FF, 5}};
    const int profileBase = ProfileBase(kKX41, 1);
    const Case cases[] = {
        {"save of all changes",
         [&](EngineFixture& f) {
             for (const auto& [address, value] : edits)
                 f.engine.editImage.SetCell(address, value);
         },
         [](EngineFixture& f) { f.engine.OnApply(); }},
        {"profile save",
         [&](EngineFixture& f) {
             for (int k = 0; k < 6; ++k)
                 f.engine.editImage.SetCell(profileBase + 10 + 4 * k, 0x30 + k);
         },
         [](EngineFixture& f) {
             f.engine.SetEditMode(0);
             f.engine.OnTransferButton(1734);
         }},
        {"macro save",
         [](EngineFixture& f) {
             const int p = f.engine.transfer.currentProfile;
             f.engine.transfer.selectedMacro = 3;
             f.engine.strings.OpenMacro(
                 p, 1, f.engine.transfer.macroLoaded[static_cast<size_t>(p - 1)][1]);
             f.engine.SetEditMode(1);
             CLVCmdList* list = f.engine.strings.MacroList(p, 1);
             ASSERT_EQ(f.engine.strings.MacroParsed(p, 1), 1);
             // The user makes the macro anew: what a cut save left of it does not count.
             ASSERT_EQ(f.engine.strings.ClearMacro(p, 1), 1);
             for (int key = 0x04; key < 0x0C; ++key) {
                 list->Append(key);
                 list->Append(key | kReleaseBit);
             }
         },
         [](EngineFixture& f) { f.engine.OnTransferButton(1734); }},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clean save: how many exchanges it takes and what the mouse holds after it.
        long long exchanges = 0;
        std::vector<uint8_t> factory;
        std::vector<uint8_t> expected;
        {
            EngineFixture f;
            const auto path = f.Plug(0x0603);
            ASSERT_EQ(f.ConnectAndLoad(), 1);
            factory = f.Mouse(path).Memory();
            c.edit(f);
            const long long before = f.Mouse(path).exchanges;
            c.save(f);
            RunWithEvents(f);
            exchanges = f.Mouse(path).exchanges - before;
            expected = f.Mouse(path).Memory();
        }
        ASSERT_GT(exchanges, 10);
        ASSERT_NE(expected, factory);

        int lost = 0, unasked = 0;
        for (long long at = 1; at <= exchanges; ++at) {
            SCOPED_TRACE(at);
            EngineFixture f;
            const auto path = f.Plug(0x0603);
            auto mouse = f.bus.SharedMouseAt(path);
            ASSERT_EQ(f.ConnectAndLoad(), 1);
            c.edit(f);
            mouse->faults.unplugAfter = static_cast<int>(at);
            c.save(f);
            RunWithEvents(f);
            ASSERT_EQ(f.engine.connected, 0);
            ASSERT_FALSE(f.engine.JobActive());
            // Whatever the cut save left, it is only bytes of the edits.
            for (size_t a = 0; a < factory.size(); ++a)
                if (mouse->Memory()[a] != factory[a] && mouse->Memory()[a] != expected[a])
                    ++unasked;

            f.bus.Plug(mouse, path);
            f.bus.DeliverPending();
            RunWithEvents(f);
            ASSERT_EQ(f.engine.connected, 1);
            c.edit(f);
            c.save(f);
            RunWithEvents(f);
            for (size_t a = 0; a < factory.size(); ++a) {
                if (mouse->Memory()[a] == expected[a])
                    continue;
                if (expected[a] != factory[a])
                    ++lost;
                else
                    ++unasked;
            }
        }
        EXPECT_EQ(lost, 0);
        EXPECT_EQ(unasked, 0);
        std::printf("%s: unplugged at each of %lld exchanges, %d lost edits, %d unasked writes\n",
                    c.name, exchanges, lost, unasked);
    }
}

// One simulated mouse as the soak knows it: its memory at the last point where the window and
// the mouse agreed, and the addresses the user changed since.
struct MouseTruth
{
    std::u16string path;
    std::shared_ptr<CSimulatedMouse> mouse;
    std::vector<uint8_t> base;
    std::set<int> touched;
};

// The user's actions at random on two mice, a KX41 and a KX52, that fail some of the exchanges of
// a save and may be unplugged in its middle: byte edits, report-rate edits, macro and script
// edits through the editors ended by OK, Apply, Cancel or the back button, loads of other
// profiles, library saves and loads, closes during jobs, reconnects of the same mouse and swaps
// to the other. No byte of a mouse ever changes unless the user changed that address, and after
// every save that succeeded the mouse holds what the window holds.
TEST(Soak, NoByteChangesUnlessTheUserChangedIt)
{
    EngineFixture f;
    QTemporaryDir dir;
    QSettings settings(dir.path() + "/settings.ini", QSettings::IniFormat);
    CSoakDialogs dialogs;
    f.engine.SetLibrary(&settings, &dialogs, dir.path());
    std::mt19937 random(20261216);
    const auto chance = [&](int percent) {
        return std::uniform_int_distribution<int>(0, 99)(random) < percent;
    };
    const auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };

    std::array<MouseTruth, 2> mice;
    for (size_t m = 0; m < mice.size(); ++m) {
        mice[m].mouse = MakeFactoryMouse(m == 0 ? 0x0603 : 0x0701);
        mice[m].mouse->logExchanges = false;
        mice[m].mouse->Seed(11 + static_cast<unsigned>(m));
    }
    size_t current = 0;
    long long saves = 0, failedSaves = 0, reconnects = 0, swaps = 0, bytesChecked = 0;
    long long editorSessions = 0, libraryLoads = 0, closesDuringJobs = 0, loads = 0, normalised = 0;
    long long textApplies = 0;
    int lost = 0, unasked = 0;
    std::map<int, int> pending; // edits of the connected mouse not yet saved, by address

    const auto checkUnasked = [&](const char* when) {
        for (MouseTruth& truth : mice) {
            const auto& memory = truth.mouse->Memory();
            for (size_t a = 0; a < memory.size(); ++a) {
                if (memory[a] != truth.base[a] && !truth.touched.count(static_cast<int>(a))) {
                    if (unasked < 5)
                        ADD_FAILURE() << "unasked write at " << a << " " << when;
                    ++unasked;
                }
            }
            bytesChecked += static_cast<long long>(memory.size());
        }
    };
    const auto rebase = [&](MouseTruth& truth) {
        truth.base = truth.mouse->Memory();
        truth.touched.clear();
    };
    // The window and the mouse agree on every cell the window knows after a save that succeeded.
    const auto checkSaved = [&](const char* when) {
        MouseTruth& truth = mice[current];
        for (const auto& [address, value] : pending) {
            if (truth.mouse->ByteAt(address) != value) {
                if (lost < 5)
                    ADD_FAILURE() << "edit lost at " << address << " " << when;
                ++lost;
            }
        }
        for (int a = 0; a < f.engine.editImage.imageSize; ++a) {
            const ImageCell& cell = f.engine.editImage.cells[static_cast<size_t>(a)];
            if (cell.loaded && truth.mouse->ByteAt(a) != (cell.value & 0xFF)) {
                if (lost < 5)
                    ADD_FAILURE() << "window and mouse differ at " << a << " " << when;
                ++lost;
            }
        }
        checkUnasked(when);
        rebase(truth);
        pending.clear();
    };
    const auto edit = [&](int address, int value) {
        f.engine.editImage.SetCell(address, value);
        pending[address] = value & 0xFF;
        mice[current].touched.insert(address);
    };
    // A fresh connection of mouse m: plugged in alone, loaded without faults.
    const auto connect = [&](size_t m) {
        for (const auto& path : f.bus.Paths())
            f.bus.Unplug(path);
        f.bus.DeliverPending();
        checkUnasked("before a reconnect");
        current = m;
        MouseTruth& truth = mice[m];
        truth.mouse->faults = {};
        truth.path = f.bus.Plug(truth.mouse, truth.path);
        f.bus.DeliverPending();
        RunWithEvents(f);
        pending.clear();
        // The first load of a KX52 sets its setting byte, the one write of the connection.
        if (f.engine.editImage.Family() == kKX52) {
            truth.touched.insert(KX52SettingByte);
            pending[KX52SettingByte] = f.engine.editImage.ValueAt(KX52SettingByte) & 0xFF;
        }
        ++reconnects;
    };
    // Runs a save with faults; true when it succeeded.
    const auto save = [&](bool ok) {
        MouseTruth& truth = mice[current];
        truth.mouse->faults.failRate = chance(20) ? 0.02 : 0.0;
        if (chance(15))
            truth.mouse->faults.unplugAfter = pick(1, 40);
        const size_t messages = f.view.boxes.shown.size();
        const int closes = f.view.closes;
        if (ok)
            f.engine.OnOk();
        else
            f.engine.OnApply();
        RunWithEvents(f);
        truth.mouse->faults = {};
        if (f.view.boxes.shown.size() > messages || !f.engine.connected) {
            ++failedSaves;
            checkUnasked("after a failed save");
            return false;
        }
        if (f.engine.restarting) {
            if (f.bus.Paths().empty())
                f.bus.Plug(truth.mouse, truth.path);
            f.bus.DeliverPending();
        }
        ++saves;
        checkSaved("after a save");
        if (f.view.closes > closes)
            connect(current); // the program ends; its next start loads afresh
        return true;
    };
    const auto dropReadAddresses = [&] {
        for (int i = 0; i < f.engine.transfer.listCount; ++i)
            pending.erase(f.engine.transfer.transferList[static_cast<size_t>(i)]);
    };
    const auto family = [&] { return f.engine.editImage.Family(); };
    // A byte the assignment pages edit: a function code or parameter of one of the profiles.
    // (Macro and script headers change through the editors only.)
    const auto pageAddress = [&] {
        return ProfileBase(family(), pick(1, 3)) + pick(0, kProfileBlockSize - 1);
    };

    for (MouseTruth& truth : mice)
        rebase(truth);
    f.engine.RegisterNotify();
    connect(0);
    const int rounds = SoakRounds();
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        if (!f.engine.connected || f.engine.restarting) {
            connect(current);
            continue;
        }
        const int action = pick(0, 99);
        const int p = f.engine.transfer.currentProfile;
        if (action < 25) {
            // Byte edits, then OK or Apply.
            for (int i = pick(1, 8); i > 0; --i)
                edit(pageAddress(), pick(0, 255));
            save(chance(10));
        } else if (action < 32) {
            // The report rate: a restart is owed; sometimes the mouse is unplugged first.
            edit(5, f.engine.editImage.ValueAt(5) ^ 1);
            f.engine.restartPending = 1;
            if (chance(30))
                connect(current);
            else
                save(false);
        } else if (action < 55) {
            // A macro or script through its editor.
            const bool macro = family() != kKX63 && chance(60);
            StringSlot slot;
            if (macro) {
                f.engine.transfer.selectedMacro = pick(2, 7);
                slot = MacroSlot(family(), p, f.engine.transfer.selectedMacro - 2);
                const auto k = static_cast<size_t>(f.engine.transfer.selectedMacro - 2);
                f.engine.strings.OpenMacro(
                    p, static_cast<int>(k),
                    f.engine.transfer.macroLoaded[static_cast<size_t>(p - 1)][k]);
            } else {
                f.engine.transfer.selectedScript = pick(0, ScriptCount(family()) - 1);
                slot = ScriptSlot(family(), f.engine.transfer.selectedScript);
                const auto s = static_cast<size_t>(f.engine.transfer.selectedScript);
                f.engine.strings.OpenScript(static_cast<int>(s), f.engine.transfer.scriptLoaded[s]);
            }
            f.engine.SetEditMode(macro ? 1 : 2);
            CLVCmdList* list =
                macro ? f.engine.strings.MacroList(p, f.engine.transfer.selectedMacro - 2)
                      : f.engine.strings.ScriptList(f.engine.transfer.selectedScript);
            const auto parsed = [&] {
                return macro ? f.engine.strings.MacroParsed(p, f.engine.transfer.selectedMacro - 2)
                             : f.engine.strings.ScriptParsed(f.engine.transfer.selectedScript);
            };
            if (!parsed() && chance(70)) {
                f.engine.OnTransferButton(1733); // load it from the mouse first
                RunWithEvents(f);
                dropReadAddresses();
                ++loads;
            }
            ++editorSessions;
            MouseTruth& truth = mice[current];
            // Opening shows a delay step the selector does not offer as its first step and
            // writes that back: the one header byte an opening changes, and only when the
            // mouse's own code is not a step at all.
            const int step = slot.delayStepAddress;
            if (parsed() && step >= 0 &&
                DelayCodeAt(family(),
                            DelayPositionOf(family(), truth.base[static_cast<size_t>(step)])) !=
                    truth.base[static_cast<size_t>(step)]) {
                truth.touched.insert(step);
                ++normalised;
            }
            if (parsed() && list) {
                bool changed = false;
                if (list->RowCount() > 0 && chance(40)) {
                    list->ClearSelection();
                    list->SelectRow(0);
                    list->DeleteSelected();
                    changed = true;
                }
                for (int i = pick(0, 3); i > 0; --i) {
                    const int key = pick(0x04, 0x1D);
                    changed = list->Append(key) >= 0 || changed;
                    changed = list->Append(key | kReleaseBit) >= 0 || changed;
                }
                // The user's rows: the slot's length, run mode and instructions may change.
                if (changed) {
                    for (int a : {slot.lengthAddress, slot.lengthHighAddress, slot.runModeAddress})
                        if (a >= 0)
                            truth.touched.insert(a);
                    for (int i = 0; i < slot.capacity; ++i)
                        truth.touched.insert(slot.dataAddress + i);
                }
            }
            const int end = pick(0, 3);
            if (end == 0) {
                f.engine.LeaveEditor();
                if (chance(50))
                    save(false);
            } else if (end == 1 || end == 2) {
                save(end == 1);
            } else {
                // Cancel: the question is answered at random.
                f.view.boxes.answer = chance(50) ? kBoxOk : kBoxCancel;
                const bool closes = f.engine.OnCancel();
                f.view.boxes.answer = kBoxOk;
                if (closes)
                    connect(current); // the edits were given up with the window
                else
                    f.engine.LeaveEditor();
            }
            if (f.engine.connected && !f.engine.JobActive())
                f.engine.SetEditMode(0);
        } else if (action < 65) {
            // Another profile loaded from the mouse.
            f.engine.SelectProfile(pick(1, 3));
            if (f.engine.StartJob(JobKind::LoadProfile) == 1) {
                RunWithEvents(f);
                dropReadAddresses();
                ++loads;
            }
        } else if (action < 75) {
            // The profile to the library and, later, back into the current profile.
            dialogs.name = QStringLiteral("p%1.pf0").arg(round % 4);
            f.engine.OnTransferButton(1736);
            f.engine.profileSelection = {true, false, 0, QStringLiteral("p%1").arg(pick(0, 3))};
            if (QFile::exists(f.engine.folders.profileLibPath + "/" +
                              f.engine.profileSelection.text + ".pf0")) {
                std::set<int>& touched = mice[current].touched;
                const int base = ProfileBase(family(), p);
                for (int i = 0; i < kProfileBlockSize; ++i)
                    touched.insert(base + i);
                const int macros = MacroBlockAddress(family(), p, 0);
                for (int i = 0; macros >= 0 && i < kMacroSlots * kMacroBlockSize; ++i)
                    touched.insert(macros + i);
                touched.insert(ProfileControl);
                for (int k = 0; k < ScriptCount(family()); ++k) {
                    const StringSlot script = ScriptSlot(family(), k);
                    for (int a : {script.runModeAddress, script.lengthAddress,
                                  script.lengthHighAddress, script.delayStepAddress})
                        if (a >= 0)
                            touched.insert(a);
                    for (int i = 0; i < script.capacity; ++i)
                        touched.insert(script.dataAddress + i);
                }
                f.engine.OnTransferButton(1735);
                for (int a = 0; a < f.engine.editImage.imageSize; ++a)
                    if (f.engine.editImage.cells[static_cast<size_t>(a)].dirty && touched.count(a))
                        pending[a] = f.engine.editImage.ValueAt(a) & 0xFF;
                ++libraryLoads;
                save(false);
            }
        } else if (action < 85) {
            // A close while a job runs: a save waits for its end, a load closes at once.
            for (int i = pick(1, 6); i > 0; --i)
                edit(pageAddress(), pick(0, 255));
            const bool writing = chance(60);
            if (writing)
                f.engine.OnApply();
            else
                f.engine.StartJob(JobKind::LoadProfile);
            for (int i = pick(0, 5); i > 0; --i)
                f.timers.FireNext();
            const int closes = f.view.closes;
            ++closesDuringJobs;
            if (f.engine.OnCancel()) {
                connect(current); // closed at once: what was not saved is given up
                continue;
            }
            RunWithEvents(f);
            if (f.view.closes > closes) {
                ++saves;
                checkSaved("after a close during a save");
                connect(current);
            }
        } else if (action < 89) {
            // The mouse as text with its DPI settings changed, applied after its summary: the
            // file's bytes and the user's pending edits go to the mouse through one save.
            f.engine.StartTextExport({});
            RunWithEvents(f);
            QString text = f.engine.textJob.text;
            text.replace(QRegularExpression(QStringLiteral("(?m)^active = \\d$")),
                         QStringLiteral("active = %1").arg(pick(1, 4)));
            text.replace(QRegularExpression(QStringLiteral("(?m)^levels = \\d$")),
                         QStringLiteral("levels = %1").arg(pick(1, 4)));
            CMouseText parsed;
            TextError error;
            if (text.isEmpty() || !parsed.Parse(text, error))
                continue;
            auto tried = TextScratchCopy(f.engine.editImage);
            ASSERT_EQ(parsed.SetInto(*tried, error), 1) << error.what.toStdString();
            for (int a = 0; a < f.engine.editImage.imageSize; ++a) {
                const ImageCell& now = f.engine.editImage.cells[static_cast<size_t>(a)];
                const ImageCell& then = tried->cells[static_cast<size_t>(a)];
                if (then.value != now.value || (then.dirty && !now.dirty)) {
                    mice[current].touched.insert(a);
                    pending[a] = then.value & 0xFF;
                }
            }
            MouseTruth& truth = mice[current];
            truth.mouse->faults.failRate = chance(20) ? 0.02 : 0.0;
            const size_t messages = f.view.boxes.shown.size();
            f.engine.StartTextApply(std::move(parsed), QStringLiteral("soak.toml"));
            RunWithEvents(f);
            truth.mouse->faults = {};
            ++textApplies;
            bool failed = !f.engine.connected;
            for (size_t i = messages; i < f.view.boxes.shown.size(); ++i)
                failed = failed || f.view.boxes.shown[i].icon != BoxIcon::Question;
            if (failed) {
                ++failedSaves;
                checkUnasked("after a failed text apply");
            } else {
                ++saves;
                checkSaved("after a text apply");
            }
        } else if (action < 93) {
            connect(current);
        } else {
            connect(1 - current);
            ++swaps;
        }
        checkUnasked("after a round");
    }
    checkUnasked("at the end");
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(unasked, 0);
    EXPECT_GT(saves, rounds / 10);
    std::printf(
        "soak: %d rounds, %lld saves, %lld failed saves, %lld reconnects (%lld to the other "
        "mouse), %lld editor sessions, %lld loads, %lld library loads, %lld closes during "
        "jobs, %lld foreign delay steps shown as the first step, %lld text files applied, %lld "
        "bytes checked, %d lost edits, %d unasked writes\n",
        rounds, saves, failedSaves, reconnects, swaps, editorSessions, loads, libraryLoads,
        closesDuringJobs, normalised, textApplies, bytesChecked, lost, unasked);
}

// Closes during every kind of job, switching between two mice, restarts meeting unplugs,
// "Save again", and unplugs during saves or with unsaved edits followed by the mouse's return
// and the offer of what it had not received. A close that the user confirms ends the program:
// the next start is a fresh window.
namespace cutsoak {

struct CutMouse
{
    std::shared_ptr<CSimulatedMouse> mouse;
    std::u16string path;
    std::vector<uint8_t> base; // the memory as the user last accepted it
    std::set<int> touched;     // addresses the user changed since, or restored
    std::map<int, int> wanted; // the user's values that must reach the mouse or stay kept
    uint8_t rateInForce = 0;   // the report-rate byte the mouse last (re)started with
    size_t controlsSeen = 0;
};

struct CutCounts
{
    long long rounds = 0, saves = 0, cutSaves = 0, saveAgains = 0, staleSaveAgains = 0, closes = 0,
              closesWaited = 0, closesAsked = 0, switches = 0, restarts = 0, restartUnplugs = 0,
              takenAfterWait = 0, offers = 0, offersTaken = 0, memoryJobs = 0, bytesChecked = 0;
    int lost = 0, unasked = 0, wrong = 0;
};

class CCutSoak
{
public:
    CCutSoak() : random(20270102)
    {
        mice[0].mouse = MakeFactoryMouse(0x0603);
        mice[1].mouse = MakeFactoryMouse(0x0705);
        mice[0].path = u"/dev/hidraw-cut0";
        mice[1].path = u"/dev/hidraw-cut1";
        for (CutMouse& m : mice) {
            m.mouse->logExchanges = false;
            m.base = m.mouse->Memory();
            m.rateInForce = m.mouse->ByteAt(ReportRate);
        }
        Start();
        PlugIn(0);
    }

    void Round()
    {
        ++counts.rounds;
        // Between two actions of the user the window finishes what runs.
        const size_t offers = f->view.keptEditOffers.size();
        Run();
        counts.offers += static_cast<long long>(f->view.keptEditOffers.size() - offers);
        if (!f->engine.connected || f->engine.restarting) {
            Recover();
        } else {
            const int action = Pick(0, 99);
            if (action < 25)
                EditAndSave();
            else if (action < 40)
                RateAndRestart();
            else if (action < 60)
                CloseDuringAJob();
            else if (action < 72)
                SwitchMice();
            else if (action < 85)
                UnplugAndReturn();
            else
                SaveAgainLater();
        }
        Check("after a round");
    }

    CutCounts counts;

private:
    bool Chance(int percent) { return Pick(0, 99) < percent; }
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    // A fresh program: a new window on a new bus with the mice that are plugged in.
    void Start()
    {
        std::vector<size_t> plugged;
        if (f)
            for (size_t m = 0; m < mice.size(); ++m)
                if (f->bus.MouseAt(mice[m].path))
                    plugged.push_back(m);
        f = std::make_unique<EngineFixture>();
        f->view.chooseAnswer = 0;
        for (size_t m : plugged)
            mice[m].path = f->bus.Plug(mice[m].mouse, mice[m].path);
        f->bus.DeliverPending();
        f->engine.RegisterNotify();
        f->engine.Connect();
        Run();
        for (CutMouse& m : mice) {
            m.wanted.clear(); // given up with the window that closed
            // What a new window cannot know of: a rate byte an earlier one left unrestarted.
            m.rateInForce = m.mouse->ByteAt(ReportRate);
            m.controlsSeen = m.mouse->controls.size();
        }
        NoteConnection();
    }
    // Plug events and ticks as the event loop delivers them, until nothing is left to do.
    void Run()
    {
        while (f->bus.DeliverPending() > 0 || f->timers.FireNext()) {
        }
    }
    CutMouse* Current()
    {
        if (f->engine.connected != 1)
            return nullptr;
        for (CutMouse& m : mice)
            if (f->engine.editImage.IsSamePath(m.path) && f->bus.MouseAt(m.path))
                return &m;
        return nullptr;
    }
    // The first load of a KX52 sets its setting byte: the one write a connection makes.
    void NoteConnection()
    {
        CutMouse* m = Current();
        if (m && f->engine.editImage.Family() == kKX52 &&
            f->engine.editImage.cells[KX52SettingByte].dirty) {
            m->touched.insert(KX52SettingByte);
            m->wanted[KX52SettingByte] = f->engine.editImage.ValueAt(KX52SettingByte) & 0xFF;
        }
    }
    // Puts the mouse on the bus; a plug-in starts it afresh with the rate it holds.
    void PlugBus(CutMouse& mouse)
    {
        if (f->bus.MouseAt(mouse.path))
            return;
        mouse.path = f->bus.Plug(mouse.mouse, mouse.path);
        mouse.rateInForce = mouse.mouse->ByteAt(ReportRate);
    }
    void PlugIn(size_t m)
    {
        CutMouse& mouse = mice[m];
        mouse.mouse->faults = {};
        PlugBus(mouse);
        f->view.keptEditsYes = Chance(50);
        const size_t offers = f->view.keptEditOffers.size();
        Run();
        if (f->view.keptEditOffers.size() > offers) {
            ++counts.offers;
            counts.offersTaken += f->view.keptEditsYes;
            Run();
        }
        f->view.keptEditsYes = false;
        NoteConnection();
    }
    void Unplug(CutMouse& m)
    {
        const bool cut = f->engine.JobWrites() && Current() == &m && !f->engine.memoryJob.Active();
        const size_t messages = f->view.boxes.shown.size();
        f->bus.Unplug(m.path);
        f->bus.DeliverPending();
        if (cut) {
            ++counts.cutSaves;
            bool said = false;
            for (size_t i = messages; i < f->view.boxes.shown.size(); ++i)
                said = said || f->view.boxes.shown[i].text.find(
                                   u"The mouse went away before the save was done.") !=
                                   std::u16string::npos;
            if (!said) {
                if (counts.wrong < 5)
                    ADD_FAILURE() << "a save cut short ended without a word";
                ++counts.wrong;
            }
        }
    }
    void Edit(int count)
    {
        CutMouse* m = Current();
        for (int i = 0; m && i < count; ++i) {
            const int family = f->engine.editImage.Family();
            const int a = ProfileBase(family, Pick(1, 3)) + Pick(0, kProfileBlockSize - 1);
            const int v = Pick(0, 255);
            f->engine.editImage.SetCell(a, v);
            f->engine.SetEditChanged(true);
            m->wanted[a] = v;
            m->touched.insert(a);
        }
    }
    // Bytes a read from the mouse brought back: the user asked for what the mouse holds there.
    void DropRead()
    {
        CutMouse* m = Current();
        for (int i = 0; m && i < f->engine.transfer.listCount; ++i)
            m->wanted.erase(f->engine.transfer.transferList[static_cast<size_t>(i)]);
    }
    void RunSave(bool maybeUnplug)
    {
        CutMouse* m = Current();
        const int unplugAt = maybeUnplug && Chance(30) ? Pick(1, 30) : -1;
        for (int tick = 0; f->timers.FireNext(); ++tick) {
            f->bus.DeliverPending();
            if (tick == unplugAt && m && f->bus.MouseAt(m->path)) {
                Unplug(*m);
                return;
            }
        }
        f->bus.DeliverPending();
    }
    void EditAndSave()
    {
        Edit(Pick(1, 6));
        CutMouse* m = Current();
        if (m && Chance(20))
            m->mouse->faults.stuckAddresses = {m->wanted.empty() ? 0x300
                                                                 : m->wanted.begin()->first};
        const size_t messages = f->view.boxes.shown.size();
        const int closes = f->view.closes;
        if (Chance(10))
            f->engine.OnOk();
        else
            f->engine.OnApply();
        RunSave(true);
        if (m)
            m->mouse->faults.stuckAddresses.clear();
        if (f->view.closes > closes) {
            AfterSave();
            Start();
            return;
        }
        if (f->engine.connected && f->view.boxes.shown.size() == messages)
            AfterSave();
    }
    // A save ended as the user sees it: the mouse holds each wanted value the window no longer
    // marks as changed.
    void AfterSave()
    {
        ++counts.saves;
        CutMouse* m = Current();
        if (!m)
            return;
        for (auto it = m->wanted.begin(); it != m->wanted.end();) {
            if (m->mouse->ByteAt(it->first) == it->second)
                it = m->wanted.erase(it);
            else
                ++it;
        }
    }
    void RateAndRestart()
    {
        CutMouse* m = Current();
        if (!m)
            return;
        f->engine.editImage.SetCell(ReportRate, f->engine.editImage.ValueAt(ReportRate) ^ 0x40);
        f->engine.restartPending = 1;
        f->engine.SetEditChanged(true);
        m->wanted[ReportRate] = f->engine.editImage.ValueAt(ReportRate) & 0xFF;
        m->touched.insert(ReportRate);
        if (Chance(25))
            m->mouse->faults.stuckAddresses = {ReportRate};
        if (Chance(30)) {
            PlugBus(mice[1 - Index(*m)]); // another mouse there all along
            f->bus.DeliverPending();
        }
        f->engine.OnApply();
        while (f->timers.FireNext()) {
        }
        m->mouse->faults.stuckAddresses.clear();
        if (f->engine.restarting) {
            ++counts.restarts;
            if (Chance(40)) {
                // The mouse does not come back from its restart for a while, or not at all.
                ++counts.restartUnplugs;
                f->bus.Unplug(m->path);
                CutMouse& other = mice[1 - Index(*m)];
                if (Chance(50))
                    PlugBus(other);
                f->bus.DeliverPending();
                if (f->engine.restarting && f->timers.IsArmed(TimerRestartWait)) {
                    f->timers.FireNext(); // the wait is over
                    counts.takenAfterWait += f->engine.connected == 1;
                }
                Run();
                NoteConnection();
                return;
            }
        }
        Run();
        AfterSave();
    }
    size_t Index(const CutMouse& m) const { return &m == &mice[0] ? 0 : 1; }
    void CloseDuringAJob()
    {
        CutMouse* m = Current();
        if (!m)
            return;
        QTemporaryDir dir;
        const int kind = Pick(0, 5);
        const bool edits = Chance(60);
        if (edits && kind != 5)
            Edit(Pick(1, 4));
        int started = 0;
        switch (kind) {
        case 0:
            Edit(1);
            f->engine.OnApply();
            started = f->engine.JobActive();
            break;
        case 1:
            Edit(1);
            started = f->engine.StartJob(JobKind::SaveProfile);
            break;
        case 2:
            started = f->engine.StartJob(JobKind::LoadProfile);
            break;
        case 3:
            started = f->engine.StartBackup(dir.filePath("b.vbk"));
            break;
        case 4: {
            BackupImage same{m->mouse->Identity().vendorId,
                             m->mouse->Identity().productId,
                             m->mouse->Identity().version,
                             {},
                             m->mouse->Memory()};
            started = f->engine.StartVerify(same, "b.vbk");
            break;
        }
        default: {
            if (f->engine.UnsavedEdits())
                return; // the restore would give them up; this soak keeps to closes
            BackupImage backup{m->mouse->Identity().vendorId,
                               m->mouse->Identity().productId,
                               m->mouse->Identity().version,
                               {},
                               m->mouse->Memory()};
            for (int i = 0; i < 6; ++i) {
                const int a = ProfileBase(f->engine.editImage.Family(), 2) + Pick(0, 40);
                backup.bytes[static_cast<size_t>(a)] ^= 0x11;
                m->touched.insert(a);
            }
            started = f->engine.StartRestore(backup, "b.vbk");
            break;
        }
        }
        if (!started)
            return;
        counts.memoryJobs += kind >= 3;
        // A restore reads the whole memory before it writes: the close comes near its writes.
        const int memory = f->engine.editImage.imageSize;
        const int ticks = kind == 5 ? Pick(memory - 5, memory + 15) : Pick(0, kind >= 3 ? 400 : 20);
        for (int i = ticks; i > 0 && f->timers.FireNext(); --i)
            f->bus.DeliverPending();
        if (!f->engine.JobActive())
            return;
        ++counts.closes;
        const bool writes = f->engine.JobWrites();
        const bool unsaved = f->engine.UnsavedEdits();
        const size_t messages = f->view.boxes.shown.size();
        const int closes = f->view.closes;
        f->view.boxes.answer = Chance(50) ? kBoxOk : kBoxCancel;
        const bool closesNow = f->engine.OnCancel();
        const bool asked = f->view.boxes.shown.size() > messages;
        f->view.boxes.answer = kBoxOk;
        counts.closesAsked += asked;
        // A job that writes is waited for; otherwise unsaved edits are asked about.
        if ((writes && (closesNow || asked)) || (!writes && unsaved != asked) ||
            (!writes && !unsaved && !closesNow)) {
            if (counts.wrong < 5)
                ADD_FAILURE() << "close during job " << kind << ": writes " << writes << " unsaved "
                              << unsaved << " asked " << asked;
            ++counts.wrong;
        }
        if (closesNow) {
            Start();
            return;
        }
        counts.closesWaited += writes;
        const size_t beforeEnd = f->view.boxes.shown.size();
        Run();
        if (kind == 2)
            DropRead();
        if (f->view.closes > closes) {
            bool askedAtEnd = false;
            for (size_t i = beforeEnd; i < f->view.boxes.shown.size(); ++i)
                askedAtEnd = askedAtEnd || f->view.boxes.shown[i].text == kGiveUpChangesQuestion;
            const bool left = f->engine.AnyDirty() || f->engine.OpenEditorUnstored() ||
                              !f->engine.keptEdits.empty();
            if (left && !askedAtEnd) {
                if (counts.wrong < 5)
                    ADD_FAILURE()
                        << "the window closed after a job with edits it did not ask about";
                ++counts.wrong;
            }
            // Edits the user gave up at the question go with the window.
            if (!askedAtEnd) {
                if (kind <= 1)
                    AfterSave();
                Check("after a close that waited");
            }
            Start();
        }
    }
    void SwitchMice()
    {
        CutMouse* m = Current();
        if (!m)
            return;
        ++counts.switches;
        CutMouse& other = mice[1 - Index(*m)];
        if (Chance(50)) {
            Edit(Pick(1, 4));
            f->engine.OnApply();
            for (int i = Pick(0, 6); i > 0 && f->timers.FireNext(); --i)
                f->bus.DeliverPending();
        }
        PlugBus(other);
        f->bus.DeliverPending(); // plugged in while one is connected: nothing changes
        Unplug(*m);
        PlugIn(Index(other));
    }
    void UnplugAndReturn()
    {
        CutMouse* m = Current();
        if (!m)
            return;
        Edit(Pick(1, 6));
        if (Chance(60)) {
            f->engine.OnApply();
            for (int i = Pick(0, 8); i > 0 && f->timers.FireNext(); --i)
                f->bus.DeliverPending();
        }
        Unplug(*m);
        Check("while the mouse is away");
        if (Chance(80))
            PlugIn(Index(*m));
    }
    // "Save again" taken later, sometimes after the other mouse was taken: then it writes nothing.
    void SaveAgainLater()
    {
        CutMouse* m = Current();
        if (!m)
            return;
        const int family = f->engine.editImage.Family();
        const int profile = Pick(1, 3);
        const int a = ProfileBase(family, profile) + Pick(0, kProfileBlockSize - 1);
        f->engine.SelectProfile(profile);
        f->engine.editImage.SetCell(a, m->mouse->ByteAt(a) ^ 0x5A);
        f->engine.SetEditChanged(true);
        m->wanted[a] = (m->mouse->ByteAt(a) ^ 0x5A) & 0xFF;
        m->touched.insert(a);
        m->mouse->faults.stuckAddresses = {a};
        const size_t offers = f->view.saveAgainQuestions.size();
        // A save of all changes, or of the profile alone.
        const JobKind kind = Chance(40) ? JobKind::SaveProfile : JobKind::SaveAll;
        if (kind == JobKind::SaveAll)
            f->engine.OnApply();
        else
            f->engine.StartJob(kind);
        Run();
        m->mouse->faults.stuckAddresses.clear();
        if (f->view.saveAgainQuestions.size() == offers || !Current())
            return;
        if (Chance(50)) {
            ++counts.saveAgains;
            std::vector<std::pair<int, uint8_t>> elsewhere;
            if (kind == JobKind::SaveProfile) {
                // The pages show another profile with an edit the user has not saved: the profile
                // save goes again for its own profile only.
                const int shown = profile % 3 + 1;
                f->engine.SelectProfile(shown);
                const int b = ProfileBase(family, shown) + Pick(0, kProfileBlockSize - 1);
                f->engine.editImage.SetCell(b, m->mouse->ByteAt(b) ^ 0x33);
                f->engine.SetEditChanged(true);
                m->wanted[b] = (m->mouse->ByteAt(b) ^ 0x33) & 0xFF;
                m->touched.insert(b);
                elsewhere.emplace_back(b, m->mouse->ByteAt(b));
            }
            f->engine.SaveAgain(kind);
            Run();
            for (const auto& [b, before] : elsewhere) {
                if (Current() == m && m->mouse->ByteAt(b) != before) {
                    if (counts.wrong < 5)
                        ADD_FAILURE() << "Save again of a profile wrote the profile shown";
                    ++counts.wrong;
                }
            }
            if (!f->engine.restarting && kind == JobKind::SaveAll)
                AfterSave();
            return;
        }
        // The offer stays on screen while the user switches to the other mouse.
        SwitchMice();
        CutMouse* now = Current();
        if (!now || now == m)
            return;
        ++counts.staleSaveAgains;
        Edit(Pick(1, 3)); // not applied
        const std::vector<uint8_t> before = now->mouse->Memory();
        const int taken = f->engine.SaveAgain(kind);
        Run();
        if (taken != 0 || now->mouse->Memory() != before) {
            if (counts.wrong < 5)
                ADD_FAILURE() << "Save again wrote to the other mouse";
            ++counts.wrong;
        }
    }
    void Recover()
    {
        if (f->engine.restarting) {
            f->bus.DeliverPending();
            if (f->engine.restarting) {
                // Still away: it comes back.
                CutMouse* away = nullptr;
                for (CutMouse& m : mice)
                    if (f->engine.editImage.IsSamePath(m.path))
                        away = &m;
                if (away && !f->bus.MouseAt(away->path))
                    PlugIn(Index(*away));
                else if (f->timers.IsArmed(TimerRestartWait))
                    Run();
            }
            return;
        }
        // No mouse: one of them is plugged back in.
        size_t m = static_cast<size_t>(Pick(0, 1));
        PlugIn(m);
    }

    void Check(const char* when)
    {
        for (CutMouse& m : mice) {
            const auto& memory = m.mouse->Memory();
            counts.bytesChecked += static_cast<long long>(memory.size());
            // Restart commands seen since: the rate byte of that moment is in force.
            if (m.mouse->controls.size() < m.controlsSeen)
                m.controlsSeen = 0;
            for (size_t i = m.controlsSeen; i < m.mouse->controls.size(); ++i)
                if (m.mouse->controls[i] == Control(2, 0, 0))
                    m.rateInForce = m.mouse->ByteAt(ReportRate);
            m.controlsSeen = m.mouse->controls.size();
            for (size_t a = 0; a < memory.size(); ++a) {
                if (memory[a] != m.base[a] && !m.touched.count(static_cast<int>(a))) {
                    if (counts.unasked < 5)
                        ADD_FAILURE() << "unasked write at " << a << " " << when;
                    ++counts.unasked;
                }
            }
        }
        CutMouse* current = Current();
        const bool idle = !f->engine.JobActive();
        for (CutMouse& m : mice) {
            // What reached the mouse is the mouse's now: a later restore may change it.
            std::erase_if(m.wanted,
                          [&](const auto& w) { return m.mouse->ByteAt(w.first) == w.second; });
            for (const auto& [address, value] : m.wanted) {
                bool held = false;
                if (&m == current ||
                    (f->engine.restarting && f->engine.editImage.IsSamePath(m.path))) {
                    const ImageCell& cell = f->engine.editImage.cells[static_cast<size_t>(address)];
                    held = cell.dirty && (cell.value & 0xFF) == value;
                    // An editor or a running job holds it on the way to the mouse.
                    held = held || !idle;
                } else {
                    for (const auto& kept : f->engine.keptEdits)
                        if (kept.path == m.path)
                            for (const auto& [a, v] : kept.cells)
                                held = held || (a == address && (v & 0xFF) == value);
                }
                if (!held) {
                    if (counts.lost < 5)
                        ADD_FAILURE() << "edit lost at " << address << " " << when << ": mouse "
                                      << int(m.mouse->ByteAt(address)) << ", wanted " << value;
                    ++counts.lost;
                }
            }
        }
        if (!current || !idle || f->engine.restarting)
            return;
        // What the window shows as the mouse's is the mouse's; a rate that changed without a
        // restart still owes one.
        for (int a = 0; a < f->engine.editImage.imageSize; ++a) {
            const ImageCell& cell = f->engine.editImage.cells[static_cast<size_t>(a)];
            if (cell.loaded && !cell.dirty && current->mouse->ByteAt(a) != (cell.value & 0xFF)) {
                if (counts.wrong < 5)
                    ADD_FAILURE() << "window and mouse differ at " << a << " " << when;
                ++counts.wrong;
            }
        }
        if (current->mouse->ByteAt(ReportRate) != current->rateInForce &&
            !f->engine.restartPending) {
            if (counts.wrong < 5)
                ADD_FAILURE() << "a changed rate owes no restart " << when;
            ++counts.wrong;
        }
    }

    std::mt19937 random;
    std::array<CutMouse, 2> mice;
    std::unique_ptr<EngineFixture> f;
};

} // namespace cutsoak

TEST(Soak, ClosesSwitchesRestartsSaveAgainAndKeptEdits)
{
    cutsoak::CCutSoak soak;
    const int rounds = SoakRounds();
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        soak.Round();
    }
    const cutsoak::CutCounts& c = soak.counts;
    EXPECT_EQ(c.lost, 0);
    EXPECT_EQ(c.unasked, 0);
    EXPECT_EQ(c.wrong, 0);
    EXPECT_GT(c.saves, rounds / 10);
    std::printf("cut soak: %lld rounds, %lld saves, %lld saves cut short, %lld closes during jobs "
                "(%lld waited, %lld asked), %lld whole-memory jobs, %lld switches, %lld restarts "
                "(%lld met an unplug, %lld other mice taken after the wait), %lld save-again, "
                "%lld stale save-again refused, %lld offers of kept edits (%lld taken), %lld "
                "bytes checked, %d lost, %d unasked, %d wrong\n",
                c.rounds, c.saves, c.cutSaves, c.closes, c.closesWaited, c.closesAsked,
                c.memoryJobs, c.switches, c.restarts, c.restartUnplugs, c.takenAfterWait,
                c.saveAgains, c.staleSaveAgains, c.offers, c.offersTaken, c.bytesChecked, c.lost,
                c.unasked, c.wrong);
}

} // namespace
} // namespace vantor

namespace vantor {
namespace {

// One mouse the action soak plugs in: its memory when the window and it last agreed, and the
// addresses the user's actions may have changed since.
struct SoakMouse
{
    int model = 0;
    uint16_t product = 0;
    std::shared_ptr<CSimulatedMouse> mouse;
    std::u16string path;
    std::vector<uint8_t> base;
    std::set<int> touched;
};

// Strings a mouse may hold that the editors do not write the way they read them: a leading
// delay, split and zero delays, a single 255-tick delay, a macro longer than its list.
void PutForeignStrings(CSimulatedMouse& mouse, int family)
{
    auto& memory = mouse.Memory();
    const auto put = [&](int block, std::vector<int> bytes) {
        memory[static_cast<size_t>(block)] = static_cast<uint8_t>(bytes.size());
        memory[static_cast<size_t>(block + 1)] = 0x50;
        memory[static_cast<size_t>(block + 2)] = 1;
        for (size_t i = 0; i < bytes.size(); ++i)
            memory[static_cast<size_t>(block + 3) + i] = static_cast<uint8_t>(bytes[i]);
    };
    put(MacroBlockAddress(family, 1, 2), {0x01, 0x05, 0x04, 0x84});
    put(MacroBlockAddress(family, 1, 3), {0x04, 0x01, 0x05, 0x01, 0x06, 0x84});
    put(MacroBlockAddress(family, 2, 1), {0x04, 0x01, 0x00, 0x84, 0x01, 0xFF});
    std::vector<int> full;
    for (int i = 0; i < 125; ++i)
        full.push_back(0x04 + i % 20);
    put(MacroBlockAddress(family, 3, 0), full);
}

// The user's actions at random on the mice of one model family, every model and layout of it,
// one plugged in at a time, with faults in the exchanges. After every action: no byte of a mouse
// changed unless a user action changed that address, and every cell the window believes the mouse
// holds unchanged is the mouse's byte. After every save that succeeded: every byte the window
// shows equals the mouse's, and every edit the user still holds reached the mouse.
class CActionSoak
{
public:
    CActionSoak(std::vector<std::pair<int, uint16_t>> models, unsigned seed)
        : settings(dir.path() + "/settings.ini", QSettings::IniFormat), recorder(f.engine),
          random(seed)
    {
        f.engine.SetLibrary(&settings, &dialogs, dir.path());
        for (const auto& [model, product] : models) {
            SoakMouse m;
            m.model = model;
            m.product = product;
            m.mouse = MakeFactoryMouse(model, product);
            m.mouse->logExchanges = false;
            m.mouse->Seed(seed + static_cast<unsigned>(mice.size()));
            PutForeignStrings(*m.mouse, FamilyOf(model) == kFamilyKX52 ? kKX52 : kKX41);
            m.base = m.mouse->Memory();
            mice.push_back(std::move(m));
        }
        f.engine.RegisterNotify();
        Connect(0);
    }

    bool Chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; }
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    SoakMouse& Current() { return mice[current]; }
    int Family() const { return f.engine.editImage.Family(); }
    int Profile() const { return f.engine.transfer.currentProfile; }
    bool Idle() const { return f.engine.connected == 1 && !f.engine.JobActive(); }

    // The end of one user action, as the window's history sees it: what changed is one step; the
    // user wants what the image now holds at its addresses.
    void Record()
    {
        EditStep step = recorder.Take();
        if (step.Empty())
            return;
        Learn(step);
        undo.push_back(std::move(step));
        redo.clear();
    }
    void Learn(const EditStep& step)
    {
        for (const CellChange& change : step.cells) {
            const int a = change.address;
            Current().touched.insert(a);
            const ImageCell& cell = f.engine.editImage.cells[static_cast<size_t>(a)];
            if (cell.dirty) {
                intent[a] = cell.value & 0xFF;
            } else {
                // Nothing to save here: the mouse must keep the byte it had.
                intent.erase(a);
                if (Current().mouse->ByteAt(a) == Current().base[static_cast<size_t>(a)])
                    Current().touched.erase(a);
            }
        }
    }
    void Undo(bool back)
    {
        std::vector<EditStep>& from = back ? undo : redo;
        std::vector<EditStep>& to = back ? redo : undo;
        if (from.empty())
            return;
        EditStep step = std::move(from.back());
        from.pop_back();
        // A list that showed its string as the image held it shows, after the undo, the string the
        // image then holds (unless the step itself puts rows back into it).
        std::array<bool, kMacroLists + kScriptLists> inSync{};
        for (int i = 0; i < kMacroLists + kScriptLists; ++i)
            inSync[static_cast<size_t>(i)] =
                f.engine.strings.ParsedAt(i) && !f.engine.strings.EditedAt(i);
        for (const ListChange& change : step.lists)
            inSync[static_cast<size_t>(change.list)] = false;
        const auto cellsBefore = f.engine.editImage.cells;
        recorder.Apply(step, back);
        // Rows put back into a closed editor go into the image as the undo's own cells.
        for (int a = 0; a < kImageCells; ++a) {
            const ImageCell& was = cellsBefore[static_cast<size_t>(a)];
            const ImageCell& now = f.engine.editImage.cells[static_cast<size_t>(a)];
            if (was.value != now.value || was.dirty != now.dirty)
                Learn(a);
        }
        // As the window's history: the changed state comes from the image as it is now.
        f.engine.RecomputeEditChanged();
        for (int i = 0; i < kMacroLists + kScriptLists; ++i) {
            if (inSync[static_cast<size_t>(i)] && f.engine.strings.ParsedAt(i) &&
                f.engine.strings.EditedAt(i)) {
                if (lost < 5)
                    ADD_FAILURE() << "after an undo editor " << i << " shows rows the image lacks";
                ++lost;
            }
        }
        openEdited = true;
        Learn(step);
        to.push_back(std::move(step));
    }

    // Runs what is armed to its end with plug events between ticks, the restart's return
    // included; the job's reads and writes are no step of the history.
    void Run()
    {
        RunWithEvents(f);
        recorder.Rebase();
        Follow();
    }
    // The window lost the mouse: what it held unsaved is gone with the connection.
    void Disconnected()
    {
        intent.clear();
        undo.clear();
        redo.clear();
    }

    // Mouse m alone on the bus, connected and loaded without faults; the program starts afresh.
    void Connect(size_t m)
    {
        for (const auto& path : f.bus.Paths())
            f.bus.Unplug(path);
        f.bus.DeliverPending();
        CheckUnasked("before a connection");
        // A fresh program knows nothing of the edits the one before kept for a mouse's return.
        f.engine.keptEdits.clear();
        current = m;
        SoakMouse& mouse = Current();
        mouse.mouse->faults = {};
        mouse.path = f.bus.Plug(mouse.mouse, mouse.path);
        f.bus.DeliverPending();
        RunWithEvents(f);
        mouse.base = mouse.mouse->Memory();
        mouse.touched.clear();
        Disconnected();
        if (f.engine.connected && Family() == kKX52)
            Learn(KX52SettingByte);
        recorder.Rebase();
        ++connections;
    }
    void Learn(int address)
    {
        Current().touched.insert(address);
        const ImageCell* cell = f.engine.editImage.Cell(address);
        if (cell && cell->dirty)
            intent[address] = cell->value & 0xFF;
        else
            intent.erase(address);
    }

    // A save with faults in its exchanges: OK, Apply or a transfer button's save. A save that
    // ends with the restart command meets the mouse's leaving and return in one of several ways.
    bool Save(const std::function<void()>& start, bool all)
    {
        SoakMouse& mouse = Current();
        if (Chance(20))
            mouse.mouse->faults.failRate = 0.02;
        if (Chance(10))
            mouse.mouse->faults.unplugAfter = Pick(1, 40);
        const size_t messages = f.view.boxes.shown.size();
        const int closes = f.view.closes;
        bool restarted = false;
        start();
        while (f.timers.FireNext()) {
            if (f.engine.restarting && !restarted) {
                restarted = true;
                mouse.mouse->faults.failRate = 0;
                if (all)
                    CheckSaved("before the restart");
                RestartMeets();
            }
            f.bus.DeliverPending();
        }
        f.bus.DeliverPending();
        mouse.mouse->faults.failRate = 0;
        mouse.mouse->faults.unplugAfter = -1;
        recorder.Rebase();
        const size_t saved = current;
        Follow();
        if (restarted) {
            ++saves;
            ++restarts;
            if (f.view.closes > closes)
                Connect(current); // OK closed the program after the save
            return true;
        }
        // A save cut by an unplug (the window may then hold another mouse) or that said it failed;
        // a question the user answered is no failure.
        bool told = false;
        for (size_t i = messages; i < f.view.boxes.shown.size(); ++i)
            told = told || f.view.boxes.shown[i].icon != BoxIcon::Question;
        if (told || !f.engine.connected || current != saved) {
            ++failedSaves;
            return false;
        }
        ++saves;
        if (all)
            CheckSaved("after a save");
        if (f.view.closes > closes)
            Connect(current); // the program ended; its next start loads afresh
        return true;
    }
    // The restart command was sent; the mouse's leaving and return wait to be delivered. It comes
    // back, or is unplugged before the window sees it return, or another mouse arrives meanwhile.
    void RestartMeets()
    {
        const int way = Pick(0, 2);
        if (way == 1) {
            f.bus.Unplug(Current().path);
        } else if (way == 2 && mice.size() > 1) {
            SoakMouse& other = mice[(current + 1) % mice.size()];
            other.mouse->faults = {};
            other.path = f.bus.Plug(other.mouse, other.path);
        }
    }
    // After plug events the window may hold another mouse, or none.
    void Follow()
    {
        if (!f.engine.connected) {
            Disconnected();
            return;
        }
        for (size_t m = 0; m < mice.size(); ++m) {
            if (m != current && f.engine.editImage.IsSamePath(mice[m].path)) {
                // The window connected the other mouse and loaded it afresh.
                current = m;
                mice[m].base = mice[m].mouse->Memory();
                mice[m].touched.clear();
                Disconnected();
                if (Family() == kKX52)
                    Learn(KX52SettingByte);
            }
        }
    }
    void Restart()
    {
        if (f.bus.Paths().empty())
            f.bus.Plug(Current().mouse, Current().path);
        RunWithEvents(f);
        recorder.Rebase();
        Follow();
    }

    // What the mouse and the window agree on after a save of all changes.
    void CheckSaved(const char* when)
    {
        SoakMouse& mouse = Current();
        if (!f.engine.connected || !f.engine.unheldAddresses.empty())
            return;
        for (const auto& [address, value] : intent) {
            if (mouse.mouse->ByteAt(address) != value) {
                if (lost < 5)
                    ADD_FAILURE() << "edit lost at " << address << " " << when;
                ++lost;
            }
        }
        // Every byte the window shows is the mouse's.
        for (int a = 0; a < f.engine.editImage.imageSize; ++a) {
            const ImageCell& cell = f.engine.editImage.cells[static_cast<size_t>(a)];
            if (!cell.loaded && !cell.dirty)
                continue;
            ++shownChecked;
            if ((cell.value & 0xFF) != mouse.mouse->ByteAt(a) || cell.dirty) {
                if (lost < 5)
                    ADD_FAILURE() << "the window shows another byte than the mouse at " << a << " "
                                  << when;
                ++lost;
            }
        }
        for (int i = 0; i < kMacroLists + kScriptLists; ++i) {
            if (f.engine.strings.ParsedAt(i) && f.engine.strings.EditedAt(i) &&
                StoreWouldChange(f.engine.editImage, f.engine.strings.SlotAt(i),
                                 *f.engine.strings.ListAt(i))) {
                if (lost < 5)
                    ADD_FAILURE() << "editor " << i << " shows rows the mouse lacks " << when;
                ++lost;
            }
        }
        CheckUnasked(when);
        mouse.base = mouse.mouse->Memory();
        mouse.touched.clear();
        intent.clear();
    }
    // No byte changed that the user did not change; a cell the window thinks needs no write is
    // the mouse's byte.
    void CheckUnasked(const char* when)
    {
        for (SoakMouse& mouse : mice) {
            const auto& memory = mouse.mouse->Memory();
            for (size_t a = 0; a < memory.size(); ++a) {
                if (memory[a] != mouse.base[a] && !mouse.touched.count(static_cast<int>(a))) {
                    if (unasked < 5)
                        ADD_FAILURE() << "unasked write at " << a << " " << when;
                    ++unasked;
                    mouse.base[a] = memory[a];
                }
            }
            bytesChecked += static_cast<long long>(memory.size());
        }
        if (!Idle() || f.engine.restarting || f.bus.Paths().empty())
            return;
        const SoakMouse& mouse = mice[current];
        for (int a = 0; a < f.engine.editImage.imageSize; ++a) {
            const ImageCell& cell = f.engine.editImage.cells[static_cast<size_t>(a)];
            if (!cell.loaded || cell.dirty)
                continue;
            ++ownerChecked;
            if ((cell.value & 0xFF) != mouse.mouse->ByteAt(a) ||
                cell.mouse != (cell.value & 0xFF)) {
                if (unasked < 5)
                    ADD_FAILURE() << "the window thinks the mouse holds " << (cell.value & 0xFF)
                                  << " at " << a << " but it holds " << int(mouse.mouse->ByteAt(a))
                                  << " " << when;
                ++unasked;
            }
        }
    }

    // Stores the open editor's rows as leaving it, OK, Apply or a save does; rows the user did not
    // touch since the editor opened leave the string exactly as it is.
    void StoreOpen(const std::function<void()>& store)
    {
        Record();
        const int mode = f.engine.editMode;
        const StringSlot slot = mode == 0 ? StringSlot{} : f.engine.strings.SlotAt(OpenIndex());
        store();
        EditStep step = recorder.Take();
        if (slot.valid && !openEdited) {
            for (const CellChange& change : step.cells) {
                const int a = change.address;
                if (a == slot.lengthAddress || a == slot.lengthHighAddress ||
                    (a >= slot.dataAddress && a < slot.dataAddress + slot.capacity)) {
                    if (unasked < 5)
                        ADD_FAILURE() << "a string the user did not edit was rewritten at " << a;
                    ++unasked;
                }
            }
        }
        if (!step.Empty()) {
            Learn(step);
            undo.push_back(std::move(step));
            redo.clear();
        }
    }

    // A file of the library for the current mode: one of a few names, so that loads find them.
    QString FileName(int mode, int n) const
    {
        static const char* kExtensions[] = {"pf0", "mac", "sh"};
        return QStringLiteral("f%1.%2").arg(n).arg(kExtensions[mode]);
    }
    // Selects one of the library's files of the current mode; false when there is none.
    bool SelectFile()
    {
        const int mode = f.engine.editMode;
        const int n = Pick(0, 2);
        QString entry;
        switch (mode) {
        case 0:
            if (!QFile::exists(f.engine.folders.profileLibPath + "/" + FileName(0, n)))
                return false;
            f.engine.profileSelection = {true, false, 0, QStringLiteral("f%1").arg(n)};
            return true;
        case 1:
            if (MacroEntryCheck(f.engine.folders.macroLibPath, FileName(1, n), entry) != 1)
                return false;
            f.engine.macroSelection = {0, entry};
            return true;
        default:
            if (ScriptEntryCheck(f.engine.folders.scriptLibPath, FileName(2, n), entry) != 1)
                return false;
            f.engine.scriptSelection = {0, entry};
            return true;
        }
    }
    // Addresses of the last job's list: what an upload may have written.
    void TouchJobList()
    {
        for (int i = 0; i < f.engine.transfer.listCount; ++i)
            Current().touched.insert(f.engine.transfer.transferList[static_cast<size_t>(i)]);
    }
    // After an upload the window shows what the mouse now holds, except where the user's change
    // waits to be saved: that change stays the user's.
    void AfterUpload()
    {
        for (int i = 0; i < f.engine.transfer.listCount; ++i) {
            const int a = f.engine.transfer.transferList[static_cast<size_t>(i)];
            if (!f.engine.editImage.cells[static_cast<size_t>(a)].dirty)
                intent.erase(a);
        }
    }
    // A load from the mouse replaces what the image held at the addresses it read (its list and
    // the bytes its builders read at once).
    void DropReadAddresses()
    {
        for (auto it = intent.begin(); it != intent.end();) {
            if (f.engine.editImage.cells[static_cast<size_t>(it->first)].dirty)
                ++it;
            else
                it = intent.erase(it);
        }
    }
    CLVCmdList* OpenList()
    {
        if (f.engine.editMode == 1)
            return f.engine.strings.MacroList(Profile(), f.engine.transfer.selectedMacro - 2);
        if (f.engine.editMode == 2)
            return f.engine.strings.ScriptList(f.engine.transfer.selectedScript);
        return nullptr;
    }
    int OpenIndex() const
    {
        if (f.engine.editMode == 1)
            return (Profile() - 1) * kMacroSlots + f.engine.transfer.selectedMacro - 2;
        return kMacroLists + f.engine.transfer.selectedScript;
    }

    EngineFixture f;
    QTemporaryDir dir;
    QSettings settings;
    CSoakDialogs dialogs;
    CEditRecorder recorder;
    std::mt19937 random;
    std::vector<SoakMouse> mice;
    size_t current = 0;
    std::vector<EditStep> undo;
    std::vector<EditStep> redo;
    std::map<int, int> intent; // what the user wants on the mouse, by address
    bool openEdited = false;   // the user changed the open editor's rows since it opened
    std::vector<QString> backups;
    long long saves = 0, failedSaves = 0, connections = 0, restarts = 0, bytesChecked = 0;
    long long shownChecked = 0, ownerChecked = 0, closesDroppingEdits = 0;
    int lost = 0, unasked = 0;
};

// One thing a user can do, with how often the soak does it. An action runs only when the window
// is idle and connected; it may leave an editor open.
struct SoakAction
{
    const char* name;
    int weight;
    void (*run)(CActionSoak& s);
};

void OpenEditor(CActionSoak& s)
{
    CMainFrameEngine& e = s.f.engine;
    s.StoreOpen([&] { e.LeaveEditor(); });
    s.openEdited = false;
    TransferState& t = e.transfer;
    const int p = s.Profile();
    if (s.Chance(60)) {
        t.selectedMacro = s.Pick(2, 7);
        const int k = t.selectedMacro - 2;
        e.strings.OpenMacro(p, k,
                            t.macroLoaded[static_cast<size_t>(p - 1)][static_cast<size_t>(k)]);
        e.SetEditMode(1);
    } else {
        t.selectedScript = s.Pick(0, ScriptCount(s.Family()) - 1);
        const int script = t.selectedScript;
        const StringSlot slot = ScriptSlot(s.Family(), script);
        e.SetEditMode(2);
        if (!t.scriptLoaded[static_cast<size_t>(script)] && StoredLength(e.editImage, slot) != 0) {
            // The page loads a referenced script it lacks before it opens it.
            if (e.StartJob(JobKind::LoadScript) == 1) {
                s.Run();
                s.DropReadAddresses();
            }
            if (!s.Idle())
                return;
        }
        e.strings.OpenScript(script, t.scriptLoaded[static_cast<size_t>(script)]);
    }
    s.Record();
}

void EditRows(CActionSoak& s)
{
    CLVCmdList* list = s.OpenList();
    if (!list || !s.f.engine.strings.ParsedAt(s.OpenIndex()))
        return;
    for (int i = s.Pick(1, 3); i > 0; --i) {
        const int what = s.Pick(0, 3);
        if (what == 0 && list->RowCount() > 0) {
            list->ClearSelection();
            list->SelectRow(s.Pick(0, list->RowCount() - 1));
            list->DeleteSelected();
        } else if (what == 1 && list->RowCount() > 1) {
            list->ClearSelection();
            list->SelectRow(s.Pick(1, list->RowCount() - 1));
            list->MoveUp();
        } else {
            const int key = s.Pick(0x04, 0x1D);
            list->Append(key);
            list->Append(key | kReleaseBit);
        }
    }
    s.openEdited = true;
    s.Record();
}

void ClearEditor(CActionSoak& s)
{
    CMainFrameEngine& e = s.f.engine;
    TransferState& t = e.transfer;
    if (e.editMode == 1) {
        const int k = t.selectedMacro - 2;
        if (e.strings.ClearMacro(s.Profile(), k) == 1)
            t.macroLoaded[static_cast<size_t>(s.Profile() - 1)][static_cast<size_t>(k)] = 1;
    } else if (e.editMode == 2) {
        if (e.strings.ClearScript(t.selectedScript) == 1)
            t.scriptLoaded[static_cast<size_t>(t.selectedScript)] = 1;
    }
    s.openEdited = true;
    s.Record();
}

void ChooseHeader(CActionSoak& s)
{
    CMainFrameEngine& e = s.f.engine;
    const TransferState& t = e.transfer;
    if (e.editMode == 0 || !e.strings.ParsedAt(s.OpenIndex()))
        return;
    static constexpr int kModes[] = {kRunFire, kRunLoop, kRunKeepFiring};
    const bool step = s.Chance(50);
    int changed = 0;
    if (e.editMode == 1)
        changed = step ? e.strings.ChooseMacroDelayStep(s.Profile(), t.selectedMacro - 2,
                                                        s.Pick(0, kDelaySteps - 1))
                       : e.strings.ChooseMacroRunMode(s.Profile(), t.selectedMacro - 2,
                                                      kModes[s.Pick(0, 2)]);
    else
        changed =
            step ? e.strings.ChooseScriptDelayStep(t.selectedScript, s.Pick(0, kDelaySteps - 1))
                 : e.strings.ChooseScriptRunMode(t.selectedScript, kModes[s.Pick(0, 2)]);
    if (changed)
        e.SetEditChanged(true);
    s.Record();
}

void LeaveEditor(CActionSoak& s)
{
    s.StoreOpen([&] { s.f.engine.LeaveEditor(); });
}

void EditButtonByte(CActionSoak& s)
{
    const int address = ProfileBase(s.Family(), s.Pick(1, 3)) + s.Pick(0, kProfileBlockSize - 1);
    s.f.engine.editImage.SetCell(address, s.Pick(0, 255));
    s.f.engine.SetEditChanged(true);
    s.Record();
}

void EditReportRate(CActionSoak& s)
{
    CMainFrameEngine& e = s.f.engine;
    e.editImage.SetCell(ReportRate, e.editImage.ValueAt(ReportRate) ^ 1);
    e.restartPending = 1;
    e.SetEditChanged(true);
    s.Record();
}

void SaveAll(CActionSoak& s, bool ok)
{
    CMainFrameEngine& e = s.f.engine;
    // The window stores the open editor's rows when OK or Apply is pressed.
    s.StoreOpen([&] { e.StoreOpenEditor(); });
    s.Save([&] { ok ? e.OnOk() : e.OnApply(); }, true);
}

void SaveAgainAfterAStuckByte(CActionSoak& s)
{
    CMainFrameEngine& e = s.f.engine;
    const int address = ProfileBase(s.Family(), s.Profile()) + s.Pick(10, kProfileBlockSize - 1);
    e.editImage.SetCell(address, (e.editImage.ValueAt(address) + 1) & 0xFF);
    e.SetEditChanged(true);
    s.Record();
    e.StoreOpenEditor();
    s.Record();
    s.Current().mouse->faults.stuckAddresses = {address};
    e.OnApply();
    s.Run();
    s.Current().mouse->faults.stuckAddresses.clear();
    if (!s.Idle())
        return;
    // The byte did not hold; the user takes the offer to save again.
    s.Save([&] { e.SaveAgain(JobKind::SaveAll); }, true);
}

void Undo(CActionSoak& s)
{
    s.Undo(true);
}

void Redo(CActionSoak& s)
{
    s.Undo(false);
}

void SelectProfile(CActionSoak& s)
{
    s.StoreOpen([&] { s.f.engine.LeaveEditor(); });
    s.f.engine.SetEditMode(0);
    s.f.engine.SelectProfile(s.Pick(1, 3));
}

// The six transfer buttons, on whatever the current mode selects.
void LoadFromMouse(CActionSoak& s)
{
    if (s.f.engine.StartJob(s.f.engine.editMode == 0   ? JobKind::LoadProfile
                            : s.f.engine.editMode == 1 ? JobKind::LoadMacro
                                                       : JobKind::LoadScript) != 1)
        return;
    s.Run();
    s.DropReadAddresses();
    // The open editor shows the string anew, and a delay step the selector lacks becomes its
    // first step, as at every opening.
    if (s.Idle() && s.f.engine.editMode != 0)
        s.Learn(s.f.engine.strings.SlotAt(s.OpenIndex()).delayStepAddress);
}

void SaveToMouse(CActionSoak& s)
{
    CMainFrameEngine& e = s.f.engine;
    const JobKind kind = e.editMode == 0   ? JobKind::SaveProfile
                         : e.editMode == 1 ? JobKind::SaveMacro
                                           : JobKind::SaveScript;
    // The save stores the open editor's rows first.
    if (e.editMode != 0)
        s.StoreOpen([&] { e.StoreOpenEditor(); });
    if (s.Save([&] { e.StartJob(kind); }, false)) {
        for (int i = 0; i < e.transfer.listCount; ++i) {
            const int a = e.transfer.transferList[static_cast<size_t>(i)];
            const auto it = s.intent.find(a);
            if (it != s.intent.end() && s.Current().mouse->ByteAt(a) != it->second) {
                if (s.lost < 5)
                    ADD_FAILURE() << "edit lost at " << a << " by a save from the editor";
                ++s.lost;
            }
            s.intent.erase(a);
        }
    }
}

void Download(CActionSoak& s)
{
    CMainFrameEngine& e = s.f.engine;
    s.dialogs.name = s.FileName(e.editMode, s.Pick(0, 2));
    if (e.StartJob(e.editMode == 0   ? JobKind::DownloadProfile
                   : e.editMode == 1 ? JobKind::DownloadMacro
                                     : JobKind::DownloadScript) == 1)
        s.Run();
}

void Upload(CActionSoak& s)
{
    CMainFrameEngine& e = s.f.engine;
    if (!s.SelectFile())
        return;
    const JobKind kind = e.editMode == 0   ? JobKind::UploadProfile
                         : e.editMode == 1 ? JobKind::UploadMacro
                                           : JobKind::UploadScript;
    if (s.Chance(10))
        s.Current().mouse->faults.unplugAfter = s.Pick(1, 60);
    const int started = e.StartJob(kind);
    // The user asked for every byte of the file's area to go to the mouse.
    s.TouchJobList();
    if (started == 1)
        s.Run();
    s.Current().mouse->faults.unplugAfter = -1;
    if (s.f.engine.connected)
        s.AfterUpload();
}

void SaveToLibrary(CActionSoak& s)
{
    s.dialogs.name = s.FileName(s.f.engine.editMode, s.Pick(0, 2));
    s.StoreOpen([&] { s.f.engine.SaveToLibrary(); });
}

void LoadFromLibrary(CActionSoak& s)
{
    if (!s.SelectFile())
        return;
    s.f.engine.LoadFromLibrary();
    s.Record();
}

// A file tried on another profile (or, in an editor, the open string) and taken back at once.
void TryAFileAndUndo(CActionSoak& s)
{
    if (s.f.engine.editMode == 0)
        s.f.engine.SelectProfile(s.Pick(1, 3));
    LoadFromLibrary(s);
    if (s.Chance(70))
        s.Undo(true);
}

void Backup(CActionSoak& s)
{
    const QString file = QStringLiteral("%1/b%2.vbk").arg(s.dir.path()).arg(s.backups.size() % 4);
    if (s.f.engine.StartBackup(file) == 1) {
        s.Run();
        if (std::find(s.backups.begin(), s.backups.end(), file) == s.backups.end())
            s.backups.push_back(file);
    }
}

void VerifyOrRestore(CActionSoak& s, bool restore)
{
    if (s.backups.empty())
        return;
    BackupImage backup;
    const QString file = s.backups[static_cast<size_t>(s.Pick(0, int(s.backups.size()) - 1))];
    if (ReadBackupFile(file, backup) != BackupRefusal::None)
        return;
    CMainFrameEngine& e = s.f.engine;
    const bool yes = s.Chance(70);
    s.f.view.boxes.answer = yes ? kBoxOk : kBoxCancel;
    const int started = restore ? e.StartRestore(backup, file) : e.StartVerify(backup, file);
    if (started != 1) {
        s.f.view.boxes.answer = kBoxOk;
        return;
    }
    // A restore writes what the backup holds where the mouse differs; it gives up the edits not
    // yet saved, as its question says.
    if (restore) {
        for (size_t a = 0; a < backup.bytes.size(); ++a)
            if (backup.bytes[a] != s.Current().mouse->Memory()[a])
                s.Current().touched.insert(static_cast<int>(a));
    }
    s.Run();
    s.f.view.boxes.answer = kBoxOk;
    if (restore && yes && !s.f.view.lastMemoryReport.differences.empty()) {
        s.intent.clear();
        if (s.f.engine.restarting)
            s.Restart();
    }
}

// Cancel, alone or while a job of any kind runs; the give-up question answered at random.
void CloseDuringAJob(CActionSoak& s)
{
    CMainFrameEngine& e = s.f.engine;
    const int kind = s.Pick(0, 7);
    bool restoreStarted = false;
    switch (kind) {
    case 0:
        break; // no job
    case 1:
        e.StoreOpenEditor();
        s.Record();
        e.OnApply();
        break;
    case 2:
        e.StartJob(JobKind::LoadProfile);
        break;
    case 3:
        Backup(s);
        e.StartBackup(s.dir.path() + "/closing.vbk");
        break;
    case 4:
        if (s.SelectFile()) {
            const int mode = e.editMode;
            e.StartJob(mode == 0   ? JobKind::UploadProfile
                       : mode == 1 ? JobKind::UploadMacro
                                   : JobKind::UploadScript);
            s.TouchJobList();
        }
        break;
    case 5:
        s.dialogs.name = s.FileName(e.editMode, 0);
        e.StartJob(e.editMode == 0   ? JobKind::DownloadProfile
                   : e.editMode == 1 ? JobKind::DownloadMacro
                                     : JobKind::DownloadScript);
        break;
    case 6:
        if (!s.backups.empty()) {
            BackupImage backup;
            const QString file = s.backups.front();
            restoreStarted = ReadBackupFile(file, backup) == BackupRefusal::None &&
                             e.StartRestore(backup, file) == 1;
            if (restoreStarted)
                for (size_t a = 0; a < backup.bytes.size(); ++a)
                    if (backup.bytes[a] != s.Current().mouse->Memory()[a])
                        s.Current().touched.insert(static_cast<int>(a));
        }
        break;
    default:
        e.StartJob(JobKind::SaveProfile);
        break;
    }
    // A close during a restore's writes waits for the end of the restore, which reloads.
    const bool restoring = kind == 6 && e.JobActive();
    for (int i = s.Pick(0, restoring ? 7000 : 5); i > 0; --i)
        s.f.timers.FireNext();
    // A restore that has written and reloaded gave up the unsaved edits, as its question said.
    if (restoreStarted && !e.JobActive() && !s.f.view.lastMemoryReport.differences.empty())
        s.intent.clear();
    // A wish the mouse already holds (a restore or an upload brought the same byte) is no edit
    // a close can give up.
    bool unsaved = e.OpenEditorUnstored();
    for (const auto& [address, value] : s.intent)
        unsaved = unsaved || s.Current().mouse->ByteAt(address) != value;
    const size_t questions = s.f.view.boxes.shown.size();
    const int closes = s.f.view.closes;
    s.f.view.boxes.answer = s.Chance(50) ? kBoxOk : kBoxCancel;
    const bool closed = e.OnCancel();
    s.f.view.boxes.answer = kBoxOk;
    if (closed) {
        if (unsaved && s.f.view.boxes.shown.size() == questions && s.closesDroppingEdits++ < 5)
            ADD_FAILURE() << "a close gave up unsaved edits without asking";
        // The window closed; what was not saved is given up and the next start loads afresh.
        RunWithEvents(s.f);
        s.Connect(s.current);
        return;
    }
    s.Run();
    if (!e.connected)
        return;
    if (kind == 4)
        s.AfterUpload();
    // A close that the user called off leaves the load to finish: it brought the mouse's bytes.
    if (kind == 2)
        s.DropReadAddresses();
    if (restoring)
        s.intent.clear(); // the restore's question said the unsaved edits are given up
    if (s.f.view.closes > closes) {
        // A close during a write job waits for its end, then the program ends.
        if (kind == 1 && e.unheldAddresses.empty()) {
            ++s.saves;
            s.CheckSaved("after a close during a save");
        }
        s.Connect(s.current);
    }
}

void Replug(CActionSoak& s)
{
    s.Connect(s.current);
}

void SwitchMouse(CActionSoak& s)
{
    s.Connect((s.current + static_cast<size_t>(s.Pick(1, int(s.mice.size()) - 1))) % s.mice.size());
}

void UnplugDuringAJob(CActionSoak& s)
{
    CMainFrameEngine& e = s.f.engine;
    s.Current().mouse->faults.unplugAfter = s.Pick(1, 80);
    const int kind = s.Pick(0, 2);
    if (kind == 0) {
        e.StoreOpenEditor();
        s.Record();
        e.OnApply();
    } else if (kind == 1) {
        LoadFromMouse(s);
    } else {
        e.StartBackup(s.dir.path() + "/cut.vbk");
    }
    s.Run();
    s.Current().mouse->faults.unplugAfter = -1;
    if (!e.connected)
        s.Connect(s.current);
}

// clang-format off
const SoakAction kSoakActions[] = {
    {"edit a button byte",            14, EditButtonByte},
    {"edit the report rate",           3, EditReportRate},
    {"Apply",                          8, [](CActionSoak& s) { SaveAll(s, false); }},
    {"OK",                             3, [](CActionSoak& s) { SaveAll(s, true); }},
    {"save again after a stuck byte",  1, SaveAgainAfterAStuckByte},
    {"undo",                           7, Undo},
    {"redo",                           3, Redo},
    {"open an editor",                 7, OpenEditor},
    {"edit rows",                      7, EditRows},
    {"CLEAR",                          2, ClearEditor},
    {"delay step or run mode",         2, ChooseHeader},
    {"leave the editor",               4, LeaveEditor},
    {"select a profile",               4, SelectProfile},
    {"load from the mouse",            4, LoadFromMouse},
    {"save to the mouse",              3, SaveToMouse},
    {"download",                       3, Download},
    {"upload",                         3, Upload},
    {"save to the library",            3, SaveToLibrary},
    {"load from the library",          4, LoadFromLibrary},
    {"try a library file and undo",    2, TryAFileAndUndo},
    {"backup",                         1, Backup},
    {"verify",                         1, [](CActionSoak& s) { VerifyOrRestore(s, false); }},
    {"restore",                        1, [](CActionSoak& s) { VerifyOrRestore(s, true); }},
    {"close, alone or during a job",   2, CloseDuringAJob},
    {"unplug during a job",            1, UnplugDuringAJob},
    {"replug the mouse",               1, Replug},
    {"switch to another mouse",        1, SwitchMouse},
};
// clang-format on

// The mouse as text: exported, its DPI settings changed, applied after the summary as the
// question (answered no at times). A yes saves the file's bytes and the user's pending edits.
void ApplyText(CActionSoak& s)
{
    CMainFrameEngine& e = s.f.engine;
    if (e.StartTextExport({}) != 1)
        return;
    s.Run();
    if (!s.Idle() || e.textJob.text.isEmpty())
        return;
    QString text = e.textJob.text;
    text.replace(QRegularExpression(QStringLiteral("(?m)^active = \\d$")),
                 QStringLiteral("active = %1").arg(s.Pick(1, 4)));
    text.replace(QRegularExpression(QStringLiteral("(?m)^levels = \\d$")),
                 QStringLiteral("levels = %1").arg(s.Pick(1, 4)));
    CMouseText parsed;
    TextError error;
    ASSERT_EQ(parsed.Parse(text, error), 1) << error.what.toStdString();
    // The rows of an open editor go into the edit copy first, as the window stores them.
    if (e.editMode != 0)
        s.StoreOpen([&] { e.StoreOpenEditor(); });
    auto tried = TextScratchCopy(e.editImage);
    ASSERT_EQ(parsed.SetInto(*tried, error), 1) << error.what.toStdString();
    std::map<int, int> changes;
    for (int a = 0; a < e.editImage.imageSize; ++a) {
        const ImageCell& now = e.editImage.cells[static_cast<size_t>(a)];
        const ImageCell& then = tried->cells[static_cast<size_t>(a)];
        if (then.value != now.value || (then.dirty && !now.dirty))
            changes[a] = then.value & 0xFF;
    }
    // A file that changes nothing in the edit copy saves nothing; a no to the summary neither.
    if (changes.empty() || s.Chance(20)) {
        s.f.view.boxes.answer = kBoxCancel;
        e.StartTextApply(std::move(parsed), QStringLiteral("soak.toml"));
        s.Run();
        s.f.view.boxes.answer = kBoxOk;
        return;
    }
    for (const auto& [address, value] : changes) {
        s.Current().touched.insert(address);
        s.intent[address] = value;
    }
    s.Save([&] { e.StartTextApply(std::move(parsed), QStringLiteral("soak.toml")); }, true);
}

// clang-format off
const SoakAction kTextSoakActions[] = {
    {"apply a text file",              2, ApplyText},
};
// clang-format on

// Every action of the soak: the table above, then any further block of actions.
std::vector<SoakAction> AllSoakActions()
{
    std::vector<SoakAction> all(std::begin(kSoakActions), std::end(kSoakActions));
    all.insert(all.end(), std::begin(kTextSoakActions), std::end(kTextSoakActions));
    return all;
}

struct SoakFamily
{
    const char* name;
    std::vector<std::pair<int, uint16_t>> models; // model code and product id (its layout)
    bool timedReads = false; // the window's timed read ticks, timed by the recorded pauses
};

class ActionSoak : public ::testing::TestWithParam<SoakFamily>
{
};

TEST_P(ActionSoak, EveryUserActionKeepsTheMouseAndTheWindowTrue)
{
    const SoakFamily& family = GetParam();
    // VANTOR_SOAK_SEED varies the user's choices from run to run.
    const char* seedText = std::getenv("VANTOR_SOAK_SEED");
    const unsigned seed = seedText ? static_cast<unsigned>(std::atoi(seedText)) : 20270102u;
    CActionSoak s(family.models, seed + static_cast<unsigned>(family.models.front().first));
    CRecordedPauseClock clock(s.f.pauser);
    if (family.timedReads) {
        s.f.engine.tickClock = &clock;
        s.f.engine.readTickBudgetMs = kWindowReadTickMs;
    }
    const std::vector<SoakAction> actions = AllSoakActions();
    int totalWeight = 0;
    for (const SoakAction& action : actions)
        totalWeight += action.weight;
    std::map<std::string, long long> taken;
    const int rounds = SoakRounds();
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        if (!s.Idle() || s.f.engine.restarting) {
            s.Connect(s.current);
            continue;
        }
        int at = s.Pick(0, totalWeight - 1);
        size_t chosen = 0;
        while (at >= actions[chosen].weight)
            at -= actions[chosen++].weight;
        SCOPED_TRACE(actions[chosen].name);
        // VANTOR_SOAK_TRACE=ADDRESS prints each action with that cell and the user's wish there.
        if (const char* trace = std::getenv("VANTOR_SOAK_TRACE")) {
            const int a = std::atoi(trace);
            const ImageCell& cell = s.f.engine.editImage.cells[static_cast<size_t>(a & 0x1FFF)];
            std::printf("%d %s: mode %d, profile %d; cell %d value %d dirty %d loaded %d mouse %d, "
                        "wanted %d changed %d\n",
                        round, actions[chosen].name, s.f.engine.editMode, s.Profile(), a,
                        cell.value, cell.dirty, cell.loaded, cell.mouse,
                        s.intent.count(a) ? s.intent[a] : -1, int(s.f.engine.editChanged));
        }
        actions[chosen].run(s);
        ++taken[actions[chosen].name];
        s.CheckUnasked(actions[chosen].name);
        if (s.lost > 20 || s.unasked > 20)
            break;
    }
    s.CheckUnasked("at the end");
    EXPECT_EQ(s.lost, 0);
    EXPECT_EQ(s.unasked, 0);
    EXPECT_EQ(s.closesDroppingEdits, 0);
    EXPECT_GT(s.saves, rounds / 20);
    std::string counts;
    for (const auto& [name, count] : taken)
        counts += "  " + name + ": " + std::to_string(count) + "\n";
    std::printf("action soak %s: %d rounds, %lld saves, %lld failed saves, %lld connections, "
                "%lld restarts, %lld mouse bytes checked, %lld window bytes checked after saves, "
                "%lld unchanged cells checked against the mouse, %lld closes that gave up edits "
                "without asking, %d lost, %d unasked\n%s",
                family.name, rounds, s.saves, s.failedSaves, s.connections, s.restarts,
                s.bytesChecked, s.shownChecked, s.ownerChecked, s.closesDroppingEdits, s.lost,
                s.unasked, counts.c_str());
}

// Every model code the device search finds, on every layout (product id).
INSTANTIATE_TEST_SUITE_P(
    EveryModel, ActionSoak,
    ::testing::Values(
        SoakFamily{"KX41", {{0x0603, 0x0066}, {0x0603, 0x0121}, {0x0603, 0x0801}}},
        SoakFamily{"KX52",
                   {{0x0701, 0x0121},
                    {0x0703, 0x0066},
                    {0x0704, 0x0801},
                    {0x0705, 0x0121},
                    {0x0706, 0x0801}}},
        SoakFamily{"KX41TimedReads", {{0x0603, 0x0066}, {0x0603, 0x0121}, {0x0603, 0x0801}}, true}),
    [](const ::testing::TestParamInfo<SoakFamily>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vantor
