// SPDX-License-Identifier: MIT
// The demo's own settings file: found relative to the executable, made from the preset for the
// folder the demo data is in, left alone while the data stays, moved with the data, and refused
// for a folder or preset it cannot use.
#include "settings/demo_data.h"

#include "platform/base/safe_file.h"
#include "tests/support/write_targets.h"
#include "tools/make_demo_settings/demo_settings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using SettingsFile::Settings;

namespace {

// Returns an empty array for a file that cannot be opened, so a missing file and an empty one look
// the same to the caller.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders as well. A failed QVERIFY here leaves only this helper: the calling
// test is marked as failed but runs on.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Parses the file with the program's own reader. A damaged file only gives a warning, and the
// settings read so far are returned for the caller's comparisons to judge.
Settings readSettings(const QString& path)
{
    QByteArray bytes = readBytes(path);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Settings s;
    const SettingsFile::ReadResult result = SettingsFile::read(buffer, s);
    if (!result.complete() || !result.issues.isEmpty())
        qWarning("not a whole settings file: %s", qPrintable(path));
    return s;
}

/// A demo folder as the build or the package lays it out: the preset made for `madeFor`.
QString makeDemoFolder(const QString& folder, const QString& madeFor)
{
    QDir().mkpath(folder);
    writeBytes(QDir(folder).filePath(QStringLiteral("905.in4")),
               SettingsFile::serialize(DemoSettings::preset(madeFor)));
    // Must come after the folder exists, since canonicalFilePath returns an empty string for a
    // missing path. It also resolves symbolic links in the temporary folder's path, so the
    // expected texts are built from the real location.
    return QFileInfo(folder).canonicalFilePath();
}

} // namespace

// Tests of DemoData, from its path helpers up to prepare(). The prepare tests work in a temporary
// folder of their own: they lay out a demo folder, call prepare() with it and a settings path, and
// compare the resulting file byte for byte or field by field. A second file beside the settings,
// demo-folder, records which folder they were made for; the tests for kept, moved and remade
// settings turn on that record.
class DemoDataTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void folderBeside_isShare905DemoNextToTheProgram_data()
    {
        QTest::addColumn<QString>("executableFolder");
        QTest::addColumn<QString>("demoFolder");
        QTest::newRow("installed") << QStringLiteral("/usr/bin") << QStringLiteral("/usr/share/905/demo");
        // The slash at the end of the program's folder must not count as a further level.
        QTest::newRow("relocated") << QStringLiteral("/opt/905/bin/") << QStringLiteral("/opt/905/share/905/demo");
        // The program's folder need not be called bin; only its parent matters.
        QTest::newRow("build tree") << QStringLiteral("/work/build/app")
                                    << QStringLiteral("/work/build/share/905/demo");
    }
    void folderBeside_isShare905DemoNextToTheProgram()
    {
        QFETCH(QString, executableFolder);
        QFETCH(QString, demoFolder);
        QCOMPARE(DemoData::folderBeside(executableFolder), demoFolder);
    }

    void settingsPath_isDemoInTheConfigurationFolder()
    {
        QCOMPARE(DemoData::settingsPath(QStringLiteral("/home/u/.config/905"), QStringLiteral("905.in4")),
                 QStringLiteral("/home/u/.config/905/demo/905.in4"));
    }

    void repoint_movesOnlyPathsInsideTheFolder_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("the folder itself") << QStringLiteral("/old/demo") << QStringLiteral("/new/place");
        QTest::newRow("a file inside") << QStringLiteral("/old/demo/sounds/a.wav")
                                       << QStringLiteral("/new/place/sounds/a.wav");
        // The text /old/demo2 starts with /old/demo, yet it is a different folder, so a match has
        // to end at a path separator or at the end of the text.
        QTest::newRow("a sibling with the same start")
            << QStringLiteral("/old/demo2/a.wav") << QStringLiteral("/old/demo2/a.wav");
        QTest::newRow("elsewhere") << QStringLiteral("/home/u/bell.wav") << QStringLiteral("/home/u/bell.wav");
        QTest::newRow("empty") << QString() << QString();
    }
    void repoint_movesOnlyPathsInsideTheFolder()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        Settings s;
        // One path field from each of the four groups that hold paths here; every one must follow
        // the same rule.
        s.folder.FareDataDir = before;
        s.panel.On2PanelFile = before;
        s.sound.PreSound3 = before;
        s.seiriken.PlgFile = before;
        s.seiriken.FixedDate = QStringLiteral("/old/demo"); // not a path: never moved
        // The old folder is given with a slash at the end and the new one without; the row with
        // the bare folder must match all the same.
        DemoData::repoint(s, QStringLiteral("/old/demo/"), QStringLiteral("/new/place"));
        QCOMPARE(s.folder.FareDataDir, after);
        QCOMPARE(s.panel.On2PanelFile, after);
        QCOMPARE(s.sound.PreSound3, after);
        QCOMPARE(s.seiriken.PlgFile, after);
        QCOMPARE(s.seiriken.FixedDate, QStringLiteral("/old/demo"));
    }

    void prepare_firstUse_makesThePresetForTheFolderFound()
    {
        QTemporaryDir dir;
        // The preset on disk is made for another place than the temporary folder, so a plain copy
        // of it would fail the comparison below.
        const QString demo =
            makeDemoFolder(dir.filePath(QStringLiteral("share/905/demo")), QStringLiteral("/usr/share/905/demo"));
        const QString settings = dir.filePath(QStringLiteral("config/905/demo/905.in4"));

        const DemoData::Outcome outcome = DemoData::prepare(demo, settings);
        QVERIFY2(outcome.ok, qPrintable(outcome.error));
        // Exactly the preset, made for where the demo data is now.
        QCOMPARE(readBytes(settings), SettingsFile::serialize(DemoSettings::preset(demo)));
        // The record is the folder in UTF-8 followed by a newline.
        QCOMPARE(readBytes(QFileInfo(settings).dir().filePath(QStringLiteral("demo-folder"))), demo.toUtf8() + '\n');
        // Only the demo's own folder was written to.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("config/905"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("demo")});
    }

    void prepare_sameFolder_keepsTheUsersDemoChanges()
    {
        QTemporaryDir dir;
        const QString demo =
            makeDemoFolder(dir.filePath(QStringLiteral("demo")), QStringLiteral("/usr/share/905/demo"));
        const QString settings = dir.filePath(QStringLiteral("config/demo/905.in4"));
        QVERIFY(DemoData::prepare(demo, settings).ok);

        // Changes two values through a full read and write, so the file stays valid but no longer
        // equals the preset.
        Settings changed = readSettings(settings);
        changed.chimei.TsugiMode = 0;
        changed.ctrlData.CtlLeft = 1234;
        writeBytes(settings, SettingsFile::serialize(changed));

        QVERIFY(DemoData::prepare(demo, settings).ok);
        // The second call finds the data in the recorded folder and must leave every byte as the
        // user saved it.
        QCOMPARE(readBytes(settings), SettingsFile::serialize(changed));
    }

    void prepare_dataMoved_pointsTheFileAtTheNewPlace()
    {
        QTemporaryDir dir;
        const QString before =
            makeDemoFolder(dir.filePath(QStringLiteral("a/demo")), QStringLiteral("/usr/share/905/demo"));
        const QString settings = dir.filePath(QStringLiteral("config/demo/905.in4"));
        // The first call writes both the settings and the record of the old folder, which the
        // later move is measured against.
        QVERIFY(DemoData::prepare(before, settings).ok);
        Settings changed = readSettings(settings);
        changed.chimei.TsugiMode = 0;
        // Replaces a sound with a path outside the demo folder, which must not be moved along with
        // the data.
        changed.sound.StepSound = QStringLiteral("/home/u/my_step.wav");
        writeBytes(settings, SettingsFile::serialize(changed));

        // The whole demo folder moved.
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("b"))));
        // The folder b has to exist first, because rename does not create the parent of its
        // target.
        QVERIFY(QDir().rename(before, dir.filePath(QStringLiteral("b/demo"))));
        // Taken after the rename, since the path can only be resolved once the folder is there.
        const QString after = QFileInfo(dir.filePath(QStringLiteral("b/demo"))).canonicalFilePath();
        QVERIFY(DemoData::prepare(after, settings).ok);

        const Settings moved = readSettings(settings);
        // Paths inside the demo folder must now begin with the new place, whether they name the
        // folder itself or a file below it.
        QCOMPARE(moved.folder.FareDataDir, after);
        QCOMPARE(moved.folder.TapeDataDir, after);
        QCOMPARE(moved.sound.KeitouSound, after + QStringLiteral("/sounds/route_set.wav"));
        QCOMPARE(moved.seiriken.PlgFile, after + QStringLiteral("/plugins/kario_standard.4SP"));
        // What the user changed stays.
        QCOMPARE(moved.chimei.TsugiMode, int16_t(0));
        QCOMPARE(moved.sound.StepSound, QStringLiteral("/home/u/my_step.wav"));
    }

    void prepare_unknownOrDamagedFile_isMadeAgainFromThePreset_data()
    {
        QTest::addColumn<bool>("keepRecord");
        QTest::addColumn<QByteArray>("content");
        // A valid file, but without a record nothing tells which folder its paths belong to, so it
        // must be replaced.
        QTest::newRow("no record of its folder")
            << false << SettingsFile::serialize(DemoSettings::preset(QStringLiteral("/x")));
        // The first text claims 5 bytes and only 3 follow. The literal is in two parts because a,
        // b and c are hex digits and would otherwise be read as part of the \x00 escape.
        QTest::newRow("damaged, data moved") << true
                                             << QByteArrayLiteral("\x05\x00"
                                                                  "abc");
    }
    void prepare_unknownOrDamagedFile_isMadeAgainFromThePreset()
    {
        QFETCH(bool, keepRecord);
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString demo =
            makeDemoFolder(dir.filePath(QStringLiteral("demo")), QStringLiteral("/usr/share/905/demo"));
        const QString settings = dir.filePath(QStringLiteral("config/demo/905.in4"));
        const QString record = dir.filePath(QStringLiteral("config/demo/demo-folder"));
        writeBytes(settings, content);
        // The recorded folder differs from the real one, so prepare() has to deal with the damaged
        // content instead of leaving the file alone.
        if (keepRecord)
            writeBytes(record, QByteArrayLiteral("/somewhere/else\n"));

        QVERIFY(DemoData::prepare(demo, settings).ok);
        // Both rows must end with the same bytes as a first use.
        QCOMPARE(readBytes(settings), SettingsFile::serialize(DemoSettings::preset(demo)));
    }

    void prepare_refusesWhatItCannotUse_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("errorStart");
        // The error texts are compared by their beginning only, as the rest may hold paths that
        // differ from run to run.
        QTest::newRow("no demo folder") << QStringLiteral("none") << QStringLiteral("デモのデータが見つかりません");
        QTest::newRow("no preset") << QStringLiteral("empty") << QStringLiteral("デモの設定を読めません");
        QTest::newRow("damaged preset") << QStringLiteral("damaged") << QStringLiteral("デモの設定を読めません");
        QTest::newRow("preset is a folder") << QStringLiteral("folder") << QStringLiteral("デモの設定を読めません");
        QTest::newRow("folder name outside code page 932")
            << QStringLiteral("unencodable") << QStringLiteral("デモのデータのフォルダ名に");
        QTest::newRow("settings folder not writable")
            << QStringLiteral("blocked") << QStringLiteral("デモの設定ファイルを書けません");
    }
    void prepare_refusesWhatItCannotUse()
    {
        QFETCH(QString, layout);
        QFETCH(QString, errorStart);
        QTemporaryDir dir;
        QString demo = dir.filePath(QStringLiteral("demo"));
        QString settings = dir.filePath(QStringLiteral("config/demo/905.in4"));
        // Builds the situation that the row names. For none there is no branch: the demo folder
        // simply does not exist. The bytes of damaged announce a text of 65535 bytes with nothing
        // behind it, and folder puts a directory where the preset file belongs.
        if (layout == u"empty")
            QDir().mkpath(demo);
        else if (layout == u"damaged")
            writeBytes(QDir(demo).filePath(QStringLiteral("905.in4")), QByteArrayLiteral("\xff\xff"));
        else if (layout == u"folder")
            QDir().mkpath(QDir(demo).filePath(QStringLiteral("905.in4")));
        else if (layout == u"unencodable")
            demo = makeDemoFolder(dir.filePath(QStringLiteral("caf\u00e9/demo")), QStringLiteral("/x"));
        else if (layout == u"blocked") {
            // The demo folder itself is good here. A plain file named config stands where a folder
            // is needed, so config/demo cannot be created.
            demo = makeDemoFolder(demo, QStringLiteral("/x"));
            writeBytes(dir.filePath(QStringLiteral("config")), QByteArrayLiteral("a file where the folder goes"));
        }

        const DemoData::Outcome outcome = DemoData::prepare(demo, settings);
        // Checked before the message, so a row that is wrongly accepted fails here and not on an
        // empty error text.
        QVERIFY(!outcome.ok);
        QVERIFY2(outcome.error.startsWith(errorStart), qPrintable(outcome.error));
        if (layout != u"blocked")
            QVERIFY(!QFileInfo::exists(settings));
    }

    // The rows come from the shared write-target helper; each one is a kind of thing that can
    // stand at the settings path.
    void prepare_writesThroughLinks_refusesWhatIsNoFile_data() { WriteTargets::addRows(); }
    void prepare_writesThroughLinks_refusesWhatIsNoFile()
    {
        QFETCH(WriteTargets::Kind, kind);
        QTemporaryDir dir;
        const QString demo = makeDemoFolder(dir.filePath(QStringLiteral("demo")), QStringLiteral("/x"));
        // The target is created inside this folder, so the folder has to be there first.
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("config"))));
        KARIO_MAKE_WRITE_TARGET(target, dir.filePath(QStringLiteral("config")), QStringLiteral("905.in4"), kind);
        const DemoData::Outcome outcome = DemoData::prepare(demo, target.path);
        KARIO_VERIFY_WRITE_TARGET(target, outcome.ok, SettingsFile::serialize(DemoSettings::preset(demo)));
        // A refusal must name the path that was refused.
        if (!outcome.ok)
            QVERIFY2(outcome.error.contains(target.path), qPrintable(outcome.error));
    }

    void prepare_failedWrite_leavesTheOldFile()
    {
        QTemporaryDir dir;
        const QString before = makeDemoFolder(dir.filePath(QStringLiteral("a")), QStringLiteral("/x"));
        const QString settings = dir.filePath(QStringLiteral("config/demo/905.in4"));
        QVERIFY(DemoData::prepare(before, settings).ok);
        // Kept for the comparison at the end, when the same path must still hold exactly these
        // bytes.
        const QByteArray old = readBytes(settings);

        // A second demo folder makes prepare() want to rewrite the settings; with the first one it
        // would leave the file alone and the failure would not be reached.
        const QString after = makeDemoFolder(dir.filePath(QStringLiteral("b")), QStringLiteral("/x"));
        // Makes writes through SafeFile report failure for the call that follows.
        SafeFile::setWriteFailureForTests([](const QByteArray&) { return false; });
        const DemoData::Outcome outcome = DemoData::prepare(after, settings);
        // Cleared before the first check, because a failed QVERIFY returns at once and would leave
        // the hook in place for later tests.
        SafeFile::setWriteFailureForTests({});
        QVERIFY(!outcome.ok);
        QCOMPARE(readBytes(settings), old);
    }
};

// Files and paths need no window, so the tests run with a QCoreApplication and without a display.
QTEST_GUILESS_MAIN(DemoDataTest)
#include "test_demo_data.moc"
