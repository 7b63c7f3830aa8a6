// SPDX-License-Identifier: MIT
#include "editor/folder_routes.h"

#include "core/fare_file.h"
#include "editor/route_files.h"
#include "platform/base/runtime_error.h"
#include "platform/base/safe_file.h"

#include <QDir>

#include <algorithm>

namespace FolderRoutes {

// Lists the fare files of a folder in order of route number. Each file whose name gives a number
// is read and parsed in full to get its stop count and end stops. A file that cannot be read or
// parsed stays in the list with its reason, so one bad file does not hide the others.
QList<FolderRoute> list(const QString& folder)
{
    QList<FolderRoute> out;
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.hy3"), QStringLiteral("*.HY3")}, QDir::Files, QDir::Name);
    for (const QFileInfo& info : files) {
        FolderRoute route;
        route.number = RouteFiles::numberOfFile(info.fileName());
        // A name that yields 0 is not taken as a route and is left out.
        if (route.number == 0)
            continue;
        route.path = info.absoluteFilePath();
        QByteArray image;
        QString reason;
        if (!SafeFile::readRegularFile(route.path, RouteFiles::kMaxFareFileBytes, image, &reason)) {
            route.error = reason;
        } else {
            try {
                const QList<FareStop> stops = FareFile::parse(image);
                route.stops = static_cast<int>(stops.size());
                if (!stops.isEmpty()) {
                    route.first = stops.first().Name;
                    route.last = stops.last().Name;
                }
            } catch (const RuntimeError& error) {
                route.error = error.description();
            }
        }
        out.append(route);
    }
    // The directory listing is ordered by name, which puts 10.hy3 before 2.hy3; sorting by number
    // puts 2 first.
    std::sort(out.begin(), out.end(), [](const FolderRoute& a, const FolderRoute& b) { return a.number < b.number; });
    return out;
}

} // namespace FolderRoutes
