// Timed transfer jobs: building their lists, ticks, finishing and failing, and the progress
// picture.
#include "engine/MainFrameEngine.h"

#include "engine/SaveSummary.h"

#include "model/AddressMap.h"
#include "model/FunctionCatalogue.h"
#include "platform/Pauser.h"

#include <algorithm>

namespace vantor {

namespace {

constexpr int kEndPauseMs = 10;
// AfterSaveAll waits this long before it sends either the restart or the plain end message.
constexpr int kAfterSavePauseMs = 30;

// Gates the control 6 messages. The callers pass the edit image's family even when the job itself
// runs on the transfer image.
bool HasIndicators(int family)
{
    return family != kFamilyKX63;
}

} // namespace

// Picks the image whose cells a job reads or writes. Jobs flagged transfer work on transferImage,
// so the edit image's values and changed flags stay as they are.
CIcKX41Vx& CMainFrameEngine::ImageOf(const JobTraits& job)
{
    return job.transfer ? transferImage : editImage;
}

// The start command, the mouse's pause after it, then the indicator's reset. With timed reads and
// `firstTickFollows` the pause is the wait before the job's first tick (ArmFirstTick) instead of a
// sleep of the window's, and the reset goes in a tick of its own at its end.
void CMainFrameEngine::StartCommands(bool firstTickFollows)
{
    editImage.SendControl(5, 0, 0);
    if (firstTickFollows && readTickBudgetMs > 0) {
        startResetDue = 1;
        return;
    }
    pauser->Pause(kStartPauseMs);
    ResetIndicator();
}

void CMainFrameEngine::ResetIndicator()
{
    if (HasIndicators(editImage.Family())) {
        indicatorCounter = 0;
        editImage.SendControl(6, 3, 0);
    }
}

void CMainFrameEngine::EndIndicator()
{
    if (HasIndicators(editImage.Family()))
        editImage.SendControl(6, 3, 3);
}

// Arms a job's first tick `intervalMs` after the start commands; after the mouse's start pause and
// the reset when the pause was left to the timer.
void CMainFrameEngine::ArmFirstTick(int timer, int intervalMs)
{
    firstTickMs = intervalMs;
    timers->Arm(timer, startResetDue ? kStartPauseMs : intervalMs);
}

// Fills the transfer list for one job and returns 1 when the job can run. A macro or script
// selection out of range gives 0, which makes StartJob stop before it has sent a start command.
// Where two appends are joined by &&, the second runs only if the first returned nonzero.
int CMainFrameEngine::BuildPhase1(JobKind kind)
{
    const int p = transfer.currentProfile;
    // Macro selections are two higher than their slot: selectedMacro 2 is slot 0, and a selection
    // of 0 or 1 gives a negative slot that the range check below refuses.
    const int k = transfer.selectedMacro - 2;
    const int s = transfer.selectedScript;
    switch (kind) {
    case JobKind::FirstLoad:
        return BuildConnectList(transfer, editImage);
    case JobKind::SaveAll:
        return BuildDirtyList(transfer, editImage);
    case JobKind::LoadProfile:
        return AppendProfileArea(transfer, editImage, p, false);
    case JobKind::SaveProfile:
        return AppendProfileArea(transfer, editImage, p, true) &&
               AppendReferencedDataForSave(transfer, editImage, p, true);
    case JobKind::DownloadProfile:
        return AppendProfileArea(transfer, transferImage, p, true);
    case JobKind::UploadProfile:
        return AppendProfileArea(transfer, transferImage, p, false) &&
               AppendReferencedDataForSave(transfer, transferImage, p, false);
    case JobKind::LoadMacro:
    case JobKind::DownloadMacro:
    case JobKind::SaveMacro:
    case JobKind::UploadMacro: {
        const bool readNow = kind == JobKind::LoadMacro || kind == JobKind::DownloadMacro;
        if (k < 0 || k >= kMacroSlots)
            return 0;
        return AppendMacroBlock(transfer, ImageOf(TraitsOf(kind)), p, k, readNow);
    }
    case JobKind::LoadScript:
    case JobKind::DownloadScript:
    case JobKind::SaveScript:
    case JobKind::UploadScript: {
        const bool readNow = kind == JobKind::LoadScript || kind == JobKind::DownloadScript;
        if (s < 0 || s >= kMaxScripts)
            return 0;
        return AppendScript(transfer, ImageOf(TraitsOf(kind)), s, readNow);
    }
    }
    return 0;
}

int CMainFrameEngine::BuildPhase2(JobKind kind, bool readsDone)
{
    switch (kind) {
    case JobKind::FirstLoad:
        return AppendReferencedData(transfer, editImage, transfer.currentProfile, true);
    case JobKind::LoadProfile:
        return AppendReferencedData(transfer, editImage, transfer.currentProfile, false, readsDone);
    case JobKind::DownloadProfile:
        return AppendReferencedData(transfer, transferImage, transfer.currentProfile, false,
                                    readsDone);
    default:
        return 0;
    }
}

// A profile upload starts from an empty transfer image. A macro or script upload keeps the
// image's values but forgets what it knew of the mouse, so that every byte the file stores is
// sent, even where an earlier download left the same value in the image.
int CMainFrameEngine::PrepareUpload(JobKind kind)
{
    // The cells are reset before PrepareUploadFile runs; the other way round, the reset would undo
    // whatever that call puts into the image.
    if (kind == JobKind::UploadProfile) {
        for (ImageCell& cell : transferImage.cells)
            cell = ImageCell{};
    } else if (kind == JobKind::UploadMacro || kind == JobKind::UploadScript) {
        for (ImageCell& cell : transferImage.cells)
            cell.loaded = cell.dirty = 0;
    }
    return PrepareUploadFile(kind);
}

int CMainFrameEngine::StartJob(JobKind kind)
{
    if (kind == JobKind::FirstLoad)
        return StartFirstLoadJob();
    const JobTraits& job = TraitsOf(kind);
    if (connected != 1) {
        ShowError(*view, MsgNoMouse);
        return 0;
    }
    if (kind != JobKind::SaveAll && jobRunning) {
        ShowWarning(*view, MsgPleaseWait);
        return 0;
    }
    if (job.transfer)
        WatchMouse();
    if (PrepareUpload(kind) != 1) {
        if (kind == JobKind::UploadProfile)
            ShowError(*view, MsgLoadDefaultProfile);
        return 0;
    }
    writtenAddresses.clear();
    unheldAddresses.clear();
    phase2Reads.clear();
    verifyPos = -1;
    readBackPos = 0;
    readBackDue = 0;
    readBackMs = 0;
    jobProfile = transfer.currentProfile;
    jobMacro = transfer.selectedMacro;
    jobScript = transfer.selectedScript;
    // The selections are checked and the list is built before the mouse is told a job starts,
    // so that a job that cannot start leaves the mouse as it was.
    if (kind == JobKind::SaveMacro &&
        strings.StoreMacro(transfer.currentProfile, transfer.selectedMacro - 2) != 1)
        return 0;
    if (kind == JobKind::SaveScript && strings.StoreScript(transfer.selectedScript) != 1)
        return 0;
    if (kind == JobKind::SaveMacro || kind == JobKind::SaveScript)
        RecomputeEditChanged();
    // A save of the edit image writes what the summary names, and no byte the mouse holds already.
    if (job.write && !job.transfer)
        TidyUnchangedCells();
    transfer.listCount = 0;
    if (BuildPhase1(kind) != 1 || (transfer.listCount == 0 && kind != JobKind::SaveAll)) {
        transfer.listCount = 0;
        if (kind == JobKind::UploadProfile)
            ShowError(*view, MsgLoadDefaultProfile);
        return 0;
    }
    StartCommands(true);
    ProgressStart(job.phase2Timer ? 2 * transfer.listCount : transfer.listCount);
    transfer.listPos = 0;
    activeJob = static_cast<int>(kind);
    // The first tick waits one interval, reads too: the window repaints the controls the job
    // holds still before it, not in the same turn as a tick's exchanges.
    ArmFirstTick(job.timer, jobInterval);
    view->SetJobControls(false);
    jobRunning = 1;
    return 1;
}

int CMainFrameEngine::StartFirstLoadJob()
{
    if (connected != 1) {
        ShowError(*view, MsgNoMouse);
        return 0;
    }
    transfer.listCount = 0;
    if (BuildConnectList(transfer, editImage) != 1 || transfer.listCount == 0) {
        // The window ends as after a failed load and says so.
        transfer.listCount = 0;
        EndFirstLoadFrame();
        ShowError(*view, TraitsOf(JobKind::FirstLoad).failMessage);
        return 0;
    }
    StartCommands(true);
    ProgressStart(2 * transfer.listCount);
    view->ShowControl(CtlApply, false);
    view->ShowControl(CtlCancel, false);
    view->ShowStatusPicture(kLoadingPicture);
    transfer.listPos = 0;
    activeJob = static_cast<int>(JobKind::FirstLoad);
    ArmFirstTick(TimerFirstLoad, ReadInterval());
    jobRunning = 1;
    return 1;
}

int CMainFrameEngine::StartSaveAllJob(bool closeAfter)
{
    // Set at every start, so a close request from an earlier save does not carry over.
    // AfterSaveAll reads it.
    closeAfterSave = closeAfter ? 1 : 0;
    return StartJob(JobKind::SaveAll);
}

void CMainFrameEngine::OnTimer(int id)
{
    if (startResetDue && id != TimerRestartWait) {
        // The mouse's start pause is over: the reset, and the job's first tick when it is due.
        startResetDue = 0;
        timers->Stop(id);
        ResetIndicator();
        timers->Arm(id, firstTickMs);
        return;
    }
    if (id == TimerMemoryRead || id == TimerMemoryWrite) {
        MemoryTick(id);
        return;
    }
    if (id == TimerRestartWait) {
        RestartWaitTick();
        return;
    }
    if (id == TimerTextRead) {
        TextTick();
        return;
    }
    if (activeJob < 0)
        return;
    const JobTraits& job = kJobs[static_cast<size_t>(activeJob)];
    if (id == job.timer)
        Tick(job, false);
    else if (job.phase2Timer && id == job.phase2Timer)
        Tick(job, true);
}

void CMainFrameEngine::Tick(const JobTraits& job, bool phase2)
{
    if (writeEndDue && !phase2) {
        timers->Stop(job.timer);
        EndWrite(job);
        return;
    }
    if (readBackDue && !phase2) {
        ReadBackTick(job);
        return;
    }
    if (verifyPos >= 0 && !phase2) {
        VerifyTick(job);
        return;
    }
    if (!phase2Reads.empty() && !phase2) {
        Phase2ReadTick(job);
        return;
    }
    const int timer = phase2 ? job.phase2Timer : job.timer;
    timers->Stop(timer);
    CIcKX41Vx& image = ImageOf(job);
    if (transfer.listPos < 0 || transfer.listPos >= transfer.listCount) {
        // Nothing left to move (an empty save): the job finishes at its first tick.
        if (job.write)
            FinishWrite(job);
        else
            FinishRead(job);
        return;
    }
    const int address = transfer.transferList[static_cast<size_t>(transfer.listPos)];
    bool ok = true;
    if (job.write) {
        const ImageCell* cell = image.Cell(address);
        if (address >= image.imageSize || !cell)
            ok = false;
        else if (cell->dirty && (ok = image.WriteCell(address) == 1)) {
            writtenAddresses.push_back(address);
            if (address == ReportRate && !job.transfer)
                rateWritten = 1;
        }
        ++transfer.listPos;
    } else {
        CTickReads reads(*tickClock, readTickBudgetMs, HasIndicators(editImage.Family()));
        do {
            ok = image.ReadCell(transfer.transferList[static_cast<size_t>(transfer.listPos)]) == 1;
            ++transfer.listPos;
        } while (ok && transfer.listPos < transfer.listCount && reads.Another());
    }
    if (!ok) {
        FailJob(job, phase2);
        return;
    }
    if (phase2)
        ProgressPhase2Step(transfer.listPos);
    else
        ProgressStep(transfer.listPos);
    IndicatorStep();
    if (transfer.listPos < transfer.listCount) {
        // With timed reads, what this tick wrote is read back before the next write, in the
        // interval the mouse has to store it; the next write comes when it would have come.
        if (job.write && verifyWrites && readTickBudgetMs > 0 &&
            static_cast<size_t>(readBackPos) < writtenAddresses.size()) {
            readBackDue = 1;
            timers->Arm(timer, std::max(0, jobInterval - static_cast<int>(readBackMs + 0.5)));
            return;
        }
        timers->Arm(timer, job.write ? jobInterval : ReadInterval());
        return;
    }
    if (!phase2 && job.phase2Timer) {
        // With timed reads what the phase-2 builder reads first goes in the next ticks, the
        // builder after them; with one read per tick it reads them itself, in this tick.
        if (readTickBudgetMs > 0) {
            phase2Reads = ReferencedDataReads(ImageOf(job), transfer.currentProfile,
                                              job.kind == JobKind::FirstLoad);
            phase2ReadPos = 0;
            if (!phase2Reads.empty()) {
                timers->Arm(job.timer, ReadInterval());
                return;
            }
        }
        EndPhase1(job, readTickBudgetMs > 0);
        return;
    }
    if (job.write && StartVerify(job))
        return;
    if (job.write)
        FinishWrite(job);
    else
        EndReads(job, timer);
}

// With timed reads a read job ends in a tick of its own, which finds nothing left to read: the
// last read tick is as long as any, and the end (its command, the pages, a download's file)
// follows it.
void CMainFrameEngine::EndReads(const JobTraits& job, int timer)
{
    if (readTickBudgetMs > 0) {
        timers->Arm(timer, 0);
        return;
    }
    FinishRead(job);
}

// After the last address of phase 1 and what the phase-2 builder reads: phase 2 when the builder
// lists anything, else the job is done.
void CMainFrameEngine::EndPhase1(const JobTraits& job, bool readsDone)
{
    const int before = transfer.listCount;
    if (BuildPhase2(job.kind, readsDone) == 1 && transfer.listCount > before) {
        ProgressPhase2Start(transfer.listCount);
        timers->Arm(job.phase2Timer, ReadInterval());
        return;
    }
    transfer.listCount = before;
    EndReads(job, job.timer);
}

// Reads what the phase-2 builder needs, as many as the tick's time allows, with the indicator's
// step of every read tick. A failed read leaves its cell as it was, as in the builder.
void CMainFrameEngine::Phase2ReadTick(const JobTraits& job)
{
    timers->Stop(job.timer);
    CIcKX41Vx& image = ImageOf(job);
    CTickReads reads(*tickClock, readTickBudgetMs, HasIndicators(editImage.Family()));
    do {
        image.ReadCell(phase2Reads[phase2ReadPos++]);
    } while (phase2ReadPos < phase2Reads.size() && reads.Another());
    IndicatorStep();
    if (phase2ReadPos < phase2Reads.size()) {
        timers->Arm(job.timer, ReadInterval());
        return;
    }
    phase2Reads.clear();
    EndPhase1(job, true);
}

bool CMainFrameEngine::StartVerify(const JobTraits& job)
{
    if (!verifyWrites || static_cast<size_t>(readBackPos) >= writtenAddresses.size())
        return false;
    verifyPos = readBackPos;
    ProgressStart(static_cast<int>(writtenAddresses.size()));
    // The first read-back keeps the write spacing after the last write: the mouse stores it.
    timers->Arm(job.timer, jobInterval);
    return true;
}

// Reads back the written address at `index`: a byte that differs from the image stays changed,
// with the mouse's value noted. 0 when the read failed: then everything written from `index` on
// is changed again, as nothing of it is known to have held.
int CMainFrameEngine::ReadBackWritten(CIcKX41Vx& image, int index)
{
    const int address = writtenAddresses[static_cast<size_t>(index)];
    int value = 0;
    if (image.ReadByte(address, value) != 1) {
        // What the mouse holds there is not known: the bytes stay changed, whatever they hold.
        for (size_t i = static_cast<size_t>(index); i < writtenAddresses.size(); ++i)
            if (ImageCell* cell = image.Cell(writtenAddresses[i])) {
                cell->dirty = 1;
                cell->loaded = 0;
            }
        return 0;
    }
    ImageCell* cell = image.Cell(address);
    cell->mouse = static_cast<uint8_t>(value);
    if ((cell->value & 0xFF) != value) {
        cell->dirty = 1;
        unheldAddresses.push_back(address);
    }
    return 1;
}

// Between two writes: reads back what the last write tick wrote, then the next write follows.
void CMainFrameEngine::ReadBackTick(const JobTraits& job)
{
    timers->Stop(job.timer);
    readBackDue = 0;
    CIcKX41Vx& image = ImageOf(job);
    const double start = tickClock->NowMs();
    for (; static_cast<size_t>(readBackPos) < writtenAddresses.size(); ++readBackPos) {
        if (!ReadBackWritten(image, readBackPos)) {
            FailJob(job, false);
            return;
        }
    }
    readBackMs = tickClock->NowMs() - start;
    timers->Arm(job.timer, 0);
}

// Reads written addresses back, as many as the tick's time allows. A byte that differs from the
// image stays changed, with the mouse's value noted; a read that fails ends the job and leaves
// what is not yet checked changed.
void CMainFrameEngine::VerifyTick(const JobTraits& job)
{
    timers->Stop(job.timer);
    CIcKX41Vx& image = ImageOf(job);
    const int count = static_cast<int>(writtenAddresses.size());
    CTickReads reads(*tickClock, readTickBudgetMs, false);
    do {
        if (!ReadBackWritten(image, verifyPos)) {
            verifyPos = -1;
            FailJob(job, false);
            return;
        }
        ++verifyPos;
    } while (verifyPos < count && reads.Another());
    ProgressStep(verifyPos);
    if (verifyPos < count) {
        timers->Arm(job.timer, ReadInterval());
        return;
    }
    verifyPos = -1;
    FinishWrite(job);
}

void CMainFrameEngine::OfferSaveAgain(JobKind kind)
{
    if (unheldAddresses.empty())
        return;
    const CIcKX41Vx& image = ImageOf(TraitsOf(kind));
    const std::u16string text = UnheldMessage(static_cast<int>(unheldAddresses.size()),
                                              PlacesOf(image, layoutIndex, unheldAddresses));
    saveAgainOffer = {true, kind, connectionCount, jobProfile, jobMacro, jobScript};
    if (view->AskSaveAgain(kind, text))
        SaveAgain(kind);
}

int CMainFrameEngine::SaveAgain(JobKind kind)
{
    if (!TraitsOf(kind).write)
        return 0;
    // The offer was made for one mouse and one connection; another mouse's edits are not its.
    if (!saveAgainOffer.open || saveAgainOffer.kind != kind ||
        saveAgainOffer.connection != connectionCount || connected != 1)
        return 0;
    if (jobRunning) {
        ShowWarning(*view, MsgPleaseWait);
        return 0;
    }
    saveAgainOffer.open = false;
    if (kind == JobKind::SaveAll)
        return StartSaveAllJob(false);
    // A profile, macro or script save goes again for what it saved, whatever the pages show now.
    const int profile = transfer.currentProfile;
    const int macro = transfer.selectedMacro;
    const int script = transfer.selectedScript;
    transfer.currentProfile = saveAgainOffer.profile;
    transfer.selectedMacro = saveAgainOffer.macro;
    transfer.selectedScript = saveAgainOffer.script;
    const int started = StartJob(kind);
    transfer.currentProfile = profile;
    transfer.selectedMacro = macro;
    transfer.selectedScript = script;
    if (started)
        view->SetJobControls(false); // the page shown holds still during the job
    return started;
}

void CMainFrameEngine::FinishRead(const JobTraits& job)
{
    activeJob = -1;
    ProgressStep(job.phase2Timer ? 2 * transfer.listCount : transfer.listCount);
    EndIndicator();
    if (job.kind == JobKind::FirstLoad) {
        jobRunning = 0;
        const bool kept = TakeKeptEdits();
        PostLoadRefresh();
        view->JobEnded(job.kind, true);
        if (kept)
            OfferKeptEdits();
        return;
    }
    // A download writes its file before anything else may start.
    WriteDownloadedFile(job.kind);
    if (job.transfer)
        FollowMouse();
    view->SetJobControls(true);
    jobRunning = 0;
    if (job.kind == JobKind::LoadProfile || job.kind == JobKind::LoadMacro ||
        job.kind == JobKind::LoadScript)
        RefreshPages();
    view->JobEnded(job.kind, true);
}

// The end of a write job: the indicator's end, the mouse's pause after the last write (30 ms after
// a save of all changes), then the end command. With timed reads the pause is the wait for a tick
// of the job's own, not a sleep of the window's; the job holds its controls until then.
void CMainFrameEngine::FinishWrite(const JobTraits& job)
{
    EndIndicator();
    const int pauseMs = job.kind == JobKind::SaveAll ? kAfterSavePauseMs : kEndPauseMs;
    if (readTickBudgetMs > 0) {
        writeEndDue = 1;
        timers->Arm(job.timer, pauseMs);
        return;
    }
    pauser->Pause(pauseMs);
    EndWrite(job);
}

void CMainFrameEngine::EndWrite(const JobTraits& job)
{
    activeJob = -1;
    writeEndDue = 0;
    jobRunning = 0;
    if (job.kind == JobKind::SaveAll) {
        AfterSaveAll();
        return;
    }
    view->SetJobControls(true);
    ImageOf(job).SendControl(0, 0, 0);
    if (!job.transfer)
        RecomputeEditChanged();
    else
        FollowMouse();
    view->JobEnded(job.kind, true);
    if (unheldAddresses.empty() && CloseIfPending())
        return;
    // Bytes that did not hold keep the window open: closing would lose them.
    closePending = 0;
    OfferSaveAgain(job.kind);
}

// The frame after a first load that failed: Apply and Cancel back, no loading picture.
void CMainFrameEngine::EndFirstLoadFrame()
{
    view->ShowControl(CtlApply, true);
    view->ShowControl(CtlCancel, true);
    view->ShowStatusPicture(0);
}

// The job's state is finished before its message is shown: the message box runs plug events,
// and a connection they start must find the window idle and must not be undone afterwards.
void CMainFrameEngine::FailJob(const JobTraits& job, bool phase2)
{
    activeJob = -1;
    if (HasIndicators(editImage.Family()) && MousePresent())
        editImage.SendControl(6, 3, 3);
    if (job.kind == JobKind::FirstLoad)
        EndFirstLoadFrame();
    else
        view->SetJobControls(true);
    jobRunning = 0;
    // A failed save keeps the window open with the edits it could not write.
    closePending = 0;
    if (job.transfer)
        FollowMouse();
    // A save that stored the open editor's rows and then failed leaves them changed.
    if (!job.transfer && connected == 1)
        RecomputeEditChanged();
    ShowError(*view, phase2 ? job.failMessage2 : job.failMessage);
    view->JobEnded(job.kind, false);
}

// Every job timer, the download and upload timers included, so that no job ticks on after the
// mouse is gone.
void CMainFrameEngine::StopAllJobTimers()
{
    for (const JobTraits& job : kJobs) {
        timers->Stop(job.timer);
        if (job.phase2Timer)
            timers->Stop(job.phase2Timer);
    }
    activeJob = -1;
    verifyPos = -1;
    readBackDue = 0;
    phase2Reads.clear();
    timers->Stop(TimerMemoryRead);
    timers->Stop(TimerMemoryWrite);
    memoryJob.Drop();
    memoryEndDue = 0;
    startResetDue = 0;
    writeEndDue = 0;
    timers->Stop(TimerTextRead);
    textJob.active = false;
}

// Sends the message for the current indicator, then moves to the next one the layout has. From 7,
// with 8 and 1 absent and 2 present, the search goes 8, 1, 2.
void CMainFrameEngine::IndicatorStep()
{
    if (!HasIndicators(editImage.Family()))
        return;
    editImage.SendControl(6, 0, indicatorCounter);
    const LayoutDescriptor* layout = Layout(layoutIndex);
    // Eight tries cover the whole ring, so the loop also ends when the layout is missing or has no
    // indicator.
    for (int i = 0; i < 8; ++i) {
        indicatorCounter = indicatorCounter >= 8 ? 1 : indicatorCounter + 1;
        if (layout && layout->indicatorPresent[static_cast<size_t>(indicatorCounter - 1)])
            break;
    }
    editImage.SendControl(6, 1, indicatorCounter);
}

// Spreads the total over frames 0 to 24. Up to 25 items, the step is frames per item: 10 items
// give 2, so item 3 shows frame 6. Above that it is items per frame: 100 items give 4, so item 50
// shows frame 12. A total of 0 gets step 1 to avoid dividing by zero.
void CMainFrameEngine::ProgressStart(int total)
{
    progress.frame = 0;
    progress.total = total;
    if (total <= 0)
        progress.step = 1;
    else if (total <= 25)
        progress.step = 25 / total;
    else
        progress.step = total / 25;
    view->ShowProgressFrame(0);
}

void CMainFrameEngine::ProgressStep(int pos)
{
    int frame = progress.total <= 25 ? static_cast<int>(pos * progress.step)
                                     : static_cast<int>(pos / progress.step);
    // The integer step is rounded down, so the frame can overshoot or stop short. Reaching the
    // total forces the last frame either way.
    if (frame > 24 || pos >= progress.total)
        frame = 24;
    if (frame != progress.frame && frame >= 0) {
        progress.frame = frame;
        view->ShowProgressFrame(frame);
    }
}

// Takes the length of the whole list; half the total is the phase 1 length, and the rest is spread
// over the upper 12 frames. With 120 addresses first and 150 now, 30 are new and the step is 2.
void CMainFrameEngine::ProgressPhase2Start(int count)
{
    const int m = count - progress.total / 2;
    progress.phase2Count = m;
    if (m <= 0)
        progress.step = 1;
    else if (m <= 12)
        progress.step = 12 / m;
    else
        progress.step = m / 12;
}

void CMainFrameEngine::ProgressPhase2Step(int pos)
{
    const int x = pos - progress.total / 2;
    const double value = progress.phase2Count <= 12 ? x * progress.step : x / progress.step;
    const int frame = static_cast<int>(value + 13);
    // Frames past 24 are not drawn. With 30 new addresses and step 2, the last one works out at
    // 28, and the picture stays at 24.
    if (frame != progress.frame && frame >= 1 && frame <= 24) {
        progress.frame = frame;
        view->ShowProgressFrame(frame);
    }
}

void CMainFrameEngine::PostLoadRefresh()
{
    const bool kx63 = editImage.Family() == kFamilyKX63;
    sensorType = SensorTypeOf(editImage);
    bool raised = false;
    if (kx63 && layoutIndex + 1 < 3 && (editImage.ValueAt(LayoutFlags) & 0x81) != 0) {
        ++layoutIndex;
        raised = true;
        view->ShowProductPicture(layoutIndex);
        for (int i = 0; i < 6; ++i)
            names[static_cast<size_t>(22 + i)] = u"Macro #" + std::u16string(1, char16_t(u'1' + i));
    }
    FindLibraryFolders(raised);
    strings.PrepareStringPages();
    view->RebuildPages();
    view->ShowControl(CtlApply, true);
    view->ShowControl(CtlCancel, true);
    view->ShowStatusPicture(0);
    view->ShowControl(CtlPageTab0, true);
    view->ShowControl(CtlPageTab1, true);
    if (currentPage != 0) {
        if (currentPage == 1)
            view->ShowMainPage(1, false);
        currentPage = 0;
    }
    // The page is built again from the new image, its rows and their controls included.
    view->ShowMainPage(0, true);
    // A byte the load itself corrected (the KX52 setting byte) is a change to save.
    RecomputeEditChanged();
}

void CMainFrameEngine::AfterSaveAll()
{
    if (connected) {
        if (RestartOwed()) {
            rateWritten = 0;
            NoteOtherMice();
            editImage.SendControl(editImage.Family() == kFamilyKX63 ? 1 : 2, 0, 0);
            SetRestartState(true);
        } else {
            editImage.SendControl(0, 0, 0);
        }
    }
    view->SetJobControls(true);
    view->JobEnded(JobKind::SaveAll, true);
    if ((closeAfterSave || closePending) && unheldAddresses.empty()) {
        closePending = 0;
        // Edits kept for a mouse that is away go only when the user says so.
        if (keptEdits.empty() || AskGiveUpChanges()) {
            view->CloseWindow();
            return;
        }
    }
    closePending = 0; // bytes that did not hold keep the window open: closing would lose them
    if (unheldAddresses.empty())
        SetEditChanged(false);
    else
        RecomputeEditChanged();
    view->ShowControl(CtlProgressBar, false);
    OfferSaveAgain(JobKind::SaveAll);
}

} // namespace vantor
