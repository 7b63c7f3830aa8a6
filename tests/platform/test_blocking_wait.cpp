// SPDX-License-Identifier: MIT
// The blocking wait: painting and timers go on, user input waits until the end.
#include "platform/base/blocking_wait.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// Runs BlockingWait in a live event loop and checks how exec() ends and what gets through in the
// meantime. Because exec() blocks the test function, the quit() or the input comes from a
// single-shot timer set up beforehand, whose lambda runs inside the wait. What the lambda sees
// goes into locals captured by reference, which are checked once exec() has returned. Held input
// is then awaited with QTRY_COMPARE, which runs the event loop until the value arrives.
class BlockingWaitTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exec_endsOnQuitOrTimeout()
    {
        // exec() returns true when quit() ended it and false when the time ran out. The limit of
        // 60000 ms is far beyond the 10 ms quit, so a lost quit shows up as false instead of
        // hanging the test.
        BlockingWait byQuit;
        QTimer::singleShot(10, &byQuit, [&] { byQuit.quit(); });
        QVERIFY(byQuit.exec(60000));

        BlockingWait byTimeout;
        QVERIFY(!byTimeout.exec(20));

        // A quit that came first ends the wait before it starts.
        BlockingWait early;
        early.quit();
        QVERIFY(early.exec(60000));
    }

    void exec_timersAndPaintingGoOn()
    {
        QWidget window;
        window.resize(100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        int ticks = 0;
        bool runningInside = false;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] {
            ++ticks;
            // Overwritten on each tick, so it ends with what the last tick saw. No event loop runs
            // between exec() and the checks below, so that tick came from inside the wait.
            runningInside = BlockingWait::isAnyRunning();
            window.update();
        });
        timer.start(5);
        BlockingWait wait;
        QTimer::singleShot(200, &wait, [&] { wait.quit(); });
        wait.exec(60000);
        QVERIFY(ticks > 0);
        QVERIFY(runningInside);
        QVERIFY(!BlockingWait::isAnyRunning());
    }

    void exec_clickDuringTheWait_actsOnlyAfterIt()
    {
        QPushButton button(QStringLiteral("データ送り"));
        button.resize(120, 40);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QSignalSpy clicked(&button, &QPushButton::clicked);

        bool clickedInside = false;
        BlockingWait wait;
        QTimer::singleShot(0, &wait, [&] {
            // Both a click sent at once and one posted for later are held back.
            QTest::mouseClick(&button, Qt::LeftButton);
            const QPointF centre(60, 20);
            QCoreApplication::postEvent(&button,
                                        new QMouseEvent(QEvent::MouseButtonPress, centre, button.mapToGlobal(centre),
                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
            // The buttons argument is the state after the event: left for the press, none for the
            // release.
            QCoreApplication::postEvent(&button,
                                        new QMouseEvent(QEvent::MouseButtonRelease, centre, button.mapToGlobal(centre),
                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
            // The 100 ms give the wait's loop time to reach the posted events, so an empty spy
            // means they were held, not just still queued.
            QTimer::singleShot(100, &wait, [&] {
                clickedInside = !clicked.isEmpty();
                wait.quit();
            });
        });
        wait.exec(60000);
        QVERIFY(!clickedInside);
        QVERIFY(clicked.isEmpty());
        // One click from mouseClick() and one from the posted pair make 2, so neither was dropped.
        QTRY_COMPARE(clicked.size(), 2);
    }

    void exec_keysHeldInOrder()
    {
        struct Recorder : QObject
        {
            QString typed;
            bool event(QEvent* e) override
            {
                if (e->type() == QEvent::KeyPress)
                    typed += static_cast<QKeyEvent*>(e)->text();
                return QObject::event(e);
            }
        } recorder;
        BlockingWait wait;
        QString typedInside;
        QTimer::singleShot(0, &wait, [&] {
            // Key_0 plus the digit value gives Key_9, Key_0 and Key_5. Three different keys make a
            // changed order visible.
            for (const QChar c : QStringLiteral("905"))
                QCoreApplication::postEvent(
                    &recorder, new QKeyEvent(QEvent::KeyPress, Qt::Key_0 + c.digitValue(), Qt::NoModifier, c));
            QTimer::singleShot(50, &wait, [&] {
                typedInside = recorder.typed;
                wait.quit();
            });
        });
        wait.exec(60000);
        QCOMPARE(typedInside, QString());
        QTRY_COMPARE(recorder.typed, QStringLiteral("905"));
    }

    void nestedWaits_innerEndsFirstAndInputWaitsForTheOuter()
    {
        struct Recorder : QObject
        {
            int keys = 0;
            bool event(QEvent* e) override
            {
                if (e->type() == QEvent::KeyPress)
                    ++keys;
                return QObject::event(e);
            }
        } recorder;
        BlockingWait outer;
        // Starts at -1, so the 0 expected below also proves that the lambda ran.
        int keysAfterInner = -1;
        QTimer::singleShot(0, &outer, [&] {
            QCoreApplication::postEvent(&recorder, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
            BlockingWait inner;
            QTimer::singleShot(20, &inner, [&] { inner.quit(); });
            inner.exec(60000);
            // Set only after the inner wait has returned. If its end had released the key, the
            // recorder would count 1 within these 50 ms, while the outer wait still runs.
            QTimer::singleShot(50, &outer, [&] {
                keysAfterInner = recorder.keys;
                outer.quit();
            });
        });
        outer.exec(60000);
        QCOMPARE(keysAfterInner, 0);
        QTRY_COMPARE(recorder.keys, 1);
    }
};

QTEST_MAIN(BlockingWaitTest)
#include "test_blocking_wait.moc"
