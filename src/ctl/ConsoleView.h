#pragma once

#include "engine/FrameView.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>

namespace vantor {

class CMemoryJob;

// The engine's window on a terminal: no pictures or controls; messages are kept so that the
// command reports the first one as its one line on standard error; the progress of long work goes
// to standard error, one phase at a time (reading, writing, checking), as a bar clamped to the
// terminal's width on a terminal and as plain lines otherwise. No progress output at all when
// `progressOut` is null (--quiet).
class CConsoleView : public CFrameView
{
public:
    explicit CConsoleView(std::FILE* progressOut, bool terminal);

    int ShowBox(std::u16string_view text, std::u16string_view caption, BoxIcon icon,
                BoxButtons buttons, bool topmost, bool owned) override;
    void ShowStatusPicture(int) override {}
    void ShowProgressFrame(int) override;
    void ShowChangedMarker(bool) override {}
    void ShowProductPicture(int) override {}
    void ShowControl(int, bool) override {}
    void EnableControl(int, bool) override {}
    void SetPageTabTooltips() override {}
    void ResetPageTabPicture(int) override {}
    void SetJobControls(bool) override {}
    void HidePages() override {}
    void ShowMainPage(int, bool) override {}
    void RebuildPages() override {}
    void RefreshPages() override {}
    int ChooseDevice(const std::vector<std::u16string>& lines) override;
    void CloseWindow() override {}
    void ShowProfilePage(int, bool) override {}
    void SetProfileButtonSelected(int, bool) override {}
    void UpdateLibraryView() override {}
    void LibraryFileSaved(const SavedLibraryFile& saved) override { savedFile = saved.path; }
    void LibraryFileNotWritten(const SavedLibraryFile& saved) override
    {
        writeFailure = saved.writeFailure;
    }
    void JobEnded(JobKind kind, bool succeeded) override;
    void MemoryProgress(int done, int total) override;
    bool ConfirmRestore(int changes, bool unsavedEdits) override;
    void MemoryJobEnded(MemoryJobKind kind, bool succeeded, const MemoryJobReport& report) override;
    bool ConfirmTextApply(const QString& file, const std::vector<std::u16string>& summary) override
    {
        return confirmText ? confirmText(file, summary) : false;
    }
    void TextJobEnded(TextJobKind, bool succeeded) override
    {
        textEnded = true;
        textSucceeded = succeeded;
    }

    // A line between progress lines ("connecting to ...", "no answer, retrying (3/20)"): ends a
    // bar that is under way first.
    void Note(const QString& line);
    // Ends a bar that is under way (Ctrl-C, a failure).
    void EndBar();

    // The label in front of progress lines ("backup", "restore", ...).
    QString label;
    // The whole-memory job whose stages name the phases; without one every step is a read.
    const CMemoryJob* job = nullptr;
    // Called at every step and every progress picture, so that Ctrl-C is seen between exchanges.
    std::function<void()> poll;
    // Characters a line may take on the terminal; 0: ask the terminal.
    int width = 0;
    // The table index ChooseDevice answers with (the engine asks when several mice are present).
    int chosenDevice = -1;
    // Restore: answers the question before the writes; the dry run answers no.
    std::function<bool(int changes)> confirm;
    // Apply: answers the question before the save; the dry run answers no.
    std::function<bool(const QString& file, const std::vector<std::u16string>& summary)>
        confirmText;
    bool textEnded = false;
    bool textSucceeded = false;

    QStringList messages;
    int firstErrno = 0; // the system's reason at the first message
    QString savedFile;
    QString writeFailure; // why the library file was not written, in the system's words
    bool jobEnded = false;
    bool jobSucceeded = false;
    bool memoryEnded = false;
    bool memorySucceeded = false;

private:
    int TerminalWidth() const;
    void ShowPhase(int phase, int done, int count, bool finalLine);

    std::FILE* out;
    bool terminal;
    QElapsedTimer clock;
    int lastShown = -1;
    int phase = -1;     // 0 reading, 1 writing, 2 checking
    int readCount = -1; // the addresses the reads cover
    int phaseStart = 0; // the step the phase began at
    qint64 phaseStartMs = 0;
    bool barOpen = false; // a bar line is on the terminal without its line end
};

} // namespace vantor
