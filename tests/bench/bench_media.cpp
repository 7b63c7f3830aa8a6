// SPDX-License-Identifier: MIT
// The media layer's costs: decoding with rate conversion, MIDI rendering, and the time from a
// play call to the first sample of the sound handed to the audio device.
#include "platform/media/audio_decoder.h"
#include "platform/media/audio_mixer.h"
#include "platform/media/audio_output.h"
#include "platform/media/media.h"
#include "platform/media/midi_renderer.h"
#include "sound/snd_api.h"
#include "tests/bench/bench_targets.h"
#include "tests/platform/sound_fixtures.h"
#include "tests/platform/sound_font_fixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

const QString kFluidR3 = QStringLiteral("/usr/share/sounds/sf2/FluidR3_GM.sf2");

QString demoMelody()
{
    return QStringLiteral(KARIO_BINARY_DIR "/demo/sounds/melody.mid");
}

/// A piano line of `minutes`, a note every quarter second.
QByteArray longMidi(int minutes)
{
    QByteArray ev;
    ev.append(SoundFixtures::varLen(0)).append("\xC0\x00", 2);
    for (int i = 0; i < minutes * 240; ++i) {
        const char key = char(60 + (i * 7) % 24);
        ev.append(SoundFixtures::varLen(0)).append("\x90").append(key).append("\x50");
        ev.append(SoundFixtures::varLen(240)).append("\x80").append(key).append("\x40");
    }
    return SoundFixtures::midiImage(ev);
}

double residentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

/// Processes events until `done` or `timeoutMs`.
template <typename F> bool spinUntil(F done, int timeoutMs)
{
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (Clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

/// The program's media layer with FluidR3 (the largest of Debian's fonts) where it is installed.
std::unique_ptr<Media> makeMedia()
{
    auto media = std::make_unique<Media>();
    if (QFile::exists(kFluidR3))
        media->setSoundFont(kFluidR3);
    return media;
}

// First: the process's memory after the demo melody, before anything else has run.
void BM_ResidentMemoryAfterDemoMidi(benchmark::State& state)
{
    auto media = makeMedia();
    if (!media->isAvailable() || !QFile::exists(demoMelody())) {
        state.SkipWithError("no audio device or no demo melody");
        return;
    }
    state.SetLabel(QFile::exists(kFluidR3) ? "FluidR3_GM" : media->soundFont().toStdString());
    for (auto _ : state)
        mdlSndAPI::PlaySnd(*media, demoMelody(), QStringLiteral("S2"), -1, 0);
    state.counters["rss_MB"] = residentMegabytes();
    state.counters["target_MB"] = 100;
}
BENCHMARK(BM_ResidentMemoryAfterDemoMidi)->Unit(benchmark::kSecond)->Iterations(1);

/// Every General MIDI instrument in turn, fifteen channels at once, and the drums: a chord of a
/// second on each program, 128 programs in about nine seconds.
QByteArray everyInstrumentMidi()
{
    QByteArray ev;
    for (int program = 0; program < 128; ++program) {
        const int channel = program % 15 < 9 ? program % 15 : program % 15 + 1; // 9 is the drums
        const char status = char(0xC0 | channel);
        ev.append(SoundFixtures::varLen(0)).append(status).append(char(program));
        ev.append(SoundFixtures::varLen(0)).append(char(0x90 | channel)).append(char(48 + program % 24)).append("\x60");
        ev.append(SoundFixtures::varLen(0)).append("\x99").append(char(35 + program % 46)).append("\x60");
        ev.append(SoundFixtures::varLen(32))
            .append(char(0x80 | channel))
            .append(char(48 + program % 24))
            .append("\x40");
    }
    return SoundFixtures::midiImage(ev);
}

// The process's memory after a file that selects every instrument of the font.
void BM_ResidentMemoryAfterEveryInstrument(benchmark::State& state)
{
    auto media = makeMedia();
    if (!media->isAvailable()) {
        state.SkipWithError("no audio device");
        return;
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("every instrument.mid"));
    SoundFixtures::writeFile(file, everyInstrumentMidi());
    state.SetLabel(QFile::exists(kFluidR3) ? "FluidR3_GM" : media->soundFont().toStdString());
    double peak = 0;
    for (auto _ : state) {
        mdlSndAPI::PlaySnd(*media, file, QStringLiteral("S2"), 0, 0);
        spinUntil(
            [&] {
                peak = std::max(peak, residentMegabytes());
                return !media->isPlaying(mdlSndAPI::Alias(QStringLiteral("S2")));
            },
            60000);
    }
    state.counters["rss_MB"] = residentMegabytes();
    state.counters["peak_rss_MB"] = peak;
    state.counters["target_MB"] = 100;
}
BENCHMARK(BM_ResidentMemoryAfterEveryInstrument)->Unit(benchmark::kSecond)->Iterations(1);

/// Runs `measure` in a child process, so that memory an earlier run freed and the process kept
/// neither hides what it takes nor is counted for it; NaN where that cannot be done.
std::array<double, 2> inChildProcess(const std::function<std::array<double, 2>()>& measure)
{
    std::array<double, 2> result{std::nan(""), std::nan("")};
    int fds[2];
    if (pipe(fds) != 0)
        return result;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::array<double, 2> values = measure();
        const bool written = write(fds[1], values.data(), sizeof values) == ssize_t(sizeof values);
        _exit(written ? 0 : 1);
    }
    close(fds[1]);
    if (pid > 0) {
        std::array<double, 2> values{};
        if (read(fds[0], values.data(), sizeof values) == ssize_t(sizeof values))
            result = values;
        waitpid(pid, nullptr, 0);
    }
    close(fds[0]);
    return result;
}

// The MIDI renderer's own memory with FluidR3 once the demo's two MIDI files have played, the
// font loaded whole (as it was) and in parts (as it is), and once they have played at the same
// time (a synthesiser each): the growth of a process of its own from just before the renderer is
// made, with the allocator's free memory given back.
void BM_RendererResidentAfterDemoMidi(benchmark::State& state)
{
    const QString bells = QStringLiteral(KARIO_BINARY_DIR "/demo/sounds/step_bells.mid");
    if (!QFile::exists(kFluidR3) || !QFile::exists(demoMelody()) || !QFile::exists(bells)) {
        state.SkipWithError("no FluidR3 or no demo MIDI files");
        return;
    }
    const bool whole = state.range(0) == 0;
    state.SetLabel(whole ? "FluidR3_GM whole" : "FluidR3_GM in parts");
    QTemporaryDir dir;
    const QString tiny = dir.filePath(QStringLiteral("tiny.sf2"));
    SoundFixtures::writeFile(tiny, SoundFontFixtures::fontImage(SoundFontFixtures::generalMidiLike()));
    const auto readAll = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    std::array<double, 2> grown{};
    for (auto _ : state) {
        grown = inChildProcess([&] {
            {
                // FluidSynth's libraries and tables, loaded once a process: not the renderer's.
                MidiRenderer warmUp(tiny);
                warmUp.render(SoundFixtures::twoNoteMidi());
            }
            malloc_trim(0);
            const double before = residentMegabytes();
            MidiRenderer renderer(kFluidR3,
                                  whole ? MidiRenderer::FontLoading::Whole : MidiRenderer::FontLoading::InParts);
            benchmark::DoNotOptimize(renderer.renderFile(demoMelody()));
            benchmark::DoNotOptimize(renderer.renderFile(bells));
            malloc_trim(0);
            const double one = residentMegabytes() - before;
            const auto first = renderer.stream(readAll(demoMelody()));
            const auto second = renderer.stream(readAll(bells));
            float chunk[1024];
            while (first && second && !(first->atEnd() && second->atEnd())) {
                if (first->read(chunk, 512) + second->read(chunk, 512) == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            malloc_trim(0);
            return std::array<double, 2>{one, residentMegabytes() - before};
        });
    }
    state.counters["renderer_MB"] = grown[0];
    state.counters["two_at_once_MB"] = grown[1];
}
BENCHMARK(BM_RendererResidentAfterDemoMidi)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

void BM_DecodeWav2s22050Hz(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tone.wav"));
    SoundFixtures::writeFile(path, SoundFixtures::sineWav(22050, 1, 16, 2.0, 880.0));
    for (auto _ : state)
        benchmark::DoNotOptimize(AudioDecoder::decodeFile(path).frames());
}
BENCHMARK(BM_DecodeWav2s22050Hz)->Unit(benchmark::kMillisecond);

void BM_RenderMidiTwoNotesWhole(benchmark::State& state)
{
    MidiRenderer renderer(MidiRenderer::defaultSoundFont());
    renderer.isAvailable();
    const QByteArray midi = SoundFixtures::twoNoteMidi();
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer.render(midi).frames());
}
BENCHMARK(BM_RenderMidiTwoNotesWhole)->Unit(benchmark::kMillisecond);

// A non-waiting PlaySnd of a MIDI file: open and play on the GUI thread. Target: 5 ms, whatever
// the file's length and whether the sound font has loaded yet.
void BM_PlaySndMidiReturns(benchmark::State& state)
{
    QTemporaryDir dir;
    QString file = demoMelody();
    if (state.range(0) > 0) {
        file = dir.filePath(QStringLiteral("long.mid"));
        SoundFixtures::writeFile(file, longMidi(int(state.range(0))));
    }
    auto media = makeMedia();
    if (!media->isAvailable()) {
        state.SkipWithError("no audio device");
        return;
    }
    state.SetLabel(state.range(0) > 0 ? std::to_string(state.range(0)) + "-minute file" : "demo melody");
    for (auto _ : state) {
        const auto start = Clock::now();
        mdlSndAPI::PlaySnd(*media, file, QStringLiteral("S2"), 0, 0);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        QCoreApplication::processEvents();
    }
    state.counters["target_ms"] = 5;
}
BENCHMARK(BM_PlaySndMidiReturns)->Arg(0)->Arg(5)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

/// The media layer with a watch on what the mixer hands to the device.
struct Watched
{
    std::unique_ptr<Media> media = makeMedia();
    std::atomic<bool> armed = false;
    std::atomic<Clock::rep> firstSound = 0;

    Watched()
    {
        media->setOutputTap([this](const float* out, int frames) {
            if (!armed || firstSound != 0)
                return;
            for (int i = 0; i < frames * 2; ++i) {
                if (out[i] != 0.0f) {
                    firstSound = Clock::now().time_since_epoch().count();
                    break;
                }
            }
        });
    }
};

// From a non-waiting PlaySnd of the demo melody to its first sample handed to the device, with
// the sound font loaded, the device paused in between (as it is when all is silent). Target:
// 10 ms median, 20 ms the worst of 20.
void BM_PlaySndMidiToFirstSample(benchmark::State& state)
{
    Watched w;
    if (!w.media->isAvailable() || !QFile::exists(demoMelody())) {
        state.SkipWithError("no audio device or no demo melody");
        return;
    }
    // As the program does at its start with the sounds its options name.
    mdlSndAPI::PrepareSounds(*w.media, {demoMelody()});
    if (!spinUntil([&] { return w.media->isSoundFontLoaded(); }, 20000)) {
        state.SkipWithError("the sound font did not load");
        return;
    }
    // The melody's instruments are loaded after the font; the program has done so long before
    // anyone presses a key.
    spinUntil([] { return false; }, 1000);
    std::vector<double> times;
    std::minstd_rand phase(905);
    for (auto _ : state) {
        w.firstSound = 0;
        // A click comes at any moment of the device's period, not just after its last buffer.
        std::this_thread::sleep_for(std::chrono::microseconds(phase() % 10000));
        const auto start = Clock::now();
        w.armed = true;
        mdlSndAPI::PlaySnd(*w.media, demoMelody(), QStringLiteral("S2"), 0, 0);
        if (!spinUntil([&] { return w.firstSound != 0; }, 5000)) {
            state.SkipWithError("no sound reached the output");
            return;
        }
        const auto heard = Clock::time_point(Clock::duration(w.firstSound.load()));
        state.SetIterationTime(std::chrono::duration<double>(heard - start).count());
        w.armed = false;
        mdlSndAPI::CloseAllSnd(*w.media);
        spinUntil([&] { return !w.media->isOutputRunning(); }, 5000);
        times.push_back(std::chrono::duration<double>(heard - start).count() * 1000.0);
    }
    // Each press's time, to see whether a slow one is the first or any.
    if (qEnvironmentVariableIsSet("KARIO_BENCH_TIMES")) {
        for (const double t : times)
            std::fprintf(stderr, "%.1f ", t);
        std::fprintf(stderr, "\n");
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2];
    state.counters["worst_ms"] = times.empty() ? 0 : times.back();
}
BENCHMARK(BM_PlaySndMidiToFirstSample)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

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
        state.SkipWithError("no audio device");
        return;
    }
    output->setPaused(false);
    state.SetLabel(output->name().toStdString());
    PcmBuffer pcm;
    pcm.samples.assign(std::size_t(Audio::kOutputRate) * 2, int16_t(1000));
    mixer.setSource(QStringLiteral("905S2"), std::make_shared<const PcmBuffer>(std::move(pcm)));
    std::minstd_rand phase(905);
    for (auto _ : state) {
        heard = false;
        std::this_thread::sleep_for(std::chrono::microseconds(phase() % 10000));
        const auto start = Clock::now();
        mixer.start(QStringLiteral("905S2"));
        while (!heard)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        mixer.stop(QStringLiteral("905S2"));
    }
}
BENCHMARK(BM_PlayToFirstSampleInOutput)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char** argv)
{
    // No sound server here: SDL's dummy driver keeps the device's pace without one.
    if (!qEnvironmentVariableIsSet("SDL_AUDIODRIVER")) {
        auto probe = AudioOutput::createDefault([](float*, int) {});
        if (!probe->isAvailable())
            qputenv("SDL_AUDIODRIVER", "dummy");
    }
    QCoreApplication app(argc, argv);
    return BenchTargets::run(
        argc, argv,
        {BenchTargets::atMost("MIDI: call to first sample, median of 20 (ms)",
                              "BM_PlaySndMidiToFirstSample/iterations:20/manual_time", 10, "median_ms"),
         BenchTargets::atMost("MIDI: call to first sample, worst of 20 (ms)",
                              "BM_PlaySndMidiToFirstSample/iterations:20/manual_time", 20, "worst_ms"),
         BenchTargets::atMost("RSS after every GM instrument (MB)",
                              "BM_ResidentMemoryAfterEveryInstrument/iterations:1", 100, "peak_rss_MB"),
         BenchTargets::atMost("RSS after the demo melody (MB)", "BM_ResidentMemoryAfterDemoMidi/iterations:1", 100,
                              "rss_MB")});
}
