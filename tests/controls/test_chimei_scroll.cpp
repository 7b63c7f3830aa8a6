// SPDX-License-Identifier: MIT
// Scrolling of the stop-name display: the strip's place from the clock, passes and pauses, and how
// later names end, keep or replace a running scroll.
#include "controls/chimei.h"
#include "controls/scroll_motion.h"

#include "tests/controls/chimei_fixture.h"

#include <QPointer>
#include <QScreen>
#include <QTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;
using std::chrono::nanoseconds;
using namespace ChimeiFixture;

namespace {

const QString kNineCells = QStringLiteral("中央バスターミナル");

nanoseconds ms(double milliseconds)
{
    return nanoseconds(static_cast<int64_t>(milliseconds * 1e6));
}

// A clock the test moves by hand.
struct FakeClock
{
    std::shared_ptr<nanoseconds> now = std::make_shared<nanoseconds>(0);
    MonotonicClock clock() const
    {
        return [now = now] { return *now; };
    }
    void set(double milliseconds) const { *now = ms(milliseconds); }
};

} // namespace

class ChimeiScrollTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Step k of the first pass comes at k − 1 ms and shows 432 − k·(Speed \ 200) − (k − 1)·Speed / 200.
    void distanceAfterSteps_data()
    {
        QTest::addColumn<int>("speed");
        QTest::addColumn<double>("atMs");
        QTest::addColumn<double>("left");
        QTest::newRow("5 at start") << 5 << 0.0 << 432.0;
        QTest::newRow("5 after 40 steps") << 5 << 40.0 << 431.0;
        QTest::newRow("5 after 1000 steps") << 5 << 1000.0 << 407.0;
        QTest::newRow("5 between steps") << 5 << 1000.9 << 407.0;
        QTest::newRow("200 at start") << 200 << 0.0 << 431.0;
        QTest::newRow("200 after 10 steps") << 200 << 10.0 << 411.0;
        QTest::newRow("2000 at start") << 2000 << 0.0 << 422.0;
        QTest::newRow("2000 after 10 steps") << 2000 << 10.0 << 222.0;
        QTest::newRow("300 after 10 steps") << 300 << 10.0 << 406.0;
    }
    void distanceAfterSteps()
    {
        QFETCH(int, speed);
        QFETCH(double, atMs);
        ScrollMotion motion(432, 4000, speed, 1500, 0ns);
        motion.advanceTo(ms(atMs));
        QTEST(motion.left(), "left");
    }

    void laterPasses_moveTheFullStepEveryMillisecond_data()
    {
        QTest::addColumn<int>("speed");
        QTest::addColumn<double>("step");
        QTest::newRow("5") << 5 << 0.025;
        QTest::newRow("200") << 200 << 2.0;
        QTest::newRow("2000") << 2000 << 20.0;
    }
    void laterPasses_moveTheFullStepEveryMillisecond()
    {
        QFETCH(int, speed);
        QFETCH(double, step);
        ScrollMotion motion(432, 486, speed, 1000, 0ns);
        int t = 0;
        while (!motion.pausing() && t < 100000)
            motion.advanceTo(ms(++t));
        QVERIFY(motion.pausing());
        // The second pass: its first step already moves the whole distance.
        motion.advanceTo(ms(t + 1000));
        QCOMPARE(qRound((432.0 - motion.left()) * 200), qRound(step * 200));
        motion.advanceTo(ms(t + 1005));
        const double before = motion.left();
        motion.advanceTo(ms(t + 1006));
        QCOMPARE(qRound((before - motion.left()) * 200), qRound(step * 200));
    }

    void passEnds_thenWaitsAtTheRightEdge()
    {
        // Speed 200 on a 486-pixel strip: step k shows 433 − 2k, the 460th (at 459 ms) ends the pass.
        ScrollMotion motion(432, 486, 200, 1500, 0ns);
        motion.advanceTo(ms(458));
        QCOMPARE(motion.left(), -485.0);
        QVERIFY(!motion.pausing());
        motion.advanceTo(ms(459));
        QCOMPARE(motion.left(), 432.0);
        QVERIFY(motion.pausing());
        motion.advanceTo(ms(1958.9));
        QCOMPARE(motion.left(), 432.0);
        // After the pause the name enters again from the right.
        motion.advanceTo(ms(1959));
        QCOMPARE(motion.left(), 430.0);
        QVERIFY(!motion.pausing());
        motion.advanceTo(ms(1960));
        QCOMPARE(motion.left(), 428.0);
        // Later passes all take 458 steps and the pause.
        motion.advanceTo(ms(2416));
        QCOMPARE(motion.left(), -484.0);
        motion.advanceTo(ms(2417));
        QVERIFY(motion.pausing());
        motion.advanceTo(ms(3917));
        QCOMPARE(motion.left(), 430.0);
    }

    void zeroWait_startsTheNextPassAtOnce()
    {
        ScrollMotion motion(432, 486, 200, 0, 0ns);
        motion.advanceTo(ms(459));
        QCOMPARE(motion.left(), 430.0);
    }

    void negativeSettings_actAsOneAndZero()
    {
        ScrollMotion negative(432, 486, -40, -3000, 0ns);
        ScrollMotion sane(432, 486, 1, 0, 0ns);
        for (double t : {1.0, 200.0, 183600.0, 183601.0, 183602.0, 400000.0}) {
            negative.advanceTo(ms(t));
            sane.advanceTo(ms(t));
            QCOMPARE(negative.left(), sane.left());
        }
        QCOMPARE(negative.left(), sane.left());
        QVERIFY(negative.left() < 432.0);
    }

    // Asking often or seldom gives the same place: the clock alone decides.
    void placeDependsOnlyOnTheClock_data()
    {
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("wait");
        QTest::newRow("5, 1500") << 5 << 1500;
        QTest::newRow("200, 1500") << 200 << 1500;
        QTest::newRow("2000, 0") << 2000 << 0;
        QTest::newRow("777, 3") << 777 << 3;
    }
    void placeDependsOnlyOnTheClock()
    {
        QFETCH(int, speed);
        QFETCH(int, wait);
        ScrollMotion often(432, 486, speed, wait, ms(3));
        for (double t = 3; t < 12000; t += 0.37) {
            often.advanceTo(ms(t));
            ScrollMotion once(432, 486, speed, wait, ms(3));
            once.advanceTo(ms(t));
            QCOMPARE(often.left(), once.left());
            QCOMPARE(often.pausing(), once.pausing());
        }
    }

    void longTimeAway_isPeriodic()
    {
        // Speed 200, 486 pixels, pause 1500: one later pass is 458 steps plus the pause.
        const double period = 458 + 1500;
        ScrollMotion near(432, 486, 200, 1500, 0ns);
        near.advanceTo(ms(2000));
        ScrollMotion far(432, 486, 200, 1500, 0ns);
        far.advanceTo(ms(2000 + period * 1e6));
        QCOMPARE(far.left(), near.left());
        QCOMPARE(near.left(), 348.0);
    }

    void earlierReading_changesNothing()
    {
        ScrollMotion motion(432, 486, 200, 1500, ms(100));
        motion.advanceTo(ms(110));
        motion.advanceTo(ms(50));
        QCOMPARE(motion.left(), 411.0);
    }

    void speedChange_countsFromTheNextStep()
    {
        ScrollMotion motion(432, 4000, 200, 1500, 0ns);
        motion.advanceTo(ms(100));
        QCOMPARE(motion.left(), 231.0);
        motion.setSpeed(2000);
        motion.advanceTo(ms(110));
        QCOMPARE(motion.left(), 40.0);
    }

    void leftPixel_roundsToTheNearest()
    {
        ScrollMotion motion(432, 486, 5, 0, 0ns);
        motion.advanceTo(ms(20));
        QCOMPARE(motion.left(), 431.5);
        QCOMPARE(motion.leftPixel(), 432);
        motion.advanceTo(ms(21));
        QCOMPARE(motion.leftPixel(), 431);
    }

    // The moment the shown pixel next changes is the first step, found by stepping millisecond by
    // millisecond, that shows another pixel: within a pass, at a pass's end and after a pause.
    void nextPixelChange_isTheFirstStepThatShowsAnotherPixel_data()
    {
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("wait");
        QTest::addColumn<double>("fromMs");
        QTest::newRow("5 at start") << 5 << 1500 << 0.0;
        QTest::newRow("5 between pixels") << 5 << 1500 << 1033.0;
        QTest::newRow("1 at start") << 1 << 0 << 0.0;
        QTest::newRow("37 late in a pass") << 37 << 200 << 24000.0;
        QTest::newRow("200 at start") << 200 << 1500 << 0.0;
        QTest::newRow("200 at the pass end") << 200 << 1500 << 458.0;
        QTest::newRow("200 in the pause") << 200 << 1500 << 700.0;
        QTest::newRow("2000 in a later pass") << 2000 << 10 << 5000.0;
    }
    void nextPixelChange_isTheFirstStepThatShowsAnotherPixel()
    {
        QFETCH(int, speed);
        QFETCH(int, wait);
        QFETCH(double, fromMs);
        ScrollMotion motion(432, 486, speed, wait, 0ns);
        motion.advanceTo(ms(fromMs));
        const nanoseconds predicted = motion.nextPixelChange();
        QVERIFY(predicted > ms(fromMs));

        ScrollMotion stepped = motion;
        const int pixel = stepped.leftPixel();
        double t = fromMs;
        while (stepped.leftPixel() == pixel && t < fromMs + 5000)
            stepped.advanceTo(ms(++t));
        QCOMPARE(predicted, ms(t));
    }

    // The control.

    // A strip slower than a pixel a frame is placed when its pixel is due; a fast one every frame;
    // through the pause between passes the timer sleeps.
    void frameTimer_wakesWhenThePixelIsDue()
    {
        FakeClock clock;
        ChimeiCtl_DX control;
        control.setClock(clock.clock());
        control.SetChimei(kNineCells); // Speed 5: a pixel every 40 ms, the first at 21 ms
        QCOMPARE(control.nextFrameIn(), 21);
        clock.set(21);
        control.advanceFrame();
        QCOMPARE(control.stripLeft(), 431);
        QCOMPARE(control.nextFrameIn(), 40);
        clock.set(40); // a timer a little early: wait for the rest only
        control.advanceFrame();
        QCOMPARE(control.nextFrameIn(), 21);

        control.setSpeed(200);
        QCOMPARE(control.nextFrameIn(), 1);
        clock.set(62);
        control.advanceFrame();
        QCOMPARE(control.nextFrameIn(), control.frameInterval());

        control.setScrollStartWait(3000);
        clock.set(600);
        control.advanceFrame(); // the pass has ended: the strip waits at the right edge
        QCOMPARE(control.stripLeft(), 432);
        QCOMPARE(control.nextFrameIn(), 1000);

        control.SetChimei(QStringLiteral("駅"));
        QCOMPARE(control.nextFrameIn(), -1);
    }

    void scroll_placesTheStripFromTheClock()
    {
        FakeClock clock;
        ChimeiCtl_DX control;
        setUpColors(control);
        control.setClock(clock.clock());
        control.setSpeed(200);
        control.SetChimei(kNineCells);
        QVERIFY(control.isScrolling());
        QCOMPARE(control.stripLeft(), 431);
        const qint64 drawn = control.stripImage().cacheKey();

        clock.set(10);
        control.advanceFrame();
        QCOMPARE(control.stripLeft(), 411);
        const QImage shown = control.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.copy(411, 0, 21, 55), control.stripImage().copy(0, 1, 21, 55));
        QCOMPARE(inkBounds(shown.copy(0, 0, 411, 56)), QRect());
        // Frames move the strip; they never draw its dots again.
        QCOMPARE(control.stripImage().cacheKey(), drawn);
    }

    // What reaches the window while the strip moves (the moved part copied over, the new columns
    // painted, at ×1 all repainted) is what a whole repaint shows: at ×1, with the strip enlarged
    // once, and at a scale where the enlarged strip would be too large and is enlarged as painted.
    void steps_onTheWindow_showWhatAWholePaintShows_data()
    {
        QTest::addColumn<int>("scale");
        QTest::newRow("×1") << 1;
        QTest::newRow("×3") << 3;
        QTest::newRow("×13, enlarged while painting") << 13;
    }

    void steps_onTheWindow_showWhatAWholePaintShows()
    {
        QFETCH(int, scale);
        FakeClock clock;
        ChimeiCtl_DX control;
        setUpColors(control);
        control.setClock(clock.clock());
        control.setViewScale(scale);
        control.setSpeed(200);
        control.setScrollStartWait(0);
        control.show();
        QVERIFY(QTest::qWaitForWindowExposed(&control));
        control.SetChimei(kNineCells);
        // Steps into the window, across it, and out past its left edge.
        for (const double t : {10.0, 25.0, 150.0, 151.0, 300.0, 465.0}) {
            clock.set(t);
            control.advanceFrame();
            QCoreApplication::sendPostedEvents();
            const QImage onWindow =
                control.screen()->grabWindow(control.winId()).toImage().convertToFormat(QImage::Format_RGB32);
            const QImage painted = control.grab().toImage().convertToFormat(QImage::Format_RGB32);
            QCOMPARE(onWindow.size(), painted.size());
            QVERIFY2(onWindow == painted, qPrintable(QStringLiteral("at %1 ms").arg(t)));
        }
    }

    void frame_repaintsOnlyWhenThePixelChanges()
    {
        FakeClock clock;
        ChimeiCtl_DX control;
        control.setClock(clock.clock());
        control.SetChimei(kNineCells); // Speed 5: 0.025 pixel a step
        QCOMPARE(control.stripLeft(), 432);
        clock.set(1);
        QVERIFY(control.advanceFrame().isEmpty());
        clock.set(40);
        const QRect moved = control.advanceFrame();
        QCOMPARE(control.stripLeft(), 431);
        QCOMPARE(moved, QRect(431, 0, 1, 55));
    }

    void pauseBetweenPasses_showsTheEmptyWindow()
    {
        FakeClock clock;
        ChimeiCtl_DX control;
        setUpColors(control);
        control.setClock(clock.clock());
        control.setSpeed(200);
        control.SetChimei(kNineCells);
        clock.set(459);
        control.advanceFrame();
        QCOMPARE(control.stripLeft(), 432);
        QCOMPARE(inkBounds(control.grab().toImage().convertToFormat(QImage::Format_RGB32)), QRect());
        clock.set(1959);
        control.advanceFrame();
        QCOMPARE(control.stripLeft(), 430);
    }

    void standingName_endsTheScrollAtLeftZero()
    {
        FakeClock clock;
        ChimeiCtl_DX control;
        setUpColors(control);
        control.setClock(clock.clock());
        control.setSpeed(200);
        control.SetChimei(kNineCells);
        clock.set(100);
        control.advanceFrame();
        control.SetChimei(QStringLiteral("駅"));
        QVERIFY(!control.isScrolling());
        QCOMPARE(control.stripLeft(), 0);
        clock.set(200);
        QVERIFY(control.advanceFrame().isEmpty());
        QCOMPARE(control.stripLeft(), 0);
        QCOMPARE(control.stripImage(), strip(432, {{188, QStringLiteral("駅")}}));
    }

    void emptyText_leavesTheScrollMovingTheEmptyStrip()
    {
        FakeClock clock;
        ChimeiCtl_DX control;
        setUpColors(control);
        control.setClock(clock.clock());
        control.setSpeed(200);
        control.SetChimei(kNineCells);
        clock.set(100);
        control.SetChimei(QString());
        QVERIFY(control.isScrolling());
        QCOMPARE(control.stripWidth(), 486);
        QCOMPARE(control.stripImage(), strip(486, {}));
        clock.set(110);
        control.advanceFrame();
        QCOMPARE(control.stripLeft(), 211);

        // A standing name still ends it.
        control.SetChimei(QStringLiteral("駅"));
        QVERIFY(!control.isScrolling());
        QCOMPARE(control.stripLeft(), 0);
    }

    void scrollingName_startsItsOwnScroll()
    {
        FakeClock clock;
        ChimeiCtl_DX control;
        control.setClock(clock.clock());
        control.setSpeed(200);
        control.SetChimei(kNineCells);
        clock.set(1000);
        control.advanceFrame();
        control.SetChimei(QStringLiteral("国際空港第一ターミナル"));
        QVERIFY(control.isScrolling());
        QCOMPARE(control.stripWidth(), 11 * 54);
        QCOMPARE(control.stripLeft(), 431);
        clock.set(1010);
        control.advanceFrame();
        QCOMPARE(control.stripLeft(), 411);
    }

    void speedWrite_duringAScroll_takesEffectFromNow()
    {
        FakeClock clock;
        ChimeiCtl_DX control;
        control.setClock(clock.clock());
        control.setSpeed(200);
        control.SetChimei(QStringLiteral("とても長い停留所の名前のバス停のりば"));
        clock.set(100);
        control.setSpeed(2000);
        clock.set(110);
        control.advanceFrame();
        QCOMPARE(control.stripLeft(), 40);
    }

    void stopScroll_putsTheStripBack()
    {
        FakeClock clock;
        ChimeiCtl_DX control;
        control.setClock(clock.clock());
        control.setSpeed(200);
        control.SetChimei(kNineCells);
        clock.set(50);
        control.advanceFrame();
        control.stopScroll();
        QVERIFY(!control.isScrolling());
        QCOMPARE(control.stripLeft(), 0);
    }

    void frameTimer_movesTheStrip()
    {
        ChimeiCtl_DX control;
        control.setSpeed(2000);
        control.show();
        control.SetChimei(kNineCells);
        QVERIFY(control.frameInterval() >= 4 && control.frameInterval() <= 50);
        QTRY_VERIFY(control.stripLeft() < 400);
        control.SetChimei(QStringLiteral("駅"));
        QCOMPARE(control.stripLeft(), 0);
    }

    void destroyedWhileScrolling_isSafe()
    {
        QPointer<ChimeiCtl_DX> control = new ChimeiCtl_DX;
        control->setSpeed(2000);
        control->show();
        control->SetChimei(kNineCells);
        QTRY_VERIFY(control->stripLeft() < 420);
        delete control;
        QVERIFY(control.isNull());
        QTest::qWait(50); // pending timer and paint events of the dead widget
    }
};

QTEST_MAIN(ChimeiScrollTest)
#include "test_chimei_scroll.moc"
