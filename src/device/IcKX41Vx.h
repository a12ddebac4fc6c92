#pragma once

#include "device/ModelTable.h"
#include "platform/HidBackend.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vantor {

class CPauser;

// One byte of mouse memory as the PC knows it.
struct ImageCell
{
    uint8_t loaded = 0; // read from the mouse or written to it successfully
    uint8_t dirty = 0;  // the PC holds a value the mouse has not received yet
    int32_t value = 0;  // only the low 8 bits are ever sent
    uint8_t mouse = 0;  // what the mouse holds, as last read or written; meaningful when loaded
};

// Channel status codes.
inline constexpr int kStatusLibrariesLoaded = -2;
inline constexpr int kStatusEmptyPath = -3;
inline constexpr int kStatusOpenFailed = -4;
inline constexpr int kStatusNoDevice = -5;
inline constexpr int kStatusFetchFailed = -6;
inline constexpr int kStatusSendFailed = -7;

inline constexpr int kDevicePathChars = 255; // devicePath holds 255 characters and its terminator
inline constexpr int kFailedReportPauseMs = 120;
inline constexpr int kPacingPauseMs = 20;
inline constexpr int kCommandAttempts = 20;

// Hears every byte a channel's exchanges find on the mouse or leave there: what the mouse holds
// has one owner, the edit image, and the other channel to the same mouse tells it through this.
class CMouseBytesSink
{
public:
    virtual ~CMouseBytesSink() = default;
    virtual void MouseByte(int address, int value) = 0;
};

// The channel to one mouse (6-byte feature reports, one open and close per exchange) and the
// image of its configuration memory.
class CIcKX41Vx
{
public:
    CIcKX41Vx(CHidBackend& backend, CPauser& pauser);
    virtual ~CIcKX41Vx();

    CIcKX41Vx(const CIcKX41Vx&) = delete;
    CIcKX41Vx& operator=(const CIcKX41Vx&) = delete;

    // Image and channel.
    void Reset();
    int SetModel(int code);
    int SetDevicePath(std::u16string_view path);
    int IsSamePath(std::u16string_view path) const;
    int SetCell(int address, int value);
    int SendReport();
    int FetchReport();

    // Commands.
    int ReadByte(int address, int& value);
    int WriteByte(int address, int value);
    int SendControl(int p1, int p2, int p3);
    int ReadByteVerified(int address, int& value);
    int OpenAndIdentify(std::u16string_view path);

    // Reads `address` into its cell (loaded, not dirty); 1 on success, the cell untouched
    // otherwise.
    int ReadCell(int address);
    // Writes the cell's value to the mouse; on success the cell is loaded and no longer dirty.
    int WriteCell(int address);

    // The mouse holds `value` at `address` (learnt by another channel): the cell knows it. A cell
    // without the user's change shows the mouse's byte; a changed cell keeps the user's byte and
    // stays changed while the mouse holds another. 1 when the cell's value changed.
    int KnowMouseByte(int address, int value);

    // The family of the model code (its high byte).
    int Family() const { return FamilyOf(modelCode); }
    // The cell at `address`, or nullptr outside the 8192 cells.
    ImageCell* Cell(int address);
    const ImageCell* Cell(int address) const;
    // Cell value, 0 outside the image.
    int ValueAt(int address) const;

    std::array<ImageCell, kImageCells> cells{};
    HidReport report{};
    std::u16string devicePath;
    // Told before each further attempt of a command the mouse did not answer (attempt 2..20), so
    // that a program without a window can say why it waits.
    std::function<void(int attempt, int attempts)> retrying;
    int status = 0;
    int modelCode = kDefaultModelCode;
    int imageSize = kDefaultImageSize;
    uint8_t pacing = 1;
    // Told of every byte this channel reads or writes; nullptr for none.
    CMouseBytesSink* mouseBytes = nullptr;

private:
    int Exchange(bool send);
    void NoteRetry(int attempt) const;

    CHidBackend* backend;
    CPauser* pauser;
};

} // namespace vantor
