// SPDX-License-Identifier: MIT
// The support library's plug-in entries on the demo plug-ins, and the tickets they draw, read back
// from the pixels: each field lands in its own boxes only, nothing leaves the ticket, the barcodes
// are crisp and left out when they cannot carry the stop.
#include "platform/plugin/plugin.h"
#include "platform/plugin/plugin_barcode.h"
#include "platform/plugin/plugin_entries.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegion>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using TicketPlugin::Field;

namespace {

// Painted over the whole surface before a draw, so any pixel still in this colour was not touched.
// A ticket that used it itself would be read as having holes.
const QColor kUntouched(255, 0, 255);

// Full path of a demo plug-in. KARIO_DEMO_SOURCE_DIR must be a string literal defined by the
// build, because it is joined to the folder name at compile time.
QString demo(const QString& file)
{
    return QStringLiteral(KARIO_DEMO_SOURCE_DIR "/plugins/") + file;
}

// The ticket most tests start from: route 12, ticket 5, stop 7, company index 0. Route and stop
// lie within the standard ticket's barcode ranges, so its barcode is drawn unless a test changes
// them.
TicketPlugin::TicketFields baseFields()
{
    return {u"駅前"_s, u"01-14-2008"_s, u"09:05:07"_s, 12, 5, 7, 0};
}

/// A surface larger than any demo ticket, in a colour no ticket uses.
QImage draw(const QString& plugin, const TicketPlugin::TicketFields& f, QSize size = QSize(300, 200))
{
    // RGB32 has no transparency, so pixels can be compared for exact equality.
    QImage image(size, QImage::Format_RGB32);
    // A new QImage holds uninitialised memory. Without the fill, the untouched area would be
    // random and two draws could not be compared.
    image.fill(kUntouched);
    // The entry's outcome is not checked here. A refused plug-in shows up as an image that is
    // still kUntouched everywhere.
    KX4_DrawSeiriken(plugin, &image, f.stopName, f.date, f.time, f.route, f.ticket, f.stop, f.company);
    return image;
}

// Loads a plug-in the test cannot do without. It returns a value, so QVERIFY, which leaves by a
// plain return, cannot be used; qFatal ends the whole run instead.
TicketPlugin::Plugin loaded(const QString& path)
{
    TicketPlugin::LoadResult r = TicketPlugin::load(path);
    if (!r.ok())
        qFatal("%s: %s", qPrintable(path), qPrintable(r.error));
    return *r.plugin;
}

/// The boxes of the elements that print the field.
QRegion boxesUsing(const TicketPlugin::Plugin& plugin, Field field)
{
    // Stays empty when no element prints the field, and then a caller that checks changed pixels
    // against it accepts no change at all.
    QRegion region;
    for (const TicketPlugin::Element& e : plugin.elements) {
        // get_if gives null for another kind of element, so lines and boxes add nothing. A field
        // printed both as text and in a barcode adds both boxes.
        if (const auto* t = std::get_if<TicketPlugin::TextElement>(&e); t && TicketPlugin::uses(t->text, field))
            region += t->box;
        if (const auto* b = std::get_if<TicketPlugin::BarcodeElement>(&e); b && TicketPlugin::uses(b->data, field))
            region += b->box;
    }
    return region;
}

// Returns the first barcode as a reference into the plug-in, so the plug-in must outlive it.
// Passing a temporary would leave the reference dangling.
const TicketPlugin::BarcodeElement& onlyBarcode(const TicketPlugin::Plugin& plugin)
{
    for (const TicketPlugin::Element& e : plugin.elements)
        if (const auto* b = std::get_if<TicketPlugin::BarcodeElement>(&e))
            return *b;
    // qFatal does not return, which is why the function can end without a value.
    qFatal("no barcode");
}

// True when each pixel of the area has exactly the paper colour. An empty area also gives true,
// and the area must lie inside the image.
bool isPaper(const QImage& image, const QRect& area, const QColor& paper)
{
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <= in
    // both loops.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) != paper)
                return false;
    return true;
}

/// The columns of the area that hold anything but paper.
std::pair<int, int> inkColumns(const QImage& image, const QRect& area, const QColor& paper)
{
    // Both ends start just past the opposite edge. An area without ink therefore returns left
    // greater than right, which cannot pass for a real span.
    int left = area.right() + 1;
    int right = area.left() - 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) != paper) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

// QVERIFY and QCOMPARE return only from this helper. A failed write is recorded as a test failure,
// but the calling test still runs on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A short write counts as a failure too, so a test does not go on unnoticed with half a file.
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data first fills the table for
// the test of the same name. The tests call the KX4_ entries as a host would and compare the
// results with what TicketPlugin::load reads from the same file, or with fixed pixels. They share
// no state: each one loads, draws and creates its temporary files anew.
class TestPlugin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void getPlgInfo_givesTheDemoRecords_data();
    void getPlgInfo_givesTheDemoRecords();
    void getPlgInfo_notAPlugin_answers0AndLeavesTheRecord();
    void setPlgComment_putsTheRemarksInTheBox();
    void setCorpAddList_addsTheCompanyNames();
    void entries_withoutAWidget_doNothing();

    void drawSeiriken_staysInsideTheTicket_data();
    void drawSeiriken_staysInsideTheTicket();
    void drawSeiriken_eachFieldChangesOnlyItsBoxes_data();
    void drawSeiriken_eachFieldChangesOnlyItsBoxes();
    void drawSeiriken_longStopName_isCondensedIntoItsBox();
    void drawSeiriken_elementsLandOnTheirPixels();
    void drawSeiriken_barcodeIsCrisp();
    void drawSeiriken_barcodeBeyondItsRange_isLeftOut_data();
    void drawSeiriken_barcodeBeyondItsRange_isLeftOut();
    void drawSeiriken_qrCode_hasItsFinderPattern();
    void drawSeiriken_notAPlugin_leavesTheSurface();
};

void TestPlugin::getPlgInfo_givesTheDemoRecords_data()
{
    // The column names and types must match the QFETCH lines of the test, or the fetch aborts at
    // run time.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<int>>("record");
    // Reserved, Width, Height, CanDate, CanTime, CanRouteNo, CanStopName, CanBarcode, BarcodeCount,
    // RouteMax, BarcodeRouteMode, StopFrom, StopTo, CorpCount.
    QTest::newRow("standard") << u"kario_standard.4SP"_s
                              << QList<int>{0, 216, 112, 1, 1, 1, 1, 1, 1, 9999, 0, 1, 999, 3};
    // This ticket has neither time nor barcode, so its barcode count, route limit and stop range
    // are all 0, and it lists no companies.
    QTest::newRow("simple") << u"kario_simple.4SP"_s << QList<int>{0, 200, 112, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0};
}

void TestPlugin::getPlgInfo_givesTheDemoRecords()
{
    QFETCH(QString, file);
    QFETCH(QList<int>, record);
    // The braces set all members to 0, so the comparison never reads an indeterminate value.
    PlgInfo info{};
    QCOMPARE(KX4_GetPlgInfo(demo(file), info), 1);
    // The members stand in the order of the expected rows. When a value differs, the index in the
    // failure message leads to the member.
    const QList<int> got{info.Reserved,         info.Width,       info.Height,     info.CanDate,      info.CanTime,
                         info.CanRouteNo,       info.CanStopName, info.CanBarcode, info.BarcodeCount, info.RouteMax,
                         info.BarcodeRouteMode, info.StopFrom,    info.StopTo,     info.CorpCount};
    QCOMPARE(got, record);
}

void TestPlugin::getPlgInfo_notAPlugin_answers0AndLeavesTheRecord()
{
    QTemporaryDir dir;
    const QString bad = dir.filePath(u"bad.4SP"_s);
    // Well-formed JSON with the right format and version but without record or elements, so it is
    // the plug-in rules that refuse it and not the JSON parser.
    writeFile(bad, "{\"format\": \"kario-ticket-plugin\", \"version\": 1}");
    // Four ways to fail: a refused file, a path that does not exist, an empty path and a
    // directory.
    for (const QString& path : {bad, dir.filePath(u"missing.4SP"_s), QString(), dir.path()}) {
        PlgInfo info{};
        // Values no plug-in supplied. With zeros here, an entry that cleared the record before
        // failing would go unnoticed.
        info.Width = 77;
        info.CorpCount = 5;
        QCOMPARE(KX4_GetPlgInfo(path, info), 0);
        QCOMPARE(info.Width, 77);
        QCOMPARE(info.CorpCount, 5);
    }
}

void TestPlugin::setPlgComment_putsTheRemarksInTheBox()
{
    QPlainTextEdit box;
    // The old text shows that the remarks replace the contents: if they were appended, the first
    // line would still be this one.
    box.setPlainText(u"前の特記事項"_s);
    KX4_SetPlgComment(demo(u"kario_standard.4SP"_s), &box);
    // One remark a line, the barcode's layout among them.
    QCOMPARE(box.toPlainText().split(u'\n').first(), u"カリオ標準整理券（デモ用）"_s);
    QVERIFY(box.toPlainText().contains(u"NW-7"_s));

    // A file that cannot be loaded must leave the box as the previous call filled it, not empty
    // it.
    KX4_SetPlgComment(demo(u"missing.4SP"_s), &box);
    QCOMPARE(box.toPlainText().split(u'\n').first(), u"カリオ標準整理券（デモ用）"_s);
}

void TestPlugin::setCorpAddList_addsTheCompanyNames()
{
    QComboBox list;
    // An entry that is already there must survive and stay first, since the names are added behind
    // it.
    list.addItem(u"既存"_s);
    // Neither call may add a row: the simple ticket lists no companies and the other file does not
    // exist. The count therefore stays at 1.
    KX4_SetCorpAddList(demo(u"kario_simple.4SP"_s), &list);
    KX4_SetCorpAddList(demo(u"missing.4SP"_s), &list);
    QCOMPARE(list.count(), 1);
    KX4_SetCorpAddList(demo(u"kario_standard.4SP"_s), &list);
    QStringList items;
    for (int i = 0; i < list.count(); ++i)
        items.append(list.itemText(i));
    QCOMPARE(items, (QStringList{u"既存"_s, u"カリオ交通"_s, u"みなと市営バス"_s, u"さくら観光バス"_s}));
}

void TestPlugin::entries_withoutAWidget_doNothing()
{
    const QString plugin = demo(u"kario_standard.4SP"_s);
    // The three calls with a null pointer have no result to compare. The test passes them by
    // getting through without a crash.
    KX4_SetPlgComment(plugin, nullptr);
    KX4_SetCorpAddList(plugin, nullptr);
    KX4_DrawSeiriken(plugin, nullptr, u"駅前"_s, u"01-14-2008"_s, u"09:05:07"_s, 1, 1, 1, 0);
    // A null image is a valid pointer to a surface without pixels, a different case from the null
    // pointer above. It must not be given a size by the draw.
    QImage null;
    KX4_DrawSeiriken(plugin, &null, u"駅前"_s, u"01-14-2008"_s, u"09:05:07"_s, 1, 1, 1, 0);
    QVERIFY(null.isNull());
}

void TestPlugin::drawSeiriken_staysInsideTheTicket_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("standard") << u"kario_standard.4SP"_s;
    QTest::newRow("simple") << u"kario_simple.4SP"_s;
}

void TestPlugin::drawSeiriken_staysInsideTheTicket()
{
    QFETCH(QString, file);
    const TicketPlugin::Plugin plugin = loaded(demo(file));
    const QImage image = draw(demo(file), baseFields());
    // Taken from the record, for example 216 × 112 for the standard ticket on the 300 × 200
    // surface, so there is a margin to the right and below.
    const QRect ticket(0, 0, plugin.info.Width, plugin.info.Height);
    // The two sides are equal in just the two bad cases: a pixel inside the ticket left untouched,
    // or a pixel outside it painted. One comparison so checks full cover and no spill.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (ticket.contains(x, y) == (image.pixelColor(x, y) == kUntouched))
                QFAIL(qPrintable(u"pixel %1, %2"_s.arg(x).arg(y)));
    // Both demo tickets are framed: their outermost pixels are the frame, so nothing is cut off.
    const QRgb frame = image.pixel(0, 0);
    // right() and bottom() are the last pixels inside, 215 and 111 on a 216 × 112 ticket.
    QCOMPARE(image.pixel(ticket.right(), ticket.bottom()), frame);
    // If the frame had the paper's colour, equal corners would prove nothing about it.
    QVERIFY(QColor(frame) != plugin.paper);
}

void TestPlugin::drawSeiriken_eachFieldChangesOnlyItsBoxes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("printed");

    // The field travels through the table as an int, for which Qt Test needs no type registration,
    // and is cast back in the test.
    const std::pair<const char*, Field> fields[] = {
        {"stop name", Field::StopName}, {"date", Field::Date}, {"time", Field::Time},       {"route", Field::Route},
        {"ticket", Field::Ticket},      {"stop", Field::Stop}, {"company", Field::Company},
    };
    for (const auto& [name, field] : fields) {
        QTest::addRow("standard, %s", name) << u"kario_standard.4SP"_s << int(field) << true;
        // The simple ticket prints neither time nor stop number, and its company is fixed.
        const bool printed = field != Field::Time && field != Field::Stop && field != Field::Company;
        QTest::addRow("simple, %s", name) << u"kario_simple.4SP"_s << int(field) << printed;
    }
}

void TestPlugin::drawSeiriken_eachFieldChangesOnlyItsBoxes()
{
    QFETCH(QString, file);
    QFETCH(int, field);
    QFETCH(bool, printed);
    const TicketPlugin::Plugin plugin = loaded(demo(file));
    const TicketPlugin::TicketFields before = baseFields();
    TicketPlugin::TicketFields after = before;
    // Each case changes one field to a value unlike the base. The new route 345 and stop 120 stay
    // within 9999 and 999, so the standard barcode changes its bars but does not vanish.
    switch (Field(field)) {
    case Field::StopName:
        after.stopName = u"西新町商店街入口前"_s;
        break;
    case Field::Date:
        after.date = u"12-31-2009"_s;
        break;
    case Field::Time:
        after.time = u"23:59:58"_s;
        break;
    case Field::Route:
        after.route = 345;
        break;
    case Field::Ticket:
        after.ticket = 18;
        break;
    case Field::Stop:
        after.stop = 120;
        break;
    case Field::Company:
        // Index 2 picks the third name of the standard ticket's list, where the base used the
        // first.
        after.company = 2;
        break;
    // Catches a field added to the table without a change of its own here. Otherwise both images
    // would be equal for the wrong reason.
    default:
        QFAIL("no such field");
    }
    const QImage a = draw(demo(file), before);
    const QImage b = draw(demo(file), after);
    // Where change is allowed comes from the plug-in's layout, not from the images, so a misplaced
    // print cannot excuse itself.
    const QRegion allowed = boxesUsing(plugin, Field(field));
    bool differs = false;
    // The whole surface is compared, so a change beyond the ticket's edge is found as well.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                differs = true;
                if (!allowed.contains(QPoint(x, y)))
                    QFAIL(qPrintable(u"pixel %1, %2 changed outside the field's boxes"_s.arg(x).arg(y)));
            }
    // Checked in both directions: a printed field that changes nothing fails just like an
    // unprinted one that does.
    QCOMPARE(differs, printed);
}

void TestPlugin::drawSeiriken_longStopName_isCondensedIntoItsBox()
{
    const QString file = demo(u"kario_standard.4SP"_s);
    const TicketPlugin::Plugin plugin = loaded(file);
    const QRect box = boxesUsing(plugin, Field::StopName).boundingRect();
    TicketPlugin::TicketFields f = baseFields();
    // Fifteen full-width characters, meant to be wider than the box at the normal glyph width.
    f.stopName = u"西新町商店街入口前中央広場北口"_s;
    const QImage image = draw(file, f);
    // Condensed, not cut: the ink spans the whole box and stops at its edges.
    const auto [left, right] = inkColumns(image, box, plugin.paper);
    // Two pixels of slack at each end, because glyphs carry some blank space at their sides. A box
    // without ink fails here, since inkColumns then gives a left beyond the right edge.
    QVERIFY2(left <= box.left() + 2, qPrintable(QString::number(left)));
    QVERIFY2(right >= box.right() - 2, qPrintable(QString::number(right)));
    // The four columns just right of the box must be bare paper, so the name does not spill over.
    QVERIFY(isPaper(image, QRect(box.right() + 1, box.top(), 4, box.height()), plugin.paper));

    // One more character narrows every glyph, down to the first: the end of the name is never cut.
    f.stopName += u"前"_s;
    const QImage longer = draw(file, f);
    // Only the first quarter is compared. Were the name simply cut at the right, a sixteenth
    // character would leave this part unchanged.
    const QRect start(box.left(), box.top(), box.width() / 4, box.height());
    QVERIFY(longer.copy(start) != image.copy(start));
}

void TestPlugin::drawSeiriken_elementsLandOnTheirPixels()
{
    QTemporaryDir dir;
    // This ticket has its own small layout with round coordinates, so the expected colour of
    // single pixels can be worked out by hand.
    const QString path = dir.filePath(u"pixels.4SP"_s);
    writeFile(path, R"({"format": "kario-ticket-plugin", "version": 1,
        "info": {"width": 60, "height": 40, "canDate": 0, "canTime": 0, "canRouteNo": 0, "canStopName": 0,
                 "canBarcode": 0, "corpCount": 0},
        "paper": "#FFFFF0",
        "elements": [
          {"type": "box", "x": 5, "y": 5, "w": 20, "h": 10, "border": 2, "fill": "#FF0000"},
          {"type": "line", "x1": 30, "y1": 20, "x2": 55, "y2": 20, "color": "#0000FF"},
          {"type": "text", "x": 30, "y": 25, "w": 25, "h": 12, "text": "{ticket}", "size": 12, "color": "#00AA00"}
        ]})");
    TicketPlugin::TicketFields f = baseFields();
    f.ticket = 88;
    // The surface is exactly as large as the ticket, so every pixel belongs to it.
    const QImage image = draw(path, f, QSize(60, 40));
    const QColor paper(0xFF, 0xFF, 0xF0);
    // The box covers x 5 to 24 and y 5 to 14, and its border of 2 grows inwards: 5 and 6 are
    // black, the red fill runs from 7 to 22, 23 and 24 are black again, and 25 is paper.
    QCOMPARE(image.pixelColor(4, 4), paper);
    QCOMPARE(image.pixelColor(5, 5), QColor(Qt::black));
    QCOMPARE(image.pixelColor(6, 6), QColor(Qt::black));
    QCOMPARE(image.pixelColor(7, 7), QColor(Qt::red));
    QCOMPARE(image.pixelColor(22, 12), QColor(Qt::red));
    QCOMPARE(image.pixelColor(24, 14), QColor(Qt::black));
    QCOMPARE(image.pixelColor(25, 15), paper);
    // The line gives no width and must be one pixel high: row 20 is blue, rows 19 and 21 are
    // paper.
    QCOMPARE(image.pixelColor(42, 20), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(42, 19), paper);
    QCOMPARE(image.pixelColor(42, 21), paper);
    // The number is written in its colour, inside its box only.
    const QRect text(30, 25, 25, 12);
    bool green = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c == paper || !text.contains(x, y))
                continue;
            // Smoothed glyph edges blend with the paper, so the exact #00AA00 is not asked for. A
            // pixel counts when green is its strongest part and below 200, which the paper's 255
            // is not.
            green = green || (c.green() < 200 && c.red() < c.green() && c.blue() < c.green());
        }
    QVERIFY(green);
    // Rows 22 to 24 lie between the line and the text box.
    QVERIFY(isPaper(image, QRect(30, 22, 25, 3), paper));
    // Columns 0 to 28 from row 16 down lie below the box and left of the text.
    QVERIFY(isPaper(image, QRect(0, 16, 29, 24), paper));
}

void TestPlugin::drawSeiriken_barcodeIsCrisp()
{
    const QString file = demo(u"kario_standard.4SP"_s);
    const TicketPlugin::Plugin plugin = loaded(file);
    const TicketPlugin::BarcodeElement& barcode = onlyBarcode(plugin);
    const QImage image = draw(file, baseFields());
    // The lowest row checked lies above the strip of textSize pixels for the readable text, whose
    // smoothed glyphs would break the two-colour rule.
    const int barsBottom = barcode.box.bottom() - barcode.textSize - 1;
    const int top = barcode.box.top();
    for (int y = top; y <= barsBottom; ++y)
        for (int x = barcode.box.left(); x <= barcode.box.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A bar edge that fell between two pixels would give a mixed colour, so allowing just
            // these two proves whole-pixel bars.
            QVERIFY2(c == plugin.paper || c == barcode.color, qPrintable(u"pixel %1, %2"_s.arg(x).arg(y)));
            // Bars run the full height: every row is the first one again.
            QCOMPARE(image.pixel(x, y), image.pixel(x, top));
        }
    // An empty box would pass the checks above, so the changes of colour along the first row are
    // counted. A bar has two edges, so 40 edges stand for about 20 bars.
    int edges = 0;
    for (int x = barcode.box.left() + 1; x <= barcode.box.right(); ++x)
        edges += image.pixel(x, top) != image.pixel(x - 1, top);
    QVERIFY2(edges >= 40, qPrintable(QString::number(edges)));
}

void TestPlugin::drawSeiriken_barcodeBeyondItsRange_isLeftOut_data()
{
    QTest::addColumn<int>("route");
    QTest::addColumn<int>("stop");
    QTest::addColumn<bool>("drawn");
    // The limits are the standard record's: routes up to 9999, stops 1 to 999. The rows try both
    // ends of each range and one step beyond.
    QTest::newRow("route 1, stop 1") << 1 << 1 << true;
    QTest::newRow("route 9999, stop 999") << 9999 << 999 << true;
    QTest::newRow("route 0") << 0 << 5 << false;
    QTest::newRow("route 10000") << 10000 << 5 << false;
    QTest::newRow("stop 0") << 12 << 0 << false;
    QTest::newRow("stop 1000") << 12 << 1000 << false;
}

void TestPlugin::drawSeiriken_barcodeBeyondItsRange_isLeftOut()
{
    QFETCH(int, route);
    QFETCH(int, stop);
    QFETCH(bool, drawn);
    const QString file = demo(u"kario_standard.4SP"_s);
    const TicketPlugin::Plugin plugin = loaded(file);
    TicketPlugin::TicketFields f = baseFields();
    f.route = route;
    // The stop field is narrower than the table's int. The largest value used, 1000, still fits
    // into 16 bits.
    f.stop = int16_t(stop);
    const QImage image = draw(file, f);
    // The whole box is looked at, readable text included: when the barcode is left out, its text
    // may not stay behind.
    QCOMPARE(!isPaper(image, onlyBarcode(plugin).box, plugin.paper), drawn);
}

void TestPlugin::drawSeiriken_qrCode_hasItsFinderPattern()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"qr.4SP"_s);
    writeFile(path, R"({"format": "kario-ticket-plugin", "version": 1,
        "info": {"width": 80, "height": 80, "canDate": 0, "canTime": 0, "canRouteNo": 0, "canStopName": 0,
                 "canBarcode": 1, "barcodeCount": 1, "routeMax": 999, "stopFrom": 1, "stopTo": 999, "corpCount": 0},
        "elements": [
          {"type": "barcode", "x": 10, "y": 10, "w": 60, "h": 60, "symbology": "qr", "data": "R{route:3}S{stop:3}"}
        ]})");
    // The data the template gives for the base fields, route 12 as 012 and stop 7 as 007. Encoding
    // it here tells how many modules the drawn symbol must have.
    const std::optional<TicketBarcode::Symbol> symbol =
        TicketBarcode::encode(TicketPlugin::Symbology::Qr, QByteArrayLiteral("R012S007"));
    QVERIFY(symbol);
    QCOMPARE(symbol->modulesWide, symbol->modulesHigh);
    // Modules are a whole number of pixels and the rest is split around the symbol. With 21
    // modules, for example, a module is 60 / 21 = 2 pixels, the symbol 42, and it starts at 10 +
    // 18 / 2 = 19.
    const int unit = 60 / symbol->modulesWide;
    const int origin = 10 + (60 - unit * symbol->modulesWide) / 2;
    const QImage image = draw(path, baseFields(), QSize(80, 80));
    const auto module = [&](int mx, int my) {
        // Samples near the middle of a module, away from its neighbours.
        return image.pixelColor(origin + mx * unit + unit / 2, origin + my * unit + unit / 2);
    };
    // The top-left finder: a dark ring, a light ring, a dark centre; then the light separator.
    QCOMPARE(module(0, 0), QColor(Qt::black));
    QCOMPARE(module(6, 6), QColor(Qt::black));
    QCOMPARE(module(1, 1), QColor(Qt::white));
    QCOMPARE(module(3, 3), QColor(Qt::black));
    QCOMPARE(module(7, 3), QColor(Qt::white));
    // The outer corner of the top-right finder, which is dark only if the assumed width and module
    // size are right.
    QCOMPARE(module(symbol->modulesWide - 1, 0), QColor(Qt::black));
    // The pixel left of the symbol is paper, so the symbol does not start earlier than computed.
    QCOMPARE(image.pixelColor(origin - 1, origin), QColor(Qt::white));
}

void TestPlugin::drawSeiriken_notAPlugin_leavesTheSurface()
{
    QTemporaryDir dir;
    const QString bad = dir.filePath(u"bad.4SP"_s);
    // Here the elements are a text and the record is missing, so the file is refused before
    // anything can be painted.
    writeFile(bad, "{\"format\": \"kario-ticket-plugin\", \"version\": 1, \"elements\": \"draw()\"}");
    for (const QString& path : {bad, dir.filePath(u"missing.4SP"_s), QString()}) {
        const QImage image = draw(path, baseFields());
        // The whole surface must still have the fill colour; not even the paper may have been laid
        // down.
        QVERIFY(isPaper(image, image.rect(), kUntouched));
    }
}

// The tests create widgets, so the main function must set up a QApplication. The moc file below is
// included because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestPlugin)
#include "test_plugin.moc"
