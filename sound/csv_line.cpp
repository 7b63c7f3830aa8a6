// SPDX-License-Identifier: MIT
#include "sound/csv_line.h"

namespace CsvLine {

QByteArrayView trimmed(QByteArrayView v)
{
    return Csv::trimmed(v);
}

QByteArrayView nextLine(QByteArrayView bytes, qsizetype& start)
{
    return Csv::nextLine(bytes, start, Csv::kAnnouncement.lineEnds);
}

// On a quoting error `text` keeps what the caller passed in. On success it may point into
// `storage`, so `storage` must outlive it and not be handed to another call while `text` is in
// use.
FieldError readField(QByteArrayView line, qsizetype& pos, QByteArrayView& text, QByteArray& storage)
{
    storage.clear();
    Csv::Field field;
    // A field at offset 0 counts as the line's first, so `line` must begin at the line's own
    // start.
    const Csv::Error error = Csv::readField(line, pos, Csv::kAnnouncement, pos == 0, field, storage);
    switch (error) {
    case Csv::Error::UnbalancedQuote:
        return FieldError::UnbalancedQuote;
    case Csv::Error::TextAfterQuote:
        return FieldError::TextAfterQuote;
    case Csv::Error::None:
    case Csv::Error::FieldTooLong: // the announcement dialect has no bound
        break;
    }
    text = field.view(line, storage);
    return FieldError::None;
}

} // namespace CsvLine
