// SPDX-License-Identifier: MIT
// Opening a route from its folders and saving the files that changed, all of them or none.
#pragma once

#include "editor/route_data.h"

#include <QString>

struct LoadedRoute
{
    RoutePlace place;
    RouteData data;
    TextFileForm tapeForm;
    TextFileForm readingsForm;
};

namespace RouteFiles {

/// Largest fare file taken: 301 records with the longest names there can be.
inline constexpr qint64 kMaxFareFileBytes = qint64(301) * (32767 + 306) + 2;

/// Reads the route at `place`. The fare file must be there and be read by the simulator's reader;
/// the announcement and readings files may be missing (then empty) or unreadable (then kept apart,
/// shown as such and never written). False and `error` (the simulator's words) when the route
/// cannot be opened.
bool load(const RoutePlace& place, LoadedRoute& out, QString* error);

/// Reads only the announcement and readings files of `place` into `out` (as load() does).
void loadTexts(const RoutePlace& place, LoadedRoute& out);

/// A route number from a fare file's name ("12.hy3" → 12); 0 when it names none.
int numberOfFile(const QString& fileName);

/// Writes the files whose content differs from `saved` (all of them when `place` differs from the
/// place they were read from), through temporary files; when one fails, those already written are
/// put back, so the folder is as before. Refuses a route RouteCheck finds problems in. On success
/// `saved` and the forms describe the files as now written.
bool save(const RoutePlace& place, const RouteData& data, LoadedRoute& saved, QString* error);

} // namespace RouteFiles
