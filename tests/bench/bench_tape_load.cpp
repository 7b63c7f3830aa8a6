// SPDX-License-Identifier: MIT
// The largest announcement file the reader takes, read as "リセット" reads it: the parse alone and
// the whole LoadTapeData from a file on disk. Two shapes fill the limit: the shortest lines (the
// most entries) and lines of Japanese words as real files hold them; and the memory a loaded table
// keeps, against the file's size (at most twice it).
#include "platform/base/text.h"
#include "platform/media/speech.h"
#include "sound/tape.h"
#include "sound/tape_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/bench/bench_targets.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

// Builds an announcement file as close to TapeFile::kMaxFileBytes as whole lines allow, then
// measures what loading it costs. The benchmark argument is cast straight to Shape, so the order
// of the enumerators decides which file japanese:0 and japanese:1 stand for. One benchmark parses
// the bytes in memory; the other two write them to 1tp.csv in a temporary folder and load that
// through a Tape with a silent host and sound. The memory benchmark's kept_per_file_byte counter
// is the figure main sets a limit on.
enum class Shape
{
    ShortestLines,
    JapaneseLines,
};

QByteArray largestFile(Shape shape)
{
    QByteArray file;
    file.reserve(TapeFile::kMaxFileBytes);
    for (int i = 1;; ++i) {
        // Built anew on each pass because the Japanese line depends on i: i = 5 gives number 5 and
        // a last field of 1.
        const QByteArray line =
            shape == Shape::ShortestLines
                ? QByteArray("a,0,0\n")
                : Sjis::encode(QStringLiteral("次は、中央バスターミナル%1番のりばです。,1,%2").arg(i).arg(i % 4)) +
                      "\r\n";
        // The only way out of the loop, tested before appending so the file never exceeds the
        // limit. With the 6-byte short line it ends at most 5 bytes below it.
        if (file.size() + line.size() > TapeFile::kMaxFileBytes)
            break;
        file += line;
    }
    return file;
}

class QuietHost final : public mdlQ_Tape::TapeHost
{
public:
    bool oneChimeForEveryStep() const override { return false; }
    bool chimeBeforeWords() const override { return false; }
    QString oneChime() const override { return {}; }
    QString flaggedChime(int) const override { return {}; }
    void Command2_Click(int) override {}
    void setTapeControlEnabled(mdlQ_Tape::TapeControl, bool) override {}
    void setTapeCaption(const QString&) override {}
    QWidget* tapeDialogOwner() const override { return nullptr; }
};

class NoSound final : public mdlQ_Tape::TapeSound
{
public:
    void PlaySnd(const QString&, const QString&, int16_t, int16_t) override {}
};

void BM_ParseLargestTapeFile(benchmark::State& state)
{
    const QByteArray bytes = largestFile(static_cast<Shape>(state.range(0)));
    qsizetype entries = 0;
    for (auto _ : state) {
        const TapeFile::Result result = TapeFile::parse(bytes);
        entries = result.entries.size();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_ParseLargestTapeFile)->Arg(0)->Arg(1)->ArgName("japanese")->Unit(benchmark::kMillisecond);

void BM_LoadTapeDataLargestFile(benchmark::State& state)
{
    QTemporaryDir dir;
    {
        // The inner block destroys the QFile, which flushes and closes it before the tape reads
        // the file.
        QFile file(dir.filePath(QStringLiteral("1tp.csv")));
        if (!file.open(QIODevice::WriteOnly) || file.write(largestFile(static_cast<Shape>(state.range(0)))) < 0) {
            state.SkipWithError("cannot write the announcement file");
            return;
        }
    }
    QuietHost host;
    NoSound sound;
    // The factory returns a null engine, so no speech synthesiser takes part in the timing.
    mdlQ_Tape::Tape tape(host, sound, [] { return std::unique_ptr<SpeechEngine>(); });
    const QString folder = dir.path() + QDir::separator();
    for (auto _ : state) {
        tape.LoadTapeData(folder, QStringLiteral("1"));
        benchmark::DoNotOptimize(tape.GetTapeCount());
    }
    state.counters["entries"] = static_cast<double>(tape.GetTapeCount());
}
BENCHMARK(BM_LoadTapeDataLargestFile)->Arg(0)->Arg(1)->ArgName("japanese")->Unit(benchmark::kMillisecond);

/// Bytes the allocator has handed out and not been given back.
double heapInUse()
{
    // glibc counts large blocks obtained by mmap in hblkhd, not in uordblks, so a big table could
    // be missed without the sum.
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// What the announcements of the largest file keep once loaded, the file's own bytes gone.
void BM_LoadedTapeMemory(benchmark::State& state)
{
    QTemporaryDir dir;
    const QByteArray bytes = largestFile(static_cast<Shape>(state.range(0)));
    {
        QFile file(dir.filePath(QStringLiteral("1tp.csv")));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0) {
            state.SkipWithError("cannot write the announcement file");
            return;
        }
    }
    QuietHost host;
    NoSound sound;
    const QString folder = dir.path() + QDir::separator();
    double kept = 0;
    for (auto _ : state) {
        // Taken before the tape exists, so the difference includes the Tape object as well as its
        // entries.
        const double before = heapInUse();
        {
            mdlQ_Tape::Tape tape(host, sound, [] { return std::unique_ptr<SpeechEngine>(); });
            tape.LoadTapeData(folder, QStringLiteral("1"));
            // Read while the tape is still alive; the closing brace then frees it before the next
            // baseline. Each pass overwrites kept, so the counters show the last one.
            kept = heapInUse() - before;
            benchmark::DoNotOptimize(tape.GetTapeCount());
        }
    }
    state.counters["kept_bytes"] = kept;
    state.counters["kept_per_file_byte"] = kept / static_cast<double>(bytes.size());
}
BENCHMARK(BM_LoadedTapeMemory)->Arg(0)->Arg(1)->ArgName("japanese")->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    using namespace BenchTargets;
    // These names carry the argument and iteration count, so a change to Arg, ArgName or
    // Iterations above must be repeated here. Keeping 3 MB for a 2 MB file gives 1.5, within the
    // limit.
    return run(argc, argv,
               {atMost("announcement file, shortest lines: memory kept / its size",
                       "BM_LoadedTapeMemory/japanese:0/iterations:3", 2.0, "kept_per_file_byte"),
                atMost("announcement file, Japanese lines: memory kept / its size",
                       "BM_LoadedTapeMemory/japanese:1/iterations:3", 2.0, "kept_per_file_byte")});
}
