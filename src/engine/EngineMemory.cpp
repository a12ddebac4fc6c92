// Whole-memory jobs: backup, verify and restore, on the transfer image's channel, one exchange
// per tick like every other job.
#include "engine/MainFrameEngine.h"

#include "engine/SaveSummary.h"
#include "model/AddressMap.h"
#include "platform/FileWriter.h"
#include "platform/Pauser.h"

#include <QDateTime>

#include <algorithm>

namespace vantor {

namespace {

constexpr int kEndPauseMs = 10;

// Pads to four hex digits, so 26 becomes 0x001a.
QString HexAddress(int address)
{
    return QStringLiteral("0x%1").arg(address, 4, 16, QLatin1Char('0'));
}

} // namespace

bool CFrameView::ConfirmRestore(int changes, bool unsavedEdits)
{
    return ShowBox(RestoreQuestion({}, changes, unsavedEdits), kMessageCaption, BoxIcon::Question,
                   BoxButtons::OkCancel, true, true) == kBoxOk;
}

void CMainFrameEngine::ShowText(const QString& text)
{
    view->ShowBox(text.toStdU16String(), kMessageCaption, BoxIcon::Error, BoxButtons::Ok, true,
                  true);
}

int CMainFrameEngine::StartBackup(const QString& file)
{
    return StartMemoryJob(MemoryJobKind::Backup, file);
}

// Compares the whole memory with a backup, unlike the overload that reads back the bytes of a
// save. The backup is copied into a member because the job is given its address and uses it over
// many ticks.
int CMainFrameEngine::StartVerify(const BackupImage& backup, const QString& file)
{
    memoryBackup = backup;
    return StartMemoryJob(MemoryJobKind::Verify, file);
}

int CMainFrameEngine::StartRestore(const BackupImage& backup, const QString& file)
{
    memoryBackup = backup;
    return StartMemoryJob(MemoryJobKind::Restore, file);
}

bool CMainFrameEngine::MayStartJob()
{
    if (connected != 1) {
        ShowError(*view, MsgNoMouse);
        return false;
    }
    if (jobRunning) {
        ShowWarning(*view, MsgPleaseWait);
        return false;
    }
    return true;
}

int CMainFrameEngine::StartMemoryJob(MemoryJobKind kind, const QString& file)
{
    if (!MayStartJob())
        return 0;
    if (kind != MemoryJobKind::Backup) {
        const BackupRefusal refusal =
            CheckBackupFits(memoryBackup, connectedIdentity.vendorId, connectedIdentity.productId,
                            connectedIdentity.version, transferImage.imageSize);
        if (refusal != BackupRefusal::None) {
            ShowText(BackupRefusalText(refusal, file));
            return 0;
        }
    }
    memoryFile = file;
    WatchMouse();
    // The start commands of every job; the lit indicator then stays put, as a whole-memory
    // transfer would triple its exchanges with indicator steps.
    StartCommands(true);
    memoryJob.Begin(kind, transferImage, kind == MemoryJobKind::Backup ? nullptr : &memoryBackup);
    ProgressStart(memoryJob.Total());
    view->MemoryProgress(0, memoryJob.Total());
    // As every job's: the window repaints the controls the job holds still before the first tick.
    ArmFirstTick(TimerMemoryRead, jobInterval);
    view->SetJobControls(false);
    jobRunning = 1;
    return 1;
}

void CMainFrameEngine::MemoryTick(int id)
{
    timers->Stop(id);
    if (memoryEndDue) {
        const bool pauseWaited = memoryEndDue == kRestoreEndWaited;
        memoryEndDue = 0;
        FinishMemoryJob(pauseWaited);
        return;
    }
    if (!memoryJob.Active())
        return;
    // Reads go as many to a tick as its time allows; a write is one tick of its own.
    MemoryStage stage = MemoryStage::Read;
    CTickReads reads(*tickClock, readTickBudgetMs, false);
    const bool wrote = memoryJob.Writing();
    for (;;) {
        const bool reading = !memoryJob.Writing();
        stage = memoryJob.Step();
        if (!reading || (stage != MemoryStage::Read && stage != MemoryStage::ReadBack) ||
            !reads.Another())
            break;
    }
    if (stage == MemoryStage::Planned) {
        // Rows an editor holds and has not stored are unsaved edits too.
        const bool go = view->ConfirmRestoreAt(
            PlacesOf(transferImage, layoutIndex, memoryJob.Report().differences),
            memoryJob.Changes(), editChanged != 0 || OpenEditorUnstored());
        stage = memoryJob.Confirm(go);
        // The picture goes on from where the reads left it, over the longer total.
        const int frame = progress.frame;
        ProgressStart(memoryJob.Total());
        progress.frame = frame;
    }
    if (stage == MemoryStage::Failed) {
        FailMemoryJob();
        return;
    }
    ProgressStep(memoryJob.Done());
    view->MemoryProgress(memoryJob.Done(), memoryJob.Total());
    if (stage == MemoryStage::Finished) {
        // With timed reads a backup's or verify's end (its command, the file) goes in a tick of
        // its own, after the last read tick. A restore that wrote waits the mouse's pause after
        // its writes for that tick, which restarts or reloads the mouse; one that wrote nothing
        // ends at once.
        if (readTickBudgetMs > 0 && memoryJob.Kind() != MemoryJobKind::Restore) {
            memoryEndDue = 1;
            timers->Arm(TimerMemoryRead, 0);
            return;
        }
        if (readTickBudgetMs > 0 && memoryJob.Report().written > 0) {
            EndIndicator();
            memoryEndDue = kRestoreEndWaited;
            timers->Arm(TimerMemoryRead, kEndPauseMs);
            return;
        }
        FinishMemoryJob();
        return;
    }
    // The tick after a write, a read-back's too, keeps the write spacing: the mouse stores the
    // byte.
    if (memoryJob.Writing())
        timers->Arm(TimerMemoryWrite, jobInterval);
    else
        timers->Arm(TimerMemoryRead, wrote ? jobInterval : ReadInterval());
}

void CMainFrameEngine::FinishMemoryJob(bool pauseWaited)
{
    const MemoryJobReport& report = memoryJob.Report();
    const MemoryJobKind kind = memoryJob.Kind();
    if (!pauseWaited)
        EndIndicator();
    bool ok = true;
    if (kind == MemoryJobKind::Backup) {
        BackupImage backup;
        backup.vendorId = connectedIdentity.vendorId;
        backup.productId = connectedIdentity.productId;
        backup.modelCode = connectedIdentity.version;
        backup.takenAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
        backup.bytes = memoryJob.Bytes();
        QString reason;
        if (WriteBackupFile(memoryFile, backup, &reason) != 1) {
            ShowText(WriteFailureLine(memoryFile, QStringLiteral("backup"), reason));
            ok = false;
        }
    }
    bool restart = false;
    if (kind == MemoryJobKind::Restore && report.written > 0) {
        // As after a save of all changes: a changed device-level setting takes effect only after
        // the mouse restarts.
        if (!pauseWaited)
            pauser->Pause(kEndPauseMs);
        restart = std::find(report.differences.begin(), report.differences.end(), ReportRate) !=
                  report.differences.end();
        if (restart)
            transferImage.SendControl(editImage.Family() == kFamilyKX63 ? 1 : 2, 0, 0);
        else
            transferImage.SendControl(0, 0, 0);
    }
    jobRunning = 0;
    view->SetJobControls(true);
    FollowMouse();
    if (restart) {
        restartPending = 1;
        reloadAfterRestart = loadOnConnect ? 1 : 0;
        SetRestartState(true);
    } else if (report.written > 0 && loadOnConnect) {
        ReloadEditImage();
    }
    view->MemoryJobEnded(kind, ok, report);
    // A close asked for during the restore's writes happens now that they are done.
    CloseIfPending();
}

void CMainFrameEngine::FailMemoryJob()
{
    const MemoryJobReport& report = memoryJob.Report();
    const MemoryJobKind kind = memoryJob.Kind();
    QString text =
        report.readBackWrong
            ? QStringLiteral("The mouse does not hold the byte the restore wrote at address %1.")
                  .arg(HexAddress(report.failedAddress))
            : QStringLiteral("The mouse did not answer at address %1.")
                  .arg(HexAddress(report.failedAddress));
    if (kind == MemoryJobKind::Restore)
        text += RestoreOutcome(report.written);
    ShowText(text);
    EndIndicator();
    jobRunning = 0;
    view->SetJobControls(true);
    // A restore that failed keeps the window open, as a failed save does.
    closePending = 0;
    FollowMouse();
    if (report.written > 0 && loadOnConnect && connected == 1)
        ReloadEditImage();
    view->MemoryJobEnded(kind, false, report);
}

QString CMainFrameEngine::RestoreOutcome(int written)
{
    return written > 0 ? QStringLiteral(" Restore again to finish the restore.")
                       : QStringLiteral(" Nothing was written.");
}

// The mouse's memory changed under the edit copy: the edit image starts over as after a
// connection and the first load runs again.
void CMainFrameEngine::ReloadEditImage()
{
    for (ImageCell& cell : editImage.cells)
        cell = ImageCell{};
    for (auto& profile : transfer.macroLoaded)
        profile.fill(0);
    transfer.scriptLoaded.fill(0);
    // Every load of the image starts the editors afresh: rows parsed before it are not the
    // mouse's any more.
    strings.ResetStringPages();
    SetEditChanged(false);
    StartFirstLoadJob();
}

} // namespace vantor
