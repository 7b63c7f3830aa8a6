// SPDX-License-Identifier: MIT
// The media layer: sound devices opened under a name (an alias), played, stopped and closed by
// structured calls, all mixed into one audio output.
#pragma once

#include "platform/media/audio_decoder.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class AudioMixer;
class AudioOutput;
class MidiRenderer;

/// How a file is opened: decoded as a sound file (WAV and whatever else libsndfile reads) or
/// rendered as a standard MIDI file.
enum class MediaType
{
    WaveAudio,
    Sequencer
};

/// NoWait starts the sound and returns at once; Wait returns when the sound has ended (see
/// Media::play for how the program behaves meanwhile).
enum class PlayMode
{
    NoWait,
    Wait
};

/// What the sound channels and the speech playback need of the media layer. No call takes a
/// command text, so nothing in a file name can change what a call does. Failures are reported by
/// the return value only; the callers of the system ignore them.
class MediaPlayer : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MediaPlayer)

public:
    explicit MediaPlayer(QObject* parent = nullptr) : QObject(parent) {}
    ~MediaPlayer() override = default;

    /// False when no audio device could be opened: every call then does nothing and returns at once.
    virtual bool isAvailable() const = 0;

    /// Opens `file` under `alias`. Whatever the alias held is closed first. False (and the alias
    /// closed) when the file cannot be read as that type. A sound file is decoded completely before
    /// the call returns; a MIDI file is checked and then rendered while it plays.
    virtual bool open(const QString& file, MediaType type, const QString& alias) = 0;
    /// Opens ready samples under `alias`, as open() does with a file.
    virtual bool openPcm(const PcmBuffer& pcm, const QString& alias) = 0;
    /// Plays the alias from its start. False when the alias is not open.
    virtual bool play(const QString& alias, PlayMode mode) = 0;
    /// Stops the alias; it stays open. Harmless on an alias that is not open.
    virtual void stop(const QString& alias) = 0;
    /// Stops and releases the alias. Harmless on an alias that is not open.
    virtual void close(const QString& alias) = 0;
    virtual void closeAll() = 0;

    /// True while the alias is sounding (started and neither ended, stopped nor closed).
    virtual bool isPlaying(const QString& alias) const = 0;
    /// True while a play with PlayMode::Wait has not returned yet. A window that is asked to close
    /// meanwhile answers the request after waitEnded().
    virtual bool isWaiting() const = 0;

    /// Gets ready for files of this type ahead of their first open (the MIDI synthesiser loads its
    /// sound font in the background); returns at once.
    virtual void prepare(MediaType type) { Q_UNUSED(type) }
    /// Gets ready for this MIDI file, one the options name, after prepare(): the instruments it
    /// starts with are loaded and kept, so its first notes need no reading from the sound font.
    /// Returns at once; a file that cannot be read is ignored.
    virtual void prepareFile(const QString& file) { Q_UNUSED(file) }

Q_SIGNALS:
    /// The alias played to its end (not emitted for stop or close).
    void finished(const QString& alias);
    /// The outermost waiting play has returned.
    void waitEnded();
};

/// Choice of output for Media: the system's audio device through SDL (silent, unavailable, when
/// none can be opened), or none at all.
enum class AudioBackend
{
    Default,
    None
};

/// The media layer of the program: owns the audio device, the mixer and the MIDI synthesiser.
/// The object that owns the windows creates one and hands it by reference to whoever plays sound.
/// Every alias is one voice of the mixer, so sounds under different aliases overlap and a new sound
/// under an alias cuts its old one off. The speech playback uses an alias of its own (for instance
/// "905Voice"), apart from the sound channels.
///
/// All calls come from the thread that created the object; the mixing runs on SDL's audio thread.
class Media final : public MediaPlayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Media)

public:
    explicit Media(AudioBackend backend = AudioBackend::Default, QObject* parent = nullptr);
    ~Media() override;

    bool isAvailable() const override;
    bool open(const QString& file, MediaType type, const QString& alias) override;
    bool openPcm(const PcmBuffer& pcm, const QString& alias) override;
    /// With PlayMode::Wait this runs a nested event loop until the sound has ended: the windows
    /// keep painting and timers fire, but user input is held back and delivered after the return.
    /// A safety timeout of the sound's length plus a margin ends the wait should the device stall.
    bool play(const QString& alias, PlayMode mode) override;
    void stop(const QString& alias) override;
    void close(const QString& alias) override;
    void closeAll() override;
    bool isPlaying(const QString& alias) const override;
    bool isWaiting() const override;
    void prepare(MediaType type) override;
    void prepareFile(const QString& file) override;

    /// Length of the sound open under the alias, in milliseconds; 0 when none is open.
    qint64 lengthMs(const QString& alias) const;

    /// The sound font that MIDI files are rendered with. By default the one MidiRenderer finds
    /// (the KARIO_SOUNDFONT environment variable, then Debian's General MIDI fonts). Takes effect
    /// at the next MIDI open.
    void setSoundFont(const QString& path);
    QString soundFont() const;
    /// True once the sound font has loaded (for benchmarks and tests; nothing waits for it).
    bool isSoundFontLoaded() const;

    /// Sees every buffer the mixer hands to the device, on the audio thread (benchmarks, tests).
    /// Nothing is handed over while the device is paused.
    void setOutputTap(std::function<void(const float* interleaved, int frames)> tap);
    /// True while the device runs: from a play until everything has fallen silent.
    bool isOutputRunning() const;

private:
    struct Wait;
    void onVoiceEnded(const QString& alias, quint64 serial);
    /// The mixer has gone silent: the device pauses until the next play, and is closed if the
    /// silence lasts.
    void onIdle();
    void endWaits(const QString& alias);
    bool install(const QString& alias, PcmBuffer pcm);
    bool openSequence(const QString& file, const QString& alias);
    MidiRenderer& midi();

    /// A MIDI file open under an alias: its bytes, for a fresh stream at each play from the start.
    struct Sequence
    {
        QByteArray smf;
        bool used = false; ///< its stream was played, so the next play needs a new one
    };

    std::unique_ptr<AudioMixer> m_mixer;
    std::unique_ptr<AudioOutput> m_output; // destroyed before the mixer, which stops its thread
    std::unique_ptr<MidiRenderer> m_midi;  // made by prepare() or the first MIDI open; joined first
    QString m_soundFont;
    std::map<QString, Sequence> m_sequences;
    std::vector<Wait*> m_waits;
    QTimer m_closeTimer; ///< lets the paused device go after a while of silence
};
