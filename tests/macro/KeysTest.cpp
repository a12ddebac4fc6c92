/*
 * Checks the path of a key from the platform to the device. Windows messages and Linux scan codes
 * become virtual keys, those become the key codes used in macros, and the key codes get bracketed
 * names. Modifiers need extra care: they arrive as a generic key, and their side comes from the
 * event, from the tracked key state or, for a release, from the remembered press. The last tests
 * type into the key-combination fields and read the result back from the device's edit image,
 * using a simulated bus in place of hardware.
 */
#include "MacroTestSupport.h"
#include "device/IcKX41Vx.h"
#include "macro/KeyCapture.h"
#include "macro/KeyNames.h"
#include "macro/LinuxKeys.h"
#include "macro/WindowsKeys.h"
#include "model/AddressMap.h"
#include "platform/Pauser.h"
#include "platform/SimulatedHidBus.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

namespace vantor {
namespace {

// Without a key state the generic modifiers give their right-hand codes, such as 0x75 for Shift.
// The sided left keys have rows of their own but right Shift, 0xA1, has none, so callers must make
// it generic first. Values outside the table, negative ones included, give 0.
TEST(KeyCodeFromVirtualKey, TableRows)
{
    const VirtualKeyRow cases[] = {
        {0x08, 0x2A},
        {0x0D, 0x28},
        {0x10, 0x75},
        {0x11, 0x74},
        {0x12, 0x76},
        {0x2C, 0x46},
        {0x30, 0x27},
        {0x31, 0x1E},
        {0x41, 0x04},
        {0x5A, 0x1D},
        {0x5D, 0x65},
        {0x60, 0x62},
        {0x69, 0x61},
        {0x6F, 0x54},
        {0x7B, 0x45},
        {0xA0, 0x71},
        {0xA2, 0x70},
        {0xA4, 0x72},
        {0xC0, 0x35},
        {0xDE, 0x34},
        // Outside the table: nothing.
        {0x07, 0},
        {0x6C, 0},
        {0x7C, 0},
        {0xA1, 0},
        {0xDF, 0},
        {0xFF, 0},
        {-1, 0},
        {0x1000, 0},
    };
    for (const VirtualKeyRow& c : cases)
        EXPECT_EQ(KeyCodeFromVirtualKey(c.virtualKey), c.keyCode) << c.virtualKey;
}

// An empty name means that a code has none, so a table row added without a name fails here.
TEST(KeyCodeFromVirtualKey, EveryCodeTheTableGivesHasAName)
{
    for (const VirtualKeyRow& row : kVirtualKeyTable)
        EXPECT_FALSE(BracketedKeyName(row.keyCode).empty()) << row.virtualKey;
}

// The second argument is 0 for a press and 1 for a release. The map remembers the side found at
// the press, because the key state no longer shows it once the key is up. Recording expects
// generic modifiers: the sided VkLeftControl gives 0.
TEST(RecordingKeyMap, ReleaseReportsTheSideOfThePress)
{
    CKeyStateTracker keys;
    CRecordingKeyMap map;
    keys.KeyDown(VkLeftShift);
    EXPECT_EQ(map.KeyCode(VkShift, 0, keys), 0x71);
    keys.KeyUp(VkLeftShift);
    EXPECT_EQ(map.KeyCode(VkShift, 1, keys), 0x71); // the left key is up by now
    keys.KeyDown(VkRightShift);
    EXPECT_EQ(map.KeyCode(VkShift, 0, keys), 0x75);
    EXPECT_EQ(map.KeyCode(VkShift, 1, keys), 0x75);
    EXPECT_EQ(map.KeyCode(VkApps, 0, keys), 0);
    EXPECT_EQ(map.KeyCode(VkLeftControl, 0, keys), 0);
    EXPECT_EQ(map.KeyCode(0x41, 0, keys), 0x04);
}

TEST(KeyNames, NamesAndConversions)
{
    EXPECT_EQ(BracketedKeyName(0x04), u"[A]");
    // A release code has the high bit set and shares the name of its press: 0x84 is 0x04 + 0x80.
    EXPECT_EQ(BracketedKeyName(0x84), u"[A]");
    EXPECT_EQ(BracketedKeyName(0x31), u"[\\]");
    EXPECT_EQ(BracketedKeyName(0x34), u"[\"]");
    EXPECT_EQ(BracketedKeyName(0x77), u"[RWin]");
    for (int none : {0x00, 0x03, 0x32, 0x58, 0x64, 0x66, 0x6F, 0x78, 0xFF, -4, 300})
        EXPECT_TRUE(BracketedKeyName(none).empty()) << none;

    // Codes 0x70 to 0x77 map to the bits of one byte, from 1 for 0x70 to 0x80 for 0x77.
    EXPECT_EQ(ModifierBit(0x70), 1);
    EXPECT_EQ(ModifierBit(0x77), 0x80);
    EXPECT_EQ(ModifierBit(0x6F), 0);

    // The row type is borrowed with its meaning turned round: virtualKey holds the usage passed
    // in, and keyCode holds the virtual key expected back. Both Ctrl usages, 0xE0 and 0xE4, give
    // the generic 0x11.
    const VirtualKeyRow usages[] = {
        {0x04, 0x41}, {0x27, 0x30}, {0x2D, 0x6D}, {0x31, 0x6C}, {0x46, 0x2C},
        {0x53, 0x90}, {0xE0, 0x11}, {0xE3, 0x5B}, {0xE4, 0x11}, {0xE7, 0x5C},
        {0x2E, 0},    {0x65, 0},    {0xE8, 0},
    };
    for (const VirtualKeyRow& u : usages)
        EXPECT_EQ(UsageToVirtualKey(u.virtualKey), u.keyCode) << u.virtualKey;

    // The shift member is no flag but the usage of the left Shift key, 0xE1, or 0 when none is
    // needed. A character the function does not know, such as tab here, gives 0 for both.
    const struct
    {
        char16_t c;
        int usage;
        int shift;
    } chars[] = {
        {u'a', 0x04, 0},    {u'A', 0x04, 0xE1}, {u'0', 0x27, 0}, {u')', 0x27, 0xE1},
        {u'@', 0x1F, 0xE1}, {u'\r', 0x28, 0},   {u' ', 0x2C, 0}, {u'?', 0x38, 0xE1},
        {u'|', 0x31, 0xE1}, {u'~', 0x35, 0xE1}, {u'\t', 0, 0},   {u'\u00e9', 0, 0},
    };
    for (const auto& c : chars) {
        EXPECT_EQ(CharToUsage(c.c).usage, c.usage) << static_cast<int>(c.c);
        EXPECT_EQ(CharToUsage(c.c).shift, c.shift) << static_cast<int>(c.c);
    }
}

// A key state that a key released elsewhere left behind, and the side the event names itself.
struct StaleKeys : CKeyStateSource
{
    int IsKeyDown(int virtualKey) const override { return virtualKey == heldLeft; }
    // Names a side only if the event's key is a sided form of the key asked for. With VkRightMenu
    // as the event, asking for VkMenu returns VkRightMenu, while asking for VkShift returns 0. An
    // event that is itself generic also gives 0.
    int EventSide(int genericKey) const override
    {
        return GenericVirtualKey(eventKey) == genericKey && eventKey != genericKey ? eventKey : 0;
    }
    int heldLeft = 0;
    int eventKey = 0;
};

// The side is settled in a fixed order: first the event's own side, then the left key if the key
// state shows it held, and otherwise the right.
TEST(KeySides, TheEventsOwnSideOutranksTheKeyState)
{
    const struct
    {
        const char* what;
        int heldLeft;
        int eventKey;
        int code;
    } cases[] = {
        {"right Alt while the left one reads held", VkLeftMenu, VkRightMenu, 0x76},
        {"right Ctrl while the left one reads held", VkLeftControl, VkRightControl, 0x74},
        {"left Shift while nothing reads held", 0, VkLeftShift, 0x71},
        {"no side named: the key state decides", VkLeftShift, VkShift, 0x71},
        {"no side named, nothing held: right", 0, VkShift, 0x75},
    };
    for (const auto& c : cases) {
        StaleKeys keys;
        keys.heldLeft = c.heldLeft;
        keys.eventKey = c.eventKey;
        const int generic = GenericVirtualKey(c.eventKey);
        EXPECT_EQ(KeyCodeFromVirtualKey(generic, keys), c.code) << c.what;
        // A new map for each case keeps a side remembered from the previous case out of the
        // result.
        CRecordingKeyMap map;
        EXPECT_EQ(map.KeyCode(generic, 0, keys), c.code) << c.what;
        EXPECT_EQ(map.KeyCode(generic, 1, keys), c.code) << c.what; // the release's side
    }
}

TEST(KeySides, ARecordedReleaseReportsItsOwnSideOrThePressedOne)
{
    StaleKeys keys;
    CRecordingKeyMap map;
    keys.eventKey = VkLeftMenu;
    EXPECT_EQ(map.KeyCode(VkMenu, 0, keys), 0x72); // left Alt down on the surface ...
    keys.eventKey = VkRightMenu;                   // ... released elsewhere; right Alt
    EXPECT_EQ(map.KeyCode(VkMenu, 0, keys), 0x76);
    EXPECT_EQ(map.KeyCode(VkMenu, 1, keys), 0x76) << "not the left side still marked held";

    // Without sides, a forgotten press no longer decides the side of the next release.
    keys.eventKey = VkMenu;
    keys.heldLeft = VkLeftMenu;
    EXPECT_EQ(map.KeyCode(VkMenu, 0, keys), 0x72);
    // Without this call the release below would still report the left Alt remembered from the
    // press, 0x72. After it nothing is known, so the right-hand code 0x76 is the answer.
    map.Forget();
    keys.heldLeft = 0;
    EXPECT_EQ(map.KeyCode(VkMenu, 1, keys), 0x76);

    CKeyStateTracker tracker;
    tracker.KeyDown(VkLeftMenu);
    tracker.SetEventKey(VkLeftMenu);
    EXPECT_EQ(tracker.EventSide(VkMenu), VkLeftMenu);
    EXPECT_EQ(tracker.EventSide(VkShift), 0);
    // Clear drops the held keys and the event's key together, so neither can decide the side of a
    // later event.
    tracker.Clear();
    EXPECT_EQ(tracker.IsKeyDown(VkLeftMenu), 0);
    EXPECT_EQ(tracker.EventSide(VkMenu), 0);
}

// The characters a US keyboard types: every character CharToUsage knows comes back from its usage.
TEST(KeyNames, UsageToCharIsTheInverseOfCharToUsage)
{
    // Covers ASCII without the zero character. The round trip can hold only while no two
    // characters share both usage and shift.
    for (char16_t c = 1; c < 0x80; ++c) {
        const CharUsage u = CharToUsage(c);
        if (u.usage == 0)
            continue;
        // CharToUsage returns the Shift key's usage, while UsageToChar takes a flag, hence the
        // comparison with 0.
        EXPECT_EQ(UsageToChar(u.usage, u.shift != 0), c) << static_cast<int>(c);
    }
    const struct
    {
        int usage;
        int shifted;
        char16_t c;
    } cases[] = {{0x14, 0, u'q'}, {0x14, 1, u'Q'}, {0x1F, 1, u'@'}, {0x2D, 0, u'-'},
                 {0x59, 0, 0},    {0x3A, 0, 0},    {0x00, 0, 0},    {0x65, 1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(UsageToChar(c.usage, c.shifted), c.c) << c.usage;
}

// Windows key messages: virtual key of the user's layout, set-1 scan code with the extended bit.
TEST(WindowsKeys, SidesAndLayoutKeysComeFromTheScanCode)
{
    const struct
    {
        const char* what;
        int virtualKey;
        int scanCode;
        int sided;
    } cases[] = {
        {"left Shift", 0x10, 0x2A, VkLeftShift},
        {"right Shift", 0x10, 0x36, VkRightShift},
        {"left Ctrl", 0x11, 0x1D, VkLeftControl},
        {"right Ctrl", 0x11, 0x11D, VkRightControl},
        {"left Alt", 0x12, 0x38, VkLeftMenu},
        {"right Alt", 0x12, 0x138, VkRightMenu},
        {"French A key gives US Q", 0x41, 0x10, 0x51},
        {"French Q key gives US A", 0x51, 0x1E, 0x41},
        {"German Z key gives US Y", 0x5A, 0x15, 0x59},
        {"German sharp s key gives US minus", 0xDB, 0x0C, 0xBD},
        {"French ampersand key gives US 1", 0x31, 0x02, 0x31},
        {"the 102nd key", 0xE2, 0x56, 0xE2},
        {"keypad 1 keeps its key", 0x61, 0x4F, 0x61},
        {"extended Home keeps its key", 0x24, 0x147, 0x24},
        {"F5 keeps its key", 0x74, 0x3F, 0x74},
        {"a letter without a scan code keeps its key", 0x41, 0, 0x41},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SidedVirtualKeyFromWindowsKey(c.virtualKey, c.scanCode), c.sided) << c.what;
}

// The Linux table against the kernel's own key names.
TEST(LinuxKeys, ScanCodesGiveTheUsLayoutsVirtualKeys)
{
    const ScanCodeRow cases[] = {
        {KEY_A, 0x41},          {KEY_Q, 0x51},          {KEY_Z, 0x5A},
        {KEY_1, 0x31},          {KEY_0, 0x30},          {KEY_MINUS, 0xBD},
        {KEY_EQUAL, 0xBB},      {KEY_ENTER, 0x0D},      {KEY_KPENTER, 0x0D},
        {KEY_LEFTSHIFT, 0xA0},  {KEY_RIGHTSHIFT, 0xA1}, {KEY_LEFTCTRL, 0xA2},
        {KEY_RIGHTCTRL, 0xA3},  {KEY_LEFTALT, 0xA4},    {KEY_RIGHTALT, 0xA5},
        {KEY_LEFTMETA, 0x5B},   {KEY_RIGHTMETA, 0x5C},  {KEY_COMPOSE, 0x5D},
        {KEY_SYSRQ, 0x2C},      {KEY_PAUSE, 0x13},      {KEY_KP0, 0x60},
        {KEY_KP9, 0x69},        {KEY_KPDOT, 0x6E},      {KEY_KPSLASH, 0x6F},
        {KEY_KPASTERISK, 0x6A}, {KEY_KPMINUS, 0x6D},    {KEY_KPPLUS, 0x6B},
        {KEY_F1, 0x70},         {KEY_F10, 0x79},        {KEY_F11, 0x7A},
        {KEY_F12, 0x7B},        {KEY_HOME, 0x24},       {KEY_END, 0x23},
        {KEY_PAGEUP, 0x21},     {KEY_PAGEDOWN, 0x22},   {KEY_UP, 0x26},
        {KEY_DOWN, 0x28},       {KEY_LEFT, 0x25},       {KEY_RIGHT, 0x27},
        {KEY_INSERT, 0x2D},     {KEY_DELETE, 0x2E},     {KEY_GRAVE, 0xC0},
        {KEY_BACKSLASH, 0xDC},  {KEY_APOSTROPHE, 0xDE}, {KEY_SEMICOLON, 0xBA},
        {KEY_LEFTBRACE, 0xDB},  {KEY_RIGHTBRACE, 0xDD}, {KEY_COMMA, 0xBC},
        {KEY_DOT, 0xBE},        {KEY_SLASH, 0xBF},      {KEY_SPACE, 0x20},
        {KEY_TAB, 0x09},        {KEY_BACKSPACE, 0x08},  {KEY_ESC, 0x1B},
        {KEY_CAPSLOCK, 0x14},   {KEY_NUMLOCK, 0x90},    {KEY_SCROLLLOCK, 0x91},
        {KEY_102ND, 0xE2},      {KEY_MUTE, 0},          {0, 0},
    };
    for (const ScanCodeRow& c : cases)
        EXPECT_EQ(VirtualKeyFromScanCode(c.scanCode), c.virtualKey) << c.scanCode;
    // XKB keycodes are the kernel's codes plus 8.
    EXPECT_EQ(VirtualKeyFromXkbKeycode(KEY_A + 8), 0x41);

    // Every scan code appears once, and every key the table gives has a key code or is one of
    // the keys the capture ignores on purpose.
    for (size_t i = 0; i < kLinuxScanCodeTable.size(); ++i)
        for (size_t j = i + 1; j < kLinuxScanCodeTable.size(); ++j)
            EXPECT_NE(kLinuxScanCodeTable[i].scanCode, kLinuxScanCodeTable[j].scanCode);
    for (const ScanCodeRow& row : kLinuxScanCodeTable) {
        // The right-hand modifiers have no key code of their own, so the side is removed before
        // the lookup. Without this step, right Shift would fail the check below.
        const int key = GenericVirtualKey(row.virtualKey);
        EXPECT_TRUE(KeyCodeFromVirtualKey(key) != 0 || row.virtualKey == 0xE2) << row.scanCode;
    }
}

// The sided key goes into the key state and only its generic form into the lookup, which finds the
// side again: left Ctrl gives 0x70, and right Ctrl 0x74 once the left is up. GenericVirtualKey
// returns keys other than modifiers unchanged.
TEST(LinuxKeys, SidedModifiersArriveGenericWithTheirSideInTheKeyState)
{
    CKeyStateTracker keys;
    const int left = VirtualKeyFromScanCode(KEY_LEFTCTRL);
    keys.KeyDown(left);
    EXPECT_EQ(KeyCodeFromVirtualKey(GenericVirtualKey(left), keys), 0x70);
    keys.KeyUp(left);
    const int right = VirtualKeyFromScanCode(KEY_RIGHTCTRL);
    keys.KeyDown(right);
    EXPECT_EQ(KeyCodeFromVirtualKey(GenericVirtualKey(right), keys), 0x74);
    EXPECT_EQ(GenericVirtualKey(0x41), 0x41);
}

class CChangeCounter : public CEditChangeSink
{
public:
    // Counts only the calls that report a change; a call with 0 leaves the count as it is.
    void SetEditChanged(int changed) override { calls += changed ? 1 : 0; }
    int calls = 0;
};

// The key-combination fields over a KX41 edit image.
class KeyComboTest : public ::testing::Test
{
protected:
    KeyComboTest() : image(bus, pauser)
    {
        image.SetModel(0x0603);
        fields.Attach(image, changes);
    }
    // Press and Release always use field (1, 3), the one whose record Stored reads.
    void Press(int vk) { fields.KeyDown(1, 3, vk, keys); }
    void Release(int vk) { fields.KeyUp(1, 3, vk); }
    // Byte 0 of the record holds the modifier bits and bytes 1 to 3 hold up to three keys.
    int Stored(int k) const { return image.ValueAt(KX41Record() + k); }
    // Records start at 17, with 50 bytes for each profile and 4 for each row: 17 + 50 + 12 = 79.
    // It is written out here so that the tests do not rely on RecordAddressOf.
    static int KX41Record() { return 17 + 50 * 1 + 4 * 3; }

    // Members are built in the order they are declared, and image takes bus and pauser in its
    // constructor, so both must stay above it. Fields is attached to image and changes and, being
    // last, is destroyed before them.
    CSimulatedHidBus bus;
    CRecordingPauser pauser;
    CIcKX41Vx image;
    CChangeCounter changes;
    CKeyStateTracker keys;
    CKeyInWnd fields;
};

// The modifier byte joins left Shift, 0x02, and right Ctrl, 0x10, into 0x12, while A goes into the
// first key slot. The text keeps the order of pressing. Only the three new keys count as changes:
// the auto-repeat and the releases add nothing.
TEST_F(KeyComboTest, ModifiersAndKeysInPressOrder)
{
    keys.KeyDown(VkLeftShift);
    Press(VkShift);
    Release(VkShift);
    keys.KeyUp(VkLeftShift);
    Press(0x41);
    Press(0x41); // auto-repeat
    Release(0x41);
    Press(VkControl); // the left key is not down: right Ctrl
    EXPECT_EQ(fields.Field(1, 3).fieldText, u"[LShift]+[A]+[RCtrl]");
    EXPECT_EQ(fields.Field(1, 3).keyData[0], 0x12);
    EXPECT_EQ(fields.Field(1, 3).keyData[1], 0x04);
    EXPECT_EQ(Stored(0), 0x12);
    EXPECT_EQ(Stored(1), 0x04);
    EXPECT_TRUE(image.Cell(KX41Record())->dirty);
    EXPECT_EQ(fields.TextColor(1, 3), kTouchedColor);
    EXPECT_EQ(fields.TextColor(1, 2), kUntouchedColor);
    EXPECT_EQ(changes.calls, 3);
    EXPECT_EQ(fields.ActiveProfile(), 1);
    EXPECT_EQ(fields.ActiveRow(), 3);
}

// E, F and G fill the three slots, so H is dropped. A modifier needs no slot and is still taken
// when they are full, but a second press of it adds no text.
TEST_F(KeyComboTest, AFourthKeyAndARepeatedModifierAreIgnored)
{
    for (int vk : {0x45, 0x46, 0x47, 0x48}) {
        Press(vk);
        Release(vk);
    }
    Press(0xA2);
    Release(0xA2);
    Press(0xA2);
    EXPECT_EQ(fields.Field(1, 3).fieldText, u"[E]+[F]+[G]+[LCtrl]");
    EXPECT_EQ(fields.Field(1, 3).nextSlot, kFullSlot);
    EXPECT_EQ(Stored(3), 0x0A);
}

TEST_F(KeyComboTest, PrintScreenIsCapturedOnRelease)
{
    // Works with no press before it, as this key is captured from its release alone.
    Release(VkSnapshot);
    EXPECT_EQ(fields.Field(1, 3).fieldText, u"[PrtSc]");
    EXPECT_EQ(Stored(1), 0x46);
}

TEST_F(KeyComboTest, ShowReadsTheImageAndClearWritesZeros)
{
    // The values go straight into the cells, as if read from a device, so Show has to build the
    // text from the image alone.
    image.cells[KX41Record()].value = 0x81; // left Ctrl and right Windows
    image.cells[KX41Record() + 1].value = 0x1E;
    image.cells[KX41Record() + 2].value = 0x58; // no name: the walk stops here
    image.cells[KX41Record() + 3].value = 0x05;
    fields.Show(1, 3);
    EXPECT_EQ(fields.Field(1, 3).fieldText, u"[LCtrl]+[RWin]+[1]");
    EXPECT_EQ(fields.Field(1, 3).nextSlot, 2);
    // The next key goes to slot 2, where the walk stopped, and replaces the nameless 0x58 with B,
    // 0x05.
    Press(0x42);
    EXPECT_EQ(Stored(2), 0x05);

    fields.ClearField(1, 3, 1);
    EXPECT_EQ(fields.Field(1, 3).fieldText, u"");
    // Slot numbers are byte positions in the record. Byte 0 belongs to the modifiers, so an empty
    // field starts at 1.
    EXPECT_EQ(fields.Field(1, 3).nextSlot, 1);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Stored(k), 0);
    fields.ClearTouched();
    EXPECT_EQ(fields.TextColor(1, 3), kUntouchedColor);
}

// KX41 and KX52 add 50 bytes for each profile, so profile 2, row 9 lies at 17 + 100 + 36 = 153.
// For KX63 the same pair gives 16 + 36 = 52, with nothing added for the profile. A key for a field
// that does not exist is ignored and reports no change.
TEST_F(KeyComboTest, RecordAddressesOfBothMaps)
{
    EXPECT_EQ(CKeyInWnd::RecordAddressOf(kKX41, 0, 0), 17);
    EXPECT_EQ(CKeyInWnd::RecordAddressOf(kKX52, 2, 9), 17 + 100 + 36);
    EXPECT_EQ(CKeyInWnd::RecordAddressOf(kKX63, 2, 9), 16 + 36);
    fields.KeyDown(3, 0, 0x41, keys); // no such field
    EXPECT_EQ(changes.calls, 0);
}

} // namespace
} // namespace vantor
