// SPDX-License-Identifier: MIT
// An X server of the test's own (Xvfb) and what the tests and benchmarks do through it: find a window by
// its name, ask where it is and whether it is on the screen, ask it to close, and run X clients such as
// xdotool on that display. Needs Qt Core and Xlib only, so the start benchmark can use it too. Include it
// after the Qt headers: Xlib's macros (Status, Bool) break those that come after them.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <X11/Xlib.h>

namespace XSession {

inline QString tool(const QString& name)
{
    return QStandardPaths::findExecutable(name);
}

/// The X window whose _NET_WM_NAME is `name`, searched from `window` down; 0 when there is none.
inline Window findWindow(Display* display, Window window, const QByteArray& name)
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

/// An Xvfb on a display number it picks itself, and one connection to it; both end with the object.
class Server
{
public:
    Server() = default;
    ~Server()
    {
        if (m_x != nullptr)
            XCloseDisplay(m_x);
        if (m_xvfb.state() != QProcess::NotRunning) {
            m_xvfb.terminate();
            m_xvfb.waitForFinished(5000);
        }
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    /// Starts the server with one screen of `size` and connects to it; false with `error` set when it
    /// cannot.
    bool start(QSize size, QString* error)
    {
        const QString xvfb = tool(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return fail(error, QStringLiteral("Xvfb is not installed"));
        // The server picks a free display number and writes it to its standard output.
        m_xvfb.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                            QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!m_xvfb.waitForStarted())
            return fail(error, QStringLiteral("Xvfb does not start"));
        QElapsedTimer timer;
        timer.start();
        QByteArray number;
        while (!number.endsWith('\n') && timer.elapsed() < 20000) {
            m_xvfb.waitForReadyRead(200);
            number += m_xvfb.readAllStandardOutput();
        }
        if (!number.endsWith('\n'))
            return fail(error, QStringLiteral("Xvfb names no display"));
        m_name = u':' + QString::fromLatin1(number.trimmed());
        m_x = XOpenDisplay(m_name.toLatin1().constData());
        if (m_x == nullptr)
            return fail(error, QStringLiteral("cannot connect to ") + m_name);
        // A window that went away between finding it and asking about it is no failure of the program.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        return true;
    }

    QString displayName() const { return m_name; }
    Display* display() const { return m_x; }
    Window root() const { return DefaultRootWindow(m_x); }

    /// The system environment with DISPLAY naming this server.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_name);
        return env;
    }

    Window findWindow(const QByteArray& name) const { return XSession::findWindow(m_x, root(), name); }

    bool isViewable(Window w) const
    {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(m_x, w, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    /// The window's top-left corner on the screen.
    QPoint position(Window w) const
    {
        Window child = 0;
        int x = 0;
        int y = 0;
        XTranslateCoordinates(m_x, w, root(), 0, 0, &x, &y, &child);
        return {x, y};
    }

    /// What the window manager sends when its close box is pressed.
    void requestClose(Window w) const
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

    /// Runs an X client on this display for at most `timeoutMs`; its standard output, and in `ok`
    /// whether it ended by itself with 0. One that does not end is killed.
    QByteArray run(const QString& program, const QStringList& args, bool* ok = nullptr, int timeoutMs = 20000) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(program, args);
        const bool finished = p.waitForFinished(timeoutMs);
        if (!finished) {
            p.kill();
            p.waitForFinished();
        }
        if (ok != nullptr)
            *ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        return p.readAllStandardOutput();
    }

    /// xdotool with `args` on this display; true when it succeeded.
    bool xdotool(const QStringList& args) const
    {
        bool ok = false;
        run(tool(QStringLiteral("xdotool")), args, &ok);
        return ok;
    }

private:
    static bool fail(QString* error, const QString& why)
    {
        if (error != nullptr)
            *error = why;
        return false;
    }

    QProcess m_xvfb;
    QString m_name;
    Display* m_x = nullptr;
};

} // namespace XSession
