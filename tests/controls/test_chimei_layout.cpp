// SPDX-License-Identifier: MIT
// Cell positions, strip widths and the scroll decision of the stop-name display; cell texts.
#include "controls/chimei_layout.h"

#include <QTest>

class ChimeiLayoutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layout_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("tsugiwa");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("cells");
        QTest::addColumn<int>("stripWidth");
        QTest::addColumn<bool>("scrolls");

        QTest::newRow("one half-width") << 1 << false << 0 << 0 << 1 << 432 << false;
        QTest::newRow("one half-width, lead-in") << 1 << true << 0 << 0 << 1 << 432 << false;
        QTest::newRow("1 cell") << 2 << false << 188 << 0 << 1 << 432 << false;
        QTest::newRow("1 cell, lead-in") << 2 << true << 242 << 0 << 1 << 432 << false;
        QTest::newRow("2 cells") << 4 << false << 135 << 108 << 2 << 432 << false;
        QTest::newRow("2 cells, lead-in") << 4 << true << 188 << 108 << 2 << 432 << false;
        QTest::newRow("3 cells") << 6 << false << 81 << 108 << 3 << 432 << false;
        QTest::newRow("3 cells, lead-in") << 6 << true << 162 << 81 << 3 << 432 << false;
        QTest::newRow("4 cells") << 8 << false << 67 << 81 << 4 << 432 << false;
        QTest::newRow("4 cells, lead-in") << 8 << true << 135 << 72 << 4 << 432 << false;
        QTest::newRow("5 cells") << 10 << false << 27 << 81 << 5 << 432 << false;
        QTest::newRow("5 cells, lead-in") << 10 << true << 135 << 54 << 5 << 432 << false;
        QTest::newRow("6 cells") << 12 << false << 21 << 66 << 6 << 432 << false;
        QTest::newRow("6 cells, lead-in stands") << 12 << true << 108 << 54 << 6 << 432 << false;
        QTest::newRow("7 cells") << 14 << false << 18 << 57 << 7 << 432 << false;
        QTest::newRow("7 cells, lead-in scrolls") << 14 << true << 108 << 54 << 7 << 486 << true;
        QTest::newRow("8 cells stand") << 16 << false << 0 << 54 << 8 << 432 << false;
        QTest::newRow("8 cells, lead-in") << 16 << true << 108 << 54 << 8 << 540 << true;
        QTest::newRow("9 cells scroll") << 18 << false << 0 << 54 << 9 << 486 << true;
        QTest::newRow("9 cells, lead-in") << 18 << true << 108 << 54 << 9 << 594 << true;

        // A last odd byte takes a cell of its own and counts as one.
        QTest::newRow("odd: 1 cell + 1 byte") << 3 << false << 135 << 108 << 2 << 432 << false;
        QTest::newRow("odd: 1 cell + 1 byte, lead-in") << 3 << true << 188 << 108 << 2 << 432 << false;
        QTest::newRow("odd: 5 cells + 1 byte") << 11 << false << 21 << 66 << 6 << 432 << false;
        QTest::newRow("odd: 6 cells + 1 byte, lead-in") << 13 << true << 108 << 54 << 7 << 486 << true;
        QTest::newRow("odd: 7 cells + 1 byte") << 15 << false << 0 << 54 << 8 << 432 << false;
        QTest::newRow("odd: 8 cells + 1 byte scrolls") << 17 << false << 0 << 54 << 9 << 486 << true;

        // The longest name a fare file can hold: the strip stops at 606 cells.
        QTest::newRow("longest name") << 32767 << false << 0 << 54 << 606 << 32724 << true;
        QTest::newRow("longest name, lead-in") << 32767 << true << 108 << 54 << 604 << 32724 << true;
    }
    void layout()
    {
        QFETCH(int, bytes);
        QFETCH(bool, tsugiwa);
        const ChimeiLayout::Layout l = ChimeiLayout::layoutFor(bytes, tsugiwa);
        QTEST(l.first, "first");
        QTEST(l.step, "step");
        QTEST(l.cellCount, "cells");
        QTEST(l.stripWidth, "stripWidth");
        QTEST(l.scrolls, "scrolls");
        // Every drawn cell lies wholly on the strip.
        QVERIFY(l.cellLeft(l.cellCount) + ChimeiLayout::kCellPixels <= l.stripWidth);
    }

    void threeCells_leftEdges()
    {
        const ChimeiLayout::Layout l = ChimeiLayout::layoutFor(6, false);
        QCOMPARE(l.cellLeft(1), 81);
        QCOMPARE(l.cellLeft(2), 189);
        QCOMPARE(l.cellLeft(3), 297);
    }

    void noText_noCells()
    {
        QCOMPARE(ChimeiLayout::layoutFor(0, false).cellCount, 0);
        QCOMPARE(ChimeiLayout::layoutFor(-7, true).cellCount, 0);
        QCOMPARE(ChimeiLayout::layoutFor(-7, true).stripWidth, 432);
    }

    void cellText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("k");
        QTest::addColumn<QString>("cell");
        QTest::newRow("full-width") << QStringLiteral("東京") << 2 << QStringLiteral("京");
        QTest::newRow("two half-width") << QStringLiteral("ABCD") << 1 << QStringLiteral("AB");
        QTest::newRow("half-width katakana") << QStringLiteral("ｼﾝｼﾞｭｸ") << 2 << QStringLiteral("ｼﾞ");
        QTest::newRow("past the end") << QStringLiteral("東京") << 3 << QString();
        QTest::newRow("last odd byte") << QStringLiteral("東A") << 2 << QStringLiteral("A");
        QTest::newRow("lead byte cut: neighbour stays") << QStringLiteral("A東B") << 1 << QStringLiteral("A");
        // The lone trail byte keeps its half of the cell empty, so B stays in the right half.
        QTest::newRow("trail byte cut: neighbour in its half") << QStringLiteral("A東B") << 2 << QStringLiteral(" B");
        QTest::newRow("lone trail at the end") << QStringLiteral("ｱ東") << 2 << QString();
        QTest::newRow("lone trail then lead") << QStringLiteral("ｱ東京") << 2 << QString();
        QTest::newRow("k 0") << QStringLiteral("東京") << 0 << QString();
        QTest::newRow("k negative") << QStringLiteral("東京") << -3 << QString();
        QTest::newRow("k huge") << QStringLiteral("東京") << 2000000000 << QString();
    }
    void cellText()
    {
        QFETCH(QString, text);
        QFETCH(int, k);
        QTEST(ChimeiLayout::cellText(text, k), "cell");
    }
};

QTEST_GUILESS_MAIN(ChimeiLayoutTest)
#include "test_chimei_layout.moc"
