// The hidapi backend's own code against a scripted stand-in for hidapi's calls.
#include "platform/HidapiBackend.h"
#include "Descriptors.h"
#include "ScriptedHidapi.h"

#include <gtest/gtest.h>

namespace vantor {
namespace {

// Pairs a backend with the scripted hidapi behind it, so that a test can set replies and count
// calls through fake while it talks to backend.
struct Backend
{
    // An initResult of 0 makes the library usable; -1 plays a library that failed to start.
    explicit Backend(int initResult = 0) : backend(MakeScriptedBackend(fake, initResult)) {}
    // One scripted mouse node with an exchange handle open on it.
    HidHandle OpenMouse()
    {
        fake->entries = {Entry("/dev/hidraw2", 1, 2)};
        return backend->Open(u"/dev/hidraw2", OpenMode::Exchange);
    }

    static ScriptedEntry Entry(std::string path, uint16_t page, uint16_t usage, int iface = 0)
    {
        ScriptedEntry e;
        e.path = std::move(path);
        e.vendorId = 0x3A1D;
        e.productId = 0x0066;
        e.release = 0x0603;
        e.product = L"Corvane Gaming Mouse";
        e.manufacturer = L"Halvard";
        e.usagePage = page;
        e.usage = usage;
        e.interfaceNumber = iface;
        return e;
    }

    // Must stay declared before backend. Members are initialised in declaration order, and
    // building backend fills this pointer in; declared after it, the nullptr here would wipe the
    // pointer again. The struct does not delete it.
    CScriptedHidapi* fake = nullptr;
    std::unique_ptr<CHidapiBackend> backend;
};

// Six bytes, the report id plus five of data, are the only result that counts as success. An
// error, an empty reply and anything shorter all answer 0.
TEST(HidapiBackend, OnlyAWholeFeatureReportIsFetched)
{
    struct Case
    {
        const char* name;
        ScriptedReply reply;
        int expected;
    } const cases[] = {
        {"failure", {-1, {}}, 0},
        {"empty reply", {0, {}}, 0},
        {"report id only", {1, {0x00}}, 0},
        {"one byte short", {5, {0x00, 0xBA, 0x6D, 0x00, 0x09}}, 0},
        {"whole report", {6, {0x00, 0xBA, 0x6D, 0x00, 0x09, 0x08}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Backend b;
        const HidHandle h = b.OpenMouse();
        ASSERT_NE(h, kNoHandle);
        b.fake->fetchReplies = {c.reply};
        HidReport report = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
        // Kept to prove that a failed fetch leaves the caller's report untouched, even when five
        // of the six bytes did arrive.
        const HidReport before = report;
        EXPECT_EQ(b.backend->GetFeature(h, report), c.expected);
        const HidReport whole = {0x00, 0xBA, 0x6D, 0x00, 0x09, 0x08};
        EXPECT_EQ(report, c.expected ? whole : before);
        ASSERT_EQ(b.fake->fetches.size(), 1u);
        // The length asked for includes the report id byte.
        EXPECT_EQ(b.fake->fetches[0].length, 6u);
        EXPECT_EQ(b.fake->fetches[0].reportId, 0x00);
        b.backend->Close(h);
    }
}

TEST(HidapiBackend, TheReportIdByteGoesOutFirst)
{
    Backend b;
    const HidHandle h = b.OpenMouse();
    b.fake->fetchReplies = {{6, {0x07, 1, 2, 3, 4, 5}}};
    // The first byte of the report passed in selects which report is fetched; the rest starts as 0
    // and is overwritten by the reply.
    HidReport report = {0x07};
    ASSERT_EQ(b.backend->GetFeature(h, report), 1);
    EXPECT_EQ(b.fake->fetches.at(0).reportId, 0x07);
    EXPECT_EQ(report, (HidReport{0x07, 1, 2, 3, 4, 5}));
    b.backend->Close(h);
}

TEST(HidapiBackend, OnlyAWholeFeatureReportIsSent)
{
    struct Case
    {
        int result;
        // As with fetching, a partial count such as 5 is a failure, and only 6 gives 1.
        int expected;
    } const cases[] = {{-1, 0}, {0, 0}, {1, 0}, {5, 0}, {6, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        Backend b;
        const HidHandle h = b.OpenMouse();
        b.fake->sendResults = {c.result};
        const HidReport report = {0x00, 0xDE, 0x05, 0x01, 0x00, 0x00};
        EXPECT_EQ(b.backend->SetFeature(h, report), c.expected);
        // Exactly one send per call: a failure is not retried.
        ASSERT_EQ(b.fake->sent.size(), 1u);
        EXPECT_EQ(b.fake->sent[0], std::vector<uint8_t>(report.begin(), report.end()));
        b.backend->Close(h);
    }
}

TEST(HidapiBackend, ListingKeepsOrderAndEveryField)
{
    Backend b;
    // The ß checks that paths are converted from UTF-8 to UTF-16 rather than copied byte by byte.
    ScriptedEntry second = Backend::Entry("/dev/hidraw-ß", 0x0C, 0x01, 1);
    second.vendorId = 0x1234;
    second.productId = 0x5678;
    second.release = 0x0101;
    // This character lies above U+FFFF and takes two units in UTF-16, so a conversion that cuts
    // wide characters to 16 bits would fail.
    second.product = L"Maus \U0001F5B1";
    second.manufacturer.clear();
    // The two collections of hidraw7 are separated by another node on purpose: the count must go
    // by path and not by neighbouring entries.
    b.fake->entries = {Backend::Entry("/dev/hidraw7", 0x01, 0x06, 1), second,
                       Backend::Entry("/dev/hidraw7", 0x01, 0x02, 1),
                       Backend::Entry("/dev/hidraw1", 0x01, 0x02, 0)};
    std::vector<HidInterfaceInfo> all;
    ASSERT_EQ(b.backend->ListInterfaces(InterfaceClass::AnyHid, all), 1);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].path, u"/dev/hidraw7");
    EXPECT_EQ(all[1].path, u"/dev/hidraw-ß");
    EXPECT_EQ(all[1].vendorId, 0x1234);
    EXPECT_EQ(all[1].productId, 0x5678);
    EXPECT_EQ(all[1].version, 0x0101);
    EXPECT_EQ(all[1].product, u"Maus \U0001F5B1");
    EXPECT_EQ(all[1].manufacturer, u"");
    EXPECT_EQ(all[1].usagePage, 0x0C);
    EXPECT_EQ(all[1].usage, 0x01);
    EXPECT_EQ(all[1].interfaceNumber, 1);
    EXPECT_EQ(all[0].manufacturer, u"Halvard");
    // Without a report descriptor the collections of one node are counted as listed.
    EXPECT_EQ(all[0].collectionIndex, 0);
    // The second entry of hidraw7 gets 1 although another node stands between, and hidraw1 starts
    // again at 0.
    EXPECT_EQ(all[2].collectionIndex, 1);
    EXPECT_EQ(all[3].collectionIndex, 0);

    std::vector<HidInterfaceInfo> mice;
    ASSERT_EQ(b.backend->ListInterfaces(InterfaceClass::Mouse, mice), 1);
    ASSERT_EQ(mice.size(), 2u);
    EXPECT_EQ(mice[0].path, u"/dev/hidraw7");
    // Collections are counted before the mouse filter is applied, so the mouse keeps index 1
    // although the keyboard ahead of it is not returned.
    EXPECT_EQ(mice[0].collectionIndex, 1);
    EXPECT_EQ(mice[1].path, u"/dev/hidraw1");
    EXPECT_EQ(b.fake->enumerations, 2);
    // Every list that hidapi hands out must be given back, one free for each enumeration.
    EXPECT_EQ(b.fake->frees, 2);
}

// hidapi returns no list both when enumeration fails and when nothing is plugged in, so the cases
// vary the error text. The message for no devices, a plain "Success" and no text at all count as
// an empty bus and answer 1.
TEST(HidapiBackend, AFailedListingIsToldApartFromAnEmptyBus)
{
    struct Case
    {
        const char* name;
        bool fails;
        const wchar_t* text;
        int expected;
    } const cases[] = {
        {"no udev", true, L"Couldn't create udev context", 0},
        {"no interface list on Windows", true, L"Failed to get size of HID device interface list",
         0},
        {"empty bus", false, L"No HID devices found in the system.", 1},
        {"empty bus, library that sets no error", false, L"Success", 1},
        {"empty bus, no text", false, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Backend b;
        b.fake->listingFails = c.fails;
        (c.fails ? b.fake->failureText : b.fake->emptyText) = c.text;
        // Starts with a stale entry, so that the list is shown to be emptied on failure as well as
        // on an empty bus.
        std::vector<HidInterfaceInfo> out = {HidInterfaceInfo{}};
        EXPECT_EQ(b.backend->ListInterfaces(InterfaceClass::AnyHid, out), c.expected);
        EXPECT_TRUE(out.empty());
    }
}

TEST(HidapiBackend, IdentityOpensAnswerFromTheListingJustMade)
{
    Backend b;
    ScriptedEntry nameless = Backend::Entry("/dev/hidraw4", 1, 2);
    nameless.product.clear();
    // A release of its own lets the loop below tell whether a handle answers for its own path or
    // for the neighbour's.
    nameless.release = 0x0705;
    b.fake->entries = {Backend::Entry("/dev/hidraw3", 1, 2), nameless};
    std::vector<HidInterfaceInfo> listed;
    ASSERT_EQ(b.backend->ListInterfaces(InterfaceClass::Mouse, listed), 1);

    for (const HidInterfaceInfo& info : listed) {
        const HidHandle h = b.backend->Open(info.path, OpenMode::Identity);
        ASSERT_NE(h, kNoHandle);
        HidAttributes attributes;
        ASSERT_EQ(b.backend->GetAttributes(h, attributes), 1);
        EXPECT_EQ(attributes.version, info.version);
        EXPECT_EQ(attributes.vendorId, 0x3A1D);
        std::u16string text;
        // A device without a product name makes the call answer 0, while its other attributes can
        // still be read.
        EXPECT_EQ(b.backend->GetProductString(h, text), info.product.empty() ? 0 : 1);
        EXPECT_EQ(b.backend->GetManufacturerString(h, text), 1);
        EXPECT_EQ(text, u"Halvard");
        // An identity handle carries no feature reports.
        HidReport report{};
        EXPECT_EQ(b.backend->SetFeature(h, report), 0);
        EXPECT_EQ(b.backend->GetFeature(h, report), 0);
        b.backend->Close(h);
    }
    // Both opens were served from the one listing above; no device was opened, so there was
    // nothing for hidapi to close either.
    EXPECT_EQ(b.fake->enumerations, 1);
    EXPECT_TRUE(b.fake->openedPaths.empty());
    EXPECT_EQ(b.fake->closes, 0);

    // A path the listing does not hold is looked up afresh, once.
    EXPECT_EQ(b.backend->Open(u"/dev/hidraw9", OpenMode::Identity), kNoHandle);
    // The miss costs one new enumeration. It is not remembered, so once the node has appeared the
    // next open enumerates again, finds it, and the count becomes 3.
    EXPECT_EQ(b.fake->enumerations, 2);
    b.fake->entries.push_back(Backend::Entry("/dev/hidraw9", 1, 2));
    const HidHandle late = b.backend->Open(u"/dev/hidraw9", OpenMode::Identity);
    EXPECT_NE(late, kNoHandle);
    EXPECT_EQ(b.fake->enumerations, 3);
    b.backend->Close(late);
}

TEST(HidapiBackend, ExchangeOpensReachTheDevice)
{
    Backend b;
    b.fake->entries = {Backend::Entry("/dev/hidraw-ß", 1, 2), Backend::Entry("/dev/hidraw6", 1, 2)};
    b.fake->unopenable = {"/dev/hidraw6"};
    EXPECT_EQ(b.backend->Open(u"/dev/hidraw6", OpenMode::Exchange), kNoHandle);
    EXPECT_EQ(b.backend->Open(u"", OpenMode::Exchange), kNoHandle);
    const HidHandle h = b.backend->Open(u"/dev/hidraw-ß", OpenMode::Exchange);
    ASSERT_NE(h, kNoHandle);
    // The refused open is recorded too, so both attempts reached hidapi, with the paths turned
    // back into UTF-8.
    EXPECT_EQ(b.fake->openedPaths, (std::vector<std::string>{"/dev/hidraw6", "/dev/hidraw-ß"}));
    // An exchange open needs no listing: its attributes and strings come from the opened device.
    EXPECT_EQ(b.fake->enumerations, 0);

    HidAttributes attributes;
    ASSERT_EQ(b.backend->GetAttributes(h, attributes), 1);
    EXPECT_EQ(attributes.productId, 0x0066);
    EXPECT_EQ(attributes.version, 0x0603);
    std::u16string text;
    ASSERT_EQ(b.backend->GetProductString(h, text), 1);
    EXPECT_EQ(text, u"Corvane Gaming Mouse");
    // The calls just above succeeded, so failing now shows that the device is asked each time and
    // that no earlier answer is reused.
    b.fake->deviceInfoFails = true;
    EXPECT_EQ(b.backend->GetAttributes(h, attributes), 0);
    EXPECT_EQ(b.backend->GetProductString(h, text), 0);
    EXPECT_EQ(b.backend->GetManufacturerString(h, text), 0);

    const HidHandle second = b.backend->Open(u"/dev/hidraw-ß", OpenMode::Exchange);
    // Two opens of the same path give separate handles, so closing the first leaves the second
    // open.
    ASSERT_NE(second, h);
    b.backend->Close(h);
    EXPECT_EQ(b.fake->closes, 1);
    b.backend->Close(h); // already closed: hidapi is not called again
    EXPECT_EQ(b.fake->closes, 1);
    // A closed handle answers 0 to every call below, and none of the reports reaches hidapi.
    EXPECT_EQ(b.backend->GetAttributes(h, attributes), 0);
    HidReport report{};
    EXPECT_EQ(b.backend->SetFeature(h, report), 0);
    EXPECT_EQ(b.backend->GetFeature(h, report), 0);
    EXPECT_TRUE(b.fake->sent.empty());
    // `second` stays open: the backend closes it when it goes (the fake checks).
    b.backend.reset();
}

// A failed read and one without input both answer 0. The last case has a buffer length of 0 and
// must answer 0 although the script offers four bytes.
TEST(HidapiBackend, InputReads)
{
    struct Case
    {
        int result;
        int length;
        int expected;
    } const cases[] = {{-1, 8, 0}, {0, 8, 0}, {4, 8, 4}, {4, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        Backend b;
        const HidHandle h = b.OpenMouse();
        b.fake->readResults = {c.result};
        uint8_t buffer[8] = {};
        EXPECT_EQ(b.backend->ReadInput(h, buffer, c.length), c.expected);
        if (c.expected > 0) {
            // Index 3 is the last of the four bytes read, so finding the scripted value there
            // shows that the whole input arrived.
            EXPECT_EQ(buffer[3], 0xA3);
        }
        b.backend->Close(h);
    }
}

// With a failed start, the backend reports itself unavailable and refuses listings and both kinds
// of open by itself, without passing them on.
TEST(HidapiBackend, AnUnusableLibraryIsNeverCalled)
{
    Backend b(-1);
    EXPECT_EQ(b.backend->IsAvailable(), 0);
    std::vector<HidInterfaceInfo> out;
    EXPECT_EQ(b.backend->ListInterfaces(InterfaceClass::AnyHid, out), 0);
    EXPECT_EQ(b.backend->Open(u"/dev/hidraw0", OpenMode::Exchange), kNoHandle);
    EXPECT_EQ(b.backend->Open(u"/dev/hidraw0", OpenMode::Identity), kNoHandle);
    CScriptedHidapi* fake = b.fake;
    EXPECT_EQ(fake->enumerations, 0);
    EXPECT_TRUE(fake->openedPaths.empty());
    // The start is tried once; later calls do not repeat it.
    EXPECT_EQ(fake->inits, 1);
}

// hidapi lists one entry per collection that has a usage, nested ones included, all under the
// node's path; the exclusion of the third top-level collection of interface 1 must count top-level
// collections only.
std::vector<ScriptedEntry> TwoInterfaceMouseAsHidapiListsIt()
{
    using E = Backend;
    // Eight entries stand for five top-level collections; the two pointers and the volume
    // collection are nested. Counted as listed, the mouse of hidraw5 would come after keyboard,
    // consumer control and volume and get index 3 instead of 2, and the exclusion would miss it.
    return {E::Entry("/dev/hidraw4", 0x01, 0x02, 0), E::Entry("/dev/hidraw4", 0x01, 0x01, 0),
            E::Entry("/dev/hidraw5", 0x01, 0x06, 1), E::Entry("/dev/hidraw5", 0x0C, 0x01, 1),
            E::Entry("/dev/hidraw5", 0x0C, 0xE0, 1), E::Entry("/dev/hidraw5", 0x01, 0x02, 1),
            E::Entry("/dev/hidraw5", 0x01, 0x01, 1), E::Entry("/dev/hidraw5", 0xFF00, 0x01, 1)};
}

TEST(HidapiBackend, HidrawCollectionsAreCountedFromTheReportDescriptor)
{
    Backend b;
    b.fake->entries = TwoInterfaceMouseAsHidapiListsIt();
    b.fake->descriptors["/dev/hidraw4"] = descriptors::kBootMouse;
    b.fake->descriptors["/dev/hidraw5"] = descriptors::kKeyboardConsumerMouseVendor;

    std::vector<HidInterfaceInfo> all;
    ASSERT_EQ(b.backend->ListInterfaces(InterfaceClass::AnyHid, all), 1);
    // One read per node is enough, although hidraw4 is listed twice and hidraw5 six times.
    EXPECT_EQ(b.fake->descriptorReads, (std::vector<std::string>{"/dev/hidraw4", "/dev/hidraw5"}));
    // The nested collections are gone from the result, and the index starts again at 0 for each
    // node.
    struct Expected
    {
        const char16_t* path;
        uint16_t page, usage;
        int index;
    } const expected[] = {{u"/dev/hidraw4", 0x01, 0x02, 0},
                          {u"/dev/hidraw5", 0x01, 0x06, 0},
                          {u"/dev/hidraw5", 0x0C, 0x01, 1},
                          {u"/dev/hidraw5", 0x01, 0x02, 2},
                          {u"/dev/hidraw5", 0xFF00, 0x01, 3}};
    // Must stop the test on a mismatch, since the loop indexes expected by the size of all.
    ASSERT_EQ(all.size(), std::size(expected));
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(all[i].path, expected[i].path);
        EXPECT_EQ(all[i].usagePage, expected[i].page);
        EXPECT_EQ(all[i].usage, expected[i].usage);
        EXPECT_EQ(all[i].collectionIndex, expected[i].index);
        // The descriptor only supplies collections; ids, version and names still have to be
        // carried over from hidapi's entries.
        EXPECT_EQ(all[i].vendorId, 0x3A1D);
        EXPECT_EQ(all[i].version, 0x0603);
        EXPECT_EQ(all[i].product, u"Corvane Gaming Mouse");
    }

    std::vector<HidInterfaceInfo> mice;
    ASSERT_EQ(b.backend->ListInterfaces(InterfaceClass::Mouse, mice), 1);
    ASSERT_EQ(mice.size(), 2u);
    // The mouse of interface 0 is the first collection of its node, so it stays usable.
    EXPECT_FALSE(IsExcludedCollection(mice[0]));
    EXPECT_TRUE(IsExcludedCollection(mice[1])); // the mouse of interface 1 is its third
}

// Falls back to counting entries in listed order when the descriptor cannot be read, cannot be
// parsed or names no collection.
TEST(HidapiBackend, WithoutAUsableDescriptorCollectionsAreCountedAsListed)
{
    using E = Backend;
    // Cutting three bytes leaves the Feature item without its data byte and the vendor collection
    // without its end.
    const std::vector<uint8_t> damaged(descriptors::kKeyboardConsumerMouseVendor.begin(),
                                       descriptors::kKeyboardConsumerMouseVendor.end() - 3);
    struct Case
    {
        const char* name;
        bool readable;
        std::vector<uint8_t> descriptor;
    } const cases[] = {{"unreadable", false, {}},
                       {"damaged", true, damaged},
                       {"no collections", true, {0x05, 0x01}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Backend b;
        // None of these entries is nested, so the listed order happens to match the top-level
        // order and the mouse still gets index 2.
        b.fake->entries = {E::Entry("/dev/hidraw5", 0x01, 0x06, 1),
                           E::Entry("/dev/hidraw5", 0x0C, 0x01, 1),
                           E::Entry("/dev/hidraw5", 0x01, 0x02, 1)};
        // A path that is left out of the map plays a descriptor that cannot be read.
        if (c.readable)
            b.fake->descriptors["/dev/hidraw5"] = c.descriptor;
        std::vector<HidInterfaceInfo> mice;
        ASSERT_EQ(b.backend->ListInterfaces(InterfaceClass::Mouse, mice), 1);
        ASSERT_EQ(mice.size(), 1u);
        EXPECT_EQ(mice[0].collectionIndex, 2);
        // The exclusion has to keep working on the fallback count, or the mouse of interface 1
        // would be offered.
        EXPECT_TRUE(IsExcludedCollection(mice[0]));
    }
}

} // namespace
} // namespace vantor
