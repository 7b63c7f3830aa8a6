// SPDX-License-Identifier: MIT
// End to end: the real 905 under its own Xvfb, worked through the X server as a user would (xdotool
// clicks, the window manager's close request), checked on screenshots of the whole screen.
#include "core/panel_artwork.h"
#include "tests/core/hy3_image.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

// Last: Xlib's macros (Status, Bool) break Qt headers that come after them.
#include "tests/support/x_screen.h"

namespace {

using PanelGeometry::px;
using XSession::countPixels;

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;

bool isLit(QColor c)
{
    // The lit segments' amber, 0x72D2F8, as the digits draw it (edges smoothed).
    return c.red() > 200 && c.green() > 150 && c.blue() < 160;
}

bool isDot(QColor c)
{
    // The stop name's dots in the default text colour, yellow.
    return c.red() > 200 && c.green() > 200 && c.blue() < 100;
}

class EndToEndTest : public QObject
{
    Q_OBJECT

private:
    XSession::Server m_x;
    QProcess m_program;
    QTemporaryDir m_dir;
    QPoint m_panel;

    /// The program runs from a copy in the test's own folder, so the settings file it writes beside
    /// itself is the test's own and the build's demo preset stays untouched.
    QString program() const { return m_dir.filePath(QStringLiteral("905")); }
    QString settingsFile() const { return m_dir.filePath(QStringLiteral("905.in4")); }

    void xdotool(const QStringList& args) { m_x.xdotool(args); }

    void click(QPoint panelPoint, int repeat = 1) { XSession::click(m_x, m_panel + panelPoint, repeat); }

    QImage waitForScreen(const std::function<bool(const QImage&)>& ok) { return XSession::waitForScreen(m_x, ok); }
    Window waitForViewable(const QByteArray& name) { return XSession::waitForViewable(m_x, name); }

private Q_SLOTS:
    void initTestCase()
    {
        for (const char* needed : {"Xvfb", "xdotool", "import"}) {
            if (XSession::tool(QString::fromLatin1(needed)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QString::fromLatin1(needed))));
        }
        QString error;
        QVERIFY2(m_x.start(QSize(kScreenWidth, kScreenHeight), &error), qPrintable(error));

        QVERIFY(QFile::copy(QStringLiteral(KARIO_BINARY_DIR "/app/905"), program()));

        // A fixture route 1 of five stops named S1 … S5, Fare(i) = 100 × stop + i.
        QFile route(m_dir.filePath(QStringLiteral("1.hy3")));
        QVERIFY(route.open(QIODevice::WriteOnly));
        route.write(hy3Image(numberedRecords(5)));
        route.close();
    }

    void cleanupTestCase()
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(5000);
        }
    }

    void setRouteStepOptionsAndQuit()
    {
        QVERIFY(!QFileInfo::exists(settingsFile())); // a first start
        QVERIFY(XSession::startProgram(m_program, m_x, program(), m_dir.path()));

        const Window panel = waitForViewable(QByteArrayLiteral("集中操作盤"));
        QVERIFY(panel != 0);
        m_panel = m_x.position(panel);
        // Without a window manager the panel has no frame; it stands off the screen's corner by what a
        // window manager's frame usually takes, which is not known before the panel is shown.
        QCOMPARE(m_panel, QPoint(kScreenWidth - 353 - 16, kScreenHeight - 173 - 40));

        // The display at the top-left with the built-in panel picture.
        QVERIFY(!waitForScreen([](const QImage& screen) {
                     return screen.pixelColor(272, 1) == QColor(Qt::black) &&
                            screen.pixelColor(PanelGeometry::labelRect(1).left() - 1, 110).red() < 30;
                 }).isNull());

        // Frame1 lies at (2, −4); the keypad's keys inside it, each hit in its middle.
        const QPoint frame(px(30), px(-60));
        auto keyAt = [&](int left, int top) { return frame + QPoint(px(left) + 15, px(top) + 13); };
        click(frame + QPoint(10, 140), 2);                  // the list frame goes back, the keypad comes to the front
        click(keyAt(810, 1815));                            // 系統
        click(keyAt(330, 1395));                            // 1
        click(keyAt(1290, 1815));                           // 区間
        click(keyAt(330, 1395));                            // 1
        click(frame + QPoint(px(330) + 46, px(2250) + 10)); // リセット

        // The lamp test lights every segment of every cell.
        const QRect cell1 = PanelGeometry::degitRect(1);
        QImage shot = waitForScreen([](const QImage& screen) {
            for (int cell : {1, 9, 18}) {
                if (countPixels(screen, PanelGeometry::degitRect(cell), isLit) <= 150)
                    return false;
            }
            return true;
        });
        QVERIFY2(!shot.isNull(), "no lamp test");
        const int lamp = countPixels(shot, cell1, isLit);

        // Then the first stop: cell 1 shows 101 and the name stands in the dot display.
        shot = waitForScreen([&](const QImage& screen) {
            const int lit = countPixels(screen, cell1, isLit);
            return lit > 20 && lit < lamp * 3 / 4 && countPixels(screen, PanelGeometry::kChimeiRect, isDot) > 20;
        });
        QVERIFY2(!shot.isNull(), "the first stop is not shown");
        const QImage first = shot.copy(cell1);

        // Two steps forward: cell 1 shows 301 instead of 101.
        const QPoint forward(px(2730) + 20, px(495) + 25);
        click(forward);
        click(forward);
        shot = waitForScreen([&](const QImage& screen) {
            return screen.copy(cell1) != first && countPixels(screen, cell1, isLit) > 20;
        });
        QVERIFY2(!shot.isNull(), "the steps do not show");

        // PageUp, as a presenter remote sends it, steps back: cell 1 no longer shows 301.
        const QImage third = shot.copy(cell1);
        xdotool({QStringLiteral("key"), QStringLiteral("Prior")});
        shot = waitForScreen([&](const QImage& screen) {
            return screen.copy(cell1) != third && countPixels(screen, cell1, isLit) > 20;
        });
        QVERIFY2(!shot.isNull(), "PageUp does not step back");

        // The options, closed with "OK": the stop name is drawn again.
        click(QPoint(px(3450) + 28, px(2250) + 10));
        const Window options = waitForViewable(QByteArrayLiteral("オプション"));
        QVERIFY(options != 0);
        const QPoint ok = m_x.position(options) + QPoint(px(7995) + 46, px(5145) + 12);
        xdotool({QStringLiteral("mousemove"), QString::number(ok.x()), QString::number(ok.y())});
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
        QVERIFY2(XSession::waitFor([&] { return !m_x.isViewable(options); }), "the options dialog stays open");
        shot = waitForScreen(
            [](const QImage& screen) { return countPixels(screen, PanelGeometry::kChimeiRect, isDot) > 20; });
        QVERIFY2(!shot.isNull(), "the stop name is not drawn again");

        // Quit through the panel's close request, answering Yes.
        m_x.requestClose(panel);
        const Window question = waitForViewable(QByteArrayLiteral("カリオの終了確認"));
        QVERIFY(question != 0);
        QTest::qWait(300);
        xdotool(
            {QStringLiteral("key"), QStringLiteral("--window"), QString::number(question), QStringLiteral("Return")});
        QVERIFY(m_program.waitForFinished(10000));
        QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_program.exitCode(), 0);

        // The settings were written at the end: nothing chosen, so 356 bytes and today's fixed date.
        QCOMPARE(QFileInfo(settingsFile()).size(), 366);
        // The view beside them: the window at ×1.
        QFile view(m_dir.filePath(QStringLiteral("905-view.ini")));
        QVERIFY(view.open(QIODevice::ReadOnly));
        const QByteArray viewText = view.readAll();
        QVERIFY2(viewText.contains("scale=1") && viewText.contains("fullScreen=false"), viewText.constData());
    }
};

} // namespace

QTEST_GUILESS_MAIN(EndToEndTest)
#include "test_end_to_end.moc"
