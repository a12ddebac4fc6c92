/*
 * Exercises the simulated bus through two layers built on it. The first test puts a logging
 * backend between the bus and an image, makes the image read and write, and then reads the log
 * file back line by line. The second drives a panel that plugs and unplugs mice on the bus and
 * counts the change notices it raises.
 */
#include "app/LoggingBackend.h"
#include "app/SimulatorPanel.h"
#include "device/HidClient.h"
#include "device/IcKX41Vx.h"
#include "device/SimulatedFactory.h"
#include "platform/Pauser.h"
#include "platform/SimulatedHidBus.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantor {

TEST(ExchangeLog, EveryExchangeIsOneLineWithItsDirectionAndBytes)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("exchanges.log"));
    CRecordingPauser pauser;
    CSimulatedHidBus bus{&pauser};
    const auto path = bus.Plug(MakeFactoryMouse(0x0603));
    {
        CLoggingHidBackend logged(bus, file);
        ASSERT_TRUE(logged.IsLogging());
        CIcKX41Vx image(logged, pauser);
        image.SetModel(0x0603);
        ASSERT_EQ(image.SetDevicePath(path), 1);
        ASSERT_EQ(image.ReadCell(0xBA), 1);
        // One send fails, so the single WriteByte below leaves two lines: the first marked failed,
        // then the same request repeated without the mark.
        bus.MouseAt(path)->faults.failSends = 1;
        image.WriteByte(3, 0x42);
    }
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = in.readAll().split('\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], QByteArray("set 00 df ba 00 00 00"));
    EXPECT_TRUE(lines[1].startsWith("get 00 ")) << lines[1].constData();
    EXPECT_EQ(lines[2], QByteArray("set 00 de 03 42 00 00 failed"));
    EXPECT_EQ(lines[3], QByteArray("set 00 de 03 42 00 00"));
    // Appending: a second run adds to the same file.
    {
        CLoggingHidBackend again(bus, file);
        HidReport report{};
        again.SetFeature(kNoHandle, report);
    }
    in.seek(0);
    // The log ends in a newline, so split returned one empty piece more than there were lines.
    // With 4 lines lines.size() is 5, which is also the number of newlines once the second run has
    // added its one exchange.
    EXPECT_EQ(in.readAll().count('\n'), lines.size());
}

TEST(SimulatorPanel, PlugsUnplugsAndPlugsBackMice)
{
    CRecordingPauser pauser;
    CSimulatedHidBus bus{&pauser};
    bus.Plug(MakeFactoryMouse(0x0603));
    int changes = 0;
    CSimulatorPanel panel(bus, kMakerVendorId);
    panel.onChanged = [&] { ++changes; };
    panel.PlugNew(0x0703, 0x0801);
    ASSERT_EQ(bus.Paths().size(), 2u);
    const CSimulatedMouse* added = bus.MouseAt(bus.Paths()[1]);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->Identity().version, 0x0703);
    EXPECT_EQ(added->Identity().productId, 0x0801);
    panel.UnplugSelected();
    EXPECT_EQ(bus.Paths().size(), 1u);
    panel.PlugBack();
    EXPECT_EQ(bus.Paths().size(), 2u);
    panel.FailNext(3);
    int failing = 0;
    // The sum leaves open which of the two mice takes the failures.
    for (const auto& path : bus.Paths())
        failing += bus.MouseAt(path)->faults.failSends;
    EXPECT_EQ(failing, 3);
    EXPECT_EQ(changes, 3);
}

} // namespace vantor
