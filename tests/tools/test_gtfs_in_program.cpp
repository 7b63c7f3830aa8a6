// SPDX-License-Identifier: MIT
// The files `hy3tool gtfs` makes, loaded by the real 905 under its own Xvfb: the route is set on
// the keypad and stepped by the announcements' "送り" alone, and each stop shows its fares.
#include "core/panel_artwork.h"
#include "tests/tools/gtfs_fixture.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

// Last: Xlib's macros (Status, Bool) break Qt headers that come after them.
#include "tests/support/x_screen.h"

namespace {

using PanelGeometry::px;

bool isLit(QColor c)
{
    return c.red() > 200 && c.green() > 150 && c.blue() < 160;
}

int litIn(const QImage& shot, const QRect& area)
{
    return XSession::countPixels(shot, area, isLit);
}

} // namespace

class GtfsInProgramTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    XSession::Server m_x;
    QProcess m_program;
    QPoint m_panel;

    static QString tool(const char* name) { return XSession::tool(QString::fromLatin1(name)); }

    void click(QPoint panelPoint, int repeat = 1) { XSession::click(m_x, m_panel + panelPoint, repeat); }

    /// The first screenshot on which the cells lit are exactly 1 … `lit` (the fares of a stop
    /// before `lit` + 1), and that differs from `previous`; null when none comes.
    QImage waitForStop(int lit, const QImage& previous)
    {
        QImage shot;
        const bool ok = XSession::waitFor([&] {
            shot = XSession::screenshot(m_x);
            if (shot.isNull() || (!previous.isNull() && shot.copy(0, 0, 540, 280) == previous.copy(0, 0, 540, 280)))
                return false;
            for (int cell = 1; cell <= 18; ++cell) {
                const int n = litIn(shot, PanelGeometry::degitRect(cell));
                // A lit fare has well over 20 lit pixels; the lamp test lights every cell.
                if ((cell <= lit) != (n > 20) || n > 600)
                    return false;
            }
            return true;
        });
        return ok ? shot : QImage();
    }

    static QImage cell(const QImage& shot, int i) { return shot.copy(PanelGeometry::degitRect(i)); }

private Q_SLOTS:
    void initTestCase()
    {
        for (const char* needed : {"Xvfb", "xdotool", "import"}) {
            if (tool(needed).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QString::fromLatin1(needed))));
        }
        QString error;
        QVERIFY2(m_x.start(QSize(1280, 800), &error), qPrintable(error));

        // The fixture's route R1 as route 1, beside a copy of the program: with no settings file
        // both data folders are the current folder.
        const QString feed = m_dir.filePath(QStringLiteral("feed.zip"));
        QVERIFY(GtfsFixture::make().writeZip(feed));
        QProcess hy3tool;
        hy3tool.start(QStringLiteral(HY3TOOL_PATH),
                      {QStringLiteral("gtfs"), feed, QStringLiteral("--route"), QStringLiteral("R1"),
                       QStringLiteral("--number"), QStringLiteral("1"), QStringLiteral("--out"), m_dir.path()});
        QVERIFY(hy3tool.waitForFinished(30000));
        QCOMPARE(hy3tool.exitCode(), 0);
        QVERIFY(QFile::copy(QStringLiteral(KARIO_BINARY_DIR "/app/905"), m_dir.filePath(QStringLiteral("905"))));
    }

    void cleanupTestCase()
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(5000);
        }
    }

    void announcementsStepTheRouteWithItsFares()
    {
        QVERIFY(XSession::startProgram(m_program, m_x, m_dir.filePath(QStringLiteral("905")), m_dir.path()));

        const Window window = XSession::waitForViewable(m_x, QByteArrayLiteral("集中操作盤"));
        QVERIFY(window != 0);
        m_panel = m_x.position(window);
        QVERIFY(!m_panel.isNull());

        // Keypad: 系統 1, 区間 1, リセット (as the user does; see the README).
        const QPoint frame(px(30), px(-60));
        auto keyAt = [&](int left, int top) { return frame + QPoint(px(left) + 15, px(top) + 13); };
        click(frame + QPoint(10, 140), 2);
        click(keyAt(810, 1815));
        click(keyAt(330, 1395));
        click(keyAt(1290, 1815));
        click(keyAt(330, 1395));
        click(frame + QPoint(px(330) + 46, px(2250) + 10));

        // The lamp test first (every cell lit): the screen before リセット and the test's own
        // "系統選別中" are no stop, and on a busy machine either can still be on screen here.
        QImage lamp;
        QVERIFY2(XSession::waitFor([&] {
                     lamp = XSession::screenshot(m_x);
                     return !lamp.isNull() && litIn(lamp, PanelGeometry::degitRect(1)) > 600;
                 }),
                 "no lamp test");

        // Stop 1, no fares yet; the first "送り" announces the headsign and does not step.
        QImage stop = waitForStop(0, lamp);
        QVERIFY2(!stop.isNull(), "the first stop is not shown");
        const QPoint next(px(2085 + 660) + 20, px(1260 + 225) + 25); // cmdTapeNext in grpQ_Tape
        click(next);
        QTest::qWait(1500);
        QVERIFY(waitForStop(0, QImage()).copy(0, 0, 540, 280) == stop.copy(0, 0, 540, 280));

        // Each further "送り" steps to the next stop. Tickets by fare boundary: S1 and S2 share
        // ticket 1, so the stops light 1, 1, 2 and 3 cells; equal fares show equal cells.
        QList<QImage> stops{stop};
        const QList<int> lit{0, 1, 1, 2, 3};
        for (int j = 2; j <= 5; ++j) {
            click(next);
            stop = waitForStop(lit[j - 1], stops.last());
            QVERIFY2(!stop.isNull(),
                     qPrintable(QStringLiteral("stop %1 is not shown with %2 fares").arg(j).arg(lit[j - 1])));
            stops.append(stop);
        }
        // Stop 2: 170. Stop 3: 210. Stop 4: 250 180. Stop 5: 250 230 175.
        QVERIFY(cell(stops[1], 1) != cell(stops[2], 1));
        QVERIFY(cell(stops[3], 2) != cell(stops[3], 1));
        QCOMPARE(cell(stops[4], 1), cell(stops[3], 1));
        QVERIFY(cell(stops[4], 2) != cell(stops[3], 2));
        QVERIFY(cell(stops[4], 3) != cell(stops[4], 2));
        QVERIFY(cell(stops[4], 3) != cell(stops[1], 1));
    }
};

QTEST_GUILESS_MAIN(GtfsInProgramTest)
#include "test_gtfs_in_program.moc"
