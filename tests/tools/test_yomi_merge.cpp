// SPDX-License-Identifier: MIT
#include "tools/hy3tool/yomi_merge.h"

#include "platform/base/text.h"

#include <QTest>

namespace {

// Checks what YomiMerge::merge makes of an existing readings file and a list of pairs, down to the
// exact bytes. The rows of merge_data run this shared list against different existing files, while
// the two later tests pass a pair of their own that must be left out with a warning. Four of the
// pairs here are usable; ひばり台 reads as it is written and 終点 has no reading, so neither may reach a
// file.
const QList<YomiMerge::Pair> kPairs{{QStringLiteral("駅前"), QStringLiteral("えきまえ")},
                                    {QStringLiteral("港町"), QStringLiteral("みなとまち")},
                                    {QStringLiteral("市役所, 北口"), QStringLiteral("しやくしょきたぐち")},
                                    {QStringLiteral("ひばり台"), QStringLiteral("ひばり台")},
                                    {QStringLiteral("#1番"), QStringLiteral("いちばん")},
                                    {QStringLiteral("終点"), QString()}};

} // namespace

class YomiMergeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void merge_data()
    {
        QTest::addColumn<QByteArray>("existing");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("kept");
        // New pairs only; a pair whose reading is its written form, or without reading, is left out.
        const QByteArray newPairs = Sjis::encode(
            u"駅前,えきまえ\r\n港町,みなとまち\r\n\"市役所, 北口\",しやくしょきたぐち\r\n\"#1番\",いちばん\r\n");
        QTest::newRow("new file: code page 932, CR LF")
            << QByteArray() << false << Sjis::encode(u"# 表記,よみ\r\n") + newPairs << 4 << 0;
        // The file's own reading of 港町 wins without replace, so 3 of the 4 usable pairs are added
        // and 1 is kept. The last line has no line end: an LF must go in before the new lines, or
        // 駅前 would run on from ほんまち.
        QTest::newRow("code page 932 file with LF, comments and a pair kept")
            << Sjis::encode(u"# 私の読み\n\n港町,みなとちょう\n本町,ほんまち") << false
            << Sjis::encode(u"# 私の読み\n\n港町,みなとちょう\n本町,ほんまち\n駅前,えきまえ\n\"市役所, "
                            u"北口\",しやくしょきたぐち\n\"#1番\",いちばん\n")
            << 3 << 1;
        // Both lines for 港町 get the new reading, and the quoted, spaced one is rewritten in the
        // plain form. 本町 is not in the list and stays.
        QTest::newRow("replace: every line of the form, in place")
            << Sjis::encode(u"港町,みなとちょう\r\n本町,ほんまち\r\n\"港町\" , みなと\r\n") << true
            << Sjis::encode(u"港町,みなとまち\r\n本町,ほんまち\r\n港町,みなとまち\r\n駅前,えきまえ\r\n\"市役所, "
                            u"北口\",しやくしょきたぐち\r\n\"#1番\",いちばん\r\n")
            << 3 << 0;
        // Two pairs already stand in the file with the same reading. They count neither as added
        // nor as kept, hence 2 and 0.
        QTest::newRow("UTF-8 with byte-order mark stays UTF-8")
            << QByteArray("\xEF\xBB\xBF駅前,えきまえ\n\"市役所, 北口\",しやくしょきたぐち\n") << false
            << QByteArray("\xEF\xBB\xBF駅前,えきまえ\n\"市役所, "
                          "北口\",しやくしょきたぐち\n港町,みなとまち\n\"#1番\",いちばん\n")
            << 2 << 0;
        // The open quote must not swallow the next line: 駅前 is still found there and not added
        // twice.
        QTest::newRow("a line that is no pair is kept")
            << Sjis::encode(u"\"unclosed\n駅前,えきまえ\n") << false
            << Sjis::encode(u"\"unclosed\n駅前,えきまえ\n") +
                   Sjis::encode(u"港町,みなとまち\n\"市役所, 北口\",しやくしょきたぐち\n\"#1番\",いちばん\n")
            << 3 << 0;
    }

    void merge()
    {
        QFETCH(QByteArray, existing);
        QFETCH(bool, replace);
        QFETCH(QByteArray, expected);
        QFETCH(int, added);
        QFETCH(int, kept);
        const YomiMerge::Result result = YomiMerge::merge(existing, kPairs, replace);
        // Compared as text first, since a failing QCOMPARE ends the test and readable text shows
        // the difference better. The byte comparison then covers encoding and byte-order mark.
        QCOMPARE(Sjis::decode(result.bytes), Sjis::decode(expected));
        QCOMPARE(result.bytes, expected);
        QCOMPARE(result.added, added);
        QCOMPARE(result.kept, kept);
    }

    void merge_readingWithALineBreak_isLeftOutWithAWarning()
    {
        // Written as it stands, this reading would put a second line into the file and so smuggle
        // in a pair for 港.
        const YomiMerge::Result result =
            YomiMerge::merge({}, {{QStringLiteral("駅"), QStringLiteral("えき\r\n港,みなと")}}, false);
        QCOMPARE(result.added, 0);
        QCOMPARE(result.bytes, Sjis::encode(u"# 表記,よみ\r\n"));
        QCOMPARE(result.warnings.size(), 1);
    }

    void merge_readingCodePage932CannotHold_isLeftOutWithAWarning()
    {
        const YomiMerge::Result result = YomiMerge::merge({}, {{QStringLiteral("駅"), QStringLiteral("えき😀")}}, false);
        QCOMPARE(result.added, 0);
        QCOMPARE(result.warnings.size(), 1);
        // The same pair fits a UTF-8 file.
        QCOMPARE(YomiMerge::merge("\xEF\xBB\xBF", {{QStringLiteral("駅"), QStringLiteral("えき😀")}}, false).bytes,
                 QByteArray("\xEF\xBB\xBF駅,えき😀\r\n"));
    }
};

QTEST_GUILESS_MAIN(YomiMergeTest)
#include "test_yomi_merge.moc"
