// SPDX-License-Identifier: MIT
// The demo as `905 --demo` starts it: the demo data installed with the program, found relative to
// the executable, and a settings file of the demo's own, kept apart from the user's 905.in4. That
// file starts as a copy of the preset shipped with the demo data, its folders, sounds and plug-in
// pointing at the demo data where it is now, and is pointed there again whenever the data moved.
#pragma once

#include "settings/settings_record.h"

#include <QString>

namespace DemoData {

/// The preset's name inside the demo folder.
inline constexpr char16_t kPresetName[] = u"905.in4";
/// Beside the demo's settings file: the demo folder the settings point at.
inline constexpr char16_t kFolderRecordName[] = u"demo-folder";

/// Where the demo data of a program in `executableFolder` lives: its ../share/905/demo, the same
/// in the build tree, in the installed package and in a copy moved elsewhere.
QString folderBeside(const QString& executableFolder);

/// The demo's settings file: demo/`fileName` in the user's configuration folder `configFolder`.
QString settingsPath(const QString& configFolder, const QString& fileName);

/// Every path text of `settings` that names the folder `from` or lies inside it is moved to `to`;
/// other texts stay as they are.
void repoint(SettingsFile::Settings& settings, const QString& from, const QString& to);

struct Outcome
{
    bool ok = false;
    /// Why the demo cannot start, in Japanese.
    QString error;
};

/// Makes `settingsFile` hold the demo's settings for the demo data in `demoFolder`: created from
/// the preset when missing or unreadable, its paths moved when the demo data moved since (the user's
/// other changes kept), left alone otherwise. Files are written through SafeFile::writeFile.
Outcome prepare(const QString& demoFolder, const QString& settingsFile);

} // namespace DemoData
