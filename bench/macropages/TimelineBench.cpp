// Laying out and drawing the timeline of the largest script (1024 bytes): as the page's widget
// and its larger window draw it on every change, a zoom step, and a saved picture.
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
// most lanes a script can have; 2: loops of 256 runs of motions and consumer keys nested three
// deep, which every pass draws up to its limit of rows.
std::vector<uint8_t> FullScript(int kind)
{
    std::vector<uint8_t> script;
    if (kind == 2) {
        script = {0x02, 0xFF, 0x02, 0xFF, 0x02, 0xFF, 0x7F, 0x05, 0xFB,
                  0x03, 0xE9, 0x00, 0x04, 0x84, 0x82, 0x82, 0x82};
        return script;
    }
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

// What the page does after every change: lay out, place at the widget's size, draw. Arg 1 of
// the pair: 0 the page's timeline, 1 the larger window.
QSize ViewSize(int64_t which)
{
    return which == 0 ? QSize(vantor::kTimelineWidth, vantor::kTimelineHeight) : QSize(900, 460);
}
const vantor::TimelineMetrics& ViewMetrics(int64_t which)
{
    return which == 0 ? vantor::kTimelineMetrics : vantor::kLargeTimelineMetrics;
}

void BM_LayOutAndDrawFullScript(benchmark::State& state)
{
    const FullList full(static_cast<int>(state.range(0)));
    QImage image(ViewSize(state.range(1)), QImage::Format_ARGB32_Premultiplied);
    const std::vector<vantor::TimelineRef> highlighted = {{vantor::ItemSpan, 0}};
    for (auto _ : state) {
        const vantor::TimelineLayout layout = vantor::LayOutTimeline(full.list.Rows(), 12);
        const vantor::TimelinePicture picture = vantor::PlaceTimeline(
            layout, image.width(), image.height(), {}, ViewMetrics(state.range(1)));
        QPainter painter(&image);
        vantor::DrawTimeline(painter, layout, picture, highlighted);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_LayOutAndDrawFullScript)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

// Drawing alone, the layout and the placing done: what a selection change or a cursor move costs.
void BM_DrawFullScript(benchmark::State& state)
{
    const FullList full(static_cast<int>(state.range(0)));
    QImage image(ViewSize(state.range(1)), QImage::Format_ARGB32_Premultiplied);
    const vantor::TimelineLayout layout = vantor::LayOutTimeline(full.list.Rows(), 12);
    const vantor::TimelinePicture picture = vantor::PlaceTimeline(
        layout, image.width(), image.height(), {}, ViewMetrics(state.range(1)));
    const vantor::TimelineCursor cursor =
        vantor::CursorAt(layout, picture, picture.plot.x + picture.plot.w / 2, picture.plot.y + 2);
    for (auto _ : state) {
        QPainter painter(&image);
        vantor::DrawTimeline(painter, layout, picture, {});
        vantor::DrawTimelineCursor(painter, layout, picture, cursor);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_DrawFullScript)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

// One Ctrl+wheel step: the new view, the picture placed for it and drawn; the steps go in to
// the narrowest view and back out, around the middle.
void BM_ZoomStepFullScript(benchmark::State& state)
{
    const FullList full(static_cast<int>(state.range(0)));
    QImage image(ViewSize(state.range(1)), QImage::Format_ARGB32_Premultiplied);
    const vantor::TimelineLayout layout = vantor::LayOutTimeline(full.list.Rows(), 12);
    vantor::TimelineView view = vantor::FitTimeline(layout);
    double factor = 1.25;
    for (auto _ : state) {
        view = vantor::ZoomTimeline(view, layout, factor, 0.5);
        if (view.spanMs <= vantor::MinTimelineSpan(layout))
            factor = 0.8;
        else if (view.spanMs >= layout.totalMs)
            factor = 1.25;
        const vantor::TimelinePicture picture = vantor::PlaceTimeline(
            layout, image.width(), image.height(), view, ViewMetrics(state.range(1)));
        QPainter painter(&image);
        vantor::DrawTimeline(painter, layout, picture, {});
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ZoomStepFullScript)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

// Every pass of the loops: the layout runs them, up to its limit of rows.
void BM_LayOutEveryPass(benchmark::State& state)
{
    const FullList full(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const vantor::TimelineLayout layout =
            vantor::LayOutTimeline(full.list.Rows(), 12, {0, true, -1});
        benchmark::DoNotOptimize(layout.totalMs);
        state.counters["drawn rows"] = static_cast<double>(layout.stepRow.size());
    }
}
BENCHMARK(BM_LayOutEveryPass)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Every pass laid out, placed and drawn in the page's view, whole and zoomed in.
void BM_LayOutAndDrawEveryPass(benchmark::State& state)
{
    const FullList full(static_cast<int>(state.range(0)));
    QImage image(ViewSize(0), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const vantor::TimelineLayout layout =
            vantor::LayOutTimeline(full.list.Rows(), 12, {0, true, -1});
        const vantor::TimelineView view = state.range(1) == 0
                                              ? vantor::TimelineView{}
                                              : vantor::ZoomTimeline({}, layout, 40.0, 0.5);
        const vantor::TimelinePicture picture =
            vantor::PlaceTimeline(layout, image.width(), image.height(), view);
        QPainter painter(&image);
        vantor::DrawTimeline(painter, layout, picture, {});
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_LayOutAndDrawEveryPass)
    ->Args({0, 0})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond);

// A saved picture is larger: every lane, every warning, a width of room per row.
void BM_LayOutAndDrawSavedPicture(benchmark::State& state)
{
    const FullList full(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const vantor::TimelineLayout layout = vantor::LayOutTimeline(full.list.Rows(), 12);
        const QImage image = vantor::RenderTimeline(
            layout,
            vantor::SavedTimelineSize(layout,
                                      QSize(vantor::kTimelineWidth, vantor::kTimelineHeight)),
            {}, {}, vantor::SavedTimelineMetrics(layout));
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
