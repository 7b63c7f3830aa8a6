// SPDX-License-Identifier: MIT
// FluidSynth rendering of standard MIDI files, driven by the sample clock so it runs as fast as
// the machine allows.
#include "platform/media/midi_renderer.h"

#include "platform/base/safe_file.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

constexpr qint64 kMaxFileBytes = qint64(4) * 1024 * 1024;
constexpr int kBlockFrames = 512;
// After the last event, notes release and the reverb dies away; render until the output is quiet.
constexpr int kMaxTailFrames = Audio::kOutputRate * 3;
constexpr float kQuietPeak = 3.0e-4f; // about -70 dB

void silenceFluidSynth()
{
    // FluidSynth logs to stderr by default; sound failures of the system are silent.
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
            fluid_set_log_function(level, nullptr, nullptr);
    });
}

/// The header chunk of a standard MIDI file: FluidSynth is only handed files that carry one.
bool looksLikeSmf(QByteArrayView smf)
{
    if (smf.size() < 14 || smf.first(4) != QByteArrayView("MThd"))
        return false;
    const auto* bytes = reinterpret_cast<const uchar*>(smf.data());
    const quint32 headerLength = qFromBigEndian<quint32>(bytes + 4);
    const quint16 format = qFromBigEndian<quint16>(bytes + 8);
    const quint16 tracks = qFromBigEndian<quint16>(bytes + 10);
    const quint16 division = qFromBigEndian<quint16>(bytes + 12);
    return headerLength >= 6 && format <= 2 && tracks >= 1 && division != 0;
}

/// Only SoundFont 2 files (and their compressed SF3 form) are loaded: FluidSynth would hand
/// anything else to its DLS loader, which complains on stderr about files it cannot read.
bool isSoundFont2(const QString& path)
{
    QFile file;
    if (path.isEmpty() || !SafeFile::openRegularFile(file, path))
        return false;
    const QByteArray head = file.read(12);
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "sfbk";
}

/// Silences the synthesiser for the next file: voices cut at once, and the reverb and chorus
/// (which FluidSynth's resets leave ringing) run until they are quiet.
void drain(fluid_synth_t* synth)
{
    fluid_synth_all_sounds_off(synth, -1);
    float block[kBlockFrames * 2];
    for (int frames = 0; frames < Audio::kOutputRate * 5; frames += kBlockFrames) {
        if (fluid_synth_write_float(synth, kBlockFrames, block, 0, 2, block, 1, 2) != FLUID_OK)
            return;
        float peak = 0;
        for (float v : block)
            peak = std::max(peak, std::abs(v));
        if (peak < 1.0e-5f)
            return;
    }
}

struct PlayerDelete
{
    void operator()(fluid_player_t* p) const { delete_fluid_player(p); }
};

} // namespace

struct MidiRenderer::Synth
{
    struct SettingsDelete
    {
        void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
    };
    struct SynthDelete
    {
        void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
    };
    // The synth refers to its settings, so it goes first.
    std::unique_ptr<fluid_settings_t, SettingsDelete> settings;
    std::unique_ptr<fluid_synth_t, SynthDelete> synth;
};

MidiRenderer::MidiRenderer(const QString& soundFont) : m_soundFont(soundFont)
{
    silenceFluidSynth();
    if (!isSoundFont2(soundFont))
        return;
    auto s = std::make_unique<Synth>();
    s->settings.reset(new_fluid_settings());
    if (!s->settings)
        return;
    fluid_settings_setnum(s->settings.get(), "synth.sample-rate", double(Audio::kOutputRate));
    fluid_settings_setnum(s->settings.get(), "synth.gain", 0.5);
    fluid_settings_setstr(s->settings.get(), "player.timing-source", "sample");
    fluid_settings_setint(s->settings.get(), "synth.cpu-cores", 1);
    s->synth.reset(new_fluid_synth(s->settings.get()));
    if (!s->synth)
        return;
    if (fluid_synth_sfload(s->synth.get(), QFile::encodeName(soundFont).constData(), 1) == FLUID_FAILED)
        return;
    m_synth = std::move(s);
}

MidiRenderer::~MidiRenderer() = default;

bool MidiRenderer::isAvailable() const
{
    return m_synth != nullptr;
}

PcmBuffer MidiRenderer::renderFile(const QString& path)
{
    QByteArray bytes;
    if (!m_synth || !SafeFile::readRegularFile(path, kMaxFileBytes, bytes))
        return {};
    return render(bytes);
}

PcmBuffer MidiRenderer::render(QByteArrayView smf)
{
    if (!m_synth || !looksLikeSmf(smf))
        return {};
    fluid_synth_t* synth = m_synth->synth.get();
    fluid_synth_system_reset(synth);

    const std::unique_ptr<fluid_player_t, PlayerDelete> player(new_fluid_player(synth));
    if (!player || fluid_player_add_mem(player.get(), smf.data(), std::size_t(smf.size())) != FLUID_OK ||
        fluid_player_play(player.get()) != FLUID_OK)
        return {};

    PcmBuffer pcm;
    const std::size_t maxFrames = std::size_t(Audio::kMaxSeconds) * Audio::kOutputRate;
    float block[kBlockFrames * 2];
    bool anySound = false;
    int tailFrames = 0;
    while (pcm.samples.size() / 2 < maxFrames) {
        if (fluid_synth_write_float(synth, kBlockFrames, block, 0, 2, block, 1, 2) != FLUID_OK)
            break;
        float peak = 0;
        for (float v : block)
            peak = std::max(peak, std::abs(v));
        // The reverb keeps a tiny offset against denormals: only a real level counts as sound.
        anySound = anySound || peak > kQuietPeak;
        for (float v : block)
            pcm.samples.push_back(int16_t(std::lrint(std::clamp(v, -1.0f, 1.0f) * 32767.0f)));

        // FluidSynth keeps playing until every voice has died, which for a long bell sample takes
        // many seconds of near silence: past the last event, the first quiet block ends it.
        // The player has read the file during the first block, so its length is known here.
        const bool over = fluid_player_get_status(player.get()) != FLUID_PLAYER_PLAYING ||
                          fluid_player_get_current_tick(player.get()) >= fluid_player_get_total_ticks(player.get());
        if (over) {
            tailFrames += kBlockFrames;
            if (peak < kQuietPeak || tailFrames >= kMaxTailFrames)
                break;
        }
    }
    fluid_player_stop(player.get());
    drain(synth);
    pcm.samples.resize(std::min(pcm.samples.size(), maxFrames * 2));
    // A file FluidSynth could not parse ends at once without a sound.
    if (!anySound)
        return {};
    return pcm;
}

QStringList MidiRenderer::candidateSoundFonts()
{
    return {
        QStringLiteral("/usr/share/sounds/sf2/FluidR3_GM.sf2"), QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"),
        QStringLiteral("/usr/share/sounds/sf2/default-GM.sf2"), QStringLiteral("/usr/share/soundfonts/FluidR3_GM.sf2"),
        QStringLiteral("/usr/share/soundfonts/default.sf2"),
    };
}

QString MidiRenderer::defaultSoundFont()
{
    QString chosen = qEnvironmentVariable("KARIO_SOUNDFONT");
    if (!chosen.isEmpty() && QFileInfo(chosen).isFile())
        return chosen;
    const QStringList candidates = candidateSoundFonts();
    for (const QString& path : candidates) {
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}
