// SPDX-License-Identifier: MIT
// The Open JTalk engine: each sentence is synthesised by an open_jtalk process (text on its
// standard input) into a WAV file of a private temporary folder, read back with its lead-in and
// tail of near-silence cut off, and played on the speech output, the sentences a short pause apart.
#pragma once

#include "platform/speech.h"

#include <QList>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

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
    /// Synthesises the text's first sentence with the engine's settings, for a speak() of the same
    /// text to play at once.
    void prepare(const QString& text) override;
    void stop() override;
    bool isSpeaking() const override { return m_speaking; }

    /// Synthesises the text into `wavPath` and waits for it (tests and tools; the engine itself
    /// never blocks). False when open_jtalk fails or makes no sound.
    bool synthesizeToFile(const QString& text, const VoiceSettings& settings, const QString& wavPath,
                          int timeoutMs = 60000) const;

    /// The text as open_jtalk takes it: one line, no control characters, split into sentences of
    /// at most kMaxPieceBytes UTF-8 bytes (open_jtalk reads its input line by line into a fixed
    /// buffer and starts a new WAV for every chunk it reads).
    static QStringList pieces(const QString& text);
    static constexpr qsizetype kMaxPieceBytes = 600;

    /// open_jtalk's arguments for these settings and output file.
    QStringList arguments(const VoiceSettings& settings, const QString& wavPath) const;

    /// The private folder of the WAV files; each is removed once read back or stopped.
    QString temporaryFolder() const;

    /// The samples without the near-silence open_jtalk puts before and after a sentence: cut a
    /// little before the first and after the last sample above kTrimLevel, so no soft onset or
    /// ending is lost. Silence alone gives an empty buffer.
    static PcmBuffer trimmed(const PcmBuffer& pcm);
    static constexpr float kTrimLevel = 0.01f; ///< -40 dBFS
    static constexpr int kLeadMs = 10;
    static constexpr int kTailMs = 60;
    /// Silence before each sentence after the first: the pause a speaker makes between sentences.
    static constexpr int kSentencePauseMs = 230;

protected:
    QString defaultVoice() const override;

private:
    /// Ends everything without a signal; true when something was being spoken.
    bool halt();
    /// Plays the next ready piece, starts the next synthesis, and ends speaking when all is heard.
    void advance();
    void startNextSynthesis();
    /// An open_jtalk run of one piece into `wavPath`; `connectFirst` connects to it before it starts.
    std::unique_ptr<QProcess> startProcess(const QString& piece, const VoiceSettings& settings, const QString& wavPath,
                                           const std::function<void(QProcess*)>& connectFirst);
    /// Reports the end of m_process to onSynthesisFinished().
    void watch(QProcess* process);
    /// Takes the prepared first sentence when it is the one of the text now being spoken.
    void usePrepared();
    void onPreparedFinished(bool succeeded);
    void dropPrepared();
    QString nextWavPath();
    void onSynthesisFinished(bool succeeded);
    void pollPlayback();
    static void removeFile(const QString& path);

    OpenJTalkInstallation m_installation;
    std::unique_ptr<SpeechOutput> m_output;
    std::unique_ptr<QTemporaryDir> m_tempDir;

    // The text being spoken, piece by piece: synthesis runs ahead of playback.
    VoiceSettings m_active;
    QStringList m_pieces;
    qsizetype m_nextPiece = 0;
    std::unique_ptr<QProcess> m_process;
    QString m_processWav;
    qsizetype m_processPiece = 0;
    QList<PcmBuffer> m_ready;
    bool m_playing = false;
    struct Prepared
    {
        QString piece;
        VoiceSettings settings;
        std::unique_ptr<QProcess> process; ///< null once it has finished
        QString wav;
        PcmBuffer pcm;
    };
    std::unique_ptr<Prepared> m_prepared;
    QTimer m_pollTimer;
    QTimer m_watchdog;
    quint64 m_fileCounter = 0;
    quint64 m_processSerial = 0;
    bool m_speaking = false;
};
