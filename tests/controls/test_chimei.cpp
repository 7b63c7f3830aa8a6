// SPDX-License-Identifier: MIT
// The stop-name display: where the dots land, the faces, the lead-in, properties and stored settings.
#include "controls/chimei.h"

#include "tests/controls/chimei_fixture.h"

#include <QTest>

using namespace Qt::StringLiterals;

using namespace ChimeiFixture;

namespace {

// These are set up during static initialisation, before QTEST_MAIN creates the application object,
// so the two face functions must work without one.
const QString kGothic = DotCell::gothicFace();
const QString kMincho = DotCell::minchoFace();

// Builds names of an exact length for the width tests. A full-width character counts as two bytes
// and fills one cell, so eight of 前 are 16 bytes and eight cells.
QString repeated(const QString& text, int times)
{
    QString out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

} // namespace

// Each test sets up its own control, so no setting carries over from one test or data row to the
// next. Most give it the fixture's colours, draw a name with SetChimei and compare stripImage()
// pixel by pixel with a strip that the fixture builds from explicit cell positions. The window is
// 432 pixels wide, which is eight cells of 54. Qt Test runs a slot once per row of the slot with
// the same name and the suffix _data.
class ChimeiTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneCharacter_standsInTheMiddle_data()
    {
        QTest::addColumn<int>("tsugiwaMode");
        QTest::addColumn<int>("left");
        // A cell centred exactly in 432 pixels would start at (432 - 54) / 2 = 189, and the
        // control draws it one pixel to the left of that. The lead-in takes the first 108 pixels;
        // centring in the remaining 324 would give 243, and again the cell starts one pixel
        // earlier.
        QTest::newRow("without lead-in") << 0 << 188;
        QTest::newRow("with lead-in") << 2 << 242;
    }
    void oneCharacter_standsInTheMiddle()
    {
        QFETCH(int, tsugiwaMode);
        QFETCH(int, left);
        ChimeiCtl_DX control;
        setUpColors(control);
        control.setTsugiwaMode(static_cast<int16_t>(tsugiwaMode));
        control.SetChimei(QStringLiteral("駅"));

        QList<Cell> cells = tsugiwaMode ? tsugiwaCells() : QList<Cell>();
        cells.append({left, QStringLiteral("駅")});
        QCOMPARE(control.stripImage(), strip(432, cells));
        // The search starts at column 108 so that the ink of the lead-in does not count.
        // Coordinates in the copied part start at 0, which is why 108 is added back before
        // comparing with the cell's columns, left to left + 53.
        const QRect ink = inkBounds(columns(control.stripImage(), 108, 324));
        QVERIFY(ink.left() + 108 >= left);
        QVERIFY(ink.right() + 108 <= left + 53);
        QVERIFY(!control.isScrolling());
        QCOMPARE(control.stripLeft(), 0);
    }

    // Three cells stand 108 pixels apart, so one empty cell's width lies between neighbours, and
    // the margins are equal: 81 on the left and 432 - (297 + 54) = 81 on the right.
    void threeCells_at81_189_297()
    {
        ChimeiCtl_DX control;
        setUpColors(control);
        control.SetChimei(QStringLiteral("東京駅"));
        QCOMPARE(control.stripImage(),
                 strip(432, {{81, QStringLiteral("東")}, {189, QStringLiteral("京")}, {297, QStringLiteral("駅")}}));
    }

    // A standing name keeps the 432-pixel strip; a name that needs more than eight cells makes the
    // strip as long as its cells and scrolls. The rows sit on both sides of that limit.
    void nameLength_decidesWidthAndScrolling_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("tsugiwaMode");
        QTest::addColumn<int>("stripWidth");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("8 cells stand") << repeated(QStringLiteral("前"), 8) << 0 << 432 << false;
        QTest::newRow("9 cells scroll") << repeated(QStringLiteral("前"), 9) << 0 << 486 << true;
        // The lead-in uses two of the eight cells in mode 1 as well as in mode 2. Six cells of
        // name therefore still fit, while seven make 7 + 2 = 9 cells, or 486 pixels.
        QTest::newRow("6 cells with lead-in stand") << repeated(QStringLiteral("前"), 6) << 1 << 432 << false;
        QTest::newRow("7 cells with lead-in scroll") << repeated(QStringLiteral("前"), 7) << 2 << 486 << true;
        // The A is the 17th byte. An odd last byte needs a cell of its own, so the count rounds up
        // to nine.
        QTest::newRow("17 bytes scroll like 9 cells") << repeated(QStringLiteral("前"), 8) + u'A' << 0 << 486 << true;
    }
    void nameLength_decidesWidthAndScrolling()
    {
        QFETCH(QString, name);
        QFETCH(int, tsugiwaMode);
        QFETCH(int, stripWidth);
        QFETCH(bool, scrolls);
        ChimeiCtl_DX control;
        setUpColors(control);
        control.setTsugiwaMode(static_cast<int16_t>(tsugiwaMode));
        control.SetChimei(name);
        QCOMPARE(control.stripWidth(), stripWidth);
        QCOMPARE(control.isScrolling(), scrolls);
        // The last cell is drawn at the strip's right end.
        QVERIFY(!inkBounds(columns(control.stripImage(), stripWidth - 54, 54)).isNull());
    }

    // In a scrolling strip the cells touch: cell k starts at 54 * k, and the ninth covers columns
    // 432 to 485, beyond the visible window. The whole strip is drawn by SetChimei, so it can be
    // compared without advancing a frame.
    void nineCells_eachAtItsPlace()
    {
        ChimeiCtl_DX control;
        setUpColors(control);
        const QString name = QStringLiteral("中央バスターミナル");
        control.SetChimei(name);
        QList<Cell> cells;
        for (int k = 0; k < 9; ++k)
            cells.append({54 * k, name.mid(k, 1)});
        QCOMPARE(control.stripImage(), strip(486, cells));
    }

    // Three bytes make two cells, placed as any two-cell name at 135 and 243. Rounding the byte
    // count down would lose the A.
    void oddLastByte_getsAVisibleCell()
    {
        ChimeiCtl_DX control;
        setUpColors(control);
        control.SetChimei(QStringLiteral("東A"));
        QCOMPARE(control.stripImage(), strip(432, {{135, QStringLiteral("東")}, {243, QStringLiteral("A")}}));
    }

    // A half-width character that would share its cell with half of a full-width one takes the
    // cell alone, in its left half; the full-width characters after it stay whole.
    void halfWidthBeforeFullWidth_showsEveryCharacterWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("tsugiwaMode");
        QTest::addColumn<int>("stripWidth");
        QTest::addColumn<QList<Cell>>("cells");
        QTest::addColumn<bool>("scrolls");
        // Lists one expected cell per text at equal distances: at(27, 81, ...) with five texts
        // gives 27, 108, 189, 270 and 351.
        const auto at = [](int first, int step, const QStringList& texts) {
            QList<Cell> cells;
            for (int k = 0; k < texts.size(); ++k)
                cells.append({first + step * k, texts.at(k)});
            return cells;
        };
        // Cutting these nine bytes strictly by twos would pair the 5 with the first byte of 丁 and
        // split both characters after it.
        QTest::newRow("高砂5丁目 on the five-cell row")
            << QStringLiteral("高砂5丁目") << 0 << 432 << at(27, 81, {u"高"_s, u"砂"_s, u"5"_s, u"丁"_s, u"目"_s})
            << false;
        // N and H share a cell because together they fill its two bytes. K would be paired with
        // half of 前, so it stands alone and the five bytes make three cells.
        QTest::newRow("NHK前 as NH, K, 前")
            << QStringLiteral("NHK前") << 0 << 432 << at(81, 108, {u"NH"_s, u"K"_s, u"前"_s}) << false;
        // Four cells start at 67, 148, 229 and 310.
        QTest::newRow("A市役所") << QStringLiteral("A市役所") << 0 << 432
                                 << at(67, 81, {u"A"_s, u"市"_s, u"役"_s, u"所"_s}) << false;
        // Four bytes would fit two cells, but neither half-width letter has a half-width neighbour
        // to share with, so the name takes three.
        QTest::newRow("A東B") << QStringLiteral("A東B") << 0 << 432 << at(81, 108, {u"A"_s, u"東"_s, u"B"_s}) << false;
        QTest::newRow("1号公園入口 on the six-cell row")
            << QStringLiteral("1号公園入口") << 0 << 432
            << at(21, 66, {u"1"_s, u"号"_s, u"公"_s, u"園"_s, u"入"_s, u"口"_s}) << false;
        // Six cells at a step of 54 use the columns 108 to 431 completely. This is the longest
        // name that stands beside the lead-in.
        QTest::newRow("1号公園入口 fills the window with the lead-in")
            << QStringLiteral("1号公園入口") << 2 << 432
            << tsugiwaCells() + at(108, 54, {u"1"_s, u"号"_s, u"公"_s, u"園"_s, u"入"_s, u"口"_s}) << false;
        // Sixteen bytes, nine cells.
        QTest::newRow("1号2丁目バス停前 scrolls")
            << QStringLiteral("1号2丁目バス停前") << 0 << 486
            << at(0, 54, {u"1"_s, u"号"_s, u"2"_s, u"丁"_s, u"目"_s, u"バ"_s, u"ス"_s, u"停"_s, u"前"_s}) << true;
        // Eleven bytes, seven cells: nine with the lead-in.
        QTest::newRow("1号2丁3目前 scrolls with the lead-in")
            << QStringLiteral("1号2丁3目前") << 2 << 486
            << tsugiwaCells() + at(108, 54, {u"1"_s, u"号"_s, u"2"_s, u"丁"_s, u"3"_s, u"目"_s, u"前"_s}) << true;
        // Nothing straddles: the two-byte cells as they always were.
        QTest::newRow("ｻﾝﾗｲｽﾞ通り unchanged") << QStringLiteral("ｻﾝﾗｲｽﾞ通り") << 0 << 432
                                              << at(27, 81, {u"ｻﾝ"_s, u"ﾗｲ"_s, u"ｽﾞ"_s, u"通"_s, u"り"_s}) << false;
    }
    // Width and scrolling have to follow the number of cells after splitting, not the byte count.
    // The 16-byte name would be eight cells by bytes and stand still, yet its two lone digits
    // bring it to nine, so it must scroll.
    void halfWidthBeforeFullWidth_showsEveryCharacterWhole()
    {
        QFETCH(QString, name);
        QFETCH(int, tsugiwaMode);
        QFETCH(int, stripWidth);
        QFETCH(QList<Cell>, cells);
        QFETCH(bool, scrolls);
        ChimeiCtl_DX control;
        setUpColors(control);
        control.setTsugiwaMode(static_cast<int16_t>(tsugiwaMode));
        control.SetChimei(name);
        QCOMPARE(control.stripImage(), strip(stripWidth, cells));
        QCOMPARE(control.isScrolling(), scrolls);
        control.stopScroll();
    }

    void loneHalfWidth_standsInTheLeftHalfOfItsCell()
    {
        ChimeiCtl_DX control;
        setUpColors(control);
        control.SetChimei(QStringLiteral("高砂5丁目"));
        // Cell 3 at 189: the 5 in its left half, the right half dark; 丁 whole in the next cell.
        QVERIFY(!inkBounds(columns(control.stripImage(), 189, 27)).isNull());
        // Columns 216 to 242 are the right half of the cell that holds the 5. Ink here would mean
        // that part of 丁 was printed beside the digit.
        QVERIFY(inkBounds(columns(control.stripImage(), 216, 27)).isNull());
        const QRect tei = inkBounds(columns(control.stripImage(), 270, 54));
        // Ink wider than 27 pixels cannot fit in half a cell, so this fails if just one half of 丁
        // was drawn.
        QVERIFY(tei.width() > 27);
    }

    // A name of one half-width character does not go to 242 as a full-width one does: with the
    // lead-in it lands at 0, on top of 次. The fixture stamps its cells in list order, so the A has
    // to come last here to be drawn over the lead-in.
    void halfWidthName_withLeadIn_isDrawnOverTsugi()
    {
        ChimeiCtl_DX control;
        setUpColors(control);
        control.setTsugiwaMode(2);
        control.SetChimei(QStringLiteral("A"));
        QList<Cell> cells = tsugiwaCells();
        cells.append({0, QStringLiteral("A")});
        QCOMPARE(control.stripImage(), strip(432, cells));
    }

    // Four upright signs are replaced by their horizontal counterparts before printing. The
    // neighbour 口 is drawn unchanged, and the pair takes the usual two-cell places.
    void substitution_drawsTheTurnedForm_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("drawnAs");
        QTest::newRow("丨 as ー") << QStringLiteral("丨") << QStringLiteral("ー");
        QTest::newRow("｜ as －") << QStringLiteral("｜") << QStringLiteral("－");
        QTest::newRow("↓ as →") << QStringLiteral("↓") << QStringLiteral("→");
        QTest::newRow("↑ as ←") << QStringLiteral("↑") << QStringLiteral("←");
    }
    void substitution_drawsTheTurnedForm()
    {
        QFETCH(QString, cell);
        QFETCH(QString, drawnAs);
        ChimeiCtl_DX control;
        setUpColors(control);
        control.SetChimei(cell + QStringLiteral("口"));
        QCOMPARE(control.stripImage(), strip(432, {{135, drawnAs}, {243, QStringLiteral("口")}}));

        // DrawDot54 takes its text by reference and writes the replacement back, so the caller's
        // string changes. It needs a variable of its own here, as the expected value is compared
        // with it afterwards.
        QString text = cell;
        control.DrawDot54(0, 0, text);
        QCOMPARE(text, drawnAs);
    }

    // The face is chosen from the character in the cell. Modes 2 and 4 treat these samples in
    // opposite ways, except for の, which is Mincho in both: 東 and AB are Gothic in mode 2 and
    // Mincho in mode 4, and Ａ is the reverse. A mode outside the known values, such as 9, falls
    // back to Gothic.
    void fontMode_choosesTheFaceByCode_data()
    {
        QTest::addColumn<int>("fontMode");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("face");
        QTest::newRow("2: 東 kanji in Gothic") << 2 << QStringLiteral("東") << kGothic;
        QTest::newRow("2: の kana in Mincho") << 2 << QStringLiteral("の") << kMincho;
        QTest::newRow("2: AB half-width in Gothic") << 2 << QStringLiteral("AB") << kGothic;
        QTest::newRow("2: Ａ full-width letter in Mincho") << 2 << QStringLiteral("Ａ") << kMincho;
        QTest::newRow("4: Ａ in Gothic") << 4 << QStringLiteral("Ａ") << kGothic;
        QTest::newRow("4: AB in Mincho") << 4 << QStringLiteral("AB") << kMincho;
        QTest::newRow("4: 東 in Mincho") << 4 << QStringLiteral("東") << kMincho;
        QTest::newRow("4: の in Mincho") << 4 << QStringLiteral("の") << kMincho;
        QTest::newRow("1: 東 in Mincho") << 1 << QStringLiteral("東") << kMincho;
        QTest::newRow("9: acts as Gothic") << 9 << QStringLiteral("の") << kGothic;
    }
    void fontMode_choosesTheFaceByCode()
    {
        QFETCH(int, fontMode);
        QFETCH(QString, cell);
        QFETCH(QString, face);
        ChimeiCtl_DX control;
        setUpColors(control);
        control.setFontMode(static_cast<int16_t>(fontMode));
        control.SetChimei(cell);
        // AB counts as one cell because its two half-width letters share it, so each sample stands
        // at 188.
        QCOMPARE(control.stripImage(), strip(432, {{188, cell, face}}));
        // The two faces really differ for this cell, so the comparison tells them apart.
        const QString other = face == kGothic ? kMincho : kGothic;
        QVERIFY(control.stripImage() != strip(432, {{188, cell, other}}));
    }

    void fontBold_printsTheNameBold()
    {
        ChimeiCtl_DX control;
        setUpColors(control);
        control.setFontBold(true);
        control.SetChimei(QStringLiteral("駅"));
        QCOMPARE(control.stripImage(), strip(432, {{188, QStringLiteral("駅"), kGothic, kFore, 14, true}}));
        // This makes sure the two weights differ for 駅. If they printed alike, the comparison
        // before it would pass even with the bold setting ignored.
        QVERIFY(control.stripImage() != strip(432, {{188, QStringLiteral("駅")}}));
    }

    // Checks the dot conversion itself rather than trusting the fixture, which calls the same
    // stamping code for its expected strips. Here the wanted colour of each pixel is worked out
    // from the scratch surface.
    void cellDots_areTheScratchBlackPixels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("fontMode");
        QTest::addColumn<bool>("bold");
        QTest::newRow("kanji Gothic") << QStringLiteral("駅") << 0 << false;
        QTest::newRow("kana Mincho bold") << QStringLiteral("の") << 1 << true;
        QTest::newRow("half-width katakana") << QStringLiteral("ｼﾞ") << 0 << false;
    }
    void cellDots_areTheScratchBlackPixels()
    {
        QFETCH(QString, text);
        QFETCH(int, fontMode);
        QFETCH(bool, bold);
        ChimeiCtl_DX control;
        setUpColors(control);
        control.setFontMode(static_cast<int16_t>(fontMode));
        control.setFontBold(bold);
        // Drawing one cell directly leaves its print on the scratch surface, where it can be read
        // next. The weight and font mode must be set before this call.
        control.DrawDot54(100, 0, text);
        const QImage& scratch = control.scratch().image();
        const QImage& dots = control.stripImage();
        const QRgb fore = DotCell::toRgb(kFore);
        const QRgb back = DotCell::toRgb(kBack);
        int lit = 0;
        for (int j = 0; j < 18; ++j)
            for (int i = 0; i < 18; ++i) {
                // One scratch pixel counts as lit when it is exactly opaque black; a grey one must
                // leave its dot dark.
                const bool black = scratch.pixel(i, j) == 0xFF000000u;
                lit += black;
                for (int dy = 0; dy < 3; ++dy)
                    for (int dx = 0; dx < 3; ++dx) {
                        // A scratch pixel becomes a 3 by 3 block with 2 by 2 lit and a dark gap on
                        // the right and below. Scratch pixel (4, 7) lights columns 112 and 113 in
                        // rows 21 and 22, while column 114 and row 23 keep the background.
                        const QRgb want = black && dx < 2 && dy < 2 ? fore : back;
                        QCOMPARE(dots.pixel(100 + 3 * i + dx, 3 * j + dy), want);
                    }
            }
        // Without this, a blank print would pass, since all dots would rightly be dark.
        QVERIFY(lit > 10);
        QVERIFY(inkBounds(columns(dots, 0, 100)).isNull());
    }

    // The mode sets the faces of 次 and は separately, which gives four combinations. The name keeps
    // the face from its own font mode: 駅 is expected in Gothic in each row.
    void tsugiwaFaces_data()
    {
        QTest::addColumn<int>("fontMode");
        QTest::addColumn<QString>("tsugiFace");
        QTest::addColumn<QString>("haFace");
        QTest::newRow("0 both Gothic") << 0 << kGothic << kGothic;
        QTest::newRow("1 は in Mincho") << 1 << kGothic << kMincho;
        QTest::newRow("2 both Mincho") << 2 << kMincho << kMincho;
        QTest::newRow("3 は in Gothic") << 3 << kMincho << kGothic;
    }
    void tsugiwaFaces()
    {
        QFETCH(int, fontMode);
        QFETCH(QString, tsugiFace);
        QFETCH(QString, haFace);
        ChimeiCtl_DX control;
        setUpColors(control);
        control.setTsugiwaMode(2);
        control.setTsugiwaFontMode(static_cast<int16_t>(fontMode));
        control.SetChimei(QStringLiteral("駅"));
        QCOMPARE(control.stripImage(), strip(432, {{0, QStringLiteral("次"), tsugiFace, kTsugiwa},
                                                   {54, QStringLiteral("は"), haFace, kTsugiwa},
                                                   {242, QStringLiteral("駅")}}));
    }

    // In mode 1 the は is printed at 12 points instead of 14 and starts four scratch rows lower,
    // while 次 keeps its full size. The last three values of its expected cell are size, weight and
    // top row.
    void tsugiwaMode1_smallerHaFourRowsLower()
    {
        ChimeiCtl_DX control;
        setUpColors(control);
        control.setTsugiwaMode(1);
        control.SetChimei(QStringLiteral("駅"));
        QCOMPARE(control.stripImage(), strip(432, {{0, QStringLiteral("次"), kGothic, kTsugiwa},
                                                   {54, QStringLiteral("は"), kGothic, kTsugiwa, 12, false, 4},
                                                   {242, QStringLiteral("駅")}}));

        // Against a 16-pixel "は" printed at the top, every dot sits four rows (12 pixels) lower.
        const QImage ha = columns(control.stripImage(), 54, 54);
        // The reference は has the same size but starts at row 0, so the distance between the two
        // can be measured.
        const QImage top = columns(strip(432, {{54, QStringLiteral("は"), kGothic, kTsugiwa, 12}}), 54, 54);
        // Moving down by 12 leaves 54 - 12 = 42 rows that exist in both pictures.
        QCOMPARE(ha.copy(0, 12, 54, 42), top.copy(0, 0, 54, 42));
        // Two blank pictures would pass the comparison above but fail here, because empty bounds
        // report 0 for both tops and 0 is not 0 + 12.
        QCOMPARE(inkBounds(ha).top(), inkBounds(top).top() + 12);
        QVERIFY(inkBounds(ha).height() < inkBounds(columns(control.stripImage(), 0, 54)).height());
    }

    // The lead-in and the name have separate bold settings but are printed on the same scratch
    // surface, so each weight must be set anew when its part is drawn. Both directions are tested:
    // a bold lead-in with a regular name, then the opposite.
    void tsugiwaBold_isTheLeadInsOwnWeight()
    {
        ChimeiCtl_DX control;
        setUpColors(control);
        control.setTsugiwaMode(2);
        control.setTsugiwaBold(true);
        control.SetChimei(QStringLiteral("駅"));
        QCOMPARE(control.stripImage(), strip(432, {{0, QStringLiteral("次"), kGothic, kTsugiwa, 14, true},
                                                   {54, QStringLiteral("は"), kGothic, kTsugiwa, 14, true},
                                                   {242, QStringLiteral("駅")}}));

        // A bold name leaves a regular lead-in regular.
        control.setTsugiwaBold(false);
        control.setFontBold(true);
        control.SetChimei(QStringLiteral("駅"));
        // The second call starts with the surface as the bold name left it. A weight carried over
        // would show in 次は here.
        control.SetChimei(QStringLiteral("駅"));
        QList<Cell> cells = tsugiwaCells();
        cells.append({242, QStringLiteral("駅"), kGothic, kFore, 14, true});
        QCOMPARE(control.stripImage(), strip(432, cells));
    }

    // Mode 1 with a bold lead-in changes size, start row and weight on the shared surface. All
    // three must be put back, or the next text printed there would come out small, low or bold.
    void drawTsugiwa_leavesScratchAt14PointRegular()
    {
        ChimeiCtl_DX control;
        control.setTsugiwaMode(1);
        control.setTsugiwaBold(true);
        control.DrawTsugiwa();
        QCOMPARE(control.scratch().pointSize(), 14.0);
        QCOMPARE(control.scratch().printTop(), 0);
        QVERIFY(!control.scratch().bold());
    }

    // A font mode outside 0 to 3 selects no face, so the lead-in is printed in whatever face the
    // scratch surface had last. Here that is the face of the name drawn before it.
    void tsugiwaFontModeOutOfRange_keepsTheLastFace_data()
    {
        QTest::addColumn<int>("tsugiwaFontMode");
        QTest::addColumn<int>("nameFontMode");
        QTest::addColumn<QString>("face");
        QTest::newRow("4 after a Mincho name") << 4 << 1 << kMincho;
        QTest::newRow("-1 after a Mincho name") << -1 << 1 << kMincho;
        QTest::newRow("4 after a Gothic name") << 4 << 0 << kGothic;
    }
    void tsugiwaFontModeOutOfRange_keepsTheLastFace()
    {
        QFETCH(int, tsugiwaFontMode);
        QFETCH(int, nameFontMode);
        QFETCH(QString, face);
        ChimeiCtl_DX control;
        setUpColors(control);
        control.setFontMode(static_cast<int16_t>(nameFontMode));
        // This first name is drawn without a lead-in, purely to leave its face on the scratch
        // surface. The lead-in is switched on afterwards.
        control.SetChimei(QStringLiteral("駅"));
        control.setTsugiwaMode(2);
        control.setTsugiwaFontMode(static_cast<int16_t>(tsugiwaFontMode));
        control.SetChimei(QStringLiteral("駅"));
        // The comparison covers the 108 columns of the lead-in and leaves the name out.
        QCOMPARE(
            columns(control.stripImage(), 0, 108),
            columns(strip(432, {{0, QStringLiteral("次"), face, kTsugiwa}, {54, QStringLiteral("は"), face, kTsugiwa}}),
                    0, 108));
    }

    // The widget shows strip row 1 at its top edge, so strip row 0 is never visible and the bottom
    // widget row has no strip row to show. That row must be filled with the background colour.
    void shownWidget_isTheStripOnePixelUp()
    {
        ChimeiCtl_DX control;
        setUpColors(control);
        control.SetChimei(QStringLiteral("東京駅"));
        // The grabbed picture is converted to the strip's pixel format before comparing. The size
        // check assumes a device pixel ratio of 1, since grab() scales its pixmap by that ratio.
        const QImage shown = control.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), QSize(432, 56));
        QCOMPARE(shown.copy(0, 0, 432, 55), control.stripImage().copy(0, 1, 432, 55));
        for (int x = 0; x < 432; ++x)
            QCOMPARE(shown.pixel(x, 55), DotCell::toRgb(kBack));
    }

    // A name is drawn first so that there is something to clear. An empty text must leave a blank
    // strip at rest, without a scroll.
    void emptyText_clearsAndReturns()
    {
        ChimeiCtl_DX control;
        setUpColors(control);
        control.SetChimei(QStringLiteral("東京駅"));
        control.SetChimei(QString());
        QVERIFY(inkBounds(control.stripImage()).isNull());
        QVERIFY(!control.isScrolling());
        QCOMPARE(control.stripLeft(), 0);
    }

    void tsugiwaModeWrite_outsideRangeStoresZero_data()
    {
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("stored");
        QTest::newRow("3") << 3 << 0;
        QTest::newRow("-1") << -1 << 0;
        QTest::newRow("32767") << 32767 << 0;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("2") << 2 << 2;
    }
    void tsugiwaModeWrite_outsideRangeStoresZero()
    {
        QFETCH(int, written);
        ChimeiCtl_DX control;
        // Starting from 1 separates storing zero from refusing the write: a refused 3 would leave
        // 1 behind.
        control.setTsugiwaMode(1);
        control.setTsugiwaMode(static_cast<int16_t>(written));
        // QTEST compares with the column of the current row and needs the same type, hence the
        // widening to int.
        QTEST(int{control.TsugiwaMode()}, "stored");
    }

    // Writing the background colour fills the strip at once and drops the name; it is not redrawn
    // in the new colours. The grabbed widget is checked as well, since a strip that changed
    // without reaching the screen would pass the first comparison.
    void backColorWrite_erasesTheName()
    {
        ChimeiCtl_DX control;
        setUpColors(control);
        control.SetChimei(QStringLiteral("東京駅"));
        control.setBackColor(0x102030);
        QCOMPARE(control.BackColor(), 0x102030);
        QCOMPARE(control.stripImage(), strip(432, {}, 0x102030));
        const QImage shown = control.grab().toImage();
        QCOMPARE(shown.pixel(200, 20), DotCell::toRgb(0x102030));
    }

    void otherWrites_leaveTheDrawnName()
    {
        ChimeiCtl_DX control;
        setUpColors(control);
        control.SetChimei(QStringLiteral("東京駅"));
        // This is a value copy, so it keeps the old pixels even if the control draws on its own
        // image later.
        const QImage before = control.stripImage();
        // None of these setters may redraw. Their values wait for the next SetChimei, unlike the
        // background colour.
        control.setForeColor(0x0000FF);
        control.setFontMode(1);
        control.setFontBold(true);
        control.setTsugiwaMode(2);
        control.setTsugiwaColor(0x00FF00);
        control.setTsugiwaFontMode(2);
        control.setTsugiwaBold(true);
        control.setSpeed(100);
        control.setScrollStartWait(10);
        QCOMPARE(control.stripImage(), before);

        // The next name uses the new dot colour.
        control.setFontMode(0);
        // Weight, font mode and lead-in go back to their defaults so that the dot colour is the
        // one visible difference in the next strip.
        control.setFontBold(false);
        control.setTsugiwaMode(0);
        control.SetChimei(QStringLiteral("駅"));
        QCOMPARE(control.stripImage(), strip(432, {{188, QStringLiteral("駅"), kGothic, 0x0000FF}}));
    }

    // The setter passes the weight on to the scratch surface, while reading stored settings
    // changes just the property. The two can therefore disagree, as they do at the end of this
    // test.
    void fontBoldWrite_setsTheScratchWeight()
    {
        ChimeiCtl_DX control;
        control.setFontBold(true);
        QVERIFY(control.scratch().bold());
        control.ReadProperties({{QStringLiteral("FontBold"), false}});
        QVERIFY(!control.FontBold());
        QVERIFY(control.scratch().bold()); // reading the settings leaves the scratch surface alone
    }

    // A new control starts with its design colours, which are not the defaults used when a stored
    // setting is missing. This is why WriteProperties lists BackColor for a control that nobody
    // has changed.
    void newInstance_hasDefaultsAndDesignColours()
    {
        ChimeiCtl_DX control;
        QCOMPARE(control.BackColor(), 0x404040);
        QCOMPARE(control.ForeColor(), 0x80C0FF);
        QCOMPARE(control.Speed(), int16_t{5});
        QCOMPARE(control.ScrollStartWait(), 1500);
        QCOMPARE(control.Appearance(), int16_t{1});
        QCOMPARE(control.TsugiwaColor(), 0x79B9FF);
        QCOMPARE(control.TsugiwaMode(), int16_t{0});
        QCOMPARE(control.size(), QSize(432, 56));
        QCOMPARE(control.stripImage(), strip(432, {}));
        QVERIFY(control.WriteProperties().value(QStringLiteral("BackColor")).isValid());
    }

    void readProperties_matchesNamesInAnyCase()
    {
        ChimeiCtl_DX control;
        // The keys mix several spellings on purpose. The decimal colours are 0x404040 and
        // 0x80C0FF, the values a new control already has, so the other settings are what show that
        // reading took effect.
        control.ReadProperties({{QStringLiteral("backcolor"), 4210752},
                                {QStringLiteral("FORECOLOR"), 8438015},
                                {QStringLiteral("speed"), 40},
                                {QStringLiteral("scrollstartwait"), 250},
                                {QStringLiteral("Mode"), 3},
                                {QStringLiteral("appearance"), 0},
                                {QStringLiteral("fontmode"), 4},
                                {QStringLiteral("FontBold"), true},
                                {QStringLiteral("tsugiwamode"), 7},
                                {QStringLiteral("TsugiwaColor"), 0x112233},
                                {QStringLiteral("tsugiwafontmode"), 9},
                                {QStringLiteral("TSUGIWABOLD"), true}});
        QCOMPARE(control.BackColor(), 4210752);
        QCOMPARE(control.ForeColor(), 8438015);
        QCOMPARE(control.Speed(), int16_t{40});
        QCOMPARE(control.ScrollStartWait(), 250);
        QCOMPARE(control.Mode(), int16_t{3});
        QCOMPARE(control.Appearance(), int16_t{0});
        QCOMPARE(control.FontMode(), int16_t{4});
        QVERIFY(control.FontBold());
        QCOMPARE(control.TsugiwaMode(), int16_t{7}); // stored without the setter's check
        QCOMPARE(control.TsugiwaColor(), 0x112233);
        QCOMPARE(control.TsugiwaFontMode(), int16_t{9});
        QVERIFY(control.TsugiwaBold());
        // Nothing is drawn.
        QCOMPARE(control.stripImage(), strip(432, {}));
        // Reading stored settings does not count as changing them.
        QVERIFY(control.changedProperties().isEmpty());
    }

    // A missing key resets its setting rather than leaving it alone: speed 300 returns to 5 and
    // lead-in mode 2 to 0. Both colours take stored defaults that differ from those of a new
    // control.
    void readProperties_missingValuesTakeStoredDefaults()
    {
        ChimeiCtl_DX control;
        control.setSpeed(300);
        control.setTsugiwaMode(2);
        control.ReadProperties({});
        QCOMPARE(control.BackColor(), 0x808080);
        QCOMPARE(control.ForeColor(), 0x00BEFF);
        QCOMPARE(control.Speed(), int16_t{5});
        QCOMPARE(control.TsugiwaMode(), int16_t{0});
        // After an empty read each setting equals its stored default, so there is nothing to
        // write.
        QVERIFY(control.WriteProperties().isEmpty());
    }

    void readProperties_hostileValues_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        // One wide column holds the expected result for the integer, colour and boolean settings
        // alike.
        QTest::addColumn<qlonglong>("read");
        QTest::newRow("Speed text") << QStringLiteral("Speed") << QVariant(QStringLiteral("fast")) << 5LL;
        // The value is refused as a whole and the default used. Cutting it down to 16 bits would
        // have given 0 instead of 5.
        QTest::newRow("Speed huge refused") << QStringLiteral("Speed") << QVariant(qlonglong(1) << 40) << 5LL;
        QTest::newRow("Speed negative kept") << QStringLiteral("Speed") << QVariant(-300) << -300LL;
        QTest::newRow("Speed as text number") << QStringLiteral("speed") << QVariant(QStringLiteral("12")) << 12LL;
        QTest::newRow("wait huge refused") << QStringLiteral("ScrollStartWait") << QVariant(1e12) << 1500LL;
        QTest::newRow("wait negative kept") << QStringLiteral("ScrollStartWait") << QVariant(-1) << -1LL;
        // Colours are treated differently from the other numbers: 0xFFFFFFFF is too large for a
        // signed 32-bit integer but is accepted for its bit pattern, which reads as -1.
        QTest::newRow("colour as unsigned") << QStringLiteral("BackColor") << QVariant(qlonglong(0xFFFFFFFF)) << -1LL;
        QTest::newRow("bool text") << QStringLiteral("FontBold") << QVariant(QStringLiteral("True")) << 1LL;
        QTest::newRow("bool garbage") << QStringLiteral("FontBold") << QVariant(QStringLiteral("yes?")) << 0LL;
        QTest::newRow("null") << QStringLiteral("TsugiwaMode") << QVariant() << 0LL;
    }
    void readProperties_hostileValues()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        QFETCH(qlonglong, read);
        ChimeiCtl_DX control;
        control.ReadProperties({{name, value}});
        // Lower case brings the rows' different spellings to one form. A row for a setting without
        // a branch below would leave got at 0, so a new setting needs its own branch.
        const QString key = name.toLower();
        qlonglong got = 0;
        if (key == u"speed")
            got = control.Speed();
        else if (key == u"scrollstartwait")
            got = control.ScrollStartWait();
        else if (key == u"backcolor")
            got = control.BackColor();
        else if (key == u"fontbold")
            got = control.FontBold();
        else if (key == u"tsugiwamode")
            got = control.TsugiwaMode();
        QCOMPARE(got, read);
        // Whatever came in, a long name draws and scrolls.
        control.SetChimei(QStringLiteral("とても長い停留所の名前のバス停"));
        // The name has 15 cells and must scroll even with a speed of -300 or a wait of -1 from the
        // rows above. Advancing one frame uses those values.
        QVERIFY(control.isScrolling());
        control.advanceFrame();
    }

    void writeProperties_onlyWhatDiffersAndRoundTrips()
    {
        ChimeiCtl_DX control;
        // This replaces the design colours with the stored defaults. Without it ForeColor would
        // also differ from its default and appear among the written settings.
        control.ReadProperties({});
        control.setBackColor(4210752);
        control.setSpeed(5); // the default: not written
        control.setTsugiwaMode(1);
        control.setFontBold(true);
        const QVariantMap bag = control.WriteProperties();
        QCOMPARE(bag.keys(),
                 (QStringList{QStringLiteral("BackColor"), QStringLiteral("FontBold"), QStringLiteral("TsugiwaMode")}));
        // The two lists answer different questions. WriteProperties compares with the defaults and
        // omits Speed, while changedProperties names what the setters wrote, even a 5 over a 5.
        // The names are in alphabetical order, not in the order of the writes.
        QCOMPARE(control.changedProperties(), (QStringList{QStringLiteral("BackColor"), QStringLiteral("FontBold"),
                                                           QStringLiteral("Speed"), QStringLiteral("TsugiwaMode")}));

        ChimeiCtl_DX copy;
        // ForeColor is absent from the stored settings, so the copy takes the same default for it
        // as the original had. That is what makes the second writing equal to the first.
        copy.ReadProperties(bag);
        QCOMPARE(copy.WriteProperties(), bag);
        QCOMPARE(copy.BackColor(), 4210752);
        QCOMPARE(copy.TsugiwaMode(), int16_t{1});
        QVERIFY(copy.FontBold());
    }

    // Zero is stored as given and survives a name that stands still. It is raised to 1 when a name
    // of nine cells starts to scroll, and the property itself changes.
    void speedZero_isRaisedWhenAScrollStarts()
    {
        ChimeiCtl_DX control;
        control.setSpeed(0);
        control.SetChimei(QStringLiteral("駅"));
        QCOMPARE(control.Speed(), int16_t{0});
        control.SetChimei(repeated(QStringLiteral("前"), 9));
        QVERIFY(control.isScrolling());
        QCOMPARE(control.Speed(), int16_t{1});
    }

    void strangeTexts_drawWithoutFault_data()
    {
        QTest::addColumn<QString>("text");
        // A lone surrogate is half of a character pair and not valid text, so it is added as a
        // single code unit.
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + QStringLiteral("駅");
        QTest::newRow("emoji and Hangul") << QStringLiteral("駅😀前한");
        QTest::newRow("replacement and controls") << QStringLiteral("\uFFFD\t\r\n\x01");
        QTest::newRow("NUL inside") << QStringLiteral("東") + QChar(0) + QStringLiteral("京");
        // The half-width B of one repeat shares a cell with the ｱ of the next, while the first ｱ
        // and the last B stand alone. The 200 bytes therefore make 101 cells, not 100.
        QTest::newRow("mixed widths, long") << repeated(QStringLiteral("ｱ東B"), 50);
    }
    void strangeTexts_drawWithoutFault()
    {
        QFETCH(QString, text);
        // Runs each text without and with the lead-in, on a new control each time.
        for (int16_t mode : {int16_t{0}, int16_t{1}}) {
            ChimeiCtl_DX control;
            control.setTsugiwaMode(mode);
            control.SetChimei(text);
            // Called for short names too, so advancing must do no harm when nothing scrolls.
            control.advanceFrame();
            // Whatever the text, the strip is a whole number of cells and at least as wide as the
            // window.
            QCOMPARE(control.stripWidth() % 54, 0);
            QVERIFY(control.stripWidth() >= 432);
        }
    }

    void longestName_isCutAtTheStripLimit()
    {
        ChimeiCtl_DX control;
        setUpColors(control);
        // 16383 full-width characters and the A make 2 * 16383 + 1 = 32767 bytes, the largest
        // int16_t value. Uncut, they would need 16384 cells.
        control.SetChimei(repeated(QStringLiteral("前"), 16383) + u'A');
        // 606 cells are 32 724 pixels wide; one more would make 32 778 and pass 32 767.
        QCOMPARE(control.stripWidth(), 606 * 54);
        QVERIFY(control.isScrolling());
        // The last cell kept must hold a whole 前, which shows that the name is cut between cells
        // and the A is dropped.
        QCOMPARE(columns(control.stripImage(), 605 * 54, 54), columns(strip(54, {{0, QStringLiteral("前")}}), 0, 54));
    }
};

// Creates the application object that widgets need and runs the slots. The moc output is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(ChimeiTest)
#include "test_chimei.moc"
