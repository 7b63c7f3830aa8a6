// SPDX-License-Identifier: MIT
// The route editor's window on the xcb platform, a 301-stop route open on the fare page: a fare
// typed into a cell until it is painted (target 16 ms), a paste of 301 × 150 cells until painted
// (200 ms) and its undo (100 ms); and the GTFS-JP import of a city-sized feed (60 000 fare rules)
// through the dialog: at most 2 s, with its progress shown when it takes longer than half a second.
#include "core/fare_file.h"
#include "editor/display_preview.h"
#include "editor/fare_grid_view.h"
#include "editor/fare_page.h"
#include "editor/gtfs_import_dialog.h"
#include "editor/route_window.h"
#include "tests/bench/bench_targets.h"
#include "tests/bench/city_feed.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

QList<FareStop> longRoute()
{
    QList<FareStop> stops;
    for (int k = 0; k < 301; ++k) {
        FareStop s;
        s.Name = QStringLiteral("中央通り%1番").arg(k + 1);
        s.TicketNumber = static_cast<int16_t>(std::min(k + 1, 150));
        for (int t = 0; t < std::min(k, 150); ++t)
            s.Fares[t] = static_cast<int16_t>(170 + 10 * (k - t));
        stops.append(s);
    }
    return stops;
}

struct Editor
{
    QTemporaryDir dir;
    RouteWindow window;
    Editor()
    {
        QFile f(dir.filePath(QStringLiteral("1.hy3")));
        f.open(QIODevice::WriteOnly);
        f.write(FareFile::serialize(longRoute()));
        f.close();
        window.openFile(f.fileName());
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        // No window manager activates it under the benchmark's X server.
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        grid().setFocus();
        QApplication::processEvents();
    }
    FareGridView& grid() { return window.farePage().grid(); }
    /// The grid painted now and the picture sent to the X server.
    void paintNow()
    {
        grid().viewport()->repaint();
        QGuiApplication::sync();
    }
};

Editor& editor()
{
    static Editor e;
    return e;
}

QString block(int base)
{
    QString text;
    for (int r = 0; r < 301; ++r) {
        for (int c = 0; c < 150; ++c) {
            if (c > 0)
                text += u'\t';
            text += QString::number(base + r + c);
        }
        text += u'\n';
    }
    return text;
}

void BM_TypedFareOnScreen(benchmark::State& state)
{
    Editor& e = editor();
    int row = 200;
    int value = 300;
    for (auto _ : state) {
        state.PauseTiming();
        e.grid().setCurrentIndex(e.grid().model()->index(row, 3));
        QApplication::processEvents();
        const QString digits = QString::number(value);
        state.ResumeTiming();
        // Each key to the widget with the focus: the grid, then the cell's editor it opened.
        auto target = [&e]() -> QWidget* {
            QWidget* w = QApplication::focusWidget();
            return w ? w : &e.grid();
        };
        for (const QChar c : digits)
            QTest::keyClick(target(), c.toLatin1());
        QTest::keyClick(target(), Qt::Key_Return);
        e.paintNow();
        row = row == 200 ? 201 : 200;
        value = value == 300 ? 310 : 300;
    }
}
BENCHMARK(BM_TypedFareOnScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The preview beside the grid after a move to another stop: its name's dots and its 18 cells.
void BM_PreviewOfAnotherStop(benchmark::State& state)
{
    Editor& e = editor();
    int row = 100;
    for (auto _ : state) {
        state.PauseTiming();
        e.grid().setCurrentIndex(e.grid().model()->index(row, 3));
        state.ResumeTiming();
        e.window.farePage().showCurrentStop();
        e.window.farePage().preview().repaint();
        QGuiApplication::sync();
        row = row == 100 ? 101 : 100;
    }
}
BENCHMARK(BM_PreviewOfAnotherStop)->Unit(benchmark::kMillisecond)->UseRealTime();

void selectAll(Editor& e)
{
    e.grid().setCurrentIndex(e.grid().model()->index(0, 0));
    e.grid().selectionModel()->select(e.grid().model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
}

void BM_Paste301x150(benchmark::State& state)
{
    Editor& e = editor();
    const QString a = block(100);
    const QString b = block(200);
    bool first = true;
    for (auto _ : state) {
        state.PauseTiming();
        selectAll(e);
        QApplication::processEvents();
        state.ResumeTiming();
        e.grid().paste(first ? a : b);
        e.paintNow();
        first = !first;
    }
    e.window.document().undoStack().clear();
}
BENCHMARK(BM_Paste301x150)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UndoPaste(benchmark::State& state)
{
    Editor& e = editor();
    const QString a = block(400);
    for (auto _ : state) {
        state.PauseTiming();
        selectAll(e);
        e.grid().paste(a);
        e.paintNow();
        state.ResumeTiming();
        e.window.document().undoStack().undo();
        e.paintNow();
    }
    e.window.document().undoStack().clear();
}
BENCHMARK(BM_UndoPaste)->Unit(benchmark::kMillisecond)->UseRealTime();

struct Feed
{
    QTemporaryDir dir;
    QString zip = dir.filePath(QStringLiteral("city.zip"));
    Feed() { CityFeed::make().writeZip(zip); }
};

void BM_GtfsImportDialog(benchmark::State& state)
{
    static Feed feed;
    int progressMissing = 0;
    for (auto _ : state) {
        GtfsImportDialog dialog(&editor().window);
        bool progressSeen = false;
        QTimer look;
        look.setInterval(50);
        QObject::connect(&look, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                progressSeen |= qobject_cast<QProgressDialog*>(w) && w->isVisible();
        });
        look.start();
        QElapsedTimer clock;
        clock.start();
        if (!dialog.loadFeed(feed.zip))
            state.SkipWithError("the feed does not load");
        dialog.selectPattern(12);
        const bool converted = [&] {
            try {
                return !GtfsImport::convert(*dialog.feed(), 12).data.stops.isEmpty();
            } catch (const GtfsError&) {
                return false;
            }
        }();
        if (!converted)
            state.SkipWithError("the pattern does not convert");
        // Past half a second (and a frame for the timer to look), the progress must have been shown.
        if (clock.elapsed() > 600 && !progressSeen)
            ++progressMissing;
    }
    state.counters["progress_missing"] = progressMissing;
}
BENCHMARK(BM_GtfsImportDialog)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    using namespace BenchTargets;
    return run(argc, argv,
               {atMost("a typed fare (3 digits, Enter) on screen (us)", "BM_TypedFareOnScreen/real_time", 16000),
                shown("the preview of another stop (us)", "BM_PreviewOfAnotherStop/real_time", "time"),
                atMost("paste of 301 x 150 cells on screen (us)", "BM_Paste301x150/real_time", 200000),
                atMost("undo of that paste on screen (us)", "BM_UndoPaste/real_time", 100000),
                atMost("GTFS-JP import of 60 000 rules (us)", "BM_GtfsImportDialog/iterations:3/real_time", 2000000),
                atMost("imports over 0.5 s without progress shown", "BM_GtfsImportDialog/iterations:3/real_time", 0,
                       "progress_missing")});
}
