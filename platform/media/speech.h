// SPDX-License-Identifier: MIT
// Text-to-speech behind one interface: Open JTalk (its WAV played on the media layer's speech
// voice), Qt TextToSpeech as the fallback, and a null engine that reports itself unavailable.
#pragma once

#include "platform/media/audio_decoder.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

/// How the engine speaks. Kept in the engine's own small config file.
struct VoiceSettings
{
    static constexpr int kSpeedMin = 50;
    static constexpr int kSpeedMax = 200;
    static constexpr int kPitchMin = -12;
    static constexpr int kPitchMax = 12;
    static constexpr int kVolumeMin = 0;
    static constexpr int kVolumeMax = 100;

    QString voice;    ///< id of one of the engine's voices(); empty: the engine's default voice
    int speed = 100;  ///< percent of the normal rate
    int pitch = 0;    ///< half-tones up (+) or down (−)
    int volume = 100; ///< percent

    /// The settings with every number brought into its range.
    VoiceSettings clamped() const;

    bool operator==(const VoiceSettings&) const = default;
};

/// The engine's config file: a small JSON object in the user's configuration folder.
namespace VoiceConfig {

/// <AppConfigLocation>/speech.json
QString defaultPath();

/// Reads the settings from file bytes. Anything damaged (not JSON, not an object, a field of the
/// wrong type) gives the default for that field, or all defaults; numbers out of range are clamped.
VoiceSettings parse(QByteArrayView bytes);
QByteArray serialize(const VoiceSettings& settings);

/// A missing or unreadable file gives the defaults.
VoiceSettings load(const QString& path);
/// Replaces the file through SafeFile::writeFile; false when it cannot be written (the old file
/// then stays as it was, and `error` says why).
bool save(const QString& path, const VoiceSettings& settings, QString* error = nullptr);

} // namespace VoiceConfig

/// One installed voice of an engine.
struct VoiceInfo
{
    QString id;   ///< what VoiceSettings::voice holds
    QString name; ///< what the voice dialog shows
};

/// Where the synthesised speech is heard: the media layer's speech voice, apart from the four sound
/// channels. Tests give a fake.
class SpeechOutput
{
public:
    virtual ~SpeechOutput() = default;
    /// Starts the samples from their beginning and returns at once; false when they cannot be played.
    virtual bool play(const PcmBuffer& pcm) = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;

    /// Called when the samples of the last play() have been heard to their end (not after stop()
    /// or a new play()), so the engine learns it without looking.
    void setFinishedHandler(std::function<void()> handler) { m_finished = std::move(handler); }

protected:
    void notifyFinished()
    {
        if (m_finished)
            m_finished();
    }

private:
    std::function<void()> m_finished;
};

class SpeechEngine : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SpeechEngine)

public:
    explicit SpeechEngine(QObject* parent = nullptr);
    ~SpeechEngine() override;

    /// Short name of the back end, shown in the voice dialog ("Open JTalk", "Qt TextToSpeech", …).
    virtual QString engineName() const = 0;
    /// False when the engine cannot speak at all; it then does nothing.
    virtual bool isAvailable() const = 0;
    virtual QList<VoiceInfo> voices() const = 0;

    /// Ends whatever is being spoken and starts speaking the text with the engine's settings;
    /// returns at once.
    void speak(const QString& text);
    /// As speak(), with other settings (the voice dialog's test button).
    virtual void speakWith(const QString& text, const VoiceSettings& settings) = 0;
    /// Starts work on a text that speak() is about to be given (while a chime plays before it, say),
    /// so that it is heard the sooner; nothing is heard yet, and what is being spoken goes on.
    virtual void prepare(const QString& text) { Q_UNUSED(text) }
    /// Synthesises texts that speak() may be given soon (the announcements before and after the
    /// current one) in the background, best first, and keeps them ready; what is being spoken
    /// goes on. A later call replaces the list.
    virtual void prefetch(const QStringList& texts) { Q_UNUSED(texts) }
    /// Forgets every synthesised text (the texts or the voice may have changed).
    virtual void dropCache() {}
    /// Ends the synthesis and the playback.
    virtual void stop() = 0;
    /// The program is ending: the playback ends, and work going on outside the program (the
    /// synthesis processes) is told to end now, so that it has ended by the time the engine is
    /// destroyed and that waits for it. Nothing may be asked of the engine after it.
    virtual void beginShutdown() { stop(); }
    /// True from speak() until the last sound of the text has been heard or stop() is called.
    virtual bool isSpeaking() const = 0;

    VoiceSettings settings() const { return m_settings; }
    /// Takes new settings and writes them to the config file, when one is in use. False when that
    /// write failed (the settings are still taken, for this run); `error` then says why.
    bool setSettings(const VoiceSettings& settings, QString* error = nullptr);
    /// Reads the settings from the file and writes every later change back to it.
    void useConfigFile(const QString& path);
    QString configFile() const { return m_configPath; }

    /// The settings as the engine will use them: numbers in range, and an installed voice (the
    /// default voice when the one asked for is not installed).
    VoiceSettings effective(const VoiceSettings& settings) const;

Q_SIGNALS:
    void speakingChanged(bool speaking);

protected:
    /// Id of the voice used when none (or an unknown one) is set; empty when there are no voices.
    virtual QString defaultVoice() const;

private:
    VoiceSettings m_settings;
    QString m_configPath;
};

/// Where neither back end works: unavailable, and silent.
class NullSpeechEngine final : public SpeechEngine
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NullSpeechEngine)

public:
    explicit NullSpeechEngine(QObject* parent = nullptr) : SpeechEngine(parent) {}
    QString engineName() const override;
    bool isAvailable() const override { return false; }
    QList<VoiceInfo> voices() const override { return {}; }
    void speakWith(const QString&, const VoiceSettings&) override {}
    void stop() override {}
    bool isSpeaking() const override { return false; }
};

/// The first engine that works: Open JTalk on `output`, else Qt TextToSpeech, else the null
/// engine. The engine keeps its settings in `configPath` (none when empty).
std::unique_ptr<SpeechEngine> createSpeechEngine(std::unique_ptr<SpeechOutput> output,
                                                 const QString& configPath = VoiceConfig::defaultPath());

/// Creates the Qt TextToSpeech engine; nullptr when the build has no Qt TextToSpeech. The engine
/// reports itself unavailable when Qt finds no speech engine that can speak.
std::unique_ptr<SpeechEngine> createQtSpeechEngine();
