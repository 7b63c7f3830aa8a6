// SPDX-License-Identifier: MIT
#include "editor/fare_tools.h"

#include "core/fare_boundaries.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace FareTools {

// Works out fare edits and ticket numbers from a list of stops, returning new values and leaving
// the input unchanged. The base is firstIssue, which keeps the earliest stop for each ticket:
// tickets 1, 1, 2 give 0, 2 and then −1. Shading, falling fares and both fills rest on it, and the
// fills return cells for the caller to apply. For numbering, groupedTickets derives numbers from
// the fares, and renumbered moves the fares to the columns of a given set of numbers.
QList<int> firstIssue(const QList<FareStop>& stops)
{
    QList<int> first(FareStop::kFareCount, -1);
    for (qsizetype k = 0; k < stops.size(); ++k) {
        const int t = stops[k].TicketNumber;
        if (FareStop::isFareIndex(t) && first[t - 1] < 0)
            first[t - 1] = static_cast<int>(k);
    }
    return first;
}

bool notYetIssued(const QList<int>& first, int row, int column)
{
    if (column < 0 || column >= first.size())
        return false;
    // The issuing stop itself counts as not yet: a ticket first issued at row 3 is shaded in rows
    // 0–3 and has its first fare in row 4.
    return first[column] < 0 || first[column] >= row;
}

QList<QPoint> fallingFares(const QList<FareStop>& stops, int columns)
{
    QList<QPoint> out;
    const QList<int> first = firstIssue(stops);
    columns = std::min(columns, FareStop::kFareCount);
    for (int c = 0; c < columns; ++c) {
        if (first[c] < 0)
            continue; // a column no stop issues holds option data, not fares
        // Compares with the highest fare so far, not the one just before: 200, 180, 190 marks both
        // 180 and 190. Empty and free cells leave the highest as it is.
        int highest = 0;
        for (qsizetype r = first[c] + 1; r < stops.size(); ++r) {
            const int16_t v = stops[r].Fares[c];
            if (v <= 0)
                continue;
            if (v < highest)
                out.append(QPoint(c, static_cast<int>(r)));
            highest = std::max<int>(highest, v);
        }
    }
    return out;
}

QList<Cell> flatFill(const QList<FareStop>& stops, const QRect& area, int16_t fare, bool issuedOnly)
{
    QList<Cell> out;
    const QList<int> first = firstIssue(stops);
    // A default QRect has its bottom at −1, so the loop does not run and the list is empty.
    for (int r = std::max(area.top(), 0); r <= area.bottom() && r < stops.size(); ++r) {
        for (int c = std::max(area.left(), 0); c <= area.right() && c < FareStop::kFareCount; ++c) {
            if (issuedOnly && notYetIssued(first, r, c))
                continue;
            out.append({r, c, fare});
        }
    }
    return out;
}

int16_t roundTo10(double yen)
{
    // 245 becomes 24.5 + 0.5 = 25 and gives 250; 244 gives 240.
    const double rounded = std::floor(yen / 10.0 + 0.5) * 10.0;
    // Clamped before the cast, because converting a double outside the int16_t range is undefined.
    // 32760 is the largest multiple of ten that fits.
    return static_cast<int16_t>(std::clamp(rounded, 0.0, 32760.0));
}

QList<Cell> distanceFill(const QList<FareStop>& stops, const QRect& area, double base, double step, DistanceUnit unit)
{
    QList<Cell> out;
    const QList<int> first = firstIssue(stops);
    for (int r = std::max(area.top(), 0); r <= area.bottom() && r < stops.size(); ++r) {
        for (int c = std::max(area.left(), 0); c <= area.right() && c < FareStop::kFareCount; ++c) {
            // Past this check first[c] is at least 0 and below r, so it can be used in the
            // subtraction.
            if (notYetIssued(first, r, c))
                continue;
            // By ticket, a stop issuing number 5 is at distance 3 from ticket 2. This may be zero
            // or negative when numbers do not rise along the route, and such cells are skipped.
            const int distance = unit == DistanceUnit::Stop ? r - first[c] : stops[r].TicketNumber - (c + 1);
            if (distance < 1)
                continue;
            out.append({r, c, roundTo10(base + step * (distance - 1))});
        }
    }
    return out;
}

std::optional<int> fareBetween(const QList<FareStop>& stops, int from, int to)
{
    // Only later stops count, so the two outer tests with from < to keep both indexes in range.
    if (from < 0 || to >= stops.size() || from >= to)
        return std::nullopt;
    const int t = stops[from].TicketNumber;
    if (!FareStop::isFareIndex(t))
        return std::nullopt;
    const int16_t v = stops[to].Fares[t - 1];
    if (v == 0)
        return std::nullopt; // an empty cell: no fare known (free, −1, is one)
    return v;
}

// Old tickets 1, 2, 3 renumbered to 1, 1, 2: the new column 2 is first used by the third stop,
// which had ticket 3, so it takes the old column 3. Column 3 is then cleared, as it lies above the
// new highest number but not above the old one.
std::optional<QList<FareStop>> renumbered(const QList<FareStop>& stops, const QList<int>& tickets)
{
    if (tickets.size() != stops.size())
        return std::nullopt;
    int oldHighest = 0;
    for (const FareStop& s : stops)
        oldHighest = std::max<int>(oldHighest, s.TicketNumber);
    // This bounds a column index further down, so a stored number above 150 must not pass.
    oldHighest = std::min(oldHighest, FareStop::kFareCount);
    const QList<int> first = FareBoundaries::firstStops(tickets);
    int newHighest = 0;
    for (const int t : tickets) {
        if (!FareStop::isFareIndex(t))
            return std::nullopt;
        newHighest = std::max(newHighest, t);
    }
    QList<FareStop> out = stops;
    for (qsizetype r = 0; r < out.size(); ++r) {
        // Fares are read from the untouched row, since columns are overwritten in turn: swapping
        // tickets 1 and 2 in place would leave the same fare in both.
        const std::array<int16_t, FareStop::kFareCount> before = stops[r].Fares;
        FareStop& stop = out[r];
        stop.TicketNumber = static_cast<int16_t>(tickets[r]);
        for (int t = 1; t <= newHighest; ++t) {
            // A number that no stop uses, such as 2 in 1, 3, has no first stop; its old ticket
            // becomes 0 and the column is emptied.
            const int from = first.value(t - 1, -1);
            const int oldTicket = from >= 0 ? stops[from].TicketNumber : 0;
            stop.Fares[t - 1] = FareStop::isFareIndex(oldTicket) ? before[oldTicket - 1] : 0;
        }
        for (int t = newHighest + 1; t <= oldHighest; ++t)
            stop.Fares[t - 1] = 0;
    }
    return out;
}

// Supplies fares by lookup, so an empty cell reaches the grouping as no value and not as a fare of
// 0.
QList<int> groupedTickets(const QList<FareStop>& stops)
{
    return FareBoundaries::group(static_cast<int>(stops.size()),
                                 [&stops](int from, int to) { return fareBetween(stops, from, to); });
}

// Counts distinct numbers, not the highest: 1, 1, 2, 5 gives 3.
int ticketsInUse(const QList<FareStop>& stops)
{
    QSet<int> used;
    for (const FareStop& s : stops)
        used.insert(s.TicketNumber);
    return static_cast<int>(used.size());
}

} // namespace FareTools
