// SPDX-License-Identifier: MIT
// SDL2's functions that the audio output and the decoder's rate conversion call, loaded on the
// first call (audio_libraries.h). Without SDL: no audio subsystem, no rate conversion.
#include "platform/media/audio_libraries.h"

#include <SDL.h>

namespace {

// Puts the SDL2 functions listed here into the program under their own names and forwards them to
// the library, which the first call to any of them opens. The list yields the pointer table and
// the names to resolve, and the wrappers below read that table through sdl(). When it is empty
// they return the value SDL itself uses for failure, or do nothing where there is no result.
// SDL_GetError() is the exception: it then gives the reason the load failed.
#define KARIO_SDL_FUNCTIONS(F)                                                                                         \
    F(SDL_GetError)                                                                                                    \
    F(SDL_SetHint)                                                                                                     \
    F(SDL_LogSetPriority)                                                                                              \
    F(SDL_InitSubSystem)                                                                                               \
    F(SDL_QuitSubSystem)                                                                                               \
    F(SDL_GetCurrentAudioDriver)                                                                                       \
    F(SDL_OpenAudioDevice)                                                                                             \
    F(SDL_PauseAudioDevice)                                                                                            \
    F(SDL_CloseAudioDevice)                                                                                            \
    F(SDL_NewAudioStream)                                                                                              \
    F(SDL_AudioStreamPut)                                                                                              \
    F(SDL_AudioStreamFlush)                                                                                            \
    F(SDL_AudioStreamGet)                                                                                              \
    F(SDL_FreeAudioStream)

KARIO_AUDIO_TABLE(KARIO_SDL_FUNCTIONS);

// Returns the whole Loaded object and not just its table, since SDL_GetError() also needs the
// library's error text.
const AudioLibraries::Loaded<Table>& sdl()
{
    return AudioLibraries::load<Table>(KARIO_SDL2_SONAME, kNames);
}

} // namespace

extern "C" {

const char* SDL_GetError(void)
{
    const auto& s = sdl();
    // The text belongs to an object that is never destroyed, so the pointer stays valid after the
    // return, and the caller must not free it. This lets the usual pattern of a failed call
    // followed by SDL_GetError() work without SDL too.
    return s.functions ? s.functions->SDL_GetError() : s.library.error().constData();
}

SDL_bool SDL_SetHint(const char* name, const char* value)
{
    const auto& f = sdl().functions;
    return f ? f->SDL_SetHint(name, value) : SDL_FALSE;
}

void SDL_LogSetPriority(int category, SDL_LogPriority priority)
{
    if (const auto& f = sdl().functions)
        f->SDL_LogSetPriority(category, priority);
}

// SDL2 reports success as 0 and failure as a negative number, so -1 takes the caller's ordinary
// error path.
int SDL_InitSubSystem(Uint32 flags)
{
    const auto& f = sdl().functions;
    return f ? f->SDL_InitSubSystem(flags) : -1;
}

void SDL_QuitSubSystem(Uint32 flags)
{
    if (const auto& f = sdl().functions)
        f->SDL_QuitSubSystem(flags);
}

const char* SDL_GetCurrentAudioDriver(void)
{
    const auto& f = sdl().functions;
    return f ? f->SDL_GetCurrentAudioDriver() : nullptr;
}

SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int iscapture, const SDL_AudioSpec* desired,
                                      SDL_AudioSpec* obtained, int allowed_changes)
{
    const auto& f = sdl().functions;
    // 0 is never a valid device id in SDL2, so it serves as the failure value; obtained is left
    // unwritten in that case.
    return f ? f->SDL_OpenAudioDevice(device, iscapture, desired, obtained, allowed_changes) : 0;
}

// A newly opened SDL device starts paused, so sound begins only after a call with pause_on 0.
void SDL_PauseAudioDevice(SDL_AudioDeviceID dev, int pause_on)
{
    if (const auto& f = sdl().functions)
        f->SDL_PauseAudioDevice(dev, pause_on);
}

void SDL_CloseAudioDevice(SDL_AudioDeviceID dev)
{
    if (const auto& f = sdl().functions)
        f->SDL_CloseAudioDevice(dev);
}

SDL_AudioStream* SDL_NewAudioStream(const SDL_AudioFormat src_format, const Uint8 src_channels, const int src_rate,
                                    const SDL_AudioFormat dst_format, const Uint8 dst_channels, const int dst_rate)
{
    const auto& f = sdl().functions;
    return f ? f->SDL_NewAudioStream(src_format, src_channels, src_rate, dst_format, dst_channels, dst_rate) : nullptr;
}

// len is in bytes, not samples: 1024 frames of stereo float make 1024 * 2 * 4 = 8192.
int SDL_AudioStreamPut(SDL_AudioStream* stream, const void* buf, int len)
{
    const auto& f = sdl().functions;
    return f ? f->SDL_AudioStreamPut(stream, buf, len) : -1;
}

int SDL_AudioStreamFlush(SDL_AudioStream* stream)
{
    const auto& f = sdl().functions;
    return f ? f->SDL_AudioStreamFlush(stream) : -1;
}

// The result is the number of bytes delivered, where 0 means none are ready. The fallback is
// therefore -1, so that a missing library is not taken for a drained stream.
int SDL_AudioStreamGet(SDL_AudioStream* stream, void* buf, int len)
{
    const auto& f = sdl().functions;
    return f ? f->SDL_AudioStreamGet(stream, buf, len) : -1;
}

// No stream can have been created without the table, so there is nothing to release.
void SDL_FreeAudioStream(SDL_AudioStream* stream)
{
    if (const auto& f = sdl().functions)
        f->SDL_FreeAudioStream(stream);
}

} // extern "C"
