// The model table checked against the numbers of the protocol's own table, written out here
// rather than read back from the table under test.
#include "device/ModelTable.h"
#include "device/IcKX41Vx.h"
#include "platform/Pauser.h"
#include "platform/SimulatedHidBus.h"

#include <gtest/gtest.h>

namespace vantor {
namespace {

struct ModelRow
{
    int code;
    int family;
    int imageSize;
    int pacing;
    int signature2;
    int intervalMs;
};

// clang-format off
constexpr ModelRow kRows[] = {
    // code   family  size  pacing  0xBB  interval
    {0x0603, 0x06,   6169,  0,     0x54,  10},
    {0x0701, 0x07,   6169,  0,     0x70,  10},
    {0x0703, 0x07,   6892,  0,     0x70,  10},
    {0x0704, 0x07,   6892,  0,     0x70,  10},
    {0x0705, 0x07,   6892,  0,     0x70,  10},
    {0x0706, 0x07,   6892,  0,     0x70,  10},
    {0x0801, 0x08,   1024,  1,     0x58,  20},
    {0x0802, 0x08,   1024,  1,     0x58,  10},
};
// clang-format on

// A mouse that answers 0x6D at 0xBA and the given byte at 0xBB, with an image set to `code`.
struct Identified
{
    Identified(int code, uint8_t atBB)
    {
        SimIdentity id;
        id.vendorId = 0x3A1D;
        id.productId = 0x0066;
        id.version = static_cast<uint16_t>(code);
        std::vector<uint8_t> memory(8192, 0);
        memory[0xBA] = 0x6D;
        memory[0xBB] = atBB;
        path = bus.Plug(std::make_shared<CSimulatedMouse>(id, memory));
        image.Reset();
        image.SetModel(code);
        image.SetDevicePath(path);
    }
    CRecordingPauser pauser;
    CSimulatedHidBus bus;
    CIcKX41Vx image{bus, pauser};
    std::u16string path;
};

TEST(ModelTable, EveryModelCodeAndWhatItImplies)
{
    for (const ModelRow& row : kRows) {
        SCOPED_TRACE(row.code);
        Identified f(row.code, static_cast<uint8_t>(row.signature2));
        EXPECT_EQ(f.image.modelCode, row.code);
        EXPECT_EQ(f.image.imageSize, row.imageSize);
        EXPECT_EQ(f.image.pacing, row.pacing);
        EXPECT_EQ(FamilyOf(row.code), row.family);
        EXPECT_EQ(JobIntervalFor(row.code), row.intervalMs);

        // Pacing: a pause of 20 ms after the request and after the reply of every read.
        int value = -1;
        f.pauser.pauses.clear();
        ASSERT_EQ(f.image.ReadByte(0xBA, value), 1);
        EXPECT_EQ(value, 0x6D);
        const std::vector<int> paced = {20, 20};
        EXPECT_EQ(f.pauser.pauses, row.pacing ? paced : std::vector<int>{});

        // Identified by its own second signature, refused with another family's.
        EXPECT_EQ(f.image.OpenAndIdentify(f.path), 1);
        for (int other : {0x54, 0x70, 0x58}) {
            if (other == row.signature2)
                continue;
            Identified wrong(row.code, static_cast<uint8_t>(other));
            EXPECT_EQ(wrong.image.OpenAndIdentify(wrong.path), 0) << other;
        }
    }
    EXPECT_EQ(kModelTable.size(), std::size(kRows));
}

TEST(ModelTable, CodesOutsideTheTableKeepTheDefaults)
{
    for (int code :
         {0x0000, 0x0600, 0x0602, 0x0604, 0x0700, 0x0702, 0x0707, 0x0800, 0x0803, 0x0901, 0xFFFF}) {
        SCOPED_TRACE(code);
        Identified f(code, 0x54);
        EXPECT_EQ(f.image.SetModel(code), 0);
        EXPECT_EQ(f.image.modelCode, 0x0603);
        EXPECT_EQ(f.image.imageSize, 6169);
        EXPECT_EQ(f.image.pacing, 1);
        EXPECT_EQ(JobIntervalFor(code), 10);
        // Identified against the KX41 signature.
        EXPECT_EQ(f.image.OpenAndIdentify(f.path), 1);
    }
}

TEST(ModelTable, SupportedDevicesAndSearchWindow)
{
    EXPECT_EQ(kLowestVersion, 0x0603);
    EXPECT_EQ(kHighestVersion, 0x0706);
    EXPECT_EQ(kSignatureAddress1, 0xBA);
    EXPECT_EQ(kSignatureAddress2, 0xBB);
    EXPECT_EQ(kSignatureByte1, 0x6D);
    struct Pair
    {
        uint16_t productId;
        int layout;
    } const pairs[] = {{0x0066, 0}, {0x0121, 1}, {0x0801, 2}};
    for (const Pair& p : pairs) {
        EXPECT_EQ(LayoutIndexOf(0x3A1D, p.productId), p.layout);
        EXPECT_EQ(LayoutIndexOf(0x3A1E, p.productId), -1);
        EXPECT_EQ(LayoutIndexOf(0x1234, p.productId, 0x1234), p.layout);
    }
    EXPECT_EQ(LayoutIndexOf(0x3A1D, 0x0067), -1);
}

} // namespace
} // namespace vantor
