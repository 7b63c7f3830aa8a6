// SPDX-License-Identifier: MIT
// "再生": a text spoken by the simulator's own speech engine (its voice settings), after the
// readings rewrite it as the simulator does. The sound output opens at the first use.
#pragma once

#include "sound/readings.h"

#include <QList>
#include <QString>

#include <memory>

class Media;
class SpeechEngine;

class SpeechPlayer
{
public:
    SpeechPlayer();
    ~SpeechPlayer();
    SpeechPlayer(const SpeechPlayer&) = delete;
    SpeechPlayer& operator=(const SpeechPlayer&) = delete;

    /// What is said for `text`: rewritten by `readings` when given.
    static QString spokenText(const QString& text, const QList<Readings::Pair>& readings);

    /// Speaks the text; false (and `error`) when no engine can speak.
    bool speak(const QString& text, QString* error = nullptr);
    void stop();

private:
    bool ensureEngine();

    std::unique_ptr<Media> m_media;
    std::unique_ptr<SpeechEngine> m_engine;
};
