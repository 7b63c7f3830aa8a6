// SPDX-License-Identifier: MIT
// One dot cell: substitutions, face rules by Shift_JIS code, the scratch surface and the dot rule.
#include "controls/dot_cell.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QTest>

namespace {

// Returns the bounding rectangle of the pure black pixels, edges inclusive, or a null rectangle
// when there is no ink. Callers compare its edges with pixel indices and use isNull() for a blank
// surface.
QRect inkOf(const QImage& scratch)
{
    // Starts null on purpose: uniting a null QRect with another gives the other, so the first
    // black pixel sets the bounds without dragging in the origin.
    QRect bounds;
    // The mask drops the alpha byte, so a pixel counts by colour alone, and a grey one does not
    // count.
    for (int y = 0; y < scratch.height(); ++y)
        for (int x = 0; x < scratch.width(); ++x)
            if ((scratch.pixel(x, y) & 0xFFFFFFu) == 0)
                bounds = bounds.united(QRect(x, y, 1, 1));
    return bounds;
}

} // namespace

// Qt Test runs the private slots by name and feeds the rows of a slot ending in _data to the slot
// of the same name without it. The class has no fields: a test that prints makes its own Scratch,
// so settings cannot leak from one test to the next.
class ChimeiDotsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void substitute_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("drawn");
        QTest::newRow("丨") << QStringLiteral("丨") << QStringLiteral("ー");
        QTest::newRow("｜") << QStringLiteral("｜") << QStringLiteral("－");
        QTest::newRow("↓") << QStringLiteral("↓") << QStringLiteral("→");
        QTest::newRow("↑") << QStringLiteral("↑") << QStringLiteral("←");
        // The cell starts with an arrow that has a substitute of its own, yet comes back
        // unchanged: the match is on the whole string, not on its first character.
        QTest::newRow("only a whole cell") << QStringLiteral("↑A") << QStringLiteral("↑A");
        QTest::newRow("other") << QStringLiteral("東") << QStringLiteral("東");
        QTest::newRow("empty") << QString() << QString();
    }
    void substitute()
    {
        QFETCH(QString, cell);
        QTEST(DotCell::substitute(cell), "drawn");
    }

    void sjisCode_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("doubleByte");
        QTest::newRow("東") << QStringLiteral("東") << 0x938C << true;
        QTest::newRow("の") << QStringLiteral("の") << 0x82CC << true;
        QTest::newRow("Ａ") << QStringLiteral("Ａ") << 0x8260 << true;
        // A pair is judged by its first character, so the code is that of A, 0x41, and B plays no
        // part.
        QTest::newRow("AB: first character") << QStringLiteral("AB") << 0x41 << false;
        // 0xB1 lies above the ASCII range but is still one byte, so a code over 0x7F does not by
        // itself mean double-byte.
        QTest::newRow("ｱ") << QStringLiteral("ｱ") << 0xB1 << false;
        QTest::newRow("丨 in the IBM extension") << QStringLiteral("丨") << 0xFA68 << true;
        QTest::newRow("empty") << QString() << 0 << false;
    }
    void sjisCode()
    {
        QFETCH(QString, cell);
        // Starts as true so that the single-byte and empty rows pass when sjisCode writes false
        // through the pointer, and fail if it leaves the flag alone.
        bool doubleByte = true;
        QTEST(DotCell::sjisCode(cell, &doubleByte), "code");
        QTEST(doubleByte, "doubleByte");
    }

    // The rows pin the modes down: 0 is Gothic throughout and 1 Mincho; 2 gives Gothic to kanji
    // and single-byte cells; 3 swaps the faces of 2; 4 gives Gothic to full-width digits and
    // letters and Mincho to the rest.
    void faceForCell_data()
    {
        QTest::addColumn<int>("fontMode");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("gothic");
        QTest::newRow("0 東") << 0 << QStringLiteral("東") << true;
        QTest::newRow("0 の") << 0 << QStringLiteral("の") << true;
        QTest::newRow("1 東") << 1 << QStringLiteral("東") << false;
        QTest::newRow("1 AB") << 1 << QStringLiteral("AB") << false;
        QTest::newRow("2 東 kanji") << 2 << QStringLiteral("東") << true;
        // The lower edge of the kanji range. Kana and full-width letters, such as の at 0x82CC,
        // have double-byte codes below it and get the other face.
        QTest::newRow("2 亜 first kanji 0x889F") << 2 << QStringLiteral("亜") << true;
        QTest::newRow("2 の") << 2 << QStringLiteral("の") << false;
        QTest::newRow("2 Ａ") << 2 << QStringLiteral("Ａ") << false;
        QTest::newRow("2 AB single-byte") << 2 << QStringLiteral("AB") << true;
        QTest::newRow("3 東") << 3 << QStringLiteral("東") << false;
        QTest::newRow("3 の") << 3 << QStringLiteral("の") << true;
        QTest::newRow("3 AB") << 3 << QStringLiteral("AB") << false;
        QTest::newRow("4 Ａ") << 4 << QStringLiteral("Ａ") << true;
        QTest::newRow("4 ０ 0x824F") << 4 << QStringLiteral("０") << true;
        // Together with the next row this fixes the upper end of the range in mode 4: 0x829A is
        // still inside, 0x829F is already outside.
        QTest::newRow("4 ｚ 0x829A") << 4 << QStringLiteral("ｚ") << true;
        QTest::newRow("4 ぁ 0x829F") << 4 << QStringLiteral("ぁ") << false;
        QTest::newRow("4 AB") << 4 << QStringLiteral("AB") << false;
        QTest::newRow("4 東") << 4 << QStringLiteral("東") << false;
        // Values on both sides of 0 to 4 fall back to mode 0. The cell is の because modes 1, 2 and
        // 4 would give it Mincho.
        QTest::newRow("5 acts as 0") << 5 << QStringLiteral("の") << true;
        QTest::newRow("-1 acts as 0") << -1 << QStringLiteral("の") << true;
    }
    void faceForCell()
    {
        QFETCH(int, fontMode);
        QFETCH(QString, cell);
        QFETCH(bool, gothic);
        QCOMPARE(DotCell::faceForCell(fontMode, cell), gothic ? DotCell::gothicFace() : DotCell::minchoFace());
    }

    void faces_resolveToInstalledFonts()
    {
        DotCell::Scratch scratch;
        // QFontInfo reports the font that was really matched, not the one asked for, so a silent
        // fallback to another family fails here. Both IPA fonts must therefore be installed where
        // the test runs.
        QCOMPARE(QFontInfo(scratch.font()).family(), QStringLiteral("IPAGothic"));
        scratch.setFace(DotCell::minchoFace());
        QCOMPARE(QFontInfo(scratch.font()).family(), QStringLiteral("IPAMincho"));
        QCOMPARE(scratch.font().pixelSize(), 19);
        scratch.setPointSize(12);
        // 12 points become 16 pixels, a factor of 4/3. By the same factor 14 points give 18.67,
        // which rounds to the 19 pixels seen above.
        QCOMPARE(scratch.font().pixelSize(), 16);
    }

    void print_isPureBlackOnWhite_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("text");
        const QString samples[] = {QStringLiteral("駅"), QStringLiteral("の"), QStringLiteral("AB"),
                                   QStringLiteral("ｼﾞ"), QStringLiteral("←"),  QStringLiteral("Ａ")};
        // Two faces, two weights and six samples make 24 rows, with the row name built from the
        // three values so that a failure tells which print went wrong.
        for (const QString& face : {DotCell::gothicFace(), DotCell::minchoFace()})
            for (bool bold : {false, true})
                for (const QString& text : samples)
                    QTest::addRow("%s %s %s", qPrintable(face), bold ? "bold" : "regular", qPrintable(text))
                        << face << bold << text;
    }
    void print_isPureBlackOnWhite()
    {
        QFETCH(QString, face);
        QFETCH(bool, bold);
        QFETCH(QString, text);
        DotCell::Scratch scratch;
        scratch.setFace(face);
        scratch.setBold(bold);
        scratch.print(text);
        int black = 0;
        for (int y = 0; y < DotCell::kScratchSize; ++y)
            for (int x = 0; x < DotCell::kScratchSize; ++x) {
                const QRgb p = scratch.image().pixel(x, y);
                // The full 32-bit value is compared, alpha included, so a single smoothed pixel
                // fails the row and its value is reported in hex.
                QVERIFY2(p == 0xFF000000u || p == 0xFFFFFFFFu, qPrintable(QString::number(p, 16)));
                black += p == 0xFF000000u;
            }
        // A blank surface would pass the colour check too; this makes sure that something was
        // drawn.
        QVERIFY(black > 10);
    }

    // A print kept from before gives the pixels a fresh print gives, for each face, size, weight
    // and row it was printed in; a print over ink is no kept print.
    void printAgain_givesTheFreshPrint()
    {
        // Builds the reference on a new Scratch for each call, so no setting or ink of the
        // long-lived surface below can reach it.
        const auto fresh = [](const QString& face, qreal points, bool bold, int top, const QString& text) {
            DotCell::Scratch scratch;
            scratch.setFace(face);
            scratch.setPointSize(points);
            scratch.setBold(bold);
            scratch.setPrintTop(top);
            scratch.print(text);
            return scratch.image();
        };
        DotCell::Scratch scratch;
        // One surface goes through 16 combinations twice. The second round asks for prints it has
        // made before, under settings that changed in between, so a kept print filed under too few
        // of them would show up as a wrong image.
        for (int round = 0; round < 2; ++round)
            for (const QString& face : {DotCell::gothicFace(), DotCell::minchoFace()})
                for (const bool bold : {false, true})
                    for (const int top : {0, 4})
                        for (const QString& text : {QStringLiteral("は"), QStringLiteral("NH")}) {
                            // Must come before setPrintTop, since clear() puts the print row back
                            // to 0, and before print, since ink left from the last pass would be
                            // overlaid.
                            scratch.clear();
                            scratch.setFace(face);
                            scratch.setPointSize(top ? 12 : 14);
                            scratch.setBold(bold);
                            scratch.setPrintTop(top);
                            scratch.print(text);
                            QCOMPARE(scratch.image(), fresh(face, top ? 12 : 14, bold, top, text));
                        }
        // Two prints on one surface overlay.
        scratch.clear();
        // The surface still has the last settings of the loop, Mincho at 12 points in bold, but
        // clear() has reset the row, which is why the references below are printed with top 0.
        scratch.print(QStringLiteral("N"));
        scratch.print(QStringLiteral("H"));
        // The expected overlay is built by hand: N alone, then the black pixels of H set on top,
        // so white pixels of H must not erase ink of N.
        QImage both = fresh(scratch.face(), scratch.pointSize(), scratch.bold(), 0, QStringLiteral("N"));
        const QImage h = fresh(scratch.face(), scratch.pointSize(), scratch.bold(), 0, QStringLiteral("H"));
        for (int y = 0; y < both.height(); ++y)
            for (int x = 0; x < both.width(); ++x)
                if (h.pixel(x, y) == 0xFF000000u)
                    both.setPixel(x, y, 0xFF000000u);
        QCOMPARE(scratch.image(), both);
    }

    // A 19-pixel face printed at the top fills the 18 × 18 cell: a full-width kanji's ink reaches
    // close to every edge and no row of it is lost at the top.
    void fullWidthGlyph_fillsTheCell_data()
    {
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("text");
        for (const QString& face : {DotCell::gothicFace(), DotCell::minchoFace()})
            for (const QString& text : {QStringLiteral("東"), QStringLiteral("前"), QStringLiteral("空")})
                QTest::addRow("%s %s", qPrintable(face), qPrintable(text)) << face << text;
    }
    void fullWidthGlyph_fillsTheCell()
    {
        QFETCH(QString, face);
        QFETCH(QString, text);
        DotCell::Scratch scratch;
        scratch.setFace(face);
        scratch.print(text);
        const QRect ink = inkOf(scratch.image());
        // One or two blank rows are allowed above the ink. A top of 0 fails as well, as it could
        // mean that the glyph is cut off there.
        QVERIFY2(ink.top() >= 1 && ink.top() <= 2, qPrintable(QString::number(ink.top())));
        // The edges of a QRect are inclusive, so 16 is the last row but one of rows 0 to 17; the
        // right edge is held to the same limit.
        QVERIFY(ink.bottom() >= 16);
        QVERIFY(ink.left() <= 2);
        QVERIFY(ink.right() >= 16);
    }

    void halfWidthPair_bothFitTheCell()
    {
        // Printed on a wider surface, the pair's ink still ends inside the cell's 18 columns.
        DotCell::Scratch scratch;
        // At 30 columns, ink running past column 17 would land on the image and be seen, where the
        // scratch surface would simply cut it off.
        QImage wide(30, 18, QImage::Format_RGB32);
        wide.fill(Qt::white);
        QPainter painter(&wide);
        painter.setFont(scratch.font());
        painter.setPen(Qt::black);
        // drawText takes the baseline, not the top of the text, so the ascent is added to put the
        // top of the line at row 0.
        painter.drawText(QPoint(0, QFontMetrics(scratch.font()).ascent()), QStringLiteral("AB"));
        painter.end();
        QVERIFY(inkOf(wide).right() < DotCell::kScratchSize);
        // And B has its own half.
        scratch.print(QStringLiteral("AB"));
        // Columns 9 to 17 are the right half of the cell; ink at least 5 columns wide there shows
        // that the second character is drawn.
        QVERIFY(inkOf(scratch.image().copy(9, 0, 9, 18)).width() >= 5);
    }

    void printTop_movesTheTextDown()
    {
        DotCell::Scratch top;
        top.print(QStringLiteral("は"));
        DotCell::Scratch lower;
        lower.setPrintTop(4);
        lower.print(QStringLiteral("は"));
        // Rows 4 to 17 of the lowered print must equal rows 0 to 13 of the other. The last 4 rows
        // of the upper print have no counterpart, as they are pushed off the surface.
        QCOMPARE(lower.image().copy(0, 4, 18, 14), top.image().copy(0, 0, 18, 14));
    }

    void clear_whitensAndReturnsToTop()
    {
        DotCell::Scratch scratch;
        // Row and weight are moved off their defaults first, so that the one being reset and the
        // other being kept can both be seen.
        scratch.setPrintTop(4);
        scratch.setBold(true);
        scratch.print(QStringLiteral("東"));
        scratch.clear();
        QCOMPARE(scratch.printTop(), 0);
        QVERIFY(inkOf(scratch.image()).isNull());
        // Face, size and weight stay.
        QVERIFY(scratch.bold());
    }

    void stampDots_exactlyBlackGivesTwoByTwoDots()
    {
        // One pixel larger than the cell each way, to show that column 18 and row 18 are ignored
        // even when the image has them.
        QImage scratch(19, 19, QImage::Format_RGB32);
        scratch.fill(Qt::white);
        scratch.setPixel(0, 0, 0xFF000000u);
        scratch.setPixel(17, 17, 0xFF000000u);
        scratch.setPixel(5, 3, 0xFF000000u);
        scratch.setPixel(1, 1, 0xFF808080u);   // smoothed edge: no dot
        scratch.setPixel(2, 2, 0xFF010101u);   // nearly black: no dot
        scratch.setPixel(18, 18, 0xFF000000u); // outside the 18 × 18 cell
        scratch.setPixel(18, 0, 0xFF000000u);

        QImage strip(80, 56, QImage::Format_RGB32);
        // A grey ground shows any write outside the dots: white scratch pixels and the gaps
        // between dots must leave the strip as it was.
        strip.fill(0xFF404040u);
        DotCell::stampDots(strip, 10, 1, scratch, qRgb(255, 0, 0));

        QImage expected(80, 56, QImage::Format_RGB32);
        expected.fill(0xFF404040u);
        // Dots stand 3 strip pixels apart and are 2 wide. Scratch pixel (5, 3) lands at 10 + 15
        // and 1 + 9, and (17, 17) at 10 + 51 and 1 + 51.
        for (const QPoint p : {QPoint(10, 1), QPoint(10 + 51, 1 + 51), QPoint(10 + 15, 1 + 9)})
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    expected.setPixel(p.x() + dx, p.y() + dy, qRgb(255, 0, 0));
        QCOMPARE(strip, expected);
    }

    void stampDots_clipsAtTheStripEdges()
    {
        QImage scratch(18, 18, QImage::Format_RGB32);
        scratch.fill(Qt::black);
        QImage strip(30, 20, QImage::Format_RGB32);
        strip.fill(Qt::white);
        // A negative origin cuts off the first 7 dots both ways: dot 7 falls at -21 + 21 = 0 and
        // colours pixel (0, 0). The stamp is 54 pixels wide, so it also runs past the right and
        // bottom edges.
        DotCell::stampDots(strip, -21, -21, scratch, qRgb(0, 0, 255));
        DotCell::stampDots(strip, 25, 15, scratch, qRgb(0, 0, 255));
        QCOMPARE(strip.pixel(0, 0), qRgb(0, 0, 255));
        // Column 29 is a gap in the first stamp, so this blue comes from the second, whose dot (1,
        // 1) covers columns 28 to 29 and rows 18 to 19.
        QCOMPARE(strip.pixel(29, 19), qRgb(0, 0, 255));
        QCOMPARE(strip.pixel(2, 2), qRgb(255, 255, 255)); // the gap between dots
    }

    void toRgb_readsBgr()
    {
        // The low byte is red and the third byte blue: 0x80C0FF gives red 0xFF, green 0xC0 and
        // blue 0x80.
        QCOMPARE(DotCell::toRgb(0x80C0FF), qRgb(0xFF, 0xC0, 0x80));
        QCOMPARE(DotCell::toRgb(0x79B9FF), qRgb(255, 185, 121));
        // The top byte is ignored, so a value that is negative as int32_t still yields its three
        // colour bytes.
        QCOMPARE(DotCell::toRgb(static_cast<int32_t>(0x8000000F)), qRgb(0x0F, 0, 0));
    }
};

// Creates the GUI application before the slots run; the fonts and painting used here need one.
QTEST_MAIN(ChimeiDotsTest)
#include "test_chimei_dots.moc"
