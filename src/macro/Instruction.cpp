#include "macro/Instruction.h"

#include "macro/CmdList.h"

#include <cstdint>

namespace vantor {

namespace {

int SignedByte(int value)
{
    // The narrowing cast restores the sign: 0xFF gives -1 and 0x80 gives -128.
    return static_cast<int8_t>(static_cast<uint8_t>(value & 0xFF));
}

int SignedWord(int low, int high)
{
    return static_cast<int16_t>(static_cast<uint16_t>(((high & 0xFF) << 8) | (low & 0xFF)));
}

} // namespace

int ConsumerUsageOf(const CmdRow& row)
{
    // Low byte first: operands 0x34, 0x12 give 0x1234.
    return ((row.operand[1] & 0xFF) << 8) | (row.operand[0] & 0xFF);
}

int Motion8XOf(const CmdRow& row)
{
    return SignedByte(row.operand[0]);
}

int Motion8YOf(const CmdRow& row)
{
    return SignedByte(row.operand[1]);
}

int Motion16XOf(const CmdRow& row)
{
    return SignedWord(row.operand[0], row.operand[1]);
}

int Motion16YOf(const CmdRow& row)
{
    return SignedWord(row.operand[2], row.operand[3]);
}

int EncodeRow(const CmdRow& row, std::span<uint8_t> out)
{
    // The whole length is checked up front, so a row is not written in part.
    const int length = RowBytes(row.opcode, row.ticks);
    if (length > static_cast<int>(out.size()))
        return 0;
    const int instruction = InstructionLength(row.opcode).length;
    size_t at = 0;
    out[at++] = static_cast<uint8_t>(row.opcode & 0xFF);
    for (int i = 1; i < instruction; ++i)
        out[at++] = static_cast<uint8_t>(row.operand[static_cast<size_t>(i - 1)] & 0xFF);
    if (row.ticks > 1) {
        // The first tick is implied. For 301 ticks the extra 300 become a pair of 255 and a final
        // pair of 45, four bytes in all.
        const int extra = row.ticks - 1;
        for (int i = 0; i < extra / kMaxDelayOperand; ++i) {
            out[at++] = OpDelay;
            out[at++] = kMaxDelayOperand;
        }
        // The final pair is written even when it adds nothing, so 255 extra ticks read back as
        // the same row.
        out[at++] = OpDelay;
        out[at++] = static_cast<uint8_t>(extra % kMaxDelayOperand);
    }
    return static_cast<int>(at);
}

int ParseString(std::span<const uint8_t> bytes, CLVCmdList& list)
{
    list.Clear();
    const size_t size = bytes.size();
    size_t p = 0;
    int cut = -1; // the row before which the first instruction was left out
    while (p < size) {
        const int opcode = bytes[p];
        const size_t length = static_cast<size_t>(InstructionLength(opcode).length);
        if (length > size - p) {
            // The string ends inside this instruction: its operands are not there.
            if (cut < 0)
                cut = list.RowCount();
            break;
        }
        const uint8_t* operand = bytes.data() + p + 1;
        int first = 0;
        int second = 0;
        switch (opcode) {
        case OpDelay:
        case OpLoopStart:
            first = operand[0];
            break;
        case OpConsumer:
            first = operand[0] | (operand[1] << 8);
            break;
        case OpMotion8:
            first = operand[0];
            second = operand[1];
            break;
        case OpMotion16:
        case OpAbsoluteMotion:
            first = operand[0] | (operand[1] << 8);
            second = operand[2] | (operand[3] << 8);
            break;
        default:
            break;
        }
        // What does not fit is simply not taken; the rest of the string is still read.
        if (list.Append(opcode, first, second) == kListFull && cut < 0)
            cut = list.RowCount();
        p += length;
    }
    list.SetCutRow(cut);
    return list.UsedBytes();
}

int EncodeString(const CLVCmdList& list, std::vector<uint8_t>& out)
{
    // Sized from the list's accounting, as EncodeRow writes nothing when the space left is too
    // small.
    out.assign(static_cast<size_t>(list.UsedBytes()), 0);
    size_t at = 0;
    for (int i = 0; i < list.RowCount(); ++i) {
        const CmdRow& row = list.Row(i);
        at += static_cast<size_t>(EncodeRow(row, std::span<uint8_t>(out).subspan(at)));
    }
    out.resize(at);
    return static_cast<int>(at);
}

} // namespace vantor
