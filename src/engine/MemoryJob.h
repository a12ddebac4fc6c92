#pragma once

#include "library/BackupFile.h"

#include <vector>

namespace vantor {

class CIcKX41Vx;

enum class MemoryJobKind : int
{
    Backup,  // read every address into a backup file
    Verify,  // read every address and compare it with a backup
    Restore, // read every address, write the bytes that differ from a backup, read them back
};

enum class MemoryStage : int
{
    Read,     // reading the whole memory, one address per step
    Planned,  // restore: the reads are done, the differences wait to be confirmed
    Write,    // restore: writing the differing bytes
    ReadBack, // restore: reading the written bytes again
    Finished,
    Failed,
};

// What a whole-memory job found and did.
struct MemoryJobReport
{
    std::vector<int> differences; // addresses where the mouse and the backup differ
    int written = 0;              // bytes written to the mouse
    int failedAddress = -1;       // the address whose exchange failed or read back wrong
    bool readBackWrong = false;   // the mouse answered, but not with the byte written
    bool declined = false;        // restore: the user did not confirm the writes
};

// Whole-memory work on one mouse through one image's channel, one exchange per step: the reads of
// a backup, a verify or the start of a restore go in address order; a restore then writes, in
// ascending order, only the bytes that differ from the backup and reads each of them back. The
// caller paces the steps (a window's timer ticks, or back to back on the command line).
class CMemoryJob
{
public:
    // Starts over on `image`: every cell forgotten (model and path stay), the read list is the
    // whole memory. `backup` (verify, restore) must fit the mouse and outlive the job.
    void Begin(MemoryJobKind kind, CIcKX41Vx& image, const BackupImage* backup);
    // One exchange of the current stage; the stage after it.
    MemoryStage Step();
    // Restore, in the Planned stage: the bytes that will change (the differences).
    int Changes() const { return static_cast<int>(report.differences.size()); }
    // Restore, in the Planned stage: go on with the writes (true) or end without any (false).
    MemoryStage Confirm(bool go);
    // The bytes read, as a backup of the mouse (after a backup's reads).
    std::vector<uint8_t> Bytes() const;

    // Progress: steps done and the steps the job knows of so far.
    int Done() const { return done; }
    int Total() const { return total; }
    MemoryStage Stage() const { return stage; }
    MemoryJobKind Kind() const { return kind; }
    // Whether the step after this one writes (its tick keeps the window's write spacing).
    bool Writing() const { return stage == MemoryStage::Write; }
    const MemoryJobReport& Report() const { return report; }
    bool Active() const
    {
        return image != nullptr && stage != MemoryStage::Finished && stage != MemoryStage::Failed;
    }
    // Drops the job (the mouse went away).
    void Drop();

private:
    void EndReads();
    MemoryStage Fail(int address, bool readBackWrong);

    MemoryJobKind kind = MemoryJobKind::Backup;
    MemoryStage stage = MemoryStage::Finished;
    CIcKX41Vx* image = nullptr;
    const BackupImage* backup = nullptr;
    std::vector<int> list;
    size_t pos = 0;
    int done = 0;
    int total = 0;
    MemoryJobReport report;
};

} // namespace vantor
