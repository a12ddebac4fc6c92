/*
 * Fills the fields of the instruction edit dialogs from a command list's current row and applies
 * the edited values to it. The functions keep no state of their own: the row is found through
 * Current(), which EditSelected sets before a dialog runs. On OK the input is checked first, then
 * Finish sets the wait and replaces the instruction. Changing a button or key also changes the
 * matching press or release row, and that partner is written before the current row.
 */
#include "macro/EditDialogs.h"

#include "macro/KeyCapture.h"
#include "macro/NumberText.h"
#include "model/FunctionCatalogue.h"

#include <cstdint>
#include <limits>
#include <string>

namespace vantor {

namespace {

std::u16string Decimal(int value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// A dialog reads at most kFieldChars characters of a field.
std::u16string_view FieldText(std::u16string_view text)
{
    // An empty field stays empty, and a longer text is cut: "1234567890" is read as "123456789".
    return text.substr(0, kFieldChars);
}

// The number in a motion or count field, when it parses and lies in [low, high].
bool ReadField(std::u16string_view text, int low, int high, int& value)
{
    // The order matters: the range test looks at `value` only after the text has parsed.
    return ParseNumberText(FieldText(text), value) && value >= low && value <= high;
}

// Gives nullptr for an empty list and for a `current` left past the end by DeleteSelected. The
// pointer leads into the list's own storage, so it holds only until rows are inserted or removed;
// SetRow and SetRowTicks change a row in place.
const CmdRow* CurrentRow(const CLVCmdList& list)
{
    const int current = list.Current();
    return current >= 0 && current < list.RowCount() ? &list.Row(current) : nullptr;
}

bool IsButtonPress(int opcode)
{
    return opcode >= OpFirstButtonDown && opcode <= OpLastButtonDown;
}

// The nearest row above `from` (exclusive) whose opcode is `opcode`, -1 for none.
int SearchUp(const CLVCmdList& list, int from, int opcode)
{
    for (int i = from - 1; i >= 0; --i)
        if (list.Row(i).opcode == opcode)
            return i;
    return -1;
}

// The nearest row below `from` (exclusive) whose opcode is `opcode` or `stop`, -1 for none.
int SearchDown(const CLVCmdList& list, int from, int opcode, int stop)
{
    for (int i = from + 1; i < list.RowCount(); ++i)
        if (list.Row(i).opcode == opcode || list.Row(i).opcode == stop)
            return i;
    return -1;
}

int Finish(CLVCmdList& list, int opcode, int first, int second, std::u16string_view delayText)
{
    // SetRow keeps the row's ticks, so the wait set here survives the replacement and is counted
    // in the size SetRow checks. A delay that is not taken does not stop the instruction from
    // being replaced.
    ApplyDelayField(list, delayText);
    return list.SetRow(opcode, list.Current(), first, second);
}

int ApplyMotion(CLVCmdList& list, int opcode, int low, int high, std::u16string_view x,
                std::u16string_view y, std::u16string_view delayText)
{
    if (!CurrentRow(list))
        return 0;
    int xValue = 0;
    int yValue = 0;
    // Both fields are read before the list is touched, so a valid X with an invalid Y changes
    // nothing.
    if (!ReadField(x, low, high, xValue) || !ReadField(y, low, high, yValue))
        return 0;
    return Finish(list, opcode, xValue, yValue, delayText);
}

} // namespace

std::u16string ShowDelayField(const CLVCmdList& list)
{
    const CmdRow* row = CurrentRow(list);
    if (!row)
        return {};
    // Widened before multiplying, because ticks times milliseconds can exceed an int. The base
    // tick counts too: a row without delay instructions shows 12 at a 12 ms tick.
    const std::string digits = std::to_string(static_cast<int64_t>(row->ticks) * list.TickMs());
    return std::u16string(digits.begin(), digits.end());
}

void ApplyDelayField(CLVCmdList& list, std::u16string_view text)
{
    const CmdRow* row = CurrentRow(list);
    const int ms = LeadingDecimal(FieldText(text));
    if (!row || ms == 0 || list.TickMs() < 1)
        return;
    const int64_t tick = list.TickMs();
    // Rounds up to whole ticks: at 12 ms a tick, 12 gives 1, 13 gives 2 and 25 gives 3. The 64-bit
    // `tick` keeps the sum from overflowing.
    const int64_t ticks = (tick + ms - 1) / tick;
    if (ticks > std::numeric_limits<int>::max())
        return;
    // Refused silently when it does not fit: the row keeps its wait.
    list.SetRowTicks(list.Current(), static_cast<int>(ticks));
}

int MouseActionPosition(int opcode)
{
    const int op = opcode & 0xFF;
    // Dropping the release bit lets a button release show as its press: 0xF9 becomes 0x79,
    // position 1. The wheel has no such pair, so 0xFE must match exactly; masked, it would become
    // 0x7E, the other wheel direction.
    for (size_t i = 0; i < kMouseActionChoices.size(); ++i)
        if (kMouseActionChoices[i].opcode == op ||
            (IsButtonPress(op & 0x7F) && kMouseActionChoices[i].opcode == (op & 0x7F)))
            return static_cast<int>(i);
    return -1;
}

int ApplyMouseAction(CLVCmdList& list, int position, std::u16string_view delayText)
{
    const CmdRow* row = CurrentRow(list);
    if (!row || position < 0 || position >= static_cast<int>(kMouseActionChoices.size()))
        return 0;
    const int chosen = kMouseActionChoices[static_cast<size_t>(position)].opcode;
    const int old = row->opcode;
    const int current = list.Current();
    int opcode = chosen;
    // Pairing applies when a button stays a button. A wheel choice has no release, so switching to
    // or from the wheel leaves other rows alone.
    if (IsButtonPress(old & 0x7F) && IsButtonPress(chosen)) {
        // The press and its release change together.
        if (old & kReleaseBit) {
            const int partner = SearchUp(list, current, old & 0x7F);
            if (partner >= 0)
                list.SetRow(chosen, partner, 0, 0);
            // For example, a release 0xF8 changed to R-Button turns the nearest 0x78 above into
            // 0x79 and this row into 0xF9. A missing partner does not prevent the change of this
            // row.
            opcode = chosen | kReleaseBit;
        } else {
            // The release is passed as the stop opcode too, so nothing else ends the search.
            const int partner = SearchDown(list, current, old | kReleaseBit, old | kReleaseBit);
            if (partner >= 0)
                list.SetRow(chosen | kReleaseBit, partner, 0, 0);
        }
    }
    return Finish(list, opcode, 0, 0, delayText);
}

int ApplyMotion8(CLVCmdList& list, std::u16string_view x, std::u16string_view y,
                 std::u16string_view delayText)
{
    // The limits are -128 and 127, the range Motion8XOf and Motion8YOf can give back from one
    // byte.
    return ApplyMotion(list, OpMotion8, std::numeric_limits<int8_t>::min(),
                       std::numeric_limits<int8_t>::max(), x, y, delayText);
}

int ApplyMotion16(CLVCmdList& list, std::u16string_view x, std::u16string_view y,
                  std::u16string_view delayText)
{
    return ApplyMotion(list, OpMotion16, std::numeric_limits<int16_t>::min(),
                       std::numeric_limits<int16_t>::max(), x, y, delayText);
}

int ApplyAbsoluteMotion(CLVCmdList& list, std::u16string_view x, std::u16string_view y,
                        std::u16string_view delayText)
{
    // Any number is taken; only its low 16 bits are stored.
    return ApplyMotion(list, OpAbsoluteMotion, std::numeric_limits<int>::min(),
                       std::numeric_limits<int>::max(), x, y, delayText);
}

int ApplyConsumer(CLVCmdList& list, int position, std::u16string_view usageText,
                  std::u16string_view delayText)
{
    if (!CurrentRow(list) || position < 0 || position > kUserDefinedConsumer)
        return 0;
    int usage = ConsumerUsageAt(position);
    // The typed usage replaces the one looked up by position; for the other positions the text is
    // ignored, valid or not.
    if (position == kUserDefinedConsumer && !ParseNumberText(FieldText(usageText), usage))
        return 0;
    // A typed usage is cut to 16 bits rather than refused: 65537 is passed on as 1.
    return Finish(list, OpConsumer, usage & 0xFFFF, 0, delayText);
}

int ApplyRepeatLoop(CLVCmdList& list, std::u16string_view countText, std::u16string_view delayText)
{
    int count = 0;
    if (!CurrentRow(list) || !ReadField(countText, 1, 255, count))
        return 0;
    // The operand counts the runs after the first, so 1 run is stored as 0 and 255 runs as 254.
    return Finish(list, OpLoopStart, count - 1, 0, delayText);
}

int ApplyKeyboard(CLVCmdList& list, const CCmdKeyField& keyField, std::u16string_view delayText)
{
    const CmdRow* row = CurrentRow(list);
    if (!row)
        return 0;
    // Without a captured key the row keeps its own key, taken without the release bit so that both
    // branches start from a press code.
    const int key = keyField.CapturedKey() ? keyField.CapturedKey() : row->opcode & 0x7F;
    const int opening = keyField.OpeningOpcode();
    const int current = list.Current();
    int opcode = key;
    if (opening & kReleaseBit) {
        const int partner = SearchUp(list, current, opening & 0x7F);
        if (partner >= 0)
            list.SetRow(key, partner, 0, 0);
        // With an opening opcode of 0x84 and key 0x05 captured, the nearest 0x04 above becomes
        // 0x05 and this row becomes 0x85.
        opcode = key | kReleaseBit;
    } else {
        // An all-keys-up row ends the search: a release after it belongs to a later press.
        const int partner = SearchDown(list, current, opening | kReleaseBit, OpAllKeysUp);
        // The search also returns an all-keys-up row, which must not be overwritten with a
        // release, so the opcode is compared again.
        if (partner >= 0 && list.Row(partner).opcode == (opening | kReleaseBit))
            list.SetRow(key | kReleaseBit, partner, 0, 0);
    }
    return Finish(list, opcode, 0, 0, delayText);
}

MotionTexts ShowMotionFields(const CLVCmdList& list)
{
    const CmdRow* row = CurrentRow(list);
    if (!row)
        return {};
    if (row->opcode == OpMotion8)
        return {Decimal(Motion8XOf(*row)), Decimal(Motion8YOf(*row))};
    // Absolute motion has the same operand layout as 16-bit motion and is read here as well.
    return {Decimal(Motion16XOf(*row)), Decimal(Motion16YOf(*row))};
}

ConsumerDialogState ShowConsumer(const CLVCmdList& list)
{
    const CmdRow* row = CurrentRow(list);
    // Without a current row the dialog opens as if the usage were 0.
    const int usage = row ? ConsumerUsageOf(*row) : 0;
    const int position = ConsumerPositionOf(usage);
    if (position != kUserDefinedConsumer)
        return {position, 0, {}};
    return {position, 1, Decimal(usage)};
}

ConsumerDialogState ConsumerSelectionChanged(const CLVCmdList& list, int position)
{
    if (position != kUserDefinedConsumer)
        return {position, 0, {}};
    const CmdRow* row = CurrentRow(list);
    // The row keeps its usage until OK, so returning to User Defined shows that usage again.
    return {position, 1, Decimal(row ? ConsumerUsageOf(*row) : 0)};
}

std::u16string ShowRepeatLoop(const CLVCmdList& list)
{
    const CmdRow* row = CurrentRow(list);
    // Adds back the run that ApplyRepeatLoop subtracts: an operand of 4 shows as 5. Without a row
    // the field shows 1, the lowest count accepted.
    return Decimal(row ? (row->operand[0] & 0xFF) + 1 : 1);
}

} // namespace vantor
