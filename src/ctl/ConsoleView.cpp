/*
 * Stands in for the window when the engine runs on a terminal: results and messages are stored in
 * fields for the command to read, and progress is written as text. MemoryProgress turns one
 * running step count into separate reading, writing and checking phases and hands each to
 * ShowPhase, which draws a bar or prints plain lines. The barOpen flag is shared by everything
 * that prints, because a drawn bar has no line end and EndBar must supply it before other text
 * follows.
 */
#include "ctl/ConsoleView.h"

#include "engine/MemoryJob.h"

#include <cerrno>
#include <cstdlib>

#if defined(__unix__)
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace vantor {

namespace {

constexpr int kBarWidthMax = 30;
constexpr int kBarWidthMin = 5;
constexpr const char* kPhaseNames[3] = {"reading", "writing", "checking"};

} // namespace

CConsoleView::CConsoleView(std::FILE* progressOut, bool terminal_)
    : out(progressOut), terminal(terminal_)
{
}

int CConsoleView::ShowBox(std::u16string_view text, std::u16string_view caption, BoxIcon icon,
                          BoxButtons buttons, bool topmost, bool owned)
{
    // The reason the system gave for the last failed call: a writer that fails shows its
    // message right after it.
    const int reason = errno;
    (void)caption;
    (void)icon;
    (void)buttons;
    (void)topmost;
    (void)owned;
    QString line = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Must come before the append below: an empty list is what marks this as the first message,
    // and later messages leave firstErrno alone.
    if (messages.isEmpty())
        firstErrno = reason;
    messages.append(line.trimmed());
    return kBoxCancel;
}

int CConsoleView::ChooseDevice(const std::vector<std::u16string>& lines)
{
    (void)lines;
    return chosenDevice;
}

void CConsoleView::ShowProgressFrame(int)
{
    if (poll)
        poll();
}

void CConsoleView::JobEnded(JobKind kind, bool succeeded)
{
    (void)kind;
    jobEnded = true;
    jobSucceeded = succeeded;
}

int CConsoleView::TerminalWidth() const
{
    // A width set by the owner wins, then the terminal's own answer, then COLUMNS, and 80 when
    // none of them gives a positive number.
    if (width > 0)
        return width;
#if defined(__unix__)
    winsize size{};
    if (out && ::ioctl(::fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
#endif
    const int columns = qEnvironmentVariableIntValue("COLUMNS");
    return columns > 0 ? columns : 80;
}

void CConsoleView::EndBar()
{
    // Harmless when no bar is open, so callers need not check first.
    if (barOpen && out) {
        std::fputc('\n', out);
        std::fflush(out);
    }
    barOpen = false;
}

void CConsoleView::Note(const QString& line)
{
    if (!out)
        return;
    EndBar();
    std::fprintf(out, "%s\n", qPrintable(line));
    std::fflush(out);
}

// One line of phase `phase`: `done` of its `count` steps, its own rate and the time it still
// takes at that rate.
void CConsoleView::ShowPhase(int phase_, int done, int count, bool finalLine)
{
    // The product is taken in 64 bits, since 100 times a large byte count could overflow an int. A
    // phase with nothing to do counts as complete.
    const int percent = count > 0 ? static_cast<int>(100LL * done / count) : 100;
    const QString name = QString::fromLatin1(kPhaseNames[phase_]);
    if (!terminal) {
        // Plain output gets a line only when the tens digit moves: 37% and 39% both give 3, so the
        // second is dropped. The final line is printed regardless.
        const int tenth = percent / 10;
        if (tenth == lastShown && !finalLine)
            return;
        lastShown = tenth;
        std::fprintf(out, "%s: %s %d%% (%d of %d bytes)\n", qPrintable(label), qPrintable(name),
                     percent, done, count);
        std::fflush(out);
        return;
    }
    if (percent == lastShown && !finalLine)
        return;
    lastShown = percent;
    const qint64 elapsedMs = clock.elapsed() - phaseStartMs;
    QString rate = QStringLiteral("-- B/s");
    QString left = done >= count ? QStringLiteral("done") : QStringLiteral("-- s left");
    if (done > 0 && elapsedMs > 0) {
        // With 300 of 1000 bytes done in 2000 ms the rate is 150 B/s; the rest needs 2000 * 700 /
        // 300 = 4666 ms, which the added 999 rounds up to 5 s. The guard above keeps both divisors
        // from being zero.
        rate = QStringLiteral("%1 B/s").arg(1000LL * done / elapsedMs);
        if (done < count)
            left =
                QStringLiteral("%1 s left").arg((elapsedMs * (count - done) / done + 999) / 1000);
    }
    const QString head = QStringLiteral("%1 %2 ").arg(label, name);
    // Fields of a fixed width, so that the bar keeps its length while the numbers grow.
    const QString countText = QString::number(count);
    const QString tail = QStringLiteral(" %1%  %2/%3 bytes  %4  %5")
                             .arg(percent, 3)
                             .arg(QString::number(done).rightJustified(countText.size()), countText)
                             .arg(rate.rightJustified(10), left.leftJustified(10));
    const int room = TerminalWidth() - 1; // the last column would wrap on some terminals
    // The 2 is for the brackets. On a narrow terminal the bar shrinks from 30 and is left out
    // below 5, so the numbers are the last thing to be cut.
    const int barWidth =
        std::min(kBarWidthMax, room - static_cast<int>(head.size() + tail.size()) - 2);
    QString line = head;
    if (barWidth >= kBarWidthMin) {
        const int filled = count > 0 ? static_cast<int>(1LL * barWidth * done / count) : barWidth;
        line += QLatin1Char('[') + QString(filled, QLatin1Char('#')) +
                QString(barWidth - filled, QLatin1Char('.')) + QLatin1Char(']');
    }
    line += tail;
    if (line.size() > room)
        line.truncate(std::max(0, room));
    // Blanks over what a longer line before left behind.
    line = line.leftJustified(room, QLatin1Char(' '), true);
    // The carriage return without a line end makes the next call draw over this line.
    std::fprintf(out, "\r%s", qPrintable(line));
    barOpen = true;
    if (finalLine)
        EndBar();
    std::fflush(out);
}

// The steps of a whole-memory job are the reads, then for a restore the writes and their
// read-backs: each phase is shown on its own from 0 to 100%.
void CConsoleView::MemoryProgress(int done, int total)
{
    // Polled before the check of the output, so that Ctrl-C is noticed in a quiet run too.
    if (poll)
        poll();
    if (!out || total <= 0)
        return;
    // Step 0 begins a new job. The total given then is kept as the number of reads, the boundary
    // after which a restore's writes start.
    if (done == 0 || !clock.isValid()) {
        clock.start();
        readCount = total;
        phase = -1;
    }
    const int changes = job ? job->Changes() : 0;
    const bool restoring = job && job->Kind() == MemoryJobKind::Restore;
    int now = 0;
    int start = 0;
    int count = readCount;
    // With 100 reads and 8 changes, steps 101 to 108 are writes and 109 to 116 are read-backs;
    // step 100 still belongs to the reads and completes them. For a backup all steps stay in phase
    // 0.
    if (restoring && done > readCount && done <= readCount + changes) {
        now = 1;
        start = readCount;
        count = changes;
    } else if (restoring && done > readCount + changes) {
        now = 2;
        start = readCount + changes;
        count = changes;
    }
    // Each phase measures its rate from its own start, and clearing lastShown lets its first
    // percentage through even if it equals the last one shown.
    if (now != phase) {
        if (phase >= 0)
            EndBar();
        phase = now;
        phaseStart = start;
        phaseStartMs = clock.elapsed();
        lastShown = -1;
    }
    const int phaseDone = done - phaseStart;
    ShowPhase(phase, phaseDone, count, phaseDone >= count);
}

bool CConsoleView::ConfirmRestore(int changes, bool unsavedEdits)
{
    (void)unsavedEdits;
    // The reads may have left a bar open, and the question has to start on its own line.
    EndBar();
    return confirm ? confirm(changes) : true;
}

void CConsoleView::MemoryJobEnded(MemoryJobKind kind, bool succeeded, const MemoryJobReport& report)
{
    (void)kind;
    (void)report;
    EndBar();
    memoryEnded = true;
    memorySucceeded = succeeded;
}

} // namespace vantor
