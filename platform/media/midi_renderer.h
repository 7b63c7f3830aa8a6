// SPDX-License-Identifier: MIT
// Standard MIDI files rendered to samples by FluidSynth with a General MIDI sound font.
#pragma once

#include "platform/media/audio_decoder.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <memory>

/// One synthesiser with its sound font loaded, reused for every file (loading a large font takes
/// a good part of a second). Renders a whole file ahead of playing it, faster than real time.
class MidiRenderer
{
public:
    /// Loads the font; isAvailable() tells whether that worked.
    explicit MidiRenderer(const QString& soundFont);
    ~MidiRenderer();
    MidiRenderer(const MidiRenderer&) = delete;
    MidiRenderer& operator=(const MidiRenderer&) = delete;

    bool isAvailable() const;
    QString soundFont() const { return m_soundFont; }

    /// The samples of a standard MIDI file, with the release of its last notes. Empty when the
    /// file is not a regular file, too large, or not a standard MIDI file FluidSynth can read.
    /// Output longer than Audio::kMaxSeconds is cut.
    PcmBuffer renderFile(const QString& path);
    PcmBuffer render(QByteArrayView smf);

    /// The font used when none is chosen: the file named by the KARIO_SOUNDFONT environment
    /// variable when it exists, else the first of candidateSoundFonts() that exists; empty if none.
    static QString defaultSoundFont();
    /// Where the General MIDI fonts of Debian (and other distributions) are installed, best first.
    static QStringList candidateSoundFonts();

private:
    struct Synth;
    std::unique_ptr<Synth> m_synth;
    QString m_soundFont;
};
