// SPDX-License-Identifier: MIT
// Time from "送り" to the first voiced sample of the announcement (above -34 dBFS) handed to the
// audio device, watched on the mixer's output: the first sentence is synthesised by Open JTalk,
// read back without its lead-in of silence and played on the speech voice. Without a chime it is
// measured from the click, with a synchronous chime from the chime's end. Target: 300 ms. A run
// in which no voice reaches the output is an error, not a fast result.
#include "platform/base/text.h"
#include "platform/media/media.h"
#include "platform/media/speech.h"
#include "platform/media/speech_media.h"
#include "platform/media/speech_openjtalk.h"
#include "sound/snd_api.h"
#include "sound/tape.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kVoiced = 0.02f; // -34 dBFS

class BenchHost : public mdlQ_Tape::TapeHost
{
public:
    bool oneChimeForEveryStep() const override { return !chime.isEmpty(); }
    bool chimeBeforeWords() const override { return true; } // synchronous chimes
    QString oneChime() const override { return chime; }
    QString flaggedChime(int) const override { return {}; }
    void Command2_Click(int) override {}
    void setTapeControlEnabled(mdlQ_Tape::TapeControl, bool) override {}
    void setTapeCaption(const QString&) override {}
    QWidget* tapeDialogOwner() const override { return nullptr; }

    QString chime;
};

const QString kAnnouncement =
    QStringLiteral("次は、県立中央病院前です。お降りの方は、お近くのボタンでお知らせください。");

QString demoChime()
{
    return QStringLiteral(KARIO_BINARY_DIR "/demo/sounds/chime1.wav");
}

void nextToVoice(benchmark::State& state, bool withChime)
{
    if (!OpenJTalkInstallation::find().isComplete()) {
        state.SkipWithError("Open JTalk is not installed");
        return;
    }
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("1tp.csv")));
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the announcement file");
        return;
    }
    file.write(Sjis::encode(kAnnouncement) + ",0,0\r\n");
    file.close();

    Media media;
    BenchHost host;
    if (withChime) {
        host.chime = demoChime();
        if (!QFile::exists(host.chime)) {
            state.SkipWithError("the demo chime is not built");
            return;
        }
    }
    // The watch: armed at the click (no chime) or at the chime's end; then the first loud sample.
    std::atomic<bool> armed = false;
    std::atomic<Clock::rep> voiced = 0;
    Clock::time_point from;
    media.setOutputTap([&](const float* out, int frames) {
        if (!armed || voiced != 0)
            return;
        for (int i = 0; i < frames * 2; ++i) {
            if (std::abs(out[i]) > kVoiced) {
                voiced = Clock::now().time_since_epoch().count();
                return;
            }
        }
    });
    const QString chimeAlias = mdlSndAPI::Alias(QStringLiteral("S3"));
    QObject::connect(&media, &Media::finished, &media, [&](const QString& alias) {
        if (alias == chimeAlias) {
            from = Clock::now();
            armed = true;
        }
    });

    mdlQ_Tape::Tape tape(host, media);
    tape.InitTape();
    if (!media.isAvailable() || !tape.TapeAvailable()) {
        state.SkipWithError("no audio device or no speech engine");
        return;
    }
    for (auto _ : state) {
        tape.LoadTapeData(dir.path() + QDir::separator(), QStringLiteral("1"));
        voiced = 0;
        armed = false;
        if (!withChime) {
            from = Clock::now();
            armed = true;
        }
        tape.cmdTapeNext_Click(); // with the chime: returns when it has ended
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (voiced == 0 && Clock::now() < end)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (voiced == 0) {
            state.SkipWithError("no voice reached the output");
            return;
        }
        const auto heard = Clock::time_point(Clock::duration(voiced.load()));
        state.SetIterationTime(std::chrono::duration<double>(heard - from).count());
        tape.StopTape();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    state.counters["target_ms"] = 300;
    state.counters["characters"] = double(kAnnouncement.size());
}

void BM_NextToVoice(benchmark::State& state)
{
    nextToVoice(state, false);
}
BENCHMARK(BM_NextToVoice)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ChimeEndToVoice(benchmark::State& state)
{
    nextToVoice(state, true);
}
BENCHMARK(BM_ChimeEndToVoice)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    // Measured without a listener unless a driver is asked for.
    if (!qEnvironmentVariableIsSet("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
