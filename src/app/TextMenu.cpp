// The frame menu's text files: the mouse as the window shows it written as text, and a text file
// applied to the mouse after the save summary as its question. Both run through the engine.
#include "app/MainFrameDlg.h"

#include "engine/MouseText.h"
#include "pages/SensitivityPage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>

namespace vantor {

QString CMainFrameDlg::AskTextFile(bool save)
{
    if (textFileHandler)
        return textFileHandler(save);
    const QString filter = QStringLiteral("Mouse Texts (*.toml);;All Files (*)");
    if (!save)
        return QFileDialog::getOpenFileName(this, QStringLiteral("Apply a Text File"),
                                            documentsFolder, filter);
    const QString name =
        QStringLiteral("vantor-%1-%2.toml")
            .arg(engine.connectedIdentity.version, 4, 16, QLatin1Char('0'))
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmm")));
    return QFileDialog::getSaveFileName(this, QStringLiteral("Export as Text"),
                                        QDir(documentsFolder).filePath(name), filter);
}

void CMainFrameDlg::OnExportText()
{
    if (engine.connected != 1 || engine.jobRunning)
        return;
    const QString file = AskTextFile(true);
    if (file.isEmpty())
        return;
    // The rows of an open editor are part of what the window shows.
    engine.StoreOpenEditor();
    engine.StartTextExport(file);
}

void CMainFrameDlg::OnApplyText()
{
    if (engine.connected != 1 || engine.jobRunning)
        return;
    const QString file = AskTextFile(false);
    if (file.isEmpty())
        return;
    QFile in(file);
    constexpr qint64 kLargestText = 4 * 1024 * 1024;
    QString fault;
    CMouseText text;
    if (!in.open(QIODevice::ReadOnly)) {
        fault = QStringLiteral("%1: cannot be read (%2)").arg(file, in.errorString());
    } else if (in.size() > kLargestText) {
        fault = QStringLiteral("%1: too large for a text of a mouse").arg(file);
    } else {
        TextError error;
        if (!text.Parse(QString::fromUtf8(in.readAll()), error))
            fault = TextErrorLine(file, error);
    }
    if (!fault.isEmpty()) {
        ShowBox(fault.toStdU16String(), kMessageCaption, BoxIcon::Error, BoxButtons::Ok, true,
                true);
        return;
    }
    engine.StartTextApply(std::move(text), file);
}

void CMainFrameDlg::TextJobEnded(TextJobKind kind, bool succeeded)
{
    if (!succeeded)
        return;
    const TextJobState& job = engine.textJob;
    QString text;
    if (kind == TextJobKind::Export)
        text = QStringLiteral("The mouse is written to %1 as text.").arg(job.file);
    else if (job.unchanged)
        text = QStringLiteral("%1 holds nothing the window does not hold already; nothing to "
                              "write.")
                   .arg(job.file);
    else if (!job.declined)
        // The file's values are in the edit image now; the sensitivity page shows them too.
        sensitivityPage->LoadSensitivityPage();
    if (!text.isEmpty())
        ShowBox(text.toStdU16String(), kMessageCaption, BoxIcon::Information, BoxButtons::Ok, true,
                true);
}

} // namespace vantor
