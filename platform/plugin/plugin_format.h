// SPDX-License-Identifier: MIT
// The ticket plug-in file (*.4SP): a declarative JSON description of a numbered boarding ticket,
// read and checked here without any widget. docs/ticket-plugins.md describes the format for authors.
#pragma once

#include "platform/base/support_lib.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <variant>

/// @brief The ticket plug-in format.
///
/// A plug-in file is one UTF-8 JSON object:
/// @code
/// { "format": "kario-ticket-plugin", "version": 1, "name": "...",
///   "info": { "width": 216, "height": 112, "canDate": 1, ... },
///   "remarks": "...", "companies": ["..."], "company": "...", "paper": "#FFFFFF",
///   "elements": [ { "type": "text", ... }, { "type": "line", ... },
///                 { "type": "box", ... }, { "type": "barcode", ... } ] }
/// @endcode
/// The information record (`info`) is what KX4_GetPlgInfo hands out; it must agree with the layout
/// (a capability is declared exactly when an element uses it), so the options page never promises
/// what the ticket does not print. Nothing in a plug-in runs: the elements are drawn by this system.
/// Every file is untrusted. It is read only when it is a regular file of at most #kMaxFileBytes,
/// every value must have its type and lie in its range, unknown keys are refused, and every element
/// lies inside the ticket. A file that breaks any rule is not a plug-in at all.
namespace TicketPlugin {

/// @name Limits
/// @{
inline constexpr qsizetype kMaxFileBytes = qsizetype(64) * 1024;
inline constexpr int kMaxWidth = 640;  ///< ticket width, pixels
inline constexpr int kMaxHeight = 480; ///< ticket height, pixels
inline constexpr int kMaxElements = 64;
inline constexpr int kMaxBarcodes = 4;
inline constexpr int kMaxCompanies = 32;
inline constexpr int kMaxNameLength = 64;      ///< plug-in name, company names
inline constexpr int kMaxTemplateLength = 256; ///< text and barcode templates
inline constexpr int kMaxRemarksLength = 4000;
inline constexpr int kMaxRemarksLines = 100;
inline constexpr int kMinTextSize = 6; ///< font pixel size
inline constexpr int kMaxTextSize = 200;
inline constexpr int kMaxLineWidth = 16; ///< lines and box borders
inline constexpr int kMaxRouteMax = 99999;
inline constexpr int kMaxStopNumber = 32767;
/// @}

/// The value the format names in `"format"`, and the one version there is.
inline constexpr char16_t kFormatName[] = u"kario-ticket-plugin";
inline constexpr int kFormatVersion = 1;

/// What a ticket shows at one stop: the arguments of the drawing call.
struct TicketFields
{
    QString stopName;
    QString date; ///< "MM-dd-yyyy" (today, the route setting's day) or "yyyy/MM/dd" (the fixed date)
    QString time; ///< "HH:mm:ss"
    int32_t route = 0;
    int16_t ticket = 0;
    int16_t stop = 0;
    int16_t company = -1; ///< index into Plugin::companies; −1 or beyond: Plugin::company
};

/// A template field: `{stopName}`, `{date}`, `{time}`, `{route}`, `{ticket}`, `{stop}`, `{company}`.
enum class Field
{
    Literal,
    StopName,
    Date,
    Time,
    Route,
    Ticket,
    Stop,
    Company
};

/// How a field is written: as given, or by the form after the colon (`{date:jp}` "2008年1月14日",
/// `{date:ymd}` "2008.01.14", `{time:hm}` "14:05"). Numbers take a digit count (`{ticket:2}` "05").
enum class Style
{
    AsGiven,
    JapaneseDate,
    DottedDate,
    HoursMinutes
};

/// One piece of a template: literal text, or a field with its style.
struct Piece
{
    Field field = Field::Literal;
    QString literal;
    Style style = Style::AsGiven;
    int digits = 0; ///< zero padding of a number; 0 none
};
using Template = QList<Piece>;

enum class Face
{
    Gothic, ///< "ＭＳ ゴシック"
    Mincho, ///< "ＭＳ 明朝"
    PGothic ///< "ＭＳ Ｐゴシック"
};
enum class Align
{
    Left,
    Center,
    Right
};
enum class LineStyle
{
    Solid,
    Dash,
    Dot
};
enum class Symbology
{
    Code128,
    Nw7, ///< Codabar; the data carries its start and stop letters (A … D)
    Itf, ///< interleaved 2 of 5, digits only
    Code39,
    Qr
};

/// A text in a box. It is centred vertically, placed by `align`, and condensed (then shrunk) until
/// it fits the box, so a long stop name is printed narrower rather than cut off.
struct TextElement
{
    QRect box;
    Template text;
    Face face = Face::Gothic;
    int size = 12; ///< font pixel size
    bool bold = false;
    Align align = Align::Left;
    QColor color = Qt::black;
};

/// A straight line between two pixels of the ticket.
struct LineElement
{
    QPoint from;
    QPoint to;
    int width = 1;
    LineStyle style = LineStyle::Solid;
    QColor color = Qt::black;
};

/// A rectangle: an optional fill and a border of `border` pixels drawn inside it.
struct BoxElement
{
    QRect box;
    int border = 1;
    QColor color = Qt::black;
    std::optional<QColor> fill;
};

/// A barcode drawn by libzint into its box, optionally with its data written underneath. It is left
/// out when the route is outside 1 … `routeMax` or the stop outside `stopFrom` … `stopTo`, or when the
/// symbology refuses the data.
struct BarcodeElement
{
    QRect box;
    Symbology symbology = Symbology::Code128;
    Template data; ///< printable ASCII and the fields date, time, route, ticket, stop only
    bool showText = false;
    int textSize = 8;
    QColor color = Qt::black;
};

using Element = std::variant<TextElement, LineElement, BoxElement, BarcodeElement>;

/// A plug-in as read from its file.
struct Plugin
{
    QString name;
    PlgInfo info;          ///< `Reserved` is always 0
    QString remarks;       ///< for the options page; lines separated by "\n"
    QStringList companies; ///< as many as `info.CorpCount`
    QString company;       ///< printed for a company index that names none of `companies`
    QColor paper = Qt::white;
    QList<Element> elements; ///< drawn in this order
};

/// A plug-in, or why the bytes are none.
struct LoadResult
{
    std::optional<Plugin> plugin;
    QString error; ///< for developers; empty exactly when `plugin` is set
    bool ok() const { return plugin.has_value(); }
};

/// Reads a plug-in from its JSON bytes; at most #kMaxFileBytes are accepted.
LoadResult parse(const QByteArray& json);

/// Reads the plug-in file at `path`: only a regular file of at most #kMaxFileBytes.
LoadResult load(const QString& path);

/// Parses a template (`"No.{ticket:2}"`); a barcode's template admits fewer fields and characters.
/// Nullopt, with the reason in `error`, when it is malformed.
std::optional<Template> parseTemplate(const QString& text, bool forBarcode, QString* error = nullptr);

/// The text a template gives for the fields.
QString expand(const Template& text, const Plugin& plugin, const TicketFields& fields);

/// The company name printed for an index: the list's entry, or the plug-in's `company`.
QString companyName(const Plugin& plugin, int index);

/// True when the template uses the field.
bool uses(const Template& text, Field field);

} // namespace TicketPlugin
