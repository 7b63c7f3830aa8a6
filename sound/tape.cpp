// SPDX-License-Identifier: MIT
// The announcement module.
#include "sound/tape.h"

#include "platform/base/data_path.h"
#include "platform/base/safe_file.h"
#include "platform/media/speech.h"
#include "platform/media/speech_media.h"
#include "platform/media/voice_dialog.h"
#include "sound/snd_api.h"

#include <QFile>

namespace mdlQ_Tape {

void MediaTapeSound::PlaySnd(const QString& file, const QString& channel, int16_t wait, int16_t pause)
{
    mdlSndAPI::PlaySnd(m_media, file, channel, wait, pause);
}

Tape::Tape(TapeHost& host, TapeSound& sound, EngineFactory createEngine)
    : m_host(host), m_sound(sound), m_createEngine(std::move(createEngine))
{
}

Tape::Tape(TapeHost& host, MediaPlayer& media)
    : m_host(host), m_ownSound(std::make_unique<MediaTapeSound>(media)), m_sound(*m_ownSound),
      m_createEngine([&media] { return createSpeechEngine(media); })
{
}

Tape::~Tape()
{
    ReleaseTape();
}

QString Tape::availableCaption()
{
    return QStringLiteral("音合使用可");
}

QString Tape::unavailableCaption()
{
    return QStringLiteral("音合使用不可");
}

QString Tape::dialogCaption()
{
    return QStringLiteral("音声の調節");
}

void Tape::InitTape()
{
    if (m_createEngine) {
        std::unique_ptr<SpeechEngine> engine = m_createEngine();
        if (engine && engine->isAvailable()) {
            m_voice = std::move(engine);
            m_host.setTapeControlEnabled(TapeControl::grpQ_Tape, true);
            m_host.setTapeCaption(availableCaption());
            m_available = true;
            // The four buttons wait for the first announcement file.
            return;
        }
    }
    m_available = false;
    m_host.setTapeCaption(unavailableCaption());
    m_host.setTapeControlEnabled(TapeControl::grpQ_Tape, false);
}

void Tape::beginRelease()
{
    if (m_voice)
        m_voice->beginShutdown();
}

void Tape::ReleaseTape()
{
    delete m_dialog.data();
    m_voice.reset();
}

void Tape::LoadTapeData(const QString& folder, const QString& route)
{
    const QStringList before = spokenTexts();
    // How the announcement folder's place names are said; read at every route setting.
    m_readings = Readings::load(DataPath::resolve(folder, QStringLiteral("yomi.csv")));
    // A FIFO or a device in its place is refused without being read: it would block for good.
    QFile file;
    if (!SafeFile::openRegularFile(file, DataPath::resolve(folder, route + QStringLiteral("tp.csv")))) {
        loadFailed();
        return;
    }
    const TapeFile::Result result = TapeFile::read(file);
    const bool readError = file.error() != QFileDevice::NoError;
    file.close();
    if (!result.ok() || readError) {
        loadFailed();
        return;
    }
    m_table = result.entries;
    m_index = 0;
    // An announcement file changed on disk (or its readings) leaves nothing of the old one ready.
    if (m_voice && spokenTexts() != before)
        m_voice->dropCache();
    if (m_available) {
        for (TapeControl c : {TapeControl::grpQ_Tape, TapeControl::cmdTapeNext, TapeControl::cmdTapeBack,
                              TapeControl::cmdTapeStop, TapeControl::cmdTapeSet})
            m_host.setTapeControlEnabled(c, true);
    }
    prefetchAround();
}

QStringList Tape::spokenTexts() const
{
    QStringList texts;
    for (int32_t i = 1; i <= GetTapeCount(); ++i)
        texts.append(spokenText(i));
    return texts;
}

void Tape::prefetchAround()
{
    if (!m_voice)
        return;
    // "送り" is the likelier press, so the next announcement comes first.
    QStringList texts;
    for (const int32_t index : {m_index + 1, m_index - 1}) {
        if (index >= 1 && index <= GetTapeCount())
            texts.append(spokenText(index));
    }
    m_voice->prefetch(texts);
}

void Tape::loadFailed()
{
    // The previous route's announcements go as well: releasing "表示消去" enables the group again,
    // and it must not speak another route's words or step this route's display by their links.
    m_table.clear();
    m_index = 0;
    if (m_voice)
        m_voice->prefetch({});
    m_host.setTapeControlEnabled(TapeControl::grpQ_Tape, false);
}

bool Tape::flaggedChime(int16_t selector, QString& chime) const
{
    if (selector < 1 || selector > 3)
        return false;
    chime = m_host.flaggedChime(selector);
    return true;
}

void Tape::playChime(const QString& chime, const QString& channel)
{
    // The option's value as it is stored: true is −1.
    const int16_t wait = m_host.chimeBeforeWords() ? -1 : 0;
    // While a chime plays to its end, the engine works on the words that follow it.
    if (wait != 0 && m_voice && m_index >= 1 && m_index <= GetTapeCount())
        m_voice->prepare(spokenText(m_index));
    m_sound.PlaySnd(chime, channel, wait, 0);
}

QString Tape::spokenText(int32_t index) const
{
    return m_readings.rewrite(m_table.text(index - 1));
}

void Tape::TapeNext()
{
    ++m_index;
    if (m_index > GetTapeCount()) {
        m_index = GetTapeCount();
        return;
    }
    QString chime;
    bool hasChime = false;
    if (m_host.oneChimeForEveryStep()) {
        chime = m_host.oneChime();
        hasChime = true;
    } else {
        hasChime = flaggedChime(GetTapeSndFlag(m_index), chime);
    }
    if (hasChime)
        playChime(chime, QStringLiteral("S3"));
    SpeakTape(m_index);
    prefetchAround();
}

void Tape::TapeBack()
{
    --m_index;
    if (m_index < 1) {
        // From before the first entry onto it: its neighbours are the ones to have ready.
        const bool moved = m_index < 0; // it was 0, before the first entry
        m_index = 1;
        if (moved)
            prefetchAround();
        return;
    }
    // Stepping back never takes the always-option's chime.
    QString chime;
    if (flaggedChime(GetTapeSndFlag(m_index), chime))
        playChime(chime, QStringLiteral("S2"));
    SpeakTape(m_index);
    prefetchAround();
}

void Tape::cmdTapeNext_Click()
{
    TapeNext();
    // Also at the last entry, where TapeNext stayed: each further press steps the display again.
    if (GetTapeLinkFlag(m_index) == 1)
        m_host.Command2_Click(1);
}

void Tape::cmdTapeBack_Click()
{
    TapeBack();
    if (GetTapeLinkFlag(m_index) == 1)
        m_host.Command2_Click(0);
}

void Tape::SpeakTape(int32_t index)
{
    if (!m_voice || index < 1 || index > GetTapeCount())
        return;
    m_voice->stop();
    m_voice->speak(spokenText(index));
    // No second stop: our engines have no state that reports an utterance over right after it
    // was handed over, so nothing here could ask for one.
}

void Tape::StopTape()
{
    if (m_voice)
        m_voice->stop();
}

void Tape::ShowTapeDlg()
{
    if (!m_voice)
        return;
    if (m_dialog) {
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    m_dialog = VoiceDialog::openFor(*m_voice, m_host.tapeDialogOwner(), dialogCaption());
}

VoiceDialog* Tape::voiceDialog() const
{
    return m_dialog.data();
}

int16_t Tape::GetTapeSndFlag(int32_t index) const
{
    return index < 1 || index > GetTapeCount() ? int16_t(0) : m_table.sndFlag(index - 1);
}

int16_t Tape::GetTapeLinkFlag(int32_t index) const
{
    return index < 1 || index > GetTapeCount() ? int16_t(0) : m_table.linkFlag(index - 1);
}

QString Tape::GetTapeText(int32_t index) const
{
    return index < 1 || index > GetTapeCount() ? QString() : m_table.at(index - 1).Text;
}

int32_t Tape::GetTapeCount() const
{
    return static_cast<int32_t>(m_table.size());
}

} // namespace mdlQ_Tape
