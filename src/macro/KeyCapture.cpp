/*
 * Turns key events into key codes and bracketed names for two kinds of field. CCmdKeyField keeps
 * its single key to itself, and its owner reads it back, while CKeyInWnd writes each key straight
 * through to the attached image and notifies the sink. In both, a virtual key becomes a key code
 * and then a name, and an empty name rejects the key. The CKeyInWnd event handlers first call
 * Activate, which also checks the indices, then refresh the record address that StoreKey relies
 * on.
 */
#include "macro/KeyCapture.h"

#include "device/IcKX41Vx.h"
#include "model/AddressMap.h"

namespace vantor {

void CCmdKeyField::Open(const CLVCmdList& list)
{
    const int current = list.Current();
    // An empty list gives opcode 0, which has no name, so the field opens blank. A release opcode
    // such as 0x84 shows the name of its press, [A].
    openingOpcode = current < list.RowCount() ? list.Row(current).opcode : 0;
    captured = 0;
    text.assign(BracketedKeyName(openingOpcode));
    color = kStoredKeyColor;
}

void CCmdKeyField::LeftButtonDown()
{
    text.clear();
    color = kCapturedColor;
}

void CCmdKeyField::KeyDown(int virtualKey, const CKeyStateSource& keys)
{
    text.clear();
    color = kCapturedColor;
    const int code = KeyCodeFromVirtualKey(virtualKey, keys);
    const std::u16string_view name = BracketedKeyName(code);
    // The range keeps out codes that are not press opcodes, and the name test keeps out gaps
    // within it. An unknown virtual key gives code 0 and fails here too, leaving the field blank
    // and the captured code unchanged.
    if (code < OpFirstKeyDown || code > OpLastKeyDown || name.empty())
        return;
    text.assign(name);
    captured = code;
}

void CCmdKeyField::KeyUp(int virtualKey)
{
    color = kCapturedColor;
    if (KeyCodeFromVirtualKey(virtualKey) != KeyPrintScreen)
        return;
    text.assign(BracketedKeyName(KeyPrintScreen));
    captured = KeyPrintScreen;
}

std::u16string CCmdKeyField::DisplayText() const
{
    return text + std::u16string(kBlotBlanks, u' ');
}

void CKeyInWnd::Attach(CIcKX41Vx& target, CEditChangeSink& changes)
{
    image = &target;
    sink = &changes;
}

int CKeyInWnd::RecordAddressOf(int family, int profile, int row)
{
    // Profiles count from 1 in the address, so profile 2 asks for 3. For kKX63 every profile maps
    // to 1, so the fields of one row share a record.
    return FunctionParamAddress(family, family == kKX63 ? 1 : profile + 1, row, 0);
}

namespace {

// The index of field (profile, row), -1 for no field.
int FieldIndex(int profile, int row)
{
    // Both indices are checked separately, because row 10 of profile 0 would otherwise alias row 0
    // of profile 1. The last valid pair, (2, 9), gives 29.
    if (profile < 0 || profile >= kKeyFieldProfiles || row < 0 || row >= kKeyFieldRows)
        return -1;
    return profile * kKeyFieldRows + row;
}

} // namespace

KeyComboField* CKeyInWnd::FieldAt(int profile, int row)
{
    const int index = FieldIndex(profile, row);
    return index < 0 ? nullptr : &fields[static_cast<size_t>(index)];
}

const KeyComboField& CKeyInWnd::Field(int profile, int row) const
{
    const int index = FieldIndex(profile, row);
    // A reference cannot be null, so an invalid pair yields field (0, 0), which the caller cannot
    // tell from a real hit.
    return fields[static_cast<size_t>(index < 0 ? 0 : index)];
}

int CKeyInWnd::RecordAddress(int profile, int row) const
{
    return image ? RecordAddressOf(image->Family(), profile, row) : -1;
}

int CKeyInWnd::Activate(int profile, int row)
{
    // A rejected pair leaves the former active field in place. Callers that got 1 may dereference
    // FieldAt without a test.
    if (!FieldAt(profile, row))
        return 0;
    activeProfile = profile;
    activeRow = row;
    return 1;
}

void CKeyInWnd::Append(KeyComboField& field, std::u16string_view name)
{
    if (!field.fieldText.empty())
        field.fieldText += u"+";
    field.fieldText += name;
}

// The caller must set recordAddress first. With nextSlot 2 the code goes to keyData[2] and to
// image byte recordAddress + 2. Without an image or address the field itself still takes the key.
void CKeyInWnd::StoreKey(KeyComboField& field, int code)
{
    if (field.nextSlot >= kFullSlot)
        return;
    const int slot = field.nextSlot;
    field.keyData[static_cast<size_t>(slot)] = static_cast<uint8_t>(code);
    if (image && field.recordAddress >= 0)
        image->SetCell(field.recordAddress + slot, code);
    if (sink)
        sink->SetEditChanged(1);
    Append(field, BracketedKeyName(code));
    ++field.nextSlot;
}

void CKeyInWnd::KeyDown(int profile, int row, int virtualKey, const CKeyStateSource& keys)
{
    if (!Activate(profile, row))
        return;
    KeyComboField& field = *FieldAt(profile, row);
    // Sides are resolved before the repeat test, so left Shift (0xA0) and right Shift (still 0x10)
    // count as different keys.
    const int key = ResolveLeftHand(virtualKey, keys);
    if (key == lastKey)
        return; // auto-repeat of the key held
    lastKey = key;
    const int code = KeyCodeFromVirtualKey(key);
    const std::u16string_view name = BracketedKeyName(code);
    if (name.empty())
        return;
    field.recordAddress = RecordAddress(profile, row);
    // Modifiers share byte 0 and use no slot, so they are accepted even when all three slots are
    // full. Left Ctrl (bit 0) followed by left Shift (bit 1) makes the mask 3.
    if (const int bit = ModifierBit(code)) {
        // A modifier repeating after another key went down gets past the lastKey test; this stops
        // its name from being appended twice.
        if (field.keyData[0] & bit)
            return;
        field.keyData[0] = static_cast<uint8_t>(field.keyData[0] | bit);
        if (image && field.recordAddress >= 0)
            image->SetCell(field.recordAddress, field.keyData[0]);
        if (sink)
            sink->SetEditChanged(1);
        Append(field, name);
    } else {
        // StoreKey would refuse the key as well, but returning here also keeps a full field from
        // being marked touched.
        if (field.nextSlot >= kFullSlot)
            return;
        StoreKey(field, code);
    }
    field.touched = 1;
}

void CKeyInWnd::KeyUp(int profile, int row, int virtualKey)
{
    if (!Activate(profile, row))
        return;
    // Any release ends the repeat filter, so pressing A twice in a row stores it twice.
    lastKey = 0;
    if (virtualKey != VkSnapshot)
        return;
    // Print screen never reports its press; its release stands for it.
    KeyComboField& field = *FieldAt(profile, row);
    field.recordAddress = RecordAddress(profile, row);
    StoreKey(field, KeyPrintScreen);
    field.touched = 1;
}

void CKeyInWnd::Show(int profile, int row)
{
    if (!Activate(profile, row))
        return;
    KeyComboField& field = *FieldAt(profile, row);
    field.recordAddress = RecordAddress(profile, row);
    field.fieldText.clear();
    if (!image || field.recordAddress < 0)
        return;
    for (int i = 0; i < 4; ++i)
        field.keyData[static_cast<size_t>(i)] =
            static_cast<uint8_t>(image->ValueAt(field.recordAddress + i) & 0xFF);
    // Modifiers come first in bit order, whatever the press order was: A then left Ctrl is
    // captured as [A]+[LCtrl] but shown from the image as [LCtrl]+[A].
    for (int bit = 0; bit < 8; ++bit)
        if (field.keyData[0] & (1 << bit))
            Append(field, BracketedKeyName(KeyFirstModifier + bit));
    int slot = 1;
    // The first byte without a name, such as 0, ends the keys and becomes the next free slot. A
    // record of 01 04 00 00 shows [LCtrl]+[A] and leaves nextSlot at 2; three named keys leave it
    // at kFullSlot.
    for (; slot < kFullSlot; ++slot) {
        const std::u16string_view name = BracketedKeyName(field.keyData[static_cast<size_t>(slot)]);
        if (name.empty())
            break;
        Append(field, name);
    }
    field.nextSlot = slot;
}

void CKeyInWnd::ClearField(int profile, int row, int alsoImage)
{
    KeyComboField* field = FieldAt(profile, row);
    if (!field)
        return;
    // Slot 0 is the modifier mask, so keys start at 1.
    field->nextSlot = 1;
    field->keyData = {};
    field->fieldText.clear();
    // Without the image part, the active field, the image and the sink stay as they were.
    if (!alsoImage)
        return;
    Activate(profile, row);
    field->recordAddress = RecordAddress(profile, row);
    if (image && field->recordAddress >= 0)
        for (int i = 0; i < 4; ++i)
            image->SetCell(field->recordAddress + i, 0);
    if (sink)
        sink->SetEditChanged(1);
}

void CKeyInWnd::ClearTouched()
{
    for (KeyComboField& field : fields)
        field.touched = 0;
}

std::u16string CKeyInWnd::DisplayText(int profile, int row) const
{
    return Field(profile, row).fieldText + std::u16string(kBlotBlanks, u' ');
}

Rgb CKeyInWnd::TextColor(int profile, int row) const
{
    // Only ClearTouched resets the flag, so a field keeps its touched colour through Show and
    // ClearField.
    return Field(profile, row).touched ? kTouchedColor : kUntouchedColor;
}

} // namespace vantor
