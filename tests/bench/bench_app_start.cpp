// SPDX-License-Identifier: MIT
// The real 905 under an Xvfb of its own: time from starting the executable to the operator panel
// mapped and painted, and from answering "はい" to the close question to the process's end, each
// against the same for the peer (tests/bench/peer: a plain Qt program with two windows of the same
// sizes at the same places and the same question), started alternately with it on the same server
// so that the load of the machine weighs on both alike. Each start of ours finds the demo's
// settings file beside the program and, before quitting, sets a route, steps and speaks an
// announcement, so the end has sound and speech to shut down; the settings file must have been
// written by then. Nine rounds after one warm-up of each (fonts and libraries in the page cache, as
// at any start after the first); the medians are checked against 250 ms to the painted panel and
// 300 ms from "はい" to the end, and against 1.3 and 1.5 times the peer's medians; the speech
// caption, which the speech engine sets after the first paint, must be final within 50 ms of it.
// The resident memory of both is read at rest before the close (ours with an audio device open:
// SDL's dummy device where the machine has none) and once more with ours in full screen on the
// server's 3840 × 2160 screen, beside the peer's full-screen scroller.
// For looking into a figure: KARIO_BENCH_ROUNDS sets the number of rounds, and KARIO_BENCH_WRAPPER
// (a command and its arguments, separated by spaces, e.g. "strace -f -tt -o /tmp/905.st") runs ours
// under it, and then only the rounds are printed (a wrapper's own time is in ours's figures).
#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QThread>

#include "tests/bench/bench_target_line.h"

// Last: Xlib's macros (Status, Bool) break Qt headers that come after them.
#include "tests/support/x_session.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr int kRounds = 9;

/// The rounds to run: kRounds, or KARIO_BENCH_ROUNDS when it holds a positive number.
int rounds()
{
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue("KARIO_BENCH_ROUNDS", &ok);
    return ok && asked > 0 ? asked : kRounds;
}

/// The command ours runs under (KARIO_BENCH_WRAPPER), empty for none.
QStringList wrapper()
{
    return QString::fromLocal8Bit(qgetenv("KARIO_BENCH_WRAPPER")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}
constexpr double kStartTargetMs = 250.0;
constexpr double kExitTargetMs = 300.0;
constexpr double kStartPeerRatio = 1.3;
constexpr double kExitPeerRatio = 1.5;
constexpr double kIdleResidentTargetMb = 60.0;
constexpr double kCaptionTargetMs = 50.0;
constexpr double kFullScreenResidentTargetMb = 100.0;
const QSize kScreen(3840, 2160);

const QByteArray kPanelTitle = QByteArrayLiteral("集中操作盤");
const QByteArray kQuestionTitle = QByteArrayLiteral("カリオの終了確認");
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

/// The announcement frame's caption on the panel ("音合使用可" or "音合使用不可" on its top border,
/// the frame at 2085, 1260 twips: 139, 84 pixels, 86 wide): its pixels, to see when it changes.
QByteArray captionPixels(Display* x, Window panel)
{
    XImage* image = XGetImage(x, panel, 139, 84, 86, 14, AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};
    QByteArray pixels;
    for (int py = 0; py < image->height; ++py) {
        for (int px = 0; px < image->width; ++px)
            pixels += QByteArray::number(qulonglong(XGetPixel(image, px, py)), 16);
    }
    XDestroyImage(image);
    return pixels;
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
    double residentMb = 0;
    double captionMs = 0; ///< from the painted panel to the speech caption's last change
};

/// The process's resident memory (VmRSS) in MB; 0 when it cannot be read.
double residentMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

/// Which program a run starts.
enum class Subject
{
    Ours,
    Peer
};

QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

class Bench
{
public:
    bool startServer()
    {
        QString error;
        if (!m_server.start(kScreen, &error)) {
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

    std::optional<Run> run(Subject subject)
    {
        const bool ours = subject == Subject::Ours;
        QProcess process;
        prepare(process);
        process.setWorkingDirectory(QStringLiteral(KARIO_BINARY_DIR "/demo"));
        if (!freshSettings())
            return std::nullopt;
        const QDateTime begun = QDateTime::currentDateTime();

        QElapsedTimer clock;
        clock.start();
        if (ours && !wrapper().isEmpty())
            process.start(wrapper().constFirst(), wrapper().mid(1) << program());
        else if (ours)
            process.start(program(), {});
        else
            process.start(QStringLiteral(KARIO_BINARY_DIR "/tests/bench/peer/peer"),
                          {QStringLiteral("windows"), rectText(m_displayRect), rectText(m_panelRect),
                           QString::fromUtf8(kPanelTitle), QString::fromUtf8(kQuestionTitle)});
        if (qEnvironmentVariableIsSet("KARIO_BENCH_PROGRAM_OUTPUT"))
            std::fprintf(stderr, "started at %lld ms of the monotonic clock\n", clock.msecsSinceReference());
        Window panel = 0;
        const bool painted = poll([&] {
            if (panel == 0)
                panel = m_server.findWindow(kPanelTitle);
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

        // The speech engine sets the announcement frame's caption after the first paint: the last
        // change within two seconds, 0 when it was final already.
        if (ours) {
            QElapsedTimer sincePainted;
            sincePainted.start();
            QByteArray caption = captionPixels(m_x, panel);
            while (sincePainted.elapsed() < 2000) {
                const QByteArray now = captionPixels(m_x, panel);
                if (now != caption) {
                    caption = now;
                    result.captionMs = double(sincePainted.nsecsElapsed()) / 1e6;
                }
                QThread::usleep(500);
            }
        }
        if (ours && !m_displayRect.isValid() && !measureWindows(panel)) {
            process.kill();
            process.waitForFinished();
            return std::nullopt;
        }
        // Whatever runs behind the first paint has its time before the user reaches the controls.
        QThread::msleep(ours ? 1000 : 300);
        if (ours && !useTheProgram(panel)) {
            process.kill();
            process.waitForFinished();
            return std::nullopt;
        }
        result.residentMb = residentMb(process.processId());
        m_server.requestClose(panel);
        Window question = 0;
        if (!poll([&] {
                question = m_server.findWindow(kQuestionTitle);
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
        if (ours && QFileInfo(settingsFile()).lastModified() < begun) {
            std::fprintf(stderr, "no settings file was written\n");
            return std::nullopt;
        }
        return result;
    }

    /// Ours in full screen (F11 on the display), or the peer's scroller in a window of the whole
    /// screen: the resident memory once it is up; 0 when it could not be measured.
    double fullScreenResidentMb(Subject subject)
    {
        QProcess process;
        prepare(process);
        if (!freshSettings())
            return 0;
        double resident = 0;
        if (subject == Subject::Ours) {
            process.start(program(), {});
            Window panel = 0;
            if (poll([&] {
                    if (panel == 0)
                        panel = m_server.findWindow(kPanelTitle);
                    return panel != 0 && panelPainted(m_x, panel);
                })) {
                QThread::msleep(1500); // the audio device and the speech engine are there
                const Window display = displayWindow();
                const bool full = display != 0 &&
                                  m_server.xdotool({QStringLiteral("key"), QStringLiteral("--window"),
                                                    QString::number(display), QStringLiteral("F11")}) &&
                                  poll([&] {
                                      XWindowAttributes attributes{};
                                      return XGetWindowAttributes(m_x, display, &attributes) != 0 &&
                                             attributes.width == kScreen.width();
                                  });
                QThread::msleep(1000); // painted at the new size
                if (full)
                    resident = residentMb(process.processId());
            }
            process.kill();
        } else {
            // The display's place in full screen: ×7, centred; the stop-name display at 80, 18.
            const int scale = std::min(kScreen.width() / 543, kScreen.height() / 283);
            const QPoint origin((kScreen.width() - 543 * scale) / 2, (kScreen.height() - 283 * scale) / 2);
            const QRect strip(origin + QPoint(80, 18) * scale, QSize(432, 56) * scale);
            process.start(QStringLiteral(KARIO_BINARY_DIR "/tests/bench/peer/peer"),
                          {QStringLiteral("scroll"), rectText(QRect(QPoint(0, 0), kScreen)), rectText(strip),
                           QString::number(scale), QString::number(2000 * scale), QStringLiteral("3")});
            QThread::msleep(2000);
            resident = residentMb(process.processId());
        }
        process.waitForFinished(int(kTimeoutMs));
        return resident;
    }

    bool hasPeerGeometry() const { return m_displayRect.isValid() && m_panelRect.isValid(); }

private:
    void prepare(QProcess& process) const
    {
        QProcessEnvironment env = m_server.environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // An audio device open, as a user has one: SDL's dummy device where the machine has none.
        if (!env.contains(QStringLiteral("SDL_AUDIODRIVER")))
            env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(QStringLiteral(KARIO_BINARY_DIR "/demo"));
        // The program's own messages only on request.
        if (!qEnvironmentVariableIsSet("KARIO_BENCH_PROGRAM_OUTPUT")) {
            process.setStandardOutputFile(QProcess::nullDevice());
            process.setStandardErrorFile(QProcess::nullDevice());
        } else {
            process.setProcessChannelMode(QProcess::ForwardedChannels);
        }
    }

    /// Every start finds the demo's own settings, whatever the last one stored. The view file the
    /// last end left stays, as at a user's (every end here keeps the window at ×1; the full-screen
    /// run is ended without saving).
    bool freshSettings() const
    {
        QFile::remove(settingsFile());
        return QFile::copy(QStringLiteral(KARIO_BINARY_DIR "/app/905.in4"), settingsFile());
    }

    /// Ours's display window, once it is shown (just after the panel); 0 when it is not.
    Window displayWindow() const
    {
        Window display = 0;
        poll([&] {
            const QByteArray found = m_server.run(XSession::tool(QStringLiteral("xdotool")),
                                                  {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                   QStringLiteral("--name"), QStringLiteral("^カリオ - 型番")});
            display = found.split('\n').value(0).trimmed().toULong();
            return display != 0;
        });
        return display;
    }

    /// Where ours put its two windows and how large they are, for the peer's.
    bool measureWindows(Window panel)
    {
        const Window display = displayWindow();
        const auto rect = [this](Window w) {
            XWindowAttributes attributes{};
            if (w == 0 || XGetWindowAttributes(m_x, w, &attributes) == 0)
                return QRect();
            return QRect(m_server.position(w), QSize(attributes.width, attributes.height));
        };
        m_displayRect = rect(display);
        m_panelRect = rect(panel);
        if (!hasPeerGeometry()) {
            std::fprintf(stderr, "cannot find the display window (xdotool)\n");
            return false;
        }
        std::printf("display %s, panel %s\n", qPrintable(rectText(m_displayRect)), qPrintable(rectText(m_panelRect)));
        return true;
    }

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
    QRect m_displayRect;
    QRect m_panelRect;
};

} // namespace

int main()
{
    Bench bench;
    if (!bench.startServer() || !bench.copyProgram()) {
        std::fprintf(stderr, "cannot set up the X server or the program\n");
        return 1;
    }
    // The first start of each warms the caches (fonts, libraries) as any start after the first finds
    // them; ours goes first, the peer takes the places and sizes of its windows.
    for (const Subject subject : {Subject::Ours, Subject::Peer}) {
        const std::optional<Run> warmUp = bench.run(subject);
        if (!warmUp)
            return 1;
        std::printf("warm-up %s: painted panel %.1f ms, はい to exit %.1f ms\n",
                    subject == Subject::Ours ? "ours" : "peer", warmUp->startMs, warmUp->exitMs);
    }
    std::vector<double> starts[2];
    std::vector<double> exits[2];
    std::vector<double> resident[2];
    std::vector<double> captions;
    for (int i = 0; i < rounds(); ++i) {
        for (const Subject subject : {Subject::Ours, Subject::Peer}) {
            const std::optional<Run> run = bench.run(subject);
            if (!run)
                return 1;
            const int k = subject == Subject::Ours ? 0 : 1;
            std::printf("round %d %s: painted panel %.1f ms, はい to exit %.1f ms\n", i + 1, k == 0 ? "ours" : "peer",
                        run->startMs, run->exitMs);
            starts[k].push_back(run->startMs);
            exits[k].push_back(run->exitMs);
            resident[k].push_back(run->residentMb);
            if (k == 0)
                captions.push_back(run->captionMs);
        }
    }
    if (!wrapper().isEmpty()) {
        std::printf("\nKARIO_BENCH_WRAPPER is set: no targets judged\n");
        return 0;
    }
    // The spread of the round's own ratios, to judge the medians' ratio by.
    const auto spread = [](const std::vector<double>& ours, const std::vector<double>& peer) {
        std::vector<double> ratios;
        for (size_t i = 0; i < ours.size(); ++i)
            ratios.push_back(ours[i] / peer[i]);
        std::sort(ratios.begin(), ratios.end());
        return std::pair(ratios.front(), ratios.back());
    };
    const double start = median(starts[0]);
    const double startPeer = median(starts[1]);
    const double exit = median(exits[0]);
    const double exitPeer = median(exits[1]);
    const auto [startLow, startHigh] = spread(starts[0], starts[1]);
    const auto [exitLow, exitHigh] = spread(exits[0], exits[1]);

    const double fullScreen = bench.fullScreenResidentMb(Subject::Ours);
    const double fullScreenPeer = bench.fullScreenResidentMb(Subject::Peer);
    const double idle = median(resident[0]);
    const double idlePeer = median(resident[1]);

    using namespace BenchTargets;
    std::printf("\nTargets\n");
    bool met = true;
    met &= printLine("start to painted panel, median ms", start, -INFINITY, kStartTargetMs);
    printLine("start to painted panel, the peer's median ms", startPeer);
    met &= printLine("start to painted panel, ratio to the peer", start / startPeer, -INFINITY, kStartPeerRatio);
    printLine("start to painted panel, lowest round ratio to the peer", startLow);
    printLine("start to painted panel, highest round ratio to the peer", startHigh);
    met &= printLine("はい to exit, median ms", exit, -INFINITY, kExitTargetMs);
    printLine("はい to exit, the peer's median ms", exitPeer);
    met &= printLine("はい to exit, ratio to the peer", exit / exitPeer, -INFINITY, kExitPeerRatio);
    printLine("はい to exit, lowest round ratio to the peer", exitLow);
    printLine("はい to exit, highest round ratio to the peer", exitHigh);
    met &= printLine("speech caption final after the painted panel, median ms", median(captions), -INFINITY,
                     kCaptionTargetMs);
    printLine("speech caption final after the painted panel, latest ms",
              *std::max_element(captions.begin(), captions.end()));
    met &= printLine("resident at rest, demo and audio device, MB", idle, -INFINITY, kIdleResidentTargetMb);
    printLine("resident at rest, the peer's MB", idlePeer);
    printLine("resident at rest, ratio to the peer", idle / idlePeer);
    if (fullScreen > 0 && fullScreenPeer > 0) {
        met &=
            printLine("resident in full screen on 3840 × 2160, MB", fullScreen, -INFINITY, kFullScreenResidentTargetMb);
        printLine("resident in full screen, the peer's MB", fullScreenPeer);
        printLine("resident in full screen, ratio to the peer", fullScreen / fullScreenPeer);
    } else {
        printNotRun("resident in full screen on 3840 × 2160, MB");
        met = false;
    }
    std::fflush(stdout);
    return met ? 0 : 1;
}
