// SPDX-License-Identifier: MIT
// libebur128's functions that the loudness measurement calls, loaded on the first call
// (audio_libraries.h). Without libebur128 nothing can be measured: every sound counts as silent
// and is played at its own level.
#include "platform/media/audio_libraries.h"

#include <ebur128.h>

namespace {

#define KARIO_EBUR128_FUNCTIONS(F)                                                                                     \
    F(ebur128_init)                                                                                                    \
    F(ebur128_destroy)                                                                                                 \
    F(ebur128_add_frames_float)                                                                                        \
    F(ebur128_loudness_global)

KARIO_AUDIO_TABLE(KARIO_EBUR128_FUNCTIONS);

const std::optional<Table>& ebur128()
{
    return AudioLibraries::load<Table>(KARIO_EBUR128_SONAME, kNames).functions;
}

} // namespace

extern "C" {

ebur128_state* ebur128_init(unsigned int channels, unsigned long samplerate, int mode)
{
    const auto& f = ebur128();
    return f ? f->ebur128_init(channels, samplerate, mode) : nullptr;
}

void ebur128_destroy(ebur128_state** st)
{
    if (const auto& f = ebur128())
        f->ebur128_destroy(st);
}

int ebur128_add_frames_float(ebur128_state* st, const float* src, size_t frames)
{
    const auto& f = ebur128();
    return f ? f->ebur128_add_frames_float(st, src, frames) : EBUR128_ERROR_NOMEM;
}

int ebur128_loudness_global(ebur128_state* st, double* out)
{
    const auto& f = ebur128();
    return f ? f->ebur128_loudness_global(st, out) : EBUR128_ERROR_INVALID_MODE;
}

} // extern "C"
