// SPDX-License-Identifier: MIT
// Standard MIDI files rendered by FluidSynth with a General MIDI sound font while they play.
#pragma once

#include "platform/media/audio_decoder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>

class AudioStream;

/// The synthesiser service: a thread of its own loads the sound font once (only the samples a
/// file's instruments use, through FluidSynth's dynamic sample loading) and renders every playing
/// MIDI file a little ahead of the output into that file's stream. Each stream that sounds at the
/// same time gets a synthesiser of its own; they are kept for the next files.
class MidiRenderer
{
public:
    /// How the font is loaded: in parts, only the presets of the programs the files played so
    /// far select (the default, a fraction of the memory), or whole (the same sound, for
    /// comparison).
    enum class FontLoading
    {
        InParts,
        Whole
    };

    /// Starts loading the font in the background and returns at once.
    explicit MidiRenderer(const QString& soundFont, FontLoading loading = FontLoading::InParts);
    ~MidiRenderer();
    MidiRenderer(const MidiRenderer&) = delete;
    MidiRenderer& operator=(const MidiRenderer&) = delete;

    /// Waits for the font's loading to end and tells whether it worked. The media layer never
    /// calls it: a stream waits for the font by itself.
    bool isAvailable() const;
    /// True once the font has loaded; never waits.
    bool isLoaded() const;
    QString soundFont() const { return m_soundFont; }

    /// A stream of the file's samples. It is rendered from now on, ahead of its reader, and begins
    /// as soon as the font is loaded; it ends after the release of the last notes, or at
    /// Audio::kMaxSeconds. Null when the bytes are not a whole standard MIDI file with notes.
    std::shared_ptr<AudioStream> stream(const QByteArray& smf);
    /// Loads and keeps the instruments the file selects at its start, in the background, without
    /// a sound; nothing when the bytes are not a standard MIDI file with notes.
    void preload(const QByteArray& smf);

    /// The whole file rendered at once (tests and tools). Empty when the file is not a regular
    /// file, too large, or not a standard MIDI file with notes.
    PcmBuffer renderFile(const QString& path);
    PcmBuffer render(QByteArrayView smf);

    /// FluidSynth's output gain: General MIDI music at about the level of the voice and the demo's
    /// sounds (FluidSynth's own default of 0.2 leaves it some 16 dB quieter).
    static constexpr double kGain = 1.4;

    /// The font used when none is chosen: the file named by the KARIO_SOUNDFONT environment
    /// variable when it exists, else the first of candidateSoundFonts() that exists; empty if none.
    static QString defaultSoundFont();
    /// Where the General MIDI fonts of Debian (and other distributions) are installed, best first.
    static QStringList candidateSoundFonts();
    /// A SoundFont 2 file (or its compressed SF3 form), by its first bytes.
    static bool isSoundFont2(const QString& path);

private:
    class Worker;
    std::unique_ptr<Worker> m_worker;
    QString m_soundFont;
};
