// SPDX-License-Identifier: MIT
// Twips and pixels: the nearest pixel on both sides of zero, and pixels back to twips exactly.
#include "platform/base/twips.h"

#include <QTest>

#include <limits>

// Checks the conversion between twips and pixels at 15 twips to the pixel, with rounding to the
// nearest pixel, exact return from pixels, and limits at the ends of 32 bits. The run-time slots
// walk a table and a range of values. The static_assert lines check the same functions during
// compilation, so those functions must stay constexpr or this test no longer builds.
class TwipsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void toPixels_roundsToTheNearestPixel_data()
    {
        QTest::addColumn<qint64>("twips");
        QTest::addColumn<int>("pixels");
        QTest::newRow("zero") << qint64(0) << 0;
        // 15 is odd, so no whole number of twips falls exactly on half a pixel: 7/15 rounds to 0
        // and 8/15 to 1.
        QTest::newRow("7 stays below half") << qint64(7) << 0;
        QTest::newRow("8 passes half") << qint64(8) << 1;
        QTest::newRow("-7") << qint64(-7) << 0;
        QTest::newRow("-8") << qint64(-8) << -1;
        QTest::newRow("-60 the panel's entry frames") << qint64(-60) << -4;
        QTest::newRow("-22") << qint64(-22) << -1;
        // -23/15 is about -1.53, so the nearest pixel is -2; truncation toward zero would give -1.
        QTest::newRow("-23") << qint64(-23) << -2;
        QTest::newRow("1923 a fare cell") << qint64(1923) << 128;
        QTest::newRow("-1923") << qint64(-1923) << -128;
        QTest::newRow("9570 the options dialog") << qint64(9570) << 638;
        QTest::newRow("int32 max") << qint64(std::numeric_limits<int32_t>::max()) << 143165576;
        // -2147483648/15 is about -143165576.53, which rounds away from zero, while the maximum
        // ends in .47 and rounds down.
        QTest::newRow("int32 min") << qint64(std::numeric_limits<int32_t>::min()) << -143165577;
    }

    void toPixels_roundsToTheNearestPixel()
    {
        QFETCH(qint64, twips);
        QFETCH(int, pixels);
        QCOMPARE(Twips::toPixels(twips), pixels);
    }

    void fromPixels_andBack_isExact()
    {
        for (int pixels = -2000; pixels <= 2000; ++pixels) {
            QCOMPARE(Twips::fromPixels(pixels), pixels * 15);
            QCOMPARE(Twips::toPixels(Twips::fromPixels(pixels)), pixels);
        }
        static_assert(Twips::toPixels(-60) == -4 && Twips::fromPixels(-4) == -60);
    }

    void extremes_stayInRange()
    {
        constexpr int32_t low = std::numeric_limits<int32_t>::min();
        constexpr int32_t high = std::numeric_limits<int32_t>::max();
        // Pixels whose twips leave 32 bits are held at its ends, not wrapped.
        static_assert(Twips::fromPixels(Twips::toPixels(low) - 1) == low);
        // 143165577 pixels would be 2147483655 twips, 8 more than 32 bits can hold.
        static_assert(Twips::fromPixels(Twips::toPixels(high) + 1) == high);
        static_assert(Twips::fromPixels(int64_t(high)) == high);
        // A stored window edge stays within what the window system places windows at.
        static_assert(Twips::clampPosition(low) == -16000 * 15 && Twips::clampPosition(high) == 16000 * 15);
        // Positions inside the limit of 240000 twips pass unchanged.
        static_assert(Twips::clampPosition(45000) == 45000 && Twips::clampPosition(-45) == -45);
        // The checks above are done once the file compiles; nothing is left to fail at run time.
        QVERIFY(true);
    }
};

QTEST_MAIN(TwipsTest)
#include "test_twips.moc"
