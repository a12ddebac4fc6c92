// The man page and the program say the same: every command, every option of --help and every
// exit status with its meaning, so that neither can change without the other.
#include "CtlFixture.h"

#include <QRegularExpression>

namespace vantor {
namespace {

QString ManSource()
{
    QFile in(QStringLiteral(VANTOR_SOURCE_DIR "/docs/man/vantorctl.1.scd"));
    return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
}

QString Text(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

TEST_F(CtlProgram, TheManPageSaysWhatTheProgramDoes)
{
    const QString man = ManSource();
    ASSERT_FALSE(man.isEmpty());
    for (const CtlCommandRow& row : kCtlCommands)
        EXPECT_TRUE(man.contains(QStringLiteral("\n*") + Text(row.name) + QLatin1Char('*')))
            << Text(row.name).toStdString();
    // The exit statuses, each with the meaning the program's help gives it.
    const Ran help = Run({QStringLiteral("--help")});
    for (const CtlStatusRow& row : kCtlStatuses) {
        const QString entry =
            QStringLiteral("|  %1\n:  %2\n").arg(row.status).arg(Text(row.meaning));
        EXPECT_TRUE(man.contains(entry)) << entry.toStdString();
        EXPECT_TRUE(
            help.out.contains(QStringLiteral("%1  %2").arg(row.status, 3).arg(Text(row.meaning))))
            << row.status;
    }
    // Every option --help lists has its paragraph.
    static const QRegularExpression option(QStringLiteral("^  (?:-\\w, )?(--[a-z-]+)"),
                                           QRegularExpression::MultilineOption);
    int options = 0;
    for (auto it = option.globalMatch(help.out); it.hasNext(); ++options) {
        const QString name = it.next().captured(1);
        EXPECT_TRUE(man.contains(QLatin1Char('*') + name + QLatin1Char('*'))) << name.toStdString();
    }
    EXPECT_GE(options, 9);
}

} // namespace
} // namespace vantor
