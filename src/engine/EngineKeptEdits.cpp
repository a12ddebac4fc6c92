// What a mouse that goes away keeps: the edits it had not received, offered again when it comes
// back; what the user is told when a job is cut short; the offers that belong to one connection;
// the restart a changed report rate owes.
#include "engine/MainFrameEngine.h"

#include "engine/SaveSummary.h"
#include "model/AddressMap.h"

#include <algorithm>

namespace vantor {

bool CMainFrameEngine::JobWrites() const
{
    if (activeJob >= 0 && kJobs[static_cast<size_t>(activeJob)].write)
        return true;
    // A restore that waits the mouse's pause after its writes has its end still to send.
    if (memoryEndDue == kRestoreEndWaited)
        return true;
    return memoryJob.Active() &&
           (memoryJob.Stage() == MemoryStage::Write || memoryJob.Stage() == MemoryStage::ReadBack);
}

bool CMainFrameEngine::UnsavedEdits() const
{
    // The cells decide, not only the marker: an undo or redo can leave the marker behind them.
    return editChanged || AnyDirty() || OpenEditorUnstored() || !keptEdits.empty();
}

bool CMainFrameEngine::RestartOwed() const
{
    // A rate byte set back to what the mouse holds changes nothing and owes no restart.
    const ImageCell* rate = editImage.Cell(ReportRate);
    return rateWritten || (rate && rate->dirty && !HoldsMouseValue(*rate));
}

void CMainFrameEngine::FollowRateCell()
{
    if (!restarting)
        restartPending = RestartOwed() ? 1 : 0;
}

void CMainFrameEngine::KeepUnsavedEdits()
{
    // A restore that writes has the user's word that the edits are given up.
    if ((memoryJob.Active() || memoryEndDue) && memoryJob.Kind() == MemoryJobKind::Restore &&
        JobWrites())
        return;
    // Rows of the open editor go into the image first, so that they are kept with the rest.
    if (editMode == 1 && OpenEditorUnstored())
        strings.StoreMacro(transfer.currentProfile, transfer.selectedMacro - 2);
    else if (editMode == 2 && OpenEditorUnstored())
        strings.StoreScript(transfer.selectedScript);
    KeptEdits kept{editImage.devicePath, connectedIdentity, {}};
    for (int a = 0; a < editImage.imageSize && a < kImageCells; ++a) {
        const ImageCell& cell = editImage.cells[static_cast<size_t>(a)];
        if (cell.dirty)
            kept.cells.emplace_back(a, cell.value);
    }
    // Bytes the cut save wrote but did not read back yet may not have held: they go again. A save
    // waiting for its end has read back all it wrote.
    const bool editWrite = activeJob >= 0 && kJobs[static_cast<size_t>(activeJob)].write &&
                           !kJobs[static_cast<size_t>(activeJob)].transfer;
    if (editWrite && verifyWrites && !writeEndDue) {
        for (size_t i = static_cast<size_t>(std::max(verifyPos, 0)); i < writtenAddresses.size();
             ++i) {
            const ImageCell* cell = editImage.Cell(writtenAddresses[i]);
            if (cell && !cell->dirty)
                kept.cells.emplace_back(writtenAddresses[i], cell->value);
        }
    }
    std::erase_if(keptEdits, [&](const KeptEdits& k) { return k.path == kept.path; });
    if (kept.cells.empty() || kept.path.empty())
        return;
    std::sort(kept.cells.begin(), kept.cells.end());
    keptEdits.push_back(std::move(kept));
}

bool CMainFrameEngine::TakeKeptEdits()
{
    const auto it = std::find_if(keptEdits.begin(), keptEdits.end(), [&](const KeptEdits& k) {
        return editImage.IsSamePath(k.path) && k.identity.vendorId == connectedIdentity.vendorId &&
               k.identity.productId == connectedIdentity.productId &&
               k.identity.version == connectedIdentity.version;
    });
    if (it == keptEdits.end())
        return false;
    // The first load read what the mouse holds now: a kept value it already holds is no edit.
    for (const auto& [address, value] : it->cells)
        editImage.SetCell(address, value);
    keptEdits.erase(it);
    return true;
}

void CMainFrameEngine::OfferKeptEdits()
{
    RecomputeEditChanged();
    FollowRateCell();
    if (!editChanged)
        return;
    std::u16string text;
    for (const std::u16string& line : SaveSummaryLines()) {
        if (!text.empty())
            text += u'\n';
        text += line;
    }
    if (view->OfferKeptEdits(text))
        OnApply();
}

void CMainFrameEngine::SayCutShort(int jobIndex, bool memory, MemoryJobKind memoryKind,
                                   int memoryWritten)
{
    if (memory) {
        QString text;
        switch (memoryKind) {
        case MemoryJobKind::Backup:
            text = QStringLiteral("The mouse went away before the backup was done. %1: the backup "
                                  "was not written.")
                       .arg(memoryFile);
            break;
        case MemoryJobKind::Verify:
            text = QStringLiteral("The mouse went away before the verify was done.");
            break;
        case MemoryJobKind::Restore:
            text = QStringLiteral("The mouse went away before the restore was done.") +
                   RestoreOutcome(memoryWritten);
            break;
        }
        ShowText(text);
        return;
    }
    if (jobIndex < 0 || !kJobs[static_cast<size_t>(jobIndex)].write)
        return;
    ShowError(*view, kJobs[static_cast<size_t>(jobIndex)].failMessage, true,
              u" The mouse went away before the save was done.");
}

void CMainFrameEngine::WithdrawSaveAgain()
{
    if (!saveAgainOffer.open)
        return;
    saveAgainOffer.open = false;
    view->WithdrawSaveAgain();
}

} // namespace vantor
