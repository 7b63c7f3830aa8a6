// SPDX-License-Identifier: MIT
#include "core/panel_artwork.h"

#include <QString>

namespace PanelArtwork {

QImage builtIn()
{
    // Drawn by tools/make_panel_art from PanelGeometry and committed as a resource.
    return QImage(QStringLiteral(":/panel/panel905.png"));
}

} // namespace PanelArtwork
