// SPDX-License-Identifier: MIT
// The mixer: one voice per alias, summed into the output on the audio thread.
#pragma once

#include "platform/audio_decoder.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

/// Samples made while they play (a MIDI file rendered a little ahead of the output). read() runs
/// on the audio thread and never waits; the producer runs on a thread of its own.
class AudioStream
{
public:
    virtual ~AudioStream() = default;
    /// Copies up to `frames` ready frames of interleaved stereo into `out`; returns how many. Fewer
    /// than asked while the producer is behind or at the end.
    virtual int read(float* out, int frames) = 0;
    /// True when the producer has made its last frame and read() has handed it out.
    virtual bool atEnd() const = 0;
    /// The stream will not be read again: the producer may stop.
    virtual void cancel() = 0;
    /// The expected length (for the safety timeout of a waiting play).
    virtual qint64 lengthMs() const = 0;

protected:
    AudioStream() = default;
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;
};

/// Voices are set up from the owner's thread and read by render() on the audio thread; one lock
/// guards them, held only for pointer swaps and the mixing itself.
class AudioMixer
{
public:
    /// Called on the audio thread when a voice has played to its end, with the serial that
    /// start() returned for that run.
    using EndedFn = std::function<void(const QString& alias, quint64 serial)>;
    /// Sees every mixed buffer on the audio thread, as it goes to the device (benchmarks, tests).
    using TapFn = std::function<void(const float* interleaved, int frames)>;

    /// Above this level the limiter turns the mix down, so the sum of all voices never reaches
    /// full scale; below it the mix passes unchanged.
    static constexpr float kLimitLevel = 0.9f;

    explicit AudioMixer(EndedFn onEnded = {});
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    /// Puts the samples under the alias, stopped; whatever the alias held is dropped.
    void setSource(const QString& alias, std::shared_ptr<const PcmBuffer> pcm);
    /// Puts a stream under the alias, stopped; whatever the alias held is dropped. A stream plays
    /// once: stopping it cancels it.
    void setStream(const QString& alias, std::shared_ptr<AudioStream> stream);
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

    void setTap(TapFn tap);

    /// Writes `frames` interleaved stereo frames: the sum of every playing voice, through the limiter.
    void render(float* out, int frames);

private:
    struct Voice
    {
        std::shared_ptr<const PcmBuffer> pcm;
        std::shared_ptr<AudioStream> stream;
        qsizetype position = 0;
        bool playing = false;
        quint64 serial = 0;
    };
    /// Drops what the voice held; the stream learns that it will not be read any more.
    static void release(Voice& voice, std::shared_ptr<const PcmBuffer>& oldPcm,
                        std::shared_ptr<AudioStream>& oldStream);
    bool mixStream(Voice& voice, float* out, int frames);
    void limit(float* out, int frames);

    EndedFn m_onEnded;
    TapFn m_tap;
    mutable std::mutex m_mutex;
    std::map<QString, Voice> m_voices;
    quint64 m_nextSerial = 1;
    float m_gain = 1.0f; // the limiter's, audio thread only
};
