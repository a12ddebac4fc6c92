#include "app/Program.h"
#include "app/LoggingBackend.h"
#include "app/MainFrameDlg.h"
#include "app/SimulatorPanel.h"
#include "app/VantorApp.h"
#include "device/AccessCheck.h"
#include "device/SimulatedFactory.h"
#include "library/LibraryFolders.h"
#include "library/VendorSetting.h"
#include "macro/CmdList.h"
#include "macropages/StringPage.h"
#include "macropages/TimelineView.h"
#include "model/AddressMap.h"
#include "model/FunctionCatalogue.h"
#include "model/ValueRules.h"
#include "pages/ButtonPages.h"
#include "pages/Pictures.h"
#include "pages/SensitivityPage.h"
#include "platform/FileWriter.h"
#include "platform/HidapiBackend.h"
#include "platform/Pauser.h"
#include "platform/SimulatedHidBus.h"

#include <QComboBox>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <cstdio>
#include <iterator>
#include <memory>

namespace vantor {

namespace {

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

// A recorded burst with 12 ms ticks: "Hi" and Enter typed, a wait of ten seconds, then
// Ctrl+Shift+Esc, a click and three wheel steps.
const std::vector<uint8_t> kBurstScene = {
    0x71, 0x01, 0x05, 0x0B, 0x01, 0x03, 0x8B, 0x01, 0x02, 0xF1, 0x01, 0x06, // Shift+H
    0x0C, 0x01, 0x04, 0x8C, 0x01, 0x09,                                     // i
    0x28, 0x01, 0x05, 0xA8, 0x01, 0xFF, 0x01, 0xFF, 0x01, 0xFF, 0x01, 0x44, // Enter, 10 s
    0x70, 0x01, 0x04, 0x71, 0x01, 0x03, 0x29, 0x01, 0x06, 0xA9, 0x01, 0x02, // Ctrl+Shift+Esc
    0xF1, 0x01, 0x01, 0xF0, 0x01, 0x0C,                                     //
    0x78, 0x01, 0x07, 0xF8, 0x01, 0x03,                                     // a click
    0x7E, 0x01, 0x02, 0x7E, 0x01, 0x02, 0x7E,                               // the wheel
};

// 35 keys tapped one after the other, a click and a wheel step: 37 lanes.
std::vector<uint8_t> ManyLanesScene()
{
    std::vector<uint8_t> bytes;
    for (int key = 0x04; key <= 0x26; ++key)
        bytes.insert(bytes.end(), {static_cast<uint8_t>(key), 0x01, 0x02,
                                   static_cast<uint8_t>(key + 0x80), 0x01, 0x01});
    bytes.insert(bytes.end(), {0x78, 0x01, 0x03, 0xF8, 0x7E});
    return bytes;
}

// A timeline scene: the open editor's list gets the scene's string and one row selected.
void FillSceneList(CMainFrameDlg& window, const QString& scene)
{
    CStringPage* page = window.stringEditors->Page(window.engine.editMode);
    CLVCmdList* list = page ? page->CurrentList() : nullptr;
    if (!list)
        return;
    if (scene == QLatin1String("macro-loops")) {
        ParseString(kLongMacroScene, *list);
        list->SelectRow(3);
    } else if (scene == QLatin1String("timeline-burst") ||
               scene == QLatin1String("timeline-zoom")) {
        ParseString(kBurstScene, *list);
        list->SelectRow(8);
    } else if (scene == QLatin1String("timeline-lanes")) {
        ParseString(ManyLanesScene(), *list);
        list->SelectRow(20);
    } else {
        ParseString(kLongScriptScene, *list);
        list->SelectRow(1);
    }
    page->RedrawSize();
}

// The zoomed scene: the timeline's own window on the burst, zoomed to Ctrl+Shift+Esc, with the
// time cursor where all three keys are down and the legend open.
QWidget* ZoomScene(CMainFrameDlg& window)
{
    CStringPage* page = window.stringEditors->Page(window.engine.editMode);
    if (!page)
        return nullptr;
    CTimelineWindow* larger = page->timeline->OpenLarger();
    larger->resize(900, 420);
    CTimelineView* view = larger->view;
    view->resize(larger->width() - 8, larger->height() - 8);
    const TimelineLayout& layout = view->Layout();
    // From just before Ctrl goes down to just after the click.
    if (layout.rowStartMs.size() < 17)
        return larger;
    const int64_t from = layout.rowStartMs[8] - 150;
    view->SetView({from, layout.rowStartMs[16] + 150 - from, 0});
    const TimelinePicture& picture = view->Picture();
    const int64_t allDown = layout.rowStartMs[10] + 30; // Esc is down with Ctrl and Shift
    const QPoint at(TimelineX(picture, allDown), picture.plot.y + 20);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
    view->SetLegendShown(true);
    return larger;
}

// A few edits for the save scenes: a button's function with its shots and a DPI level, and with
// `rate` the report rate.
void EditForScene(CMainFrameDlg& window, bool rate)
{
    CMainFrameEngine& engine = window.engine;
    const int p = engine.transfer.currentProfile;
    RowControls& row = window.buttonPages->Row(p, 3);
    row.function->setCurrentIndex(
        PositionOf(engine.editImage.Family(), engine.layoutIndex, 3, 4)); // Keepshot (Mouse)
    window.buttonPages->OnChooseFunction(3);
    row.shots->setText(QStringLiteral("8"));
    window.buttonPages->OnShots(3);
    window.sensitivityPage->OnSliderMoved(1, 3);
    if (rate)
        window.sensitivityPage->OnReportRate(
            RatePositionOf(engine.editImage.ValueAt(ReportRate)) == 0 ? 1 : 0);
}

// Drives the window to one scene and saves it: "buttons", "parameters", "busy", "macro",
// "macro-loops", "script", "script-long", "timeline-burst" (a recorded burst), "timeline-lanes"
// (37 lanes), "timeline-zoom" (the timeline's own window, zoomed), "sensitivity", "nomouse",
// "restart", "summary" (what the next save writes; "summary-editor" with rows of the open
// editor), "verify" (a mouse that drops two written bytes, and the notice that says so).
void ScheduleScreenshot(CMainFrameDlg& window, const QString& file, const QString& scene,
                        CSimulatedHidBus* bus)
{
    auto save = [&window, file] {
        WindowShot(window).save(file);
        window.CloseWindow();
    };
    if (scene == QLatin1String("nomouse") || !window.engine.connected) {
        QTimer::singleShot(300, &window, save);
        return;
    }
    window.onJobEnded = [&window, save, scene, bus, file](JobKind kind, bool) {
        if (kind == JobKind::FirstLoad) {
            QTimer::singleShot(100, &window, [&window, save, scene, bus, file] {
                if (scene == QLatin1String("buttons")) {
                    save();
                    return;
                }
                if (scene == QLatin1String("parameters")) {
                    // One row of every kind with parameters, on the present buttons from the
                    // third on.
                    CMainFrameEngine& engine = window.engine;
                    const LayoutDescriptor* layout = Layout(engine.layoutIndex);
                    const int family = engine.editImage.Family();
                    const int p = engine.transfer.currentProfile;
                    constexpr int kRows[] = {2, 3, 4, 5, 35};
                    size_t next = 0;
                    for (int b = 2; layout && b < kButtonsPerProfile && next < std::size(kRows);
                         ++b) {
                        if (!layout->present[static_cast<size_t>(b)])
                            continue;
                        const int row = kRows[next++];
                        const int position = PositionOf(family, engine.layoutIndex, b, row);
                        if (position < 0) {
                            // A row the selector does not offer here, as a mouse may hold it.
                            engine.editImage.SetCell(FunctionCodeAddress(family, p, b), row);
                            window.buttonPages->ShowRow(p, b, row);
                            continue;
                        }
                        QComboBox* selector = window.buttonPages->Row(p, b).function;
                        selector->setCurrentIndex(position);
                        Q_EMIT selector->activated(position);
                    }
                    QTimer::singleShot(200, &window, save);
                    return;
                }
                const bool longScene = scene == QLatin1String("macro-loops") ||
                                       scene == QLatin1String("script-long") ||
                                       scene.startsWith(QLatin1String("timeline-"));
                if (scene == QLatin1String("macro") || scene == QLatin1String("script") ||
                    longScene) {
                    // The editor of the first button that runs a macro (a script).
                    const bool macro = scene.startsWith(QLatin1String("macro")) ||
                                       scene == QLatin1String("timeline-burst") ||
                                       scene == QLatin1String("timeline-zoom");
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
                    QTimer::singleShot(1500, &window, [&window, save, scene, longScene, file] {
                        if (longScene)
                            FillSceneList(window, scene);
                        if (scene == QLatin1String("timeline-zoom")) {
                            QWidget* larger = ZoomScene(window);
                            QTimer::singleShot(300, &window, [&window, larger, file] {
                                if (larger)
                                    larger->grab().save(file);
                                window.CloseWindow();
                            });
                            return;
                        }
                        save();
                    });
                    return;
                }
                if (scene == QLatin1String("summary-editor")) {
                    // Button-4's macro open with a row moved, not yet stored: the summary
                    // counts the editor's rows as the save will store them.
                    window.buttonPages->OnEdit(3);
                    if (CStringPage* page = window.stringEditors->Page(1);
                        page && page->CurrentList() && page->CurrentList()->RowCount() > 2) {
                        page->CurrentList()->SelectRow(2);
                        page->OnMoveUp();
                    }
                    window.ShowSaveSummary();
                    QTimer::singleShot(200, &window, save);
                    return;
                }
                if (scene == QLatin1String("summary")) {
                    EditForScene(window, true);
                    window.ShowSaveSummary();
                    QTimer::singleShot(200, &window, save);
                    return;
                }
                if (scene == QLatin1String("verify")) {
                    EditForScene(window, false);
                    CMainFrameEngine& engine = window.engine;
                    if (CSimulatedMouse* mouse =
                            bus ? bus->MouseAt(engine.editImage.devicePath) : nullptr)
                        mouse->faults.stuckAddresses = {
                            FunctionCodeAddress(engine.editImage.Family(),
                                                engine.transfer.currentProfile, 3),
                            DpiLevelAddress(1)};
                    engine.OnApply();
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
        } else if (kind == JobKind::SaveAll && scene == QLatin1String("verify")) {
            QTimer::singleShot(200, &window, save); // the notice follows the job's end
        } else if (kind == JobKind::SaveAll) {
            save(); // the restart state is shown now, before the mouse comes back
        }
    };
}

// The program's options, for the window and for --help.
void AddProgramOptions(QCommandLineParser& parser)
{
    parser.setApplicationDescription(
        QStringLiteral("Vantor: configuration of Corvane gaming mice"));
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")},
                      QStringLiteral("Shows these options, without opening a window.")});
    parser.addOption({{QStringLiteral("V"), QStringLiteral("version")},
                      QStringLiteral("Shows the version, without opening a window.")});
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
         QStringLiteral(
             "Screenshot scene: buttons, parameters, busy, sensitivity, nomouse, "
             "restart, macro, macro-loops, script, script-long, summary, summary-editor, verify."),
         QStringLiteral("SCENE"), QStringLiteral("buttons")});
    parser.addOption(
        {QStringLiteral("quit-when-shown"),
         QStringLiteral("Quit as soon as the window is on the screen (start-up timing).")});
}

} // namespace

bool AsksForHelpOrVersion(const QStringList& arguments)
{
    for (const QString& a : arguments.mid(1))
        if (a == QLatin1String("-h") || a == QLatin1String("--help") || a == QLatin1String("-V") ||
            a == QLatin1String("--version"))
            return true;
    return false;
}

int ShowHelpOrVersion(const QStringList& arguments)
{
    QCommandLineParser parser;
    AddProgramOptions(parser);
    const bool parsed = parser.parse(arguments);
    const bool help = parsed && parser.isSet(QStringLiteral("help"));
    const bool version = parsed && parser.isSet(QStringLiteral("version"));
    // As vantorctl: --help and --version stand alone; with anything else the command line is
    // wrong, so that no script mistakes them for a run.
    if (!parsed || arguments.size() != 2 || help == version) {
        std::fprintf(stderr, "vantor: %s (vantor --help shows the options)\n",
                     qPrintable(parsed ? QStringLiteral("--help and --version take nothing else")
                                       : parser.errorText()));
        return 2;
    }
    if (version)
        std::printf("vantor %s\n", qPrintable(QCoreApplication::applicationVersion()));
    else
        std::fputs(qPrintable(parser.helpText()), stdout);
    return 0;
}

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
    AddProgramOptions(parser);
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

    // A state that could not be written is told once on standard error, the old file kept. A file
    // that is not a state file is never written over.
    QString firstLine;
    const bool stateMayBeKept = stateFile.isEmpty() || MayHoldSimulatedState(stateFile, &firstLine);
    auto keepState = [bus, stateFile, stateMayBeKept] {
        FileWriteFailure failure;
        if (bus && !stateFile.isEmpty() && stateMayBeKept &&
            bus->SaveState(stateFile.toStdU16String(), &failure) != 1)
            std::fprintf(stderr, "vantor: %s\n",
                         qUtf8Printable(WriteFailureLine(
                             stateFile, QStringLiteral("simulate state"), failure.reason)));
    };
    std::unique_ptr<CSimulatorPanel> panel;
    const QString screenshot = parser.value(QStringLiteral("screenshot"));

    // Only the one running instance plugs its mice, opens the log and shows the panel.
    auto prepare = [&](CMainFrameDlg&) {
        backend.OpenLog(parser.value(QStringLiteral("simulate-log")));
        if (!bus)
            return;
        if (!stateMayBeKept)
            std::fprintf(stderr,
                         "vantor: %s: not a simulated mice's state file (its first line is "
                         "\"%s\"); it is not written over\n",
                         qUtf8Printable(stateFile), qUtf8Printable(firstLine.left(40)));
        PlugSimulatedMice(*bus, stateFile, simulateModels, vendorId);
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
            window.onMemoryJobEnded = [keepState](MemoryJobKind kind, bool) {
                if (kind == MemoryJobKind::Restore)
                    keepState();
            };
            if (configure)
                configure(window);
        },
        [&](CMainFrameDlg& window) {
            if (panel)
                panel->move(window.frameGeometry().topRight() + QPoint(12, 0));
            if (!screenshot.isEmpty())
                ScheduleScreenshot(window, screenshot, parser.value(QStringLiteral("scene")), bus);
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
