// SPDX-License-Identifier: MIT
// Tests of SetProp on real display controls.
#include "controls/chimei.h"
#include "controls/degit.h"
#include "settings/set_prop.h"
#include "tests/settings/fake_display_options.h"

#include <QLabel>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// Calls SetProp on real labels, digit controls and a stop-name control, then reads back what it
// wrote. DisplayTargets owns the controls and fills a SetPropTargets with raw pointers to them and
// with callbacks that log their calls. Each test sets values in a FakeDisplayOptions, passes it
// with the targets to SetProp and checks the controls, the log or both. The callbacks capture
// this, so an instance has to stay where it was built.
struct DisplayTargets
{
    DisplayTargets()
    {
        // Makes 19 labels and 19 digits so that indexes match the display's numbering from 1 to
        // 18; index 0 is a spare.
        for (int i = 0; i <= 18; ++i) {
            labels.push_back(std::make_unique<QLabel>());
            digits.push_back(std::make_unique<Q_Degit>());
            targets.lblSeiriNum[i] = labels.back().get();
            targets.Degit[i] = digits.back().get();
        }
        for (auto& clock : clocks)
            clock = std::make_unique<Q_Degit>();
        targets.TimeDegit = {clocks[0].get(), clocks[1].get()};
        targets.ChimeiCtl = &chimei;
        targets.SeirikenNumSet = [this](int16_t style, int16_t lead) {
            calls.append(QStringLiteral("SeirikenNumSet(%1,%2)").arg(style).arg(lead));
        };
        // Exactly one index answers true, or none at all when backlight is -1.
        targets.Option4 = [this](int i) { return i == backlight; };
        targets.Option4_Click = [this](int16_t state) {
            calls.append(QStringLiteral("Option4_Click(%1)").arg(state));
            // Samples label 1 at the moment of the call, which lets a test prove that the colours
            // were written before the handler ran.
            colourAtClick = LabelColor::get(*labels[1]);
        };
    }

    /// What SetProp leaves on the display, as one text.
    QStringList snapshot() const
    {
        // Gives 18 label lines, 18 digit lines and one for the stop-name control, 37 in all. The
        // clock digits and the call log are not included.
        QStringList out;
        for (int i = 1; i <= 18; ++i)
            out.append(QStringLiteral("L%1 %2 %3").arg(i).arg(!labels[i]->isHidden()).arg(LabelColor::get(*labels[i])));
        for (int i = 1; i <= 18; ++i)
            out.append(QStringLiteral("D%1 %2 %3 %4")
                           .arg(i)
                           .arg(digits[i]->BackColor())
                           .arg(digits[i]->BaseForeColor())
                           .arg(digits[i]->DegitForeColor()));
        out.append(QStringLiteral("C %1 %2 %3 %4 %5 %6 %7 %8")
                       .arg(chimei.BackColor())
                       .arg(chimei.ForeColor())
                       .arg(chimei.FontMode())
                       .arg(chimei.FontBold())
                       .arg(chimei.TsugiwaMode())
                       .arg(chimei.TsugiwaColor())
                       .arg(chimei.TsugiwaFontMode())
                       .arg(chimei.TsugiwaBold()));
        return out;
    }

    std::vector<std::unique_ptr<QLabel>> labels;
    std::vector<std::unique_ptr<Q_Degit>> digits;
    std::unique_ptr<Q_Degit> clocks[2];
    ChimeiCtl_DX chimei;
    SetPropTargets targets;
    int backlight = 0;
    QStringList calls;
    // Negative, so it differs from every colour the tests expect and reveals a handler that was
    // not called.
    int32_t colourAtClick = -1;
};

} // namespace

class SetPropTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hiddenLabels_areStillNumberedAndColoured()
    {
        DisplayTargets d;
        FakeDisplayOptions options;
        // Labels without a parent start out hidden, so this pass mainly shows that numbering and
        // colouring go on regardless; the second pass, with check1 at 1, shows that the switch has
        // an effect.
        options.check1 = 0;
        options.combo2 = 7;
        options.check2 = 1;
        options.command5 = {0x123456, 0x00FF00, 0x0000FF};
        SetProp(options, d.targets);
        for (int i = 1; i <= 18; ++i) {
            QVERIFY(d.labels[i]->isHidden());
            QCOMPARE(LabelColor::get(*d.labels[i]), 0x123456);
        }
        // The 7 and the 1 are combo2 and check2 passed through. Backlight 0 is selected by
        // default, hence the first colour of command5 above and the final call with 0.
        QCOMPARE(d.calls, (QStringList{QStringLiteral("SeirikenNumSet(7,1)"), QStringLiteral("Option4_Click(0)")}));

        options.check1 = 1;
        SetProp(options, d.targets);
        for (int i = 1; i <= 18; ++i)
            QVERIFY(!d.labels[i]->isHidden());
    }

    void listsWithoutSelection_reachTheStopNameControl()
    {
        DisplayTargets d;
        FakeDisplayOptions options; // Combo3, Combo5, Combo6 without a selection
        options.check4 = 1;
        options.check5 = 2; // greyed is not ticked
        options.command9 = {0x101010, 0x202020, 0x303030};
        // A value other than 0 beforehand, so that the 0 checked below must come from SetProp and
        // not from the control's initial state.
        d.chimei.setTsugiwaMode(2);
        SetProp(options, d.targets);
        // The missing selection arrives as -1 and both font modes keep it as it is.
        QCOMPARE(d.chimei.FontMode(), int16_t(-1));
        QCOMPARE(d.chimei.TsugiwaFontMode(), int16_t(-1));
        QCOMPARE(d.chimei.TsugiwaMode(), int16_t(0)); // the control stores 0 for −1
        QCOMPARE(d.chimei.FontBold(), true);
        QCOMPARE(d.chimei.TsugiwaBold(), false);
        QCOMPARE(d.chimei.BackColor(), 0x101010);
        QCOMPARE(d.chimei.ForeColor(), 0x202020);
        QCOMPARE(d.chimei.TsugiwaColor(), 0x303030);
    }

    void selectedBacklight_colourAndHandler_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int32_t>("colour");
        QTest::addColumn<int>("handled");
        QTest::newRow("OFF") << 0 << int32_t(0x111111) << 0;
        QTest::newRow("ON1") << 1 << int32_t(0x222222) << 1;
        // With backlight at -1 no index matches: the label colour becomes 0 although command5
        // holds three others, and the handler still gets 2.
        QTest::newRow("ON2") << 2 << int32_t(0x333333) << 2;
        // None selected: black labels, and the handler runs for ON2.
        QTest::newRow("none") << -1 << int32_t(0) << 2;
    }
    void selectedBacklight_colourAndHandler()
    {
        QFETCH(int, selected);
        QFETCH(int32_t, colour);
        QFETCH(int, handled);
        DisplayTargets d;
        d.backlight = selected;
        FakeDisplayOptions options;
        options.command5 = {0x111111, 0x222222, 0x333333};
        SetProp(options, d.targets);
        QCOMPARE(d.colourAtClick, colour); // written before the handler runs
        QCOMPARE(d.calls.last(), QStringLiteral("Option4_Click(%1)").arg(handled));
    }

    void everyDigit_clockDigitsIncluded_takesTheDigitColours()
    {
        DisplayTargets d;
        FakeDisplayOptions options;
        options.command8 = {0x0A0B0C, 0x1A1B1C, 0x2A2B2C};
        SetProp(options, d.targets);
        // Gathers 18 numbered digits and two clock digits, 20 in all, so that one loop holds them
        // to the same three colours.
        std::vector<Q_Degit*> all;
        for (int i = 1; i <= 18; ++i)
            all.push_back(d.digits[i].get());
        all.push_back(d.clocks[0].get());
        all.push_back(d.clocks[1].get());
        for (Q_Degit* digit : all) {
            QCOMPARE(digit->BackColor(), 0x0A0B0C);
            QCOMPARE(digit->BaseForeColor(), 0x1A1B1C);
            QCOMPARE(digit->DegitForeColor(), 0x2A2B2C);
        }
        QCOMPARE(d.digits[0]->BackColor(), Q_Degit::kDefaultBackColor); // the hidden spare keeps its own
    }

    // Applying the same options again must change nothing, so SetProp has to set values outright
    // and not toggle or accumulate them. The choices are mostly non-zero to give a second run
    // something to disturb.
    void twice_leavesTheDisplayAsOnce()
    {
        DisplayTargets d;
        d.backlight = 1;
        FakeDisplayOptions options;
        options.combo3 = 2;
        options.combo6 = 1;
        options.combo5 = 3;
        options.check5 = 1;
        SetProp(options, d.targets);
        const QStringList once = d.snapshot();
        SetProp(options, d.targets);
        QCOMPARE(d.snapshot(), once);
    }
};

QTEST_MAIN(SetPropTest)
#include "test_set_prop.moc"
