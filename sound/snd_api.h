// SPDX-License-Identifier: MIT
// mdlSndAPI: the four sound channels S1 … S4, each a media device under its own alias.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class MediaPlayer;

namespace mdlSndAPI {

/// The alias of a channel: the executable's file name without its extension, then the channel
/// ("905S1" for channel "S1" of the program 905).
QString Alias(const QString& channel);

/// Plays `file` on `channel`, cutting off what the channel held. The type comes from the last
/// three characters of the name ("WAV" or "MID", any case); a missing file or an empty name does
/// nothing, another ending leaves the channel closed. With `wait` not 0 the call returns when the
/// sound has ended and then holds `pause` milliseconds; with 0 it returns at once. Nothing is
/// reported: a file that cannot be played stays silent.
void PlaySnd(MediaPlayer& media, const QString& file, const QString& channel, int16_t wait, int16_t pause);

/// Closes the channels S1, S2, S3 and S4, in that order.
void CloseAllSnd(MediaPlayer& media);

/// Gets the media layer ready for the sound files the options name: when one of them is a MIDI
/// file (by the same ending PlaySnd goes by), the synthesiser loads its sound font now, in the
/// background, and the instruments each of them starts with are loaded, so that the first MIDI
/// sound starts at once. Returns at once.
void PrepareSounds(MediaPlayer& media, const QStringList& files);

} // namespace mdlSndAPI
