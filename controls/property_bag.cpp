// SPDX-License-Identifier: MIT
#include "controls/property_bag.h"

#include <QLocale>
#include <QMetaType>

#include <cmath>
#include <limits>

namespace {

// Looks settings up in a hash keyed by case-folded name and converts them at each read, so the bag
// itself keeps the values as handed in. A missing name yields an invalid QVariant, which number()
// turns into nullopt, so the typed getters treat it like an unreadable value and return the
// fallback. The integer getters share integerIn() for rounding and range.
bool numericType(const QVariant& v)
{
    switch (v.typeId()) {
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
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// The value rounded to the nearest integer, when it lies in [low, high].
std::optional<int64_t> integerIn(const QVariant& v, double low, double high)
{
    const std::optional<double> d = PropertyBag::number(v);
    // NaN would pass the range test below, since both comparisons are false for it, and casting it
    // to an integer is undefined.
    if (!d || !std::isfinite(*d))
        return std::nullopt;
    const double r = std::round(*d);
    // Tested after rounding: for int16, 32767.4 becomes 32767 and is taken, while 32767.5 becomes
    // 32768 and is refused.
    if (r < low || r > high)
        return std::nullopt;
    return static_cast<int64_t>(r);
}

} // namespace

PropertyBag::PropertyBag(const QVariantMap& values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_values.insert(it.key().toCaseFolded(), it.value());
}

bool PropertyBag::contains(const QString& name) const
{
    return m_values.contains(name.toCaseFolded());
}

QVariant PropertyBag::value(const QString& name) const
{
    return m_values.value(name.toCaseFolded());
}

std::optional<double> PropertyBag::number(const QVariant& v)
{
    if (numericType(v))
        return v.toDouble();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? -1.0 : 0.0;
    case QMetaType::QString: {
        // The C locale's form only: a stored design is the same file on every machine.
        bool ok = false;
        QLocale c = QLocale::c();
        // Text such as "1,234" is refused instead of being read as 1234.
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        const double d = c.toDouble(v.toString().trimmed(), &ok);
        if (ok)
            return d;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

int16_t PropertyBag::int16(const QString& name, int16_t fallback) const
{
    const auto n = integerIn(value(name), std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max());
    return n ? static_cast<int16_t>(*n) : fallback;
}

int32_t PropertyBag::int32(const QString& name, int32_t fallback) const
{
    const auto n = integerIn(value(name), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    return n ? static_cast<int32_t>(*n) : fallback;
}

int32_t PropertyBag::color(const QString& name, int32_t fallback) const
{
    const auto n = integerIn(value(name), std::numeric_limits<int32_t>::min(), std::numeric_limits<uint32_t>::max());
    // Going through uint32_t keeps the low 32 bits, so 4294967295 and −1 both come back as −1.
    return n ? static_cast<int32_t>(static_cast<uint32_t>(*n)) : fallback;
}

bool PropertyBag::boolean(const QString& name, bool fallback) const
{
    const QVariant v = value(name);
    // The words come first because number() reads no words as booleans.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.compare(u"true", Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(u"false", Qt::CaseInsensitive) == 0)
            return false;
    }
    const std::optional<double> d = number(v);
    // No rounding here: 0.4 is true, though int16() would read it as 0.
    return d ? *d != 0 : fallback;
}

bool PropertyBag::isNumeric(const QVariant& value)
{
    return numericType(value);
}
