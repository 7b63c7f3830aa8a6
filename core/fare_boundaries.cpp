// SPDX-License-Identifier: MIT
#include "core/fare_boundaries.h"

#include <algorithm>

namespace FareBoundaries {

namespace {

// Two stops match only if both fares are known and equal for each stop after b; a fare missing on
// both sides still counts as a difference. When b is the last stop the loop never runs and the
// result is true.
bool sameFaresOnward(int a, int b, int stopCount, const FareBetween& fare)
{
    for (int later = b + 1; later < stopCount; ++later) {
        const std::optional<int> fromA = fare(a, later);
        const std::optional<int> fromB = fare(b, later);
        if (!fromA || !fromB || *fromA != *fromB)
            return false;
    }
    return true;
}

} // namespace

QList<int> group(int stopCount, const FareBetween& fare)
{
    QList<int> tickets;
    if (stopCount <= 0)
        return tickets;
    tickets.reserve(stopCount);
    tickets.append(1);
    for (int stop = 1; stop < stopCount; ++stop) {
        const int previous = tickets.last();
        // Only neighbours are compared. With three stops, fares of 200 from stop 0 and 180 from
        // stop 1 to stop 2 give 1, 2, 2.
        tickets.append(sameFaresOnward(stop - 1, stop, stopCount, fare) ? previous : previous + 1);
    }
    return tickets;
}

QList<int> onePerStop(int stopCount)
{
    QList<int> tickets;
    for (int stop = 0; stop < stopCount; ++stop)
        tickets.append(stop + 1);
    return tickets;
}

int highestTicket(const QList<int>& tickets)
{
    return tickets.isEmpty() ? 0 : *std::max_element(tickets.cbegin(), tickets.cend());
}

QList<int> firstStops(const QList<int>& tickets)
{
    // Sized by the highest number, so t - 1 stays in range: tickets 1, 1, 3 give 0, -1, 2.
    QList<int> first(std::max(0, highestTicket(tickets)), -1);
    for (int stop = 0; stop < tickets.size(); ++stop) {
        const int t = tickets.at(stop);
        if (t >= 1 && first.at(t - 1) < 0)
            first[t - 1] = stop;
    }
    return first;
}

} // namespace FareBoundaries
