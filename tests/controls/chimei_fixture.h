// SPDX-License-Identifier: MIT
// Expected dot strips for the stop-name display tests, built cell by cell from the scratch surface.
#pragma once

#include "controls/chimei.h"
#include "controls/dot_cell.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

namespace ChimeiFixture {

inline constexpr int32_t kBack = 0x404040;
inline constexpr int32_t kFore = 0x80C0FF;
inline constexpr int32_t kTsugiwa = 0x79B9FF;

/// One cell as it should appear: text printed in a face at a size and row, turned into dots at x, y.
struct Cell
{
    int x = 0;
    QString text;
    QString face = DotCell::gothicFace();
    int32_t color = kFore;
    qreal points = 14;
    bool bold = false;
    int top = 0;
    int y = 0;
};

inline QImage cellScratch(const Cell& cell)
{
    DotCell::Scratch scratch;
    scratch.setFace(cell.face);
    scratch.setPointSize(cell.points);
    scratch.setBold(cell.bold);
    scratch.setPrintTop(cell.top);
    scratch.print(cell.text);
    return scratch.image();
}

inline QImage strip(int width, const QList<Cell>& cells, int32_t back = kBack)
{
    QImage image(width, 56, QImage::Format_RGB32);
    image.fill(DotCell::toRgb(back));
    for (const Cell& cell : cells)
        DotCell::stampDots(image, cell.x, cell.y, cellScratch(cell), DotCell::toRgb(cell.color));
    return image;
}

/// The lead-in "次は" in the Gothic face, both characters at full size.
inline QList<Cell> tsugiwaCells()
{
    return {{0, QStringLiteral("次"), DotCell::gothicFace(), kTsugiwa},
            {54, QStringLiteral("は"), DotCell::gothicFace(), kTsugiwa}};
}

/// The columns [x, x + width) of the strip.
inline QImage columns(const QImage& image, int x, int width)
{
    return image.copy(x, 0, width, image.height());
}

/// Smallest rectangle holding every pixel that differs from the background.
inline QRect inkBounds(const QImage& image, int32_t back = kBack)
{
    const QRgb bg = DotCell::toRgb(back);
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != bg)
                bounds = bounds.united(QRect(x, y, 1, 1));
    return bounds;
}

/// A control with the main window's stored colours.
inline void setUpColors(ChimeiCtl_DX& control)
{
    control.ReadProperties({{QStringLiteral("backcolor"), kBack}, {QStringLiteral("forecolor"), kFore}});
}

} // namespace ChimeiFixture
