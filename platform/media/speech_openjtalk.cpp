// SPDX-License-Identifier: MIT
// The Open JTalk engine.
#include "platform/media/speech_openjtalk.h"

#include "platform/base/temp_folders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// A sentence that open_jtalk has not finished by then is given up.
constexpr int kSynthesisTimeoutMs = 30000;
// How often the end of playback is looked for: the pause between sentences varies by this much.
constexpr int kPollMs = 10;
// A WAV header alone: open_jtalk writes an empty file or a bare header when there is nothing to say.
constexpr qint64 kWavHeaderBytes = 44;
// Enough for every voice package; a stray huge tree is not searched to its end.
constexpr int kMaxVoiceFiles = 200;

bool isSentenceEnd(char32_t c)
{
    return c == U'。' || c == U'．' || c == U'！' || c == U'？' || c == U'!' || c == U'?';
}

bool isClosing(char32_t c)
{
    return c == U'」' || c == U'』' || c == U'）' || c == U')' || c == U'”' || c == U'’';
}

bool isSoftBreak(char32_t c)
{
    return c == U'、' || c == U'，' || c == U',' || c == U' ' || c == U'　';
}

// Control characters, the replacement character of undecodable bytes and byte-order marks say
// nothing; a line break would make open_jtalk start a second WAV in the same file.
bool isSpeakable(char32_t c)
{
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
        return false;
    if (c == 0xFFFD || c == 0xFEFF || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    return true;
}

qsizetype utf8Length(char32_t c)
{
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

QString gainDecibels(int volume)
{
    // Open JTalk's -g is a gain in dB; 100 % is the voice as recorded.
    const double db = volume <= 0 ? -80.0 : 20.0 * std::log10(volume / 100.0);
    return QString::number(db, 'f', 2);
}

} // namespace

bool OpenJTalkInstallation::isDictionary(const QString& folder)
{
    return !folder.isEmpty() && QFileInfo(QDir(folder).filePath(QStringLiteral("sys.dic"))).isFile();
}

OpenJTalkInstallation OpenJTalkInstallation::find()
{
    OpenJTalkInstallation found;
    found.program = QStandardPaths::findExecutable(QStringLiteral("open_jtalk"));
    if (found.program.isEmpty())
        found.program = QStandardPaths::findExecutable(QStringLiteral("open_jtalk"),
                                                       {QStringLiteral("/usr/bin"), QStringLiteral("/usr/local/bin")});

    const QStringList dataDirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    QStringList dictionaries{QStringLiteral("/var/lib/mecab/dic/open-jtalk/naist-jdic")};
    for (const QString& dir : dataDirs) {
        dictionaries << dir + QStringLiteral("/open-jtalk/dic") << dir + QStringLiteral("/open_jtalk/dic")
                     << dir + QStringLiteral("/mecab/dic/open-jtalk/naist-jdic");
    }
    for (const QString& dir : std::as_const(dictionaries)) {
        if (isDictionary(dir)) {
            found.dictionary = dir;
            break;
        }
    }

    QSet<QString> seen;
    for (const QString& dir : dataDirs) {
        QDirIterator it(dir + QStringLiteral("/hts-voice"), {QStringLiteral("*.htsvoice")}, QDir::Files,
                        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext() && seen.size() < kMaxVoiceFiles) {
            const QFileInfo info(it.next());
            const QString canonical = info.canonicalFilePath();
            if (!canonical.isEmpty() && !seen.contains(canonical)) {
                seen.insert(canonical);
                found.voiceFiles.append(info.absoluteFilePath());
            }
        }
    }
    std::sort(found.voiceFiles.begin(), found.voiceFiles.end(),
              [](const QString& a, const QString& b) { return QFileInfo(a).fileName() < QFileInfo(b).fileName(); });
    return found;
}

OpenJTalkEngine::OpenJTalkEngine(OpenJTalkInstallation installation, std::unique_ptr<SpeechOutput> output,
                                 QObject* parent)
    : SpeechEngine(parent), m_installation(std::move(installation)), m_output(std::move(output)),
      m_tempDir(std::make_unique<QTemporaryDir>(TempFolders::pattern(TempFolders::kSpeech)))
{
    m_pollTimer.setInterval(kPollMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &OpenJTalkEngine::pollPlayback);
    m_watchdog.setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this, [this] {
        if (m_process)
            m_process->kill(); // finished() follows and skips the piece
    });
}

OpenJTalkEngine::~OpenJTalkEngine()
{
    halt();
    dropPrepared();
}

QString OpenJTalkEngine::engineName() const
{
    return QStringLiteral("Open JTalk");
}

bool OpenJTalkEngine::isAvailable() const
{
    return m_installation.isComplete() && m_output && m_tempDir->isValid();
}

QList<VoiceInfo> OpenJTalkEngine::voices() const
{
    QList<VoiceInfo> list;
    for (const QString& file : m_installation.voiceFiles)
        list.append({file, QFileInfo(file).completeBaseName()});
    return list;
}

QString OpenJTalkEngine::defaultVoice() const
{
    // The male voice of Debian's package, where it is installed; else the first voice found.
    for (const QString& file : m_installation.voiceFiles) {
        if (QFileInfo(file).completeBaseName() == QLatin1StringView("nitech_jp_atr503_m001"))
            return file;
    }
    return m_installation.voiceFiles.isEmpty() ? QString() : m_installation.voiceFiles.first();
}

QString OpenJTalkEngine::temporaryFolder() const
{
    return m_tempDir->path();
}

QStringList OpenJTalkEngine::pieces(const QString& text)
{
    QStringList out;
    QString current;
    qsizetype currentBytes = 0;
    qsizetype lastSoftBreak = -1; // in current, the index just after the last soft break
    bool sentenceEnded = false;

    auto flush = [&](qsizetype upTo) {
        const QString piece = current.left(upTo).trimmed();
        if (!piece.isEmpty())
            out.append(piece);
        current = current.mid(upTo);
        currentBytes = current.toUtf8().size();
        lastSoftBreak = -1;
    };

    const QList<uint> codePoints = text.toUcs4();
    for (const uint u : codePoints) {
        char32_t c = static_cast<char32_t>(u);
        if (!isSpeakable(c))
            c = U' ';
        if (sentenceEnded && !isClosing(c) && !isSentenceEnd(c)) {
            flush(current.size());
            sentenceEnded = false;
        }
        // At the last soft break if there is one; what is left of it then gets a second cut.
        while (!current.isEmpty() && currentBytes + utf8Length(c) > kMaxPieceBytes)
            flush(lastSoftBreak > 0 ? lastSoftBreak : current.size());
        current += QString::fromUcs4(&c, 1);
        currentBytes += utf8Length(c);
        if (isSoftBreak(c))
            lastSoftBreak = current.size();
        if (isSentenceEnd(c))
            sentenceEnded = true;
    }
    flush(current.size());
    return out;
}

QStringList OpenJTalkEngine::arguments(const VoiceSettings& settings, const QString& wavPath) const
{
    const VoiceSettings s = effective(settings);
    return {QStringLiteral("-x"),  m_installation.dictionary,
            QStringLiteral("-m"),  s.voice,
            QStringLiteral("-r"),  QString::number(s.speed / 100.0, 'f', 2),
            QStringLiteral("-fm"), QString::number(s.pitch),
            QStringLiteral("-g"),  gainDecibels(s.volume),
            QStringLiteral("-ow"), wavPath};
}

bool OpenJTalkEngine::synthesizeToFile(const QString& text, const VoiceSettings& settings, const QString& wavPath,
                                       int timeoutMs) const
{
    if (!m_installation.isComplete())
        return false;
    const QStringList parts = pieces(text);
    if (parts.isEmpty())
        return false;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(m_installation.program, arguments(settings, wavPath));
    if (!process.waitForStarted(timeoutMs))
        return false;
    // One line: the whole text into one WAV, as the caller asked for one file.
    process.write(parts.join(u' ').toUtf8() + '\n');
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
           QFileInfo(wavPath).size() > kWavHeaderBytes;
}

void OpenJTalkEngine::speakWith(const QString& text, const VoiceSettings& settings)
{
    stop();
    if (!isAvailable())
        return;
    m_pieces = pieces(text);
    m_nextPiece = 0;
    if (m_pieces.isEmpty())
        return;
    m_active = effective(settings);
    usePrepared();
    m_speaking = true;
    Q_EMIT speakingChanged(true);
    if (m_speaking) // a slot may have stopped it already
        advance();
}

void OpenJTalkEngine::prepare(const QString& text)
{
    dropPrepared();
    if (!isAvailable())
        return;
    const QStringList parts = pieces(text);
    if (parts.isEmpty())
        return;
    auto prepared = std::make_unique<Prepared>();
    prepared->piece = parts.first();
    prepared->settings = effective(settings());
    prepared->wav = nextWavPath();
    m_prepared = std::move(prepared);
    m_prepared->process =
        startProcess(m_prepared->piece, m_prepared->settings, m_prepared->wav, [this](QProcess* process) {
            connect(process, &QProcess::finished, this, [this, process](int exitCode, QProcess::ExitStatus status) {
                if (m_prepared && m_prepared->process.get() == process)
                    onPreparedFinished(exitCode == 0 && status == QProcess::NormalExit);
            });
            connect(
                process, &QProcess::errorOccurred, this,
                [this, process](QProcess::ProcessError error) {
                    if (error == QProcess::FailedToStart && m_prepared && m_prepared->process.get() == process)
                        onPreparedFinished(false);
                },
                Qt::QueuedConnection);
        });
}

void OpenJTalkEngine::onPreparedFinished(bool succeeded)
{
    Prepared& prepared = *m_prepared;
    disconnect(prepared.process.get(), nullptr, this, nullptr);
    prepared.process.release()->deleteLater();
    if (succeeded && QFileInfo(prepared.wav).size() > kWavHeaderBytes)
        prepared.pcm = trimmed(AudioDecoder::decodeFile(prepared.wav));
    removeFile(std::exchange(prepared.wav, QString()));
}

void OpenJTalkEngine::usePrepared()
{
    std::unique_ptr<Prepared> prepared = std::move(m_prepared);
    if (!prepared)
        return;
    // A run that failed to start has nothing to give.
    const bool failed = prepared->process && prepared->process->state() == QProcess::NotRunning;
    if (failed || prepared->piece != m_pieces.first() || prepared->settings != m_active) {
        m_prepared = std::move(prepared);
        dropPrepared();
        return;
    }
    m_processPiece = 0;
    m_nextPiece = 1;
    if (!prepared->process) {
        // Synthesised already: heard at once.
        if (!prepared->pcm.isEmpty())
            m_ready.append(std::move(prepared->pcm));
        return;
    }
    // Still synthesising: it goes on as the text's first piece.
    disconnect(prepared->process.get(), nullptr, this, nullptr);
    m_process = std::move(prepared->process);
    m_processWav = prepared->wav;
    watch(m_process.get());
    m_watchdog.start(kSynthesisTimeoutMs);
}

void OpenJTalkEngine::dropPrepared()
{
    if (!m_prepared)
        return;
    if (m_prepared->process) {
        disconnect(m_prepared->process.get(), nullptr, this, nullptr);
        m_prepared->process->kill();
        m_prepared->process->waitForFinished(2000);
    }
    removeFile(m_prepared->wav);
    m_prepared.reset();
}

void OpenJTalkEngine::stop()
{
    if (halt())
        Q_EMIT speakingChanged(false);
}

bool OpenJTalkEngine::halt()
{
    m_watchdog.stop();
    m_pollTimer.stop();
    if (m_process) {
        disconnect(m_process.get(), nullptr, this, nullptr);
        m_process->kill();
        m_process->waitForFinished(2000);
        m_process.reset();
    }
    const bool wasSpeaking = m_speaking;
    if (wasSpeaking && m_output)
        m_output->stop();
    removeFile(m_processWav);
    m_processWav.clear();
    m_playing = false;
    m_ready.clear();
    m_pieces.clear();
    m_nextPiece = 0;
    m_speaking = false;
    return wasSpeaking;
}

void OpenJTalkEngine::advance()
{
    if (!m_playing) {
        while (!m_ready.isEmpty()) {
            const PcmBuffer next = m_ready.takeFirst();
            if (m_output->play(next)) {
                m_playing = true;
                m_pollTimer.start();
                break;
            }
            // cannot be played: skipped in silence
        }
    }
    startNextSynthesis();
    if (!m_playing && m_ready.isEmpty() && !m_process && m_nextPiece >= m_pieces.size()) {
        m_pollTimer.stop();
        m_pieces.clear();
        m_nextPiece = 0;
        m_speaking = false;
        Q_EMIT speakingChanged(false);
    }
}

void OpenJTalkEngine::startNextSynthesis()
{
    // One piece ahead of playback is enough to play the sentences without gaps.
    if (m_process || m_nextPiece >= m_pieces.size() || !m_ready.isEmpty())
        return;
    m_processPiece = m_nextPiece;
    const QString text = m_pieces.at(m_nextPiece++);
    m_processWav = nextWavPath();
    m_process = startProcess(text, m_active, m_processWav, [this](QProcess* process) { watch(process); });
    m_watchdog.start(kSynthesisTimeoutMs);
}

QString OpenJTalkEngine::nextWavPath()
{
    return m_tempDir->filePath(QStringLiteral("speech-%1.wav").arg(++m_fileCounter));
}

std::unique_ptr<QProcess> OpenJTalkEngine::startProcess(const QString& piece, const VoiceSettings& settings,
                                                        const QString& wavPath,
                                                        const std::function<void(QProcess*)>& connectFirst)
{
    auto process = std::make_unique<QProcess>();
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // Before the start: a failed start is reported from inside it.
    connectFirst(process.get());
    process->start(m_installation.program, arguments(settings, wavPath));
    process->write(piece.toUtf8() + '\n');
    process->closeWriteChannel();
    return process;
}

void OpenJTalkEngine::watch(QProcess* process)
{
    // The serial drops a late report of a process that stop() has already done away with.
    const quint64 serial = ++m_processSerial;
    connect(process, &QProcess::finished, this, [this, serial](int exitCode, QProcess::ExitStatus status) {
        if (m_process && m_processSerial == serial)
            onSynthesisFinished(exitCode == 0 && status == QProcess::NormalExit);
    });
    // Queued: a failed start is reported from inside start(), and must not re-enter this function.
    connect(
        process, &QProcess::errorOccurred, this,
        [this, serial](QProcess::ProcessError error) {
            // No finished() follows a failed start.
            if (error == QProcess::FailedToStart && m_process && m_processSerial == serial)
                onSynthesisFinished(false);
        },
        Qt::QueuedConnection);
}

void OpenJTalkEngine::onSynthesisFinished(bool succeeded)
{
    m_watchdog.stop();
    // Called from the process's own signal: it goes once control is back in the event loop.
    if (m_process) {
        disconnect(m_process.get(), nullptr, this, nullptr);
        m_process.release()->deleteLater();
    }
    const QString wav = std::exchange(m_processWav, QString());
    if (succeeded && QFileInfo(wav).size() > kWavHeaderBytes) {
        PcmBuffer pcm = trimmed(AudioDecoder::decodeFile(wav));
        if (!pcm.isEmpty()) {
            if (m_processPiece > 0) {
                PcmBuffer paused;
                paused.samples.assign(
                    std::size_t(Audio::kOutputRate) * kSentencePauseMs / 1000 * Audio::kOutputChannels, 0);
                paused.samples.insert(paused.samples.end(), pcm.samples.begin(), pcm.samples.end());
                pcm = std::move(paused);
            }
            m_ready.append(std::move(pcm));
        }
    }
    // Else nothing to say in this piece, or open_jtalk failed: go on in silence.
    removeFile(wav);
    advance();
}

void OpenJTalkEngine::pollPlayback()
{
    if (!m_playing || m_output->isPlaying())
        return;
    m_playing = false;
    m_pollTimer.stop();
    advance();
}

PcmBuffer OpenJTalkEngine::trimmed(const PcmBuffer& pcm)
{
    const qsizetype frames = pcm.frames();
    const auto loud = [&](qsizetype frame) {
        const int16_t* f = pcm.samples.data() + frame * Audio::kOutputChannels;
        const int level = int(kTrimLevel * 32768.0f);
        return std::abs(int(f[0])) > level || std::abs(int(f[1])) > level;
    };
    qsizetype first = 0;
    while (first < frames && !loud(first))
        ++first;
    if (first == frames)
        return {};
    qsizetype last = frames - 1;
    while (last > first && !loud(last))
        --last;
    const qsizetype from = std::max<qsizetype>(0, first - qsizetype(Audio::kOutputRate) * kLeadMs / 1000);
    const qsizetype to = std::min(frames, last + 1 + qsizetype(Audio::kOutputRate) * kTailMs / 1000);
    PcmBuffer out;
    out.samples.assign(pcm.samples.begin() + from * Audio::kOutputChannels,
                       pcm.samples.begin() + to * Audio::kOutputChannels);
    return out;
}

void OpenJTalkEngine::removeFile(const QString& path)
{
    if (!path.isEmpty())
        QFile::remove(path);
}
