// Types into the key fields and the recording surface of the real window with a non-US keyboard
// layout, by physical key (X key codes sent through the XTest extension), and checks the bytes
// that reach a simulated mouse. Runs on an X display; argument 1 names the layout (de, fr).
// Exit code 0: every byte as expected; 1: a byte differs; 77: the layout cannot be set.
#include "app/MainFrameDlg.h"
#include "device/SimulatedFactory.h"
#include "macro/KeyNames.h"
#include "macropages/KeyInput.h"
#include "macropages/StringPage.h"
#include "model/AddressMap.h"
#include "model/FunctionCatalogue.h"
#include "pages/ButtonPages.h"
#include "platform/Pauser.h"
#include "platform/SimulatedHidBus.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <map>
#include <vector>

using namespace vantor;

namespace {

// X key codes (evdev scan code + 8) of the physical keys pressed.
constexpr int kLeftShift = 50;
constexpr int kRightAlt = 108; // AltGr on both layouts
constexpr int kUsQ = 24;       // French A
constexpr int kUsY = 29;       // German Z
constexpr int kUsMinus = 20;   // German sharp s, French right parenthesis
constexpr int kUsA = 38;       // French Q

struct KeyboardLayout
{
    const char* name;
    int key;           // the letter key pressed in the key fields
    const char* typed; // what the layout types on it
    int usage;         // the US key the mouse must send
};

constexpr KeyboardLayout kCheckedLayouts[] = {
    {"de", kUsY, "z", 0x1C},
    {"fr", kUsQ, "a", 0x14},
};

// X key codes of the dead keys and of the keys typed after them.
constexpr int kUsLeftBracket = 34; // French dead circumflex
constexpr int kUsGrave = 49;       // German dead circumflex
constexpr int kUsEqual = 21;       // German dead acute
constexpr int kUsE = 26;
constexpr int kSpace = 65;

// Keys pressed one after the other into the one-key field: every press sets the field to the US
// key of that physical key, dead keys included, whatever the input method makes of them.
struct DeadKeyRow
{
    const char* layout;
    const char* name;
    bool keyFirst; // the field already holds a key before the sequence
    std::vector<int> keys;
    int usage; // what the field stores at the end
};

const std::vector<DeadKeyRow> kDeadKeyRows = {
    {"fr", "dead circumflex, then Space", false, {kUsLeftBracket, kSpace}, 0x2C},
    {"fr", "dead circumflex, then E", false, {kUsLeftBracket, kUsE}, 0x08},
    {"fr", "dead circumflex over a key", true, {kUsLeftBracket}, 0x2F},
    {"de", "dead circumflex, then Space", false, {kUsGrave, kSpace}, 0x2C},
    {"de", "dead acute, then E", false, {kUsEqual, kUsE}, 0x08},
    {"de", "dead acute over a key", true, {kUsEqual}, 0x2E},
    {"de", "dead circumflex alone", false, {kUsGrave}, 0x35},
};

// Every key text the window sees, to show that the layout is really in use.
struct TypedTexts : QObject
{
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->nativeScanCode() != 0 && !key->isAutoRepeat()) {
                last[key->nativeScanCode()] = key->text();
                ++presses;
            }
        }
        return QObject::eventFilter(watched, event);
    }
    std::map<quint32, QString> last;
    long presses = 0;
};

int failures = 0;

void Expect(bool ok, const char* what)
{
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok)
        ++failures;
}

// Runs xdotool with the keyboard focus on `target` and lets the window take the events, until
// `done` or a generous bound.
bool Send(QWidget* target, const QStringList& keys, const std::function<bool()>& done,
          int boundMs = 10000)
{
    target->window()->activateWindow();
    target->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    if (QProcess::execute(QStringLiteral("xdotool"), keys) != 0)
        return false;
    const QDeadlineTimer bound(boundMs);
    while (!done() && !bound.hasExpired())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

QString Code(int keycode)
{
    return QString::number(keycode);
}

std::string Hex(const std::vector<int>& bytes)
{
    std::string out;
    char b[4];
    for (int v : bytes) {
        std::snprintf(b, sizeof b, "%02X ", v & 0xFF);
        out += b;
    }
    if (!out.empty())
        out.pop_back();
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString name = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("de");
    const KeyboardLayout* layout = nullptr;
    for (const KeyboardLayout& l : kCheckedLayouts)
        if (name == QLatin1String(l.name))
            layout = &l;
    if (!layout)
        return 2;
    if (QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), name}) != 0) {
        std::printf("SKIP: setxkbmap cannot set the %s layout\n", layout->name);
        return 77;
    }

    QTemporaryDir folder;
    CRecordingPauser pauser;
    CSimulatedHidBus bus(&pauser);
    CManualJobTimers timers;
    const std::u16string path = bus.Plug(MakeFactoryMouse(0x0603));
    bus.DeliverPending();
    QSettings settings(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    CMainFrameDlg window(bus, pauser, kMakerVendorId, folder.path(), &timers);
    window.boxHandler = [](const BoxRequest& box) {
        std::printf("box: %s\n", QString::fromStdU16String(box.text).toUtf8().constData());
        return kBoxOk;
    };
    window.SetLibrary(&settings, folder.path());
    window.Initialise();
    window.show();
    auto settle = [&] {
        while (bus.DeliverPending() > 0 || timers.RunAll() > 0) {
        }
    };
    settle();
    TypedTexts typed;
    app.installEventFilter(&typed);
    CMainFrameEngine& engine = window.engine;
    const int family = engine.editImage.Family();
    const int profile = engine.transfer.currentProfile;
    auto choose = [&](int button, int row) {
        RowControls& r = window.buttonPages->Row(profile, button);
        const int position = PositionOf(family, engine.layoutIndex, button, row);
        r.function->setCurrentIndex(position);
        Q_EMIT r.function->activated(position);
    };
    auto param = [&](int button, int k) {
        return FunctionParamAddress(family, profile, button, k);
    };

    // The key field of a Keepshot (keyboard) row: one key.
    constexpr int kKeyButton = 4;
    choose(kKeyButton, 5);
    QLineEdit* keyField = window.buttonPages->Row(profile, kKeyButton).key;
    keyField->clear();
    Send(keyField, {QStringLiteral("key"), Code(layout->key)},
         [&] { return !keyField->text().isEmpty(); });
    const QString typedText = typed.last[static_cast<quint32>(layout->key)];
    std::printf("layout %s types \"%s\" on X key %d\n", layout->name,
                typedText.toUtf8().constData(), layout->key);
    Expect(typedText == QLatin1String(layout->typed), "the layout is in use");

    // Dead keys, and the keys after them.
    for (const DeadKeyRow& row : kDeadKeyRows) {
        if (name != QLatin1String(row.layout))
            continue;
        keyField->clear();
        Q_EMIT keyField->textEdited(QString());
        if (row.keyFirst)
            Send(keyField, {QStringLiteral("key"), Code(layout->key)},
                 [&] { return engine.editImage.ValueAt(param(kKeyButton, 0)) == layout->usage; });
        for (int key : row.keys) {
            const int before = static_cast<int>(typed.presses);
            Send(
                keyField, {QStringLiteral("key"), Code(key)},
                [&] { return static_cast<int>(typed.presses) > before; }, 3000);
        }
        // What an input method would send with the last press is delivered with it.
        QApplication::processEvents();
        const int stored = engine.editImage.ValueAt(param(kKeyButton, 0));
        const char16_t shown = keyField->text().isEmpty() ? 0 : keyField->text().at(0).unicode();
        std::printf("%s %s: stores %02X, shows \"%s\"\n", row.layout, row.name, stored,
                    keyField->text().toUtf8().constData());
        Expect(stored == row.usage, "a dead key sequence stores the last physical key");
        Expect(shown != 0 && (CharToUsage(shown).usage & 0xFF) == stored,
               "the field shows what it stores");
    }
    // The field holds the layout's letter key again for the checks after the save.
    Send(keyField, {QStringLiteral("key"), Code(layout->key)},
         [&] { return engine.editImage.ValueAt(param(kKeyButton, 0)) == layout->usage; });

    // A Keyboard row's key combination: AltGr, left Shift and the letter key.
    constexpr int kComboButton = 3;
    choose(kComboButton, 2);
    QWidget* combo = window.buttonPages->Row(profile, kComboButton).keyCapture;
    const int record = CKeyInWnd::RecordAddressOf(family, profile - 1, kComboButton);
    Send(combo,
         {QStringLiteral("keydown"), Code(kRightAlt), QStringLiteral("keydown"), Code(kLeftShift),
          QStringLiteral("key"), Code(layout->key), QStringLiteral("keyup"), Code(kLeftShift),
          QStringLiteral("keyup"), Code(kRightAlt)},
         [&] { return engine.editImage.ValueAt(record + 1) != 0; });

    // A recording: the letter key, the key US has "-" on, and AltGr with the French Q / US A key.
    constexpr int kMacroButton = 5;
    choose(kMacroButton, 6);
    window.buttonPages->OnEdit(kMacroButton);
    settle();
    CStringPage* page = window.stringEditors ? window.stringEditors->macroPage : nullptr;
    const int slot = engine.transfer.selectedMacro - 2;
    if (!page || slot < 0) {
        Expect(false, "the macro page opens");
        return 1;
    }
    page->OnClear();
    page->OnToggleTiming(); // no delays: only the keys count
    page->OnStartRecord();
    Send(page->surface,
         {QStringLiteral("key"), Code(layout->key), QStringLiteral("key"), Code(kUsMinus),
          QStringLiteral("keydown"), Code(kRightAlt), QStringLiteral("key"), Code(kUsA),
          QStringLiteral("keyup"), Code(kRightAlt)},
         [&] { return page->CurrentList() && page->CurrentList()->RowCount() >= 8; });
    page->OnStopRecord();
    window.buttonPages->OnBack();

    engine.OnApply();
    settle();
    CSimulatedMouse& mouse = *bus.MouseAt(path);
    const int keyByte = mouse.ByteAt(param(kKeyButton, 0));
    std::vector<int> comboBytes;
    for (int i = 0; i < 4; ++i)
        comboBytes.push_back(mouse.ByteAt(record + i));
    const int block = MacroBlockAddress(family, profile, slot);
    const int length = mouse.ByteAt(block);
    std::vector<int> macroBytes;
    for (int i = 0; i < 3 + length; ++i)
        macroBytes.push_back(mouse.ByteAt(block + i));

    std::printf("%s key field: %02X\n", layout->name, keyByte);
    std::printf("%s key combination: %s\n", layout->name, Hex(comboBytes).c_str());
    std::printf("%s recorded macro: %s\n", layout->name, Hex(macroBytes).c_str());
    Expect(keyByte == layout->usage, "the key field holds the physical key's US usage");
    Expect(comboBytes == std::vector<int>{0x42, layout->usage, 0, 0},
           "the combination holds left Shift, right Alt and the physical key");
    std::vector<int> keys;
    for (int i = 3; i < static_cast<int>(macroBytes.size()); ++i)
        keys.push_back(macroBytes[static_cast<size_t>(i)]);
    std::printf("%s recorded keys: %s\n", layout->name, Hex(keys).c_str());
    Expect(keys == std::vector<int>{layout->usage, layout->usage | 0x80, 0x2D, 0xAD, 0x76, 0x04,
                                    0x84, 0xF6},
           "the recording holds the physical keys and right Alt");
    return failures == 0 ? 0 : 1;
}
