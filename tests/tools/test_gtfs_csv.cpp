// SPDX-License-Identifier: MIT
#include "tools/hy3tool/gtfs_csv.h"

#include <QTest>

namespace {

// Every record as fields joined by '|', records by '/'; the named columns first, in that order.
QString records(const QByteArray& csv, const QList<QByteArray>& columns)
{
    // The name and the limit of 100 rows come back in the expected error messages, so changing
    // either here changes the damage tests.
    GtfsCsv::Reader reader(csv, QStringLiteral("t.txt"), 100);
    QStringList out;
    while (reader.next()) {
        QStringList fields;
        // Columns are looked up by name for each record, so their order in the file has no effect,
        // and a column the header lacks reads as empty text: the header "a" with the row "1" gives
        // "1|".
        for (const QByteArray& c : columns)
            fields.append(reader.text(reader.column(c)));
        out.append(fields.join(u'|') + u'@' + QString::number(reader.line()));
    }
    return out.join(u'/');
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. Q_OBJECT in a .cpp file needs the .moc include at the end.
class GtfsCsvTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void read_rfc4180Forms_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("expected");
        const QByteArray h = "a,b\n";
        QTest::newRow("plain LF") << h + "1,2\n3,4\n" << QStringLiteral("1|2@2/3|4@3");
        QTest::newRow("CR LF, no final line break") << QByteArray("a,b\r\n1,2\r\n3,4") << QStringLiteral("1|2@2/3|4@3");
        // The literal is split after \xBF because a hex escape takes in all following hex digits,
        // and the "a" of the header is one. If the mark stayed in the first column's name, "a"
        // would not be found.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF"
                                                       "a,b\n1,2\n")
                                         << QStringLiteral("1|2@2");
        QTest::newRow("columns in another order") << QByteArray("b,x,a\n2,9,1\n") << QStringLiteral("1|2@2");
        QTest::newRow("missing column and field") << QByteArray("a\n1\n") << QStringLiteral("1|@2");
        QTest::newRow("short row") << h + "1\n" << QStringLiteral("1|@2");
        QTest::newRow("quoted comma and quote") << h + "\"x, \"\"y\"\"\",\"\"\n" << QStringLiteral("x, \"y\"|@2");
        QTest::newRow("line break inside quotes") << h + "\"one\r\ntwo\",2\n3,4\n"
                                                  << QStringLiteral("one\r\ntwo|2@2/3|4@4");
        // A lone CR ends a line and also counts as one: the blank line is 3, so the second record
        // is on 4.
        QTest::newRow("CR alone") << QByteArray("a,b\r1,2\r\r3,4\r") << QStringLiteral("1|2@2/3|4@4");
        QTest::newRow("CR alone, quoted field and line break inside quotes")
            << QByteArray("a,b\r\"x\ry\",2\r3,\"4\"\r") << QStringLiteral("x\ry|2@2/3|4@4");
        QTest::newRow("blank lines skipped") << h + "\n1,2\r\n\r\n3,4\n\n" << QStringLiteral("1|2@3/3|4@5");
        // Four fields under two columns are accepted because the surplus ones are empty. A surplus
        // field with a value is refused, as the damage rows show.
        QTest::newRow("trailing empty fields") << h + "1,2,,\n" << QStringLiteral("1|2@2");
        QTest::newRow("Japanese") << h + "高砂5丁目,ｻﾝﾗｲｽﾞ\n" << QStringLiteral("高砂5丁目|ｻﾝﾗｲｽﾞ@2");
        QTest::newRow("header only") << h << QString();
        QTest::newRow("empty file") << QByteArray() << QString();
    }

    void read_rfc4180Forms()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QString, expected);
        QCOMPARE(records(csv, {"a", "b"}), expected);
    }

    void damage_isRefusedNamingFileAndLine_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("message");
        QTest::newRow("unclosed quote") << QByteArray("a,b\n1,2\n\"3,4\n5,6\n")
                                        << QStringLiteral("t.txt:3: a quoted field has no closing quote");
        QTest::newRow("text after quote")
            << QByteArray("a,b\n\"1\"x,2\n") << QStringLiteral("t.txt:2: text after the closing quote of a field");
        QTest::newRow("value past the header")
            << QByteArray("a,b\n1,2\n1,2,3\n") << QStringLiteral("t.txt:3: 3 fields, but the header names 2 columns");
        QTest::newRow("not UTF-8") << QByteArray("a,b\n\x82\xA0,2\n")
                                   << QStringLiteral("t.txt:2: the field \"a\" is not valid UTF-8");
        QTest::newRow("too many rows") << QByteArray("a\n") + QByteArray("1\n").repeated(101)
                                       << QStringLiteral("t.txt:102: more than 100 rows");
        // That many commas make one field more than the limit. All are empty, so the field limit
        // holds even where surplus empty fields would be accepted.
        QTest::newRow("too many fields") << QByteArray("a\n") + QByteArray(",").repeated(GtfsCsv::kMaxFields)
                                         << QStringLiteral("t.txt:2: more than 256 fields");
        QTest::newRow("field too long") << QByteArray("a\n") + QByteArray(GtfsCsv::kMaxFieldBytes + 1, 'x')
                                        << QStringLiteral("t.txt:2: a field longer than 65536 bytes");
        // Each doubled quote stands for one byte of the value, so the decoded field is one byte
        // over the limit.
        QTest::newRow("quoted field too long")
            << QByteArray("a\n\"") + QByteArray("\"\"").repeated(GtfsCsv::kMaxFieldBytes + 1) + '"'
            << QStringLiteral("t.txt:2: a field longer than 65536 bytes");
    }

    void damage_isRefusedNamingFileAndLine()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QString, message);
        try {
            // The header may lack "b" here, which is no error by itself. Reading every record and
            // both columns gives each kind of damage the chance to be raised.
            records(csv, {"a", "b"});
            QFAIL("no error");
        } catch (const GtfsError& e) {
            QCOMPARE(e.message(), message);
        }
    }
};

QTEST_GUILESS_MAIN(GtfsCsvTest)
#include "test_gtfs_csv.moc"
