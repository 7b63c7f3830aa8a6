// SPDX-License-Identifier: MIT
// What the editor remembers between runs: the folders used last. Kept in its own small file in the
// user's configuration folder, apart from the simulator's settings.
#pragma once

#include <QString>
#include <QStringList>

namespace EditorSettings {

inline constexpr int kRecentCount = 8;

/// <config>/905-editor/editor.ini, or the file set for tests.
QString path();
void setPathForTests(const QString& path);

/// The folders used last, the latest first; folders that no longer exist are left out.
QStringList recentFolders();
/// Puts the folder first (once), keeping at most kRecentCount.
void addRecentFolder(const QString& folder);

/// The announcement folder last chosen for routes of `fareFolder`; empty when none was.
QString tapeFolderFor(const QString& fareFolder);
void setTapeFolderFor(const QString& fareFolder, const QString& tapeFolder);

} // namespace EditorSettings
