// SPDX-License-Identifier: MIT
// The fares of a pattern's rides from fare_rules: the rule that matches most closely wins.
// Precedence: route and both zones, route and one zone, route only, both zones, one zone, none
// (a flat fare). An empty route_id, origin_id or destination_id matches anything. A fare_id with
// contains_id rows applies to a ride only when the zones the ride passes through (boarding,
// alighting and every stop between) are exactly its contains_id zones.
//
// The index is built once for a feed and then answers for any pattern, so a whole network is
// priced from one reading of the rules.
#pragma once

#include "tools/hy3tool/gtfs_route.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// The fares between every two stops of one pattern, i < j along it.
struct GtfsPatternFares
{
    int stopCount = 0;
    QList<int> yen; ///< yen[i * stopCount + j]; −1 where no rule matches
    /// Rides (i, j) whose fare stayed a choice between several prices of the same precedence; each
    /// took the lowest.
    QList<std::pair<int, int>> undecided;

    std::optional<int> fare(int from, int to) const
    {
        const int y = yen[from * stopCount + to];
        return y < 0 ? std::nullopt : std::optional<int>(y);
    }
};

class GtfsFareIndex
{
public:
    /// Reads the rules' zones and prices. A row with an unknown fare_id or a price that is not
    /// whole yen from 0 to 32767 is kept aside: it blocks only the patterns it could apply to.
    GtfsFareIndex(const GtfsFeed& feed, const GtfsFares& fares);

    /// The fares of every ride of the pattern. Where rules of one precedence give several prices
    /// for the same zones and the pattern holds exactly as many rides between those zones, all of
    /// different lengths (a loop that passes a stop twice), the k-th shortest takes the k-th
    /// lowest price; otherwise each takes the lowest and is listed as undecided.
    /// Throws GtfsError (file and line) when a damaged row could apply to the pattern.
    GtfsPatternFares faresOf(const GtfsFeed& feed, const GtfsPattern& pattern) const;

    /// The damaged rows, one message each ("fare_rules.txt:12: …"), in file order.
    QStringList damagedRows() const;
    /// The damaged rows that cannot apply to the pattern (those that can make faresOf throw).
    QStringList damagedRowsBesides(const GtfsFeed& feed, const GtfsPattern& pattern) const;

    /// True when the feed has neither fare_attributes.txt nor fare_rules.txt.
    bool noFareFiles() const { return m_noFareFiles; }

private:
    struct Candidate
    {
        int yen = 0;
        int contains = -1; ///< index into m_contains; −1: any ride
    };
    struct Damaged
    {
        int route = -1; ///< index into the feed's routes; −1 any; −2 a route the feed does not have
        int origin = -1;
        int destination = -1;
        QList<int> contains;
        QString message;
    };
    using Table = QHash<quint64, QList<Candidate>>;

    static quint64 key(int origin, int destination) { return (quint64(quint32(origin)) << 32) | quint32(destination); }
    int zoneOf(const QByteArray& zone);
    bool canApply(const Damaged& row, int route, const QList<int>& zones) const;
    void candidates(const QList<Candidate>* list, const QList<int>& passed, QList<int>& prices) const;

    QHash<QByteArray, int> m_zones;
    QList<int> m_stopZone; ///< per feed stop
    Table m_general;
    QHash<int, Table> m_byRoute;
    QList<QList<int>> m_contains; ///< sorted zone sets of the contains_id groups
    QList<Damaged> m_damaged;
    bool m_noFareFiles = false;
};
