// SPDX-License-Identifier: MIT
// The mixer: one voice per alias, summed into the output on the audio thread.
#pragma once

#include "platform/media/audio_decoder.h"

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

/// The limiter after the sum: a look-ahead of kLookaheadFrames lets the gain come down over that
/// many samples before a peak arrives, and it rises again with a time constant of kReleaseSeconds,
/// sample by sample, whatever the buffers' size. The output is delayed by the look-ahead.
class Limiter
{
public:
    static constexpr int kLookaheadFrames = 64; // 1.5 ms
    static constexpr double kReleaseSeconds = 0.15;

    explicit Limiter(float level);
    /// Limits `frames` interleaved stereo frames in place.
    void process(float* interleaved, int frames);
    /// The gain applied to the last sample that left.
    float gain() const { return m_gain; }
    /// True when nothing but silence is inside the look-ahead and the gain is back at 1.
    bool isIdle() const { return m_pendingLoud == 0 && m_gain >= 1.0f; }

private:
    float m_level;
    float m_releaseCoef;
    float m_gain = 1.0f;
    // The delay line of the look-ahead, as a ring of frames.
    float m_delay[kLookaheadFrames * 2] = {};
    // Per frame of the window: the gain it needs, and the sliding minimum over the window by a
    // monotonic queue of ring positions.
    float m_need[kLookaheadFrames + 1] = {};
    qint64 m_queue[kLookaheadFrames + 1] = {};
    int m_queueHead = 0;
    int m_queueSize = 0;
    // The box average of the minimum over the look-ahead: a linear attack ending at the peak.
    float m_minima[kLookaheadFrames] = {};
    double m_minimaSum = kLookaheadFrames;
    qint64 m_frame = 0;
    int m_pendingLoud = 0; // frames inside the delay line that are not silent
};

/// Voices are set up from the owner's thread and read by render() on the audio thread; one lock
/// guards them, held only for pointer swaps and the mixing itself. A voice that is stopped, cut
/// or replaced while it sounds fades out over kFadeFrames instead of ending on a step.
class AudioMixer
{
public:
    /// Called on the audio thread when a voice has played to its end, with the serial that
    /// start() returned for that run.
    using EndedFn = std::function<void(const QString& alias, quint64 serial)>;
    /// Called on the audio thread when the output has become silent: nothing plays, every fade
    /// is over and the limiter has let its last sample go.
    using IdleFn = std::function<void()>;
    /// Sees every mixed buffer on the audio thread, as it goes to the device (benchmarks, tests).
    using TapFn = std::function<void(const float* interleaved, int frames)>;

    /// Above this level the limiter turns the mix down, so the sum of all voices never reaches
    /// full scale; below it the mix passes unchanged.
    static constexpr float kLimitLevel = 0.9f;
    /// The fade-out of a cut: 8 ms.
    static constexpr int kFadeFrames = Audio::kOutputRate * 8 / 1000;

    explicit AudioMixer(EndedFn onEnded = {}, IdleFn onIdle = {});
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

    /// True when nothing sounds: no voice plays, no fade runs, the limiter holds no sound.
    bool isIdle() const;
    /// Frees what finished fades held (on the caller's thread, not the audio thread).
    void collect();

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
    /// What a cut voice still sounds while it fades.
    struct Fade
    {
        std::shared_ptr<const PcmBuffer> pcm;
        std::shared_ptr<AudioStream> stream;
        qsizetype position = 0;
        int done = 0; ///< frames of the fade already played
    };
    /// A playing voice goes on as a fade; the caller lets go of `voice`'s samples itself.
    void fadeOut(const Voice& voice);
    /// Drops what the voice held: the samples of a playing voice go on as a fade; the stream of a
    /// silent one learns that it will not be read any more.
    void release(Voice& voice, std::vector<Fade>& freed);
    static bool mixStream(AudioStream& stream, float* out, int frames);
    /// Adds the next frames of every running fade, each under its falling gain.
    void mixFades(float* out, int frames);
    std::vector<Fade> takeFinishedFades();

    EndedFn m_onEnded;
    IdleFn m_onIdle;
    TapFn m_tap;
    mutable std::mutex m_mutex;
    std::map<QString, Voice> m_voices;
    std::vector<Fade> m_fades;
    quint64 m_nextSerial = 1;
    Limiter m_limiter{kLimitLevel}; // audio thread only
    bool m_wasIdle = true;          // audio thread only
    bool m_idle = true;             // under the lock
};
