// SPDX-License-Identifier: MIT
// Fakes for the announcement module: a panel and options host, sound channels and a speech engine
// that write every call into one log, so tests read the order of effects.
#pragma once

#include "platform/media/speech.h"
#include "sound/tape.h"

#include <QMap>
#include <QStringList>

using mdlQ_Tape::TapeControl;

// Gives the log its control names. The switch has no default, so a compiler can warn about an
// enumerator without a case; such a value would end as an empty string.
inline QString controlName(TapeControl c)
{
    switch (c) {
    case TapeControl::grpQ_Tape:
        return QStringLiteral("grpQ_Tape");
    case TapeControl::cmdTapeNext:
        return QStringLiteral("cmdTapeNext");
    case TapeControl::cmdTapeBack:
        return QStringLiteral("cmdTapeBack");
    case TapeControl::cmdTapeStop:
        return QStringLiteral("cmdTapeStop");
    case TapeControl::cmdTapeSet:
        return QStringLiteral("cmdTapeSet");
    }
    return {};
}

// Answers the module's questions from public fields that a test sets beforehand, and records what
// the module does to the panel. The log is held by reference and can be shared with the other
// fakes, which puts their effects in one order; it must outlive them.
class FakeTapeHost : public mdlQ_Tape::TapeHost
{
public:
    explicit FakeTapeHost(QStringList& log) : m_log(log) {}

    bool oneChimeForEveryStep() const override { return alwaysChime; }
    bool chimeBeforeWords() const override { return syncChime; }
    QString oneChime() const override { return sounds.value(3); }
    // A flag counts up from the key of the single chime: flag 1 reads key 4, chime1.wav, and flag
    // 3 reads key 6, chime3.wav. A key that is not in the map gives an empty name.
    QString flaggedChime(int flag) const override { return sounds.value(3 + flag); }
    void Command2_Click(int index) override { m_log.append(QStringLiteral("Command2_Click(%1)").arg(index)); }
    void setTapeControlEnabled(TapeControl control, bool on) override
    {
        // The map keeps only the latest state, the log every change. A control that was never set
        // has no entry, which differs from one set to false.
        enabled[control] = on;
        m_log.append(QStringLiteral("%1.Enabled=%2").arg(controlName(control)).arg(on ? 1 : 0));
    }
    void setTapeCaption(const QString& text) override
    {
        caption = text;
        m_log.append(QStringLiteral("grpQ_Tape.Caption=") + text);
    }
    QWidget* tapeDialogOwner() const override { return owner; }

    bool alwaysChime = false;
    bool syncChime = false;
    QMap<int, QString> sounds{{3, QStringLiteral("always.wav")},
                              {4, QStringLiteral("chime1.wav")},
                              {5, QStringLiteral("chime2.wav")},
                              {6, QStringLiteral("chime3.wav")}};
    QMap<TapeControl, bool> enabled;
    QString caption;
    QWidget* owner = nullptr;

private:
    QStringList& m_log;
};

// Writes the call down and returns at once, even when asked to wait or pause, so a test spends no
// time on sound.
class FakeTapeSound : public mdlQ_Tape::TapeSound
{
public:
    explicit FakeTapeSound(QStringList& log) : m_log(log) {}
    void PlaySnd(const QString& file, const QString& channel, int16_t wait, int16_t pause) override
    {
        m_log.append(QStringLiteral("PlaySnd(%1,%2,%3,%4)").arg(file, channel).arg(wait).arg(pause));
    }

private:
    QStringList& m_log;
};

class FakeSpeechEngine : public SpeechEngine
{
    Q_OBJECT

public:
    // The optional flag is set by the destructor, so a test can see that the engine was deleted;
    // the flag has to outlive the engine.
    FakeSpeechEngine(QStringList& log, bool available, bool* destroyed = nullptr)
        : m_log(log), m_available(available), m_destroyed(destroyed)
    {
    }
    ~FakeSpeechEngine() override
    {
        if (m_destroyed)
            *m_destroyed = true;
    }
    QString engineName() const override { return QStringLiteral("fake"); }
    bool isAvailable() const override { return m_available; }
    QList<VoiceInfo> voices() const override
    {
        return {{QStringLiteral("v1"), QStringLiteral("Voice one")},
                {QStringLiteral("v2"), QStringLiteral("Voice two")}};
    }
    void speakWith(const QString& text, const VoiceSettings& settings) override
    {
        m_log.append(QStringLiteral("speak(%1)").arg(text));
        lastSettings = settings;
        // Speech never ends by itself here: isSpeaking stays true until stop is called, so the
        // test decides when an announcement is over.
        m_speaking = true;
    }
    void stop() override
    {
        m_log.append(QStringLiteral("stop"));
        m_speaking = false;
    }
    bool isSpeaking() const override { return m_speaking; }
    void prepare(const QString& text) override
    {
        // Logged on request only, so tests that compare the whole log need not list the
        // preparations.
        if (logPrepare)
            m_log.append(QStringLiteral("prepare(%1)").arg(text));
    }

    // Each call replaces the list before it. Neither this nor dropCache writes to the log; tests
    // read the two fields instead.
    void prefetch(const QStringList& texts) override { prefetched = texts; }
    void dropCache() override { ++cacheDrops; }

    VoiceSettings lastSettings;
    bool logPrepare = false;
    QStringList prefetched; ///< the last prefetch() list
    int cacheDrops = 0;

private:
    QStringList& m_log;
    bool m_available;
    bool* m_destroyed;
    bool m_speaking = false;
};
