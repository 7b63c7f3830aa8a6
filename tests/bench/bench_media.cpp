// SPDX-License-Identifier: MIT
// The media layer's costs: decoding with rate conversion, MIDI rendering, and the time from a
// play call to the first sample of the sound handed to the audio device.
#include "platform/media/audio_decoder.h"
#include "platform/media/audio_mixer.h"
#include "platform/media/audio_output.h"
#include "platform/media/midi_renderer.h"
#include "tests/platform/sound_fixtures.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

void BM_DecodeWav2s22050Hz(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tone.wav"));
    SoundFixtures::writeFile(path, SoundFixtures::sineWav(22050, 1, 16, 2.0, 880.0));
    for (auto _ : state)
        benchmark::DoNotOptimize(AudioDecoder::decodeFile(path).frames());
}
BENCHMARK(BM_DecodeWav2s22050Hz)->Unit(benchmark::kMillisecond);

void BM_RenderMidiTwoNotes(benchmark::State& state)
{
    MidiRenderer renderer(MidiRenderer::defaultSoundFont());
    const QByteArray midi = SoundFixtures::twoNoteMidi();
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer.render(midi).frames());
}
BENCHMARK(BM_RenderMidiTwoNotes)->Unit(benchmark::kMillisecond);

// Measured on the device's callback: the time until the mixer hands the device a buffer holding
// the sound. A real device adds its own output latency on top, which no callback can see.
void BM_PlayToFirstSampleInOutput(benchmark::State& state)
{
    AudioMixer mixer;
    std::atomic<bool> heard = false;
    const auto render = [&](float* out, int frames) {
        mixer.render(out, frames);
        for (int i = 0; i < frames * 2; ++i) {
            if (out[i] != 0.0f) {
                heard = true;
                break;
            }
        }
    };
    auto output = AudioOutput::createDefault(render);
    if (!output->isAvailable()) {
        // No sound server here: SDL's dummy driver keeps the device's pace without one.
        qputenv("SDL_AUDIODRIVER", "dummy");
        output = AudioOutput::createDefault(render);
    }
    if (!output->isAvailable()) {
        state.SkipWithError("no audio device");
        return;
    }
    state.SetLabel(output->name().toStdString());
    PcmBuffer pcm;
    pcm.samples.assign(std::size_t(Audio::kOutputRate) * 2, int16_t(1000));
    mixer.setSource(QStringLiteral("905S2"), std::make_shared<const PcmBuffer>(std::move(pcm)));
    for (auto _ : state) {
        heard = false;
        const auto start = std::chrono::steady_clock::now();
        mixer.start(QStringLiteral("905S2"));
        while (!heard)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        mixer.stop(QStringLiteral("905S2"));
    }
}
BENCHMARK(BM_PlayToFirstSampleInOutput)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

BENCHMARK_MAIN();
