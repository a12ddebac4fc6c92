/*
 * Shared helpers that reduce a command list to plain bytes, opcodes, sums and narrow strings, so
 * that a test can compare it in one expectation.
 */
#pragma once

#include "macro/CmdList.h"
#include "macro/Instruction.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantor::test {

inline std::vector<uint8_t> Encode(const CLVCmdList& list)
{
    std::vector<uint8_t> bytes;
    EncodeString(list, bytes);
    return bytes;
}

inline std::string Utf8(const std::u16string& text)
{
    // Narrows each UTF-16 unit to one char, so text outside ASCII does not survive.
    return std::string(text.begin(), text.end());
}

// The opcodes of a list in order.
inline std::vector<int> Opcodes(const CLVCmdList& list)
{
    std::vector<int> ops;
    for (int i = 0; i < list.RowCount(); ++i)
        ops.push_back(list.Row(i).opcode);
    return ops;
}

// Sum of the rows' byte counts.
inline int SumOfBytes(const CLVCmdList& list)
{
    int sum = 0;
    for (int i = 0; i < list.RowCount(); ++i)
        sum += list.Row(i).bytes;
    return sum;
}

} // namespace vantor::test
