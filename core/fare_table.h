// SPDX-License-Identifier: MIT
// The route fare table, the route state and the table's two maintenance routines.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <cstdint>

/// One stop of a route: its name, its ticket number and the 150 fare columns.
struct FareStop
{
    static constexpr int kFareCount = 150;

    QString Name;
    int16_t TicketNumber = 0;
    std::array<int16_t, kFareCount> Fares{}; ///< Fares[i - 1] is Fare(i)

    /// Fare(i), i in 1 … 150; throws RuntimeError(SubscriptOutOfRange) outside.
    int16_t Fare(int i) const;
    void setFare(int i, int16_t value);
    static constexpr bool isFareIndex(int i) { return i >= 1 && i <= kFareCount; }

    bool operator==(const FareStop&) const = default;
};

/// The 301 stop records of the loaded route, indexed from 1. Records past the route are empty.
class FareTable
{
public:
    static constexpr int kRecordCount = 301;

    /// Record k, k in 1 … 301; throws RuntimeError(SubscriptOutOfRange) outside.
    FareStop& operator()(int k);
    const FareStop& operator()(int k) const;
    static constexpr bool isRecordIndex(int k) { return k >= 1 && k <= kRecordCount; }

private:
    std::array<FareStop, kRecordCount> m_records{};
};

/// Which route is loaded and which stop is on display.
struct RouteState
{
    FareTable Table;
    QString RouteNumber;       ///< as entered, leading zeros kept; empty at start
    int16_t SectionNumber = 0; ///< starting section, also the first fare cell filled
    int16_t CurrentStop = 1;   ///< record of Table on display
    int16_t StopCount = 0;     ///< records of the loaded route
    QString TicketDate;        ///< date captured by the last route setting (MM-dd-yyyy) or the fixed date
};

namespace DataIo {

/// Stores one field of table(stop): column 1 the name (as text), column 2 the ticket number, column
/// c in 3 … 152 Fare(c − 2). Numbers are converted to 16 bits; a value outside that range throws
/// RuntimeError(Overflow), a stop or column outside the table RuntimeError(SubscriptOutOfRange).
void SetFare(FareTable& table, int stop, int column, const QVariant& value);
/// The same for a number (column 1 stores it as text). This is the route setting's path: it fills
/// 45 752 fields per route, so it avoids the variant conversion.
void SetFare(FareTable& table, int stop, int column, int value);

/// Empties every record: empty name, ticket number 0, all fares 0.
void ClearFareTable(FareTable& table);

/// Replaces the whole table by the stops read from a route file: ClearFareTable, then every field
/// of stop e through SetFare(e, 1 … 152). Throws RuntimeError(SubscriptOutOfRange) past record 301.
void StoreStops(FareTable& table, const QList<FareStop>& stops);

} // namespace DataIo
