// SPDX-License-Identifier: MIT
// The Open JTalk engine: each sentence is synthesised by an open_jtalk process (text on its
// standard input) into a WAV file of a private temporary folder, read back with its lead-in and
// tail of near-silence cut off, and played on the speech output, the sentences a short pause apart.
#pragma once

#include "platform/media/speech.h"

#include <QList>
#include <QStringList>

#include <list>
#include <memory>
#include <vector>

class QProcess;
class QTemporaryDir;

/// Where the program, its dictionary and its voices are on this machine.
struct OpenJTalkInstallation
{
    QString program;
    QString dictionary;
    QStringList voiceFiles; ///< *.htsvoice, sorted

    bool isComplete() const { return !program.isEmpty() && !dictionary.isEmpty() && !voiceFiles.isEmpty(); }

    /// Looks in the program path, in the dictionary folders of the Debian and upstream packages,
    /// and in every data folder's "hts-voice" tree (so a voice in ~/.local/share/hts-voice counts).
    static OpenJTalkInstallation find();
    /// A folder holding a MeCab system dictionary (sys.dic).
    static bool isDictionary(const QString& folder);
};

/// Synthesis runs in open_jtalk processes on the side; the engine never waits for one. Every
/// sentence made is kept in a small cache keyed by its text and the voice settings, so a text that
/// was prefetched (or said a moment ago) plays from memory.
class OpenJTalkEngine final : public SpeechEngine
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OpenJTalkEngine)

public:
    OpenJTalkEngine(OpenJTalkInstallation installation, std::unique_ptr<SpeechOutput> output,
                    QObject* parent = nullptr);
    ~OpenJTalkEngine() override;

    QString engineName() const override;
    bool isAvailable() const override;
    QList<VoiceInfo> voices() const override;
    void speakWith(const QString& text, const VoiceSettings& settings) override;
    /// Synthesises the text with the engine's settings ahead of its speak(), before every text
    /// that prefetch() asked for.
    void prepare(const QString& text) override;
    void prefetch(const QStringList& texts) override;
    void dropCache() override;
    void stop() override;
    void beginShutdown() override;
    bool isSpeaking() const override { return m_speaking; }

    /// True when every sentence of the text is synthesised with these settings and kept.
    bool isReady(const QString& text, const VoiceSettings& settings) const;
    /// open_jtalk processes running now (those being killed included).
    int runningSyntheses() const;

    /// Synthesises the text into `wavPath` and waits for it (tests and tools; the engine itself
    /// never blocks). False when open_jtalk fails or makes no sound.
    bool synthesizeToFile(const QString& text, const VoiceSettings& settings, const QString& wavPath,
                          int timeoutMs = 60000) const;

    /// The text as open_jtalk takes it: one line, no control characters, split into sentences of
    /// at most kMaxPieceBytes UTF-8 bytes (open_jtalk reads its input line by line into a fixed
    /// buffer and starts a new WAV for every chunk it reads).
    static QStringList pieces(const QString& text);
    static constexpr qsizetype kMaxPieceBytes = 600;

    /// open_jtalk's arguments for these settings and output file. Whatever its gain, every
    /// sentence is then brought to Loudness::kTargetLufs and scaled by the volume.
    QStringList arguments(const VoiceSettings& settings, const QString& wavPath) const;

    /// The private folder of the WAV files; each is removed once read back or killed.
    QString temporaryFolder() const;

    /// The samples without the near-silence open_jtalk puts before and after a sentence: cut a
    /// little before the first and after the last sample above kTrimLevel, so no soft onset or
    /// ending is lost. Silence alone gives an empty buffer.
    static PcmBuffer trimmed(const PcmBuffer& pcm);
    static constexpr float kTrimLevel = 0.02f; ///< -34 dBFS, where the voice is heard
    static constexpr int kLeadMs = 15;         ///< of the soft onset below it
    static constexpr int kTailMs = 60;
    /// Silence before a sentence that follows a sentence's end: with the lead and the tail, a
    /// pause of about 0.52 s (heard from the end of the voice to its return), longer than Open
    /// JTalk's own comma pause (about 0.49 s).
    static constexpr int kSentencePauseMs = 400;
    /// Before a piece cut from an overlong sentence at a comma: about a comma's pause.
    static constexpr int kClausePauseMs = 200;
    /// Sentences kept ready (the announcements before, at and after the position, and a few more).
    static constexpr int kCacheEntries = 24;
    /// open_jtalk processes at once: the text being spoken and one ahead.
    static constexpr int kMaxProcesses = 2;

    /// The sentence as it is played: trimmed, at the target loudness, then at `volume` percent.
    static PcmBuffer forPlayback(const PcmBuffer& decoded, int volume);

protected:
    QString defaultVoice() const override;

private:
    struct Key
    {
        QString piece;
        VoiceSettings settings;
        bool operator==(const Key&) const = default;
    };
    struct Synthesis
    {
        Key key;
        QProcess* process = nullptr; ///< a child of the engine; deleted once it has ended
        QString wav;
    };
    struct Entry
    {
        Key key;
        /// The voice, one sample a frame where both channels are the same (open_jtalk speaks in
        /// one), which halves what the kept voices hold; empty: nothing to say in it.
        std::vector<int16_t> samples;
        bool mono = false;

        static Entry of(Key key, const PcmBuffer& pcm);
        /// The voice as the output takes it, after what `out` holds.
        void appendTo(PcmBuffer& out) const;
    };

    /// Ends what is being spoken without a signal; true when something was.
    bool halt();
    /// Plays the next ready sentence when nothing plays, and ends speaking when all is heard.
    void advance();
    /// Starts the syntheses that the text being spoken and the prefetched texts still need.
    void pump();
    void start(const Key& key);
    void onProcessEnded(QProcess* process, bool succeeded);
    void onPlaybackFinished(quint64 serial);
    /// Kills the run, which cleans up after itself when it has ended.
    void abandon(Synthesis& synthesis);
    /// Drops the abandoned runs from m_running.
    void sweep();
    const Entry* cached(const Key& key) const;
    bool isRunning(const Key& key) const;
    QList<Key> wanted() const;
    QString nextWavPath();
    static void removeFile(const QString& path);

    OpenJTalkInstallation m_installation;
    std::unique_ptr<SpeechOutput> m_output;
    std::unique_ptr<QTemporaryDir> m_tempDir;

    // The text being spoken.
    QList<Key> m_pieces;
    QList<bool> m_afterSentence; ///< per piece: the one before it ended a sentence
    qsizetype m_nextPlay = 0;
    QList<Key> m_failed; ///< pieces of this text open_jtalk could not make
    bool m_playing = false;
    quint64 m_playSerial = 0;
    bool m_speaking = false;

    QList<Key> m_prefetch;
    std::vector<Synthesis> m_running;
    std::list<Entry> m_cache; ///< the most recently used first
    quint64 m_fileCounter = 0;
};
