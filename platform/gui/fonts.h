// SPDX-License-Identifier: MIT
// The one table that maps the face names the system uses onto the fonts installed here, so the
// given names stay in the code ("ＭＳ ゴシック", "Q_DegitA", …).
#pragma once

#include <QFont>
#include <QString>

namespace Fonts {

/// The installed family for a face name; a name not in the table is returned unchanged.
QString family(const QString& faceName);

/// A font of the face at a point size. Point sizes are converted at 96 dots per inch (a pixel is
/// 15 twips), independent of the screen, so a display looks the same on every machine.
QFont font(const QString& faceName, qreal pointSize, bool bold = false);

/// Pixel height of a point size at 96 dots per inch.
constexpr qreal pointsToPixels(qreal points)
{
    return points * 96.0 / 72.0;
}

} // namespace Fonts
