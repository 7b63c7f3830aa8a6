// SPDX-License-Identifier: MIT
// The speech output on the media layer: a voice of its own, apart from the four sound channels.
#pragma once

#include "platform/media/speech.h"

#include <QObject>

class MediaPlayer;

class MediaSpeechOutput final : public SpeechOutput
{
public:
    explicit MediaSpeechOutput(MediaPlayer& media, const QString& alias = defaultAlias());
    ~MediaSpeechOutput() override;
    MediaSpeechOutput(const MediaSpeechOutput&) = delete;
    MediaSpeechOutput& operator=(const MediaSpeechOutput&) = delete;

    /// "905Voice"
    static QString defaultAlias();

    /// Puts the samples on the voice and starts them.
    bool play(const PcmBuffer& pcm) override;
    void stop() override;
    bool isPlaying() const override;

private:
    MediaPlayer& m_media;
    QString m_alias;
    QObject m_context; ///< the connection to the media layer's end of a sound goes with this object
};

/// The program's engine: Open JTalk heard on the media layer's speech voice, else Qt
/// TextToSpeech, else none; settings in the user's configuration folder.
std::unique_ptr<SpeechEngine> createSpeechEngine(MediaPlayer& media);
