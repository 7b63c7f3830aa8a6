// SPDX-License-Identifier: MIT
// The routes of a folder as the start lists them: number, stops, first and last stop.
#pragma once

#include <QList>
#include <QString>

struct FolderRoute
{
    int number = 0;
    QString path;
    int stops = -1; ///< -1 when the file cannot be read
    QString first;
    QString last;
    QString error; ///< why it cannot be read
};

namespace FolderRoutes {

/// Every `N.hy3` of the folder, by number; each read with the simulator's reader.
QList<FolderRoute> list(const QString& folder);

} // namespace FolderRoutes
