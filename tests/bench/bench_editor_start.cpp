// SPDX-License-Identifier: MIT
// The real 905-editor under an Xvfb of its own: time from starting the executable on a 301-stop
// route to its fare grid painted (the shaded cells of the tickets not issued yet on the screen).
// Five starts after one warm-up; the median is checked against 150 ms.
#include "core/fare_file.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

// Last: Xlib's macros (Status, Bool) break Qt headers that come after them.
#include "tests/support/x_session.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kStarts = 5;
constexpr double kTargetMs = 150.0;
constexpr qint64 kTimeoutMs = 20000;

/// The grid counts as painted once its first rows' shading (0xDCDCDC, the tickets not issued yet) is
/// on the window. A small strip is read, so that looking does not slow the X server down.
bool gridPainted(Display* x, Window w)
{
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(x, w, &attributes) == 0 || attributes.map_state != IsViewable)
        return false;
    constexpr int left = 150, top = 95, width = 420, height = 40;
    if (attributes.width < left + width || attributes.height < top + height)
        return false;
    XImage* image = XGetImage(x, w, left, top, width, height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    int shaded = 0;
    for (int py = 0; py < image->height; ++py)
        for (int px = 0; px < image->width; ++px)
            shaded += (XGetPixel(image, px, py) & 0xFFFFFF) == 0xDCDCDC ? 1 : 0;
    XDestroyImage(image);
    return shaded > width * height / 3;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    QList<FareStop> stops;
    for (int k = 0; k < 301; ++k) {
        FareStop s;
        s.Name = QStringLiteral("中央通り%1番").arg(k + 1);
        s.TicketNumber = static_cast<int16_t>(std::min(k + 1, 150));
        for (int t = 0; t < std::min(k, 150); ++t)
            s.Fares[t] = static_cast<int16_t>(170 + 10 * (k - t));
        stops.append(s);
    }
    const QString route = dir.filePath(QStringLiteral("1.hy3"));
    {
        QFile f(route);
        if (!f.open(QIODevice::WriteOnly) || f.write(FareFile::serialize(stops)) < 0)
            return 2;
    }
    XSession::Server server;
    QString error;
    if (!server.start(QSize(1280, 800), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    const QByteArray title =
        (QStringLiteral("系統 1 — ") + QDir::toNativeSeparators(route) + QStringLiteral(" - 運賃データエディタ"))
            .toUtf8();
    std::vector<double> times;
    for (int run = 0; run <= kStarts; ++run) {
        QProcess process;
        QProcessEnvironment env = server.environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        process.setProcessEnvironment(env);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer clock;
        clock.start();
        process.start(QStringLiteral(KARIO_BINARY_DIR "/editor/905-editor"), {route});
        Window window = 0;
        bool painted = false;
        while (clock.elapsed() < kTimeoutMs) {
            if (window == 0)
                window = server.findWindow(title);
            if (window != 0 && gridPainted(server.display(), window)) {
                painted = true;
                break;
            }
            QThread::usleep(1000);
        }
        const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        process.kill();
        process.waitForFinished(5000);
        if (!painted) {
            std::fprintf(stderr, "the grid was not painted\n");
            return 1;
        }
        if (run > 0)
            times.push_back(ms);
        std::printf("start %d: %.1f ms%s\n", run, ms, run == 0 ? " (warm-up)" : "");
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    const bool met = median <= kTargetMs;
    std::printf("\nTargets\n  %-58s %10.3f  (≤ %.0f) %s\n", "301-stop route to the painted grid (ms, median)", median,
                kTargetMs, met ? "met" : "MISSED");
    return met ? 0 : 1;
}
