// SPDX-License-Identifier: MIT
// The announcement file reader on good and damaged files.
#include "sound/tape_file.h"

#include "platform/base/text.h"

#include <QBuffer>
#include <QFile>
#include <QTest>

// Checks the announcement reader from raw bytes to entries: a row is a text and two 16-bit flags,
// and one bad row rejects the whole file. A table of byte strings drives parse() through line
// ends, quoting, number limits and field counts, and separate tests cover the reported line,
// reading from a device and the size limit. The last test reads the built demo files and compares
// their linked entries with the stops in the fare tables. Registering the error type here lets it
// be a column of the table.
Q_DECLARE_METATYPE(TapeFile::Error)

namespace {

QByteArray sjis(const QString& text)
{
    return Sjis::encode(text);
}

// The ideographic comma in it is not a field separator, so the text needs no quotes in the rows
// below.
const QString kNext = QStringLiteral("次は、市役所前です。");

} // namespace

class TapeFileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void goodFile_loadsEveryLine()
    {
        // The second line is quoted and the others are not; the quotes must not reach the text.
        const QByteArray bytes = sjis(QStringLiteral("発車します。ご注意ください。,0,1\r\n"
                                                     "\"次は、市役所前です。お降りの方は、お知らせください。\",1,2\r\n"
                                                     "終点、車庫前です。,1,3\r\n"));
        const TapeFile::Result r = TapeFile::parse(bytes);
        QVERIFY(r.ok());
        const QList<TapeEntry> expected{
            {QStringLiteral("発車します。ご注意ください。"), 0, 1},
            {QStringLiteral("次は、市役所前です。お降りの方は、お知らせください。"), 1, 2},
            {QStringLiteral("終点、車庫前です。"), 1, 3},
        };
        QCOMPARE(r.entries.toList(), expected);
    }

    // Each damaged file either loads as described or fails as a whole; the comment on each row
    // says which.
    void damagedFiles_loadOrFail_data()
    {
        // The column names and types must match the QFETCH calls in the test. Where the count is 0
        // the last three values are fillers that are not compared.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<TapeFile::Error>("error");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("firstText");
        QTest::addColumn<int>("firstLink");
        QTest::addColumn<int>("firstSnd");

        using E = TapeFile::Error;
        const QByteArray next = sjis(kNext);
        // Loads.
        QTest::newRow("empty file: no entries") << QByteArray() << E::None << 0 << QString() << 0 << 0;
        QTest::newRow("LF line ends") << (next + ",1,2\n" + next + ",0,0\n") << E::None << 2 << kNext << 1 << 2;
        // CR LF has to count as one line end, though CR and LF each end a line alone.
        QTest::newRow("CR LF line ends") << (next + ",1,2\r\n" + next + ",0,0\r\n") << E::None << 2 << kNext << 1 << 2;
        QTest::newRow("CR line ends") << (next + ",1,2\r" + next + ",0,0") << E::None << 2 << kNext << 1 << 2;
        QTest::newRow("no line end at the end") << (next + ",1,2") << E::None << 1 << kNext << 1 << 2;
        // The mark does not change the encoding: the bytes after it are still read as Shift_JIS.
        QTest::newRow("UTF-8 BOM is skipped")
            << ("\xEF\xBB\xBF" + next + ",1,2\r\n") << E::None << 1 << kNext << 1 << 2;
        // If the mark were left in place, the quote would not open the field and would stay in the
        // text, as in the row "quote inside unquoted text".
        QTest::newRow("UTF-8 BOM before a quote")
            << ("\xEF\xBB\xBF\"" + next + "\",1,2") << E::None << 1 << kNext << 1 << 2;
        QTest::newRow("only a BOM") << QByteArray("\xEF\xBB\xBF") << E::None << 0 << QString() << 0 << 0;
        // A line of spaces counts as blank too; otherwise it would fail for its missing fields.
        QTest::newRow("blank lines are skipped")
            << ("\r\n  \r\n" + next + ",1,2\r\n\r\n") << E::None << 1 << kNext << 1 << 2;
        QTest::newRow("quoted comma") << sjis(QStringLiteral("\"次は、市役所前,です\",1,2")) << E::None << 1
                                      << QStringLiteral("次は、市役所前,です") << 1 << 2;
        // Of the three quotes at the end, the first two stand for one quote in the text and the
        // third closes the field.
        QTest::newRow("doubled quote in quotes")
            << QByteArray("\"say \"\"hi\"\"\",0,0") << E::None << 1 << QStringLiteral("say \"hi\"") << 0 << 0;
        // Tabs are trimmed like spaces. The flag -2 is accepted, since the reader checks the
        // 16-bit range and not what a flag means.
        QTest::newRow("spaces around fields")
            << QByteArray("  abc  , 1 ,\t-2 ") << E::None << 1 << QStringLiteral("abc") << 1 << -2;
        QTest::newRow("spaces inside quotes kept")
            << QByteArray(" \" abc \" ,1,2") << E::None << 1 << QStringLiteral(" abc ") << 1 << 2;
        // An empty text is valid, while an empty flag is not a number (see "empty flag" below).
        QTest::newRow("empty text") << QByteArray(",1,0") << E::None << 1 << QString() << 1 << 0;
        // Both limits are themselves valid; the rows one step beyond them fail with OutOfRange.
        QTest::newRow("16-bit limits") << QByteArray("a,-32768,32767") << E::None << 1 << QStringLiteral("a") << -32768
                                       << 32767;
        QTest::newRow("plus sign") << QByteArray("a,+1,+3") << E::None << 1 << QStringLiteral("a") << 1 << 3;
        // 0x81 opens a two-byte character that 0x7F cannot complete, so the first becomes U+FFFD
        // and the second stays a character of its own. The literal is split because "\x7Fb" would
        // be read as one longer hex escape.
        QTest::newRow("undecodable bytes in the text become U+FFFD")
            << QByteArray("a\x81\x7F"
                          "b,1,2")
            << E::None << 1 << QStringLiteral("a\uFFFD\u007Fb") << 1 << 2;
        // The length 7 is given because the constructor would otherwise stop at the NUL.
        QTest::newRow("NUL in the text") << QByteArray("a\0b,1,2", 7) << E::None << 1
                                         << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << 1 << 2;
        QTest::newRow("quote inside unquoted text")
            << QByteArray("a\"b,1,2") << E::None << 1 << QStringLiteral("a\"b") << 1 << 2;
        // Fails.
        QTest::newRow("unbalanced quote")
            << ("\"" + next + ",1,2\r\n") << E::UnbalancedQuote << 0 << QString() << 0 << 0;
        // A quoted field cannot run over a line end, even if a later line closes it.
        QTest::newRow("quote closed on the next line")
            << QByteArray("\"ab\r\ncd\",1,2") << E::UnbalancedQuote << 0 << QString() << 0 << 0;
        QTest::newRow("text after the closing quote")
            << QByteArray("\"ab\"cd,1,2") << E::TextAfterQuote << 0 << QString() << 0 << 0;
        QTest::newRow("flag not a number") << QByteArray("a,x,2") << E::NotANumber << 0 << QString() << 0 << 0;
        // Flags are plain decimal integers: a fraction fails even when its value is whole, and so
        // does a hex prefix.
        QTest::newRow("flag with a fraction") << QByteArray("a,1.0,2") << E::NotANumber << 0 << QString() << 0 << 0;
        QTest::newRow("flag in hex") << QByteArray("a,&H1,2") << E::NotANumber << 0 << QString() << 0 << 0;
        QTest::newRow("empty flag") << QByteArray("a,,2") << E::NotANumber << 0 << QString() << 0 << 0;
        QTest::newRow("flag just above 16 bits")
            << QByteArray("a,1,32768") << E::OutOfRange << 0 << QString() << 0 << 0;
        QTest::newRow("flag just below 16 bits")
            << QByteArray("a,-32769,1") << E::OutOfRange << 0 << QString() << 0 << 0;
        // Too long even for 64 bits, yet still reported as out of range and not as something other
        // than a number.
        QTest::newRow("flag of many digits")
            << QByteArray("a,1,99999999999999999999999") << E::OutOfRange << 0 << QString() << 0 << 0;
        QTest::newRow("undecodable bytes in a flag")
            << QByteArray("a,\x81\x7F,1") << E::NotANumber << 0 << QString() << 0 << 0;
        QTest::newRow("two fields") << QByteArray("a,1") << E::MissingField << 0 << QString() << 0 << 0;
        QTest::newRow("one field") << sjis(kNext) << E::MissingField << 0 << QString() << 0 << 0;
        // The comma is inside the quotes, so this is one field and not two.
        QTest::newRow("quoted text alone") << QByteArray("\"a,b\"") << E::MissingField << 0 << QString() << 0 << 0;
        QTest::newRow("four fields") << QByteArray("a,1,2,3") << E::ExtraField << 0 << QString() << 0 << 0;
        // The good first line is dropped as well: a failed file yields no entries, so a caller
        // never gets part of a route.
        QTest::newRow("bad line after good ones")
            << (next + ",1,2\r\n" + next + ",1\r\n") << E::MissingField << 0 << QString() << 0 << 0;
    }

    void damagedFiles_loadOrFail()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(TapeFile::Error, error);
        QFETCH(int, count);
        const TapeFile::Result r = TapeFile::parse(bytes);
        QCOMPARE(r.error, error);
        QCOMPARE(r.entries.size(), count);
        // first() must not be called on an empty list, so the entry is looked at only where one is
        // expected.
        if (count > 0) {
            QFETCH(QString, firstText);
            QFETCH(int, firstLink);
            QFETCH(int, firstSnd);
            QCOMPARE(r.entries.first().Text, firstText);
            // The flags are 16-bit and the columns int; QCOMPARE needs both sides to have the same
            // type.
            QCOMPARE(int(r.entries.first().LinkFlag), firstLink);
            QCOMPARE(int(r.entries.first().SndFlag), firstSnd);
        }
    }

    void error_namesTheLine()
    {
        const TapeFile::Result r = TapeFile::parse("a,1,2\n\nb,1,2\nc,1,x\n");
        QCOMPARE(r.error, TapeFile::Error::NotANumber);
        // Lines count from 1 and the skipped blank one counts too, so the number matches what an
        // editor shows; counting entries would give 3.
        QCOMPARE(r.line, 4);
    }

    void read_takesTheDevice()
    {
        QByteArray bytes = sjis(kNext) + ",1,3\r\n";
        // The buffer reads from bytes through a pointer, so bytes has to outlive it.
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const TapeFile::Result r = TapeFile::read(buffer);
        QVERIFY(r.ok());
        QCOMPARE(r.entries.toList(), QList<TapeEntry>({{kNext, 1, 3}}));
    }

    void read_failsOnADeviceThatCannotBeRead()
    {
        // Never opened, so reading fails; that must be an error and not pass for an empty file,
        // which is valid.
        QBuffer closed;
        QCOMPARE(TapeFile::read(closed).error, TapeFile::Error::Unreadable);
    }

    void read_refusesAHugeFile()
    {
        // One byte over the limit. The content has no commas, so TooLarge instead of MissingField
        // shows that the size is checked before the rows.
        QByteArray bytes(TapeFile::kMaxFileBytes + 1, 'a');
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QCOMPARE(TapeFile::read(buffer).error, TapeFile::Error::TooLarge);
        QCOMPARE(TapeFile::parse(bytes).error, TapeFile::Error::TooLarge);
    }

    // The demo's announcements, as the build converts them: one linked entry for every step of the
    // route, so the display reaches the terminal together with the announcements.
    void demoFiles_linkEveryStepOfTheirRoute_data()
    {
        QTest::addColumn<int>("route");
        QTest::newRow("route 1") << 1;
        QTest::newRow("route 2") << 2;
    }

    void demoFiles_linkEveryStepOfTheirRoute()
    {
        QFETCH(int, route);
        QFile fares(QStringLiteral(KARIO_DEMO_SOURCE_DIR "/fares/%1.csv").arg(route));
        QVERIFY(fares.open(QIODevice::ReadOnly));
        int stops = 0;
        // Every line that is neither blank nor starts with # counts as one stop.
        for (const QByteArray& line : fares.readAll().split('\n'))
            stops += !line.trimmed().isEmpty() && !line.startsWith('#');

        QFile file(QStringLiteral(KARIO_BINARY_DIR "/demo/%1tp.csv").arg(route));
        QVERIFY2(file.open(QIODevice::ReadOnly), "the demo data is built with the project");
        const TapeFile::Result r = TapeFile::read(file);
        QVERIFY(r.ok());
        int links = 0;
        for (const TapeEntry& e : r.entries) {
            // U+FFFD stands for bytes that could not be decoded, so finding it would mean damaged
            // text.
            QVERIFY(!e.Text.contains(QChar(0xFFFD)));
            QVERIFY(e.Text.contains(QStringLiteral("。")));
            QVERIFY(e.SndFlag >= 0 && e.SndFlag <= 3);
            links += e.LinkFlag == 1;
        }
        // A route of 5 stops has 4 steps between them, and so 4 linked entries.
        QCOMPARE(links, stops - 1);
        QCOMPARE(r.entries.first().LinkFlag, int16_t(0)); // the departure
        QCOMPARE(r.entries.last().LinkFlag, int16_t(0));  // the terminal, after the last step
        QVERIFY(r.entries.last().Text.contains(QStringLiteral("ありがとうございました")));
    }
};

QTEST_GUILESS_MAIN(TapeFileTest)
#include "test_tape_file.moc"
