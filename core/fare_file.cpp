// SPDX-License-Identifier: MIT
#include "core/fare_file.h"

#include "platform/base/runtime_error.h"
#include "platform/base/text.h"

#include <QBuffer>
#include <QIODevice>
#include <QtEndian>

namespace FareFile {
namespace {

[[noreturn]] void failTruncated(int record, int count)
{
    throw RuntimeError(
        ErrorCode::InputPastEndOfFile,
        QStringLiteral("運賃データが途中で終わっています（%1 件のうち %2 件目が不完全です）。").arg(count).arg(record));
}

// Converts explicitly to little-endian, so the bytes written don't depend on the host's byte
// order.
void appendInt16(QByteArray& out, int16_t v)
{
    char bytes[2];
    qToLittleEndian<int16_t>(v, bytes);
    out.append(bytes, 2);
}

} // namespace

int16_t readCount(QIODevice& device)
{
    char bytes[2];
    if (device.read(bytes, 2) != 2)
        throw RuntimeError(ErrorCode::InputPastEndOfFile,
                           QStringLiteral("運賃データが短すぎます（データの数が読めません）。"));
    return qFromLittleEndian<int16_t>(bytes);
}

QList<FareStop> readRecords(QIODevice& device, int count)
{
    // Checked before anything is read or reserved. A negative count passes this test and yields an
    // empty list, which is why parse rejects it beforehand.
    if (count > FareTable::kRecordCount)
        throw RuntimeError(ErrorCode::SubscriptOutOfRange,
                           QStringLiteral("運賃データの数（%1）が、扱える上限の %2 を超えています。")
                               .arg(count)
                               .arg(FareTable::kRecordCount));
    QList<FareStop> stops;
    stops.reserve(qMax(count, 0));
    // Holds the part of a record after the name, 302 bytes: the ticket number, then 150 fares,
    // fetched in one read.
    char fixed[2 + 2 * FareStop::kFareCount];
    for (int e = 1; e <= count; ++e) {
        char lengthBytes[2];
        if (device.read(lengthBytes, 2) != 2)
            failTruncated(e, count);
        const int16_t length = qFromLittleEndian<int16_t>(lengthBytes);
        if (length < 0)
            throw RuntimeError(
                ErrorCode::BadFileNameOrNumber,
                QStringLiteral("運賃データの %1 件目の停留所名の長さ（%2）が不正です。").arg(e).arg(length));
        const QByteArray name = device.read(length);
        // A short name ends the test before the second read. A length of 0 is valid and gives an
        // empty name.
        if (name.size() != length || device.read(fixed, sizeof fixed) != qint64(sizeof fixed))
            failTruncated(e, count);
        FareStop stop;
        stop.Name = Sjis::decode(name);
        stop.TicketNumber = qFromLittleEndian<int16_t>(fixed);
        // Skips the two ticket-number bytes and converts all 150 fares in one call.
        qFromLittleEndian<int16_t>(fixed + 2, FareStop::kFareCount, stop.Fares.data());
        stops.append(std::move(stop));
    }
    return stops;
}

// Bytes left after the last counted record are ignored.
QList<FareStop> parse(const QByteArray& image)
{
    QBuffer buffer;
    buffer.setData(image);
    buffer.open(QIODevice::ReadOnly);
    const int16_t count = readCount(buffer);
    if (count < 0)
        throw RuntimeError(ErrorCode::BadFileNameOrNumber,
                           QStringLiteral("運賃データの数（%1）が不正です。").arg(count));
    return readRecords(buffer, count);
}

QByteArray serialize(const QList<FareStop>& stops)
{
    QByteArray out;
    appendInt16(out, static_cast<int16_t>(stops.size()));
    for (const FareStop& stop : stops) {
        const QByteArray name = Sjis::encode(stop.Name);
        // The length counts encoded bytes, not characters, because readRecords reads that many
        // bytes back. A name of two double-byte characters stores 4, and its record takes 2 + 4 +
        // 2 + 300 = 308 bytes.
        appendInt16(out, static_cast<int16_t>(name.size()));
        out.append(name);
        appendInt16(out, stop.TicketNumber);
        for (int16_t fare : stop.Fares)
            appendInt16(out, fare);
    }
    return out;
}

} // namespace FareFile
