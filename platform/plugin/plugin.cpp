// SPDX-License-Identifier: MIT
// Drawing a ticket from a plug-in's layout, on any paint device and without widgets.
#include "platform/plugin/plugin.h"

#include "platform/gui/fonts.h"
#include "platform/plugin/plugin_barcode.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace TicketPlugin {
namespace {

// Paints a ticket by walking the plug-in's elements in list order, so a later element covers an
// earlier one. drawTicket() clips to the ticket, fills the paper and lets std::visit pick the
// draw() overload for each element's type; a new element type therefore needs an overload here.
// Texts and barcode data are templates that expand() fills from the ticket's fields at drawing
// time. Changes to the painter's state stay between save() and restore(), so one element does not
// affect the next.
QString faceName(Face face)
{
    switch (face) {
    case Face::Mincho:
        return u"ＭＳ 明朝"_s;
    case Face::PGothic:
        return u"ＭＳ Ｐゴシック"_s;
    case Face::Gothic:
        break;
    }
    return u"ＭＳ ゴシック"_s;
}

QFont ticketFont(Face face, int pixelSize, bool bold)
{
    QFont font(Fonts::family(faceName(face)));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setKerning(false);
    return font;
}

/// A text centred vertically in its box: condensed to the box's width and, when even the font is
/// higher than the box, shrunk to its height. Ticket printers condense long names the same way.
void drawFitted(QPainter& painter, const QRect& box, const QString& text, const QFont& font, Align align,
                const QColor& color)
{
    if (text.isEmpty())
        return;
    const QFontMetricsF metrics(font, painter.device());
    const qreal width = metrics.horizontalAdvance(text);
    const qreal height = metrics.ascent() + metrics.descent();
    if (width <= 0 || height <= 0)
        return;
    // A text of 150 × 16 in a box of 100 × 16 keeps its height and is squeezed to two thirds of
    // its width. In a box of 100 × 8 both scales are 0.5: scaleX starts from scaleY, so a shrunk
    // text never looks stretched.
    const qreal scaleY = std::min<qreal>(1.0, box.height() / height);
    const qreal scaleX = std::min<qreal>(scaleY, box.width() / width);
    const qreal drawnWidth = width * scaleX;
    qreal left = box.left();
    if (align == Align::Center)
        left += (box.width() - drawnWidth) / 2;
    else if (align == Align::Right)
        left += box.width() - drawnWidth;
    const qreal top = box.top() + (box.height() - height * scaleY) / 2;

    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(font);
    painter.setPen(color);
    painter.translate(left, top);
    painter.scale(scaleX, scaleY);
    painter.drawText(QPointF(0, metrics.ascent()), text);
    painter.restore();
}

void draw(QPainter& painter, const Plugin& plugin, const TextElement& e, const TicketFields& fields)
{
    drawFitted(painter, e.box, expand(e.text, plugin, fields), ticketFont(e.face, e.size, e.bold), e.align, e.color);
}

void draw(QPainter& painter, const Plugin&, const LineElement& e, const TicketFields&)
{
    // Indexed by the number of e.style, so the order here must match the LineStyle enum.
    static constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine};
    // A flat cap stops at the end points; Qt's default square cap would add half the line's width
    // beyond them.
    QPen pen(e.color, e.width, kStyles[static_cast<int>(e.style)], Qt::FlatCap);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(pen);
    painter.drawLine(e.from, e.to);
    painter.restore();
}

void draw(QPainter& painter, const Plugin&, const BoxElement& e, const TicketFields&)
{
    if (e.fill)
        painter.fillRect(e.box, *e.fill);
    // Half the box, rounded up, is enough to fill it: a border of 4 on a 5 × 5 box becomes 3, and
    // rows 0–2 and 2–4 meet in the middle.
    const int b = std::min({e.border, (e.box.width() + 1) / 2, (e.box.height() + 1) / 2});
    if (b <= 0)
        return;
    // The border lies inside the box, in whole pixels.
    const QRect& r = e.box;
    painter.fillRect(QRect(r.left(), r.top(), r.width(), b), e.color);
    painter.fillRect(QRect(r.left(), r.bottom() - b + 1, r.width(), b), e.color);
    painter.fillRect(QRect(r.left(), r.top(), b, r.height()), e.color);
    painter.fillRect(QRect(r.right() - b + 1, r.top(), b, r.height()), e.color);
}

/// What is written under the bars: the data without NW-7's start and stop letters.
QString readable(const QString& data, Symbology symbology)
{
    if (symbology != Symbology::Nw7 || data.size() < 2)
        return data;
    // "A0123B" is written as "0123".
    return data.mid(1, data.size() - 2);
}

void draw(QPainter& painter, const Plugin& plugin, const BarcodeElement& e, const TicketFields& fields)
{
    const PlgInfo& info = plugin.info;
    // A route or stop the barcode cannot carry gets no barcode rather than a wrong one.
    if (fields.route < 1 || fields.route > info.RouteMax || fields.stop < info.StopFrom || fields.stop > info.StopTo)
        return;
    const QString data = expand(e.data, plugin, fields);
    // The parser checked the template's literals, but a date or time that cannot be read is
    // inserted as it came, so the finished data is checked again.
    for (const QChar c : data)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return;
    const std::optional<TicketBarcode::Symbol> symbol = TicketBarcode::encode(e.symbology, data.toLatin1());
    if (!symbol)
        return;
    QRect bars = e.box;
    // Keeps the text's rows and one blank row free below the bars: in a box 40 high with text size
    // 8, the bars get 31 rows and the text the last 8.
    if (e.showText)
        bars.setHeight(e.box.height() - e.textSize - 1);
    TicketBarcode::paint(painter, bars, *symbol, e.color);
    if (e.showText)
        drawFitted(painter, QRect(e.box.left(), e.box.bottom() - e.textSize + 1, e.box.width(), e.textSize),
                   readable(data, e.symbology), ticketFont(Face::Gothic, e.textSize, false), Align::Center, e.color);
}

} // namespace

void drawTicket(const Plugin& plugin, QPainter& painter, const TicketFields& fields)
{
    const QRect ticket(0, 0, plugin.info.Width, plugin.info.Height);
    painter.save();
    painter.setClipRect(ticket, Qt::IntersectClip);
    painter.fillRect(ticket, plugin.paper);
    for (const Element& element : plugin.elements)
        std::visit([&](const auto& e) { draw(painter, plugin, e, fields); }, element);
    painter.restore();
}

// Loads and checks the whole file, so a broken rule in any part of it gives nullopt, while a valid
// plug-in without remarks gives an empty string.
std::optional<QString> remarksOf(const QString& pluginPath)
{
    LoadResult loaded = load(pluginPath);
    if (!loaded.ok())
        return std::nullopt;
    return loaded.plugin->remarks;
}

std::optional<QStringList> companiesOf(const QString& pluginPath)
{
    LoadResult loaded = load(pluginPath);
    if (!loaded.ok())
        return std::nullopt;
    return loaded.plugin->companies;
}

} // namespace TicketPlugin
