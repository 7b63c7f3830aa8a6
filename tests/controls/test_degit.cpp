// SPDX-License-Identifier: MIT
// Q_Degit: setters, formatting, the rendered cells, the settings dialog round trip and stored settings.
#include "controls/degit.h"
#include "platform/dialogs/dialog_seam.h"
#include "platform/dialogs/digit_dialog.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

namespace {

// Test colours far apart, so every pixel tells which layer covers it.
constexpr int32_t kBlack = 0x000000;
constexpr int32_t kBlue = 0xFF0000; // 0x00BBGGRR
constexpr int32_t kRed = 0x0000FF;

// Gives the three layers separate channels: back colour black, unlit segments blue, lit segments
// red. isLit, isPattern and litCells only work after this call. With the default colours an unlit
// pixel is (150, 150, 150), so its red channel would already count as lit.
void useTestColours(Q_Degit& d)
{
    d.setBackColor(kBlack);
    d.setBaseForeColor(kBlue);
    d.setDegitForeColor(kRed);
}

// Holds only under useTestColours, where neither the back colour nor the unlit segments have any
// red. Any red at all counts, so a pixel that is only partly lit counts too.
bool isLit(QRgb px)
{
    return qRed(px) > 0;
}

// True for a pixel of any segment, lit or unlit. Both channels are needed because a lit segment
// covers the unlit one below it and then shows red without blue.
bool isPattern(QRgb px)
{
    return qBlue(px) > 0 || qRed(px) > 0;
}

// One character a cell: '#' when the lit colour shows anywhere in the cell, '.' otherwise.
QString litCells(const Q_Degit& d)
{
    const QImage& img = d.image();
    QString mask;
    // Cell 0 is the leftmost, so the mask reads in the same direction as the shown text: 170 on
    // four cells gives ".###".
    for (int k = 0; k < d.Keta(); ++k) {
        const QRect cell = d.cellRect(k);
        bool lit = false;
        for (int y = cell.top(); y <= cell.bottom() && !lit; ++y)
            for (int x = cell.left(); x <= cell.right() && !lit; ++x)
                lit = isLit(img.pixel(x, y));
        mask += lit ? QLatin1Char('#') : QLatin1Char('.');
    }
    return mask;
}

// Compares exact values, so one pixel of another shade fails it. QColor::rgb() is opaque, and an
// image without pixels counts as uniform.
bool uniform(const QImage& img, const QColor& color)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != color.rgb())
                return false;
    return true;
}

// An invalid QVariant, a different input from text(""), which is a valid QVariant holding an empty
// string. Zero mode -1 shows nothing for it, while modes 1 and 3 turn both into "0".
QVariant empty()
{
    return QVariant();
}

// Wraps the literal as a QVariant holding a QString, because the data columns are declared as
// QVariant and Qt Test requires the streamed type to match the column's type.
QVariant text(const char* s)
{
    return QString::fromLatin1(s);
}

} // namespace

// Tests the control through its public calls and the pixels of its cached image. The rule behind
// many of these tests is when a drawing happens: setValue, ResetDegit, ShowSetDlg and a colour
// write redraw, while the format setters and ReadProperties only store. Tests therefore set the
// format first and the value last. Functions ending in _data fill the rows, and the test of the
// same name runs once for each row with new controls.
class DegitTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function and each data row, so a dialog answer or driver
    // that was queued but not used cannot reach the next test. doubleClick_onlyRaisesTheSignal
    // leaves one queued on purpose.
    void cleanup() { DialogSeam::resetAll(); }

    void newInstance_hasDefaultsAndShowsOnlyItsBackColour()
    {
        Q_Degit d;
        QCOMPARE(d.BaseForeColor(), 0x969696);
        QCOMPARE(d.DegitForeColor(), 0x72D2F8);
        QCOMPARE(d.BackColor(), 0x808080);
        QCOMPARE(d.Keta(), int16_t(4));
        QCOMPARE(d.FillZero(), int16_t(0));
        QCOMPARE(d.ZeroMode(), int16_t(0));
        QCOMPARE(d.Shift(), int16_t(0));
        QCOMPARE(d.DegitSize(), int16_t(0));
        QCOMPARE(d.DegitStyle(), int16_t(0));
        QCOMPARE(d.Value(), QVariant(int16_t(0)));
        QVERIFY(d.UserSet());
        QCOMPARE(d.CharExtra(), 0);
        QVERIFY(d.DegitBold());
        // Four cells of 13 × 20 pixels: 4 · 13 = 52.
        QCOMPARE(d.size(), QSize(52, 20));
        QVERIFY(!d.isDrawn());
        // Until a first drawing, painting shows the back colour alone, without even the unlit
        // segments. 0x808080 is 128 in each channel.
        QVERIFY(uniform(d.grab().toImage(), QColor(128, 128, 128)));
    }

    // The rows show three kinds of correction. Keta outside 1 to 15 and DegitSize outside 0 to 3
    // fall back to their defaults, 4 and 0, and so does a ZeroMode above 3. Shift is clamped to 0
    // … Keta − 1. FillZero is the smaller of the input and Keta, with no lower limit. DegitStyle
    // is taken as it is.
    void setters_correctOutOfRangeValues_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<int>("input");
        QTest::addColumn<int>("expected");
        // Keta is 4 when the other setters run.
        QTest::newRow("Keta 0") << "Keta" << 0 << 4;
        QTest::newRow("Keta -3") << "Keta" << -3 << 4;
        QTest::newRow("Keta 16") << "Keta" << 16 << 4;
        QTest::newRow("Keta 15") << "Keta" << 15 << 15;
        QTest::newRow("Keta 1") << "Keta" << 1 << 1;
        QTest::newRow("DegitSize 4") << "DegitSize" << 4 << 0;
        QTest::newRow("DegitSize -1") << "DegitSize" << -1 << 0;
        QTest::newRow("DegitSize 3") << "DegitSize" << 3 << 3;
        QTest::newRow("DegitStyle unchecked") << "DegitStyle" << 9 << 9;
        QTest::newRow("ZeroMode 4") << "ZeroMode" << 4 << 0;
        QTest::newRow("ZeroMode 100") << "ZeroMode" << 100 << 0;
        QTest::newRow("ZeroMode 3") << "ZeroMode" << 3 << 3;
        QTest::newRow("ZeroMode -1 kept") << "ZeroMode" << -1 << -1;
        // With Keta 4 the largest shift is 3, which leaves one cell for the value: 9 becomes 3.
        QTest::newRow("Shift 9") << "Shift" << 9 << 3;
        QTest::newRow("Shift -2") << "Shift" << -2 << 0;
        QTest::newRow("Shift 2") << "Shift" << 2 << 2;
        QTest::newRow("FillZero 6") << "FillZero" << 6 << 4;
        QTest::newRow("FillZero 3") << "FillZero" << 3 << 3;
        QTest::newRow("FillZero -2 is the smaller") << "FillZero" << -2 << -2;
    }

    void setters_correctOutOfRangeValues()
    {
        QFETCH(QString, property);
        QFETCH(int, input);
        QFETCH(int, expected);
        Q_Degit d;
        const auto v = static_cast<int16_t>(input);
        // The rows name the property as text, and the chain below sets and reads back the matching
        // one. A row with a name the chain does not know would compare this 0.
        int actual = 0;
        if (property == QLatin1String("Keta")) {
            d.setKeta(v);
            actual = d.Keta();
        } else if (property == QLatin1String("DegitSize")) {
            d.setDegitSize(v);
            actual = d.DegitSize();
        } else if (property == QLatin1String("DegitStyle")) {
            d.setDegitStyle(v);
            actual = d.DegitStyle();
        } else if (property == QLatin1String("ZeroMode")) {
            d.setZeroMode(v);
            actual = d.ZeroMode();
        } else if (property == QLatin1String("Shift")) {
            d.setShift(v);
            actual = d.Shift();
        } else if (property == QLatin1String("FillZero")) {
            d.setFillZero(v);
            actual = d.FillZero();
        }
        QCOMPARE(actual, expected);
    }

    // The width is Keta times a cell width that depends on DegitSize. The rows give cells of 13 ×
    // 20 for size 0, 17 × 26 for size 1, 19 × 29 for size 2 and 11 × 15 for size 3, so 4 cells of
    // size 2 make 4 · 19 = 76.
    void size_followsKetaAndDegitSize_data()
    {
        QTest::addColumn<int>("keta");
        QTest::addColumn<int>("degitSize");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("fare cell") << 4 << 2 << QSize(76, 29);
        QTest::newRow("clock cell") << 2 << 0 << QSize(26, 20);
        QTest::newRow("size 1") << 3 << 1 << QSize(51, 26);
        QTest::newRow("size 3") << 15 << 3 << QSize(165, 15);
        // The size follows the corrected settings, not the input: DegitSize 4 becomes 0, and in
        // the next row Keta 16 becomes 4.
        QTest::newRow("size 4 is size 0") << 4 << 4 << QSize(52, 20);
        QTest::newRow("keta 16 is 4") << 16 << 2 << QSize(76, 29);
    }

    void size_followsKetaAndDegitSize()
    {
        QFETCH(int, keta);
        QFETCH(int, degitSize);
        QFETCH(QSize, expected);
        Q_Degit d;
        d.setKeta(static_cast<int16_t>(keta));
        d.setDegitSize(static_cast<int16_t>(degitSize));
        QCOMPARE(d.size(), expected);
        // The cached image has to follow the widget's size at once, even though no value has been
        // set here.
        QCOMPARE(d.image().size(), expected);
        // The other order gives the same.
        Q_Degit e;
        e.setDegitSize(static_cast<int16_t>(degitSize));
        e.setKeta(static_cast<int16_t>(keta));
        QCOMPARE(e.size(), expected);
    }

    // The expected texts fix the order of the steps: the zero mode replaces or blanks the value,
    // the fill pads a number with zeros, the shift appends spaces, and last the rightmost Keta
    // characters are kept. Changing the order changes results: 7 with fill 3 and shift 1 goes from
    // "007" to "007 ".
    void shownText_formatsInOrder_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("zeroMode");
        QTest::addColumn<int>("fillZero");
        QTest::addColumn<int>("shift");
        QTest::addColumn<int>("keta");
        QTest::addColumn<QString>("expected");

        // The modes treat 0 and -1 separately. Mode 0 blanks 0 and keeps -1, mode 1 shows 0, mode
        // 2 blanks 0 and shows -1 as "0", and mode 3 shows "0" for both. In these four modes an
        // empty string and an empty value are handled like 0.
        QTest::newRow("mode 0: 0") << QVariant(0) << 0 << 0 << 0 << 4 << "";
        QTest::newRow("mode 0: empty string") << text("") << 0 << 0 << 0 << 4 << "";
        QTest::newRow("mode 0: empty value") << empty() << 0 << 0 << 0 << 4 << "";
        QTest::newRow("mode 0: 0.0") << QVariant(0.0) << 0 << 0 << 0 << 4 << "";
        QTest::newRow("mode 0: -1") << QVariant(-1) << 0 << 0 << 0 << 4 << "-1";
        QTest::newRow("mode 0: 170") << QVariant(int16_t(170)) << 0 << 0 << 0 << 4 << "170";
        QTest::newRow("mode 1: 0") << QVariant(0) << 1 << 0 << 0 << 4 << "0";
        QTest::newRow("mode 1: empty string") << text("") << 1 << 0 << 0 << 4 << "0";
        QTest::newRow("mode 1: empty value") << empty() << 1 << 0 << 0 << 4 << "0";
        QTest::newRow("mode 1: 0 filled to 3") << QVariant(0) << 1 << 3 << 0 << 4 << "000";
        QTest::newRow("mode 2: -1") << QVariant(-1) << 2 << 0 << 0 << 4 << "0";
        QTest::newRow("mode 2: 0") << QVariant(0) << 2 << 0 << 0 << 4 << "";
        QTest::newRow("mode 2: 5") << QVariant(5) << 2 << 0 << 0 << 4 << "5";
        QTest::newRow("mode 2: empty value") << empty() << 2 << 0 << 0 << 4 << "";
        QTest::newRow("mode 2: empty string") << text("") << 2 << 0 << 0 << 4 << "";
        QTest::newRow("mode 3: -1") << QVariant(-1) << 3 << 0 << 0 << 4 << "0";
        QTest::newRow("mode 3: 0") << QVariant(0) << 3 << 0 << 0 << 4 << "0";
        QTest::newRow("mode 3: empty string") << text("") << 3 << 0 << 0 << 4 << "0";
        QTest::newRow("mode 3: empty value") << empty() << 3 << 0 << 0 << 4 << "0";
        // Numbers outside 0 to 3 match no rule, so the value passes through unchanged. Mode -1
        // gets past setZeroMode, and mode 7 can come in through ReadProperties.
        QTest::newRow("mode -1: 0 stays") << QVariant(0) << -1 << 0 << 0 << 4 << "0";
        QTest::newRow("mode -1: -1 stays") << QVariant(-1) << -1 << 0 << 0 << 4 << "-1";
        QTest::newRow("mode -1: empty value") << empty() << -1 << 0 << 0 << 4 << "";
        QTest::newRow("mode 7 from a file: no rule") << QVariant(0) << 7 << 0 << 0 << 4 << "0";

        // A single space is neither zero nor a number here, so no mode turns it into "0" and the
        // fill does not pad it. It is a way to blank the display whatever the format is.
        QTest::newRow("space, mode 0") << text(" ") << 0 << 0 << 0 << 4 << " ";
        QTest::newRow("space, mode 1") << text(" ") << 1 << 0 << 0 << 4 << " ";
        QTest::newRow("space, mode 3, fill 3") << text(" ") << 3 << 3 << 0 << 4 << " ";
        QTest::newRow("text reading 0, mode 0") << text("0") << 0 << 0 << 0 << 4 << "";
        QTest::newRow("text reading -1, mode 2") << text("-1") << 2 << 0 << 0 << 4 << "0";
        // A text is not turned into a number when there is no fill. The five characters are only
        // cut to the last four, so "00012" becomes "0012" and not "12".
        QTest::newRow("route text keeps its zeros") << text("00012") << 0 << 0 << 0 << 4 << "0012";

        QTest::newRow("fill 3") << QVariant(7) << 0 << 3 << 0 << 4 << "007";
        // The fill counts digits and leaves the sign out, so -7 with fill 3 takes four characters.
        // With fill 4 the text is "-0007", and cutting it to four cells drops the minus.
        QTest::newRow("fill keeps the minus in front") << QVariant(-7) << 0 << 3 << 0 << 4 << "-007";
        QTest::newRow("fill 4 pushes the minus out") << QVariant(-7) << 0 << 4 << 0 << 4 << "0007";
        // The fill works on the rounded number read from the text: " 12" is read as 12 and padded
        // to "012", and 1.6 becomes 2 and then "02". A text that is no number, such as "AB", is
        // left alone.
        QTest::newRow("fill a numeric text") << text(" 12") << 0 << 3 << 0 << 4 << "012";
        QTest::newRow("fill rounds a fraction") << QVariant(1.6) << 0 << 2 << 0 << 4 << "02";
        QTest::newRow("fill leaves a word alone") << text("AB") << 0 << 3 << 0 << 4 << "AB";
        QTest::newRow("negative fill is no fill") << QVariant(7) << 0 << -3 << 0 << 4 << "7";
        QTest::newRow("fill wider than the cells") << QVariant(7) << 0 << 30000 << 0 << 4 << "0007";
        QTest::newRow("clock hour as a double") << QVariant(9.0) << 0 << 0 << 0 << 2 << "9";

        QTest::newRow("shift 1: 123") << QVariant(123) << 0 << 0 << 1 << 4 << "123 ";
        // The shift is applied before the cut, so it pushes leading digits out: "1234" becomes
        // "1234 ", and its last four characters are "234 ".
        QTest::newRow("shift 1: 1234") << QVariant(1234) << 0 << 0 << 1 << 4 << "234 ";
        QTest::newRow("shift after fill") << QVariant(7) << 0 << 3 << 1 << 4 << "007 ";
        // A shift far past the cells leaves only spaces, and they still fill all four cells. The
        // text is not shortened to nothing.
        QTest::newRow("shift past the cells") << QVariant(7) << 0 << 0 << 30000 << 4 << "    ";
        QTest::newRow("negative shift") << QVariant(7) << 0 << 0 << -2 << 4 << "7";
        QTest::newRow("12345 on four cells") << text("12345") << 0 << 0 << 0 << 4 << "2345";
        // A digit count of zero or less gives an empty text. setKeta never lets such a count
        // through, but ReadProperties does.
        QTest::newRow("keta 0 shows nothing") << QVariant(123) << 0 << 0 << 0 << 0 << "";
        QTest::newRow("keta -5 shows nothing") << QVariant(123) << 0 << 0 << 0 << -5 << "";
    }

    void shownText_formatsInOrder()
    {
        QFETCH(QVariant, value);
        QFETCH(int, zeroMode);
        QFETCH(int, fillZero);
        QFETCH(int, shift);
        QFETCH(int, keta);
        QFETCH(QString, expected);
        QCOMPARE(DegitText::shownText(value, static_cast<int16_t>(zeroMode), static_cast<int16_t>(fillZero),
                                      static_cast<int16_t>(shift), static_cast<int16_t>(keta)),
                 expected);
    }

    // The masks check that the formatted text reaches the right cells, over several styles and
    // sizes. A text shorter than Keta is right-aligned, so "1 2" takes cells 1 to 3 and gives
    // ".#.#".
    void litCells_matchTheValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("zeroMode");
        QTest::addColumn<int>("fillZero");
        QTest::addColumn<int>("shift");
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("expected");
        QTest::newRow("170 right-aligned") << QVariant(170) << 0 << 0 << 0 << 1 << 2 << ".###";
        QTest::newRow("shift 1: 123 in the left cells") << QVariant(123) << 0 << 0 << 1 << 0 << 0 << "###.";
        QTest::newRow("shift 1: 1234") << QVariant(1234) << 0 << 0 << 1 << 2 << 1 << "###.";
        QTest::newRow("fill 3") << QVariant(7) << 0 << 3 << 0 << 0 << 3 << ".###";
        QTest::newRow("minus in its own cell") << QVariant(-1) << 0 << 0 << 0 << 0 << 0 << "..##";
        QTest::newRow("minus, 14 segments") << QVariant(-1) << 0 << 0 << 0 << 2 << 2 << "..##";
        QTest::newRow("mode 0: 0 all unlit") << QVariant(0) << 0 << 0 << 0 << 0 << 0 << "....";
        QTest::newRow("mode 1: 0 in the last cell") << QVariant(0) << 1 << 0 << 0 << 0 << 0 << "...#";
        QTest::newRow("mode 2: -1 lit zero") << QVariant(-1) << 2 << 0 << 0 << 1 << 2 << "...#";
        QTest::newRow("12345 fills four") << text("12345") << 0 << 0 << 0 << 2 << 3 << "####";
        QTest::newRow("inner space unlit") << text("1 2") << 0 << 0 << 0 << 0 << 0 << ".#.#";
        // 5 is filled to "05" and then shifted to "05  ", so the two digits stand in the two left
        // cells.
        QTest::newRow("shift 2 and fill 2") << QVariant(5) << 0 << 2 << 2 << 1 << 1 << "##..";
    }

    void litCells_matchTheValue()
    {
        QFETCH(QVariant, value);
        QFETCH(int, zeroMode);
        QFETCH(int, fillZero);
        QFETCH(int, shift);
        QFETCH(int, style);
        QFETCH(int, size);
        QFETCH(QString, expected);
        Q_Degit d;
        useTestColours(d);
        d.setDegitStyle(static_cast<int16_t>(style));
        d.setDegitSize(static_cast<int16_t>(size));
        d.setZeroMode(static_cast<int16_t>(zeroMode));
        d.setFillZero(static_cast<int16_t>(fillZero));
        d.setShift(static_cast<int16_t>(shift));
        // The value comes last because the setters above do not redraw. This call draws with all
        // of them in effect.
        d.setValue(value);
        QCOMPARE(litCells(d), expected);
        // The surface shows the cached image.
        QCOMPARE(d.grab().toImage().convertToFormat(QImage::Format_RGB32), d.image());
    }

    void space_isUnlitInEveryZeroMode_data()
    {
        QTest::addColumn<int>("zeroMode");
        // Starts at -1 because setZeroMode keeps negative modes, so that value is reachable
        // through the setter as well.
        for (int mode = -1; mode <= 3; ++mode)
            QTest::addRow("mode %d", mode) << mode;
    }

    void space_isUnlitInEveryZeroMode()
    {
        QFETCH(int, zeroMode);
        Q_Degit d;
        useTestColours(d);
        d.setZeroMode(static_cast<int16_t>(zeroMode));
        // Makes a mistake visible: if the space were taken for 0, the fill would light three
        // cells.
        d.setFillZero(3);
        d.setValue(QStringLiteral(" "));
        QCOMPARE(litCells(d), QStringLiteral("...."));
    }

    // The twelve style and size pairs shared by the two geometry tests. Qt Test finds a test's
    // data by the name with _data added, so each of them has its own forwarding function.
    void faces_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("size");
        for (int style = 0; style <= 2; ++style)
            for (int size = 0; size <= 3; ++size)
                QTest::addRow("style %d size %d", style, size) << style << size;
    }

    void litCharacters_lieOnTheirUnlitPattern_data() { faces_data(); }

    void litCharacters_lieOnTheirUnlitPattern()
    {
        QFETCH(int, style);
        QFETCH(int, size);
        Q_Degit blank;
        useTestColours(blank);
        blank.setKeta(12);
        blank.setDegitStyle(static_cast<int16_t>(style));
        blank.setDegitSize(static_cast<int16_t>(size));
        // An empty value in the default zero mode 0 lights nothing, so this image holds the unlit
        // segments alone. They have to come from a second control, because in the image under test
        // the lit segments cover them.
        blank.setValue(QString());
        const QImage pattern = blank.image();

        Q_Degit d;
        useTestColours(d);
        d.setKeta(12);
        d.setDegitStyle(static_cast<int16_t>(style));
        d.setDegitSize(static_cast<int16_t>(size));
        // The first text puts each digit and the minus into the twelve cells. The second has blank
        // cells between lit eights, so a lit pixel running over into a neighbour would light a
        // cell expected to be dark.
        for (const QString& value : {QStringLiteral("-0123456789-"), QStringLiteral("8 8 8 8 8 8 ")}) {
            d.setValue(value);
            const QImage img = d.image();
            QCOMPARE(img.size(), pattern.size());
            int litPixels = 0;
            for (int y = 0; y < img.height(); ++y) {
                for (int x = 0; x < img.width(); ++x) {
                    if (!isLit(img.pixel(x, y)))
                        continue;
                    ++litPixels;
                    if (!isPattern(pattern.pixel(x, y)))
                        QFAIL(qPrintable(
                            QStringLiteral("%1: lit pixel %2,%3 off the unlit pattern").arg(value).arg(x).arg(y)));
                }
            }
            // Without this an image with no lit pixel at all would pass the loop above.
            QVERIFY(litPixels > 0);
            // Every character of the value shows in its own cell.
            QString expected;
            for (QChar c : value)
                expected += c == QLatin1Char(' ') ? QLatin1Char('.') : QLatin1Char('#');
            QCOMPARE(litCells(d), expected);
        }
    }

    void unlitPattern_isCentredInItsCellWithoutClipping_data() { faces_data(); }

    void unlitPattern_isCentredInItsCellWithoutClipping()
    {
        QFETCH(int, style);
        QFETCH(int, size);
        Q_Degit d;
        useTestColours(d);
        d.setDegitStyle(static_cast<int16_t>(style));
        d.setDegitSize(static_cast<int16_t>(size));
        d.setValue(QString());
        const QImage img = d.image();
        for (int k = 0; k < d.Keta(); ++k) {
            const QRect cell = d.cellRect(k);
            // Starts as a null rectangle, which adds nothing to a union, and grows to the bounding
            // box of the segment pixels found in this cell.
            QRect covered;
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = cell.left(); x <= cell.right(); ++x)
                    if (isPattern(img.pixel(x, y)))
                        covered |= QRect(x, y, 1, 1);
            QVERIFY(!covered.isEmpty());
            // A free pixel on every side: nothing is cut off and neighbouring cells stay apart.
            const int left = covered.left() - cell.left();
            // QRect::right() and bottom() are the last pixels inside the rectangle, so these
            // differences are the exact numbers of free pixels. 0 would mean that the pattern
            // touches the cell's edge.
            const int right = cell.right() - covered.right();
            const int top = covered.top() - cell.top();
            const int bottom = cell.bottom() - covered.bottom();
            QVERIFY2(
                left >= 1 && right >= 1 && top >= 1 && bottom >= 1,
                qPrintable(
                    QStringLiteral("cell %1 margins %2 %3 %4 %5").arg(k).arg(left).arg(right).arg(top).arg(bottom)));
            QVERIFY(qAbs(left - right) <= 1);
            QVERIFY(qAbs(top - bottom) <= 1);
            // It fills the cell's height.
            QVERIFY(covered.height() >= cell.height() - 3);
        }
    }

    void colours_areReadAsBgr()
    {
        Q_Degit d; // the default colours
        d.setDegitSize(2);
        d.setValue(8);
        const QImage img = d.image();
        // The corner pixel lies in the free margin around the segments, so it shows the back
        // colour.
        QCOMPARE(QColor(img.pixel(0, 0)), QColor(128, 128, 128));
        // Looks for at least one pixel of exactly this colour, so pixels of other shades in the
        // cell do not matter.
        auto shows = [&img](const QRect& r, const QColor& c) {
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    if (img.pixel(x, y) == c.rgb())
                        return true;
            return false;
        };
        // 0x72D2F8 read as blue, green, red is 0x72 = 114, 0xD2 = 210 and 0xF8 = 248. The 8 stands
        // in the last cell, so only cell 3 has the lit colour and cell 0 keeps its unlit segments.
        QVERIFY(shows(d.cellRect(3), QColor(248, 210, 114)));
        QVERIFY(!shows(d.cellRect(0), QColor(248, 210, 114)));
        QVERIFY(shows(d.cellRect(0), QColor(150, 150, 150)));
        QCOMPARE(OleColor::fromQColor(QColor(248, 210, 114)), 0x72D2F8);
    }

    void formatSetters_waitForTheNextRedraw()
    {
        Q_Degit d;
        useTestColours(d);
        d.setValue(123);
        // A copy and not a reference, so a later redraw cannot change what is compared.
        const QImage before = d.image();
        d.setZeroMode(1);
        d.setFillZero(4);
        d.setShift(1);
        d.setUserSet(false);
        QCOMPARE(d.image(), before);
        QCOMPARE(d.shownText(), QStringLiteral("123"));
        // Painting shows what was drawn; it does not draw again.
        QCOMPARE(d.grab().toImage().convertToFormat(QImage::Format_RGB32), before);
        QCOMPARE(d.shownText(), QStringLiteral("123"));
        // A colour write redraws with the new format.
        d.setDegitForeColor(kRed);
        // The colour written was the red already in use, so writing an unchanged colour redraws
        // too. 123 is filled to "0123", shifted to "0123 " and cut to its last four characters,
        // "123 ".
        QCOMPARE(d.shownText(), QStringLiteral("123 "));
        QCOMPARE(litCells(d), QStringLiteral("###."));
    }

    void readProperties_afterADrawing_showsWhatWasDrawnUntilTheNext()
    {
        Q_Degit d;
        useTestColours(d);
        d.setValue(8);
        const QImage drawn = d.image();
        d.ReadProperties({{QStringLiteral("BackColor"), 0x00FF00}, {QStringLiteral("DegitForeColor"), kBlue}});
        QCOMPARE(d.image(), drawn);
        QCOMPARE(d.grab().toImage().convertToFormat(QImage::Format_RGB32), drawn);
        // Writing the value it already has still draws, and this is what brings in the colours
        // read above.
        d.setValue(8);
        QCOMPARE(QColor(d.image().pixel(0, 0)), QColor(0, 255, 0));
    }

    void controlsOfOtherColours_showTheirOwn()
    {
        // The glyphs are shared between controls of the same look only.
        Q_Degit red;
        Q_Degit blue;
        useTestColours(red);
        useTestColours(blue);
        // Both controls now have the same format and differ only in the lit colour. Red draws
        // first, so a glyph shared without regard to colour would bring red pixels into the blue
        // image.
        blue.setDegitForeColor(kBlue);
        red.setValue(8888);
        blue.setValue(8888);
        QCOMPARE(litCells(red), QStringLiteral("####"));
        const QImage b = blue.image();
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x)
                QCOMPARE(qRed(b.pixel(x, y)), 0);
    }

    void hostResize_keepsTheLitTextOnItsCells()
    {
        Q_Degit d;
        useTestColours(d);
        d.setDegitSize(2);
        d.setValue(170);
        d.resize(120, 29); // wider than its four cells, as a host may place it
        const QImage shown = d.grab().toImage();
        QCOMPARE(shown.size(), QSize(120, 29));
        QCOMPARE(d.image().size(), QSize(120, 29));
        // The cells keep their own width and do not stretch with the widget: 170 still lies in
        // cells 1 to 3 of the four 19-pixel cells.
        QCOMPARE(litCells(d), QStringLiteral(".###"));
        for (int y = 0; y < shown.height(); ++y)
            for (int x = d.cellRect(4).left(); x < shown.width(); ++x)
                QVERIFY(!isPattern(shown.pixel(x, y)));
    }

    void resetDegit_lightsOrBlanksAndKeepsTheFormat()
    {
        Q_Degit d;
        useTestColours(d);
        d.setShift(2);
        d.setFillZero(3);
        d.setZeroMode(1);
        // With shift 2 still in effect two of the eights would be pushed out. The control has to
        // draw this text with a neutral format and then put the caller's settings back, which the
        // checks below confirm.
        d.ResetDegit(true);
        QCOMPARE(d.Value(), QVariant(QStringLiteral("8888")));
        QCOMPARE(litCells(d), QStringLiteral("####"));
        QCOMPARE(d.Shift(), int16_t(2));
        QCOMPARE(d.FillZero(), int16_t(3));
        QCOMPARE(d.ZeroMode(), int16_t(1));

        // Blanks the cells although zero mode 1 would turn an empty text into a lit 0.
        d.ResetDegit(false);
        QCOMPARE(d.Value(), QVariant(QString()));
        QCOMPARE(litCells(d), QStringLiteral("...."));
        QCOMPARE(d.Shift(), int16_t(2));

        // The next value shows with the caller's format again.
        d.setValue(7);
        // 7 is filled to "007", shifted by two to "007  " and cut to the last four characters, "07
        // ".
        QCOMPARE(d.shownText(), QStringLiteral("07  "));
    }

    void resetDegit_restoresThroughTheSetters()
    {
        Q_Degit d;
        // ReadProperties stores the 9 unchecked, which setShift would not. This makes it visible
        // that ResetDegit puts settings back through the setters: the 9 comes back as Keta − 1 =
        // 3.
        d.ReadProperties({{QStringLiteral("shift"), 9}});
        QCOMPARE(d.Shift(), int16_t(9));
        d.ResetDegit(true);
        QCOMPARE(d.shownText(), QStringLiteral("8888"));
        QCOMPARE(d.Shift(), int16_t(3));
    }

    void showSetDlg_takesTheValuesBackWhateverTheResult_data()
    {
        QTest::addColumn<int>("result");
        QTest::newRow("confirmed") << 1;
        QTest::newRow("cancelled") << 0;
        QTest::newRow("other") << 2;
    }

    void showSetDlg_takesTheValuesBackWhateverTheResult()
    {
        QFETCH(int, result);
        Q_Degit d;
        d.setShift(1);
        d.setFillZero(2);
        d.setZeroMode(3);
        d.setValue(-1);
        QWidget* seenOwner = nullptr;
        int seenKeta = 0;
        // -9 is none of the values set above, so a callback that never ran or got its arguments in
        // another order shows up in the comparisons.
        int seenZeroMode = -9;
        int seenShift = -9;
        int seenFillZero = -9;
        // Stands in for the dialog. The last three arguments are references, and what is written
        // to them goes back to the control.
        DigitDialogSeam::setNextAnswer(
            [&](QWidget* owner, int16_t keta, int16_t& zeroMode, int16_t& shift, int16_t& fillZero) -> int32_t {
                seenOwner = owner;
                seenKeta = keta;
                seenZeroMode = zeroMode;
                seenShift = shift;
                seenFillZero = fillZero;
                zeroMode = 2;
                shift = 9; // not limited again
                fillZero = -3;
                return result;
            });
        // The result is passed on unchanged, but it does not decide whether the values are taken:
        // the checks below are the same for 1, 0 and 2.
        QCOMPARE(d.ShowSetDlg(), result);
        QCOMPARE(seenOwner, &d);
        QCOMPARE(seenKeta, 4);
        QCOMPARE(seenZeroMode, 3);
        QCOMPARE(seenShift, 1);
        QCOMPARE(seenFillZero, 2);
        QCOMPARE(d.ZeroMode(), int16_t(2));
        QCOMPARE(d.Shift(), int16_t(9));
        QCOMPARE(d.FillZero(), int16_t(-3));
        // Redrawn with the current value under the new settings: -1 in mode 2 is a lit 0, pushed out.
        QCOMPARE(d.shownText(), QStringLiteral("    "));
        QCOMPARE(d.Value(), QVariant(-1));
    }

    void showSetDlg_worksTheRealDialog()
    {
        Q_Degit d;
        d.setDegitSize(2);
        d.setValue(5);
        // This drives the real dialog, whose own handling of OK and Cancel is tested together with
        // the control.
        DigitDialogSeam::setNextDriver([](DigitDialog& dialog) {
            QCOMPARE(dialog.keta(), int16_t(4));
            dialog.shiftBox()->setValue(1);
            dialog.fillZeroBox()->setValue(3);
            QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        });
        QCOMPARE(d.ShowSetDlg(), 1);
        QCOMPARE(d.Shift(), int16_t(1));
        QCOMPARE(d.FillZero(), int16_t(3));
        QCOMPARE(d.shownText(), QStringLiteral("005 "));

        DigitDialogSeam::setNextDriver([](DigitDialog& dialog) {
            dialog.shiftBox()->setValue(3);
            QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        });
        QVERIFY(d.ShowSetDlg() != 1);
        // The control takes the dialog's values whatever the result, so the 3 typed before Cancel
        // stays out only because the dialog does not write it back.
        QCOMPARE(d.Shift(), int16_t(1));
        QCOMPARE(d.FillZero(), int16_t(3));
    }

    void readProperties_takesSettingsUncheckedWithoutDrawing()
    {
        Q_Degit d;
        // The names are matched without regard to case, and an unknown name is ignored. The
        // numbers skip the limits of the setters: 40 is stored as Keta although setKeta would make
        // it 4.
        d.ReadProperties({
            {QStringLiteral("keta"), 40},
            {QStringLiteral("SHIFT"), 9},
            {QStringLiteral("zeromode"), 7},
            {QStringLiteral("degitsize"), 9},
            {QStringLiteral("DegitStyle"), 5},
            {QStringLiteral("fillzero"), -2},
            {QStringLiteral("value"), QStringLiteral("123")},
            {QStringLiteral("userset"), false},
            {QStringLiteral("backcolor"), kRed},
            {QStringLiteral("baseforecolor"), QStringLiteral("16711680")},
            {QStringLiteral("DEGITFORECOLOR"), 0xFFFFFFFFu},
            {QStringLiteral("unknown"), 1},
        });
        QCOMPARE(d.Keta(), int16_t(40));
        QCOMPARE(d.Shift(), int16_t(9));
        QCOMPARE(d.ZeroMode(), int16_t(7));
        QCOMPARE(d.DegitSize(), int16_t(9));
        QCOMPARE(d.DegitStyle(), int16_t(5));
        QCOMPARE(d.FillZero(), int16_t(-2));
        QCOMPARE(d.Value(), QVariant(QStringLiteral("123")));
        QVERIFY(!d.UserSet());
        QCOMPARE(d.BackColor(), kRed);
        // 16711680 is 0xFF0000 in decimal, so a colour stored as text is read as a number.
        QCOMPARE(d.BaseForeColor(), kBlue);
        // All 32 bits set come back as -1, because the colour is kept as a signed 32-bit number.
        // Such a value counts as readable and is not dropped.
        QCOMPARE(d.DegitForeColor(), int32_t(-1));
        QVERIFY(!d.isDrawn());
        // The size still belongs to four cells of size 0, although Keta is now 40.
        QCOMPARE(d.size(), QSize(52, 20));
        // The new back colour shows at once, since a control without a drawing paints nothing
        // else.
        QVERIFY(uniform(d.grab().toImage(), QColor(255, 0, 0)));
    }

    void readProperties_leavesUnreadableSettingsAlone_data()
    {
        QTest::addColumn<QVariant>("number");
        QTest::addColumn<QVariant>("colour");
        QTest::newRow("word") << text("abc") << text("abc");
        QTest::newRow("empty text") << text("") << text("");
        // 70000 does not fit a 16-bit setting, which ends at 32767, and 5e9 does not fit 32 bits.
        // Both are dropped instead of being wrapped or clamped.
        QTest::newRow("past the field") << QVariant(70000) << QVariant(5e9);
        QTest::newRow("not a number") << QVariant(qQNaN()) << QVariant(qInf());
        QTest::newRow("list") << QVariant(QVariantList{1, 2}) << QVariant(QVariantList{1});
        QTest::newRow("empty value") << empty() << empty();
    }

    void readProperties_leavesUnreadableSettingsAlone()
    {
        QFETCH(QVariant, number);
        QFETCH(QVariant, colour);
        Q_Degit d;
        d.ReadProperties({{QStringLiteral("Keta"), number},
                          {QStringLiteral("UserSet"), number},
                          {QStringLiteral("BackColor"), colour}});
        QCOMPARE(d.Keta(), int16_t(4));
        QCOMPARE(d.BackColor(), 0x808080);
    }

    void writeProperties_keepsOnlyWhatDiffers()
    {
        Q_Degit d;
        QVERIFY(d.WriteProperties().isEmpty());
        // 0.0 counts as equal to the default, which is a 16-bit 0, so the comparison goes by
        // number and not by the stored type.
        d.setValue(0.0);
        QVERIFY(d.WriteProperties().isEmpty());

        d.setKeta(2);
        d.setDegitStyle(1);
        d.setUserSet(false);
        // Two cells can show only "23", but the whole text is what gets stored.
        d.setValue(QStringLiteral("123"));
        const QVariantMap written = d.WriteProperties();
        // The keys of a QVariantMap are sorted, so the expected list is alphabetical and not in
        // the order of the setters.
        QCOMPARE(written.keys(), (QStringList{QStringLiteral("DegitStyle"), QStringLiteral("Keta"),
                                              QStringLiteral("UserSet"), QStringLiteral("Value")}));
        Q_Degit e;
        e.ReadProperties(written);
        QCOMPARE(e.Keta(), int16_t(2));
        QCOMPARE(e.DegitStyle(), int16_t(1));
        QVERIFY(!e.UserSet());
        QCOMPARE(e.Value(), QVariant(QStringLiteral("123")));
        QCOMPARE(e.WriteProperties(), written);

        // The empty value is not the default 0.
        d.setValue(QVariant());
        QVERIFY(d.WriteProperties().contains(QStringLiteral("Value")));
        // As many entries as there are known names in
        // readProperties_takesSettingsUncheckedWithoutDrawing. A new stored setting changes this
        // number.
        QCOMPARE(Q_Degit::defaultProperties().size(), 11);
    }

    void doubleClick_onlyRaisesTheSignal()
    {
        Q_Degit d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QSignalSpy spy(&d, &Q_Degit::DblClick);
        DigitDialogSeam::setNextAnswer(nullptr); // would be used up by a dialog
        QTest::mouseDClick(&d, Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        // The queued answer is still there, which shows that the double click opened no dialog.
        QCOMPARE(DigitDialogSeam::pending(), 1);
        QTest::mouseDClick(&d, Qt::RightButton);
        QCOMPARE(spy.count(), 1);
    }

    void storedDigitCount_outOfRange_drawsSafely_data()
    {
        QTest::addColumn<int>("keta");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -5;
        QTest::newRow("huge") << 32767;
    }

    void storedDigitCount_outOfRange_drawsSafely()
    {
        QFETCH(int, keta);
        Q_Degit d;
        // These values get past the setters: a fill of 32767 digits, a negative shift and a digit
        // count that may be zero, negative or huge.
        d.ReadProperties(
            {{QStringLiteral("keta"), keta}, {QStringLiteral("fillzero"), 32767}, {QStringLiteral("shift"), -32768}});
        d.setValue(123);
        const QString shown = d.shownText();
        // The huge row gives 32767 characters, zeros followed by 123. The zero and negative rows
        // give an empty text, and drawing still has to leave an image of the widget's size.
        QCOMPARE(shown.size(), qMax(0, keta));
        QVERIFY(shown.isEmpty() || shown.endsWith(QStringLiteral("0123")));
        QCOMPARE(d.image().size(), d.size());
        d.ResetDegit(true);
        QCOMPARE(d.image().size(), d.size());
        // The dialog gets empty ranges rather than negative ones.
        DigitDialogSeam::setNextDriver([](DigitDialog& dialog) {
            QVERIFY(dialog.shiftBox()->maximum() >= 0);
            QVERIFY(dialog.fillZeroBox()->maximum() >= 0);
            // Closes the dialog, so that ShowSetDlg returns.
            dialog.reject();
        });
        d.ShowSetDlg();
    }
};

// Supplies main() with the application object that widgets need. The class is declared in a source
// file, so its moc output has to be included after it.
QTEST_MAIN(DegitTest)
#include "test_degit.moc"
