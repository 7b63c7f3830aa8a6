// SPDX-License-Identifier: MIT
// The media layer: decoding at open, mixing through the output, and the waiting play.
#include "platform/media/media.h"

#include "platform/media/audio_mixer.h"
#include "platform/media/audio_output.h"
#include "platform/base/blocking_wait.h"
#include "platform/media/midi_renderer.h"

#include <QPointer>

#include <algorithm>

namespace {

// Beyond the sound's length: the device's own buffers, and a busy machine.
constexpr qint64 kWaitMarginMs = 2000;

} // namespace

struct Media::Wait
{
    QString alias;
    BlockingWait loop;
};

Media::Media(AudioBackend backend, QObject* parent) : MediaPlayer(parent), m_soundFont(MidiRenderer::defaultSoundFont())
{
    // Runs on the audio thread: the end is handed to this object's thread as a queued call.
    m_mixer = std::make_unique<AudioMixer>([this](const QString& alias, quint64 serial) {
        QMetaObject::invokeMethod(
            this, [this, alias, serial] { onVoiceEnded(alias, serial); }, Qt::QueuedConnection);
    });
    if (backend == AudioBackend::Default)
        m_output =
            AudioOutput::createDefault([mixer = m_mixer.get()](float* out, int frames) { mixer->render(out, frames); });
    else
        m_output = AudioOutput::createNull();
}

Media::~Media()
{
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
    PcmBuffer pcm;
    if (type == MediaType::WaveAudio) {
        pcm = AudioDecoder::decodeFile(file);
    } else {
        if (!m_midi || m_midi->soundFont() != m_soundFont)
            m_midi = std::make_unique<MidiRenderer>(m_soundFont);
        pcm = m_midi->renderFile(file);
    }
    return install(alias, std::move(pcm));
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
    if (m_mixer->start(alias) == 0)
        return false;
    if (mode == PlayMode::NoWait)
        return true;

    Wait wait;
    wait.alias = alias;
    m_waits.push_back(&wait);
    const QPointer<Media> self(this);
    wait.loop.exec(int(std::min<qint64>(m_mixer->lengthMs(alias) + kWaitMarginMs, INT_MAX)));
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
    m_mixer->remove(alias);
    endWaits(alias);
}

void Media::closeAll()
{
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
