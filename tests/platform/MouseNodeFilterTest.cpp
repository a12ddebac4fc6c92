/*
 * Feeds a table of node events to CMouseNodeFilter and checks which of them it answers with true.
 * Each row is a sequence: Present only records a node, while Arrived and Removed return whether
 * the event is to be passed on. The filter remembers paths between events, so the answer to a
 * removal depends on what earlier events in the same row said about that path.
 */
#include "platform/MouseNodeFilter.h"
#include "Descriptors.h"

#include <gtest/gtest.h>

namespace vantor {
namespace {

// Node events in order, and which of them reach the device table.
TEST(MouseNodeFilter, OnlyNodesThatCanBeAMouseAreTold)
{
    // The first 39 bytes stop short of the mouse collection, so this counts as a keyboard alone.
    const std::vector<uint8_t> keyboard(descriptors::kKeyboardConsumerMouseVendor.begin(),
                                        descriptors::kKeyboardConsumerMouseVendor.begin() + 39);
    // One empty application collection on the Generic Desktop page with usage 5, a game pad: well
    // formed, but its top-level usage is not a mouse.
    const std::vector<uint8_t> gamepad = {0x05, 0x01, 0x09, 0x05, 0xA1, 0x01, 0xC0};
    const std::vector<uint8_t>* unreadable = nullptr;
    enum Kind
    {
        Present,
        Add,
        Remove
    };
    struct Event
    {
        Kind kind;
        const char16_t* path;
        // Null on an Add means the node could not be read, which counts as a possible mouse while
        // wanted is true. On a Remove it is unused.
        const std::vector<uint8_t>* descriptor;
        // Has to be false for Present, which gives no answer to compare.
        bool told;
        bool wanted = true; // the sink takes the device's ids for a candidate
    };
    struct Case
    {
        const char* name;
        // Order matters within a row: when /dev/hidraw3 arrives as a mouse and then again as a
        // keyboard, the second arrival replaces the first, so the removal is not told.
        std::vector<Event> events;
    } const cases[] = {
        {"a mouse comes and goes",
         {{Add, u"/dev/hidraw3", &descriptors::kBootMouse, true},
          {Remove, u"/dev/hidraw3", nullptr, true}}},
        {"the interface with a mouse among other collections",
         {{Add, u"/dev/hidraw4", &descriptors::kKeyboardConsumerMouseVendor, true},
          {Remove, u"/dev/hidraw4", nullptr, true}}},
        {"a keyboard and a gamepad are never told",
         {{Add, u"/dev/hidraw5", &keyboard, false},
          {Add, u"/dev/hidraw6", &gamepad, false},
          {Remove, u"/dev/hidraw5", nullptr, false},
          {Remove, u"/dev/hidraw6", nullptr, false}}},
        {"a node that cannot be read may be a mouse",
         {{Add, u"/dev/hidraw7", unreadable, true}, {Remove, u"/dev/hidraw7", nullptr, true}}},
        {"a mouse present at start is told when it goes",
         {{Present, u"/dev/hidraw1", &descriptors::kBootMouse, false},
          {Present, u"/dev/hidraw2", &keyboard, false},
          {Remove, u"/dev/hidraw1", nullptr, true},
          {Remove, u"/dev/hidraw2", nullptr, false}}},
        {"a removal is told once",
         {{Add, u"/dev/hidraw3", &descriptors::kBootMouse, true},
          {Remove, u"/dev/hidraw3", nullptr, true},
          {Remove, u"/dev/hidraw3", nullptr, false}}},
        {"a mouse of another maker is never told",
         {{Add, u"/dev/hidraw3", &descriptors::kBootMouse, false, false},
          {Remove, u"/dev/hidraw3", nullptr, false},
          {Present, u"/dev/hidraw4", &descriptors::kBootMouse, false, false},
          {Remove, u"/dev/hidraw4", nullptr, false}}},
        {"ids decide even when the descriptor cannot be read",
         {{Add, u"/dev/hidraw3", unreadable, false, false}}},
        {"a node number reused by a keyboard",
         {{Add, u"/dev/hidraw3", &descriptors::kBootMouse, true},
          {Add, u"/dev/hidraw3", &keyboard, false},
          {Remove, u"/dev/hidraw3", nullptr, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new filter for each row, because rows reuse paths such as /dev/hidraw3 and a
        // remembered mouse would change the next row's answers.
        CMouseNodeFilter filter;
        for (size_t i = 0; i < c.events.size(); ++i) {
            const Event& e = c.events[i];
            bool told = false;
            if (e.kind == Present)
                filter.Present(e.path, e.wanted, e.descriptor);
            else if (e.kind == Add)
                told = filter.Arrived(e.path, e.wanted, e.descriptor);
            else
                told = filter.Removed(e.path);
            EXPECT_EQ(told, e.told) << "event " << i;
        }
    }
}

} // namespace
} // namespace vantor
