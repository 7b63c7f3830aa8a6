// SPDX-License-Identifier: MIT
// Tests of the view file: its place beside the settings file, what its text gives, and its round trip
// through the safe reader and writer.
#include "platform/base/safe_file.h"
#include "settings/view_settings.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// The parse test keeps a Choice in a table column, and addColumn and QFETCH carry it through
// QVariant, which needs the type known to Qt's meta-type system. The macro specialises a Qt
// template, so it stands at global scope and ahead of its first use.
Q_DECLARE_METATYPE(ViewSettings::Choice)

class ViewSettingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a settings path with the view path expected in the same directory: the ending
    // goes and "-view.ini" takes its place, so 905.in4 gives 905-view.ini.
    void pathBeside_isTheSettingsNameWithViewIni_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("view");
        QTest::newRow("beside the program")
            << QStringLiteral("/opt/905/905.in4") << QStringLiteral("/opt/905/905-view.ini");
        QTest::newRow("the demo's own") << QStringLiteral("/home/u/.config/905/demo/905.in4")
                                        << QStringLiteral("/home/u/.config/905/demo/905-view.ini");
        // Only the last ending is cut. Cutting at the first dot would give /tmp/my-view.ini here
        // and lose part of the name.
        QTest::newRow("a name with dots")
            << QStringLiteral("/tmp/my.set.in4") << QStringLiteral("/tmp/my.set-view.ini");
    }
    void pathBeside_isTheSettingsNameWithViewIni()
    {
        QFETCH(QString, settings);
        QFETCH(QString, view);
        QCOMPARE(ViewSettings::pathBeside(settings), view);
    }

    // The two keys are judged apart: a bad value falls back by itself and does not drag down a
    // good value next to it.
    void parse_takesWhatIsValid_andDefaultsTheRest_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<ViewSettings::Choice>("choice");
        using C = ViewSettings::Choice;
        QTest::newRow("empty") << QByteArray() << C{};
        QTest::newRow("both set") << QByteArray("[view]\nscale=3\nfullScreen=true\n") << C{3, true};
        QTest::newRow("scale 4, windowed") << QByteArray("[view]\nscale=4\nfullScreen=false\n") << C{4, false};
        // 0 and 5 are the nearest values outside the accepted scales 1 to 4, so these two rows pin
        // both ends of the range.
        QTest::newRow("scale 0") << QByteArray("[view]\nscale=0\n") << C{};
        QTest::newRow("scale 5") << QByteArray("[view]\nscale=5\n") << C{};
        // The unreadable scale ends as 1, while fullScreen=true from the same text is still taken.
        QTest::newRow("scale not a number") << QByteArray("[view]\nscale=big\nfullScreen=true\n") << C{1, true};
        QTest::newRow("full screen neither true nor false")
            << QByteArray("[view]\nscale=2\nfullScreen=1x\n") << C{2, false};
        QTest::newRow("other group") << QByteArray("[other]\nscale=3\n") << C{};
        // The length is passed because the bytes begin with a zero: without it the array would end
        // there and this row would only repeat the empty one.
        QTest::newRow("binary") << QByteArray("\x00\xff\x81[\n=\x00scale", 12) << C{};
    }
    void parse_takesWhatIsValid_andDefaultsTheRest()
    {
        QFETCH(QByteArray, ini);
        QFETCH(ViewSettings::Choice, choice);
        const ViewSettings::Choice got = ViewSettings::parse(ini);
        QCOMPARE(got.scale, choice.scale);
        QCOMPARE(got.fullScreen, choice.fullScreen);
    }

    // The file keeps exactly the bytes QSettings gives the same choice.
    void format_isWhatQSettingsWrites()
    {
        // Two modes times four scales give eight choices, each in a fresh directory so that no
        // earlier file mixes into what QSettings writes.
        for (const bool full : {false, true}) {
            for (int scale = 1; scale <= 4; ++scale) {
                QTemporaryDir dir;
                const QString path = dir.filePath(QStringLiteral("view.ini"));
                {
                    // The inner block matters: QSettings may hold its values back until it is
                    // destroyed, so it has to go out of scope before the file is read.
                    QSettings settings(path, QSettings::IniFormat);
                    settings.setValue(QStringLiteral("view/scale"), scale);
                    settings.setValue(QStringLiteral("view/fullScreen"), full);
                }
                QFile written(path);
                QVERIFY(written.open(QIODevice::ReadOnly));
                QCOMPARE(ViewSettings::format({scale, full}), written.readAll());
            }
        }
    }

    void writeThenRead_givesTheChoiceBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("905-view.ini"));
        QCOMPARE(ViewSettings::read(path), ViewSettings::Choice{}); // no file yet
        QVERIFY(ViewSettings::write(path, {3, true}));
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(ViewSettings::read(path), (ViewSettings::Choice{3, true}));
        // The second write goes over an existing file and changes both fields, so a value left
        // from the first would show.
        QVERIFY(ViewSettings::write(path, {2, false}));
        QCOMPARE(ViewSettings::read(path), (ViewSettings::Choice{2, false}));
    }

    // A file that holds the choice already is not written again; another choice replaces it.
    void sameChoice_leavesTheFileUntouched()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("905-view.ini"));
        QVERIFY(ViewSettings::write(path, {2, true}));
        // Two writes in quick succession could carry nearly the same time. Setting the file back a
        // day makes any rewrite plain to see.
        const QDateTime old = QDateTime::currentDateTime().addDays(-1);
        {
            // setFileTime needs an open file, and ReadWrite opens it without cutting its content.
            // The block closes it before the next write.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
        }
        // An unchanged choice still counts as success: write returns true although the time stays
        // as it was set.
        QVERIFY(ViewSettings::write(path, {2, true}));
        QCOMPARE(QFileInfo(path).lastModified(), old);
        QVERIFY(ViewSettings::write(path, {3, true}));
        QVERIFY(QFileInfo(path).lastModified() > old);
        QCOMPARE(ViewSettings::read(path), (ViewSettings::Choice{3, true}));
    }

    void failedWrite_leavesTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("905-view.ini"));
        QVERIFY(ViewSettings::write(path, {4, false}));
        // The failure is switched on only after the first write has put a good file in place, so
        // there is an old choice to lose.
        SafeFile::setWriteFailureForTests([](const QByteArray&) { return false; });
        QString error;
        const bool written = ViewSettings::write(path, {2, true}, &error);
        // Switched off before the checks, because a failing QVERIFY leaves the method at once and
        // the failure would stay on for later writes.
        SafeFile::setWriteFailureForTests({});
        QVERIFY(!written);
        QVERIFY(!error.isEmpty());
        QCOMPARE(ViewSettings::read(path), (ViewSettings::Choice{4, false}));
    }

    void notARegularFile_givesTheDefaults()
    {
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("905-view.ini"));
        // Nothing ever opens the other end of this pipe, so an ordinary blocking open for reading
        // would hang the whole test run.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QCOMPARE(ViewSettings::read(fifo), ViewSettings::Choice{}); // and does not block
        QCOMPARE(ViewSettings::read(dir.path()), ViewSettings::Choice{});
    }
};

QTEST_GUILESS_MAIN(ViewSettingsTest)
#include "test_view_settings.moc"
