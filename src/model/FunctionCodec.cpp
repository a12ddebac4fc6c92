/*
 * Converts both ways between a button function as stored, a code with four parameter bytes, and
 * the catalogue row shown for it. Rows 40 to 47 have no code of their own: they are stored as row
 * 1 with one button bit in parameter +0, and decoding reverses this.
 */
#include "model/FunctionCodec.h"

#include "model/FunctionCatalogue.h"

namespace vantor {

namespace {

// Default parameters written when one of these rows is chosen.
struct DefaultParams
{
    int row;
    int family; // 0: every family
    std::array<int, kParamsPerButton> params;
};

inline constexpr std::array<DefaultParams, 6> kDefaultParams = {{
    // row  family  +0    +1    +2 +3
    {2, 0, {0, 0, 0, 0}},       // "Keyboard"
    {3, 0, {0x23, 0x02, 0, 0}}, // "Emulated Hid": consumer usage 0x0223, "Web Browser"
    {4, kKX41, {1, 255, 4, 8}}, // "Keepshot (Mouse)"
    {4, kKX52, {1, 255, 4, 8}}, //
    {4, kKX63, {1, 255, 2, 2}}, //
    {5, 0, {0, 255, 1, 1}},     // "Keepshot (keyboard)"
}};

int KX63CodeOfRow(int row)
{
    for (std::size_t code = 0; code < kKX63CodeTable.size(); ++code)
        if (kKX63CodeTable[code] == row)
            return static_cast<int>(code);
    // Rows without a KX63 code, such as 3 or 6, are stored as 14, which reads back as row 39.
    return kKX63DisabledCode;
}

} // namespace

int DecodeFunction(int family, int code, int param0)
{
    int row = 0;
    if (family == kKX63) {
        row = KX63CodeToRow(code);
    } else {
        if (code < 0 || code >= kCatalogueRows)
            return kNoRow;
        row = code;
    }
    if (row != kRemapRow)
        return row;
    // Only a single set bit counts: 4 gives row 42, while 0 or 3 falls through to row 39.
    for (int bit = 0; bit < 8; ++bit)
        if (param0 == (1 << bit))
            return kFirstButtonRow + bit;
    return kDisabledRow;
}

FunctionEncoding EncodeFunction(int family, int row)
{
    FunctionEncoding encoding;
    if (row >= kFirstButtonRow && row <= kLastButtonRow) {
        encoding.code = kRemapRow;
        encoding.paramCount = 1;
        // Row 43 gives 1 << 3 = 8, which DecodeFunction turns back into row 43.
        encoding.params[0] = 1 << (row - kFirstButtonRow);
        return encoding;
    }
    if (family == kKX63)
        encoding.code = KX63CodeOfRow(row);
    else
        encoding.code = row >= 0 && row < kCatalogueRows ? row : kDisabledRow;
    for (const DefaultParams& defaults : kDefaultParams) {
        if (defaults.row == row && (defaults.family == 0 || defaults.family == family)) {
            encoding.paramCount = kParamsPerButton;
            encoding.params = defaults.params;
            break;
        }
    }
    return encoding;
}

} // namespace vantor
