// SPDX-License-Identifier: MIT
// Qt Test helpers over an XSession::Server: screenshots of the whole screen, waits with a deadline that
// keep the test's event loop running, and counting the pixels of a kind in a rectangle.
#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QTest>

#include <functional>

// Last: Xlib's macros (Status, Bool) break Qt headers that come after them.
#include "tests/support/x_session.h"

namespace XSession {

/// A loaded machine may take its time; the tests do not measure it.
constexpr int kWaitMs = 20000;

/// Polls `done` every 100 ms for up to `timeoutMs`.
inline bool waitFor(const std::function<bool()>& done, int timeoutMs = kWaitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(100);
    }
    return true;
}

/// The root window as ImageMagick's import takes it; null when it cannot.
inline QImage screenshot(const Server& server)
{
    QImage shot;
    shot.loadFromData(server.run(tool(QStringLiteral("import")),
                                 {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")}));
    return shot.convertToFormat(QImage::Format_RGB32);
}

/// The first screenshot that `ok` accepts; a null image when none does within the time.
inline QImage waitForScreen(const Server& server, const std::function<bool(const QImage&)>& ok)
{
    QImage shot;
    return waitFor([&] {
        shot = screenshot(server);
        return !shot.isNull() && ok(shot);
    })
               ? shot
               : QImage();
}

/// The window of that name once it is on the screen (a window may be made again when shown); 0 when
/// none is within the time.
inline Window waitForViewable(const Server& server, const QByteArray& name)
{
    Window found = 0;
    waitFor([&] {
        found = server.findWindow(name);
        return found != 0 && server.isViewable(found);
    });
    return found != 0 && server.isViewable(found) ? found : 0;
}

/// Starts `program` in `folder` on the server's display as the tests run the real program: the xcb platform, no
/// sound device, its messages on the test's own standard error. False when it does not start.
inline bool startProgram(QProcess& process, const Server& server, const QString& program, const QString& folder)
{
    QProcessEnvironment env = server.environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, {});
    return process.waitForStarted();
}

/// The left button clicked `repeat` times at `at` on the screen, then a moment for the program to react.
inline void click(const Server& server, QPoint at, int repeat = 1)
{
    server.xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    server.xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(repeat),
                    QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    QTest::qWait(150);
}

/// How many pixels of `area` in `shot` pass `test`.
inline int countPixels(const QImage& shot, const QRect& area, const std::function<bool(QColor)>& test)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += test(shot.pixelColor(x, y)) ? 1 : 0;
    return n;
}

} // namespace XSession
