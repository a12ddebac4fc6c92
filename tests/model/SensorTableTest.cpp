/*
 * Compares the sensor table with a second, independent description of it, in which a row is given
 * as functions from step to value instead of copied arrays. Cases() holds that description and
 * feeds two tests: one compares the cells, the other takes its size as the number of supported
 * rows. A third test covers the lookups between step, code, aux code and DPI, including values
 * that are not found.
 */
#include "model/SensorTable.h"

#include <gtest/gtest.h>

#include <functional>

namespace vantor {
namespace {

// One supported row as published: step formulas with their exceptions.
struct SensorCase
{
    const char* name;
    int family;
    int type;
    int steps;
    std::function<int(int)> code;
    std::function<int(int)> auxCode; // nullptr: not used, all 0
    std::function<int(int)> dpi;
    int picture;
    int marginLeft;
    int marginRight;
};

std::function<int(int)> List(std::vector<int> values)
{
    // The lambda keeps its own copy of the list, because the parameter is gone by the time it is
    // called. at() throws for a step beyond the list instead of reading past it.
    return [values](int k) { return values.at(static_cast<size_t>(k)); };
}

// Yields first + stride * k, with one step allowed to break the formula: Linear(5, 8, 29, 238)
// gives 5, 13, 21 and so on, but 238 at step 29 instead of 237. The default exceptStep of -1
// matches no step, since steps count from 0.
std::function<int(int)> Linear(int first, int stride, int exceptStep = -1, int exceptValue = 0)
{
    return [=](int k) { return k == exceptStep ? exceptValue : first + stride * k; };
}

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<SensorCase>& Cases()
{
    static const std::vector<SensorCase> cases = {
        {"KX41 0", kKX41, 0, 6, List({0, 64, 128, 1, 65, 129}), nullptr,
         List({400, 600, 800, 1600, 2400, 3200}), 0x1FF, 7, 9},
        {"KX41 2", kKX41, 2, 4, List({0, 1, 2, 3}), nullptr, List({400, 800, 1600, 2000}), 0x1FE, 6,
         9},
        {"KX41 3", kKX41, 3, 4, List({0, 1, 65, 129}), nullptr, List({400, 800, 1200, 1600}), 0x1FD,
         6, 9},
        {"KX41 4", kKX41, 4, 7, List({1, 2, 3, 4, 5, 6, 7}), nullptr,
         List({400, 800, 1200, 1600, 2000, 2400, 3200}), 0x200, 7, 8},
        {"KX41 5", kKX41, 5, 4, List({0, 1, 65, 129}), nullptr, List({400, 800, 1200, 1600}), 0x1FD,
         6, 9},
        {"KX41 6", kKX41, 6, 6, List({0, 64, 1, 2, 3, 130}), nullptr,
         List({400, 600, 800, 1200, 1600, 2400}), 0x31A, 7, 8},
        {"KX52 0", kKX52, 0, 24, Linear(5, 8), Linear(64, 1), Linear(100, 100), 0x309, 2, 8},
        {"KX52 1", kKX52, 1, 32, Linear(5, 8, 29, 238), Linear(64, 1), Linear(125, 125), 0x30B, 2,
         11},
        {"KX52 2", kKX52, 2, 32, Linear(5, 8, 29, 238), Linear(64, 1), Linear(100, 100), 0x30A, 2,
         11},
        {"KX52 3", kKX52, 3, 55, Linear(1, 1), Linear(1, 1), Linear(90, 90), 0x345, 2, 8},
        {"KX52 4", kKX52, 4, 32, Linear(2, 2, 30, 63), Linear(2, 2, 30, 63), Linear(100, 100),
         0x30A, 2, 11},
        {"KX63 0", kKX63, 0, 11, Linear(17, 1), nullptr, Linear(125, 125), 0x30C, 2, 8},
        {"KX63 1", kKX63, 1, 32, Linear(2, 2, 30, 63), nullptr, Linear(100, 100), 0x30A, 2, 11},
    };
    return cases;
}

TEST(SensorTable, SupportedRowsCellByCell)
{
    for (const SensorCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const SensorRow* row = SensorRowOf(c.family, c.type);
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(row->stepCount, c.steps);
        // Runs over the full capacity rather than c.steps, so that the cells behind the last used
        // step are proved to be 0 too.
        for (int k = 0; k < kMaxSensorSteps; ++k) {
            SCOPED_TRACE(k);
            const bool used = k < c.steps;
            EXPECT_EQ(row->valid[k], used ? 1 : 0);
            // Testing used first matters: a List function would throw if it were asked for a step
            // it does not have.
            EXPECT_EQ(row->code[k], used ? c.code(k) : 0);
            EXPECT_EQ(row->auxCode[k], used && c.auxCode ? c.auxCode(k) : 0);
            EXPECT_EQ(row->dpi[k], used ? c.dpi(k) : 0);
        }
        EXPECT_EQ(row->sliderPicture, c.picture);
        EXPECT_EQ(row->sliderMarginLeft, c.marginLeft);
        EXPECT_EQ(row->sliderMarginRight, c.marginRight);
    }
}

TEST(SensorTable, OnlyThePublishedRowsAreSupported)
{
    int supported = 0;
    for (int family : {kKX41, kKX52, kKX63})
        for (int type = 0; type < kSensorTypes; ++type)
            supported += IsSupported(SensorRowOf(family, type)) ? 1 : 0;
    // Equal counts close the gap left by the cell test, which would not notice a supported row
    // that Cases() lacks.
    EXPECT_EQ(supported, static_cast<int>(Cases().size()));
    for (int type : {1, 7})
        EXPECT_FALSE(IsSupported(SensorRowOf(kKX41, type)));
    for (int type : {5, 6, 7})
        EXPECT_FALSE(IsSupported(SensorRowOf(kKX52, type)));
    EXPECT_FALSE(IsSupported(SensorRowOf(kKX63, 2)));
    EXPECT_EQ(SensorRowOf(0x05, 0), nullptr);
    // 0x0C is binary 1100; its low three bits are 100, which is type 4.
    EXPECT_EQ(SensorRowOf(kKX41, 0x0C), SensorRowOf(kKX41, 4)); // only bits 0-2 select
}

TEST(SensorTable, StepLookups)
{
    const SensorRow& kx41 = *SensorRowOf(kKX41, 4);
    EXPECT_EQ(StepOfDpi(kx41, 1600), 3);
    EXPECT_EQ(CodeAt(kx41, 3), 4);
    EXPECT_EQ(StepOfDpi(kx41, 1500), -1);
    EXPECT_EQ(StepOfDpi(kx41, 0), -1); // unused steps hold 0 but are not usable
    EXPECT_EQ(StepOfCode(kx41, 7), 6);
    EXPECT_EQ(StepOfCode(kx41, 99), 0); // a foreign code shows as the lowest step
    EXPECT_EQ(CodeAt(kx41, 7), 0);
    EXPECT_EQ(CodeAt(kx41, -1), 0);

    const SensorRow& kx52 = *SensorRowOf(kKX52, 1);
    EXPECT_EQ(CodeAt(kx52, 29), 238);
    // The aux code has no exception at step 29: 64 + 29 = 93, and the DPI is 125 * 30 = 3750.
    EXPECT_EQ(AuxCodeAt(kx52, 29), 93);
    EXPECT_EQ(DpiAt(kx52, 29), 3750);
    EXPECT_EQ(StepOfCode(kx52, 238), 29);
    // 237 is what the formula would give at step 29, but no step holds it, so the lookup falls
    // back to step 0.
    EXPECT_EQ(StepOfCode(kx52, 237), 0);
    // KX41 sensor 0 repeats no code; the first matching step wins where codes repeat.
    EXPECT_EQ(StepOfCode(*SensorRowOf(kKX41, 0), 1), 3);
}

} // namespace
} // namespace vantor
