// SPDX-License-Identifier: MIT
// 試運転's settings file: the editor's own, both data folders at the route's, other settings kept.
#include "editor/editor_command_line.h"
#include "editor/trial_run.h"
#include "platform/base/safe_file.h"
#include "settings/settings_record.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Loads the file through the same reader the settings code uses, so a test compares parsed fields
// rather than bytes. Neither read's result is checked here; a failure shows in the caller's
// comparisons.
SettingsFile::Settings readBack(const QString& path)
{
    QByteArray bytes;
    SafeFile::readRegularFile(path, 1 << 20, bytes);
    // QBuffer keeps a pointer to bytes, which therefore must outlive it; declaring bytes first
    // ensures that.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    SettingsFile::Settings s;
    SettingsFile::read(buffer, s);
    return s;
}

} // namespace

class TestTrialRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void prepareSettings_foldersOfTheRoute_otherSettingsKept()
    {
        QTemporaryDir dir;
        const QString file = TrialRun::settingsPath(dir.filePath(QStringLiteral("config")));
        // Checked before anything is written: QVERIFY leaves the test on failure, so a path
        // outside the temporary folder is never touched.
        QVERIFY(file.startsWith(dir.path()));
        // Two different folders, so that swapping fares and tape would fail the comparisons below.
        const RoutePlace place{dir.filePath(QStringLiteral("fares")), dir.filePath(QStringLiteral("tape")), 4};
        QString error;
        // From the demo preset: its sounds stay, the folders are the route's.
        QVERIFY2(TrialRun::prepareSettings(file, QStringLiteral(KARIO_BINARY_DIR "/demo"), place, &error),
                 qPrintable(error));
        SettingsFile::Settings s = readBack(file);
        QCOMPARE(s.folder.FareDataDir, QDir::toNativeSeparators(place.fareFolder));
        QCOMPARE(s.folder.TapeDataDir, QDir::toNativeSeparators(place.tapeFolder));
        QVERIFY2(s.sound.KeitouSound.contains(QStringLiteral("demo")), qPrintable(s.sound.KeitouSound));

        // A later run keeps what the simulator saved there.
        s.ctrlData.ScrollSpeed = 1234;
        // Stands in for the simulator's save: the whole record goes back with only ScrollSpeed
        // changed.
        QVERIFY(SafeFile::writeFile(file, SettingsFile::serialize(s)));
        const RoutePlace other{dir.filePath(QStringLiteral("b")), dir.filePath(QStringLiteral("b")), 5};
        // No preset folder this time, and the file already exists: 1234 must survive while the
        // fare folder moves to "b".
        QVERIFY(TrialRun::prepareSettings(file, QString(), other, &error));
        s = readBack(file);
        QCOMPARE(s.ctrlData.ScrollSpeed, 1234);
        QCOMPARE(s.folder.FareDataDir, QDir::toNativeSeparators(other.fareFolder));
    }

    // Qt Test calls this before commandLine() because of the _data suffix, then runs that test
    // once per row.
    void commandLine_data()
    {
        // Column names and types must match the QFETCH calls; the action travels as a plain int.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("path");
        QTest::newRow("start page") << QStringList{} << int(EditorCommandLine::Action::Run) << QString();
        QTest::newRow("file") << QStringList{QStringLiteral("/r/1.hy3")} << int(EditorCommandLine::Action::Run)
                              << QStringLiteral("/r/1.hy3");
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << int(EditorCommandLine::Action::Help)
                              << QString();
        QTest::newRow("version") << QStringList{QStringLiteral("--version")} << int(EditorCommandLine::Action::Version)
                                 << QString();
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus")}
                                        << int(EditorCommandLine::Action::Error) << QString();
        // Refusal also leaves the path empty: "a" is not kept.
        QTest::newRow("two paths") << QStringList{QStringLiteral("a"), QStringLiteral("b")}
                                   << int(EditorCommandLine::Action::Error) << QString();
        // After "--" a leading dash no longer marks an option.
        QTest::newRow("dash path") << QStringList{QStringLiteral("--"), QStringLiteral("-x.hy3")}
                                   << int(EditorCommandLine::Action::Run) << QStringLiteral("-x.hy3");
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, action);
        QFETCH(QString, path);
        // Rows omit the program name, so it is put first: the "file" row parses as {"905-editor",
        // "/r/1.hy3"}.
        const EditorCommandLine::Request r = EditorCommandLine::parse(QStringList{QStringLiteral("905-editor")} + args);
        QCOMPARE(int(r.action), action);
        QCOMPARE(r.path, path);
    }
};

// Builds a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestTrialRun)
#include "test_trial_run.moc"
