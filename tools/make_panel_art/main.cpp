// SPDX-License-Identifier: MIT
// Writes the built-in panel picture of display model 905 to a file, as the program draws it:
//   make_panel_art OUTPUT [--no-lead-in] [--scale N]
// The format follows OUTPUT's ending (.bmp for a user panel picture, .png for a look at it).
// --no-lead-in leaves 次は off the panel, for a display that draws its lead-in in dots: the demo's
// user panel picture. --scale draws it at ×N (1 … 16), as the display does at that scale.
#include "core/panel_artwork.h"
#include "platform/base/safe_file.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bool printedLeadIn = true;
    int scale = 1;
    bool usage = argc < 2;
    for (int i = 2; i < argc && !usage; ++i) {
        if (std::strcmp(argv[i], "--no-lead-in") == 0) {
            printedLeadIn = false;
        } else if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
            const QByteArray value(argv[++i]);
            bool ok = false;
            scale = value.toInt(&ok);
            usage = !ok || scale < 1 || scale > 16;
        } else {
            usage = true;
        }
    }
    if (usage) {
        std::fputs("usage: make_panel_art OUTPUT [--no-lead-in] [--scale 1…16]\n", stderr);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QString error;
    if (!PanelArtwork::draw(scale, printedLeadIn)
             .save(&buffer, QFileInfo(output).suffix().toLatin1().toUpper().constData()) ||
        !SafeFile::writeFile(output, bytes, &error)) {
        std::fprintf(stderr, "make_panel_art: cannot write %s %s\n", argv[1], error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
