#pragma once

#include "device/SimulatedFactory.h"
#include "engine/MainFrameEngine.h"
#include "engine/RecordingFrameView.h"
#include "macro/Recorder.h"
#include "pages/LibraryView.h"
#include "platform/Pauser.h"
#include "platform/SimulatedHidBus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vantor::test {

// A clock the test moves by hand.
class CFakeClock : public CClock
{
public:
    int64_t NowMs() override { return now; }
    int64_t now = 1'000'000;
};

// A recording window that hands saved library files on to the browser, as the real one does.
class CForwardingView : public CRecordingFrameView
{
public:
    void LibraryFileSaved(const SavedLibraryFile& saved) override
    {
        if (library)
            library->FileSaved(saved);
    }
    CLibraryView* library = nullptr;
};

// X11 key codes (evdev scan code + 8) of the physical keys the tests press.
namespace xkb {
inline constexpr int A = 38;
inline constexpr int B = 56;
inline constexpr int Q = 24;
inline constexpr int LeftShift = 50;
inline constexpr int RightShift = 62;
inline constexpr int LeftCtrl = 37;
inline constexpr int RightCtrl = 105;
inline constexpr int LeftAlt = 64;
inline constexpr int RightAlt = 108;
} // namespace xkb

// Sends a key event that names its physical key, as the X11 platform delivers it.
inline void SendKey(QWidget* target, QEvent::Type type, Qt::Key key, int xkbCode,
                    bool autoRepeat = false)
{
    QKeyEvent event(type, key, Qt::NoModifier, static_cast<quint32>(xkbCode), 0, 0, QString(),
                    autoRepeat);
    QApplication::sendEvent(target, &event);
}

inline void PressKey(QWidget* target, Qt::Key key, int xkbCode)
{
    SendKey(target, QEvent::KeyPress, key, xkbCode);
}

inline void ReleaseKey(QWidget* target, Qt::Key key, int xkbCode)
{
    SendKey(target, QEvent::KeyRelease, key, xkbCode);
}

// An engine on a simulated bus with a loaded KX41 mouse, its library in a temporary folder and
// a window widget for the pages.
struct UiFixture
{
    UiFixture() : settings(dir.path() + "/settings.ini", QSettings::IniFormat) {}

    // Plugs a factory mouse and runs the first load; the library dialogs are `dialogs`.
    void ConnectAndLoad(CLibraryDialogs* dialogs, int model = 0x0603)
    {
        engine.SetLibrary(&settings, dialogs, dir.path());
        path = bus.Plug(MakeFactoryMouse(model));
        bus.DeliverPending();
        ASSERT_EQ(engine.Connect(), 1);
        engine.RegisterNotify();
        timers.RunAll();
        mouse = bus.SharedMouseAt(path);
        view.boxes.shown.clear();
    }
    std::vector<std::u16string> Messages() const { return view.Messages(); }

    QTemporaryDir dir;
    QSettings settings;
    CRecordingPauser pauser;
    CSimulatedHidBus bus{&pauser};
    CForwardingView view;
    CManualJobTimers timers;
    CMainFrameEngine engine{bus, pauser, view, timers};
    QWidget window;
    std::u16string path;
    std::shared_ptr<CSimulatedMouse> mouse;
};

inline std::vector<int> Opcodes(const CLVCmdList& list)
{
    std::vector<int> ops;
    for (int i = 0; i < list.RowCount(); ++i)
        ops.push_back(list.Row(i).opcode);
    return ops;
}

} // namespace vantor::test
