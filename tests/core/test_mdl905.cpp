// SPDX-License-Identifier: MIT
// Tests of the ticket-number labels' numbering styles and the model's defaults.
#include "controls/degit.h"
#include "core/main_window.h"
#include "core/mdl905_000.h"
#include "core/panel_artwork.h"
#include "platform/gui/fonts.h"
#include "tests/settings/fake_display_options.h"

#include <QLabel>
#include <QTest>

namespace {

// Reads labels 1 to 18 into list positions 0 to 17, so position 0 of any list compared with this
// one stands for label 1.
QStringList labelTexts(Form1& form)
{
    QStringList texts;
    for (int i = 1; i <= 18; ++i)
        texts.append(form.lblSeiriNum(i).text());
    return texts;
}

/// Full-width numbers from..to as the labels show them.
QStringList numbers(int from, int to, bool lead)
{
    QStringList out;
    // Both ends are included, so numbers(1, 17, …) gives 17 texts and leaves room for one word in
    // front to fill 18 labels. The texts come from numberText itself, so the style tests check
    // which number goes where, and the digits' form is pinned by numberText's own test.
    for (int n = from; n <= to; ++n)
        out.append(mdl905_000::numberText(n, lead));
    return out;
}

// These two constants are set during static initialisation, before QTEST_MAIN has made the
// application object, so Fonts::family has to work without one.
const QString kNumeralFamily = Fonts::family(QStringLiteral("Q_NumC2"));
const QString kTextFamily = Fonts::family(QStringLiteral("ＭＳ Ｐゴシック"));

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. Each run makes its own Form1, so no label text or font carries over between rows.
class Mdl905Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numberText_isFullWidthWithOptionalLeadingZero_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("lead");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << false << QStringLiteral("１");
        QTest::newRow("1 lead") << 1 << true << QStringLiteral("０１");
        // Zero is a real case: style 1 starts counting at 0, so with the leading zero its first
        // label reads as two zeros.
        QTest::newRow("0 lead") << 0 << true << QStringLiteral("００");
        // A number that already has two digits gets no further zero.
        QTest::newRow("12 lead") << 12 << true << QStringLiteral("１２");
        QTest::newRow("17") << 17 << false << QStringLiteral("１７");
    }
    void numberText_isFullWidthWithOptionalLeadingZero()
    {
        QFETCH(int, number);
        QFETCH(bool, lead);
        QFETCH(QString, text);
        QCOMPARE(mdl905_000::numberText(number, lead), text);
    }

    void seirikenNumSet_writesEachStyle_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("lead");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("firstFamily");

        QTest::newRow("0") << 0 << 0 << numbers(1, 18, false) << kNumeralFamily;
        QTest::newRow("0 lead") << 0 << 1 << numbers(1, 18, true) << kNumeralFamily;
        // Style 1 shifts the count by one against style 0: label 1 shows 0 and label 18 shows 17.
        QTest::newRow("1 lead") << 1 << 1 << numbers(0, 17, true) << kNumeralFamily;
        // With a word on label 1 there are two ways to go on: here label 2 shows 1 and label 18
        // shows 17, while style 3 has label 2 show 2 and label 18 show 18.
        QTest::newRow("2") << 2 << 0 << (QStringList{QStringLiteral("な し")} + numbers(1, 17, false)) << kTextFamily;
        QTest::newRow("3") << 3 << 0 << (QStringList{QStringLiteral("な し")} + numbers(2, 18, false)) << kTextFamily;
        QTest::newRow("5") << 5 << 0 << (QStringList{QStringLiteral("無 券")} + numbers(2, 18, false)) << kTextFamily;
        QTest::newRow("6") << 6 << 0 << (QStringList{QStringLiteral("券なし")} + numbers(1, 17, false)) << kTextFamily;
        QTest::newRow("9 lead") << 9 << 1 << (QStringList{QStringLiteral("券無し")} + numbers(2, 18, true))
                                << kTextFamily;
        QTest::newRow("10") << 10 << 0 << (QStringList{QString()} + numbers(1, 17, false)) << kTextFamily;
        QTest::newRow("11") << 11 << 0 << (QStringList{QString()} + numbers(2, 18, false)) << kTextFamily;
    }
    void seirikenNumSet_writesEachStyle()
    {
        QFETCH(int, style);
        QFETCH(int, lead);
        QFETCH(QStringList, texts);
        QFETCH(QString, firstFamily);
        Form1 form;
        // The columns are int because QFETCH needs the exact column type; the cast to 16 bits
        // happens at the call.
        mdl905_000::SeirikenNumSet(form, static_cast<int16_t>(style), static_cast<int16_t>(lead));
        QCOMPARE(labelTexts(form), texts);
        QCOMPARE(form.lblSeiriNum(1).font().family(), firstFamily);
    }

    void seirikenNumSet_fromStyle4BackTo0_restoresTheNumeralFont()
    {
        Form1 form;
        mdl905_000::SeirikenNumSet(form, 4, 0);
        QCOMPARE(form.lblSeiriNum(1).text(), QStringLiteral("無 券"));
        // The same form is used again, so label 1 still has the font that style 4 left; style 0
        // must set the font as well as the text.
        mdl905_000::SeirikenNumSet(form, 0, 0);
        QCOMPARE(form.lblSeiriNum(1).text(), QStringLiteral("１"));
        QCOMPARE(form.lblSeiriNum(1).font().family(), kNumeralFamily);
    }

    void seirikenNumSet_outsideTheStyles_writesNoNumber_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("firstFamily");
        // A list with nothing selected gives −1: label 1 only gets the numeral font.
        QTest::newRow("-1") << -1 << QStringLiteral("な し") << kNumeralFamily;
        // Above 11 label 1 is emptied, in the text font.
        QTest::newRow("12") << 12 << QString() << kTextFamily;
    }
    void seirikenNumSet_outsideTheStyles_writesNoNumber()
    {
        QFETCH(int, style);
        QFETCH(QString, first);
        QFETCH(QString, firstFamily);
        Form1 form;
        mdl905_000::SeirikenNumSet(form, 3, 0);
        const QStringList before = labelTexts(form);
        // The lead flag differs from the one in the first call on purpose: if labels 2 to 9 were
        // written again they would gain a leading zero and no longer match the earlier texts.
        mdl905_000::SeirikenNumSet(form, static_cast<int16_t>(style), 1);
        QStringList expected = before;
        expected[0] = first;
        QCOMPARE(labelTexts(form), expected);
        QCOMPARE(form.lblSeiriNum(1).font().family(), firstFamily);
    }

    void zeroFareDigits_setsTheEighteenCellsTo0()
    {
        Form1 form;
        // Gives the cells 100 to 118, so a 0 read afterwards must have been written by
        // ZeroFareDigits.
        for (int i = 0; i <= 18; ++i)
            form.Degit(i).setValue(i + 100);
        mdl905_000::ZeroFareDigits(form);
        for (int i = 1; i <= 18; ++i)
            QCOMPARE(form.Degit(i).Value().toInt(), 0);
        QCOMPARE(form.Degit(0).Value().toInt(), 100); // the hidden spare is not a fare cell
    }

    void setModelDefaults_putsTheDefaultsInPlaceThenAppliesTheOptions()
    {
        Form1 form;
        FakeDisplayOptions options;
        options.check1 = 0;
        QStringList writesAtSetProp;
        PanelPicture pictureAtSetProp;
        // The callback copies the writes and the picture at the moment it runs, which separates
        // what was done before it from what follows. If it did not run, both copies would stay
        // empty and the comparisons below would fail.
        mdl905_000::SetModelDefaults(form, options, [&] {
            writesAtSetProp = options.writes;
            pictureAtSetProp = form.picture();
        });

        // The whole list is compared, so the order counts and a fifth write ahead of the callback
        // would fail too.
        QCOMPARE(writesAtSetProp,
                 (QStringList{QStringLiteral("Check1=1"), QStringLiteral("Command5(0)=ffffff"),
                              QStringLiteral("Command5(1)=c0ffc0"), QStringLiteral("Command5(2)=c0ffc0")}));
        const PanelPicture builtIn = PanelPicture::builtIn();
        QCOMPARE(pictureAtSetProp, builtIn);
        for (int s = 0; s < 3; ++s)
            QCOMPARE(form.imgRes(s).picture(), builtIn);
    }
};

// The class with Q_OBJECT stands in a source file, so its generated moc code has to be included
// after it.
QTEST_MAIN(Mdl905Test)
#include "test_mdl905.moc"
