// SPDX-License-Identifier: MIT
// The program's private temporary folders: named with the process that made them, so that a later
// start can remove those of a process that was killed, and never one that is still in use or that
// belongs to someone else.
#pragma once

#include <QString>
#include <QStringList>

namespace TempFolders {

/// The prefixes of the program's folders: the view file's working copy and the speech engine's.
inline const QString kViewCopy = QStringLiteral("905");
inline const QString kSpeech = QStringLiteral("kario-speech");

/// The QTemporaryDir template of a folder of this process: "<temp>/<prefix>-<pid>-XXXXXX".
QString pattern(const QString& prefix);

/// Removes the folders "<prefix>-<pid>-" + six letters or digits in `folder` whose process has
/// ended, with what they hold. Only real folders (not links) of this user are touched; a folder of
/// a running process (this one's too), of another user, or of another name stays. Returns how
/// many were removed.
int removeStale(const QString& folder, const QStringList& prefixes);

/// removeStale() over the system's temporary folder, for the program's own prefixes: run at start.
int removeStaleOfOurs();

} // namespace TempFolders
