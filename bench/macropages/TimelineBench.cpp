// Laying out and drawing the timeline of the largest script (1024 bytes): as the page's widget
// draws it on every change, and as a saved picture.
#include "macro/CmdList.h"
#include "macro/Timeline.h"
#include "macropages/StringPage.h"
#include "macropages/TimelineView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// 0: rows of every kind with delays and loops; 1: 1024 presses over every key and button, the
// most lanes a script can have.
std::vector<uint8_t> FullScript(int kind)
{
    std::vector<uint8_t> script;
    if (kind == 1) {
        for (int i = 0; script.size() < 1024; ++i)
            script.push_back(static_cast<uint8_t>(0x04 + i % (0x7E - 0x04)));
        return script;
    }
    const std::vector<uint8_t> pattern = {
        0x04, 0x01, 0x0A, 0x84,             // key A with a delay, its release
        0x78, 0x01, 0xFF, 0x01, 0x00, 0xF8, // button with 256 ticks, its release
        0x7F, 0xF6, 0x05,                   // 8-bit motion
        0x80, 0x2C, 0x01, 0xFE, 0xFF,       // 16-bit motion
        0x03, 0xE9, 0x00, 0x01, 0x03,       // consumer key with a delay
        0x02, 0x04, 0x7E, 0x82,             // a loop of wheel steps
        0x70, 0x16, 0x96, 0xF0, 0x81,       // Ctrl+S, pause
    };
    while (script.size() + pattern.size() <= 1024)
        script.insert(script.end(), pattern.begin(), pattern.end());
    script.resize(1024, 0x05);
    return script;
}

struct FullList
{
    explicit FullList(int kind)
    {
        list.SetCapacity(1024);
        vantor::ParseString(FullScript(kind), list);
    }
    vantor::CLVCmdList list;
};

void BM_LayOutFullScript(benchmark::State& state)
{
    const FullList full(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const vantor::TimelineLayout layout = vantor::LayOutTimeline(full.list.Rows(), 12);
        benchmark::DoNotOptimize(layout.totalMs);
    }
    state.counters["rows"] = full.list.RowCount();
}
BENCHMARK(BM_LayOutFullScript)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// What the page does after every change: lay out, place at the widget's size, draw.
void BM_LayOutAndDrawFullScript(benchmark::State& state)
{
    const FullList full(static_cast<int>(state.range(0)));
    QImage image(vantor::kTimelineWidth, 404, QImage::Format_ARGB32_Premultiplied);
    const std::vector<vantor::TimelineRef> highlighted = {{vantor::ItemSpan, 0}};
    for (auto _ : state) {
        const vantor::TimelineLayout layout = vantor::LayOutTimeline(full.list.Rows(), 12);
        const vantor::TimelinePicture picture =
            vantor::PlaceTimeline(layout, image.width(), image.height());
        QPainter painter(&image);
        vantor::DrawTimeline(painter, layout, picture, highlighted);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_LayOutAndDrawFullScript)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A saved picture is larger: readable lanes and a row height of room per row.
void BM_LayOutAndDrawSavedPicture(benchmark::State& state)
{
    const FullList full(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const vantor::TimelineLayout layout = vantor::LayOutTimeline(full.list.Rows(), 12);
        const QImage image = vantor::RenderTimeline(
            layout, vantor::SavedTimelineSize(layout, QSize(vantor::kTimelineWidth, 404)));
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_LayOutAndDrawSavedPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Text drawing needs a GUI application; no screen is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
