// SPDX-License-Identifier: MIT
// The on-board announcements: the route's announcement file, stepped like a bus's announcement
// tape with "送り" and "戻し", each entry with its chime, spoken by the speech engine, and stepping
// the fare display where the file links it.
#pragma once

#include "sound/readings.h"
#include "sound/tape_file.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class MediaPlayer;
class QWidget;
class SpeechEngine;
class VoiceDialog;

namespace mdlQ_Tape {

/// The announcement group of the operator panel and its four buttons.
enum class TapeControl
{
    grpQ_Tape,
    cmdTapeNext,
    cmdTapeBack,
    cmdTapeStop,
    cmdTapeSet
};

/// What the announcements need of the operator panel and the options dialog. The object that owns
/// the windows implements it; options are read at the moment of use.
class TapeHost
{
public:
    virtual ~TapeHost() = default;
    /// True when every step forward plays the one chime, whatever the announcement's chime flag.
    virtual bool oneChimeForEveryStep() const = 0;
    /// True when a chime plays to its end before the announcement starts.
    virtual bool chimeBeforeWords() const = 0;
    /// The one chime's sound file.
    virtual QString oneChime() const = 0;
    /// The chime of an announcement's chime flag 1 … 3.
    virtual QString flaggedChime(int flag) const = 0;
    /// frmCtl.Command2_Click(index): steps the fare display exactly as "データ戻し" (0) and
    /// "データ送り" (1) do, stepping sound included.
    virtual void Command2_Click(int index) = 0;
    virtual void setTapeControlEnabled(TapeControl control, bool enabled) = 0;
    /// Caption of grpQ_Tape.
    virtual void setTapeCaption(const QString& caption) = 0;
    /// The operator panel: owner of the voice dialog.
    virtual QWidget* tapeDialogOwner() const = 0;
};

/// The sound channels, as mdlSndAPI::PlaySnd plays them.
class TapeSound
{
public:
    virtual ~TapeSound() = default;
    virtual void PlaySnd(const QString& file, const QString& channel, int16_t wait, int16_t pause) = 0;
};

/// The program's sound channels: mdlSndAPI on the media layer.
class MediaTapeSound final : public TapeSound
{
public:
    explicit MediaTapeSound(MediaPlayer& media) : m_media(media) {}
    void PlaySnd(const QString& file, const QString& channel, int16_t wait, int16_t pause) override;

private:
    MediaPlayer& m_media;
};

/// The announcement module. All on the GUI thread; speaking runs in the engine meanwhile.
class Tape
{
    Q_DISABLE_COPY_MOVE(Tape)

public:
    using EngineFactory = std::function<std::unique_ptr<SpeechEngine>()>;

    /// `createEngine` is called by InitTape.
    Tape(TapeHost& host, TapeSound& sound, EngineFactory createEngine);
    /// The program's: chimes through mdlSndAPI, and the engine createSpeechEngine(media) picks.
    Tape(TapeHost& host, MediaPlayer& media);
    ~Tape();

    /// Creates the speech engine (operator panel's load).
    void InitTape();
    /// The program's close: the engine ends its speech and starts ending the work it has outside
    /// the program, which then goes on while the close does other things; ReleaseTape follows.
    void beginRelease();
    /// Drops the engine, which ends its speech (panel's close, after the sound channels are closed).
    void ReleaseTape();
    /// Reads folder + route + "tp.csv" (the name looked up exactly, then ignoring letter case),
    /// and the folder's readings file "yomi.csv". `folder` ends in a separator or is empty.
    void LoadTapeData(const QString& folder, const QString& route);
    /// Steps and speaks; the click handlers below add the display link.
    void TapeNext();
    void TapeBack();
    /// Speaks entry `index` (1-based), its text rewritten by the readings; nothing outside 1 … TapeCount.
    void SpeakTape(int32_t index);
    void StopTape();
    /// The engine's voice dialog, "音声の調節", modal to the panel; returns at once.
    void ShowTapeDlg();

    int16_t GetTapeSndFlag(int32_t index) const;
    int16_t GetTapeLinkFlag(int32_t index) const;
    int32_t GetTapeCount() const;
    /// The words of entry `index` (1 … TapeCount) as the file writes them; empty outside.
    QString GetTapeText(int32_t index) const;
    int32_t GetTapeIndex() const { return m_index; }
    /// The speech engine exists; never changes after InitTape.
    bool TapeAvailable() const { return m_available; }

    // Click handlers of the panel's four buttons.
    void cmdTapeNext_Click();
    void cmdTapeBack_Click();
    void cmdTapeStop_Click() { StopTape(); }
    void cmdTapeSet_Click() { ShowTapeDlg(); }

    /// The engine (null before InitTape, after ReleaseTape, or where none could be created).
    SpeechEngine* TapeVoice() const { return m_voice.get(); }
    /// The open voice dialog, if any.
    VoiceDialog* voiceDialog() const;
    /// The readings of the last loaded announcement folder.
    const Readings::Table& readings() const { return m_readings; }

    static QString availableCaption();   ///< "音合使用可"
    static QString unavailableCaption(); ///< "音合使用不可"
    static QString dialogCaption();      ///< "音声の調節"

private:
    /// The failure path of the load.
    void loadFailed();
    void playChime(const QString& chime, const QString& channel);
    /// The words of entry `index` (1 … TapeCount) as the engine is to say them.
    QString spokenText(int32_t index) const;
    QStringList spokenTexts() const;
    /// Has the engine make the announcements before and after the position ready.
    void prefetchAround();
    /// txtSelectSound(4 … 6) for selectors 1 … 3; false for any other selector.
    bool flaggedChime(int16_t selector, QString& chime) const;

    TapeHost& m_host;
    std::unique_ptr<TapeSound> m_ownSound;
    TapeSound& m_sound;
    EngineFactory m_createEngine;
    std::unique_ptr<SpeechEngine> m_voice;
    QPointer<VoiceDialog> m_dialog;
    TapeEntries m_table; // TapeTable(1) is m_table[0]
    Readings::Table m_readings;
    int32_t m_index = 0;
    bool m_available = false;
};

} // namespace mdlQ_Tape
