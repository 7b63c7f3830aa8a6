// SPDX-License-Identifier: MIT
// One dot cell: the 18 × 18 scratch surface a cell's characters are printed on, the dot rule that
// turns its black pixels into dots on the strip, and the face rules by Shift_JIS code.
#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QString>

#include <cstdint>

namespace DotCell {

/// Face names as the system knows them; platform/fonts maps them onto installed fonts.
QString gothicFace();
QString minchoFace();

/// Scratch pixels per cell side, and strip pixels per dot (2 lit, 1 gap).
inline constexpr int kScratchSize = 18;
inline constexpr int kDotPitch = 3;
inline constexpr int kDotSize = 2;

/// A cell whose whole text is a vertical stroke or arrow is drawn as the same form turned a quarter
/// turn counter-clockwise; any other text is returned unchanged.
QString substitute(const QString& cellText);

/// Shift_JIS code of the cell's first character: lead × 256 + trail for a double-byte character,
/// 0 … 255 for a single-byte one. `doubleByte` tells which; an empty cell gives 0.
int sjisCode(const QString& cellText, bool* doubleByte = nullptr);

/// The face of a name cell under the face rule `fontMode` (0 … 4; other values act as 0).
QString faceForCell(int fontMode, const QString& cellText);

/// The 18 × 18 surface a cell is printed on in black on white and read back pixel by pixel. It
/// keeps its face, size, weight and print row between cells, as the lead-in drawing relies on.
class Scratch
{
public:
    Scratch();

    /// White again; the print position returns to the top.
    void clear();
    /// Prints the text in black, its character cell's top at the print row, from the left edge.
    /// What a text printed on the clean surface looks like is kept, so printing it again in the
    /// same face, size, weight and row only copies the pixels.
    void print(const QString& text);

    void setFace(const QString& faceName);
    QString face() const { return m_face; }
    void setPointSize(qreal points);
    qreal pointSize() const { return m_pointSize; }
    void setBold(bool bold);
    bool bold() const { return m_bold; }
    void setPrintTop(int y) { m_printTop = y; }
    int printTop() const { return m_printTop; }

    /// The font that print() uses: never anti-aliased, so every pixel is black or white.
    QFont font() const;
    const QImage& image() const { return m_image; }

private:
    struct PrintKey
    {
        QString text;
        QString face;
        qreal points = 0;
        bool bold = false;
        int top = 0;
        bool operator==(const PrintKey&) const = default;
        friend size_t qHash(const PrintKey& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.text, key.face, key.points, key.bold, key.top);
        }
    };
    // Enough for every character of a route's names in the faces and sizes in use (about 1.5 MB).
    static constexpr qsizetype kMaxPrinted = 1024;

    QImage m_image;
    bool m_clean = false; // the constructor's clear() fills the new image
    QHash<PrintKey, QImage> m_printed;
    QString m_face;
    qreal m_pointSize = 14.25;
    bool m_bold = false;
    int m_printTop = 0;
    // print() runs once per cell; the font and its ascent are rebuilt only after a change.
    QFont m_font;
    int m_ascent = 0;
    bool m_fontStale = true;
};

/// The dot rule: for each scratch pixel (i, j) that is exactly black, a 2 × 2 square at
/// (x + 3i, y + 3j) on the strip in `color`. Other pixels leave the strip as it is.
void stampDots(QImage& strip, int x, int y, const QImage& scratch, QRgb color);

/// 0x00BBGGRR as a pixel value.
QRgb toRgb(int32_t color);

} // namespace DotCell
