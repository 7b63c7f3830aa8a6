// SPDX-License-Identifier: MIT
// The speech output on the media layer.
#include "platform/media/speech_media.h"

#include "platform/media/media.h"

MediaSpeechOutput::MediaSpeechOutput(MediaPlayer& media, const QString& alias) : m_media(media), m_alias(alias)
{
    QObject::connect(&m_media, &MediaPlayer::finished, &m_context, [this](const QString& finishedAlias) {
        if (finishedAlias != m_alias)
            return;
        // The piece is over: the mixer's copy of it goes (the engine keeps the voices it may say
        // again), so a voice that has been heard holds no memory there until the next one.
        m_media.close(m_alias);
        notifyFinished();
    });
}

MediaSpeechOutput::~MediaSpeechOutput()
{
    m_media.close(m_alias);
}

QString MediaSpeechOutput::defaultAlias()
{
    return QStringLiteral("905Voice");
}

bool MediaSpeechOutput::play(const PcmBuffer& pcm)
{
    return m_media.openPcm(pcm, m_alias) && m_media.play(m_alias, PlayMode::NoWait);
}

void MediaSpeechOutput::stop()
{
    m_media.stop(m_alias);
}

bool MediaSpeechOutput::isPlaying() const
{
    return m_media.isPlaying(m_alias);
}

std::unique_ptr<SpeechEngine> createSpeechEngine(MediaPlayer& media)
{
    return createSpeechEngine(std::make_unique<MediaSpeechOutput>(media));
}
