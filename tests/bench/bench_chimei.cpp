// SPDX-License-Identifier: MIT
// The stop-name display: one dot cell, whole names, and a long scroll on the real event loop.
#include "controls/chimei.h"
#include "controls/chimei_layout.h"

#include "tests/bench/bench_targets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QImage>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>

namespace {

void BM_DotCell(benchmark::State& state)
{
    ChimeiCtl_DX control;
    for (auto _ : state) {
        QString cell = QStringLiteral("駅");
        control.DrawDot54(54, 0, cell);
    }
    benchmark::DoNotOptimize(control.stripImage().constBits());
}
BENCHMARK(BM_DotCell)->Unit(benchmark::kMicrosecond);

void BM_SetChimeiEightCells(benchmark::State& state)
{
    ChimeiCtl_DX control;
    const QString name = QStringLiteral("新宿駅西口広場前");
    for (auto _ : state)
        control.SetChimei(name);
    benchmark::DoNotOptimize(control.stripImage().constBits());
}
BENCHMARK(BM_SetChimeiEightCells)->Unit(benchmark::kMicrosecond);

void BM_SetChimeiWithTsugiwa(benchmark::State& state)
{
    ChimeiCtl_DX control;
    control.setTsugiwaMode(1);
    const QString name = QStringLiteral("市役所前広場");
    for (auto _ : state)
        control.SetChimei(name);
    benchmark::DoNotOptimize(control.stripImage().constBits());
}
BENCHMARK(BM_SetChimeiWithTsugiwa)->Unit(benchmark::kMicrosecond);

// A name of exactly `cells` cells, real stop names one after another (half-width characters before
// kanji among them), so every cell prints a character.
QString nameOfCells(int cells)
{
    static const QString names =
        QStringLiteral("高砂5丁目NHK前中央バスターミナル1号公園入口ｻﾝﾗｲｽﾞ通り国道12号絵鞆2丁目");
    QString name;
    int count = 0;
    while (count < cells) {
        const ChimeiLayout::NameCells part = ChimeiLayout::nameCells(names);
        for (const QString& cell : part.texts) {
            if (count++ == cells)
                break;
            name += cell;
        }
    }
    return name;
}

// A whole SetChimei of a long name: cutting it into cells and drawing every cell. The cost per cell
// should not grow with the name.
void BM_SetChimeiCells(benchmark::State& state)
{
    const int cells = static_cast<int>(state.range(0));
    const QString name = nameOfCells(cells);
    ChimeiCtl_DX control;
    for (auto _ : state)
        control.SetChimei(name);
    control.stopScroll();
    benchmark::DoNotOptimize(control.stripImage().constBits());
    state.counters["cells"] = cells;
    state.counters["per_cell"] =
        benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SetChimeiCells)->Arg(8)->Arg(64)->Arg(606)->Unit(benchmark::kMicrosecond);

// The same on a new control, whose scratch surface has printed nothing yet: every character is
// printed afresh, as on the first showing of a route's names.
void BM_SetChimeiCellsFirstTime(benchmark::State& state)
{
    const int cells = static_cast<int>(state.range(0));
    const QString name = nameOfCells(cells);
    for (auto _ : state) {
        state.PauseTiming();
        auto control = std::make_unique<ChimeiCtl_DX>();
        state.ResumeTiming();
        control->SetChimei(name);
        benchmark::DoNotOptimize(control->stripImage().constBits());
        state.PauseTiming();
        control.reset();
        state.ResumeTiming();
    }
    state.counters["per_cell"] =
        benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SetChimeiCellsFirstTime)->Arg(8)->Arg(606)->Unit(benchmark::kMicrosecond);

// Cutting a name into cells alone.
void BM_NameCells(benchmark::State& state)
{
    const int cells = static_cast<int>(state.range(0));
    const QString name = nameOfCells(cells);
    for (auto _ : state)
        benchmark::DoNotOptimize(ChimeiLayout::nameCells(name));
    state.counters["per_cell"] =
        benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NameCells)->Arg(8)->Arg(606)->Unit(benchmark::kMicrosecond);
// One paint of the whole display at a scale, the dots enlarged nearest-neighbour.
void BM_PaintAtScale(benchmark::State& state)
{
    ChimeiCtl_DX control;
    control.setViewScale(static_cast<int>(state.range(0)));
    control.setTsugiwaMode(1);
    control.SetChimei(QStringLiteral("市役所前広場"));
    QImage target(control.size(), QImage::Format_RGB32);
    for (auto _ : state)
        control.render(&target);
    benchmark::DoNotOptimize(target.constBits());
}
BENCHMARK(BM_PaintAtScale)->Arg(1)->Arg(2)->Arg(4)->ArgName("scale")->Unit(benchmark::kMicrosecond);

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Records when the control paints.
class PaintWatch : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            const qint64 now = m_clock.nsecsElapsed();
            if (m_last >= 0)
                m_worst = std::max(m_worst, now - m_last);
            m_last = now;
            ++m_frames;
        }
        return QObject::eventFilter(watched, event);
    }
    void start() { m_clock.start(); }
    double worstMs() const { return static_cast<double>(m_worst) / 1e6; }
    qint64 frames() const { return m_frames; }

private:
    QElapsedTimer m_clock;
    qint64 m_last = -1;
    qint64 m_worst = 0;
    qint64 m_frames = 0;
};

// A nine-cell name scrolling for the given seconds at the given Speed. The control paints only when
// the strip has moved a whole pixel: at Speed 200 (two pixels a millisecond) that is every frame, so
// the worst interval between paints is the worst frame interval; at Speed 5 (one pixel in 40 ms) it
// shows how seldom a slow name needs painting.
void BM_ScrollRun(benchmark::State& state)
{
    const int seconds = static_cast<int>(state.range(0));
    const auto speed = static_cast<int16_t>(state.range(1));
    const int scale = static_cast<int>(state.range(2));
    for (auto _ : state) {
        ChimeiCtl_DX control;
        control.setViewScale(scale);
        control.setSpeed(speed);
        control.setScrollStartWait(0);
        control.show();
        PaintWatch watch;
        control.installEventFilter(&watch);
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        const double cpuBefore = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        watch.start();
        control.SetChimei(QStringLiteral("中央バスターミナル"));
        loop.exec();
        const double cpu = processCpuSeconds() - cpuBefore;
        const double elapsed = static_cast<double>(wall.nsecsElapsed()) / 1e9;
        control.stopScroll();
        state.counters["cpu_percent_of_core"] = 100.0 * cpu / elapsed;
        state.counters["worst_paint_interval_ms"] = watch.worstMs();
        state.counters["paints_per_s"] = static_cast<double>(watch.frames()) / elapsed;
        state.counters["timer_ms"] = control.frameInterval();
    }
}
// At ×4 (a full-screen display on a 2560 or 3840 pixel wide screen) every paint fills sixteen times
// the pixels.
BENCHMARK(BM_ScrollRun)
    ->Args({10, 200, 1})
    ->Args({10, 5, 1})
    ->Args({10, 200, 4})
    ->ArgNames({"seconds", "speed", "scale"})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    using namespace BenchTargets;
    return run(
        argc, argv,
        {atMost("SetChimei of 606 cells, µs", "BM_SetChimeiCells/606", 1000),
         shown("SetChimei per cell at 8 cells, µs", "BM_SetChimeiCells/8", "per_cell", true),
         shown("SetChimei per cell at 606 cells, µs", "BM_SetChimeiCells/606", "per_cell", true),
         ratioAtMost("per cell, 606 cells against 8", "BM_SetChimeiCells/606", "BM_SetChimeiCells/8", "per_cell", 1.5),
         shown("first showing per cell at 8 cells, µs", "BM_SetChimeiCellsFirstTime/8", "per_cell", true),
         shown("first showing per cell at 606 cells, µs", "BM_SetChimeiCellsFirstTime/606", "per_cell", true)});
}
