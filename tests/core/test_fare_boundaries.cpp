// SPDX-License-Identifier: MIT
// Ticket numbers by fare boundary, from fare matrices small enough to read.
#include "core/fare_boundaries.h"

#include <QTest>

namespace {

using Matrix = QList<QList<int>>; // row = boarding stop, column = alighting stop; -1 = unknown

FareBoundaries::FareBetween from(const Matrix& m)
{
    return [m](int a, int b) -> std::optional<int> {
        const int v = m.at(a).at(b);
        return v < 0 ? std::nullopt : std::optional<int>(v);
    };
}

class FareBoundariesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void group_data()
    {
        QTest::addColumn<Matrix>("fares");
        QTest::addColumn<QList<int>>("tickets");
        QTest::newRow("no stops") << Matrix{} << QList<int>{};
        QTest::newRow("one stop") << Matrix{{-1}} << QList<int>{1};
        // Two zones: A A | B B. Boarding in A costs 200 into B, boarding in B 150 within B.
        QTest::newRow("two zones") << Matrix{{-1, 150, 200, 200},
                                             {-1, -1, 200, 200},
                                             {-1, -1, -1, 150},
                                             {-1, -1, -1, -1}}
                                   << QList<int>{1, 1, 2, 2};
        // Distance fares: every stop differs onward, so one number a stop (the last joins).
        QTest::newRow("distance") << Matrix{{-1, 150, 200, 250},
                                            {-1, -1, 150, 200},
                                            {-1, -1, -1, 150},
                                            {-1, -1, -1, -1}}
                                  << QList<int>{1, 2, 3, 3};
        // An unknown fare onward keeps two stops apart even where the known ones agree.
        QTest::newRow("unknown keeps apart")
            << Matrix{{-1, 150, 200, -1}, {-1, -1, 200, 200}, {-1, -1, -1, 150}, {-1, -1, -1, -1}}
            << QList<int>{1, 2, 3, 3};
        QTest::newRow("flat fare") << Matrix{{-1, 220, 220, 220},
                                             {-1, -1, 220, 220},
                                             {-1, -1, -1, 220},
                                             {-1, -1, -1, -1}}
                                   << QList<int>{1, 1, 1, 1};
    }

    void group()
    {
        QFETCH(Matrix, fares);
        QFETCH(QList<int>, tickets);
        QCOMPARE(FareBoundaries::group(int(fares.size()), from(fares)), tickets);
    }

    void firstStops_mapsEachTicketToItsFirstStop()
    {
        QCOMPARE(FareBoundaries::firstStops({1, 1, 2, 2, 4}), (QList<int>{0, 2, -1, 4}));
        QCOMPARE(FareBoundaries::highestTicket({1, 1, 2, 2, 4}), 4);
        QCOMPARE(FareBoundaries::highestTicket({}), 0);
        QCOMPARE(FareBoundaries::onePerStop(3), (QList<int>{1, 2, 3}));
    }
};

} // namespace

QTEST_APPLESS_MAIN(FareBoundariesTest)
#include "test_fare_boundaries.moc"
