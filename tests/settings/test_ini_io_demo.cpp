// SPDX-License-Identifier: MIT
// The demo's settings preset: the dialog's own defaults except what the demo needs, files that the
// build makes, a file that loads without a word, and the writer tool that puts it in place.
#include "tools/make_demo_settings/demo_settings.h"

#include "platform/dialogs/dialog_seam.h"
#include "platform/dialogs/message_box.h"
#include "tests/settings/ini_windows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using IniTest::Windows;
using SettingsFile::Field;
using SettingsFile::Settings;

namespace {

const QString kDemo = QStringLiteral(KARIO_BINARY_DIR "/demo");

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int runTool(const QStringList& args)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.start(QStringLiteral(MAKE_DEMO_SETTINGS_PATH), args);
    if (!tool.waitForFinished(30000))
        return -1;
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

/// Blocks 1 to 6, the options dialog's part of the file: all but the 208 fixed bytes of blocks 7 to 11.
QByteArray optionBlocks(const Settings& s)
{
    const QByteArray bytes = SettingsFile::serialize(s);
    return bytes.left(bytes.size() - (22 + 8 + 68 + 2 + 108));
}

} // namespace

class TestIniIoDemo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        MsgBox::beginTestMode();
        MsgBox::clearShown();
    }
    void cleanup() { DialogSeam::resetAll(); }

    void preset_isTheDialogsDesign_butForTheDemo()
    {
        const QString demo = QStringLiteral("/opt/kario/demo");
        Windows w;
        // The display model's defaults, which startup puts in place before the file is read.
        w.option.Check1().setValue(1);
        w.option.Command5(0).setBackColor(0xFFFFFF);
        w.option.Command5(1).setBackColor(0xC0FFC0);
        w.option.Command5(2).setBackColor(0xC0FFC0);
        Settings expected = w.gathered();

        // What the demo sets: its folders and sounds, gothic faces with the lead-in, the flagged
        // chimes, column 150 for the column rule, a fixed date and the plug-in.
        expected.folder.FareDataDir = demo;
        expected.folder.TapeDataDir = demo;
        expected.chimei.ChimeiFont = 0;
        expected.chimei.TsugiMode = 1;
        expected.chimei.TsugiFont = 0;
        auto& so = expected.sound;
        so.KeitouSound = demo + QStringLiteral("/sounds/route_set.wav");
        so.ResetSound = demo + QStringLiteral("/sounds/key_click.wav");
        so.StepSound = demo + QStringLiteral("/sounds/step.wav");
        so.StepColumn = 149;
        so.StepSound1 = demo + QStringLiteral("/sounds/step.wav");
        so.StepSound2 = demo + QStringLiteral("/sounds/step_bells.mid");
        so.StepSound3 = demo + QStringLiteral("/sounds/melody.mid");
        so.PreAlways = 0;
        so.PreByFlag = -1;
        so.PreSound = demo + QStringLiteral("/sounds/chime1.wav");
        so.PreSound1 = demo + QStringLiteral("/sounds/chime1.wav");
        so.PreSound2 = demo + QStringLiteral("/sounds/chime2.wav");
        so.PreSound3 = demo + QStringLiteral("/sounds/chime3.wav");
        expected.seiriken.PlgFile = demo + QStringLiteral("/plugins/kario_standard.4SP");
        expected.seiriken.FixedDate = QStringLiteral("2024/04/01");
        // The demo's own panel picture, without the printed 次は, for every backlight state.
        auto& p = expected.panel;
        p.PanelAuto = 0;
        p.PanelEach = -1;
        p.OffBuiltIn = p.On1BuiltIn = p.On2BuiltIn = 0;
        p.OffUser = p.On1User = p.On2User = -1;
        p.OffPanelFile = p.On1PanelFile = p.On2PanelFile = demo + QStringLiteral("/panels/panel905_demo.bmp");

        QCOMPARE(optionBlocks(DemoSettings::preset(demo)), optionBlocks(expected));
    }

    void preset_namesTheFilesTheBuildMakes()
    {
        const Settings s = DemoSettings::preset(kDemo);
        QVERIFY(QFileInfo::exists(QDir(s.folder.FareDataDir).filePath(QStringLiteral("1.hy3"))));
        QVERIFY(QFileInfo::exists(QDir(s.folder.TapeDataDir).filePath(QStringLiteral("1tp.csv"))));
        for (const QString& file :
             {s.sound.KeitouSound, s.sound.ResetSound, s.sound.StepSound, s.sound.StepSound1, s.sound.StepSound2,
              s.sound.StepSound3, s.sound.PreSound, s.sound.PreSound1, s.sound.PreSound2, s.sound.PreSound3,
              s.seiriken.PlgFile, s.panel.OffPanelFile, s.panel.On1PanelFile, s.panel.On2PanelFile})
            QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));
    }

    void preset_loadsWithoutAWord()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("905.in4"));
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            SettingsFile::write(out, DemoSettings::preset(kDemo));
        }
        Windows w;
        mdlIniIoEx::LoadIniFile(w.targets(), file);
        QVERIFY(MsgBox::shown().isEmpty());
        QCOMPARE(w.option.Combo6().ListIndex(), int16_t(1));
        QCOMPARE(w.option.Combo1().ListIndex(), int16_t(149));
        QVERIFY(w.option.Option2(3).Value());
        // The digit lists in front, the sliders moved so the stop-name control takes their values,
        // the panel just below the display.
        QVERIFY(w.log.contains(QStringLiteral("entry 1")));
        QCOMPARE(w.speed.value(), 30);
        QCOMPARE(w.wait.value(), 1000);
        QCOMPARE(w.panel.pos(), QPoint(0, 300));
        QCOMPARE(w.form.pos(), QPoint(0, 0));
        // The free zone's fares of −1 show as a lit 0.
        for (int i = 1; i <= 18; ++i)
            QCOMPARE(w.degit[static_cast<size_t>(i)]->ZeroMode(), int16_t(2));
    }

    void build_wroteThePresetInTheDemoFolder()
    {
        QCOMPARE(readFile(kDemo + QStringLiteral("/905.in4")), SettingsFile::serialize(DemoSettings::preset(kDemo)));
    }

    void tool_writesThePreset_andLeavesAUsersFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("905.in4"));
        QCOMPARE(runTool({dir.path(), file}), 0);
        QCOMPARE(readFile(file), SettingsFile::serialize(DemoSettings::preset(dir.path())));

        {
            QFile mine(file);
            QVERIFY(mine.open(QIODevice::WriteOnly | QIODevice::Truncate));
            mine.write("the user's own");
        }
        QCOMPARE(runTool({dir.path(), file, QStringLiteral("--keep-existing")}), 0);
        QCOMPARE(readFile(file), QByteArray("the user's own"));
    }

    void tool_refusesAFolderCodePage932CannotHold()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("905.in4"));
        QCOMPARE(runTool({QStringLiteral("/opt/caf\u00e9/demo"), file}), 1);
        QVERIFY(!QFileInfo::exists(file));
    }
};

QTEST_MAIN(TestIniIoDemo)
#include "test_ini_io_demo.moc"
