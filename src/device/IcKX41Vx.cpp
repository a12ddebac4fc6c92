#include "device/IcKX41Vx.h"

#include "platform/Pauser.h"

namespace vantor {

CIcKX41Vx::CIcKX41Vx(CHidBackend& backend_, CPauser& pauser_) : backend(&backend_), pauser(&pauser_)
{
    status = backend->IsAvailable() ? kStatusLibrariesLoaded : 0;
}

CIcKX41Vx::~CIcKX41Vx() = default;

void CIcKX41Vx::Reset()
{
    devicePath.clear();
    status = 0;
    cells.fill(ImageCell{});
    modelCode = kDefaultModelCode;
    imageSize = kDefaultImageSize;
    pacing = 1;
}

int CIcKX41Vx::SetModel(int code)
{
    const ModelInfo* info = FindModel(code);
    if (!info)
        return 0;
    modelCode = info->modelCode;
    imageSize = info->imageSize;
    pacing = info->pacing;
    return 1;
}

// A path longer than the field is refused like an empty one rather than cut, so that no exchange
// ever goes to a truncated path.
int CIcKX41Vx::SetDevicePath(std::u16string_view path)
{
    // A refusal also drops the previous path, so later exchanges stop at kStatusNoDevice instead
    // of reaching the old device.
    if (path.empty() || path.size() > static_cast<size_t>(kDevicePathChars)) {
        status = kStatusEmptyPath;
        devicePath.clear();
        return 0;
    }
    devicePath = std::u16string(path);
    return 1;
}

int CIcKX41Vx::IsSamePath(std::u16string_view path) const
{
    return devicePath == path ? 1 : 0;
}

ImageCell* CIcKX41Vx::Cell(int address)
{
    if (address < 0 || address >= kImageCells)
        return nullptr;
    return &cells[static_cast<size_t>(address)];
}

const ImageCell* CIcKX41Vx::Cell(int address) const
{
    if (address < 0 || address >= kImageCells)
        return nullptr;
    return &cells[static_cast<size_t>(address)];
}

int CIcKX41Vx::ValueAt(int address) const
{
    const ImageCell* cell = Cell(address);
    return cell ? cell->value : 0;
}

int CIcKX41Vx::SetCell(int address, int value)
{
    ImageCell* cell = Cell(address);
    if (!cell)
        return 0;
    // An unloaded cell becomes dirty even on a match, since its value says nothing about the
    // mouse. Going from 5 to 6 and back to 5 also leaves the cell dirty, because the mouse field
    // is not compared.
    if (cell->loaded && cell->value == value)
        return 0;
    cell->value = value;
    cell->dirty = 1;
    return 1;
}

int CIcKX41Vx::Exchange(bool send)
{
    if (devicePath.empty()) {
        status = kStatusNoDevice;
        return 0;
    }
    const HidHandle handle = backend->Open(devicePath, OpenMode::Exchange);
    if (handle == kNoHandle) {
        status = kStatusOpenFailed;
        return 0;
    }
    const int result =
        send ? backend->SetFeature(handle, report) : backend->GetFeature(handle, report);
    // A success leaves status alone, so an earlier failure code stays in it.
    if (result != 1) {
        status = send ? kStatusSendFailed : kStatusFetchFailed;
        pauser->Pause(kFailedReportPauseMs);
    }
    backend->Close(handle);
    return result;
}

void CIcKX41Vx::NoteRetry(int attempt) const
{
    if (retrying && attempt + 1 < kCommandAttempts)
        retrying(attempt + 2, kCommandAttempts);
}

int CIcKX41Vx::SendReport()
{
    return Exchange(true);
}

int CIcKX41Vx::FetchReport()
{
    return Exchange(false);
}

int CIcKX41Vx::ReadByte(int address, int& value)
{
    const auto low = static_cast<uint8_t>(address & 0xFF);
    const auto high = static_cast<uint8_t>((address >> 8) & 0xFF);
    for (int attempt = 0; attempt < kCommandAttempts; ++attempt) {
        report[0] = 0;
        report[1] = 0xDF;
        report[2] = low;
        report[3] = 0;
        report[4] = high;
        const int sent = SendReport();
        if (pacing)
            pauser->Pause(kPacingPauseMs);
        if (sent == 1) {
            report.fill(0);
            const int fetched = FetchReport();
            if (pacing)
                pauser->Pause(kPacingPauseMs);
            if (fetched == 1 && report[1] == low && report[3] == high) {
                value = report[2];
                if (mouseBytes)
                    mouseBytes->MouseByte(address, value);
                return 1;
            }
        }
        pauser->Pause(kFailedReportPauseMs);
        NoteRetry(attempt);
    }
    return 0;
}

int CIcKX41Vx::WriteByte(int address, int value)
{
    int result = 0;
    for (int attempt = 0; attempt < kCommandAttempts; ++attempt) {
        report[0] = 0;
        report[1] = 0xDE;
        report[2] = static_cast<uint8_t>(address & 0xFF);
        report[3] = static_cast<uint8_t>(value & 0xFF);
        report[4] = static_cast<uint8_t>((address >> 8) & 0xFF);
        result = SendReport();
        if (result == 1) {
            if (mouseBytes)
                mouseBytes->MouseByte(address, value & 0xFF);
            return 1;
        }
        pauser->Pause(kFailedReportPauseMs);
        NoteRetry(attempt);
    }
    return result;
}

int CIcKX41Vx::SendControl(int p1, int p2, int p3)
{
    int result = 0;
    for (int attempt = 0; attempt < kCommandAttempts; ++attempt) {
        report = {
            0, 0xC4, static_cast<uint8_t>(p1), static_cast<uint8_t>(p2), static_cast<uint8_t>(p3),
            0};
        result = SendReport();
        if (result == 1)
            return 1;
        pauser->Pause(kFailedReportPauseMs);
        NoteRetry(attempt);
    }
    return result;
}

int CIcKX41Vx::ReadByteVerified(int address, int& value)
{
    for (int round = 0; round < kCommandAttempts; ++round) {
        int first = 0;
        int second = 0;
        if (ReadByte(address, first) == 1 && ReadByte(address, second) == 1 && first == second) {
            value = first;
            return 1;
        }
    }
    return 0;
}

int CIcKX41Vx::OpenAndIdentify(std::u16string_view path)
{
    if (SetDevicePath(path) != 1)
        return 0;
    // This trial open lets an absent device fail at once, ahead of the retries in ReadByte. It
    // drops the path on failure, while a wrong signature below keeps it.
    const HidHandle handle = backend->Open(devicePath, OpenMode::Exchange);
    if (handle == kNoHandle) {
        status = kStatusOpenFailed;
        devicePath.clear();
        return 0;
    }
    backend->Close(handle);
    int value = 0;
    if (ReadByteVerified(kSignatureAddress1, value) != 1 || value != kSignatureByte1)
        return 0;
    const ModelInfo* info = FindModel(modelCode);
    if (!info)
        return 0;
    // The expected byte follows modelCode, 0x54 for 0x0603 but 0x70 for 0x0701, so SetModel must
    // run first for a non-default model.
    return ReadByteVerified(kSignatureAddress2, value) == 1 && value == info->signature2 ? 1 : 0;
}

int CIcKX41Vx::KnowMouseByte(int address, int value)
{
    ImageCell* cell = Cell(address);
    if (!cell)
        return 0;
    const int before = cell->value;
    cell->mouse = static_cast<uint8_t>(value & 0xFF);
    cell->loaded = 1;
    if (!cell->dirty)
        cell->value = cell->mouse;
    else if ((cell->value & 0xFF) == cell->mouse)
        cell->dirty = 0;
    return cell->value != before ? 1 : 0;
}

int CIcKX41Vx::ReadCell(int address)
{
    ImageCell* cell = Cell(address);
    int value = 0;
    if (!cell || ReadByte(address, value) != 1)
        return 0;
    // A value set but not yet written to the mouse is lost here.
    cell->value = value;
    cell->mouse = static_cast<uint8_t>(value & 0xFF);
    cell->loaded = 1;
    cell->dirty = 0;
    return 1;
}

int CIcKX41Vx::WriteCell(int address)
{
    ImageCell* cell = Cell(address);
    // On failure the cell stays dirty and can be written again. A value of 0x1FF is sent and
    // recorded in mouse as 0xFF, while value keeps 0x1FF.
    if (!cell || WriteByte(address, cell->value) != 1)
        return 0;
    cell->mouse = static_cast<uint8_t>(cell->value & 0xFF);
    cell->loaded = 1;
    cell->dirty = 0;
    return 1;
}

} // namespace vantor
