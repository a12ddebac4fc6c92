// The window's text files: the frame menu's export and apply on a simulated mouse.
#include "WindowFixture.h"

#include "model/FunctionCodec.h"

#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>

namespace vantor {
namespace {

class TextMenu : public WindowFixture
{
protected:
    QString File(const QString& name) const { return files.filePath(name); }
    static std::vector<int> Writes(const CSimulatedMouse& mouse)
    {
        std::vector<int> written;
        for (const SimExchange& e : mouse.log)
            if (e.direction == 's' && e.report[1] == 0xDE)
                written.push_back(e.report[2] | e.report[4] << 8);
        return written;
    }
    static QString Read(const QString& file)
    {
        QFile in(file);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        return QString::fromUtf8(in.readAll());
    }
    static void Write(const QString& file, const QString& text)
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text.toUtf8());
    }
    QTemporaryDir files;
};

// Export, one edit, apply: the summary is the question, the page shows the new value, and only
// the edited byte goes to the mouse.
TEST_F(TextMenu, ExportEditAndApply)
{
    const std::u16string path = Plug(0x0603);
    Start();
    CSimulatedMouse& mouse = Mouse(path);
    const QString file = File(QStringLiteral("mouse.toml"));
    window->textFileHandler = [&](bool) { return file; };
    mouse.log.clear();
    window->OnExportText();
    Settle();
    EXPECT_TRUE(Writes(mouse).empty());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(QString::fromStdU16String(boxes.back().text),
              QStringLiteral("The mouse is written to %1 as text.").arg(file));
    const QString shown = Read(file);
    ASSERT_TRUE(shown.contains(QLatin1String("dpi = [400, ")));

    QString edited = shown;
    edited.replace(QLatin1String("dpi = [400, "), QLatin1String("dpi = [1600, "));
    Write(file, edited);
    boxes.clear();
    mouse.log.clear();
    boxAnswer = kBoxOk;
    window->OnApplyText();
    Settle();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].buttons, BoxButtons::OkCancel);
    EXPECT_NE(boxes[0].text.find(u"DPI level 1: 400 -> 1600"), std::u16string::npos);
    EXPECT_EQ(Writes(mouse), std::vector<int>{DpiLevelAddress(0)});
    EXPECT_EQ(Get<QLineEdit>(1848)->text(), QStringLiteral("1600"));
    EXPECT_EQ(Engine().editChanged, 0);

    // The same file again: nothing to write, and the user is told so.
    boxes.clear();
    mouse.log.clear();
    window->OnApplyText();
    Settle();
    EXPECT_TRUE(Writes(mouse).empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"holds nothing the window does not hold already"),
              std::u16string::npos);
}

// No to the summary, or a faulty file: nothing is written and the edit copy stays as it was.
TEST_F(TextMenu, DeclinedOrFaultyFilesWriteNothing)
{
    const std::u16string path = Plug(0x0705, 0x0121);
    Start();
    CSimulatedMouse& mouse = Mouse(path);
    const QString file = File(QStringLiteral("mouse.toml"));
    window->textFileHandler = [&](bool) { return file; };
    window->OnExportText();
    Settle();
    QString edited = Read(file);
    edited.replace(QRegularExpression(QStringLiteral("(?m)^levels = \\d$")),
                   QStringLiteral("levels = 1"));
    Write(file, edited);
    boxes.clear();
    mouse.log.clear();
    boxAnswer = kBoxCancel;
    const int changedBefore = Engine().editChanged;
    std::vector<std::pair<int, int>> before; // the dirty cells and their values
    for (int a = 0; a < Engine().editImage.imageSize; ++a)
        if (Engine().editImage.cells[static_cast<size_t>(a)].dirty)
            before.emplace_back(a, Engine().editImage.ValueAt(a));
    window->OnApplyText();
    Settle();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].buttons, BoxButtons::OkCancel);
    EXPECT_TRUE(Writes(mouse).empty());
    std::vector<std::pair<int, int>> after;
    for (int a = 0; a < Engine().editImage.imageSize; ++a)
        if (Engine().editImage.cells[static_cast<size_t>(a)].dirty)
            after.emplace_back(a, Engine().editImage.ValueAt(a));
    EXPECT_EQ(after, before);
    EXPECT_EQ(Engine().editChanged, changedBefore);

    Write(file, edited.replace(QLatin1String("\"Standard Function\""),
                               QLatin1String("\"Standrd Function\"")));
    boxes.clear();
    mouse.log.clear();
    window->OnApplyText();
    Settle();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, BoxIcon::Error);
    EXPECT_TRUE(QString::fromStdU16String(boxes[0].text)
                    .contains(QRegularExpression(QStringLiteral(
                        "^.*mouse\\.toml:\\d+:\\d+: unknown function 'Standrd Function'; did you "
                        "mean 'Standard Function'\\?$"))))
        << QString::fromStdU16String(boxes[0].text).toStdString();
    EXPECT_TRUE(mouse.log.empty());

    // A cancelled file dialog starts nothing.
    window->textFileHandler = [](bool) { return QString(); };
    window->OnExportText();
    window->OnApplyText();
    EXPECT_EQ(Engine().jobRunning, 0);
    EXPECT_TRUE(mouse.log.empty());
}

// A profile the first load did not read shows what the image holds of it; an export reads it,
// and the page then shows what the mouse holds.
TEST_F(TextMenu, AnExportShowsWhatItRead)
{
    Plug(0x0603);
    Start();
    window->textFileHandler = [this](bool) { return File(QStringLiteral("mouse.toml")); };
    QTest::mouseClick(window->sidePanel->profileButtons[1], Qt::LeftButton);
    Settle();
    ASSERT_EQ(Engine().transfer.currentProfile, 2);
    ASSERT_FALSE(Engine().editImage.Cell(Code(0))->loaded);
    window->OnExportText();
    Settle();
    ASSERT_TRUE(Engine().editImage.Cell(Code(0))->loaded);
    for (int b = 0; b < kButtonsPerProfile; ++b) {
        if (!Layout(Engine().layoutIndex)->present[static_cast<size_t>(b)])
            continue;
        const int row = DecodeFunction(Family(), Value(Code(b)), Value(Param(b, 0)) & 0xFF);
        EXPECT_EQ(Row(b).function->currentIndex(),
                  PositionOf(Family(), Engine().layoutIndex, b, row))
            << "button " << b;
    }
}

} // namespace
} // namespace vantor
