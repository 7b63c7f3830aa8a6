// SPDX-License-Identifier: MIT
// Decoding of sound files (libsndfile) into the mixer's one sample format.
#pragma once

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

namespace Audio {

/// The mixer's format: interleaved stereo at this rate.
inline constexpr int kOutputRate = 44100;
inline constexpr int kOutputChannels = 2;
/// Longest sound kept; anything longer is cut here, so a hostile header cannot exhaust memory.
inline constexpr int kMaxSeconds = 600;

} // namespace Audio

/// Decoded samples: interleaved 16-bit stereo at Audio::kOutputRate.
struct PcmBuffer
{
    std::vector<int16_t> samples;

    qsizetype frames() const { return qsizetype(samples.size()) / Audio::kOutputChannels; }
    bool isEmpty() const { return samples.empty(); }
    qint64 lengthMs() const { return qint64(frames()) * 1000 / Audio::kOutputRate; }
};

namespace AudioDecoder {

/// Decodes any file libsndfile reads (WAV of any PCM width or float, AIFF, FLAC, Ogg …), mono or
/// stereo at any common rate; more channels keep the first two. Empty when the path is not a regular
/// file or not a sound file; a truncated file gives what it holds.
PcmBuffer decodeFile(const QString& path);

/// Converts interleaved samples of `channels` channels at `sampleRate` to the mixer's format.
/// Empty for an unusable channel count or rate.
PcmBuffer fromSamples(std::span<const float> interleaved, int channels, int sampleRate);
PcmBuffer fromSamples(std::span<const int16_t> interleaved, int channels, int sampleRate);

} // namespace AudioDecoder
