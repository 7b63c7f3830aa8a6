// SPDX-License-Identifier: MIT
// Time from "送り" to the start of speech: the announcement is synthesised sentence by sentence by
// Open JTalk and its first sentence handed to the media layer's speech voice. Measured until the
// voice is sounding in the mixer; its first samples go out with the next device buffer (512 frames,
// about 12 ms). Target: under 500 ms for a sentence of about 40 characters.
#include "platform/media/media.h"
#include "platform/media/speech.h"
#include "platform/media/speech_media.h"
#include "platform/media/speech_openjtalk.h"
#include "platform/base/text.h"
#include "sound/tape.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

class QuietHost : public mdlQ_Tape::TapeHost
{
public:
    bool Option2(int) const override { return false; }
    bool Option7(int) const override { return false; }
    QString txtSelectSound(int) const override { return {}; }
    void Command2_Click(int) override {}
    void setTapeControlEnabled(mdlQ_Tape::TapeControl, bool) override {}
    void setTapeCaption(const QString&) override {}
    QWidget* tapeDialogOwner() const override { return nullptr; }
};

const QString kAnnouncement =
    QStringLiteral("次は、県立中央病院前です。お降りの方は、お近くのボタンでお知らせください。");

void BM_NextToSpeech(benchmark::State& state)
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
    QuietHost host;
    mdlQ_Tape::Tape tape(host, media);
    tape.InitTape();
    if (!media.isAvailable() || !tape.TapeAvailable()) {
        state.SkipWithError("no audio device or no speech engine");
        return;
    }
    const QString voice = MediaSpeechOutput::defaultAlias();
    for (auto _ : state) {
        tape.LoadTapeData(dir.path() + QDir::separator(), QStringLiteral("1"));
        QElapsedTimer timer;
        timer.start();
        tape.cmdTapeNext_Click();
        while (!media.isPlaying(voice) && tape.TapeVoice()->isSpeaking() && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        tape.StopTape();
    }
    state.counters["characters"] = double(kAnnouncement.size());
}
BENCHMARK(BM_NextToSpeech)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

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
