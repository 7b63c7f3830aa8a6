// SPDX-License-Identifier: MIT
// The settings the demo starts with: the demo's folders, sounds and panel picture assigned, the "次は"
// lead-in on, everything else as the options dialog has it before any settings file.
#pragma once

#include "settings/settings_record.h"

#include <QString>

namespace DemoSettings {

/// The preset for the demo data in `demoFolder` (an absolute path): fares and announcements there,
/// the sounds in its "sounds" folder, the ticket plug-in in its "plugins" folder, the panel picture
/// in its "panels" folder.
SettingsFile::Settings preset(const QString& demoFolder);

/// The demo's panel picture (the same for the three backlight states) in `demoFolder`.
QString panelPicture(const QString& demoFolder);

} // namespace DemoSettings
