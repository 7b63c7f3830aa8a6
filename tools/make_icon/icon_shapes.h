// SPDX-License-Identifier: MIT
// The program's icon as a list of filled shapes on a 256 × 256 canvas: a fare display's face with
// its lit stop-name dots and three amber segment digits. The same list is written as SVG and painted
// into the PNG sizes, so the two never differ.
#pragma once

#include <QColor>
#include <QList>
#include <QPolygonF>
#include <QRectF>

namespace IconShapes {

inline constexpr int kCanvas = 256;

struct Shape
{
    enum class Kind
    {
        RoundedRect,
        Polygon,
        Circle
    };
    Kind kind = Kind::RoundedRect;
    QColor fill;
    QRectF rect;      ///< RoundedRect and Circle (its bounding square)
    qreal radius = 0; ///< RoundedRect
    QPolygonF points; ///< Polygon
};

/// The shapes from back to front.
QList<Shape> shapes();

} // namespace IconShapes
