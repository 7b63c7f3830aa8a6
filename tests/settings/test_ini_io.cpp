// SPDX-License-Identifier: MIT
// mdlIniIoEx on the real options dialog, the real digit and stop-name controls, and plain widgets
// in place of the panel and the main window: round trips through the file, the first run, the
// order of restoring, damaged files and failed saves.
#include "settings/ini_io.h"

#include "controls/chimei.h"
#include "controls/degit.h"
#include "platform/base/safe_file.h"
#include "platform/dialogs/dialog_seam.h"
#include "platform/dialogs/message_box.h"
#include "settings/options.h"
#include "settings/options_layout.h"
#include "tests/settings/ini_windows.h"
#include "tests/settings/settings_image.h"
#include "tests/support/file_faults.h"
#include "tests/support/write_targets.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

#include <cmath>
#include <functional>
#include <memory>

#include <unistd.h>

using FileFaults::Hostile;
using IniTest::Windows;
using SettingsFile::Settings;

namespace {

/// Every stored value away from its design value.
void customise(Windows& w)
{
    frmOption& o = w.option;
    // The text mixes a backslash with Japanese characters, so the round trip also tests the
    // Shift-JIS coding. The last character, 表, ends in Shift-JIS on the byte 5C, the same as a
    // backslash, so code that works byte by byte would trip over it.
    o.Text2(0).setText(QStringLiteral("C:\\運賃表"));
    o.Text2(1).setText(QStringLiteral("/home/運転士/放送"));
    o.Check1().setValue(0);
    // The three bytes of each colour differ, so a colour saved with its bytes in another order
    // does not compare equal.
    o.Command5(0).setBackColor(0x010203);
    o.Command5(1).setBackColor(0x040506);
    o.Command5(2).setBackColor(0x070809);
    o.Combo2().setListIndex(11);
    o.Check2().setValue(1);
    o.Option3(1).setValue(true);
    o.Option3(6).setValue(true);
    o.Option3(2).setValue(true);
    o.Option3(5).setValue(true);
    for (int i = 0; i < 3; ++i)
        o.txtSelectPanel(i).setText(QStringLiteral("/pictures/パネル%1.gif").arg(i));
    o.Command8(0).setBackColor(0x111111);
    o.Command8(1).setBackColor(0x222222);
    o.Command8(2).setBackColor(0x333333);
    for (int i = 0; i < 5; ++i)
        o.Check3(i).setValue(1);
    o.Combo4(0).setListIndex(17);
    o.Combo4(1).setListIndex(3);
    o.Combo4(2).setListIndex(4);
    o.Combo4(3).setListIndex(5);
    o.Combo4(4).setListIndex(149);
    o.Command9(0).setBackColor(0x444444);
    o.Command9(1).setBackColor(0x555555);
    o.Command9(2).setBackColor(0x666666);
    o.Combo3().setListIndex(4);
    o.Check4().setValue(1);
    o.Combo6().setListIndex(2);
    o.Combo5().setListIndex(3);
    o.Check5().setValue(1);
    // The box numbers come from the layout's own list and go into the file names. Each box
    // therefore gets its own text, and two sound fields restored into each other's box would be
    // noticed.
    for (int i : OptionLayout::kSoundFileBoxes)
        o.txtSelectSound(i).setText(QStringLiteral("/sounds/音%1.wav").arg(i));
    o.Option6(0).setValue(true);
    o.Option2(1).setValue(true);
    o.Combo1().setListIndex(99);
    o.Option7(1).setValue(true);
    o.Option2(3).setValue(true);
    o.chkUseSeiriPrev().setValue(1);
    o.txtSeiriPlgDir().setText(QStringLiteral("/plugins/整理券.4SP"));
    o.Option4(2).setValue(true);
    o.Label10().setText(QStringLiteral("2010/12/31"));
    CustomColors colors{};
    // Seventeen different values, 0x100000 to 0x100010, so a shifted or swapped entry shows up.
    for (int i = 0; i < 17; ++i)
        colors[static_cast<size_t>(i)] = 0x100000 + i;
    o.setCustomColors(colors);
    // Digits are numbered from 1. The three remainders together are different for each of the 18
    // digits: digit 7 gets shift 3, zero mode 1 and fill 2. A value restored to the wrong digit
    // therefore changes the saved bytes.
    for (int i = 1; i <= 18; ++i) {
        w.degit[static_cast<size_t>(i)]->setShift(static_cast<int16_t>(i % 4));
        w.degit[static_cast<size_t>(i)]->setZeroMode(static_cast<int16_t>(i % 3));
        w.degit[static_cast<size_t>(i)]->setFillZero(static_cast<int16_t>(i % 5));
    }
    w.panel.move(30, 45);
    w.speed.setValue(500);
    w.wait.setValue(2500);
    w.lateNight.setChecked(true);
    w.preview.setChecked(true);
    w.entryMode = 1;
    w.form.move(12, 34);
    // Drops whatever the changes above logged, so a test that reads this log sees only its own
    // calls.
    w.log.clear();
}

/// The file's bytes split into its fields, by the documented layout.
QList<QByteArray> fieldsOf(const QByteArray& file)
{
    // Walks the layout slot by slot. An Int32 takes 4 bytes and the other types 2; for Text those
    // 2 bytes are a little-endian length and the text follows. The bytes 04 00 and four more make
    // one field of 6 bytes. The length is read without looking at the file's size, so this takes
    // complete files only.
    QList<QByteArray> out;
    qsizetype at = 0;
    for (const SettingsImage::Slot& slot : SettingsImage::layout()) {
        qsizetype size = slot.type == SettingsImage::Type::Int32 ? 4 : 2;
        if (slot.type == SettingsImage::Type::Text)
            size += qFromLittleEndian<uint16_t>(file.constData() + at);
        out.append(file.mid(at, size));
        at += size;
    }
    return out;
}

// Gives the text of the first box only, or an empty string when none was shown. A test that
// expects a message fails on the empty string, because it does not start with messageStart().
QString shownText()
{
    return MsgBox::shown().isEmpty() ? QString() : MsgBox::shown().first().text;
}

// Covers the message up to its description, which callers leave open. The line break after the
// number makes the match exact: the start for code 6 does not match a message with code 62.
QString messageStart(int code)
{
    return QStringLiteral("エラー Code:%1\r\n内容:").arg(code);
}

} // namespace

// Qt Test runs each private slot as a test, once for each row of the slot of the same name ending
// in _data. Most tests follow one pattern: fill one set of windows or edit a Settings value, put
// the file on disk, load it into windows and compare the serialized result, which covers all
// stored fields at once.
class TestIniIo : public QObject
{
    Q_OBJECT

private:
    // Shared by the whole run, so files of one test are still there in the next. Tests write what
    // they load beforehand, and missing.in4 must not be created by any of them.
    QTemporaryDir m_dir;

    QString path(const QString& name = QStringLiteral("905.in4")) const { return m_dir.filePath(name); }

    // A QVERIFY or QCOMPARE that fails here marks the test as failed but returns only from this
    // helper; the calling test goes on. The file is closed when f goes out of scope, so the bytes
    // are on disk for the caller.
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
    }

    // A file that cannot be opened reads as empty, so callers compare with contents that are not
    // empty.
    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    /// The bytes of a file saved from windows holding every custom value.
    QByteArray customFile()
    {
        // The windows live only for this call, and the file has its own name, so a test can fill
        // path() with something else. The bytes come from a real save, not from a stored sample,
        // and so follow the current layout.
        Windows a;
        customise(a);
        mdlIniIoEx::SaveIniFile(a.targets(), path(QStringLiteral("custom.in4")));
        return readFile(path(QStringLiteral("custom.in4")));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void init()
    {
        // Boxes are recorded from here on and do not wait for an answer. The list is emptied for
        // each test and each data row, which is what lets the tests count the boxes.
        MsgBox::beginTestMode();
        MsgBox::clearShown();
    }
    // Qt Test calls this after a failed test as well, so dialog settings made by one test do not
    // reach the next.
    void cleanup() { DialogSeam::resetAll(); }

    void saveThenLoad_restoresEveryValue()
    {
        Windows a;
        customise(a);
        mdlIniIoEx::SaveIniFile(a.targets(), path());
        const QByteArray bytes = readFile(path());
        // Ties the file to the serializer: what is on disk is exactly what the windows' values
        // serialize to. Without this check, the same mistake in saving and loading could cancel
        // out.
        QCOMPARE(bytes, SettingsFile::serialize(a.gathered()));

        Windows b;
        mdlIniIoEx::LoadIniFile(b.targets(), path());
        QCOMPARE(shownText(), QString());
        // The second set of windows started with design values, so equal bytes mean that each
        // stored field was both written and restored.
        QCOMPARE(SettingsFile::serialize(b.gathered()), bytes);
        // What the handlers made of the restored values.
        QVERIFY(!OptionControls::ownEnabled(&b.option.Frame3()));
        QVERIFY(OptionControls::ownEnabled(&b.option.Frame6(0)));
        for (int i = 0; i < 5; ++i)
            QVERIFY(OptionControls::ownEnabled(&b.option.Combo4(i)));
        QVERIFY(OptionControls::ownEnabled(&b.option.Check3(4)));
        QVERIFY(OptionControls::ownEnabled(&b.option.Frame10()));
        // The colours here and below are those customise() gave to Command8(0), Command8(2) and
        // Command9(0). Equal stored values would not show that they also reached the sample digit,
        // the live digits, the clock and the stop name.
        QCOMPARE(b.option.Q_Degit1().BackColor(), 0x111111);
        QCOMPARE(b.degit[7]->BackColor(), 0x111111);
        QCOMPARE(b.degit[7]->Value(), QVariant(QStringLiteral(" ")));
        QCOMPARE(b.clock[1]->DegitForeColor(), 0x333333);
        QCOMPARE(b.chimei.BackColor(), 0x444444);
        QCOMPARE(b.chimei.TsugiwaMode(), int16_t(2));
        QCOMPARE(b.chimei.TsugiwaFontMode(), int16_t(3));
        QVERIFY(b.chimei.TsugiwaBold());
        // The positions are saved in twips, 15 to the pixel, and have to come back as the same
        // pixels.
        QCOMPARE(b.panel.pos(), QPoint(30, 45));
        QCOMPARE(b.form.pos(), QPoint(12, 34));
    }

    void restoring_followsTheWindowsOrder()
    {
        // Made before the windows under test exist, so their log holds only what the load does.
        const QByteArray bytes = customFile();
        Windows b;
        // Only the second flag is set, which the log reports as state 1. Loading has to take the
        // state from the panel, as the row test below does for all three.
        b.backlight = {false, true, false};
        writeFile(path(), bytes);
        mdlIniIoEx::LoadIniFile(b.targets(), path());
        // The backlight runs for the panel's state once the pictures are back and before the digit
        // colours are; the plug-in gets the restored path; the entry frames come last on the
        // panel; every option is applied once everything is in place.
        QCOMPARE(b.log, QStringList({QStringLiteral("backlight 1 picture=/pictures/パネル2.gif digits=808080"),
                                     QStringLiteral("plug-in /plugins/整理券.4SP"), QStringLiteral("entry 1"),
                                     QStringLiteral("form"), QStringLiteral("SetProp")}));
    }

    void backlightRefresh_runsForThePanelsState_data()
    {
        QTest::addColumn<bool>("off");
        QTest::addColumn<bool>("on1");
        QTest::addColumn<int>("state");
        QTest::newRow("OFF") << true << false << 0;
        QTest::newRow("ON1") << false << true << 1;
        QTest::newRow("ON2") << false << false << 2;
    }

    void backlightRefresh_runsForThePanelsState()
    {
        QFETCH(bool, off);
        QFETCH(bool, on1);
        QFETCH(int, state);
        const QByteArray bytes = customFile();
        writeFile(path(), bytes);
        Windows b;
        // Exactly one of the three flags is set; the third follows from the other two, so the rows
        // need only two columns.
        b.backlight = {off, on1, !off && !on1};
        mdlIniIoEx::LoadIniFile(b.targets(), path());
        // The refresh must be the first entry. The space after the number ends it, and the rest of
        // the entry is left to the order test.
        QVERIFY(b.log.first().startsWith(QStringLiteral("backlight %1 ").arg(state)));
    }

    void firstRun_withoutFile_showsNothingAndChangesNothing()
    {
        Windows w;
        const QByteArray before = SettingsFile::serialize(w.gathered());
        mdlIniIoEx::LoadIniFile(w.targets(), path(QStringLiteral("missing.in4")));
        QCOMPARE(shownText(), QString());
        // Not even SetProp runs without a file. An existing but empty file is different: the test
        // of truncated files expects a message and SetProp for it.
        QVERIFY(w.log.isEmpty());
        QCOMPARE(SettingsFile::serialize(w.gathered()), before);
    }

    void firstShutdown_writes366Bytes_thatLoadWithoutAWord()
    {
        Windows w;
        mdlIniIoEx::SaveIniFile(w.targets(), path());
        QCOMPARE(shownText(), QString());
        const QByteArray bytes = readFile(path());
        QCOMPARE(bytes.size(), 366); // 356 + today's date in FixedDate
        // Skips the two length bytes in front of the text. A date such as 2010/12/31 takes ten
        // bytes, which makes the 366 out of 356.
        QCOMPARE(Sjis::decode(fieldsOf(bytes).at(static_cast<int>(SettingsFile::Field::FixedDate)).mid(2)),
                 w.option.Label10().text());

        // The lists of the stop-name page were never chosen: −1 goes out and comes back.
        Windows again;
        mdlIniIoEx::LoadIniFile(again.targets(), path());
        QCOMPARE(shownText(), QString());
        QCOMPARE(again.option.Combo6().ListIndex(), int16_t(-1));
        // Saving what was loaded must give the same file again, so values do not drift from one
        // run to the next.
        QCOMPARE(SettingsFile::serialize(again.gathered()), bytes);
    }

    void restoringInfoChecks_enablesTheirListsExactlyWhenTicked_data()
    {
        QTest::addColumn<int>("ticked");
        QTest::newRow("ticked") << 1;
        QTest::newRow("unticked") << 0;
    }

    void restoringInfoChecks_enablesTheirListsExactlyWhenTicked()
    {
        QFETCH(int, ticked);
        Windows w;
        // Starts from the windows' own values, so the file differs from them in no more than the
        // three flags set below.
        Settings s = w.gathered();
        s.degit.InfoStopOn = static_cast<int16_t>(ticked);
        s.degit.InfoColumnOn = static_cast<int16_t>(ticked);
        s.panel.AutoSeiriNum = static_cast<int16_t>(ticked);
        writeFile(path(), SettingsFile::serialize(s));
        mdlIniIoEx::LoadIniFile(w.targets(), path());
        const bool on = ticked != 0;
        QCOMPARE(OptionControls::ownEnabled(&w.option.Combo4(0)), on);
        QCOMPARE(OptionControls::ownEnabled(&w.option.Check3(4)), on);
        QCOMPARE(OptionControls::ownEnabled(&w.option.Combo4(3)), on);
        QCOMPARE(OptionControls::ownEnabled(&w.option.Combo4(4)), on);
        // This list is expected to stay disabled in both rows: the three flags must not enable
        // lists that belong to other checks.
        QCOMPARE(OptionControls::ownEnabled(&w.option.Combo4(1)), false);
        QCOMPARE(OptionControls::ownEnabled(&w.option.Frame3()), on);
    }

    void positions_areRestoredWithinTheRangeTheWindowsTake_data()
    {
        // The columns are 64 bits wide, so the rows can be written without overflow; the test
        // narrows them to the 32 bits of the file, which hold every value used here.
        QTest::addColumn<qint64>("ctlLeft");
        QTest::addColumn<qint64>("ctlTop");
        QTest::addColumn<qint64>("formLeft");
        QTest::addColumn<qint64>("formTop");
        QTest::addColumn<QPoint>("panel");
        QTest::addColumn<QPoint>("form");
        constexpr qint64 low = std::numeric_limits<int32_t>::min();
        constexpr qint64 high = std::numeric_limits<int32_t>::max();
        // Off every screen but in range: unchanged here; the windows bring them back when shown.
        QTest::newRow("off the screen, in range") << qint64(-150000) << qint64(45000) << qint64(45000) << qint64(-45)
                                                  << QPoint(-10000, 3000) << QPoint(3000, -3);
        // The file holds twips, 15 to the pixel, and the result is limited to 16000 pixels either
        // way. 3000000 twips are 200000 pixels and become 16000; -300000 twips are -20000 pixels
        // and become -16000. The row above stays inside: -150000 twips are -10000 pixels.
        QTest::newRow("beyond the range") << qint64(-3000000) << qint64(3000000) << qint64(1500000) << qint64(-300000)
                                          << QPoint(-16000, 16000) << QPoint(16000, -16000);
        QTest::newRow("32-bit ends") << low << high << high << low << QPoint(-16000, 16000) << QPoint(16000, -16000);
    }
    void positions_areRestoredWithinTheRangeTheWindowsTake()
    {
        QFETCH(qint64, ctlLeft);
        QFETCH(qint64, ctlTop);
        QFETCH(qint64, formLeft);
        QFETCH(qint64, formTop);
        QFETCH(QPoint, panel);
        QFETCH(QPoint, form);
        Windows w;
        Settings s = w.gathered();
        s.ctrlData.CtlLeft = static_cast<int32_t>(ctlLeft);
        s.ctrlData.CtlTop = static_cast<int32_t>(ctlTop);
        s.form.FormLeft = static_cast<int32_t>(formLeft);
        s.form.FormTop = static_cast<int32_t>(formTop);
        writeFile(path(), SettingsFile::serialize(s));
        mdlIniIoEx::LoadIniFile(w.targets(), path());
        QCOMPARE(w.panel.pos(), panel);
        QCOMPARE(w.form.pos(), form);
        // Written back as they stand, in twips, with no overflow on the way.
        const Settings saved = w.gathered();
        // Saving gives the limited position, not the one in the file: 16000 pixels go out as
        // 240000 twips, which fits easily into 32 bits.
        QCOMPARE(QPoint(saved.ctrlData.CtlLeft, saved.ctrlData.CtlTop), panel * 15);
        QCOMPARE(QPoint(saved.form.FormLeft, saved.form.FormTop), form * 15);
    }

    void damagedValue_keepsThatControl_restoresTheRest_data()
    {
        QTest::addColumn<int>("index");
        // The rows carry an index into the table, as a Damage holds functions and is no type a
        // test column knows. The names come from the same table, so a new entry there is a new
        // row.
        for (int i = 0; i < static_cast<int>(damages().size()); ++i)
            QTest::newRow(damages()[static_cast<size_t>(i)].name) << i;
    }

    void damagedValue_keepsThatControl_restoresTheRest()
    {
        QFETCH(int, index);
        const Damage& damage = damages()[static_cast<size_t>(index)];
        const QByteArray custom = customFile();
        // The valid file is read, one value is changed and the result is serialized again, so all
        // other fields and lengths stay right and only the range check on loading can object.
        Settings file = parseClean(custom);
        damage.apply(file);
        writeFile(path(), SettingsFile::serialize(file));

        Windows b;
        // Taken before the load: these are the values the controls hold when a damaged one is
        // refused.
        const Settings fresh = b.gathered();
        mdlIniIoEx::LoadIniFile(b.targets(), path());

        QCOMPARE(MsgBox::shown().size(), 1);
        QVERIFY2(shownText().startsWith(messageStart(damage.code)), qPrintable(shownText()));
        QCOMPARE(MsgBox::shown().first().caption, QString());
        // Everything but the damaged value came back; that one kept the control's own value.
        Settings expected = parseClean(custom);
        // The damaged field must equal the control's earlier value, neither the damaged nor the
        // custom one. With ScrollWait 3001 in the file, the expected wait is the one the fresh
        // windows had.
        damage.keep(expected, fresh);
        QCOMPARE(SettingsFile::serialize(b.gathered()), SettingsFile::serialize(expected));
        // The options are applied at the end even when a value was refused.
        QCOMPARE(b.log.last(), QStringLiteral("SetProp"));
    }

    void textThatDoesNotDecode_keepsItsBox_restoresTheRest()
    {
        const QByteArray custom = customFile();
        QList<QByteArray> fields = fieldsOf(custom);
        // The length 4 is right, so the next field is still found. The text itself is not: 81
        // opens a two-byte character in Shift-JIS and 20 cannot be its second byte.
        fields[0] = QByteArray::fromHex("0400"
                                        "8120"
                                        "8120");
        writeFile(path(), fields.join());

        Windows b;
        // A text that is neither the design value nor the one in the file, so the check below
        // shows that the box was left alone and not cleared.
        b.option.Text2(0).setText(QStringLiteral("mine"));
        mdlIniIoEx::LoadIniFile(b.targets(), path());
        QVERIFY(shownText().startsWith(messageStart(380)));
        QCOMPARE(b.option.Text2(0).text(), QStringLiteral("mine"));
        QCOMPARE(b.option.Text2(1).text(), QStringLiteral("/home/運転士/放送"));
        QCOMPARE(b.form.pos(), QPoint(12, 34));
    }

    void truncatedFile_restoresTheFieldsThatAreThere_data()
    {
        using SettingsFile::Field;
        QTest::addColumn<int>("fields");
        QTest::addColumn<int>("extra");
        QTest::newRow("empty") << 0 << 0;
        // Five bytes are the two of the length and three of the text, so the file ends in the
        // middle of a text whose length promises more.
        QTest::newRow("inside StepSound2") << static_cast<int>(Field::StepSound2) << 5;
        QTest::newRow("before the panel") << static_cast<int>(Field::EntryMode) << 0;
        // All fields but the last are whole, and of the last only its first byte is there.
        QTest::newRow("last byte missing") << SettingsFile::kFieldCount - 1 << 1;
    }

    void truncatedFile_restoresTheFieldsThatAreThere()
    {
        QFETCH(int, fields);
        QFETCH(int, extra);
        const QList<QByteArray> custom = fieldsOf(customFile());
        // The first whole fields, then some bytes of the next one. In the row for an empty file
        // both parts are empty.
        writeFile(path(), custom.mid(0, fields).join() + custom.value(fields).left(extra));

        Windows b;
        const QList<QByteArray> fresh = fieldsOf(SettingsFile::serialize(b.gathered()));
        mdlIniIoEx::LoadIniFile(b.targets(), path());

        QCOMPARE(MsgBox::shown().size(), 1);
        QVERIFY2(shownText().startsWith(messageStart(62)), qPrintable(shownText()));
        // A field that is only partly there counts as missing: everything from it onwards keeps
        // the fresh windows' values.
        QCOMPARE(SettingsFile::serialize(b.gathered()), custom.mid(0, fields).join() + fresh.mid(fields).join());
        // The comparison is strict because fields is a count and EntryMode an index. With as many
        // whole fields as EntryMode's index, EntryMode is the first one missing and its frames are
        // not set.
        QCOMPARE(b.log.contains(QStringLiteral("entry 1")), fields > static_cast<int>(SettingsFile::Field::EntryMode));
        QCOMPARE(b.log.last(), QStringLiteral("SetProp"));
    }

    void hostileFile_isReportedWithoutBlocking_data() { FileFaults::addHostileRows(); }
    void hostileFile_isReportedWithoutBlocking()
    {
        QFETCH(Hostile, kind);
        const QString file = path(QStringLiteral("hostile.in4"));
        // A check that fails returns before the removal at the end, so the file of an earlier row
        // may still be here.
        QFile::remove(file);
        QVERIFY(FileFaults::makeHostile(file, kind));
        Windows w;
        const QByteArray before = SettingsFile::serialize(w.gathered());
        {
            const FileFaults::HangGuard guard("LoadIniFile");
            mdlIniIoEx::LoadIniFile(w.targets(), file);
        }
        QVERIFY2(shownText().startsWith(messageStart(75)), qPrintable(shownText()));
        QCOMPARE(SettingsFile::serialize(w.gathered()), before);
        QFile::remove(file);
    }

    void unreadableFile_isReported()
    {
        // A folder exists but cannot be read as a file. It must give a message, unlike a missing
        // file, which is silent.
        QDir(m_dir.path()).mkdir(QStringLiteral("folder.in4"));
        Windows w;
        const QByteArray before = SettingsFile::serialize(w.gathered());
        mdlIniIoEx::LoadIniFile(w.targets(), path(QStringLiteral("folder.in4")));
        QVERIFY(shownText().startsWith(messageStart(75)));
        QCOMPARE(SettingsFile::serialize(w.gathered()), before);
    }

    void save_replacesTheWholeOldFile()
    {
        // The old file is longer than the new one by at least the thousand extra bytes. A save
        // that wrote over it without cutting it would leave a tail behind.
        writeFile(path(), customFile() + QByteArray(1000, 'x'));
        Windows w;
        mdlIniIoEx::SaveIniFile(w.targets(), path());
        QCOMPARE(readFile(path()), SettingsFile::serialize(w.gathered()));
    }

    void saveFailure_isReported_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("code");
        // An existing target that cannot be replaced gives 75; a target whose folder is not there
        // to hold it gives 76.
        QTest::newRow("a folder in the way") << QStringLiteral("taken.in4") << 75;
        QTest::newRow("parent is a file") << QStringLiteral("plain/905.in4") << 76;
        // An installed program of a user without a configuration folder has no place to save.
        QTest::newRow("no place at all") << QString() << 76;
    }

    void saveFailure_isReported()
    {
        QFETCH(QString, target);
        QFETCH(int, code);
        QDir(m_dir.path()).mkdir(QStringLiteral("taken.in4"));
        writeFile(path(QStringLiteral("plain")), "not a folder");
        Windows w;
        // The empty target goes in as it is. Through path() it would turn into the name of the
        // test's folder, which is a different case.
        mdlIniIoEx::SaveIniFile(w.targets(), target.isEmpty() ? QString() : path(target));
        QVERIFY2(shownText().startsWith(messageStart(code)), qPrintable(shownText()));
        // The file that stands where a folder was needed must not be touched. The check runs in
        // all rows.
        QCOMPARE(readFile(path(QStringLiteral("plain"))), QByteArray("not a folder"));
    }

    void startup_pluginThatIsThereButNotTaken_isSaidOnce_data()
    {
        QTest::addColumn<QString>("plugin");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("said");
        // Only the name is made here; the test itself writes the file before it loads. The message
        // depends on two things: the name must exist, as a file or a folder, and the answer must
        // be 0. A name that is gone is passed over in silence.
        const QString file = m_dir.filePath(QStringLiteral("broken.4SP"));
        QTest::newRow("a file that is no plug-in") << file << 0 << true;
        QTest::newRow("a folder") << m_dir.path() << 0 << true;
        QTest::newRow("a plug-in that is taken") << file << 2 << false;
        QTest::newRow("a plug-in that is gone") << m_dir.filePath(QStringLiteral("gone.4SP")) << 0 << false;
        QTest::newRow("none named") << QString() << 0 << false;
    }
    void startup_pluginThatIsThereButNotTaken_isSaidOnce()
    {
        QFETCH(QString, plugin);
        QFETCH(int, answer);
        QFETCH(bool, said);
        writeFile(m_dir.filePath(QStringLiteral("broken.4SP")), "not a plug-in");
        Windows a;
        a.option.txtSeiriPlgDir().setText(plugin);
        mdlIniIoEx::SaveIniFile(a.targets(), path());
        // Saving does not judge the plug-in's path; the message belongs to loading.
        QVERIFY(MsgBox::shown().isEmpty());

        Windows b;
        b.pluginAnswer = answer;
        mdlIniIoEx::LoadIniFile(b.targets(), path());
        // The plug-in is tried exactly once in each row, even with an empty name, so the silent
        // rows are not silent because the call was left out.
        QCOMPARE(b.log.count(QStringLiteral("plug-in ") + plugin), 1);
        QCOMPARE(MsgBox::shown().size(), said ? 1 : 0);
        if (said) {
            const MsgBox::Request& box = MsgBox::shown().first();
            QCOMPARE(box.caption, QStringLiteral("プラグインロードエラー"));
            QCOMPARE(box.text, QStringLiteral("指定したファイルはプラグインでないか、内容が不正です\r\n") + plugin);
            QCOMPARE(box.owner, &b.panel);
        }
    }

    void save_writesThroughLinks_refusesWhatIsNoFile_data() { WriteTargets::addRows(); }
    void save_writesThroughLinks_refusesWhatIsNoFile()
    {
        QFETCH(WriteTargets::Kind, kind);
        // A folder of its own for each row, so links and targets of one kind do not meet those of
        // another.
        QTemporaryDir dir;
        KARIO_MAKE_WRITE_TARGET(target, dir.path(), QStringLiteral("905.in4"), kind);
        Windows w;
        mdlIniIoEx::SaveIniFile(w.targets(), target.path);
        // No message counts as a claim that the file was written. The macro below gets that claim
        // together with the expected bytes.
        const bool written = MsgBox::shown().isEmpty();
        KARIO_VERIFY_WRITE_TARGET(target, written, SettingsFile::serialize(w.gathered()));
        if (!written) {
            QCOMPARE(MsgBox::shown().size(), 1);
            QVERIFY2(shownText().startsWith(messageStart(75)), qPrintable(shownText()));
            QVERIFY2(shownText().contains(target.path + QStringLiteral("：通常のファイルではありません")),
                     qPrintable(shownText()));
        }
    }

    void viewFile_writesThroughLinks_refusesWhatIsNoFile_data() { WriteTargets::addRows(); }
    void viewFile_writesThroughLinks_refusesWhatIsNoFile()
    {
        QFETCH(WriteTargets::Kind, kind);
        QTemporaryDir dir;
        KARIO_MAKE_WRITE_TARGET(target, dir.path(), QStringLiteral("905-view.ini"), kind);
        Windows w;
        // The same kinds of target as for the settings file. The contents come from the choice
        // passed in, so the expected bytes are made by ViewSettings::format() and not from the
        // windows.
        mdlIniIoEx::SaveViewFile(w.targets(), target.path, {3, true});
        const bool written = MsgBox::shown().isEmpty();
        KARIO_VERIFY_WRITE_TARGET(target, written, ViewSettings::format({3, true}));
        if (!written) {
            QCOMPARE(MsgBox::shown().size(), 1);
            QVERIFY2(shownText().startsWith(messageStart(75)), qPrintable(shownText()));
            QVERIFY2(shownText().contains(target.path + QStringLiteral("：通常のファイルではありません")),
                     qPrintable(shownText()));
        }
    }

    void viewFile_writeThatFails_isSaidOnce_andKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("905-view.ini"));
        Windows w;
        // This save must succeed, as it makes the old file that the failed one has to keep.
        mdlIniIoEx::SaveViewFile(w.targets(), path, {4, false});
        QVERIFY(MsgBox::shown().isEmpty());
        SafeFile::setWriteFailureForTests([](const QByteArray&) { return false; });
        mdlIniIoEx::SaveViewFile(w.targets(), path, {2, true});
        // Taken off before the checks: a failed check leaves the test at once, and the hook would
        // then make the saves of later tests fail.
        SafeFile::setWriteFailureForTests({});
        QCOMPARE(MsgBox::shown().size(), 1);
        QVERIFY2(shownText().startsWith(messageStart(75)), qPrintable(shownText()));
        QVERIFY2(shownText().contains(path + QStringLiteral("：デバイスに空き領域がありません")),
                 qPrintable(shownText()));
        // The parentheses keep the comma inside the braces from splitting the macro's arguments.
        QCOMPARE(ViewSettings::read(path), (ViewSettings::Choice{4, false}));
    }

    void saveFailure_leavesTheOldFileAsItWas()
    {
        if (geteuid() == 0)
            QSKIP("file permissions do not bind the superuser");
        const QString folder = path(QStringLiteral("locked"));
        QDir().mkpath(folder);
        const QString file = folder + QStringLiteral("/905.in4");
        const QByteArray old = customFile();
        writeFile(file, old);
        // The folder can still be entered and read, but no file can be created or replaced in it.
        // The old file itself stays writable, so a save that wrote straight into it would succeed
        // and fail this test.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        Windows w;
        mdlIniIoEx::SaveIniFile(w.targets(), file);
        // Write access comes back before the checks, so the temporary folder can be removed even
        // if one of them fails.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(shownText().startsWith(messageStart(75)));
        QCOMPARE(readFile(file), old);
    }

    void saveThatCannotBeWritten_keepsTheOldFileByteForByte_data()
    {
        QTest::addColumn<bool>("realFullDisk");
        QTest::newRow("a full 16 KiB tmpfs") << true;
        QTest::newRow("a write that fails at the flush") << false;
    }
    void saveThatCannotBeWritten_keepsTheOldFileByteForByte()
    {
        QFETCH(bool, realFullDisk);
        FileFaults::SmallTmpfs fs;
        QString folder = m_dir.path();
        if (realFullDisk) {
            KARIO_REQUIRE_SMALL_TMPFS(fs);
            folder = fs.path();
        }
        const QString file = folder + QStringLiteral("/905.in4");
        const QByteArray old = customFile();
        // The old file has to be in place before the disk is filled or the hook is set, as this
        // write would fail otherwise.
        writeFile(file, old);
        if (realFullDisk)
            QVERIFY(fs.fill());
        else
            SafeFile::setWriteFailureForTests([](const QByteArray&) { return false; });

        Windows w;
        mdlIniIoEx::SaveIniFile(w.targets(), file);
        SafeFile::setWriteFailureForTests({});
        QCOMPARE(MsgBox::shown().size(), 1);
        QVERIFY2(shownText().startsWith(messageStart(75)), qPrintable(shownText()));
        QCOMPARE(readFile(file), old);
        // No temporary file may stay behind. This is checked only on the small disk, because the
        // shared folder also holds the files of other tests.
        if (realFullDisk)
            QCOMPARE(fs.entries(), QStringList{QStringLiteral("905.in4")});
    }

    void save_removesTheTemporaryFileOfAKilledSave_onlyWhenStale()
    {
        const QString folder = path(QStringLiteral("killed"));
        QVERIFY(QDir().mkpath(folder));
        // Both names have the form of a temporary file made for the save: the target's name, a dot
        // and six letters.
        const QString stale = folder + QStringLiteral("/905.in4.kQmZtR");
        const QString young = folder + QStringLiteral("/905.in4.XyWvUt");
        for (const QString& leftover : {stale, young}) {
            writeFile(leftover, customFile());
            QFile f(leftover);
            // Setting the time needs an open file, and ReadWrite opens it without cutting its
            // contents.
            QVERIFY(f.open(QIODevice::ReadWrite));
            // The stale file is 7200 seconds old and the young one 60, so the age limit must lie
            // between the two. A young file may belong to a save that is still running and has to
            // stay.
            const qint64 seconds = leftover == stale ? 2 * 3600 : 60;
            QVERIFY(
                f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-seconds), QFileDevice::FileModificationTime));
        }
        Windows w;
        mdlIniIoEx::SaveIniFile(w.targets(), folder + QStringLiteral("/905.in4"));
        QVERIFY(MsgBox::shown().isEmpty());
        QVERIFY(!QFileInfo::exists(stale));
        QVERIFY(QFileInfo::exists(young));
        QCOMPARE(readFile(folder + QStringLiteral("/905.in4")), SettingsFile::serialize(w.gathered()));
    }

    void path_isBesideTheExecutable_orInTheConfigFolder()
    {
        // The name follows the executable, so it changes if this test program is renamed.
        QCOMPARE(mdlIniIoEx::fileName(), QStringLiteral("test_ini_io.in4"));
        const QString folder = QCoreApplication::applicationDirPath();
        const QString beside = QDir(folder).filePath(mdlIniIoEx::fileName());
        const QString config =
            QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath(mdlIniIoEx::fileName());
        // The folder of the executable wins when it can be written to; otherwise the user's
        // configuration folder is used. Which branch is tested depends on where the test runs.
        QCOMPARE(mdlIniIoEx::savePath(), QFileInfo(folder).isWritable() ? beside : config);
        QCOMPARE(mdlIniIoEx::loadPath(), mdlIniIoEx::savePath());
    }

    void pathOverride_isReadAndWritten_untilCleared()
    {
        // Read before the override is set, to compare with once it has been cleared.
        const QString usual = mdlIniIoEx::savePath();
        QTemporaryDir dir;
        const QString started = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        // A relative name is taken from the folder the program was started in.
        mdlIniIoEx::setPathOverride(QStringLiteral("mine.in4"));
        QCOMPARE(mdlIniIoEx::savePath(), dir.filePath(QStringLiteral("mine.in4")));
        QCOMPARE(mdlIniIoEx::loadPath(), dir.filePath(QStringLiteral("mine.in4")));

        Windows w;
        // Without a path argument the save goes to savePath(), and so to the override.
        mdlIniIoEx::SaveIniFile(w.targets());
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("mine.in4"))));
        mdlIniIoEx::setPathOverride(QString());
        // The working folder is left before dir goes out of scope and removes it.
        QVERIFY(QDir::setCurrent(started));
        QCOMPARE(mdlIniIoEx::savePath(), usual);
    }

private:
    // One way to spoil a valid file, with the message code expected for it. apply() changes the
    // value that is written to the file, and keep() corrects the expected result by the same
    // field; the two must name the same member.
    struct Damage
    {
        const char* name;
        int code;
        std::function<void(Settings&)> apply;
        /// Puts back into the expected values what the control kept.
        std::function<void(Settings&, const Settings& fresh)> keep;
    };

    static const std::vector<Damage>& damages()
    {
        // Built once and kept, so the index and the name stay valid from the making of the rows to
        // the test. The values lie just outside what is accepted: an info check may be 1 but not
        // 2. The speed shows two codes: 40000 is above 32767 and gives 6, while 0 fits 16 bits but
        // is refused with 380.
        static const std::vector<Damage> list{
            {"numbering style past the list", 380, [](Settings& s) { s.panel.SeiriNumStyle = 12; },
             [](Settings& s, const Settings& f) { s.panel.SeiriNumStyle = f.panel.SeiriNumStyle; }},
            {"data column 151", 380, [](Settings& s) { s.degit.InfoColumn = 150; },
             [](Settings& s, const Settings& f) { s.degit.InfoColumn = f.degit.InfoColumn; }},
            {"lead-in mode 3", 380, [](Settings& s) { s.chimei.TsugiMode = 3; },
             [](Settings& s, const Settings& f) { s.chimei.TsugiMode = f.chimei.TsugiMode; }},
            {"stepping column -2", 380, [](Settings& s) { s.sound.StepColumn = -2; },
             [](Settings& s, const Settings& f) { s.sound.StepColumn = f.sound.StepColumn; }},
            {"info check 2", 380, [](Settings& s) { s.degit.InfoStopOn = 2; },
             [](Settings& s, const Settings& f) { s.degit.InfoStopOn = f.degit.InfoStopOn; }},
            {"option 1", 380, [](Settings& s) { s.panel.PanelEach = 1; },
             [](Settings& s, const Settings& f) { s.panel.PanelEach = f.panel.PanelEach; }},
            {"colour with a high byte", 380, [](Settings& s) { s.chimei.ChimeiBack = 0x01000000; },
             [](Settings& s, const Settings& f) { s.chimei.ChimeiBack = f.chimei.ChimeiBack; }},
            {"speed past 16 bits", 6, [](Settings& s) { s.ctrlData.ScrollSpeed = 40000; },
             [](Settings& s, const Settings& f) { s.ctrlData.ScrollSpeed = f.ctrlData.ScrollSpeed; }},
            {"speed 0", 380, [](Settings& s) { s.ctrlData.ScrollSpeed = 0; },
             [](Settings& s, const Settings& f) { s.ctrlData.ScrollSpeed = f.ctrlData.ScrollSpeed; }},
            {"wait 3001", 380, [](Settings& s) { s.ctrlData.ScrollWait = 3001; },
             [](Settings& s, const Settings& f) { s.ctrlData.ScrollWait = f.ctrlData.ScrollWait; }},
            {"entry mode 2", 380, [](Settings& s) { s.ctrlData.EntryMode = 2; },
             [](Settings& s, const Settings& f) { s.ctrlData.EntryMode = f.ctrlData.EntryMode; }},
        };
        return list;
    }

    static Settings parseClean(const QByteArray& bytes)
    {
        // Reads from memory with the same reader as a file on disk. The data must be set before
        // the buffer is opened, as QBuffer does not take it afterwards.
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        Settings s;
        const SettingsFile::ReadResult r = SettingsFile::read(buffer, s);
        // Missing fields and refused values both end the whole run. QVERIFY cannot be used here,
        // since it returns without a value, and a test built on a bad starting file would prove
        // nothing.
        if (!r.complete() || !r.issues.isEmpty())
            qFatal("the custom file does not read cleanly");
        return s;
    }
};

// Makes the main function with the application object that the widgets need. The moc file is
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(TestIniIo)
#include "test_ini_io.moc"
