/*
 * Stands in for the main window when the engine runs in a terminal command. Questions get prepared
 * answers, messages are collected for the caller, and the end of a job is noted in flags that the
 * command reads afterwards. Progress is drawn on the given stream, with lastShown suppressing
 * repeats.
 */
#include "ctl/ConsoleView.h"

namespace vantor {

namespace {

constexpr int kBarWidth = 30;

} // namespace

CConsoleView::CConsoleView(std::FILE* progressOut, bool terminal_)
    : out(progressOut), terminal(terminal_)
{
}

int CConsoleView::ShowBox(std::u16string_view text, std::u16string_view caption, BoxIcon icon,
                          BoxButtons buttons, bool topmost, bool owned)
{
    (void)caption;
    (void)icon;
    (void)buttons;
    (void)topmost;
    (void)owned;
    // Line breaks become spaces so that a message fits the command's one-line error.
    QString line = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    messages.append(line.trimmed());
    // Nobody can press a button here, so each box is answered with cancel.
    return kBoxCancel;
}

int CConsoleView::ChooseDevice(const std::vector<std::u16string>& lines)
{
    (void)lines;
    return chosenDevice;
}

void CConsoleView::JobEnded(JobKind kind, bool succeeded)
{
    (void)kind;
    jobEnded = true;
    jobSucceeded = succeeded;
}

// A bar with the share done, the addresses done and the time left on a terminal; elsewhere a
// plain line at every tenth of the work.
void CConsoleView::MemoryProgress(int done, int total)
{
    if (!out || total <= 0)
        return;
    // The clock restarts with each new run of work, so the time left is not stretched by an
    // earlier phase.
    if (done == 0 || !clock.isValid())
        clock.start();
    const int percent = static_cast<int>(100LL * done / total);
    if (terminal) {
        // Redraws once per percent, but lets the last call through so that the line gets its
        // newline.
        if (percent == lastShown && done != total)
            return;
        lastShown = percent;
        const int filled = kBarWidth * done / total;
        const qint64 elapsed = clock.elapsed();
        // Assumes a steady pace: 25 of 100 addresses after 2000 ms leave 2000 * 75 / 25 / 1000 = 6
        // seconds. At 0 done the guard avoids a division by zero.
        const qint64 left = done > 0 ? elapsed * (total - done) / done / 1000 : 0;
        std::fprintf(out, "\r%s [%s%s] %3d%%  %d/%d addresses  %lld s left ", qPrintable(label),
                     QByteArray(filled, '#').constData(),
                     QByteArray(kBarWidth - filled, '.').constData(), percent, done, total,
                     static_cast<long long>(left));
        if (done >= total)
            std::fputc('\n', out);
        std::fflush(out);
        return;
    }
    // 37 percent gives tenth 3, printed as 30%; 38 and 39 then print nothing.
    const int tenth = percent / 10;
    if (tenth == lastShown)
        return;
    lastShown = tenth;
    std::fprintf(out, "%s: %d%% (%d of %d addresses)\n", qPrintable(label), tenth * 10, done,
                 total);
    std::fflush(out);
}

bool CConsoleView::ConfirmRestore(int changes, bool unsavedEdits)
{
    (void)unsavedEdits;
    // The share done restarts over the longer total of reads, writes and read-backs.
    lastShown = -1;
    return confirm ? confirm(changes) : true;
}

void CConsoleView::MemoryJobEnded(MemoryJobKind kind, bool succeeded, const MemoryJobReport& report)
{
    (void)kind;
    (void)report;
    // A failed job leaves the bar without its newline, and the error text would land on the same
    // line.
    if (terminal && out && !succeeded && lastShown >= 0)
        std::fputc('\n', out);
    memoryEnded = true;
    memorySucceeded = succeeded;
}

} // namespace vantor
