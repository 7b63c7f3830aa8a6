// SPDX-License-Identifier: MIT
// The panel's place when the ticket preview widens and narrows it.
#include "core/panel_widening.h"

#include <QTest>

namespace {

// A 1280 × 800 screen with a 40-pixel bar along its bottom.
const QRect kArea(0, 0, 1280, 760);

class PanelWideningTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void widenShift_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<int>("wideWidth");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<int>("shift");
        QTest::newRow("fits as it is") << QRect(100, 500, 353, 173) << 594 << kArea << 0;
        QTest::newRow("ends exactly at the edge") << QRect(686, 500, 353, 173) << 594 << kArea << 0;
        QTest::newRow("at the right edge") << QRect(927, 587, 353, 173) << 594 << kArea << 241;
        QTest::newRow("partly off the right") << QRect(1100, 100, 353, 173) << 594 << kArea << 414;
        QTest::newRow("no further than the left edge") << QRect(200, 0, 353, 173) << 1400 << kArea << 200;
        QTest::newRow("left of the area") << QRect(-50, 0, 353, 173) << 1400 << kArea << 0;
        QTest::newRow("second screen") << QRect(1951, 0, 353, 173) << 594 << QRect(1280, 0, 1024, 768) << 241;
    }

    void widenShift()
    {
        QFETCH(QRect, frame);
        QFETCH(int, wideWidth);
        QFETCH(QRect, area);
        QFETCH(int, shift);
        QCOMPARE(::widenShift(frame, wideWidth, area), shift);
    }

    void narrow_unmoved_goesBackByTheShift()
    {
        PanelWidening widening;
        const QPoint wide = widening.widen(QRect(927, 587, 353, 173), 594, kArea);
        QCOMPARE(wide, QPoint(686, 587));
        QCOMPARE(widening.narrow(wide), QPoint(927, 587));
        // Once back, a second narrowing has nothing to undo.
        QCOMPARE(widening.narrow(QPoint(927, 587)), QPoint(927, 587));
    }

    void narrow_movedMeanwhile_staysInPlace()
    {
        PanelWidening widening;
        widening.widen(QRect(927, 587, 353, 173), 594, kArea);
        QCOMPARE(widening.narrow(QPoint(600, 400)), QPoint(600, 400));
        // Moved only up or down counts as moved too.
        widening.widen(QRect(927, 587, 353, 173), 594, kArea);
        QCOMPARE(widening.narrow(QPoint(686, 300)), QPoint(686, 300));
    }

    void narrow_afterAWideningThatFit_staysInPlace()
    {
        // As after a restart with the preview open: the stored place already fits.
        PanelWidening widening;
        const QPoint wide = widening.widen(QRect(686, 587, 353, 173), 594, kArea);
        QCOMPARE(wide, QPoint(686, 587));
        QCOMPARE(widening.narrow(wide), QPoint(686, 587));
    }
};

} // namespace

QTEST_APPLESS_MAIN(PanelWideningTest)
#include "test_panel_widening.moc"
