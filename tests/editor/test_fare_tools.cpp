// SPDX-License-Identifier: MIT
// The fare grid's rules: cells a ticket cannot have yet, falling fares, the fill tools and the
// ticket numbering by fare boundary with the fare columns following their tickets.
#include "editor/fare_tools.h"

#include <QTest>

namespace {

// Stops with tickets as given; Fares[t-1] at row r taken from `fares` (row-major, 0 = empty).
QList<FareStop> route(const QList<int>& tickets, const QList<QList<int>>& fares = {})
{
    QList<FareStop> stops;
    for (qsizetype r = 0; r < tickets.size(); ++r) {
        FareStop s;
        s.Name = QString::number(r + 1);
        s.TicketNumber = static_cast<int16_t>(tickets[r]);
        if (r < fares.size())
            for (qsizetype c = 0; c < fares[r].size(); ++c)
                s.Fares[c] = static_cast<int16_t>(fares[r][c]);
        stops.append(s);
    }
    return stops;
}

QList<int> column(const QList<FareStop>& stops, int c)
{
    QList<int> out;
    for (const FareStop& s : stops)
        out.append(s.Fares[c]);
    return out;
}

} // namespace

class TestFareTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void notYetIssued_cellsBeforeAndAtTheIssuingStop()
    {
        const QList<FareStop> stops = route({1, 2, 2, 3});
        const QList<int> first = FareTools::firstIssue(stops);
        QCOMPARE(first.mid(0, 4), QList<int>({0, 1, 3, -1}));
        // Ticket 1: issued at stop 0, so from stop 1 on it can be held.
        QVERIFY(FareTools::notYetIssued(first, 0, 0));
        QVERIFY(!FareTools::notYetIssued(first, 1, 0));
        // Ticket 2 issued at stops 1 and 2: held from stop 2.
        QVERIFY(FareTools::notYetIssued(first, 1, 1));
        QVERIFY(!FareTools::notYetIssued(first, 2, 1));
        // Ticket 4 is never issued.
        QVERIFY(FareTools::notYetIssued(first, 3, 3));
    }

    void fallingFares_flagsLowerFareLaterInTheColumn()
    {
        const QList<FareStop> stops = route({1, 2, 3, 4, 5}, {{}, {170}, {200, 170}, {190, 180}, {-1, 0, 170}});
        const QList<QPoint> falling = FareTools::fallingFares(stops);
        // 190 after 200 in ticket 1's column; free (−1), empty (0) and later columns are not compared.
        QCOMPARE(falling, QList<QPoint>({QPoint(0, 3)}));
    }

    void distanceFill_perStopAndPerTicket_roundedTo10()
    {
        const QList<FareStop> stops = route({1, 2, 2, 3});
        const QRect all(0, 0, 3, 4);
        QList<FareStop> filled = stops;
        for (const FareTools::Cell& c : FareTools::distanceFill(stops, all, 170, 15, FareTools::DistanceUnit::Stop))
            filled[c.row].Fares[c.column] = c.value;
        // Stops ridden 1, 2, 3 from stop 0: 170, 185 → 190, 200; shaded cells untouched.
        QCOMPARE(column(filled, 0), QList<int>({0, 170, 190, 200}));
        QCOMPARE(column(filled, 1), QList<int>({0, 0, 170, 190}));
        QCOMPARE(column(filled, 2), QList<int>({0, 0, 0, 0}));

        filled = stops;
        for (const FareTools::Cell& c : FareTools::distanceFill(stops, all, 170, 15, FareTools::DistanceUnit::Ticket))
            filled[c.row].Fares[c.column] = c.value;
        // By ticket numbers: stop 2 has ticket 2, one number from ticket 1.
        QCOMPARE(column(filled, 0), QList<int>({0, 170, 170, 190}));
        QCOMPARE(column(filled, 1), QList<int>({0, 0, 0, 170}));
    }

    void roundTo10_halvesUpAndClamped_data()
    {
        QTest::addColumn<double>("yen");
        QTest::addColumn<int>("rounded");
        QTest::newRow("down") << 184.9 << 180;
        QTest::newRow("half up") << 185.0 << 190;
        QTest::newRow("negative") << -40.0 << 0;
        QTest::newRow("too large") << 99999.0 << 32760;
    }
    void roundTo10_halvesUpAndClamped()
    {
        QFETCH(double, yen);
        QFETCH(int, rounded);
        QCOMPARE(int(FareTools::roundTo10(yen)), rounded);
    }

    void flatFill_andFree_skipShadedCells()
    {
        const QList<FareStop> stops = route({1, 2, 3});
        const QList<FareTools::Cell> cells = FareTools::flatFill(stops, QRect(0, 0, 3, 3), FareTools::kFree);
        QCOMPARE(cells, QList<FareTools::Cell>({{1, 0, -1}, {2, 0, -1}, {2, 1, -1}}));
    }

    void grouping_stopsWithEqualFaresOnward_shareTicketAndColumnsFollow()
    {
        // Stops 0 and 1 cost the same to every later stop; stop 2 does not.
        // Column 150 holds option data (a chime number) and must stay.
        QList<FareStop> stops = route({1, 2, 3, 4, 5}, {{}, {170}, {200, 200}, {230, 230, 170}, {250, 250, 200, 170}});
        for (FareStop& s : stops)
            s.Fares[149] = 2;
        const QList<int> tickets = FareTools::groupedTickets(stops);
        QCOMPARE(tickets, QList<int>({1, 1, 2, 3, 3}));
        const std::optional<QList<FareStop>> renumbered = FareTools::renumbered(stops, tickets);
        QVERIFY(renumbered);
        QCOMPARE(column(*renumbered, 0), QList<int>({0, 170, 200, 230, 250}));
        QCOMPARE(column(*renumbered, 1), QList<int>({0, 0, 0, 170, 200})); // old ticket 3's column
        QCOMPARE(column(*renumbered, 2), QList<int>({0, 0, 0, 0, 170}));   // old ticket 4's column
        QCOMPARE(column(*renumbered, 3), QList<int>({0, 0, 0, 0, 0}));     // no longer a ticket
        QCOMPARE(column(*renumbered, 149), QList<int>({2, 2, 2, 2, 2}));
        QCOMPARE(FareTools::ticketsInUse(*renumbered), 3);

        // And back to one number a stop: each stop's column takes its group's fares.
        const std::optional<QList<FareStop>> again = FareTools::renumbered(*renumbered, {1, 2, 3, 4, 5});
        QCOMPARE(column(*again, 1), QList<int>({0, 170, 200, 230, 250}));
        QCOMPARE(column(*again, 2), QList<int>({0, 0, 0, 170, 200}));
        QVERIFY(!FareTools::renumbered(stops, {1, 2, 3, 4, 151}));
    }
};

QTEST_GUILESS_MAIN(TestFareTools)
#include "test_fare_tools.moc"
