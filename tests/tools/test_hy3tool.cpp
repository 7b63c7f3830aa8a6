// SPDX-License-Identifier: MIT
// Runs the converter as a user would.
#include "tests/support/file_faults.h"
#include "tests/support/tool_run.h"
#include "tests/support/write_targets.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

using ToolRun::read;
using ToolRun::Run;
using ToolRun::write;

// Starts the real hy3tool binary with the given arguments and hands back its exit code, standard
// output and standard error, which is all the tests judge it by, apart from the files it leaves.
// The tests cover build (CSV to fare file), dump (fare file to CSV on standard output), the
// version and the usage text. Exit code 0 means success, 1 a failed conversion and 2 wrong
// arguments. The failure cases also check that no partial output stays behind and that old files
// survive.
Run hy3tool(const QStringList& args)
{
    return ToolRun::run(QStringLiteral(HY3TOOL_PATH), args);
}

} // namespace

class Hy3ToolTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void demoRoutes_buildDumpBuildIsByteIdentical()
    {
        QTemporaryDir dir;
        for (const QString& route : {QStringLiteral("1"), QStringLiteral("2")}) {
            const QString csv = QStringLiteral(DEMO_FARES_DIR "/") + route + QStringLiteral(".csv");
            const QString first = dir.filePath(route + QStringLiteral("a.hy3"));
            QCOMPARE(hy3tool({QStringLiteral("build"), csv, first}).exitCode, 0);
            const Run dumped = hy3tool({QStringLiteral("dump"), first});
            QCOMPARE(dumped.exitCode, 0);
            const QString again = dir.filePath(route + QStringLiteral("b.csv"));
            // dump prints the CSV to standard output; saving it and building from it closes the
            // loop, so a value that dump lost or altered would show as a byte difference between
            // the two fare files.
            write(again, dumped.out);
            const QString second = dir.filePath(route + QStringLiteral("b.hy3"));
            QCOMPARE(hy3tool({QStringLiteral("build"), again, second}).exitCode, 0);
            QCOMPARE(read(second), read(first));
            // Without this, two equally empty results would pass the comparison above.
            QVERIFY(read(first).size() > 2);
        }
    }

    void badCsv_leavesNoOutputAndNamesTheLine()
    {
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("bad.csv"));
        write(csv, "a,1,170\nb,2,99999\n");
        const QString out = dir.filePath(QStringLiteral("bad.hy3"));
        const Run r = hy3tool({QStringLiteral("build"), csv, out});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("bad.csv:2:"), r.err.constData());
        QVERIFY(!QFile::exists(out));
        // Looks at the whole folder, not just the output name, so a leftover temporary file under
        // another name fails the test too.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("bad.csv")});
    }

    void damagedHy3_dumpFails()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("1.hy3"));
        // The length is given because the data contains zero bytes; without it QByteArray would
        // stop at the first one and keep a single byte.
        write(path, QByteArray("\x02\x00\x00\x00", 4));
        const Run r = hy3tool({QStringLiteral("dump"), path});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(!r.err.isEmpty());
        // A script that redirects the dump to a file must not receive half a table, so nothing may
        // be printed before the error is found.
        QVERIFY(r.out.isEmpty());
    }

    void fullDisk_keepsTheOldFareFileAndFails()
    {
        FileFaults::SmallTmpfs fs;
        KARIO_REQUIRE_SMALL_TMPFS(fs);
        const QString out = fs.filePath(QStringLiteral("1.hy3"));
        QCOMPARE(hy3tool({QStringLiteral("build"), QStringLiteral(DEMO_FARES_DIR "/2.csv"), out}).exitCode, 0);
        const QByteArray old = read(out);
        // The disk is filled only after the first build, which needs the room. The second build
        // uses the other route's CSV, so an overwritten file would differ from the old bytes.
        QVERIFY(fs.fill());
        const Run r = hy3tool({QStringLiteral("build"), QStringLiteral(DEMO_FARES_DIR "/1.csv"), out});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("1.hy3"), r.err.constData());
        QCOMPARE(read(out), old);
        QCOMPARE(fs.entries(), QStringList{QStringLiteral("1.hy3")});
    }

    void build_writesThroughLinks_refusesWhatIsNoFile_data() { WriteTargets::addRows(); }
    void build_writesThroughLinks_refusesWhatIsNoFile()
    {
        QFETCH(WriteTargets::Kind, kind);
        QTemporaryDir dir;
        const QString fresh = dir.filePath(QStringLiteral("fresh.hy3"));
        // Built at an ordinary path from the same CSV, this gives the bytes a successful write
        // through the target must produce.
        QCOMPARE(hy3tool({QStringLiteral("build"), QStringLiteral(DEMO_FARES_DIR "/1.csv"), fresh}).exitCode, 0);
        KARIO_MAKE_WRITE_TARGET(target, dir.path(), QStringLiteral("1.hy3"), kind);
        const Run r = hy3tool({QStringLiteral("build"), QStringLiteral(DEMO_FARES_DIR "/1.csv"), target.path});
        KARIO_VERIFY_WRITE_TARGET(target, r.exitCode == 0, read(fresh));
        if (!WriteTargets::writable(kind)) {
            QCOMPARE(r.exitCode, 1);
            // The path in the message must be the one the user typed, so it can be found again.
            QVERIFY2(QString::fromLocal8Bit(r.err).contains(target.path), r.err.constData());
        }
    }

    void hostileInput_isRefusedWithoutBlocking_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<FileFaults::Hostile>("kind");
        for (const char* command : {"build", "dump"}) {
            QTest::addRow("%s a fifo", command) << QString::fromLatin1(command) << FileFaults::Hostile::Fifo;
            QTest::addRow("%s /dev/zero", command) << QString::fromLatin1(command) << FileFaults::Hostile::DevZero;
        }
    }
    void hostileInput_isRefusedWithoutBlocking()
    {
        QFETCH(QString, command);
        QFETCH(FileFaults::Hostile, kind);
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("in"));
        // Opening a fifo that nobody writes to blocks, and /dev/zero never reaches an end, so a
        // plain open and read-all would hang on either.
        QVERIFY(FileFaults::makeHostile(in, kind));
        QStringList args{command, in};
        // build takes an output path after the input, dump does not; a wrong argument count would
        // end in the usage error with code 2 and never reach the input.
        if (command == u"build")
            args << dir.filePath(QStringLiteral("out.hy3"));
        const Run r = hy3tool(args); // -1 when it had to be killed
        QCOMPARE(r.exitCode, 1);
        QVERIFY(!r.err.isEmpty());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("out.hy3"))));
    }

    void wrongArguments_printUsage()
    {
        const Run r = hy3tool({QStringLiteral("convert")});
        // Code 2 keeps a mistyped command apart from a conversion that failed with 1.
        QCOMPARE(r.exitCode, 2);
        QVERIFY(r.err.contains("usage"));
        QVERIFY(r.err.contains("hy3tool --version"));
    }

    void version_printsNameAndVersion()
    {
        const Run r = hy3tool({QStringLiteral("--version")});
        QCOMPARE(r.exitCode, 0);
        // Compared whole, so extra text or a missing newline fails. HY3TOOL_VERSION has to be a
        // string literal for the pieces to join.
        QCOMPARE(r.out, QByteArray("hy3tool " HY3TOOL_VERSION "\n"));
        QVERIFY(r.err.isEmpty());
    }
};

QTEST_GUILESS_MAIN(Hy3ToolTest)
#include "test_hy3tool.moc"
