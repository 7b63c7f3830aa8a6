// SPDX-License-Identifier: MIT
// The readings file: its lines in both encodings, damaged lines left out, and the one-pass rewrite
// with the longest written form at each position.
#include "sound/readings.h"

#include "platform/text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using Readings::Pair;

namespace {

// Encodes the lines as code page 932 and puts the line end after each one, the last included. The
// line end is a parameter so that a row can try another kind.
QByteArray sjisLines(const QStringList& lines, const char* eol = "\r\n")
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += Sjis::encode(line) + eol;
    return bytes;
}

// The UTF-8 byte-order mark. Text from sjisLines goes without it, so the rows give parse both
// kinds of input.
const QByteArray kBom("\xEF\xBB\xBF");

} // namespace

// The tests follow the data: bytes to pairs with parse, pairs to bytes and back with serialize,
// pairs to changed text with Table::rewrite, and last a file on disk through load, which joins
// reading and parsing.
class ReadingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the pairs expected in file order and the numbers of the lines left out. Those
    // numbers count from 1 and include the good lines.
    void parse_keepsGoodLinesAndSkipsDamagedOnes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<Pair>>("pairs");
        QTest::addColumn<QList<int>>("skipped");
        const Pair tonkeshi{QStringLiteral("富岸"), QStringLiteral("とんけし")};
        const Pair bokoi{QStringLiteral("母恋"), QStringLiteral("ぼこい")};
        QTest::newRow("code page 932, CR LF")
            << sjisLines({QStringLiteral("富岸,とんけし"), QStringLiteral("母恋,ぼこい")})
            << QList<Pair>{tonkeshi, bokoi} << QList<int>{};
        QTest::newRow("UTF-8 after a byte-order mark, LF")
            << kBom + QStringLiteral("富岸,とんけし\n母恋,ぼこい\n").toUtf8() << QList<Pair>{tonkeshi, bokoi}
            << QList<int>{};
        // Comments and blank lines are no damage, so the skipped list stays empty. Spaces and tabs
        // around a field are dropped, and a # behind leading spaces still begins a comment.
        QTest::newRow("comments, blank lines, spaces around fields, CR alone")
            << sjisLines({QStringLiteral("# 表記,よみ"), QString(), QStringLiteral("  \t"),
                          QStringLiteral(" 富岸 ,\tとんけし "), QStringLiteral("  # 母恋,ぼこい")},
                         "\r")
            << QList<Pair>{tonkeshi} << QList<int>{};
        // A comma inside quotes belongs to the field, and a doubled quote stands for one. The
        // second line's written form therefore keeps a quote mark at each end, while the spaces
        // outside the quotes go.
        QTest::newRow("quoted fields with a comma and a quote")
            << sjisLines({QStringLiteral("\"東町,西口\",\"ひがしまちにしぐち\""),
                          QStringLiteral("\"\"\"母恋\"\"\" , ぼこい")})
            << QList<Pair>{{QStringLiteral("東町,西口"), QStringLiteral("ひがしまちにしぐち")},
                           {QStringLiteral("\"母恋\""), QStringLiteral("ぼこい")}}
            << QList<int>{};
        // Only the reading has to be kana; the written form may hold full-width letters. One
        // reading may mix hiragana and katakana, as in サンライズどおり.
        QTest::newRow("katakana and the long mark are readings")
            << sjisLines({QStringLiteral("サンライズ通り,サンライズどおり"), QStringLiteral("ＪＲ,ジェーアール")})
            << QList<Pair>{{QStringLiteral("サンライズ通り"), QStringLiteral("サンライズどおり")},
                           {QStringLiteral("ＪＲ"), QStringLiteral("ジェーアール")}}
            << QList<int>{};
        QTest::newRow("damaged lines among good ones")
            << sjisLines({QStringLiteral("富岸,とんけし"),          // 1
                          QStringLiteral("\"小橋内,おはしない"),    // 2 unbalanced quote
                          QStringLiteral("小橋内"),                 // 3 one field
                          QStringLiteral("小橋内,おはしない,1"),    // 4 three fields
                          QStringLiteral(",おはしない"),            // 5 empty written form
                          QStringLiteral("小橋内,"),                // 6 empty reading
                          QStringLiteral("小橋内,小橋内"),          // 7 not kana
                          QStringLiteral("\"小橋内\"x,おはしない"), // 8 text after the quote
                          QStringLiteral("母恋,ぼこい")})           // 9
                   + QByteArray("\x82\xA0\xFF,\x82\xA0\r\n")        // 10 a byte that does not decode
            << QList<Pair>{tonkeshi, bokoi} << QList<int>{2, 3, 4, 5, 6, 7, 8, 10};
        // The line feed in the middle makes two lines of this, and both are reported. The length
        // is given because the first byte is zero and would otherwise end the array.
        QTest::newRow("binary garbage") << QByteArray("\x00\x01\x02,\xFF\xFE\n\x89\x50\x4E\x47", 12) << QList<Pair>{}
                                        << QList<int>{1, 2};
        QTest::newRow("empty") << QByteArray() << QList<Pair>{} << QList<int>{};
    }

    void parse_keepsGoodLinesAndSkipsDamagedOnes()
    {
        QFETCH(QByteArray, bytes);
        const Readings::ParseResult result = Readings::parse(bytes);
        // QTEST compares with the named column of the current row, so the expected values need no
        // QFETCH.
        QTEST(result.pairs, "pairs");
        QTEST(result.skippedLines, "skipped");
    }

    void serialize_isReadBackAsWritten_data()
    {
        QTest::addColumn<int>("encoding");
        // The encoding travels as a plain int, which needs no meta-type declaration, and is cast
        // back where serialize is called.
        QTest::newRow("code page 932") << int(Readings::Encoding::Cp932);
        QTest::newRow("UTF-8") << int(Readings::Encoding::Utf8WithBom);
    }

    void serialize_isReadBackAsWritten()
    {
        QFETCH(int, encoding);
        // All but the first written form would come back wrong if written bare: the comma would
        // split the field, the quote marks would be taken as quoting, the leading # would make a
        // comment, and the outer spaces would be trimmed.
        const QList<Pair> pairs{{QStringLiteral("富岸"), QStringLiteral("とんけし")},
                                {QStringLiteral("東町,西口"), QStringLiteral("ひがしまちにしぐち")},
                                {QStringLiteral("\"母恋\""), QStringLiteral("ぼこい")},
                                {QStringLiteral("#1 乗り場"), QStringLiteral("いちばんのりば")},
                                {QStringLiteral(" 空白 "), QStringLiteral("くうはく")}};
        const QByteArray bytes = Readings::serialize(pairs, Readings::Encoding(encoding));
        // Checks both directions: the mark must be there for UTF-8 and must be absent for code
        // page 932.
        QCOMPARE(bytes.startsWith("\xEF\xBB\xBF"), encoding == int(Readings::Encoding::Utf8WithBom));
        const Readings::ParseResult back = Readings::parse(bytes);
        QCOMPARE(back.pairs, pairs);
        QCOMPARE(back.skippedLines, QList<int>{});
    }

    void rewrite_onePassLongestFirst_data()
    {
        QTest::addColumn<QList<Pair>>("pairs");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The shorter 小橋 stands before 小橋内 on purpose: a table that took the first fitting pair in
        // list order would turn 小橋内 into こばし内.
        const QList<Pair> place{{QStringLiteral("小橋"), QStringLiteral("こばし")},
                                {QStringLiteral("小橋内"), QStringLiteral("おはしない")},
                                {QStringLiteral("富岸"), QStringLiteral("とんけし")}};
        QTest::newRow("overlapping forms: the longest")
            << place << QStringLiteral("次は、小橋内です。") << QStringLiteral("次は、おはしないです。");
        QTest::newRow("the shorter where the longer does not match")
            << place << QStringLiteral("小橋通り") << QStringLiteral("こばし通り");
        QTest::newRow("every place in the text")
            << place << QStringLiteral("富岸、小橋内、富岸") << QStringLiteral("とんけし、おはしない、とんけし");
        // 中央 matches at the first character and the scan goes on behind it, at 町. The longer 央町駅
        // would start at the second character, which is already used up.
        QTest::newRow("left to right: the earlier match wins over a longer later one")
            << QList<Pair>{{QStringLiteral("中央"), QStringLiteral("ちゅうおう")},
                           {QStringLiteral("央町駅"), QStringLiteral("おうまちえき")}}
            << QStringLiteral("中央町駅") << QStringLiteral("ちゅうおう町駅");
        // 母恋 becomes ぼこい. The second pair would catch that output if it were scanned again, and
        // the third would catch its last character together with the 駅 that follows.
        QTest::newRow("replaced text is not scanned again")
            << QList<Pair>{{QStringLiteral("母恋"), QStringLiteral("ぼこい")},
                           {QStringLiteral("ぼこい"), QStringLiteral("まちがい")},
                           {QStringLiteral("い駅"), QStringLiteral("まちがい")}}
            << QStringLiteral("母恋駅") << QStringLiteral("ぼこい駅");
        QTest::newRow("no form in the text") << place << QStringLiteral("終点です。") << QStringLiteral("終点です。");
        // Two pairs share one written form with different readings; the one listed later has no
        // effect.
        QTest::newRow("the first pair of a form counts")
            << QList<Pair>{{QStringLiteral("富岸"), QStringLiteral("とんけし")},
                           {QStringLiteral("富岸"), QStringLiteral("ふぎし")}}
            << QStringLiteral("富岸") << QStringLiteral("とんけし");
        // The emoji takes two UTF-16 units, and both must be copied unchanged and together on
        // either side of the replaced word.
        QTest::newRow("characters outside the BMP pass")
            << place << QStringLiteral("😀富岸😀") << QStringLiteral("😀とんけし😀");
        QTest::newRow("no readings") << QList<Pair>{} << QStringLiteral("富岸") << QStringLiteral("富岸");
    }

    void rewrite_onePassLongestFirst()
    {
        QFETCH(QList<Pair>, pairs);
        QFETCH(QString, text);
        QTEST(Readings::Table(pairs).rewrite(text), "expected");
    }

    void demoReadings_loadWhole()
    {
        // The build supplies the directory as a string literal, which the compiler joins to the
        // rest of the path. The demo file has to be there before the test runs.
        QFile file(QStringLiteral(KARIO_BINARY_DIR "/demo/yomi.csv"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const Readings::ParseResult result = Readings::parse(file.readAll());
        QCOMPARE(result.skippedLines, QList<int>{});
        // An empty file would pass the check above as well, so one known pair shows that something
        // was read.
        QVERIFY(result.pairs.contains(Pair{QStringLiteral("清水橋"), QStringLiteral("しみずばし")}));
    }

    void load_damagedFileGivesItsGoodLines_andNoFileGivesNone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("yomi.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(sjisLines({QStringLiteral("富岸,とんけし"), QStringLiteral("\"壊れた行,こわれた")}));
        // 0x81 opens a two-byte character in code page 932, and the CR behind it cannot complete
        // one. The line end must still count, or the good line below would be lost with this one.
        file.write(Sjis::encode(QStringLiteral("小橋内,おはし")) + "\x81\r\n"); // cut inside a character
        file.write(sjisLines({QStringLiteral("母恋,ぼこい")}));
        // Closing writes out what QFile still buffers; load opens the file anew by its path.
        file.close();
        const Readings::Table table = Readings::load(path);
        // Of the four lines the first and the last survive.
        QCOMPARE(table.size(), 2);
        QCOMPARE(table.rewrite(QStringLiteral("富岸と母恋")), QStringLiteral("とんけしとぼこい"));

        // A missing file, a directory and a pipe each end as an empty table, which leaves text
        // unchanged.
        QVERIFY(Readings::load(dir.filePath(QStringLiteral("missing.csv"))).isEmpty());
        QVERIFY(Readings::load(dir.path()).isEmpty());
        const QString fifo = dir.filePath(QStringLiteral("fifo.csv"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QVERIFY(Readings::load(fifo).isEmpty()); // and returns at once
    }
};

QTEST_GUILESS_MAIN(ReadingsTest)
#include "test_readings.moc"
