// SPDX-License-Identifier: MIT
#include "core/display_cycle.h"
#include "tests/core/fake_ports.h"

#include <QTest>

namespace {

// The members depend on each other: cycle works on the same route and world the test holds, so a
// test can change stops, options or panel switches after construction and the next call on cycle
// follows them.
struct Fixture
{
    explicit Fixture(int stops = 6, int section = 1)
    {
        // Stops and fare columns count from 1. The filled values tell where they came from: stop 3
        // has ticket number 13 and Fare(3) = 303, so a wrong stop or column shows up as a wrong
        // number in a failed comparison.
        for (int k = 1; k <= stops; ++k) {
            FareStop& s = route.Table(k);
            s.Name = QStringLiteral("停留所%1").arg(k);
            s.TicketNumber = static_cast<int16_t>(k + 10);
            for (int i = 1; i <= FareStop::kFareCount; ++i)
                s.setFare(i, static_cast<int16_t>(100 * k + i));
        }
        route.StopCount = static_cast<int16_t>(stops);
        route.SectionNumber = static_cast<int16_t>(section);
        route.CurrentStop = static_cast<int16_t>(section);
        route.RouteNumber = QStringLiteral("00012");
        route.TicketDate = QStringLiteral("12-31-2007");
    }
    QVariant cell(int i) const { return world.display.degits.value(i); }

    // Members are built in declaration order, and cycle is handed route and world.ports, so both
    // have to stay declared above it.
    FakeWorld world;
    RouteState route;
    DisplayCycle cycle{route, world.ports};
};

} // namespace

// Qt Test runs each private slot as a test and takes the rows for a slot from the one of the same
// name ending in _data. Each test builds its own Fixture, so no log or option carries over between
// them.
class DisplayCycleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fares_fromSectionOn_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("firstWritten");
        QTest::newRow("section 1") << 1 << 1;
        QTest::newRow("section 5") << 5 << 5;
        QTest::newRow("section 18") << 18 << 18;
        // One past the last cell: with section 19 the loop below stays in its "not written" branch
        // for all 18 cells.
        QTest::newRow("section 19") << 19 << 19;
    }
    void fares_fromSectionOn()
    {
        QFETCH(int, section);
        QFETCH(int, firstWritten);
        // Thirty stops keep section 19 inside the route. DispData(4) gets its stop as an argument,
        // so the expected fares are 401 to 418 whatever section and CurrentStop hold; the section
        // only decides which cell is written first.
        Fixture f(30, section);
        f.cycle.DispData(4);
        for (int i = 1; i <= 18; ++i) {
            if (i < firstWritten)
                QVERIFY2(!f.world.display.degits.contains(i), qPrintable(QString::number(i)));
            else
                QCOMPARE(f.cell(i).toInt(), 400 + i);
        }
    }

    void lateNight_doublesButKeepsMinusOne_data()
    {
        QTest::addColumn<int>("fare");
        QTest::addColumn<int>("shown");
        QTest::newRow("210") << 210 << 420;
        QTest::newRow("-1") << -1 << -1;
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("16383") << 16383 << 32766;
        // Beyond 16 bits the true double is shown; the digit cuts it to its cells as any long value.
        QTest::newRow("16384") << 16384 << 32768;
        QTest::newRow("32767") << 32767 << 65534;
        // Together with the -1 row this pins the exception to that one value; other negative fares
        // double like positive ones.
        QTest::newRow("-300") << -300 << -600;
    }
    void lateNight_doublesButKeepsMinusOne()
    {
        QFETCH(int, fare);
        QFETCH(int, shown);
        Fixture f;
        f.route.Table(2).setFare(3, static_cast<int16_t>(fare));
        f.world.panel.lateNight = true;
        f.cycle.DispData(2);
        QCOMPARE(f.cell(3).toInt(), shown);
    }

    void informationNumbers_overrideFaresInOrder()
    {
        Fixture f;
        f.world.options.check3 = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}};
        // For numbers 0 to 2 the entry is a cell counted from 0, so {1, 16} lands in cell 17.
        // Entry 4 is a fare column counted from 0, so 149 means Fare(150), which is 500 + 150 =
        // 650 at stop 5, and number 3 names the cell it goes to.
        f.world.options.combo4 = {{0, 17}, {1, 16}, {2, 15}, {3, 14}, {4, 149}};
        f.world.panel.lateNight = true;
        f.cycle.DispData(5);
        QCOMPARE(f.cell(18).toInt(), 4);                         // position from 0
        QCOMPARE(f.cell(17).toInt(), 15);                        // ticket number, not doubled
        QCOMPARE(f.cell(16), QVariant(QStringLiteral("00012"))); // route number as text
        QCOMPARE(f.cell(15).toInt(), 650);                       // Fare(150), not doubled
        QCOMPARE(f.cell(14).toInt(), 2 * 514);                   // a plain doubled fare

        // The same cell twice: the later information number wins.
        Fixture g;
        g.world.options.check3 = {{0, 1}, {1, 1}};
        g.world.options.combo4 = {{0, 2}, {1, 2}};
        g.cycle.DispData(3);
        QCOMPARE(g.cell(3).toInt(), 13);
        // The log also keeps values that were overwritten later, which the display's final state
        // cannot show. That is how the order of the writes is checked.
        const QStringList writes = g.world.log.matching(QStringLiteral("Degit(3)="));
        QCOMPARE(writes, (QStringList{QStringLiteral("Degit(3)=303"), QStringLiteral("Degit(3)=3"),
                                      QStringLiteral("Degit(3)=13")}));
    }

    void informationNumbers_withNothingSelected()
    {
        Fixture f;
        f.world.options.check3 = {{0, 1}, {3, 1}};
        // Selections count from 0 and cells from 1, so -1 turns into cell 0. For the column in
        // entry 4, -1 means there is no fare to read, and cell 6 keeps its plain fare.
        f.world.options.combo4 = {{0, -1}, {3, 5}, {4, -1}};
        f.cycle.DispData(2);
        QCOMPARE(f.cell(0).toInt(), 2);   // a cell list with no selection aims at the hidden digit
        QCOMPARE(f.cell(6).toInt(), 206); // a column list with no selection writes nothing
        // Counting the writes matters because a second write of 206 would leave the same value in
        // the cell.
        QCOMPARE(f.world.log.matching(QStringLiteral("Degit(6)=")).size(), 1);
    }

    void stopName_leadInRuleOfFirstRecord()
    {
        Fixture f;
        // Record 1 must get its name with mode 0 even though the option is 2, while the mode
        // itself reads 2 once the call has returned. From record 2 on the name is set with the
        // option's own mode.
        f.world.options.tsugiwa = 2;
        f.cycle.DispData(1);
        QCOMPARE(f.world.display.chimei, QStringLiteral("停留所1"));
        QCOMPARE(f.world.display.chimeiMode, int16_t(0));
        QCOMPARE(f.world.display.mode, int16_t(2));
        f.cycle.DispData(2);
        QCOMPARE(f.world.display.chimeiMode, int16_t(2));
    }

    void dispData_orderOfEffects()
    {
        Fixture f;
        f.world.options.usePreview = true;
        f.world.options.pluginPath = QStringLiteral("/p/a.4SP");
        f.world.panel.company = 2;
        f.cycle.DispData(3);
        const QStringList& log = f.world.log.entries;
        const qsizetype clear = log.indexOf(QStringLiteral("ClearPreview"));
        QCOMPARE(log.at(clear - 1), QStringLiteral("Degit(18)=318"));
        QCOMPARE(log.at(clear + 1), QStringLiteral("DrawSeiriken(/p/a.4SP,停留所3,01-14-2008,09:05:07,12,13,3,2)"));
        // mid() without a length takes the rest of the log, so this also proves that nothing
        // happens after the stop name is set.
        QCOMPARE(log.mid(clear + 2), (QStringList{QStringLiteral("RefreshPreview"), QStringLiteral("TsugiwaMode=0"),
                                                  QStringLiteral("SetChimei(停留所3)")}));
    }

    void ticketDate_byDateChoice_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("date");
        QTest::newRow("today") << 0 << "01-14-2008";
        QTest::newRow("day of route setting") << 1 << "12-31-2007";
        // The same day as the "today" row but written differently, so the two choices cannot be
        // mistaken for each other.
        QTest::newRow("fixed") << 2 << "2008/01/14";
    }
    void ticketDate_byDateChoice()
    {
        QFETCH(int, choice);
        QFETCH(QString, date);
        Fixture f;
        f.world.options.usePreview = true;
        f.world.options.dateChoice = choice;
        f.cycle.DispData(2);
        // The commas on both sides make the date match as a whole argument of the draw call, not
        // as part of another one.
        QVERIFY(f.world.log.matching(QStringLiteral("DrawSeiriken")).first().contains(u',' + date + u','));
    }

    void previewOff_clearsOnly()
    {
        // The preview option is left at the fixture's default here; the old picture must still be
        // cleared although no new one is drawn.
        Fixture f;
        f.cycle.DispData(2);
        QVERIFY(f.world.log.entries.contains(QStringLiteral("ClearPreview")));
        QCOMPARE(f.world.log.indexOf(QStringLiteral("DrawSeiriken")), -1);
    }

    void stepping_endsDoNothing()
    {
        Fixture f(4, 1);
        // With a sound set, a refused step that still played it would leave an entry in the log,
        // so the empty log rules out both sound and redraw.
        f.world.options.sounds[7] = QStringLiteral("step.wav");
        f.route.CurrentStop = 1;
        f.cycle.Command2_Click(0);
        f.route.CurrentStop = 4;
        f.cycle.Command2_Click(1);
        QVERIFY(f.world.log.entries.isEmpty());

        f.cycle.Command2_Click(0);
        QCOMPARE(f.route.CurrentStop, int16_t(3));
        QCOMPARE(f.world.log.entries.first(), QStringLiteral("PlaySnd(step.wav,S2,0,0)"));
        QCOMPARE(f.world.display.chimei, QStringLiteral("停留所3"));

        // Back past the starting section down to record 1.
        Fixture g(6, 4);
        // Five steps back from stop 4 go 3, 2, 1, and the last two are ignored. The section is no
        // lower limit for stepping.
        for (int i = 0; i < 5; ++i)
            g.cycle.Command2_Click(0);
        QCOMPARE(g.route.CurrentStop, int16_t(1));

        // Before any route is loaded a forward step does nothing.
        Fixture empty(0, 1);
        empty.route.CurrentStop = 1;
        empty.cycle.Command2_Click(1);
        QVERIFY(empty.world.log.entries.isEmpty());
    }

    void steppingSound_byColumnValue_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("expected");
        // Values 1 to 3 choose sound 7 + value, so 1 plays s8 and 3 plays s10. Values outside that
        // range play nothing.
        QTest::newRow("1") << 1 << 0 << "PlaySnd(s8,S2,0,0)";
        QTest::newRow("2") << 2 << 0 << "PlaySnd(s9,S2,0,0)";
        QTest::newRow("3") << 3 << 0 << "PlaySnd(s10,S2,0,0)";
        QTest::newRow("0") << 0 << 0 << "";
        QTest::newRow("4") << 4 << 0 << "";
        QTest::newRow("nothing selected") << 2 << -1 << "";
        QTest::newRow("index past the columns") << 2 << 150 << "";
    }
    void steppingSound_byColumnValue()
    {
        QFETCH(int, value);
        QFETCH(int, column);
        QFETCH(QString, expected);
        Fixture f;
        f.world.options.oneSteppingSound = false;
        // Sound 7 is the one used when a single stepping sound is set. It is filled in here so
        // that falling back to it would be noticed.
        f.world.options.sounds = {{7, QStringLiteral("s7")},
                                  {8, QStringLiteral("s8")},
                                  {9, QStringLiteral("s9")},
                                  {10, QStringLiteral("s10")}};
        f.world.options.stepColumn = column;
        // The value is put on stop 2, the stop being stepped to, and in column 1, which is
        // stepColumn 0 counted from 1. The sound therefore depends on the stop arrived at, not the
        // one left.
        f.route.Table(2).setFare(1, static_cast<int16_t>(value));
        f.cycle.Command2_Click(1);
        QCOMPARE(f.route.CurrentStop, int16_t(2));
        const QStringList plays = f.world.log.matching(QStringLiteral("PlaySnd"));
        QCOMPARE(plays, expected.isEmpty() ? QStringList{} : QStringList{expected});
        QCOMPARE(f.world.display.chimei, QStringLiteral("停留所2")); // the display steps either way
    }

    void synchronousSound_playsBeforeDisplayChanges()
    {
        Fixture f;
        f.world.options.synchronousStep = true;
        f.world.options.sounds[7] = QStringLiteral("step.wav");
        f.cycle.Command2_Click(1);
        QCOMPARE(f.world.log.entries.first(), QStringLiteral("PlaySnd(step.wav,S2,1,0)"));
        // Index 0 is the sound, so a result above 0 means digits were written, and only after it;
        // -1 for no write at all would fail too.
        QVERIFY(f.world.log.indexOf(QStringLiteral("Degit(")) > 0);
    }

    void displayClear_blanksLocksAndRestores()
    {
        Fixture f(6, 1);
        f.route.CurrentStop = 4;
        f.cycle.Check1_Click(true);
        const QStringList pressed = f.world.log.entries;
        QCOMPARE(pressed.first(), QStringLiteral("SetChimei()"));
        QCOMPARE(pressed.at(1), QStringLiteral("ResetDegit(1,0)"));
        QCOMPARE(pressed.at(18), QStringLiteral("ResetDegit(18,0)"));
        // Entry 0 blanks the name and entries 1 to 18 reset the cells, so the rest starts at 19.
        // The timer stops before the clock digits are blanked, and control 4 is not among those
        // disabled.
        QCOMPARE(
            pressed.mid(19),
            (QStringList{QStringLiteral("Timer1=0"), QStringLiteral("TimeDegit(0)="), QStringLiteral("TimeDegit(1)="),
                         QStringLiteral("Enable(0,0)"), QStringLiteral("Enable(1,0)"), QStringLiteral("Enable(2,0)"),
                         QStringLiteral("Enable(3,0)"), QStringLiteral("Enable(5,0)"), QStringLiteral("Enable(6,0)")}));

        // The second pass releases again without a press in between, so releasing must not depend
        // on a press just before it.
        for (bool tape : {true, false}) {
            f.world.log.entries.clear();
            f.world.tape.available = tape;
            f.cycle.Check1_Click(false);
            const QStringList released = f.world.log.entries;
            // Control 5 comes last on release because its state follows whether the tape is
            // available; the others are enabled regardless. Only the first six entries are
            // compared, since redrawing the stop adds more.
            QCOMPARE(released.mid(0, 6),
                     (QStringList{QStringLiteral("Enable(0,1)"), QStringLiteral("Enable(1,1)"),
                                  QStringLiteral("Enable(2,1)"), QStringLiteral("Enable(3,1)"),
                                  QStringLiteral("Enable(6,1)"), QStringLiteral("Enable(5,%1)").arg(tape ? 1 : 0)}));
            QVERIFY(!f.world.display.timerEnabled); // the clock digits are hidden on this model
            // CurrentStop is still 4 after the clear, and the release shows that stop again from
            // it.
            QCOMPARE(f.world.display.chimei, QStringLiteral("停留所4"));
        }
    }
};

QTEST_GUILESS_MAIN(DisplayCycleTest)
#include "test_display_cycle.moc"
