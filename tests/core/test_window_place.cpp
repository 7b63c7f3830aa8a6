// SPDX-License-Identifier: MIT
// Tests of where the windows may stand: a place no screen shows is brought back the shortest way,
// places far outside the 16-bit range included; the panel steps beside a large display where there
// is room; the largest scale that fits.
#include "core/window_place.h"

#include <QTest>

#include <optional>

// QtTest keeps column values in QVariant, so the optional type has to be declared before addColumn
// and QFETCH can carry it.
Q_DECLARE_METATYPE(std::optional<QPoint>)

namespace {

// Both rectangles are half-open in effect: this one covers x 0 to 1919 and the next starts at
// 1920, so the two touch without a gap. The right one ends at x 3200 and, 16 rows sooner, at y
// 1024.
const QRect kLeftScreen(0, 0, 1920, 1040);     // a task bar of 40 at the bottom
const QRect kRightScreen(1920, 0, 1280, 1024); // a smaller one to the right

} // namespace

// Checks three pure geometry functions, each through a table of named rows that its _data slot
// fills and the slot of the same name fetches. Screens are passed in as plain rectangles, so the
// results do not depend on the monitors of the machine.
class WindowPlaceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keepReachable_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QPoint>("expected");
        const QSize panel(355, 195);
        QTest::newRow("on the left screen") << QRect(QPoint(100, 100), panel) << QPoint(100, 100);
        QTest::newRow("on the right screen") << QRect(QPoint(2500, 300), panel) << QPoint(2500, 300);
        QTest::newRow("across both") << QRect(QPoint(1800, 300), panel) << QPoint(1800, 300);
        // 100 pixels (3100 to 3199) are still on the screen, which is enough to leave the frame
        // alone. The next row has only 50 and is pulled in until the whole width shows, at 3200 -
        // 355 = 2845.
        QTest::newRow("partly off the right, the title in reach")
            << QRect(QPoint(3100, 500), panel) << QPoint(3100, 500);
        QTest::newRow("too little of the title in reach") << QRect(QPoint(3150, 500), panel) << QPoint(3200 - 355, 500);
        QTest::newRow("title above the screen") << QRect(QPoint(200, -30), panel) << QPoint(200, 0);
        QTest::newRow("under the task bar") << QRect(QPoint(200, 1030), panel) << QPoint(200, 1040 - 195);
        QTest::newRow("a monitor removed on the right") << QRect(QPoint(3400, 200), panel) << QPoint(3200 - 355, 200);
        // Going up 201 pixels puts the panel wholly on the right screen. The left screen would
        // need 435 pixels sideways as well as 185 up, so the shorter way wins.
        QTest::newRow("below the smaller screen") << QRect(QPoint(2000, 1030), panel) << QPoint(2000, 1024 - 195);
        // A distance squared from here does not fit in 32 bits, so this row and the next catch
        // overflow when screens are compared.
        QTest::newRow("far left and above") << QRect(QPoint(-143165577, -143165577), panel) << QPoint(0, 0);
        QTest::newRow("far right and below")
            << QRect(QPoint(143165576, 143165576), panel) << QPoint(3200 - 355, 1024 - 195);
        // A frame that cannot fit is lined up with the top-left corner, which keeps its title in
        // reach.
        QTest::newRow("larger than any screen") << QRect(QPoint(-500, -500), QSize(2172, 1132)) << QPoint(0, 0);
    }
    void keepReachable()
    {
        QFETCH(QRect, frame);
        QFETCH(QPoint, expected);
        const QList<QRect> areas{kLeftScreen, kRightScreen};
        QCOMPARE(WindowPlace::keepReachable(frame, areas), expected);
        // Once brought back it stays.
        QCOMPARE(WindowPlace::keepReachable(QRect(expected, frame.size()), areas), expected);
    }

    void keepReachable_withoutScreens_keepsThePlace()
    {
        // With no areas there is nothing to move towards, so the position comes back unchanged.
        QCOMPARE(WindowPlace::keepReachable(QRect(5000, 5000, 10, 10), {}), QPoint(5000, 5000));
    }

    void besideDisplay_data()
    {
        QTest::addColumn<QRect>("panel");
        QTest::addColumn<QRect>("display");
        QTest::addColumn<std::optional<QPoint>>("expected");
        const QSize panel(355, 195);
        // Below means a move of 566 - 200 = 366 pixels, to the right 1086 - 300 = 786.
        QTest::newRow("x2 at the top-left: below, the nearest, in its own column")
            << QRect(QPoint(300, 200), panel) << QRect(0, 0, 1086, 566) << std::optional(QPoint(300, 566));
        // Below would end at 1000 + 195 = 1195, past the area's 1040, so the longer move to the
        // right is taken.
        QTest::newRow("tall: to the right, on its own line")
            << QRect(QPoint(300, 200), panel) << QRect(0, 0, 1086, 1000) << std::optional(QPoint(1086, 200));
        QTest::newRow("at the right: to the left")
            << QRect(QPoint(1500, 100), panel) << QRect(834, 0, 1086, 1000) << std::optional(QPoint(834 - 355, 100));
        QTest::newRow("wide: below") << QRect(QPoint(300, 200), panel) << QRect(0, 0, 1629, 800)
                                     << std::optional(QPoint(300, 800));
        QTest::newRow("its line kept inside the area")
            << QRect(QPoint(300, 900), panel) << QRect(0, 100, 1086, 1000) << std::optional(QPoint(1086, 1040 - 195));
        // Right needs 1629 + 355 = 1984 of 1920 pixels, below needs 900 + 195 = 1095 of 1040.
        QTest::newRow("no room: none") << QRect(QPoint(300, 200), panel) << QRect(0, 0, 1629, 900)
                                       << std::optional<QPoint>();
        QTest::newRow("full screen: none")
            << QRect(QPoint(300, 200), panel) << QRect(0, 0, 1920, 1080) << std::optional<QPoint>();
    }
    void besideDisplay()
    {
        QFETCH(QRect, panel);
        QFETCH(QRect, display);
        QFETCH(std::optional<QPoint>, expected);
        const QRect area(0, 0, 1920, 1040);
        const std::optional<QPoint> at = WindowPlace::besideDisplay(panel, display, area);
        // Comparing presence first makes it valid to dereference expected below, as a failed
        // QCOMPARE leaves the function.
        QCOMPARE(at.has_value(), expected.has_value());
        if (at) {
            QCOMPARE(*at, *expected);
            QVERIFY(area.contains(QRect(*at, panel.size())));
            QVERIFY(!display.intersects(QRect(*at, panel.size())));
        }
    }

    void largestFittingScale_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<int>("scale");
        QTest::newRow("1920 x 1040") << QSize(1920, 1040) << 3;
        QTest::newRow("1920 x 1080 is not enough for x4") << QSize(1920, 1080) << 3;
        // Seven times 543 x 283 would fit here; the limit of 4 passed by the test decides.
        QTest::newRow("4K") << QSize(3840, 2120) << 4;
        QTest::newRow("exactly x2") << QSize(1086, 566) << 2;
        // Both sides must fit: 1086 is wide enough, but 565 is one row less than 2 x 283.
        QTest::newRow("one pixel short of x2") << QSize(1086, 565) << 1;
        // The result does not drop below 1, even where the unscaled size does not fit.
        QTest::newRow("smaller than x1") << QSize(400, 200) << 1;
    }
    void largestFittingScale()
    {
        QFETCH(QSize, area);
        QFETCH(int, scale);
        QCOMPARE(WindowPlace::largestFittingScale(QSize(543, 283), area, 4), scale);
    }
};

QTEST_GUILESS_MAIN(WindowPlaceTest)
#include "test_window_place.moc"
