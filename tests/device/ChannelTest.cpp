/*
 * Sends single-byte reads, writes and control commands through a CIcKX41Vx image and checks the
 * reports, retries, pauses, status codes and cells that result. Beneath the image sits a backend
 * with a queue of replies, a simulated bus with a factory mouse and fault counters, or the real
 * backend over a scripted hidapi. An image is prepared by Reset, then SetModel, then
 * SetDevicePath; Reset puts the default model back, so it has to come first. Pauses land in a
 * recording pauser and are compared as lists of milliseconds.
 */
#include "../platform/ScriptedHidapi.h"
#include "device/IcKX41Vx.h"
#include "device/SimulatedFactory.h"
#include "platform/HidapiBackend.h"
#include "platform/Pauser.h"
#include "platform/SimulatedHidBus.h"

#include <gtest/gtest.h>

#include <deque>

namespace vantor {
namespace {

using Pauses = std::vector<int>;

// A device whose replies a test writes out one by one; records what the channel handed it.
class CScriptedBackend : public CHidBackend
{
public:
    int ListInterfaces(InterfaceClass, std::vector<HidInterfaceInfo>& out) override
    {
        out.clear();
        return 1;
    }
    HidHandle Open(std::u16string_view, OpenMode) override
    {
        // Counted before openOk is looked at, so refused opens are included.
        ++opens;
        if (!openOk)
            return kNoHandle;
        ++openHandles;
        // Each open yields the same handle, so the openHandles counter, not the handle value,
        // shows whether opens and closes balance.
        return 7;
    }
    int GetAttributes(HidHandle, HidAttributes&) override { return 0; }
    int GetProductString(HidHandle, std::u16string&) override { return 0; }
    int GetManufacturerString(HidHandle, std::u16string&) override { return 0; }
    int SetFeature(HidHandle, const HidReport& report) override
    {
        sent.push_back(report);
        // Low address byte in byte 2, high in byte 4: 0x1234 arrives as 0x34 and 0x12. It is kept
        // so that the next fetch can echo it.
        pendingAddress = report[2] | (report[4] << 8);
        return 1;
    }
    int GetFeature(HidHandle, HidReport& report) override
    {
        // Copied before the reply overwrites it, so a test can see what the caller passed in.
        seenBeforeFetch.push_back(report);
        // An empty queue makes the fetch fail, so the queue length is the number of fetches that
        // can succeed.
        if (replies.empty())
            return 0;
        const int value = replies.front();
        replies.pop_front();
        // A reply has another layout than a request: address low in byte 1, value in byte 2,
        // address high in byte 3. The rest is 0xEE, so a value taken from one of those bytes would
        // show up at once.
        report = {0xEE,
                  static_cast<uint8_t>(pendingAddress & 0xFF),
                  static_cast<uint8_t>(value),
                  static_cast<uint8_t>(pendingAddress >> 8),
                  0xEE,
                  0xEE};
        return 1;
    }
    int ReadInput(HidHandle, uint8_t*, int) override { return 0; }
    void Close(HidHandle) override { --openHandles; }
    int RegisterNotify(CDeviceEventSink*) override { return 0; }
    int UnregisterNotify() override { return 0; }

    bool openOk = true;
    int opens = 0;
    int openHandles = 0;
    int pendingAddress = 0;
    std::deque<int> replies;
    std::vector<HidReport> sent;
    std::vector<HidReport> seenBeforeFetch;
};

// A bus with one factory mouse of the given model and an image set up on it as the connection does.
struct MouseFixture
{
    // A mouseModel of -1 plugs in a mouse of the same model as the image. Giving both makes them
    // disagree, as the signature tests need.
    explicit MouseFixture(int model = 0x0603, int mouseModel = -1)
        : mousePtr(MakeFactoryMouse(mouseModel < 0 ? model : mouseModel)), image(bus, pauser)
    {
        path = bus.Plug(mousePtr);
        image.Reset();
        image.SetModel(model);
        image.SetDevicePath(path);
    }
    CSimulatedMouse& mouse() { return *mousePtr; }

    CRecordingPauser pauser;
    // The bus takes the pauser's address and the image is built from both. Members are initialised
    // in declaration order, whatever the initialiser list says, so this order has to stay.
    CSimulatedHidBus bus{&pauser};
    std::shared_ptr<CSimulatedMouse> mousePtr;
    CIcKX41Vx image;
    std::u16string path;
};

// Over the real backend: a reply shorter than the report, from a cleared buffer, would read as the
// byte 0 of address 0.
TEST(Commands, AShortReplyIsNoReply)
{
    // A full report has 6 bytes; these lengths all fall short of it.
    for (int replyLength : {0, 1, 3, 5}) {
        SCOPED_TRACE(replyLength);
        CScriptedHidapi* script = nullptr;
        auto backend = MakeScriptedBackend(script);
        CScriptedHidapi& hidapi = *script;
        ScriptedEntry mouse;
        mouse.path = "/dev/hidraw0";
        hidapi.entries = {mouse};
        CRecordingPauser pauser;
        CIcKX41Vx image(*backend, pauser);
        image.Reset();
        image.SetModel(0x0603);
        image.SetDevicePath(u"/dev/hidraw0");
        // One short reply for each attempt, so that the read meets the same condition until it
        // gives up.
        for (int i = 0; i < kCommandAttempts; ++i)
            hidapi.fetchReplies.push_back({replyLength, {}});
        int value = 0x5A;
        EXPECT_EQ(image.ReadByte(0x0000, value), 0);
        // The output keeps its earlier value when a read fails; callers can rely on that.
        EXPECT_EQ(value, 0x5A);
        EXPECT_EQ(hidapi.fetches.size(), static_cast<size_t>(kCommandAttempts));

        // The same address with a full-length reply: bytes 1 and 3 are the zero address, byte 2
        // the value. The read now succeeds, so the length alone was the reason for refusing.
        hidapi.fetchReplies = {{6, {0x00, 0x00, 0x37, 0x00, 0x00, 0x00}}};
        ASSERT_EQ(image.ReadByte(0x0000, value), 1);
        EXPECT_EQ(value, 0x37);
    }
}

TEST(Commands, ReportsCarryTheirBytesInPlace)
{
    MouseFixture f;
    // Byte 5 gets a different mark before the read and before the write, so the log shows which
    // buffer contents went out with which command.
    f.image.report[5] = 0xAB;
    int value = -1;
    ASSERT_EQ(f.image.ReadByte(0x0BCD, value), 1);
    f.image.report[5] = 0xCD;
    ASSERT_EQ(f.image.WriteByte(0x0BCD, 0x1F7), 1);
    ASSERT_EQ(f.image.SendControl(6, 1, 3), 1);

    const auto& log = f.mouse().log;
    // The read logs a set and a fetch, the write and the control command one set each: 2 + 1 + 1.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].direction, 's');
    EXPECT_EQ(log[0].report, (HidReport{0, 0xDF, 0xCD, 0x00, 0x0B, 0xAB}));
    EXPECT_EQ(log[1].direction, 'g');
    // Byte 5 of a write keeps whatever the buffer held; the value is cut to its low 8 bits.
    EXPECT_EQ(log[2].report, (HidReport{0, 0xDE, 0xCD, 0xF7, 0x0B, 0xCD}));
    EXPECT_EQ(log[3].report, (HidReport{0, 0xC4, 6, 1, 3, 0}));
    EXPECT_EQ(f.mouse().ByteAt(0x0BCD), 0xF7);
    // The read ran before the write, so it returns the byte the memory held then, not 0xF7.
    EXPECT_EQ(value, 0xFF);
    EXPECT_TRUE(f.pauser.pauses.empty());
}

TEST(Commands, FetchStartsFromAClearedBufferAndChecksBothAddressBytes)
{
    CScriptedBackend backend;
    CRecordingPauser pauser;
    CIcKX41Vx image(backend, pauser);
    image.Reset();
    image.SetModel(0x0603);
    image.SetDevicePath(u"dev");
    backend.replies = {0x42};
    int value = 0;
    ASSERT_EQ(image.ReadByte(0x1234, value), 1);
    EXPECT_EQ(value, 0x42);
    ASSERT_EQ(backend.seenBeforeFetch.size(), 1u);
    // The request had just filled the report with its command and address bytes. Left in place,
    // they could pass for part of a reply when the fetch delivers nothing.
    EXPECT_EQ(backend.seenBeforeFetch[0], HidReport{});
    EXPECT_EQ(backend.openHandles, 0);
    EXPECT_EQ(backend.opens, 2); // one open and one close per exchange
}

TEST(Commands, RepliesForAnotherAddressAreRetried)
{
    struct Case
    {
        const char* name;
        // Pointer to the fault counter to arm, so one loop body serves both kinds of wrong reply.
        int SimFaults::*fault;
        int address;
    } const cases[] = {
        {"low byte", &SimFaults::wrongAddressReplies, 0x300},
        // Only the high byte differs: a reply for 0x0200 or 0x1300 is not one for 0x0300.
        {"high byte", &SimFaults::wrongHighByteReplies, 0x300},
        {"high byte of a low address", &SimFaults::wrongHighByteReplies, 0x0BA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MouseFixture f;
        f.mouse().Memory()[static_cast<size_t>(c.address)] = 0x5A;
        f.mouse().faults.*c.fault = 3;
        int value = 0;
        ASSERT_EQ(f.image.ReadByte(c.address, value), 1);
        EXPECT_EQ(value, 0x5A);
        // Three wrong replies, each followed by a pause, then the right one with none. The
        // parentheses matter: Pauses(3, 120) is three entries of 120, braces would make the two
        // entries 3 and 120.
        EXPECT_EQ(f.pauser.pauses, Pauses(3, 120));

        f.pauser.Clear();
        // Enough wrong replies to use up every attempt. The last attempt is followed by a pause as
        // well, hence 20 and not 19.
        f.mouse().faults.*c.fault = 20;
        value = -7;
        EXPECT_EQ(f.image.ReadByte(c.address, value), 0);
        EXPECT_EQ(value, -7);
        EXPECT_EQ(f.pauser.pauses, Pauses(20, 120));
    }
}

struct FailureCase
{
    const char* name;
    // A plain function pointer; the lambdas in the table convert to it because they capture
    // nothing.
    void (*arrange)(MouseFixture&);
    bool send;
    int result;
    int status;
    Pauses pauses;
    long long opens;
};

// An empty path fails before the bus is touched, so it counts no open. A failed open does not
// pause, while a failed set or fetch pauses 120 ms. Success leaves the status as it was, which is
// why SetWorks expects the seeded -2.
const FailureCase kExchangeFailures[] = {
    {"EmptyPath", [](MouseFixture& f) { f.image.devicePath.clear(); }, true, 0, -5, {}, 0},
    {"OpenFails", [](MouseFixture& f) { f.mouse().faults.failOpens = 1; }, true, 0, -4, {}, 1},
    {"SetFails", [](MouseFixture& f) { f.mouse().faults.failSends = 1; }, true, 0, -7, {120}, 1},
    {"GetFails", [](MouseFixture& f) { f.mouse().faults.failFetches = 1; }, false, 0, -6, {120}, 1},
    {"Unplugged", [](MouseFixture& f) { f.bus.Unplug(f.path); }, false, 0, -4, {}, 1},
    {"SetWorks", [](MouseFixture&) {}, true, 1, -2, {}, 1},
};

TEST(Channel, EachExchangeFailureHasItsStatusAndPause)
{
    for (const FailureCase& c : kExchangeFailures) {
        SCOPED_TRACE(c.name);
        MouseFixture f;
        f.image.status = -2;
        c.arrange(f);
        // Taken after arrange, and compared as a difference, because the bus counter runs on from
        // the fixture's setup.
        const long long opensBefore = f.bus.opens;
        // Called directly, beneath the retry loop, so each row shows one exchange and its own
        // pause.
        const int result = c.send ? f.image.SendReport() : f.image.FetchReport();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(f.image.status, c.status);
        EXPECT_EQ(f.pauser.pauses, c.pauses);
        EXPECT_EQ(f.bus.opens - opensBefore, c.opens);
    }
}

TEST(Commands, TwentyAttemptsEachFollowedByA120msPause)
{
    MouseFixture f;
    // Far more failures than there are attempts, so the fault outlasts each of the commands that
    // follow.
    f.mouse().faults.failSends = 1000;
    int value = 9;
    EXPECT_EQ(f.image.ReadByte(5, value), 0);
    EXPECT_EQ(value, 9);
    // Each attempt: the failed set pauses while the device is open, then the retry pauses.
    EXPECT_EQ(f.pauser.pauses, Pauses(40, 120));

    f.pauser.Clear();
    EXPECT_EQ(f.image.WriteByte(5, 1), 0);
    EXPECT_EQ(f.pauser.pauses, Pauses(40, 120));
    f.pauser.Clear();
    EXPECT_EQ(f.image.SendControl(5, 0, 0), 0);
    EXPECT_EQ(f.pauser.pauses, Pauses(40, 120));

    // A write that fails to open at every attempt pauses only between attempts.
    f.mouse().faults.failSends = 0;
    f.mouse().faults.failOpens = 1000;
    f.pauser.Clear();
    EXPECT_EQ(f.image.WriteByte(5, 1), 0);
    EXPECT_EQ(f.pauser.pauses, Pauses(20, 120));
    EXPECT_EQ(f.image.status, -4);

    // A command that succeeds at its third attempt.
    f.mouse().faults.failOpens = 0;
    f.mouse().faults.failSends = 2;
    f.pauser.Clear();
    EXPECT_EQ(f.image.SendControl(0, 0, 0), 1);
    // Two failed attempts with two pauses each; the third succeeds and adds none.
    EXPECT_EQ(f.pauser.pauses, Pauses(4, 120));
}

TEST(Commands, PacingAddsTwoPausesToEveryRead)
{
    // 0x0702 is not in the model table, so SetModel leaves the defaults from Reset, and those have
    // pacing on. That is why it pauses like the 0x08 models.
    const struct
    {
        int model;
        Pauses pauses;
    } cases[] = {
        {0x0603, {}}, {0x0706, {}}, {0x0801, {20, 20}}, {0x0802, {20, 20}}, {0x0702, {20, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        MouseFixture f(c.model);
        int value = 0;
        ASSERT_EQ(f.image.ReadByte(0xBA, value), 1);
        EXPECT_EQ(f.pauser.pauses, c.pauses);
        f.pauser.Clear();
        ASSERT_EQ(f.image.WriteByte(0x10, 1), 1); // writes are never paced
        EXPECT_TRUE(f.pauser.pauses.empty());
    }
}

TEST(Commands, VerifiedReadNeedsTwoAgreeingReads)
{
    CScriptedBackend backend;
    CRecordingPauser pauser;
    CIcKX41Vx image(backend, pauser);
    image.Reset();
    image.SetModel(0x0603);
    image.SetDevicePath(u"dev");

    // Reads are compared in separate pairs: 1 with 2, then 2 with 2, leaving the 9. If the second
    // read were also compared with the third, the call would end one reply earlier and leave two
    // in the queue.
    backend.replies = {1, 2, 2, 2, 9};
    int value = 0;
    ASSERT_EQ(image.ReadByteVerified(0xBA, value), 1);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(backend.replies.size(), 1u); // 1|2 disagree, then 2|2 agree

    backend.replies.clear();
    // Replies 0, 1, 0, 1 make each pair disagree. Twenty pairs take exactly the 40 replies, so an
    // empty queue also proves the number of attempts.
    for (int i = 0; i < 40; ++i)
        backend.replies.push_back(i % 2);
    value = 77;
    EXPECT_EQ(image.ReadByteVerified(0xBA, value), 0);
    EXPECT_EQ(value, 77);
    EXPECT_TRUE(backend.replies.empty());
}

TEST(Identification, EveryModelOfTheTableIsIdentifiedByItsSignature)
{
    // Walks the table itself, so a row added there is tested here too and needs a factory mouse of
    // that model.
    for (const ModelInfo& info : kModelTable) {
        SCOPED_TRACE(info.modelCode);
        MouseFixture f(info.modelCode);
        EXPECT_EQ(f.image.imageSize, info.imageSize);
        EXPECT_EQ(f.image.pacing, info.pacing);
        EXPECT_EQ(f.image.OpenAndIdentify(f.path), 1);
        EXPECT_EQ(f.image.devicePath, f.path);
    }
}

TEST(Identification, WrongSignaturesAreRefused)
{
    {
        // A KX63 answer at 0xBB while the code says KX52.
        MouseFixture f(0x0705, 0x0801);
        EXPECT_EQ(f.image.OpenAndIdentify(f.path), 0);
    }
    {
        MouseFixture f(0x0603);
        // One less than the expected 0x6D, with the second signature byte still right: a mismatch
        // in the first is enough to refuse.
        f.mouse().Memory()[0xBA] = 0x6C;
        EXPECT_EQ(f.image.OpenAndIdentify(f.path), 0);
    }
    {
        // 0x0702 is inside the search window but unknown: defaults kept, KX41 signature expected.
        MouseFixture f(0x0702);
        EXPECT_EQ(f.image.modelCode, 0x0603);
        EXPECT_EQ(f.image.imageSize, 6169);
        EXPECT_EQ(f.image.pacing, 1);
        EXPECT_EQ(f.image.OpenAndIdentify(f.path), 0); // the mouse answers 0x70 for its family
        // Only the byte at 0xBB changes, and the same mouse is now accepted, still reporting a
        // version outside the table.
        f.mouse().Memory()[0xBB] = 0x54;
        EXPECT_EQ(f.image.OpenAndIdentify(f.path), 1);
    }
}

TEST(Identification, PathsThatCannotBeUsed)
{
    MouseFixture f;
    EXPECT_EQ(f.image.OpenAndIdentify(u""), 0);
    EXPECT_EQ(f.image.status, -3);
    EXPECT_TRUE(f.image.devicePath.empty());

    const long long opens = f.bus.opens;
    // An overlong path is refused before the bus is asked, so the open counter must not move.
    EXPECT_EQ(f.image.OpenAndIdentify(std::u16string(300, u'x')), 0);
    EXPECT_EQ(f.image.status, -3);
    EXPECT_EQ(f.bus.opens, opens);

    // A usable path with no device behind it gets as far as the open, hence -4 and not -3. The
    // image does not keep the path.
    EXPECT_EQ(f.image.OpenAndIdentify(u"/dev/hidraw-gone"), 0);
    EXPECT_EQ(f.image.status, -4);
    EXPECT_TRUE(f.image.devicePath.empty());
}

TEST(Image, ResetSetModelAndSetCell)
{
    CScriptedBackend backend;
    CRecordingPauser pauser;
    CIcKX41Vx image(backend, pauser);
    EXPECT_EQ(image.status, -2);
    // The cell fields are loaded, dirty, value and mouse, in that order; a field left out is zero.
    image.cells[100] = {1, 1, 5};
    image.SetModel(0x0801);
    image.Reset();
    EXPECT_EQ(image.modelCode, 0x0603);
    EXPECT_EQ(image.imageSize, 6169);
    EXPECT_EQ(image.pacing, 1);
    EXPECT_EQ(image.status, 0);
    EXPECT_EQ(image.cells[100].value, 0);
    EXPECT_EQ(image.cells[100].loaded, 0);
    // An unknown code is refused and changes nothing, so the defaults from Reset stay in force.
    EXPECT_EQ(image.SetModel(0x0900), 0);
    EXPECT_EQ(image.modelCode, 0x0603);

    // A loaded cell given its own value stays as it was.
    image.cells[10] = {1, 0, 7};
    EXPECT_EQ(image.SetCell(10, 7), 0);
    EXPECT_EQ(image.cells[10].dirty, 0);
    image.cells[11] = {1, 1, 7};
    EXPECT_EQ(image.SetCell(11, 7), 0);
    EXPECT_EQ(image.cells[11].dirty, 1);
    // A cell never loaded becomes dirty even with the value it holds.
    EXPECT_EQ(image.SetCell(12, 0), 1);
    EXPECT_EQ(image.cells[12].dirty, 1);
    EXPECT_EQ(image.cells[12].loaded, 0);
    // The cell stores 300 whole. Cutting to 8 bits is left to WriteByte.
    EXPECT_EQ(image.SetCell(10, 300), 1);
    EXPECT_EQ(image.cells[10].value, 300);
    EXPECT_EQ(image.cells[10].loaded, 1);
    // Outside the image nothing is stored.
    EXPECT_EQ(image.SetCell(8192, 1), 0);
    EXPECT_EQ(image.SetCell(-1, 1), 0);

    EXPECT_EQ(image.SetDevicePath(u"a"), 1);
    EXPECT_EQ(image.IsSamePath(u"a"), 1);
    // Paths are compared with case, as file names on Linux are.
    EXPECT_EQ(image.IsSamePath(u"A"), 0);
}

TEST(Image, CellTransfersKeepTheFlagsInStep)
{
    MouseFixture f;
    f.mouse().Memory()[0x20] = 0x33;
    ASSERT_EQ(f.image.ReadCell(0x20), 1);
    EXPECT_EQ(f.image.cells[0x20].value, 0x33);
    EXPECT_EQ(f.image.cells[0x20].loaded, 1);
    EXPECT_EQ(f.image.cells[0x20].dirty, 0);

    // This cell was not read before, so SetCell leaves it dirty but not loaded. The write then
    // sets loaded, because image and mouse now agree.
    f.image.SetCell(0x21, 0x44);
    ASSERT_EQ(f.image.WriteCell(0x21), 1);
    EXPECT_EQ(f.mouse().ByteAt(0x21), 0x44);
    EXPECT_EQ(f.image.cells[0x21].dirty, 0);
    EXPECT_EQ(f.image.cells[0x21].loaded, 1);

    // A failed transfer changes nothing in the image.
    f.image.SetCell(0x22, 0x55);
    f.bus.Unplug(f.path);
    EXPECT_EQ(f.image.WriteCell(0x22), 0);
    // Still dirty, so the user's change is not lost and a later save can pick it up.
    EXPECT_EQ(f.image.cells[0x22].dirty, 1);
    EXPECT_EQ(f.image.ReadCell(0x20), 0);
    EXPECT_EQ(f.image.cells[0x20].value, 0x33);
    EXPECT_EQ(f.image.ReadCell(9000), 0);
}

// What one channel learns of the mouse reaches the image that owns that knowledge: every byte the
// other channel reads or writes, and what the cell makes of it.
TEST(Image, TheOtherChannelsBytesReachTheOwner)
{
    struct Case
    {
        const char* name;
        ImageCell before;
        int learnt;
        ImageCell after;
    };
    // A clean cell takes over the mouse's byte. A dirty one keeps its value and stays dirty only
    // while that differs from the mouse: 0x44 against 0x12 stays, 0x12 against 0x12 is settled.
    // Loaded ends up 1 in each row.
    const Case cases[] = {
        {"never read: the mouse's byte", {0, 0, 0, 0}, 0x12, {1, 0, 0x12, 0x12}},
        {"unchanged: the mouse's new byte", {1, 0, 0x30, 0x30}, 0x12, {1, 0, 0x12, 0x12}},
        {"changed: the user's byte stays to be saved",
         {1, 1, 0x44, 0x30},
         0x12,
         {1, 1, 0x44, 0x12}},
        {"changed to what the mouse now holds: nothing to save",
         {1, 1, 0x12, 0x30},
         0x12,
         {1, 0, 0x12, 0x12}},
        {"changed, never read", {0, 1, 0x44, 0}, 0x12, {1, 1, 0x44, 0x12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MouseFixture f;
        CRecordingPauser pauser;
        CIcKX41Vx owner(f.bus, pauser);
        owner.cells[0x40] = c.before;
        struct CSink : CMouseBytesSink
        {
            void MouseByte(int address, int value) override
            {
                owner->KnowMouseByte(address, value);
            }
            CIcKX41Vx* owner;
        } sink;
        sink.owner = &owner;
        // The image reports to the sink through this pointer, so it has to be set before the first
        // transfer.
        f.image.mouseBytes = &sink;
        f.mouse().Memory()[0x40] = static_cast<uint8_t>(c.learnt);
        int value = 0;
        ASSERT_EQ(f.image.ReadByte(0x40, value), 1);
        const ImageCell& cell = owner.cells[0x40];
        EXPECT_EQ(cell.loaded, c.after.loaded);
        EXPECT_EQ(cell.dirty, c.after.dirty);
        EXPECT_EQ(cell.value, c.after.value);
        EXPECT_EQ(cell.mouse, c.after.mouse);
        // A write tells the owner too.
        ASSERT_EQ(f.image.WriteByte(0x41, 0x77), 1);
        EXPECT_EQ(owner.cells[0x41].mouse, 0x77);
        EXPECT_EQ(owner.cells[0x41].value, 0x77);
        EXPECT_EQ(owner.cells[0x41].loaded, 1);
    }
}

} // namespace
} // namespace vantor
