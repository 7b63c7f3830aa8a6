// SPDX-License-Identifier: MIT
// The segment glyphs of the digit controls, each rendered once per face, size, colours and scale
// as one cell-sized image and shared by every control that shows them: eighteen fare cells in full
// screen would otherwise hold eighteen copies of the same few megabytes.
#pragma once

#include <QChar>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QSize>

#include <cstdint>
#include <memory>

namespace DegitGlyphs {

struct Key
{
    int16_t style = 0; ///< DegitStyle: 0 and 1 the seven-segment faces, 2 the fourteen-segment one
    int16_t size = 0;  ///< DegitSize row, 0 … 3
    int32_t base = 0;  ///< the unlit pattern's colour (OLE)
    int32_t fore = 0;  ///< the lit segments' colour (OLE)
    bool bold = true;
    qreal scale = 1; ///< device pixels per cell pixel: the screen's pixel ratio times the view scale
    bool operator==(const Key&) const = default;
};

/// The glyphs of one key, in device pixels (a cell's size times the key's scale).
class Set
{
public:
    explicit Set(const Key& key);

    const Key& key() const { return m_key; }
    /// Every segment in the base colour: what an empty cell shows.
    const QImage& unlit() const { return m_unlit; }
    /// The character's lit segments in the fore colour on transparent; a space is empty.
    const QImage& lit(QChar c);

private:
    QImage render(QChar c) const;

    Key m_key;
    QFont m_font;
    QRectF m_box; ///< the unlit pattern's outline box in m_font, mapped onto the cell
    QImage m_unlit;
    QHash<QChar, QImage> m_lit;
};

/// The set for the key, shared with every other holder of the same key. Sets nobody holds any more
/// are gone, so a scale left behind (full screen, say) gives its memory back. The GUI thread only.
std::shared_ptr<Set> shared(const Key& key);

/// The cell's size in device pixels at the scale.
QSize deviceSize(const QSize& logical, qreal scale);

} // namespace DegitGlyphs
