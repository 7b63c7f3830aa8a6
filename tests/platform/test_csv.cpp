// SPDX-License-Identifier: MIT
// The CSV tokenizer in each dialect: where a line ends, what a field holds, and what is refused.
#include "platform/csv/csv.h"

#include <QTest>

// Checks the tokenizer at its two levels: nextLine() cuts the input into lines, and readField()
// reads one field at a position that it moves forward. The readRecord() helper joins the fields of
// one record with '|', so a table row can state a whole record as one string next to the expected
// error. Rows for the announcement, fare and RFC 4180 dialects show how the same bytes may split
// differently. The metatype declarations let dialects, errors and line-end rules be table columns.
Q_DECLARE_METATYPE(Csv::Dialect)
Q_DECLARE_METATYPE(Csv::Error)
Q_DECLARE_METATYPE(Csv::LineEnds)

namespace {

// The RFC 4180 dialect with a small field limit, so the rows can reach the limit with a few bytes.
Csv::Dialect bounded(qsizetype bytes)
{
    Csv::Dialect d = Csv::kRfc4180;
    d.maxFieldBytes = bytes;
    return d;
}

// The fields of the first record (a line, or a record of the whole input for lineEndsInQuotes),
// joined by '|', and the error that stopped it.
std::pair<QByteArray, Csv::Error> readRecord(QByteArrayView bytes, const Csv::Dialect& dialect)
{
    // Filled only with fields read without an error, so a failure returns the ones before it: "a"
    // for a,"b with the quote left open.
    QByteArrayList fields;
    QByteArray storage;
    qsizetype pos = 0;
    for (;;) {
        Csv::Field field;
        // An empty list marks the first field of the record, which matters to the fare dialect,
        // where only that one may be quoted.
        const Csv::Error error = Csv::readField(bytes, pos, dialect, fields.isEmpty(), field, storage);
        if (error != Csv::Error::None)
            return {fields.join('|'), error};
        // Copied at once, because the view may point into storage and the next call gets the same
        // buffer.
        fields.append(field.view(bytes, storage).toByteArray());
        // Stops at the end of the input or at a byte other than a comma, such as a line end. The
        // size is tested first, so bytes[pos] is never read past the end.
        if (pos >= bytes.size() || bytes[pos] != ',')
            return {fields.join('|'), Csv::Error::None};
        // Steps over the comma even when it is the last byte. The next round then reads an empty
        // field at the end, so "a", gives "a|".
        ++pos;
    }
}

} // namespace

class TestCsv : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nextLine_eachLineEnd_data()
    {
        QTest::addColumn<Csv::LineEnds>("ends");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArrayList>("lines");
        const auto any = Csv::LineEnds::CrLfLfOrCr;
        const auto lf = Csv::LineEnds::LfOrCrLf;
        QTest::newRow("any: CR LF, LF, CR") << any << QByteArray("a\r\nb\nc\rd") << QByteArrayList{"a", "b", "c", "d"};
        // The first CR ends "a", and the CR LF after it is one end that closes an empty line.
        QTest::newRow("any: CR CR LF is two") << any << QByteArray("a\r\r\nb") << QByteArrayList{"a", "", "b"};
        QTest::newRow("any: trailing end") << any << QByteArray("a\n") << QByteArrayList{"a"};
        QTest::newRow("lf: lone CR is text") << lf << QByteArray("a\rb\nc") << QByteArrayList{"a\rb", "c"};
        // Only the CR directly before the LF belongs to the line end; the one before that stays in
        // the text.
        QTest::newRow("lf: one CR before LF dropped") << lf << QByteArray("a\r\r\nb\r\n") << QByteArrayList{"a\r", "b"};
        QTest::newRow("lf: blank lines kept") << lf << QByteArray("\n\na") << QByteArrayList{"", "", "a"};
    }
    void nextLine_eachLineEnd()
    {
        QFETCH(Csv::LineEnds, ends);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArrayList, lines);
        QByteArrayList read;
        qsizetype start = 0;
        // nextLine() moves start past the line end it found. A trailing end brings start to the
        // size, so no empty last line is added.
        while (start < bytes.size())
            read.append(Csv::nextLine(bytes, start, ends).toByteArray());
        QCOMPARE(read, lines);
    }

    void readField_eachDialect_data()
    {
        QTest::addColumn<Csv::Dialect>("dialect");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<Csv::Error>("error");
        const Csv::Dialect ann = Csv::kAnnouncement;
        const Csv::Dialect fare = Csv::kFareCsv;
        const Csv::Dialect rfc = Csv::kRfc4180;
        const auto ok = Csv::Error::None;
        const auto unbalanced = Csv::Error::UnbalancedQuote;
        const auto after = Csv::Error::TextAfterQuote;

        // The announcement file: blanks around fields dropped, quotes in any field.
        QTest::newRow("ann: blanks trimmed") << ann << QByteArray(" a b\t, c ") << QByteArray("a b|c") << ok;
        // Blanks outside the quotes go, while the ones inside, like the comma there, are part of
        // the field.
        QTest::newRow("ann: quoted after blanks") << ann << QByteArray("  \" a,b \" ,x") << QByteArray(" a,b |x") << ok;
        QTest::newRow("ann: doubled quote")
            << ann << QByteArray("\"say \"\"hi\"\"\",1") << QByteArray("say \"hi\"|1") << ok;
        QTest::newRow("ann: quote in a later field") << ann << QByteArray("a,\"b,c\"") << QByteArray("a|b,c") << ok;
        QTest::newRow("ann: quote inside text is text") << ann << QByteArray("a\"b,c") << QByteArray("a\"b|c") << ok;
        QTest::newRow("ann: empty fields") << ann << QByteArray(",,") << QByteArray("||") << ok;
        QTest::newRow("ann: unclosed") << ann << QByteArray("\"abc,1") << QByteArray() << unbalanced;
        QTest::newRow("ann: text after quote") << ann << QByteArray("\"a\" b,1") << QByteArray() << after;

        // The fare CSV: nothing trimmed, only the first field quoted, and only at the line's start.
        QTest::newRow("fare: quoted name")
            << fare << QByteArray("\"Ekimae, north\",12") << QByteArray("Ekimae, north|12") << ok;
        QTest::newRow("fare: blanks kept") << fare << QByteArray(" a , 1") << QByteArray(" a | 1") << ok;
        // The blank takes the quote away from the line's start, so the quote is text and the comma
        // inside it splits the field.
        QTest::newRow("fare: blank before quote is text")
            << fare << QByteArray(" \"a,b\"") << QByteArray(" \"a|b\"") << ok;
        QTest::newRow("fare: later quote is text") << fare << QByteArray("a,\"1,2\"") << QByteArray("a|\"1|2\"") << ok;
        QTest::newRow("fare: CR inside is text") << fare << QByteArray("a\rb,1") << QByteArray("a\rb|1") << ok;
        QTest::newRow("fare: quoted name alone") << fare << QByteArray("\"a\"") << QByteArray("a") << ok;
        QTest::newRow("fare: quoted name, comma") << fare << QByteArray("\"a\",") << QByteArray("a|") << ok;
        QTest::newRow("fare: unclosed") << fare << QByteArray("\"a,1") << QByteArray() << unbalanced;
        // The announcement dialect drops blanks after a closing quote; here even one counts as
        // text after it.
        QTest::newRow("fare: blank after quote") << fare << QByteArray("\"a\" ,1") << QByteArray() << after;

        // RFC 4180: the record runs over the whole input, a line end inside quotes is text.
        QTest::newRow("rfc: record ends at LF") << rfc << QByteArray("a,b\nc") << QByteArray("a|b") << ok;
        QTest::newRow("rfc: record ends at CR") << rfc << QByteArray("a,b\rc") << QByteArray("a|b") << ok;
        QTest::newRow("rfc: line ends in quotes")
            << rfc << QByteArray("\"x\r\ny\",\"p\rq\"\nz") << QByteArray("x\r\ny|p\rq") << ok;
        QTest::newRow("rfc: blanks kept") << rfc << QByteArray(" a ,b") << QByteArray(" a |b") << ok;
        // Four quotes are an opening one, a doubled one and a closing one, which leaves a single
        // quote as the field.
        QTest::newRow("rfc: doubled quotes") << rfc << QByteArray("\"\"\"\",\"a\"\"b\"") << QByteArray("\"|a\"b") << ok;
        QTest::newRow("rfc: closing quote then LF") << rfc << QByteArray("\"a\"\nb") << QByteArray("a") << ok;
        QTest::newRow("rfc: unclosed over lines") << rfc << QByteArray("a,\"b\nc") << QByteArray("a") << unbalanced;
        QTest::newRow("rfc: blank after quote") << rfc << QByteArray("\"a\" ,b") << QByteArray() << after;
        // The limit counts the bytes of the value, not of the input: d""e takes 4 bytes between
        // its quotes but yields 3, which still fits.
        QTest::newRow("rfc: at the bound")
            << bounded(3) << QByteArray("abc,\"d\"\"e\"") << QByteArray("abc|d\"e") << ok;
        QTest::newRow("rfc: past the bound")
            << bounded(3) << QByteArray("ab,abcd") << QByteArray("ab") << Csv::Error::FieldTooLong;
        // Doubled quotes count too: each pair adds one byte, and the fourth goes past the limit of
        // 3.
        QTest::newRow("rfc: pairs past the bound")
            << bounded(3) << QByteArray("\"\"\"\"\"\"\"\"\"") << QByteArray() << Csv::Error::FieldTooLong;
    }
    void readField_eachDialect()
    {
        QFETCH(Csv::Dialect, dialect);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, fields);
        QFETCH(Csv::Error, error);
        const auto [read, stoppedBy] = readRecord(bytes, dialect);
        QCOMPARE(stoppedBy, error);
        QCOMPARE(read, fields);
    }

    void readField_quotedLineEnds_areCountedOnce()
    {
        // The quoted field holds a CR LF, a lone CR and a lone LF. The pair counts as one end,
        // which makes 3; the LF after x lies outside the field.
        const QByteArray bytes("\"a\r\nb\rc\nd\",x\n");
        qsizetype pos = 0;
        QByteArray storage;
        Csv::Field field;
        QCOMPARE(Csv::readField(bytes, pos, Csv::kRfc4180, true, field, storage), Csv::Error::None);
        QCOMPARE(field.lineEnds, 3);
        // With no doubled quote to undo, the field is a direct view of the input and storage isn't
        // used.
        QVERIFY(!field.inStorage);
        QCOMPARE(bytes[pos], ',');
    }
};

QTEST_APPLESS_MAIN(TestCsv)
#include "test_csv.moc"
