// SPDX-License-Identifier: MIT
#include "tools/hy3tool/gtfs_feed.h"

#include "tools/hy3tool/gtfs_csv.h"
#include "tools/hy3tool/hy3tool_text.h"

#include <algorithm>

namespace {

using GtfsCsv::Reader;

// Turns the text tables of a feed into linked structures in memory. GtfsFeed::load() reads routes,
// stops, trips and stop times in that order, because trips look up the route index and stop times
// look up the stop and trip indexes filled before them. Stop times are then sorted and appended to
// their trips as stop numbers. GtfsFares::load() and GtfsReadings::load() read the optional price
// and reading files, and their results are queried later through priceYen() and of(). Damage such
// as a missing required column throws GtfsError, while rows naming an unknown route or trip are
// counted and reported as a warning.
int requireColumn(const Reader& reader, QByteArrayView name)
{
    const int c = reader.column(name);
    if (c < 0)
        throw GtfsError(Hy3tool::tr("%1: no %2 column").arg(reader.fileName(), QString::fromLatin1(name)));
    return c;
}

QByteArray requireFile(GtfsSource& source, const QString& name)
{
    if (!source.contains(name))
        throw GtfsError(Hy3tool::tr("the feed has no %1").arg(name));
    return source.read(name);
}

QString idText(QByteArrayView id)
{
    return QString::fromUtf8(id);
}

// A whole decimal number 0 … INT_MAX, or −1.
int parseCount(QByteArrayView text)
{
    text = text.trimmed();
    // Nine digits at most, so the largest value, 999999999, fits an int and the loop cannot
    // overflow. A sign, an inner blank or a decimal point gives −1.
    if (text.isEmpty() || text.size() > 9)
        return -1;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// "H:MM:SS" (hours may pass 24 for trips after midnight) in seconds, or −1.
int parseTime(QByteArrayView text)
{
    text = text.trimmed();
    const qsizetype colon = text.indexOf(':');
    // The hour takes one to three digits, minutes and seconds exactly two, and nothing may follow:
    // in "25:10:00" colon is 2 and the size is 8, which is 2 + 6.
    if (colon < 1 || colon > 3 || text.size() != colon + 6 || text[colon + 3] != ':')
        return -1;
    const int h = parseCount(text.first(colon));
    const int m = parseCount(text.sliced(colon + 1, 2));
    const int s = parseCount(text.sliced(colon + 4, 2));
    if (h < 0 || m < 0 || m > 59 || s < 0 || s > 59)
        return -1;
    // "25:10:00" gives 90000 + 600 + 0 = 90600, so a trip after midnight sorts behind those of the
    // evening before.
    return h * 3600 + m * 60 + s;
}

// Returns a copy, because the view ends with the next record while the id lives on in the feed.
QByteArray requireId(const Reader& reader, int column, const char* what)
{
    QByteArray id = reader.field(column).toByteArray();
    if (id.isEmpty())
        reader.fail(Hy3tool::tr("empty %1").arg(QString::fromLatin1(what)));
    return id;
}

void loadRoutes(GtfsFeed& feed, GtfsSource& source)
{
    const QByteArray bytes = requireFile(source, QStringLiteral("routes.txt"));
    Reader reader(bytes, QStringLiteral("routes.txt"), GtfsFeed::kMaxRows);
    const int id = requireColumn(reader, "route_id");
    // A missing optional column gives −1, which text() reads as an empty field.
    const int longName = reader.column("route_long_name");
    const int shortName = reader.column("route_short_name");
    while (reader.next()) {
        GtfsRoute route;
        route.id = requireId(reader, id, "route_id");
        route.name = reader.text(longName).trimmed();
        if (route.name.isEmpty())
            route.name = reader.text(shortName).trimmed();
        if (feed.routeIndex.contains(route.id))
            reader.fail(Hy3tool::tr("route_id %1 appears twice").arg(idText(route.id)));
        // Must come before the append: size() is then the position the route is about to get, and
        // route.id can no longer be relied on once route has been moved from.
        feed.routeIndex.insert(route.id, static_cast<int>(feed.routes.size()));
        feed.routes.append(std::move(route));
    }
}

void loadStops(GtfsFeed& feed, GtfsSource& source)
{
    const QByteArray bytes = requireFile(source, QStringLiteral("stops.txt"));
    Reader reader(bytes, QStringLiteral("stops.txt"), GtfsFeed::kMaxRows);
    const int id = requireColumn(reader, "stop_id");
    const int name = requireColumn(reader, "stop_name");
    const int zone = reader.column("zone_id");
    const int parent = reader.column("parent_station");
    while (reader.next()) {
        GtfsStop stop;
        stop.id = requireId(reader, id, "stop_id");
        stop.name = reader.text(name);
        stop.zone = reader.field(zone).toByteArray();
        // Without a zone_id the stop becomes a zone of its own, so a fare rule can reach it by
        // naming its stop_id as origin or destination.
        if (stop.zone.isEmpty())
            stop.zone = stop.id;
        // Kept as an id, not a position, since the parent may stand further down the file;
        // GtfsReadings::of() looks it up later.
        stop.parentId = reader.field(parent).toByteArray();
        if (feed.stopIndex.contains(stop.id))
            reader.fail(Hy3tool::tr("stop_id %1 appears twice").arg(idText(stop.id)));
        feed.stopIndex.insert(stop.id, static_cast<int>(feed.stops.size()));
        feed.stops.append(std::move(stop));
    }
}

void loadTrips(GtfsFeed& feed, GtfsSource& source, QStringList& warnings)
{
    const QByteArray bytes = requireFile(source, QStringLiteral("trips.txt"));
    Reader reader(bytes, QStringLiteral("trips.txt"), GtfsFeed::kMaxRows);
    const int routeId = requireColumn(reader, "route_id");
    const int id = requireColumn(reader, "trip_id");
    const int headsign = reader.column("trip_headsign");
    const int direction = reader.column("direction_id");
    int unknownRoute = 0;
    while (reader.next()) {
        GtfsTrip trip;
        trip.id = requireId(reader, id, "trip_id");
        // An unknown route gives −1. The trip is still stored and indexed, so its stop_times rows
        // find it and do not count as rows of an unknown trip.
        trip.route = feed.routeIndex.value(reader.field(routeId).toByteArray(), -1);
        trip.headsign = reader.text(headsign).trimmed();
        trip.direction = reader.field(direction).trimmed().toByteArray();
        if (feed.tripIndex.contains(trip.id))
            reader.fail(Hy3tool::tr("trip_id %1 appears twice").arg(idText(trip.id)));
        if (trip.route < 0)
            ++unknownRoute;
        feed.tripIndex.insert(trip.id, static_cast<int>(feed.trips.size()));
        feed.trips.append(std::move(trip));
    }
    if (unknownRoute > 0)
        warnings.append(
            Hy3tool::tr("trips.txt: %1 trips name a route_id that routes.txt does not have; they are left out")
                .arg(QString::number(unknownRoute)));
}

void loadStopTimes(GtfsFeed& feed, GtfsSource& source, QStringList& warnings)
{
    const QByteArray bytes = requireFile(source, QStringLiteral("stop_times.txt"));
    Reader reader(bytes, QStringLiteral("stop_times.txt"), GtfsFeed::kMaxRows);
    const int tripId = requireColumn(reader, "trip_id");
    const int stopId = requireColumn(reader, "stop_id");
    const int sequence = requireColumn(reader, "stop_sequence");
    const int departure = reader.column("departure_time");
    const int arrival = reader.column("arrival_time");
    const int stopHeadsign = reader.column("stop_headsign");

    // One stop_times row with its ids already turned into positions. The headsign text stays in a
    // separate list, so sorting moves only integers.
    struct Row
    {
        int trip;
        int sequence;
        int stop;
        int time;
        int line;
        int headsign; ///< index into headsigns; −1 none
    };
    QList<Row> rows;
    QStringList headsigns;
    int unknownTrip = 0;
    // A trip's rows usually come together: its id is looked up once for them.
    QByteArray lastTripId;
    int lastTrip = -1;
    while (reader.next()) {
        const QByteArrayView tripText = reader.field(tripId);
        // lastTripId has to be a real copy, because the view ends at the next row. The remembered
        // answer may also be −1, so an unknown trip is looked up once per run of rows. Rows that
        // do not come together cost more lookups but give the same result.
        if (tripText != lastTripId) {
            lastTripId = tripText.toByteArray();
            lastTrip = feed.tripIndex.value(lastTripId, -1);
        }
        const int trip = lastTrip;
        // Skipped before the other fields are checked, so a bad stop or time in a row of an
        // unknown trip does not stop the load.
        if (trip < 0) {
            ++unknownTrip;
            continue;
        }
        const QByteArrayView stopText = reader.field(stopId);
        // Looked up in place: a million rows need not each copy their stop_id.
        const int stop = feed.stopIndex.value(QByteArray::fromRawData(stopText.data(), stopText.size()), -1);
        // Unlike an unknown trip, an unknown stop throws: skipping the row would silently drop a
        // stop from the middle of a trip that is kept.
        if (stop < 0)
            reader.fail(Hy3tool::tr("stop_id \"%1\" is not in stops.txt").arg(idText(stopText)));
        const int seq = parseCount(reader.field(sequence));
        if (seq < 0)
            reader.fail(Hy3tool::tr("stop_sequence \"%1\" is not a whole number").arg(idText(reader.field(sequence))));
        // departure_time wins and arrival_time fills in for it. GTFS lets stops between timed ones
        // go without a time, so a row with neither keeps kNoTime and is not an error.
        QByteArrayView timeText = reader.field(departure).trimmed();
        if (timeText.isEmpty())
            timeText = reader.field(arrival).trimmed();
        int time = GtfsTrip::kNoTime;
        if (!timeText.isEmpty()) {
            time = parseTime(timeText);
            if (time < 0)
                reader.fail(Hy3tool::tr("the time \"%1\" is not H:MM:SS").arg(idText(timeText)));
        }
        int headsign = -1;
        if (!reader.field(stopHeadsign).trimmed().isEmpty()) {
            headsign = static_cast<int>(headsigns.size());
            headsigns.append(reader.text(stopHeadsign).trimmed());
        }
        rows.append({trip, seq, stop, time, reader.line(), headsign});
    }
    // The line number as last key settles equal sequences, so the result does not depend on
    // std::sort being stable and the duplicate check below names the later of the two lines.
    const auto inOrder = [](const Row& a, const Row& b) {
        return a.trip != b.trip           ? a.trip < b.trip
               : a.sequence != b.sequence ? a.sequence < b.sequence
                                          : a.line < b.line;
    };
    if (!std::is_sorted(rows.cbegin(), rows.cend(), inOrder))
        std::sort(rows.begin(), rows.end(), inOrder);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        GtfsTrip& trip = feed.trips[row.trip];
        // Sorting has put equal trip and sequence side by side, so comparing neighbours finds
        // every duplicate. Sequences must differ but may have gaps: 10, 20, 30 is accepted.
        if (i > 0 && rows[i - 1].trip == row.trip && rows[i - 1].sequence == row.sequence)
            throw GtfsError(Hy3tool::tr("stop_times.txt:%1: trip %2 has stop_sequence %3 twice")
                                .arg(QString::number(row.line), idText(trip.id), QString::number(row.sequence)));
        // An empty list marks the trip's first row, so this test must run before the append. After
        // sorting that is the row with the lowest stop_sequence, which need not be the trip's
        // first line in the file.
        if (trip.stops.isEmpty()) {
            trip.firstDeparture = row.time;
            trip.firstStopHeadsign = row.headsign < 0 ? QString() : headsigns[row.headsign];
        }
        trip.stops.append(row.stop);
    }
    if (unknownTrip > 0)
        warnings.append(
            Hy3tool::tr("stop_times.txt: %1 rows name a trip_id that trips.txt does not have; they are left out")
                .arg(QString::number(unknownTrip)));
}

bool isReadingLanguage(QByteArrayView language)
{
    // ja-Hrkt is the language tag for Japanese written in kana; language tags do not depend on
    // case.
    return language.trimmed().compare("ja-Hrkt", Qt::CaseInsensitive) == 0;
}

} // namespace

GtfsFeed GtfsFeed::load(GtfsSource& source, QStringList& warnings)
{
    GtfsFeed feed;
    // Check that all four files are there before reading any, so the message names what is missing.
    for (const char* name : {"routes.txt", "stops.txt", "trips.txt", "stop_times.txt"}) {
        if (!source.contains(QString::fromLatin1(name)))
            throw GtfsError(Hy3tool::tr("the feed has no %1").arg(QString::fromLatin1(name)));
    }
    loadRoutes(feed, source);
    loadStops(feed, source);
    loadTrips(feed, source, warnings);
    loadStopTimes(feed, source, warnings);
    return feed;
}

GtfsFares GtfsFares::load(GtfsSource& source)
{
    GtfsFares fares;
    // Prices without rules price no ride, and rules without prices name unknown fares: a feed
    // needs both files to have fares at all.
    fares.hasFareFiles =
        source.contains(QStringLiteral("fare_attributes.txt")) && source.contains(QStringLiteral("fare_rules.txt"));
    if (!fares.hasFareFiles)
        return fares;
    {
        const QByteArray bytes = source.read(QStringLiteral("fare_attributes.txt"));
        Reader reader(bytes, QStringLiteral("fare_attributes.txt"), GtfsFeed::kMaxRows);
        const int id = requireColumn(reader, "fare_id");
        const int price = requireColumn(reader, "price");
        while (reader.next()) {
            const QByteArray fareId = requireId(reader, id, "fare_id");
            if (fares.prices.contains(fareId))
                reader.fail(Hy3tool::tr("fare_id %1 appears twice").arg(idText(fareId)));
            // The price stays as text with its line number. priceYen() judges it only when asked,
            // so a bad price that no rule uses does not stop the load.
            fares.prices.insert(fareId, {reader.field(price).toByteArray(), reader.line()});
        }
    }
    {
        const QByteArray bytes = source.read(QStringLiteral("fare_rules.txt"));
        Reader reader(bytes, QStringLiteral("fare_rules.txt"), GtfsFeed::kMaxRows);
        const int id = requireColumn(reader, "fare_id");
        const int route = reader.column("route_id");
        const int origin = reader.column("origin_id");
        const int destination = reader.column("destination_id");
        const int contains = reader.column("contains_id");
        while (reader.next()) {
            GtfsFareRule rule;
            rule.fareId = requireId(reader, id, "fare_id");
            // An empty field or missing column leaves an empty string, which GtfsFareIndex takes
            // as any route or zone; an empty contains_id means the rule sets no such condition.
            rule.route = reader.field(route).trimmed().toByteArray();
            rule.origin = reader.field(origin).trimmed().toByteArray();
            rule.destination = reader.field(destination).trimmed().toByteArray();
            rule.contains = reader.field(contains).trimmed().toByteArray();
            rule.line = reader.line();
            fares.rules.append(std::move(rule));
        }
    }
    return fares;
}

// Takes whole yen with an optional fraction of zeros: "210" and "210.00" both give 210, while
// "210.5", "-10" and an empty price give no value. why may be null and is written only on failure.
std::optional<int> GtfsFares::priceYen(const QByteArray& fareId, QString* why) const
{
    const auto found = prices.constFind(fareId);
    if (found == prices.constEnd()) {
        if (why)
            *why = Hy3tool::tr("fare_id %1 is not in fare_attributes.txt").arg(idText(fareId));
        return std::nullopt;
    }
    const Price& price = *found;
    QByteArrayView text = QByteArrayView(price.text).trimmed();
    const qsizetype point = text.indexOf('.');
    QByteArrayView whole = point < 0 ? text : text.first(point);
    // Five digits are enough for 32767. A price such as 40000 passes this test and is refused by
    // the range check below.
    bool ok = !whole.isEmpty() && whole.size() <= 5;
    for (const char c : whole)
        ok = ok && c >= '0' && c <= '9';
    if (point >= 0) {
        const QByteArrayView fraction = text.sliced(point + 1);
        for (const char c : fraction)
            ok = ok && c == '0';
    }
    const int value = ok ? parseCount(whole) : -1;
    if (value < 0 || value > 32767) {
        if (why)
            *why = Hy3tool::tr("fare_attributes.txt:%1: the price \"%2\" of fare_id %3 is not a whole number of yen "
                               "from 0 to 32767")
                       .arg(QString::number(price.line), QString::fromUtf8(price.text), idText(fareId));
        return std::nullopt;
    }
    return value;
}

int GtfsFares::yen(const QByteArray& fareId) const
{
    QString why;
    const std::optional<int> value = priceYen(fareId, &why);
    if (!value)
        throw GtfsError(why);
    return *value;
}

// The header decides between two layouts. With trans_id the key is the name text itself; with
// table_name a row can point to a stop by record_id or by field_value. The file is optional:
// without it the result is empty and no warning is given.
GtfsReadings GtfsReadings::load(GtfsSource& source, QStringList& warnings)
{
    GtfsReadings readings;
    if (!source.contains(QStringLiteral("translations.txt")))
        return readings;
    const QByteArray bytes = source.read(QStringLiteral("translations.txt"));
    Reader reader(bytes, QStringLiteral("translations.txt"), GtfsFeed::kMaxRows);
    if (reader.hasColumn("trans_id")) {
        const int id = reader.column("trans_id");
        const int lang = requireColumn(reader, "lang");
        const int translation = requireColumn(reader, "translation");
        while (reader.next()) {
            if (isReadingLanguage(reader.field(lang)))
                readings.byName.insert(reader.text(id), reader.text(translation).trimmed());
        }
    } else if (reader.hasColumn("table_name")) {
        const int table = reader.column("table_name");
        const int field = requireColumn(reader, "field_name");
        const int language = requireColumn(reader, "language");
        const int translation = requireColumn(reader, "translation");
        const int recordId = reader.column("record_id");
        const int fieldValue = reader.column("field_value");
        while (reader.next()) {
            if (reader.field(table) != "stops" || reader.field(field) != "stop_name" ||
                !isReadingLanguage(reader.field(language)))
                continue;
            const QString reading = reader.text(translation).trimmed();
            // record_id ties the reading to one stop, field_value to every stop of that name; a
            // row with both fills both maps.
            if (!reader.field(recordId).isEmpty())
                readings.byStopId.insert(reader.field(recordId).toByteArray(), reading);
            if (!reader.field(fieldValue).isEmpty())
                readings.byName.insert(reader.text(fieldValue), reading);
        }
    } else {
        warnings.append(Hy3tool::tr("translations.txt: neither trans_id nor table_name columns; no readings taken"));
    }
    return readings;
}

// Goes from the closest source to the loosest: the stop's own id, its name, then the id and the
// name of its parent station. Each step runs only while the reading is still empty, so a blank
// translation does not hide a usable one further on. The result is empty when no source has a
// reading.
QString GtfsReadings::of(const GtfsFeed& feed, const GtfsStop& stop) const
{
    QString reading = byStopId.value(stop.id);
    if (reading.isEmpty())
        reading = byName.value(stop.name);
    if (reading.isEmpty() && !stop.parentId.isEmpty()) {
        reading = byStopId.value(stop.parentId);
        // The parent need not be in stops.txt: its id alone serves the lookup above, and only the
        // lookup by name needs the stop itself.
        const int parent = feed.stopIndex.value(stop.parentId, -1);
        if (reading.isEmpty() && parent >= 0)
            reading = byName.value(feed.stops[parent].name);
    }
    return reading;
}
