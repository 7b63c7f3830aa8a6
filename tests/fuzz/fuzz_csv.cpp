// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the CSV tokenizer in each of its dialects: every field it hands out
// lies inside the bytes or its storage, the reading always moves on, and a bounded dialect never
// keeps a field past its bound.
#include "platform/csv/csv.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void readFields(QByteArrayView line, qsizetype& pos, const Csv::Dialect& dialect)
{
    QByteArray storage;
    bool first = true;
    for (;;) {
        const qsizetype before = pos;
        Csv::Field field;
        const Csv::Error error = Csv::readField(line, pos, dialect, first, field, storage);
        if (error != Csv::Error::None)
            return;
        check(pos >= before && pos <= line.size());
        check(field.offset >= 0 && field.length >= 0);
        check(field.offset + field.length <= (field.inStorage ? storage.size() : line.size()));
        check(dialect.maxFieldBytes == 0 || field.length <= dialect.maxFieldBytes);
        (void)field.view(line, storage);
        if (pos >= line.size() || line[pos] != ',')
            return;
        ++pos;
        first = false;
    }
}

void byLines(QByteArrayView bytes, const Csv::Dialect& dialect)
{
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype before = start;
        const QByteArrayView line = Csv::nextLine(bytes, start, dialect.lineEnds);
        check(start > before && start <= bytes.size());
        check(!line.contains('\n') && (dialect.lineEnds == Csv::LineEnds::LfOrCrLf || !line.contains('\r')));
        qsizetype pos = 0;
        readFields(line, pos, dialect);
    }
}

void byRecords(QByteArrayView bytes, const Csv::Dialect& dialect)
{
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const qsizetype before = pos;
        readFields(bytes, pos, dialect);
        if (pos < bytes.size() && bytes[pos] != '\n' && bytes[pos] != '\r')
            return; // refused: the reader stops at the first damage
        Csv::skipLineEnd(bytes, pos);
        check(pos > before);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    byLines(bytes, Csv::kAnnouncement);
    byLines(bytes, Csv::kFareCsv);
    Csv::Dialect bounded = Csv::kRfc4180;
    bounded.maxFieldBytes = 64;
    byRecords(bytes, bounded);
    return 0;
}
