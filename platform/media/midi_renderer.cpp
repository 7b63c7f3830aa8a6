// SPDX-License-Identifier: MIT
// FluidSynth rendering of standard MIDI files on a thread of its own, driven by the sample clock
// so that it runs ahead of the output as far as its streams have room.
#include "platform/media/midi_renderer.h"

#include "platform/base/safe_file.h"
#include "platform/media/audio_mixer.h"
#include "platform/media/midi_file.h"
#include "platform/media/sound_font_subset.h"

#include <QFile>
#include <QFileInfo>

#include <fluidsynth.h>
#include <malloc.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

constexpr int kBlockFrames = 512;
// Samples made ahead of the reader: enough to ride out a busy moment, little enough to hold.
constexpr int kRingFrames = 32768; // 0.74 s
// Blocks one stream gets at a time, so that a second stream never waits long for the first.
constexpr int kBlocksPerTurn = 8;
// After the last event, notes release and the reverb dies away; render until the output is quiet.
constexpr int kMaxTailFrames = Audio::kOutputRate * 3;
constexpr float kQuietPeak = 3.0e-4f; // about -70 dB
// Streams sounding at once beyond this wait for a synthesiser to come free.
constexpr std::size_t kMaxSynths = 8;
// Instruments whose samples stay loaded after their file has ended, so the next play of a sound
// that uses them starts at once instead of reading them from the font again. FluidR3's largest
// instruments hold a few megabytes each.
constexpr std::size_t kPinnedPresets = 12;
constexpr int kPolyphony = 128;

void silenceFluidSynth()
{
    // FluidSynth logs to stderr by default; sound failures of the system are silent.
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
            fluid_set_log_function(level, nullptr, nullptr);
    });
}

float peakOf(const float* samples, int count)
{
    float peak = 0;
    for (int i = 0; i < count; ++i)
        peak = std::max(peak, std::abs(samples[i]));
    return peak;
}

// The synthesiser reads the parts of the font through these, by the names they are published
// under; any other name is refused, and FluidSynth's own loader, tried next, opens it as a path.
void* openFontPart(const char* name)
{
    return SoundFontSubset::open(name).release();
}

int readFontPart(void* buffer, fluid_long_long_t count, void* handle)
{
    return static_cast<SoundFontSubset::Reader*>(handle)->read(static_cast<char*>(buffer), count) ? FLUID_OK
                                                                                                  : FLUID_FAILED;
}

int seekFontPart(void* handle, fluid_long_long_t offset, int origin)
{
    return static_cast<SoundFontSubset::Reader*>(handle)->seek(offset, origin) ? FLUID_OK : FLUID_FAILED;
}

fluid_long_long_t tellFontPart(void* handle)
{
    return static_cast<SoundFontSubset::Reader*>(handle)->tell();
}

int closeFontPart(void* handle)
{
    delete static_cast<SoundFontSubset::Reader*>(handle);
    return FLUID_OK;
}

struct SettingsDelete
{
    void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
};
struct SynthDelete
{
    void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
};
struct PlayerDelete
{
    void operator()(fluid_player_t* p) const { delete_fluid_player(p); }
};

/// One synthesiser with the font loaded in parts. The synth refers to its settings, so it goes
/// first, and it may read its parts until it is gone, so they go first of all.
struct Synth
{
    using Programs = SoundFontSubset::Programs;
    using Keys = SoundFontSubset::Keys;
    using ProgramKeys = SoundFontSubset::ProgramKeys;

    /// The part of the font that holds one program's presets, of every bank, with the zones of
    /// the keys played on it so far.
    struct Part
    {
        std::shared_ptr<const SoundFontSubset::Published> image;
        int font = FLUID_FAILED;
        Keys keys;
    };
    std::array<Part, 128> parts;
    /// Parts loaded anew whose old forms are still loaded.
    std::vector<Part> retired;
    std::unique_ptr<fluid_settings_t, SettingsDelete> settings;
    std::unique_ptr<fluid_synth_t, SynthDelete> synth;
    bool busy = false;
    struct Preset
    {
        int font = 0;
        int bank = 0;
        int program = 0;
        bool operator==(const Preset&) const = default;
    };
    std::vector<Preset> pinned; ///< the most recently used last

    /// Keeps the instruments the channels have selected loaded past the reset, up to
    /// kPinnedPresets of them; the ones used longest ago are let go.
    void pinSelected()
    {
        fluid_synth_t* s = synth.get();
        for (int channel = 0; channel < fluid_synth_count_midi_channels(s); ++channel) {
            Preset p;
            if (fluid_synth_get_program(s, channel, &p.font, &p.bank, &p.program) != FLUID_OK || p.font <= 0)
                continue;
            std::erase(pinned, p);
            pinned.push_back(p);
            fluid_synth_pin_preset(s, p.font, p.bank, p.program);
        }
        while (pinned.size() > kPinnedPresets) {
            const Preset old = pinned.front();
            pinned.erase(pinned.begin());
            fluid_synth_unpin_preset(s, old.font, old.bank, old.program);
        }
    }

    /// Lets go of the pins of a part's presets, so that nothing refers to it any more.
    void unpinFont(int font)
    {
        std::erase_if(pinned, [&](const Preset& p) {
            if (p.font != font)
                return false;
            fluid_synth_unpin_preset(synth.get(), p.font, p.bank, p.program);
            return true;
        });
    }

    static std::unique_ptr<Synth> load(const QString& soundFont, bool whole)
    {
        auto s = std::make_unique<Synth>();
        s->settings.reset(new_fluid_settings());
        if (!s->settings)
            return nullptr;
        fluid_settings_t* set = s->settings.get();
        fluid_settings_setnum(set, "synth.sample-rate", double(Audio::kOutputRate));
        fluid_settings_setnum(set, "synth.gain", MidiRenderer::kGain);
        fluid_settings_setstr(set, "player.timing-source", "sample");
        fluid_settings_setint(set, "synth.cpu-cores", 1);
        // Only the samples of the instruments a file selects are read and held.
        fluid_settings_setint(set, "synth.dynamic-sample-loading", 1);
        // The synthesiser is reset when a file ends (reset()), not by the player when one starts.
        fluid_settings_setint(set, "player.reset-synth", 0);
        // Voices at once: half FluidSynth's default, twice what the richest General MIDI modules had;
        // a fare display's jingles use a few dozen at most. Each voice is held whether it sounds or
        // not (1.4 MB for the 128 left out), and past the limit the quietest voice gives way.
        fluid_settings_setint(set, "synth.polyphony", kPolyphony);
        s->synth.reset(new_fluid_synth(set));
        if (!s->synth)
            return nullptr;
        // FluidSynth tries the loaders added last first; the synth owns this one.
        if (fluid_sfloader_t* parts = new_fluid_defsfloader(set)) {
            fluid_sfloader_set_callbacks(parts, openFontPart, readFontPart, seekFontPart, tellFontPart, closeFontPart);
            fluid_synth_add_sfloader(s->synth.get(), parts);
        }
        s->fontPath = soundFont;
        // The default program first: FluidSynth falls back to it for a program that no bank has,
        // and its drum kit for a drum channel's missing kit.
        if (whole ? !s->loadWhole() : !s->cover(Programs().set(0), ProgramKeys{}))
            return nullptr;
        s->keepInitialState();
        return s;
    }

    QString fontPath;
    bool wholeFont = false; ///< every preset with every zone, as one font

    /// Makes sure each of the programs has its part, with the zones of at least the keys asked
    /// for it: a part that lacks some is loaded anew with the keys it had and the new ones, so
    /// that a preset is found once and where the whole font has it. A font that cannot be cut is
    /// loaded whole.
    bool cover(Programs programs, ProgramKeys keys)
    {
        if (wholeFont)
            return true;
        // A program that neither the channel's bank nor bank 0 has sounds with program 0's
        // presets instead (the piano, or the drum kit on a drum channel): the keys played on any
        // program may reach those.
        programs.set(0);
        for (const Keys& k : keys)
            keys[0] |= k;
        for (std::size_t p = 0; p < parts.size(); ++p) {
            if (!programs.test(p))
                continue;
            const Part& part = parts[p];
            if (part.font != FLUID_FAILED && (keys[p] & ~part.keys).none())
                continue;
            if (!loadPart(int(p), part.keys | keys[p]))
                return loadWhole();
        }
        return true;
    }

    /// Unloads the parts replaced before the last file, between files: the channels hold no
    /// preset then, nothing pins them, and the voices cut at the end of the file before them
    /// have let go of their samples during the last file's blocks, so FluidSynth frees each at
    /// once. Unloaded as soon as they are replaced, the samples of the voices just cut would
    /// still be held, and FluidSynth would put the unloading off to a timer thread of its own.
    void unloadRetired()
    {
        for (const Part& old : retired)
            fluid_synth_sfunload(synth.get(), old.font, 0);
        retired.clear();
    }

    bool loadWhole()
    {
        if (fluid_synth_sfload(synth.get(), QFile::encodeName(fontPath).constData(), 0) == FLUID_FAILED)
            return false;
        wholeFont = true;
        return true;
    }

    /// Loads the program's part with the zones of `keys`, in place of the one it had. No
    /// instrument is selected on loading: FluidSynth would give every channel the piano and the
    /// drum kit, about 19 MB of samples with the General MIDI font, whether a file plays them or
    /// not. A file's channels get their instruments in begin().
    bool loadPart(int program, const Keys& keys)
    {
        ProgramKeys cut{};
        cut[std::size_t(program)] = keys;
        std::optional<SoundFontSubset::Image> image =
            SoundFontSubset::build(fontPath, Programs().set(std::size_t(program)), cut);
        if (!image)
            return false;
        Part& part = parts[std::size_t(program)];
        if (part.font != FLUID_FAILED && part.image->image()->memory == image->memory) {
            // The new keys fall in zones the part has already.
            part.keys = keys;
            return true;
        }
        std::shared_ptr<const SoundFontSubset::Published> published = SoundFontSubset::publish(std::move(*image));
        const int font = fluid_synth_sfload(synth.get(), published->name().constData(), 0);
        if (font == FLUID_FAILED)
            return false;
        if (part.font != FLUID_FAILED) {
            // The new part is searched first from now on; the old one goes once nothing refers
            // to it any more (unloadRetired()).
            unpinFont(part.font);
            retired.push_back(std::move(part));
        }
        part = Part{std::move(published), font, keys};
        return true;
    }

    /// Selects the default instrument on the channels that play before a program change of
    /// their own (the others are given theirs by the file).
    void selectDefaults(quint16 channels)
    {
        for (int channel = 0; channel < fluid_synth_count_midi_channels(synth.get()) && channel < 16; ++channel) {
            if (channels & (1u << channel))
                fluid_synth_program_change(synth.get(), channel, 0);
        }
    }

    /// Silences the synthesiser for the next file: voices cut at once, controllers and programs
    /// back to their defaults, and no instrument selected, so that only the pinned ones stay
    /// loaded. The reverb and chorus keep ringing after that until drain() has run them down to
    /// about -70 dB, where what is left under the next file is inaudible.
    void reset()
    {
        // Not FluidSynth's system reset: it gives every channel the piano or the drum kit again,
        // reading their samples back (20 ms, 19 MB) only to let them go, between two files.
        fluid_synth_t* s = synth.get();
        fluid_synth_all_sounds_off(s, -1);
        const int channels = fluid_synth_count_midi_channels(s);
        fluid_synth_reset_basic_channel(s, -1);
        fluid_synth_set_basic_channel(s, 0, FLUID_CHANNEL_MODE_OMNION_POLY, channels);
        for (int channel = 0; channel < channels && channel < int(initial.size()); ++channel) {
            const Channel& start = initial[std::size_t(channel)];
            fluid_synth_unset_program(s, channel);
            fluid_synth_cc(s, channel, kResetAllControllers, 0);
            // The controllers that reset leaves alone (volume, pan, bank, the effect sends, …) as a
            // new synthesiser has them; data entry would write a parameter, so it is left out, and
            // the parameter numbers are set last.
            for (int control = 0; control < kChannelModeMessages; ++control) {
                if (isDataEntry(control) || isParameterNumber(control))
                    continue;
                int value = 0;
                if (fluid_synth_get_cc(s, channel, control, &value) == FLUID_OK && value != start.cc[control])
                    fluid_synth_cc(s, channel, control, start.cc[control]);
            }
            for (int control : kParameterNumbers)
                fluid_synth_cc(s, channel, control, start.cc[control]);
            fluid_synth_pitch_bend(s, channel, kBendCentre);
            fluid_synth_pitch_wheel_sens(s, channel, start.bendRange);
            fluid_synth_channel_pressure(s, channel, 0);
            // What parameter numbers set (the tunings among them) are offsets of the generators.
            for (int generator = 0; generator < GEN_LAST; ++generator)
                fluid_synth_set_gen(s, channel, generator, 0.0f);
        }
        ringing = true;
    }

    /// What a new synthesiser's channels start with, to go back to after each file.
    struct Channel
    {
        std::array<int, 128> cc{};
        int bendRange = 2;
    };
    std::vector<Channel> initial;

    static constexpr int kResetAllControllers = 121;
    static constexpr int kChannelModeMessages = 120; ///< controllers from here on are messages
    static constexpr int kBendCentre = 8192;
    static constexpr std::array<int, 4> kParameterNumbers{99, 98, 101, 100}; ///< NRPN, RPN: select only
    static bool isDataEntry(int control) { return control == 6 || control == 38 || control == 96 || control == 97; }
    static bool isParameterNumber(int control) { return control >= 98 && control <= 101; }

    void keepInitialState()
    {
        fluid_synth_t* s = synth.get();
        initial.resize(std::size_t(std::max(fluid_synth_count_midi_channels(s), 0)));
        for (std::size_t channel = 0; channel < initial.size(); ++channel) {
            Channel& c = initial[channel];
            for (int control = 0; control < 128; ++control)
                fluid_synth_get_cc(s, int(channel), control, &c.cc[std::size_t(control)]);
            fluid_synth_get_pitch_wheel_sens(s, int(channel), &c.bendRange);
        }
    }

    /// Renders up to `blocks` blocks into nothing while the effects still ring; true when quiet.
    bool drain(int blocks)
    {
        float block[kBlockFrames * 2];
        for (int i = 0; i < blocks && ringing; ++i) {
            drained += kBlockFrames;
            if (fluid_synth_write_float(synth.get(), kBlockFrames, block, 0, 2, block, 1, 2) != FLUID_OK ||
                peakOf(block, kBlockFrames * 2) < kQuietPeak || drained >= Audio::kOutputRate * 5) {
                ringing = false;
                drained = 0;
            }
        }
        return !ringing;
    }

    bool ringing = false; ///< reset, its effects not yet run quiet
    int drained = 0;
};

/// One file's samples between the renderer's thread (the only writer) and one reader.
class MidiStream final : public AudioStream
{
public:
    MidiStream(QByteArray smf, const MidiFile::Info& info, qint64 lengthMs, bool preloadOnly = false)
        : preloadOnly(preloadOnly), defaultProgramChannels(info.defaultProgramChannels), programs(info.programs),
          keys(info.keys), m_smf(std::move(smf)), m_lengthMs(lengthMs)
    {
        m_ring.resize(std::size_t(kRingFrames) * 2);
    }

    int read(float* out, int frames) override
    {
        const quint64 read = m_read.load(std::memory_order_relaxed);
        const quint64 written = m_written.load(std::memory_order_acquire);
        const int n = int(std::min<quint64>(quint64(frames), written - read));
        for (int i = 0; i < n; ++i) {
            const std::size_t at = std::size_t((read + quint64(i)) % kRingFrames) * 2;
            out[qsizetype(i) * 2] = m_ring[at];
            out[qsizetype(i) * 2 + 1] = m_ring[at + 1];
        }
        m_read.store(read + quint64(n), std::memory_order_release);
        return n;
    }

    bool atEnd() const override
    {
        return m_finished.load(std::memory_order_acquire) &&
               m_read.load(std::memory_order_acquire) == m_written.load(std::memory_order_acquire);
    }

    void cancel() override { m_cancelled.store(true, std::memory_order_release); }
    qint64 lengthMs() const override { return m_lengthMs; }

    // The renderer's side.
    bool isCancelled() const { return m_cancelled.load(std::memory_order_acquire); }
    bool isFinished() const { return m_finished.load(std::memory_order_relaxed); }
    int space() const
    {
        return kRingFrames - int(m_written.load(std::memory_order_relaxed) - m_read.load(std::memory_order_acquire));
    }
    void write(const float* in, int frames)
    {
        const quint64 written = m_written.load(std::memory_order_relaxed);
        for (int i = 0; i < frames; ++i) {
            const std::size_t at = std::size_t((written + quint64(i)) % kRingFrames) * 2;
            m_ring[at] = in[qsizetype(i) * 2];
            m_ring[at + 1] = in[qsizetype(i) * 2 + 1];
        }
        m_written.store(written + quint64(frames), std::memory_order_release);
    }
    void finish() { m_finished.store(true, std::memory_order_release); }

    const QByteArray& smf() const { return m_smf; }

    /// Not to be heard: one block selects the file's first instruments, which then stay loaded.
    const bool preloadOnly;
    const quint16 defaultProgramChannels;
    const std::bitset<128> programs;
    const std::array<std::bitset<128>, 128> keys;
    // Renderer state, touched by the renderer's thread only.
    Synth* synth = nullptr;
    std::unique_ptr<fluid_player_t, PlayerDelete> player;
    qint64 framesMade = 0;
    int tailFrames = 0;

private:
    QByteArray m_smf;
    qint64 m_lengthMs;
    std::vector<float> m_ring;
    std::atomic<quint64> m_written = 0;
    std::atomic<quint64> m_read = 0;
    std::atomic<bool> m_finished = false;
    std::atomic<bool> m_cancelled = false;
};

enum class FontState
{
    Loading,
    Loaded,
    Failed
};

} // namespace

class MidiRenderer::Worker
{
public:
    Worker(QString soundFont, bool whole) : m_soundFont(std::move(soundFont)), m_whole(whole)
    {
        m_thread = std::thread([this] { run(); });
    }

    ~Worker()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    FontState state() const { return m_state.load(std::memory_order_acquire); }

    FontState waitForFont() const
    {
        std::unique_lock lock(m_mutex);
        m_loaded.wait(lock, [this] { return state() != FontState::Loading; });
        return state();
    }

    void add(std::shared_ptr<MidiStream> stream)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_incoming.push_back(std::move(stream));
        }
        m_wake.notify_all();
    }

private:
    void run()
    {
        std::unique_ptr<Synth> first = Synth::load(m_soundFont, m_whole);
        {
            const std::lock_guard lock(m_mutex);
            if (first)
                m_synths.push_back(std::move(first));
            m_state.store(m_synths.empty() ? FontState::Failed : FontState::Loaded, std::memory_order_release);
        }
        m_loaded.notify_all();

        std::vector<std::shared_ptr<MidiStream>> streams;
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                if (m_quit)
                    break;
                streams.insert(streams.end(), m_incoming.begin(), m_incoming.end());
                m_incoming.clear();
            }
            bool progress = false;
            for (const auto& stream : streams)
                progress = serve(*stream) || progress;
            std::erase_if(streams, [](const std::shared_ptr<MidiStream>& s) { return s->isFinished(); });
            // The tidying after a file, in small steps between the turns of the playing ones, so a
            // file that comes next never waits for it.
            if (tidy())
                continue;
            if (streams.empty()) {
                // Nothing to render: asleep until a file comes, so an idle synthesiser costs nothing.
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_quit || !m_incoming.empty(); });
            } else if (!progress) {
                // Nothing had room: the readers take a buffer every 10 ms.
                std::unique_lock lock(m_mutex);
                m_wake.wait_for(lock, std::chrono::milliseconds(3), [this] { return m_quit || !m_incoming.empty(); });
            }
        }
        // Readers of streams that never finish would wait for their safety timeout.
        for (const auto& stream : streams) {
            release(*stream);
            stream->finish();
        }
        {
            const std::lock_guard lock(m_mutex);
            for (const auto& stream : m_incoming)
                stream->finish();
        }
    }

    /// Renders what the stream has room for; true when it made anything.
    bool serve(MidiStream& stream)
    {
        if (stream.isCancelled() || state() == FontState::Failed) {
            release(stream);
            stream.finish();
            return false;
        }
        if (!stream.synth && !begin(stream))
            return false;
        if (stream.preloadOnly) {
            renderBlock(stream);
            release(stream);
            stream.finish();
            return true;
        }
        int blocks = 0;
        while (blocks < kBlocksPerTurn && !stream.isFinished() && stream.space() >= kBlockFrames) {
            renderBlock(stream);
            ++blocks;
        }
        return blocks > 0;
    }

    bool begin(MidiStream& stream)
    {
        Synth* synth = freeSynth();
        if (!synth)
            return false; // all busy: a later turn
        synth->busy = true;
        stream.synth = synth;
        synth->unloadRetired();
        // Where the font cannot be read any more, the programs it lacks sound with its default.
        synth->cover(stream.programs, stream.keys);
        synth->selectDefaults(stream.defaultProgramChannels);
        stream.player.reset(new_fluid_player(synth->synth.get()));
        if (!stream.player ||
            fluid_player_add_mem(stream.player.get(), stream.smf().constData(), std::size_t(stream.smf().size())) !=
                FLUID_OK ||
            fluid_player_play(stream.player.get()) != FLUID_OK) {
            release(stream);
            stream.finish();
            return false;
        }
        return true;
    }

    /// Runs a few blocks of a ringing synthesiser quiet, or gives freed memory back; true when
    /// there was something to do (and may be more).
    bool tidy()
    {
        constexpr int kDrainBlocks = 8;
        for (const auto& s : m_synths) {
            if (!s->busy && s->ringing) {
                s->drain(kDrainBlocks);
                return true;
            }
        }
        for (const auto& s : m_synths) {
            if (!s->busy && !s->retired.empty()) {
                s->unloadRetired();
                m_trimPending = true;
                return true;
            }
        }
        if (m_trimPending) {
            // The samples of instruments no longer selected have been freed: the memory goes
            // back to the system instead of staying in the allocator's free lists.
            malloc_trim(0);
            m_trimPending = false;
            return true;
        }
        return false;
    }

    Synth* freeSynth()
    {
        // A quiet one first; a ringing one is run quiet now, which is still quicker than a new one.
        for (const auto& s : m_synths) {
            if (!s->busy && !s->ringing)
                return s.get();
        }
        for (const auto& s : m_synths) {
            if (!s->busy) {
                while (!s->drain(64)) {
                }
                return s.get();
            }
        }
        if (m_synths.size() >= kMaxSynths)
            return nullptr;
        // Another file sounds at the same time: a synthesiser of its own, kept for later.
        std::unique_ptr<Synth> more = Synth::load(m_soundFont, m_whole);
        if (!more)
            return nullptr;
        m_synths.push_back(std::move(more));
        return m_synths.back().get();
    }

    void renderBlock(MidiStream& stream)
    {
        fluid_synth_t* synth = stream.synth->synth.get();
        float block[kBlockFrames * 2];
        if (fluid_synth_write_float(synth, kBlockFrames, block, 0, 2, block, 1, 2) != FLUID_OK) {
            release(stream);
            stream.finish();
            return;
        }
        constexpr qint64 kMaxFrames = qint64(Audio::kMaxSeconds) * Audio::kOutputRate;
        const int frames = int(std::min<qint64>(kBlockFrames, kMaxFrames - stream.framesMade));
        stream.write(block, frames);
        stream.framesMade += frames;
        // FluidSynth keeps playing until every voice has died, which for a long bell sample takes
        // many seconds of near silence: past the last event, the first quiet block ends it. The
        // player has read the file during the first block, so its length is known here.
        fluid_player_t* player = stream.player.get();
        const bool over = fluid_player_get_status(player) != FLUID_PLAYER_PLAYING ||
                          fluid_player_get_current_tick(player) >= fluid_player_get_total_ticks(player);
        if (over) {
            stream.tailFrames += kBlockFrames;
            if (peakOf(block, kBlockFrames * 2) < kQuietPeak || stream.tailFrames >= kMaxTailFrames) {
                release(stream);
                stream.finish();
                return;
            }
        }
        if (stream.framesMade >= kMaxFrames) {
            release(stream);
            stream.finish();
        }
    }

    /// Gives the stream's synthesiser back, silent and reset for the next file.
    void release(MidiStream& stream)
    {
        if (!stream.synth)
            return;
        if (stream.player) {
            fluid_player_stop(stream.player.get());
            stream.player.reset();
        }
        stream.synth->pinSelected();
        stream.synth->reset();
        m_trimPending = true;
        stream.synth->busy = false;
        stream.synth = nullptr;
    }

    QString m_soundFont;
    bool m_whole = false;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_loaded;
    std::condition_variable m_wake;
    std::atomic<FontState> m_state = FontState::Loading;
    std::vector<std::shared_ptr<MidiStream>> m_incoming;
    std::vector<std::unique_ptr<Synth>> m_synths; // the renderer's thread only, once loaded
    bool m_quit = false;
    bool m_trimPending = false; // the renderer's thread only
    std::thread m_thread;
};

MidiRenderer::MidiRenderer(const QString& soundFont, FontLoading loading) : m_soundFont(soundFont)
{
    silenceFluidSynth();
    if (isSoundFont2(soundFont))
        m_worker = std::make_unique<Worker>(soundFont, loading == FontLoading::Whole);
}

MidiRenderer::~MidiRenderer() = default;

bool MidiRenderer::isAvailable() const
{
    return m_worker && m_worker->waitForFont() == FontState::Loaded;
}

bool MidiRenderer::isLoaded() const
{
    return m_worker && m_worker->state() == FontState::Loaded;
}

std::shared_ptr<AudioStream> MidiRenderer::stream(const QByteArray& smf)
{
    if (!m_worker)
        return nullptr;
    const MidiFile::Info info = MidiFile::inspect(smf);
    if (!info.valid || !info.hasNotes)
        return nullptr;
    auto stream =
        std::make_shared<MidiStream>(smf, info, std::min<qint64>(info.lengthMs, qint64(Audio::kMaxSeconds) * 1000));
    m_worker->add(stream);
    return stream;
}

void MidiRenderer::preload(const QByteArray& smf)
{
    if (!m_worker)
        return;
    const MidiFile::Info info = MidiFile::inspect(smf);
    if (info.valid && info.hasNotes)
        m_worker->add(std::make_shared<MidiStream>(smf, info, 0, true));
}

PcmBuffer MidiRenderer::renderFile(const QString& path)
{
    QByteArray bytes;
    if (!SafeFile::readRegularFile(path, MidiFile::kMaxFileBytes, bytes))
        return {};
    return render(bytes);
}

PcmBuffer MidiRenderer::render(QByteArrayView smf)
{
    const std::shared_ptr<AudioStream> source = stream(smf.toByteArray());
    if (!source)
        return {};
    PcmBuffer pcm;
    float chunk[kBlockFrames * 2];
    bool anySound = false;
    for (;;) {
        const int got = source->read(chunk, kBlockFrames);
        for (int i = 0; i < got * 2; ++i) {
            // The reverb keeps a tiny offset against denormals: only a real level counts as sound.
            anySound = anySound || std::abs(chunk[i]) > kQuietPeak;
            pcm.samples.push_back(int16_t(std::lrint(std::clamp(chunk[i], -1.0f, 1.0f) * 32767.0f)));
        }
        if (got == 0) {
            if (source->atEnd())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // A file FluidSynth could not play ends at once without a sound.
    if (!anySound)
        return {};
    return pcm;
}

bool MidiRenderer::isSoundFont2(const QString& path)
{
    // Only SoundFont 2 files are loaded: FluidSynth would hand anything else to its DLS loader,
    // which complains on stderr about files it cannot read.
    QFile file;
    if (path.isEmpty() || !SafeFile::openRegularFile(file, path))
        return false;
    const QByteArray head = file.read(12);
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "sfbk";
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
