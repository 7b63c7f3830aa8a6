// SPDX-License-Identifier: MIT
// Small real pictures of every kind a user panel may be, made here: BMP and JPEG through Qt's own
// writers in their variants, GIF by a small encoder of ours (Qt writes no GIF). The fuzz corpus
// is made from them, and the panel picture tests read every one.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>

namespace SamplePictures {

struct Sample
{
    QString name; ///< file name, with the kind's usual ending
    QByteArray bytes;
    QSize size;
};

/// A picture with some structure: colour bands, a diagonal and a frame.
inline QImage pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1 || x == y;
            image.setPixel(x, y, edge ? qRgb(0, 0, 0) : qRgb(40 * (x % 7), 255 - 30 * (y % 9), 128));
        }
    return image;
}

inline QByteArray written(const QImage& image, const char* format, const std::function<void(QImageWriter&)>& setup = {})
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (setup)
        setup(writer);
    return writer.write(image) ? bytes : QByteArray();
}

/// GIF encoding, enough for real files: palettes, frames, transparency, interlacing. The LZW
/// stream sends every pixel as a literal code and a clear code before the table would grow, so
/// the code width never changes (a valid stream that any decoder reads).
class GifWriter
{
public:
    GifWriter(int width, int height, const QList<QRgb>& globalPalette, bool gif89 = true)
    {
        m_bytes = gif89 ? "GIF89a" : "GIF87a";
        put16(width);
        put16(height);
        const int bits = paletteBits(globalPalette.size());
        m_bytes += char(0x80 | 0x70 | (bits - 1)); // global table, 8-bit colour resolution
        m_bytes += char(0);                        // background colour index
        m_bytes += char(0);                        // pixel aspect ratio
        putPalette(globalPalette, bits);
    }

    /// The application extension that makes an animation loop.
    void loopForever() { m_bytes += QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19); }

    /// One frame. `pixels` holds palette indexes, row by row; `localPalette` replaces the global
    /// one for this frame; `transparent` is the index shown as transparent, or −1.
    void frame(int left, int top, int width, int height, const QByteArray& pixels, int delay = 0, int transparent = -1,
               bool interlaced = false, const QList<QRgb>& localPalette = {})
    {
        if (delay > 0 || transparent >= 0) {
            m_bytes += QByteArray("\x21\xF9\x04", 3);
            m_bytes += char((transparent >= 0 ? 1 : 0) | (1 << 2)); // do not dispose
            put16(delay);
            m_bytes += char(transparent >= 0 ? transparent : 0);
            m_bytes += char(0);
        }
        m_bytes += char(0x2C);
        put16(left);
        put16(top);
        put16(width);
        put16(height);
        const int localBits = localPalette.isEmpty() ? 0 : paletteBits(localPalette.size());
        m_bytes += char((localBits ? 0x80 | (localBits - 1) : 0) | (interlaced ? 0x40 : 0));
        if (localBits)
            putPalette(localPalette, localBits);

        QByteArray ordered = pixels;
        if (interlaced) {
            ordered.clear();
            static constexpr int kPasses[4][2] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
            for (const auto& pass : kPasses)
                for (int y = pass[0]; y < height; y += pass[1])
                    ordered += pixels.mid(qsizetype(y) * width, width);
        }
        putLzw(ordered, qMax(2, localBits ? localBits : m_globalBits));
    }

    QByteArray finish()
    {
        m_bytes += char(0x3B);
        return m_bytes;
    }

private:
    static int paletteBits(qsizetype colours)
    {
        int bits = 1;
        while ((qsizetype(1) << bits) < colours && bits < 8)
            ++bits;
        return bits;
    }
    void put16(int v)
    {
        m_bytes += char(v & 0xFF);
        m_bytes += char((v >> 8) & 0xFF);
    }
    void putPalette(const QList<QRgb>& palette, int bits)
    {
        m_globalBits = m_globalBits ? m_globalBits : bits;
        for (int i = 0; i < (1 << bits); ++i) {
            const QRgb c = i < palette.size() ? palette[i] : qRgb(0, 0, 0);
            m_bytes += char(qRed(c));
            m_bytes += char(qGreen(c));
            m_bytes += char(qBlue(c));
        }
    }
    void putLzw(const QByteArray& indexes, int minCodeSize)
    {
        const int clear = 1 << minCodeSize;
        const int width = minCodeSize + 1;
        QByteArray data;
        quint32 acc = 0;
        int accBits = 0;
        const auto put = [&](int code) {
            acc |= quint32(code) << accBits;
            accBits += width;
            while (accBits >= 8) {
                data += char(acc & 0xFF);
                acc >>= 8;
                accBits -= 8;
            }
        };
        const int literalsPerClear = clear - 2;
        int sinceClear = literalsPerClear;
        for (const char index : indexes) {
            if (sinceClear == literalsPerClear) {
                put(clear);
                sinceClear = 0;
            }
            put(quint8(index));
            ++sinceClear;
        }
        put(clear + 1); // end of information
        if (accBits > 0)
            data += char(acc & 0xFF);
        m_bytes += char(minCodeSize);
        for (qsizetype i = 0; i < data.size(); i += 255) {
            const QByteArray block = data.mid(i, 255);
            m_bytes += char(block.size());
            m_bytes += block;
        }
        m_bytes += char(0);
    }

    QByteArray m_bytes;
    int m_globalBits = 0;
};

inline QByteArray indexes(int width, int height, int colours)
{
    QByteArray pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels += char((x / 2 + y) % colours);
    return pixels;
}

inline void putLe(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

/// The BMP file header and an info header of `infoSize` bytes up to its compression field.
inline QByteArray bmpHead(int infoSize, int width, int height, int bits, int compression, int paletteBytes,
                          int dataBytes)
{
    QByteArray b("BM");
    const int offset = 14 + infoSize + paletteBytes;
    putLe(b, quint32(offset + dataBytes), 4);
    putLe(b, 0, 4);
    putLe(b, quint32(offset), 4);
    putLe(b, quint32(infoSize), 4);
    putLe(b, quint32(width), 4);
    putLe(b, quint32(height), 4); // negative: top-down
    putLe(b, 1, 2);
    putLe(b, quint32(bits), 2);
    putLe(b, quint32(compression), 4);
    putLe(b, quint32(dataBytes), 4);
    putLe(b, 2835, 4); // 72 dpi
    putLe(b, 2835, 4);
    putLe(b, 0, 4);
    putLe(b, 0, 4);
    return b;
}

/// 32 bits a pixel with colour masks and alpha, top-down, with the version 5 info header.
inline QByteArray bmpV5TopDown(int width, int height)
{
    QByteArray b = bmpHead(124, width, -height, 32, 3 /* BI_BITFIELDS */, 0, width * height * 4);
    for (const quint32 mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
        putLe(b, mask, 4);
    putLe(b, 0x73524742, 4);     // 'sRGB'
    b += QByteArray(36 + 12, 0); // end points and gamma, unused for sRGB
    putLe(b, 4, 4);              // perceptual intent
    b += QByteArray(12, 0);      // no profile, reserved
    const QImage image = pattern(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            putLe(b, (image.pixel(x, y) & 0xFFFFFF) | (quint32((x * 40) % 256) << 24), 4);
    return b;
}

/// 8 bits a pixel, run-length encoded, with runs, absolute runs and the end-of-line codes.
inline QByteArray bmpRle8(int width, int height)
{
    QByteArray data;
    for (int y = 0; y < height; ++y) {
        int x = 0;
        if (y % 2 == 0 && width >= 6) { // an absolute run of three
            data += QByteArray("\x00\x03\x01\x02\x03\x00", 6);
            x = 3;
        }
        while (x < width) {
            const int run = qMin(width - x, 5);
            data += char(run);
            data += char((x + y) % 16);
            x += run;
        }
        data += QByteArray("\x00\x00", 2);
    }
    data += QByteArray("\x00\x01", 2);
    QByteArray b = bmpHead(40, width, height, 8, 1 /* BI_RLE8 */, 16 * 4, int(data.size()));
    b[46] = 16; // colours used
    for (int i = 0; i < 16; ++i)
        putLe(b, qRgb(i * 16, 255 - i * 16, 100), 4);
    return b + data;
}

/// Every sample, each a few hundred bytes to a few kilobytes.
inline QList<Sample> all()
{
    QList<Sample> samples;
    const auto add = [&samples](const QString& name, const QByteArray& bytes, QSize size) {
        if (!bytes.isEmpty())
            samples.append({name, bytes, size});
    };

    // BMP: Qt writes 1, 4, 8 and 24 bits a pixel, bottom-up, uncompressed.
    const QImage rgb = pattern(13, 7);
    add(QStringLiteral("rgb24.bmp"), written(rgb, "bmp"), rgb.size());
    add(QStringLiteral("mono.bmp"), written(rgb.convertToFormat(QImage::Format_Mono), "bmp"), rgb.size());
    const auto indexed = [](int width, int height, int colours) {
        QImage image(width, height, QImage::Format_Indexed8);
        image.setColorCount(colours);
        for (int i = 0; i < colours; ++i)
            image.setColor(i, qRgb(i * 255 / colours, 255 - i * 255 / colours, (i * 7) % 256));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, uint((x * 13 + y * 31) % colours));
        return image;
    };
    const QImage sixteen = indexed(16, 9, 16);
    add(QStringLiteral("indexed4.bmp"), written(sixteen, "bmp"), sixteen.size());
    const QImage many = indexed(20, 12, 256);
    add(QStringLiteral("indexed8.bmp"), written(many, "bmp"), many.size());
    // What other programs write: version 5 headers with masks and alpha, top-down; RLE8.
    add(QStringLiteral("v5_bitfields_topdown.bmp"), bmpV5TopDown(7, 5), QSize(7, 5));
    add(QStringLiteral("rle8.bmp"), bmpRle8(12, 6), QSize(12, 6));

    // JPEG: baseline, progressive, optimised, grey, and sizes that end inside a block.
    const QImage photo = pattern(33, 17);
    add(QStringLiteral("baseline.jpg"), written(photo, "jpeg", [](QImageWriter& w) { w.setQuality(75); }),
        photo.size());
    add(QStringLiteral("progressive.jpg"),
        written(photo, "jpeg", [](QImageWriter& w) { w.setProgressiveScanWrite(true); }), photo.size());
    add(QStringLiteral("optimised.jpg"),
        written(photo, "jpeg",
                [](QImageWriter& w) {
                    w.setOptimizedWrite(true);
                    w.setQuality(30);
                }),
        photo.size());
    add(QStringLiteral("grey.jpg"), written(photo.convertToFormat(QImage::Format_Grayscale8), "jpeg"), photo.size());
    const QImage odd = pattern(9, 3);
    add(QStringLiteral("odd.jpg"), written(odd, "jpeg", [](QImageWriter& w) { w.setQuality(95); }), odd.size());

    // GIF: a plain 87a picture, a 256-colour one, transparency with interlacing and a local
    // palette, and a looping two-frame animation.
    const QList<QRgb> four{qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 128, 255)};
    {
        GifWriter gif(11, 6, four, false);
        gif.frame(0, 0, 11, 6, indexes(11, 6, 4));
        add(QStringLiteral("plain87a.gif"), gif.finish(), QSize(11, 6));
    }
    {
        QList<QRgb> palette;
        for (int i = 0; i < 256; ++i)
            palette.append(qRgb(i, (i * 3) % 256, 255 - i));
        GifWriter gif(24, 12, palette);
        gif.frame(0, 0, 24, 12, indexes(24, 12, 256));
        add(QStringLiteral("colours256.gif"), gif.finish(), QSize(24, 12));
    }
    {
        GifWriter gif(10, 19, four);
        const QList<QRgb> local{qRgb(10, 20, 30), qRgb(200, 100, 0), qRgb(0, 255, 0), qRgb(90, 90, 90),
                                qRgb(1, 2, 3),    qRgb(4, 5, 6),     qRgb(7, 8, 9),   qRgb(250, 250, 0)};
        gif.frame(0, 0, 10, 19, indexes(10, 19, 8), 0, 3, true, local);
        add(QStringLiteral("interlaced_transparent.gif"), gif.finish(), QSize(10, 19));
    }
    {
        GifWriter gif(8, 8, four);
        gif.loopForever();
        gif.frame(0, 0, 8, 8, indexes(8, 8, 4), 10);
        gif.frame(2, 3, 4, 2, indexes(4, 2, 4), 10, 0);
        add(QStringLiteral("animated.gif"), gif.finish(), QSize(8, 8));
    }
    return samples;
}

} // namespace SamplePictures
