// SPDX-License-Identifier: MIT
// Summing of the voices into the output buffer.
#include "platform/media/audio_mixer.h"

#include <algorithm>
#include <vector>

AudioMixer::AudioMixer(EndedFn onEnded) : m_onEnded(std::move(onEnded)) {}

void AudioMixer::setSource(const QString& alias, std::shared_ptr<const PcmBuffer> pcm)
{
    std::shared_ptr<const PcmBuffer> old;
    {
        const std::lock_guard lock(m_mutex);
        Voice& voice = m_voices[alias];
        old = std::exchange(voice.pcm, std::move(pcm));
        voice.position = 0;
        voice.playing = false;
        voice.serial = 0;
    }
    // `old` is freed here, outside the lock and off the audio thread.
}

quint64 AudioMixer::start(const QString& alias)
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_voices.find(alias);
    if (it == m_voices.end() || !it->second.pcm)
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
    if (it != m_voices.end() && it->second.playing) {
        it->second.playing = false;
        it->second.serial = 0;
    }
}

void AudioMixer::remove(const QString& alias)
{
    std::shared_ptr<const PcmBuffer> old;
    {
        const std::lock_guard lock(m_mutex);
        const auto it = m_voices.find(alias);
        if (it == m_voices.end())
            return;
        old = std::move(it->second.pcm);
        m_voices.erase(it);
    }
}

void AudioMixer::removeAll()
{
    std::map<QString, Voice> old;
    {
        const std::lock_guard lock(m_mutex);
        old.swap(m_voices);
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
    return it == m_voices.end() || !it->second.pcm ? 0 : it->second.pcm->lengthMs();
}

void AudioMixer::render(float* out, int frames)
{
    std::fill(out, out + qsizetype(frames) * Audio::kOutputChannels, 0.0f);
    std::vector<std::pair<QString, quint64>> ended;
    {
        const std::lock_guard lock(m_mutex);
        for (auto& [alias, voice] : m_voices) {
            if (!voice.playing || !voice.pcm)
                continue;
            const qsizetype remaining = voice.pcm->frames() - voice.position;
            const qsizetype n = std::min<qsizetype>(frames, remaining);
            const int16_t* src = voice.pcm->samples.data() + voice.position * Audio::kOutputChannels;
            for (qsizetype i = 0; i < n * Audio::kOutputChannels; ++i)
                out[i] += float(src[i]) * (1.0f / 32768.0f);
            voice.position += n;
            if (voice.position >= voice.pcm->frames()) {
                voice.playing = false;
                ended.emplace_back(alias, voice.serial);
            }
        }
    }
    for (qsizetype i = 0; i < qsizetype(frames) * Audio::kOutputChannels; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    if (m_onEnded) {
        for (const auto& [alias, serial] : ended)
            m_onEnded(alias, serial);
    }
}
