// SPDX-License-Identifier: MIT
// The media layer: decoding or checking at open, mixing through the output, and the waiting play.
#include "platform/media/media.h"

#include "platform/base/blocking_wait.h"
#include "platform/base/safe_file.h"
#include "platform/media/audio_mixer.h"
#include "platform/media/audio_output.h"
#include "platform/media/midi_file.h"
#include "platform/media/midi_renderer.h"

#include <QPointer>

#include <algorithm>

namespace {

// Beyond the sound's length: the device's own buffers, and a busy machine.
constexpr qint64 kWaitMarginMs = 2000;
// A MIDI file also rings out after its last event, and may wait for the sound font to load.
constexpr qint64 kSequenceMarginMs = 3000;
constexpr qint64 kFontLoadMarginMs = 15000;
// Silent this long, the device is closed: even paused it wakes every buffer. A sound within this
// time after the last starts without the open.
constexpr int kCloseAfterMs = 2000;

} // namespace

struct Media::Wait
{
    QString alias;
    BlockingWait loop;
};

Media::Media(AudioBackend backend, QObject* parent) : MediaPlayer(parent), m_soundFont(MidiRenderer::defaultSoundFont())
{
    // Runs on the audio thread: the end is handed to this object's thread as a queued call.
    m_mixer = std::make_unique<AudioMixer>(
        [this](const QString& alias, quint64 serial) {
            QMetaObject::invokeMethod(
                this, [this, alias, serial] { onVoiceEnded(alias, serial); }, Qt::QueuedConnection);
        },
        [this] {
            QMetaObject::invokeMethod(
                this, [this] { onIdle(); }, Qt::QueuedConnection);
        });
    m_closeTimer.setSingleShot(true);
    m_closeTimer.setInterval(kCloseAfterMs);
    connect(&m_closeTimer, &QTimer::timeout, this, [this] {
        if (m_mixer->isIdle())
            m_output->closeWhilePaused();
    });
    if (backend == AudioBackend::Default)
        m_output =
            AudioOutput::createDefault([mixer = m_mixer.get()](float* out, int frames) { mixer->render(out, frames); });
    else
        m_output = AudioOutput::createNull();
}

Media::~Media()
{
    // The synthesiser's thread is joined first, while the audio system is still up: it may be
    // inside FluidSynth's calls until then. Its streams are the mixer's to drop.
    m_midi.reset();
    // Stops the audio thread before the mixer goes.
    m_output.reset();
    for (Wait* wait : m_waits)
        wait->loop.quit();
}

bool Media::isAvailable() const
{
    return m_output->isAvailable();
}

bool Media::open(const QString& file, MediaType type, const QString& alias)
{
    close(alias);
    if (!isAvailable())
        return false;
    if (type == MediaType::Sequencer)
        return openSequence(file, alias);
    return install(alias, AudioDecoder::decodeFile(file));
}

bool Media::openSequence(const QString& file, const QString& alias)
{
    // Checked here, rendered on the synthesiser's thread: the call returns in a moment whatever
    // the file's length, and the rendering starts at once so the first samples are ready for play.
    if (!MidiRenderer::isSoundFont2(m_soundFont))
        return false;
    QByteArray smf;
    if (!SafeFile::readRegularFile(file, MidiFile::kMaxFileBytes, smf))
        return false;
    std::shared_ptr<AudioStream> stream = midi().stream(smf);
    if (!stream)
        return false;
    m_mixer->setStream(alias, std::move(stream));
    m_sequences[alias] = Sequence{smf, false};
    return true;
}

MidiRenderer& Media::midi()
{
    if (!m_midi || m_midi->soundFont() != m_soundFont)
        m_midi = std::make_unique<MidiRenderer>(m_soundFont);
    return *m_midi;
}

void Media::prepare(MediaType type)
{
    if (type == MediaType::Sequencer && isAvailable() && MidiRenderer::isSoundFont2(m_soundFont))
        midi();
}

void Media::prepareFile(const QString& file)
{
    if (!isAvailable() || !MidiRenderer::isSoundFont2(m_soundFont))
        return;
    QByteArray smf;
    if (SafeFile::readRegularFile(file, MidiFile::kMaxFileBytes, smf))
        midi().preload(smf);
}

bool Media::openPcm(const PcmBuffer& pcm, const QString& alias)
{
    close(alias);
    if (!isAvailable())
        return false;
    return install(alias, pcm);
}

bool Media::install(const QString& alias, PcmBuffer pcm)
{
    if (pcm.isEmpty())
        return false;
    m_mixer->setSource(alias, std::make_shared<const PcmBuffer>(std::move(pcm)));
    return true;
}

bool Media::play(const QString& alias, PlayMode mode)
{
    endWaits(alias);
    qint64 margin = kWaitMarginMs;
    if (const auto it = m_sequences.find(alias); it != m_sequences.end()) {
        // A stream plays once: from the start again is a new one.
        if (it->second.used) {
            std::shared_ptr<AudioStream> stream = midi().stream(it->second.smf);
            if (!stream)
                return false;
            m_mixer->setStream(alias, std::move(stream));
        }
        it->second.used = true;
        margin += kSequenceMarginMs + (midi().isLoaded() ? 0 : kFontLoadMarginMs);
    }
    // Resumed before the start, so the first buffer after it carries the sound's first samples.
    m_output->setPaused(false);
    if (m_mixer->start(alias) == 0)
        return false;
    if (mode == PlayMode::NoWait)
        return true;

    Wait wait;
    wait.alias = alias;
    m_waits.push_back(&wait);
    const QPointer<Media> self(this);
    wait.loop.exec(int(std::min<qint64>(m_mixer->lengthMs(alias) + margin, INT_MAX)));
    if (!self)
        return true;
    m_waits.erase(std::find(m_waits.begin(), m_waits.end(), &wait));
    if (m_waits.empty())
        Q_EMIT waitEnded();
    return true;
}

void Media::stop(const QString& alias)
{
    m_mixer->stop(alias);
    endWaits(alias);
}

void Media::close(const QString& alias)
{
    m_sequences.erase(alias);
    m_mixer->remove(alias);
    endWaits(alias);
}

void Media::closeAll()
{
    m_sequences.clear();
    m_mixer->removeAll();
    for (Wait* wait : m_waits)
        wait->loop.quit();
}

bool Media::isPlaying(const QString& alias) const
{
    return m_mixer->isPlaying(alias);
}

bool Media::isWaiting() const
{
    return !m_waits.empty();
}

qint64 Media::lengthMs(const QString& alias) const
{
    return m_mixer->lengthMs(alias);
}

void Media::setSoundFont(const QString& path)
{
    m_soundFont = path;
}

QString Media::soundFont() const
{
    return m_soundFont;
}

bool Media::isSoundFontLoaded() const
{
    return m_midi && m_midi->soundFont() == m_soundFont && m_midi->isLoaded();
}

void Media::setOutputTap(std::function<void(const float*, int)> tap)
{
    m_mixer->setTap(std::move(tap));
}

bool Media::isOutputRunning() const
{
    return m_output->isAvailable() && !m_output->isPaused();
}

void Media::onIdle()
{
    m_mixer->collect();
    // A sound started since the report keeps the device running.
    if (m_mixer->isIdle()) {
        m_output->setPaused(true);
        m_closeTimer.start();
    }
}

void Media::onVoiceEnded(const QString& alias, quint64 serial)
{
    // A run that was restarted, stopped or closed since has nothing more to say.
    if (!m_mixer->hasEnded(alias, serial))
        return;
    endWaits(alias);
    Q_EMIT finished(alias);
}

void Media::endWaits(const QString& alias)
{
    for (Wait* wait : m_waits) {
        if (wait->alias == alias)
            wait->loop.quit();
    }
}
