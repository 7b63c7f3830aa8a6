// SPDX-License-Identifier: MIT
// Ticket numbers by fare boundary: consecutive stops share a ticket number when boarding at
// either costs the same to every later stop, which is how operators keep a long route within the
// display's 18 fare cells. Used by the GTFS import and by the route editor.
#pragma once

#include <QList>

#include <functional>
#include <optional>

namespace FareBoundaries {

/// The fare from stop `from` to stop `to` (0-based, from < to), or nothing where none is known.
using FareBetween = std::function<std::optional<int>(int from, int to)>;

/// Ticket numbers (1-based) for `stopCount` stops in route order. Stop j+1 takes stop j's number
/// when both have a known fare to every stop after j+1 and those fares are equal; otherwise it
/// takes the next number. The last stop, with no later stop to compare, joins the one before it.
QList<int> group(int stopCount, const FareBetween& fare);

/// One number a stop: 1 … stopCount.
QList<int> onePerStop(int stopCount);

/// The highest ticket number in `tickets` (0 for none).
int highestTicket(const QList<int>& tickets);

/// The first stop (0-based) of each ticket number's group: element t-1 for ticket t, or -1 for
/// a number no stop carries.
QList<int> firstStops(const QList<int>& tickets);

} // namespace FareBoundaries
