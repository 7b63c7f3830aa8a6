// SPDX-License-Identifier: MIT
// Q_Degit: value formatting, the cell layout, the persistent image and the stored settings.
#include "controls/degit.h"

#include "controls/property_bag.h"
#include "platform/dialogs/dialog_entries.h"
#include "platform/gui/fonts.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace DegitLayout {

// Turns a value into a row of lit segment characters: it sizes the cells, formats the value as
// text, holds the settings and paints the result. A drawing setter stores its field and calls
// DrawDegit, which has shownText format the value and sets text, colours, style and size aside;
// paintEvent and image() both paint from that copy through paintDrawn. The setters for zero fill,
// zero mode and shift only store, so their effect waits for the next drawing write. Settings read
// from a map bypass both the limits and the drawing, so formatting and painting have to cope with
// out-of-range counts and sizes.
QSize cellSize(int16_t degitSize)
{
    switch (degitSize) {
    case 1:
        return {17, 26};
    case 2:
        return {19, 29};
    case 3:
        return {11, 15};
    default:
        return {13, 20};
    }
}

int pointSize(int16_t degitSize)
{
    switch (degitSize) {
    case 1:
        return 24;
    case 2:
        return 27;
    case 3:
        return 14;
    default:
        return 18;
    }
}

// A count outside 1 … 15 gives width 0 but keeps the cell height; setKeta() never leaves such a
// count, but ReadProperties() can. Four cells of size 0 are 4 × 13 = 52 wide and 20 high.
QSize controlSize(int16_t keta, int16_t degitSize)
{
    const QSize cell = cellSize(degitSize);
    const int cells = (keta >= 1 && keta <= 15) ? keta : 0;
    return {cells * cell.width(), cell.height()};
}

} // namespace DegitLayout

namespace DegitText {
namespace {

enum class Kind
{
    // No value, or one without a text form. equals() takes it as 0, whereas a String with no
    // characters equals no number; isBlank() covers both.
    Empty,
    Number,
    String
};

// Holds its number in i or in d, as isInt says. Whole numbers are kept apart because a double
// cannot hold every 64-bit integer exactly.
struct Number
{
    bool isInt = true;
    qint64 i = 0;
    double d = 0;
};

struct Item
{
    Kind kind = Kind::Empty;
    Number number;
    QString text;
};

Number fromDouble(double d)
{
    Number n;
    n.isInt = false;
    n.d = d;
    return n;
}

Number fromInt(qint64 i)
{
    Number n;
    n.i = i;
    return n;
}

// A text reads as a number when, without its surrounding spaces, it is a whole or decimal number.
std::optional<Number> parseNumber(const QString& text)
{
    const QString s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    bool ok = false;
    // Whole numbers are tried first so that long ones keep all their digits. What fails here, such
    // as "2.50" or a whole number beyond 64 bits, goes on to the double.
    const qint64 i = s.toLongLong(&ok, 10);
    if (ok)
        return fromInt(i);
    QLocale c = QLocale::c();
    // Without this option "1,234" would read as 1234; with it the text stays a text. The C locale
    // keeps the decimal point a dot whatever the system's language.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    const double d = c.toDouble(s, &ok);
    // "inf" and "nan" parse successfully as doubles, so the finite check is what keeps them texts.
    if (ok && std::isfinite(d))
        return fromDouble(d);
    return std::nullopt;
}

Item classify(const QVariant& value)
{
    Item item;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return item;
    case QMetaType::Bool:
        item.kind = Kind::Number;
        // True counts as -1, not 1, so zero modes 2 and 3 show it as 0.
        item.number = fromInt(value.toBool() ? -1 : 0);
        return item;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
        item.kind = Kind::Number;
        item.number = fromInt(value.toLongLong());
        return item;
    case QMetaType::ULongLong: {
        item.kind = Kind::Number;
        const qulonglong u = value.toULongLong();
        // A value above the signed 64-bit maximum would turn negative in the cast, so it goes on
        // as a double, at the cost of exact low digits.
        item.number = u <= static_cast<qulonglong>(std::numeric_limits<qint64>::max())
                          ? fromInt(static_cast<qint64>(u))
                          : fromDouble(static_cast<double>(u));
        return item;
    }
    case QMetaType::Float:
    case QMetaType::Double:
        item.kind = Kind::Number;
        item.number = fromDouble(value.toDouble());
        return item;
    default:
        break;
    }
    // Strings, and anything else that has a text form, are texts; the rest counts as empty.
    if (value.typeId() == QMetaType::QString || value.canConvert<QString>()) {
        item.kind = Kind::String;
        item.text = value.toString();
    }
    return item;
}

std::optional<Number> numericValue(const Item& item)
{
    if (item.kind == Kind::Number)
        return item.number;
    if (item.kind == Kind::String)
        return parseNumber(item.text);
    return std::nullopt;
}

// Compares by value, so the texts "0", " 0 " and "0.0" equal 0 just as the number does.
bool equals(const Item& item, int n)
{
    if (item.kind == Kind::Empty)
        return n == 0;
    const std::optional<Number> v = numericValue(item);
    if (!v)
        return false;
    return v->isInt ? v->i == n : v->d == n;
}

bool isBlank(const Item& item)
{
    return item.kind == Kind::Empty || (item.kind == Kind::String && item.text.isEmpty());
}

Item numberItem(int n)
{
    Item item;
    item.kind = Kind::Number;
    item.number = fromInt(n);
    return item;
}

// Has no numeric value, so zero fill cannot turn a blanked zero back into digits.
Item emptyText()
{
    Item item;
    item.kind = Kind::String;
    return item;
}

QString numberText(const Number& n)
{
    if (n.isInt)
        return QString::number(n.i);
    // Whole doubles below 1e15 print like integers, so 1200.0 gives "1200"; the limit also keeps
    // the cast within 64 bits. The rest get up to 15 significant digits and an upper-case
    // exponent: 1e20 gives "1E+20".
    if (std::isfinite(n.d) && n.d == std::trunc(n.d) && std::fabs(n.d) < 1e15)
        return QString::number(static_cast<qint64>(n.d));
    return QString::number(n.d, 'g', 15).toUpper();
}

// The number rounded to a whole number with at least `digits` digits, a minus sign in front.
QString zeroFilled(const Number& n, int digits)
{
    bool negative = false;
    QString magnitude;
    if (n.isInt) {
        negative = n.i < 0;
        // Negated as unsigned, because the most negative 64-bit integer has no positive
        // counterpart and negating it as signed would overflow.
        const quint64 m = negative ? 0 - static_cast<quint64>(n.i) : static_cast<quint64>(n.i);
        magnitude = QString::number(m);
    } else {
        // Halves round away from zero, so 2.5 gives 3. The sign is taken after rounding: -0.4
        // becomes 0 and gets no minus.
        const double r = std::round(n.d);
        negative = r < 0;
        magnitude = QString::number(std::fabs(r), 'f', 0);
    }
    // The minus sign is not counted among the digits: -5 with 3 digits gives "-005".
    if (magnitude.size() < digits)
        magnitude.prepend(QString(digits - magnitude.size(), QLatin1Char('0')));
    return negative ? QLatin1Char('-') + magnitude : magnitude;
}

} // namespace

// Value 7 with FillZero 3, Shift 1 and Keta 5 becomes "007", then "007 " with one space; these
// four characters take the last four of five cells. With Keta 4 and no fill or shift, 12345 is cut
// to "2345".
QString shownText(const QVariant& value, int16_t zeroMode, int16_t fillZero, int16_t shift, int16_t keta)
{
    if (keta <= 0)
        return {};
    Item item = classify(value);

    // Mode 0 blanks zeros, 1 shows blanks as 0, 2 shows -1 as 0 and blanks 0, 3 shows -1, 0 and
    // blanks as 0. Any other mode, negative ones included, leaves the value as it is.
    switch (zeroMode) {
    case 0:
        if (equals(item, 0) || isBlank(item))
            item = emptyText();
        break;
    case 1:
        if (equals(item, 0) || isBlank(item))
            item = numberItem(0);
        break;
    case 2:
        // The two tests must exclude each other, or a -1 just turned into 0 would be blanked at
        // once.
        if (equals(item, -1))
            item = numberItem(0);
        else if (equals(item, 0))
            item = emptyText();
        break;
    case 3:
        if (equals(item, -1) || equals(item, 0) || isBlank(item))
            item = numberItem(0);
        break;
    default:
        break;
    }

    QString text;
    // Read after zero handling, so a blanked zero gets no fill. A numeric text is rebuilt when
    // filled ("12.5" with FillZero 3 gives "013") but is shown letter for letter without a fill.
    const std::optional<Number> number = numericValue(item);
    if (number && fillZero > 0 && (number->isInt || std::isfinite(number->d))) {
        // Only the rightmost Keta characters are ever shown, so a fill wider than that shows the same.
        text = zeroFilled(*number, std::min<int>(fillZero, keta));
    } else if (item.kind == Kind::Number) {
        text = numberText(item.number);
    } else {
        text = item.text;
    }

    // The shift to the left is made of spaces on the right: the text ends in the last cell, and a
    // space leaves its cell unlit. Keta spaces already push everything out of view, so more are
    // not added.
    if (shift > 0)
        text.append(QString(std::min<int>(shift, keta), QLatin1Char(' ')));

    return text.size() > keta ? text.right(keta) : text;
}

} // namespace DegitText

namespace {

// Out-of-range sizes fall to row 0, as in cellSize(), so controls that look alike in size also ask
// for the same glyph key.
int16_t sizeRow(int16_t degitSize)
{
    return (degitSize >= 1 && degitSize <= 3) ? degitSize : int16_t(0);
}

bool isZeroNumber(const QVariant& v)
{
    return PropertyBag::isNumeric(v) && v.toDouble() == 0;
}

namespace Name {
const QString BaseForeColor = QStringLiteral("BaseForeColor");
const QString DegitForeColor = QStringLiteral("DegitForeColor");
const QString FillZero = QStringLiteral("FillZero");
const QString ZeroMode = QStringLiteral("ZeroMode");
const QString Shift = QStringLiteral("Shift");
const QString Keta = QStringLiteral("Keta");
const QString DegitSize = QStringLiteral("DegitSize");
const QString DegitStyle = QStringLiteral("DegitStyle");
const QString Value = QStringLiteral("Value");
const QString UserSet = QStringLiteral("UserSet");
const QString BackColor = QStringLiteral("BackColor");
} // namespace Name

} // namespace

Q_Degit::Q_Degit(QWidget* parent) : QWidget(parent)
{
    // Qt no longer clears the background first, so paintEvent() has to cover every pixel it is
    // asked to repaint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The design-time size: four cells of size 0 (780 × 300 twips).
    resize(DegitLayout::controlSize(kDefaultKeta, 0));
}

Q_Degit::~Q_Degit() = default;

void Q_Degit::setBaseForeColor(int32_t color)
{
    m_baseForeColor = color;
    DrawDegit();
}

void Q_Degit::setDegitForeColor(int32_t color)
{
    m_degitForeColor = color;
    DrawDegit();
}

void Q_Degit::setBackColor(int32_t color)
{
    m_backColor = color;
    DrawDegit();
}

// Limited by the Keta of the moment, so Keta is to be set first: 6 with Keta 4 is stored as 4, and
// raising Keta later does not bring the 6 back. Negative counts pass and fill nothing.
void Q_Degit::setFillZero(int16_t digits)
{
    m_fillZero = std::min(digits, m_keta);
}

// Negative modes are kept; shownText() leaves the value alone for them.
void Q_Degit::setZeroMode(int16_t mode)
{
    m_zeroMode = mode < 4 ? mode : int16_t(0);
}

// At least one cell stays for the text: with Keta 4 the largest shift is 3.
void Q_Degit::setShift(int16_t cells)
{
    // With a digit count of 0 or less (stored settings are taken unchecked) the range is empty: 0.
    const int v = std::min<int>(cells, m_keta - 1);
    m_shift = static_cast<int16_t>(v < 0 ? 0 : v);
}

// FillZero and Shift are not limited again when the count shrinks; shownText() caps both at Keta
// while drawing. The resize reads m_keta, so it has to follow the assignment.
void Q_Degit::setKeta(int16_t count)
{
    m_keta = (count <= 0 || count >= 16) ? kDefaultKeta : count;
    resizeToCells();
    DrawDegit();
}

void Q_Degit::setDegitSize(int16_t size)
{
    m_degitSize = sizeRow(size);
    resizeToCells();
    DrawDegit();
}

void Q_Degit::setDegitStyle(int16_t style)
{
    m_degitStyle = style;
    DrawDegit();
}

void Q_Degit::setValue(const QVariant& value)
{
    m_value = value;
    DrawDegit();
}

void Q_Degit::setUserSet(bool allowed)
{
    m_userSet = allowed;
}

int32_t Q_Degit::ShowSetDlg()
{
    // The dialog works on locals rather than on the fields, so nothing refers into this control if
    // it is destroyed while the dialog is open.
    int16_t zeroMode = m_zeroMode;
    int16_t shift = m_shift;
    int16_t fillZero = m_fillZero;
    // The dialog runs its own event loop; the window holding this control may go away meanwhile.
    const QPointer<Q_Degit> self(this);
    const int32_t result = Call_dlg100(this, m_keta, zeroMode, shift, fillZero);
    if (!self)
        return result;
    // Taken back as they are, whatever the result: the dialog's values are not checked again.
    m_shift = shift;
    m_fillZero = fillZero;
    m_zeroMode = zeroMode;
    DrawDegit();
    return result;
}

void Q_Degit::ResetDegit(bool nMode)
{
    const int16_t shift = m_shift;
    const int16_t zeroMode = m_zeroMode;
    const int16_t fillZero = m_fillZero;
    // Neutral settings for the one drawing inside setValue(): a shift would leave cells on the
    // right unlit in the lamp test, and zero mode 1 or 3 would show the blank as 0.
    setShift(0);
    setZeroMode(0);
    setFillZero(0);
    setValue(nMode ? QString(std::max<int>(m_keta, 0), QLatin1Char('8')) : QString());
    // These setters do not redraw, so the eights or the blank stay on the surface until the next
    // drawing write. The old value is not restored: Value() now returns the eights or the empty
    // text.
    setShift(shift);
    setZeroMode(zeroMode);
    setFillZero(fillZero);
}

QVariantMap Q_Degit::defaultProperties()
{
    return {
        {Name::BaseForeColor, kDefaultBaseForeColor},
        {Name::DegitForeColor, kDefaultDegitForeColor},
        {Name::FillZero, 0},
        {Name::ZeroMode, 0},
        {Name::Shift, 0},
        {Name::Keta, int(kDefaultKeta)},
        {Name::DegitSize, 0},
        {Name::DegitStyle, 0},
        {Name::Value, QVariant(int16_t(0))},
        {Name::UserSet, true},
        {Name::BackColor, kDefaultBackColor},
    };
}

void Q_Degit::ReadProperties(const QVariantMap& settings)
{
    // Values go straight to the fields, so a Keta of 20 or a DegitSize of 7 can arrive here.
    // m_shownText and m_drawnLook are left alone, so a control already drawn keeps its last
    // characters and colours.
    const PropertyBag bag(settings);
    m_baseForeColor = bag.color(Name::BaseForeColor, m_baseForeColor);
    m_degitForeColor = bag.color(Name::DegitForeColor, m_degitForeColor);
    m_backColor = bag.color(Name::BackColor, m_backColor);
    m_fillZero = bag.int16(Name::FillZero, m_fillZero);
    m_zeroMode = bag.int16(Name::ZeroMode, m_zeroMode);
    m_shift = bag.int16(Name::Shift, m_shift);
    m_keta = bag.int16(Name::Keta, m_keta);
    m_degitSize = bag.int16(Name::DegitSize, m_degitSize);
    m_degitStyle = bag.int16(Name::DegitStyle, m_degitStyle);
    if (bag.contains(Name::Value))
        m_value = bag.value(Name::Value);
    m_userSet = bag.boolean(Name::UserSet, m_userSet);
    // Without drawing: a control that has not drawn yet shows its (possibly new) back colour.
    update();
}

QVariantMap Q_Degit::WriteProperties() const
{
    QVariantMap out;
    // The 16-bit fields and colours are passed as int, so they are stored as plain int variants; a
    // value and its default must be comparable types.
    auto put = [&out](const QString& name, auto value, auto defaultValue) {
        if (value != defaultValue)
            out.insert(name, QVariant::fromValue(value));
    };
    put(Name::BaseForeColor, int(m_baseForeColor), int(kDefaultBaseForeColor));
    put(Name::DegitForeColor, int(m_degitForeColor), int(kDefaultDegitForeColor));
    put(Name::FillZero, int(m_fillZero), 0);
    put(Name::ZeroMode, int(m_zeroMode), 0);
    put(Name::Shift, int(m_shift), 0);
    put(Name::Keta, int(m_keta), int(kDefaultKeta));
    put(Name::DegitSize, int(m_degitSize), 0);
    put(Name::DegitStyle, int(m_degitStyle), 0);
    // A zero that isNumeric() accepts counts as the default and is left out, even if its type is
    // not the default's 16-bit integer.
    if (!isZeroNumber(m_value))
        out.insert(Name::Value, m_value);
    put(Name::UserSet, m_userSet, true);
    put(Name::BackColor, int(m_backColor), int(kDefaultBackColor));
    return out;
}

// The view scale is left out: at size 0, cell 2 starts at x = 26 here, though at ×2 it is painted
// from 52.
QRect Q_Degit::cellRect(int k) const
{
    const QSize cell = DegitLayout::cellSize(m_degitSize);
    return {k * cell.width(), 0, cell.width(), cell.height()};
}

QSize Q_Degit::sizeHint() const
{
    return DegitLayout::controlSize(m_keta, m_degitSize) * m_viewScale;
}

void Q_Degit::setViewScale(int scale)
{
    scale = ViewScale::limited(scale);
    if (scale == m_viewScale)
        return;
    m_viewScale = scale;
    // No DrawDegit() is needed: the characters do not depend on the scale, and paintDrawn()
    // notices the change through the glyph key.
    resizeToCells();
    update();
}

void Q_Degit::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    if (!m_drawn) {
        p.fillRect(event->rect(), OleColor::toQColor(m_backColor));
        return;
    }
    // Paints the whole control rather than event->rect(); Qt clips the painter to the area being
    // repainted.
    paintDrawn(p, devicePixelRatioF());
}

void Q_Degit::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The other buttons keep the base class's handling. UserSet is not consulted here, so the
    // receiver of DblClick has to check it before opening the dialog.
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    Q_EMIT DblClick();
}

void Q_Degit::resizeToCells()
{
    resize(DegitLayout::controlSize(m_keta, m_degitSize) * m_viewScale);
}

// Freezes text and look together, then only schedules the painting. A new setting that affects the
// look has to be copied here too, since paintDrawn() takes the look from the copy.
void Q_Degit::DrawDegit()
{
    m_shownText = DegitText::shownText(m_value, m_zeroMode, m_fillZero, m_shift, m_keta);
    m_drawnLook = {m_backColor, m_baseForeColor, m_degitForeColor, m_degitStyle, m_degitSize, m_degitBold};
    m_drawn = true;
    update();
}

QImage Q_Degit::image() const
{
    if (!m_drawn)
        return {};
    const qreal dpr = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1;
    // size() already includes the view scale, so only the pixel ratio is applied. With that ratio
    // set on the image, paintDrawn() works in the same logical coordinates as on the widget.
    QImage image(DegitGlyphs::deviceSize(size(), dpr), QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    QPainter p(&image);
    paintDrawn(p, dpr);
    return image;
}

void Q_Degit::paintDrawn(QPainter& p, qreal dpr) const
{
    if (dpr <= 0)
        dpr = 1;
    // What the last drawing write showed, whatever the settings have become since (a stored design
    // read in does not draw). The glyphs are rendered at the size they are shown at: the screen's
    // pixel ratio times the view scale.
    const Look& look = m_drawnLook;
    const DegitGlyphs::Key key{look.style, sizeRow(look.size), look.base, look.fore, look.bold, dpr * m_viewScale};
    // While the key matches, repaints reuse the held set without a lookup. Replacing it lets go of
    // the old set, which is freed with its last holder.
    if (!m_glyphs || !(m_glyphs->key() == key))
        m_glyphs = DegitGlyphs::shared(key);
    DegitGlyphs::Set& glyphs = *m_glyphs;

    p.fillRect(rect(), OleColor::toQColor(look.back));
    // Back to ×1 pixels, the unit in which the loops below compare cell positions with the
    // surface.
    const QSize logical = size() / m_viewScale;
    const QSize cell = DegitLayout::cellSize(key.size);
    // The glyphs are placed in device pixels.
    p.save();
    p.scale(1 / dpr, 1 / dpr);
    // Each edge is rounded from the full product, so errors do not add up: 13-pixel cells at scale
    // 1.5 start at 0, 20, 39 and 59.
    const auto left = [&](int k) { return qRound(k * cell.width() * key.scale); };
    const int cells = std::max<int>(m_keta, 0);
    // Cells from the left; the lit text ends in the last cell. Cells past the surface are skipped
    // (a stored digit count may be far larger than the control).
    for (int k = 0; k < cells && k * cell.width() < logical.width(); ++k)
        p.drawImage(left(k), 0, glyphs.unlit());
    // Keta is read live while the text dates from the last drawing, so this can be negative. If
    // "1234" was drawn with Keta 4 and a stored Keta of 2 was read in since, it is -2: the k < 0
    // test skips "12", and "34" lands in cells 0 and 1.
    const int first = cells - static_cast<int>(m_shownText.size());
    for (int i = 0; i < m_shownText.size(); ++i) {
        const int k = first + i;
        if (k * cell.width() >= logical.width())
            break;
        const QChar c = m_shownText.at(i);
        if (k < 0 || c.isSpace())
            continue;
        p.drawImage(left(k), 0, glyphs.lit(c));
    }
    p.restore();
}
