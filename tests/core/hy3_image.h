// SPDX-License-Identifier: MIT
// Builds route fare file images byte by byte from the file layout, independently of the reader.
#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>

struct Hy3Record
{
    QByteArray name; ///< code page 932 bytes
    int16_t ticket = 0;
    QList<int16_t> fares; ///< Fare(1) …; the rest of the 150 are 0
};

inline void putInt16(QByteArray& out, int v)
{
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>((v >> 8) & 0xFF));
}

inline QByteArray hy3Image(const QList<Hy3Record>& records, int count = -100000)
{
    QByteArray out;
    putInt16(out, count == -100000 ? static_cast<int>(records.size()) : count);
    for (const Hy3Record& r : records) {
        putInt16(out, static_cast<int>(r.name.size()));
        out.append(r.name);
        putInt16(out, r.ticket);
        for (int i = 0; i < 150; ++i)
            putInt16(out, i < r.fares.size() ? r.fares[i] : 0);
    }
    return out;
}

/// n records named "S1", "S2", …, ticket number k, Fare(i) = 100 * k + i.
inline QList<Hy3Record> numberedRecords(int n)
{
    QList<Hy3Record> records;
    for (int k = 1; k <= n; ++k) {
        Hy3Record r;
        r.name = "S" + QByteArray::number(k);
        r.ticket = static_cast<int16_t>(k);
        for (int i = 1; i <= 150; ++i)
            r.fares.append(static_cast<int16_t>(100 * k + i));
        records.append(r);
    }
    return records;
}
