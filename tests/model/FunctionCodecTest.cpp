/*
 * Pins the mapping between a stored button, which is a code plus its first parameter, and a
 * catalogue row, in both directions and for three families. Two tables fix single values, one for
 * DecodeFunction and one for EncodeFunction. The last test then sends the rows that the lists
 * offer through both functions in turn. The tables catch a wrong number, and the round trip
 * catches the two functions drifting apart.
 */
#include "model/FunctionCodec.h"
#include "model/FunctionCatalogue.h"

#include <gtest/gtest.h>

namespace vantor {
namespace {

struct DecodeCase
{
    const char* name;
    int family;
    int code;
    int param0;
    int row;
};

// With code 1, param0 decides: exactly one set bit in the low byte gives row 40 plus the bit
// number, so 0x80 is bit 7 and row 47, while 0, 3 and 0x100 give kDisabledRow. On KX63 the code is
// not the row: 5 becomes 7 and 10 becomes 12. Unknown KX63 codes answer kDisabledRow, where KX41
// and KX52 answer kNoRow.
TEST(DecodeFunction, StoredButtonsOfEachFamily)
{
    const DecodeCase cases[] = {
        {"KX41 row is the code", kKX41, 23, 0, 23},
        {"KX41 standard", kKX41, 0, 0xFF, 0},
        {"KX41 smart search", kKX41, 48, 0, 48},
        {"KX41 above 48 has no row", kKX41, 49, 0, kNoRow},
        {"KX52 255 has no row", kKX52, 255, 0, kNoRow},
        {"KX41 remap bit 0", kKX41, 1, 1, 40},
        {"KX41 remap bit 7", kKX41, 1, 0x80, 47},
        {"KX52 remap bit 3", kKX52, 1, 8, 43},
        {"KX41 remap two bits", kKX41, 1, 3, kDisabledRow},
        {"KX41 remap no bit", kKX41, 1, 0, kDisabledRow},
        {"KX41 remap above a byte", kKX41, 1, 0x100, kDisabledRow},
        {"KX41 stored row 40 stays", kKX41, 40, 0, 40},
        {"KX63 code 3 keepshot", kKX63, 3, 0, 4},
        {"KX63 code 4 keepshot keyboard", kKX63, 4, 0, 5},
        {"KX63 code 5 action 1", kKX63, 5, 0, 7},
        {"KX63 code 10 action 6", kKX63, 10, 0, 12},
        {"KX63 code 11 smart search", kKX63, 11, 0, 48},
        {"KX63 code 12 cyclic", kKX63, 12, 0, 19},
        {"KX63 code 13 profile switch", kKX63, 13, 0, 23},
        {"KX63 code 14", kKX63, 14, 0, kDisabledRow},
        {"KX63 code 20", kKX63, 20, 0, kDisabledRow},
        {"KX63 code 48", kKX63, 48, 0, kDisabledRow},
        {"KX63 code 200", kKX63, 200, 0, kDisabledRow},
        {"KX63 remap bit 4", kKX63, 1, 0x10, 44},
        {"KX63 remap two bits", kKX63, 1, 0x11, kDisabledRow},
    };
    for (const DecodeCase& c : cases)
        EXPECT_EQ(DecodeFunction(c.family, c.code, c.param0), c.row) << c.name;
}

struct EncodeCase
{
    const char* name;
    int family;
    int row;
    int code;
    // How many leading params are compared; 0 stands for a row that leaves the stored parameters
    // alone.
    int paramCount;
    std::array<int, 4> params;
};

TEST(EncodeFunction, CodesAndParametersOfEachFamily)
{
    // KX63 rows without a code of their own (3, 13, 60) become 14, the same code as its disabled
    // row, and row 3 still brings its four parameters along.
    const EncodeCase cases[] = {
        {"L-Button sets only +0", kKX41, 40, 1, 1, {1, 0, 0, 0}},
        {"Button-8", kKX52, 47, 1, 1, {0x80, 0, 0, 0}},
        {"KX63 Button-5", kKX63, 44, 1, 1, {0x10, 0, 0, 0}},
        {"Keyboard defaults", kKX41, 2, 2, 4, {0, 0, 0, 0}},
        {"Emulated Hid defaults", kKX52, 3, 3, 4, {0x23, 0x02, 0, 0}},
        {"Keepshot (Mouse) KX41", kKX41, 4, 4, 4, {1, 255, 4, 8}},
        {"Keepshot (Mouse) KX52", kKX52, 4, 4, 4, {1, 255, 4, 8}},
        {"Keepshot (Mouse) KX63", kKX63, 4, 3, 4, {1, 255, 2, 2}},
        {"Keepshot (keyboard)", kKX41, 5, 5, 4, {0, 255, 1, 1}},
        {"KX63 Keepshot (keyboard)", kKX63, 5, 4, 4, {0, 255, 1, 1}},
        {"Script row leaves params", kKX41, 14, 14, 0, {0, 0, 0, 0}},
        {"Fast wheel leaves params", kKX41, 35, 35, 0, {0, 0, 0, 0}},
        {"KX63 action 6", kKX63, 12, 10, 0, {0, 0, 0, 0}},
        {"KX63 smart search", kKX63, 48, 11, 0, {0, 0, 0, 0}},
        {"KX63 profile switch", kKX63, 23, 13, 0, {0, 0, 0, 0}},
        {"KX63 disabled", kKX63, 39, 14, 0, {0, 0, 0, 0}},
        {"KX63 has no Emulated Hid", kKX63, 3, 14, 4, {0x23, 0x02, 0, 0}},
        {"KX63 has no script 7", kKX63, 13, 14, 0, {0, 0, 0, 0}},
        {"KX63 row above 48", kKX63, 60, 14, 0, {0, 0, 0, 0}},
        {"KX63 standard", kKX63, 0, 0, 0, {0, 0, 0, 0}},
        {"KX41 row outside the catalogue", kKX41, 60, kDisabledRow, 0, {0, 0, 0, 0}},
    };
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FunctionEncoding e = EncodeFunction(c.family, c.row);
        EXPECT_EQ(e.code, c.code);
        // This must stop the test on a mismatch, because the loop below indexes the four expected
        // params by e.paramCount.
        ASSERT_EQ(e.paramCount, c.paramCount);
        for (int k = 0; k < e.paramCount; ++k)
            EXPECT_EQ(e.params[k], c.params[k]) << k;
    }
}

// Whatever a list offers, storing it and reading it back shows the same row (except rows the
// family cannot store, which come back disabled).
TEST(EncodeFunction, EveryOfferedRowReadsBack)
{
    for (int family : {kKX41, kKX52, kKX63})
        for (int layout = 0; layout < kLayoutCount; ++layout)
            for (int button = 0; button < kPageButtons; ++button)
                for (int p = 0; p < ListCount(family, layout, button); ++p) {
                    const int row = RowAt(family, layout, button, p);
                    const FunctionEncoding e = EncodeFunction(family, row);
                    // Only a row that writes parameters has a first one to read back. Rows 40 to
                    // 47 do, and need it, since they share code 1.
                    const int param0 = e.paramCount > 0 ? e.params[0] : 0;
                    EXPECT_EQ(DecodeFunction(family, e.code, param0), row)
                        << family << " " << layout << " " << button << " " << row;
                }
}

} // namespace
} // namespace vantor
