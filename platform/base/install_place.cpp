// SPDX-License-Identifier: MIT
#include "platform/base/install_place.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

/// The folder with its links resolved; a folder that does not exist (or no longer does) is only
/// cleaned, so "/usr/bin/../local/bin" and "/usr/local/bin/" compare alike either way.
QString resolved(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : canonical;
}

bool isInOrBelow(const QString& folder, const QString& root)
{
    return folder == root || folder.startsWith(root.endsWith(u'/') ? root : root + u'/');
}

} // namespace

namespace InstallPlace {

bool isInstalled(const QString& folder, const QString& installBinDir)
{
    if (folder.isEmpty())
        return false;
    const QString place = resolved(folder);
    for (const QString& root : {QStringLiteral("/usr"), QStringLiteral("/opt")})
        if (isInOrBelow(place, resolved(root)) || isInOrBelow(place, root))
            return true;
    return !installBinDir.isEmpty() && place == resolved(installBinDir);
}

bool isInstalled()
{
    return isInstalled(QCoreApplication::applicationDirPath(), QStringLiteral(KARIO_INSTALL_BINDIR));
}

} // namespace InstallPlace
