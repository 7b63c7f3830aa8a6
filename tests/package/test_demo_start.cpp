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

    // The configuration folder is ~/.config/905/, where users keep their settings file and voice
    // settings; an organisation name would move it one folder down.
    void configurationFolder_isDotConfig905_inTheHomeFolder()
    {
        QTemporaryDir home;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QStringLiteral(KARIO_PROGRAM), {QStringLiteral("--demo")});
        QVERIFY(p.waitForStarted());

        const QString record = home.filePath(QStringLiteral(".config/905/demo/demo-folder"));
        QElapsedTimer timer;
        timer.start();
        while (!QFileInfo::exists(record) && timer.elapsed() < 20000 && p.state() == QProcess::Running)
            QTest::qWait(50);
        QVERIFY(QFileInfo::exists(record));
        QVERIFY(QFileInfo::exists(home.filePath(QStringLiteral(".config/905/demo/905.in4"))));
        QCOMPARE(QDir(home.filePath(QStringLiteral(".config"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("905")});
        p.kill();
        p.waitForFinished(5000);
    }
};

QTEST_GUILESS_MAIN(DemoStartTest)
#include "test_demo_start.moc"
