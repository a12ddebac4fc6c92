// vantorctl as a terminal user meets it: a pseudo-terminal of a given width as its standard
// input, output and error, the questions it asks before writing, its progress and Ctrl-C.
#include "CtlFixture.h"

#include <QRegularExpression>

namespace vantor {
namespace {

// The lines of a terminal's output: what each carriage return or line end leaves, without the
// blanks that clear a longer line before.
QStringList TerminalLines(const QString& output)
{
    QStringList lines;
    for (const QString& part :
         output.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts)) {
        QString line = part;
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

class CtlTerminal : public CtlProgram
{
protected:
    // A mouse, its backup, and then changes, so that a restore has bytes to write.
    void SetUp() override
    {
        CtlProgram::SetUp();
        state = State({0x0603});
        backup = Path(QStringLiteral("b.vbk"));
        ASSERT_EQ(Run(Sim(state, {QStringLiteral("backup"), backup})).status, kCtlOk);
        original = Memories(state).at(kFirst);
        Poke(state, kFirst, {{1, 0x11}, {2, 0x22}, {3000, 0x33}});
        changed = Memories(state).at(kFirst);
    }

    QString state;
    QString backup;
    std::vector<uint8_t> original;
    std::vector<uint8_t> changed;
};

// A write asks first on a terminal, as the window does before a restore; only yes goes on;
// --yes asks nothing. Without a terminal nothing waits for an answer.
TEST_F(CtlTerminal, WritesAskFirst)
{
    const QString profile = Path(QStringLiteral("p.pf0"));
    ASSERT_EQ(Run(Sim(state, {QStringLiteral("profile"), QStringLiteral("export"),
                              QStringLiteral("2"), profile}))
                  .status,
              kCtlOk);
    struct Case
    {
        const char* what;
        QStringList arguments;
        QByteArray answer; // empty: no question expected
        int status;
        bool writes;
    };
    const QStringList restore{QStringLiteral("restore"), backup};
    const QStringList import{QStringLiteral("profile"), QStringLiteral("import"),
                             QStringLiteral("1"), profile};
    const Case cases[] = {
        {"restore, no", restore, "n\n", kCtlDeclined, false},
        {"restore, nothing typed", restore, "\n", kCtlDeclined, false},
        {"restore, end of input", restore, "\x04", kCtlDeclined, false},
        {"restore, yes", restore, "y\n", kCtlOk, true},
        {"restore --yes", QStringList{QStringLiteral("--yes")} + restore, {}, kCtlOk, true},
        {"import, no", import, "no\n", kCtlDeclined, false},
        {"import, yes", import, "yes\n", kCtlOk, true},
        {"import -y", QStringList{QStringLiteral("-y")} + import, {}, kCtlOk, true},
    };
    for (const Case& c : cases) {
        // The same changed mouse for every case.
        State({0x0603});
        Poke(state, kFirst, {{1, 0x11}, {2, 0x22}, {3000, 0x33}});
        const auto before = Memories(state);
        std::vector<Reply> replies;
        if (!c.answer.isEmpty())
            replies.push_back({"[y/N] ", c.answer});
        const Ran ran = RunOnTerminal(Sim(state, c.arguments), replies);
        EXPECT_EQ(ran.status, c.status) << c.what << ": " << ran.out.toStdString();
        EXPECT_EQ(ran.out.contains(QLatin1String("[y/N] ")), !c.answer.isEmpty()) << c.what;
        EXPECT_EQ(Memories(state) != before, c.writes) << c.what;
        if (c.status == kCtlDeclined) {
            EXPECT_TRUE(ran.out.contains(QLatin1String("vantorctl: nothing written"))) << c.what;
        }
    }
    // The restore's question says how much it writes.
    State({0x0603});
    Poke(state, kFirst, {{1, 0x11}, {2, 0x22}, {3000, 0x33}});
    const Ran asked = RunOnTerminal(Sim(state, restore), {{"[y/N] ", "n\n"}});
    EXPECT_TRUE(
        asked.out.contains(QLatin1String("writes 3 bytes to the mouse at /dev/hidraw-sim1")))
        << asked.out.toStdString();

    // The backup through standard input, typed at a terminal: the question goes to the terminal.
    State({0x0603});
    Poke(state, kFirst, {{1, 0x11}});
    for (const auto& [answer, writes] :
         {std::pair{QByteArray("n\n"), false}, std::pair{QByteArray("y\n"), true}}) {
        const auto before = Memories(state);
        QFile text(backup);
        ASSERT_TRUE(text.open(QIODevice::ReadOnly));
        const Ran piped =
            RunOnTerminal(Sim(state, {QStringLiteral("restore"), QStringLiteral("-")}),
                          {{"[y/N] ", answer}}, 80, text.readAll());
        EXPECT_EQ(piped.status, writes ? kCtlOk : kCtlDeclined) << piped.out.toStdString();
        EXPECT_TRUE(piped.out.contains(QLatin1String("Restore standard input writes 1 byte")))
            << piped.out.toStdString();
        EXPECT_EQ(Memories(state) != before, writes);
    }

    // No terminal, and standard input left open: the restore goes on without waiting.
    QProcess script;
    script.setEnvironment(Environment());
    script.setWorkingDirectory(dir.path());
    script.start(QStringLiteral(VANTORCTL_PROGRAM), Sim(state, restore));
    ASSERT_TRUE(script.waitForFinished(60000));
    EXPECT_EQ(script.exitCode(), kCtlOk) << script.readAllStandardError().toStdString();
    EXPECT_EQ(Memories(state).at(kFirst), original);
}

// The progress shows one labelled phase at a time, each from 0 to 100% of its own steps (the
// writes count the bytes written, not the memory), and no line is wider than the terminal.
TEST_F(CtlTerminal, ProgressIsOnePhaseAtATimeWithinTheTerminal)
{
    for (int columns : {100, 60, 30}) {
        Poke(state, kFirst, {{1, 0x11}, {2, 0x22}, {3000, 0x33}});
        const Ran ran = RunOnTerminal(
            Sim(state, {QStringLiteral("--yes"), QStringLiteral("restore"), backup}), {}, columns);
        ASSERT_EQ(ran.status, kCtlOk) << ran.out.toStdString();
        const QStringList lines = TerminalLines(ran.out);
        QStringList phases;
        int lastPercent = -1;
        for (const QString& line : lines) {
            static const QRegularExpression bar(
                QStringLiteral("^restore (reading|writing|checking) .*?(\\d+)%(?:\\s+(\\d+)/(\\d+) "
                               "bytes)?"));
            const QRegularExpressionMatch m = bar.match(line);
            if (!m.hasMatch())
                continue;
            EXPECT_LT(line.size(), columns) << columns << ": " << line.toStdString();
            const QString phase = m.captured(1);
            const int percent = m.captured(2).toInt();
            if (phases.isEmpty() || phases.back() != phase) {
                if (!phases.isEmpty()) {
                    EXPECT_EQ(lastPercent, 100) << phases.back().toStdString() << " ended early";
                }
                phases << phase;
                lastPercent = -1;
            }
            EXPECT_GE(percent, lastPercent) << line.toStdString();
            EXPECT_LE(percent, 100) << line.toStdString();
            lastPercent = percent;
            if (!m.captured(4).isEmpty()) {
                const int done = m.captured(3).toInt();
                const int total = m.captured(4).toInt();
                EXPECT_LE(done, total) << line.toStdString();
                EXPECT_EQ(total, phase == QLatin1String("reading") ? 6169 : 3)
                    << line.toStdString();
            }
        }
        EXPECT_EQ(phases, (QStringList{QStringLiteral("reading"), QStringLiteral("writing"),
                                       QStringLiteral("checking")}))
            << columns << ": " << ran.out.toStdString();
        EXPECT_EQ(lastPercent, 100);
        EXPECT_EQ(Memories(state).at(kFirst), original);
    }
}

// Ctrl-C in the middle of the writes: the bar's line ends, the user learns that the mouse holds
// part of the restore and how to finish it, and running the restore again does finish it.
TEST_F(CtlTerminal, CtrlCSaysHowToFinish)
{
    // The mouse stops answering after the identification (eight exchanges), the two start
    // commands, the reads (two exchanges per address) and two writes: the run waits in its
    // retries, and the user presses Ctrl-C.
    const Ran cut = RunOnTerminal(
        Sim(state, {QStringLiteral("--yes"), QStringLiteral("--simulate-fail-after"),
                    QString::number(8 + 2 + 2 * 6169 + 2), QStringLiteral("restore"), backup}),
        {{"no answer, retrying (2/20)", "\x03"}});
    EXPECT_EQ(cut.status, kCtlInterrupted) << cut.out.toStdString();
    const qsizetype at = cut.out.indexOf(QLatin1String("vantorctl: interrupted"));
    ASSERT_GE(at, 1) << cut.out.toStdString();
    EXPECT_EQ(cut.out.at(at - 1), QLatin1Char('\n')) << "the line before was not ended";
    EXPECT_TRUE(cut.out.contains(QLatin1String("run the restore again to finish it")))
        << cut.out.toStdString();
    EXPECT_NE(Memories(state).at(kFirst), changed) << "the writes before Ctrl-C were kept";
    EXPECT_NE(Memories(state).at(kFirst), original);

    const Ran again = Run(Sim(state, {QStringLiteral("restore"), backup}));
    EXPECT_EQ(again.status, kCtlOk) << again.err.toStdString();
    EXPECT_EQ(Memories(state).at(kFirst), original);

    // Ctrl-C while the question waits: nothing written.
    Poke(state, kFirst, {{1, 0x11}});
    const auto before = Memories(state);
    const Ran atQuestion =
        RunOnTerminal(Sim(state, {QStringLiteral("restore"), backup}), {{"[y/N] ", "\x03"}});
    EXPECT_EQ(atQuestion.status, kCtlInterrupted) << atQuestion.out.toStdString();
    EXPECT_EQ(Memories(state), before);
}

} // namespace
} // namespace vantor
