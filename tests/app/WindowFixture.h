#pragma once

#include "app/MainFrameDlg.h"
#include "device/SimulatedFactory.h"
#include "model/AddressMap.h"
#include "model/FunctionCatalogue.h"
#include "pages/ButtonPages.h"
#include "pages/ControlKit.h"
#include "pages/SensitivityPage.h"
#include "pages/SidePanel.h"
#include "platform/Pauser.h"
#include "platform/SimulatedHidBus.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vantor {

// The real main window on a simulated bus, with recorded pauses, hand-fired job timers and
// message boxes answered by the test.
class WindowFixture : public ::testing::Test
{
protected:
    std::u16string Plug(int model, uint16_t productId = 0)
    {
        return bus.Plug(MakeFactoryMouse(model, productId));
    }
    CSimulatedMouse& Mouse(const std::u16string& path) { return *bus.MouseAt(path); }

    // Builds and shows the window and runs the first load to its end.
    void Start()
    {
        bus.DeliverPending();
        window =
            std::make_unique<CMainFrameDlg>(bus, pauser, kMakerVendorId, lockDir.path(), &timers);
        window->boxHandler = [this](const BoxRequest& box) {
            boxes.push_back(box);
            return boxAnswer;
        };
        window->chooseHandler = [this](const std::vector<std::u16string>& lines) {
            choices = lines;
            return chosen;
        };
        window->SetLibrary(&librarySettings, libraryDir.path());
        if (timedReads) {
            // The window's own read ticks, timed by the recorded pauses.
            window->engine.tickClock = &pauseClock;
            window->engine.readTickBudgetMs = kWindowReadTickMs;
        }
        window->Initialise();
        window->show();
        Settle();
    }
    // Delivers plug events and runs every job they start.
    void Settle()
    {
        while (bus.DeliverPending() > 0 || timers.RunAll() > 0) {
        }
    }
    CMainFrameEngine& Engine() { return window->engine; }
    int Family() { return Engine().editImage.Family(); }
    template <typename T> T* Get(int control) { return qobject_cast<T*>(window->Control(control)); }
    RowControls& Row(int button)
    {
        return window->buttonPages->Row(Engine().transfer.currentProfile, button);
    }
    // Picks a catalogue row in a button's function selector as the user would.
    void Choose(int button, int row)
    {
        QComboBox* selector = Row(button).function;
        const int position = PositionOf(Family(), Engine().layoutIndex, button, row);
        ASSERT_GE(position, 0) << "row " << row << " is not offered";
        selector->setCurrentIndex(position);
        Q_EMIT selector->activated(position);
    }
    void Pick(QComboBox* combo, int position)
    {
        combo->setCurrentIndex(position);
        Q_EMIT combo->activated(position);
    }
    void Type(QLineEdit* field, const QString& text)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    // A key event as X delivers it: with the physical key's X key code.
    void Key(QWidget* target, QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers,
             int xkbCode)
    {
        QKeyEvent event(type, key, modifiers, static_cast<quint32>(xkbCode), 0, 0);
        QApplication::sendEvent(target, &event);
    }
    void Tap(QWidget* target, Qt::Key key, int xkbCode)
    {
        Key(target, QEvent::KeyPress, key, Qt::NoModifier, xkbCode);
        Key(target, QEvent::KeyRelease, key, Qt::NoModifier, xkbCode);
    }
    int Value(int address) { return Engine().editImage.ValueAt(address); }
    bool Dirty(int address)
    {
        const ImageCell* cell = Engine().editImage.Cell(address);
        return cell && cell->dirty;
    }
    int Code(int button)
    {
        return FunctionCodeAddress(Family(), Engine().transfer.currentProfile, button);
    }
    int Param(int button, int k)
    {
        return FunctionParamAddress(Family(), Engine().transfer.currentProfile, button, k);
    }
    // Apply, and the save job run to its end.
    void Apply()
    {
        QTest::mouseClick(window->Control(CtlApply), Qt::LeftButton);
        Settle();
    }
    std::vector<std::u16string> Texts() const
    {
        std::vector<std::u16string> out;
        for (const BoxRequest& box : boxes)
            out.push_back(box.text);
        return out;
    }

    QTemporaryDir lockDir;
    QTemporaryDir libraryDir;
    QSettings librarySettings{libraryDir.path() + "/settings.ini", QSettings::IniFormat};
    CRecordingPauser pauser;
    CSimulatedHidBus bus{&pauser};
    CManualJobTimers timers;
    CRecordedPauseClock pauseClock{pauser};
    // The window reads in timed ticks as on its own timers, not one read per hand-fired tick.
    bool timedReads = false;
    std::unique_ptr<CMainFrameDlg> window;
    std::vector<BoxRequest> boxes;
    int boxAnswer = kBoxOk;
    std::vector<std::u16string> choices;
    int chosen = 0;
};

} // namespace vantor
