/*
 * Follows a mouse from the device search through the choice between several mice, identification
 * and the first load, and then through plugging and unplugging. Connect finds and identifies the
 * mouse and returns with the first load still pending; the timers carry that load to the view's
 * rebuild, so a test that calls Connect directly has to run them itself. The edit and transfer
 * images must end up on the same device path. Hot-plug events take effect only once the bus
 * delivers them, which the tests trigger through Settle or DeliverPending.
 */
#include "EngineFixture.h"

#include "model/AddressMap.h"

namespace vantor {
namespace {

TEST(Connection, NoMouseShowsTheNoMouseStateWithoutAMessage)
{
    EngineFixture f;
    EXPECT_EQ(f.engine.Connect(), 0);
    EXPECT_EQ(f.engine.connected, 0);
    EXPECT_EQ(f.engine.deviceCount, 0);
    EXPECT_EQ(f.view.statusPicture, kNoMousePicture);
    EXPECT_EQ(f.view.productPicture, -1);
    EXPECT_FALSE(f.view.shown[CtlApply]);
    EXPECT_FALSE(f.view.shown[CtlCancel]);
    EXPECT_TRUE(f.view.boxes.shown.empty());
}

TEST(Connection, FirstLoadOfEachFamilyEndsInThePostLoadRefresh)
{
    // One KX41 code and two KX52 codes with different image sizes, 6169 bytes for 0x0701 and 6892
    // for 0x0706.
    for (int model : {0x0603, 0x0701, 0x0706}) {
        SCOPED_TRACE(model);
        EngineFixture f;
        const auto path = f.Plug(model);
        f.bus.DeliverPending();
        ASSERT_EQ(f.engine.Connect(), 1);
        // Connect has returned but the load has not finished: the job flag, the armed timer and
        // the loading picture mark this in-between state.
        EXPECT_EQ(f.engine.jobRunning, 1);
        EXPECT_TRUE(f.timers.IsArmed(TimerFirstLoad));
        EXPECT_EQ(f.view.statusPicture, kLoadingPicture);
        EXPECT_EQ(f.timers.lastInterval, 10);
        f.timers.RunAll();

        EXPECT_EQ(f.engine.connected, 1);
        EXPECT_EQ(f.engine.jobRunning, 0);
        EXPECT_EQ(f.view.rebuilds, 1);
        EXPECT_EQ(f.view.statusPicture, 0);
        EXPECT_EQ(f.engine.currentPage, 0);
        EXPECT_EQ(f.view.mainPages.back(), 0);
        EXPECT_EQ(f.view.frames.back(), 24);
        EXPECT_TRUE(f.view.boxes.shown.empty());
        EXPECT_EQ(f.engine.layoutIndex, model == 0x0603 ? 0 : 1);
        // Every cell the load read holds the mouse's byte.
        int loaded = 0;
        for (int a = 0; a < f.engine.editImage.imageSize; ++a) {
            const ImageCell& cell = f.engine.editImage.cells[static_cast<size_t>(a)];
            if (!cell.loaded)
                continue;
            ++loaded;
            // A dirty cell may rightly differ from the mouse, because building the connect list
            // can correct a byte in the image alone. On KX52 the setting byte at 157 goes from
            // 0x43 to 0x61 and is marked dirty.
            if (!cell.dirty) {
                EXPECT_EQ(cell.value, f.Mouse(path).ByteAt(a)) << a;
            }
        }
        // Keeps the loop above from passing on a nearly empty image. The fixed part of the first
        // load alone names 113 cells on KX41 and 109 on KX52.
        EXPECT_GT(loaded, 80);
        const auto controls = f.Controls(path);
        ASSERT_GE(controls.size(), 4u);
        EXPECT_EQ(controls[0], Control(5, 0, 0));
        EXPECT_EQ(controls[1], Control(6, 3, 0));
        EXPECT_EQ(controls[2], Control(6, 0, 0));
        EXPECT_EQ(controls[3], Control(6, 1, 1));
        EXPECT_EQ(controls.back(), Control(6, 3, 3));
        EXPECT_EQ(f.pauser.pauses.front(), 40);
    }
}

TEST(Connection, OnlySupportedDevicesAreCandidatesForHotPlug)
{
    // The 0x0801 below is a product id, not the KX63 model code of the same value. Vendor and
    // product must both match: a known product under vendor 0x3A1E is refused.
    struct Case
    {
        uint16_t vendorId, productId;
        bool candidate;
    } const cases[] = {
        {0x3A1D, 0x0066, true},  {0x3A1D, 0x0121, true},  {0x3A1D, 0x0801, true},
        {0x3A1D, 0x0067, false}, {0x3A1E, 0x0066, false}, {0x046D, 0xC52B, false},
    };
    EngineFixture f;
    for (const Case& c : cases)
        EXPECT_EQ(f.engine.IsCandidate(c.vendorId, c.productId), c.candidate)
            << std::hex << c.vendorId << ":" << c.productId;
}

TEST(Connection, TwoMiceAskWhichOne)
{
    EngineFixture f;
    f.Plug(0x0603);
    const auto second = f.Plug(0x0705);
    // The answer is an index into the offered list, so 1 takes the second mouse.
    f.view.chooseAnswer = 1;
    ASSERT_EQ(f.ConnectAndLoad(), 1);
    ASSERT_EQ(f.view.choices.size(), 1u);
    EXPECT_EQ(f.view.choices[0], (std::vector<std::u16string>{u"603: Corvane Gaming Mouse",
                                                              u"705: Corvane Gaming Mouse"}));
    EXPECT_EQ(f.engine.editImage.devicePath, second);
    // Both images must name the chosen mouse, or jobs using the transfer image would talk to the
    // other one.
    EXPECT_EQ(f.engine.transferImage.devicePath, second);
    EXPECT_EQ(f.engine.editImage.modelCode, 0x0705);
    EXPECT_EQ(f.engine.deviceIndex, 1);
    EXPECT_EQ(f.engine.deviceCount, 2);

    EngineFixture g;
    g.Plug(0x0603);
    g.Plug(0x0603);
    // A negative answer means no choice: the view is closed, and the device count ends at 0
    // although two mice are plugged in.
    g.view.chooseAnswer = -1;
    EXPECT_EQ(g.ConnectAndLoad(), 0);
    EXPECT_EQ(g.view.closes, 1);
    EXPECT_EQ(g.engine.connected, 0);
    EXPECT_EQ(g.engine.deviceCount, 0);
}

TEST(Connection, WrongSignatureEndsWithoutAMouse)
{
    EngineFixture f;
    const auto path = f.Plug(0x0603);
    // 0x70 is the second signature byte of KX52, while a 0x0603 mouse must answer 0x54.
    f.Mouse(path).Memory()[0xBB] = 0x70;
    EXPECT_EQ(f.ConnectAndLoad(), 0);
    EXPECT_EQ(f.engine.connected, 0);
    EXPECT_EQ(f.view.statusPicture, kNoMousePicture);
    // The search did list the mouse; it is turned down later, at identification.
    EXPECT_EQ(f.engine.table.count, 1);
}

TEST(Connection, ChooseLayoutNeedsASupportedPair)
{
    EngineFixture f;
    f.engine.deviceIndex = 5; // past the table: both ids read 0xFFFF
    EXPECT_EQ(f.engine.ChooseLayout(), 0);
}

TEST(Connection, KX63LayoutIsRaisedByItsLayoutFlags)
{
    // Zero leaves the layout alone, and the lowest and the highest bit each raise it on their own.
    for (int flags : {0x00, 0x01, 0x80}) {
        SCOPED_TRACE(flags);
        EngineFixture f;
        const auto path = f.Plug(0x0802);
        f.Mouse(path).Memory()[LayoutFlags] = static_cast<uint8_t>(flags);
        // KX63 mice are outside the device search; connect the way the connection would.
        f.engine.editImage.Reset();
        f.engine.editImage.SetModel(0x0802);
        ASSERT_EQ(f.engine.editImage.OpenAndIdentify(path), 1);
        f.engine.transferImage.SetModel(0x0802);
        f.engine.transferImage.SetDevicePath(path);
        // Starting from 1 makes both outcomes visible: it stays 1 with no flag set and becomes 2
        // otherwise.
        f.engine.layoutIndex = 1;
        f.engine.connected = 1;
        ASSERT_EQ(f.engine.StartFirstLoadJob(), 1);
        f.timers.RunAll();
        EXPECT_EQ(f.view.rebuilds, 1);
        EXPECT_EQ(f.engine.layoutIndex, flags ? 2 : 1);
        // Names 22 to 27 belong to the six KX63 action slots and switch between Script and Macro
        // with the flags; name 28 lies past them and keeps its Script text.
        EXPECT_EQ(f.engine.names[22], flags ? u"Macro #1" : u"Script #1");
        EXPECT_EQ(f.engine.names[27], flags ? u"Macro #6" : u"Script #6");
        EXPECT_EQ(f.engine.names[28], u"Script #7");
        // No indicator command at any point.
        for (const HidReport& c : f.Controls(path))
            EXPECT_NE(c[2], 6);
    }
}

TEST(Connection, PluggingASecondMouseChangesNothingAndUnpluggingItKeepsTheConnection)
{
    EngineFixture f;
    const auto other = f.Plug(0x0603);
    const auto mine = f.Plug(0x0705);
    // Takes the second mouse, so that removing the first one later shifts the table under the
    // connection.
    f.view.chooseAnswer = 1;
    ASSERT_EQ(f.ConnectAndLoad(), 1);
    const int choices = static_cast<int>(f.view.choices.size());

    f.Plug(0x0706);
    f.Settle();
    EXPECT_EQ(f.engine.connected, 1);
    EXPECT_EQ(f.engine.editImage.devicePath, mine);
    EXPECT_EQ(static_cast<int>(f.view.choices.size()), choices);

    f.bus.Unplug(other);
    f.Settle();
    EXPECT_EQ(f.engine.connected, 1);
    EXPECT_EQ(f.engine.editImage.devicePath, mine);
    // The index drops from 1 to 0 with the first mouse gone, while the path stays the same. Only
    // the path identifies the connected mouse across a change of the table.
    EXPECT_EQ(f.engine.deviceIndex, 0);
}

TEST(Connection, UnpluggingDuringAJobStopsItForGoodAndThePlugInConnectsAfresh)
{
    EngineFixture f;
    const auto path = f.Plug(0x0603);
    f.bus.DeliverPending();
    ASSERT_EQ(f.engine.Connect(), 1);
    f.engine.RegisterNotify();
    // Fires a limited number of ticks instead of RunAll, so the mouse goes away while the load is
    // under way.
    for (int i = 0; i < 20; ++i)
        f.timers.FireNext();
    // Taken before Unplug so that the same mouse object, with its control log, can be plugged in
    // again.
    auto mouse = f.bus.SharedMouseAt(path);
    f.bus.Unplug(path);
    f.bus.DeliverPending();
    EXPECT_EQ(f.engine.connected, 0);
    EXPECT_EQ(f.engine.jobRunning, 0);
    // With no timer left armed, no late tick can continue the stopped job.
    EXPECT_TRUE(f.timers.armed.empty());
    EXPECT_EQ(f.view.statusPicture, kNoMousePicture);
    EXPECT_FALSE(f.engine.JobActive());

    const size_t controlsBefore = mouse->controls.size();
    f.bus.Plug(mouse, path);
    f.Settle();
    EXPECT_EQ(f.engine.connected, 1);
    // One rebuild in all: the interrupted load never reached its refresh, and the second load did.
    EXPECT_EQ(f.view.rebuilds, 1);
    // The first command after the old log entries is the opening one, so the load starts over and
    // does not resume.
    EXPECT_EQ(mouse->controls[controlsBefore], Control(5, 0, 0));
}

} // namespace
} // namespace vantor
