// SPDX-License-Identifier: MIT
// The mixer: one voice per alias, summed into the output on the audio thread.
#pragma once

#include "platform/media/audio_decoder.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

/// Voices are set up from the owner's thread and read by render() on the audio thread; one lock
/// guards them, held only for pointer swaps and the mixing itself.
class AudioMixer
{
public:
    /// Called on the audio thread when a voice has played to its end, with the serial that
    /// start() returned for that run.
    using EndedFn = std::function<void(const QString& alias, quint64 serial)>;

    explicit AudioMixer(EndedFn onEnded = {});
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    /// Puts the samples under the alias, stopped; whatever the alias held is dropped.
    void setSource(const QString& alias, std::shared_ptr<const PcmBuffer> pcm);
    /// Starts the alias from its first sample; returns the run's serial, 0 when the alias is unknown.
    quint64 start(const QString& alias);
    void stop(const QString& alias);
    void remove(const QString& alias);
    void removeAll();

    bool has(const QString& alias) const;
    bool isPlaying(const QString& alias) const;
    /// True when the run `serial` of the alias played to its last sample and nothing was started,
    /// stopped or opened on the alias since.
    bool hasEnded(const QString& alias, quint64 serial) const;
    qint64 lengthMs(const QString& alias) const;

    /// Writes `frames` interleaved stereo frames: the sum of every playing voice, clipped to ±1.
    void render(float* out, int frames);

private:
    struct Voice
    {
        std::shared_ptr<const PcmBuffer> pcm;
        qsizetype position = 0;
        bool playing = false;
        quint64 serial = 0;
    };

    EndedFn m_onEnded;
    mutable std::mutex m_mutex;
    std::map<QString, Voice> m_voices;
    quint64 m_nextSerial = 1;
};
