// SPDX-License-Identifier: MIT
#include "platform/base/text.h"

#include <cerrno>
#include <iconv.h>
#include <mutex>
#include <utility>

namespace {

// One iconv conversion descriptor. iconv_t is not safe to share between threads, so each thread
// keeps its own pair (see decoder() and encoder()); a failed conversion resets the state.
class Converter
{
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // iconv_open reports failure as (iconv_t)-1.
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); } // NOLINT(performance-no-int-to-ptr)

    // Converts as much as it can; returns false on an invalid or incomplete sequence at *in.
    bool run(const char*& in, size_t& inLeft, QByteArray& out)
    {
        char buffer[1024];
        while (inLeft > 0) {
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            const size_t rc = iconv(m_cd, const_cast<char**>(&in), &inLeft, &outPtr, &outLeft);
            out.append(buffer, static_cast<qsizetype>(outPtr - buffer));
            if (rc == static_cast<size_t>(-1)) {
                if (errno == E2BIG)
                    continue;
                iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
                return false;
            }
        }
        return true;
    }

private:
    iconv_t m_cd;
};

Converter& decoder()
{
    thread_local Converter cv("UTF-16LE", "CP932");
    return cv;
}

Converter& encoder()
{
    thread_local Converter cv("CP932", "UTF-16LE");
    return cv;
}

QString fromUtf16Bytes(const QByteArray& utf16)
{
    return QString(reinterpret_cast<const QChar*>(utf16.constData()), utf16.size() / 2);
}

// glibc's CP932 converter takes some 15 ns a character, which a 10 MB fare file of long names
// turns into a visible stall. Every single byte and every pair has a fixed meaning in code page
// 932, so the converter's own answers are kept in a table, made once (a lead byte's pairs when
// one of them is first decoded); whatever the table does not hold (a byte that starts nothing, a
// broken pair, a lead byte at the end) goes the converter's way.
class DecodeTable
{
public:
    static constexpr char16_t kNone = 0xFFFF; // never a decoded character
    static constexpr int kFirstTrail = 0x40;

    DecodeTable()
    {
        Converter cv("UTF-16LE", "CP932");
        for (int b = 0; b < 256; ++b) {
            const char one[1] = {static_cast<char>(b)};
            m_single[b] = convertOne(cv, one, 1);
        }
    }

    char16_t single(unsigned char b) const { return m_single[b]; }
    /// The pairs of a lead byte are asked of the converter the first time one of them is decoded:
    /// all 24 000 of them take milliseconds, and a start decodes a few paths only.
    char16_t pair(unsigned char lead, unsigned char trail) const
    {
        if (lead < 0x80 || trail < kFirstTrail)
            return kNone;
        const int row = lead - 0x80;
        std::call_once(m_rowMade[row], [this, lead, row] { makeRow(lead, row); });
        return m_pair[row][trail - kFirstTrail];
    }

private:
    // The one UTF-16 unit the converter makes of exactly these bytes, or kNone.
    static char16_t convertOne(Converter& cv, const char* bytes, size_t size)
    {
        if (!cv.valid())
            return kNone;
        QByteArray utf16;
        const char* in = bytes;
        size_t left = size;
        if (!cv.run(in, left, utf16) || left != 0 || utf16.size() != 2)
            return kNone;
        const char16_t unit =
            static_cast<char16_t>(static_cast<unsigned char>(utf16[0]) | (static_cast<unsigned char>(utf16[1]) << 8));
        return unit == kNone || QChar::isSurrogate(unit) ? kNone : unit;
    }

    void makeRow(unsigned char lead, int row) const
    {
        Converter cv("UTF-16LE", "CP932");
        for (int trail = kFirstTrail; trail < 256; ++trail) {
            const char two[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            m_pair[row][trail - kFirstTrail] = m_single[lead] == kNone ? convertOne(cv, two, 2) : kNone;
        }
    }

    char16_t m_single[256];
    mutable std::once_flag m_rowMade[128];
    mutable char16_t m_pair[128][256 - kFirstTrail] = {};
};

const DecodeTable& decodeTable()
{
    static const DecodeTable table;
    return table;
}

} // namespace

namespace Sjis {

QString decode(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    const DecodeTable& table = decodeTable();
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        char16_t c = table.single(b);
        if (c == DecodeTable::kNone && i + 1 < size)
            c = table.pair(b, static_cast<unsigned char>(bytes[++i]));
        if (c == DecodeTable::kNone)
            return decodeWithConverter(bytes);
        *out++ = c;
    }
    text.truncate(out - reinterpret_cast<char16_t*>(text.data()));
    return text;
}

QString decodeWithConverter(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    Converter& cv = decoder();
    QByteArray utf16;
    utf16.reserve(bytes.size() * 2);
    const char* in = bytes.data();
    size_t left = static_cast<size_t>(bytes.size());
    static const char replacement[2] = {'\xFD', '\xFF'}; // U+FFFD, little-endian
    while (left > 0) {
        if (!cv.valid() || !cv.run(in, left, utf16)) {
            utf16.append(replacement, 2);
            ++in;
            --left;
        }
    }
    return fromUtf16Bytes(utf16);
}

QByteArray encode(QStringView text)
{
    QByteArray out;
    if (text.isEmpty())
        return out;
    out.reserve(text.size() * 2);
    Converter& cv = encoder();
    // Convert code point by code point on failure only: the fast path converts the whole text.
    const char* in = reinterpret_cast<const char*>(text.utf16());
    size_t left = static_cast<size_t>(text.size()) * 2;
    while (left > 0) {
        if (cv.valid() && cv.run(in, left, out))
            break;
        // Skip one code point (a surrogate pair counts as one) and put the replacement byte.
        const char16_t unit =
            static_cast<char16_t>(static_cast<unsigned char>(in[0]) | (static_cast<unsigned char>(in[1]) << 8));
        size_t skip = 2;
        if (QChar::isHighSurrogate(unit) && left >= 4) {
            const char16_t next =
                static_cast<char16_t>(static_cast<unsigned char>(in[2]) | (static_cast<unsigned char>(in[3]) << 8));
            if (QChar::isLowSurrogate(next))
                skip = 4;
        }
        out.append(kUnencodableByte);
        in += skip;
        left -= skip;
    }
    return out;
}

bool canEncode(QStringView text)
{
    if (text.isEmpty())
        return true;
    Converter& cv = encoder();
    if (!cv.valid())
        return false;
    QByteArray out;
    const char* in = reinterpret_cast<const char*>(text.utf16());
    size_t left = static_cast<size_t>(text.size()) * 2;
    return cv.run(in, left, out);
}

qsizetype byteLength(QStringView text)
{
    return encode(text).size();
}

QString byteSlice(QStringView text, qsizetype start, qsizetype count)
{
    const QByteArray bytes = encode(text);
    if (start < 1 || count <= 0 || start > bytes.size())
        return {};
    const qsizetype first = start - 1;
    const qsizetype end = qMin(bytes.size(), first + count);
    // Walk the character boundaries from the start and keep whole characters inside [first, end).
    QByteArray kept;
    qsizetype pos = 0;
    while (pos < end) {
        const qsizetype width =
            (Sjis::isLeadByte(static_cast<unsigned char>(bytes[pos])) && pos + 1 < bytes.size()) ? 2 : 1;
        if (pos >= first && pos + width <= end)
            kept.append(bytes.constData() + pos, width);
        pos += width;
    }
    return decode(kept);
}

Characters characters(QStringView text)
{
    Characters out;
    const QByteArray bytes = encode(text);
    out.widths.reserve(bytes.size());
    for (qsizetype pos = 0; pos < bytes.size();) {
        const char width = isLeadByte(static_cast<unsigned char>(bytes[pos])) && pos + 1 < bytes.size() ? 2 : 1;
        out.widths.append(width);
        pos += width;
    }
    out.text = decode(bytes);
    if (out.text.size() == out.widths.size())
        return out;
    // The whole decoding did not give one unit per character: decode them one by one.
    out.text.clear();
    out.text.reserve(out.widths.size());
    qsizetype pos = 0;
    for (const char width : std::as_const(out.widths)) {
        const QString one = decode(QByteArrayView(bytes).sliced(pos, width));
        out.text.append(one.size() == 1 ? one.at(0) : QChar(QChar::ReplacementCharacter));
        pos += width;
    }
    return out;
}

} // namespace Sjis
