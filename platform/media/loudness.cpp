// SPDX-License-Identifier: MIT
// EBU R128 loudness through libebur128.
#include "platform/media/loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace Loudness {

namespace {

// Lets unique_ptr own the libebur128 state, so every early return below frees it.
struct StateDelete
{
    // ebur128_destroy takes the address of the pointer and nulls it; here that is only the
    // by-value parameter.
    void operator()(ebur128_state* s) const { ebur128_destroy(&s); }
};

// Frames handed to libebur128 at a time, converted from 16-bit into a small buffer.
constexpr qsizetype kChunkFrames = 4096;

} // namespace

double integrated(const float* interleaved, qsizetype frames, int channels, int rate)
{
    // Checked before the casts below, which would turn a negative count into a huge unsigned one.
    if (frames <= 0 || channels <= 0 || rate <= 0)
        return kSilent;
    std::unique_ptr<ebur128_state, StateDelete> state(
        ebur128_init(unsigned(channels), static_cast<unsigned long>(rate), EBUR128_MODE_I));
    if (!state || ebur128_add_frames_float(state.get(), interleaved, std::size_t(frames)) != EBUR128_SUCCESS)
        return kSilent;
    double lufs = 0;
    // When no block passes the gate, libebur128 reports minus infinity, which becomes kSilent
    // here.
    if (ebur128_loudness_global(state.get(), &lufs) != EBUR128_SUCCESS || !std::isfinite(lufs))
        return kSilent;
    return lufs;
}

double integrated(const PcmBuffer& pcm)
{
    const qsizetype frames = pcm.frames();
    if (frames <= 0)
        return kSilent;
    std::unique_ptr<ebur128_state, StateDelete> state(
        ebur128_init(Audio::kOutputChannels, Audio::kOutputRate, EBUR128_MODE_I));
    if (!state)
        return kSilent;
    std::vector<float> chunk(std::size_t(kChunkFrames) * Audio::kOutputChannels);
    // The state accumulates across calls, so chunking doesn't change the result: 10000 frames go
    // in as 4096, 4096 and 1808.
    for (qsizetype done = 0; done < frames; done += kChunkFrames) {
        const qsizetype n = std::min(kChunkFrames, frames - done);
        const int16_t* src = pcm.samples.data() + done * Audio::kOutputChannels;
        for (qsizetype i = 0; i < n * Audio::kOutputChannels; ++i)
            chunk[std::size_t(i)] = float(src[i]) / 32768.0f;
        if (ebur128_add_frames_float(state.get(), chunk.data(), std::size_t(n)) != EBUR128_SUCCESS)
            return kSilent;
    }
    double lufs = 0;
    if (ebur128_loudness_global(state.get(), &lufs) != EBUR128_SUCCESS || !std::isfinite(lufs))
        return kSilent;
    return lufs;
}

PcmBuffer normalised(const PcmBuffer& pcm, double targetLufs, double peakLimit)
{
    const double measured = integrated(pcm);
    // kSilent is a marker, not a level: as a measurement it would give a gain of 10^8.9 at the
    // default target.
    if (measured <= kSilent)
        return pcm;
    int peak = 0;
    // Widened to int first, since the magnitude of -32768 doesn't fit in 16 bits.
    for (const int16_t v : pcm.samples)
        peak = std::max(peak, std::abs(int(v)));
    if (peak == 0)
        return pcm;
    // The smaller gain wins. From -28 to -22 LUFS asks for about 2.0, but a peak of 20000 with
    // limit 0.89 allows only 1.46, so the result stays below the target.
    const double gain = std::min(std::pow(10.0, (targetLufs - measured) / 20.0), peakLimit * 32767.0 / double(peak));
    PcmBuffer out;
    out.samples.resize(pcm.samples.size());
    for (std::size_t i = 0; i < pcm.samples.size(); ++i)
        out.samples[i] = int16_t(std::clamp(std::lrint(double(pcm.samples[i]) * gain), -32768L, 32767L));
    return out;
}

} // namespace Loudness
