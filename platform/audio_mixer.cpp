// SPDX-License-Identifier: MIT
// Summing of the voices into the output buffer, and the limiter after it.
#include "platform/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Frames read from a stream at a time, into a buffer on the stack.
constexpr int kStreamChunk = 512;
// The limiter lets the mix come back up by this factor a buffer (10 ms): about 6 dB a second.
constexpr float kReleasePerBuffer = 1.007f;

} // namespace

// The callback is set here and not changed later, so render() can call it without holding the
// lock.
AudioMixer::AudioMixer(EndedFn onEnded) : m_onEnded(std::move(onEnded)) {}

// Called with the lock held. It passes the old sources out through the references, so the caller
// can let them go after unlocking; cancel() itself still runs under the lock and should return
// quickly.
void AudioMixer::release(Voice& voice, std::shared_ptr<const PcmBuffer>& oldPcm,
                         std::shared_ptr<AudioStream>& oldStream)
{
    oldPcm = std::move(voice.pcm);
    oldStream = std::move(voice.stream);
    voice.pcm.reset();
    voice.stream.reset();
    if (oldStream)
        oldStream->cancel();
}

void AudioMixer::setSource(const QString& alias, std::shared_ptr<const PcmBuffer> pcm)
{
    std::shared_ptr<const PcmBuffer> oldPcm;
    std::shared_ptr<AudioStream> oldStream;
    {
        const std::lock_guard lock(m_mutex);
        // Creates the voice when the alias is new.
        Voice& voice = m_voices[alias];
        release(voice, oldPcm, oldStream);
        voice.pcm = std::move(pcm);
        voice.position = 0;
        voice.playing = false;
        // With serial 0, hasEnded() no longer answers true for a run of the source just replaced.
        voice.serial = 0;
    }
    // The old samples are freed here, outside the lock and off the audio thread.
}

void AudioMixer::setStream(const QString& alias, std::shared_ptr<AudioStream> stream)
{
    std::shared_ptr<const PcmBuffer> oldPcm;
    std::shared_ptr<AudioStream> oldStream;
    {
        // As in setSource(), the old pointers are declared outside this block, so a last reference
        // is dropped after the lock is released.
        const std::lock_guard lock(m_mutex);
        Voice& voice = m_voices[alias];
        release(voice, oldPcm, oldStream);
        voice.stream = std::move(stream);
        voice.position = 0;
        voice.playing = false;
        voice.serial = 0;
    }
}

// Serials come from one counter for all aliases, beginning at 1, so 0 is free to mean that no run
// was started. Starting an alias that is already playing gives it a new serial, and its end is
// then reported under that one.
quint64 AudioMixer::start(const QString& alias)
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_voices.find(alias);
    if (it == m_voices.end() || (!it->second.pcm && !it->second.stream))
        return 0;
    Voice& voice = it->second;
    voice.position = 0;
    voice.playing = true;
    voice.serial = m_nextSerial++;
    return voice.serial;
}

void AudioMixer::stop(const QString& alias)
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_voices.find(alias);
    // A voice that has already played to its end is left alone and keeps its serial. For a running
    // one the serial is cleared, so a run that was cut short does not count as ended.
    if (it != m_voices.end() && it->second.playing) {
        it->second.playing = false;
        it->second.serial = 0;
        if (it->second.stream)
            it->second.stream->cancel();
    }
}

void AudioMixer::remove(const QString& alias)
{
    std::shared_ptr<const PcmBuffer> oldPcm;
    std::shared_ptr<AudioStream> oldStream;
    {
        const std::lock_guard lock(m_mutex);
        const auto it = m_voices.find(alias);
        if (it == m_voices.end())
            return;
        release(it->second, oldPcm, oldStream);
        m_voices.erase(it);
    }
}

void AudioMixer::removeAll()
{
    std::map<QString, Voice> old;
    {
        const std::lock_guard lock(m_mutex);
        // Takes the whole map in one swap, so the audio thread waits only for that. Streams are
        // cancelled and voices destroyed afterwards, without the lock.
        old.swap(m_voices);
    }
    for (auto& [alias, voice] : old) {
        if (voice.stream)
            voice.stream->cancel();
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
    // The test against 0 matters: a voice that was set up but not started also has serial 0 and is
    // not playing.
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

// render() calls the tap under this same lock, so once this returns the previous tap is no longer
// running. An empty function turns the tap off.
void AudioMixer::setTap(TapFn tap)
{
    const std::lock_guard lock(m_mutex);
    m_tap = std::move(tap);
}

// Adds the stream to what is already in out, a chunk at a time: 1200 frames are asked for as 512,
// 512 and 176. Falling short leaves the rest of the buffer as it was, and only atEnd() decides
// whether the voice is finished, so a late producer does not end it.
bool AudioMixer::mixStream(Voice& voice, float* out, int frames)
{
    float chunk[kStreamChunk * Audio::kOutputChannels];
    int done = 0;
    while (done < frames) {
        const int want = std::min(kStreamChunk, frames - done);
        const int got = voice.stream->read(chunk, want);
        float* dst = out + qsizetype(done) * Audio::kOutputChannels;
        for (int i = 0; i < got * Audio::kOutputChannels; ++i)
            dst[i] += chunk[i];
        done += got;
        if (got < want)
            break; // behind (a gap, rare) or at the end
    }
    return voice.stream->atEnd();
}

// Finds the peak of the whole buffer first, then applies one gain to both channels, which keeps
// the stereo balance. m_gain carries the gain on to the next buffer.
void AudioMixer::limit(float* out, int frames)
{
    const qsizetype n = qsizetype(frames) * Audio::kOutputChannels;
    float peak = 0;
    for (qsizetype i = 0; i < n; ++i)
        peak = std::max(peak, std::abs(out[i]));
    // The largest gain that keeps this peak at the level: a peak of 1.8 allows 0.9 / 1.8 = 0.5.
    const float allowed = peak > kLimitLevel ? kLimitLevel / peak : 1.0f;
    // Down at once to what this buffer allows; back up slowly, ramped over the buffer and never
    // above what it allows. So no sample leaves above the level.
    const float from = std::min(m_gain, allowed);
    // With the gain at 1.0 and 0.5 allowed, from and to are both 0.5 and the whole buffer is
    // turned down evenly. If the next buffer is quiet, the gain goes from 0.5 towards 0.5035.
    const float to = allowed < m_gain ? allowed : std::min({1.0f, allowed, m_gain * kReleasePerBuffer});
    m_gain = to;
    if (from >= 1.0f && to >= 1.0f)
        return;
    // max() keeps the division valid for a buffer of no frames.
    const float step = (to - from) / float(std::max(frames, 1));
    for (int f = 0; f < frames; ++f) {
        const float g = from + step * float(f);
        for (int c = 0; c < Audio::kOutputChannels; ++c) {
            float& v = out[qsizetype(f) * Audio::kOutputChannels + c];
            // The gain already brings the peak down to the level; the clamp catches what float
            // rounding might add.
            v = std::clamp(v * g, -kLimitLevel, kLimitLevel);
        }
    }
}

// Mixes, limits and calls the tap under the lock, and reports ended voices after it. The tap must
// therefore not call the mixer's locking methods, since the mutex is not recursive.
void AudioMixer::render(float* out, int frames)
{
    std::fill(out, out + qsizetype(frames) * Audio::kOutputChannels, 0.0f);
    std::vector<std::pair<QString, quint64>> ended;
    TapFn tap;
    {
        const std::lock_guard lock(m_mutex);
        for (auto& [alias, voice] : m_voices) {
            if (!voice.playing)
                continue;
            bool atEnd = false;
            if (voice.stream) {
                atEnd = mixStream(voice, out, frames);
            } else if (voice.pcm) {
                const qsizetype remaining = voice.pcm->frames() - voice.position;
                // With 1000 frames, position 900 and a request for 480, 100 are mixed and the
                // voice ends. A buffer without frames ends at its first render.
                const qsizetype n = std::min<qsizetype>(frames, remaining);
                const int16_t* src = voice.pcm->samples.data() + voice.position * Audio::kOutputChannels;
                for (qsizetype i = 0; i < n * Audio::kOutputChannels; ++i)
                    out[i] += float(src[i]) * (1.0f / 32768.0f);
                voice.position += n;
                atEnd = voice.position >= voice.pcm->frames();
            }
            if (atEnd) {
                // The serial stays, so hasEnded() can match the run that just finished.
                voice.playing = false;
                ended.emplace_back(alias, voice.serial);
            }
        }
        // Runs even when no voice plays, so the gain recovers during silence.
        limit(out, frames);
        if (m_tap)
            m_tap(out, frames);
    }
    // With the lock released, the callback may call back into the mixer. Another thread may also
    // have restarted or removed the alias by now; the serial tells which run is meant.
    if (m_onEnded) {
        for (const auto& [alias, serial] : ended)
            m_onEnded(alias, serial);
    }
}
