/*
 * Checks the simulated HID bus, the hidapi backend, the hot-plug monitor and the filter that
 * leaves one collection out, each through gtest cases. The bus cases plug a mouse built by one
 * helper into a bus of their own, exchange six-byte feature reports with it, and then compare the
 * mouse's memory, the bus lists or the recorded events with fixed values. Arrivals and removals
 * are queued on the bus, so a case calls DeliverPending before it looks at the event log. The
 * hidapi and monitor cases run on the real machine, so they assert only what holds whatever
 * devices are attached.
 */
#include "platform/HidapiBackend.h"
#include "platform/HidapiCalls.h"
#include "platform/HotplugMonitor.h"
#include "platform/Pauser.h"
#include "platform/SimulatedHidBus.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace vantor {
namespace {

// Keeps arrivals and removals in one list, with the sign in front of the path, so that a single
// comparison checks the kind, the path and the order of the events. Each view is copied into a
// string, because it need not stay valid after the callback returns.
class CEventLog : public CDeviceEventSink
{
public:
    void OnDeviceArrival(std::u16string_view path) override
    {
        events.push_back(u"+" + std::u16string(path));
    }
    void OnDeviceRemoval(std::u16string_view path) override
    {
        events.push_back(u"-" + std::u16string(path));
    }
    std::vector<std::u16string> events;
};

// Gives a new mouse with 64 zero bytes of memory, except for 0x77 at 0x10. That byte is the marker
// by which the restart and state-file cases tell that the memory was carried over. A caller passes
// its own version where it must tell one mouse from another.
std::shared_ptr<CSimulatedMouse> Mouse(uint16_t version = 0x0603)
{
    SimIdentity id;
    id.vendorId = 0x3A1D;
    id.productId = 0x0066;
    id.version = version;
    std::vector<uint8_t> memory(64, 0);
    memory[0x10] = 0x77;
    return std::make_shared<CSimulatedMouse>(id, memory);
}

// Sends or fetches one report on a handle of its own. -1 means that the path did not open, which
// keeps a mouse that is gone apart from a report refused with 0. The report is taken by value, so
// a fetched reply is lost to the caller; a case that needs the reply bytes opens its own handle.
int Exchange(CHidBackend& bus, std::u16string_view path, HidReport report, bool send = true)
{
    const HidHandle h = bus.Open(path, OpenMode::Exchange);
    if (h == kNoHandle)
        return -1;
    const int result = send ? bus.SetFeature(h, report) : bus.GetFeature(h, report);
    bus.Close(h);
    return result;
}

TEST(SimulatedBus, RestartCommandMakesTheMouseLeaveAndReturn)
{
    // Both command values restart the mouse while the bytes after them are zero; the next case
    // shows that 2 with a 1 in the fifth byte does not.
    for (int command : {2, 1}) {
        SCOPED_TRACE(command);
        CSimulatedHidBus bus;
        CEventLog log;
        bus.RegisterNotify(&log);
        const auto path = bus.Plug(Mouse());
        bus.DeliverPending();
        // The path of the return is set before the command is sent, and differs from the old one,
        // so the log can be compared exactly and the old path can be checked to hold no mouse.
        bus.nextRestartPath = u"/dev/hidraw-sim-back";
        ASSERT_EQ(Exchange(bus, path, {0, 0xC4, static_cast<uint8_t>(command), 0, 0, 0}), 1);
        bus.DeliverPending();
        EXPECT_EQ(log.events, (std::vector<std::u16string>{u"+" + path, u"-" + path,
                                                           u"+/dev/hidraw-sim-back"}));
        EXPECT_EQ(bus.MouseAt(path), nullptr);
        ASSERT_NE(bus.MouseAt(u"/dev/hidraw-sim-back"), nullptr);
        EXPECT_EQ(bus.MouseAt(u"/dev/hidraw-sim-back")->ByteAt(0x10), 0x77);
    }
}

TEST(SimulatedBus, OtherControlsDoNotRestart)
{
    CSimulatedHidBus bus;
    const auto path = bus.Plug(Mouse());
    // Takes the arrival that Plug queued out of the way, so that the count of pending events below
    // speaks of the controls alone.
    bus.DeliverPending();
    for (HidReport r : {HidReport{0, 0xC4, 2, 0, 1, 0}, HidReport{0, 0xC4, 6, 3, 0, 0},
                        HidReport{0, 0xC4, 0, 0, 0, 0}})
        EXPECT_EQ(Exchange(bus, path, r), 1);
    EXPECT_EQ(bus.PendingEvents(), 0);
    // The three controls restart nothing, yet the mouse acknowledges and records each of them.
    EXPECT_EQ(bus.MouseAt(path)->controls.size(), 3u);
}

TEST(SimulatedBus, UnplugAfterNExchangesAndLatency)
{
    // Declared before the bus, which keeps a pointer to it: locals are destroyed in reverse order,
    // so the pauser outlives the bus.
    CRecordingPauser pauser;
    CSimulatedHidBus bus(&pauser);
    auto mouse = Mouse();
    // Sets and gets both count as exchanges, opening and closing do not: set, get and set use up
    // the three, and the fourth call already fails to open the path.
    mouse->faults.unplugAfter = 3;
    mouse->faults.latencyMs = 1;
    const auto path = bus.Plug(mouse);
    EXPECT_EQ(Exchange(bus, path, {0, 0xDF, 0x10, 0, 0, 0}), 1);
    EXPECT_EQ(Exchange(bus, path, {}, false), 1);
    EXPECT_EQ(Exchange(bus, path, {0, 0xDF, 0x10, 0, 0, 0}), 1); // the third one still lands
    EXPECT_EQ(Exchange(bus, path, {}, false), -1);               // then the mouse is gone
    // One pause of the set latency for each exchange that reached the mouse; the failed open adds
    // none.
    EXPECT_EQ(pauser.pauses, (std::vector<int>{1, 1, 1}));
}

TEST(SimulatedBus, WritesOutsideTheMemoryAreIgnoredAndReadsAnswer0xFF)
{
    CSimulatedHidBus bus;
    const auto path = bus.Plug(Mouse());
    // In a 0xDE write the third byte is the low half of the address, the fourth the value and the
    // fifth the high half: 0x00 and 0x10 make 0x1000, and 0x12 is the value to drop.
    EXPECT_EQ(Exchange(bus, path, {0, 0xDE, 0x00, 0x12, 0x10, 0}), 1); // 0x1000: past the memory
    EXPECT_EQ(bus.MouseAt(path)->Memory().size(), 64u);
    HidReport reply{};
    // A read takes two steps: a 0xDF report names the address, then a get fetches the answer. The
    // address is kept by the mouse and not by the handle, since Exchange has closed its handle
    // before the get below opens another.
    ASSERT_EQ(Exchange(bus, path, {0, 0xDF, 0x00, 0, 0x10, 0}), 1);
    const HidHandle h = bus.Open(path, OpenMode::Exchange);
    ASSERT_EQ(bus.GetFeature(h, reply), 1);
    bus.Close(h);
    // The reply is laid out differently from the request: low address byte, value, high address
    // byte, starting at the second byte.
    EXPECT_EQ(reply, (HidReport{0, 0x00, 0xFF, 0x10, 0, 0}));
}

// The dropped-write fault: the write is acknowledged like any other, but the byte keeps its value;
// other addresses take their writes.
TEST(SimulatedBus, AStuckAddressAcknowledgesWritesAndKeepsItsByte)
{
    CSimulatedHidBus bus;
    const auto path = bus.Plug(Mouse());
    CSimulatedMouse& mouse = *bus.MouseAt(path);
    mouse.faults.stuckAddresses = {0x10};
    const uint8_t kept = mouse.ByteAt(0x10);
    // The value is the stored byte with its bits flipped, 0x77 to 0x88, so it surely differs and
    // an unchanged byte proves that the write was dropped.
    EXPECT_EQ(Exchange(bus, path, {0, 0xDE, 0x10, static_cast<uint8_t>(kept ^ 0xFF), 0, 0}), 1);
    EXPECT_EQ(Exchange(bus, path, {0, 0xDE, 0x11, 0x42, 0, 0}), 1);
    EXPECT_EQ(mouse.ByteAt(0x10), kept);
    EXPECT_EQ(mouse.ByteAt(0x11), 0x42);
    // With the fault lifted the same address takes a write, which shows that the set alone held
    // the byte back.
    mouse.faults.stuckAddresses.clear();
    EXPECT_EQ(Exchange(bus, path, {0, 0xDE, 0x10, 0x42, 0, 0}), 1);
    EXPECT_EQ(mouse.ByteAt(0x10), 0x42);
}

TEST(SimulatedBus, StateFileKeepsMemoryAndRefusesDamagedFiles)
{
    QTemporaryDir dir;
    const std::u16string file = (dir.path() + "/sim.state").toStdU16String();
    {
        // This bus is gone before the next one loads, so what the second knows can only come from
        // the file. The version and byte 3 differ from the helper's defaults for the same reason.
        CSimulatedHidBus bus;
        const auto path = bus.Plug(Mouse(0x0705));
        bus.MouseAt(path)->Memory()[3] = 0x99;
        ASSERT_EQ(bus.SaveState(file), 1);
    }
    CSimulatedHidBus bus;
    ASSERT_EQ(bus.LoadState(file), 1);
    ASSERT_EQ(bus.Paths().size(), 1u);
    auto* mouse = bus.MouseAt(bus.Paths()[0]);
    EXPECT_EQ(mouse->Identity().version, 0x0705);
    EXPECT_EQ(mouse->ByteAt(3), 0x99);
    EXPECT_EQ(mouse->ByteAt(0x10), 0x77);

    // Among these are a header with another number, a version that is not hex (zz), a memory digit
    // that is not hex (0g), an odd count of digits (012) and a mouse line that stops before its
    // version and path.
    const char* damaged[] = {
        "",
        "vantor-sim-state 2\n",
        "vantor-sim-state 1\nmouse 3a1d 0066 zz /p\n00\n",
        "vantor-sim-state 1\nmouse 3a1d 0066 0603 /p\n0g\n",
        "vantor-sim-state 1\nmouse 3a1d 0066 0603 /p\n012\n",
        "vantor-sim-state 1\nmouse 3a1d 0066\n00\n",
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        const std::string bad = (dir.path() + "/bad.state").toStdString();
        // The temporary stream is closed at the end of this statement, so the text is on file
        // before LoadState reads it; opening it also truncates the text of the previous round.
        std::ofstream(bad, std::ios::binary) << text;
        CSimulatedHidBus fresh;
        EXPECT_EQ(fresh.LoadState(QString::fromStdString(bad).toStdU16String()), 0);
        EXPECT_TRUE(fresh.Paths().empty());
    }
    EXPECT_EQ(bus.LoadState(u"/nonexistent/dir/x.state"), 0);
}

TEST(SimulatedBus, AnIdentityHandleCarriesNoReports)
{
    struct Case
    {
        OpenMode mode;
        int expected;
    } const cases[] = {{OpenMode::Identity, 0}, {OpenMode::Exchange, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        CSimulatedHidBus bus;
        const auto path = bus.Plug(Mouse());
        const HidHandle h = bus.Open(path, c.mode);
        ASSERT_NE(h, kNoHandle);
        HidReport report = {0, 0xDF, 0x10, 0, 0, 0};
        EXPECT_EQ(bus.SetFeature(h, report), c.expected);
        EXPECT_EQ(bus.GetFeature(h, report), c.expected);
        // Only reports that were carried are logged: the set and the get on an exchange handle,
        // none on an identity handle. The attributes below can be read in either mode.
        EXPECT_EQ(bus.MouseAt(path)->log.size(), c.expected ? 2u : 0u);
        HidAttributes attributes;
        EXPECT_EQ(bus.GetAttributes(h, attributes), 1);
        EXPECT_EQ(attributes.version, 0x0603);
        bus.Close(h);
    }
}

TEST(SimulatedBus, CollectionsAreListedAsTheRealStacksListThem)
{
    struct Listed
    {
        std::u16string pathEnd;
        int interfaceNumber;
        int collectionIndex;
        uint16_t page, usage;
        bool excluded;
    };
    // On Windows the index stays 0, as the path itself names the collection. On hidraw it counts
    // from 0 within each interface, and index 2 of interface 1 is the excluded one. Counting
    // nested collections shifts the numbers: index 2 is then page 0x0C, usage 0xE0, while the
    // collection with page 1, usage 2 moves to index 3 and is kept.
    struct Case
    {
        const char* name;
        bool windowsPaths;
        bool descriptorsReadable;
        std::vector<Listed> expected;
    } const cases[] = {
        // Windows: one path per top-level collection, ids in upper case.
        {"windows",
         true,
         true,
         {{u"&PID_0066&MI_00#7&sim1&0&0000#{378de44c-56ef-11d1-bc8c-00a0c91405dd}", 0, 0, 1, 2,
           false},
          {u"&PID_0066&MI_01&Col01#7&sim1&0&0000#{378de44c-56ef-11d1-bc8c-00a0c91405dd}", 1, 0, 1,
           6, false},
          {u"&PID_0066&MI_01&Col02#7&sim1&0&0000#{378de44c-56ef-11d1-bc8c-00a0c91405dd}", 1, 0,
           0x0C, 1, false},
          {u"&PID_0066&MI_01&Col03#7&sim1&0&0000#{378de44c-56ef-11d1-bc8c-00a0c91405dd}", 1, 0, 1,
           2, true}}},
        // hidraw: the nested collections do not count.
        {"hidraw",
         false,
         true,
         {{u"sim1", 0, 0, 1, 2, false},
          {u"sim1-if1", 1, 0, 1, 6, false},
          {u"sim1-if1", 1, 1, 0x0C, 1, false},
          {u"sim1-if1", 1, 2, 1, 2, true}}},
        // Without the descriptors every collection with a usage is counted, as hidapi lists them.
        {"hidraw, descriptors unreadable",
         false,
         false,
         {{u"sim1", 0, 0, 1, 2, false},
          {u"sim1", 0, 1, 1, 1, false},
          {u"sim1-if1", 1, 0, 1, 6, false},
          {u"sim1-if1", 1, 1, 0x0C, 1, false},
          {u"sim1-if1", 1, 2, 0x0C, 0xE0, true},
          {u"sim1-if1", 1, 3, 1, 2, false},
          {u"sim1-if1", 1, 4, 1, 1, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSimulatedHidBus bus;
        bus.windowsPaths = c.windowsPaths;
        bus.descriptorsReadable = c.descriptorsReadable;
        bus.Plug(Mouse());
        std::vector<HidInterfaceInfo> listed;
        ASSERT_EQ(bus.ListInterfaces(InterfaceClass::AnyHid, listed), 1);
        ASSERT_EQ(listed.size(), c.expected.size());
        for (size_t i = 0; i < listed.size(); ++i) {
            SCOPED_TRACE(i);
            const Listed& e = c.expected[i];
            const std::u16string& path = listed[i].path;
            // The sizes are compared first because they are unsigned: for a path shorter than the
            // expected end the difference would wrap, and compare would throw.
            EXPECT_TRUE(path.size() >= e.pathEnd.size() &&
                        path.compare(path.size() - e.pathEnd.size(), e.pathEnd.size(), e.pathEnd) ==
                            0)
                << ToUtf8(path);
            EXPECT_EQ(listed[i].interfaceNumber, e.interfaceNumber);
            EXPECT_EQ(listed[i].collectionIndex, e.collectionIndex);
            EXPECT_EQ(listed[i].usagePage, e.page);
            EXPECT_EQ(listed[i].usage, e.usage);
            EXPECT_EQ(IsExcludedCollection(listed[i]), e.excluded);
            // Every listed path opens to the mouse.
            const HidHandle h = bus.Open(path, OpenMode::Identity);
            EXPECT_NE(h, kNoHandle);
            bus.Close(h);
        }
        if (c.windowsPaths) {
            // With a start position of 0, rfind matches at the very beginning or not at all. This
            // covers the front of the path, which the comparison of endings leaves out.
            EXPECT_EQ(ToUtf8(listed[0].path).rfind("\\\\?\\HID#VID_3A1D&PID_0066&MI_00#", 0), 0u);
        }
    }
}

// A listing reads each node's report descriptor once; opening a path reads none, however many
// mice the bus holds, and every listed path opens to its own mouse.
TEST(SimulatedBus, OpeningAPathReadsNoReportDescriptors)
{
    constexpr int kMice = 40;
    for (bool windowsPaths : {false, true}) {
        SCOPED_TRACE(windowsPaths ? "windows" : "hidraw");
        CSimulatedHidBus bus;
        bus.windowsPaths = windowsPaths;
        // Versions run from 0x0600 to 0x0627, one for each mouse, so the version read through a
        // handle tells which mouse was opened.
        for (int m = 0; m < kMice; ++m)
            bus.Plug(Mouse(static_cast<uint16_t>(0x0600 + m)));
        std::vector<HidInterfaceInfo> listed;
        ASSERT_EQ(bus.ListInterfaces(InterfaceClass::AnyHid, listed), 1);
        ASSERT_EQ(listed.size(), size_t{4} * kMice);
        // Windows gives the collections their own paths and no descriptors.
        EXPECT_EQ(bus.descriptorReads, windowsPaths ? 0 : 2 * kMice);
        const long long afterListing = bus.descriptorReads;
        for (size_t i = 0; i < listed.size(); ++i) {
            SCOPED_TRACE(i);
            const HidHandle h = bus.Open(listed[i].path, OpenMode::Identity);
            ASSERT_NE(h, kNoHandle);
            HidAttributes attributes{};
            ASSERT_EQ(bus.GetAttributes(h, attributes), 1);
            // Mice are listed in the order they were plugged, four entries each: entry 9 belongs
            // to mouse 2, version 0x0602.
            EXPECT_EQ(attributes.version, 0x0600 + static_cast<int>(i / 4));
            bus.Close(h);
        }
        EXPECT_EQ(bus.descriptorReads, afterListing);
        // One character too many at the end, or the first one missing, must not open: a path is
        // matched as a whole.
        EXPECT_EQ(bus.Open(listed.back().path + u"x", OpenMode::Identity), kNoHandle);
        EXPECT_EQ(bus.Open(listed.back().path.substr(1), OpenMode::Identity), kNoHandle);
    }
}

TEST(HidapiBackend, EnumeratesAndFailsToOpenAMissingPath)
{
    CHidapiBackend backend;
    ASSERT_EQ(backend.IsAvailable(), 1);
    std::vector<HidInterfaceInfo> list;
    EXPECT_EQ(backend.ListInterfaces(InterfaceClass::AnyHid, list), 1);
    // The same vector is passed again, and the loop below relies on this call replacing the
    // earlier entries; leftovers from the wider listing could have other usages.
    EXPECT_EQ(backend.ListInterfaces(InterfaceClass::Mouse, list), 1);
    for (const HidInterfaceInfo& info : list) {
        EXPECT_EQ(info.usagePage, kMouseUsagePage);
        EXPECT_EQ(info.usage, kMouseUsage);
    }
    EXPECT_EQ(backend.Open(u"/dev/hidraw-vantor-missing", OpenMode::Exchange), kNoHandle);
    EXPECT_EQ(backend.Open(u"/dev/hidraw-vantor-missing", OpenMode::Identity), kNoHandle);
    EXPECT_EQ(backend.Open(u"", OpenMode::Exchange), kNoHandle);
    HidReport report{};
    EXPECT_EQ(backend.SetFeature(12345, report), 0);
    EXPECT_EQ(backend.GetFeature(12345, report), 0);
}

// This machine's own nodes: none of these has a HID device behind it.
TEST(HidapiBackend, NodesWithoutAReportDescriptor)
{
    for (const char* path : {"/dev/hidraw-vantor-missing", "/dev/null", "/proc/self/status", ""}) {
        SCOPED_TRACE(path);
        // Filled beforehand, so that the check for an empty vector proves that a failed read
        // clears its output.
        std::vector<uint8_t> descriptor = {1, 2, 3};
        EXPECT_EQ(ReadNodeReportDescriptor(path, descriptor), 0);
        EXPECT_TRUE(descriptor.empty());
    }
    std::vector<uint8_t> descriptor;
    EXPECT_EQ(ReadNodeReportDescriptor(nullptr, descriptor), 0);
}

TEST(HotplugMonitor, StartsAndStopsCleanly)
{
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so these
    // are locals declared ahead of it.
    int argc = 1;
    char name[] = "test_platform";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    CEventLog log;
    {
        // The inner scope ends the monitor while the application and the log still exist, and
        // before the backend registers the same log.
        CHotplugMonitor monitor(&log);
        EXPECT_TRUE(monitor.IsRunning());
        QCoreApplication::processEvents();
    }
    CHidapiBackend backend;
    EXPECT_EQ(backend.RegisterNotify(&log), 1);
    EXPECT_EQ(backend.UnregisterNotify(), 1);
    // Nothing is registered any more, so a second call reports 0 and does no harm.
    EXPECT_EQ(backend.UnregisterNotify(), 0);
    // Starting to watch must not report devices that were already attached as arrivals.
    EXPECT_TRUE(log.events.empty());
}

TEST(Paths, TheThirdCollectionOfInterfaceOneIsLeftOut)
{
    // The Windows rows carry interface -1 and index 0, so their answer can only come from the
    // path. The hidraw rows have a path that tells nothing, and the two numbers decide. The path
    // counts collections from 1 and the index from 0, so Col03 and index 2 mean the same
    // collection.
    struct Case
    {
        const char16_t* path;
        int interfaceNumber;
        int collectionIndex;
        bool excluded;
    } const cases[] = {
        // Windows names the collection in the path, in whatever case the HID stack chose.
        {u"\\\\?\\hid#vid_3a1d&pid_0066&mi_01&col03#8&1&0&0002#{x}", -1, 0, true},
        {u"\\\\?\\HID#VID_3A1D&PID_0066&MI_01&Col03#8&1&0&0002#{x}", -1, 0, true},
        {u"\\\\?\\HID#VID_3A1D&PID_0066&MI_01&COL03#x", -1, 0, true},
        {u"\\\\?\\HID#VID_3A1D&PID_0066&MI_01&Col02#8&1&0&0001#{x}", -1, 0, false},
        {u"\\\\?\\HID#VID_3A1D&PID_0066&MI_00&Col03#x", -1, 0, false},
        {u"\\\\?\\HID#VID_3A1D&PID_0066&MI_01#x", -1, 0, false},
        // On hidraw the node serves every collection of its interface.
        {u"/dev/hidraw3", 1, 2, true},
        {u"/dev/hidraw3", 0, 2, false},
        {u"/dev/hidraw3", 1, 1, false},
        {u"/dev/hidraw3", 1, 3, false},
    };
    for (const Case& c : cases) {
        HidInterfaceInfo info;
        info.path = c.path;
        info.interfaceNumber = c.interfaceNumber;
        info.collectionIndex = c.collectionIndex;
        EXPECT_EQ(IsExcludedCollection(info), c.excluded)
            << ToUtf8(info.path) << " interface " << c.interfaceNumber << " collection "
            << c.collectionIndex;
    }
}

} // namespace
} // namespace vantor
