#pragma once

#include "macro/Instruction.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vantor {

// The name of an opcode as a row shows it; a release reads exactly like its press.
std::u16string_view OpcodeName(int opcode);

// Fills the row's opcode, operand bytes and display text from the two values a parser or dialog
// supplies: the delay count (Delay), the stored loop byte (Loop start), the 16-bit usage
// (Consumer key), X and Y (the motions); other opcodes ignore them.
void BuildRowText(CmdRow& row, int opcode, int first, int second);

// The delay column's text for a wait of `ms` milliseconds: "12ms" up to 1000 ms, then seconds
// rounded to tenths ("1.5sec").
std::u16string FormatDelay(uint32_t ms);

// The wait of `ticks` ticks of `tickMs` each, in milliseconds, held in the range of FormatDelay.
uint32_t DelayMs(int ticks, int tickMs);

} // namespace vantor
