#pragma once

#include "macro/CmdList.h"
#include "macro/KeyNames.h"

#include <array>
#include <cstdint>
#include <string>

namespace vantor {

class CIcKX41Vx;

// A text colour of the capture fields.
struct Rgb
{
    int red;
    int green;
    int blue;
    bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kCapturedColor = {255, 0, 0};
inline constexpr Rgb kStoredKeyColor = {0, 0, 255};
inline constexpr Rgb kTouchedColor = {0, 145, 145};
inline constexpr Rgb kUntouchedColor = {145, 145, 145};

// The fields draw their text followed by this many blanks, which blots out a longer earlier text.
inline constexpr int kBlotBlanks = 57;

// The key field of the Keyboard edit dialog: the key the row held when the dialog opened, the
// key captured since, and what the field shows.
class CCmdKeyField
{
public:
    // Takes the current row of `list`: its opcode and the name of its key in blue.
    void Open(const CLVCmdList& list);
    // A click empties the field for a new key.
    void LeftButtonDown();
    // A key press captures any key with a name; `keys` tells the sides of the modifiers.
    void KeyDown(int virtualKey, const CKeyStateSource& keys);
    // Print screen reports only its release, which is captured.
    void KeyUp(int virtualKey);

    int OpeningOpcode() const { return openingOpcode; }
    // The captured press code 0x04..0x77, 0 when nothing was captured.
    int CapturedKey() const { return captured; }
    const std::u16string& Text() const { return text; }
    std::u16string DisplayText() const;
    Rgb Color() const { return color; }

private:
    int openingOpcode = 0;
    int captured = 0;
    std::u16string text;
    Rgb color = kStoredKeyColor;
};

// Told when a capture changed the edit image, so the window shows its changed state.
class CEditChangeSink
{
public:
    virtual ~CEditChangeSink() = default;
    virtual void SetEditChanged(int changed) = 0;
};

// One key-combination field: a modifier mask and up to three keys in press order.
struct KeyComboField
{
    std::array<uint8_t, 9> keyData{}; // byte 0 the modifier mask, bytes 1..3 the keys
    int nextSlot = 1;                 // the next free key slot, 4 when full
    std::u16string fieldText;
    int touched = 0;
    int recordAddress = 0;
};

inline constexpr int kKeyFieldProfiles = 3;
inline constexpr int kKeyFieldRows = 10;
inline constexpr int kFullSlot = 4;

// The 30 key-combination fields of the button pages (three profiles by ten button rows) and the
// capture that fills them, writing each captured key into the edit image at once.
class CKeyInWnd
{
public:
    void Attach(CIcKX41Vx& image, CEditChangeSink& sink);

    // The image address of a field's four bytes for the family.
    static int RecordAddressOf(int family, int profile, int row);

    // Makes (profile, row) the active field; 0 when there is no such field.
    int Activate(int profile, int row);
    // Key events of the field (profile, row), which becomes the active field.
    void KeyDown(int profile, int row, int virtualKey, const CKeyStateSource& keys);
    void KeyUp(int profile, int row, int virtualKey);
    // Fills the field from its image record and makes it active.
    void Show(int profile, int row);
    // Empties the field; with `alsoImage` its four image bytes become 0.
    void ClearField(int profile, int row, int alsoImage);
    // A connection starts every field untouched.
    void ClearTouched();
    // The keyboard went elsewhere: a key released there must not read as held on its next press.
    void ForgetLastKey() { lastKey = 0; }

    const KeyComboField& Field(int profile, int row) const;
    int ActiveProfile() const { return activeProfile; }
    int ActiveRow() const { return activeRow; }
    std::u16string DisplayText(int profile, int row) const;
    Rgb TextColor(int profile, int row) const;

private:
    KeyComboField* FieldAt(int profile, int row);
    void Append(KeyComboField& field, std::u16string_view name);
    void StoreKey(KeyComboField& field, int code);
    int RecordAddress(int profile, int row) const;

    std::array<KeyComboField, kKeyFieldProfiles * kKeyFieldRows> fields{};
    int lastKey = 0;
    int activeProfile = 0;
    int activeRow = 0;
    CIcKX41Vx* image = nullptr;
    CEditChangeSink* sink = nullptr;
};

} // namespace vantor
