#include "app/Program.h"
#include "app/AccessCheck.h"
#include "app/LoggingBackend.h"
#include "app/MainFrameDlg.h"
#include "app/Settings.h"
#include "app/SimulatorPanel.h"
#include "app/VantorApp.h"
#include "device/SimulatedFactory.h"
#include "library/LibraryFolders.h"
#include "macro/CmdList.h"
#include "macropages/StringPage.h"
#include "model/AddressMap.h"
#include "pages/ButtonPages.h"
#include "pages/Pictures.h"
#include "pages/SensitivityPage.h"
#include "platform/HidapiBackend.h"
#include "platform/Pauser.h"
#include "platform/SimulatedHidBus.h"

#include <QCommandLineParser>
#include <QCursor>
#include <QPainter>
#include <QTimer>

#include <memory>

namespace vantor {

namespace {

struct SimulatedModel
{
    int modelCode;
    uint16_t productId; // 0: the factory's product id of the model
};

// Models of --simulate=0603,0701,0603:0801: hex model codes, each optionally with ":PRODUCT";
// "none" starts with an empty bus; a KX41 mouse by default.
std::vector<SimulatedModel> SimulatedModels(const QString& text)
{
    std::vector<SimulatedModel> models;
    if (text.trimmed() == QLatin1String("none"))
        return models;
    for (const QString& word : text.split(',', Qt::SkipEmptyParts)) {
        const QStringList parts = word.trimmed().split(':');
        bool ok = false;
        const int code = parts[0].toInt(&ok, 16);
        if (!ok || code <= 0 || code > 0xFFFF)
            continue;
        uint16_t product = 0;
        if (parts.size() == 2) {
            bool productOk = false;
            const int p = parts[1].toInt(&productOk, 16);
            if (productOk && p > 0 && p <= 0xFFFF)
                product = static_cast<uint16_t>(p);
        }
        models.push_back({code, product});
    }
    if (models.empty())
        models.push_back({kDefaultModelCode, 0});
    return models;
}

// The window as the user sees it: the skin's green corners left out.
QImage WindowShot(QWidget& window)
{
    QImage shot = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QImage out(shot.size(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setClipRegion(window.mask().isEmpty() ? QRegion(window.rect()) : window.mask());
    p.drawImage(0, 0, shot);
    return out;
}

// The timeline scenes' strings: a long macro with loops, and a script of every kind of row.
const std::vector<uint8_t> kLongMacroScene = {
    0x02, 0x02,                                           // loop 3 times
    0x70, 0x01, 0x04,                                     //   Left-Ctrl down
    0x04, 0x01, 0x06, 0x84,                               //   A tapped
    0xF0, 0x01, 0x03,                                     //   Left-Ctrl up
    0x82,                                                 // loop end
    0x7E, 0x01, 0x02, 0x7E, 0x01, 0x02, 0x7E, 0x01, 0x02, // three wheel steps
    0x02, 0x04,                                           // loop 5 times
    0x78, 0x01, 0x08,                                     //   left button down
    0xF8, 0x01, 0x02,                                     //   and up
    0x7F, 0x0C, 0xFC, 0x01, 0x02,                         //   a small move
    0x82,                                                 // loop end
    0x02, 0x01,                                           // loop twice
    0x2C, 0x01, 0x03, 0xAC, 0x01, 0x03,                   // Spacebar tapped
    0x02, 0x02, 0x7E, 0x01, 0x01, 0x82,                   // three wheel steps in a loop
    0x82,                                                 // loop end
    0x03, 0xE9, 0x00, 0x01, 0x05,                         // Volume Up
    0x71, 0x01, 0x0A,                                     // Left-Shift down, never released
    0x16, 0x01, 0x0A, 0x96, 0x01, 0x04,                   // S tapped
};
const std::vector<uint8_t> kLongScriptScene = {
    0x00,                                     // all keys up
    0x1A, 0x01, 0x10,                         // W held
    0x04, 0x01, 0x04, 0x84, 0x01, 0x04,       // A tapped while W is held
    0x07, 0x01, 0x04, 0x87, 0x01, 0x04,       // D tapped
    0x9A, 0x01, 0x02,                         // W up
    0x02, 0x03,                               // loop 4 times
    0x79, 0x01, 0x03, 0xF9,                   //   right button clicked
    0x80, 0x2C, 0x01, 0xF6, 0xFF, 0x01, 0x02, //   a 16-bit move
    0x82,                                     // loop end
    0x03, 0xE2, 0x00, 0x01, 0x06,             // Mute
    0x70, 0x06, 0x01, 0x05, 0xF0, 0x86,       // Ctrl+C
    0x83, 0x00, 0x04, 0x00, 0x03, 0x01, 0x04, // absolute move
    0x81, 0x01, 0x08,                         // pause
    0x2C, 0x01, 0x06, 0xAC,                   // Spacebar
    0x00, 0x01, 0x02,                         // all keys up
    0xFF,                                     // script stop
};

// A timeline scene: the open editor's list gets the scene's string and one row selected.
void FillSceneList(CMainFrameDlg& window, const QString& scene)
{
    CStringPage* page = window.stringEditors->Page(window.engine.editMode);
    CLVCmdList* list = page ? page->CurrentList() : nullptr;
    if (!list)
        return;
    const bool macro = scene == QLatin1String("macro-loops");
    ParseString(macro ? kLongMacroScene : kLongScriptScene, *list);
    list->SelectRow(macro ? 3 : 1);
    page->RedrawSize();
}

// Drives the window to one scene and saves it: "buttons", "busy", "macro", "macro-loops",
// "script", "script-long", "sensitivity", "nomouse", "restart".
void ScheduleScreenshot(CMainFrameDlg& window, const QString& file, const QString& scene)
{
    auto save = [&window, file] {
        WindowShot(window).save(file);
        window.CloseWindow();
    };
    if (scene == QLatin1String("nomouse") || !window.engine.connected) {
        QTimer::singleShot(300, &window, save);
        return;
    }
    window.onJobEnded = [&window, save, scene](JobKind kind, bool) {
        if (kind == JobKind::FirstLoad) {
            QTimer::singleShot(100, &window, [&window, save, scene] {
                if (scene == QLatin1String("buttons")) {
                    save();
                    return;
                }
                const bool longScene =
                    scene == QLatin1String("macro-loops") || scene == QLatin1String("script-long");
                if (scene == QLatin1String("macro") || scene == QLatin1String("script") ||
                    longScene) {
                    // The editor of the first button that runs a macro (a script).
                    const bool macro = scene.startsWith(QLatin1String("macro"));
                    CMainFrameEngine& engine = window.engine;
                    const int family = engine.editImage.Family();
                    for (int b = 0; b < kButtonsPerProfile; ++b) {
                        const int code = engine.editImage.ValueAt(
                            FunctionCodeAddress(family, engine.transfer.currentProfile, b));
                        if (macro ? code == 6 : (code >= 7 && code <= 14)) {
                            window.buttonPages->OnEdit(b);
                            break;
                        }
                    }
                    // The pointer rests on the title, off the page's buttons.
                    QCursor::setPos(window.mapToGlobal(QPoint(kClientWidth / 2, 30)));
                    // A script the image lacks is loaded first.
                    QTimer::singleShot(1500, &window, [&window, save, scene, longScene] {
                        if (longScene)
                            FillSceneList(window, scene);
                        save();
                    });
                    return;
                }
                if (scene == QLatin1String("busy")) {
                    // A load of the profile is running: the page waits, its controls are off.
                    window.engine.OnTransferButton(1733);
                    window.buttonPages->OnHighlight(3);
                    save();
                    return;
                }
                window.SwitchPage(1);
                if (scene == QLatin1String("sensitivity")) {
                    save();
                    return;
                }
                window.sensitivityPage->OnRateSwitch();
                window.engine.OnApply();
            });
        } else if (kind == JobKind::SaveAll) {
            save(); // the restart state is shown now, before the mouse comes back
        }
    };
}

} // namespace

int RunProgram(const QStringList& commandLine, const std::function<void(CMainFrameDlg&)>& configure)
{
    // --simulate may carry its models directly (--simulate=0603,0705).
    QString simulateModels;
    bool simulate = false;
    QStringList arguments = commandLine;
    for (QString& a : arguments) {
        if (a.startsWith(QLatin1String("--simulate="))) {
            simulate = true;
            simulateModels = a.mid(11);
            a = QStringLiteral("--simulate");
        }
    }
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Vantor: configuration of Corvane gaming mice"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("simulate"),
                      QStringLiteral("Use simulated mice instead of real ones (=MODELS: hex model "
                                     "codes, each optionally :PRODUCT; none for an empty bus).")});
    parser.addOption({QStringLiteral("simulate-state"),
                      QStringLiteral("Keep the simulated mice's ids and memory in FILE."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("simulate-log"),
                      QStringLiteral("Append every exchange with the mouse to FILE."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("no-panel"), QStringLiteral("Hide the simulator panel.")});
    parser.addOption({QStringLiteral("screenshot"),
                      QStringLiteral("Save the window to FILE once SCENE is reached, then quit."),
                      QStringLiteral("FILE")});
    parser.addOption(
        {QStringLiteral("scene"),
         QStringLiteral("Screenshot scene: buttons, busy, sensitivity, nomouse, restart, macro, "
                        "macro-loops, script, script-long."),
         QStringLiteral("SCENE"), QStringLiteral("buttons")});
    parser.addOption(
        {QStringLiteral("quit-when-shown"),
         QStringLiteral("Quit as soon as the window is on the screen (start-up timing).")});
    parser.process(arguments);
    simulate = simulate || parser.isSet(QStringLiteral("simulate"));

    const auto settings = OpenLibrarySettings();
    const uint16_t vendorId = VendorIdSetting(*settings);

    // Nothing that leaves a trace happens before the window has taken the single-instance lock:
    // the simulated bus starts empty, the log and the state file stay closed.
    CSleepPauser pauser;
    std::unique_ptr<CHidBackend> device;
    CSimulatedHidBus* bus = nullptr;
    const QString stateFile = parser.value(QStringLiteral("simulate-state"));
    if (simulate) {
        auto simulated = std::make_unique<CSimulatedHidBus>(&pauser);
        bus = simulated.get();
        device = std::move(simulated);
    } else {
        device = std::make_unique<CHidapiBackend>();
    }
    CLoggingHidBackend backend(*device);

    auto keepState = [bus, stateFile] {
        if (bus && !stateFile.isEmpty())
            bus->SaveState(stateFile.toStdU16String());
    };
    std::unique_ptr<CSimulatorPanel> panel;
    const QString screenshot = parser.value(QStringLiteral("screenshot"));

    // Only the one running instance plugs its mice, opens the log and shows the panel.
    auto prepare = [&](CMainFrameDlg&) {
        backend.OpenLog(parser.value(QStringLiteral("simulate-log")));
        if (!bus)
            return;
        if (stateFile.isEmpty() || !bus->LoadState(stateFile.toStdU16String()))
            for (const SimulatedModel& m : SimulatedModels(simulateModels))
                bus->Plug(MakeFactoryMouse(m.modelCode, m.productId, vendorId));
        bus->DeliverPending();
        bus->SetAutoDeliver(true);
        if (screenshot.isEmpty() && !parser.isSet(QStringLiteral("no-panel"))) {
            panel = std::make_unique<CSimulatorPanel>(*bus, vendorId);
            panel->onChanged = keepState;
            panel->show();
        }
    };

    CVantorApp vantor(backend, pauser, vendorId);
    const int result = vantor.Run(
        [&](CMainFrameDlg& window) {
            window.SetLibrary(settings.get(), UserDocumentsFolder());
            if (!simulate)
                window.accessHint = [&device, vendorId] {
                    return AccessHint(*device, vendorId, NodeAccessible);
                };
            // The state file follows every job that wrote to a mouse, so a killed process
            // loses nothing that the mouse had.
            window.onJobEnded = [keepState](JobKind kind, bool) {
                if (TraitsOf(kind).write)
                    keepState();
            };
            if (configure)
                configure(window);
        },
        [&](CMainFrameDlg& window) {
            if (panel)
                panel->move(window.frameGeometry().topRight() + QPoint(12, 0));
            if (!screenshot.isEmpty())
                ScheduleScreenshot(window, screenshot, parser.value(QStringLiteral("scene")));
            if (parser.isSet(QStringLiteral("quit-when-shown")))
                QTimer::singleShot(0, &window, [&window] { window.CloseWindow(); });
        },
        prepare);
    // A second instance leaves the state file to the one that runs.
    if (result == 0)
        keepState();
    return result;
}

} // namespace vantor
