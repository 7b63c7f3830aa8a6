// SPDX-License-Identifier: MIT
#include "platform/gui/fonts.h"

#include <QHash>

namespace Fonts {

// Turns a face name and point size into a QFont: family() looks the name up in a fixed table, and
// font() sets the height in pixels.
QString family(const QString& faceName)
{
    static const QHash<QString, QString> table{
        {QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic")},
        {QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho")},
        {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic")},
        {QStringLiteral("Q_DegitA"), QStringLiteral("DSEG7 Classic")},
        {QStringLiteral("Q_DegitB"), QStringLiteral("DSEG7 Modern")},
        {QStringLiteral("Q_DegitC"), QStringLiteral("DSEG14 Classic")},
        {QStringLiteral("Q_NumC2"), QStringLiteral("IPAGothic")},
        {QStringLiteral("クオルヴェル数字平体"), QStringLiteral("IPAGothic")},
    };
    return table.value(faceName, faceName);
}

QFont font(const QString& faceName, qreal pointSize, bool bold)
{
    QFont f(family(faceName));
    // A pixel size keeps the screen's own resolution out of it: 9.75 points give 9.75 × 96 / 72 =
    // 13 pixels, and 10 points give 13.33, rounded to 13.
    f.setPixelSize(qRound(pointsToPixels(pointSize)));
    f.setBold(bold);
    return f;
}

} // namespace Fonts
