// SPDX-License-Identifier: MIT
// The Open JTalk engine.
#include "platform/media/speech_openjtalk.h"

#include "platform/base/memory_trim.h"
#include "platform/base/temp_folders.h"
#include "platform/media/loudness.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// A sentence that open_jtalk has not finished by then is given up.
constexpr int kSynthesisTimeoutMs = 30000;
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

// The piece ends with "。", "！" or "？", closing brackets after it aside.
bool endsSentence(const QString& piece)
{
    const QList<uint> codePoints = piece.toUcs4();
    for (auto it = codePoints.rbegin(); it != codePoints.rend(); ++it) {
        if (!isClosing(char32_t(*it)))
            return isSentenceEnd(char32_t(*it));
    }
    return false;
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
    if (m_output) {
        // Handed on through the event loop: the output may report the end from inside play().
        m_output->setFinishedHandler([this] {
            QMetaObject::invokeMethod(
                this, [this, serial = m_playSerial] { onPlaybackFinished(serial); }, Qt::QueuedConnection);
        });
    }
}

OpenJTalkEngine::~OpenJTalkEngine()
{
    halt();
    if (m_output)
        m_output->setFinishedHandler({});
    // At the program's end only: the runs still going (abandoned ones too) are killed, and a
    // killed process ends at once.
    for (QProcess* process : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        disconnect(process, nullptr, this, nullptr);
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(1000);
        }
    }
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
    const QStringList parts = pieces(text);
    if (parts.isEmpty())
        return;
    const VoiceSettings active = effective(settings);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        m_pieces.append(Key{parts.at(i), active});
        m_afterSentence.append(i > 0 && endsSentence(parts.at(i - 1)));
    }
    m_nextPlay = 0;
    m_speaking = true;
    Q_EMIT speakingChanged(true);
    if (!m_speaking) // a slot may have stopped it already
        return;
    advance();
    pump();
}

void OpenJTalkEngine::prepare(const QString& text)
{
    QStringList texts{text};
    for (const Key& key : std::as_const(m_prefetch)) {
        if (!texts.contains(key.piece))
            texts.append(key.piece);
    }
    prefetch(texts);
}

void OpenJTalkEngine::prefetch(const QStringList& texts)
{
    if (!isAvailable())
        return;
    const VoiceSettings active = effective(settings());
    m_prefetch.clear();
    // First sentences first: they are what a speak() needs at once.
    QList<QStringList> split;
    for (const QString& text : texts)
        split.append(pieces(text));
    for (qsizetype i = 0;; ++i) {
        bool any = false;
        for (const QStringList& parts : std::as_const(split)) {
            if (i < parts.size()) {
                any = true;
                const Key key{parts.at(i), active};
                if (!m_prefetch.contains(key))
                    m_prefetch.append(key);
            }
        }
        if (!any)
            break;
    }
    pump();
}

void OpenJTalkEngine::dropCache()
{
    m_cache.clear();
    m_prefetch.clear();
    // Runs for the old settings are of no more use, unless the text being spoken waits for them.
    for (Synthesis& synthesis : m_running) {
        if (!m_pieces.contains(synthesis.key))
            abandon(synthesis);
    }
    sweep();
}

bool OpenJTalkEngine::isReady(const QString& text, const VoiceSettings& settings) const
{
    const VoiceSettings active = effective(settings);
    const QStringList parts = pieces(text);
    return !parts.isEmpty() && std::all_of(parts.begin(), parts.end(), [&](const QString& p) {
        return cached(Key{p, active});
    });
}

int OpenJTalkEngine::runningSyntheses() const
{
    return int(findChildren<QProcess*>(Qt::FindDirectChildrenOnly).size());
}

void OpenJTalkEngine::stop()
{
    if (halt())
        Q_EMIT speakingChanged(false);
}

void OpenJTalkEngine::beginShutdown()
{
    stop();
    m_prefetch.clear();
    // Killed all at once: a killed open_jtalk takes a few milliseconds to go (its dictionary is
    // unmapped), time the program spends meanwhile on its own end instead of waiting for each in
    // turn in the destructor.
    for (QProcess* process : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        disconnect(process, nullptr, this, nullptr);
        if (process->state() != QProcess::NotRunning)
            process->kill();
    }
    m_running.clear();
}

bool OpenJTalkEngine::halt()
{
    ++m_playSerial;
    const bool wasSpeaking = m_speaking;
    if (wasSpeaking && m_output)
        m_output->stop();
    // What no prefetch asks for is not made to its end.
    for (Synthesis& synthesis : m_running) {
        if (!m_prefetch.contains(synthesis.key))
            abandon(synthesis);
    }
    sweep();
    m_pieces.clear();
    m_afterSentence.clear();
    m_failed.clear();
    m_nextPlay = 0;
    m_playing = false;
    m_speaking = false;
    return wasSpeaking;
}

void OpenJTalkEngine::abandon(Synthesis& synthesis)
{
    QProcess* process = std::exchange(synthesis.process, nullptr);
    if (!process)
        return;
    disconnect(process, nullptr, this, nullptr);
    const QString wav = synthesis.wav;
    // The end of the killed run is awaited by the event loop, never here.
    connect(process, &QProcess::finished, process, [process, wav] {
        removeFile(wav);
        process->deleteLater();
    });
    if (process->state() == QProcess::NotRunning) {
        removeFile(wav);
        process->deleteLater();
    } else {
        process->kill();
    }
}

void OpenJTalkEngine::sweep()
{
    std::erase_if(m_running, [](const Synthesis& s) { return s.process == nullptr; });
}

const OpenJTalkEngine::Entry* OpenJTalkEngine::cached(const Key& key) const
{
    const auto it = std::find_if(m_cache.begin(), m_cache.end(), [&](const Entry& e) { return e.key == key; });
    return it == m_cache.end() ? nullptr : &*it;
}

bool OpenJTalkEngine::isRunning(const Key& key) const
{
    return std::any_of(m_running.begin(), m_running.end(), [&](const Synthesis& s) { return s.key == key; });
}

QList<OpenJTalkEngine::Key> OpenJTalkEngine::wanted() const
{
    QList<Key> keys;
    for (qsizetype i = m_nextPlay; i < m_pieces.size(); ++i) {
        const Key& key = m_pieces.at(i);
        if (!cached(key) && !m_failed.contains(key) && !keys.contains(key))
            keys.append(key);
    }
    for (const Key& key : m_prefetch) {
        if (!cached(key) && !keys.contains(key))
            keys.append(key);
    }
    return keys;
}

void OpenJTalkEngine::pump()
{
    const QList<Key> keys = wanted();
    // A run nobody wants any more makes room for one that is wanted.
    for (Synthesis& synthesis : m_running) {
        if (!keys.contains(synthesis.key))
            abandon(synthesis);
    }
    sweep();
    for (const Key& key : keys) {
        if (int(m_running.size()) >= kMaxProcesses)
            break;
        if (!isRunning(key))
            start(key);
    }
}

void OpenJTalkEngine::start(const Key& key)
{
    auto* process = new QProcess(this);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    const QString wav = nextWavPath();
    m_running.push_back(Synthesis{key, process, wav});
    connect(process, &QProcess::finished, this, [this, process](int exitCode, QProcess::ExitStatus status) {
        onProcessEnded(process, exitCode == 0 && status == QProcess::NormalExit);
    });
    // Queued: a failed start is reported from inside start(), and no finished() follows it.
    connect(
        process, &QProcess::errorOccurred, this,
        [this, process](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                onProcessEnded(process, false);
        },
        Qt::QueuedConnection);
    // A sentence that open_jtalk has not finished by then is given up; finished() follows.
    QTimer::singleShot(kSynthesisTimeoutMs, process, [process] { process->kill(); });
    process->start(m_installation.program, arguments(key.settings, wav));
    process->write(key.piece.toUtf8() + '\n');
    process->closeWriteChannel();
}

void OpenJTalkEngine::onProcessEnded(QProcess* process, bool succeeded)
{
    const auto it =
        std::find_if(m_running.begin(), m_running.end(), [&](const Synthesis& s) { return s.process == process; });
    if (it == m_running.end())
        return;
    const Synthesis synthesis = *it;
    m_running.erase(it);
    disconnect(process, nullptr, this, nullptr);
    // Called from the process's own signal: it goes once control is back in the event loop.
    process->deleteLater();
    if (succeeded) {
        PcmBuffer pcm;
        if (QFileInfo(synthesis.wav).size() > kWavHeaderBytes)
            pcm = forPlayback(AudioDecoder::decodeFile(synthesis.wav), synthesis.key.settings.volume);
        m_cache.remove_if([&](const Entry& e) { return e.key == synthesis.key; });
        m_cache.push_front(Entry::of(synthesis.key, pcm));
        while (m_cache.size() > std::size_t(kCacheEntries))
            m_cache.pop_back();
        // The decoded file and its trimmed copy are gone: their memory goes back to the system.
        MemoryTrim::soon();
    } else if (m_pieces.contains(synthesis.key)) {
        // Else nothing to say in this piece: the text goes on in silence.
        m_failed.append(synthesis.key);
    }
    removeFile(synthesis.wav);
    advance();
    pump();
}

void OpenJTalkEngine::onPlaybackFinished(quint64 serial)
{
    if (serial != m_playSerial || !m_playing)
        return;
    m_playing = false;
    advance();
    pump();
}

void OpenJTalkEngine::advance()
{
    if (!m_speaking)
        return;
    while (!m_playing && m_nextPlay < m_pieces.size()) {
        const Key& key = m_pieces.at(m_nextPlay);
        if (m_failed.contains(key)) {
            ++m_nextPlay;
            continue;
        }
        const auto it = std::find_if(m_cache.begin(), m_cache.end(), [&](const Entry& e) { return e.key == key; });
        if (it == m_cache.end())
            break; // being made
        // Used now: the last to be forgotten.
        m_cache.splice(m_cache.begin(), m_cache, it);
        const qsizetype index = m_nextPlay++;
        if (it->samples.empty())
            continue;
        PcmBuffer pcm;
        if (index > 0) {
            const int pauseMs = m_afterSentence.at(index) ? kSentencePauseMs : kClausePauseMs;
            pcm.samples.assign(std::size_t(Audio::kOutputRate) * std::size_t(pauseMs) / 1000 * Audio::kOutputChannels,
                               0);
        }
        it->appendTo(pcm);
        ++m_playSerial;
        if (m_output->play(pcm))
            m_playing = true;
        // else cannot be played: skipped in silence
    }
    if (!m_playing && m_nextPlay >= m_pieces.size()) {
        m_pieces.clear();
        m_afterSentence.clear();
        m_failed.clear();
        m_nextPlay = 0;
        m_speaking = false;
        Q_EMIT speakingChanged(false);
    }
}

OpenJTalkEngine::Entry OpenJTalkEngine::Entry::of(Key key, const PcmBuffer& pcm)
{
    static_assert(Audio::kOutputChannels == 2);
    Entry entry{std::move(key), {}, false};
    const std::size_t frames = pcm.samples.size() / 2;
    bool same = true;
    for (std::size_t i = 0; i < frames && same; ++i)
        same = pcm.samples[2 * i] == pcm.samples[2 * i + 1];
    if (!same) {
        entry.samples = pcm.samples;
        return entry;
    }
    entry.mono = true;
    entry.samples.resize(frames);
    for (std::size_t i = 0; i < frames; ++i)
        entry.samples[i] = pcm.samples[2 * i];
    return entry;
}

void OpenJTalkEngine::Entry::appendTo(PcmBuffer& out) const
{
    if (!mono) {
        out.samples.insert(out.samples.end(), samples.begin(), samples.end());
        return;
    }
    const std::size_t at = out.samples.size();
    out.samples.resize(at + samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        out.samples[at + 2 * i] = samples[i];
        out.samples[at + 2 * i + 1] = samples[i];
    }
}

QString OpenJTalkEngine::nextWavPath()
{
    return m_tempDir->filePath(QStringLiteral("speech-%1.wav").arg(++m_fileCounter));
}

PcmBuffer OpenJTalkEngine::forPlayback(const PcmBuffer& decoded, int volume)
{
    PcmBuffer voice = trimmed(decoded);
    if (voice.isEmpty())
        return voice;
    const double volumeDb = volume <= 0 ? -80.0 : 20.0 * std::log10(std::min(volume, 100) / 100.0);
    return Loudness::normalised(voice, Loudness::kTargetLufs + volumeDb);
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
