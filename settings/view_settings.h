// SPDX-License-Identifier: MIT
// The view choices that the settings file has no field for (the display's scale and full screen),
// kept in a small INI file of their own beside it, so the settings file keeps its exact bytes.
#pragma once

#include <QByteArray>
#include <QString>

namespace ViewSettings {

struct Choice
{
    int scale = 1; ///< the window's scale, 1 … 4
    bool fullScreen = false;
    bool operator==(const Choice&) const = default;
};

/// The view file beside a settings file: same folder, its base name followed by "-view.ini"
/// (905.in4 → 905-view.ini).
QString pathBeside(const QString& settingsFile);

/// The choice in INI text (QSettings' format, group "view"). Anything missing, unreadable or out
/// of range gives that value's default.
Choice parse(const QByteArray& ini);
/// The INI text of a choice, as QSettings writes it.
QByteArray format(const Choice& choice);

/// Reads the file at `path`; a missing file, one that is not a regular file, or one larger than a
/// view file can be gives the defaults.
Choice read(const QString& path);
/// Replaces the file at `path` by the choice (never leaving a half-written file). False and
/// `error` on failure.
bool write(const QString& path, const Choice& choice, QString* error = nullptr);

} // namespace ViewSettings
