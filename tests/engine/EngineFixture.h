#pragma once

#include "device/SimulatedFactory.h"
#include "engine/MainFrameEngine.h"
#include "engine/RecordingFrameView.h"
#include "platform/Pauser.h"
#include "platform/SimulatedHidBus.h"

#include <gtest/gtest.h>

namespace vantor {

// An engine on a simulated bus with recorded pauses, a recording window and hand-fired timers.
struct EngineFixture
{
    std::u16string Plug(int model, uint16_t productId = 0)
    {
        return bus.Plug(MakeFactoryMouse(model, productId));
    }
    CSimulatedMouse& Mouse(const std::u16string& path) { return *bus.MouseAt(path); }
    // Starts up as the window does: connects to what is plugged in, registers for plug events
    // and runs the first load to its end.
    int ConnectAndLoad()
    {
        bus.DeliverPending();
        const int result = engine.Connect();
        engine.RegisterNotify();
        timers.RunAll();
        return result;
    }
    // Delivers pending plug events and runs any job they start.
    void Settle()
    {
        while (bus.DeliverPending() > 0 || timers.RunAll() > 0) {
        }
    }
    std::vector<HidReport> Controls(const std::u16string& path) { return Mouse(path).controls; }

    CRecordingPauser pauser;
    CSimulatedHidBus bus{&pauser};
    CRecordingFrameView view;
    CManualJobTimers timers;
    CMainFrameEngine engine{bus, pauser, view, timers};
};

// A fixture whose mouse is connected and loaded, with what the load recorded cleared.
struct Loaded : EngineFixture
{
    explicit Loaded(int model = 0x0603)
    {
        path = Plug(model);
        EXPECT_EQ(ConnectAndLoad(), 1);
        mouse = bus.SharedMouseAt(path);
        mouse->log.clear();
        mouse->controls.clear();
        view.boxes.shown.clear();
        view.frames.clear();
        pauser.Clear();
    }
    // The mouse leaves and comes back under the same path; the window connects and loads again.
    void Replug()
    {
        bus.Unplug(path);
        bus.DeliverPending();
        bus.Plug(mouse, path);
        Settle();
    }
    std::u16string path;
    std::shared_ptr<CSimulatedMouse> mouse;
};

// A backup of what the mouse holds now.
inline BackupImage BackupOf(const CSimulatedMouse& mouse)
{
    BackupImage backup;
    backup.vendorId = mouse.Identity().vendorId;
    backup.productId = mouse.Identity().productId;
    backup.modelCode = mouse.Identity().version;
    backup.bytes = mouse.Memory();
    return backup;
}

inline HidReport Control(int a, int b, int c)
{
    return {0, 0xC4, static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(c), 0};
}

} // namespace vantor
