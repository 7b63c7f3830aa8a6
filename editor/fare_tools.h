// SPDX-License-Identifier: MIT
// What the fare grid does to a route's stops, as plain functions: the cells a ticket cannot have
// yet, fares that fall along a ticket's column, the fill tools and the ticket numbering.
#pragma once

#include "core/fare_table.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>

namespace FareTools {

/// The fare written for "free": the display shows no fare.
inline constexpr int16_t kFree = -1;
/// The ticket columns the grid shows at first; the display has this many fare cells.
inline constexpr int kDisplayCells = 18;

/// One cell of the grid: row = stop (0-based), column = ticket (0-based, Fare(column + 1)).
struct Cell
{
    int row = 0;
    int column = 0;
    int16_t value = 0;
    bool operator==(const Cell&) const = default;
};

/// For each ticket number t (index t-1), the first stop (0-based) that issues it, or -1.
QList<int> firstIssue(const QList<FareStop>& stops);

/// True when no passenger can hold ticket `column + 1` yet at stop `row`: no stop before it
/// issues that ticket. `first` is firstIssue(stops).
bool notYetIssued(const QList<int>& first, int row, int column);

/// Cells whose fare is lower than the one at an earlier stop of the same ticket column: a longer
/// ride costing less is most likely a mistake. Free (−1) and empty (0) cells are not compared.
QList<QPoint> fallingFares(const QList<FareStop>& stops, int columns = FareStop::kFareCount);

/// The cells of `area` (x: columns, y: rows) with one fare each, skipping the cells a ticket
/// cannot have yet when `issuedOnly`.
QList<Cell> flatFill(const QList<FareStop>& stops, const QRect& area, int16_t fare, bool issuedOnly = true);

enum class DistanceUnit
{
    Stop,   ///< the number of stops ridden
    Ticket, ///< the difference of ticket numbers
};

/// base + step × (distance − 1), rounded to 10 yen (half up), for every cell of `area` a ticket
/// can have (distance ≥ 1); clamped to 0 … 32767.
QList<Cell> distanceFill(const QList<FareStop>& stops, const QRect& area, double base, double step, DistanceUnit unit);

/// Rounds to the nearest 10 yen, halves up.
int16_t roundTo10(double yen);

/// The fare from stop `from` to stop `to` (0-based): Fare(ticket of `from`) at row `to`; nothing
/// for a ticket number outside 1 … 150 or an empty cell (0).
std::optional<int> fareBetween(const QList<FareStop>& stops, int from, int to);

/// The stops renumbered to `tickets` (one per stop), each new ticket column taking the fares of
/// the column its first stop used before. Columns past the highest number in use are cleared up
/// to the highest number used before; later columns (option data) stay. Nothing when a number is
/// outside 1 … 150.
std::optional<QList<FareStop>> renumbered(const QList<FareStop>& stops, const QList<int>& tickets);

/// Ticket numbers by fare boundary (FareBoundaries::group over fareBetween).
QList<int> groupedTickets(const QList<FareStop>& stops);

/// The number of distinct ticket numbers in use.
int ticketsInUse(const QList<FareStop>& stops);

} // namespace FareTools
