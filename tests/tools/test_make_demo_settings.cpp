// SPDX-License-Identifier: MIT
// The demo's settings file writer as the build runs it: a failed write keeps the old file.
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

// Runs the settings writer as a separate process and returns its exit code, copying standard error
// to err when the caller passes a pointer. The tests give it a folder name and an output path,
// then compare the file left on disk with a known good one. A write that cannot be completed must
// exit with 1, name the output path and leave the previous file as it was.
int makeDemoSettings(const QStringList& args, QByteArray* err = nullptr)
{
    const ToolRun::Run r = ToolRun::run(QStringLiteral(MAKE_DEMO_SETTINGS_PATH), args);
    if (err)
        *err = r.err;
    return r.exitCode;
}

} // namespace

class MakeDemoSettingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fullDisk_keepsTheOldFileAndFails()
    {
        FileFaults::SmallTmpfs fs;
        KARIO_REQUIRE_SMALL_TMPFS(fs);
        const QString out = fs.filePath(QStringLiteral("905.in4"));
        QCOMPARE(makeDemoSettings({QStringLiteral("/d"), out}), 0);
        const QByteArray old = read(out);
        QVERIFY(old.size() > 356);
        // Filling comes after the first run, which needs free space to create the file that must
        // survive.
        QVERIFY(fs.fill());

        QByteArray err;
        // A longer folder name: the new file needs more room than the old one.
        QCOMPARE(makeDemoSettings({QStringLiteral("/a/much/longer/demo/folder/than/before"), out}, &err), 1);
        QVERIFY2(err.contains("905.in4"), err.constData());
        QCOMPARE(read(out), old);
        // No half-written temporary file may stay beside the old one.
        QCOMPARE(fs.entries(), QStringList{QStringLiteral("905.in4")});
    }

    void writesThroughLinks_refusesWhatIsNoFile_data() { WriteTargets::addRows(); }
    void writesThroughLinks_refusesWhatIsNoFile()
    {
        QFETCH(WriteTargets::Kind, kind);
        QTemporaryDir dir;
        const QString fresh = dir.filePath(QStringLiteral("fresh.in4"));
        // The reference uses the same folder argument as the run below, since the comparison is
        // byte for byte and another folder name would change the content.
        QCOMPARE(makeDemoSettings({QStringLiteral("/d"), fresh}), 0);
        KARIO_MAKE_WRITE_TARGET(target, dir.path(), QStringLiteral("905.in4"), kind);
        QByteArray err;
        const int exitCode = makeDemoSettings({QStringLiteral("/d"), target.path}, &err);
        KARIO_VERIFY_WRITE_TARGET(target, exitCode == 0, read(fresh));
        if (!WriteTargets::writable(kind)) {
            QCOMPARE(exitCode, 1);
            QVERIFY2(QString::fromLocal8Bit(err).contains(target.path), err.constData());
        }
    }
};

QTEST_GUILESS_MAIN(MakeDemoSettingsTest)
#include "test_make_demo_settings.moc"
