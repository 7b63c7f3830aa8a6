// SPDX-License-Identifier: MIT
// FluidSynth's functions that the MIDI renderer calls, loaded on the first call
// (audio_libraries.h). Without FluidSynth no synthesiser is made, as without a sound font: MIDI
// files are silent.
#include "platform/media/audio_libraries.h"

#include <fluidsynth.h>

namespace {

// Puts FluidSynth's C functions into the program under their own names and forwards each call to
// the real library through a table of pointers. The list here is the single source of that table:
// its members, the names looked up and the order of resolving all come from it. Each wrapper
// fetches the table through fluidsynth(), so whichever runs first opens the library, and gives a
// fixed fallback when there is no table. A function added later needs an entry here and a wrapper
// below; one name the installed library lacks leaves them all unavailable.
#define KARIO_FLUIDSYNTH_FUNCTIONS(F)                                                                                  \
    F(fluid_set_log_function)                                                                                          \
    F(new_fluid_settings)                                                                                              \
    F(delete_fluid_settings)                                                                                           \
    F(fluid_settings_setnum)                                                                                           \
    F(fluid_settings_setstr)                                                                                           \
    F(fluid_settings_setint)                                                                                           \
    F(new_fluid_synth)                                                                                                 \
    F(delete_fluid_synth)                                                                                              \
    F(fluid_synth_sfload)                                                                                              \
    F(fluid_synth_sfunload)                                                                                            \
    F(new_fluid_defsfloader)                                                                                           \
    F(fluid_sfloader_set_callbacks)                                                                                    \
    F(fluid_synth_add_sfloader)                                                                                        \
    F(fluid_synth_count_midi_channels)                                                                                 \
    F(fluid_synth_get_program)                                                                                         \
    F(fluid_synth_pin_preset)                                                                                          \
    F(fluid_synth_unpin_preset)                                                                                        \
    F(fluid_synth_all_sounds_off)                                                                                      \
    F(fluid_synth_system_reset)                                                                                        \
    F(fluid_synth_program_change)                                                                                      \
    F(fluid_synth_unset_program)                                                                                       \
    F(fluid_synth_cc)                                                                                                  \
    F(fluid_synth_get_cc)                                                                                              \
    F(fluid_synth_pitch_bend)                                                                                          \
    F(fluid_synth_pitch_wheel_sens)                                                                                    \
    F(fluid_synth_get_pitch_wheel_sens)                                                                                \
    F(fluid_synth_channel_pressure)                                                                                    \
    F(fluid_synth_set_gen)                                                                                             \
    F(fluid_synth_reset_basic_channel)                                                                                 \
    F(fluid_synth_set_basic_channel)                                                                                   \
    F(fluid_synth_write_float)                                                                                         \
    F(new_fluid_player)                                                                                                \
    F(delete_fluid_player)                                                                                             \
    F(fluid_player_add_mem)                                                                                            \
    F(fluid_player_play)                                                                                               \
    F(fluid_player_stop)                                                                                               \
    F(fluid_player_get_status)                                                                                         \
    F(fluid_player_get_current_tick)                                                                                   \
    F(fluid_player_get_total_ticks)

// The anonymous namespace matters: every shim has a type called Table, and load<Table>() keeps one
// static per type, so each shim needs its own distinct Table. Names and members pair up by
// position: fluid_settings_setnum is the fourth entry, so it is kNames[3] and takes the pointer at
// index 3.
KARIO_AUDIO_TABLE(KARIO_FLUIDSYNTH_FUNCTIONS);

// Gives the resolved table, or an empty optional when the library or one of its names was missing.
// The reference stays valid until the process ends, because the object behind it is never
// destroyed.
const std::optional<Table>& fluidsynth()
{
    // The result of the first call is kept for the whole run, failure included: a library that
    // could not be opened is not tried again, and the warning is logged once.
    return AudioLibraries::load<Table>(KARIO_FLUIDSYNTH_SONAME, kNames).functions;
}

} // namespace

extern "C" {

// The return value is the handler that was set before, so nullptr here reads as no earlier
// handler. Setting a log handler is enough to open the library.
fluid_log_function_t fluid_set_log_function(int level, fluid_log_function_t fun, void* data)
{
    // Bound by reference, so the table of pointers is not copied on each call.
    const auto& f = fluidsynth();
    // f-> selects the table's member, which points into the library. The unqualified name would be
    // this wrapper itself and would recurse without end.
    return f ? f->fluid_set_log_function(level, fun, data) : nullptr;
}

// nullptr is also what the library gives when it cannot create the object, so a caller needs only
// one check for both cases.
fluid_settings_t* new_fluid_settings(void)
{
    const auto& f = fluidsynth();
    return f ? f->new_fluid_settings() : nullptr;
}

// Without the library new_fluid_settings() has returned nullptr, so there is no object to free and
// doing nothing leaks nothing.
void delete_fluid_settings(fluid_settings_t* settings)
{
    // The condition tests whether the optional holds a table, not whether the reference is bound.
    if (const auto& f = fluidsynth())
        f->delete_fluid_settings(settings);
}

// The three setters share one fallback, FLUID_FAILED. It is a negative value while success is
// FLUID_OK, which is 0, so the result must not be tested as a plain boolean.
int fluid_settings_setnum(fluid_settings_t* settings, const char* name, double val)
{
    const auto& f = fluidsynth();
    return f ? f->fluid_settings_setnum(settings, name, val) : FLUID_FAILED;
}

int fluid_settings_setstr(fluid_settings_t* settings, const char* name, const char* str)
{
    const auto& f = fluidsynth();
    return f ? f->fluid_settings_setstr(settings, name, str) : FLUID_FAILED;
}

int fluid_settings_setint(fluid_settings_t* settings, const char* name, int val)
{
    const auto& f = fluidsynth();
    return f ? f->fluid_settings_setint(settings, name, val) : FLUID_FAILED;
}

// Makes the synthesiser the other calls work on. With nullptr from here a caller has nothing valid
// to pass on, and the later wrappers would answer with their own fallbacks without looking at the
// pointer.
fluid_synth_t* new_fluid_synth(fluid_settings_t* settings)
{
    const auto& f = fluidsynth();
    return f ? f->new_fluid_synth(settings) : nullptr;
}

// The synthesiser uses the settings it was made from, so it has to be deleted before them, and a
// player before its synthesiser. The wrappers do not enforce this order.
void delete_fluid_synth(fluid_synth_t* synth)
{
    if (const auto& f = fluidsynth())
        f->delete_fluid_synth(synth);
}

// Success is the id of the loaded sound font, which the calls taking an sfont_id or id expect;
// FLUID_FAILED is negative and so cannot be mistaken for one.
int fluid_synth_sfload(fluid_synth_t* synth, const char* filename, int reset_presets)
{
    const auto& f = fluidsynth();
    return f ? f->fluid_synth_sfload(synth, filename, reset_presets) : FLUID_FAILED;
}

// The loader made here is the object that takes the file callbacks. The usual order is to create
// it, set the callbacks, add it to the synthesiser and then load a sound font, so that the load
// goes through those callbacks.
fluid_sfloader_t* new_fluid_defsfloader(fluid_settings_t* settings)
{
    const auto& f = fluidsynth();
    return f ? f->new_fluid_defsfloader(settings) : nullptr;
}

int fluid_sfloader_set_callbacks(fluid_sfloader_t* loader, fluid_sfloader_callback_open_t open,
                                 fluid_sfloader_callback_read_t read, fluid_sfloader_callback_seek_t seek,
                                 fluid_sfloader_callback_tell_t tell, fluid_sfloader_callback_close_t close)
{
    // The five callbacks go through unchanged, in the order open, read, seek, tell, close. Their
    // types come from the library's header, so a mismatch is caught when this is compiled.
    const auto& f = fluidsynth();
    return f ? f->fluid_sfloader_set_callbacks(loader, open, read, seek, tell, close) : FLUID_FAILED;
}

// Once added, the loader belongs to the synthesiser, which frees it. There is no result, so a
// caller cannot tell from this call that the library is missing.
void fluid_synth_add_sfloader(fluid_synth_t* synth, fluid_sfloader_t* loader)
{
    if (const auto& f = fluidsynth())
        f->fluid_synth_add_sfloader(synth, loader);
}

// The fallback is 0 rather than FLUID_FAILED because this is a count: a loop over the channels
// then runs zero times, and a size computed from it is not negative.
int fluid_synth_count_midi_channels(fluid_synth_t* synth)
{
    const auto& f = fluidsynth();
    return f ? f->fluid_synth_count_midi_channels(synth) : 0;
}

// On the fallback path the three output integers are left as the caller had them, so they may be
// read only after the result has been checked.
int fluid_synth_get_program(fluid_synth_t* synth, int chan, int* sfont_id, int* bank_num, int* preset_num)
{
    const auto& f = fluidsynth();
    return f ? f->fluid_synth_get_program(synth, chan, sfont_id, bank_num, preset_num) : FLUID_FAILED;
}

int fluid_synth_sfunload(fluid_synth_t* synth, int id, int reset_presets)
{
    const auto& f = fluidsynth();
    return f ? f->fluid_synth_sfunload(synth, id, reset_presets) : FLUID_FAILED;
}

// Pinning and unpinning take the same three numbers, so a caller must keep the sound font id, bank
// and preset to undo a pin later.
int fluid_synth_pin_preset(fluid_synth_t* synth, int sfont_id, int bank_num, int preset_num)
{
    const auto& f = fluidsynth();
    return f ? f->fluid_synth_pin_preset(synth, sfont_id, bank_num, preset_num) : FLUID_FAILED;
}

int fluid_synth_unpin_preset(fluid_synth_t* synth, int sfont_id, int bank_num, int preset_num)
{
    const auto& f = fluidsynth();
    return f ? f->fluid_synth_unpin_preset(synth, sfont_id, bank_num, preset_num) : FLUID_FAILED;
}

// chan goes through as given, including -1, which FluidSynth takes as all channels.
int fluid_synth_all_sounds_off(fluid_synth_t* synth, int chan)
{
    const auto& f = fluidsynth();
    return f ? f->fluid_synth_all_sounds_off(synth, chan) : FLUID_FAILED;
}

int fluid_synth_system_reset(fluid_synth_t* synth)
{
    const auto& f = fluidsynth();
    return f ? f->fluid_synth_system_reset(synth) : FLUID_FAILED;
}

int fluid_synth_program_change(fluid_synth_t* synth, int chan, int program)
{
    const auto& f = fluidsynth();
    return f ? f->fluid_synth_program_change(synth, chan, program) : FLUID_FAILED;
}

int fluid_synth_unset_program(fluid_synth_t* synth, int chan)
{
    const auto& f = fluidsynth();
    return f ? f->fluid_synth_unset_program(synth, chan) : FLUID_FAILED;
}

int fluid_synth_cc(fluid_synth_t* synth, int chan, int ctrl, int val)
{
    const auto& f = fluidsynth();
    return f ? f->fluid_synth_cc(synth, chan, ctrl, val) : FLUID_FAILED;
}

// *pval is not written when the library is missing; a caller that ignores the result would read
// whatever the variable held before.
int fluid_synth_get_cc(fluid_synth_t* synth, int chan, int ctrl, int* pval)
{
    const auto& f = fluidsynth();
    return f ? f->fluid_synth_get_cc(synth, chan, ctrl, pval) : FLUID_FAILED;
}

// val is the 14-bit MIDI bend with 8192 as its centre. With a wheel sensitivity of 2 semitones,
// 16383 bends by (16383 - 8192) / 8192 * 2, just under 2 semitones up, and 0 bends 2 down.
int fluid_synth_pitch_bend(fluid_synth_t* synth, int chan, int val)
{
    const auto& f = fluidsynth();
    return f ? f->fluid_synth_pitch_bend(synth, chan, val) : FLUID_FAILED;
}

int fluid_synth_pitch_wheel_sens(fluid_synth_t* synth, int chan, int val)
{
    const auto& f = fluidsynth();
    return f ? f->fluid_synth_pitch_wheel_sens(synth, chan, val) : FLUID_FAILED;
}

// Like fluid_synth_get_cc(), this leaves *pval alone on the fallback path.
int fluid_synth_get_pitch_wheel_sens(fluid_synth_t* synth, int chan, int* pval)
{
    const auto& f = fluidsynth();
    return f ? f->fluid_synth_get_pitch_wheel_sens(synth, chan, pval) : FLUID_FAILED;
}

int fluid_synth_channel_pressure(fluid_synth_t* synth, int chan, int val)
{
    const auto& f = fluidsynth();
    return f ? f->fluid_synth_channel_pressure(synth, chan, val) : FLUID_FAILED;
}

int fluid_synth_set_gen(fluid_synth_t* synth, int chan, int param, float value)
{
    const auto& f = fluidsynth();
    return f ? f->fluid_synth_set_gen(synth, chan, param, value) : FLUID_FAILED;
}

int fluid_synth_reset_basic_channel(fluid_synth_t* synth, int chan)
{
    const auto& f = fluidsynth();
    return f ? f->fluid_synth_reset_basic_channel(synth, chan) : FLUID_FAILED;
}

int fluid_synth_set_basic_channel(fluid_synth_t* synth, int chan, int mode, int val)
{
    const auto& f = fluidsynth();
    return f ? f->fluid_synth_set_basic_channel(synth, chan, mode, val) : FLUID_FAILED;
}

// len counts samples per channel, and the offsets and increments place them. For interleaved
// stereo in one buffer, pass it as both lout and rout with loff 0, roff 1 and both increments 2:
// left goes to 0, 2, 4 and right to 1, 3, 5.
int fluid_synth_write_float(fluid_synth_t* synth, int len, void* lout, int loff, int lincr, void* rout, int roff,
                            int rincr)
{
    const auto& f = fluidsynth();
    // The fallback writes nothing to either buffer, not even silence, so a caller must clear them
    // itself if it plays them whatever the result.
    return f ? f->fluid_synth_write_float(synth, len, lout, loff, lincr, rout, roff, rincr) : FLUID_FAILED;
}

fluid_player_t* new_fluid_player(fluid_synth_t* synth)
{
    const auto& f = fluidsynth();
    return f ? f->new_fluid_player(synth) : nullptr;
}

// A player that was never made needs no freeing, so the missing table is passed over silently.
void delete_fluid_player(fluid_player_t* player)
{
    if (const auto& f = fluidsynth())
        f->delete_fluid_player(player);
}

int fluid_player_add_mem(fluid_player_t* player, const void* buffer, size_t len)
{
    const auto& f = fluidsynth();
    return f ? f->fluid_player_add_mem(player, buffer, len) : FLUID_FAILED;
}

int fluid_player_play(fluid_player_t* player)
{
    const auto& f = fluidsynth();
    return f ? f->fluid_player_play(player) : FLUID_FAILED;
}

int fluid_player_stop(fluid_player_t* player)
{
    const auto& f = fluidsynth();
    return f ? f->fluid_player_stop(player) : FLUID_FAILED;
}

// The fallback is FLUID_PLAYER_DONE, a player state, and not FLUID_FAILED: code that waits for
// playback to end then stops waiting instead of polling forever.
int fluid_player_get_status(fluid_player_t* player)
{
    const auto& f = fluidsynth();
    return f ? f->fluid_player_get_status(player) : FLUID_PLAYER_DONE;
}

// A real position can be 0, at the start of the piece, so the fallback has to be the negative
// FLUID_FAILED. Arithmetic on ticks needs that case excluded first.
int fluid_player_get_current_tick(fluid_player_t* player)
{
    const auto& f = fluidsynth();
    return f ? f->fluid_player_get_current_tick(player) : FLUID_FAILED;
}

// A caller dividing by the total, for a progress figure say, has to rule out the negative fallback
// here as well.
int fluid_player_get_total_ticks(fluid_player_t* player)
{
    const auto& f = fluidsynth();
    return f ? f->fluid_player_get_total_ticks(player) : FLUID_FAILED;
}

} // extern "C"
