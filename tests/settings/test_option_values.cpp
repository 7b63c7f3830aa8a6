// SPDX-License-Identifier: MIT
// The options dialog's values without the dialog: a settings file loaded into them gives the same
// values and the same refusals as the same file loaded into the dialog, and a dialog built later
// that takes them over is the dialog the file would have given (values, enabled and shown states,
// digit preview, custom colours).
#include "settings/option_values.h"

#include "controls/degit.h"
#include "settings/ini_io.h"
#include "settings/options.h"
#include "settings/options_layout.h"
#include "settings/settings_record.h"
#include "tests/settings/ini_windows.h"

#include <QBuffer>
#include <QTest>

#include <functional>

using IniTest::Windows;
using SettingsFile::Settings;

namespace {

/// The settings file's bytes with a change to the design values, cut after `keep` bytes (−1: whole).
QByteArray fileWith(const std::function<void(Settings&)>& change, int keep = -1)
{
    // Starts from the values of freshly built windows, so a row's file differs from the design
    // only in what `change` sets.
    Windows design;
    Settings s = design.gathered();
    change(s);
    QByteArray bytes = SettingsFile::serialize(s);
    // A `keep` of 0 gives an empty file; only a negative number means whole.
    return keep < 0 ? bytes : bytes.left(keep);
}

// The result is needed together with the settings: it tells SetOptionInfo which fields were really
// read and usable.
SettingsFile::ReadResult readInto(const QByteArray& bytes, Settings& s)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return SettingsFile::read(buffer, s);
}

/// Blocks 1 to 6 and the custom colours, as saving writes them.
QByteArray optionBytes(const mdlIniIoEx::Targets& targets)
{
    // A fresh record, so fields that GetOptionInfo does not fill have the same defaults on both
    // sides of a comparison.
    Settings s;
    mdlIniIoEx::GetOptionInfo(targets, s);
    // The dialog is used when both are set. With no dialog, `values` must not be null.
    s.customColors = targets.option ? targets.option->customColors() : targets.values->customColors();
    return SettingsFile::serialize(s);
}

// As texts the failures can be compared in one step, and their number, order, codes and
// descriptions must all agree.
QStringList failureTexts(const mdlIniIoEx::Failures& failures)
{
    QStringList texts;
    for (const mdlIniIoEx::Failure& f : failures)
        texts << QStringLiteral("%1 %2").arg(int(f.code)).arg(f.description);
    return texts;
}

/// Every control's own enabled and shown state, by key.
QStringList controlStates(const frmOption& option)
{
    QStringList states;
    for (const OptionLayout::ControlSpec& spec : OptionLayout::controls()) {
        const QString key = OptionLayout::controlKey(spec.name, spec.index);
        const QWidget* widget = option.control(key);
        // isHidden() tells whether the control itself was hidden. isVisible() would be false for
        // all controls, as the dialog is never shown here.
        states << QStringLiteral("%1 %2 %3").arg(key).arg(OptionControls::ownEnabled(widget)).arg(widget->isHidden());
    }
    return states;
}

} // namespace

// The dialog is the yardstick: OptionValues must give what the dialog gives for the same file, and
// no expected values are written out by hand.
class OptionValuesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Nothing is loaded on either side. Clearing `option` and setting `values` is what sends the
    // calls to the stand-alone values.
    void design_isTheBuiltDialogs()
    {
        Windows dialog;
        Windows values;
        OptionValues v;
        mdlIniIoEx::Targets t = values.targets();
        t.option = nullptr;
        t.values = &v;
        QCOMPARE(optionBytes(t), optionBytes(dialog.targets()));
    }

    void load_givesTheDialogsValuesAndRefusals_andTheDialogTakesThemOver_data()
    {
        QTest::addColumn<QByteArray>("file");
        // The file is built when the row is added, so the test itself receives only bytes.
        const auto row = [](const char* name, const std::function<void(Settings&)>& change, int keep = -1) {
            QTest::newRow(name) << fileWith(change, keep);
        };
        row("no change", [](Settings&) {});
        row("every kind changed", [](Settings& s) {
            s.folder.FareDataDir = QStringLiteral("/data/運賃");
            s.panel.AutoSeiriNum = 1;
            s.panel.SeiriColorOn1 = 0x123456;
            s.panel.SeiriNumStyle = 11;
            s.panel.SeiriZeroPad = 1;
            s.panel.PanelAuto = 0;
            s.panel.PanelEach = -1;
            s.panel.On2User = -1;
            s.panel.On2BuiltIn = 0;
            s.panel.On2PanelFile = QStringLiteral("/pictures/on2.bmp");
            s.degit.DegitBack = 0x111111;
            s.degit.InfoStopOn = 1;
            s.degit.InfoStopCell = 17;
            s.degit.InfoColumnOn = 1;
            s.degit.InfoColumn = 149;
            s.chimei.ChimeiFont = 2;
            s.chimei.TsugiMode = 1;
            s.sound.StepByColumn = -1;
            s.sound.StepAlways = 0;
            s.sound.StepColumn = 3;
            s.sound.PreSound2 = QStringLiteral("chime2.wav");
            s.seiriken.UsePreview = 1;
            s.seiriken.DateFixed = -1;
            s.seiriken.DateEachPrint = 0;
            s.seiriken.FixedDate = QStringLiteral("2001/02/03");
            s.customColors[4] = 0x00FF00;
        });
        // The reader does not judge list indexes, so these reach the controls. The row above uses
        // 11, 17 and 149 for the first three; here they are one higher.
        row("lists past their items", [](Settings& s) {
            s.panel.SeiriNumStyle = 12;
            s.degit.InfoStopCell = 18;
            s.degit.InfoColumn = 150;
            s.degit.InfoKeitouCell = -2;
            s.chimei.ChimeiFont = 99;
            s.chimei.TsugiMode = 3;
            s.sound.StepColumn = 1000;
        });
        // Each 0 is a valid option value by itself, so the reader takes them all; only the group
        // as a whole is unusual.
        row("nothing selected in a group", [](Settings& s) {
            s.panel.PanelAuto = 0;
            s.panel.PanelEach = 0;
            s.seiriken.DateEachPrint = 0;
            s.seiriken.DateAtKeitou = 0;
            s.seiriken.DateFixed = 0;
        });
        // Each −1 is valid by itself too. Which option stays selected depends on the order of
        // assignment, and both sides must end up with the same one.
        row("everything selected in a group", [](Settings& s) {
            s.panel.OffBuiltIn = -1;
            s.panel.OffUser = -1;
            s.sound.PreSync = -1;
            s.sound.PreAsync = -1;
            s.seiriken.DateEachPrint = -1;
            s.seiriken.DateAtKeitou = -1;
            s.seiriken.DateFixed = -1;
        });
        // 40000 bytes are below the format's limit of 65535, so the file carries both texts whole
        // and the limit met is the control's.
        row("texts longer than a text box takes", [](Settings& s) {
            s.folder.TapeDataDir = QString(40000, QLatin1Char('a'));
            s.seiriken.FixedDate = QString(40000, QLatin1Char('b'));
        });
        row("checks flipped twice over", [](Settings& s) {
            s.panel.AutoSeiriNum = 1;
            for (int16_t* on : {&s.degit.InfoStopOn, &s.degit.InfoSeiriOn, &s.degit.InfoKeitouOn, &s.degit.InfoColumnOn})
                *on = 1;
            s.degit.InfoStopFromZero = 1;
        });
        // The cut counts bytes from the start of the file, texts included, so longer design texts
        // would move it to an earlier field.
        row("cut in block 3", [](Settings& s) { s.panel.AutoSeiriNum = 1; }, 120);
        row("cut in block 5", [](Settings& s) { s.sound.StepAsync = -1; }, 240);
    }
    void load_givesTheDialogsValuesAndRefusals_andTheDialogTakesThemOver()
    {
        QFETCH(QByteArray, file);
        Settings s;
        // The file is read once and the result used for both loads, so any difference comes from
        // the loading and not from the reader.
        const SettingsFile::ReadResult read = readInto(file, s);

        Windows direct;
        mdlIniIoEx::Failures directFailures;
        mdlIniIoEx::SetOptionInfo(direct.targets(), s, read, directFailures);

        Windows held;
        OptionValues values;
        mdlIniIoEx::Targets t = held.targets();
        t.option = nullptr;
        t.values = &values;
        mdlIniIoEx::Failures heldFailures;
        mdlIniIoEx::SetOptionInfo(t, s, read, heldFailures);

        // A refusal must be reported the same way in both loads, before the values are compared at
        // all.
        QCOMPARE(failureTexts(heldFailures), failureTexts(directFailures));
        QCOMPARE(optionBytes(t), optionBytes(direct.targets()));

        // Declared before the dialog and so destroyed after it: `later` never outlives the widget
        // it was given.
        QWidget owner;
        frmOption later(&owner);
        mdlIniIoEx::takeOver(later, values);
        // Copies the held targets but points them at the new dialog, so optionBytes() reads the
        // controls and not the values.
        mdlIniIoEx::Targets laterTargets = held.targets();
        laterTargets.option = &later;
        QCOMPARE(optionBytes(laterTargets), optionBytes(direct.targets()));
        // Equal bytes do not prove this: enabled and hidden states are not part of the file and
        // must be right after the takeover too.
        QCOMPARE(controlStates(later), controlStates(direct.option));
        for (const auto colour : {&Q_Degit::BackColor, &Q_Degit::BaseForeColor, &Q_Degit::DegitForeColor})
            QCOMPARE((later.Q_Degit1().*colour)(), (direct.option.Q_Degit1().*colour)());
    }

    void writes_refuseWhatTheControlsRefuse()
    {
        OptionValues v;
        QVERIFY_THROWS_EXCEPTION(RuntimeError, v.Combo2().setListIndex(12));
        // A refused write changes nothing: the index is still the one from before.
        QCOMPARE(v.Combo2().ListIndex(), int16_t(0));
        QVERIFY_THROWS_EXCEPTION(RuntimeError, v.Check1().setValue(3));
        // The check itself takes 2, although the settings reader accepts only 0 and 1 from a file.
        v.Check1().setValue(2);
        QCOMPARE(v.Check1().Value(), int16_t(2));
        // Selecting one clears the others of its frame only; clearing one leaves the others.
        v.Option4(2).setSelected(true);
        QVERIFY(v.Option4(2).selected() && !v.Option4(0).selected() && !v.Option4(1).selected());
        v.Option4(2).setSelected(false);
        QVERIFY(!v.Option4(0).selected() && !v.Option4(1).selected() && !v.Option4(2).selected());
        // Options 0 and 6 share a name but not a frame, so selecting one must not touch the other:
        // grouping goes by frame.
        const bool panelAuto = v.Option3(0).selected();
        v.Option3(6).setSelected(true);
        QCOMPARE(v.Option3(0).selected(), panelAuto);
        // Asking a frame for a text is a mistake in the program and not a refused value, hence
        // logic_error and not RuntimeError.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, v.cell(u"Frame1", 0).text());
    }
};

// Real dialogs are built here, so the tests need a full widget application.
QTEST_MAIN(OptionValuesTest)
#include "test_option_values.moc"
