/*
 * Holds the DPI steps of each model family and sensor type, and converts between a step, its DPI
 * value and its stored codes. SensorRowOf picks a row, IsSupported tells whether that row exists
 * and has steps, and the step functions then take it by reference. Their matches and reads go
 * through IsUsableStep, so the zero padding behind the last step is not taken for a real entry.
 * The table is constant and built at compile time.
 */
#pragma once

#include "model/AddressMap.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace vantor {

// Capacity shared by all rows, one above the longest, KX52 sensor 3 with 55 steps. A list of more
// than 56 values does not compile; shorter lists are filled up with zeros.
inline constexpr int kMaxSensorSteps = 56;
// Has to stay a power of two, because SensorRowOf uses kSensorTypes - 1 as a bit mask: 8 - 1 = 7
// keeps the low three bits.
inline constexpr int kSensorTypes = 8;

using SensorSteps = std::array<int32_t, kMaxSensorSteps>;

// The resolutions one sensor type can take: per step the DPI shown and the code(s) stored.
struct SensorRow
{
    int32_t stepCount = 0; // 0: the sensor type is not supported
    // Codes are looked up, not computed, as the series are irregular. KX52 sensor 1 follows 8 *
    // step + 5 up to step 28 (229), but step 29 holds 238 instead of 237, and KX41 sensor 0 runs
    // 0, 64, 128, 1, 65, 129.
    SensorSteps code{};
    // In KX52 sensors 0 to 2 this is 64 + step; in sensors 3 and 4 it equals the main code. KX41
    // and KX63 rows leave it all zero.
    SensorSteps auxCode{}; // second code, stored in DpiLevelAux on KX52 only
    // 1 for a usable step, 0 for padding. Code 0 is a real setting on some sensors, such as step 0
    // of KX41 sensor 0, so a zero code cannot mark the end of a row.
    std::array<uint8_t, kMaxSensorSteps> valid{};
    SensorSteps dpi{};
    int sliderPicture = 0;
    int32_t sliderMarginLeft = 0;
    int32_t sliderMarginRight = 0;
};

// Builds one table entry. The three arrays have the same type, so swapping code, auxCode and dpi
// still compiles but gives wrong lookups. stepCount must equal the number of values listed: a
// larger count marks zero padding as usable steps with 0 DPI, a smaller one hides the last steps.
constexpr SensorRow MakeSensorRow(int32_t stepCount, const SensorSteps& code,
                                  const SensorSteps& auxCode, const SensorSteps& dpi,
                                  int sliderPicture, int32_t marginLeft, int32_t marginRight)
{
    SensorRow row;
    row.stepCount = stepCount;
    row.code = code;
    row.auxCode = auxCode;
    row.dpi = dpi;
    // With stepCount 6, flags 0 to 5 become 1 and 6 to 55 keep their 0.
    for (int k = 0; k < stepCount && k < kMaxSensorSteps; ++k)
        row.valid[static_cast<std::size_t>(k)] = 1;
    row.sliderPicture = sliderPicture;
    row.sliderMarginLeft = marginLeft;
    row.sliderMarginRight = marginRight;
    return row;
}

// Sensor rows by family index (KX41, KX52, KX63) and sensor type 0..7. Step 29 of KX52 sensors 1
// and 2 is 238 and step 30 of the tables of even codes is 63: the sensors want those codes.
// clang-format off
inline constexpr std::array<std::array<SensorRow, kSensorTypes>, 3> SensorTable = {{
    // KX41
    {{
        // sensor 0
        MakeSensorRow(6,
                      /* code */
                      {
                          0, 64, 128, 1, 65, 129, // 0..5
                      },
                      /* auxCode */ {},
                      /* dpi */
                      {
                          400, 600, 800, 1600, 2400, 3200, // 0..5
                      },
                      0x1FF, 7, 9),
        {}, // sensor 1: not supported
        // sensor 2
        MakeSensorRow(4,
                      /* code */
                      {
                          0, 1, 2, 3, // 0..3
                      },
                      /* auxCode */ {},
                      /* dpi */
                      {
                          400, 800, 1600, 2000, // 0..3
                      },
                      0x1FE, 6, 9),
        // sensor 3
        MakeSensorRow(4,
                      /* code */
                      {
                          0, 1, 65, 129, // 0..3
                      },
                      /* auxCode */ {},
                      /* dpi */
                      {
                          400, 800, 1200, 1600, // 0..3
                      },
                      0x1FD, 6, 9),
        // sensor 4
        MakeSensorRow(7,
                      /* code */
                      {
                          1, 2, 3, 4, 5, 6, 7, // 0..6
                      },
                      /* auxCode */ {},
                      /* dpi */
                      {
                          400, 800, 1200, 1600, 2000, 2400, 3200, // 0..6
                      },
                      0x200, 7, 8),
        // sensor 5
        MakeSensorRow(4,
                      /* code */
                      {
                          0, 1, 65, 129, // 0..3
                      },
                      /* auxCode */ {},
                      /* dpi */
                      {
                          400, 800, 1200, 1600, // 0..3
                      },
                      0x1FD, 6, 9),
        // sensor 6
        MakeSensorRow(6,
                      /* code */
                      {
                          0, 64, 1, 2, 3, 130, // 0..5
                      },
                      /* auxCode */ {},
                      /* dpi */
                      {
                          400, 600, 800, 1200, 1600, 2400, // 0..5
                      },
                      0x31A, 7, 8),
        {}, // sensor 7: not supported
    }},
    // KX52
    {{
        // sensor 0
        MakeSensorRow(24,
                      /* code */
                      {
                          5,   13,  21,  29,  37,  45,  53,  61,  // 0..7
                          69,  77,  85,  93,  101, 109, 117, 125, // 8..15
                          133, 141, 149, 157, 165, 173, 181, 189, // 16..23
                      },
                      /* auxCode */
                      {
                          64, 65, 66, 67, 68, 69, 70, 71, // 0..7
                          72, 73, 74, 75, 76, 77, 78, 79, // 8..15
                          80, 81, 82, 83, 84, 85, 86, 87, // 16..23
                      },
                      /* dpi */
                      {
                          100,  200,  300,  400,  500,  600,  700,  800,  // 0..7
                          900,  1000, 1100, 1200, 1300, 1400, 1500, 1600, // 8..15
                          1700, 1800, 1900, 2000, 2100, 2200, 2300, 2400, // 16..23
                      },
                      0x309, 2, 8),
        // sensor 1
        MakeSensorRow(32,
                      /* code */
                      {
                          5,   13,  21,  29,  37,  45,  53,  61,  // 0..7
                          69,  77,  85,  93,  101, 109, 117, 125, // 8..15
                          133, 141, 149, 157, 165, 173, 181, 189, // 16..23
                          197, 205, 213, 221, 229, 238, 245, 253, // 24..31
                      },
                      /* auxCode */
                      {
                          64, 65, 66, 67, 68, 69, 70, 71, // 0..7
                          72, 73, 74, 75, 76, 77, 78, 79, // 8..15
                          80, 81, 82, 83, 84, 85, 86, 87, // 16..23
                          88, 89, 90, 91, 92, 93, 94, 95, // 24..31
                      },
                      /* dpi */
                      {
                          125,  250,  375,  500,  625,  750,  875,  1000, // 0..7
                          1125, 1250, 1375, 1500, 1625, 1750, 1875, 2000, // 8..15
                          2125, 2250, 2375, 2500, 2625, 2750, 2875, 3000, // 16..23
                          3125, 3250, 3375, 3500, 3625, 3750, 3875, 4000, // 24..31
                      },
                      0x30B, 2, 11),
        // sensor 2
        MakeSensorRow(32,
                      /* code */
                      {
                          5,   13,  21,  29,  37,  45,  53,  61,  // 0..7
                          69,  77,  85,  93,  101, 109, 117, 125, // 8..15
                          133, 141, 149, 157, 165, 173, 181, 189, // 16..23
                          197, 205, 213, 221, 229, 238, 245, 253, // 24..31
                      },
                      /* auxCode */
                      {
                          64, 65, 66, 67, 68, 69, 70, 71, // 0..7
                          72, 73, 74, 75, 76, 77, 78, 79, // 8..15
                          80, 81, 82, 83, 84, 85, 86, 87, // 16..23
                          88, 89, 90, 91, 92, 93, 94, 95, // 24..31
                      },
                      /* dpi */
                      {
                          100,  200,  300,  400,  500,  600,  700,  800,  // 0..7
                          900,  1000, 1100, 1200, 1300, 1400, 1500, 1600, // 8..15
                          1700, 1800, 1900, 2000, 2100, 2200, 2300, 2400, // 16..23
                          2500, 2600, 2700, 2800, 2900, 3000, 3100, 3200, // 24..31
                      },
                      0x30A, 2, 11),
        // sensor 3
        MakeSensorRow(55,
                      /* code */
                      {
                          1,  2,  3,  4,  5,  6,  7,  8,  // 0..7
                          9,  10, 11, 12, 13, 14, 15, 16, // 8..15
                          17, 18, 19, 20, 21, 22, 23, 24, // 16..23
                          25, 26, 27, 28, 29, 30, 31, 32, // 24..31
                          33, 34, 35, 36, 37, 38, 39, 40, // 32..39
                          41, 42, 43, 44, 45, 46, 47, 48, // 40..47
                          49, 50, 51, 52, 53, 54, 55,     // 48..54
                      },
                      /* auxCode */
                      {
                          1,  2,  3,  4,  5,  6,  7,  8,  // 0..7
                          9,  10, 11, 12, 13, 14, 15, 16, // 8..15
                          17, 18, 19, 20, 21, 22, 23, 24, // 16..23
                          25, 26, 27, 28, 29, 30, 31, 32, // 24..31
                          33, 34, 35, 36, 37, 38, 39, 40, // 32..39
                          41, 42, 43, 44, 45, 46, 47, 48, // 40..47
                          49, 50, 51, 52, 53, 54, 55,     // 48..54
                      },
                      /* dpi */
                      {
                          90,   180,  270,  360,  450,  540,  630,  720,  // 0..7
                          810,  900,  990,  1080, 1170, 1260, 1350, 1440, // 8..15
                          1530, 1620, 1710, 1800, 1890, 1980, 2070, 2160, // 16..23
                          2250, 2340, 2430, 2520, 2610, 2700, 2790, 2880, // 24..31
                          2970, 3060, 3150, 3240, 3330, 3420, 3510, 3600, // 32..39
                          3690, 3780, 3870, 3960, 4050, 4140, 4230, 4320, // 40..47
                          4410, 4500, 4590, 4680, 4770, 4860, 4950,       // 48..54
                      },
                      0x345, 2, 8),
        // sensor 4
        MakeSensorRow(32,
                      /* code */
                      {
                          2,  4,  6,  8,  10, 12, 14, 16, // 0..7
                          18, 20, 22, 24, 26, 28, 30, 32, // 8..15
                          34, 36, 38, 40, 42, 44, 46, 48, // 16..23
                          50, 52, 54, 56, 58, 60, 63, 64, // 24..31
                      },
                      /* auxCode */
                      {
                          2,  4,  6,  8,  10, 12, 14, 16, // 0..7
                          18, 20, 22, 24, 26, 28, 30, 32, // 8..15
                          34, 36, 38, 40, 42, 44, 46, 48, // 16..23
                          50, 52, 54, 56, 58, 60, 63, 64, // 24..31
                      },
                      /* dpi */
                      {
                          100,  200,  300,  400,  500,  600,  700,  800,  // 0..7
                          900,  1000, 1100, 1200, 1300, 1400, 1500, 1600, // 8..15
                          1700, 1800, 1900, 2000, 2100, 2200, 2300, 2400, // 16..23
                          2500, 2600, 2700, 2800, 2900, 3000, 3100, 3200, // 24..31
                      },
                      0x30A, 2, 11),
        {}, // sensor 5: not supported
        {}, // sensor 6: not supported
        {}, // sensor 7: not supported
    }},
    // KX63
    {{
        // sensor 0
        MakeSensorRow(
            11,
            /* code */
            {
                17, 18, 19, 20, 21, 22, 23, 24, // 0..7
                25, 26, 27,                     // 8..10
            },
            /* auxCode */ {},
            /* dpi */
            {
                125, 250, 375, 500, 625, 750, 875, 1000, // 0..7
                1125, 1250, 1375,                        // 8..10
            },
            0x30C, 2, 8),
        // sensor 1
        MakeSensorRow(
            32,
            /* code */
            {
                2,  4,  6,  8,  10, 12, 14, 16, // 0..7
                18, 20, 22, 24, 26, 28, 30, 32, // 8..15
                34, 36, 38, 40, 42, 44, 46, 48, // 16..23
                50, 52, 54, 56, 58, 60, 63, 64, // 24..31
            },
            /* auxCode */ {},
            /* dpi */
            {
                100,  200,  300,  400,  500,  600,  700,  800,  // 0..7
                900,  1000, 1100, 1200, 1300, 1400, 1500, 1600, // 8..15
                1700, 1800, 1900, 2000, 2100, 2200, 2300, 2400, // 16..23
                2500, 2600, 2700, 2800, 2900, 3000, 3100, 3200, // 24..31
            },
            0x30A, 2, 11),
        {}, // sensor 2: not supported
        {}, // sensor 3: not supported
        {}, // sensor 4: not supported
        {}, // sensor 5: not supported
        {}, // sensor 6: not supported
        {}, // sensor 7: not supported
    }},
}};
// clang-format on

// The sensor row of a family and sensor type (low three bits); nullptr for an unknown family.
inline constexpr const SensorRow* SensorRowOf(int family, int sensorType)
{
    // The order of the families in SensorTable must match FamilyIndex: KX52 is 0x07 - 0x06 = 1,
    // the second block.
    const int familyIndex = FamilyIndex(family);
    if (familyIndex < 0)
        return nullptr;
    // Masking keeps the index in 0..7 whatever number comes in, so 0x0A selects sensor 2. An
    // unsupported type still gives a non-null pointer, to a row whose stepCount is 0, as for KX41
    // sensor 1. The pointer refers to the constant table, so the caller does not own it.
    return &SensorTable[static_cast<std::size_t>(familyIndex)]
                       [static_cast<std::size_t>(sensorType & (kSensorTypes - 1))];
}

// Covers both ways a lookup can fail, null for an unknown family and an empty row for an
// unsupported sensor type. Once it returns true, *row can be passed to the step functions.
inline constexpr bool IsSupported(const SensorRow* row)
{
    return row && row->stepCount > 0;
}

// Gate for the step lookups below. Steps count from 0, so KX41 sensor 0 with stepCount 6 accepts 0
// to 5 and refuses -1 and 6.
inline constexpr bool IsUsableStep(const SensorRow& row, int step)
{
    // The range tests have to come before the flag: && stops at the first false one, so a negative
    // step never reaches the cast to size_t, where it would become a huge index.
    return step >= 0 && step < row.stepCount && step < kMaxSensorSteps &&
           row.valid[static_cast<std::size_t>(step)];
}

// The step a level shows for its stored code: the first usable step with that code, else 0.
inline constexpr int StepOfCode(const SensorRow& row, int code)
{
    // The row must belong to the sensor in use, as the same code means different things elsewhere:
    // 65 is step 4 (2400 DPI) in KX41 sensor 0 but step 2 (1200 DPI) in sensor 3.
    for (int k = 0; k < row.stepCount && k < kMaxSensorSteps; ++k)
        if (IsUsableStep(row, k) && row.code[static_cast<std::size_t>(k)] == code)
            return k;
    // A result of 0 can thus mean a match at step 0 or no match at all. On KX52 sensor 1, code 237
    // is not listed and ends here, while 238 gives step 29.
    return 0;
}

// The first usable step showing exactly `dpi`, -1 when there is none.
inline constexpr int StepOfDpi(const SensorRow& row, int dpi)
{
    // The loop may run over the full array because IsUsableStep refuses the padding; a request for
    // 0 DPI therefore finds nothing instead of the first unused entry.
    for (int k = 0; k < kMaxSensorSteps; ++k)
        if (IsUsableStep(row, k) && row.dpi[static_cast<std::size_t>(k)] == dpi)
            return k;
    // There is no rounding to a neighbour: in KX41 sensor 0, 1600 gives step 3, but 1000 gives -1.
    // Unlike in StepOfCode, a miss can be told from step 0.
    return -1;
}

// The codes a step stores: 0 for a step the row does not have.
inline constexpr int CodeAt(const SensorRow& row, int step)
{
    // A returned 0 may also be a genuine code, as for step 0 of KX41 sensor 2, so test the step
    // with IsUsableStep where the difference matters.
    return IsUsableStep(row, step) ? row.code[static_cast<std::size_t>(step)] : 0;
}

// Pass the same step as to CodeAt, so that both codes describe one resolution: step 9 of KX52
// sensor 0 has code 77 and second code 73, for 1000 DPI.
inline constexpr int AuxCodeAt(const SensorRow& row, int step)
{
    return IsUsableStep(row, step) ? row.auxCode[static_cast<std::size_t>(step)] : 0;
}

// Unlike a code, 0 is unambiguous here, since the lowest DPI in the table is 90. For usable steps
// this reverses StepOfDpi: step 3 of KX41 sensor 0 gives 1600, and 1600 gives step 3.
inline constexpr int DpiAt(const SensorRow& row, int step)
{
    return IsUsableStep(row, step) ? row.dpi[static_cast<std::size_t>(step)] : 0;
}

} // namespace vantor
