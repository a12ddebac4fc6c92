#pragma once

#include "device/HidClient.h"
#include "device/IcKX41Vx.h"
#include "device/TransferLists.h"
#include "engine/FrameView.h"
#include "engine/JobTimers.h"
#include "engine/MemoryJob.h"
#include "engine/TextJob.h"
#include "library/LibraryBrowser.h"
#include "library/LibraryFile.h"
#include "library/LibraryFolders.h"
#include "macro/StringPages.h"

#include <array>
#include <set>
#include <string>
#include <vector>

namespace vantor {

class CPauser;

// How a job moves its list.
struct JobTraits
{
    JobKind kind;
    int timer;       // phase 1
    int phase2Timer; // 0: the job has one phase
    bool transfer;   // works on the transfer image (downloads and uploads)
    bool write;
    int failMessage;  // message when a phase-1 tick fails
    int failMessage2; // message when a phase-2 tick fails
};

// clang-format off
inline constexpr std::array<JobTraits, 14> kJobs = {{
    // job                      timer                 phase 2 timer               transfer write msg msg2
    {JobKind::FirstLoad,       TimerFirstLoad,       TimerFirstLoadPhase2,       false, false, 13, 13},
    {JobKind::SaveAll,         TimerSaveAll,         0,                          false, true,  15, 15},
    {JobKind::LoadProfile,     TimerLoadProfile,     TimerLoadProfilePhase2,     false, false, 13, 7},
    {JobKind::SaveProfile,     TimerSaveProfile,     0,                          false, true,  11, 11},
    {JobKind::DownloadProfile, TimerDownloadProfile, TimerDownloadProfilePhase2, true,  false, 13, 7},
    {JobKind::UploadProfile,   TimerUploadProfile,   0,                          true,  true,  11, 11},
    {JobKind::LoadMacro,       TimerLoadMacro,       0,                          false, false, 17, 17},
    {JobKind::SaveMacro,       TimerSaveMacro,       0,                          false, true,  11, 11},
    {JobKind::DownloadMacro,   TimerDownloadMacro,   0,                          true,  false, 17, 17},
    {JobKind::UploadMacro,     TimerUploadMacro,     0,                          true,  true,  11, 11},
    {JobKind::LoadScript,      TimerLoadScript,      0,                          false, false, 17, 17},
    {JobKind::SaveScript,      TimerSaveScript,      0,                          false, true,  11, 11},
    {JobKind::DownloadScript,  TimerDownloadScript,  0,                          true,  false, 17, 17},
    {JobKind::UploadScript,    TimerUploadScript,    0,                          true,  true,  11, 11},
}};
// clang-format on

inline constexpr const JobTraits& TraitsOf(JobKind kind)
{
    return kJobs[static_cast<size_t>(kind)];
}

// A changed byte that holds what the mouse is known to hold: writing it would change nothing.
inline bool HoldsMouseValue(const ImageCell& cell)
{
    return cell.dirty && cell.loaded && (cell.value & 0xFF) == cell.mouse;
}

// The buttons whose macros a profile holds, by macro slot 0..5 (the window's names).
inline constexpr std::array<char16_t, 6> kMacroButtons = {u'M', u'4', u'5', u'6', u'7', u'8'};

// The timers whose ticks write to the mouse: the write jobs' and the whole-memory write tick.
inline std::set<int> WriteJobTimers()
{
    std::set<int> ids{TimerMemoryWrite};
    for (const JobTraits& job : kJobs)
        if (job.write)
            ids.insert(job.timer);
    return ids;
}

// State of the 25-frame progress picture.
struct ProgressState
{
    int frame = 0;
    int total = 0;
    double step = 1;
    int phase2Count = 0;
};

// Passes what the transfer image's exchanges find on the mouse, or leave there, to the edit image,
// which owns what the PC knows the mouse holds.
class CEditImageLearner : public CMouseBytesSink
{
public:
    explicit CEditImageLearner(CIcKX41Vx& image_) : image(&image_) {}
    void MouseByte(int address, int value) override
    {
        changed += image->KnowMouseByte(address, value);
    }
    int changed = 0; // cells whose value changed since the count was last cleared

private:
    CIcKX41Vx* image;
};

// The main window's state and behaviour without widgets: the device table, both images, the
// connection, the timed jobs, the changed state and the close question.
class CMainFrameEngine : public CDeviceEventSink
{
public:
    CMainFrameEngine(CHidBackend& backend, CPauser& pauser, CFrameView& view, CJobTimers& timers,
                     uint16_t vendorId = kMakerVendorId);
    ~CMainFrameEngine() override;

    // The library the transfer buttons read and write: its settings key, the window's save and
    // class dialogs, and the documents folder its default folders are made in.
    void SetLibrary(QSettings* settings, CLibraryDialogs* dialogs,
                    const QString& documentsFolder = UserDocumentsFolder());

    // The window's initialisation: the pages' start state, the connection, then plug events.
    int Start();

    // Connection.
    int Connect();
    void OnDeviceArrival(std::u16string_view path) override;
    void OnDeviceRemoval(std::u16string_view path) override;
    // Only the supported vendor/product pairs are of interest.
    bool IsCandidate(uint16_t vendorId, uint16_t productId) const override;
    void DisconnectReset();
    void SetRestartState(bool on);
    int ChooseLayout();
    int RegisterNotify();

    // Jobs.
    int StartJob(JobKind kind);
    int StartFirstLoadJob();
    int StartSaveAllJob(bool closeAfterSave);
    void OnTimer(int id);
    void StopAllJobTimers();
    void IndicatorStep();
    void ProgressStart(int total);
    void ProgressStep(int pos);
    void ProgressPhase2Start(int count);
    void ProgressPhase2Step(int pos);
    void PostLoadRefresh();
    void AfterSaveAll();
    // Runs the save job `kind` again (after bytes did not hold); a full save does not close.
    // Only the offer of the connection it was made for is taken: 0 once that mouse has gone.
    int SaveAgain(JobKind kind);
    // The job that runs writes to the mouse (a save, an upload, a restore's writes).
    bool JobWrites() const;
    // Edits that a save has not yet brought to the mouse: the changed state, rows the open editor
    // has not stored, and edits kept for a mouse that went away.
    bool UnsavedEdits() const;
    // A restart is owed: the report-rate byte is changed, or written since the mouse last
    // restarted.
    bool RestartOwed() const;
    bool JobActive() const
    {
        return activeJob >= 0 || memoryJob.Active() || memoryEndDue || textJob.active;
    }

    // Whole-memory jobs on the transfer image: a backup into `file`; a verify or a restore
    // against `backup` (`file` names it in messages). A backup of another mouse is refused.
    int StartBackup(const QString& file);
    int StartVerify(const BackupImage& backup, const QString& file);
    int StartRestore(const BackupImage& backup, const QString& file);
    // The mouse as text: an export reads what the text needs and writes it to `file` (kept in
    // textJob.text when `file` is empty); an apply reads what `text` needs, sets it into the edit
    // image and, once the view confirms the summary, saves what changed.
    int StartTextExport(const QString& file, int onlyProfile = 0);
    int StartTextApply(CMouseText text, const QString& file);
    // The device table of the supported mice, as a connection builds it; their number.
    int ListDevices()
    {
        RebuildTable();
        return table.count;
    }

    // Buttons and changed state.
    void OnOk();
    void OnApply();
    // The close request: true when the window may close. During a write job the window closes
    // when the job has ended instead.
    bool OnCancel();
    // The open macro or script editor's list goes into the edit image when it holds a parsed
    // string; 0 when it does not fit its slot.
    int StoreOpenEditor();
    // The open editor holds rows that differ from what the edit image holds.
    bool OpenEditorUnstored() const;
    // The editors' back button: the open list is stored, then the assignment page returns.
    void LeaveEditor();
    // Edits call it after they stored a value; what is shown is what a save would write (an edit
    // may have put back the mouse's own byte). False clears the state outright.
    void SetEditChanged(bool changed);
    // The changed marker, Apply and the owed restart from what the next save writes.
    void RecomputeEditChanged();
    bool AnyDirty() const;
    // The edit image as the next save leaves the mouse: the open editor's rows stored as the save
    // will store them, and a changed byte that holds the mouse's own value no longer changed.
    const CIcKX41Vx& SaveImage();
    // The addresses the next save writes, in ascending order.
    std::vector<int> SaveAddresses();
    // What the next save writes, in the summary's words.
    std::vector<std::u16string> SaveSummaryLines();
    // Changed bytes that hold what the mouse holds are no longer changed, so that a save writes
    // exactly the addresses the summary names.
    void TidyUnchangedCells();
    // The six transfer buttons 1733..1738, dispatched by the edit mode.
    void OnTransferButton(int control);

    // Pages.
    void SelectProfile(int profile);
    void SetEditMode(int mode);
    // Re-reads the pages from the edit image after a load from the mouse or the library.
    void RefreshPages();

    // Library: 1735 loads the selected file into the edit image, 1736 saves to a file.
    void LoadFromLibrary();
    void SaveToLibrary();
    void FindLibraryFolders(bool sibling);

    CHidClient table;
    CIcKX41Vx editImage;
    CIcKX41Vx transferImage;
    // Scratch copy of the edit image for SaveImage; never talks to the mouse.
    CIcKX41Vx saveImage;
    TransferState transfer;
    // The 18 macro and 8 script lists of the editors, bound to the edit image.
    CStringPages strings;
    CEditImageLearner learner{editImage};

    int connected = 0;
    uint8_t jobRunning = 0;
    uint8_t editChanged = 0;
    int currentPage = 2;
    int editMode = 0;
    // A restart is owed: the next full save ends with the restart command.
    uint8_t restartPending = 0;
    // The restart command was sent; the mouse is away or about to leave.
    uint8_t restarting = 0;
    // A close was asked for during a write job; the window closes when the job has ended.
    uint8_t closePending = 0;
    int deviceIndex = 0;
    int deviceCount = 0;
    int layoutIndex = 0;
    int jobInterval = 10;
    int indicatorCounter = 0;
    uint8_t closeAfterSave = 0;
    int sensorType = 0;
    int rememberedPage = 2;
    ProgressState progress;
    std::array<uint8_t, 40> buttonFlags{};
    // Display names: 0 "Standard", 1..3 profiles, 4..21 macro titles, 22..29 script titles.
    std::array<std::u16string, 30> names;
    LibraryFolders folders;
    LibraryFileBuffer fileBuffer;
    ProfileTreeSelection profileSelection;
    ListSelection macroSelection;
    ListSelection scriptSelection;
    // Identity of the connected mouse, to find it again when it returns under another path.
    HidAttributes connectedIdentity;
    // A connection starts the first load; a program that only moves whole memories turns it off.
    bool loadOnConnect = true;
    CMemoryJob memoryJob;
    BackupImage memoryBackup;
    TextJobState textJob;

    // The time a read tick may spend on the mouse (kWindowReadTickMs in the window); reads go back
    // to back within it and the next read tick follows at once. 0: one read per tick, each after
    // the job interval, as the writes go.
    double readTickBudgetMs = 0;
    CTickClock* tickClock = &steadyClock;

    // Read-back of write jobs: after the last write every written address is read back; a byte
    // that did not hold stays changed and the user may save again.
    uint8_t verifyWrites = 1;
    std::vector<int> writtenAddresses; // what the running or last write job wrote
    std::vector<int> unheldAddresses;  // what of it did not hold
    // Paths of the other mice present when the restart began: the returning mouse is none of them.
    std::vector<std::u16string> pathsBeforeRestart;
    // How long the restart waits for its mouse to come back before another mouse that is there
    // is taken.
    static constexpr int kRestartWaitMs = 10000;
    // Counts the connections made, so that an offer belongs to the connection it was made for.
    unsigned connectionCount = 0;
    // The "Save again" offer that stands: its job, connection and the selection the job saved.
    struct SaveAgainOffer
    {
        bool open = false;
        JobKind kind = JobKind::SaveAll;
        unsigned connection = 0;
        int profile = 1;
        int macro = kNoMacroSelected;
        int script = kNoScriptSelected;
    } saveAgainOffer;
    // Edits that had not reached a mouse when it went away, kept for its return: its path and
    // identity, and the changed cells with the values the window held.
    struct KeptEdits
    {
        std::u16string path;
        HidAttributes identity;
        std::vector<std::pair<int, int>> cells;
    };
    std::vector<KeptEdits> keptEdits;
    // The report-rate byte went to the mouse and the restart command has not followed yet.
    uint8_t rateWritten = 0;

private:
    CIcKX41Vx& ImageOf(const JobTraits& job);
    int BuildPhase1(JobKind kind);
    int BuildPhase2(JobKind kind, bool readsDone);
    void EndPhase1(const JobTraits& job, bool readsDone);
    void EndReads(const JobTraits& job, int timer);
    void Phase2ReadTick(const JobTraits& job);
    int PrepareUpload(JobKind kind);
    void StartCommands(bool firstTickFollows = false);
    void ResetIndicator();
    void EndIndicator();
    void ArmFirstTick(int timer, int intervalMs);
    void Tick(const JobTraits& job, bool phase2);
    void FinishRead(const JobTraits& job);
    void FinishWrite(const JobTraits& job);
    void EndWrite(const JobTraits& job);
    void FailJob(const JobTraits& job, bool phase2);
    void EndFirstLoadFrame();
    bool CloseIfPending();
    // "Really have to give up all the changes?"; true on OK.
    bool AskGiveUpChanges();
    bool MousePresent();
    void NoteOtherMice();
    int RebuildTable();
    void LeavePage();
    void ShowWaitingFrame(int picture);
    void SaveAllOrFinish(bool closeAfter);
    void ResetNames();
    bool StartVerify(const JobTraits& job);
    void VerifyTick(const JobTraits& job);
    int ReadBackWritten(CIcKX41Vx& image, int index);
    void ReadBackTick(const JobTraits& job);
    void OfferSaveAgain(JobKind kind);
    int StartMemoryJob(MemoryJobKind kind, const QString& file);
    void MemoryTick(int id);
    void FinishMemoryJob(bool pauseWaited = false);
    void FailMemoryJob();
    void ReloadEditImage();
    // The guards of a job the user starts: a mouse is connected and no job runs (else the user
    // is told).
    bool MayStartJob();
    int StartTextJob(TextJobKind kind);
    void TextTick();
    void NextTextPhase();
    void FinishTextJob();
    void EndTextJob(bool ok);
    MouseTextHeader TextHeader() const;
    void ShowText(const QString& text);
    void ShowEditChanged(bool changed);
    // How a restore that stopped after `written` bytes leaves the mouse, as the user is told.
    static QString RestoreOutcome(int written);
    // The mouse went away, or another mouse is taken: the edits it did not get are kept.
    void KeepUnsavedEdits();
    // After the first load of a mouse that comes back: the edits kept for it return to the edit
    // image; true when there were any.
    bool TakeKeptEdits();
    void OfferKeptEdits();
    // What the user is told when the mouse left during `kind` (or a whole-memory job).
    void SayCutShort(int jobIndex, bool memory, MemoryJobKind memoryKind, int memoryWritten);
    void WithdrawSaveAgain();
    void FollowRateCell();
    void RestartWaitTick();
    // Ends the wait for the restarting mouse and connects to what is there, `preferred` first.
    void GiveUpRestart(std::u16string_view preferred);
    int RestartNewcomer(std::u16string_view arrived);
    bool ReturnFromRestart();
    // Around a job on the transfer image: the editor lists that show their string as the image
    // holds it follow what the job found on the mouse or left there; the pages show it.
    void WatchMouse();
    void FollowMouse();
    std::array<uint8_t, kMacroLists + kScriptLists> listsInSync{};

    int ReadInterval() const { return readTickBudgetMs > 0 ? 0 : jobInterval; }

    CSteadyTickClock steadyClock;
    CPauser* pauser;
    CFrameView* view;
    CJobTimers* timers;
    int PrepareUploadFile(JobKind kind);
    void WriteDownloadedFile(JobKind kind);
    void WriteFileFrom(CIcKX41Vx& image, int mode);

    QSettings* settings = nullptr;
    CLibraryDialogs* dialogs = nullptr;
    QString documentsFolder;
    uint16_t vendorId;
    int activeJob = -1; // index into kJobs of the running job
    int verifyPos = -1; // position in writtenAddresses while reading back, -1 otherwise
    // With timed reads a verified save reads each write back before the next write: how many of
    // writtenAddresses are read back, whether the next tick is such a read, and how long the last
    // one took (the next write tick comes that much earlier, so the writes keep their spacing).
    int readBackPos = 0;
    uint8_t readBackDue = 0;
    double readBackMs = 0;
    // With timed reads the reads phase 2 of a profile load needs before it is listed go in ticks
    // of their own: what is still to read, from `phase2ReadPos` on.
    std::vector<int> phase2Reads;
    size_t phase2ReadPos = 0;
    // A whole-memory job's reads are done and its end is the next tick's; kRestoreEndWaited: a
    // restore's writes are done, the indicator's end is sent, and the tick comes after the mouse's
    // pause.
    uint8_t memoryEndDue = 0;
    static constexpr uint8_t kRestoreEndWaited = 2;
    // The job's first tick is the end of the mouse's start pause: it resets the indicator and arms
    // the first tick proper `firstTickMs` later.
    uint8_t startResetDue = 0;
    int firstTickMs = 0;
    // A write job's writes (and read-backs) are done and its end is the next tick's, after the
    // mouse's pause.
    uint8_t writeEndDue = 0;
    QString memoryFile;
    uint8_t reloadAfterRestart = 0; // a restore restarted the mouse: load it again on its return
    std::u16string preferredPath;   // the mouse the next connection takes without asking
    // The selection the running or last job was started for.
    int jobProfile = 1;
    int jobMacro = kNoMacroSelected;
    int jobScript = kNoScriptSelected;
};

} // namespace vantor
