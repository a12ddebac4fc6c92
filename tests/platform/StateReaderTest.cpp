// The simulate-state reader on bytes in memory: what the fuzzer found slow stays bounded.
#include "platform/SimulatedHidBus.h"

#include <gtest/gtest.h>

namespace vantor {
namespace {

QByteArray State(int mice, int pathLength)
{
    QByteArray text = "vantor-sim-state 1\n";
    for (int i = 0; i < mice; ++i) {
        QByteArray path = "/dev/hidraw-sim" + QByteArray::number(i) + "-";
        path += QByteArray(std::max<qsizetype>(0, pathLength - path.size()), 'x');
        text += "mouse 3a1d 0066 0603 " + path + "\n00ff\n";
    }
    return text;
}

TEST(StateReader, ManyMiceOrLongPathsAreRefusedAsAWhole)
{
    // The fuzzer's slow input: thousands of mice with long paths made every further mouse slower
    // to plug than the last. No bus the program lists holds more than a device table.
    struct Case
    {
        const char* name;
        int mice;
        int pathLength;
        int accepted;
    };
    const Case cases[] = {
        {"a device table's worth of mice", 127, 40, 1},
        {"one mouse more", 128, 40, 0},
        {"thousands of mice", 4000, 40, 0},
        {"the longest path", 1, 259, 1},
        {"a path one longer", 1, 260, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSimulatedHidBus bus;
        EXPECT_EQ(bus.ParseState(State(c.mice, c.pathLength)), c.accepted);
        EXPECT_EQ(bus.Paths().size(), c.accepted ? static_cast<size_t>(c.mice) : 0u);
    }
}

TEST(StateReader, AStateItAcceptsWritesBackToTheSameState)
{
    // Found by the fuzzer: a path of bytes that are no characters grew when written back (each
    // became a three-byte replacement character) past the longest path, so that the state the
    // program wrote could not be read again.
    const QByteArray path = "/dev/" + QByteArray(200, '\xff');
    const QByteArray text = "vantor-sim-state 1\nmouse 3a1d 0066 0603 " + path + "\n00ff\n";
    CSimulatedHidBus bus;
    ASSERT_EQ(bus.ParseState(text), 1);
    const QByteArray written = bus.FormatState();
    CSimulatedHidBus again;
    ASSERT_EQ(again.ParseState(written), 1);
    EXPECT_EQ(again.FormatState(), written);
}

} // namespace
} // namespace vantor
