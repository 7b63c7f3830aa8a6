// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the user panel picture reader: it must either give a picture or throw
// RuntimeError with one of the picture error box's codes, never crash. Qt's decoders are not
// instrumented, so what the fuzzer can see is ours: the check of the kind by content and the size
// limit, held here against what a second reader says about the same bytes, and the outcome of
// each decode (kind, pixel format, size class, error), told apart by branches of our own so that
// an input reaching a new corner of a decoder is kept.
#include "core/backlight.h"
#include "platform/base/runtime_error.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImageReader>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Qt's image plug-ins warn about every damaged input; millions of lines would drown the fuzzer's
// own output and slow it down. Only what ends the program is let through.
QtMessageHandler g_previousHandler = nullptr;

void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        g_previousHandler(type, context, text);
}

enum class Kind
{
    Other,
    Bmp,
    Gif,
    Jpeg
};

Kind kindOf(const QByteArray& format)
{
    if (format == "bmp")
        return Kind::Bmp;
    if (format == "gif")
        return Kind::Gif;
    if (format == "jpeg")
        return Kind::Jpeg;
    return Kind::Other;
}

// A distinct branch for each class of outcome; volatile keeps the compiler from folding them.
volatile int g_sink = 0;

void noteSide(int side)
{
    switch (side <= 0 ? 0 : std::bit_width(static_cast<unsigned>(side))) {
    case 0:
        g_sink = 0;
        break;
    case 1:
        g_sink = 1;
        break;
    case 2:
        g_sink = 2;
        break;
    case 3:
        g_sink = 3;
        break;
    case 4:
        g_sink = 4;
        break;
    case 5:
        g_sink = 5;
        break;
    case 6:
        g_sink = 6;
        break;
    case 7:
        g_sink = 7;
        break;
    case 8:
        g_sink = 8;
        break;
    case 9:
        g_sink = 9;
        break;
    case 10:
        g_sink = 10;
        break;
    case 11:
        g_sink = 11;
        break;
    case 12:
        g_sink = 12;
        break;
    case 13:
        g_sink = 13;
        break;
    default:
        g_sink = 14;
        break;
    }
}

void noteOutcome(Kind kind, const QImage& picture, int code)
{
    switch (kind) {
    case Kind::Bmp:
        g_sink = 20;
        break;
    case Kind::Gif:
        g_sink = 21;
        break;
    case Kind::Jpeg:
        g_sink = 22;
        break;
    case Kind::Other:
        g_sink = 23;
        break;
    }
    switch (code) {
    case 0:
        g_sink = 30;
        break;
    case 57:
        g_sink = 31;
        break;
    case 53:
        g_sink = 32;
        break;
    default:
        g_sink = 33;
        break;
    }
    if (picture.isNull())
        return;
    switch (picture.format()) {
    case QImage::Format_Mono:
        g_sink = 40;
        break;
    case QImage::Format_MonoLSB:
        g_sink = 41;
        break;
    case QImage::Format_Indexed8:
        g_sink = 42;
        break;
    case QImage::Format_RGB32:
        g_sink = 43;
        break;
    case QImage::Format_ARGB32:
        g_sink = 44;
        break;
    case QImage::Format_ARGB32_Premultiplied:
        g_sink = 45;
        break;
    case QImage::Format_Grayscale8:
        g_sink = 46;
        break;
    case QImage::Format_RGB888:
        g_sink = 47;
        break;
    default:
        g_sink = 49;
        break;
    }
    noteSide(picture.width());
    noteSide(picture.height());
    if (picture.colorCount() > 0)
        noteSide(picture.colorCount());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_previousHandler = qInstallMessageHandler(quietHandler);
    // The image plug-ins (GIF, JPEG) are found through the application.
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    // What the bytes claim to be, asked of a reader of our own.
    QBuffer probe(&bytes);
    probe.open(QIODevice::ReadOnly);
    QImageReader header(&probe);
    header.setDecideFormatFromContent(true);
    const Kind kind = kindOf(header.format());
    // Only the three kinds are asked for their size: the reader refuses every other one unread.
    const QSize claimed = kind == Kind::Other ? QSize() : header.size();
    const bool claimsTooMuch =
        claimed.width() > Backlight::kMaxPictureSide || claimed.height() > Backlight::kMaxPictureSide;
    if (kind != Kind::Other) {
        noteSide(claimed.width());
        noteSide(claimed.height());
    }

    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    QImage picture;
    int code = 0;
    try {
        picture = Backlight::ReadPicture(device);
    } catch (const RuntimeError& error) {
        code = error.number();
        if (error.code() != ErrorCode::InvalidPicture && error.code() != ErrorCode::DeviceIoError &&
            error.code() != ErrorCode::FileNotFound)
            std::abort();
    }
    if (code == 0) {
        // A picture is only ever one of the three kinds, within the limit, and never empty.
        if (picture.isNull() || kind == Kind::Other || claimsTooMuch || picture.width() > Backlight::kMaxPictureSide ||
            picture.height() > Backlight::kMaxPictureSide)
            std::abort();
    }
    noteOutcome(kind, picture, code);
    return 0;
}
