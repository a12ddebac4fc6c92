// The mouse as a text file: an export reads what the text names, an apply reads what its file
// names, then goes to the mouse as a save of what changed. One read per tick, like every job, on
// the edit image; what the edit image already holds is not read again.
#include "engine/MainFrameEngine.h"

#include "engine/SaveSummary.h"
#include "model/AddressMap.h"
#include "platform/FileWriter.h"

namespace vantor {

namespace {

QString Q(const std::u16string& text)
{
    return QString::fromStdU16String(text);
}

} // namespace

bool CFrameView::ConfirmTextApply(const QString& file, const std::vector<std::u16string>& summary)
{
    QString text = QStringLiteral("Applying %1 writes to the mouse:").arg(file);
    for (const std::u16string& line : summary)
        text += QStringLiteral("\n  ") + Q(line);
    text += QStringLiteral("\n\nWrite these changes to the mouse now?");
    return ShowBox(text.toStdU16String(), kMessageCaption, BoxIcon::Question, BoxButtons::OkCancel,
                   true, true) == kBoxOk;
}

MouseTextHeader CMainFrameEngine::TextHeader() const
{
    MouseTextHeader header;
    header.vendorId = connectedIdentity.vendorId;
    header.productId = connectedIdentity.productId;
    header.modelCode = editImage.modelCode;
    // The layout the device table gives, raised as a first load raises it on KX63.
    const int base =
        LayoutIndexOf(connectedIdentity.vendorId, connectedIdentity.productId, vendorId);
    header.layoutIndex = TextLayoutOf(editImage, base < 0 ? layoutIndex : base);
    return header;
}

int CMainFrameEngine::StartTextExport(const QString& file, int onlyProfile)
{
    textJob = TextJobState{};
    textJob.kind = TextJobKind::Export;
    textJob.file = file;
    textJob.parts = MouseParts(editImage.Family(), onlyProfile);
    return StartTextJob(TextJobKind::Export);
}

int CMainFrameEngine::StartTextApply(CMouseText text, const QString& file)
{
    if (connected == 1 && !jobRunning) {
        // Nothing is read yet: the file must name this model and product before any exchange.
        const MouseTextHeader header = TextHeader();
        const bool layoutKnown =
            editImage.Family() != kFamilyKX63 ||
            (editImage.Cell(LayoutFlags) && editImage.Cell(LayoutFlags)->loaded);
        const QString refusal =
            TextFitRefusal(text.Header(), header.vendorId, header.productId, header.modelCode,
                           layoutKnown ? header.layoutIndex
                                       : LayoutIndexOf(header.vendorId, header.productId, vendorId),
                           layoutKnown);
        if (!refusal.isEmpty()) {
            ShowText(file + QStringLiteral(": ") + refusal);
            return 0;
        }
        // Rows an open editor holds go into the edit image first, so that the text lands on them.
        StoreOpenEditor();
    }
    textJob = TextJobState{};
    textJob.kind = TextJobKind::Apply;
    textJob.file = file;
    textJob.parts = text.Parts();
    textJob.applied = std::move(text);
    return StartTextJob(TextJobKind::Apply);
}

int CMainFrameEngine::StartTextJob(TextJobKind kind)
{
    if (!MayStartJob())
        return 0;
    textJob.kind = kind;
    textJob.active = true;
    textJob.phase = 0;
    jobRunning = 1;
    view->SetJobControls(false);
    StartCommands(true);
    // With timed reads the mouse's start pause is the wait of the job's first tick, which lists
    // the first phase's reads; otherwise the pause was slept and they are listed now.
    if (startResetDue) {
        ArmFirstTick(TimerTextRead, 0);
        return 1;
    }
    NextTextPhase();
    return 1;
}

// Phase 1 reads the settings, buttons and string headers; phase 2 the instructions the headers
// make known. Cells the edit image holds (read before, or changed by the user) are not read.
void CMainFrameEngine::NextTextPhase()
{
    while (textJob.phase < 2) {
        ++textJob.phase;
        const int family = editImage.Family();
        const std::vector<int> wanted =
            textJob.phase == 1 ? TextHeaderAddresses(family, textJob.parts)
                               : TextStringAddresses(editImage, textJob.parts,
                                                     textJob.kind == TextJobKind::Apply
                                                         ? &textJob.applied.StringLengths()
                                                         : nullptr);
        textJob.list.clear();
        textJob.pos = 0;
        for (int a : wanted) {
            const ImageCell* cell = editImage.Cell(a);
            if (a < editImage.imageSize && cell && !cell->loaded && !cell->dirty)
                textJob.list.push_back(a);
        }
        if (!textJob.list.empty()) {
            ProgressStart(static_cast<int>(textJob.list.size()));
            view->MemoryProgress(0, static_cast<int>(textJob.list.size()));
            timers->Arm(TimerTextRead, jobInterval);
            return;
        }
    }
    FinishTextJob();
}

void CMainFrameEngine::TextTick()
{
    timers->Stop(TimerTextRead);
    if (textJob.active && textJob.phase == 0) {
        NextTextPhase();
        return;
    }
    if (!textJob.active || textJob.pos >= textJob.list.size())
        return;
    const int address = textJob.list[textJob.pos];
    if (editImage.ReadCell(address) != 1) {
        ShowText(QStringLiteral("The mouse did not answer at address 0x%1. Nothing was written.")
                     .arg(address, 4, 16, QLatin1Char('0')));
        EndIndicator();
        EndTextJob(false);
        return;
    }
    ++textJob.pos;
    ++textJob.reads;
    ProgressStep(static_cast<int>(textJob.pos));
    view->MemoryProgress(static_cast<int>(textJob.pos), static_cast<int>(textJob.list.size()));
    if (textJob.pos < textJob.list.size())
        timers->Arm(TimerTextRead, jobInterval);
    else
        NextTextPhase();
}

void CMainFrameEngine::EndTextJob(bool ok)
{
    textJob.active = false;
    jobRunning = 0;
    // What the job read is in the edit image now: the pages show it.
    if (textJob.reads > 0)
        view->RefreshPages();
    view->SetJobControls(true);
    view->TextJobEnded(textJob.kind, ok);
}

void CMainFrameEngine::FinishTextJob()
{
    EndIndicator();
    const MouseTextHeader header = TextHeader();
    if (textJob.kind == TextJobKind::Export) {
        textJob.text = WriteMouseText(editImage, header, textJob.parts);
        FileWriteFailure failure;
        if (!textJob.file.isEmpty() &&
            WriteFileWhole(textJob.file, textJob.text.toUtf8(), &failure) != 1) {
            ShowText(WriteFailureLine(textJob.file, QStringLiteral("text"), failure.reason));
            EndTextJob(false);
            return;
        }
        EndTextJob(true);
        return;
    }
    const CMouseText& applied = textJob.applied;
    const QString refusal = TextFitRefusal(applied.Header(), header.vendorId, header.productId,
                                           header.modelCode, header.layoutIndex, true);
    if (!refusal.isEmpty()) {
        ShowText(textJob.file + QStringLiteral(": ") + refusal);
        EndTextJob(false);
        return;
    }
    // The file is tried on a copy first: a fault anywhere in it sets nothing at all.
    auto tried = TextScratchCopy(editImage);
    TextError error;
    if (!applied.SetInto(*tried, error)) {
        ShowText(TextErrorLine(textJob.file, error));
        EndTextJob(false);
        return;
    }
    bool changes = false;
    for (int a = 0; a < editImage.imageSize && !changes; ++a)
        changes = tried->cells[static_cast<size_t>(a)].value !=
                      editImage.cells[static_cast<size_t>(a)].value ||
                  (tried->cells[static_cast<size_t>(a)].dirty &&
                   !editImage.cells[static_cast<size_t>(a)].dirty);
    if (!changes) {
        textJob.unchanged = true;
        EndTextJob(true);
        return;
    }
    if (!view->ConfirmTextApply(textJob.file,
                                SaveSummary(*tried, header.layoutIndex, SensorTypeOf(*tried)))) {
        textJob.declined = true;
        EndTextJob(true);
        return;
    }
    // The editors' lists that show what the image holds follow the file's strings; a list the
    // user edited keeps the user's rows.
    std::array<bool, kMacroLists + kScriptLists> inSync{};
    for (int i = 0; i < kMacroLists + kScriptLists; ++i)
        inSync[static_cast<size_t>(i)] = strings.ParsedAt(i) && !strings.EditedAt(i);
    applied.SetInto(editImage, error);
    for (int i = 0; i < kMacroLists + kScriptLists; ++i)
        if (inSync[static_cast<size_t>(i)] && strings.EditedAt(i))
            strings.ReparseAt(i);
    for (int i = 0; i < kTextMacros; ++i)
        if (textJob.parts.macros[static_cast<size_t>(i)])
            transfer.macroLoaded[static_cast<size_t>(i / kMacroSlots)]
                                [static_cast<size_t>(i % kMacroSlots)] = 1;
    for (int s = 0; s < kMaxScripts; ++s)
        if (textJob.parts.scripts[static_cast<size_t>(s)])
            transfer.scriptLoaded[static_cast<size_t>(s)] = 1;
    if (editImage.Family() != kFamilyKX63 && editImage.Cell(ReportRate)->dirty)
        restartPending = 1;
    textJob.active = false;
    jobRunning = 0;
    view->SetJobControls(true);
    RecomputeEditChanged();
    view->RefreshPages();
    view->TextJobEnded(TextJobKind::Apply, true);
    StartSaveAllJob(false);
}

} // namespace vantor
