// Why no mouse can be used, as data for vantorctl's JSON: a code and the node, beside the words.
#include "device/AccessCheck.h"
#include "device/ModelTable.h"
#include "device/SimulatedFactory.h"
#include "platform/SimulatedHidBus.h"

#include <gtest/gtest.h>

namespace vantor {
namespace {

TEST(AccessProblem, NamesTheCodeAndTheNode)
{
    struct Case
    {
        const char* what;
        bool plug;
        // Passed to the search, not to the mouse: the 0x1234 row plugs in the same mouse as the
        // others, so its refused open must not count as a problem.
        uint16_t vendorId;
        // The answer the callback gives for whatever path it is asked about, so no real device
        // node needs to exist.
        bool canOpen;
        bool listable;
        const char* code;
        const char* node;
    };
    const Case cases[] = {
        {"no mouse", false, kMakerVendorId, true, true, "", ""},
        {"a mouse this user may open", true, kMakerVendorId, true, true, "", ""},
        {"a mouse this user may not open", true, kMakerVendorId, false, true, "no-access",
         "/dev/hidraw7"},
        {"another maker's mouse, not openable", true, 0x1234, false, true, "", ""},
        {"no listing at all", false, kMakerVendorId, true, false, "no-listing", ""},
    };
    for (const Case& c : cases) {
        CSimulatedHidBus bus;
        if (c.plug)
            bus.Plug(MakeFactoryMouse(0x0603), u"/dev/hidraw7");
        // This alone separates the first row from the last: both have an empty bus, but 0 here
        // must give "no-listing" instead of no problem.
        bus.available = c.listable ? 1 : 0;
        const AccessProblem problem =
            FindAccessProblem(bus, c.vendorId, [&c](const std::string&) { return c.canOpen; });
        EXPECT_EQ(problem.code, QString::fromLatin1(c.code)) << c.what;
        EXPECT_EQ(problem.node, QString::fromLatin1(c.node)) << c.what;
        // Code and text come together or not at all; "no-listing" has both, yet no node.
        EXPECT_EQ(problem.text.isEmpty(), problem.code.isEmpty()) << c.what;
        if (!problem.node.isEmpty()) {
            EXPECT_TRUE(problem.text.contains(problem.node)) << c.what;
        }
        // The hint must match the problem's text word for word, empty when there is none.
        EXPECT_EQ(AccessHint(bus, c.vendorId, [&c](const std::string&) { return c.canOpen; }),
                  problem.text)
            << c.what;
    }
}

} // namespace
} // namespace vantor
