// SPDX-License-Identifier: MIT
// A General MIDI sound font cut down to the presets of a few programs, without copying its
// samples: the synthesiser builds its preset structures for every preset a font holds, which for
// a whole General MIDI font costs megabytes that a few sounds never use.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <array>
#include <bitset>
#include <memory>
#include <optional>
#include <vector>

class QIODevice;

namespace SoundFontSubset {

/// MIDI program numbers (0-127).
using Programs = std::bitset<128>;
/// MIDI key numbers (0-127).
using Keys = std::bitset<128>;
/// For each program, the keys its presets are to sound.
using ProgramKeys = std::array<Keys, 128>;

/// Every key, for every program.
ProgramKeys everyKey();

/// Where the three lists of a SoundFont 2 (or SF3) file lie: each from its "LIST" to the end of
/// its padding.
struct Layout
{
    qint64 fileSize = 0;
    qint64 infoAt = 0;
    qint64 infoBytes = 0;
    qint64 sdtaAt = 0;
    qint64 sdtaBytes = 0;
    qint64 pdtaAt = 0;
    qint64 pdtaBytes = 0;
};

/// The font's preset data is read whole; larger claims are not a sound font's.
inline constexpr qint64 kMaxPresetDataBytes = qint64(16) * 1024 * 1024;

/// Reads the chunk table only (a few headers, never the samples); nothing when the file is not a
/// RIFF 'sfbk' with LIST INFO, LIST sdta (smpl, optional sm24) and LIST pdta, in that order,
/// within the file.
std::optional<Layout> readLayout(QIODevice& file);

/// A new pdta list (its "LIST" header included) that holds only the presets, of any bank, whose
/// program number is in `programs`, the instruments they use and the samples those use, renumbered,
/// with the terminal records. `pdtaBody` is what follows "LIST" size "pdta" in the font. Nothing
/// when any table, size or index of the preset data is out of order or out of range.
///
/// Of those presets and instruments, only the zones that can sound with the program's `keys` stay:
/// a zone sounds for the keys of its key range (the whole keyboard without one), and an
/// instrument's zone only for the keys that reach it through a kept preset zone. Global zones
/// always stay, and so does a preset zone without a key range; a preset left without a zone is
/// kept all the same, so that the synthesiser's fallbacks find the presets they find in the font.
std::optional<QByteArray> subsetPresetData(QByteArrayView pdtaBody, const Programs& programs,
                                           const ProgramKeys& keys = everyKey());

/// One piece of the image: `bytes` at `at`, from the original file at `fileOffset`, or from the
/// image's own memory at `memoryOffset` when `fileOffset` is negative.
struct Segment
{
    qint64 at = 0;
    qint64 bytes = 0;
    qint64 fileOffset = -1;
    qint64 memoryOffset = 0;
};

/// A whole SoundFont 2 file as the synthesiser reads it: the original's INFO and sample data by
/// their places in that file, and the cut-down preset data in memory.
struct Image
{
    QString path;
    qint64 fileSize = 0;
    qint64 modifiedMs = 0; ///< the original's, to notice it being replaced
    Programs programs;
    QByteArray memory; ///< the RIFF header and the new pdta list
    std::vector<Segment> segments;
    qint64 size = 0;
};

/// The image of the font at `path` with the presets of `programs`, cut to their `keys`; nothing
/// when the file cannot be read or cut (the whole font is then loaded by its path).
std::optional<Image> build(const QString& path, const Programs& programs, const ProgramKeys& keys = everyKey());

/// Reads an image as a file: the original is opened anew for each reader, and refused when it is
/// no longer the file the image was made of.
class Reader
{
public:
    explicit Reader(std::shared_ptr<const Image> image);
    bool open();
    /// Exactly `count` bytes, or false with the position unchanged.
    bool read(char* out, qint64 count);
    /// As fseek: origin SEEK_SET, SEEK_CUR or SEEK_END; never past either end.
    bool seek(qint64 offset, int origin);
    qint64 tell() const { return m_pos; }

private:
    std::shared_ptr<const Image> m_image;
    QFile m_file;
    qint64 m_pos = 0;
};

/// An image offered to the synthesiser's loader under a name of its own, for as long as this is
/// alive: the synthesiser opens the font again whenever a program change selects a preset whose
/// samples are not loaded. Images of the same font and programs share one name.
class Published
{
public:
    ~Published();
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;
    const QByteArray& name() const { return m_name; }
    const std::shared_ptr<const Image>& image() const { return m_image; }

private:
    friend std::shared_ptr<const Published> publish(Image image);

    Published(QByteArray name, std::shared_ptr<const Image> image);
    QByteArray m_name;
    std::shared_ptr<const Image> m_image;
};

std::shared_ptr<const Published> publish(Image image);

/// How many images are published at the moment.
std::size_t publishedCount();

/// A reader of the image published under `name`, opened; null for any other name (an ordinary
/// path, for the synthesiser's own loader) or when the original cannot be opened.
std::unique_ptr<Reader> open(const char* name);

} // namespace SoundFontSubset
