/*
 * Runs the text form of a mouse's settings from end to end against a simulated mouse. A test
 * builds a factory or seeded random memory, connects to it through `TextMouse`, takes the text
 * that an export job leaves in `engine.textJob`, and hands that text or an edited one to the
 * parser and the apply job. The outcome is judged by the message boxes, the mouse's memory and the
 * exchange log. That log also collects the reads of an export, so it has to be cleared between a
 * `Show` and an `Apply` whose traffic is checked.
 */
#include "EngineFixture.h"
#include "support/WriteChild.h"

#include "engine/MouseText.h"
#include "macro/CmdList.h"
#include "macro/StringPages.h"
#include "model/FunctionCatalogue.h"
#include "model/FunctionCodec.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace vantor {

namespace {

// The layout index is looked up from vendor and product, so looping over these ids is how the
// tests change button layouts. 0x0066 goes with layout 0, as the hand-written files below state
// it.
constexpr std::array<uint16_t, 3> kProducts = {0x0066, 0x0121, 0x0801};

// A mouse of `model` and `product` holding `memory`, connected the way vantorctl connects (no
// first load), or by hand for KX63, which the device search does not list.
struct TextMouse : EngineFixture
{
    // The checks in here are EXPECT because gtest's ASSERT macros return from the function and
    // cannot be used in a constructor. A failed connection is therefore reported but does not stop
    // the test that owns the object.
    TextMouse(int model, uint16_t product, const std::vector<uint8_t>& memory)
    {
        mouse = MakeFactoryMouse(model, product);
        mouse->Memory() = memory;
        path = bus.Plug(mouse);
        bus.DeliverPending();
        engine.loadOnConnect = false;
        // This branch fills in by hand what `Connect` sets up in the other one: the opened edit
        // image, the identity, the layout index and the connected flag. A text names product,
        // model and layout, so these have to agree with the simulated mouse.
        if (FamilyOf(model) == kFamilyKX63) {
            engine.editImage.Reset();
            engine.editImage.SetModel(model);
            EXPECT_EQ(engine.editImage.OpenAndIdentify(path), 1);
            engine.connectedIdentity = {kMakerVendorId, product, static_cast<uint16_t>(model)};
            engine.layoutIndex = LayoutIndexOf(kMakerVendorId, product);
            engine.connected = 1;
        } else {
            EXPECT_EQ(engine.Connect(), 1);
        }
        // Drops the exchanges of connecting, so that `Writes` and `Exchanges` start from nothing
        // for the test.
        mouse->log.clear();
    }
    // Exports with an empty file name and reads the result from the job instead of from disk. The
    // job runs on after `StartTextExport` returns, so its text is taken after `Settle`.
    QString Show(int profile = 0)
    {
        EXPECT_EQ(engine.StartTextExport({}, profile), 1);
        Settle();
        return engine.textJob.text;
    }
    // Applies `text`; the fault of a refused text, or empty.
    QString Apply(const QString& text)
    {
        // A text that does not parse is turned into its fault line here and never reaches the
        // engine, so parse faults and job faults come back to the tests in the same way.
        CMouseText parsed;
        TextError error;
        if (!parsed.Parse(text, error))
            return TextErrorLine(QStringLiteral("t.toml"), error);
        // Boxes left by an earlier call would otherwise be taken for the outcome of this one.
        view.boxes.shown.clear();
        engine.StartTextApply(std::move(parsed), QStringLiteral("t.toml"));
        Settle();
        // The first error box is the fault. Boxes with another icon, such as the summary question,
        // are passed over, so a declined apply also returns an empty string and has to be told
        // apart by `textJob.declined`.
        for (const auto& box : view.boxes.shown)
            if (box.icon == BoxIcon::Error)
                return QString::fromStdU16String(box.text);
        return {};
    }
    // The addresses written since the log was last cleared, in order.
    std::vector<int> Writes() const
    {
        std::vector<int> addresses;
        // The address is split over two report bytes, low part first: 0x23 in byte 2 and 0x01 in
        // byte 4 give 0x0123. A cell written twice appears twice, which lets the tests notice a
        // repeated write.
        for (const SimExchange& e : mouse->log)
            if (e.direction == 's' && e.report[1] == 0xDE)
                addresses.push_back(e.report[2] | (e.report[4] << 8));
        return addresses;
    }
    int Exchanges() const { return static_cast<int>(mouse->log.size()); }

    std::shared_ptr<CSimulatedMouse> mouse;
    std::u16string path;
};

int Family(int model)
{
    return FamilyOf(model);
}

// Numbers macros and scripts in one run, macros first, so that one loop can visit both. With six
// macros to a profile, index 7 is slot 1 of profile 2, and index `kTextMacros` is script 0.
StringSlot SlotOfIndex(int family, int i)
{
    return i < kTextMacros ? MacroSlot(family, i / kMacroSlots + 1, i % kMacroSlots)
                           : ScriptSlot(family, i - kTextMacros);
}

// The length is passed apart from the bytes so that a caller can store one that does not match
// them, as `RandomMemory` does for overlong strings. Where the slot has a high length cell, 300 is
// stored as 0x2C and 1; without one just the low byte is kept.
void PutString(std::vector<uint8_t>& memory, const StringSlot& slot,
               const std::vector<uint8_t>& bytes, int length)
{
    memory[static_cast<size_t>(slot.lengthAddress)] = static_cast<uint8_t>(length & 0xFF);
    if (slot.lengthHighAddress >= 0)
        memory[static_cast<size_t>(slot.lengthHighAddress)] =
            static_cast<uint8_t>((length >> 8) & 7);
    // Bytes past the slot's capacity are dropped so they cannot run into the neighbouring cells.
    // Data cells behind the given bytes keep what they held.
    for (size_t i = 0; i < bytes.size() && static_cast<int>(i) < slot.capacity; ++i)
        memory[static_cast<size_t>(slot.dataAddress) + i] = bytes[i];
}

// Random rows as the editors would make them: every instruction, some with long waits.
std::vector<uint8_t> RandomRows(std::mt19937& rng, int capacity)
{
    CLVCmdList list;
    list.SetCapacity(capacity);
    const int rows = static_cast<int>(rng() % 40);
    for (int r = 0; r < rows; ++r) {
        // A delay is not a row of its own: in the encoded string it belongs to the row before it,
        // where `SetRowTicks` puts it. A random delay code is therefore replaced by a pause.
        int op = static_cast<int>(rng() % 256);
        if (op == OpDelay)
            op = OpPause;
        // The ranges follow the operand's stored form: 0 to 65535 for a consumer usage, -128 to
        // 127 for an 8-bit move, and -32768 to 32767 for the rest. A loop count is cut to one byte
        // when the row is appended.
        const int first = op == OpConsumer  ? static_cast<int>(rng() % 0x10000)
                          : op == OpMotion8 ? static_cast<int>(rng() % 256) - 128
                                            : static_cast<int>(rng() % 65536) - 32768;
        const int second = op == OpMotion8 ? static_cast<int>(rng() % 256) - 128
                                           : static_cast<int>(rng() % 65536) - 32768;
        const int at = list.Append(op, op == OpLoopStart ? first & 0xFF : first, second);
        // A negative index means the row was not added, so there is nothing to give a wait to.
        // Waits go up to 700 ticks, well past the 256 that one full delay byte can reach, which
        // makes some rows need several delays.
        if (at >= 0 && rng() % 3 == 0)
            list.SetRowTicks(at, 1 + static_cast<int>(rng() % 700));
    }
    std::vector<uint8_t> bytes;
    EncodeString(list, bytes);
    return bytes;
}

// A seeded random memory: every settings and button byte random, each string empty, made of
// random rows, random bytes, or longer than its slot.
std::vector<uint8_t> RandomMemory(int model, unsigned seed)
{
    // The C++ standard fixes the number sequence of `mt19937`, and the code takes remainders
    // instead of using the library's distributions, whose results may differ between
    // implementations. A failing seed thus gives the same memory again. Adding or moving a draw
    // changes everything generated after it.
    std::mt19937 rng(seed);
    std::vector<uint8_t> memory = FactoryMemory(model);
    const int family = Family(model);
    // The two signature cells keep their factory values, because a mouse with a wrong signature is
    // not identified and the test would stop at the connection.
    for (int a = 0; a < 256; ++a)
        if (a != kSignatureAddress1 && a != kSignatureAddress2)
            memory[static_cast<size_t>(a)] = static_cast<uint8_t>(rng());
    // KX52 keeps a second code for a DPI level, and this loop makes it independent of the first.
    // Pairs that match no DPI step must survive the round trip too.
    if (family == kFamilyKX52)
        for (int level = 0; level < kDpiLevels; ++level)
            memory[static_cast<size_t>(DpiLevelAuxAddress(level))] = static_cast<uint8_t>(rng());
    // The index range is the same for the three families, so a slot that a family lacks comes back
    // as not valid and is skipped.
    for (int i = 0; i < kTextMacros + kMaxScripts; ++i) {
        const StringSlot slot = SlotOfIndex(family, i);
        if (!slot.valid)
            continue;
        memory[static_cast<size_t>(slot.runModeAddress)] = static_cast<uint8_t>(rng());
        memory[static_cast<size_t>(slot.delayStepAddress)] = static_cast<uint8_t>(rng());
        std::vector<uint8_t> bytes;
        int length = 0;
        // Four kinds with equal odds. The first leaves length 0, so whatever data the factory
        // memory has in the slot must be ignored.
        switch (rng() % 4) {
        case 0:
            break;
        case 1:
            bytes = RandomRows(rng, slot.capacity);
            length = static_cast<int>(bytes.size());
            break;
        case 2:
            // The remainder is taken by capacity plus one, so a completely full slot can come up
            // as well as an empty one.
            length = static_cast<int>(rng() % static_cast<unsigned>(slot.capacity + 1));
            for (int k = 0; k < length; ++k)
                bytes.push_back(static_cast<uint8_t>(rng()));
            break;
        default:
            // A length of 1 to 100 more than the slot holds, with no data of its own. The text has
            // to carry such a string back unchanged.
            length = slot.capacity + 1 + static_cast<int>(rng() % 100);
            break;
        }
        PutString(memory, slot, bytes, length);
    }
    return memory;
}

constexpr std::array<int, 8> kModels = {0x0603, 0x0701, 0x0703, 0x0704,
                                        0x0705, 0x0706, 0x0801, 0x0802};
// Eight models, three products and twelve seeds make 288 round trips in the test below.
constexpr unsigned kSeeds = 12;

} // namespace

// Round trip over seeded random memories on every model and layout: the shown text applied to
// the same mouse writes nothing, and shows the same again.
TEST(MouseText, ShowThenApplyWritesNothingOnEveryModelAndLayout)
{
    for (int model : kModels) {
        for (uint16_t product : kProducts) {
            for (unsigned seed = 1; seed <= kSeeds; ++seed) {
                SCOPED_TRACE(testing::Message() << "model " << std::hex << model << " product "
                                                << product << std::dec << " seed " << seed);
                // The constructor copies the generated memory into the mouse, and `before` is read
                // back from there, so the comparison at the end is with what the mouse really
                // held.
                TextMouse m(model, product, RandomMemory(model, seed));
                const std::vector<uint8_t> before = m.mouse->Memory();
                const QString shown = m.Show();
                ASSERT_FALSE(shown.isEmpty());
                m.mouse->log.clear();
                ASSERT_EQ(m.Apply(shown).toStdString(), "") << shown.toStdString();
                // Three separate claims: the job itself found nothing to change, no write report
                // went out, and the memory is the same. The memory alone would not reveal a cell
                // rewritten with its own value.
                EXPECT_TRUE(m.engine.textJob.unchanged);
                EXPECT_TRUE(m.Writes().empty());
                EXPECT_EQ(m.mouse->Memory(), before);
                EXPECT_EQ(m.Show().toStdString(), shown.toStdString());
            }
        }
    }
}

// A one-line edit writes exactly the bytes of that setting, and the mouse then shows the file.
TEST(MouseText, OneLineEditWritesOnlyThatSetting)
{
    struct Case
    {
        const char* name;
        int model;
        const char* line; // a pattern of the line edited
        const char* to;
        std::vector<int> written;
    };
    // Run mode is the cell after the length at the start of the macro's block, hence the + 1 in
    // the last case.
    const int macroBlock = MacroBlockAddress(kKX41, 1, 0);
    // The active level and the level count share one cell, so either edit writes `DpiControl`. On
    // KX52 a plain DPI number sets both codes of the level, while a quoted code sets just the
    // first. For LCtrl+C the function code changes along with parameter 0 (modifier 1) and
    // parameter 1 (key 6); the other two already fit and are not written.
    const std::vector<Case> cases = {
        {"active level", 0x0603, "^active = \\d$", "active = 3", {DpiControl}},
        {"level count", 0x0603, "^levels = \\d$", "levels = 2", {DpiControl}},
        {"a DPI on KX52 sets both codes",
         0x0705,
         "^dpi = \\[\\d+,",
         "dpi = [2500,",
         {DpiLevelAddress(0), DpiLevelAuxAddress(0)}},
        {"a stored code sets only the code",
         0x0705,
         "^dpi = \\[\\d+,",
         "dpi = [\"0x33\",",
         {DpiLevelAddress(0)}},
        {"report rate", 0x0603, "^report_rate = .*$", "report_rate = 250", {ReportRate}},
        {"a button's function",
         0x0603,
         "^M-Button = .*$",
         "M-Button = { function = \"Keyboard\", keys = \"LCtrl+C\" }",
         {FunctionCodeAddress(kKX41, 1, 2), FunctionParamAddress(kKX41, 1, 2, 0),
          FunctionParamAddress(kKX41, 1, 2, 1)}},
        {"a macro's run mode",
         0x0603,
         "(?<=\\[macro.\"1.M\"\\]\\n)mode = .*$",
         "mode = \"Loop\"",
         {macroBlock + 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextMouse m(c.model, 0x0066, FactoryMemory(c.model));
        const QString shown = m.Show();
        QString edited = shown;
        // The multiline option lets ^ and $ match at line ends inside the text. `match` finds the
        // first hit, which is why the dpi patterns address level 0. The macro pattern looks behind
        // for its table header, since other macros have a mode line too.
        const QRegularExpression line(QLatin1String(c.line), QRegularExpression::MultilineOption);
        const QRegularExpressionMatch found = line.match(shown);
        ASSERT_TRUE(found.hasMatch()) << shown.toStdString();
        // Replaces by position, so just the first hit changes even where the pattern fits several
        // lines.
        edited.replace(found.capturedStart(), found.capturedLength(), QLatin1String(c.to));
        // If the factory setting already had the new value, no write would follow and the case
        // would prove nothing.
        ASSERT_NE(edited, shown);
        m.mouse->log.clear();
        m.mouse->controls.clear();
        ASSERT_EQ(m.Apply(edited).toStdString(), "");
        // Both lists are sorted because the order of the writes is not what is tested. Duplicates
        // stay in, so writing a cell twice still fails.
        std::vector<int> written = m.Writes();
        std::sort(written.begin(), written.end());
        std::vector<int> expected = c.written;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(written, expected) << edited.toStdString();
        // The report rate takes effect after the restart command; everything else ends plainly.
        ASSERT_FALSE(m.mouse->controls.empty());
        EXPECT_EQ(m.mouse->controls.back()[2], c.written[0] == ReportRate ? 2 : 0);
        // A rate edit has restarted the mouse, so events that are still pending get another turn
        // before it is read again.
        m.Settle();
        // The export must give back the edited text character for character, so the replacement
        // lines in the table have to be spelled the way the export spells them.
        EXPECT_EQ(m.Show().toStdString(), edited.toStdString());
    }
}

// A file may name only part of the mouse; what it leaves out stays as it is.
TEST(MouseText, PartOfTheMouseLeavesTheRestAlone)
{
    TextMouse m(0x0603, 0x0066, FactoryMemory(0x0603));
    const QString part = QStringLiteral("format = 1\nvendor = \"0x3a1d\"\nproduct = \"0x0066\"\n"
                                        "model = \"0x0603\"\nlayout = 0\n"
                                        "[profile.2]\nButton-4 = { function = \"DPI (+)\" }\n");
    ASSERT_EQ(m.Apply(part).toStdString(), "");
    // Button-4 is button index 3, as the indices count from 0.
    EXPECT_EQ(m.Writes(), std::vector<int>{FunctionCodeAddress(kKX41, 2, 3)});
    // 17 is the code under which this family stores `DPI (+)`.
    EXPECT_EQ(m.mouse->ByteAt(FunctionCodeAddress(kKX41, 2, 3)), 17);
    // Only what the file needs was read: profile 2's block and the sensor type.
    EXPECT_LT(m.Exchanges(), 2 * (kProfileBlockSize + 1) + 20);
}

// Faults name the place and what was expected, and nothing is written.
TEST(MouseText, FaultsNameTheirPlaceAndWriteNothing)
{
    const QString head = QStringLiteral("format = 1\nvendor = \"0x3a1d\"\nproduct = \"0x0066\"\n"
                                        "model = \"0x0603\"\nlayout = 0\n");
    // A pause without a wait takes one byte, so 125 of them are more than the macro slot takes.
    std::string longMacro = "[macro.\"1.4\"]\nrows = [";
    for (int i = 0; i < 125; ++i)
        longMacro += "\"<Pause>\", ";
    longMacro += "]\n";
    // `expected` is looked for anywhere in the fault. That lets a case name just the place, as in
    // `t.toml:7:`, where the rest of the message is the TOML library's own wording.
    struct Case
    {
        std::string body;
        const char* expected;
    };
    // Columns count from 1 and point at the faulty part. In `Button-4 = { function = "Keybaord" }`
    // the opening quote of the value is character 25, hence 7:25. For `[profile.4]` it is the 4 at
    // column 10, not the bracket.
    const std::vector<Case> cases = {
        {"[profile.1]\nButton-4 = { function = \"Keybaord\" }\n",
         "t.toml:7:25: unknown function 'Keybaord'; did you mean 'Keyboard'?"},
        {"[profile.1]\nButton-4 = { function = \"Keyboard\", keys = \"Ctlr+C\" }\n",
         "t.toml:7:44: unknown key 'Ctlr'; did you mean 'LCtrl'?"},
        {"[profile.1]\nButtn-4 = { function = \"Keyboard\" }\n",
         "t.toml:7:1: unknown button of this layout 'Buttn-4'; did you mean 'Button-4'?"},
        {"[profile.1]\nButton-8 = { function = \"Keyboard\" }\n", "t.toml:7:1: unknown button"},
        {"[profile.4]\n", "t.toml:6:10: unknown profile"},
        {"[sensitivity]\ndpi = [1500]\n",
         "t.toml:7:8: 1500 DPI is not a step of this sensor; did you mean 1600?"},
        {"[sensitivity]\nlevles = 2\n",
         "t.toml:7:1: unknown sensitivity setting 'levles'; did you mean 'levels'?"},
        {"[sensitivity]\nlevels = 5\n", "t.toml:7:10: levels takes a whole number 1..4"},
        {longMacro, "macro 1.4 is too long"},
        {"[macro.\"1.M\"]\nrows = [\"'A' dwn, 12ms\"]\n",
         "t.toml:7:9: unknown instruction ''A' dwn'; did you mean ''A' down'?"},
        {"[macro.\"1.M\"]\nrows = [\"'A' down, 13ms\"]\n",
         "13ms is not a whole number of the 12ms"},
        {"[script.9]\n", "t.toml:6:9: unknown script '9'"},
        {"report_rate = 300\n", "t.toml:6:15: report_rate takes 1000, 500, 250, 125 or \"off\""},
        {"[profile.1\n", "t.toml:6:"},
        {"reportrate = 250\n", "unknown setting 'reportrate'; did you mean 'report_rate'?"},
        // Characters the TOML library misreads where it looks for blanks.
        {"layout = 0 \u00e9\n", "t.toml:6:"},
        {"[profile.1]\nButton-4 = { function = \"Keyboard\" } \u2e80\n", "t.toml:7:"},
        {"# \u00e9 \u2e80 \ufb30 in a comment are fine\n[profile.1 ]\ufb30\n", "t.toml:7:"},
        {"[profile.1]\nButton-4 = { function = \"Smart Search\" }\n",
         "'Smart Search' is not offered for Button-4 on this mouse"},
        {"[profile.1]\nButton-4 = { function = \"Keepshot (Mouse)\", speed = 5 }\n",
         "speed takes 4, 8 or 20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        TextMouse m(0x0603, 0x0066, FactoryMemory(0x0603));
        const std::vector<uint8_t> before = m.mouse->Memory();
        const QString fault = m.Apply(head + QString::fromStdString(c.body));
        EXPECT_TRUE(fault.contains(QLatin1String(c.expected))) << fault.toStdString();
        EXPECT_TRUE(m.Writes().empty());
        EXPECT_EQ(m.mouse->Memory(), before);
        // A refused text must not leave the window with unsaved changes either.
        EXPECT_EQ(m.engine.editChanged, 0);
    }
}

// A number written with a fraction or an exponent is no whole number, however large: refused by
// its place, never converted (a float beyond the integers once reached undefined behaviour).
TEST(MouseText, NumbersWithAFractionOrExponentAreRefused)
{
    const std::string head = "vendor = \"0x3a1d\"\nproduct = \"0x0066\"\nmodel = \"0x0603\"\n"
                             "layout = 0\n";
    struct Case
    {
        std::string text;
        const char* expected;
    };
    // It is the way of writing that is refused, not the value: 1.0 is whole, and 102.0 equals the
    // mouse's product 0x0066. TOML also reads `inf` and `nan` as floats, so they take the same
    // path.
    const std::vector<Case> cases = {
        {"format = 77777777777777777777777777.7\n" + head,
         "t.toml:1:10: format takes a whole number 1..1000"},
        {"format = -9.3e18\n" + head, "t.toml:1:10: format takes a whole number 1..1000"},
        {"format = 1.0\n" + head, "t.toml:1:10: format takes a whole number 1..1000"},
        {"format = 1\nvendor = 7.7e25\nproduct = \"0x0066\"\nmodel = \"0x0603\"\nlayout = 0\n",
         "t.toml:2:10:"},
        {"format = 1\nvendor = \"0x3a1d\"\nproduct = 102.0\nmodel = \"0x0603\"\nlayout = 0\n",
         "t.toml:3:11:"},
        {"format = 1\n" + head + "[sensitivity]\nlevels = 1e300\n",
         "t.toml:7:10: levels takes a whole number 1..4"},
        {"format = 1\n" + head + "[sensitivity]\nlevels = inf\n",
         "t.toml:7:10: levels takes a whole number 1..4"},
        {"format = 1\n" + head + "[sensitivity]\nlevels = nan\n",
         "t.toml:7:10: levels takes a whole number 1..4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextMouse m(0x0603, 0x0066, FactoryMemory(0x0603));
        const std::vector<uint8_t> before = m.mouse->Memory();
        const QString fault = m.Apply(QString::fromStdString(c.text));
        EXPECT_TRUE(fault.contains(QLatin1String(c.expected))) << fault.toStdString();
        EXPECT_TRUE(m.Writes().empty());
        EXPECT_EQ(m.mouse->Memory(), before);
    }
}

// A file for another model or layout is refused before any exchange.
TEST(MouseText, AnotherModelOrLayoutIsRefusedBeforeAnyExchange)
{
    struct Case
    {
        const char* product;
        const char* model;
        int layout;
        const char* expected;
    };
    // The connected mouse is model 0x0603, product 0x0066, layout 0. The first case differs in the
    // model and the third in the layout. The second differs in product and layout, and its message
    // shows that the product is reported first.
    for (const Case& c : {Case{"0x0066", "0x0705", 0, "the file is for model 0x0705"},
                          Case{"0x0121", "0x0603", 1, "the file is for the product 3a1d:0121"},
                          Case{"0x0066", "0x0603", 2, "the file is for layout 2"}}) {
        TextMouse m(0x0603, 0x0066, FactoryMemory(0x0603));
        // The two-string form of `arg` fills %1 and %2 in one pass; the second call then fills the
        // lowest marker left, which is %3.
        const QString fault = m.Apply(QStringLiteral("format = 1\nvendor = \"0x3a1d\"\nproduct = "
                                                     "\"%1\"\nmodel = \"%2\"\nlayout = %3\n")
                                          .arg(QLatin1String(c.product), QLatin1String(c.model))
                                          .arg(c.layout));
        EXPECT_TRUE(fault.contains(QLatin1String(c.expected))) << fault.toStdString();
        // Counts reads as well as writes, so the refusal has to come from the identity known since
        // the connection.
        EXPECT_EQ(m.Exchanges(), 0);
    }
}

// The summary is the question: a no writes nothing and leaves the edit image as it was.
TEST(MouseText, DeclinedSummaryWritesNothing)
{
    TextMouse m(0x0705, 0x0121, FactoryMemory(0x0705));
    QString text = m.Show();
    text.replace(QRegularExpression(QStringLiteral("active = \\d")), QStringLiteral("active = 4"));
    // The box answers Cancel from here on, which makes the summary question a no.
    m.view.boxes.answer = kBoxCancel;
    m.mouse->log.clear();
    EXPECT_EQ(m.Apply(text).toStdString(), "");
    EXPECT_TRUE(m.engine.textJob.declined);
    EXPECT_TRUE(m.Writes().empty());
    // The new value must not stay behind in the edit image, or a later save would write it to the
    // mouse.
    EXPECT_FALSE(m.engine.AnyDirty());
    ASSERT_FALSE(m.view.boxes.shown.empty());
    EXPECT_NE(m.view.boxes.shown.back().text.find(u"DPI"), std::u16string::npos);
}

// Every instruction kind reads as its row and its row parses back to the same bytes, with waits
// of one tick, a long wait, and one of exactly 255 extra ticks.
TEST(MouseText, EveryInstructionRoundTripsThroughItsRow)
{
    struct Named
    {
        std::vector<uint8_t> bytes;
        const char* row;
    };
    // With steps of 12 ms, a row without a delay lasts one tick. In 04 01 0A the delay adds 10
    // ticks, so 11 x 12 = 132 ms. 3072 ms is 256 ticks: the 255 extra ones fill the first delay,
    // and a second delay of 0 ends the wait. Loop counts are stored less one (0x02 is 3 times),
    // and two-byte values come low byte first, so 2C 01 is 300 and FE FF is -2.
    const std::vector<Named> named = {
        {{0x00}, "<All-Keys-Up>, 12ms"},
        {{0x02, 0x02}, "<Loop> Repeat: 3 Times, 12ms"},
        {{0x02, 0xFF}, "<Loop> Repeat: 256 Times, 12ms"},
        {{0x03, 0xE9, 0x00}, "Consumer: Volume Up, 12ms"},
        {{0x03, 0x90, 0x01}, "Consumer: 400, 12ms"},
        {{0x04, 0x01, 0x0A}, "'A' down, 132ms"},
        {{0x84}, "'A' up, 12ms"},
        {{0x34}, "''' down, 12ms"},
        {{0x31}, "'\\\\' down, 12ms"},
        {{0x68}, "F13' down, 12ms"},
        {{0x78}, "L-Button down, 12ms"},
        {{0xFD}, "L&R Buttons up, 12ms"},
        {{0x7E}, "Wheel Scroll down, 12ms"},
        {{0xFE, 0x01, 0xFF, 0x01, 0x00}, "Wheel Scroll up, 3072ms"},
        {{0x7F, 0xF6, 0x05}, "8-Bit Move: (-10, 5), 12ms"},
        {{0x80, 0x00, 0x80, 0xFF, 0x7F}, "16-Bit Move: (-32768, 32767), 12ms"},
        {{0x83, 0x2C, 0x01, 0xFE, 0xFF}, "Absoluted Move: (300, -2), 12ms"},
        {{0x81}, "<Pause>, 12ms"},
        {{0x82}, "<Loop> End, 12ms"},
        {{0xFF}, "Script Stop, 12ms"},
    };
    // The named strings go in first, so an index below `named.size()` refers to the same entry in
    // both lists.
    std::vector<std::vector<uint8_t>> all;
    for (const Named& n : named)
        all.push_back(n.bytes);
    for (int op = 0; op < 256; ++op) {
        if (op == OpDelay)
            continue;
        CLVCmdList list;
        list.SetCapacity(kMacroCapacity);
        // The operands -5 and 77 fit both the 8-bit and the 16-bit moves. Three 16-bit moves with
        // these waits take 15 bytes plus 2 for the 7 ticks and 4 for the 256.
        for (int ticks : {1, 7, 256}) {
            const int at = list.Append(op, op == OpConsumer ? 0xABCD : -5, 77);
            list.SetRowTicks(at, ticks);
        }
        std::vector<uint8_t> bytes;
        EncodeString(list, bytes);
        all.push_back(bytes);
    }
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        std::vector<uint8_t> memory = FactoryMemory(0x0603);
        PutString(memory, MacroSlot(kKX41, 1, 0), all[i], static_cast<int>(all[i].size()));
        // The delay step is set after the string because the times in the table hold for this step
        // alone.
        memory[static_cast<size_t>(MacroBlockAddress(kKX41, 1, 0) + 2)] = 1; // 12 ms steps
        TextMouse m(0x0603, 0x0066, memory);
        const QString shown = m.Show(1);
        if (i < named.size()) {
            EXPECT_TRUE(shown.contains(QStringLiteral("\"%1\"").arg(QLatin1String(named[i].row))))
                << shown.toStdString();
        }
        // The string must appear as rows and not under `bytes =`, or applying the text would not
        // put the row parser to the test.
        EXPECT_FALSE(shown.contains(QLatin1String("bytes =")));
        // The rows go into an empty slot and give the same bytes.
        std::vector<uint8_t> cleared = memory;
        PutString(cleared, MacroSlot(kKX41, 1, 0), {}, 0);
        TextMouse blank(0x0603, 0x0066, cleared);
        ASSERT_EQ(blank.Apply(shown).toStdString(), "");
        const int data = MacroBlockAddress(kKX41, 1, 0) + kBlockHeaderBytes;
        // The first cell of the block holds the length. It was cleared to 0 for this mouse, so the
        // apply must have set it from the parsed rows.
        EXPECT_EQ(blank.mouse->ByteAt(data - kBlockHeaderBytes), all[i].size());
        for (size_t k = 0; k < all[i].size(); ++k)
            EXPECT_EQ(blank.mouse->ByteAt(data + static_cast<int>(k)), all[i][k]);
    }
}

// Every function code of the three catalogues: the text names it as the window does, sets it
// onto a button holding another function when the button offers it, and refuses it otherwise.
TEST(MouseText, EveryFunctionCodeOfEveryCatalogue)
{
    struct Named
    {
        int model;
        int code;
        std::array<int, 4> params;
        const char* text;
    };
    // Two-byte usages come low byte first: 0x90 and 1 are 0x0190, shown as 400. In the second
    // entry modifier bits 0x22 give both Shift keys, and the empty first key is written as 0x00
    // because a later place is in use. KX63 numbers its functions differently, so Keepshot (Mouse)
    // is code 4 on 0x0603 but 3 on 0x0801. Code 60 names no function and appears as a comment
    // line, while code 200 on KX63 reads as [Disabled].
    const std::vector<Named> named = {
        {0x0603, 2, {1, 6, 0, 0}, "{ function = \"Keyboard\", keys = \"LCtrl+C\" }"},
        {0x0603, 2, {0x22, 0, 0x1E, 0}, "keys = \"LShift+RShift+0x00+1\""},
        {0x0603, 3, {0xE9, 0, 0, 0}, "{ function = \"Emulated Hid\", usage = \"Volume Up\" }"},
        {0x0603, 3, {0x90, 1, 0, 0}, "usage = 400 }"},
        {0x0603,
         4,
         {2, 10, 8, 8},
         "{ function = \"Keepshot (Mouse)\", button = \"R-Button\", shots = 10, speed = 8 }"},
        {0x0603, 4, {0, 3, 8, 8}, "button = 0, shots = 3, speed = 8 }"},
        {0x0603, 4, {64, 3, 8, 8}, "button = 64, shots = 3, speed = 8 }"},
        {0x0603,
         5,
         {0x2C, 3, 3, 2},
         "{ function = \"Keepshot (keyboard)\", key = \"Spacebar\", shots = 3, speed = 3 }"},
        {0x0603, 35, {40, 0, 0, 0}, "{ function = \"Fast Wheel Up\", speed = 40 }"},
        {0x0603, 1, {0x80, 0, 0, 0}, "{ function = \"Button-8\" }"},
        {0x0603, 1, {3, 0, 0, 0}, "{ function = \"[Disabled]\" }"},
        {0x0603, 60, {0, 0, 0, 0}, "# M-Button: function code 0x3C names no function"},
        {0x0801, 3, {4, 5, 10, 10}, "{ function = \"Keepshot (Mouse)\", button = \"M-Button\""},
        {0x0801, 7, {0, 0, 0, 0}, "{ function = \"Script #3 (124 Bytes)\" }"},
        {0x0801, 200, {0, 0, 0, 0}, "{ function = \"[Disabled]\" }"},
    };
    for (const Named& n : named) {
        SCOPED_TRACE(n.text);
        std::vector<uint8_t> memory = FactoryMemory(n.model);
        const int family = Family(n.model);
        memory[static_cast<size_t>(FunctionCodeAddress(family, 1, 2))] =
            static_cast<uint8_t>(n.code);
        for (int k = 0; k < 4; ++k)
            memory[static_cast<size_t>(FunctionParamAddress(family, 1, 2, k))] =
                static_cast<uint8_t>(n.params[static_cast<size_t>(k)]);
        TextMouse m(n.model, 0x0066, memory);
        EXPECT_TRUE(m.Show(1).contains(QLatin1String(n.text))) << m.Show(1).toStdString();
    }
    for (int model : {0x0603, 0x0705, 0x0801}) {
        const int family = Family(model);
        // KX63 has its own shorter code range, which `KX63CodeToRow` maps to the rows of the
        // common catalogue.
        const int codes = family == kKX63 ? 16 : kCatalogueRows;
        for (uint16_t product : kProducts) {
            const int layout = LayoutIndexOf(kMakerVendorId, product);
            for (int code = 0; code < codes; ++code) {
                for (int button = 0; button < kButtonsPerProfile; ++button) {
                    if (!Layout(layout)->present[static_cast<size_t>(button)])
                        continue;
                    SCOPED_TRACE(testing::Message()
                                 << std::hex << model << " layout " << layout << std::dec
                                 << " code " << code << " button " << button);
                    std::vector<uint8_t> memory = FactoryMemory(model);
                    // Writes a complete function, code and four parameters, so nothing of the
                    // factory function or of an earlier `put` stays in the button's cells.
                    const auto put = [&](int c, std::array<int, 4> p) {
                        memory[static_cast<size_t>(FunctionCodeAddress(family, 1, button))] =
                            static_cast<uint8_t>(c);
                        for (int k = 0; k < 4; ++k)
                            memory[static_cast<size_t>(
                                FunctionParamAddress(family, 1, button, k))] =
                                static_cast<uint8_t>(p[static_cast<size_t>(k)]);
                    };
                    // The speed has to be one that the function accepts, or the apply would fail
                    // for the wrong reason. The keyboard Keepshot, row 5, gets 2; the others get a
                    // step from the family's own list. A KX63 code is turned into its row before
                    // the comparison.
                    const int speed = (family == kKX63 ? KX63CodeToRow(code) : code) == 5
                                          ? 2
                                          : KeepshotMouseSteps(family)[1];
                    put(code, {code == 1 ? 4 : 2, 9, speed, 1});
                    // For code 1 the first parameter decides which function it is: 0x80 is
                    // Button-8 and 3 is [Disabled]. It is therefore passed along with the code.
                    const int row = DecodeFunction(family, code, code == 1 ? 4 : 2);
                    TextMouse shown(model, product, memory);
                    const QString text = shown.Show(1);
                    // The same text onto a button that holds another function.
                    const int other = row == 2 ? 0 : 2;
                    // Reusing `memory` does no harm to the mouse called `shown`, which took its
                    // own copy when it was constructed. The target starts with row 0 or 2,
                    // whichever differs from the row under test, so that the text really asks for
                    // a change.
                    put(family == kKX63 ? (other == 2 ? 2 : 0) : other, {0, 0, 0, 0});
                    TextMouse target(model, product, memory);
                    const QString fault = target.Apply(text);
                    const bool offered = row == 0 && other == 0 ? true
                                                                : PositionOf(family, layout, button,
                                                                             row) != kNoPosition;
                    // Showing is wider than setting: a button may hold a function it does not
                    // offer, and the export still names it. Putting it onto a button that holds
                    // another function must be refused without a write.
                    if (!offered) {
                        EXPECT_TRUE(fault.contains(QLatin1String("is not offered for")))
                            << fault.toStdString();
                        EXPECT_TRUE(target.Writes().empty());
                        continue;
                    }
                    ASSERT_EQ(fault.toStdString(), "");
                    // Rows are compared here and not codes, since the row depends on the first
                    // parameter too. The parameters as a whole are covered by showing the target
                    // once more.
                    EXPECT_EQ(DecodeFunction(
                                  family,
                                  target.mouse->ByteAt(FunctionCodeAddress(family, 1, button)),
                                  target.mouse->ByteAt(FunctionParamAddress(family, 1, button, 0))),
                              row);
                    EXPECT_EQ(target.Show(1).toStdString(), text.toStdString());
                }
            }
        }
    }
}

// A mouse that stops answering or leaves during the reads: nothing is written, the job ends and
// the user is told.
TEST(MouseText, AMouseThatFailsDuringTheReadsGetsNothingWritten)
{
    for (const bool unplug : {false, true}) {
        for (const int after : {1, 7, 300}) {
            SCOPED_TRACE(testing::Message()
                         << (unplug ? "unplugged" : "failing") << " after " << after);
            TextMouse m(0x0603, 0x0066, FactoryMemory(0x0603));
            QString text = m.Show();
            // Asks for a real change, so a job that got through its reads despite the fault would
            // have something to write.
            text.replace(QRegularExpression(QStringLiteral("(?m)^active = \\d$")),
                         QStringLiteral("active = 4"));
            // `Show` has already read the mouse. Disconnecting and connecting again makes the
            // apply read it afresh, which gives the fault a chance to strike. The fault is set
            // after this, so the connection itself still works.
            m.engine.DisconnectReset();
            m.engine.Connect();
            m.mouse->log.clear();
            if (unplug)
                m.mouse->faults.unplugAfter = after;
            else
                m.mouse->faults.failAfter = after;
            const QString fault = m.Apply(text);
            EXPECT_TRUE(m.Writes().empty()) << fault.toStdString();
            EXPECT_FALSE(m.engine.JobActive());
            EXPECT_EQ(m.engine.jobRunning, 0);
            // The wording is checked just for a mouse that stays plugged in but stops answering.
            // After an unplug the checks stop at the missing writes and the ended job.
            if (!unplug) {
                EXPECT_TRUE(fault.contains(QLatin1String("did not answer"))) << fault.toStdString();
            }
        }
    }
}

// The export writer under a file-size limit keeps the old file and says so in one line.
TEST(MouseText, ExportUnderAFileSizeLimitKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("mouse.toml"));
    {
        // The inner scope closes the file, so its content is on disk before the export tries to
        // replace it.
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old\n");
    }
    // The limited export runs in a child so that the test's own process can go on writing files.
    // The texts of the boxes come back in `said` and the lambda's return value in `status`, where
    // 1 means that a box was shown.
    const ChildResult result = RunWriteChild({512, false}, [&](std::string& say) {
        TextMouse m(0x0603, 0x0066, FactoryMemory(0x0603));
        m.engine.StartTextExport(file);
        m.Settle();
        for (const auto& box : m.view.boxes.shown)
            say += QString::fromStdU16String(box.text).toStdString();
        return m.view.boxes.shown.empty() ? 0 : 1;
    });
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.said.find("mouse.toml: the text could not be written (File too large)"),
              std::string::npos)
        << result.said;
    // The old content must be whole: neither emptied by opening the file nor partly overwritten
    // before the write failed.
    EXPECT_EQ(FileBytes(file), "old\n");
}

} // namespace vantor
