// SPDX-License-Identifier: MIT
// Whether the running program is installed on the system or runs from a folder of its own (the
// build tree, or a copy carried around with its settings). An installed program shares its folder
// with every other package and every user, so nothing of one user's may be written there, not even
// when it is run as root and the folder could be written.
#pragma once

#include <QString>

namespace InstallPlace {

/// Whether an executable in `folder` is installed: the folder is /usr or /opt or lies below them
/// (/usr/bin, /usr/local/bin, /opt/905/bin), or it is `installBinDir`, the folder the build installs
/// its programs to. Links are followed first, so /bin on a merged /usr counts as /usr/bin.
bool isInstalled(const QString& folder, const QString& installBinDir);

/// The same for the running program against this build's own install folder.
bool isInstalled();

} // namespace InstallPlace
