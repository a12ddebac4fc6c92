#include "EngineFixture.h"

#include "engine/MouseText.h"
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

} // namespace
} // namespace vantor
