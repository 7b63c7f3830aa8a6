// SPDX-License-Identifier: MIT
// The stored instance settings of a control, as a window's saved design hands them over: named
// values, the names matched without regard to letter case.
//
// A setting is taken as it was stored, without the setters' corrections, when it is a value of the
// property's type: a number (or a text or boolean that reads as one) is rounded to the nearest
// integer and taken when that fits the property. Anything else (a word, a list, NaN, a number
// past the property's range) is damage in the saved design and is not taken: the property keeps
// the fallback. Cutting or saturating such a value would store a number that was never saved.
#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <optional>

class PropertyBag
{
public:
    explicit PropertyBag(const QVariantMap& values);

    bool contains(const QString& name) const;
    /// The stored value as it is; an invalid QVariant when there is none.
    QVariant value(const QString& name) const;

    int16_t int16(const QString& name, int16_t fallback) const;
    int32_t int32(const QString& name, int32_t fallback) const;
    /// A colour is a 32-bit pattern, stored signed or unsigned (−2³¹ … 2³² − 1).
    int32_t color(const QString& name, int32_t fallback) const;
    /// "True" or "False" in any case, or a number: 0 is False, any other True.
    bool boolean(const QString& name, bool fallback) const;

    /// The value as a number, when it is one; a boolean reads as −1 (True) or 0.
    static std::optional<double> number(const QVariant& value);
    /// True for a value of a numeric type (a boolean or a text is none).
    static bool isNumeric(const QVariant& value);

private:
    QHash<QString, QVariant> m_values;
};
