// SPDX-License-Identifier: MIT
// What the user gets on an X server: the offscreen benchmarks' work through a real paint of the
// program's own windows on the xcb platform (a digit, an eight-cell name, DispData with the whole
// display window), each ended by a round trip so the server has drawn it, and a scroll run that
// reports its CPU load, its worst frame gap and the speed measured on the screen against the
// expected one; then the same scroll at ×1, ×4 and in full screen alternately with the peer's
// (tests/bench/peer: a plain QTimer scroller of the same strip in a window of the same size), whose
// CPU it is measured against. scripts/bench runs it on an Xvfb of its own, of 3840 × 2160.
#include "controls/chimei.h"
#include "controls/degit.h"
#include "core/app_windows.h"
#include "core/fare_table.h"
#include "core/main_window.h"
#include "core/operator_panel.h"
#include "platform/dialogs/message_box.h"
#include "platform/media/media.h"
#include "platform/media/speech.h"

#include "tests/bench/bench_targets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

/// The sound channels are not part of what is measured.
class SilentMedia final : public MediaPlayer
{
public:
    bool isAvailable() const override { return true; }
    bool open(const QString&, MediaType, const QString&) override { return true; }
    bool openPcm(const PcmBuffer&, const QString&) override { return true; }
    bool play(const QString&, PlayMode) override { return true; }
    void stop(const QString&) override {}
    void close(const QString&) override {}
    void closeAll() override {}
    bool isPlaying(const QString&) const override { return false; }
    bool isWaiting() const override { return false; }
};

/// The program's three windows, started as the program starts them, without a settings file.
struct Program
{
    Program() : windows(media, [] { return std::unique_ptr<SpeechEngine>(std::make_unique<NullSpeechEngine>()); })
    {
        windows.setSettingsStore(nullptr);
        windows.setEndProgram([] {});
        windows.start();
    }
    SilentMedia media;
    AppWindows windows;
};

Program* g_program = nullptr;
xcb_connection_t* g_connection = nullptr;

/// Waits until the X server has handled every request sent so far (one round trip, no event
/// processing of our own).
void serverRoundTrip()
{
    xcb_connection_t* connection = g_connection;
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

/// Paints the widget into its window now. Qt's xcb backing store hands the picture to the server
/// in shared memory and, before it paints that region again, waits until the server has taken the
/// last one; so in a run of redraws each one's time holds the server's drawing of the one before,
/// and a round trip after the run accounts for the last.
void paintNow(QWidget& widget)
{
    widget.repaint();
}

/// Real stop names: kanji, kana, half-width characters before kanji, half-width katakana.
const std::array<QString, 10> kStopNames{QStringLiteral("高砂5丁目"),        QStringLiteral("NHK前"),
                                         QStringLiteral("1号公園入口"),      QStringLiteral("国道12号"),
                                         QStringLiteral("ｻﾝﾗｲｽﾞ通り"),       QStringLiteral("中央バスターミナル"),
                                         QStringLiteral("市役所前"),         QStringLiteral("絵鞆2丁目"),
                                         QStringLiteral("新宿駅西口広場前"), QStringLiteral("県立病院南口")};

void BM_DegitRedrawPainted(benchmark::State& state)
{
    Form1& form = g_program->windows.form1();
    form.ChimeiCtl().stopScroll();
    Q_Degit& digit = form.Degit(1);
    static constexpr std::array<int16_t, 8> fares{170, 190, 210, 1230, 450, -1, 0, 980};
    size_t i = 0;
    for (auto _ : state) {
        digit.setValue(fares[i++ % fares.size()]);
        paintNow(digit);
    }
    serverRoundTrip();
}
BENCHMARK(BM_DegitRedrawPainted)->Unit(benchmark::kMicrosecond)->UseRealTime();

// What one round trip to this X server costs, to read the figures above by.
void BM_ServerRoundTrip(benchmark::State& state)
{
    for (auto _ : state)
        serverRoundTrip();
}
BENCHMARK(BM_ServerRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SetChimeiEightCellsPainted(benchmark::State& state)
{
    ChimeiCtl_DX& chimei = g_program->windows.form1().ChimeiCtl();
    chimei.setTsugiwaMode(0);
    const std::array<QString, 2> names{QStringLiteral("新宿駅西口広場前"), QStringLiteral("県立病院南口前")};
    size_t i = 0;
    for (auto _ : state) {
        chimei.SetChimei(names[i++ % names.size()]);
        paintNow(chimei);
    }
    serverRoundTrip();
}
BENCHMARK(BM_SetChimeiEightCellsPainted)->Unit(benchmark::kMicrosecond)->UseRealTime();

/// A 301-stop route: real names, a fare rising with every stop.
void loadRoute301(RouteState& route)
{
    QList<FareStop> stops(FareTable::kRecordCount);
    for (int k = 0; k < FareTable::kRecordCount; ++k) {
        stops[k].Name = kStopNames[static_cast<size_t>(k) % kStopNames.size()];
        stops[k].TicketNumber = static_cast<int16_t>(k + 1);
        for (int i = 0; i < FareStop::kFareCount; ++i)
            stops[k].Fares[static_cast<size_t>(i)] = static_cast<int16_t>(170 + 10 * (k > i ? k - i : 0));
    }
    DataIo::StoreStops(route.Table, stops);
    route.RouteNumber = QStringLiteral("1");
    route.SectionNumber = 1;
    route.StopCount = FareTable::kRecordCount;
}

void BM_DispData301Painted(benchmark::State& state)
{
    AppWindows& windows = g_program->windows;
    loadRoute301(windows.route());
    Form1& form = windows.form1();
    int16_t n = 1;
    for (auto _ : state) {
        windows.ctl().DispData(n);
        paintNow(form);
        n = static_cast<int16_t>(n % FareTable::kRecordCount + 1);
    }
    serverRoundTrip();
    form.ChimeiCtl().stopScroll();
}
BENCHMARK(BM_DispData301Painted)->Unit(benchmark::kMicrosecond)->UseRealTime();

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

/// CPU seconds the X server has used, when scripts/bench says which process it is.
std::optional<double> serverCpuSeconds()
{
    const QByteArray pid = qgetenv("KARIO_XSERVER_PID");
    if (pid.isEmpty())
        return std::nullopt;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return std::nullopt;
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (fields[11].toDouble() + fields[12].toDouble()) / ticks;
}

/// Watches the control's paints: the worst gap between two, and the distance the strip moved
/// over the time it moved (a pass's jump back to the right edge is left out).
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(const ChimeiCtl_DX& control) : m_control(control) { m_clock.start(); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            const qint64 now = m_clock.nsecsElapsed();
            const int left = m_control.stripLeft();
            if (m_last >= 0) {
                m_worst = std::max(m_worst, now - m_last);
                if (left < m_lastLeft) {
                    m_distance += m_lastLeft - left;
                    m_movingNs += now - m_last;
                }
            }
            m_last = now;
            m_lastLeft = left;
            ++m_frames;
        }
        return QObject::eventFilter(watched, event);
    }
    double worstMs() const { return static_cast<double>(m_worst) / 1e6; }
    qint64 frames() const { return m_frames; }
    double pixelsPerSecond() const { return m_movingNs > 0 ? static_cast<double>(m_distance) * 1e9 / m_movingNs : 0; }

private:
    const ChimeiCtl_DX& m_control;
    QElapsedTimer m_clock;
    qint64 m_last = -1;
    int m_lastLeft = 0;
    qint64 m_worst = 0;
    qint64 m_frames = 0;
    qint64 m_distance = 0;
    qint64 m_movingNs = 0;
};

// A nine-cell name on the display window scrolling for the given seconds at the given Speed. At
// Speed 200 the strip moves two pixels a millisecond, so every frame paints; at Speed 5 a pixel
// takes 40 ms, which is the gap between paints a slow name needs.
void BM_ScrollRunPainted(benchmark::State& state)
{
    const int seconds = static_cast<int>(state.range(0));
    const auto speed = static_cast<int16_t>(state.range(1));
    ChimeiCtl_DX& control = g_program->windows.form1().ChimeiCtl();
    for (auto _ : state) {
        control.setTsugiwaMode(0);
        control.setSpeed(speed);
        control.setScrollStartWait(0);
        PaintWatch watch(control);
        control.installEventFilter(&watch);
        QEventLoop loop;
        QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        const double cpuBefore = processCpuSeconds();
        const std::optional<double> serverBefore = serverCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        control.SetChimei(QStringLiteral("中央バスターミナル"));
        loop.exec();
        const double elapsed = static_cast<double>(wall.nsecsElapsed()) / 1e9;
        const double cpu = processCpuSeconds() - cpuBefore;
        const std::optional<double> serverAfter = serverCpuSeconds();
        control.stopScroll();
        control.removeEventFilter(&watch);

        // One step a millisecond, each Speed / 200 + Speed \ 200 pixels.
        const int wholePixels = speed / 200;
        const double expected = 1000.0 * (speed / 200.0 + wholePixels);
        state.counters["cpu_percent_of_core"] = 100.0 * cpu / elapsed;
        if (serverBefore && serverAfter)
            state.counters["xserver_cpu_percent"] = 100.0 * (*serverAfter - *serverBefore) / elapsed;
        state.counters["worst_frame_gap_ms"] = watch.worstMs();
        state.counters["paints_per_s"] = static_cast<double>(watch.frames()) / elapsed;
        state.counters["px_per_s"] = watch.pixelsPerSecond();
        state.counters["expected_px_per_s"] = expected;
        state.counters["speed_ratio"] = watch.pixelsPerSecond() / expected;
    }
}
BENCHMARK(BM_ScrollRunPainted)
    ->Args({10, 200})
    ->Args({10, 5})
    ->ArgNames({"seconds", "speed"})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

/// Runs the event loop for `milliseconds`.
void runFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

struct Load
{
    double cpuPercent = 0;
    std::optional<double> serverPercent;
};

constexpr int kPeerRounds = 9;
constexpr int kPeerRunMs = 2000;
// Both are measured from a quarter of a second on, when the strip is moving.
constexpr int kSettleMs = 250;
const QString kRunName = QStringLiteral("中央バスターミナル");

/// Ours: the display's name scrolling at Speed 200 for `kPeerRunMs`.
Load ourScroll(ChimeiCtl_DX& control)
{
    control.setTsugiwaMode(0);
    control.setSpeed(200);
    control.setScrollStartWait(0);
    control.SetChimei(kRunName);
    runFor(kSettleMs);
    const double cpuBefore = processCpuSeconds();
    const std::optional<double> serverBefore = serverCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runFor(kPeerRunMs);
    const double elapsed = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    Load load;
    load.cpuPercent = 100.0 * (processCpuSeconds() - cpuBefore) / elapsed;
    if (const std::optional<double> serverAfter = serverCpuSeconds(); serverBefore && serverAfter)
        load.serverPercent = 100.0 * (*serverAfter - *serverBefore) / elapsed;
    control.stopScroll();
    return load;
}

/// The peer: the same strip at the same place and speed, for as long; nullopt when it failed.
std::optional<Load> peerScroll(const QRect& window, const QRect& strip, int scale)
{
    QProcess peer;
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Speed 200: two ×1 pixels a millisecond.
    const double pixelsPerSecond = 2000.0 * scale;
    peer.start(QStringLiteral(KARIO_BINARY_DIR "/tests/bench/peer/peer"),
               {QStringLiteral("scroll"), rectText(window), rectText(strip), QString::number(scale),
                QString::number(pixelsPerSecond), QString::number(kPeerRunMs / 1000.0)});
    if (!peer.waitForStarted())
        return std::nullopt;
    const std::optional<double> serverBefore = serverCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    if (!peer.waitForFinished(30000) || peer.exitCode() != 0)
        return std::nullopt;
    // The server's share over the peer's whole life, start and end included: shown only.
    const double elapsed = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    std::optional<double> cpu;
    std::optional<double> peerWall;
    for (const QByteArray& line : peer.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 2 && fields[0] == "cpu_seconds")
            cpu = fields[1].toDouble();
        if (fields.size() == 2 && fields[0] == "wall_seconds")
            peerWall = fields[1].toDouble();
    }
    if (!cpu || !peerWall || *peerWall <= 0)
        return std::nullopt;
    Load load;
    load.cpuPercent = 100.0 * *cpu / *peerWall;
    if (const std::optional<double> serverAfter = serverCpuSeconds(); serverBefore && serverAfter)
        load.serverPercent = 100.0 * (*serverAfter - *serverBefore) / elapsed;
    return load;
}

// The display's name scrolling at Speed 200 against the peer's, alternately, nine times each: at
// ×1, at ×4 and in full screen (view 0). The ratio is that of the two medians.
void BM_ScrollAgainstPeer(benchmark::State& state)
{
    const int view = static_cast<int>(state.range(0));
    Form1& form = g_program->windows.form1();
    ChimeiCtl_DX& control = form.ChimeiCtl();
    if (view == 0)
        form.setFullScreenView(true);
    else
        form.setWindowScale(view);
    runFor(500); // the window system has given the window its size
    const int scale = form.viewScale();
    const QRect window(form.mapToGlobal(QPoint(0, 0)), form.size());
    const QRect strip(control.mapTo(&form, QPoint(0, 0)), control.size());
    for (auto _ : state) {
        std::vector<double> ours;
        std::vector<double> peer;
        std::vector<double> ratios;
        std::vector<double> ourServer;
        std::vector<double> peerServer;
        for (int round = 0; round < kPeerRounds; ++round) {
            const Load mine = ourScroll(control);
            const std::optional<Load> theirs = peerScroll(window, strip, scale);
            if (!theirs) {
                state.SkipWithError("the peer did not run");
                break;
            }
            ours.push_back(mine.cpuPercent);
            peer.push_back(theirs->cpuPercent);
            ratios.push_back(mine.cpuPercent / theirs->cpuPercent);
            if (mine.serverPercent && theirs->serverPercent) {
                ourServer.push_back(*mine.serverPercent);
                peerServer.push_back(*theirs->serverPercent);
            }
        }
        if (ours.size() < static_cast<size_t>(kPeerRounds))
            break;
        std::sort(ratios.begin(), ratios.end());
        state.counters["scale"] = scale;
        state.counters["cpu_percent_of_core"] = median(ours);
        state.counters["peer_cpu_percent_of_core"] = median(peer);
        state.counters["cpu_ratio_to_peer"] = median(ours) / median(peer);
        state.counters["lowest_round_ratio"] = ratios.front();
        state.counters["highest_round_ratio"] = ratios.back();
        if (!ourServer.empty()) {
            state.counters["xserver_cpu_percent"] = median(ourServer);
            state.counters["peer_xserver_cpu_percent"] = median(peerServer);
        }
    }
    if (view == 0)
        form.setFullScreenView(false);
    form.setWindowScale(1);
    runFor(300);
}
BENCHMARK(BM_ScrollAgainstPeer)
    ->Arg(1)
    ->Arg(4)
    ->Arg(0)
    ->ArgName("view")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_paint_xcb needs an X server: DISPLAY is not set (scripts/bench starts Xvfb)\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    const auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) {
        std::fprintf(stderr, "bench_paint_xcb needs the xcb platform\n");
        return 2;
    }
    g_connection = x11->connection();
    MsgBox::beginTestMode();
    Program program;
    g_program = &program;
    QGuiApplication::sync();

    using namespace BenchTargets;
    const std::string fast = "BM_ScrollRunPainted/seconds:10/speed:200/iterations:1/real_time";
    const std::string slow = "BM_ScrollRunPainted/seconds:10/speed:5/iterations:1/real_time";
    const auto peerRun = [](int view) {
        return "BM_ScrollAgainstPeer/view:" + std::to_string(view) + "/iterations:1/real_time";
    };
    const int status =
        run(argc, argv,
            {atMost("digit redraw with paint, µs", "BM_DegitRedrawPainted/real_time", 200),
             atMost("eight-cell name with paint, µs", "BM_SetChimeiEightCellsPainted/real_time", 2000),
             atMost("DispData, 301-stop route, display repainted, µs", "BM_DispData301Painted/real_time", 2000),
             shown("one round trip to the X server, µs", "BM_ServerRoundTrip/real_time", "time"),
             atMost("scroll at 200: CPU % of a core", fast, 5, "cpu_percent_of_core"),
             shown("scroll at 200: X server CPU %", fast, "xserver_cpu_percent"),
             atMost("scroll at 200: worst frame gap, ms", fast, 50, "worst_frame_gap_ms"),
             within("scroll at 200: measured / expected speed", fast, "speed_ratio", 0.95, 1.05),
             atMost("scroll at 5: CPU % of a core", slow, 5, "cpu_percent_of_core"),
             shown("scroll at 5: X server CPU %", slow, "xserver_cpu_percent"),
             atMost("scroll at 5: worst frame gap, ms", slow, 50, "worst_frame_gap_ms"),
             within("scroll at 5: measured / expected speed", slow, "speed_ratio", 0.95, 1.05),
             atMost("scroll at 200, ×1: CPU % of a core", peerRun(1), 5, "cpu_percent_of_core"),
             shown("scroll at 200, ×1: the peer's CPU % of a core", peerRun(1), "peer_cpu_percent_of_core"),
             atMost("scroll at 200, ×1: CPU, ratio to the peer", peerRun(1), 1.0, "cpu_ratio_to_peer"),
             shown("scroll at 200, ×1: lowest round ratio to peer", peerRun(1), "lowest_round_ratio"),
             shown("scroll at 200, ×1: highest round ratio to peer", peerRun(1), "highest_round_ratio"),
             shown("scroll at 200, ×1: X server CPU %, ours", peerRun(1), "xserver_cpu_percent"),
             shown("scroll at 200, ×1: X server CPU %, the peer's", peerRun(1), "peer_xserver_cpu_percent"),
             shown("scroll at 200, ×4: CPU % of a core", peerRun(4), "cpu_percent_of_core"),
             shown("scroll at 200, ×4: the peer's CPU % of a core", peerRun(4), "peer_cpu_percent_of_core"),
             atMost("scroll at 200, ×4: CPU, ratio to the peer", peerRun(4), 0.8, "cpu_ratio_to_peer"),
             shown("scroll at 200, ×4: lowest round ratio to peer", peerRun(4), "lowest_round_ratio"),
             shown("scroll at 200, ×4: highest round ratio to peer", peerRun(4), "highest_round_ratio"),
             shown("scroll at 200, ×4: X server CPU %, ours", peerRun(4), "xserver_cpu_percent"),
             shown("scroll at 200, ×4: X server CPU %, the peer's", peerRun(4), "peer_xserver_cpu_percent"),
             shown("scroll at 200, full screen: scale", peerRun(0), "scale"),
             shown("scroll at 200, full screen: CPU % of a core", peerRun(0), "cpu_percent_of_core"),
             shown("scroll at 200, full screen: the peer's CPU % of a core", peerRun(0), "peer_cpu_percent_of_core"),
             atMost("scroll at 200, full screen: CPU, ratio to the peer", peerRun(0), 0.8, "cpu_ratio_to_peer"),
             shown("scroll at 200, full screen: lowest round ratio to peer", peerRun(0), "lowest_round_ratio"),
             shown("scroll at 200, full screen: highest round ratio to peer", peerRun(0), "highest_round_ratio"),
             shown("scroll at 200, full screen: X server CPU %, ours", peerRun(0), "xserver_cpu_percent"),
             shown("scroll at 200, full screen: X server CPU %, the peer's", peerRun(0), "peer_xserver_cpu_percent")});
    MsgBox::endTestMode();
    return status;
}
