// SPDX-License-Identifier: MIT
#include "platform/base/program_name.h"

#include <QCoreApplication>
#include <QFileInfo>

// Derives the name from the executable's path once; the fallback used before the application
// exists is not cached.
QString programName()
{
    if (!QCoreApplication::instance())
        return QStringLiteral("905");
    static const QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return name;
}
