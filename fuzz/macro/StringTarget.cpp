// Instruction strings as they come from the image or a library file: the first two bytes choose
// the list's capacity, the rest is the string.
#include "macro/CmdList.h"
#include "macro/Instruction.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckInvariants(const vantor::CLVCmdList& list)
{
    int sum = 0;
    for (int i = 0; i < list.RowCount(); ++i) {
        const vantor::CmdRow& row = list.Row(i);
        Check(row.ticks >= 1);
        Check(row.opcode != vantor::OpDelay);
        Check(row.bytes == vantor::RowBytes(row.opcode, row.ticks));
        Check(row.text.size() <= static_cast<size_t>(vantor::kMaxRowText));
        sum += row.bytes;
    }
    Check(sum == list.UsedBytes());
    Check(list.UsedBytes() <= list.Capacity());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int capacity = (data[0] | (data[1] << 8)) % 1100;
    const std::span<const uint8_t> bytes(data + 2, size - 2);

    vantor::CLVCmdList list;
    list.SetCapacity(capacity);
    vantor::ParseString(bytes, list);
    CheckInvariants(list);

    std::vector<uint8_t> written;
    const int length = vantor::EncodeString(list, written);
    Check(length == list.UsedBytes());
    Check(written.size() == static_cast<size_t>(length));

    // What was written reads back as the same rows and writes the same bytes again.
    vantor::CLVCmdList again;
    again.SetCapacity(capacity);
    vantor::ParseString(written, again);
    CheckInvariants(again);
    Check(again.RowCount() == list.RowCount());
    for (int i = 0; i < list.RowCount(); ++i) {
        Check(again.Row(i).opcode == list.Row(i).opcode);
        Check(again.Row(i).ticks == list.Row(i).ticks);
        Check(again.Row(i).text == list.Row(i).text);
    }
    std::vector<uint8_t> rewritten;
    vantor::EncodeString(again, rewritten);
    Check(rewritten == written);
    return 0;
}
