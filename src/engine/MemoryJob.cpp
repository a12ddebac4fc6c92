/*
 * Runs a backup, verify or restore of the whole mouse memory as a state machine that the caller
 * drives one exchange at a time. Begin lists every address and Step reads them; the differences
 * from the backup then decide whether the job ends or waits in Planned. Confirm swaps in the list
 * of differing addresses, which Step walks twice, first writing and then reading back. The first
 * failed exchange ends the job.
 */
#include "engine/MemoryJob.h"

#include "device/IcKX41Vx.h"

namespace vantor {

void CMemoryJob::Begin(MemoryJobKind kind_, CIcKX41Vx& image_, const BackupImage* backup_)
{
    kind = kind_;
    image = &image_;
    backup = backup_;
    report = MemoryJobReport{};
    for (ImageCell& cell : image->cells)
        cell = ImageCell{};
    list.clear();
    for (int a = 0; a < image->imageSize; ++a)
        list.push_back(a);
    pos = 0;
    done = 0;
    total = image->imageSize;
    stage = MemoryStage::Read;
}

MemoryStage CMemoryJob::Fail(int address, bool readBackWrong)
{
    report.failedAddress = address;
    report.readBackWrong = readBackWrong;
    stage = MemoryStage::Failed;
    return stage;
}

MemoryStage CMemoryJob::Step()
{
    // Also holds a restore in Planned: the position is still at the end of the read list, so
    // further steps do nothing until Confirm.
    if (!image || pos >= list.size())
        return stage;
    const int address = list[pos];
    switch (stage) {
    case MemoryStage::Read:
        if (image->ReadCell(address) != 1)
            return Fail(address, false);
        break;
    case MemoryStage::Write:
        if (image->WriteCell(address) != 1)
            return Fail(address, false);
        ++report.written;
        break;
    case MemoryStage::ReadBack: {
        int value = 0;
        if (image->ReadByte(address, value) != 1)
            return Fail(address, false);
        // Compared with the backup, not the image, so the mouse's own answer decides.
        if (value != backup->bytes[static_cast<size_t>(address)])
            return Fail(address, true);
        break;
    }
    default:
        return stage;
    }
    ++pos;
    ++done;
    if (pos < list.size())
        return stage;
    if (stage == MemoryStage::Read) {
        EndReads();
    } else if (stage == MemoryStage::Write) {
        // The same list is walked again from its start, so reading back begins only after the last
        // write.
        stage = MemoryStage::ReadBack;
        pos = 0;
    } else {
        stage = MemoryStage::Finished;
    }
    return stage;
}

// After the reads: a backup is done; verify and restore know the differences. A restore's plan
// marks exactly the differing cells dirty with the backup's byte, so that nothing else is written.
void CMemoryJob::EndReads()
{
    if (kind == MemoryJobKind::Backup || !backup) {
        stage = MemoryStage::Finished;
        return;
    }
    for (int a = 0; a < image->imageSize; ++a)
        if (image->ValueAt(a) != backup->bytes[static_cast<size_t>(a)])
            report.differences.push_back(a);
    if (kind == MemoryJobKind::Verify || report.differences.empty()) {
        stage = MemoryStage::Finished;
        return;
    }
    stage = MemoryStage::Planned;
}

MemoryStage CMemoryJob::Confirm(bool go)
{
    if (stage != MemoryStage::Planned)
        return stage;
    // Declining counts as finished, not failed, and the report keeps the differences.
    if (!go) {
        report.declined = true;
        stage = MemoryStage::Finished;
        return stage;
    }
    for (int a : report.differences)
        image->SetCell(a, backup->bytes[static_cast<size_t>(a)]);
    list = report.differences;
    pos = 0;
    // Each differing byte costs a write and a read: after 1000 reads, 3 differences give 1000 + 2
    // * 3 = 1006.
    total = done + 2 * static_cast<int>(list.size());
    stage = MemoryStage::Write;
    return stage;
}

std::vector<uint8_t> CMemoryJob::Bytes() const
{
    std::vector<uint8_t> bytes;
    if (!image)
        return bytes;
    for (int a = 0; a < image->imageSize; ++a)
        bytes.push_back(static_cast<uint8_t>(image->ValueAt(a) & 0xFF));
    return bytes;
}

void CMemoryJob::Drop()
{
    // A job that already ended keeps its result. A dropped one fails with failedAddress still -1,
    // as no exchange went wrong.
    if (Active())
        stage = MemoryStage::Failed;
}

} // namespace vantor
