// SPDX-License-Identifier: MIT
// End to end: the real 905 under its own Xvfb, worked through the X server as a user would (xdotool
// clicks, the window manager's close request), checked on screenshots of the whole screen.
#include "core/panel_artwork.h"
#include "tests/core/hy3_image.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <functional>

namespace {

using PanelGeometry::px;

/// A window that went away between finding it and asking about it is no failure of the program.
int ignoreXErrors(Display* /*display*/, XErrorEvent* /*error*/)
{
    return 0;
}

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

int count(const QImage& shot, const QRect& area, const std::function<bool(QColor)>& test)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += test(shot.pixelColor(x, y)) ? 1 : 0;
    return n;
}

/// The X window whose name is `name`, searched from the root; 0 when there is none.
Window findWindow(Display* display, Window window, const QByteArray& name)
{
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &items, &after, &data) ==
            Success &&
        data != nullptr) {
        const bool match = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(items)) == name;
        XFree(data);
        if (match)
            return window;
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &n) != 0) {
        for (unsigned int i = 0; i < n && found == 0; ++i)
            found = findWindow(display, children[i], name);
        if (children != nullptr)
            XFree(children);
    }
    return found;
}

class EndToEndTest : public QObject
{
    Q_OBJECT

private:
    QString m_displayName;
    QProcess m_xvfb;
    QProcess m_program;
    QTemporaryDir m_dir;
    Display* m_x = nullptr;
    QPoint m_panel;

    QString tool(const QString& name) { return QStandardPaths::findExecutable(name); }
    /// The program runs from a copy in the test's own folder, so the settings file it writes beside
    /// itself is the test's own and the build's demo preset stays untouched.
    QString program() const { return m_dir.filePath(QStringLiteral("905")); }
    QString settingsFile() const { return m_dir.filePath(QStringLiteral("905.in4")); }

    QByteArray run(const QString& program, const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_displayName);
        p.setProcessEnvironment(env);
        p.start(program, args);
        p.waitForFinished(20000);
        return p.readAllStandardOutput();
    }

    void xdotool(const QStringList& args) { run(tool(QStringLiteral("xdotool")), args); }

    void click(QPoint panelPoint, int repeat = 1)
    {
        const QPoint at = m_panel + panelPoint;
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(repeat),
                 QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
        QTest::qWait(150);
    }

    QImage screenshot()
    {
        QImage shot;
        shot.loadFromData(run(tool(QStringLiteral("import")),
                              {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")}));
        return shot.convertToFormat(QImage::Format_RGB32);
    }

    /// Polls `done` for up to 20 seconds: a loaded machine may take its time, the test does not.
    static bool waitFor(const std::function<bool()>& done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > 20000)
                return false;
            QTest::qWait(100);
        }
        return true;
    }

    /// The first screenshot that `ok` accepts; a null image when none does within the time.
    QImage waitForScreen(const std::function<bool(const QImage&)>& ok)
    {
        QImage shot;
        return waitFor([&] {
            shot = screenshot();
            return !shot.isNull() && ok(shot);
        })
                   ? shot
                   : QImage();
    }

    /// The window of that name once it is on the screen (a window may be made again when shown).
    Window waitForViewable(const QByteArray& name)
    {
        Window found = 0;
        waitFor([&] {
            found = findWindow(m_x, DefaultRootWindow(m_x), name);
            return found != 0 && isViewable(found);
        });
        return found != 0 && isViewable(found) ? found : 0;
    }

    bool isViewable(Window w)
    {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(m_x, w, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    QPoint windowPosition(Window w)
    {
        Window child = 0;
        int x = 0;
        int y = 0;
        XTranslateCoordinates(m_x, w, DefaultRootWindow(m_x), 0, 0, &x, &y, &child);
        return {x, y};
    }

    /// What the window manager sends when its close box is pressed.
    void requestClose(Window w)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = XInternAtom(m_x, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_x, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_x, w, False, NoEventMask, &event);
        XFlush(m_x);
    }

private Q_SLOTS:
    void initTestCase()
    {
        for (const char* needed : {"Xvfb", "xdotool", "import"}) {
            if (tool(QString::fromLatin1(needed)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QString::fromLatin1(needed))));
        }
        // The server picks a free display number and writes it to its standard output.
        m_xvfb.start(tool(QStringLiteral("Xvfb")),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                      QStringLiteral("%1x%2x24").arg(kScreenWidth).arg(kScreenHeight), QStringLiteral("-nolisten"),
                      QStringLiteral("tcp")});
        QVERIFY(m_xvfb.waitForStarted());
        QElapsedTimer timer;
        timer.start();
        QByteArray number;
        while (!number.endsWith('\n') && timer.elapsed() < 10000) {
            m_xvfb.waitForReadyRead(200);
            number += m_xvfb.readAllStandardOutput();
        }
        QVERIFY(number.endsWith('\n'));
        m_displayName = u':' + QString::fromLatin1(number.trimmed());
        m_x = XOpenDisplay(m_displayName.toLatin1().constData());
        QVERIFY(m_x != nullptr);
        XSetErrorHandler(&ignoreXErrors);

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
        if (m_x != nullptr)
            XCloseDisplay(m_x);
        if (m_xvfb.state() != QProcess::NotRunning) {
            m_xvfb.terminate();
            m_xvfb.waitForFinished(5000);
        }
    }

    void setRouteStepOptionsAndQuit()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_displayName);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        m_program.setProcessEnvironment(env);
        m_program.setWorkingDirectory(m_dir.path());
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QVERIFY(!QFileInfo::exists(settingsFile())); // a first start
        m_program.start(program(), {});
        QVERIFY(m_program.waitForStarted());

        const Window panel = waitForViewable(QByteArrayLiteral("集中操作盤"));
        QVERIFY(panel != 0);
        m_panel = windowPosition(panel);
        // Without a window manager the panel has no frame: its client area ends at the screen's corner.
        QCOMPARE(m_panel, QPoint(kScreenWidth - 353, kScreenHeight - 173));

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
                if (count(screen, PanelGeometry::degitRect(cell), isLit) <= 150)
                    return false;
            }
            return true;
        });
        QVERIFY2(!shot.isNull(), "no lamp test");
        const int lamp = count(shot, cell1, isLit);

        // Then the first stop: cell 1 shows 101 and the name stands in the dot display.
        shot = waitForScreen([&](const QImage& screen) {
            const int lit = count(screen, cell1, isLit);
            return lit > 20 && lit < lamp * 3 / 4 && count(screen, PanelGeometry::kChimeiRect, isDot) > 20;
        });
        QVERIFY2(!shot.isNull(), "the first stop is not shown");
        const QImage first = shot.copy(cell1);

        // Two steps forward: cell 1 shows 301 instead of 101.
        const QPoint forward(px(2730) + 20, px(495) + 25);
        click(forward);
        click(forward);
        shot = waitForScreen(
            [&](const QImage& screen) { return screen.copy(cell1) != first && count(screen, cell1, isLit) > 20; });
        QVERIFY2(!shot.isNull(), "the steps do not show");

        // PageUp, as a presenter remote sends it, steps back: cell 1 no longer shows 301.
        const QImage third = shot.copy(cell1);
        xdotool({QStringLiteral("key"), QStringLiteral("Prior")});
        shot = waitForScreen(
            [&](const QImage& screen) { return screen.copy(cell1) != third && count(screen, cell1, isLit) > 20; });
        QVERIFY2(!shot.isNull(), "PageUp does not step back");

        // The options, closed with "OK": the stop name is drawn again.
        click(QPoint(px(3450) + 28, px(2250) + 10));
        const Window options = waitForViewable(QByteArrayLiteral("オプション"));
        QVERIFY(options != 0);
        const QPoint ok = windowPosition(options) + QPoint(px(7995) + 46, px(5145) + 12);
        xdotool({QStringLiteral("mousemove"), QString::number(ok.x()), QString::number(ok.y())});
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
        QVERIFY2(waitFor([&] { return !isViewable(options); }), "the options dialog stays open");
        shot =
            waitForScreen([](const QImage& screen) { return count(screen, PanelGeometry::kChimeiRect, isDot) > 20; });
        QVERIFY2(!shot.isNull(), "the stop name is not drawn again");

        // Quit through the panel's close request, answering Yes.
        requestClose(panel);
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
