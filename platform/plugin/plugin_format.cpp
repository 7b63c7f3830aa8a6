// SPDX-License-Identifier: MIT
// Reading and checking a ticket plug-in file. Every value is checked for its type and range before
// it is used; the first broken rule ends the reading with its reason.
#include "platform/plugin/plugin_format.h"

#include "platform/base/safe_file.h"

#include <QDate>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTime>

#include <cmath>
#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;

namespace TicketPlugin {
namespace {

/// The first broken rule, with where it was found.
class Problems
{
public:
    // Later failures are ignored, so readers may go on after an error and the message still names
    // the first one. Returns false so that a bool check can fail and return in one statement.
    bool fail(const QString& where, const QString& what)
    {
        if (m_error.isEmpty())
            m_error = where.isEmpty() ? what : where + u": "_s + what;
        return false;
    }
    bool failed() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }

private:
    QString m_error;
};

// A result that carries the reason and no plug-in.
LoadResult failure(const QString& error)
{
    LoadResult result;
    result.error = error;
    return result;
}

// Builds the path shown in messages: "info" and "width" give "info.width", "elements[3]" and
// "size" give "elements[3].size", and a key of the root stands alone.
QString at(const QString& where, QStringView key)
{
    return where.isEmpty() ? key.toString() : where + u'.' + key;
}

// Refuses a key outside the list, because a misspelt optional key would otherwise pass unnoticed:
// "colour" for "color" would simply draw in the default black. A new key must be added to the list
// as well as read.
bool onlyKeys(const QJsonObject& object, std::initializer_list<QStringView> allowed, const QString& where,
              Problems& problems)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = false;
        for (const QStringView key : allowed)
            known = known || it.key() == key;
        if (!known)
            return problems.fail(where, u"unknown key \""_s + it.key() + u'"');
    }
    return true;
}

// A key left out takes its default; one with no default must be there.
template <typename T>
std::optional<T> absent(const std::optional<T>& fallback, QStringView key, const QString& where, Problems& problems)
{
    // A missing key is recorded as a problem only here; with a fallback, leaving it out is no
    // error and p.failed() stays false.
    if (!fallback)
        problems.fail(at(where, key), u"missing"_s);
    return fallback;
}

// Reads a whole number within min and max, both included. An empty result always comes with a
// recorded problem, so callers may read several values first and ask failed() once. The fallback
// itself is not checked against the range.
std::optional<int> integer(const QJsonObject& object, QStringView key, int min, int max, std::optional<int> fallback,
                           const QString& where, Problems& problems)
{
    const QJsonValue value = object.value(key);
    // Undefined means the key is not there. A key written as null is a value of the wrong type and
    // fails below instead of taking the default.
    if (value.isUndefined())
        return absent(fallback, key, where, problems);
    if (!value.isDouble()) {
        problems.fail(at(where, key), u"not a number"_s);
        return std::nullopt;
    }
    const double d = value.toDouble();
    // JSON numbers arrive as doubles: 12 and 12.0 both pass, 12.5 does not.
    if (!std::isfinite(d) || d != std::trunc(d)) {
        problems.fail(at(where, key), u"not a whole number"_s);
        return std::nullopt;
    }
    // The range is checked while the value is still a double, since converting one that does not
    // fit an int is undefined behaviour.
    if (d < min || d > max) {
        problems.fail(at(where, key), u"outside %1 … %2"_s.arg(min).arg(max));
        return std::nullopt;
    }
    return static_cast<int>(d);
}

// The fallback is a plain bool, so a flag read here can always be left out; the numbers 0 and 1
// are not accepted for it.
std::optional<bool> boolean(const QJsonObject& object, QStringView key, bool fallback, const QString& where,
                            Problems& problems)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return fallback;
    if (!value.isBool()) {
        problems.fail(at(where, key), u"not true or false"_s);
        return std::nullopt;
    }
    return value.toBool();
}

std::optional<QString> string(const QJsonObject& object, QStringView key, qsizetype maxLength,
                              const std::optional<QString>& fallback, const QString& where, Problems& problems)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return absent(fallback, key, where, problems);
    if (!value.isString()) {
        problems.fail(at(where, key), u"not a text"_s);
        return std::nullopt;
    }
    QString text = value.toString();
    // size() counts UTF-16 units, so a character outside the basic plane, such as many emoji,
    // counts as two.
    if (text.size() > maxLength) {
        problems.fail(at(where, key), u"longer than %1 characters"_s.arg(maxLength));
        return std::nullopt;
    }
    return text;
}

/// "#RRGGBB" only: no names, no alpha, so every colour means the same everywhere.
std::optional<QColor> color(const QJsonObject& object, QStringView key, std::optional<QColor> fallback,
                            const QString& where, Problems& problems)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return absent(fallback, key, where, problems);
    const QString text = value.toString();
    // The size is tested before front(), which must not be called on an empty string; a value that
    // is not a string has already failed by then.
    bool valid = value.isString() && text.size() == 7 && text.front() == u'#';
    // Each digit is checked by hand because toUInt() is more lenient and would, for instance,
    // accept spaces around the number.
    for (qsizetype i = 1; valid && i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        valid = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    }
    if (!valid) {
        problems.fail(at(where, key), u"not a colour \"#RRGGBB\""_s);
        return std::nullopt;
    }
    // "#FF8000" is read as 0xFF8000: red 255, green 128, blue 0. This fromRgb() overload ignores
    // alpha, so the colour is opaque.
    return QColor::fromRgb(text.mid(1).toUInt(nullptr, 16));
}

// Maps a text to an enum value by its exact spelling, upper and lower case included. A value that
// is not a text and a text that is not in the list end in the same message, which names the
// accepted words.
template <typename E>
std::optional<E> choice(const QJsonObject& object, QStringView key,
                        std::initializer_list<std::pair<QStringView, E>> names, std::optional<E> fallback,
                        const QString& where, Problems& problems)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return absent(fallback, key, where, problems);
    if (value.isString()) {
        const QString text = value.toString();
        for (const auto& [name, e] : names)
            if (text == name)
                return e;
    }
    QStringList known;
    for (const auto& entry : names)
        known.append(u'"' + entry.first.toString() + u'"');
    problems.fail(at(where, key), u"not one of "_s + known.join(u", "_s));
    return std::nullopt;
}

// --- templates -------------------------------------------------------------------------------------

std::optional<Field> fieldNamed(QStringView name)
{
    // Field::Literal is left out on purpose of this table's use: a template cannot name it, since
    // plain text becomes a literal without braces.
    static constexpr std::pair<QStringView, Field> kFields[] = {
        {u"stopName", Field::StopName}, {u"date", Field::Date}, {u"time", Field::Time},       {u"route", Field::Route},
        {u"ticket", Field::Ticket},     {u"stop", Field::Stop}, {u"company", Field::Company},
    };
    for (const auto& [n, f] : kFields)
        if (name == n)
            return f;
    return std::nullopt;
}

// The fields that expand() writes through numberText() and that take a digit count as their style.
bool isNumber(Field field)
{
    return field == Field::Route || field == Field::Ticket || field == Field::Stop;
}

/// The style after a field's colon; false when the field takes no such style.
bool applyStyle(Piece& piece, QStringView style)
{
    if (style.isEmpty())
        return true;
    if (isNumber(piece.field)) {
        // One digit from 1 to 9 is the least width: "{route:3}" pads to three places, while
        // "{route:0}" and "{route:12}" are refused.
        if (style.size() != 1 || style[0] < u'1' || style[0] > u'9')
            return false;
        piece.digits = style[0].unicode() - u'0';
        return true;
    }
    // Each style belongs to one field, so "{date:hm}" and "{time:jp}" are refused, as is a style
    // on the stop's or the company's name.
    if (piece.field == Field::Date && style == u"jp")
        piece.style = Style::JapaneseDate;
    else if (piece.field == Field::Date && style == u"ymd")
        piece.style = Style::DottedDate;
    else if (piece.field == Field::Time && style == u"hm")
        piece.style = Style::HoursMinutes;
    else
        return false;
    return true;
}

void appendLiteral(Template& out, QChar c)
{
    // Neighbouring characters share one piece: "No. {route}" becomes the literal "No. " and a
    // route field. For the run to grow, a fresh Piece has to start as Field::Literal.
    if (out.isEmpty() || out.back().field != Field::Literal)
        out.append(Piece{});
    out.back().literal.append(c);
}

QString numberText(int value, int digits)
{
    const QString text = QString::number(value);
    // With 3 digits, 7 becomes "007" and 1234 stays whole, as rightJustified() does not cut. A
    // negative number is not padded, because the zeros would land before its minus sign.
    return value < 0 ? text : text.rightJustified(digits, u'0');
}

/// Both date forms the system hands out, and nothing else.
QDate ticketDate(const QString& text)
{
    // The separators and the place of the year differ, so a text fits at most one of the forms:
    // "04-05-2024" is read as 5 April.
    for (const QString& form : {u"MM-dd-yyyy"_s, u"yyyy/MM/dd"_s}) {
        const QDate date = QDate::fromString(text, form);
        if (date.isValid())
            return date;
    }
    return QDate();
}

QString dateText(const QString& text, Style style)
{
    const QDate date = ticketDate(text);
    // A date in neither form is printed as it came rather than dropped, so the result can hold
    // characters the template did not.
    if (!date.isValid())
        return text;
    // "04-05-2024" becomes "2024年4月5日", without leading zeros, or "2024.04.05". Without a style
    // the text stays in the form it was handed in.
    switch (style) {
    case Style::JapaneseDate:
        return u"%1年%2月%3日"_s.arg(date.year()).arg(date.month()).arg(date.day());
    case Style::DottedDate:
        return date.toString(u"yyyy.MM.dd"_s);
    default:
        return text;
    }
}

QString timeText(const QString& text, Style style)
{
    const QTime time = QTime::fromString(text, u"HH:mm:ss"_s);
    // "09:05:30" with the style becomes "09:05"; a text that is not HH:mm:ss passes through
    // unchanged.
    if (style != Style::HoursMinutes || !time.isValid())
        return text;
    return time.toString(u"HH:mm"_s);
}

// --- the file ----------------------------------------------------------------------------------------

struct Bounds
{
    // The ticket's size, taken from the checked info record, where both sides are at least 1; the
    // ranges below, which end at width − 1 and height − 1, need that.
    int width = 0;
    int height = 0;
};

/// x, y, w, h of an element that lies wholly inside the ticket.
std::optional<QRect> box(const QJsonObject& object, const Bounds& ticket, const QString& where, Problems& problems)
{
    const auto x = integer(object, u"x", 0, ticket.width - 1, std::nullopt, where, problems);
    const auto y = integer(object, u"y", 0, ticket.height - 1, std::nullopt, where, problems);
    const auto w = integer(object, u"w", 1, ticket.width, std::nullopt, where, problems);
    const auto h = integer(object, u"h", 1, ticket.height, std::nullopt, where, problems);
    if (!x || !y || !w || !h)
        return std::nullopt;
    // Each value fits by itself, but the sums must too: on a ticket 300 wide, x 250 with w 50 ends
    // exactly at the edge and passes, w 60 does not.
    if (*x + *w > ticket.width || *y + *h > ticket.height) {
        problems.fail(where, u"reaches outside the ticket"_s);
        return std::nullopt;
    }
    return QRect(*x, *y, *w, *h);
}

// Reads a required template. parseTemplate() gives a reason without a place, so the key's path is
// added here.
std::optional<Template> templateAt(const QJsonObject& object, QStringView key, bool forBarcode, const QString& where,
                                   Problems& problems)
{
    const auto text = string(object, key, kMaxTemplateLength, std::nullopt, where, problems);
    if (!text)
        return std::nullopt;
    QString error;
    std::optional<Template> parsed = parseTemplate(*text, forBarcode, &error);
    if (!parsed)
        problems.fail(at(where, key), error);
    return parsed;
}

// Reads every value before asking for problems, so the error named is the first in reading order,
// not in the file's order. The other element readers work the same way.
std::optional<Element> textElement(const QJsonObject& o, const Bounds& ticket, const QString& where, Problems& p)
{
    if (!onlyKeys(o, {u"type", u"x", u"y", u"w", u"h", u"text", u"face", u"size", u"bold", u"align", u"color"}, where,
                  p))
        return std::nullopt;
    TextElement e;
    const auto r = box(o, ticket, where, p);
    const auto text = templateAt(o, u"text", false, where, p);
    const auto face =
        choice<Face>(o, u"face", {{u"gothic", Face::Gothic}, {u"mincho", Face::Mincho}, {u"pgothic", Face::PGothic}},
                     Face::Gothic, where, p);
    const auto size = integer(o, u"size", kMinTextSize, kMaxTextSize, 12, where, p);
    const auto bold = boolean(o, u"bold", false, where, p);
    const auto align =
        choice<Align>(o, u"align", {{u"left", Align::Left}, {u"center", Align::Center}, {u"right", Align::Right}},
                      Align::Left, where, p);
    const auto c = color(o, u"color", QColor(Qt::black), where, p);
    // Must stay ahead of the dereferences below: each empty optional above has recorded a problem,
    // so past this line all of them hold a value.
    if (p.failed())
        return std::nullopt;
    e.box = *r;
    e.text = *text;
    e.face = *face;
    e.size = *size;
    e.bold = *bold;
    e.align = *align;
    e.color = *c;
    return e;
}

std::optional<Element> lineElement(const QJsonObject& o, const Bounds& ticket, const QString& where, Problems& p)
{
    if (!onlyKeys(o, {u"type", u"x1", u"y1", u"x2", u"y2", u"width", u"style", u"color"}, where, p))
        return std::nullopt;
    LineElement e;
    // Both end points are pixels of the ticket, so they run to width − 1 and height − 1. Equal
    // points are not refused.
    const auto x1 = integer(o, u"x1", 0, ticket.width - 1, std::nullopt, where, p);
    const auto y1 = integer(o, u"y1", 0, ticket.height - 1, std::nullopt, where, p);
    const auto x2 = integer(o, u"x2", 0, ticket.width - 1, std::nullopt, where, p);
    const auto y2 = integer(o, u"y2", 0, ticket.height - 1, std::nullopt, where, p);
    const auto width = integer(o, u"width", 1, kMaxLineWidth, 1, where, p);
    const auto style = choice<LineStyle>(
        o, u"style", {{u"solid", LineStyle::Solid}, {u"dash", LineStyle::Dash}, {u"dot", LineStyle::Dot}},
        LineStyle::Solid, where, p);
    const auto c = color(o, u"color", QColor(Qt::black), where, p);
    if (p.failed())
        return std::nullopt;
    e.from = QPoint(*x1, *y1);
    e.to = QPoint(*x2, *y2);
    e.width = *width;
    e.style = *style;
    e.color = *c;
    return e;
}

std::optional<Element> boxElement(const QJsonObject& o, const Bounds& ticket, const QString& where, Problems& p)
{
    if (!onlyKeys(o, {u"type", u"x", u"y", u"w", u"h", u"border", u"color", u"fill"}, where, p))
        return std::nullopt;
    BoxElement e;
    const auto r = box(o, ticket, where, p);
    // A border of 0 is allowed and leaves just the fill, if there is one.
    const auto border = integer(o, u"border", 0, kMaxLineWidth, 1, where, p);
    const auto c = color(o, u"color", QColor(Qt::black), where, p);
    std::optional<QColor> fill;
    // A box without this key is not filled. The test comes first because color() without a
    // fallback would report the missing key as an error.
    if (o.contains(u"fill"))
        fill = color(o, u"fill", std::nullopt, where, p);
    if (p.failed())
        return std::nullopt;
    e.box = *r;
    e.border = *border;
    e.color = *c;
    e.fill = fill;
    return e;
}

std::optional<Element> barcodeElement(const QJsonObject& o, const Bounds& ticket, const QString& where, Problems& p)
{
    if (!onlyKeys(o, {u"type", u"x", u"y", u"w", u"h", u"symbology", u"data", u"showText", u"textSize", u"color"},
                  where, p))
        return std::nullopt;
    BarcodeElement e;
    const auto r = box(o, ticket, where, p);
    // There is no default symbology: a barcode that does not name one is refused.
    const auto symbology = choice<Symbology>(o, u"symbology",
                                             {{u"code128", Symbology::Code128},
                                              {u"nw7", Symbology::Nw7},
                                              {u"itf", Symbology::Itf},
                                              {u"code39", Symbology::Code39},
                                              {u"qr", Symbology::Qr}},
                                             std::nullopt, where, p);
    // Passing true limits the literals to printable ASCII and bars the fields that carry free
    // text.
    const auto data = templateAt(o, u"data", true, where, p);
    const auto showText = boolean(o, u"showText", false, where, p);
    const auto textSize = integer(o, u"textSize", kMinTextSize, 32, 8, where, p);
    const auto c = color(o, u"color", QColor(Qt::black), where, p);
    if (p.failed())
        return std::nullopt;
    // With text size 8 the box must be at least 12 high; after the text and the blank row above
    // it, 3 rows are left for the bars. The height is known only now, once r is sure to hold a
    // value.
    if (*showText && r->height() < *textSize + 4) {
        p.fail(where, u"too low for its bars and its text"_s);
        return std::nullopt;
    }
    e.box = *r;
    e.symbology = *symbology;
    e.data = *data;
    e.showText = *showText;
    e.textSize = *textSize;
    e.color = *c;
    return e;
}

std::optional<Element> element(const QJsonValue& value, const Bounds& ticket, const QString& where, Problems& p)
{
    if (!value.isObject()) {
        p.fail(where, u"not an object"_s);
        return std::nullopt;
    }
    // The type decides which reader takes the object, and each reader allows only its own keys.
    // "type" must therefore stay in every reader's list, though none of them reads it.
    const QJsonObject o = value.toObject();
    enum class Kind
    {
        Text,
        Line,
        Box,
        Barcode
    };
    const auto kind = choice<Kind>(
        o, u"type", {{u"text", Kind::Text}, {u"line", Kind::Line}, {u"box", Kind::Box}, {u"barcode", Kind::Barcode}},
        std::nullopt, where, p);
    if (!kind)
        return std::nullopt;
    switch (*kind) {
    case Kind::Text:
        return textElement(o, ticket, where, p);
    case Kind::Line:
        return lineElement(o, ticket, where, p);
    case Kind::Box:
        return boxElement(o, ticket, where, p);
    case Kind::Barcode:
        return barcodeElement(o, ticket, where, p);
    }
    return std::nullopt;
}

// Reads the plug-in's record and checks it by itself; agrees() compares it with the elements once
// those are read.
std::optional<PlgInfo> info(const QJsonValue& value, Problems& p)
{
    const QString where = u"info"_s;
    if (!value.isObject()) {
        p.fail(where, value.isUndefined() ? u"missing"_s : u"not an object"_s);
        return std::nullopt;
    }
    const QJsonObject o = value.toObject();
    if (!onlyKeys(o,
                  {u"width", u"height", u"canDate", u"canTime", u"canRouteNo", u"canStopName", u"canBarcode",
                   u"barcodeCount", u"routeMax", u"barcodeRouteMode", u"stopFrom", u"stopTo", u"corpCount"},
                  where, p))
        return std::nullopt;
    // These flags are required and written as the numbers 0 or 1; true and false are refused as
    // not being numbers.
    const auto flag = [&](QStringView key) { return integer(o, key, 0, 1, std::nullopt, where, p).value_or(0); };
    PlgInfo info;
    // The 0 only fills the record after a failed read: the problem is already noted, and the check
    // below discards the whole record.
    info.Width = integer(o, u"width", 1, kMaxWidth, std::nullopt, where, p).value_or(0);
    info.Height = integer(o, u"height", 1, kMaxHeight, std::nullopt, where, p).value_or(0);
    info.CanDate = flag(u"canDate");
    info.CanTime = flag(u"canTime");
    info.CanRouteNo = flag(u"canRouteNo");
    info.CanStopName = flag(u"canStopName");
    info.CanBarcode = flag(u"canBarcode");
    info.BarcodeCount = integer(o, u"barcodeCount", 0, kMaxBarcodes, 0, where, p).value_or(0);
    info.RouteMax = integer(o, u"routeMax", 0, kMaxRouteMax, 0, where, p).value_or(0);
    info.BarcodeRouteMode = integer(o, u"barcodeRouteMode", 0, 1, 0, where, p).value_or(0);
    info.StopFrom = integer(o, u"stopFrom", 0, kMaxStopNumber, 0, where, p).value_or(0);
    info.StopTo = integer(o, u"stopTo", 0, kMaxStopNumber, 0, where, p).value_or(0);
    info.CorpCount = integer(o, u"corpCount", 0, kMaxCompanies, 0, where, p).value_or(0);
    if (p.failed())
        return std::nullopt;
    // The barcode's draw() skips routes outside 1 … routeMax and stops outside stopFrom … stopTo,
    // so a maximum of 0 or a reversed range would never print a barcode.
    if (info.CanBarcode == 1 && info.RouteMax < 1)
        p.fail(where, u"routeMax must be 1 or more for a barcode"_s);
    if (info.CanBarcode == 1 && info.StopFrom > info.StopTo)
        p.fail(where, u"stopFrom is above stopTo"_s);
    if (p.failed())
        return std::nullopt;
    return info;
}

/// A text, or a list of lines joined by line breaks.
std::optional<QString> remarks(const QJsonValue& value, Problems& p)
{
    const QString where = u"remarks"_s;
    // Remarks are optional: leaving them out gives an empty text, while nullopt stands for a
    // broken rule.
    if (value.isUndefined())
        return QString();
    QString text;
    if (value.isString()) {
        text = value.toString();
    } else if (value.isArray()) {
        const QJsonArray lines = value.toArray();
        // Counted before any line is copied, so an overlong list costs no further work.
        if (lines.size() > kMaxRemarksLines) {
            p.fail(where, u"more than %1 lines"_s.arg(kMaxRemarksLines));
            return std::nullopt;
        }
        QStringList parts;
        for (const auto& line : lines) {
            if (!line.isString()) {
                p.fail(where, u"a line that is not a text"_s);
                return std::nullopt;
            }
            parts.append(line.toString());
        }
        text = parts.join(u'\n');
    } else {
        p.fail(where, u"not a text or a list of lines"_s);
        return std::nullopt;
    }
    // The limit holds for the joined text, line breaks included: three lines of 10 characters
    // count as 32.
    if (text.size() > kMaxRemarksLength) {
        p.fail(where, u"longer than %1 characters"_s.arg(kMaxRemarksLength));
        return std::nullopt;
    }
    return text;
}

// Keeps the names in the file's order, since a ticket picks its company by its index in this list.
// Repeated names are not refused.
std::optional<QStringList> companies(const QJsonValue& value, Problems& p)
{
    const QString where = u"companies"_s;
    if (value.isUndefined())
        return QStringList();
    if (!value.isArray()) {
        p.fail(where, u"not a list"_s);
        return std::nullopt;
    }
    const QJsonArray list = value.toArray();
    if (list.size() > kMaxCompanies) {
        p.fail(where, u"more than %1 names"_s.arg(kMaxCompanies));
        return std::nullopt;
    }
    QStringList names;
    for (const auto& name : list) {
        if (!name.isString() || name.toString().isEmpty() || name.toString().size() > kMaxNameLength) {
            p.fail(where, u"every name must be a text of 1 … %1 characters"_s.arg(kMaxNameLength));
            return std::nullopt;
        }
        names.append(name.toString());
    }
    return names;
}

/// The record must say exactly what the layout does.
bool agrees(const Plugin& plugin, Problems& p)
{
    const PlgInfo& info = plugin.info;
    // Indexed by the number of the Field, so the array has to grow if the enum gets values above
    // 7.
    bool printed[8] = {};
    int barcodes = 0;
    for (const Element& e : plugin.elements) {
        // Only text elements count as printing a field: a {route} inside barcode data does not
        // call for canRouteNo.
        if (const auto* text = std::get_if<TextElement>(&e)) {
            for (const Piece& piece : text->text)
                printed[static_cast<int>(piece.field)] = true;
        } else if (std::holds_alternative<BarcodeElement>(e)) {
            ++barcodes;
        }
    }
    const std::pair<QStringView, Field> capabilities[] = {{u"canDate", Field::Date},
                                                          {u"canTime", Field::Time},
                                                          {u"canRouteNo", Field::Route},
                                                          {u"canStopName", Field::StopName}};
    // The three arrays are read with the same index, so their entries must stay in the same order,
    // and the loop's 4 must follow their length.
    const int32_t declared[] = {info.CanDate, info.CanTime, info.CanRouteNo, info.CanStopName};
    const QStringView fields[] = {u"{date}", u"{time}", u"{route}", u"{stopName}"};
    for (int i = 0; i < 4; ++i) {
        const bool uses = printed[static_cast<int>(capabilities[i].second)];
        // Both directions are errors: a flag of 1 with no text that prints the field, and a text
        // that prints it under a flag of 0. Ticket number, stop number and company have no flag
        // and are not compared.
        if ((declared[i] == 1) != uses)
            return p.fail(u"info"_s, capabilities[i].first.toString() +
                                         (uses ? u" is 0 but a text prints "_s : u" is 1 but no text prints "_s) +
                                         fields[i].toString());
    }
    if (barcodes > kMaxBarcodes)
        return p.fail(u"elements"_s, u"more than %1 barcodes"_s.arg(kMaxBarcodes));
    // Two barcode elements need canBarcode 1 and barcodeCount 2; with none, both must be 0.
    if (info.BarcodeCount != barcodes || info.CanBarcode != (barcodes > 0 ? 1 : 0))
        return p.fail(u"info"_s, u"canBarcode and barcodeCount must match the %1 barcode elements"_s.arg(barcodes));
    if (info.CorpCount != plugin.companies.size())
        return p.fail(u"info"_s, u"corpCount must match the %1 names of companies"_s.arg(plugin.companies.size()));
    return true;
}

} // namespace

// Splits a text into literal runs and fields in one pass, with doubled braces standing for the
// characters themselves. "{{{route:3}}}" gives the literal "{", the route padded to three digits,
// and the literal "}". The first error ends the pass, and `error` may be null when the caller does
// not need the reason.
std::optional<Template> parseTemplate(const QString& text, bool forBarcode, QString* error)
{
    const auto fail = [error](const QString& why) -> std::optional<Template> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // Repeats templateAt()'s limit for callers that come here directly.
    if (text.size() > kMaxTemplateLength)
        return fail(u"longer than %1 characters"_s.arg(kMaxTemplateLength));
    Template out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // The brace that ends a field is skipped together with the field, so a "}" met here is
        // either half of a pair or stray.
        if (c == u'}') {
            if (i + 1 < text.size() && text.at(i + 1) == u'}') {
                appendLiteral(out, c);
                ++i;
                continue;
            }
            return fail(u"a \"}\" without its \"{\" (write \"}}\" for the character)"_s);
        }
        if (c != u'{') {
            // Covers the literals alone; what the fields put in is known only when a ticket is
            // drawn, and is checked there.
            if (forBarcode && (c.unicode() < 0x20 || c.unicode() > 0x7E))
                return fail(u"a barcode carries printable ASCII characters only"_s);
            appendLiteral(out, c);
            continue;
        }
        if (i + 1 < text.size() && text.at(i + 1) == u'{') {
            appendLiteral(out, c);
            ++i;
            continue;
        }
        // The first "}" ends the field. A "{" before it becomes part of the name, which is then
        // refused as unknown.
        const qsizetype close = text.indexOf(u'}', i + 1);
        if (close < 0)
            return fail(u"a \"{\" without its \"}\" (write \"{{\" for the character)"_s);
        const QStringView inner = QStringView(text).mid(i + 1, close - i - 1);
        const qsizetype colon = inner.indexOf(u':');
        const QStringView name = colon < 0 ? inner : inner.left(colon);
        const QStringView style = colon < 0 ? QStringView() : inner.mid(colon + 1);
        const std::optional<Field> field = fieldNamed(name);
        if (!field)
            return fail(u"unknown field {"_s + name.toString() + u'}');
        // These two insert free text, which need not be ASCII.
        if (forBarcode && (*field == Field::StopName || *field == Field::Company))
            return fail(u"a barcode cannot carry {"_s + name.toString() + u'}');
        Piece piece;
        piece.field = *field;
        // applyStyle() accepts an empty style because a field without a colon has none, so
        // "{route:" followed directly by "}" has to be caught here.
        if ((colon >= 0 && style.isEmpty()) || !applyStyle(piece, style))
            return fail(u"{"_s + inner.toString() + u"} is not a form of that field"_s);
        out.append(piece);
        // Puts i on the closing brace; the loop's own step then moves past it.
        i = close;
    }
    return out;
}

// An index outside the list, negative ones included, falls back to the plug-in's single company
// name, which is empty when the file gives none.
QString companyName(const Plugin& plugin, int index)
{
    if (index >= 0 && index < plugin.companies.size())
        return plugin.companies.at(index);
    return plugin.company;
}

// Joins the pieces in order and cannot fail: dates and times that cannot be read go in as they
// came, and a company index outside the list takes the fallback name.
QString expand(const Template& text, const Plugin& plugin, const TicketFields& fields)
{
    QString out;
    for (const Piece& piece : text) {
        switch (piece.field) {
        case Field::Literal:
            out += piece.literal;
            break;
        case Field::StopName:
            out += fields.stopName;
            break;
        case Field::Date:
            out += dateText(fields.date, piece.style);
            break;
        case Field::Time:
            out += timeText(fields.time, piece.style);
            break;
        case Field::Route:
            out += numberText(fields.route, piece.digits);
            break;
        case Field::Ticket:
            out += numberText(fields.ticket, piece.digits);
            break;
        case Field::Stop:
            out += numberText(fields.stop, piece.digits);
            break;
        case Field::Company:
            out += companyName(plugin, fields.company);
            break;
        }
    }
    return out;
}

bool uses(const Template& text, Field field)
{
    for (const Piece& piece : text)
        if (piece.field == field)
            return true;
    return false;
}

// Checks from the outside in: size, JSON, known keys, format and version, then the head of the
// plug-in, its elements, and last whether the record agrees with them. Each stage relies on the
// ones before, and a plug-in is handed out only when all have passed.
LoadResult parse(const QByteArray& json)
{
    if (json.size() > kMaxFileBytes)
        return failure(u"larger than %1 bytes"_s.arg(kMaxFileBytes));
    QJsonParseError jsonError{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &jsonError);
    if (jsonError.error != QJsonParseError::NoError)
        return failure(u"not JSON: "_s + jsonError.errorString() + u" at byte %1"_s.arg(jsonError.offset));
    if (!document.isObject())
        return failure(u"not a JSON object"_s);
    const QJsonObject root = document.object();

    Problems p;
    if (!onlyKeys(
            root,
            {u"format", u"version", u"name", u"info", u"remarks", u"companies", u"company", u"paper", u"elements"},
            QString(), p))
        return failure(p.error());
    if (root.value(u"format") != QJsonValue(QString::fromUtf16(kFormatName)))
        return failure(u"format: not \""_s + QString::fromUtf16(kFormatName) + u'"');
    // Least and greatest are the same, so one version is accepted. An empty optional also compares
    // unequal, so a missing or wrong value ends here with its reason in p.
    if (integer(root, u"version", kFormatVersion, kFormatVersion, std::nullopt, QString(), p) != kFormatVersion)
        return failure(p.error());

    Plugin plugin;
    plugin.name = string(root, u"name", kMaxNameLength, QString(), QString(), p).value_or(QString());
    const std::optional<PlgInfo> record = info(root.value(u"info"), p);
    const std::optional<QString> text = remarks(root.value(u"remarks"), p);
    const std::optional<QStringList> names = companies(root.value(u"companies"), p);
    plugin.company = string(root, u"company", kMaxNameLength, QString(), QString(), p).value_or(QString());
    plugin.paper = color(root, u"paper", QColor(Qt::white), QString(), p).value_or(Qt::white);
    // record, text and names are dereferenced right below, which is valid only when no reader
    // above has failed.
    if (p.failed())
        return failure(p.error());
    plugin.info = *record;
    plugin.remarks = *text;
    plugin.companies = *names;

    const QJsonValue elements = root.value(u"elements");
    if (!elements.isArray())
        return failure(u"elements: missing or not a list"_s);
    const QJsonArray list = elements.toArray();
    if (list.isEmpty() || list.size() > kMaxElements)
        return failure(u"elements: there must be 1 … %1"_s.arg(kMaxElements));
    // The elements are measured against the ticket's size, so info has to be read before them.
    const Bounds ticket{plugin.info.Width, plugin.info.Height};
    for (qsizetype i = 0; i < list.size(); ++i) {
        std::optional<Element> e = element(list.at(i), ticket, u"elements[%1]"_s.arg(i), p);
        if (!e)
            return failure(p.error());
        plugin.elements.append(std::move(*e));
    }
    // Comes last because it counts over the finished list of elements and the companies.
    if (!agrees(plugin, p))
        return failure(p.error());

    LoadResult result;
    result.plugin = std::move(plugin);
    return result;
}

// Turns away what can be judged without opening the file, then reads it and leaves the content to
// parse(). Failures come back as a reason in the result.
LoadResult load(const QString& path)
{
    if (path.isEmpty())
        return failure(u"no file named"_s);
    // Only a regular file: a device or a pipe could be endless or never answer.
    const QFileInfo info(path);
    if (!info.isFile())
        return failure(u"not a file"_s);
    if (info.size() > kMaxFileBytes)
        return failure(u"larger than %1 bytes"_s.arg(kMaxFileBytes));
    QByteArray bytes;
    QString error;
    // The file may grow after the size check above, so the read gets the same limit.
    if (!SafeFile::readRegularFile(path, kMaxFileBytes, bytes, &error))
        return failure(u"cannot be read: "_s + error);
    return parse(bytes);
}

} // namespace TicketPlugin
