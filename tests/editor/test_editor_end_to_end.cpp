// SPDX-License-Identifier: MIT
// The real 905-editor under its own Xvfb, worked with real clicks and keys: the demo route is
// opened, a fare and a stop name are changed and saved; then the real 905 loads the route and
// shows both.
#include "core/fare_file.h"
#include "core/panel_artwork.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

// Last: Xlib's macros (Status, Bool) break Qt headers that come after them.
#include "tests/support/x_screen.h"

namespace {

using PanelGeometry::px;
using XSession::countPixels;

bool isLit(QColor c)
{
    return c.red() > 200 && c.green() > 150 && c.blue() < 160;
}

bool isDot(QColor c)
{
    return c.red() > 200 && c.green() > 200 && c.blue() < 100;
}

// The stop page's name preview: light amber dots (0x80C0FF as an OLE colour) on dark grey.
bool isPreviewDot(QColor c)
{
    return std::abs(c.red() - 255) < 24 && std::abs(c.green() - 192) < 24 && std::abs(c.blue() - 128) < 24;
}

// The fare page's display preview stands on this grey; the stop page has none of it.
bool isFarePreviewGround(QColor c)
{
    return c == QColor(0x2B, 0x2B, 0x2E);
}

// The selected cell's highlight (the style's selection colour: a saturated blue).
bool isSelection(QColor c)
{
    return c.blue() > 150 && c.red() < 100 && c.blue() - c.red() > 100;
}

QRect boundsOf(const QImage& shot, const QRect& area, bool (*test)(QColor))
{
    QRect found;
    for (int y = area.top(); y <= area.bottom() && y < shot.height(); ++y)
        for (int x = area.left(); x <= area.right() && x < shot.width(); ++x)
            if (test(shot.pixelColor(x, y)))
                found |= QRect(x, y, 1, 1);
    return found;
}

} // namespace

class EditorEndToEndTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    XSession::Server m_x;
    QProcess m_editor;
    QProcess m_simulator;

    bool start(QProcess& process, const QString& program, const QStringList& args)
    {
        QProcessEnvironment env = m_x.environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(m_dir.path());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, args);
        return process.waitForStarted();
    }
    /// Keys pressed one after the other ("Down F2 ctrl+a").
    bool key(const QString& keys)
    {
        return m_x.xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80")} +
                           keys.split(u' '));
    }
    bool type(const QString& text)
    {
        return m_x.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), text});
    }

private Q_SLOTS:
    void initTestCase()
    {
        for (const char* needed : {"Xvfb", "xdotool", "import"}) {
            if (XSession::tool(QString::fromLatin1(needed)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QString::fromLatin1(needed))));
        }
        QString error;
        QVERIFY2(m_x.start(QSize(1280, 800), &error), qPrintable(error));
        for (const char* name : {"1.hy3", "1tp.csv", "yomi.csv"})
            QVERIFY(QFile::copy(QStringLiteral(KARIO_BINARY_DIR "/demo/") + QString::fromLatin1(name),
                                m_dir.filePath(QString::fromLatin1(name))));
        // With no settings file beside it, the simulator reads both data folders from where it runs.
        QVERIFY(QFile::copy(QStringLiteral(KARIO_BINARY_DIR "/app/905"), m_dir.filePath(QStringLiteral("905"))));
    }

    void cleanupTestCase()
    {
        for (QProcess* p : {&m_editor, &m_simulator}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    void changeFareAndName_saved_simulatorShowsBoth()
    {
        const QString route = m_dir.filePath(QStringLiteral("1.hy3"));
        const QList<FareStop> before = FareFile::parse([&] {
            QFile f(route);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }());
        QCOMPARE(before[1].Fares[0], int16_t(-1));
        QCOMPARE(before[3].Fares[0], int16_t(220));

        QVERIFY(start(m_editor, QStringLiteral(KARIO_BINARY_DIR "/editor/905-editor"), {route}));
        const QByteArray title =
            (QStringLiteral("系統 1 — ") + QDir::toNativeSeparators(route) + QStringLiteral(" - 運賃データエディタ"))
                .toUtf8();
        const Window window = XSession::waitForViewable(m_x, title);
        QVERIFY2(window != 0, title.constData());

        // The fare page opens on stop 2's ticket 1 (free): the highlighted cell. Click it, type 220, Enter.
        const QImage opened = XSession::waitForScreen(
            m_x, [](const QImage& s) { return boundsOf(s, QRect(0, 0, 700, 800), isSelection).width() > 20; });
        QVERIFY2(!opened.isNull(), "no selected cell on the fare page");
        const QRect cell = boundsOf(opened, QRect(0, 0, 700, 800), isSelection);
        XSession::click(m_x, cell.center());
        QVERIFY(type(QStringLiteral("220")));
        QVERIFY(key(QStringLiteral("Return")));

        // The stop page (Ctrl+PageUp): stop 3's name copied from its editor, pasted over stop 2's,
        // so that the simulator must show the two stops' names alike.
        // The keys go to the stop page only once it is on screen (it is made when first shown, which
        // a busy machine can make slow): wait until the fare page's preview has gone and the stop
        // page's shows the first stop's name in dots.
        const QRect wholeScreen(0, 0, 1280, 800);
        QVERIFY(countPixels(XSession::screenshot(m_x), wholeScreen, isFarePreviewGround) > 1000);
        QVERIFY(key(QStringLiteral("ctrl+Prior")));
        QVERIFY2(!XSession::waitForScreen(m_x,
                                          [&](const QImage& s) {
                                              return countPixels(s, wholeScreen, isFarePreviewGround) < 100 &&
                                                     countPixels(s, wholeScreen, isPreviewDot) > 60;
                                          })
                      .isNull(),
                 "the stop page does not appear");
        QVERIFY(key(QStringLiteral("Down Down F2 ctrl+a ctrl+c Escape Up F2 ctrl+a ctrl+v Return")));
        // Unsaved: the title carries the mark.
        QVERIFY(XSession::waitFor([&] { return m_x.findWindow(title) == 0; }));

        // Ctrl+S, and the title loses its mark again. The save syncs each file to the disk, which on
        // a machine busy writing takes seconds a file: the wait is long.
        QVERIFY(key(QStringLiteral("ctrl+s")));
        if (!XSession::waitFor([&] { return m_x.findWindow(title) != 0; }, 4 * XSession::kWaitMs)) {
            // What the window shows then (a question? an editor still open?) says why.
            const QString shot = QDir::current().absoluteFilePath(QStringLiteral("editor-save-not-ended.png"));
            XSession::screenshot(m_x).save(shot);
            QFAIL(qPrintable(QStringLiteral("the save does not end; the screen is in ") + shot));
        }
        QFile saved(route);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QList<FareStop> after = FareFile::parse(saved.readAll());
        QCOMPARE(after[1].Fares[0], int16_t(220));
        QCOMPARE(after[1].Name, before[2].Name);
        for (int k = 0; k < before.size(); ++k) {
            if (k != 1)
                QCOMPARE(after[k], before[k]);
        }
        m_x.requestClose(m_x.findWindow(title));
        QVERIFY(m_editor.waitForFinished(20000));
        QCOMPARE(m_editor.exitCode(), 0);

        // The simulator: route 1, section 1, リセット on the keypad.
        QVERIFY(start(m_simulator, m_dir.filePath(QStringLiteral("905")), {}));
        const Window panel = XSession::waitForViewable(m_x, QByteArrayLiteral("集中操作盤"));
        QVERIFY(panel != 0);
        const QPoint origin = m_x.position(panel);
        auto click = [&](QPoint p) { XSession::click(m_x, origin + p); };
        const QPoint frame(px(30), px(-60));
        auto keyAt = [&](int left, int top) { return frame + QPoint(px(left) + 15, px(top) + 13); };
        XSession::click(m_x, origin + frame + QPoint(10, 140), 2);
        click(keyAt(810, 1815));
        click(keyAt(330, 1395));
        click(keyAt(1290, 1815));
        click(keyAt(330, 1395));
        click(frame + QPoint(px(330) + 46, px(2250) + 10));

        const QRect cell1 = PanelGeometry::degitRect(1);
        // Stop 1 (駅前, no fare), after the lamp test.
        QImage shot = XSession::waitForScreen(m_x, [&](const QImage& s) {
            return countPixels(s, PanelGeometry::degitRect(9), isLit) < 100 &&
                   countPixels(s, PanelGeometry::kChimeiRect, isDot) > 20;
        });
        QVERIFY2(!shot.isNull(), "the first stop is not shown");
        const QImage firstName = shot.copy(PanelGeometry::kChimeiRect);

        // Stop 2: the new fare in cell 1 and the new, shorter name.
        const QPoint forward(px(2730) + 20, px(495) + 25);
        click(forward);
        shot = XSession::waitForScreen(m_x, [&](const QImage& s) {
            return s.copy(PanelGeometry::kChimeiRect) != firstName && countPixels(s, cell1, isLit) > 20;
        });
        QVERIFY2(!shot.isNull(), "stop 2 is not shown");
        const QImage stop2Fare = shot.copy(cell1);
        const QImage stop2Name = shot.copy(PanelGeometry::kChimeiRect);

        // Stop 3 (free for tickets 1 and 2) shows the name stop 2 now has.
        click(forward);
        shot = XSession::waitForScreen(m_x, [&](const QImage& s) {
            return countPixels(s, PanelGeometry::degitRect(2), isLit) > 20 &&
                   countPixels(s, PanelGeometry::degitRect(3), isLit) < 20;
        });
        QVERIFY2(!shot.isNull(), "stop 3 is not shown");
        QCOMPARE(shot.copy(PanelGeometry::kChimeiRect), stop2Name);
        QVERIFY(shot.copy(PanelGeometry::kChimeiRect) != firstName);

        // Stop 4 shows 220 in cell 1 too: the same digits as the fare typed for stop 2.
        click(forward);
        shot = XSession::waitForScreen(m_x, [&](const QImage& s) {
            return countPixels(s, PanelGeometry::degitRect(3), isLit) > 20 &&
                   countPixels(s, PanelGeometry::degitRect(4), isLit) < 20;
        });
        QVERIFY2(!shot.isNull(), "stop 4 is not shown");
        QCOMPARE(shot.copy(cell1), stop2Fare);
    }
};

QTEST_GUILESS_MAIN(EditorEndToEndTest)
#include "test_editor_end_to_end.moc"
