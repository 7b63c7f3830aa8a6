// SPDX-License-Identifier: MIT
// The ticket plug-in file: what a valid file gives, the templates, and a table of hostile files that
// must all be refused with the rule they break.
#include "platform/plugin/plugin_format.h"
#include "tests/support/file_faults.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using TicketPlugin::Field;

namespace {

/// The smallest valid plug-in: a 100 × 50 ticket printing its number and nothing it declares.
QJsonObject minimal()
{
    // All flags are 0, which is valid because {ticket} has no flag of its own. Keys left out here,
    // such as paper and remarks, are optional.
    const QJsonObject info{{u"width"_s, 100},    {u"height"_s, 50},     {u"canDate"_s, 0},    {u"canTime"_s, 0},
                           {u"canRouteNo"_s, 0}, {u"canStopName"_s, 0}, {u"canBarcode"_s, 0}, {u"corpCount"_s, 0}};
    // The box fills the ticket exactly, from 0 to 100 and 0 to 50, so any shift or growth by a
    // test pushes it over the edge.
    const QJsonObject text{{u"type"_s, u"text"_s}, {u"x"_s, 0},  {u"y"_s, 0},
                           {u"w"_s, 100},          {u"h"_s, 50}, {u"text"_s, u"{ticket}"_s}};
    return {{u"format"_s, u"kario-ticket-plugin"_s},
            {u"version"_s, 1},
            {u"info"_s, info},
            {u"elements"_s, QJsonArray{text}}};
}

// The compact form has no line break at its end. The tests that pad a file rely on the last byte
// being the closing brace.
QByteArray bytesOf(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

using Change = std::function<void(QJsonObject&)>;

// Each call starts from a fresh minimal plug-in, so a row carries its own change and nothing from
// the rows before.
QByteArray changed(const Change& change)
{
    QJsonObject o = minimal();
    change(o);
    return bytesOf(o);
}

// Sets one key of the record, replacing or adding it. Qt's JSON values are copies, so the changed
// record must be put back into the object or the change is lost.
void setInfo(QJsonObject& o, const QString& key, const QJsonValue& value)
{
    QJsonObject info = o.value(u"info"_s).toObject();
    info.insert(key, value);
    o.insert(u"info"_s, info);
}

// Works on the first element only, which in the minimal plug-in is its text. Element and list are
// both copies and are written back from the inside out.
void setElement(QJsonObject& o, const QString& key, const QJsonValue& value)
{
    QJsonArray elements = o.value(u"elements"_s).toArray();
    QJsonObject e = elements.at(0).toObject();
    e.insert(key, value);
    elements.replace(0, e);
    o.insert(u"elements"_s, elements);
}

// Appends behind the text, so the first element added is the one the error messages call
// elements[1].
void addElement(QJsonObject& o, const QJsonObject& e)
{
    QJsonArray elements = o.value(u"elements"_s).toArray();
    elements.append(e);
    o.insert(u"elements"_s, elements);
}

// The box ends exactly at the bottom edge, 30 + 20 = 50, so its place is valid and only the data
// is in question.
QJsonObject barcode(const QString& data)
{
    return {{u"type"_s, u"barcode"_s},      {u"x"_s, 0},      {u"y"_s, 30}, {u"w"_s, 100}, {u"h"_s, 20},
            {u"symbology"_s, u"code128"_s}, {u"data"_s, data}};
}

/// A barcode the record declares, so only the barcode's own fault is left.
void declareBarcode(QJsonObject& o)
{
    // The count promises exactly one barcode. A caller must add one as well, or the file is
    // refused for the mismatch.
    setInfo(o, u"canBarcode"_s, 1);
    setInfo(o, u"barcodeCount"_s, 1);
    setInfo(o, u"routeMax"_s, 99);
    setInfo(o, u"stopTo"_s, 99);
}

// The numbers are short so that zero-padding shows, and company 1 is the second name of a list,
// not the first.
TicketPlugin::TicketFields someFields()
{
    TicketPlugin::TicketFields f;
    f.stopName = u"県立中央病院前"_s;
    f.date = u"01-14-2008"_s;
    f.time = u"09:05:07"_s;
    f.route = 12;
    f.ticket = 5;
    f.stop = 7;
    f.company = 1;
    return f;
}

} // namespace

// Checks the reader of plug-in files on three levels. parse gets bytes built in memory, mostly the
// minimal plug-in with one change; parseTemplate and expand are tried with a hand-made plug-in and
// a set of fields; load is given real paths. A result is either a plug-in with an empty error, or
// an error text naming the rule and often the place, and the refusal table matches fragments of
// that text.
class TestPluginFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void minimal_isAPluginWithItsRecord();
    void demoPlugins_parse_data();
    void demoPlugins_parse();
    void elements_keepTheirPlacesAndLooks();
    void remarks_asLines_areJoined();

    void hostileFile_isRefusedWithTheRuleItBreaks_data();
    void hostileFile_isRefusedWithTheRuleItBreaks();

    void expand_writesEachField_data();
    void expand_writesEachField();
    void company_outsideTheList_isThePluginsOwnName();

    void load_readsOnlyARegularFileOfBoundedSize();
};

void TestPluginFormat::minimal_isAPluginWithItsRecord()
{
    const TicketPlugin::LoadResult r = TicketPlugin::parse(bytesOf(minimal()));
    // Checked before the plug-in is read below, because a refused file gives nothing to
    // dereference. The error is printed to show the reason.
    QVERIFY2(r.ok(), qPrintable(r.error));
    QVERIFY(r.error.isEmpty());
    QCOMPARE(r.plugin->info.Width, 100);
    QCOMPARE(r.plugin->info.Height, 50);
    QCOMPARE(r.plugin->info.Reserved, 0);
    // The file names no paper colour, and white is the default.
    QCOMPARE(r.plugin->paper, QColor(Qt::white));
    QVERIFY(r.plugin->remarks.isEmpty());
    QVERIFY(r.plugin->companies.isEmpty());
    QCOMPARE(r.plugin->elements.size(), 1);
}

void TestPluginFormat::demoPlugins_parse_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("standard") << u"kario_standard.4SP"_s;
    QTest::newRow("simple") << u"kario_simple.4SP"_s;
}

void TestPluginFormat::demoPlugins_parse()
{
    QFETCH(QString, file);
    QFile f(QStringLiteral(KARIO_DEMO_SOURCE_DIR "/plugins/") + file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Parsed straight from memory, so a failure here lies in the demo file's contents and not in
    // how load opens it.
    const TicketPlugin::LoadResult r = TicketPlugin::parse(f.readAll());
    QVERIFY2(r.ok(), qPrintable(r.error));
}

void TestPluginFormat::elements_keepTheirPlacesAndLooks()
{
    // Gives each optional key of the text a value of its own, so that a key that is read but not
    // stored shows up below.
    QJsonObject o = minimal();
    setElement(o, u"face"_s, u"mincho"_s);
    setElement(o, u"size"_s, 30);
    setElement(o, u"bold"_s, true);
    setElement(o, u"align"_s, u"right"_s);
    setElement(o, u"color"_s, u"#B22222"_s);
    // The line ends at 99, 49, the last pixel of the 100 × 50 ticket and so the farthest point
    // allowed.
    addElement(o, {{u"type"_s, u"line"_s},
                   {u"x1"_s, 1},
                   {u"y1"_s, 2},
                   {u"x2"_s, 99},
                   {u"y2"_s, 49},
                   {u"width"_s, 3},
                   {u"style"_s, u"dash"_s}});
    addElement(
        o, {{u"type"_s, u"box"_s}, {u"x"_s, 10}, {u"y"_s, 20}, {u"w"_s, 30}, {u"h"_s, 5}, {u"fill"_s, u"#00FF00"_s}});
    const TicketPlugin::LoadResult r = TicketPlugin::parse(bytesOf(o));
    QVERIFY2(r.ok(), qPrintable(r.error));

    // std::get throws if the element is of another kind, so these lines also check that the
    // elements keep the file's order.
    const auto& text = std::get<TicketPlugin::TextElement>(r.plugin->elements.at(0));
    QCOMPARE(text.box, QRect(0, 0, 100, 50));
    QCOMPARE(text.face, TicketPlugin::Face::Mincho);
    QCOMPARE(text.size, 30);
    QVERIFY(text.bold);
    QCOMPARE(text.align, TicketPlugin::Align::Right);
    QCOMPARE(text.color, QColor(0xB2, 0x22, 0x22));
    const auto& line = std::get<TicketPlugin::LineElement>(r.plugin->elements.at(1));
    QCOMPARE(line.from, QPoint(1, 2));
    QCOMPARE(line.to, QPoint(99, 49));
    QCOMPARE(line.width, 3);
    QCOMPARE(line.style, TicketPlugin::LineStyle::Dash);
    const auto& box = std::get<TicketPlugin::BoxElement>(r.plugin->elements.at(2));
    QCOMPARE(box.box, QRect(10, 20, 30, 5));
    // The file gives no border for this box, and 1 is the default.
    QCOMPARE(box.border, 1);
    // The fill is optional, and an unfilled box holds no colour, so the expected value is wrapped
    // as well.
    QCOMPARE(box.fill, std::optional<QColor>(QColor(0, 255, 0)));
}

void TestPluginFormat::remarks_asLines_areJoined()
{
    const QByteArray bytes = changed([](QJsonObject& o) {
        // The empty text in the middle must survive as a blank line; dropping it would leave one
        // line break instead of two.
        o.insert(u"remarks"_s, QJsonArray{u"一行目"_s, u""_s, u"三行目"_s});
    });
    const TicketPlugin::LoadResult r = TicketPlugin::parse(bytes);
    QVERIFY2(r.ok(), qPrintable(r.error));
    QCOMPARE(r.plugin->remarks, u"一行目\n\n三行目"_s);
}

void TestPluginFormat::hostileFile_isRefusedWithTheRuleItBreaks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    // Kept as bytes for the rows that damage the file itself; the later rows change the object
    // before it is written.
    const QByteArray valid = bytesOf(minimal());
    QTest::newRow("empty file") << QByteArray() << u"not JSON"_s;
    QTest::newRow("plain text") << u"整理券"_s.toUtf8() << u"not JSON"_s;
    // Half of a valid file, as an interrupted copy would leave it.
    QTest::newRow("cut short") << valid.left(valid.size() / 2) << u"not JSON"_s;
    // The bytes FF and FE cannot occur in UTF-8, though the JSON around them is well-formed.
    QTest::newRow("invalid UTF-8") << QByteArray("{\"name\": \"\xff\xfe\"}") << u"not JSON"_s;
    // The 5000 brackets are balanced, so only the depth is wrong. Qt's parser has a nesting limit
    // and gives up with an error instead of recursing on.
    QTest::newRow("nested without end") << (u"{\"remarks\": "_s.toUtf8() + QByteArray(5000, '[') +
                                            QByteArray(5000, ']') + "}")
                                        << u"not JSON"_s;
    QTest::newRow("a list, not an object") << QByteArray("[]") << u"not a JSON object"_s;
    // Blanks before the last brace keep the JSON valid, so size is the only rule broken.
    QTest::newRow("larger than the limit")
        << (valid.left(valid.size() - 1) + QByteArray(TicketPlugin::kMaxFileBytes, ' ') + "}") << u"larger than"_s;

    // Adds a row whose bytes are the minimal plug-in after one change. The reason is a fragment
    // that must appear in the error.
    const auto row = [](const char* name, const Change& change, const QString& reason) {
        QTest::newRow(name) << changed(change) << reason;
    };
    row(
        "another format", [](QJsonObject& o) { o.insert(u"format"_s, u"other"_s); }, u"format"_s);
    row(
        "no format", [](QJsonObject& o) { o.remove(u"format"_s); }, u"format"_s);
    row(
        "a later version", [](QJsonObject& o) { o.insert(u"version"_s, 2); }, u"version"_s);
    // Unknown keys are refused, not skipped, and the message names the key.
    row(
        "a key of its own", [](QJsonObject& o) { o.insert(u"script"_s, u"rm -rf /"_s); }, u"unknown key \"script\""_s);
    // An explicit null is not the same as a missing key: it is a value of the wrong type.
    row(
        "name not a text", [](QJsonObject& o) { o.insert(u"name"_s, QJsonValue::Null); }, u"name: not a text"_s);
    row(
        "no record", [](QJsonObject& o) { o.remove(u"info"_s); }, u"info: missing"_s);
    row(
        "record a text", [](QJsonObject& o) { o.insert(u"info"_s, u"216x112"_s); }, u"info: not an object"_s);
    row(
        "width as text", [](QJsonObject& o) { setInfo(o, u"width"_s, u"100"_s); }, u"info.width: not a number"_s);
    row(
        "width zero", [](QJsonObject& o) { setInfo(o, u"width"_s, 0); }, u"info.width: outside"_s);
    // Far beyond a 32-bit integer, so the range must be checked on the JSON number before it is
    // narrowed.
    row(
        "width enormous", [](QJsonObject& o) { setInfo(o, u"width"_s, 1e12); }, u"info.width: outside"_s);
    row(
        "height negative", [](QJsonObject& o) { setInfo(o, u"height"_s, -50); }, u"info.height: outside"_s);
    // A fraction is refused and not rounded to 50 or 51.
    row(
        "height a fraction", [](QJsonObject& o) { setInfo(o, u"height"_s, 50.5); }, u"not a whole number"_s);
    // The flags are the numbers 0 and 1. Neither a larger number nor, in the next row, JSON's true
    // is accepted.
    row(
        "a flag of 2", [](QJsonObject& o) { setInfo(o, u"canTime"_s, 2); }, u"info.canTime: outside"_s);
    row(
        "a flag as true", [](QJsonObject& o) { setInfo(o, u"canTime"_s, true); }, u"info.canTime: not a number"_s);
    row(
        "a record key of its own", [](QJsonObject& o) { setInfo(o, u"canFly"_s, 1); }, u"unknown key"_s);
    // The flags must agree with what the elements print. This row declares without printing, the
    // next one prints without declaring.
    row(
        "date declared, never printed", [](QJsonObject& o) { setInfo(o, u"canDate"_s, 1); },
        u"canDate is 1 but no text prints {date}"_s);
    row(
        "stop name printed, not declared", [](QJsonObject& o) { setElement(o, u"text"_s, u"{stopName}"_s); },
        u"canStopName is 0 but a text prints {stopName}"_s);
    // The count must match the barcodes present, in both directions: one promised and missing
    // here, one present and not promised in the next row.
    row(
        "barcode declared, none there", [](QJsonObject& o) { declareBarcode(o); }, u"barcodeCount"_s);
    row(
        "barcode there, not declared", [](QJsonObject& o) { addElement(o, barcode(u"{stop}"_s)); }, u"barcodeCount"_s);
    // The declaration comes first and its route limit is then set back to 0, so that is the only
    // thing wrong with the record.
    row(
        "barcode with no route",
        [](QJsonObject& o) {
            declareBarcode(o);
            setInfo(o, u"routeMax"_s, 0);
            addElement(o, barcode(u"{stop}"_s));
        },
        u"routeMax"_s);
    // Both numbers are valid alone; the range from 50 down to 10 is not.
    row(
        "barcode stops upside down",
        [](QJsonObject& o) {
            declareBarcode(o);
            setInfo(o, u"stopFrom"_s, 50);
            setInfo(o, u"stopTo"_s, 10);
            addElement(o, barcode(u"{stop}"_s));
        },
        u"stopFrom is above stopTo"_s);
    row(
        "companies miscounted",
        [](QJsonObject& o) {
            setInfo(o, u"corpCount"_s, 2);
            o.insert(u"companies"_s, QJsonArray{u"カリオ交通"_s});
        },
        u"corpCount must match"_s);
    // The count matches the list's length in this row and the next, so only the entry itself is
    // wrong.
    row(
        "a company as a number",
        [](QJsonObject& o) {
            setInfo(o, u"corpCount"_s, 1);
            o.insert(u"companies"_s, QJsonArray{42});
        },
        u"companies"_s);
    row(
        "an empty company",
        [](QJsonObject& o) {
            setInfo(o, u"corpCount"_s, 1);
            o.insert(u"companies"_s, QJsonArray{u""_s});
        },
        u"companies"_s);
    row(
        "companies an object", [](QJsonObject& o) { o.insert(u"companies"_s, QJsonObject{}); },
        u"companies: not a list"_s);
    // The loop runs to kMaxCompanies inclusive, one name more than allowed. The record still says
    // 0 companies, so the length has to be reported before the mismatch.
    row(
        "too many companies",
        [](QJsonObject& o) {
            QJsonArray names;
            for (int i = 0; i <= TicketPlugin::kMaxCompanies; ++i)
                names.append(u"社%1"_s.arg(i));
            o.insert(u"companies"_s, names);
        },
        u"companies: more than"_s);
    row(
        "remarks a number", [](QJsonObject& o) { o.insert(u"remarks"_s, 5); }, u"remarks"_s);
    // One character over the limit. The character takes three bytes in UTF-8, but the limit counts
    // characters.
    row(
        "remarks too long",
        [](QJsonObject& o) { o.insert(u"remarks"_s, QString(TicketPlugin::kMaxRemarksLength + 1, u'あ')); },
        u"remarks: longer than"_s);
    // One bad line spoils the whole list, even behind a good one.
    row(
        "a remark line as a number",
        [](QJsonObject& o) {
            o.insert(u"remarks"_s, QJsonArray{u"a"_s, 1});
        },
        u"remarks"_s);
    row(
        "paper by name", [](QJsonObject& o) { o.insert(u"paper"_s, u"white"_s); }, u"paper: not a colour"_s);
    row(
        "no elements", [](QJsonObject& o) { o.remove(u"elements"_s); }, u"elements"_s);
    row(
        "elements empty", [](QJsonObject& o) { o.insert(u"elements"_s, QJsonArray{}); }, u"elements"_s);
    row(
        "elements an object", [](QJsonObject& o) { o.insert(u"elements"_s, QJsonObject{}); }, u"elements"_s);
    // The same valid element over and over, one more than allowed, so the number of elements is
    // the only fault.
    row(
        "too many elements",
        [](QJsonObject& o) {
            const QJsonValue one = o.value(u"elements"_s).toArray().at(0);
            QJsonArray many;
            for (int i = 0; i <= TicketPlugin::kMaxElements; ++i)
                many.append(one);
            o.insert(u"elements"_s, many);
        },
        u"elements: there must be 1"_s);
    row(
        "an element as a number", [](QJsonObject& o) { o.insert(u"elements"_s, QJsonArray{7}); },
        u"elements[0]: not an object"_s);
    row(
        "an element of no kind", [](QJsonObject& o) { setElement(o, u"type"_s, u"script"_s); },
        u"elements[0].type: not one of"_s);
    // The message gives the element's index as well as the key, so that the place can be found in
    // a long file.
    row(
        "an element key of its own", [](QJsonObject& o) { setElement(o, u"onDraw"_s, u"alert()"_s); },
        u"elements[0]: unknown key \"onDraw\""_s);
    row(
        "x negative", [](QJsonObject& o) { setElement(o, u"x"_s, -1); }, u"elements[0].x: outside"_s);
    // This is 2 to the power of 32. Cut to 32 bits it would become 0, a valid x, so it must be
    // refused before the conversion.
    row(
        "x beyond 32 bits", [](QJsonObject& o) { setElement(o, u"x"_s, 4294967296.0); }, u"elements[0].x: outside"_s);
    // There is no helper for removing a key, so the element is copied, stripped and put into a new
    // list.
    row(
        "y missing",
        [](QJsonObject& o) {
            QJsonArray elements = o.value(u"elements"_s).toArray();
            QJsonObject e = elements.at(0).toObject();
            e.remove(u"y"_s);
            o.insert(u"elements"_s, QJsonArray{e});
        },
        u"elements[0].y: missing"_s);
    // Both values are within range alone, but 90 + 20 = 110 passes the width of 100, so the sum
    // needs a check of its own.
    row(
        "a box past the right edge",
        [](QJsonObject& o) {
            setElement(o, u"x"_s, 90);
            setElement(o, u"w"_s, 20);
        },
        u"reaches outside the ticket"_s);
    // A line's ends are pixels, so the last valid row is 49 and 50 is already outside. A box, in
    // contrast, may have its y and height add up to 50.
    row(
        "a line past the bottom",
        [](QJsonObject& o) {
            addElement(o, {{u"type"_s, u"line"_s}, {u"x1"_s, 0}, {u"y1"_s, 0}, {u"x2"_s, 10}, {u"y2"_s, 50}});
        },
        u"elements[1].y2: outside"_s);
    row(
        "a line too wide",
        [](QJsonObject& o) {
            addElement(
                o,
                {{u"type"_s, u"line"_s}, {u"x1"_s, 0}, {u"y1"_s, 0}, {u"x2"_s, 10}, {u"y2"_s, 0}, {u"width"_s, 1000}});
        },
        u"elements[1].width: outside"_s);
    row(
        "a text too large", [](QJsonObject& o) { setElement(o, u"size"_s, 100000); }, u"elements[0].size: outside"_s);
    row(
        "a colour by name", [](QJsonObject& o) { setElement(o, u"color"_s, u"red"_s); }, u"not a colour"_s);
    // Eight digits after the # are refused: a colour here has no transparency.
    row(
        "a colour with alpha", [](QJsonObject& o) { setElement(o, u"color"_s, u"#FF000080"_s); }, u"not a colour"_s);
    row(
        "bold as a word", [](QJsonObject& o) { setElement(o, u"bold"_s, u"yes"_s); }, u"not true or false"_s);
    row(
        "text as a list", [](QJsonObject& o) { setElement(o, u"text"_s, QJsonArray{u"{ticket}"_s}); },
        u"elements[0].text: not a text"_s);
    row(
        "an unknown field", [](QJsonObject& o) { setElement(o, u"text"_s, u"{fare}"_s); }, u"unknown field {fare}"_s);
    row(
        "a field not closed", [](QJsonObject& o) { setElement(o, u"text"_s, u"No.{ticket"_s); },
        u"without its \"}\""_s);
    row(
        "a lone closing brace", [](QJsonObject& o) { setElement(o, u"text"_s, u"a}b"_s); }, u"without its \"{\""_s);
    // A number of digits must be at least 1. The next two rows cover digits on a field that is not
    // a number and a colon with nothing behind it.
    row(
        "zero digits", [](QJsonObject& o) { setElement(o, u"text"_s, u"{ticket:0}"_s); }, u"not a form"_s);
    row(
        "digits on a name", [](QJsonObject& o) { setElement(o, u"text"_s, u"{company:3}"_s); }, u"not a form"_s);
    row(
        "an empty form", [](QJsonObject& o) { setElement(o, u"text"_s, u"{ticket:}"_s); }, u"not a form"_s);
    row(
        "a template too long", [](QJsonObject& o) { setElement(o, u"text"_s, QString(300, u'x')); }, u"longer than"_s);
    // The barcode is declared correctly, so the refusal must come from the field: a stop name is
    // free text that may hold characters a barcode cannot encode.
    row(
        "a barcode of a stop name",
        [](QJsonObject& o) {
            declareBarcode(o);
            addElement(o, barcode(u"{stopName}"_s));
        },
        u"cannot carry {stopName}"_s);
    // Here the field is fine and the fixed text beside it is not, so the literal parts of a
    // template are checked as well.
    row(
        "a barcode of kanji",
        [](QJsonObject& o) {
            declareBarcode(o);
            addElement(o, barcode(u"整{stop}"_s));
        },
        u"printable ASCII"_s);
    row(
        "a barcode of no symbology",
        [](QJsonObject& o) {
            declareBarcode(o);
            // The valid barcode is copied and then spoilt in one key, which keeps the rest of it
            // beyond reproach.
            QJsonObject b = barcode(u"{stop}"_s);
            b.insert(u"symbology"_s, u"morse"_s);
            addElement(o, b);
        },
        u"symbology: not one of"_s);
    row(
        "a barcode too low for its text",
        [](QJsonObject& o) {
            declareBarcode(o);
            QJsonObject b = barcode(u"{stop}"_s);
            // Eight pixels would do for bars alone, but the readable text below them needs room
            // too.
            b.insert(u"h"_s, 8);
            b.insert(u"showText"_s, true);
            addElement(o, b);
        },
        u"too low"_s);
    row(
        "more barcodes than allowed",
        [](QJsonObject& o) {
            declareBarcode(o);
            // Adds kMaxBarcodes + 1 barcodes. The record declares just one, so the limit has to be
            // reported before the wrong count. The expected text holds the 4 literally and must be
            // changed together with the constant.
            for (int i = 0; i <= TicketPlugin::kMaxBarcodes; ++i)
                addElement(o, barcode(u"{stop}"_s));
        },
        u"more than 4 barcodes"_s);
}

void TestPluginFormat::hostileFile_isRefusedWithTheRuleItBreaks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const TicketPlugin::LoadResult r = TicketPlugin::parse(bytes);
    // Refusal alone is not enough: the next check makes sure the file failed for the rule of its
    // row and not by some accident in how it was built.
    QVERIFY(!r.ok());
    QVERIFY2(r.error.contains(reason), qPrintable(r.error));
}

void TestPluginFormat::expand_writesEachField_data()
{
    // Only the template and the date vary from row to row; the other fields come from someFields.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("expected");

    const QString today = u"01-14-2008"_s;
    QTest::newRow("literal") << u"整理券"_s << today << u"整理券"_s;
    QTest::newRow("stop name") << u"{stopName}"_s << today << u"県立中央病院前"_s;
    QTest::newRow("date as given") << u"{date}"_s << today << today;
    // The date comes in month first, as 01-14-2008, and the Japanese form drops the leading zero:
    // month 1, not 01.
    QTest::newRow("date in Japanese") << u"{date:jp}"_s << today << u"2008年1月14日"_s;
    // A date may also be written year first with slashes, and both spellings must be understood.
    QTest::newRow("fixed date dotted") << u"{date:ymd}"_s << u"2008/01/14"_s << u"2008.01.14"_s;
    QTest::newRow("fixed date in Japanese") << u"{date:jp}"_s << u"2008/12/31"_s << u"2008年12月31日"_s;
    // A date that fits neither spelling is printed unchanged, so the ticket shows what was entered
    // instead of a blank.
    QTest::newRow("a date it cannot read, as given") << u"{date:jp}"_s << u"2008-1-x"_s << u"2008-1-x"_s;
    QTest::newRow("time") << u"{time}"_s << today << u"09:05:07"_s;
    QTest::newRow("time without seconds") << u"{time:hm}"_s << today << u"09:05"_s;
    QTest::newRow("numbers") << u"{route}系統 {ticket}番 {stop}"_s << today << u"12系統 5番 7"_s;
    // Route 12 gives 0012, then comes a literal 0, and stop 7 gives 007: together 00120007.
    QTest::newRow("numbers zero-padded") << u"{route:4}0{stop:3}"_s << today << u"00120007"_s;
    // The number of digits is a minimum. Route 12 in a field of 1 stays 12, since a cut number
    // would name another route.
    QTest::newRow("padding never cuts") << u"{route:1}"_s << today << u"12"_s;
    QTest::newRow("company") << u"{company}"_s << today << u"みなと市営バス"_s;
    // Read from the left, the first two braces are one literal brace, then {ticket} gives 5, and
    // the last two are the closing literal.
    QTest::newRow("braces written double") << u"{{{ticket}}}"_s << today << u"{5}"_s;
}

void TestPluginFormat::expand_writesEachField()
{
    QFETCH(QString, text);
    QFETCH(QString, date);
    QFETCH(QString, expected);
    // Built by hand instead of parsed, with only the names that {company} needs.
    TicketPlugin::Plugin plugin;
    plugin.companies = QStringList{u"カリオ交通"_s, u"みなと市営バス"_s};
    TicketPlugin::TicketFields fields = someFields();
    fields.date = date;
    QString error;
    // On failure the result is empty and the reason is in error, so it must be checked before it
    // is dereferenced.
    const std::optional<TicketPlugin::Template> parsed = TicketPlugin::parseTemplate(text, false, &error);
    QVERIFY2(parsed, qPrintable(error));
    QCOMPARE(TicketPlugin::expand(*parsed, plugin, fields), expected);
}

void TestPluginFormat::company_outsideTheList_isThePluginsOwnName()
{
    TicketPlugin::Plugin plugin;
    plugin.companies = QStringList{u"カリオ交通"_s};
    plugin.company = u"みなと市交通局"_s;
    QCOMPARE(TicketPlugin::companyName(plugin, 0), u"カリオ交通"_s);
    // An index out of range is no error. The cases are one below the list, one past its single
    // entry, and the largest 16-bit value.
    QCOMPARE(TicketPlugin::companyName(plugin, -1), u"みなと市交通局"_s);
    QCOMPARE(TicketPlugin::companyName(plugin, 1), u"みなと市交通局"_s);
    QCOMPARE(TicketPlugin::companyName(plugin, 32767), u"みなと市交通局"_s);
}

void TestPluginFormat::load_readsOnlyARegularFileOfBoundedSize()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString good = dir.filePath(u"good.4SP"_s);
    const QString big = dir.filePath(u"big.4SP"_s);
    {
        // The inner block closes both files at its end. QFile buffers what it writes, so load
        // could otherwise find them empty or cut short.
        QFile f(good);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytesOf(minimal()));
        QFile g(big);
        QVERIFY(g.open(QIODevice::WriteOnly));
        const QByteArray valid = bytesOf(minimal());
        // Valid JSON padded past the limit, so load must refuse it for its size alone.
        g.write(valid.left(valid.size() - 1) + QByteArray(TicketPlugin::kMaxFileBytes, ' ') + "}");
    }
    // The good file shows that the refusals below come from the paths and not from load refusing
    // everything.
    QVERIFY(TicketPlugin::load(good).ok());
    QVERIFY(!TicketPlugin::load(QString()).ok());
    QVERIFY(!TicketPlugin::load(dir.filePath(u"missing.4SP"_s)).ok());
    // A directory exists and has a name like any other path, but it is not a regular file.
    QVERIFY(!TicketPlugin::load(dir.path()).ok());
    QVERIFY(TicketPlugin::load(big).error.contains(u"larger than"_s));
    // A device never ends: it is not read at all.
    QCOMPARE(TicketPlugin::load(u"/dev/zero"_s).error, u"not a file"_s);
    // Lives until the end of the function, so it covers both loads in the loop.
    const FileFaults::HangGuard guard("TicketPlugin::load");
    // Opening a pipe without a writer can block for ever, and a zero device never reaches an end.
    // Both have to be recognised before they are opened for reading.
    for (const FileFaults::Hostile kind : {FileFaults::Hostile::Fifo, FileFaults::Hostile::DevZero}) {
        // The kind's number is part of the name, so the second entry does not collide with the
        // first in the same directory.
        const QString path = dir.filePath(u"hostile%1.4SP"_s.arg(int(kind)));
        QVERIFY(FileFaults::makeHostile(path, kind));
        // The exact message matters: an error about size or contents would mean that something had
        // been read.
        QCOMPARE(TicketPlugin::load(path).error, u"not a file"_s);
    }
}

// As the class is defined in this source file, its moc output has to be included below; without it
// the Q_OBJECT members would have no definition.
QTEST_MAIN(TestPluginFormat)
#include "test_plugin_format.moc"
