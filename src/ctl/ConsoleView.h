#pragma once

#include "engine/FrameView.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>

namespace vantor {

// The engine's window on a terminal: no pictures or controls; messages are kept so that the
// command reports the first one as its one line on standard error; the progress of long work goes
// to standard error, as a bar on a terminal and as plain lines otherwise.
class CConsoleView : public CFrameView
{
public:
    explicit CConsoleView(std::FILE* progressOut, bool terminal);

    int ShowBox(std::u16string_view text, std::u16string_view caption, BoxIcon icon,
                BoxButtons buttons, bool topmost, bool owned) override;
    void ShowStatusPicture(int) override {}
    void ShowProgressFrame(int) override {}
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

    // The label in front of progress lines ("backup", "restore", ...).
    QString label;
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
    QString savedFile;
    bool jobEnded = false;
    bool jobSucceeded = false;
    bool memoryEnded = false;
    bool memorySucceeded = false;

private:
    std::FILE* out;
    bool terminal;
    QElapsedTimer clock;
    int lastShown = -1;
};

} // namespace vantor
