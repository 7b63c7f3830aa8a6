// SPDX-License-Identifier: MIT
#include "editor/speech_player.h"

#include "platform/media/media.h"
#include "platform/media/speech.h"
#include "platform/media/speech_media.h"

#include <QDir>
#include <QStandardPaths>

namespace {

// The simulator's voice settings (the editor never changes them): <config>/905/speech.json.
QString simulatorVoiceConfig()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("905/speech.json"));
}

} // namespace

// Defined here and not in the header, where Media and SpeechEngine are only declared: the
// unique_ptr members need the complete types to delete them.
SpeechPlayer::SpeechPlayer() = default;

SpeechPlayer::~SpeechPlayer()
{
    if (m_engine)
        m_engine->stop();
    // The engine's output is built on *m_media, so the engine has to go first.
    m_engine.reset();
    m_media.reset();
}

QString SpeechPlayer::spokenText(const QString& text, const QList<Readings::Pair>& readings)
{
    return Readings::Table(readings).rewrite(text);
}

bool SpeechPlayer::ensureEngine()
{
    // Both objects are made once. An engine that turned out unavailable is kept and only asked
    // again, not built anew.
    if (m_engine)
        return m_engine->isAvailable();
    m_media = std::make_unique<Media>();
    m_engine = createSpeechEngine(std::make_unique<MediaSpeechOutput>(*m_media), simulatorVoiceConfig());
    return m_engine->isAvailable();
}

bool SpeechPlayer::speak(const QString& text, QString* error)
{
    if (!ensureEngine()) {
        if (error)
            *error = QStringLiteral("音声合成が使えません（Open JTalk も Qt の音声合成も見つかりません）。");
        return false;
    }
    m_engine->speak(text);
    return true;
}

void SpeechPlayer::stop()
{
    // Before the first speak() there is no engine, and stopping does not create one.
    if (m_engine)
        m_engine->stop();
}
