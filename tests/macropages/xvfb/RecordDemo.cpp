// Records a macro from real window-system key events on the macro page, over a simulated mouse,
// then saves it to that mouse and prints the rows and the mouse's bytes. Screenshots of the macro
// page, the script page and every instruction dialog go into the folder given as argument 2.
#include "device/SimulatedFactory.h"
#include "engine/MainFrameEngine.h"
#include "engine/RecordingFrameView.h"
#include "macropages/InstructionDialogs.h"
#include "macropages/StringPage.h"
#include "model/AddressMap.h"
#include "platform/Pauser.h"
#include "platform/SimulatedHidBus.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>

using namespace vantor;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 6;
    const QString shots = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath();

    CRecordingPauser pauser;
    CSimulatedHidBus bus(&pauser);
    CRecordingFrameView view;
    CManualJobTimers timers;
    CMainFrameEngine engine(bus, pauser, view, timers);
    const std::u16string path = bus.Plug(MakeFactoryMouse(0x0603));
    bus.DeliverPending();
    if (engine.Connect() != 1)
        return 1;
    timers.RunAll();

    QWidget window;
    window.setWindowTitle(QStringLiteral("MacroDemo"));
    // The page beside its timeline, as in the window.
    const int pageX = kTimelineX + kTimelineWidth + 8;
    window.resize(pageX + kStringPageWidth + 4, kTimelineY + kStringPageHeight + 8);
    CStringEditors editors(&window, engine, view);
    editors.Move(pageX, kTimelineY);
    TransferState& t = engine.transfer;
    t.selectedMacro = 2;
    engine.strings.OpenMacro(1, 0, t.macroLoaded[0][0]);
    engine.editMode = 1;
    editors.ShowEditor(1, true);
    CStringPage& page = *editors.macroPage;
    page.OnClear();
    window.show();
    window.activateWindow();
    page.OnStartRecord();
    std::printf("recording\n");
    std::fflush(stdout);

    QTimer::singleShot(seconds * 1000, &app, [&] {
        page.OnStopRecord();
        window.grab().save(shots + "/macro_page.png");
        CLVCmdList& list = *page.CurrentList();
        std::printf("rows %d, %d bytes\n", list.RowCount(), list.UsedBytes());
        for (int i = 0; i < list.RowCount(); ++i)
            std::printf("  %-28s %s\n",
                        QString::fromStdU16String(list.Row(i).text).toUtf8().constData(),
                        QString::fromStdU16String(list.DelayText(i)).toUtf8().constData());

        // Each instruction dialog over a row of its kind, pictured.
        CLVCmdList sample;
        sample.SetupColumns(1);
        sample.SetCapacity(124);
        for (int op : {0x78, 0x7F, 0x80, 0x83, 0x03, 0x02, 0x04})
            sample.Append(op, op == 0x03 ? 0xE9 : 3, 5);
        for (int i = 0; i < sample.RowCount(); ++i) {
            sample.ClearSelection();
            sample.SelectRow(i);
            const int number = EditDialogFor(sample.Row(i).opcode);
            auto dialog = CreateInstructionDialog(number, sample, &window);
            dialog->show();
            QApplication::processEvents();
            dialog->grab().save(shots + QStringLiteral("/dialog_%1.png").arg(number));
            dialog->hide();
        }

        // The script page of script 1.
        editors.ShowEditor(1, false);
        t.selectedScript = 0;
        engine.strings.OpenScript(0, t.scriptLoaded[0]);
        engine.editMode = 2;
        editors.ShowEditor(2, true);
        QApplication::processEvents();
        window.grab().save(shots + "/script_page.png");

        // Into the edit image and on to the mouse.
        engine.strings.StoreMacro(1, 0);
        engine.editMode = 1;
        engine.StartJob(JobKind::SaveMacro);
        timers.RunAll();
        const StringSlot slot = MacroSlot(kKX41, 1, 0);
        std::printf("mouse bytes at 0x%04X:", slot.lengthAddress);
        const auto& memory = bus.MouseAt(path)->Memory();
        for (int a = slot.lengthAddress; a < slot.dataAddress + list.UsedBytes(); ++a)
            std::printf(" %02X", memory[static_cast<size_t>(a)]);
        std::printf("\nmessages: %zu\n", view.boxes.shown.size());
        app.quit();
    });
    return app.exec();
}
