#include "app/Program.h"
#include "app/AccessCheck.h"
#include "app/LoggingBackend.h"
#include "app/MainFrameDlg.h"
#include "app/Settings.h"
#include "app/SimulatorPanel.h"
#include "app/VantorApp.h"
#include "device/SimulatedFactory.h"
#include "library/LibraryFolders.h"
#include "model/AddressMap.h"
#include "pages/ButtonPages.h"
#include "pages/SensitivityPage.h"
#include "platform/HidapiBackend.h"
#include "platform/Pauser.h"
#include "platform/SimulatedHidBus.h"

#include <QCommandLineParser>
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

// Drives the window to one scene and saves it: "buttons", "busy", "macro", "script",
// "sensitivity", "nomouse", "restart".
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
                if (scene == QLatin1String("macro") || scene == QLatin1String("script")) {
                    // The editor of the first button that runs a macro (a script).
                    const bool macro = scene == QLatin1String("macro");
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
                    // A script the image lacks is loaded first.
                    QTimer::singleShot(1500, &window, save);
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
         QStringLiteral("Screenshot scene: buttons, busy, sensitivity, nomouse, restart."),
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
