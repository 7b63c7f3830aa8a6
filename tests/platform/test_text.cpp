// SPDX-License-Identifier: MIT
#include "platform/base/support_lib.h"
#include "platform/base/text.h"

#include <QRandomGenerator>
#include <QTest>

// Checks the conversion between Unicode text and code page 932 bytes, and string helpers that
// count in those bytes. The table-driven checks work in pairs: Qt Test runs the slot ending in
// _data first, then the slot of the same name once per row, which fetches the columns by name. Bad
// bytes and characters without a code must turn into a replacement instead of stopping the
// conversion. The slots share no state, so each can run alone.
class TextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windows31jMappings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // Windows-31J gives U+FF5E here and U+FF0D for 0x817C, where other Shift_JIS tables give
        // U+301C and U+2212. A general Shift_JIS converter would fail these two rows.
        QTest::newRow("wave dash 0x8160") << QByteArray("\x81\x60") << QStringLiteral("\uFF5E");
        QTest::newRow("minus 0x817C") << QByteArray("\x81\x7C") << QStringLiteral("\uFF0D");
        QTest::newRow("half-width katakana") << QByteArray("\xB1\xDD") << QStringLiteral("ｱﾝ");
        // The trail byte 0x5C is also the ASCII backslash, so a decoder that looked at bytes
        // singly would split this character.
        QTest::newRow("so with 0x5C trail") << QByteArray("\x83\x5C") << QStringLiteral("ソ");
        QTest::newRow("ascii") << QByteArray("AB12") << QStringLiteral("AB12");
        QTest::newRow("arrow and bar") << QByteArray("\x81\xAA\x81\x62") << QStringLiteral("↑｜");
        QTest::newRow("NEC circled one") << QByteArray("\x87\x40") << QStringLiteral("①");
    }
    void windows31jMappings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        // Each row must hold in both directions, and the length must agree without the caller
        // encoding first.
        QCOMPARE(Sjis::decode(bytes), text);
        QCOMPARE(Sjis::encode(text), bytes);
        QCOMPARE(Sjis::byteLength(text), bytes.size());
    }

    void badInput_isReplacedNotFatal_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("lone lead byte at end") << QByteArray("A\x82") << QStringLiteral("A\uFFFD");
        // 0x20 lies below the trail byte range, which starts at 0x40, so only the lead byte is
        // replaced and the space survives.
        QTest::newRow("lead byte with bad trail") << QByteArray("\x82\x20X") << QStringLiteral("\uFFFD X");
        QTest::newRow("undefined 0xFD") << QByteArray("\xFD") << QStringLiteral("\uFFFD");
        QTest::newRow("after bad byte decoding resumes") << QByteArray("\xA0\x89\x77") << QStringLiteral("\uFFFD駅");
    }
    void badInput_isReplacedNotFatal()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(Sjis::decode(bytes), text);
    }

    // The table decode must answer exactly as the converter: every byte and pair alone, after
    // text, at the end, and in random byte strings that mix good and broken sequences.
    void decode_isTheConvertersAnswerForEveryByteAndPair()
    {
        for (int first = 0; first < 256; ++first) {
            const QByteArray one(1, char(first));
            QCOMPARE(Sjis::decode(one), Sjis::decodeWithConverter(one));
            for (int second = 0; second < 256; ++second) {
                const QByteArray two = one + char(second);
                // The bytes after the pair are one two-byte character. If the pair ends in a lead
                // byte, that byte can take 0x82 as its trail and leave 0xA0 alone, so this also
                // tests where decoding resumes.
                const QByteArray around = "a" + two + "\x82\xa0";
                if (Sjis::decode(two) != Sjis::decodeWithConverter(two) ||
                    Sjis::decode(around) != Sjis::decodeWithConverter(around))
                    QFAIL(qPrintable(QStringLiteral("differs for %1 %2").arg(first, 2, 16).arg(second, 2, 16)));
            }
        }
        // The fixed seed gives the same strings on every run, so a failure can be repeated.
        QRandomGenerator random(905);
        for (int n = 0; n < 20000; ++n) {
            QByteArray bytes(random.bounded(1, 40), Qt::Uninitialized);
            // About a quarter of the bytes are printable ASCII, the rest 0x80 to 0xFF; the upper
            // bound of bounded() is excluded.
            for (char& b : bytes)
                b = char(random.bounded(4) == 0 ? random.bounded(0x20, 0x7F) : random.bounded(0x80, 0x100));
            QCOMPARE(Sjis::decode(bytes), Sjis::decodeWithConverter(bytes));
        }
    }

    void unencodable_becomesQuestionMark()
    {
        // The emoji is two UTF-16 units but must give a single question mark.
        QCOMPARE(Sjis::encode(QStringLiteral("A😀B한")), QByteArray("A?B?"));
        QVERIFY(!Sjis::canEncode(QStringLiteral("한")));
        QVERIFY(Sjis::canEncode(QStringLiteral("次は駅前ｱ")));
        QString loneSurrogate(QChar(0xD800));
        QCOMPARE(Sjis::encode(loneSurrogate), QByteArray("?"));
    }

    void midB_slicesBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("slice");
        QTest::newRow("first cell") << "駅前" << 1 << 2 << "駅";
        QTest::newRow("second cell") << "駅前" << 3 << 2 << "前";
        QTest::newRow("two half-width") << "AB駅" << 1 << 2 << "AB";
        // The bytes are A, lead, trail, B. Positions count from 1, so bytes 1 and 2 hold half of
        // the kanji, which is dropped.
        QTest::newRow("cuts the lead byte") << "A駅B" << 1 << 2 << "A";
        QTest::newRow("cuts the trail byte") << "A駅B" << 3 << 2 << "B";
        QTest::newRow("past the end") << "駅前" << 5 << 2 << "";
        QTest::newRow("count past the end") << "駅前" << 3 << 10 << "前";
        QTest::newRow("start 0") << "駅前" << 0 << 2 << "";
        QTest::newRow("katakana half-width") << "ｻﾝﾗｲ" << 3 << 2 << "ﾗｲ";
    }
    void midB_slicesBytes()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, count);
        QFETCH(QString, slice);
        QCOMPARE(MidB_ASCII(text, start, count), slice);
    }

    void characters_splitsWithByteWidths_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("chars");
        QTest::addColumn<QByteArray>("widths");
        QTest::newRow("empty") << QString() << QString() << QByteArray();
        QTest::newRow("mixed widths") << QStringLiteral("高砂5丁目ｻﾝ") << QStringLiteral("高砂5丁目ｻﾝ")
                                      << QByteArray("\x02\x02\x01\x02\x02\x01\x01");
        // One question mark stands for both units of the surrogate pair, so text and widths keep
        // one entry per character: three each.
        QTest::newRow("unencodable as one ?")
            << QStringLiteral("A😀駅") << QStringLiteral("A?駅") << QByteArray("\x01\x01\x02");
    }
    void characters_splitsWithByteWidths()
    {
        QFETCH(QString, text);
        const Sjis::Characters chars = Sjis::characters(text);
        QTEST(chars.text, "chars");
        QTEST(chars.widths, "widths");
    }

    void lenB_countsBytes()
    {
        QCOMPARE(LenB_ASCII(QString()), 0);
        QCOMPARE(LenB_ASCII(QStringLiteral("国道12号")), 8);
        // The voicing mark is a half-width character of its own: six single bytes and two double
        // ones make 10.
        QCOMPARE(LenB_ASCII(QStringLiteral("ｻﾝﾗｲｽﾞ通り")), 10);
    }
};

QTEST_GUILESS_MAIN(TextTest)
#include "test_text.moc"
