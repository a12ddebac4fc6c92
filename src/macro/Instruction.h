#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vantor {

class CLVCmdList;

// What a row shows as its icon; the order is the order of the shared row icons.
enum RowKind : int
{
    KindKeyDown = 0,
    KindKeyUp = 1,
    KindButtonDown = 2,
    KindButtonUp = 3,
    KindWheelDown = 4,
    KindWheelUp = 5,
    KindDelay = 6,
    KindConsumer = 7,
    KindMotion = 8,
    KindControl = 9,
};

inline constexpr int kRowKinds = 10;

// Opcodes with a meaning of their own.
inline constexpr int OpAllKeysUp = 0x00;
inline constexpr int OpDelay = 0x01;
inline constexpr int OpLoopStart = 0x02;
inline constexpr int OpConsumer = 0x03;
inline constexpr int OpFirstKeyDown = 0x04;
inline constexpr int OpLastKeyDown = 0x77;
inline constexpr int OpFirstButtonDown = 0x78; // 0x78..0x7D: left, right, middle, 4, 5, left+right
inline constexpr int OpLastButtonDown = 0x7D;
inline constexpr int OpWheelDown = 0x7E;
inline constexpr int OpMotion8 = 0x7F;
inline constexpr int OpMotion16 = 0x80;
inline constexpr int OpPause = 0x81;
inline constexpr int OpLoopEnd = 0x82;
inline constexpr int OpAbsoluteMotion = 0x83;
inline constexpr int OpWheelUp = 0xFE;
inline constexpr int OpScriptStop = 0xFF;
inline constexpr int kReleaseBit = 0x80;

// Length and row kind of one instruction.
struct InstructionInfo
{
    int length;
    int kind;
};

// The instruction table by opcode range; every byte value is an instruction.
struct OpcodeRange
{
    int first;
    int last;
    InstructionInfo info;
};

inline constexpr std::array<OpcodeRange, 16> kOpcodeTable = {{
    // first  last   length kind
    {0x00, 0x00, {1, KindControl}},    // all keys up
    {0x01, 0x01, {2, KindDelay}},      // delay: extra ticks
    {0x02, 0x02, {2, KindControl}},    // loop start: the body runs n + 1 times
    {0x03, 0x03, {3, KindConsumer}},   // consumer key: usage low, usage high
    {0x04, 0x77, {1, KindKeyDown}},    // key down, the opcode is the key code
    {0x78, 0x7D, {1, KindButtonDown}}, // button down
    {0x7E, 0x7E, {1, KindWheelDown}},  // wheel one step down
    {0x7F, 0x7F, {3, KindMotion}},     // 8-bit relative motion: X, Y
    {0x80, 0x80, {5, KindMotion}},     // 16-bit relative motion: X low, X high, Y low, Y high
    {0x81, 0x81, {1, KindControl}},    // pause
    {0x82, 0x82, {1, KindControl}},    // loop end
    {0x83, 0x83, {5, KindMotion}},     // absolute motion: X low, X high, Y low, Y high
    {0x84, 0xF7, {1, KindKeyUp}},      // key up: key code + 0x80
    {0xF8, 0xFD, {1, KindButtonUp}},   // button up
    {0xFE, 0xFE, {1, KindWheelUp}},    // wheel one step up
    {0xFF, 0xFF, {1, KindControl}},    // script stop
}};

// The table above by opcode: every row's lookup is one step.
inline constexpr std::array<InstructionInfo, 256> kInstructionOfOpcode = [] {
    std::array<InstructionInfo, 256> out{};
    for (int op = 0; op < 256; ++op) {
        out[static_cast<size_t>(op)] = {1, KindControl};
        for (const OpcodeRange& range : kOpcodeTable)
            if (op >= range.first && op <= range.last)
                out[static_cast<size_t>(op)] = range.info;
    }
    return out;
}();

// Length in bytes and row kind of the instruction `opcode` (only its low 8 bits count).
inline constexpr InstructionInfo InstructionLength(int opcode)
{
    return kInstructionOfOpcode[static_cast<size_t>(opcode & 0xFF)];
}

inline constexpr bool IsKeyOpcode(int opcode)
{
    const int kind = InstructionLength(opcode).kind;
    return kind == KindKeyDown || kind == KindKeyUp;
}

inline constexpr bool IsButtonOpcode(int opcode)
{
    const int kind = InstructionLength(opcode).kind;
    return kind == KindButtonDown || kind == KindButtonUp;
}

inline constexpr int kMaxRowText = 63;
inline constexpr int kMaxRows = 1200;
// A delay instruction adds at most this many ticks.
inline constexpr int kMaxDelayOperand = 255;

// One editable instruction: the opcode, its operand bytes in string order, its display line, the
// wait after it in delay ticks and the bytes it takes in the string, its delays included.
struct CmdRow
{
    int opcode = 0;
    std::array<int, 4> operand{};
    std::u16string text;
    int ticks = 1;
    int bytes = 0;
};

// The bytes the delay instructions after a row of `ticks` take: none for a single tick, otherwise
// one pair per full 255 extra ticks and one final pair.
inline constexpr int DelayBytes(int ticks)
{
    return ticks > 1 ? 2 * ((ticks - 1) / kMaxDelayOperand + 1) : 0;
}

// The length EncodeRow writes for an instruction followed by `ticks` ticks of wait.
inline constexpr int RowBytes(int opcode, int ticks)
{
    return InstructionLength(opcode).length + DelayBytes(ticks);
}

// Operands of a row as the dialogs and texts read them.
int ConsumerUsageOf(const CmdRow& row);
int Motion8XOf(const CmdRow& row);
int Motion8YOf(const CmdRow& row);
int Motion16XOf(const CmdRow& row); // also absolute motion
int Motion16YOf(const CmdRow& row);

// Writes the row's instruction and its delay instructions into `out`; returns the length, or 0
// (nothing written) when `out` is too small.
int EncodeRow(const CmdRow& row, std::span<uint8_t> out);

// Reads the instructions of `bytes` into `list`, which is emptied first. Instructions that do not
// fit the list's capacity are left out; an instruction cut off by the end of the bytes is dropped.
// Returns the list's used bytes afterwards.
int ParseString(std::span<const uint8_t> bytes, CLVCmdList& list);

// The list's rows encoded one after the other into `out` (replaced); returns the length.
int EncodeString(const CLVCmdList& list, std::vector<uint8_t>& out);

} // namespace vantor
