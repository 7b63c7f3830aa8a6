// SPDX-License-Identifier: MIT
// The built-in panel picture of display model 905: a dark grey face between black bands, the
// framed stop-name box with 次は, the 3 × 6 fare table headed 整理券／運賃 with a dark ticket-number
// strip and an unlit segment field in every cell, and the children's fare note. Every place comes
// from PanelGeometry, the same table the window places its controls by. It is drawn by code on the
// display's scaled painter, so its lines and its print are as sharp as the digits over it at every
// scale, and no picture of it is kept.
#include "core/panel_artwork.h"

#include "platform/gui/fonts.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

using namespace PanelGeometry;

const QColor kBand(0, 0, 0);
const QColor kFace(46, 46, 46);
const QColor kRule(150, 150, 150);
const QColor kBoxInside(30, 30, 30);
const QColor kNameField(96, 96, 96);
const QColor kTicketStrip(16, 16, 16);
const QColor kUnlitFace(24, 24, 24);
const QColor kUnlitSegment(58, 58, 58);
const QColor kBezel(90, 90, 90);
const QColor kPrint(236, 236, 236);

constexpr int kTopBand = 6;
constexpr int kBottomBand = 277;

// The fare table: row and column boundaries between the controls' places.
constexpr int kTableLeft = 5;
constexpr int kTableRight = 534;
constexpr int kHeadingRight = 43;
constexpr std::array<int, 4> kRowEdges{97, 152, 203, 257};

int columnEdge(int c)
{
    if (c == 0)
        return kHeadingRight;
    if (c == 6)
        return kTableRight;
    // Half way between the right edge of one digit and the left edge of the next.
    return (degitRect(c).right() + 1 + degitRect(c + 1).left()) / 2;
}

// The rules are filled whole pixels rather than stroked, so at every scale they cover exactly the
// pixels they cover at ×1 and stay in line with the controls.
void drawFrame(QPainter& p, const QRect& outer, int thickness)
{
    p.fillRect(outer.left(), outer.top(), outer.width(), thickness, kRule);
    p.fillRect(outer.left(), outer.bottom() + 1 - thickness, outer.width(), thickness, kRule);
    p.fillRect(outer.left(), outer.top(), thickness, outer.height(), kRule);
    p.fillRect(outer.right() + 1 - thickness, outer.top(), thickness, outer.height(), kRule);
}

// Where the lead-in is drawn in dots, a bus seen from the side stands left of the dot field instead.
void drawBusMark(QPainter& p, const QRect& area)
{
    const QRectF body(area.center().x() - 24.5, area.center().y() - 13.5, 49, 24);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kPrint);
    p.drawRoundedRect(body, 5, 5);
    // The windows along the side and the door at the front (left).
    p.setBrush(kBoxInside);
    for (int k = 0; k < 4; ++k)
        p.drawRect(QRectF(body.left() + 13 + 8.5 * k, body.top() + 4, 6.5, 7));
    p.drawRect(QRectF(body.left() + 4, body.top() + 4, 6, 15));
    // The wheels, standing out of the body's lower edge.
    p.setPen(QPen(kPrint, 2));
    for (const qreal x : {body.left() + 14, body.right() - 11})
        p.drawEllipse(QPointF(x, body.bottom()), 4.5, 4.5);
    p.restore();
}

void drawStopNameBox(QPainter& p, bool printedLeadIn)
{
    const QRect box(kTableLeft, 11, kTableRight - kTableLeft + 1, 71);
    p.fillRect(box, kBoxInside);
    drawFrame(p, box, 2);
    p.fillRect(kChimeiRect.adjusted(-3, -3, 3, 3), kNameField);

    const QRect lead(box.left() + 2, box.top(), kChimeiRect.left() - 3 - box.left() - 2, box.height());
    if (!printedLeadIn) {
        drawBusMark(p, lead);
        return;
    }
    // 次は printed on the panel, left of the dot field.
    p.setPen(kPrint);
    p.setFont(Fonts::font(QStringLiteral("ＭＳ ゴシック"), 18, true));
    p.drawText(lead, Qt::AlignCenter, QStringLiteral("次は"));
}

void drawVerticalHeading(QPainter& p)
{
    const QString heading = QStringLiteral("整理券／運賃");
    QFont font = Fonts::font(QStringLiteral("ＭＳ ゴシック"), 11.25, true);
    p.setFont(font);
    p.setPen(kPrint);
    const QFontMetrics metrics(font);
    const int pitch = 22;
    const int centreX = (kTableLeft + kHeadingRight) / 2;
    const int top = (kRowEdges.front() + kRowEdges.back()) / 2 - pitch * int(heading.size()) / 2;
    for (int k = 0; k < heading.size(); ++k) {
        const QRect slot(centreX - pitch / 2, top + k * pitch, pitch, pitch);
        if (heading[k] == u'／') {
            // In vertical writing the slash turns with the line.
            p.save();
            p.translate(slot.center());
            p.rotate(90);
            p.drawText(QRect(-pitch / 2, -pitch / 2, pitch, pitch), Qt::AlignCenter, heading.mid(k, 1));
            p.restore();
        } else {
            p.drawText(slot, Qt::AlignCenter, heading.mid(k, 1));
        }
    }
}

void drawFareTable(QPainter& p)
{
    for (int cell = 1; cell <= kCells; ++cell) {
        const QRect label = labelRect(cell);
        p.fillRect(label.adjusted(-3, -1, 3, 1), kTicketStrip);

        const QRect digit = degitRect(cell);
        p.fillRect(digit.adjusted(-1, -1, 1, 1), kBezel);
        p.fillRect(digit, kUnlitFace);
        p.setFont(Fonts::font(QStringLiteral("Q_DegitB"), 27, true));
        p.setPen(kUnlitSegment);
        // One "8" a cell of 19 pixels, as the digit control lays them out.
        for (int k = 0; k < 4; ++k)
            p.drawText(QRect(digit.left() + 19 * k, digit.top() - 1, 19, digit.height() + 2), Qt::AlignCenter,
                       QStringLiteral("8"));
    }

    // The outer rule runs one pixel outside the last row and column edge.
    drawFrame(p, QRect(QPoint(kTableLeft, kRowEdges.front()), QPoint(kTableRight + 1, kRowEdges.back() + 1)), 1);
    const int rows = kRowEdges.back() - kRowEdges.front() + 1;
    for (int c = 0; c < 6; ++c)
        p.fillRect(columnEdge(c), kRowEdges.front(), 1, rows, kRule);
    for (int r = 1; r < 3; ++r)
        p.fillRect(kHeadingRight, kRowEdges[r], kTableRight - kHeadingRight + 1, 1, kRule);
}

void drawNote(QPainter& p)
{
    p.setPen(kPrint);
    p.setFont(Fonts::font(QStringLiteral("ＭＳ Ｐゴシック"), 8.25));
    const QRect note(kTableLeft, kRowEdges.back() + 2, kTableRight - kTableLeft, kBottomBand - kRowEdges.back() - 3);
    p.drawText(note, Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("小児運賃は大人運賃の半額です（10円未満の端数は10円に切り上げ）"));
}

} // namespace

namespace PanelArtwork {

void paint(QPainter& p, bool printedLeadIn)
{
    p.save();
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(QRect(QPoint(0, 0), kArtSize), kFace);
    p.fillRect(0, 0, kArtSize.width(), kTopBand, kBand);
    p.fillRect(0, kBottomBand, kArtSize.width(), kArtSize.height() - kBottomBand, kBand);
    drawStopNameBox(p, printedLeadIn);
    drawVerticalHeading(p);
    drawFareTable(p);
    drawNote(p);
    p.restore();
}

QImage draw(int scale, bool printedLeadIn)
{
    scale = std::max(scale, 1);
    QImage image(kArtSize * scale, QImage::Format_RGB32);
    QPainter p(&image);
    p.scale(scale, scale);
    paint(p, printedLeadIn);
    p.end();
    return image;
}

QImage builtIn()
{
    return draw(1);
}

} // namespace PanelArtwork

// --- the picture behind the display ---------------------------------------------------------------

PanelPicture PanelPicture::builtIn()
{
    PanelPicture picture;
    picture.m_builtIn = true;
    return picture;
}

PanelPicture::PanelPicture(const QImage& userPicture) : m_image(userPicture) {}

QImage PanelPicture::image() const
{
    return m_builtIn ? PanelArtwork::draw(1) : m_image;
}

QSize PanelPicture::size() const
{
    return m_builtIn ? PanelGeometry::kArtSize : m_image.size();
}

void PanelPicture::paint(QPainter& p) const
{
    if (m_builtIn) {
        PanelArtwork::paint(p);
        return;
    }
    // A user's picture is mostly a photo or a scan: enlarged smoothly rather than in blocks. At ×1
    // it is copied as it is (the hint would keep the raster engine from its plain copy).
    p.save();
    if (p.transform().type() > QTransform::TxTranslate)
        p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QPoint(0, 0), m_image);
    p.restore();
}

bool PanelPicture::operator==(const PanelPicture& other) const
{
    return m_builtIn == other.m_builtIn && (m_builtIn || m_image == other.m_image);
}
