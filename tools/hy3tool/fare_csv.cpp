// SPDX-License-Identifier: MIT
#include "tools/hy3tool/fare_csv.h"

#include "platform/base/text.h"
#include "platform/csv/csv.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <limits>

namespace FareCsv {
namespace {

// Turns the fare CSV into a list of stops and back. parse checks the encoding of the whole file,
// then takes it line by line: splitLine cuts the fields, parseInt16 reads the numbers, and the
// first fault ends the work with an Error that carries the line number. write puts out lines that
// parse can read again, with quoteName protecting names that would otherwise be misread. This
// bound on the fields of a line is the name, the ticket number and the 150 fares.
constexpr int kMaxFields = 2 + FareStop::kFareCount;

// Splits one line into fields. Only the first field may be quoted; a quote in a later field is
// text, which the number reader then refuses.
QStringList splitLine(QByteArrayView line, int lineNumber)
{
    QStringList fields;
    QByteArray storage;
    qsizetype pos = 0;
    for (;;) {
        Csv::Field field;
        storage.clear();
        switch (Csv::readField(line, pos, Csv::kFareCsv, fields.isEmpty(), field, storage)) {
        case Csv::Error::None:
        case Csv::Error::FieldTooLong: // the dialect has no bound
            break;
        case Csv::Error::UnbalancedQuote:
            throw Error(lineNumber,
                        QCoreApplication::translate("Hy3tool", "the quoted stop name has no closing quote"));
        case Csv::Error::TextAfterQuote:
            throw Error(lineNumber,
                        QCoreApplication::translate("Hy3tool", "text after the closing quote of the stop name"));
        }
        // The field is copied into a QString at once, because the next round clears storage.
        fields.append(QString::fromUtf8(field.view(line, storage)));
        // A comma at the very end of a line leads to one more round, for a field that starts at
        // the line's end: "A,5," does not stop after the 5.
        if (pos >= line.size())
            return fields;
        ++pos; // the comma
    }
}

int16_t parseInt16(const QString& text, int lineNumber, const QString& what)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    // Read as an int first, so that 40000 parses and is then refused by the range check instead of
    // wrapping to a negative fare. Blank text fails through ok, so an empty field between two
    // commas is an error and not a 0.
    const int value = trimmed.toInt(&ok, 10);
    if (!ok || value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
        throw Error(lineNumber,
                    QCoreApplication::translate("Hy3tool", "%1 \"%2\" is not a 16-bit integer (-32768 … 32767)")
                        .arg(what, trimmed));
    return static_cast<int16_t>(value);
}

QString quoteName(const QString& name)
{
    // Quotes are needed for a comma, a quote, spaces at either end, and a leading '#', which would
    // turn the stop into a comment line. The name a"b is written as "a""b".
    if (!name.contains(u',') && !name.contains(u'"') && !name.startsWith(u'#') && name.trimmed() == name)
        return name;
    QString quoted = name;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

// The base class keeps the message as UTF-8 for what(), while message() gives the QString
// unchanged.
Error::Error(int line, const QString& message)
    : std::runtime_error(message.toStdString()), m_line(line), m_message(message)
{
}

QList<FareStop> parse(const QByteArray& utf8)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(utf8);
    // Asked after the whole file has been decoded, so no stop is built from a file with a broken
    // character anywhere in it.
    if (decoder.hasError())
        throw Error(0, QCoreApplication::translate("Hy3tool", "the file is not valid UTF-8"));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    // Checked and without its byte-order mark, the text is split as bytes again: the tokenizer
    // works on bytes, and no byte of a multi-byte character in UTF-8 is one it looks for.
    const QByteArray bytes = text.toUtf8();
    QList<FareStop> stops;
    int lineNumber = 0;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const QByteArrayView line = Csv::nextLine(bytes, start, Csv::kFareCsv.lineEnds);
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the line in a text editor.
        ++lineNumber;
        // A comment needs its '#' as the very first byte. A quoted name such as "#1番" begins with
        // the quote and is therefore read as a stop.
        if (QString::fromUtf8(line).trimmed().isEmpty() || line.startsWith('#'))
            continue;
        const QStringList fields = splitLine(line, lineNumber);
        if (fields.size() < 2)
            throw Error(lineNumber,
                        QCoreApplication::translate("Hy3tool", "a stop needs at least a name and a ticket number"));
        if (fields.size() > kMaxFields)
            throw Error(lineNumber, QCoreApplication::translate(
                                        "Hy3tool", "%1 fields; a stop has at most %2 (name, ticket number, 150 fares)")
                                        .arg(QString::number(fields.size()), QString::number(kMaxFields)));
        // Tested when a further stop turns up, so blank lines and comments after the last
        // permitted one do no harm.
        if (stops.size() == FareTable::kRecordCount)
            throw Error(lineNumber,
                        QCoreApplication::translate("Hy3tool", "more than %1 stops; a route holds at most %1")
                            .arg(FareTable::kRecordCount));
        FareStop stop;
        stop.Name = fields[0];
        if (!Sjis::canEncode(stop.Name))
            throw Error(lineNumber,
                        QCoreApplication::translate(
                            "Hy3tool", "the stop name \"%1\" has characters that Shift_JIS (code page 932) cannot hold")
                            .arg(stop.Name));
        // The length is counted in code page 932 bytes, not characters, and must fit a 16-bit
        // signed number.
        if (Sjis::byteLength(stop.Name) > std::numeric_limits<int16_t>::max())
            throw Error(lineNumber, QCoreApplication::translate("Hy3tool", "the stop name is longer than 32767 bytes"));
        stop.TicketNumber =
            parseInt16(fields[1], lineNumber, QCoreApplication::translate("Hy3tool", "the ticket number"));
        // Field 2 is the first fare: it goes to Fares[0] and is called "fare 1" in a message.
        // Fares beyond the last field keep their initial value.
        for (qsizetype f = 2; f < fields.size(); ++f)
            stop.Fares[static_cast<size_t>(f - 2)] =
                parseInt16(fields[f], lineNumber, QCoreApplication::translate("Hy3tool", "fare %1").arg(f - 1));
        stops.append(stop);
    }
    if (stops.isEmpty())
        throw Error(0, QCoreApplication::translate("Hy3tool", "no stops: the file is empty or holds only comments"));
    return stops;
}

QByteArray write(const QList<FareStop>& stops)
{
    // The heading begins with '#', so parse skips it as a comment.
    QString out = QStringLiteral("# name,ticket number,Fare(1),…,Fare(150)\n");
    for (const FareStop& stop : stops) {
        // Cuts zeros at the end only, since a fare's place in the line is its index: 170, 0, 190,
        // 0, 0 is written as 170,0,190. With all fares 0 the line is just name and ticket number,
        // the least that parse accepts.
        qsizetype used = FareStop::kFareCount;
        while (used > 0 && stop.Fares[static_cast<size_t>(used - 1)] == 0)
            --used;
        out += quoteName(stop.Name) + u',' + QString::number(stop.TicketNumber);
        for (qsizetype i = 0; i < used; ++i)
            out += u',' + QString::number(stop.Fares[static_cast<size_t>(i)]);
        out += u'\n';
    }
    return out.toUtf8();
}

} // namespace FareCsv
