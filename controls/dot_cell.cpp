// SPDX-License-Identifier: MIT
// Printing one cell on the scratch surface and turning it into dots.
#include "controls/dot_cell.h"

#include "platform/base/text.h"
#include "platform/gui/fonts.h"
#include "platform/gui/ole_color.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace DotCell {

// Prints a cell's text in black on a white scratch image and copies each exactly black pixel to a
// strip as a coloured square dot. The face is chosen from a font mode and the Shift-JIS code of
// the text's first character. A Scratch is reused from cell to cell: clear() has to run before the
// next cell's print(), which applies the face, size and weight set until then and either draws or
// fetches a kept picture. stampDots() then enlarges the result onto the strip.
QString gothicFace()
{
    return QStringLiteral("ＭＳ ゴシック");
}

QString minchoFace()
{
    return QStringLiteral("ＭＳ 明朝");
}

// The whole text is compared, so only a cell holding exactly one of these characters is exchanged:
// "↓" becomes "→", while "↓↓" comes back unchanged.
QString substitute(const QString& cellText)
{
    if (cellText == QStringLiteral("丨"))
        return QStringLiteral("ー");
    if (cellText == QStringLiteral("｜"))
        return QStringLiteral("－");
    if (cellText == QStringLiteral("↓"))
        return QStringLiteral("→");
    if (cellText == QStringLiteral("↑"))
        return QStringLiteral("←");
    return cellText;
}

// Two bytes join as lead × 256 + trail: "あ" is 0x82 0xA0, so 130 × 256 + 160 = 33440 with
// doubleByte true, while "A" gives 65 and false. Empty text gives 0, and doubleByte may be null.
int sjisCode(const QString& cellText, bool* doubleByte)
{
    if (doubleByte)
        *doubleByte = false;
    if (cellText.isEmpty())
        return 0;
    // The first character only: a surrogate pair is one character (it encodes as one '?').
    const qsizetype firstLength = cellText.at(0).isHighSurrogate() && cellText.size() > 1 ? 2 : 1;
    const QByteArray bytes = Sjis::encode(QStringView(cellText).left(firstLength));
    if (bytes.isEmpty())
        return 0;
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (bytes.size() >= 2 && Sjis::isLeadByte(lead)) {
        if (doubleByte)
            *doubleByte = true;
        return lead * 256 + static_cast<unsigned char>(bytes[1]);
    }
    return lead;
}

QString faceForCell(int fontMode, const QString& cellText)
{
    bool doubleByte = false;
    const int code = sjisCode(cellText, &doubleByte);
    // Below 0x889F: symbols, full-width digits and letters, kana, Greek, Cyrillic, box drawing.
    const bool notKanji = doubleByte && code < 0x889F;
    // Single-byte text does not count as notKanji, so "A" takes the kanji's face: Gothic in mode
    // 2, Mincho in mode 3. In mode 4 "あ" (0x82A0) lies past the range and stays Mincho.
    switch (fontMode) {
    case 1:
        return minchoFace();
    case 2:
        return notKanji ? minchoFace() : gothicFace();
    case 3:
        return notKanji ? gothicFace() : minchoFace();
    case 4:
        // Full-width ０ … ｚ.
        return doubleByte && code >= 0x824F && code <= 0x829A ? gothicFace() : minchoFace();
    default:
        return gothicFace();
    }
}

Scratch::Scratch() : m_image(kScratchSize, kScratchSize, QImage::Format_RGB32), m_face(gothicFace())
{
    clear();
}

void Scratch::clear()
{
    // The fill is skipped if nothing was printed since the last clear, so whatever draws on the
    // image has to reset m_clean, as print() does.
    if (!m_clean)
        m_image.fill(Qt::white);
    m_clean = true;
    m_printTop = 0;
}

void Scratch::setFace(const QString& faceName)
{
    // Only a real change marks the font stale. print() builds it later, once for several changes
    // and not at all when a kept picture serves.
    if (faceName != m_face) {
        m_face = faceName;
        m_fontStale = true;
    }
}

void Scratch::setPointSize(qreal points)
{
    if (points != m_pointSize) {
        m_pointSize = points;
        m_fontStale = true;
    }
}

void Scratch::setBold(bool bold)
{
    if (bold != m_bold) {
        m_bold = bold;
        m_fontStale = true;
    }
}

QFont Scratch::font() const
{
    QFont f = Fonts::font(m_face, m_pointSize, m_bold);
    // Dots come from exactly black pixels only, so the text must be printed without smoothing.
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoSubpixelAntialias));
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setKerning(false);
    return f;
}

void Scratch::print(const QString& text)
{
    if (text.isEmpty())
        return;
    const bool wasClean = m_clean;
    m_clean = false;
    PrintKey key;
    // Pictures are kept and reused only for a white surface, where the key alone decides the
    // pixels. Text printed over earlier text also depends on what was there.
    if (wasClean) {
        key = {text, m_face, m_pointSize, m_bold, m_printTop};
        const auto kept = m_printed.constFind(key);
        if (kept != m_printed.cend()) {
            // Kept pictures are full copies of m_image, so size and format match. m_clean is
            // already false here, so the next clear() wipes this text too.
            std::memcpy(m_image.bits(), kept->constBits(), static_cast<size_t>(m_image.sizeInBytes()));
            return;
        }
    }
    if (m_fontStale) {
        m_font = font();
        m_ascent = QFontMetrics(m_font).ascent();
        m_fontStale = false;
    }
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(m_font);
    painter.setPen(Qt::black);
    // The top of the character cell at the print row, as a printed text line sits.
    painter.drawText(QPoint(0, m_printTop + m_ascent), text);
    painter.end();
    if (wasClean) {
        // The store is emptied as a whole once full, which bounds its memory without tracking use.
        if (m_printed.size() >= kMaxPrinted)
            m_printed.clear();
        m_printed.insert(key, m_image.copy());
    }
}

// Only dots are written; the rest of the strip stays. The black pixel in column 2, row 1 fills a
// kDotSize square at x + 2 × kDotPitch, y + kDotPitch.
void stampDots(QImage& strip, int x, int y, const QImage& scratch, QRgb color)
{
    if (strip.isNull() || scratch.isNull())
        return;
    // This may change the format of the caller's strip; the QRgb row pointers below rely on 32-bit
    // pixels.
    if (strip.format() != QImage::Format_RGB32 && strip.format() != QImage::Format_ARGB32)
        strip = strip.convertToFormat(QImage::Format_RGB32);
    const QImage source =
        scratch.format() == QImage::Format_RGB32 ? scratch : scratch.convertToFormat(QImage::Format_RGB32);
    const int cols = std::min(source.width(), kScratchSize);
    const int rows = std::min(source.height(), kScratchSize);
    const QRgb dot = color | 0xFF000000u;
    // One detach of the strip, then plain row pointers.
    uchar* const bits = strip.bits();
    const qsizetype stride = strip.bytesPerLine();
    const int width = strip.width();
    const int height = strip.height();
    for (int j = 0; j < rows; ++j) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(j));
        const int top = y + kDotPitch * j;
        for (int i = 0; i < cols; ++i) {
            if ((line[i] & 0x00FFFFFFu) != 0)
                continue;
            const int left = x + kDotPitch * i;
            // The limits cut each square to the strip, so x and y may be negative or reach past
            // its edges.
            for (int row = std::max(top, 0); row < std::min(top + kDotSize, height); ++row) {
                auto* out = reinterpret_cast<QRgb*>(bits + stride * row);
                for (int col = std::max(left, 0); col < std::min(left + kDotSize, width); ++col)
                    out[col] = dot;
            }
        }
    }
}

QRgb toRgb(int32_t color)
{
    return OleColor::toQColor(color).rgb();
}

} // namespace DotCell
