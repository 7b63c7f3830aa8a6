// SPDX-License-Identifier: MIT
// The real 905 with the demo, under an Xvfb of its own, its sound written by SDL's disk driver to a
// file that this program reads as it grows:
// - idle: the CPU the running program takes with the demo route set and nothing sounding
//   (target ≤ 0.2 % of a core), its audio device paused;
// - "送り" (the ↓ key) onto an announcement without a chime, the one after it made ready in the
//   background: the time to its first voiced sample (above -34 dBFS) in the output, 20 times on an
//   idle machine (targets: median ≤ 40 ms, worst ≤ 80 ms) and 20 times while `stress-ng --cpu N`
//   keeps every core busy (target: median ≤ 80 ms; skipped without stress-ng).
// The exit status is 1 when a target is missed.
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

// Last: Xlib's macros (Status, Bool) break Qt headers that come after them.
#include "tests/support/x_session.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kVoiced = 0.02f; // -34 dBFS
constexpr int kPresses = 20;
constexpr double kIdleCpuTarget = 0.2;
constexpr double kMedianTargetMs = 40;
constexpr double kWorstTargetMs = 80;
constexpr double kBusyMedianTargetMs = 80;

/// Reads the disk driver's file as it grows, on a thread of its own, and notes when a voiced
/// sample last arrived.
class OutputWatch
{
public:
    explicit OutputWatch(const QString& path) : m_path(QFile::encodeName(path).toStdString())
    {
        m_thread = std::thread([this] { run(); });
    }
    ~OutputWatch()
    {
        m_quit = true;
        m_thread.join();
    }
    /// The clock's time of the first voiced sample read after `since`; nullopt until there is one.
    std::optional<Clock::time_point> voicedAfter(Clock::time_point since) const
    {
        const Clock::rep at = m_lastVoiced.load();
        if (at == 0 || Clock::time_point(Clock::duration(at)) < since)
            return std::nullopt;
        return Clock::time_point(Clock::duration(m_firstVoicedOfRun.load()));
    }
    /// Time since the last voiced sample arrived.
    double quietForMs() const
    {
        const Clock::rep at = m_lastVoiced.load();
        if (at == 0)
            return 1e9;
        return std::chrono::duration<double, std::milli>(Clock::now() - Clock::time_point(Clock::duration(at))).count();
    }

private:
    void run()
    {
        int fd = -1;
        std::vector<float> buffer(4096);
        std::size_t pending = 0; // bytes of a sample cut by the last read
        char carry[sizeof(float)] = {};
        while (!m_quit) {
            if (fd < 0)
                fd = ::open(m_path.c_str(), O_RDONLY);
            ssize_t got = 0;
            if (fd >= 0) {
                // The driver opens its file anew (empty) when the device is opened again.
                struct stat info
                {
                };
                if (::fstat(fd, &info) == 0 && info.st_size < ::lseek(fd, 0, SEEK_CUR)) {
                    ::lseek(fd, 0, SEEK_SET);
                    pending = 0;
                }
                auto* bytes = reinterpret_cast<char*>(buffer.data());
                std::memcpy(bytes, carry, pending);
                got = ::read(fd, bytes + pending, buffer.size() * sizeof(float) - pending);
                if (got > 0) {
                    const std::size_t total = pending + std::size_t(got);
                    const std::size_t samples = total / sizeof(float);
                    const auto now = Clock::now().time_since_epoch().count();
                    for (std::size_t i = 0; i < samples; ++i) {
                        if (std::abs(buffer[i]) > kVoiced) {
                            // A new run of sound after a quiet moment starts a new measure.
                            if (m_lastVoiced == 0 || now - m_lastVoiced.load() > kRunGap)
                                m_firstVoicedOfRun = now;
                            m_lastVoiced = now;
                            break;
                        }
                    }
                    pending = total % sizeof(float);
                    std::memcpy(carry, bytes + samples * sizeof(float), pending);
                }
            }
            if (got <= 0)
                std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        if (fd >= 0)
            ::close(fd);
    }

    static constexpr Clock::rep kRunGap =
        std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(150)).count();
    std::string m_path;
    std::atomic<bool> m_quit = false;
    std::atomic<Clock::rep> m_lastVoiced = 0;
    std::atomic<Clock::rep> m_firstVoicedOfRun = 0;
    std::thread m_thread;
};

/// User and system time of a process, in seconds.
double cpuSeconds(qint64 pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // After the command's closing parenthesis: fields 3 on, utime and stime are 14 and 15.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i >= 14)
            ticks += std::stod(field);
    }
    return ticks / double(sysconf(_SC_CLK_TCK));
}

template <typename Done> bool waitFor(Done done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::usleep(500);
    }
    return true;
}

void sendKey(Display* x, Window w, KeySym key)
{
    for (const int type : {KeyPress, KeyRelease}) {
        XEvent event{};
        event.xkey.type = type;
        event.xkey.display = x;
        event.xkey.window = w;
        event.xkey.root = DefaultRootWindow(x);
        event.xkey.time = CurrentTime;
        event.xkey.same_screen = True;
        event.xkey.keycode = XKeysymToKeycode(x, key);
        XSendEvent(x, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }
    XFlush(x);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

class Bench
{
public:
    bool start()
    {
        QString error;
        if (!m_dir.isValid() || !m_server.start(QSize(1280, 800), &error)) {
            std::fprintf(stderr, "cannot start Xvfb: %s\n", qPrintable(error));
            return false;
        }
        if (!QFile::copy(QStringLiteral(KARIO_BINARY_DIR "/app/905"), m_dir.filePath(QStringLiteral("905"))) ||
            !QFile::copy(QStringLiteral(KARIO_BINARY_DIR "/app/905.in4"), m_dir.filePath(QStringLiteral("905.in4")))) {
            std::fprintf(stderr, "cannot copy the program and the demo's settings\n");
            return false;
        }
        QProcessEnvironment env = m_server.environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("disk"));
        env.insert(QStringLiteral("SDL_DISKAUDIOFILE"), output());
        // The voice settings of a fresh user.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(QStringLiteral(KARIO_BINARY_DIR "/demo"));
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(m_dir.filePath(QStringLiteral("905")), {});
        if (!waitFor(
                [&] {
                    m_panel = m_server.findWindow(QByteArrayLiteral("集中操作盤"));
                    return m_panel != 0 && m_server.isViewable(m_panel);
                },
                20000)) {
            std::fprintf(stderr, "the panel did not appear\n");
            return false;
        }
        QThread::msleep(1500);
        m_watch = std::make_unique<OutputWatch>(output());
        return setRoute();
    }

    ~Bench()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    /// Percent of one core over `seconds` with nothing sounding.
    double idleCpu(int seconds)
    {
        waitFor([&] { return m_watch->quietForMs() > 2000; }, 30000);
        // Past the time after which the paused device is closed.
        QThread::sleep(3);
        const double before = cpuSeconds(m_process.processId());
        QThread::sleep(seconds);
        return (cpuSeconds(m_process.processId()) - before) / seconds * 100.0;
    }

    /// "送り" from the first announcement onto the second (no chime, no display link); then back
    /// with "■" and "戻し" (its chime and greeting cut short). Milliseconds, one a press.
    std::vector<double> presses(int count)
    {
        std::vector<double> times;
        for (int i = 0; i < count; ++i) {
            // Quiet first, so the first voiced sample after the key is the announcement's.
            waitFor([&] { return m_watch->quietForMs() > 400; }, 30000);
            // The next announcement is made in the background meanwhile.
            QThread::msleep(600);
            const Clock::time_point pressed = Clock::now();
            sendKey(m_x(), m_panel, XK_Down);
            std::optional<Clock::time_point> heard;
            waitFor([&] { return (heard = m_watch->voicedAfter(pressed)).has_value(); }, 10000);
            if (!heard) {
                std::fprintf(stderr, "no voice after 送り\n");
                return {};
            }
            times.push_back(std::chrono::duration<double, std::milli>(*heard - pressed).count());
            QThread::msleep(300);
            sendKey(m_x(), m_panel, XK_Delete); // ■
            waitFor([&] { return m_watch->quietForMs() > 300; }, 30000);
            sendKey(m_x(), m_panel, XK_Up); // 戻し: its chime plays to its end, then the greeting
            QThread::msleep(200);
            waitFor([&] { return m_watch->quietForMs() < 100; }, 10000);
            waitFor([&] { return m_watch->quietForMs() > 150; }, 30000); // the chime's end
            QThread::msleep(400);
            sendKey(m_x(), m_panel, XK_Delete);
        }
        return times;
    }

private:
    Display* m_x() const { return m_server.display(); }
    QString output() const { return m_dir.filePath(QStringLiteral("output.raw")); }

    /// Route 1 from section 1 on the keypad and "リセット", then "戻し" onto the first announcement
    /// (silent from before the first entry).
    bool setRoute()
    {
        const QPoint at = m_server.position(m_panel);
        const auto click = [&](int x, int y, int repeat = 1) {
            const bool ok =
                m_server.xdotool({QStringLiteral("mousemove"), QString::number(at.x() + x), QString::number(at.y() + y),
                                  QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(repeat),
                                  QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
            QThread::msleep(150);
            return ok;
        };
        if (!(click(12, 136, 2) && click(71, 130) && click(39, 102) && click(103, 130) && click(39, 102) &&
              click(70, 156))) {
            std::fprintf(stderr, "xdotool failed\n");
            return false;
        }
        QThread::msleep(4000); // the lamp test's hold
        sendKey(m_x(), m_panel, XK_Up);
        return true;
    }

    XSession::Server m_server;
    QTemporaryDir m_dir;
    QProcess m_process;
    Window m_panel = 0;
    std::unique_ptr<OutputWatch> m_watch;
};

void report(const char* what, const std::vector<double>& times)
{
    std::printf("%s:", what);
    for (const double t : times)
        std::printf(" %.0f", t);
    std::printf("\n");
}

} // namespace

int main()
{
    Bench bench;
    if (!bench.start())
        return 1;
    bool met = true;
    const double idle = bench.idleCpu(10);
    std::printf("idle CPU, demo loaded, nothing sounding: %.3f %% of a core (target ≤ %.1f %%) %s\n", idle,
                kIdleCpuTarget, idle <= kIdleCpuTarget ? "met" : "MISSED");
    met = met && idle <= kIdleCpuTarget;

    const std::vector<double> quiet = bench.presses(kPresses);
    if (quiet.empty())
        return 1;
    report("送り to first voiced sample, idle machine (ms)", quiet);
    const double quietMedian = median(quiet);
    const double quietWorst = *std::max_element(quiet.begin(), quiet.end());
    std::printf("  median %.1f ms (target ≤ %.0f) %s, worst %.1f ms (target ≤ %.0f) %s\n", quietMedian, kMedianTargetMs,
                quietMedian <= kMedianTargetMs ? "met" : "MISSED", quietWorst, kWorstTargetMs,
                quietWorst <= kWorstTargetMs ? "met" : "MISSED");
    met = met && quietMedian <= kMedianTargetMs && quietWorst <= kWorstTargetMs;

    const QString stressNg = QStandardPaths::findExecutable(QStringLiteral("stress-ng"));
    if (stressNg.isEmpty()) {
        std::printf("busy machine: skipped, needs stress-ng\n");
        return met ? 0 : 1;
    }
    QProcess stress;
    stress.setStandardOutputFile(QProcess::nullDevice());
    stress.setStandardErrorFile(QProcess::nullDevice());
    stress.start(stressNg, {QStringLiteral("--cpu"), QString::number(QThread::idealThreadCount()),
                            QStringLiteral("--timeout"), QStringLiteral("600s")});
    QThread::sleep(2);
    const std::vector<double> busy = bench.presses(kPresses);
    stress.terminate();
    stress.waitForFinished(10000);
    if (busy.empty())
        return 1;
    report("送り to first voiced sample, stress-ng --cpu N (ms)", busy);
    const double busyMedian = median(busy);
    std::printf("  median %.1f ms (target ≤ %.0f) %s, worst %.1f ms\n", busyMedian, kBusyMedianTargetMs,
                busyMedian <= kBusyMedianTargetMs ? "met" : "MISSED", *std::max_element(busy.begin(), busy.end()));
    met = met && busyMedian <= kBusyMedianTargetMs;
    return met ? 0 : 1;
}
