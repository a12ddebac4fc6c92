/*
 * Stands in for the main window without drawing anything itself: the overrides note what the
 * engine asked in public members, which a test reads afterwards. Some members keep just the last
 * value, others are lists that also show the order of calls, and plain counters serve calls
 * without arguments. Where the engine expects an answer, it comes from a member the test sets
 * beforehand. Two optional callbacks let a test act in the middle of a call.
 */
#pragma once

#include "engine/FrameView.h"
#include "messages/RecordingBoxes.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vantor {

// A main window that only records what the engine asked of it; drives engine tests and benchmarks.
class CRecordingFrameView : public CFrameView
{
public:
    int ShowBox(std::u16string_view text, std::u16string_view caption, BoxIcon icon,
                BoxButtons buttons, bool topmost, bool owned) override
    {
        // The answer is settled before onBox runs, so what the callback changes can affect later
        // boxes but not this one.
        const int answer = boxes.ShowBox(text, caption, icon, buttons, topmost, owned);
        // What happens while a modal box is open: its event loop runs plug events and timers.
        if (onBox)
            onBox(text);
        return answer;
    }
    void ShowStatusPicture(int bitmap) override { statusPicture = bitmap; }
    void ShowProgressFrame(int frame) override
    {
        frames.push_back(frame);
        // Nothing here sets this back to false; a test that watches a second run clears it first.
        progressShown = true;
    }
    void ShowChangedMarker(bool shown) override { changedMarker = shown; }
    void ShowProductPicture(int layoutIndex) override { productPicture = layoutIndex; }
    // The parameter hides the map of the same name, hence this->. A control never touched has no
    // entry, which differs from one that was hidden.
    void ShowControl(int control, bool shown) override { this->shown[control] = shown; }
    void EnableControl(int control, bool enabled) override { this->enabled[control] = enabled; }
    void SetPageTabTooltips() override { ++tooltipsSet; }
    void ResetPageTabPicture(int page) override { tabResets.push_back(page); }
    void SetJobControls(bool enable) override
    {
        jobControlsEnabled = enable;
        jobControlCalls.push_back(enable);
    }
    void HidePages() override { ++pagesHidden; }
    void ShowMainPage(int page, bool show) override
    {
        // Hiding is stored as -1 - page to keep page 0 distinct: showing it adds 0, hiding it adds
        // -1, hiding page 2 adds -3.
        mainPages.push_back(show ? page : -1 - page);
    }
    void RebuildPages() override { ++rebuilds; }
    void RefreshPages() override { ++refreshes; }
    int ChooseDevice(const std::vector<std::u16string>& lines) override
    {
        choices.push_back(lines);
        return chooseAnswer;
    }
    void CloseWindow() override { ++closes; }
    void ShowProfilePage(int profile, bool show) override
    {
        // Plain negation is enough for profiles counted from 1: hiding profile 2 adds -2. A 0
        // would read the same either way.
        profilePages.push_back(show ? profile : -profile);
    }
    void SetProfileButtonSelected(int profile, bool selected) override
    {
        profileButtons.push_back(selected ? profile : -profile);
    }
    void UpdateLibraryView() override { ++libraryViewUpdates; }
    void ShowClosePending() override { ++closePendingShown; }
    void JobEnded(JobKind kind, bool succeeded) override
    {
        // Recorded before the callback, which therefore finds this job as the last entry.
        jobsEnded.push_back({kind, succeeded});
        if (onJobEnded)
            onJobEnded(kind, succeeded);
    }
    bool AskSaveAgain(JobKind kind, const std::u16string& text) override
    {
        (void)kind;
        // The question is kept whatever the answer. With saveAgainYes at 2, the answers are yes,
        // yes, then no.
        saveAgainQuestions.push_back(text);
        if (saveAgainYes <= 0)
            return false;
        --saveAgainYes;
        return true;
    }
    void WithdrawSaveAgain() override { ++saveAgainWithdrawn; }
    bool OfferKeptEdits(const std::u16string& text) override
    {
        keptEditOffers.push_back(text);
        return keptEditsYes;
    }
    void MemoryJobEnded(MemoryJobKind kind, bool succeeded, const MemoryJobReport& report) override
    {
        memoryJobsEnded.push_back({kind, succeeded});
        // Each report replaces the one before, while memoryJobsEnded keeps the whole sequence.
        lastMemoryReport = report;
    }

    // The catalogue messages shown so far, as texts.
    std::vector<std::u16string> Messages() const
    {
        std::vector<std::u16string> out;
        for (const auto& box : boxes.shown)
            out.push_back(box.text);
        return out;
    }

    CRecordingBoxes boxes;
    std::vector<std::u16string> saveAgainQuestions;
    int saveAgainYes = 0; // the save-again question is answered yes this many times, then no
    int saveAgainWithdrawn = 0;
    std::vector<std::u16string> keptEditOffers; // what each offer of kept edits said
    bool keptEditsYes = false;                  // the offer of kept edits is taken
    int statusPicture = 0;
    std::vector<int> frames;
    bool progressShown = false;
    bool changedMarker = false;
    // -1 until the engine first asks for a picture, since 0 can be a layout.
    int productPicture = -1;
    std::map<int, bool> shown;
    std::map<int, bool> enabled;
    int tooltipsSet = 0;
    std::vector<int> tabResets;
    bool jobControlsEnabled = true;
    std::vector<bool> jobControlCalls;
    int pagesHidden = 0;
    std::vector<int> mainPages;
    int rebuilds = 0;
    int refreshes = 0;
    std::vector<std::vector<std::u16string>> choices;
    int chooseAnswer = 0;
    int closes = 0;
    std::vector<int> profilePages;
    std::vector<int> profileButtons;
    int libraryViewUpdates = 0;
    std::vector<std::pair<JobKind, bool>> jobsEnded;
    std::vector<std::pair<MemoryJobKind, bool>> memoryJobsEnded;
    MemoryJobReport lastMemoryReport;
    int closePendingShown = 0;
    // May stay empty. The text is a view, so a callback that wants to keep it makes a copy.
    std::function<void(std::u16string_view)> onBox;
    std::function<void(JobKind, bool)> onJobEnded;
};

} // namespace vantor
