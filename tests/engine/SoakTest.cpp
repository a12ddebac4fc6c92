#include "EngineFixture.h"

#include <cstdlib>
#include <map>
#include <random>

namespace vantor {
namespace {

// Runs the armed job tick by tick, delivering plug events between ticks as the event loop does.
void RunWithEvents(EngineFixture& f)
{
    while (f.timers.FireNext())
        f.bus.DeliverPending();
    f.bus.DeliverPending();
}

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

// An unplug at every exchange of one save, each followed by reconnect and a save of the same
// edits: every edit arrives and nothing else changes.
TEST(Soak, UnplugAtEveryExchangeOfASave)
{
    const std::map<int, int> edits = {{0x120, 1}, {0x3FF, 2}, {0x900, 3}, {0x1001, 4}, {0x17FF, 5}};
    const auto makeEdits = [&](EngineFixture& f) {
        for (const auto& [address, value] : edits)
            f.engine.editImage.SetCell(address, value);
    };

    // How many exchanges a clean save of these edits takes.
    long long exchanges = 0;
    std::vector<uint8_t> factory;
    {
        EngineFixture f;
        const auto path = f.Plug(0x0603);
        ASSERT_EQ(f.ConnectAndLoad(), 1);
        factory = f.Mouse(path).Memory();
        makeEdits(f);
        const long long before = f.Mouse(path).exchanges;
        f.engine.OnApply();
        RunWithEvents(f);
        exchanges = f.Mouse(path).exchanges - before;
    }
    ASSERT_GT(exchanges, 10);

    int lost = 0;
    for (long long at = 1; at <= exchanges; ++at) {
        SCOPED_TRACE(at);
        EngineFixture f;
        const auto path = f.Plug(0x0603);
        auto mouse = f.bus.SharedMouseAt(path);
        ASSERT_EQ(f.ConnectAndLoad(), 1);
        makeEdits(f);
        mouse->faults.unplugAfter = static_cast<int>(at);
        f.engine.OnApply();
        RunWithEvents(f);
        ASSERT_EQ(f.engine.connected, 0);
        ASSERT_FALSE(f.engine.JobActive());

        f.bus.Plug(mouse, path);
        f.bus.DeliverPending();
        RunWithEvents(f);
        ASSERT_EQ(f.engine.connected, 1);
        makeEdits(f);
        f.engine.OnApply();
        RunWithEvents(f);
        for (size_t a = 0; a < factory.size(); ++a) {
            const auto edit = edits.find(static_cast<int>(a));
            const int expected = edit != edits.end() ? edit->second : factory[a];
            if (mouse->ByteAt(static_cast<int>(a)) != expected)
                ++lost;
        }
    }
    EXPECT_EQ(lost, 0);
}

} // namespace
} // namespace vantor
