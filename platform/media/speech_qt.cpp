// SPDX-License-Identifier: MIT
// The Qt TextToSpeech engine.
#include "platform/media/speech_qt.h"

#include <QLocale>
#include <QTextToSpeech>
#include <QVoice>

#include <algorithm>
#include <cmath>

namespace {

// Qt's rate and pitch run from −1 to 1; 0 is the voice's normal.
double rateOf(int speedPercent)
{
    return std::clamp(std::log2(speedPercent / 100.0), -1.0, 1.0);
}

double pitchOf(int halfTones)
{
    return std::clamp(halfTones / 12.0, -1.0, 1.0);
}

} // namespace

QtSpeechEngine::QtSpeechEngine(const QString& engineName, QObject* parent) : SpeechEngine(parent)
{
    const QStringList engines = QTextToSpeech::availableEngines();
    if (engines.isEmpty() || (!engineName.isEmpty() && !engines.contains(engineName)))
        return;
    m_tts = std::make_unique<QTextToSpeech>(engineName.isEmpty() ? engines.first() : engineName);
    if (m_tts->state() == QTextToSpeech::Error)
        return;
    // Japanese where the engine has it; the announcements are Japanese.
    const QList<QLocale> locales = m_tts->availableLocales();
    const auto japanese = std::find_if(locales.begin(), locales.end(),
                                       [](const QLocale& l) { return l.language() == QLocale::Japanese; });
    if (japanese != locales.end())
        m_tts->setLocale(*japanese);
    connect(m_tts.get(), &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
        const bool speaking = state == QTextToSpeech::Speaking;
        if (speaking != m_speaking) {
            m_speaking = speaking;
            Q_EMIT speakingChanged(speaking);
        }
    });
}

QtSpeechEngine::~QtSpeechEngine()
{
    if (m_tts) {
        disconnect(m_tts.get(), nullptr, this, nullptr);
        m_tts->stop();
    }
}

QString QtSpeechEngine::engineName() const
{
    return m_tts ? QStringLiteral("Qt TextToSpeech (%1)").arg(m_tts->engine()) : QStringLiteral("Qt TextToSpeech");
}

bool QtSpeechEngine::isAvailable() const
{
    // An engine that answers but has no voice (speech-dispatcher without an output module) cannot speak.
    return m_tts && m_tts->state() != QTextToSpeech::Error && !m_tts->availableVoices().isEmpty();
}

QList<VoiceInfo> QtSpeechEngine::voices() const
{
    QList<VoiceInfo> list;
    if (!m_tts)
        return list;
    for (const QVoice& voice : m_tts->availableVoices())
        list.append({voice.name(), voice.name()});
    return list;
}

void QtSpeechEngine::apply(const VoiceSettings& settings)
{
    const VoiceSettings s = effective(settings);
    m_tts->setRate(rateOf(s.speed));
    m_tts->setPitch(pitchOf(s.pitch));
    m_tts->setVolume(s.volume / 100.0);
    for (const QVoice& voice : m_tts->availableVoices()) {
        if (voice.name() == s.voice) {
            m_tts->setVoice(voice);
            break;
        }
    }
}

void QtSpeechEngine::speakWith(const QString& text, const VoiceSettings& settings)
{
    if (!isAvailable())
        return;
    m_tts->stop();
    apply(settings);
    m_tts->say(text);
}

void QtSpeechEngine::stop()
{
    if (m_tts)
        m_tts->stop();
}

bool QtSpeechEngine::isSpeaking() const
{
    return m_tts && m_tts->state() == QTextToSpeech::Speaking;
}

std::unique_ptr<SpeechEngine> createQtSpeechEngine()
{
    return std::make_unique<QtSpeechEngine>();
}

// The engine is compiled only where Qt TextToSpeech is found; naming its moc here keeps it built
// when a build folder first configured without Qt TextToSpeech finds it later.
#include "moc_speech_qt.cpp" // NOLINT(bugprone-suspicious-include): moc output, see above
