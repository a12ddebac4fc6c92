#include "app/Settings.h"
#include "device/HidClient.h"
#include "device/IcKX41Vx.h"
#include "device/SimulatedFactory.h"
#include "device/platform/HidapiBackend.h"
#include "device/platform/Pauser.h"
#include "device/platform/SimulatedHidBus.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <memory>

using namespace vantor;

namespace {

// Model codes of --simulate=0603,0705: hex codes separated by commas; a KX41 mouse by default.
std::vector<int> SimulatedModels(const QString& text)
{
    std::vector<int> models;
    for (const QString& word : text.split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int code = word.trimmed().toInt(&ok, 16);
        if (ok && code > 0 && code <= 0xFFFF)
            models.push_back(code);
    }
    if (models.empty())
        models.push_back(kDefaultModelCode);
    return models;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Vantor"));

    // --simulate may carry its models directly (--simulate=0603,0705).
    QString simulateModels;
    bool simulate = false;
    QStringList arguments = app.arguments();
    for (QString& a : arguments) {
        if (a.startsWith(QLatin1String("--simulate="))) {
            simulate = true;
            simulateModels = a.mid(11);
            a = QStringLiteral("--simulate");
        }
    }
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Vantor: configuration of Corvane gaming mice"));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("simulate"),
                      QStringLiteral("Use simulated mice instead of real ones (=MODELS, hex codes).")});
    parser.addOption({QStringLiteral("simulate-state"),
                      QStringLiteral("Keep the simulated mice's memory in FILE between runs."),
                      QStringLiteral("FILE")});
    parser.process(arguments);
    simulate = simulate || parser.isSet(QStringLiteral("simulate"));

    const auto settings = OpenHalvardSettings();
    const uint16_t vendorId = VendorIdSetting(*settings);

    CSleepPauser pauser;
    std::unique_ptr<CHidBackend> backend;
    CSimulatedHidBus* bus = nullptr;
    const QString stateFile = parser.value(QStringLiteral("simulate-state"));
    if (simulate) {
        auto simulated = std::make_unique<CSimulatedHidBus>(&pauser);
        bus = simulated.get();
        if (stateFile.isEmpty() || !bus->LoadState(stateFile.toStdU16String()))
            for (int code : SimulatedModels(simulateModels))
                bus->Plug(MakeFactoryMouse(code, 0, vendorId));
        backend = std::move(simulated);
    } else {
        backend = std::make_unique<CHidapiBackend>();
    }

    QTextStream out(stdout);
    CHidClient table(*backend);
    const auto pairs = SupportedDevices(vendorId);
    table.CreateDeviceTable(pairs.data(), static_cast<int>(pairs.size()), kLowestVersion,
                            kHighestVersion);
    out << (simulate ? "Simulated bus" : "HID devices") << ": " << table.count
        << " supported mouse interface(s)\n";
    CIcKX41Vx image(*backend, pauser);
    for (int i = 0; i < table.count; ++i) {
        image.Reset();
        image.SetModel(table.GetDeviceVer(i));
        const int identified = image.OpenAndIdentify(table.GetDevice(i));
        out << "[" << i << "] " << QString::fromStdU16String(table.GetDeviceID(i))
            << QStringLiteral(" version %1").arg(table.GetDeviceVer(i), 4, 16, QChar('0'))
            << " layout " << LayoutIndexOf(table.GetDeviceVID(i), table.GetDevicePID(i), vendorId)
            << " memory " << image.imageSize << " bytes, "
            << (identified ? "identified" : "not identified") << "  "
            << QString::fromStdU16String(table.GetDevice(i)) << "\n";
    }
    if (bus && !stateFile.isEmpty())
        bus->SaveState(stateFile.toStdU16String());
    return 0;
}
