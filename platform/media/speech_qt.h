// SPDX-License-Identifier: MIT
// The Qt TextToSpeech engine, the fallback where Open JTalk is missing. On Debian it speaks
// through speech-dispatcher (qt6-speech-speechd-plugin), which must be running or startable.
#pragma once

#include "platform/media/speech.h"

#include <memory>

class QTextToSpeech;

class QtSpeechEngine final : public SpeechEngine
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QtSpeechEngine)

public:
    /// Opens Qt's first speech engine; `engineName` picks another one of QTextToSpeech's engines.
    explicit QtSpeechEngine(const QString& engineName = QString(), QObject* parent = nullptr);
    ~QtSpeechEngine() override;

    QString engineName() const override;
    bool isAvailable() const override;
    QList<VoiceInfo> voices() const override;
    void speakWith(const QString& text, const VoiceSettings& settings) override;
    void stop() override;
    bool isSpeaking() const override;

private:
    void apply(const VoiceSettings& settings);

    std::unique_ptr<QTextToSpeech> m_tts;
    bool m_speaking = false;
};
