// SPDX-License-Identifier: MIT
#include "tools/make_icon/icon_shapes.h"

#include <array>

namespace IconShapes {
namespace {

// One palette for every shape below; the lit and unlit pairs differ only in colour, so dark dots
// and segments still get shapes of their own.
const QColor kCase(24, 24, 24);
const QColor kFace(52, 52, 52);
const QColor kNameField(20, 20, 20);
const QColor kDotLit(255, 255, 0); // the stop-name colour of the demo
const QColor kDotUnlit(60, 60, 40);
const QColor kCell(30, 30, 30);
const QColor kSegmentLit(248, 210, 114); // the fare digits' colour
const QColor kSegmentUnlit(62, 58, 48);
const QColor kTicketStrip(235, 235, 235);

Shape roundedRect(const QRectF& rect, qreal radius, const QColor& fill)
{
    Shape s;
    s.kind = Shape::Kind::RoundedRect;
    s.rect = rect;
    s.radius = radius;
    s.fill = fill;
    return s;
}

Shape circle(QPointF centre, qreal r, const QColor& fill)
{
    Shape s;
    s.kind = Shape::Kind::Circle;
    s.rect = QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    s.fill = fill;
    return s;
}

Shape polygon(const QPolygonF& points, const QColor& fill)
{
    Shape s;
    s.kind = Shape::Kind::Polygon;
    s.points = points;
    s.fill = fill;
    return s;
}

/// One segment of a seven-segment digit as a pointed bar from `a` to `b`, `w` thick.
QPolygonF segment(QPointF a, QPointF b, qreal w)
{
    const qreal h = w / 2;
    // The exact comparison holds because callers pass the same variable for both ends. The points
    // must run left to right or top to bottom, since the shoulders are set inward by `h` from `a`
    // and back from `b`.
    if (a.y() == b.y()) // horizontal
        return QPolygonF({{a.x(), a.y()},
                          {a.x() + h, a.y() - h},
                          {b.x() - h, b.y() - h},
                          {b.x(), b.y()},
                          {b.x() - h, b.y() + h},
                          {a.x() + h, a.y() + h}});
    return QPolygonF({{a.x(), a.y()},
                      {a.x() + h, a.y() + h},
                      {b.x() + h, b.y() - h},
                      {b.x(), b.y()},
                      {b.x() - h, b.y() - h},
                      {a.x() - h, a.y() + h}});
}

// Segments a … g lit for the digits the icon shows.
constexpr std::array<std::array<bool, 7>, 10> kDigitSegments{{
    {true, true, true, true, true, true, false},     // 0
    {false, true, true, false, false, false, false}, // 1
    {true, true, false, true, true, false, true},    // 2
    {true, true, true, true, false, false, true},    // 3
    {false, true, true, false, false, true, true},   // 4
    {true, false, true, true, false, true, true},    // 5
    {true, false, true, true, true, true, true},     // 6
    {true, true, true, false, false, false, false},  // 7
    {true, true, true, true, true, true, true},      // 8
    {true, true, true, true, false, true, true},     // 9
}};

// Appends the cell, the strip on it, then all seven segments, back to front. `digit` must be 0 to
// 9, as `at()` throws for anything else.
void addDigit(QList<Shape>& out, const QRectF& cell, int digit)
{
    out.append(roundedRect(cell, 6, kCell));
    out.append(roundedRect(QRectF(cell.left() + 6, cell.top() + 6, cell.width() - 12, 10), 2, kTicketStrip));
    const qreal w = 9;
    const qreal l = cell.left() + 14, r = cell.right() - 14;
    // For the cell at (30, 116) sized 62 by 92 this gives l 44, r 78, t 144, b 198 and m 171. The
    // strip ends at 132, clear of the top segment's edge at 139.5.
    const qreal t = cell.top() + 28, b = cell.bottom() - 10, m = (t + b) / 2;
    // The order must match the columns of `kDigitSegments`: top, upper right, lower right, bottom,
    // lower left, upper left, middle.
    const std::array<QPolygonF, 7> segs{
        segment({l, t}, {r, t}, w), segment({r, t}, {r, m}, w), segment({r, m}, {r, b}, w), segment({l, b}, {r, b}, w),
        segment({l, m}, {l, b}, w), segment({l, t}, {l, m}, w), segment({l, m}, {r, m}, w)};
    for (std::size_t i = 0; i < segs.size(); ++i)
        out.append(polygon(segs[i], kDigitSegments.at(digit).at(i) ? kSegmentLit : kSegmentUnlit));
}

} // namespace

// Builds the list from the case inward, each background ahead of what lies on it; a new shape has
// to go after whatever it should cover.
QList<Shape> shapes()
{
    QList<Shape> out;
    out.append(roundedRect(QRectF(8, 28, 240, 200), 28, kCase));
    out.append(roundedRect(QRectF(18, 38, 220, 180), 20, kFace));

    // The stop-name dots: a lit band across the middle rows, as a scrolling name looks from afar.
    out.append(roundedRect(QRectF(30, 50, 196, 56), 8, kNameField));
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 14; ++col) {
            // The middle rows go dark only at columns 4 and 9; the outer rows light columns 1, 2,
            // 6, 7, 11 and 12.
            const bool lit = (row == 1 || row == 2) ? (col % 5 != 4) : (col % 5 == 1 || col % 5 == 2);
            out.append(circle(QPointF(39 + col * 13.7, 59 + row * 12.7), 4.6, lit ? kDotLit : kDotUnlit));
        }

    // A fare of 230 in three cells.
    const std::array<int, 3> fare{2, 3, 0};
    // The cells start at 30, 97 and 164; the last ends at 226, flush with the name field's right
    // edge.
    for (int i = 0; i < 3; ++i)
        addDigit(out, QRectF(30 + i * 67, 116, 62, 92), fare.at(i));
    return out;
}

} // namespace IconShapes
