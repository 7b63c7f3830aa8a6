// SPDX-License-Identifier: MIT
// The largest user panel picture the reader takes (kMaxPictureSide square), read as the options'
// "OK" reads it, in each of the three kinds.
#include "core/backlight.h"
#include "tests/support/sample_pictures.h"

#include <QBuffer>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

QByteArray largestPicture(int kind)
{
    const int side = Backlight::kMaxPictureSide;
    if (kind == 2) {
        // A 256-colour GIF: our encoder stores every pixel as its own code, the slowest to decode.
        QList<QRgb> palette;
        for (int i = 0; i < 256; ++i)
            palette.append(qRgb(i, 255 - i, (i * 5) % 256));
        SamplePictures::GifWriter gif(side, side, palette);
        gif.frame(0, 0, side, side, SamplePictures::indexes(side, side, 256));
        return gif.finish();
    }
    const QImage image = SamplePictures::pattern(side, side);
    return SamplePictures::written(image, kind == 0 ? "bmp" : "jpeg");
}

void BM_ReadLargestPanelPicture(benchmark::State& state)
{
    QByteArray bytes = largestPicture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(Backlight::ReadPicture(device).width());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
// 0 BMP (24 bits), 1 JPEG, 2 GIF.
BENCHMARK(BM_ReadLargestPanelPicture)->Arg(0)->Arg(1)->Arg(2)->ArgName("kind")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv); // the image plug-ins
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
