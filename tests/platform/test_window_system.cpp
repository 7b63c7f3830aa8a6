// SPDX-License-Identifier: MIT
// The window-system plug-in chosen from the environment.
#include "platform/base/window_system.h"

#include <QTest>

// Checks which Qt platform plug-in is picked from three environment values, first as a plain
// function of its arguments and then through the real process environment. An empty answer means
// that nothing is to be set, so either Qt or the user's own value decides. The environment slot
// changes variables of the whole process and does not restore them.
class WindowSystemTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choosePlatform_data()
    {
        QTest::addColumn<QByteArray>("qpa");
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("chosen");

        QTest::newRow("X11 desktop: Qt's choice") << QByteArray() << QByteArray() << QByteArray(":0") << QByteArray();
        QTest::newRow("Wayland with XWayland: xcb")
            << QByteArray() << QByteArray("wayland-0") << QByteArray(":0") << QByteArray("xcb");
        QTest::newRow("Wayland alone: wayland")
            << QByteArray() << QByteArray("wayland-0") << QByteArray() << QByteArray("wayland");
        QTest::newRow("user's choice wins over XWayland")
            << QByteArray("wayland") << QByteArray("wayland-0") << QByteArray(":0") << QByteArray();
        QTest::newRow("user's offscreen") << QByteArray("offscreen") << QByteArray() << QByteArray() << QByteArray();
        QTest::newRow("no display at all") << QByteArray() << QByteArray() << QByteArray() << QByteArray();
    }

    void choosePlatform()
    {
        QFETCH(QByteArray, qpa);
        QFETCH(QByteArray, wayland);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, chosen);
        QCOMPARE(WindowSystem::choosePlatform(qpa, wayland, display), chosen);
    }

    void applyToEnvironment_setsOnlyWhatWasChosen()
    {
        // A value inherited from the shell that runs the test would count as the user's choice and
        // hide the result.
        qunsetenv("QT_QPA_PLATFORM");
        qputenv("WAYLAND_DISPLAY", "wayland-1");
        qputenv("DISPLAY", ":5");
        WindowSystem::applyToEnvironment();
        QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("xcb"));

        // Replaces the xcb that the call above stored; a value already present must survive the
        // next call.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        WindowSystem::applyToEnvironment();
        QCOMPARE(qgetenv("QT_QPA_PLATFORM"), QByteArray("offscreen"));

        // Without this the offscreen value would still be there and the last check would fail.
        qunsetenv("QT_QPA_PLATFORM");
        qunsetenv("WAYLAND_DISPLAY");
        WindowSystem::applyToEnvironment();
        // qgetenv returns an empty array for an unset and for an empty variable alike, so only
        // this call shows that nothing was written.
        QVERIFY(!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));
    }
};

QTEST_GUILESS_MAIN(WindowSystemTest)
#include "test_window_system.moc"
