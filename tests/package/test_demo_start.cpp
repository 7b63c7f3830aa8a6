// SPDX-License-Identifier: MIT
// The real program started with --demo from the build tree: it finds the demo data the build made at
// ../share/905/demo from its own folder and starts on a settings file of the demo's own in the
// configuration folder, leaving the settings file beside the program alone.
#include "tests/support/tool_run.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using ToolRun::read;

class DemoStartTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void demo_startsOnItsOwnSettingsFile_madeForTheBuildsDemoData()
    {
        const QString program = QStringLiteral(KARIO_PROGRAM);
        const QString beside = QFileInfo(program).dir().filePath(QStringLiteral("905.in4"));
        const QByteArray besideBefore = read(beside);

        QTemporaryDir config;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(program, {QStringLiteral("--demo")});
        QVERIFY(p.waitForStarted());

        const QString settings = config.filePath(QStringLiteral("905/demo/905.in4"));
        const QString record = config.filePath(QStringLiteral("905/demo/demo-folder"));
        QElapsedTimer timer;
        timer.start();
        while (!QFileInfo::exists(record) && timer.elapsed() < 20000 && p.state() == QProcess::Running)
            QTest::qWait(50);
        // Made before the windows open, and the program goes on.
        QVERIFY(QFileInfo::exists(record));
        QCOMPARE(p.state(), QProcess::Running);
        p.kill();
        p.waitForFinished(5000);

        const QString demo = QFileInfo(QStringLiteral(KARIO_BINARY_DIR "/demo")).canonicalFilePath();
        QCOMPARE(read(record), demo.toUtf8() + '\n');
        const QByteArray bytes = read(settings);
        QVERIFY(bytes.contains((demo + QStringLiteral("/sounds/route_set.wav")).toUtf8()));
        QVERIFY(bytes.contains((demo + QStringLiteral("/plugins/kario_standard.4SP")).toUtf8()));
        QCOMPARE(read(beside), besideBefore);
    }
};

QTEST_GUILESS_MAIN(DemoStartTest)
#include "test_demo_start.moc"
