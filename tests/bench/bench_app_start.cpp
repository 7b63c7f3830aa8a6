// SPDX-License-Identifier: MIT
// The real 905 under an Xvfb of its own: time from starting the executable to the operator panel
// mapped and painted, and from answering "はい" to the close question to the process's end.
// Each start finds the demo's settings file beside the program and, before quitting, sets a route,
// steps and speaks an announcement, so the end has sound and speech to shut down. Five starts after
// one warm-up (fonts and libraries in the page cache, as at any start after the first); the medians
// are checked against 250 ms to the painted panel and 300 ms from "はい" to the end. The settings file
// must have been written by then.
#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

// Last: Xlib's macros (Status, Bool) break Qt headers that come after them.
#include "tests/support/x_session.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr int kStarts = 5;
constexpr double kStartTargetMs = 250.0;
constexpr double kExitTargetMs = 300.0;
constexpr qint64 kTimeoutMs = 20000;

/// The panel counts as painted once its yellow stepping buttons ("データ戻し", "データ送り") are on
/// the screen: they are drawn by the panel's own paint, over its black background.
bool panelPainted(Display* x, Window panel)
{
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(x, panel, &attributes) == 0 || attributes.map_state != IsViewable)
        return false;
    // "データ戻し" at 2070, 495 twips, 645 × 750: 138, 33, 43 × 50 pixels.
    XImage* image = XGetImage(x, panel, 138, 33, 43, 50, AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    int yellow = 0;
    for (int py = 0; py < image->height; ++py) {
        for (int px = 0; px < image->width; ++px) {
            const unsigned long pixel = XGetPixel(image, px, py);
            const unsigned red = (pixel >> 16) & 0xFF;
            const unsigned green = (pixel >> 8) & 0xFF;
            const unsigned blue = pixel & 0xFF;
            yellow += red > 200 && green > 200 && blue < 80 ? 1 : 0;
        }
    }
    const int all = image->width * image->height;
    XDestroyImage(image);
    return yellow > all / 2;
}

/// Polls `done` every millisecond until it holds or the time runs out.
template <typename Done> bool poll(Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > kTimeoutMs)
            return false;
        QThread::usleep(500);
    }
    return true;
}

/// Return pressed and released on the question box: its default button, "はい".
void sendReturn(Display* x, Window w)
{
    for (const int type : {KeyPress, KeyRelease}) {
        XEvent event{};
        event.xkey.type = type;
        event.xkey.display = x;
        event.xkey.window = w;
        event.xkey.root = DefaultRootWindow(x);
        event.xkey.time = CurrentTime;
        event.xkey.same_screen = True;
        event.xkey.keycode = XKeysymToKeycode(x, XK_Return);
        XSendEvent(x, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }
    XFlush(x);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Run
{
    double startMs = 0;
    double exitMs = 0;
};

class Bench
{
public:
    bool startServer()
    {
        QString error;
        if (!m_server.start(QSize(1280, 800), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return false;
        }
        m_x = m_server.display();
        return true;
    }

    /// The program runs from a copy, with the demo's settings file beside it (sounds, announcements,
    /// plug-in chosen), in the demo folder as scripts/run starts it.
    bool copyProgram()
    {
        return m_dir.isValid() && QFile::copy(QStringLiteral(KARIO_BINARY_DIR "/app/905"), program());
    }

    std::optional<Run> run()
    {
        QProcess process;
        QProcessEnvironment env = m_server.environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(QStringLiteral(KARIO_BINARY_DIR "/demo"));
        // The program's own messages (the audio libraries' complaints without a device) only on request.
        if (!qEnvironmentVariableIsSet("KARIO_BENCH_PROGRAM_OUTPUT")) {
            process.setStandardOutputFile(QProcess::nullDevice());
            process.setStandardErrorFile(QProcess::nullDevice());
        } else {
            process.setProcessChannelMode(QProcess::ForwardedChannels);
        }
        // Every start finds the demo's own settings, whatever the last one stored.
        QFile::remove(settingsFile());
        if (!QFile::copy(QStringLiteral(KARIO_BINARY_DIR "/app/905.in4"), settingsFile()))
            return std::nullopt;
        const QDateTime begun = QDateTime::currentDateTime();

        QElapsedTimer clock;
        clock.start();
        process.start(program(), {});
        if (qEnvironmentVariableIsSet("KARIO_BENCH_PROGRAM_OUTPUT"))
            std::fprintf(stderr, "started at %lld ms of the monotonic clock\n", clock.msecsSinceReference());
        Window panel = 0;
        const bool painted = poll([&] {
            if (panel == 0)
                panel = m_server.findWindow(QByteArrayLiteral("集中操作盤"));
            return panel != 0 && panelPainted(m_x, panel);
        });
        Run result;
        result.startMs = double(clock.nsecsElapsed()) / 1e6;
        if (!painted) {
            std::fprintf(stderr, "the panel was not painted\n");
            process.kill();
            process.waitForFinished();
            return std::nullopt;
        }

        // Whatever runs behind the first paint has its time before the user reaches the controls.
        QThread::msleep(1000);
        if (!useTheProgram(panel)) {
            process.kill();
            process.waitForFinished();
            return std::nullopt;
        }
        m_server.requestClose(panel);
        Window question = 0;
        if (!poll([&] {
                question = m_server.findWindow(QByteArrayLiteral("カリオの終了確認"));
                return question != 0 && m_server.isViewable(question);
            })) {
            std::fprintf(stderr, "no close question\n");
            process.kill();
            process.waitForFinished();
            return std::nullopt;
        }
        // The box takes keys once it has been exposed and focused.
        QThread::msleep(300);
        clock.restart();
        sendReturn(m_x, question);
        if (!process.waitForFinished(int(kTimeoutMs)) || process.exitCode() != 0) {
            std::fprintf(stderr, "the program did not end cleanly\n");
            process.kill();
            process.waitForFinished();
            return std::nullopt;
        }
        result.exitMs = double(clock.nsecsElapsed()) / 1e6;
        if (QFileInfo(settingsFile()).lastModified() < begun) {
            std::fprintf(stderr, "no settings file was written\n");
            return std::nullopt;
        }
        return result;
    }

private:
    /// What a user does before quitting, so the end has the sound and the speech to shut down: route
    /// 1 from section 1 on the keypad, "リセット" (route-setting sound, the lamp test), a step forward
    /// (its sound) and the first announcement ("送り", a chime and speech).
    bool useTheProgram(Window panel)
    {
        const QPoint at = m_server.position(panel);
        const auto click = [&](int x, int y, int repeat = 1) {
            const bool ok =
                m_server.xdotool({QStringLiteral("mousemove"), QString::number(at.x() + x), QString::number(at.y() + y),
                                  QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(repeat),
                                  QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
            QThread::msleep(150);
            return ok;
        };
        // The demo's settings put the list frame in front: a double-click on it brings the keypad.
        const bool done = click(12, 136, 2) && click(71, 130) && click(39, 102) && click(103, 130) && click(39, 102) &&
                          click(70, 156);
        if (!done) {
            std::fprintf(stderr, "xdotool failed\n");
            return false;
        }
        QThread::msleep(3500); // the lamp test's hold
        click(205, 58);        // データ送り
        QThread::msleep(800);
        click(205, 123); // 送り
        QThread::msleep(1500);
        return true;
    }

    QString program() const { return m_dir.filePath(QStringLiteral("905")); }
    QString settingsFile() const { return m_dir.filePath(QStringLiteral("905.in4")); }

    XSession::Server m_server;
    QTemporaryDir m_dir;
    Display* m_x = nullptr; // m_server's connection
};

} // namespace

int main()
{
    Bench bench;
    if (!bench.startServer() || !bench.copyProgram()) {
        std::fprintf(stderr, "cannot set up the X server or the program\n");
        return 1;
    }
    // The first start warms the caches (fonts, libraries) as any start after the first finds them.
    const std::optional<Run> warmUp = bench.run();
    if (!warmUp)
        return 1;
    std::printf("warm-up: painted panel %.1f ms, はい to exit %.1f ms\n", warmUp->startMs, warmUp->exitMs);
    std::vector<double> starts;
    std::vector<double> exits;
    for (int i = 0; i < kStarts; ++i) {
        const std::optional<Run> run = bench.run();
        if (!run)
            return 1;
        std::printf("start %d: painted panel %.1f ms, はい to exit %.1f ms\n", i + 1, run->startMs, run->exitMs);
        starts.push_back(run->startMs);
        exits.push_back(run->exitMs);
    }
    const double start = median(starts);
    const double exit = median(exits);
    std::printf("median start to painted panel: %.1f ms (target ≤ %.0f ms) %s\n", start, kStartTargetMs,
                start <= kStartTargetMs ? "ok" : "MISSED");
    std::printf("median はい to exit: %.1f ms (target ≤ %.0f ms) %s\n", exit, kExitTargetMs,
                exit <= kExitTargetMs ? "ok" : "MISSED");
    return start <= kStartTargetMs && exit <= kExitTargetMs ? 0 : 1;
}
