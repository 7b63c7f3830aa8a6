// SPDX-License-Identifier: MIT
// libsndfile's functions that the decoder calls, loaded on the first call (audio_libraries.h).
// Without libsndfile no sound file opens, as one it cannot read.
#include "platform/media/audio_libraries.h"

#include <sndfile.h>

namespace {

#define KARIO_SNDFILE_FUNCTIONS(F)                                                                                     \
    F(sf_open_virtual)                                                                                                 \
    F(sf_readf_float)                                                                                                  \
    F(sf_close)

KARIO_AUDIO_TABLE(KARIO_SNDFILE_FUNCTIONS);

const std::optional<Table>& libsndfile()
{
    return AudioLibraries::load<Table>(KARIO_SNDFILE_SONAME, kNames).functions;
}

} // namespace

extern "C" {

SNDFILE* sf_open_virtual(SF_VIRTUAL_IO* sfvirtual, int mode, SF_INFO* sfinfo, void* user_data)
{
    const auto& f = libsndfile();
    return f ? f->sf_open_virtual(sfvirtual, mode, sfinfo, user_data) : nullptr;
}

sf_count_t sf_readf_float(SNDFILE* sndfile, float* ptr, sf_count_t frames)
{
    const auto& f = libsndfile();
    return f ? f->sf_readf_float(sndfile, ptr, frames) : 0;
}

int sf_close(SNDFILE* sndfile)
{
    const auto& f = libsndfile();
    return f ? f->sf_close(sndfile) : SF_ERR_SYSTEM;
}

} // extern "C"
