<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja" sourcelanguage="en">
<context>
    <name>Hy3tool</name>
    <message>
        <source>usage: hy3tool gtfs FEED --list [--tickets fare|stop]
       hy3tool gtfs FEED --route ROUTE_ID --number N --out DIR
                    [--direction 0|1] [--trip TRIP_ID] [--tickets fare|stop]
                    [--replace-readings]
       hy3tool gtfs FEED --all --out DIR [--first-number N] [--tickets fare|stop]
                    [--replace-readings]
FEED is a GTFS(-JP) .zip or a folder of its .txt files.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the feed has no fares (no fare_attributes.txt or fare_rules.txt): every fare is blank</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the route number &quot;%1&quot; is not 1 … 99999</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no route could be converted; nothing was written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2 stops, tickets 1 … %3; %4: %5 announcements; %6: %7 readings added, %8 replaced, %9 kept as they were</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>more than %1 rows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 fields, but the header names %2 columns</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the field &quot;%1&quot; is not valid UTF-8</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>more than %1 fields</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a quoted field has no closing quote</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a field longer than %1 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>text after the closing quote of a field</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>fare_rules.txt:%1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: no %2 column</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the feed has no %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>empty %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>route_id %1 appears twice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stop_id %1 appears twice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>trip_id %1 appears twice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>trips.txt: %1 trips name a route_id that routes.txt does not have; they are left out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stop_id &quot;%1&quot; is not in stops.txt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stop_sequence &quot;%1&quot; is not a whole number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the time &quot;%1&quot; is not H:MM:SS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stop_times.txt:%1: trip %2 has stop_sequence %3 twice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stop_times.txt: %1 rows name a trip_id that trips.txt does not have; they are left out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>fare_id %1 appears twice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>fare_id %1 is not in fare_attributes.txt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>fare_attributes.txt:%1: the price &quot;%2&quot; of fare_id %3 is not a whole number of yen from 0 to 32767</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>translations.txt: neither trans_id nor table_name columns; no readings taken</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (the routes this row applies to are not written)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>route %1 (direction %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: not written, route numbers end at 99999</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: not written: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 as route %2: %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 routes written as %2 … %3 in %4 (the numbers are in %5); %6: %7 readings added, %8 replaced, %9 kept as they were</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>these files could not be put back as they were: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: the folder cannot be made</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 has a character that Shift_JIS (code page 932) cannot hold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 holds a double quote, which the announcement file cannot hold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 holds a line break or another control character</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is longer than 32767 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>route %1 has no trips with stop times in direction %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>route %1 has no trips with stop times</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> and %1 more</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 → %2 (direction %3, %4 stops, %5 trips)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the pattern of route %1 has only one stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the pattern of route %1 has %2 stops; a route holds at most %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the stop name &quot;%1&quot; (stop_id %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the pattern has %1 ticket numbers: only tickets 1 … %2 have fares</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tickets 19 … %1 have no cell on the display, which shows 1 … 18</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 rides match several fares of the same precedence; each takes the lowest: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 rides have no fare (blank on the display): %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the headsign &quot;%1&quot; of trip %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>routes.txt has no route %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>route %1 has no trips</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>trips.txt has no trip %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>trip %1 belongs to another route than %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>trip %1 does not run in direction %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>trip %1 has no stop times</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>route %1 has several patterns; taken: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>  another: %1: --trip %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (left out: the row cannot apply to this route)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>usage: hy3tool build IN.csv OUT.hy3
       hy3tool dump IN.hy3
       hy3tool gtfs FEED --list | --route ROUTE_ID --number N --out DIR | --all --out DIR [...]
       hy3tool --version
</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
