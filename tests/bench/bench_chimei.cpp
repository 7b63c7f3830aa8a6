// SPDX-License-Identifier: MIT
// The stop-name display: one dot cell, whole names, and a long scroll on the real event loop.
#include "controls/chimei.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QImage>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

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
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
