/*
 * Builds the text that macro rows and the delay column show. A row is filled in one pass: the
 * opcode picks the name, the supplied values are cut down to operand bytes, and the rest of the
 * text is then formatted from those stored bytes. The row therefore shows what its bytes hold,
 * even where a supplied value was too large for them. Delay times are separate: ticks become
 * milliseconds held within 32 bits, and those become a short text.
 */
#include "macro/RowText.h"

#include "model/FunctionCatalogue.h"

#include <array>
#include <cstdint>
#include <limits>

namespace vantor {

namespace {

// Names of the opcodes 0x00..0x83; 0x84..0xFE read like their press (opcode - 0x80).
// clang-format off
constexpr std::array<std::u16string_view, 0x84> kOpcodeNames = {
    u"<All-Keys-Up>", u"... Delay: ", u"<Loop> Repeat: ", u"Consumer: ",           // 0x00
    u"'A'", u"'B'", u"'C'", u"'D'", u"'E'", u"'F'", u"'G'", u"'H'",                // 0x04
    u"'I'", u"'J'", u"'K'", u"'L'", u"'M'", u"'N'", u"'O'", u"'P'",                // 0x0C
    u"'Q'", u"'R'", u"'S'", u"'T'", u"'U'", u"'V'", u"'W'", u"'X'",                // 0x14
    u"'Y'", u"'Z'",                                                                // 0x1C
    u"'1'", u"'2'", u"'3'", u"'4'", u"'5'", u"'6'", u"'7'", u"'8'", u"'9'", u"'0'", // 0x1E
    u"'Return/Enter'", u"'Escape'", u"'BackSpace'", u"'Tab'", u"'Spacebar'",       // 0x28
    u"'-'", u"'='", u"'['", u"']'", u"'\\'", u"'~'", u"';'", u"'''", u"[`]",       // 0x2D
    u"','", u"'.'", u"'/'",                                                        // 0x36
    u"'CapsLock'",                                                                 // 0x39
    u"'F1'", u"'F2'", u"'F3'", u"'F4'", u"'F5'", u"'F6'",                          // 0x3A
    u"'F7'", u"'F8'", u"'F9'", u"'F10'", u"'F11'", u"'F12'",                       // 0x40
    u"'PrintScreen'", u"'ScrollLock'", u"'Pause'", u"'Insert'", u"'Home'",         // 0x46
    u"'PageUp'", u"'Delete'", u"'End'", u"'PageDown'",                             // 0x4B
    u"'RightArrow'", u"'LeftArrow'", u"'DownArrow'", u"'UpArrow'", u"'NumLock'",   // 0x4F
    u"Keypad-'/'", u"Keypad-'*'", u"Keypad-'-'", u"Keypad-'+'", u"Keypad-'Enter'", // 0x54
    u"Keypad-'1'", u"Keypad-'2'", u"Keypad-'3'", u"Keypad-'4'", u"Keypad-'5'",     // 0x59
    u"Keypad-'6'", u"Keypad-'7'", u"Keypad-'8'", u"Keypad-'9'",                    // 0x5E
    u"Keypad-'0'", u"Keypad-'.'",                                                  // 0x62
    u"'|'", u"'Application'", u"'Power'", u"Keypad-'='",                           // 0x64
    u"F13'", u"F14'", u"F15'", u"F16'", u"F17'", u"F18'", u"F19'", u"F20'",        // 0x68
    u"'Left-Ctrl'", u"'Left-Shift'", u"'Left-Alt'", u"'Left-Win'",                 // 0x70
    u"'Right-Ctrl'", u"'Right-Shift'", u"'Right-Alt'", u"'Right-Win'",             // 0x74
    u"L-Button", u"R-Button", u"M-Button", u"Button-4", u"Button-5",               // 0x78
    u"L&R Buttons", u"Wheel Scroll",                                               // 0x7D
    u"8-Bit Move: ",                                                               // 0x7F
    u"16-Bit Move: ", u"<Pause>", u"<Loop> End", u"Absoluted Move: ",              // 0x80
};
// clang-format on

constexpr std::u16string_view kScriptStopName = u"Script Stop";

// The consumer list's name of a usage, empty for a usage it does not name.
std::u16string_view ConsumerNameOf(int usage)
{
    // A position at or past kUserDefinedConsumer has no name to show, so the caller gets an empty
    // view and prints the number of the usage instead.
    const int position = ConsumerPositionOf(usage);
    if (position >= kUserDefinedConsumer)
        return {};
    return kConsumerList[static_cast<size_t>(position)].name;
}

void AppendNumber(std::u16string& text, long long value)
{
    // The digits and the minus sign are plain ASCII, so copying them char by char into UTF-16 is a
    // correct conversion.
    const std::string digits = std::to_string(value);
    text.append(digits.begin(), digits.end());
}

void AppendPair(std::u16string& text, int x, int y)
{
    text += u"(";
    AppendNumber(text, x);
    text += u", ";
    AppendNumber(text, y);
    text += u")";
}

} // namespace

// The result views constant text and stays valid for the whole run. Bits above the low byte are
// ignored.
std::u16string_view OpcodeName(int opcode)
{
    const int op = opcode & 0xFF;
    // Script Stop has a name outside the table, so it is tested before the release rule below
    // could turn it into some press.
    if (op == OpScriptStop)
        return kScriptStopName;
    if (op < static_cast<int>(kOpcodeNames.size()))
        return kOpcodeNames[static_cast<size_t>(op)];
    // Opcode 0x85 lies past the table and reads as 0x05, 'B'. The largest byte gives index 0x7F,
    // which is still inside the table.
    return kOpcodeNames[static_cast<size_t>(op - kReleaseBit)];
}

// Replaces the opcode and text of the row. Operand bytes that the opcode does not use keep what
// the row held before.
void BuildRowText(CmdRow& row, int opcode, int first, int second)
{
    const int op = opcode & 0xFF;
    row.opcode = op;
    row.text.assign(OpcodeName(op));
    switch (op) {
    case OpDelay:
        // One byte holds the count: 300 would be stored, and shown, as 44.
        row.operand[0] = first & 0xFF;
        AppendNumber(row.text, row.operand[0]);
        row.text += u" Cycles";
        break;
    case OpLoopStart:
        row.operand[0] = first & 0xFF;
        // The stored byte is one less than the number of times shown, so 0 reads "1 Times" and 255
        // reads "256 Times".
        AppendNumber(row.text, row.operand[0] + 1);
        row.text += u" Times";
        break;
    case OpConsumer: {
        // The low byte goes first: usage 0x0123 is stored as 0x23, 0x01.
        row.operand[0] = first & 0xFF;
        row.operand[1] = (first >> 8) & 0xFF;
        const int usage = ConsumerUsageOf(row);
        const std::u16string_view name = ConsumerNameOf(usage);
        if (name.empty())
            AppendNumber(row.text, usage);
        else
            row.text += name;
        break;
    }
    case OpMotion8:
        row.operand[0] = first & 0xFF;
        row.operand[1] = second & 0xFF;
        // The coordinates are read back from the bytes just stored, so the operands must be set
        // before the text is built.
        AppendPair(row.text, Motion8XOf(row), Motion8YOf(row));
        break;
    case OpMotion16:
    case OpAbsoluteMotion:
        // Both motions share one layout: X in bytes 0 and 1, Y in bytes 2 and 3, low byte first.
        row.operand[0] = first & 0xFF;
        row.operand[1] = (first >> 8) & 0xFF;
        row.operand[2] = second & 0xFF;
        row.operand[3] = (second >> 8) & 0xFF;
        AppendPair(row.text, Motion16XOf(row), Motion16YOf(row));
        break;
    default:
        break;
    }
}

std::u16string FormatDelay(uint32_t ms)
{
    std::u16string text;
    if (ms <= 1000) {
        AppendNumber(text, ms);
        text += u"ms";
        return text;
    }
    const uint64_t t = ms; // the rounding below must not wrap near the top of the range
    // Adding 50 carries to the next second once the tenths would round up to ten. For 1950 ms this
    // gives 2, which differs from 1950 / 1000 = 1, so the tenths become 0 and the text is
    // "2.0sec". For 1949 ms it stays 1 and the tenths are 999 / 100 = 9.
    const uint64_t seconds = (t + 50) / 1000;
    const uint64_t tenths = seconds == t / 1000 ? ((t % 1000) + 50) / 100 : 0;
    AppendNumber(text, static_cast<long long>(seconds));
    text += u".";
    AppendNumber(text, static_cast<long long>(tenths));
    text += u"sec";
    return text;
}

uint32_t DelayMs(int ticks, int tickMs)
{
    if (ticks <= 0 || tickMs <= 0)
        return 0;
    // Two positive ints multiply to less than 2 to the power 62, so the product is exact before it
    // is clamped.
    const uint64_t ms = static_cast<uint64_t>(ticks) * static_cast<uint64_t>(tickMs);
    return ms > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                     : static_cast<uint32_t>(ms);
}

} // namespace vantor
