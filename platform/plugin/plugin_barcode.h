// SPDX-License-Identifier: MIT
// The barcodes of the ticket plug-ins, encoded by libzint and drawn in whole pixels per module where
// the box allows, so the bars stay crisp and evenly spaced.
#pragma once

#include "platform/plugin/plugin_format.h"

#include <QByteArray>
#include <QList>
#include <QRectF>

#include <optional>

class QPainter;

namespace TicketBarcode {

/// An encoded symbol: its dark areas in module units.
struct Symbol
{
    int modulesWide = 0;
    int modulesHigh = 0; ///< 1 for a linear symbol, whose bars span the whole height
    bool twoDimensional = false;
    QList<QRectF> dark; ///< a linear symbol's bars have y 0 and height 1
};

/// Encodes the data; nullopt when the symbology refuses it.
std::optional<Symbol> encode(TicketPlugin::Symbology symbology, const QByteArray& data);

/// Paints the symbol into the box: centred, the largest whole number of pixels per module that fits
/// (a fraction when not even one does); a two-dimensional symbol keeps its modules square.
void paint(QPainter& painter, const QRect& box, const Symbol& symbol, const QColor& color);

} // namespace TicketBarcode
