// SPDX-License-Identifier: MIT
// How stop names are cut into cells; cell positions, strip widths and the scroll decision.
#include "controls/chimei_layout.h"
#include "platform/base/support_lib.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Joins copies of the text; a count of zero or less gives an empty string.
QString repeated(const QString& text, int times)
{
    QString out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// A name of `cells` full-width characters.
QString fullWidth(int cells)
{
    // The character takes two bytes in Shift_JIS and fills one cell, so the byte length is twice
    // the argument.
    return repeated(QStringLiteral("前"), cells);
}

} // namespace

// The tests follow a name through two steps: nameCells cuts it into cell texts, then layoutFor
// turns the number of cells and the lead-in flag into positions, strip width and scrolling.
class ChimeiLayoutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A strip that stands is 432 pixels wide, which is 8 cells of 54. Up to 8 cells stand without
    // the lead-in and up to 6 with it, as the lead-in then takes 108 pixels, two cells. Beyond
    // that the strip grows by 54 for each further cell, up to a cap, and scrolls.
    void layout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("tsugiwa");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("cells");
        QTest::addColumn<int>("stripWidth");
        QTest::addColumn<bool>("scrolls");

        const QString a = QStringLiteral("A");
        // A lone half-width character starts at 0 with or without the lead-in, unlike a pair,
        // which fills its cell and is placed like one full-width character.
        QTest::newRow("one half-width") << a << false << 0 << 0 << 1 << 432 << false;
        QTest::newRow("one half-width, lead-in") << a << true << 0 << 0 << 1 << 432 << false;
        QTest::newRow("1 cell") << fullWidth(1) << false << 188 << 0 << 1 << 432 << false;
        QTest::newRow("1 cell, lead-in") << fullWidth(1) << true << 242 << 0 << 1 << 432 << false;
        QTest::newRow("two half-width: 1 cell") << QStringLiteral("AB") << false << 188 << 0 << 1 << 432 << false;
        QTest::newRow("2 cells") << fullWidth(2) << false << 135 << 108 << 2 << 432 << false;
        QTest::newRow("2 cells, lead-in") << fullWidth(2) << true << 188 << 108 << 2 << 432 << false;
        QTest::newRow("3 cells") << fullWidth(3) << false << 81 << 108 << 3 << 432 << false;
        QTest::newRow("3 cells, lead-in") << fullWidth(3) << true << 162 << 81 << 3 << 432 << false;
        QTest::newRow("4 cells") << fullWidth(4) << false << 67 << 81 << 4 << 432 << false;
        QTest::newRow("4 cells, lead-in") << fullWidth(4) << true << 135 << 72 << 4 << 432 << false;
        QTest::newRow("5 cells") << fullWidth(5) << false << 27 << 81 << 5 << 432 << false;
        QTest::newRow("5 cells, lead-in") << fullWidth(5) << true << 135 << 54 << 5 << 432 << false;
        QTest::newRow("6 cells") << fullWidth(6) << false << 21 << 66 << 6 << 432 << false;
        // The largest count that stands with the lead-in: 108 + 6 × 54 = 432 fills the strip
        // exactly.
        QTest::newRow("6 cells, lead-in stands") << fullWidth(6) << true << 108 << 54 << 6 << 432 << false;
        QTest::newRow("7 cells") << fullWidth(7) << false << 18 << 57 << 7 << 432 << false;
        // One cell more needs 108 + 7 × 54 = 486 pixels, over 432, so the strip widens and
        // scrolls. Without the lead-in the same name still stands, spread at a step of 57.
        QTest::newRow("7 cells, lead-in scrolls") << fullWidth(7) << true << 108 << 54 << 7 << 486 << true;
        QTest::newRow("8 cells stand") << fullWidth(8) << false << 0 << 54 << 8 << 432 << false;
        QTest::newRow("8 cells, lead-in") << fullWidth(8) << true << 108 << 54 << 8 << 540 << true;
        // 9 × 54 = 486 is the first width over 432 without the lead-in.
        QTest::newRow("9 cells scroll") << fullWidth(9) << false << 0 << 54 << 9 << 486 << true;
        QTest::newRow("9 cells, lead-in") << fullWidth(9) << true << 108 << 54 << 9 << 594 << true;

        // A last odd byte takes a cell of its own and counts as one.
        QTest::newRow("odd: 1 cell + 1 byte") << fullWidth(1) + a << false << 135 << 108 << 2 << 432 << false;
        QTest::newRow("odd: 1 cell + 1 byte, lead-in") << fullWidth(1) + a << true << 188 << 108 << 2 << 432 << false;
        QTest::newRow("odd: 5 cells + 1 byte") << fullWidth(5) + a << false << 21 << 66 << 6 << 432 << false;
        QTest::newRow("odd: 6 cells + 1 byte, lead-in") << fullWidth(6) + a << true << 108 << 54 << 7 << 486 << true;
        QTest::newRow("odd: 7 cells + 1 byte") << fullWidth(7) + a << false << 0 << 54 << 8 << 432 << false;
        // The single byte makes the ninth cell, and that alone tips the name from standing to
        // scrolling.
        QTest::newRow("odd: 8 cells + 1 byte scrolls") << fullWidth(8) + a << false << 0 << 54 << 9 << 486 << true;

        // A half-width character before a full-width one takes a cell of its own: the cells, not
        // the bytes, choose the row and the scrolling.
        QTest::newRow("高砂5丁目: 9 bytes, 5 cells")
            << QStringLiteral("高砂5丁目") << false << 27 << 81 << 5 << 432 << false;
        QTest::newRow("NHK前: 3 cells") << QStringLiteral("NHK前") << false << 81 << 108 << 3 << 432 << false;
        QTest::newRow("A市役所: 4 cells") << QStringLiteral("A市役所") << false << 67 << 81 << 4 << 432 << false;
        QTest::newRow("1号公園入口 stands on 6")
            << QStringLiteral("1号公園入口") << false << 21 << 66 << 6 << 432 << false;
        QTest::newRow("1号公園入口 fills with the lead-in")
            << QStringLiteral("1号公園入口") << true << 108 << 54 << 6 << 432 << false;
        // 16 bytes would be 8 two-byte slices and would stand. The 1 and the 2 each sit alone
        // before a full-width character, which makes 9 cells, so the name scrolls.
        QTest::newRow("16 bytes in 9 cells scroll")
            << QStringLiteral("1号2丁目バス停前") << false << 0 << 54 << 9 << 486 << true;
        // 11 bytes round up to 6 slices, which would still stand beside the lead-in; the three
        // lone digits make it 7 cells and 486 pixels.
        QTest::newRow("11 bytes in 7 cells scroll with the lead-in")
            << QStringLiteral("1号2丁3目前") << true << 108 << 54 << 7 << 486 << true;

        // The strip stops at 606 cells, the lead-in's two included.
        QTest::newRow("longest name") << fullWidth(16383) + a << false << 0 << 54 << 606 << 32724 << true;
        QTest::newRow("longest name, lead-in") << fullWidth(16383) + a << true << 108 << 54 << 604 << 32724 << true;
        QTest::newRow("606 cells") << fullWidth(606) << false << 0 << 54 << 606 << 32724 << true;
        QTest::newRow("607 cells capped") << fullWidth(607) << false << 0 << 54 << 606 << 32724 << true;
        QTest::newRow("604 cells, lead-in") << fullWidth(604) << true << 108 << 54 << 604 << 32724 << true;
        QTest::newRow("605 cells, lead-in capped") << fullWidth(605) << true << 108 << 54 << 604 << 32724 << true;
        // 500 repeats of a lone digit and a full-width character are 1000 cells, so the cap has to
        // act on cells here too.
        QTest::newRow("straddling 1000 cells capped")
            << repeated(QStringLiteral("1前"), 500) << false << 0 << 54 << 606 << 32724 << true;
    }
    void layout()
    {
        QFETCH(QString, name);
        QFETCH(bool, tsugiwa);
        const ChimeiLayout::NameCells cells = ChimeiLayout::nameCells(name);
        // Takes the cut name and not just its length, since one half-width character and one
        // full-width character are both one cell but start at different places.
        const ChimeiLayout::Layout l = ChimeiLayout::layoutFor(cells, tsugiwa);
        QTEST(l.first, "first");
        QTEST(l.step, "step");
        QTEST(l.cellCount, "cells");
        QTEST(l.stripWidth, "stripWidth");
        QTEST(l.scrolls, "scrolls");
        // Every drawn cell lies wholly on the strip and has its text.
        QVERIFY(l.cellLeft(l.cellCount) + ChimeiLayout::kCellPixels <= l.stripWidth);
        // The name may have more cells than the strip draws, but texts must reach at least to the
        // last drawn one, or drawing by cell number would run past the list.
        QVERIFY(cells.texts.size() >= l.cellCount);
    }

    void threeCells_leftEdges()
    {
        const ChimeiLayout::Layout l = ChimeiLayout::layoutFor(3, false, false);
        // The left edge is first + (cell - 1) × step: 81, 189, 297. The last cell ends at 351,
        // which leaves 81 pixels on the right as on the left.
        QCOMPARE(l.cellLeft(1), 81);
        QCOMPARE(l.cellLeft(2), 189);
        QCOMPARE(l.cellLeft(3), 297);
    }

    void noText_noCells()
    {
        QCOMPARE(ChimeiLayout::nameCells(QString()).count, 0);
        QCOMPARE(ChimeiLayout::layoutFor(ChimeiLayout::nameCells(QString()), false).cellCount, 0);
        // A negative count is treated as no cells, and the strip keeps its standing width of 432
        // instead of shrinking with it.
        QCOMPARE(ChimeiLayout::layoutFor(-7, false, true).cellCount, 0);
        QCOMPARE(ChimeiLayout::layoutFor(-7, false, true).stripWidth, 432);
    }

    void nameCells_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("full-width") << QStringLiteral("東京") << QStringList{u"東"_s, u"京"_s};
        QTest::newRow("two half-width") << QStringLiteral("ABCD") << QStringList{u"AB"_s, u"CD"_s};
        // The voiced mark is a half-width character of its own and takes one byte, so it pairs up
        // like a letter; here it happens to share a cell with its base character.
        QTest::newRow("half-width katakana") << QStringLiteral("ｼﾝｼﾞｭｸ") << QStringList{u"ｼﾝ"_s, u"ｼﾞ"_s, u"ｭｸ"_s};
        QTest::newRow("last odd byte") << QStringLiteral("東A") << QStringList{u"東"_s, u"A"_s};
        // A cannot share a cell with half of the kanji, so it stands alone, and B is alone because
        // the name ends.
        QTest::newRow("one half-width before a kanji")
            << QStringLiteral("A東B") << QStringList{u"A"_s, u"東"_s, u"B"_s};
        QTest::newRow("高砂5丁目") << QStringLiteral("高砂5丁目")
                                   << QStringList{u"高"_s, u"砂"_s, u"5"_s, u"丁"_s, u"目"_s};
        QTest::newRow("NHK前") << QStringLiteral("NHK前") << QStringList{u"NH"_s, u"K"_s, u"前"_s};
        QTest::newRow("国道1号線") << QStringLiteral("国道1号線")
                                   << QStringList{u"国"_s, u"道"_s, u"1"_s, u"号"_s, u"線"_s};
        QTest::newRow("half-width katakana before kanji")
            << QStringLiteral("ｱ東京") << QStringList{u"ｱ"_s, u"東"_s, u"京"_s};
        // After the lone C and the full-width character, pairing starts afresh with D, so DE stays
        // together in one cell.
        QTest::newRow("pairs stay in order")
            << QStringLiteral("ABC前DE") << QStringList{u"AB"_s, u"C"_s, u"前"_s, u"DE"_s};
        // The character has no Shift_JIS code and becomes a single half-width question mark, not
        // one for each of its two UTF-16 units. With a full-width character after it, the mark
        // gets its own cell.
        QTest::newRow("unencodable as ?") << QStringLiteral("駅😀前") << QStringList{u"駅"_s, u"?"_s, u"前"_s};
    }
    void nameCells()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, cells);
        const ChimeiLayout::NameCells got = ChimeiLayout::nameCells(name);
        QCOMPARE(got.texts, cells);
        // When no limit is passed, these names keep a text for each counted cell.
        QCOMPARE(got.count, cells.size());
    }

    // Where no full-width character straddles a two-byte boundary, the cells are the name's
    // two-byte slices.
    void noStraddle_cellsAreTheTwoByteSlices_data()
    {
        // In these names the half-width characters before a full-width one come in even runs, such
        // as the 12 in 国道12号, so cutting by bytes splits no character. An odd run may stand only
        // at the end.
        QTest::addColumn<QString>("name");
        QTest::newRow("ｻﾝﾗｲｽﾞ通り") << QStringLiteral("ｻﾝﾗｲｽﾞ通り");
        QTest::newRow("国道12号") << QStringLiteral("国道12号");
        QTest::newRow("中央バスターミナル") << QStringLiteral("中央バスターミナル");
        QTest::newRow("AB東CD") << QStringLiteral("AB東CD");
        QTest::newRow("odd end") << QStringLiteral("東京ABC");
    }
    void noStraddle_cellsAreTheTwoByteSlices()
    {
        QFETCH(QString, name);
        QStringList slices;
        // Byte positions count from 1, so slice k starts at 2k - 1. The loop runs while that byte
        // exists: 東京ABC has 7 bytes and gives 4 slices, the last holding just C.
        for (int32_t k = 1; 2 * k - 1 <= LenB_ASCII(name); ++k)
            slices.append(MidB_ASCII(name, 2 * k - 1, 2));
        QCOMPARE(ChimeiLayout::nameCells(name).texts, slices);
    }

    void nameCells_keepsTextsOnlyForTheCellsAsked()
    {
        // The second argument limits the texts kept, not the count: 1000 cells are still reported,
        // so the layout can tell how long the name really is.
        const ChimeiLayout::NameCells cells = ChimeiLayout::nameCells(repeated(QStringLiteral("1前"), 500), 606);
        QCOMPARE(cells.count, 1000);
        QCOMPARE(cells.texts.size(), 606);
        // Digit and full-width character alternate, so even indices hold the digit. Index 605 is
        // the last text kept, which shows that the limit cuts the end and shifts nothing.
        QCOMPARE(cells.texts.at(604), u"1"_s);
        QCOMPARE(cells.texts.at(605), u"前"_s);
    }
};

// Runs with a core application and no GUI, since cutting names and working out positions needs no
// fonts or painting.
QTEST_GUILESS_MAIN(ChimeiLayoutTest)
#include "test_chimei_layout.moc"
