// Instruction strings as they come from the image or a library file: the first two bytes choose
// the list's capacity, the rest is the string.
#include "macro/CmdList.h"
#include "macro/Instruction.h"
#include "macro/Timeline.h"

#include <algorithm>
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

// The timeline of any list shows every row, keeps time running forward and stays inside its
// picture, once through and with every pass of the loops, whole and zoomed.
void CheckTimeline(const vantor::CLVCmdList& list, int tickMs)
{
    for (bool everyPass : {false, true}) {
        const vantor::TimelineLayout layout =
            vantor::LayOutTimeline(list.Rows(), tickMs, {0, everyPass, list.CutRow()});
        Check(layout.rowItem.size() == static_cast<size_t>(list.RowCount()));
        for (size_t r = 0; r < layout.rowItem.size(); ++r) {
            Check(layout.rowStartMs[r] <= layout.rowStartMs[r + 1]);
            if (everyPass && layout.passesCut)
                continue; // rows after the limit are not drawn
            Check(layout.rowItem[r].kind != vantor::ItemNone);
            const std::vector<int> rows = vantor::RowsOfItem(layout, layout.rowItem[r]);
            Check(std::find(rows.begin(), rows.end(), static_cast<int>(r)) != rows.end());
        }
        for (size_t s = 1; s < layout.stepStartMs.size(); ++s)
            Check(layout.stepStartMs[s - 1] <= layout.stepStartMs[s]);
        Check(layout.runMs >= layout.onceMs && layout.runMs <= vantor::kTimelineMaxMs);
        for (const vantor::TimelineWarning& warning : layout.warnings)
            Check((warning.row >= 0 && warning.row < list.RowCount()) ||
                  (warning.row == -1 && warning.kind == vantor::WarnCut && list.RowCount() == 0));
        const vantor::TimelineView zoomed = vantor::ZoomTimeline({}, layout, 7.5, 0.4);
        for (const vantor::TimelineView& view : {vantor::TimelineView{}, zoomed}) {
            const vantor::TimelinePicture picture = vantor::PlaceTimeline(layout, 380, 153, view);
            for (const vantor::PlacedItem& item : picture.items)
                Check(item.box.Inside(item.ref.kind == vantor::ItemLoop ? picture.loops
                                                                        : picture.plot));
            for (size_t t = 1; t < picture.ticks.size(); ++t)
                Check(picture.ticks[t - 1].ms < picture.ticks[t].ms &&
                      picture.ticks[t - 1].label != picture.ticks[t].label);
        }
    }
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
    CheckTimeline(list, 1 + data[0] % 504);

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
