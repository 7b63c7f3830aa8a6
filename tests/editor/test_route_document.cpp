// SPDX-License-Identifier: MIT
// Every edit of the route as a command: done, undone and redone, and the modified state with it.
#include "editor/fare_paste.h"
#include "editor/route_document.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Builds small routes in memory and runs a RouteDocument through its edits, comparing whole
// RouteData values rather than single fields. The table-driven test applies one kind of edit per
// row, then undoes and redoes it. The others look at what an edit does beyond that: fares
// travelling with their stop, the area a signal reports, edits that change nothing, and when the
// document counts as modified. No file is read or written, since the sample's folder is a made-up
// path.
QList<FareStop> stops(int count)
{
    QList<FareStop> out;
    for (int k = 0; k < count; ++k) {
        FareStop s;
        s.Name = QStringLiteral("停%1").arg(k + 1);
        s.TicketNumber = static_cast<int16_t>(k + 1);
        // The value names its own cell: row 4, column 1 gets 100 * 5 + 1 = 501. A fare that ends
        // up in the wrong place therefore shows.
        for (int t = 0; t < k; ++t)
            s.Fares[t] = static_cast<int16_t>(100 * (k + 1) + t);
        out.append(s);
    }
    return out;
}

// Fills all three parts of the data, stops, announcements and readings, so an undo that forgot one
// of them would fail the comparison.
LoadedRoute saved(int count)
{
    LoadedRoute route;
    route.place = {QStringLiteral("/nowhere"), QStringLiteral("/nowhere"), 3};
    route.data.stops = stops(count);
    route.data.tape = {{{QStringLiteral("一"), 0, 1}, {}, {}}};
    route.data.readings = {{{QStringLiteral("停1"), QStringLiteral("ていいち")}, {}, {}}};
    return route;
}

QStringList names(const RouteDocument& doc)
{
    QStringList out;
    for (const FareStop& s : doc.stops())
        out << s.Name;
    return out;
}

} // namespace

class TestRouteDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The number selects the case in the switch of the test below; a new kind of edit needs a row
    // here and a case there.
    void edits_undoRedo_restoreEveryPart_data()
    {
        QTest::addColumn<int>("edit");
        QTest::newRow("fares") << 0;
        QTest::newRow("stop name") << 1;
        QTest::newRow("ticket number") << 2;
        QTest::newRow("insert stop") << 3;
        QTest::newRow("delete stops") << 4;
        QTest::newRow("move stop") << 5;
        QTest::newRow("grouping") << 6;
        QTest::newRow("announcements") << 7;
        QTest::newRow("readings") << 8;
        QTest::newRow("paste") << 9;
    }
    void edits_undoRedo_restoreEveryPart()
    {
        QFETCH(int, edit);
        RouteDocument doc;
        doc.open(saved(5));
        QVERIFY(!doc.isModified());
        const RouteData before = doc.data();
        switch (edit) {
        case 0:
            doc.setFares(FareTools::flatFill(doc.stops(), QRect(0, 0, 4, 5), 230), QStringLiteral("均一"));
            break;
        case 1:
            doc.setStopName(2, QStringLiteral("新町"));
            break;
        case 2:
            // The last of the five stops starts with ticket 5, so 4 is a real change.
            doc.setTicketNumber(4, 4);
            break;
        case 3:
            doc.insertStop(2);
            break;
        case 4:
            doc.removeStops(1, 2);
            break;
        case 5:
            doc.moveStop(3, -2);
            break;
        case 6:
            // The optional may be dereferenced because five stops get five numbers, all within the
            // fare columns.
            doc.setStops(*FareTools::renumbered(doc.stops(), {1, 1, 2, 2, 3}), QStringLiteral("整理"));
            break;
        case 7: {
            QList<TapeLine> lines = doc.data().tape;
            lines.append(TapeLine{{QStringLiteral("次は、二です。"), 1, 2}, {}, {}});
            doc.setTape(lines, QStringLiteral("放送"));
            break;
        }
        case 8:
            doc.setReadings({}, QStringLiteral("よみ"));
            break;
        case 9: {
            const FarePaste::Block block = FarePaste::parse(QStringLiteral("1\t2\n3\tx\n"));
            // The two pasted rows start at row 3 and so land on rows 3 and 4, the last of the five
            // stops.
            doc.setFares(FarePaste::place(block, 3, 0, 5), QStringLiteral("貼り付け"));
            QCOMPARE(doc.stops()[3].Fares[0], int16_t(1));
            QCOMPARE(doc.stops()[4].Fares[1], int16_t(501)); // the bad cell left as it was
            break;
        }
        }
        QVERIFY(doc.isModified());
        const RouteData after = doc.data();
        // Without this an edit that did nothing would pass the undo check below.
        QVERIFY(!(after == before));
        doc.undoStack().undo();
        QVERIFY(doc.data() == before);
        QVERIFY(!doc.isModified());
        doc.undoStack().redo();
        QVERIFY(doc.data() == after);
        QVERIFY(doc.isModified());
    }

    void stopEdits_faresMoveWithTheirStop()
    {
        RouteDocument doc;
        doc.open(saved(4));
        const FareStop third = doc.stops()[2];
        // The second argument is an offset, not a target: stop 2 moved by 1 ends at index 3.
        doc.moveStop(2, 1);
        QCOMPARE(names(doc), QStringList({QStringLiteral("停1"), QStringLiteral("停2"), QStringLiteral("停4"),
                                          QStringLiteral("停3")}));
        QCOMPARE(doc.stops()[3], third);
        doc.insertStop(1);
        QCOMPARE(doc.stops()[1].Name, QString());
        QCOMPARE(doc.stops()[1].TicketNumber, int16_t(1)); // issues the ticket of the stop before it
        QCOMPARE(doc.stops()[4], third);
        // The second argument is a count. Two stops go from the front, so the stop at index 4 is
        // found at 2.
        doc.removeStops(0, 2);
        QCOMPARE(doc.stops()[2], third);
        // Moves past either end do nothing and push nothing.
        const int count = doc.undoStack().count();
        doc.moveStop(0, -1);
        doc.moveStop(2, 1);
        QCOMPARE(doc.undoStack().count(), count);
    }

    void setFares_reportsOnlyTheChangedArea()
    {
        RouteDocument doc;
        doc.open(saved(5));
        QSignalSpy fares(&doc, &RouteDocument::faresChanged);
        QSignalSpy reset(&doc, &RouteDocument::stopsReset);
        // The third cell repeats the fare already there, so row 1 must stay out of the reported
        // area.
        doc.setFares({{4, 1, 7}, {2, 0, 9}, {1, 0, doc.stops()[1].Fares[0]}}, QStringLiteral("入力"));
        QCOMPARE(fares.size(), 1);
        // Columns are x and rows are y: the changes at row 4, column 1 and row 2, column 0 span
        // columns 0 to 1 and rows 2 to 4.
        QCOMPARE(fares.first().first().toRect(), QRect(QPoint(0, 2), QPoint(1, 4)));
        QCOMPARE(reset.size(), 0);
        // Writing what is there already is no edit.
        doc.setFares({{2, 0, 9}}, QStringLiteral("入力"));
        QCOMPARE(doc.undoStack().count(), 1);
    }

    void undoBackToSaved_notModified_andUnsavedRouteAlwaysIs()
    {
        RouteDocument doc;
        doc.open(saved(3));
        doc.setStopName(0, QStringLiteral("甲"));
        doc.setStopName(0, QStringLiteral("停1"));
        QVERIFY(!doc.isModified()); // two edits, the same data as saved
        // The data equals what was opened before and the undo stack is empty, yet the route counts
        // as modified because it has no saved state.
        doc.openUnsaved(saved(3).data);
        QVERIFY(doc.isModified());
        QCOMPARE(doc.undoStack().count(), 0);
    }
};

QTEST_MAIN(TestRouteDocument)
#include "test_route_document.moc"
