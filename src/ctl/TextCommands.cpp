/*
 * Runs the show and apply commands and checks the options that go with them. Both follow one
 * pattern: connect, start a text job in the engine, let the timers run it, then read from the view
 * and the engine how it ended. Apply first parses its file and holds it against the listed
 * devices, so a file that fits none of them is refused before connecting. Its job asks back
 * through the view's confirmText, which prints the changes and decides whether they are written.
 * The return value is the exit status.
 */
#include "ctl/TextCommands.h"

#include "ctl/ConsoleView.h"
#include "ctl/Ctl.h"
#include "engine/MainFrameEngine.h"
#include "engine/MouseText.h"
#include "engine/SaveSummary.h"
#include "model/AddressMap.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#if defined(__unix__)
#include <unistd.h>
#endif

namespace vantor {

namespace {

void Print(std::FILE* to, const QString& text)
{
    std::fputs(text.toUtf8().constData(), to);
    std::fputc('\n', to);
}

int Fail(int status, const QString& line)
{
    Print(stderr, QStringLiteral("vantorctl: ") + line);
    return status;
}

int Usage(const QString& line)
{
    return Fail(kCtlUsage, line + QStringLiteral(" (vantorctl --help shows the commands)"));
}

// The first message the engine showed is the clearest: later ones follow from it.
int FailFromMessages(const CConsoleView& view, const QString& fallback, int status = kCtlFailed)
{
    return Fail(status, view.messages.isEmpty() ? fallback : view.messages.front());
}

// Decides whether apply may ask its question. Outside unix the answer is no, so there apply writes
// only with --yes.
bool StdinIsTerminal()
{
#if defined(__unix__)
    return ::isatty(::fileno(stdin)) == 1;
#else
    return false;
#endif
}

bool AskYes(const QString& question)
{
    std::fputs(question.toUtf8().constData(), stdout);
    // The prompt has no newline, so without the flush it could stay in the buffer while fgets
    // waits.
    std::fflush(stdout);
    char answer[16] = {};
    // End of input counts as no. Only the first character decides: an empty line or a leading
    // space is a no as well.
    if (!std::fgets(answer, sizeof answer, stdin))
        return false;
    return answer[0] == 'y' || answer[0] == 'Y';
}

} // namespace

void AddTextOptions(QCommandLineParser& parser)
{
    // --yes is vantorctl's own, for every command that writes.
    parser.addOptions({QCommandLineOption(QStringLiteral("profile"), {}, QStringLiteral("N")),
                       QCommandLineOption({QStringLiteral("o"), QStringLiteral("output")}, {},
                                          QStringLiteral("FILE"))});
}

int ReadTextOptions(const QCommandLineParser& parser, const QString& command,
                    TextOptionValues& values)
{
    const bool show = command == QLatin1String("show");
    struct Rule
    {
        const char* option;
        const char* shown;
        bool allowed;
    };
    // The parser treats -o and --output as one option, so asking for "o" finds either spelling.
    for (const Rule& rule : {Rule{"profile", "--profile", show}, Rule{"o", "-o", show}})
        if (parser.isSet(QLatin1String(rule.option)) && !rule.allowed)
            return Fail(
                kCtlUsage,
                QStringLiteral("%1 does not take %2").arg(command, QLatin1String(rule.shown)));
    values.yes = parser.isSet(QStringLiteral("yes"));
    values.output = parser.value(QStringLiteral("o"));
    if (parser.isSet(QStringLiteral("profile"))) {
        bool ok = false;
        values.profile = parser.value(QStringLiteral("profile")).toInt(&ok);
        // Only the lower bound is checked, because the mouse is not known yet: "0" and "x" fail
        // here, while "7" passes and is held against the mouse's own profile count in RunShow.
        if (!ok || values.profile < 1)
            return Fail(kCtlUsage, QStringLiteral("--profile takes a profile number 1..3"));
    }
    return kCtlOk;
}

int RunShow(const TextCommandContext& c)
{
    if (c.args.size() != 1)
        return Usage(QStringLiteral("show takes no FILE; -o FILE names the file to write"));
    if (const int status = c.connect(); status != kCtlOk)
        return status;
    // The profile count depends on the family of the connected mouse, so this check has to follow
    // connect(). Profile 0, the default, means that --profile was not given.
    const int profiles = ProfileCount(c.engine.editImage.Family());
    if (c.options.profile < 0 || c.options.profile > profiles)
        return Usage(QStringLiteral("show: this mouse has profiles 1..%1").arg(profiles));
    c.view.label = QStringLiteral("show");
    const QString file =
        c.options.output.isEmpty() ? QString() : QFileInfo(c.options.output).absoluteFilePath();
    if (c.engine.StartTextExport(file, c.options.profile) != 1)
        return FailFromMessages(c.view, QStringLiteral("show could not start"));
    // Must return before the flags below are read: they tell how the job started above ended.
    c.timers.Run();
    if (!c.view.textEnded || !c.view.textSucceeded)
        return FailFromMessages(c.view, QStringLiteral("the mouse could not be read"));
    if (file.isEmpty())
        std::fputs(c.engine.textJob.text.toUtf8().constData(), stdout);
    else
        Print(stdout, QStringLiteral("Written %1.").arg(c.options.output));
    return kCtlOk;
}

int RunApply(const TextCommandContext& c)
{
    if (c.args.size() != 2)
        return Usage(QStringLiteral("apply takes one FILE"));
    const QString& file = c.args[1];
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return Fail(kCtlFileRefused,
                    QStringLiteral("%1: cannot be read (%2)").arg(file, in.errorString()));
    // A text file of a mouse is small; anything far larger is no such file.
    constexpr qint64 kLargestText = 4 * 1024 * 1024;
    // Checked before readAll, so that a huge file is not loaded into memory; exactly 4194304 bytes
    // still pass.
    if (in.size() > kLargestText)
        return Fail(kCtlFileRefused,
                    QStringLiteral("%1: too large for a text of a mouse").arg(file));
    const QByteArray bytes = in.readAll();
    CMouseText text;
    TextError error;
    if (!text.Parse(QString::fromUtf8(bytes), error))
        return Fail(kCtlFileRefused, TextErrorLine(file, error));
    // The file must fit the mouse before any exchange: the device table names model and product.
    const int count = c.engine.ListDevices();
    QString refusal;
    bool fits = false;
    // One fitting mouse is enough: if the first refuses the text and the second takes it, the loop
    // ends with fits true and the refusal is ignored. If none fits, the first reason is reported.
    // With no mouse listed, or none matching --device, refusal stays empty and control goes on to
    // connect().
    for (int i = 0; i < count && !fits; ++i) {
        if (!c.device.isEmpty() &&
            QString::fromStdU16String(c.engine.table.GetDevice(i)) != c.device)
            continue;
        const int vendor = c.engine.table.GetDeviceVID(i);
        const int product = c.engine.table.GetDevicePID(i);
        const int layout =
            LayoutIndexOf(static_cast<uint16_t>(vendor), static_cast<uint16_t>(product),
                          static_cast<uint16_t>(vendor));
        const QString why = TextFitRefusal(text.Header(), vendor, product,
                                           c.engine.table.GetDeviceVer(i), layout, false);
        fits = why.isEmpty();
        if (refusal.isEmpty())
            refusal = why;
    }
    if (!fits && !refusal.isEmpty())
        return Fail(kCtlFileRefused, file + QStringLiteral(": ") + refusal);
    if (const int status = c.connect(); status != kCtlOk)
        return status;
    bool asked = false;
    bool refusedUnasked = false;
    // True lets the save go on, false declines it. The lambda sets locals of RunApply by
    // reference, so it must not be called after RunApply returns.
    c.view.confirmText = [&](const QString& name, const std::vector<std::u16string>& summary) {
        asked = true;
        Print(stdout, QStringLiteral("Applying %1 writes:").arg(name));
        for (const std::u16string& line : summary)
            Print(stdout, QStringLiteral("  ") + QString::fromStdU16String(line));
        // Tested before --yes, so --dry-run --yes still prints the summary and writes nothing.
        if (c.dryRun)
            return false;
        if (c.options.yes)
            return true;
        if (!StdinIsTerminal()) {
            refusedUnasked = true;
            return false;
        }
        return AskYes(QStringLiteral("Write these changes to the mouse? [y/N] "));
    };
    c.view.label = QStringLiteral("apply");
    // A text the mouse cannot take is the file's fault, not the mouse's.
    if (c.engine.StartTextApply(std::move(text), file) != 1)
        return FailFromMessages(c.view, QStringLiteral("apply could not start"), kCtlFileRefused);
    c.timers.Run();
    const TextJobState& job = c.engine.textJob;
    if (!c.view.textEnded || !c.view.textSucceeded)
        return FailFromMessages(c.view, QStringLiteral("the mouse could not be read"));
    // Unchanged and declined jobs return before the save's own flags are looked at, since neither
    // has a save to judge.
    if (job.unchanged) {
        Print(stdout, QStringLiteral("The mouse already holds %1; nothing written.").arg(file));
        return kCtlOk;
    }
    // A dry run, a missing terminal and a typed no all arrive here. Only the missing terminal is a
    // usage error; a dry run adds no line, as the summary was its result.
    if (job.declined) {
        if (refusedUnasked)
            return Usage(QStringLiteral("apply writes to the mouse only with --yes when not run "
                                        "from a terminal"));
        if (!c.dryRun)
            Print(stdout, QStringLiteral("Nothing written."));
        return kCtlOk;
    }
    (void)asked;
    // Comes before the success check, so that the state is also kept when a save wrote some bytes
    // and then failed.
    if (!c.engine.writtenAddresses.empty())
        c.keepState();
    if (!c.view.jobEnded || !c.view.jobSucceeded)
        return FailFromMessages(c.view, QStringLiteral("the save failed"));
    if (!c.engine.unheldAddresses.empty()) {
        QStringList places;
        for (const std::u16string& place :
             PlacesOf(c.engine.editImage, c.engine.layoutIndex, c.engine.unheldAddresses))
            places << QString::fromStdU16String(place);
        return Fail(kCtlFailed, QStringLiteral("%1 byte(s) did not hold on the mouse: %2; apply "
                                               "%3 again to write them")
                                    .arg(c.engine.unheldAddresses.size())
                                    .arg(places.join(QStringLiteral(", ")), file));
    }
    const int written = static_cast<int>(c.engine.writtenAddresses.size());
    Print(stdout,
          QStringLiteral("Applied %1: %2 byte%3 written, each read back and checked%4.")
              .arg(file)
              .arg(written)
              .arg(written == 1 ? QString() : QStringLiteral("s"))
              .arg(c.engine.restarting ? QStringLiteral("; the mouse restarts") : QString()));
    return kCtlOk;
}

} // namespace vantor
