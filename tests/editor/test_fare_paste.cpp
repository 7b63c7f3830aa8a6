// SPDX-License-Identifier: MIT
// Tab-separated fares from and to a spreadsheet program.
#include "editor/fare_paste.h"

#include <QTest>

using Values = QList<QList<std::optional<int16_t>>>;

// Follows fares both ways: text is parsed into rows of optional values plus a list of bad cells,
// place turns such a block into cells with a row, a column and a value, and copy writes stops back
// as text that parse accepts.
class TestFarePaste : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_cells_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Values>("cells");
        QTest::addColumn<int>("bad");
        // An empty cell reads as 0, and the last line end does not add a row.
        QTest::newRow("block") << QStringLiteral("170\t200\r\n-1\t\r\n") << Values{{170, 200}, {-1, 0}} << 0;
        QTest::newRow("yen, commas, full width")
            << QStringLiteral("¥1,200\t２３０円\t 5 ") << Values{{1200, 230, 5}} << 0;
        // Three cells fail: letters, 40000 above the int16_t limit of 32767, and a comma not
        // followed by three digits. Each leaves a nullopt so its neighbours keep their columns.
        QTest::newRow("bad cells") << QStringLiteral("170\tabc\n40000\t1,20")
                                   << Values{{170, std::nullopt}, {std::nullopt, std::nullopt}} << 3;
        // The quoted line break does not split the row, so 3 stays in the second column.
        QTest::newRow("quoted cell with a line break")
            << QStringLiteral("\"1\n2\"\t3") << Values{{std::nullopt, 3}} << 1;
        QTest::newRow("no line end at the end") << QStringLiteral("1\t2") << Values{{1, 2}} << 0;
        QTest::newRow("empty") << QString() << Values{} << 0;
    }
    void parse_cells()
    {
        QFETCH(QString, text);
        QFETCH(Values, cells);
        QFETCH(int, bad);
        const FarePaste::Block block = FarePaste::parse(text);
        QCOMPARE(block.cells, cells);
        QCOMPARE(block.bad.size(), bad);
    }

    void parse_badCell_namedWhereItStood()
    {
        const FarePaste::Block block = FarePaste::parse(QStringLiteral("1\t2\n3\tx4"));
        // Stored positions count from 0, while the message counts from 1.
        QCOMPARE(block.bad, QList<FarePaste::BadCell>({{1, 1, QStringLiteral("x4")}}));
        QVERIFY(FarePaste::describe(block.bad).contains(QStringLiteral("2 行 2 列「x4」")));
    }

    void place_clipsAndSkipsBadCells()
    {
        const FarePaste::Block block = FarePaste::parse(QStringLiteral("1\tx\t3\n4\t5\t6\n7\t8\t9"));
        // Two rows left below row 1; only one column left at column 149.
        const QList<FareTools::Cell> cells = FarePaste::place(block, 1, 148, 3);
        // The x at row 1, column 149 gives no entry, so a bad cell does not overwrite a fare with
        // 0.
        QCOMPARE(cells, QList<FareTools::Cell>({{1, 148, 1}, {2, 148, 4}, {2, 149, 5}}));
    }

    void place_oneCellFillsTheSelection()
    {
        const FarePaste::Block block = FarePaste::parse(QStringLiteral("210\n"));
        // The rectangle holds columns in x and rows in y. The selection decides the target here,
        // not the start cell 0, 0.
        const QList<FareTools::Cell> cells = FarePaste::place(block, 0, 0, 10, QRect(2, 3, 2, 2));
        QCOMPARE(cells, QList<FareTools::Cell>({{3, 2, 210}, {3, 3, 210}, {4, 2, 210}, {4, 3, 210}}));
    }

    void copy_thenParse_sameValues()
    {
        QList<FareStop> stops(3);
        stops[1].Fares[0] = 170;
        stops[2].Fares[0] = -1;
        stops[2].Fares[1] = 32767;
        // Rows 1 and 2, columns 0 and 1: the first stop is left out.
        const QString text = FarePaste::copy(stops, QRect(0, 1, 2, 2));
        QCOMPARE(text, QStringLiteral("170\t0\n-1\t32767\n"));
        // The parentheses keep the macro from splitting its argument at the commas inside the
        // braces.
        QCOMPARE(FarePaste::parse(text).cells, (Values{{170, 0}, {-1, 32767}}));
    }
};

QTEST_GUILESS_MAIN(TestFarePaste)
#include "test_fare_paste.moc"
