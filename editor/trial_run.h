// SPDX-License-Identifier: MIT
// 試運転: the route opened in the simulator, started with a settings file of the editor's own
// whose two data folders are the route's folders. The user's 905.in4 is never read or written.
#pragma once

#include "editor/route_data.h"

#include <QString>

namespace TrialRun {

/// The editor's settings file for the simulator: <config>/trial/905.in4.
QString settingsPath(const QString& configFolder);

/// Makes `settingsFile` point both data folders at `place`'s folders. A file of an earlier test run
/// keeps its other settings (the simulator saves them there); a new one starts from the demo's
/// preset in `demoFolder` (sounds, plug-in) or, without it, from the empty settings. False and
/// `error` when it cannot be written.
bool prepareSettings(const QString& settingsFile, const QString& demoFolder, const RoutePlace& place, QString* error);

/// The simulator beside the editor (installed together, or in the build tree), else on the PATH;
/// empty when there is none.
QString simulatorPath(const QString& editorFolder);

} // namespace TrialRun
