// SPDX-License-Identifier: MIT
// libzint behind one encode call. The symbol is taken as vectors (public API) and brought to
// module units, so the drawing is ours and scales to any box.
#include "platform/plugin/plugin_barcode.h"

#include <QPainter>

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace TicketBarcode {
namespace {

// Turns data into a barcode in module units with encode() and scales that onto a painter with
// paint(). The zint symbol lives only inside encode(): SymbolPtr frees it on every return path,
// and the dark rectangles are copied out before that. A linear symbol is stored one module high
// and stretched to the box, while a QR code keeps its rows. As Symbol holds no pixels, one encoded
// symbol can be painted at different sizes.
struct SymbolDeleter
{
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};
using SymbolPtr = std::unique_ptr<zint_symbol, SymbolDeleter>;

int zintSymbology(TicketPlugin::Symbology symbology)
{
    switch (symbology) {
    case TicketPlugin::Symbology::Code128:
        return BARCODE_CODE128;
    case TicketPlugin::Symbology::Nw7:
        return BARCODE_CODABAR;
    case TicketPlugin::Symbology::Itf:
        return BARCODE_C25INTER;
    case TicketPlugin::Symbology::Code39:
        return BARCODE_CODE39;
    case TicketPlugin::Symbology::Qr:
        return BARCODE_QRCODE;
    }
    return BARCODE_CODE128;
}

} // namespace

std::optional<Symbol> encode(TicketPlugin::Symbology symbology, const QByteArray& data)
{
    if (data.isEmpty() || data.size() > 1024)
        return std::nullopt;
    const SymbolPtr symbol(ZBarcode_Create());
    if (!symbol)
        return std::nullopt;
    symbol->symbology = zintSymbology(symbology);
    // With no text, whitespace or border from zint, the vector spans just the modules, which the
    // division into perModule relies on.
    symbol->show_hrt = 0;
    symbol->whitespace_width = 0;
    symbol->whitespace_height = 0;
    symbol->border_width = 0;
    symbol->scale = 1.0F;
    const int encoded =
        ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()));
    // Results below ZINT_ERROR are warnings and still give a symbol. The vector can be built only
    // after encoding, and it belongs to the symbol.
    if (encoded >= ZINT_ERROR || ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR)
        return std::nullopt;
    const zint_vector* vector = symbol->vector;
    if (!vector || symbol->width <= 0 || symbol->rows <= 0 || vector->width <= 0 || vector->height <= 0)
        return std::nullopt;

    Symbol out;
    out.twoDimensional = symbology == TicketPlugin::Symbology::Qr;
    out.modulesWide = symbol->width;
    out.modulesHigh = out.twoDimensional ? symbol->rows : 1;
    // A vector 136 wide for 68 modules gives 2 per module, so a bar at x 10 with width 4 becomes
    // module 5, 2 modules wide.
    const double perModule = double(vector->width) / symbol->width;
    const double high = out.twoDimensional ? perModule : double(vector->height);
    for (const zint_vector_rect* r = vector->rectangles; r; r = r->next) {
        if (r->colour > 0 && r->colour != 7) // white or coloured areas: paper
            continue;
        // Module edges are whole numbers; rounding removes the float noise of the vectors.
        const double x = std::round(r->x / perModule);
        const double w = std::round(r->width / perModule);
        const double y = out.twoDimensional ? std::round(r->y / high) : 0.0;
        const double h = out.twoDimensional ? std::round(r->height / high) : 1.0;
        if (w > 0 && h > 0)
            out.dark.append(QRectF(x, y, w, h));
    }
    if (out.dark.isEmpty())
        return std::nullopt;
    return out;
}

void paint(QPainter& painter, const QRect& box, const Symbol& symbol, const QColor& color)
{
    if (symbol.modulesWide <= 0 || symbol.modulesHigh <= 0 || box.isEmpty())
        return;
    double unitX = double(box.width()) / symbol.modulesWide;
    double unitY = symbol.twoDimensional ? double(box.height()) / symbol.modulesHigh : double(box.height());
    // A 25 × 25 code in a 100 × 60 box gets min(4, 2.4) = 2.4, floored below to 2: it is drawn 50
    // × 50, 25 from the left and 5 from the top.
    if (symbol.twoDimensional)
        unitX = unitY = std::min(unitX, unitY);
    // 90 modules in 200 pixels get 2 each, not 2.2. Below one pixel the fraction stays, since
    // flooring would give 0 and draw nothing.
    if (unitX >= 1.0)
        unitX = std::floor(unitX);
    if (symbol.twoDimensional && unitY >= 1.0)
        unitY = unitX;
    const double width = unitX * symbol.modulesWide;
    const double height = symbol.twoDimensional ? unitY * symbol.modulesHigh : unitY;
    const double left = box.left() + std::floor((box.width() - width) / 2);
    const double top = box.top() + std::floor((box.height() - height) / 2);

    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (const QRectF& r : symbol.dark)
        painter.drawRect(QRectF(left + r.x() * unitX, top + r.y() * unitY, r.width() * unitX, r.height() * unitY));
    painter.restore();
}

} // namespace TicketBarcode
