#include "platform/SimulatedHidBus.h"

#include "platform/FileWriter.h"

#include "platform/Pauser.h"
#include "platform/ReportDescriptor.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cctype>
#include <cstdio>

namespace vantor {

CSimulatedHidBus::CSimulatedHidBus(CPauser* latencyPauser) : pauser(latencyPauser) {}

CSimulatedHidBus::~CSimulatedHidBus() = default;

// Numbers start at 1 and are not reused, so each call gives a path no earlier call gave. The
// Windows form has to keep "&MI_00", because InterfacesOf swaps that piece to build the paths of
// interface 1.
std::u16string CSimulatedHidBus::FreshPath(const SimIdentity& identity)
{
    ++pathCounter;
    char text[160];
    // Windows writes the ids in upper case and the class in lower case.
    if (windowsPaths)
        std::snprintf(text, sizeof text,
                      "\\\\?\\HID#VID_%04X&PID_%04X&MI_00#7&sim%d&0&0000#"
                      "{378de44c-56ef-11d1-bc8c-00a0c91405dd}",
                      identity.vendorId, identity.productId, pathCounter);
    else
        std::snprintf(text, sizeof text, "/dev/hidraw-sim%d", pathCounter);
    return ToU16(text);
}

// The path is not compared with those already on the bus. Callers keep it unique, since lookups
// stop at the first slot that has it.
std::u16string CSimulatedHidBus::Plug(std::shared_ptr<CSimulatedMouse> mouse, std::u16string path)
{
    if (!mouse)
        return {};
    if (path.empty())
        path = FreshPath(mouse->Identity());
    // A mouse that AfterExchange plugs back in still carries its restart request. Left set, it
    // would make the mouse restart again after its next exchange.
    mouse->unplugRequested = false;
    mouse->restartRequested = false;
    slots.push_back({path, std::move(mouse)});
    Post(true, path);
    return path;
}

int CSimulatedHidBus::Unplug(std::u16string_view path)
{
    for (auto it = slots.begin(); it != slots.end(); ++it) {
        if (it->path == path) {
            // Erasing the slot destroys its path, so the event needs a copy taken first. Handles
            // opened on the path stay in the map and find no mouse until one is plugged in there
            // again.
            const std::u16string gone = it->path;
            slots.erase(it);
            Post(false, gone);
            return 1;
        }
    }
    return 0;
}

// The bus keeps ownership: the pointer is good only while the slot, or another shared owner, holds
// the mouse.
CSimulatedMouse* CSimulatedHidBus::MouseAt(std::u16string_view path) const
{
    return SharedMouseAt(path).get();
}

std::shared_ptr<CSimulatedMouse> CSimulatedHidBus::SharedMouseAt(std::u16string_view path) const
{
    for (const Slot& slot : slots)
        if (slot.path == path)
            return slot.mouse;
    return nullptr;
}

std::vector<std::u16string> CSimulatedHidBus::Paths() const
{
    std::vector<std::u16string> out;
    for (const Slot& slot : slots)
        out.push_back(slot.path);
    return out;
}

void CSimulatedHidBus::Post(bool arrival, const std::u16string& path)
{
    pending.push_back({arrival, path});
    // One zero-delay timer serves a whole burst of events. It fires from the event loop, so the
    // sink is not called from inside Plug or Unplug. Without an application object the events wait
    // for a direct DeliverPending call.
    if (autoDeliver && !deliveryScheduled && QCoreApplication::instance()) {
        deliveryScheduled = true;
        QTimer::singleShot(0, QCoreApplication::instance(), [this] {
            // Cleared before delivery, so that an event the sink causes can schedule a timer
            // again.
            deliveryScheduled = false;
            DeliverPending();
        });
    }
}

int CSimulatedHidBus::DeliverPending()
{
    int delivered = 0;
    while (!pending.empty()) {
        // Copied and removed before the sink is called, since the sink may plug or unplug and so
        // change the queue. Events it adds are delivered by this same loop.
        const Event event = pending.front();
        pending.pop_front();
        ++delivered;
        // With no sink registered the event is dropped, yet it still counts as delivered.
        if (!sink)
            continue;
        if (event.arrival)
            sink->OnDeviceArrival(event.path);
        else
            sink->OnDeviceRemoval(event.path);
    }
    return delivered;
}

namespace {

// The report descriptors of a simulated mouse's two interfaces. Interface 0 is a mouse whose
// pointer is a collection inside it; interface 1 holds a keyboard, a consumer control with a volume
// collection inside and a second mouse, the third top-level collection, again with its pointer
// inside.
// clang-format off
const std::vector<uint8_t> kInterface0Descriptor = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01,             // Generic Desktop, Mouse, Collection
    0x09, 0x01, 0xA1, 0x00,                         //   Pointer, Collection (Physical)
    0x05, 0x09, 0x19, 0x01, 0x29, 0x05, 0x15, 0x00, //     Buttons 1..5
    0x25, 0x01, 0x95, 0x05, 0x75, 0x01, 0x81, 0x02,
    0x95, 0x01, 0x75, 0x03, 0x81, 0x01,             //     Padding
    0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x09, 0x38, //     X, Y, Wheel
    0x15, 0x81, 0x25, 0x7F, 0x75, 0x08, 0x95, 0x03, 0x81, 0x06,
    0xC0, 0xC0,
};
const std::vector<uint8_t> kInterface1Descriptor = {
    0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x85, 0x01, // Generic Desktop, Keyboard, Collection, Id 1
    0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15, 0x00, //   Modifiers
    0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02,
    0xC0,
    0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x02, // Consumer, Consumer Control, Collection, Id 2
    0x09, 0xE0, 0xA1, 0x02,                         //   Volume, Collection (Logical)
    0x15, 0x00, 0x26, 0x9C, 0x02, 0x75, 0x10, 0x95, 0x01, 0x81, 0x00,
    0xC0, 0xC0,
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x03, // Generic Desktop, Mouse, Collection, Id 3
    0x09, 0x01, 0xA1, 0x00,                         //   Pointer, Collection (Physical)
    0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x16, 0x01, 0x80, 0x26, 0xFF, 0x7F,
    0x75, 0x10, 0x95, 0x02, 0x81, 0x06,
    0xC0, 0xC0,
};
// clang-format on

struct Usage
{
    uint16_t page, usage;
};

// Interface 1's paths, made from the mouse's path (interface 0's): on hidraw its node, on Windows
// one path per top-level collection.
constexpr std::u16string_view kSecondNode = u"-if1";
constexpr int kSecondCollections = 3;

std::u16string CollectionPath(const std::u16string& path, int collection)
{
    std::u16string out = path;
    const size_t at = out.find(u"&MI_00");
    if (at != std::u16string::npos)
        out.replace(at, 6, u"&MI_01&Col0" + std::u16string(1, char16_t(u'1' + collection)));
    return out;
}

} // namespace

// Whether `path` is one of the paths InterfacesOf lists for the mouse: told from the paths alone,
// so that an open reads no report descriptors and costs the same for every mouse on the bus.
bool CSimulatedHidBus::HasPath(const Slot& slot, std::u16string_view path) const
{
    if (slot.path == path)
        return true;
    if (windowsPaths) {
        for (int c = 0; c < kSecondCollections; ++c)
            if (CollectionPath(slot.path, c) == path)
                return true;
        return false;
    }
    return path.size() == slot.path.size() + kSecondNode.size() && path.starts_with(slot.path) &&
           path.ends_with(kSecondNode);
}

// A mouse shows up as its mouse collection on interface 0 and three top-level collections on
// interface 1, the third of which is mouse class too and must be left out by the device search.
// Windows gives every top-level collection a path of its own; on hidraw one node serves all
// collections of an interface, and the listing names every collection with a usage, nested ones
// included, as hidapi does; the node's report descriptor then tells the top-level ones.
std::vector<HidInterfaceInfo> CSimulatedHidBus::InterfacesOf(const Slot& slot)
{
    const SimIdentity& id = slot.mouse->Identity();
    HidInterfaceInfo base;
    base.vendorId = id.vendorId;
    base.productId = id.productId;
    base.version = id.version;
    base.product = id.product;
    base.manufacturer = id.manufacturer;

    std::vector<HidInterfaceInfo> out;
    if (windowsPaths) {
        HidInterfaceInfo mouse = base;
        mouse.path = slot.path;
        mouse.usagePage = kMouseUsagePage;
        mouse.usage = kMouseUsage;
        mouse.interfaceNumber = 0;
        out.push_back(mouse);
        const Usage second[] = {{0x01, 0x06}, {0x0C, 0x01}, {kMouseUsagePage, kMouseUsage}};
        for (int c = 0; c < kSecondCollections; ++c) {
            HidInterfaceInfo iface = base;
            iface.path = CollectionPath(slot.path, c);
            iface.usagePage = second[c].page;
            iface.usage = second[c].usage;
            iface.interfaceNumber = 1;
            out.push_back(iface);
        }
        return out;
    }

    const std::u16string node1 = slot.path + std::u16string(kSecondNode);
    struct Listed
    {
        const std::u16string* path;
        int interfaceNumber;
        Usage usage;
    } const listed[] = {
        {&slot.path, 0, {0x01, 0x02}}, {&slot.path, 0, {0x01, 0x01}}, {&node1, 1, {0x01, 0x06}},
        {&node1, 1, {0x0C, 0x01}},     {&node1, 1, {0x0C, 0xE0}},     {&node1, 1, {0x01, 0x02}},
        {&node1, 1, {0x01, 0x01}},
    };
    for (const Listed& entry : listed) {
        HidInterfaceInfo info = base;
        info.path = *entry.path;
        info.interfaceNumber = entry.interfaceNumber;
        info.usagePage = entry.usage.page;
        info.usage = entry.usage.usage;
        out.push_back(info);
    }
    return TopLevelInterfaces(out, [&](const std::u16string& path, std::vector<uint8_t>& bytes) {
        if (!descriptorsReadable)
            return 0;
        ++descriptorReads;
        bytes = path == slot.path ? kInterface0Descriptor : kInterface1Descriptor;
        return 1;
    });
}

int CSimulatedHidBus::ListInterfaces(InterfaceClass cls, std::vector<HidInterfaceInfo>& out)
{
    // Cleared before the availability check, so a failed listing leaves no entries from an earlier
    // call.
    out.clear();
    if (!available)
        return 0;
    std::vector<HidInterfaceInfo> all;
    for (const Slot& slot : slots)
        for (HidInterfaceInfo& info : InterfacesOf(slot))
            all.push_back(std::move(info));
    // Copied into the working list, because the loop below moves entries out of it and
    // otherInterfaces must survive for the next listing.
    all.insert(all.end(), otherInterfaces.begin(), otherInterfaces.end());
    // The mouse class is judged by usage alone, so one plugged mouse yields two entries: interface
    // 0 and the mouse collection of interface 1.
    for (HidInterfaceInfo& info : all)
        if (cls == InterfaceClass::AnyHid ||
            (info.usagePage == kMouseUsagePage && info.usage == kMouseUsage))
            out.push_back(std::move(info));
    return 1;
}

HidHandle CSimulatedHidBus::Open(std::u16string_view path, OpenMode mode)
{
    ++opens;
    if (!available || path.empty())
        return kNoHandle;
    for (const Slot& slot : slots) {
        if (!HasPath(slot, path))
            continue;
        if (!slot.mouse->AcceptOpen())
            return kNoHandle;
        const HidHandle handle = nextHandle++;
        handles.emplace(handle, OpenSlot{slot.path, mode});
        return handle;
    }
    return kNoHandle;
}

// Null for a handle that is unknown or closed, and also for an open one whose mouse has left the
// bus. The mode is not checked, so identity calls work on any open handle.
CSimulatedMouse* CSimulatedHidBus::MouseOfHandle(HidHandle handle) const
{
    auto it = handles.find(handle);
    if (it == handles.end())
        return nullptr;
    return MouseAt(it->second.path);
}

// As on a real bus, a handle opened for identity only carries no reports.
CSimulatedMouse* CSimulatedHidBus::ExchangeMouseOfHandle(HidHandle handle) const
{
    auto it = handles.find(handle);
    if (it == handles.end() || it->second.mode != OpenMode::Exchange)
        return nullptr;
    return MouseAt(it->second.path);
}

int CSimulatedHidBus::GetAttributes(HidHandle handle, HidAttributes& attributes)
{
    CSimulatedMouse* mouse = MouseOfHandle(handle);
    if (!mouse)
        return 0;
    const SimIdentity& id = mouse->Identity();
    attributes = {id.vendorId, id.productId, id.version};
    return 1;
}

int CSimulatedHidBus::GetProductString(HidHandle handle, std::u16string& text)
{
    CSimulatedMouse* mouse = MouseOfHandle(handle);
    // An empty name is reported as a failure and leaves the caller's text untouched.
    if (!mouse || mouse->Identity().product.empty())
        return 0;
    text = mouse->Identity().product;
    return 1;
}

int CSimulatedHidBus::GetManufacturerString(HidHandle handle, std::u16string& text)
{
    CSimulatedMouse* mouse = MouseOfHandle(handle);
    if (!mouse || mouse->Identity().manufacturer.empty())
        return 0;
    text = mouse->Identity().manufacturer;
    return 1;
}

// Runs after failed exchanges too, because the mouse counts an exchange before it applies its
// faults and may ask to be unplugged on one that fails.
void CSimulatedHidBus::AfterExchange(HidHandle handle)
{
    auto it = handles.find(handle);
    if (it == handles.end())
        return;
    const std::u16string path = it->second.path;
    // Shared ownership keeps the mouse alive between Unplug, which drops the slot's reference, and
    // Plug, which puts it back.
    std::shared_ptr<CSimulatedMouse> mouse = SharedMouseAt(path);
    if (!mouse)
        return;
    // Unplugging wins when both requests are set. The restart request is then left for Plug to
    // clear.
    if (mouse->unplugRequested) {
        mouse->unplugRequested = false;
        Unplug(path);
    } else if (mouse->restartRequested) {
        // The mouse leaves the bus and comes back, possibly under another path.
        const std::u16string back = nextRestartPath.empty() ? path : nextRestartPath;
        // Applies to one restart only; later ones return under the path the mouse then has, unless
        // it is set again.
        nextRestartPath.clear();
        // The removal has to be queued before the arrival, so that the sink sees the mouse leave
        // and then return.
        Unplug(path);
        Plug(mouse, back);
    }
}

int CSimulatedHidBus::SetFeature(HidHandle handle, const HidReport& report)
{
    CSimulatedMouse* mouse = ExchangeMouseOfHandle(handle);
    if (!mouse)
        return 0;
    if (pauser && mouse->faults.latencyMs > 0)
        pauser->Pause(mouse->faults.latencyMs);
    const int result = mouse->TakeReport(report);
    // May take the mouse off the bus and destroy it, so the result is fetched before and the
    // pointer is not used afterwards.
    AfterExchange(handle);
    return result;
}

int CSimulatedHidBus::GetFeature(HidHandle handle, HidReport& report)
{
    CSimulatedMouse* mouse = ExchangeMouseOfHandle(handle);
    if (!mouse)
        return 0;
    if (pauser && mouse->faults.latencyMs > 0)
        pauser->Pause(mouse->faults.latencyMs);
    const int result = mouse->GiveReport(report);
    // As in SetFeature, the mouse may be gone after this call.
    AfterExchange(handle);
    return result;
}

int CSimulatedHidBus::ReadInput(HidHandle handle, uint8_t* buffer, int length)
{
    (void)buffer;
    (void)length;
    return MouseOfHandle(handle) ? 0 : 0;
}

// Closing a handle that is unknown or already closed changes nothing.
void CSimulatedHidBus::Close(HidHandle handle)
{
    handles.erase(handle);
}

// A new sink replaces the former one and is not owned by the bus. It also receives events queued
// before it registered, if they are still pending. Null clears the sink and returns 0.
int CSimulatedHidBus::RegisterNotify(CDeviceEventSink* newSink)
{
    sink = newSink;
    return newSink ? 1 : 0;
}

int CSimulatedHidBus::UnregisterNotify()
{
    if (!sink)
        return 0;
    sink = nullptr;
    return 1;
}

bool MayHoldSimulatedState(const QString& file, QString* firstLine)
{
    QFile in(file);
    if (!in.exists() || in.size() == 0)
        return true;
    if (!in.open(QIODevice::ReadOnly))
        return true; // the write says why
    const QString line = QString::fromUtf8(in.readLine(200)).trimmed();
    if (line.startsWith(QLatin1String("vantor-sim-state ")))
        return true;
    if (firstLine)
        *firstLine = line;
    return false;
}

// State file: a text header line, then per mouse one line of identity and path followed by one
// line of hex memory.
QByteArray CSimulatedHidBus::FormatState() const
{
    QByteArray out;
    out.append("vantor-sim-state 1\n");
    for (const Slot& slot : slots) {
        const SimIdentity& id = slot.mouse->Identity();
        out.append(QStringLiteral("mouse %1 %2 %3 %4\n")
                       .arg(id.vendorId, 4, 16, QChar('0'))
                       .arg(id.productId, 4, 16, QChar('0'))
                       .arg(id.version, 4, 16, QChar('0'))
                       .arg(QString::fromStdU16String(slot.path))
                       .toUtf8());
        const auto& mem = slot.mouse->Memory();
        out.append(QByteArray(reinterpret_cast<const char*>(mem.data()),
                              static_cast<qsizetype>(mem.size()))
                       .toHex());
        out.append("\n");
    }
    return out;
}

int CSimulatedHidBus::SaveState(const std::u16string& file, FileWriteFailure* failure) const
{
    return WriteFileWhole(QString::fromStdU16String(file), FormatState(), failure);
}

int CSimulatedHidBus::LoadState(const std::u16string& file)
{
    QFile in(QString::fromStdU16String(file));
    if (!in.open(QIODevice::ReadOnly) || in.size() > kStateFileMax)
        return 0;
    return ParseState(in.readAll());
}

int CSimulatedHidBus::ParseState(const QByteArray& text)
{
    if (text.size() > kStateFileMax)
        return 0;
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || lines[0].trimmed() != "vantor-sim-state 1")
        return 0;
    std::vector<std::pair<SimIdentity, std::pair<std::u16string, std::vector<uint8_t>>>> mice;
    for (qsizetype i = 1; i + 1 < lines.size(); i += 2) {
        const QList<QByteArray> words = lines[i].trimmed().split(' ');
        if (words.size() != 5 || words[0] != "mouse")
            return 0;
        bool ok[3] = {};
        SimIdentity id;
        id.vendorId = static_cast<uint16_t>(words[1].toUInt(&ok[0], 16));
        id.productId = static_cast<uint16_t>(words[2].toUInt(&ok[1], 16));
        id.version = static_cast<uint16_t>(words[3].toUInt(&ok[2], 16));
        // The path's length in characters: a byte that is no character reads as one.
        if (!ok[0] || !ok[1] || !ok[2] || words[4].isEmpty() ||
            QString::fromUtf8(words[4]).size() > kStatePathMax ||
            mice.size() >= static_cast<size_t>(kStateMiceMax))
            return 0;
        const QByteArray hex = lines[i + 1].trimmed();
        if (hex.size() % 2 != 0 || hex.size() > 2 * 65536)
            return 0;
        for (char c : hex)
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                return 0;
        const QByteArray bytes = QByteArray::fromHex(hex);
        mice.push_back({id,
                        {QString::fromUtf8(words[4]).toStdU16String(),
                         std::vector<uint8_t>(bytes.begin(), bytes.end())}});
    }
    for (auto& [id, rest] : mice) {
        auto existing = SharedMouseAt(rest.first);
        if (existing)
            existing->Memory() = rest.second;
        else
            Plug(std::make_shared<CSimulatedMouse>(id, rest.second), rest.first);
    }
    return 1;
}

} // namespace vantor
