// SPDX-License-Identifier: MIT
// Q_Degit redraws: a fare cell taking a new value, the lamp test, and a face change that renders
// the glyphs afresh.
#include "controls/degit.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <array>

namespace {

void fareCell(Q_Degit& d)
{
    d.setDegitSize(2);
    d.setDegitStyle(1);
}

void BM_DegitRedraw_FareValue(benchmark::State& state)
{
    Q_Degit d;
    fareCell(d);
    d.setViewScale(static_cast<int>(state.range(0)));
    static constexpr std::array<int16_t, 8> fares{170, 190, 210, 1230, 450, -1, 0, 980};
    size_t i = 0;
    for (auto _ : state) {
        d.setValue(fares[i++ % fares.size()]);
        benchmark::DoNotOptimize(d.image().constBits());
    }
}
// ×1, and ×4 where the display fills a large screen: the glyphs are rendered at the size shown.
BENCHMARK(BM_DegitRedraw_FareValue)->Arg(1)->Arg(4)->ArgName("scale")->Unit(benchmark::kMicrosecond);

void BM_DegitRedraw_LampTest(benchmark::State& state)
{
    Q_Degit d;
    fareCell(d);
    bool lit = false;
    for (auto _ : state) {
        d.ResetDegit(lit = !lit);
        benchmark::DoNotOptimize(d.image().constBits());
    }
}
BENCHMARK(BM_DegitRedraw_LampTest)->Unit(benchmark::kMicrosecond);

void BM_DegitRedraw_FaceChange(benchmark::State& state)
{
    Q_Degit d;
    fareCell(d);
    d.setValue(int16_t(1230));
    int16_t style = 0;
    for (auto _ : state) {
        d.setDegitStyle(style = static_cast<int16_t>((style + 1) % 3));
        benchmark::DoNotOptimize(d.image().constBits());
    }
}
BENCHMARK(BM_DegitRedraw_FaceChange)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
