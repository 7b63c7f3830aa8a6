// SPDX-License-Identifier: MIT
// Summing of the voices into the output buffer, the fades of cut voices, and the limiter after it.
#include "platform/media/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace {

// Frames read from a stream at a time, into a buffer on the stack.
constexpr int kStreamChunk = 512;
// Quieter than this counts as silence for the idle device (about -120 dBFS).
constexpr float kSilence = 1.0e-6f;

/// The gain of a fade at its frame `done`: a raised cosine from 1 to 0, so neither its start nor
/// its end makes a corner in the sound.
float fadeGain(int done)
{
    const float x = float(done + 1) / float(AudioMixer::kFadeFrames + 1);
    return 0.5f * (1.0f + std::cos(3.14159265f * x));
}

} // namespace

Limiter::Limiter(float level)
    : m_level(level), m_releaseCoef(float(1.0 - std::exp(-1.0 / (kReleaseSeconds * Audio::kOutputRate))))
{
    std::fill(std::begin(m_need), std::end(m_need), 1.0f);
    std::fill(std::begin(m_minima), std::end(m_minima), 1.0f);
}

void Limiter::process(float* interleaved, int frames)
{
    constexpr int kWindow = kLookaheadFrames + 1;
    for (int f = 0; f < frames; ++f) {
        float* frame = interleaved + qsizetype(f) * 2;
        const float peak = std::max(std::abs(frame[0]), std::abs(frame[1]));
        const float need = peak > m_level ? m_level / peak : 1.0f;

        // The sliding minimum of the need over this frame and the kLookaheadFrames before it: a
        // queue of frame numbers whose needs rise from its head on.
        m_need[int(m_frame % kWindow)] = need;
        while (m_queueSize > 0 && m_need[int(m_queue[(m_queueHead + m_queueSize - 1) % kWindow] % kWindow)] >= need)
            --m_queueSize;
        m_queue[(m_queueHead + m_queueSize) % kWindow] = m_frame;
        ++m_queueSize;
        if (m_queue[m_queueHead] <= m_frame - kWindow) {
            m_queueHead = (m_queueHead + 1) % kWindow;
            --m_queueSize;
        }
        const float minimum = m_need[int(m_queue[m_queueHead] % kWindow)];

        // Averaged over the look-ahead, every minimum in the box covers the frame that leaves
        // now, so the average never exceeds what that frame needs, and it falls linearly.
        const int box = int(m_frame % kLookaheadFrames);
        m_minimaSum += double(minimum) - double(m_minima[box]);
        m_minima[box] = minimum;
        const float attack = float(m_minimaSum / kLookaheadFrames);
        m_gain = attack < m_gain ? attack : m_gain + (std::min(1.0f, attack) - m_gain) * m_releaseCoef;
        if (m_gain > 0.99999f && attack >= 1.0f)
            m_gain = 1.0f;

        // The delay line: this frame goes in, the one kLookaheadFrames ago comes out.
        float* delayed = m_delay + qsizetype(box) * 2;
        const bool outLoud = std::abs(delayed[0]) > kSilence || std::abs(delayed[1]) > kSilence;
        const bool inLoud = peak > kSilence;
        m_pendingLoud += (inLoud ? 1 : 0) - (outLoud ? 1 : 0);
        const float left = delayed[0];
        const float right = delayed[1];
        delayed[0] = frame[0];
        delayed[1] = frame[1];
        // The clamp only guards against rounding: the gain has come down in time.
        frame[0] = std::clamp(left * m_gain, -m_level, m_level);
        frame[1] = std::clamp(right * m_gain, -m_level, m_level);
        ++m_frame;
    }
}

AudioMixer::AudioMixer(EndedFn onEnded, IdleFn onIdle) : m_onEnded(std::move(onEnded)), m_onIdle(std::move(onIdle)) {}

void AudioMixer::fadeOut(const Voice& voice)
{
    if (!voice.playing)
        return;
    m_fades.push_back(Fade{voice.pcm, voice.stream, voice.position, 0});
    m_idle = false;
}

void AudioMixer::release(Voice& voice, std::vector<Fade>& freed)
{
    fadeOut(voice);
    if (voice.stream && !voice.playing)
        voice.stream->cancel();
    freed.push_back(Fade{std::move(voice.pcm), std::move(voice.stream), 0, 0});
    voice.pcm.reset();
    voice.stream.reset();
}

std::vector<AudioMixer::Fade> AudioMixer::takeFinishedFades()
{
    std::vector<Fade> finished;
    const auto over = [](const Fade& fade) { return fade.done >= kFadeFrames; };
    for (Fade& fade : m_fades) {
        if (over(fade))
            finished.push_back(std::move(fade));
    }
    std::erase_if(m_fades, [](const Fade& fade) { return fade.done >= kFadeFrames || (!fade.pcm && !fade.stream); });
    return finished;
}

void AudioMixer::collect()
{
    std::vector<Fade> freed;
    {
        const std::lock_guard lock(m_mutex);
        freed = takeFinishedFades();
    }
    // The old samples are freed here, outside the lock and off the audio thread.
}

void AudioMixer::setSource(const QString& alias, std::shared_ptr<const PcmBuffer> pcm)
{
    std::vector<Fade> freed;
    {
        const std::lock_guard lock(m_mutex);
        Voice& voice = m_voices[alias];
        release(voice, freed);
        voice.pcm = std::move(pcm);
        voice.position = 0;
        voice.playing = false;
        voice.serial = 0;
        std::vector<Fade> finished = takeFinishedFades();
        std::move(finished.begin(), finished.end(), std::back_inserter(freed));
    }
}

void AudioMixer::setStream(const QString& alias, std::shared_ptr<AudioStream> stream)
{
    std::vector<Fade> freed;
    {
        const std::lock_guard lock(m_mutex);
        Voice& voice = m_voices[alias];
        release(voice, freed);
        voice.stream = std::move(stream);
        voice.position = 0;
        voice.playing = false;
        voice.serial = 0;
        std::vector<Fade> finished = takeFinishedFades();
        std::move(finished.begin(), finished.end(), std::back_inserter(freed));
    }
}

quint64 AudioMixer::start(const QString& alias)
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_voices.find(alias);
    if (it == m_voices.end() || (!it->second.pcm && !it->second.stream))
        return 0;
    Voice& voice = it->second;
    // A start over a sounding run is a cut of that run.
    fadeOut(voice);
    voice.position = 0;
    voice.playing = true;
    voice.serial = m_nextSerial++;
    m_idle = false;
    return voice.serial;
}

void AudioMixer::stop(const QString& alias)
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_voices.find(alias);
    if (it != m_voices.end() && it->second.playing) {
        // A stream is cancelled by its fade, when it has played its last frames.
        fadeOut(it->second);
        it->second.playing = false;
        it->second.serial = 0;
    }
}

void AudioMixer::remove(const QString& alias)
{
    std::vector<Fade> freed;
    {
        const std::lock_guard lock(m_mutex);
        const auto it = m_voices.find(alias);
        if (it == m_voices.end())
            return;
        release(it->second, freed);
        m_voices.erase(it);
    }
}

void AudioMixer::removeAll()
{
    std::map<QString, Voice> old;
    std::vector<Fade> freed;
    {
        const std::lock_guard lock(m_mutex);
        for (auto& [alias, voice] : m_voices)
            release(voice, freed);
        old.swap(m_voices);
        std::vector<Fade> finished = takeFinishedFades();
        std::move(finished.begin(), finished.end(), std::back_inserter(freed));
    }
}

bool AudioMixer::has(const QString& alias) const
{
    const std::lock_guard lock(m_mutex);
    return m_voices.find(alias) != m_voices.end();
}

bool AudioMixer::isPlaying(const QString& alias) const
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_voices.find(alias);
    return it != m_voices.end() && it->second.playing;
}

bool AudioMixer::hasEnded(const QString& alias, quint64 serial) const
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_voices.find(alias);
    return it != m_voices.end() && !it->second.playing && it->second.serial == serial && serial != 0;
}

qint64 AudioMixer::lengthMs(const QString& alias) const
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_voices.find(alias);
    if (it == m_voices.end())
        return 0;
    if (it->second.stream)
        return it->second.stream->lengthMs();
    return it->second.pcm ? it->second.pcm->lengthMs() : 0;
}

void AudioMixer::setTap(TapFn tap)
{
    const std::lock_guard lock(m_mutex);
    m_tap = std::move(tap);
}

bool AudioMixer::isIdle() const
{
    const std::lock_guard lock(m_mutex);
    return m_idle;
}

bool AudioMixer::mixStream(AudioStream& stream, float* out, int frames)
{
    float chunk[kStreamChunk * Audio::kOutputChannels];
    int done = 0;
    while (done < frames) {
        const int want = std::min(kStreamChunk, frames - done);
        const int got = stream.read(chunk, want);
        float* dst = out + qsizetype(done) * Audio::kOutputChannels;
        for (int i = 0; i < got * Audio::kOutputChannels; ++i)
            dst[i] += chunk[i];
        done += got;
        if (got < want)
            break; // behind (a gap, rare) or at the end
    }
    return stream.atEnd();
}

void AudioMixer::mixFades(float* out, int frames)
{
    float chunk[kStreamChunk * Audio::kOutputChannels];
    for (Fade& fade : m_fades) {
        const int n = std::min(frames, kFadeFrames - fade.done);
        if (n <= 0)
            continue;
        int got = 0;
        if (fade.stream) {
            // A fade is shorter than a chunk; what the producer has not made yet stays silent.
            got = fade.stream->read(chunk, std::min(n, kStreamChunk));
        } else if (fade.pcm) {
            got = int(std::min<qsizetype>(n, fade.pcm->frames() - fade.position));
            const int16_t* src = fade.pcm->samples.data() + fade.position * Audio::kOutputChannels;
            for (int i = 0; i < got * Audio::kOutputChannels; ++i)
                chunk[i] = float(src[i]) * (1.0f / 32768.0f);
            fade.position += got;
        }
        for (int f = 0; f < got; ++f) {
            const float g = fadeGain(fade.done + f);
            for (int c = 0; c < Audio::kOutputChannels; ++c)
                out[qsizetype(f) * Audio::kOutputChannels + c] += chunk[f * Audio::kOutputChannels + c] * g;
        }
        // A sound that ends inside its fade has nothing more to give.
        fade.done = got < n ? kFadeFrames : fade.done + n;
        if (fade.done >= kFadeFrames && fade.stream)
            fade.stream->cancel();
    }
}

void AudioMixer::render(float* out, int frames)
{
    std::fill(out, out + qsizetype(frames) * Audio::kOutputChannels, 0.0f);
    std::vector<std::pair<QString, quint64>> ended;
    TapFn tap;
    bool becameIdle = false;
    {
        const std::lock_guard lock(m_mutex);
        bool sounding = false;
        for (auto& [alias, voice] : m_voices) {
            if (!voice.playing)
                continue;
            sounding = true;
            bool atEnd = false;
            if (voice.stream) {
                atEnd = mixStream(*voice.stream, out, frames);
            } else if (voice.pcm) {
                const qsizetype remaining = voice.pcm->frames() - voice.position;
                const qsizetype n = std::min<qsizetype>(frames, remaining);
                const int16_t* src = voice.pcm->samples.data() + voice.position * Audio::kOutputChannels;
                for (qsizetype i = 0; i < n * Audio::kOutputChannels; ++i)
                    out[i] += float(src[i]) * (1.0f / 32768.0f);
                voice.position += n;
                atEnd = voice.position >= voice.pcm->frames();
            }
            if (atEnd) {
                voice.playing = false;
                ended.emplace_back(alias, voice.serial);
            }
        }
        const bool fading =
            std::any_of(m_fades.begin(), m_fades.end(), [](const Fade& fade) { return fade.done < kFadeFrames; });
        if (fading)
            mixFades(out, frames);
        m_limiter.process(out, frames);
        if (m_tap)
            m_tap(out, frames);
        const bool idle = !sounding && !fading && m_limiter.isIdle() && ended.empty();
        becameIdle = idle && !m_wasIdle;
        m_wasIdle = idle;
        m_idle = idle;
    }
    if (m_onEnded) {
        for (const auto& [alias, serial] : ended)
            m_onEnded(alias, serial);
    }
    if (becameIdle && m_onIdle)
        m_onIdle();
}
