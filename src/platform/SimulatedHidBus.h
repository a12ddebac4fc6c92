#pragma once

#include "platform/HidBackend.h"
#include "platform/SimulatedMouse.h"

#include <QByteArray>

#include <deque>
#include <map>
#include <memory>

namespace vantor {

class CPauser;

// Whether `file` may take the simulated mice's state: it does not exist, is empty, or its first
// line names the state format. A file with another first line is somebody else's and is never
// written over; `firstLine` (when given) gets that line.
bool MayHoldSimulatedState(const QString& file, QString* firstLine = nullptr);
struct FileWriteFailure;

// A HID bus in the process: any number of simulated mice behind the same interface as the real
// HID services, with arrival and removal posted like the platform's notifications.
class CSimulatedHidBus : public CHidBackend
{
public:
    explicit CSimulatedHidBus(CPauser* latencyPauser = nullptr);
    ~CSimulatedHidBus() override;

    // Plugs a mouse in under `path` (a fresh path when empty) and posts its arrival.
    std::u16string Plug(std::shared_ptr<CSimulatedMouse> mouse, std::u16string path = {});
    // Takes the mouse at `path` off the bus and posts its removal; 1 when it was there.
    int Unplug(std::u16string_view path);
    CSimulatedMouse* MouseAt(std::u16string_view path) const;
    std::shared_ptr<CSimulatedMouse> SharedMouseAt(std::u16string_view path) const;
    std::vector<std::u16string> Paths() const;

    // Delivers the queued arrival and removal events in order; the number delivered.
    int DeliverPending();
    // With a Qt event loop running, queued events are delivered from it as they are posted.
    void SetAutoDeliver(bool on) { autoDeliver = on; }
    int PendingEvents() const { return static_cast<int>(pending.size()); }

    // Memory of every mouse on the bus, kept between runs of the simulator: written in one step
    // (1, or 0 with `failure` saying why, the old file left whole), read back as a whole (a file
    // with any bad line changes nothing).
    int SaveState(const std::u16string& file, FileWriteFailure* failure = nullptr) const;
    int LoadState(const std::u16string& file);
    // The state file's text, and its reading from memory (what LoadState reads from the disk).
    QByteArray FormatState() const;
    int ParseState(const QByteArray& text);
    // No state file comes near this; a longer one is not read.
    static constexpr qsizetype kStateFileMax = 64 * 1024 * 1024;
    // A state of more mice than a device table holds, or with a path longer than a path may be, is
    // no state the program wrote: refused, as such a file would take long to load.
    static constexpr int kStateMiceMax = 127;
    static constexpr int kStatePathMax = 259;

    std::u16string nextRestartPath;  // when set, a restarted mouse comes back under this path
    bool windowsPaths = false;       // paths in the form the Windows HID stack gives them
    bool descriptorsReadable = true; // the hidraw nodes' report descriptors can be read
    int available = 1;
    std::vector<HidInterfaceInfo> otherInterfaces; // further HID interfaces present on the bus
    long long opens = 0;           // every open attempt, to prove who touched the bus
    long long descriptorReads = 0; // report descriptors read, as a listing of hidraw nodes does

    int IsAvailable() const override { return available; }
    int ListInterfaces(InterfaceClass cls, std::vector<HidInterfaceInfo>& out) override;
    HidHandle Open(std::u16string_view path, OpenMode mode) override;
    int GetAttributes(HidHandle handle, HidAttributes& attributes) override;
    int GetProductString(HidHandle handle, std::u16string& text) override;
    int GetManufacturerString(HidHandle handle, std::u16string& text) override;
    int SetFeature(HidHandle handle, const HidReport& report) override;
    int GetFeature(HidHandle handle, HidReport& report) override;
    int ReadInput(HidHandle handle, uint8_t* buffer, int length) override;
    void Close(HidHandle handle) override;
    int RegisterNotify(CDeviceEventSink* sink) override;
    int UnregisterNotify() override;

private:
    struct Slot
    {
        std::u16string path;
        std::shared_ptr<CSimulatedMouse> mouse;
    };
    struct Event
    {
        bool arrival = true;
        std::u16string path;
    };

    std::vector<HidInterfaceInfo> InterfacesOf(const Slot& slot);
    bool HasPath(const Slot& slot, std::u16string_view path) const;
    CSimulatedMouse* MouseOfHandle(HidHandle handle) const;
    CSimulatedMouse* ExchangeMouseOfHandle(HidHandle handle) const;
    void Post(bool arrival, const std::u16string& path);
    void AfterExchange(HidHandle handle);
    std::u16string FreshPath(const SimIdentity& identity);

    CPauser* pauser = nullptr;
    std::vector<Slot> slots;
    struct OpenSlot
    {
        std::u16string path;
        OpenMode mode;
    };
    std::map<HidHandle, OpenSlot> handles;
    std::deque<Event> pending;
    CDeviceEventSink* sink = nullptr;
    bool autoDeliver = false;
    bool deliveryScheduled = false;
    int nextHandle = 1;
    int pathCounter = 0;
};

} // namespace vantor
