/*
 * Turns the bytes held in a mouse image into a TOML text and sets such a text back into an image.
 * For an export, MouseParts chooses what to cover, TextHeaderAddresses and then
 * TextStringAddresses name the bytes that must be in the image, and WriteMouseText prints them.
 * For an apply, Parse checks the text without a mouse and records which parts and string lengths
 * it names; SetInto later walks the same document against the image that was read. Walk serves
 * both passes, with names alone checked in the first. Writer and walker share the helpers for
 * names, slots and rows, so a change to one side's spelling or catalogue row has to be matched on
 * the other.
 */
#include "engine/MouseText.h"

#include "device/IcKX41Vx.h"
#include "macro/CmdList.h"
#include "macro/Instruction.h"
#include "macro/RowText.h"
#include "macro/StringPages.h"
#include "model/FunctionCatalogue.h"
#include "model/FunctionCodec.h"
#include "model/SensorTable.h"
#include "model/ValueRules.h"
#include "platform/Pauser.h"
#include "platform/SimulatedHidBus.h"

#include <QRegularExpression>
#include <QStringList>

// Both macros have to stand before the include. With exceptions off, toml::parse hands back a
// result object that is tested for failure, which is what Parse relies on; with them on, a syntax
// fault would be thrown past it.
#define TOML_HEADER_ONLY 1
#define TOML_EXCEPTIONS 0
#include <toml++/toml.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace vantor {

// The parsed TOML tree that Parse keeps for SetInto. Its nodes remember their place in the source,
// so a fault found long after parsing can still be reported by line and column.
struct CMouseText::Document
{
    toml::table table;
};

namespace {

// Copies by explicit length, so the view need not end in a null character.
QString Q(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The whole number a value holds; none for any other kind of value. A float is not converted: the
// TOML library would convert one beyond the integers on undefined behaviour.
std::optional<int64_t> WholeNumber(const toml::node& node)
{
    // as_integer gives null for every other kind of node, so 1000.0 and "1000" are both no whole
    // number here.
    if (const toml::value<int64_t>* number = node.as_integer())
        return number->get();
    return std::nullopt;
}

// A byte as "0x" and two upper-case digits. toUpper raises the prefix as well, hence the
// replacement afterwards: 10 becomes "0x0a", then "0X0A", then "0x0A".
QString Hex2(int value)
{
    return QStringLiteral("0x%1")
        .arg(value & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper()
        .replace(QStringLiteral("0X"), QStringLiteral("0x"));
}

// Sixteen bits as "0x" and four lower-case digits, so 0x603 gives "0x0603". The prefix is two
// characters long, which TextFitRefusal relies on when it cuts it off with mid(2).
QString Hex4(int value)
{
    return QStringLiteral("0x%1").arg(value & 0xFFFF, 4, 16, QLatin1Char('0'));
}

// A TOML basic string, quoted and escaped by the TOML library itself.
QString Quoted(const QString& text)
{
    // With no format flags the formatter may not pick a literal '...' string, so texts that hold
    // single quotes, as key rows do, still come out in double quotes with escapes where needed.
    std::ostringstream out;
    const toml::value<std::string> value(text.toStdString());
    out << toml::toml_formatter(value, toml::format_flags::none);
    return QString::fromStdString(out.str());
}

// Cell values are compared and printed as bytes here, so anything above the low eight bits is
// dropped first.
int ByteAt(const CIcKX41Vx& image, int address)
{
    return image.ValueAt(address) & 0xFF;
}

// An image that never reaches a mouse: a copy to try a text on before anything is set for real.
std::unique_ptr<CIcKX41Vx> ScratchImage(int modelCode)
{
    // Static because the image returned is built on these two objects and lives on after this
    // call. All scratch images share them.
    static CRecordingPauser pauser;
    static CSimulatedHidBus noMice(nullptr);
    auto image = std::make_unique<CIcKX41Vx>(noMice, pauser);
    image->SetModel(modelCode);
    return image;
}

// --- names --------------------------------------------------------------------------------------

inline constexpr std::array<const char*, 8> kModifierNames = {"LCtrl", "LShift", "LAlt", "LWin",
                                                              "RCtrl", "RShift", "RAlt", "RWin"};

// The name of a keyboard usage as a file writes it: the row text without its quotes ("A",
// "Return/Enter", "Keypad-/", "F13"); empty for a usage without one.
QString KeyName(int usage)
{
    // The key-down opcodes coincide with the keyboard usages in this range, so the row text of the
    // opcode supplies the key's name. Outside the range the result is empty and callers fall back
    // to hexadecimal.
    if (usage < OpFirstKeyDown || usage > 0x6F)
        return {};
    QString name = Q(OpcodeName(usage));
    // This key's row text stands in brackets instead of quotes, so removing quotes would leave the
    // brackets in the name.
    if (name == QLatin1String("[`]"))
        return QStringLiteral("`");
    // The quote key needs its own case: stripping all quotes from its text would leave nothing,
    // and the key would look nameless.
    if (name == QLatin1String("'''"))
        return QStringLiteral("'");
    return name.remove(QLatin1Char('\''));
}

// Gives each usage a spelling MatchKey can read back, so a byte without a key name still survives
// an export and apply.
QString KeyOrHex(int usage)
{
    const QString name = KeyName(usage);
    return name.isEmpty() ? Hex2(usage) : name;
}

// The position in this list carries meaning: entries 0..7 are the modifier bits and entry 8 + n is
// usage OpFirstKeyDown + n. MatchKey turns a position back into a bit or usage by that rule, so
// nothing may be inserted, sorted or left out.
const QStringList& KeyNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const char* m : kModifierNames)
            list << QString::fromLatin1(m);
        // A usage without a name adds an empty entry, which keeps the later positions right.
        // MatchKey cannot choose it, since a match must be longer than the best so far.
        for (int usage = OpFirstKeyDown; usage <= 0x6F; ++usage)
            list << KeyName(usage);
        return list;
    }();
    return names;
}

// Modifier bits and key usages of "Keyboard": "LCtrl+C"; empty key slots before a used one are
// written "0x00" so that every byte keeps its place.
QString KeysText(const std::array<int, 4>& p)
{
    // p[0] holds the modifier bits and p[1] to p[3] the key usages. A p[0] of 0x05 gives
    // "LCtrl+LAlt", the names of bits 0 and 2; with all four bytes zero the text is empty, which
    // ParseKeys reads back as four zeros.
    QStringList parts;
    for (int bit = 0; bit < 8; ++bit)
        if (p[0] & (1 << bit))
            parts << QString::fromLatin1(kModifierNames[static_cast<size_t>(bit)]);
    // Finds the last used slot, since trailing empty ones need no text: ParseKeys starts from
    // zeros. An empty slot in front of a used one is still printed, otherwise the later key would
    // move up a slot when read back.
    int last = 3;
    while (last > 0 && p[static_cast<size_t>(last)] == 0)
        --last;
    for (int i = 1; i <= last; ++i)
        parts << KeyOrHex(p[static_cast<size_t>(i)]);
    return parts.join(QLatin1Char('+'));
}

// Reads one key name or 0xNN at `pos`; its length, 0 when none matches.
int MatchKey(const QString& text, int pos, int& usage, int& modifierBit)
{
    // The longest match wins, so "F13" is not taken for "F1" with a stray 3. Matching whole names
    // at a position, rather than splitting the text at '+', also lets a name that contains '+' be
    // read.
    int best = 0;
    static const QRegularExpression hex(QStringLiteral("\\A0[xX][0-9A-Fa-f]{1,2}"));
    const auto m = hex.match(QStringView(text).mid(pos));
    // The hexadecimal form is tried first and sets the length to beat. A key name replaces it only
    // if it is longer, so "0x04" is not cut down to a key called "0".
    if (m.hasMatch()) {
        best = static_cast<int>(m.capturedLength());
        usage = m.captured().mid(2).toInt(nullptr, 16);
        modifierBit = -1;
    }
    const QStringList& names = KeyNames();
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        // The length test comes first: it skips empty names and keeps the earlier of two names of
        // equal length. Letter case is ignored, so "lctrl" works too.
        if (name.size() > best &&
            text.mid(pos, name.size()).compare(name, Qt::CaseInsensitive) == 0) {
            best = static_cast<int>(name.size());
            if (i < 8) {
                modifierBit = i;
                usage = 0;
            } else {
                modifierBit = -1;
                // The reverse of the order in KeyNames: position 8 is OpFirstKeyDown, position 9
                // the usage after it.
                usage = OpFirstKeyDown + i - 8;
            }
        }
    }
    return best;
}

// "LCtrl+C" into modifier bits and up to three key usages; empty text on success, else the fault.
QString ParseKeys(const QString& text, std::array<int, 4>& p)
{
    // p is cleared before reading, so slots the text does not name end up zero. On a fault p may
    // be partly filled and the caller must not use it.
    p = {};
    int slot = 1;
    int pos = 0;
    while (pos < text.size()) {
        int usage = 0;
        int bit = -1;
        const int length = MatchKey(text, pos, usage, bit);
        // Serves the message alone: it marks where the word that could not be read ends.
        const int plus = static_cast<int>(text.indexOf(QLatin1Char('+'), pos));
        // A match counts if the text ends after it or goes on with '+'. In "LCtrl+Cx" the C
        // matches but is followed by x, so the fault names the whole word 'Cx'.
        if (length == 0 || (pos + length < text.size() && text[pos + length] != QLatin1Char('+'))) {
            const QString word = text.mid(pos, plus < 0 ? -1 : plus - pos).trimmed();
            QString line = QStringLiteral("unknown key '%1'").arg(word);
            const QString near = NearestName(word, KeyNames());
            if (!near.isEmpty())
                line += QStringLiteral("; did you mean '%1'?").arg(near);
            return line;
        }
        if (bit >= 0) {
            // Modifiers may stand anywhere in the text and take no key slot; naming one twice sets
            // the same bit again.
            p[0] |= 1 << bit;
        } else {
            // Slots 1 to 3 are the three usage bytes. A written "0x00" uses up a slot as well,
            // which is how KeysText keeps later keys in place.
            if (slot > 3)
                return QStringLiteral("at most three keys besides the modifiers");
            p[static_cast<size_t>(slot++)] = usage;
        }
        pos += length;
        if (pos < text.size()) {
            ++pos; // the '+'
            // The loop would end quietly after a trailing '+', so "LCtrl+" has to be caught here.
            if (pos == text.size())
                return QStringLiteral("a key is missing after the last '+'");
        }
    }
    return {};
}

// One name per catalogue row, in row order. Walk takes the index found in this list as the row
// itself, so no row may be skipped.
QStringList FunctionNames(int family, int layout)
{
    QStringList names;
    for (int row = 0; row < kCatalogueRows; ++row)
        names << Q(FunctionName(family, layout, row));
    return names;
}

// The window's label without its colon is the key in the file. Walk builds its list of accepted
// keys with the same function, so the two cannot drift apart.
QString ButtonKey(int layout, int button)
{
    QString label = Q(ButtonLabel(layout, button));
    if (label.endsWith(QLatin1Char(':')))
        label.chop(1);
    return label;
}

// Run modes by the names of the pages' buttons.
struct RunModeName
{
    // Ties the run-mode value to the word used in the file. WriteString looks it up by mode, Walk
    // by name, where the index of the chosen name leads back to the mode in the same row.
    int mode;
    const char* name;
};
inline constexpr std::array<RunModeName, 3> kRunModeNames = {
    {{kRunFire, "Fire"}, {kRunLoop, "Loop"}, {kRunKeepFiring, "Keep Firing"}}};

// Empty for a mode that is not in the table; WriteString then leaves a remark instead of a
// setting.
QString RunModeText(int mode)
{
    for (const RunModeName& r : kRunModeNames)
        if (r.mode == mode)
            return QString::fromLatin1(r.name);
    return {};
}

// Profile 2 gives "2.M" for slot 0 and "2.4" for slot 1. The slot must be 0..5, as it indexes the
// letters directly. The dot is part of the key, so the table title has to quote it; unquoted, TOML
// would read it as a nested table.
QString MacroKey(int profile, int slot)
{
    return QStringLiteral("%1.%2").arg(profile).arg(QChar(u"M45678"[slot]));
}

// Whether `parts` holds string `index` (macros first, then scripts).
bool Wants(const TextParts& parts, int index)
{
    // The index runs through macros and then scripts and must lie below kTextMacros + kMaxScripts.
    // The same numbering is used by SlotOf and by the length arrays.
    return index < kTextMacros ? parts.macros[static_cast<size_t>(index)]
                               : parts.scripts[static_cast<size_t>(index - kTextMacros)];
}

// Macros are numbered profile by profile: with six slots each, index 7 is profile 2, slot 1 (7 / 6
// + 1 and 7 % 6). A family may lack the slot, so callers look at `valid` before using its
// addresses.
StringSlot SlotOf(int family, int index)
{
    if (index < kTextMacros)
        return MacroSlot(family, index / kMacroSlots + 1, index % kMacroSlots);
    return ScriptSlot(family, index - kTextMacros);
}

// --- rows ---------------------------------------------------------------------------------------

bool IsDownKind(int kind)
{
    return kind == KindKeyDown || kind == KindButtonDown || kind == KindWheelDown;
}

bool IsUpKind(int kind)
{
    return kind == KindKeyUp || kind == KindButtonUp || kind == KindWheelUp;
}

// A row's instruction as a file writes it: the macro page's text, with the direction the page
// shows by its icon.
QString InstructionText(const CmdRow& row)
{
    // The suffix tells a press from its release. Without it both would have the same text, and
    // PlainInstructions could map that text to just one of the two opcodes.
    QString text = Q(row.text);
    const int kind = InstructionLength(row.opcode).kind;
    if (IsDownKind(kind))
        text += QStringLiteral(" down");
    else if (IsUpKind(kind))
        text += QStringLiteral(" up");
    return text;
}

QString RowLine(const CmdRow& row, int tickMs)
{
    // The delay is written in milliseconds, so the line is right only for the tick length it was
    // made with: 3 ticks of 12 ms give "36ms".
    return InstructionText(row) + QStringLiteral(", %1ms").arg(row.ticks * tickMs);
}

// Instructions without operands by their text.
const std::map<QString, int>& PlainInstructions()
{
    // Built once by running the writer's own text function over the opcodes, so whatever an export
    // prints for an instruction without operands is found again by ParseRow.
    static const std::map<QString, int> table = [] {
        std::map<QString, int> t;
        for (int op = 0; op < 256; ++op) {
            // These opcodes carry operands or, for OpDelay, a time, which a file gives as the
            // row's ", 12ms" ending. ParseRow handles the operand forms one by one after this
            // table has been tried.
            if (op == OpDelay || op == OpLoopStart || op == OpConsumer || op == OpMotion8 ||
                op == OpMotion16 || op == OpAbsoluteMotion)
                continue;
            CmdRow row;
            row.opcode = op;
            BuildRowText(row, op, 0, 0);
            // emplace keeps the first entry, so if two opcodes had the same text, the lower one
            // would be taken.
            t.emplace(InstructionText(row), op);
        }
        return t;
    }();
    return table;
}

const QStringList& InstructionNames()
{
    // Used to suggest a near name when a row is unknown. The forms with operands are not in the
    // table, so one sample of each is added for a misspelt prefix to be compared with.
    static const QStringList names = [] {
        QStringList list;
        for (const auto& [text, op] : PlainInstructions())
            list << text;
        list << QStringLiteral("<Loop> Repeat: 1 Times") << QStringLiteral("Consumer: Volume Up")
             << QStringLiteral("8-Bit Move: (0, 0)") << QStringLiteral("16-Bit Move: (0, 0)")
             << QStringLiteral("Absoluted Move: (0, 0)");
        return list;
    }();
    return names;
}

// One row of a file before it goes into a command list. What `first` and `second` hold depends on
// the opcode: the repeats less one for a loop, the usage for a consumer key, X and Y for a move.
// Other instructions leave both at zero.
struct ParsedRow
{
    int opcode = 0;
    int first = 0;
    int second = 0;
    int ms = 0; // 0: one tick
};

// Accepts exactly "(X, Y)" with one space after the comma, as the writer prints it. A number too
// large for an int fails through okX or okY. x and y may have been overwritten even when the
// result is false.
bool ParsePair(const QString& text, int low, int high, int& x, int& y)
{
    static const QRegularExpression pair(QStringLiteral("\\A\\((-?\\d+), (-?\\d+)\\)\\z"));
    const auto m = pair.match(text);
    if (!m.hasMatch())
        return false;
    bool okX = false;
    bool okY = false;
    x = m.captured(1).toInt(&okX);
    y = m.captured(2).toInt(&okY);
    return okX && okY && x >= low && x <= high && y >= low && y <= high;
}

// One row "'A' down, 36ms"; empty text on success, else the fault.
QString ParseRow(const QString& line, ParsedRow& row)
{
    QString text = line.trimmed();
    static const QRegularExpression delay(QStringLiteral("\\A(\\d{1,9})ms\\z"));
    // The last ", " is used because a move has one inside its brackets: "8-Bit Move: (3, -4),
    // 24ms" must be cut after the bracket. With no delay given, the tail "-4)" does not match the
    // pattern and the text stays whole.
    const int comma = static_cast<int>(text.lastIndexOf(QStringLiteral(", ")));
    if (comma >= 0) {
        const auto m = delay.match(text.mid(comma + 2).trimmed());
        if (m.hasMatch()) {
            // At most nine digits get past the pattern, so the conversion cannot overflow. A
            // written 0ms is the same as no delay and later counts as one tick.
            row.ms = m.captured(1).toInt();
            text = text.left(comma).trimmed();
        }
    }
    const auto& plain = PlainInstructions();
    // The lookup is exact, letter case included. It runs before the prefix tests because most
    // instructions need nothing more.
    if (const auto it = plain.find(text); it != plain.end()) {
        row.opcode = it->second;
        return {};
    }
    // Tests for a prefix and, if it is there, leaves what follows in `rest`. `rest` keeps its old
    // content otherwise, so it may be read only after a true result.
    const auto after = [&text](const char* prefix, QString& rest) {
        if (!text.startsWith(QLatin1String(prefix)))
            return false;
        rest = text.mid(static_cast<qsizetype>(qstrlen(prefix)));
        return true;
    };
    QString rest;
    if (after("<Loop> Repeat: ", rest)) {
        bool ok = false;
        // chopped(6) removes " Times", leaving the count. A text without that ending gives 0 and
        // falls into the same fault as a count out of range.
        const int times = rest.endsWith(QLatin1String(" Times")) ? rest.chopped(6).toInt(&ok) : 0;
        if (!ok || times < 1 || times > 256)
            return QStringLiteral("a loop repeats 1..256 Times");
        row.opcode = OpLoopStart;
        // The operand is one less than the count shown, so 1..256 repeats become 0..255 and fit a
        // byte.
        row.first = times - 1;
        return {};
    }
    // A name from the list is tried first, then a plain decimal usage, so that keys the list does
    // not name can be given as well.
    if (after("Consumer: ", rest)) {
        row.opcode = OpConsumer;
        for (int i = 0; i < kUserDefinedConsumer; ++i)
            if (rest == Q(kConsumerList[static_cast<size_t>(i)].name)) {
                row.first = kConsumerList[static_cast<size_t>(i)].usage;
                return {};
            }
        bool ok = false;
        const int usage = rest.toInt(&ok);
        if (ok && usage >= 0 && usage <= 0xFFFF) {
            row.first = usage;
            return {};
        }
        QStringList consumers;
        // The list is gathered only on the way to the fault, for the suggestion.
        for (int i = 0; i < kUserDefinedConsumer; ++i)
            consumers << Q(kConsumerList[static_cast<size_t>(i)].name);
        QString fault = QStringLiteral("unknown consumer key '%1'").arg(rest);
        const QString near = NearestName(rest, consumers);
        if (!near.isEmpty())
            fault += QStringLiteral("; did you mean '%1'?").arg(near);
        return fault + QStringLiteral(" (or a usage 0..65535)");
    }
    struct Motion
    {
        const char* prefix;
        int opcode;
        int low;
        int high;
    };
    // Each kind of move has its own coordinate range: (200, 0) is refused as an 8-bit move but
    // accepted as a 16-bit one.
    for (const Motion& motion : {Motion{"8-Bit Move: ", OpMotion8, -128, 127},
                                 Motion{"16-Bit Move: ", OpMotion16, -32768, 32767},
                                 Motion{"Absoluted Move: ", OpAbsoluteMotion, -32768, 32767}}) {
        if (!after(motion.prefix, rest))
            continue;
        if (!ParsePair(rest, motion.low, motion.high, row.first, row.second))
            return QStringLiteral("a move is (X, Y) with X and Y in %1..%2")
                .arg(motion.low)
                .arg(motion.high);
        row.opcode = motion.opcode;
        return {};
    }
    // Reached when neither the table nor a prefix fits. The suggestion compares the text without
    // its delay, as that was cut off above.
    QString fault = QStringLiteral("unknown instruction '%1'").arg(text);
    const QString near = NearestName(text, InstructionNames());
    if (!near.isEmpty())
        fault += QStringLiteral("; did you mean '%1'?").arg(near);
    return fault;
}

// Two upper-case digits per byte with single spaces between, the form Walk reads back from a
// `bytes` setting.
QString BytesText(const std::vector<uint8_t>& bytes)
{
    QStringList parts;
    for (uint8_t b : bytes)
        parts << QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char(' '));
}

// Reads `length` bytes from the slot's data on. The caller must have held the length against the
// slot's capacity, or the bytes of whatever follows the slot would be taken in.
std::vector<uint8_t> StoredBytes(const CIcKX41Vx& image, const StringSlot& slot, int length)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < length; ++i)
        bytes.push_back(static_cast<uint8_t>(ByteAt(image, slot.dataAddress + i)));
    return bytes;
}

// --- sensitivity --------------------------------------------------------------------------------

// The DPI a stored level code shows, or -1 when the code is no step of the sensor.
int DpiOfCode(const SensorRow* row, int code)
{
    // An unsupported sensor has no steps to search, so its codes show no DPI and the export writes
    // them as raw codes.
    if (!IsSupported(row))
        return -1;
    // Bounded by the row's own count and by the size of the table; the first usable step with this
    // code decides.
    for (int k = 0; k < row->stepCount && k < kMaxSensorSteps; ++k)
        if (IsUsableStep(*row, k) && row->code[static_cast<size_t>(k)] == code)
            return DpiAt(*row, k);
    return -1;
}

int SensorTypeIn(const CIcKX41Vx& image)
{
    // The sensor type is the low three bits of its byte, 0..7; the upper bits are dropped.
    return ByteAt(image, SensorTypeAddress(image.Family())) & 7;
}

int RateHz(int intervalCode)
{
    // The code is the interval in milliseconds, so 1 gives 1000 Hz, 4 gives 250 Hz and 8 gives 125
    // Hz. It must not be zero.
    return 1000 / intervalCode;
}

// --- writing ------------------------------------------------------------------------------------

void WriteButton(QStringList& out, const CIcKX41Vx& image, int family, int layout, int profile,
                 int button)
{
    const QString key = ButtonKey(layout, button);
    const int code = ByteAt(image, FunctionCodeAddress(family, profile, button));
    std::array<int, 4> p{};
    for (int k = 0; k < kParamsPerButton; ++k)
        p[static_cast<size_t>(k)] = ByteAt(image, FunctionParamAddress(family, profile, button, k));
    // The code alone may not settle the function, so the first parameter is passed too. Walk
    // decodes the held button the same way before it compares rows.
    const int row = DecodeFunction(family, code, p[0]);
    if (row == kNoRow) {
        // A remark instead of a setting keeps the file readable and leaves the button out of it,
        // so applying the file does not touch these bytes.
        out << QStringLiteral("# %1: function code %2 names no function; it is left as it is")
                   .arg(key, Hex2(code));
        return;
    }
    QString line = QStringLiteral("%1 = { function = %2")
                       .arg(key, Quoted(Q(FunctionName(family, layout, row))));
    const bool eight = Layout(layout)->eightButtons != 0;
    // The case numbers are rows of the function catalogue. Walk has a matching switch for the
    // settings it accepts and one branch per row that stores them; a setting added here has to be
    // added there too.
    switch (row) {
    case 2:
        line += QStringLiteral(", keys = %1").arg(Quoted(KeysText(p)));
        break;
    case 3: {
        // The usage is stored low byte first: parameters 0x23 and 0x02 make 0x0223.
        const int usage = p[0] | (p[1] << 8);
        // A position below kUserDefinedConsumer is a named key; anything else is written as a
        // decimal usage, which Walk takes as well.
        const int position = ConsumerPositionOf(usage);
        line += QStringLiteral(", usage = %1")
                    .arg(position < kUserDefinedConsumer
                             ? Quoted(Q(kConsumerList[static_cast<size_t>(position)].name))
                             : QString::number(usage));
        break;
    }
    case 4: {
        const int position = ButtonPositionOf(p[0], eight);
        // The position is trusted only if it leads back to the very byte stored. A byte that is
        // zero or matches no single button is written as a number, so it is not replaced by a
        // button that merely comes near.
        const bool named = p[0] != 0 && ButtonBitAt(position, eight) == p[0];
        line += QStringLiteral(", button = %1, shots = %2, speed = %3")
                    .arg(named ? Quoted(Q(kMouseButtonNames[static_cast<size_t>(position)]))
                               : QString::number(p[0]))
                    .arg(p[1])
                    .arg(p[2]);
        break;
    }
    case 5:
        // The fourth parameter is not written here or for the mouse button above. Walk derives it
        // from the speed when the speed changes.
        line += QStringLiteral(", key = %1, shots = %2, speed = %3")
                    .arg(Quoted(KeyOrHex(p[0])))
                    .arg(p[1])
                    .arg(p[2]);
        break;
    case 35:
    case 36:
        line += QStringLiteral(", speed = %1").arg(p[0]);
        break;
    // The other functions have no settings of their own and are written by name alone.
    default:
        break;
    }
    out << line + QStringLiteral(" }");
}

void WriteString(QStringList& out, const CIcKX41Vx& image, int family, const StringSlot& slot,
                 const QString& title)
{
    out << QString() << title;
    // How the byte encodes the mode depends on the family, so RunModeOf gets both. A byte that
    // names no mode is left out of the settings and an apply keeps it.
    const int mode = RunModeOf(family, ByteAt(image, slot.runModeAddress));
    const QString modeName = RunModeText(mode);
    if (modeName.isEmpty())
        out << QStringLiteral("# run mode byte %1 names no mode; it is left as it is")
                   .arg(Hex2(ByteAt(image, slot.runModeAddress)));
    else
        out << QStringLiteral("mode = %1").arg(Quoted(modeName));
    // The step is written before the rows because their milliseconds are multiples of its tick.
    const int position = DelayPositionOf(family, ByteAt(image, slot.delayStepAddress));
    const DelayStep& step = DelayStepsOf(family)[static_cast<size_t>(position)];
    out << QStringLiteral("delay_step = %1").arg(Quoted(Q(step.label)));
    const int length = StoredLength(image, slot);
    // Such a length would reach past the slot. No instructions are decoded, and
    // TextStringAddresses counts the string as empty for the same reason, so its data may not even
    // have been read.
    if (length > slot.capacity) {
        out << QStringLiteral("# the stored length %1 is more than the slot's %2 bytes; the "
                              "instructions are left as they are")
                   .arg(length)
                   .arg(slot.capacity);
        return;
    }
    const std::vector<uint8_t> bytes = StoredBytes(image, slot, length);
    CLVCmdList list;
    // Capacity and tick length are set before the bytes are parsed into the list, as Walk does
    // when it builds one from rows.
    list.SetCapacity(slot.capacity);
    const int tickMs = DelayTickMs(family, step.code);
    list.SetTickLength(tickMs);
    ParseString(bytes, list);
    std::vector<uint8_t> again;
    EncodeString(list, again);
    // Rows are shown only if encoding them again gives the same bytes. Otherwise an apply of an
    // unedited file would change the mouse, so the raw bytes are written instead.
    if (again != bytes) {
        out << QStringLiteral("# these bytes do not read back as rows; they are kept as bytes");
        out << QStringLiteral("bytes = %1").arg(Quoted(BytesText(bytes)));
        return;
    }
    // An empty list is written out because a missing `rows` means leave the string alone, while
    // `rows = []` means it holds none.
    if (list.RowCount() == 0) {
        out << QStringLiteral("rows = []");
        return;
    }
    // Each row gets a line with a comma after it, the last one too; TOML allows that in an array.
    out << QStringLiteral("rows = [");
    for (const CmdRow& row : list.Rows())
        out << QStringLiteral("    %1,").arg(Quoted(RowLine(row, tickMs)));
    out << QStringLiteral("]");
}

// --- reading helpers ----------------------------------------------------------------------------

struct Walker
{
    // Where faults are reported. It belongs to the caller of Parse or SetInto and has to outlive
    // the walk. The methods return 0 on a fault, so a check can report and leave in one `return
    // w.Fail(...)`.
    TextError* error;

    int Fail(const toml::node* node, const QString& what)
    {
        error->what = what;
        // Without a node the position already in the error stays. Parse sets it to 1:1 before it
        // asks for the header keys, since a missing key has no place of its own.
        if (node) {
            error->line = static_cast<int>(node->source().begin.line);
            error->column = static_cast<int>(node->source().begin.column);
        }
        return 0;
    }
    // Points at the key and not at its value, because here the name is what is wrong.
    int FailKey(const toml::key& key, const QString& what)
    {
        error->what = what;
        error->line = static_cast<int>(key.source().begin.line);
        error->column = static_cast<int>(key.source().begin.column);
        return 0;
    }
    // `known` lists the keys allowed at this place and is used for the suggestion alone; the
    // caller has already found that the key is not among them.
    int UnknownKey(const toml::key& key, const QString& where, const QStringList& known)
    {
        const QString word = QString::fromStdString(std::string(key.str()));
        QString line = QStringLiteral("unknown %1 '%2'").arg(where, word);
        const QString near = NearestName(word, known);
        if (!near.isEmpty())
            line += QStringLiteral("; did you mean '%1'?").arg(near);
        return FailKey(key, line);
    }
    // An integer in low..high.
    int Integer(const toml::node& node, const QString& name, int low, int high, int& value)
    {
        const std::optional<int64_t> v = WholeNumber(node);
        // The range is tested on the 64-bit number, before it is narrowed to int; a huge value
        // could otherwise wrap into the range.
        if (!v || *v < low || *v > high)
            return Fail(
                &node,
                QStringLiteral("%1 takes a whole number %2..%3").arg(name).arg(low).arg(high));
        value = static_cast<int>(*v);
        return 1;
    }
    int String(const toml::node& node, const QString& name, QString& value)
    {
        // Numbers and tables are refused rather than turned into text. After this test the value
        // below is certain to be there.
        if (!node.is_string())
            return Fail(&node, QStringLiteral("%1 takes a text in quotes").arg(name));
        value = QString::fromStdString(std::string(*node.value<std::string_view>()));
        return 1;
    }
    // A name out of `names`; its index.
    int Name(const toml::node& node, const QString& what, const QStringList& names, int& index)
    {
        QString text;
        if (!String(node, what, text))
            return 0;
        // The match is exact, letter case included. Callers use the index as a row or position, so
        // `names` must be in the order of the table it stands for.
        index = static_cast<int>(names.indexOf(text));
        if (index >= 0)
            return 1;
        QString line = QStringLiteral("unknown %1 '%2'").arg(what, text);
        const QString near = NearestName(text, names);
        if (!near.isEmpty())
            line += QStringLiteral("; did you mean '%1'?").arg(near);
        return Fail(&node, line);
    }
};

// A hexadecimal "0x3a1d" or a whole number.
bool HexOrNumber(const toml::node& node, int& value)
{
    // A bare TOML integer is taken as it is, so 0x0603 without quotes works as well as "0x0603"
    // with them. Both forms have to fit sixteen bits.
    if (const std::optional<int64_t> n = WholeNumber(node); n && *n >= 0 && *n <= 0xFFFF) {
        value = static_cast<int>(*n);
        return true;
    }
    if (!node.is_string())
        return false;
    const QString text = QString::fromStdString(std::string(*node.value<std::string_view>()));
    bool ok = false;
    // Without the prefix the digits are decimal: "0603" is 603, not 0x0603.
    value = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toInt(&ok, 16)
                                                                      : text.toInt(&ok);
    return ok && value >= 0 && value <= 0xFFFF;
}

// `x` and `y` in lower case.
int Distance(const QString& x, const QString& y)
{
    // Edits of one character each, two neighbours swapped counting as one.
    const size_t n = static_cast<size_t>(y.size()) + 1;
    // d holds one row per prefix of x and one column per prefix of y; at(i, j) is the distance
    // between the first i and the first j characters. Time and space grow with the product of the
    // lengths, which is why NearestName limits the word.
    std::vector<int> d((static_cast<size_t>(x.size()) + 1) * n);
    const auto at = [&d, n](qsizetype i, qsizetype j) -> int& {
        return d[static_cast<size_t>(i) * n + static_cast<size_t>(j)];
    };
    // Turning a prefix into an empty text, or the reverse, takes one edit per character.
    for (qsizetype i = 0; i <= x.size(); ++i)
        at(i, 0) = static_cast<int>(i);
    for (qsizetype j = 0; j <= y.size(); ++j)
        at(0, j) = static_cast<int>(j);
    for (qsizetype i = 1; i <= x.size(); ++i) {
        for (qsizetype j = 1; j <= y.size(); ++j) {
            const int cost = x[i - 1] == y[j - 1] ? 0 : 1;
            // The cheapest of leaving out a character, adding one, or replacing one, where
            // replacing equal characters costs nothing.
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
            // Two neighbours in swapped order: "ab" and "ba" are one edit apart here and would be
            // two without this step.
            if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1])
                at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
        }
    }
    return at(x.size(), y.size());
}

// The TOML library of Debian 12 (toml++ 3.3) reaches a branch it declares unreachable when it asks
// whether one of these characters is a blank: most of U+00A1..U+0499, U+2C5E..U+3057 and
// U+FB26..U+FEFE. None of them belongs in a mouse text, so the reader gets U+FFFD in their place
// and a file holding one is refused like any other unknown word, instead of being read on
// undefined behaviour.
bool MisreadAsBlank(char16_t c)
{
    // Plain characters and the three real blanks of the range, U+00A0, U+3000 and U+FEFF, are left
    // to the library, which handles them.
    if (c < 0xA0 || c > 0xFEFF || c == 0xA0 || c == 0x3000 || c == 0xFEFF)
        return false;
    // The range is divided into chunks of 0x3FA characters. U+00E9 lies 0x49 above the start, so
    // it is in chunk 0 and is replaced. Halves of surrogate pairs fall into chunks 54 to 56, so
    // characters beyond U+FFFF pass through whole.
    const auto chunk = (static_cast<uint64_t>(c) - 0xA0u) / 0x3FAu;
    return chunk == 0 || chunk == 11 || chunk == 63;
}

QByteArray ReaderText(const QString& text)
{
    // Works on a copy and replaces one character by one, so lines and columns in later faults
    // still fit the user's file. The reader wants UTF-8, hence the conversion after the
    // replacement.
    QString safe = text;
    for (QChar& c : safe)
        if (MisreadAsBlank(c.unicode()))
            c = QChar(QChar::ReplacementCharacter);
    return safe.toUtf8();
}

} // namespace

// --- public -------------------------------------------------------------------------------------

QString NearestName(const QString& word, const QStringList& names)
{
    // An empty word gives nothing to compare. The upper limit keeps a very long word from making
    // Distance slow, as it runs against the list name by name.
    if (word.isEmpty() || word.size() > 200)
        return {};
    QString best;
    // One more than the distance still accepted, since the tests below are strict. A word of 4
    // letters may be 2 edits away, one of 12 letters 4 edits (12 / 3).
    int bestDistance = std::max<int>(2, static_cast<int>(word.size()) / 3) + 1;
    const QString lower = word.toLower();
    for (const QString& name : names) {
        // Names longer or shorter by the best distance or more cannot come nearer.
        const QString other = name.toLower();
        if (std::abs(other.size() - lower.size()) >= bestDistance)
            continue;
        const int d = Distance(lower, other);
        // Strictly nearer, so of two equally near names the earlier in the list is suggested. The
        // result keeps the name's own letter case.
        if (d < bestDistance) {
            bestDistance = d;
            best = name;
        }
    }
    return best;
}

// The file:line:column form that many editors and terminals can follow to the place.
QString TextErrorLine(const QString& file, const TextError& error)
{
    return QStringLiteral("%1:%2:%3: %4")
        .arg(file)
        .arg(error.line)
        .arg(error.column)
        .arg(error.what);
}

// Chooses what an export covers: the whole mouse for 0, otherwise one profile and the macros that
// belong to it. What the family does not have stays false.
TextParts MouseParts(int family, int onlyProfile)
{
    TextParts parts;
    const int profiles = ProfileCount(family);
    for (int p = 1; p <= profiles; ++p)
        parts.profiles[static_cast<size_t>(p - 1)] = onlyProfile == 0 || onlyProfile == p;
    // Macros are numbered profile by profile, so with six slots the macros 6..11 go with profile
    // 2. This family has no macros of its own, and its entries stay false.
    if (family != kKX63)
        for (int i = 0; i < kTextMacros; ++i)
            parts.macros[static_cast<size_t>(i)] =
                onlyProfile == 0 || onlyProfile == i / kMacroSlots + 1;
    // Sensitivity, report rate and scripts belong to the mouse and not to a profile, so a text for
    // one profile leaves them out.
    if (onlyProfile != 0)
        return parts;
    parts.sensitivity = true;
    parts.reportRate = family != kKX63;
    for (int s = 0; s < ScriptCount(family); ++s)
        parts.scripts[static_cast<size_t>(s)] = true;
    return parts;
}

// The first of two rounds of addresses: settings, buttons and the lengths of the strings. Their
// bytes must be in the image before TextStringAddresses is asked, since that reads the lengths
// from it.
std::vector<int> TextHeaderAddresses(int family, const TextParts& parts)
{
    // The sensor type is read whatever the parts are, because DPI codes can be understood only
    // through it. The set drops duplicates and gives the addresses in ascending order.
    std::set<int> list{SensorTypeAddress(family)};
    // TextLayoutOf needs this byte to tell the layout of such a mouse.
    if (family == kKX63)
        list.insert(LayoutFlags);
    if (parts.sensitivity) {
        // The whole run from the control byte to the last level is taken, including whatever lies
        // between them.
        for (int a = DpiControl; a < DpiLevelFirst + kDpiLevels; ++a)
            list.insert(a);
        // This family keeps a second byte per level, which Walk sets together with the level's
        // code.
        if (family == kKX52)
            for (int level = 0; level < kDpiLevels; ++level)
                list.insert(DpiLevelAuxAddress(level));
    }
    if (parts.reportRate && family != kKX63)
        list.insert(ReportRate);
    for (int p = 1; p <= ProfileCount(family); ++p)
        if (parts.profiles[static_cast<size_t>(p - 1)])
            for (int a = 0; a < kProfileBlockSize; ++a)
                list.insert(ProfileBase(family, p) + a);
    for (int i = 0; i < kTextMacros + kMaxScripts; ++i) {
        const bool wanted = Wants(parts, i);
        const StringSlot slot = SlotOf(family, i);
        if (!wanted || !slot.valid)
            continue;
        // A negative address means the slot has no such byte, for example no high length byte when
        // one byte is enough.
        for (int a : {slot.lengthAddress, slot.lengthHighAddress, slot.runModeAddress,
                      slot.delayStepAddress})
            if (a >= 0)
                list.insert(a);
    }
    return {list.begin(), list.end()};
}

// The second round: the data bytes of the wanted strings. `longer` is for an apply and gives the
// length each string will have in the text; it is null where the stored lengths are enough.
std::vector<int> TextStringAddresses(const CIcKX41Vx& image, const TextParts& parts,
                                     const std::array<int, kTextMacros + kMaxScripts>* longer)
{
    std::vector<int> list;
    const int family = image.Family();
    for (int i = 0; i < kTextMacros + kMaxScripts; ++i) {
        const bool wanted = Wants(parts, i);
        const StringSlot slot = SlotOf(family, i);
        if (!wanted || !slot.valid)
            continue;
        int length = StoredLength(image, slot);
        // A length beyond the capacity is not usable; WriteString prints no instructions for it,
        // so none of its bytes are needed.
        if (length > slot.capacity)
            length = 0;
        // An apply compares and may overwrite as many bytes as the text stores. With 10 bytes on
        // the mouse and 14 in the text, 14 are read.
        if (longer)
            length = std::max(length, (*longer)[static_cast<size_t>(i)]);
        // Keeps the reads inside the slot whatever length was passed in.
        length = std::min(length, slot.capacity);
        for (int k = 0; k < length; ++k)
            list.push_back(slot.dataAddress + k);
    }
    return list;
}

// A mouse of this family uses the next layout when bit 0 or bit 7 of its flags byte is set,
// provided there is a next one. The byte must have been read first; TextHeaderAddresses includes
// it for this family.
int TextLayoutOf(const CIcKX41Vx& image, int layoutIndex)
{
    if (image.Family() == kKX63 && layoutIndex + 1 < kLayoutCount &&
        (ByteAt(image, LayoutFlags) & 0x81) != 0)
        return layoutIndex + 1;
    return layoutIndex;
}

// Needs an image that holds the addresses of both rounds for these parts. The layout comes from
// the header, so the caller settles it before, for example with TextLayoutOf.
QString WriteMouseText(const CIcKX41Vx& image, const MouseTextHeader& header,
                       const TextParts& parts)
{
    const int family = image.Family();
    const int layout = header.layoutIndex;
    QStringList out;
    out << QStringLiteral("# A Corvane mouse as text. vantorctl apply sets it into a mouse of the "
                          "same model and layout;")
        << QStringLiteral("# what a file leaves out stays on the mouse as it is.")
        << QStringLiteral("format = %1").arg(header.format)
        << QStringLiteral("vendor = %1").arg(Quoted(Hex4(header.vendorId)))
        << QStringLiteral("product = %1").arg(Quoted(Hex4(header.productId)))
        << QStringLiteral("model = %1").arg(Quoted(Hex4(header.modelCode)))
        << QStringLiteral("layout = %1").arg(layout);
    // Has to come before the first [table] line: in TOML a key after such a line belongs to that
    // table, and Walk looks for the rate at the top.
    if (parts.reportRate && family != kKX63) {
        const int rate = ByteAt(image, ReportRate);
        const int position = RatePositionOf(rate);
        // The switch is asked before the position, so a rate that is off is written as "off"
        // whatever interval the byte still holds.
        if (!RateSwitchOf(rate))
            out << QStringLiteral("report_rate = \"off\"");
        else if (position < 0)
            out << QStringLiteral("# report rate byte %1 names no rate; it is left as it is")
                       .arg(Hex2(rate));
        else
            out << QStringLiteral("report_rate = %1")
                       .arg(RateHz(kReportRateList[static_cast<size_t>(position)].intervalCode));
    }
    if (parts.sensitivity) {
        const int control = ByteAt(image, DpiControl);
        const SensorRow* row = SensorRowOf(family, SensorTypeIn(image));
        QStringList levels;
        for (int level = 0; level < kDpiLevels; ++level) {
            const int code = ByteAt(image, DpiLevelAddress(level));
            const int dpi = DpiOfCode(row, code);
            // A code that is no step of the sensor is written as quoted hexadecimal, which Walk
            // stores back unchanged instead of looking it up.
            levels << (dpi >= 0 ? QString::number(dpi) : Quoted(Hex2(code)));
        }
        // The active level counts from 1 in the file and from 0 in the control byte; Walk
        // subtracts the 1 again.
        out << QString() << QStringLiteral("[sensitivity]")
            << QStringLiteral("levels = %1").arg(LevelCountOf(control))
            << QStringLiteral("active = %1").arg(ActiveLevelOf(control) + 1)
            << QStringLiteral("dpi = [%1]").arg(levels.join(QStringLiteral(", ")));
    }
    const LayoutDescriptor* descriptor = Layout(layout);
    for (int p = 1; p <= ProfileCount(family); ++p) {
        // Without a layout descriptor it is not known which buttons exist, so no profile is
        // written.
        if (!parts.profiles[static_cast<size_t>(p - 1)] || !descriptor)
            continue;
        out << QString() << QStringLiteral("[profile.%1]").arg(p);
        for (int b = 0; b < kPageButtons; ++b)
            if (descriptor->present[static_cast<size_t>(b)] && b < kButtonsPerProfile)
                WriteButton(out, image, family, layout, p, b);
    }
    for (int i = 0; i < kTextMacros + kMaxScripts; ++i) {
        const bool wanted = Wants(parts, i);
        const StringSlot slot = SlotOf(family, i);
        if (!wanted || !slot.valid)
            continue;
        // The macro key stands in quotes because of its dot; scripts are numbered from 1 and need
        // none.
        const QString title = i < kTextMacros
                                  ? QStringLiteral("[macro.\"%1\"]")
                                        .arg(MacroKey(i / kMacroSlots + 1, i % kMacroSlots))
                                  : QStringLiteral("[script.%1]").arg(i - kTextMacros + 1);
        WriteString(out, image, family, slot, title);
    }
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Carries over the cells with their changed and loaded state, so a trial on the copy sees what the
// image holds and SetInto can compare the two cell by cell.
std::unique_ptr<CIcKX41Vx> TextScratchCopy(const CIcKX41Vx& image)
{
    auto copy = ScratchImage(image.modelCode);
    copy->cells = image.cells;
    return copy;
}

// Why a file does not fit this mouse, or an empty text when it does. The model is compared first,
// since a difference there says more than the product or layout numbers that follow from it.
QString TextFitRefusal(const MouseTextHeader& header, int vendorId, int productId, int modelCode,
                       int layoutIndex, bool layoutKnown)
{
    if (header.modelCode != modelCode)
        return QStringLiteral("the file is for model %1; this mouse is model %2")
            .arg(Hex4(header.modelCode), Hex4(modelCode));
    if (header.vendorId != vendorId || header.productId != productId)
        return QStringLiteral("the file is for the product %1:%2; this mouse is %3:%4")
            .arg(Hex4(header.vendorId).mid(2), Hex4(header.productId).mid(2), Hex4(vendorId).mid(2),
                 Hex4(productId).mid(2));
    // Until the flags byte has been read, a mouse of this family may still turn out to have the
    // next layout (see TextLayoutOf). A file one layout higher is therefore let through for now;
    // with layoutKnown true the numbers must be equal.
    const bool raised =
        !layoutKnown && FamilyOf(modelCode) == kKX63 && header.layoutIndex == layoutIndex + 1;
    if (header.layoutIndex != layoutIndex && !raised)
        return QStringLiteral("the file is for layout %1; this mouse has layout %2")
            .arg(header.layoutIndex)
            .arg(layoutIndex);
    return {};
}

// The special members are defaulted here and not in the class, because destroying or moving the
// owned Document needs its full type, which is known only in this file.
CMouseText::CMouseText() = default;
CMouseText::~CMouseText() = default;
CMouseText::CMouseText(CMouseText&&) noexcept = default;
CMouseText& CMouseText::operator=(CMouseText&&) noexcept = default;

// Checks everything that can be checked without a mouse: syntax, header, names, rows and lengths.
// On success the document is kept for SetInto, and `parts` and `lengths` tell what has to be read
// from the mouse.
int CMouseText::Parse(const QString& text, TextError& error)
{
    error = TextError{};
    // Dropping the old document first means a failed Parse leaves nothing that SetInto could apply
    // by mistake.
    doc.reset();
    const QByteArray utf8 = ReaderText(text);
    toml::parse_result result =
        toml::parse(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
    if (!result) {
        const toml::parse_error& fault = result.error();
        error.line = static_cast<int>(fault.source().begin.line);
        error.column = static_cast<int>(fault.source().begin.column);
        error.what = QString::fromStdString(std::string(fault.description()));
        return 0;
    }
    auto parsed = std::make_unique<Document>();
    parsed->table = std::move(result).table();
    const toml::table& table = parsed->table;
    Walker w{&error};
    // Fetches a required top-level key and reports it when it is missing; the caller only has to
    // return 0.
    const auto need = [&](const char* key) -> const toml::node* {
        const toml::node* node = table.get(key);
        if (!node)
            w.Fail(nullptr, QStringLiteral("the file names no %1 (a file starts with format, "
                                           "vendor, product, model and layout)")
                                .arg(QLatin1String(key)));
        return node;
    };
    // The position for a missing header key. Faults that have a node replace it with their own.
    error.line = 1;
    error.column = 1;
    const toml::node* format = need("format");
    if (!format)
        return 0;
    // The wide range lets a file of another format reach the comparison below, whose message names
    // both formats.
    if (!w.Integer(*format, QStringLiteral("format"), 1, 1000, header.format))
        return 0;
    if (header.format != kMouseTextFormat)
        return w.Fail(format, QStringLiteral("format %1 is not the format %2 this program reads")
                                  .arg(header.format)
                                  .arg(kMouseTextFormat));
    struct Id
    {
        const char* key;
        int* value;
    };
    for (const Id& id : {Id{"vendor", &header.vendorId}, Id{"product", &header.productId},
                         Id{"model", &header.modelCode}}) {
        const toml::node* node = need(id.key);
        if (!node)
            return 0;
        if (!HexOrNumber(*node, *id.value))
            return w.Fail(node, QStringLiteral("%1 takes a hexadecimal number like \"0x0603\"")
                                    .arg(QLatin1String(id.key)));
    }
    const toml::node* layout = need("layout");
    // Walk looks up the layout's descriptor by this number and uses its button table, so the range
    // is checked before Walk runs.
    if (!layout ||
        !w.Integer(*layout, QStringLiteral("layout"), 0, kLayoutCount - 1, header.layoutIndex))
        return 0;
    // The family, and with it the addresses, come from the model, so an unknown model has to stop
    // here.
    if (!FindModel(header.modelCode))
        return w.Fail(
            table.get("model"),
            QStringLiteral("model %1 is no model this program knows").arg(Hex4(header.modelCode)));
    // Walk reads the document through `doc`, so it is set before the check and taken back if the
    // check fails.
    doc = std::move(parsed);
    parts = TextParts{};
    lengths.fill(0);
    // An image with no mouse bytes in it. The names-only walk leaves out the checks that would
    // depend on what a mouse holds.
    auto scratch = ScratchImage(header.modelCode);
    if (!Walk(*scratch, true, error)) {
        doc.reset();
        return 0;
    }
    return 1;
}

// Needs an image of the model the text is for, with the bytes of both address rounds read;
// TextFitRefusal tells whether they fit. `image` is changed only if the whole text can be set.
int CMouseText::SetInto(CIcKX41Vx& image, TextError& error) const
{
    error = TextError{};
    if (!doc) {
        error.what = QStringLiteral("no text was read");
        return 0;
    }
    // The walk stops at the first fault and may have set some values by then. Working on a copy
    // keeps those half-made changes away from the real image.
    auto scratch = TextScratchCopy(image);
    if (!Walk(*scratch, false, error))
        return 0;
    for (int a = 0; a < image.imageSize; ++a) {
        const ImageCell& tried = scratch->cells[static_cast<size_t>(a)];
        const ImageCell& held = image.cells[static_cast<size_t>(a)];
        // A cell is carried over if its value differs, or if the walk marked it changed while the
        // image has it unchanged. The others are left alone, so they keep their state and do not
        // enlarge the next save.
        if (tried.value != held.value || (tried.dirty && !held.dirty))
            image.SetCell(a, tried.value);
    }
    return 1;
}

// Goes through the document once and sets what it names into `image`. With `namesOnly` (from
// Parse) the image is a blank one: checks against the sensor, the offered functions and the held
// values are skipped, and the parts and lengths found are recorded. Without it (from SetInto)
// these checks count.
int CMouseText::Walk(CIcKX41Vx& image, bool namesOnly, TextError& error) const
{
    Walker w{&error};
    const toml::table& table = doc->table;
    const int family = FamilyOf(header.modelCode);
    const int layout = header.layoutIndex;
    const LayoutDescriptor* descriptor = Layout(layout);
    TextParts found;
    std::array<int, kTextMacros + kMaxScripts> found_lengths{};
    const QStringList topKeys = {QStringLiteral("format"),      QStringLiteral("vendor"),
                                 QStringLiteral("product"),     QStringLiteral("model"),
                                 QStringLiteral("layout"),      QStringLiteral("report_rate"),
                                 QStringLiteral("sensitivity"), QStringLiteral("profile"),
                                 QStringLiteral("macro"),       QStringLiteral("script")};
    // Stores a byte only if it differs from the one held, so settings equal to the mouse's do not
    // become changes. Addresses outside the image, such as the negative ones of bytes a slot
    // lacks, are passed over.
    const auto set = [&image](int address, int value) {
        if (address >= 0 && address < image.imageSize && ByteAt(image, address) != (value & 0xFF))
            image.SetCell(address, value & 0xFF);
    };
    const auto get = [&image](int address) { return ByteAt(image, address); };

    // Unknown keys are looked for before anything is set. A misspelt group would otherwise be
    // ignored without a word.
    for (auto&& [key, node] : table) {
        const QString name = QString::fromStdString(std::string(key.str()));
        if (!topKeys.contains(name))
            return w.UnknownKey(key, QStringLiteral("setting"), topKeys);
    }

    // The report rate.
    if (const toml::node* rate = table.get("report_rate")) {
        if (family == kKX63)
            return w.Fail(rate, QStringLiteral("this model has no report rate"));
        found.reportRate = true;
        const int held = get(ReportRate);
        if (rate->is_string()) {
            if (*rate->value<std::string_view>() != "off")
                return w.Fail(rate,
                              QStringLiteral("report_rate takes 1000, 500, 250, 125 or \"off\""));
            // A rate that is off already keeps its byte as it is, interval bits included.
            if (RateSwitchOf(held))
                set(ReportRate, WithRateSwitch(held, false));
        } else {
            int hz = 0;
            // The range is wide on purpose of the message: 300 passes here and gets the fault
            // below, which lists the rates there are.
            if (!w.Integer(*rate, QStringLiteral("report_rate"), 0, 100000, hz))
                return 0;
            int code = 0;
            for (const ReportRateEntry& entry : kReportRateList)
                if (RateHz(entry.intervalCode) == hz)
                    code = entry.intervalCode;
            // 0 stands for no match, as no entry of the list can have that interval: RateHz
            // divides by it.
            if (code == 0)
                return w.Fail(rate,
                              QStringLiteral("report_rate takes 1000, 500, 250, 125 or \"off\""));
            // Nothing is written if the switch is on and the low four bits already hold the
            // interval. For 250 that is code 4.
            if (!RateSwitchOf(held) || (held & 0x0F) != code)
                set(ReportRate, WithRateInterval(WithRateSwitch(held, true), code));
        }
    }

    // The sensitivity settings.
    if (const toml::node* node = table.get("sensitivity")) {
        const toml::table* s = node->as_table();
        if (!s)
            return w.Fail(node, QStringLiteral("sensitivity is a table: [sensitivity]"));
        found.sensitivity = true;
        const QStringList keys = {QStringLiteral("levels"), QStringLiteral("active"),
                                  QStringLiteral("dpi")};
        // The keys are checked before the values are stored, here and in the tables below.
        for (auto&& [key, value] : *s)
            if (!keys.contains(QString::fromStdString(std::string(key.str()))))
                return w.UnknownKey(key, QStringLiteral("sensitivity setting"), keys);
        if (const toml::node* levels = s->get("levels")) {
            int count = 0;
            if (!w.Integer(*levels, QStringLiteral("levels"), 1, kDpiLevels, count))
                return 0;
            if (LevelCountOf(get(DpiControl)) != count)
                set(DpiControl, WithLevelCount(get(DpiControl), count));
        }
        // Counted from 1 in the file, from 0 in the control byte. The byte is fetched anew because
        // `levels` may just have changed it.
        if (const toml::node* active = s->get("active")) {
            int level = 0;
            if (!w.Integer(*active, QStringLiteral("active"), 1, kDpiLevels, level))
                return 0;
            if (ActiveLevelOf(get(DpiControl)) != level - 1)
                set(DpiControl, WithActiveLevel(get(DpiControl), level - 1));
        }
        if (const toml::node* dpiNode = s->get("dpi")) {
            const toml::array* dpi = dpiNode->as_array();
            // A shorter list is allowed: levels without an entry keep what the mouse holds.
            if (!dpi || dpi->size() > static_cast<size_t>(kDpiLevels))
                return w.Fail(
                    dpiNode, QStringLiteral("dpi takes up to four levels: [400, 800, 1600, 3200]"));
            // The steps depend on the sensor type held by the image, so in the names-only pass a
            // DPI is checked for being a number and no further.
            const SensorRow* row = SensorRowOf(family, SensorTypeIn(image));
            for (size_t level = 0; level < dpi->size(); ++level) {
                const toml::node& v = (*dpi)[level];
                const int address = DpiLevelAddress(static_cast<int>(level));
                const int held = get(address);
                if (v.is_string()) {
                    QString text;
                    w.String(v, QStringLiteral("dpi"), text);
                    bool ok = false;
                    // The text must start with "0x" and hold one byte: "0x41" is stored as 0x41
                    // without being looked up among the steps. This is the form the export uses
                    // for codes that show no DPI.
                    const int code = text.mid(2).toInt(&ok, 16);
                    if (!ok || code < 0 || code > 255 || !text.startsWith(QLatin1String("0x")))
                        return w.Fail(
                            &v, QStringLiteral("a level is a DPI, or a stored code like \"0x41\""));
                    set(address, code);
                    continue;
                }
                int value = 0;
                if (!w.Integer(v, QStringLiteral("a DPI level"), 1, 100000, value))
                    return 0;
                // If the held code already shows this DPI it stays. An export applied to the same
                // mouse then changes nothing, even where another step would show the same number.
                if (namesOnly || DpiOfCode(row, held) == value)
                    continue;
                if (!IsSupported(row))
                    return w.Fail(&v,
                                  QStringLiteral("the sensor of this mouse (type %1) has no DPI "
                                                 "steps; give the stored code like \"0x41\"")
                                      .arg(SensorTypeIn(image)));
                const int step = StepOfDpi(*row, value);
                if (step < 0) {
                    QStringList steps;
                    // Only for the message: the step with the smallest difference, the earlier one
                    // if two are equally near.
                    int nearest = DpiAt(*row, 0);
                    for (int k = 0; k < row->stepCount; ++k) {
                        steps << QString::number(DpiAt(*row, k));
                        if (std::abs(DpiAt(*row, k) - value) < std::abs(nearest - value))
                            nearest = DpiAt(*row, k);
                    }
                    return w.Fail(&v, QStringLiteral("%1 DPI is not a step of this sensor; did you "
                                                     "mean %2? (steps: %3)")
                                          .arg(value)
                                          .arg(nearest)
                                          .arg(steps.join(QStringLiteral(", "))));
                }
                set(address, CodeAt(*row, step));
                // On this family a level is two bytes, and both have to come from the same step.
                if (family == kKX52)
                    set(DpiLevelAuxAddress(static_cast<int>(level)), AuxCodeAt(*row, step));
            }
        }
    }

    // The profiles' buttons.
    if (const toml::node* node = table.get("profile")) {
        const toml::table* profiles = node->as_table();
        if (!profiles)
            return w.Fail(node, QStringLiteral("profile is a table: [profile.1]"));
        QStringList profileKeys;
        for (int p = 1; p <= ProfileCount(family); ++p)
            profileKeys << QString::number(p);
        QStringList buttonKeys;
        // Runs alongside buttonKeys: entry i is the button number behind key i. The two are needed
        // because buttons absent from the layout are skipped, so an index is not a button number.
        std::vector<int> buttons;
        for (int b = 0; b < kButtonsPerProfile; ++b)
            if (descriptor->present[static_cast<size_t>(b)]) {
                buttonKeys << ButtonKey(layout, b);
                buttons.push_back(b);
            }
        const QStringList functions = FunctionNames(family, layout);
        for (auto&& [pkey, pnode] : *profiles) {
            const int pIndex = static_cast<int>(
                profileKeys.indexOf(QString::fromStdString(std::string(pkey.str()))));
            if (pIndex < 0)
                return w.UnknownKey(pkey,
                                    QStringLiteral("profile (this mouse has %1)")
                                        .arg(profileKeys.join(QStringLiteral(", "))),
                                    profileKeys);
            const int profile = pIndex + 1;
            const toml::table* buttonTable = pnode.as_table();
            if (!buttonTable)
                return w.Fail(&pnode,
                              QStringLiteral("a profile is a table: [profile.%1]").arg(profile));
            // Noted even if the table is empty, so the profile's bytes count as needed.
            found.profiles[static_cast<size_t>(pIndex)] = true;
            for (auto&& [bkey, bnode] : *buttonTable) {
                const int bIndex = static_cast<int>(
                    buttonKeys.indexOf(QString::fromStdString(std::string(bkey.str()))));
                if (bIndex < 0)
                    return w.UnknownKey(bkey, QStringLiteral("button of this layout"), buttonKeys);
                const int button = buttons[static_cast<size_t>(bIndex)];
                const toml::table* fn = bnode.as_table();
                if (!fn)
                    return w.Fail(&bnode, QStringLiteral("a button takes { function = \"...\" }"));
                const toml::node* fnName = fn->get("function");
                if (!fnName)
                    return w.Fail(&bnode, QStringLiteral("the button names no function"));
                int row = 0;
                // `functions` is in row order, so the index found is the catalogue row used from
                // here on.
                if (!w.Name(*fnName, QStringLiteral("function"), functions, row))
                    return 0;
                // The settings allowed for this row, matching what WriteButton prints. Anything
                // else is refused with the function's name.
                QStringList keys = {QStringLiteral("function")};
                switch (row) {
                case 2:
                    keys << QStringLiteral("keys");
                    break;
                case 3:
                    keys << QStringLiteral("usage");
                    break;
                case 4:
                    keys << QStringLiteral("button") << QStringLiteral("shots")
                         << QStringLiteral("speed");
                    break;
                case 5:
                    keys << QStringLiteral("key") << QStringLiteral("shots")
                         << QStringLiteral("speed");
                    break;
                case 35:
                case 36:
                    keys << QStringLiteral("speed");
                    break;
                default:
                    break;
                }
                for (auto&& [k, v] : *fn)
                    if (!keys.contains(QString::fromStdString(std::string(k.str()))))
                        return w.UnknownKey(
                            k, QStringLiteral("setting of '%1'").arg(functions[row]), keys);
                const int codeAddress = FunctionCodeAddress(family, profile, button);
                const auto param = [&](int k) {
                    return FunctionParamAddress(family, profile, button, k);
                };
                // What the button does now decides how missing settings are treated: the same
                // function keeps the mouse's values, a new one starts from its defaults.
                const int heldRow = DecodeFunction(family, get(codeAddress), get(param(0)));
                if (heldRow != row) {
                    // Only a newly assigned function has to be one the page offers for this
                    // button. One that is there already is accepted, so an exported file can be
                    // applied again.
                    if (!namesOnly && PositionOf(family, layout, button, row) == kNoPosition)
                        return w.Fail(fnName,
                                      QStringLiteral("'%1' is not offered for %2 on this mouse")
                                          .arg(functions[row], buttonKeys[bIndex]));
                    // The code and default parameters go in first; the settings named in the file
                    // are stored over them below.
                    const FunctionEncoding encoding = EncodeFunction(family, row);
                    set(codeAddress, encoding.code);
                    for (int k = 0; k < encoding.paramCount; ++k)
                        set(param(k), encoding.params[static_cast<size_t>(k)]);
                    // For this function the fourth parameter is kept equal to the third, as it is
                    // when a speed is stored further down.
                    if (row == 4)
                        set(param(3), get(param(2)));
                }
                // A value the button already holds stays; a new one must be one the page offers.
                const auto number = [&](const char* key, int k, int low, int high,
                                        const QString& range) {
                    // Returns 0 for a fault, 1 if the setting is missing, 2 if the button holds
                    // the value already and 3 if it was stored. Callers that treat just 0 as
                    // failure need no more; the `speed` of row 5 also needs to know about 3.
                    const toml::node* v = fn->get(key);
                    if (!v)
                        return 1;
                    int value = 0;
                    if (!w.Integer(*v, QLatin1String(key), 0, 255, value))
                        return 0;
                    // Comes before the range test on purpose: a value outside the page's range
                    // that the mouse already holds may stay.
                    if (value == get(param(k)))
                        return 2;
                    if (!namesOnly && (value < low || value > high))
                        return w.Fail(v,
                                      QStringLiteral("%1 takes %2").arg(QLatin1String(key), range));
                    set(param(k), value);
                    return 3;
                };
                const bool eight = descriptor->eightButtons != 0;
                if (row == 2) {
                    if (const toml::node* v = fn->get("keys")) {
                        QString text;
                        if (!w.String(*v, QStringLiteral("keys"), text))
                            return 0;
                        // All four bytes are replaced, so keys the button had and the text does
                        // not name are cleared.
                        std::array<int, 4> p{};
                        const QString fault = ParseKeys(text, p);
                        if (!fault.isEmpty())
                            return w.Fail(v, fault);
                        for (int k = 0; k < kParamsPerButton; ++k)
                            set(param(k), p[static_cast<size_t>(k)]);
                    }
                } else if (row == 3) {
                    if (const toml::node* v = fn->get("usage")) {
                        // The usage goes into two parameters, low byte first: 0x0223 becomes 0x23
                        // and 0x02. WriteButton joins them in the same order.
                        int usage = 0;
                        if (v->is_string()) {
                            QStringList names;
                            for (int i = 0; i < kUserDefinedConsumer; ++i)
                                names << Q(kConsumerList[static_cast<size_t>(i)].name);
                            int position = 0;
                            if (!w.Name(*v, QStringLiteral("consumer key"), names, position))
                                return 0;
                            usage = ConsumerUsageAt(position);
                        } else if (!w.Integer(*v, QStringLiteral("usage"), 0, 0xFFFF, usage)) {
                            return 0;
                        }
                        set(param(0), usage & 0xFF);
                        set(param(1), (usage >> 8) & 0xFF);
                    }
                } else if (row == 4) {
                    if (const toml::node* v = fn->get("button")) {
                        // A name is turned into the button's bit for this layout; a number is
                        // stored as it is, which takes back the raw bytes an export may have
                        // written.
                        int bit = 0;
                        if (v->is_string()) {
                            QStringList names;
                            for (int i = 0; i < MouseButtonCount(eight); ++i)
                                names << Q(kMouseButtonNames[static_cast<size_t>(i)]);
                            int position = 0;
                            if (!w.Name(*v, QStringLiteral("mouse button"), names, position))
                                return 0;
                            bit = ButtonBitAt(position, eight);
                        } else if (!w.Integer(*v, QStringLiteral("button"), 0, 255, bit)) {
                            return 0;
                        }
                        set(param(0), bit);
                    }
                    if (!number("shots", 1, 1, 255, QStringLiteral("1..255")))
                        return 0;
                    // This speed has three fixed values per family and not a range, and it fills
                    // two parameters, so it does not go through `number`.
                    const auto& steps = KeepshotMouseSteps(family);
                    const QString stepText =
                        QStringLiteral("%1, %2 or %3").arg(steps[0]).arg(steps[1]).arg(steps[2]);
                    const toml::node* speed = fn->get("speed");
                    int value = 0;
                    if (speed) {
                        if (!w.Integer(*speed, QStringLiteral("speed"), 0, 255, value))
                            return 0;
                        // As with `number`, the held value is accepted even if it is none of the
                        // three steps.
                        if (value != get(param(2))) {
                            if (!namesOnly &&
                                std::find(steps.begin(), steps.end(), value) == steps.end())
                                return w.Fail(speed,
                                              QStringLiteral("speed takes %1").arg(stepText));
                            set(param(2), value);
                            set(param(3), value);
                        }
                    }
                } else if (row == 5) {
                    if (const toml::node* v = fn->get("key")) {
                        QString text;
                        if (!w.String(*v, QStringLiteral("key"), text))
                            return 0;
                        std::array<int, 4> p{};
                        // The reader for key combinations is used again. Its p[0] holds modifiers
                        // and p[2] a second key, which this function has no room for; the one key
                        // arrives in p[1] and is stored as parameter 0.
                        QString fault = ParseKeys(text, p);
                        if (fault.isEmpty() && (p[0] != 0 || p[2] != 0))
                            fault = QStringLiteral("key takes one key, like \"A\"");
                        if (!fault.isEmpty())
                            return w.Fail(v, fault);
                        set(param(0), p[1]);
                    }
                    if (!number("shots", 1, 1, 255, QStringLiteral("1..255")))
                        return 0;
                    const int r = number("speed", 2, 1, 3, QStringLiteral("1, 2 or 3"));
                    if (!r)
                        return 0;
                    // The fourth parameter follows a newly stored speed: 1 and 2 give 1, 3 gives
                    // 2. With the speed missing or unchanged it is left alone.
                    if (r == 3)
                        set(param(3), get(param(2)) <= 2 ? 1 : 2);
                } else if (row == 35 || row == 36) {
                    if (!number("speed", 0, 1, 255, QStringLiteral("1..255 milliseconds")))
                        return 0;
                }
            }
        }
    }

    // Macros and scripts.
    const auto strings = [&](const char* group, bool macros) -> int {
        // Handles one group, macros or scripts, as both have the same settings. A missing group is
        // no fault and returns 1; 0 means a fault was reported.
        const toml::node* node = table.get(group);
        if (!node)
            return 1;
        const toml::table* all = node->as_table();
        if (!all)
            return w.Fail(node, QStringLiteral("%1 is a table").arg(QLatin1String(group)));
        QStringList names;
        // Runs alongside `names` and holds the string index of each, since strings of the other
        // group and slots this family lacks are skipped.
        std::vector<int> indices;
        for (int i = 0; i < kTextMacros + kMaxScripts; ++i) {
            if ((i < kTextMacros) != macros || !SlotOf(family, i).valid)
                continue;
            names << (macros ? MacroKey(i / kMacroSlots + 1, i % kMacroSlots)
                             : QString::number(i - kTextMacros + 1));
            indices.push_back(i);
        }
        // Said separately, because a list of accepted names would be empty here and the general
        // fault could suggest nothing.
        if (macros && names.isEmpty())
            return w.Fail(node, QStringLiteral("this model has no macros of its own; its blocks "
                                               "are [script.1] .. [script.6]"));
        for (auto&& [skey, snode] : *all) {
            const int at =
                static_cast<int>(names.indexOf(QString::fromStdString(std::string(skey.str()))));
            if (at < 0)
                return w.UnknownKey(
                    skey, macros ? QStringLiteral("macro") : QStringLiteral("script"), names);
            const int index = indices[static_cast<size_t>(at)];
            const StringSlot slot = SlotOf(family, index);
            const toml::table* s = snode.as_table();
            if (!s)
                return w.Fail(&snode, QStringLiteral("a %1 is a table").arg(QLatin1String(group)));
            (macros ? found.macros[static_cast<size_t>(index)]
                    : found.scripts[static_cast<size_t>(index - kTextMacros)]) = true;
            const QStringList keys = {QStringLiteral("mode"), QStringLiteral("delay_step"),
                                      QStringLiteral("rows"), QStringLiteral("bytes")};
            for (auto&& [k, v] : *s)
                if (!keys.contains(QString::fromStdString(std::string(k.str()))))
                    return w.UnknownKey(
                        k, QStringLiteral("setting of a %1").arg(QLatin1String(group)), keys);
            const QString title = macros ? QStringLiteral("macro %1").arg(names[at])
                                         : QStringLiteral("script %1").arg(names[at]);
            const auto& steps = DelayStepsOf(family);
            // The delay step is settled before the rows, whose milliseconds are divided by its
            // tick. If the file names none, the step held by the image counts.
            int position = DelayPositionOf(family, get(slot.delayStepAddress));
            if (const toml::node* d = s->get("delay_step")) {
                QStringList labels;
                for (const DelayStep& step : steps)
                    labels << Q(step.label);
                int chosen = 0;
                if (!w.Name(*d, QStringLiteral("delay step"), labels, chosen))
                    return 0;
                if (chosen != position)
                    set(slot.delayStepAddress, DelayCodeAt(family, chosen));
                position = chosen;
            }
            const int tickMs = DelayTickMs(family, DelayCodeAt(family, position));
            const toml::node* rowsNode = s->get("rows");
            const toml::node* bytesNode = s->get("bytes");
            // Both would describe the same bytes and could contradict each other.
            if (rowsNode && bytesNode)
                return w.Fail(
                    bytesNode,
                    QStringLiteral("a %1 takes rows or bytes, not both").arg(QLatin1String(group)));
            if (rowsNode) {
                const toml::array* rows = rowsNode->as_array();
                if (!rows)
                    return w.Fail(rowsNode,
                                  QStringLiteral("rows is a list: rows = [\"'A' down, 12ms\"]"));
                CLVCmdList list;
                // The capacity has to be known before rows are added, so that Append can refuse
                // the one that no longer fits and the fault can point at it.
                list.SetCapacity(slot.capacity);
                list.SetTickLength(tickMs);
                for (const toml::node& r : *rows) {
                    QString text;
                    if (!w.String(r, QStringLiteral("a row"), text))
                        return 0;
                    ParsedRow parsed;
                    const QString fault = ParseRow(text, parsed);
                    if (!fault.isEmpty())
                        return w.Fail(&r, fault);
                    // A row without a delay lasts one tick.
                    int ticks = 1;
                    if (parsed.ms != 0) {
                        // Delays are stored as whole ticks: with 12 ms ticks 36ms is 3 ticks,
                        // while 40ms is refused and not rounded.
                        if (parsed.ms % tickMs != 0 || parsed.ms < tickMs)
                            return w.Fail(&r, QStringLiteral("%1ms is not a whole number of the "
                                                             "%2ms delay steps")
                                                  .arg(parsed.ms)
                                                  .arg(tickMs));
                        ticks = parsed.ms / tickMs;
                    }
                    const int at = list.Append(parsed.opcode, parsed.first, parsed.second);
                    // A row can fail twice: when it is added, or when its longer delay no longer
                    // fits behind it.
                    if (at < 0 || (ticks > 1 && list.SetRowTicks(at, ticks) == 0)) {
                        std::vector<uint8_t> all;
                        EncodeString(list, all);
                        return w.Fail(&r, QStringLiteral("%1 is too long: this row does not fit "
                                                         "its %2 bytes (%3 used before it)")
                                              .arg(title)
                                              .arg(slot.capacity)
                                              .arg(list.UsedBytes()));
                    }
                }
                // Parse hands these lengths on, so that enough data bytes are read from the mouse
                // before SetInto compares them.
                found_lengths[static_cast<size_t>(index)] = list.UsedBytes();
                // Rows the slot already holds leave it alone, its run-mode byte included.
                if (!namesOnly && StoreWouldChange(image, slot, list))
                    StoreString(image, slot, list);
            } else if (bytesNode) {
                QString text;
                if (!w.String(*bytesNode, QStringLiteral("bytes"), text))
                    return 0;
                std::vector<uint8_t> bytes;
                // Blanks may be repeated, and a part may have one digit or two: "4" and "04" are
                // the same byte.
                for (const QString& part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                    bool ok = false;
                    const int b = part.toInt(&ok, 16);
                    if (!ok || part.size() > 2 || b < 0 || b > 255)
                        return w.Fail(bytesNode, QStringLiteral("bytes are pairs of hexadecimal "
                                                                "digits: \"04 01 0A 84\""));
                    bytes.push_back(static_cast<uint8_t>(b));
                }
                // Checked before any byte is stored, as a longer string would run over what
                // follows the slot.
                if (static_cast<int>(bytes.size()) > slot.capacity)
                    return w.Fail(bytesNode, QStringLiteral("%1 is too long: %2 bytes, its slot "
                                                            "holds %3")
                                                 .arg(title)
                                                 .arg(bytes.size())
                                                 .arg(slot.capacity));
                const int length = static_cast<int>(bytes.size());
                found_lengths[static_cast<size_t>(index)] = length;
                // The same length and bytes leave the slot untouched, its run-mode byte included.
                if (!namesOnly && (StoredLength(image, slot) != length ||
                                   StoredBytes(image, slot, length) != bytes)) {
                    for (int i = 0; i < length; ++i)
                        set(slot.dataAddress + i, bytes[static_cast<size_t>(i)]);
                    // Slots with a single length byte have no high address. The others take the
                    // low byte and three more bits: 300 is stored as 0x2C and 1.
                    if (slot.lengthHighAddress < 0) {
                        set(slot.lengthAddress, length);
                    } else {
                        set(slot.lengthAddress, length & 0xFF);
                        set(slot.lengthHighAddress, (length >> 8) & 7);
                    }
                    // New bytes in a macro keep bits 4 to 6 of its run-mode byte and clear the
                    // rest. A `mode` in the file is set after this.
                    if (slot.isMacro)
                        set(slot.runModeAddress, get(slot.runModeAddress) & 0x70);
                }
            }
            // Comes last because storing rows or bytes may touch the run-mode byte; set earlier,
            // the chosen mode could be lost again.
            if (const toml::node* m = s->get("mode")) {
                QStringList modeNames;
                for (const RunModeName& r : kRunModeNames)
                    modeNames << QString::fromLatin1(r.name);
                int chosen = 0;
                if (!w.Name(*m, QStringLiteral("run mode"), modeNames, chosen))
                    return 0;
                const int mode = kRunModeNames[static_cast<size_t>(chosen)].mode;
                const int held = get(slot.runModeAddress);
                // The byte is rebuilt from the held one only if it stands for another mode, so
                // different codes for the same mode are not evened out.
                if (RunModeOf(family, held) != mode)
                    set(slot.runModeAddress, RunModeByte(family, mode, held));
            }
        }
        return 1;
    };
    // Macros go first, and a fault there ends the walk, so one fault is reported at a time.
    if (!strings("macro", true) || !strings("script", false))
        return 0;
    // Walk is const for SetInto's sake, but the names-only pass has to record its findings. That
    // pass is started by Parse, which is not const, so the object may be written. It happens after
    // the last check, so a failed walk records nothing.
    if (namesOnly) {
        auto* self = const_cast<CMouseText*>(this);
        self->parts = found;
        self->lengths = found_lengths;
    }
    return 1;
}

} // namespace vantor
