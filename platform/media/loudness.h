// SPDX-License-Identifier: MIT
// Loudness as a listener hears it: EBU R128's integrated loudness (K-weighted and gated), by
// libebur128. The program's own sounds (the demo's sounds and melodies, the synthesised voice)
// are all brought to one target; a user's files keep their level.
#pragma once

#include "platform/media/audio_decoder.h"

#include <QtGlobal>

namespace Loudness {

/// Where the voice and the demo's sounds sit, in LUFS: loud enough over a bus's noise, with
/// room for the peaks of the chimes and of four channels and the voice together.
inline constexpr double kTargetLufs = -22.0;
/// Returned for silence, or a sound too short to be gated (under 0.4 s).
inline constexpr double kSilent = -200.0;

/// Integrated loudness of interleaved float samples, in LUFS; kSilent for silence.
double integrated(const float* interleaved, qsizetype frames, int channels, int rate);
/// The same of 16-bit stereo at Audio::kOutputRate.
double integrated(const PcmBuffer& pcm);

/// The samples turned up or down to `targetLufs`, less what would take their peak above
/// `peakLimit` of full scale. Silence comes back as it was.
PcmBuffer normalised(const PcmBuffer& pcm, double targetLufs, double peakLimit = 0.89);

} // namespace Loudness
