/*
 * Checks how the device table is filled from a bus listing, read by index, printed as text and
 * linked to arrival and removal events. TableFixture runs it on a simulated bus, while
 * HidapiTableFixture puts the real backend over scripted hidapi calls. Builds differ in their
 * filter: supported pairs within a version window, one vendor and product pair, or a list of
 * versions. A new build replaces the old content, and a failed one leaves the table empty. After
 * the bus changes its availability, LoadDll is called before the next build.
 */
#include "device/HidClient.h"
#include "../platform/ScriptedHidapi.h"
#include "device/SimulatedFactory.h"
#include "messages/RecordingBoxes.h"
#include "platform/HidapiBackend.h"
#include "platform/SimulatedHidBus.h"

#include <gtest/gtest.h>

namespace vantor {
namespace {

constexpr auto kPairs = SupportedDevices();

struct TableFixture
{
    // A productId of 0 leaves the choice to the factory: the checks below find 0x0066 for model
    // 0x0603 and 0x0121 for 0x0705 and 0x0706.
    std::u16string Plug(int model, uint16_t productId = 0, uint16_t vendorId = kMakerVendorId)
    {
        return bus.Plug(MakeFactoryMouse(model, productId, vendorId));
    }
    int BuildSupported()
    {
        return table.CreateDeviceTable(kPairs.data(), static_cast<int>(kPairs.size()),
                                       kLowestVersion, kHighestVersion);
    }

    // The table is built on the bus and the boxes, so both are declared before it and destroyed
    // after it.
    CSimulatedHidBus bus;
    CRecordingBoxes boxes;
    CHidClient table{bus, &boxes};
};

TEST(DeviceTable, TakesSupportedMiceInsideTheVersionWindowOnly)
{
    // The filter has to give the same table for both styles of path.
    for (bool windowsPaths : {false, true}) {
        SCOPED_TRACE(windowsPaths ? "windows paths" : "hidraw paths");
        TableFixture f;
        f.bus.windowsPaths = windowsPaths;
        const auto kx41 = f.Plug(0x0603);
        f.Plug(0x0801);                 // KX63: known to the protocol, outside the window
        f.Plug(0x0603, 0x0066, 0x1234); // another vendor
        f.Plug(0x0603, 0x0999);         // another product
        const auto kx52 = f.Plug(0x0706);

        ASSERT_EQ(f.BuildSupported(), 1);
        // Each mouse also shows a mouse-class third collection on interface 1, which is left out.
        ASSERT_EQ(f.table.count, 2);
        // Entries follow the plug order without gaps: the mouse plugged fifth lands at index 1,
        // because the three before it were left out.
        EXPECT_EQ(f.table.devicePaths[0], kx41);
        EXPECT_EQ(f.table.devicePaths[1], kx52);
        // The table's lists run in parallel, so one index describes the same device in each of
        // them.
        EXPECT_EQ(f.table.versions[1], 0x0706);
        EXPECT_EQ(f.table.productIds[1], 0x0121);
        EXPECT_EQ(f.table.idStrings[0], FormatIdString(kMakerVendorId, 0x0066));
        EXPECT_EQ(f.table.productNames[0], u"Corvane Gaming Mouse");
        EXPECT_EQ(f.table.manufacturerNames[0], u"Halvard");

        // The single-pair build has no interface filter: the third collection comes along.
        ASSERT_EQ(f.table.CreateDeviceTable(kMakerVendorId, uint16_t{0x0066}), 1);
        // Both entries belong to the 0x0603 mouse; the 0x0706 one drops out because its product is
        // 0x0121.
        EXPECT_EQ(f.table.count, 2);
        EXPECT_EQ(f.table.devicePaths[0], kx41);
        EXPECT_NE(f.table.devicePaths[1], kx41);
    }
}

// Ids are written as four uppercase hex digits with leading zeros, so 0x66 becomes 0066.
TEST(DeviceTable, IdStringFormat)
{
    EXPECT_EQ(FormatIdString(0x3a1d, 0x66), u"VID=3A1D, PID=0066");
}

TEST(DeviceTable, UnusableInterfacesAreSkippedAndStringsDefaulted)
{
    TableFixture f;
    auto gone = MakeFactoryMouse(0x0603);
    gone->faults.failOpens = 1; // vanished between listing and opening
    f.bus.Plug(gone);
    // A second mouse is built from this one's edited identity and its memory, since the names are
    // handed over at construction.
    auto nameless = MakeFactoryMouse(0x0603);
    SimIdentity id = nameless->Identity();
    id.product.clear();
    id.manufacturer.clear();
    const auto path = f.bus.Plug(std::make_shared<CSimulatedMouse>(id, nameless->Memory()));

    ASSERT_EQ(f.BuildSupported(), 1);
    ASSERT_EQ(f.table.count, 1);
    EXPECT_EQ(f.table.devicePaths[0], path);
    // A missing name is stored as one space, so the entry is kept and its text is not empty.
    EXPECT_EQ(f.table.productNames[0], u" ");
    EXPECT_EQ(f.table.manufacturerNames[0], u" ");

    // Paths longer than the table's field are not taken.
    HidInterfaceInfo longPath;
    // One character more than the 1023 the table accepts.
    longPath.path = std::u16string(1024, u'p');
    longPath.usagePage = kMouseUsagePage;
    longPath.usage = kMouseUsage;
    f.bus.otherInterfaces.push_back(longPath);
    const uint16_t anyVersion[] = {0x0603};
    ASSERT_EQ(f.table.CreateDeviceTable(anyVersion, 1), 1);
    for (int i = 0; i < f.table.count; ++i)
        EXPECT_LE(f.table.devicePaths[static_cast<size_t>(i)].size(), 1023u);
}

TEST(DeviceTable, LooksAtNoMoreThan127Interfaces)
{
    TableFixture f;
    for (int i = 0; i < 70; ++i)
        f.Plug(0x0603);
    // 140 mouse-class interfaces: only the first 127 are looked at, and every second one is the
    // left-out collection.
    ASSERT_EQ(f.BuildSupported(), 1);
    // The kept collections sit at places 1, 3, 5 and so on up to 127, which makes 64.
    EXPECT_EQ(f.table.count, 64);
    const uint16_t versionList[] = {0x0603};
    ASSERT_EQ(f.table.CreateDeviceTable(versionList, 1), 1);
    // A build by version list has no interface filter, so each interface looked at becomes an
    // entry.
    EXPECT_EQ(f.table.count, 127);
    EXPECT_NE(f.table.GetDevice(126), nullptr);
    EXPECT_EQ(f.table.GetDevice(127), nullptr);
}

TEST(DeviceTable, AccessorsAtAndPastTheCount)
{
    TableFixture f;
    f.Plug(0x0705);
    ASSERT_EQ(f.BuildSupported(), 1);
    EXPECT_EQ(f.table.GetRecognizedDevices(), 1);
    EXPECT_NE(f.table.GetDevice(0), nullptr);
    EXPECT_EQ(f.table.GetDeviceVer(0), 0x0705);
    EXPECT_EQ(f.table.GetDeviceVID(0), kMakerVendorId);
    EXPECT_EQ(f.table.GetDevicePID(0), 0x0121);
    // Index 1 is just past the count, 126 and 127 lie on either side of the table's limit, and the
    // rest are far outside. Pointers come back null, ids as 0xFFFF and the open as kNoHandle.
    for (int index : {1, 126, 127, -1, 100000}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(f.table.GetDevice(index), nullptr);
        EXPECT_EQ(f.table.GetDeviceName(index), nullptr);
        EXPECT_EQ(f.table.GetVendorName(index), nullptr);
        EXPECT_EQ(f.table.GetDeviceID(index), nullptr);
        EXPECT_EQ(f.table.GetDeviceVID(index), 0xFFFF);
        EXPECT_EQ(f.table.GetDevicePID(index), 0xFFFF);
        EXPECT_EQ(f.table.GetDeviceVer(index), 0xFFFF);
        EXPECT_EQ(f.table.Open(index), kNoHandle);
    }
}

TEST(DeviceTable, FailedBuildsLeaveAnEmptyTable)
{
    TableFixture f;
    f.Plug(0x0603);
    ASSERT_EQ(f.BuildSupported(), 1);
    f.bus.available = 0;
    f.table.LoadDll();
    EXPECT_EQ(f.BuildSupported(), 0);
    // The device from the earlier build must not remain, or callers would go on using an outdated
    // path.
    EXPECT_EQ(f.table.count, 0);
    f.bus.available = 1;
    f.table.LoadDll();
    // The bus works again but has no mouse, so this build fails for a different reason and with
    // the same empty result.
    f.bus.Unplug(f.bus.Paths()[0]);
    EXPECT_EQ(f.BuildSupported(), 0);
    EXPECT_EQ(f.table.count, 0);
}

TEST(DeviceTable, ByIndexReportsBuildTheUnfilteredTableAndReportOpenFailures)
{
    TableFixture f;
    const auto path = f.Plug(0x0603);
    auto* mouse = f.bus.MouseAt(path);
    // A read request for address 0x00BA: command 0xDF, low address in byte 2, high address in byte
    // 4.
    const uint8_t request[6] = {0, 0xDF, 0xBA, 0, 0, 0};
    // No build came before this call; writing by index fills the table itself.
    ASSERT_EQ(f.table.Write(0, request, 6), 1);
    EXPECT_EQ(f.table.count, 4); // every HID interface of the mouse
    uint8_t reply[6] = {};
    ASSERT_EQ(f.table.Read(0, reply, 6), 1);
    // The value sits in byte 2 of the reply, and 0x6D is what this model holds at 0xBA.
    EXPECT_EQ(reply[2], 0x6D);
    EXPECT_EQ(f.table.Write(9, request, 6), 0);

    mouse->faults.failOpens = 1;
    EXPECT_EQ(f.table.Write(0, request, 6), 0);
    // One box in total: the write to index 9 failed without showing any, and the failed open
    // showed its path.
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_EQ(f.boxes.shown[0].text, path);
    EXPECT_EQ(f.boxes.shown[0].caption, u"Open failed");
    // A report is six bytes long, so a length of 7 is refused.
    EXPECT_EQ(f.table.Write(0, request, 7), 0);
    EXPECT_EQ(f.table.Close(kNoHandle), 0);
}

TEST(DeviceTable, DiagnosticTextAndMakerIds)
{
    TableFixture f;
    f.Plug(0x0603);
    ASSERT_EQ(f.BuildSupported(), 1);
    const std::u16string path = f.table.devicePaths[0];
    // The argument chooses the sections: 1 lists paths, 3 ids, 4 a block for each device and 0 the
    // joined lists. A number without a section gives this fixed text.
    EXPECT_EQ(f.table.CurrentTableText(5), u"No Slection");
    EXPECT_EQ(f.table.CurrentTableText(1), u"All Hid Interface:\n" + path + u"\n");
    EXPECT_EQ(f.table.CurrentTableText(3), u"Device: VID=3A1D, PID=0066\n");
    EXPECT_EQ(f.table.CurrentTableText(0), u"All Hid Interface:\n" + path +
                                               u"\nAll Hid Device:\nCorvane Gaming Mouse\n" +
                                               u"Device: VID=3A1D, PID=0066\n");
    // The version is printed in hex without padding, so 0x0603 reads 603, while the ids keep four
    // digits.
    EXPECT_EQ(f.table.CurrentTableText(4),
              u"[0] Device: VID=3A1D, PID=0066\n      Product=Corvane Gaming Mouse\n"
              u"      Manufacture=Halvard\n      VersionNumber=603\n");
    f.table.ShowCurrentTable(2);
    ASSERT_EQ(f.boxes.shown.size(), 1u);
    EXPECT_EQ(f.boxes.shown[0].caption, u"MORVEK HID TestSuite");

    // The vendor alone decides: an unknown product of the maker passes, and a known product id
    // under another vendor does not.
    EXPECT_EQ(f.table.IsMorvekProduct(kMakerVendorId, 0xFFFF), 1);
    EXPECT_EQ(f.table.IsMorvekProduct(0x1234, 0x0066), 0);
    EXPECT_EQ(std::u16string(f.table.Id2String(1, 2)), u"VID=0001, PID=0002");
#ifndef _WIN32
    EXPECT_EQ(f.table.ModifyDeviceRegistry(0), 0);
#endif
}

// A table over the real backend, with hidapi's calls scripted.
struct HidapiTableFixture
{
    explicit HidapiTableFixture(int initResult = 0)
        : backend(MakeScriptedBackend(hidapi, initResult)),
          table(std::make_unique<CHidClient>(*backend))
    {
    }
    // A mouse as hidapi lists it on hidraw: the mouse node and the node of interface 1.
    void AddMouse(int n, uint16_t version)
    {
        // Mouse n takes nodes 2n and 2n+1, so mouse 3 becomes hidraw6 and hidraw7 and no two mice
        // share a path.
        for (int iface : {0, 1}) {
            ScriptedEntry e;
            e.path = "/dev/hidraw" + std::to_string(2 * n + iface);
            e.vendorId = kMakerVendorId;
            e.productId = 0x0066;
            e.release = version;
            e.usagePage = kMouseUsagePage;
            e.usage = kMouseUsage;
            e.interfaceNumber = iface;
            hidapi->entries.push_back(e);
        }
    }
    int BuildSupported()
    {
        return table->CreateDeviceTable(kPairs.data(), static_cast<int>(kPairs.size()),
                                        kLowestVersion, kHighestVersion);
    }

    // Must stay above backend. Its null initializer runs first and MakeScriptedBackend then fills
    // it in; declared below, it would be reset to null after being filled.
    CScriptedHidapi* hidapi = nullptr;
    std::unique_ptr<CHidapiBackend> backend;
    std::unique_ptr<CHidClient> table;
};

TEST(DeviceTable, ABuildListsTheBusOnce)
{
    HidapiTableFixture f;
    for (int n = 0; n < 4; ++n)
        f.AddMouse(n, static_cast<uint16_t>(0x0603 + n));
    ASSERT_EQ(f.BuildSupported(), 1);
    EXPECT_EQ(f.table->count, 8); // interface 1's node is a single mouse collection here
    // Index 7 is the second node of the fourth mouse, whose version is 0x0603 + 3.
    EXPECT_EQ(f.table->versions[7], 0x0606);
    // The supported list holds several pairs, and the bus must not be listed again for each of
    // them.
    EXPECT_EQ(f.hidapi->enumerations, 1);
    EXPECT_TRUE(f.hidapi->openedPaths.empty()); // identity needs no access to the node
}

TEST(DeviceTable, AFailedListingIsToldApartFromNoDevices)
{
    struct Case
    {
        const char* name;
        int initResult;
        bool listingFails;
        // The number of supported mice to add; -1 stands for a single mouse of a version outside
        // the window.
        int mice;
        int built;
        int listingFailed;
    } const cases[] = {
        {"mice present", 0, false, 2, 1, 0},
        {"empty bus", 0, false, 0, 0, 0},
        {"only unsupported devices", 0, false, -1, 0, 0},
        {"listing fails", 0, true, 2, 0, 1},
        {"library unusable", -1, false, 2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HidapiTableFixture f(c.initResult);
        for (int n = 0; n < c.mice; ++n)
            f.AddMouse(n, 0x0603);
        if (c.mice < 0)
            f.AddMouse(0, 0x0801);
        f.hidapi->listingFails = c.listingFails;
        // An empty bus and a failed listing both return 0 here, so listingFailed is what separates
        // them.
        EXPECT_EQ(f.BuildSupported(), c.built);
        EXPECT_EQ(f.table->listingFailed, c.listingFailed);
        // The flag speaks of the last build only.
        f.hidapi->listingFails = false;
        f.BuildSupported();
        // A listing error goes away with the next good build. A failed library start was fixed
        // when the backend was made, so that row still reports 1.
        EXPECT_EQ(f.table->listingFailed, c.initResult == 0 ? 0 : 1);
    }
}

// Records arrival and removal as the table's recipient sees them.
class CEventLog : public CDeviceEventSink
{
public:
    void OnDeviceArrival(std::u16string_view path) override
    {
        // The view is copied into an owned string because its text may not outlive the call.
        events.push_back(u"+" + std::u16string(path));
    }
    void OnDeviceRemoval(std::u16string_view path) override
    {
        events.push_back(u"-" + std::u16string(path));
    }
    std::vector<std::u16string> events;
};

TEST(DeviceTable, NotificationsReachTheRecipientInOrder)
{
    TableFixture f;
    CEventLog log;
    ASSERT_EQ(f.table.RegisterNotify(&log), 1);
    const auto a = f.Plug(0x0603);
    const auto b = f.Plug(0x0705);
    f.bus.Unplug(a);
    EXPECT_TRUE(log.events.empty()); // posted, not delivered from inside the call
    // Two arrivals and one removal were waiting.
    EXPECT_EQ(f.bus.DeliverPending(), 3);
    EXPECT_EQ(log.events, (std::vector<std::u16string>{u"+" + a, u"+" + b, u"-" + a}));

    ASSERT_EQ(f.table.UnRegisterNotify(), 1);
    EXPECT_EQ(f.table.notificationRecipient, nullptr);
    f.bus.Unplug(b);
    f.bus.DeliverPending();
    // The removal of the second mouse came after the recipient was taken off, so it is not
    // recorded.
    EXPECT_EQ(log.events.size(), 3u);
    EXPECT_EQ(f.table.RecoverRegisterNotify(), 1); // no recipient left: nothing to do
    ASSERT_EQ(f.table.ReRegisterNotify(&log), 1);
    f.Plug(0x0603);
    f.bus.DeliverPending();
    // The new arrival alone is added; registering again does not replay the removal missed in
    // between.
    EXPECT_EQ(log.events.size(), 4u);
}

} // namespace
} // namespace vantor
