// SPDX-License-Identifier: MIT
// Draws the program's icon into an icon-theme tree: scalable/apps/NAME.svg and NxN/apps/NAME.png
// for the usual sizes, all from the one list of shapes in icon_shapes.
//   make_icon OUTPUT-FOLDER NAME
#include "platform/base/safe_file.h"
#include "tools/make_icon/icon_shapes.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cstdio>

namespace {

using IconShapes::Shape;

// Edge lengths in pixels; each one gives a folder of its own, so 22 ends up in 22x22/apps.
constexpr std::array kPngSizes{16, 22, 24, 32, 48, 64, 128, 256};

// Six significant digits keep three decimals for a coordinate in the hundreds (128.125 stays
// whole) and drop trailing zeros (128.0 becomes "128"). QString::number ignores the locale, so the
// decimal separator is the point SVG needs.
QString number(qreal v)
{
    return QString::number(v, 'g', 6);
}

QByteArray svg()
{
    const QString size = QString::number(IconShapes::kCanvas);
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"") +
                  size + QStringLiteral("\" height=\"") + size + QStringLiteral("\" viewBox=\"0 0 ") + size +
                  QLatin1Char(' ') + size + QStringLiteral("\">\n");
    for (const Shape& s : IconShapes::shapes()) {
        // Also closes the element, so each case below must end with its last attribute's quote.
        // name() gives #rrggbb without alpha: only opaque colours look the same here and in png().
        const QString fill = QStringLiteral(" fill=\"") + s.fill.name() + QStringLiteral("\"/>\n");
        switch (s.kind) {
        case Shape::Kind::RoundedRect:
            // Without ry, SVG takes rx for both directions, which matches the equal radii in
            // png().
            out += QStringLiteral("  <rect x=\"") + number(s.rect.x()) + QStringLiteral("\" y=\"") +
                   number(s.rect.y()) + QStringLiteral("\" width=\"") + number(s.rect.width()) +
                   QStringLiteral("\" height=\"") + number(s.rect.height()) + QStringLiteral("\" rx=\"") +
                   number(s.radius) + QLatin1Char('"') + fill;
            break;
        case Shape::Kind::Circle:
            // Only the width sets the radius, so rect must be square: x 10, y 20 and sides of 8
            // give centre 14,24 and r 4.
            out += QStringLiteral("  <circle cx=\"") + number(s.rect.center().x()) + QStringLiteral("\" cy=\"") +
                   number(s.rect.center().y()) + QStringLiteral("\" r=\"") + number(s.rect.width() / 2) +
                   QLatin1Char('"') + fill;
            break;
        case Shape::Kind::Polygon: {
            QStringList points;
            for (const QPointF& p : s.points)
                points.append(number(p.x()) + QLatin1Char(',') + number(p.y()));
            out += QStringLiteral("  <polygon points=\"") + points.join(QLatin1Char(' ')) + QLatin1Char('"') + fill;
            break;
        }
        }
    }
    out += QStringLiteral("</svg>\n");
    return out.toUtf8();
}

QByteArray png(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and whatever no shape covers must stay see-through.
    image.fill(Qt::transparent);
    {
        // The inner block destroys the painter, ending its work on the image before the image is
        // saved.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // Shapes keep their canvas coordinates: at size 64 the factor is 0.25, so a point at 128
        // lands on pixel 32.
        p.scale(qreal(size) / IconShapes::kCanvas, qreal(size) / IconShapes::kCanvas);
        // The default pen would add an outline that the SVG doesn't have.
        p.setPen(Qt::NoPen);
        for (const Shape& s : IconShapes::shapes()) {
            p.setBrush(s.fill);
            switch (s.kind) {
            case Shape::Kind::RoundedRect:
                p.drawRoundedRect(s.rect, s.radius, s.radius);
                break;
            case Shape::Kind::Circle:
                p.drawEllipse(s.rect);
                break;
            case Shape::Kind::Polygon:
                // Qt fills by the odd-even rule here, SVG by nonzero, so an outline that crosses
                // itself could differ between the two.
                p.drawPolygon(s.points);
                break;
            }
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool write(const QString& path, const QByteArray& data)
{
    QString error;
    // The order matters: the folder must exist before the file is written, and empty data, as from
    // an encoding that produced nothing, never reaches writeFile. In those two cases the message
    // has no error text.
    if (QDir().mkpath(QFileInfo(path).absolutePath()) && !data.isEmpty() && SafeFile::writeFile(path, data, &error))
        return true;
    std::fprintf(stderr, "make_icon: cannot write %s %s\n", qPrintable(path), qPrintable(error));
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fputs("usage: make_icon OUTPUT-FOLDER NAME\n", stderr);
        return 2;
    }
    const QDir out(args.at(1));
    const QString& name = args.at(2);
    // The first failure ends the run with 1, leaving files already written in place; wrong usage
    // gives 2.
    if (!write(out.filePath(QStringLiteral("scalable/apps/") + name + QStringLiteral(".svg")), svg()))
        return 1;
    for (const int size : kPngSizes) {
        const QString folder = QString::number(size) + QLatin1Char('x') + QString::number(size);
        if (!write(out.filePath(folder + QStringLiteral("/apps/") + name + QStringLiteral(".png")), png(size)))
            return 1;
    }
    return 0;
}
