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
        <translation>使い方: hy3tool gtfs FEED --list [--tickets fare|stop]
        hy3tool gtfs FEED --route ROUTE_ID --number N --out DIR
                     [--direction 0|1] [--trip TRIP_ID] [--tickets fare|stop]
                     [--replace-readings]
        hy3tool gtfs FEED --all --out DIR [--first-number N] [--tickets fare|stop]
                     [--replace-readings]
FEED は GTFS(-JP) の .zip、またはその .txt ファイルのフォルダーです。
</translation>
    </message>
    <message>
        <source>the feed has no fares (no fare_attributes.txt or fare_rules.txt): every fare is blank</source>
        <translation>フィードに運賃がありません（fare_attributes.txt も fare_rules.txt もありません）: 運賃はすべて空欄になります</translation>
    </message>
    <message>
        <source>the route number &quot;%1&quot; is not 1 … 99999</source>
        <translation>系統番号「%1」が 1 … 99999 ではありません</translation>
    </message>
    <message>
        <source>no route could be converted; nothing was written</source>
        <translation>変換できた系統がありません。何も書き込んでいません</translation>
    </message>
    <message>
        <source>%1: %2 stops, tickets 1 … %3; %4: %5 announcements; %6: %7 readings added, %8 replaced, %9 kept as they were</source>
        <translation>%1: 停留所 %2、整理券 1 … %3; %4: 放送 %5 件; %6: よみ %7 件追加、%8 件置き換え、%9 件はそのまま</translation>
    </message>
    <message>
        <source>more than %1 rows</source>
        <translation>%1 行を超えています</translation>
    </message>
    <message>
        <source>%1 fields, but the header names %2 columns</source>
        <translation>項目が %1 個ありますが、見出しの列は %2 個です</translation>
    </message>
    <message>
        <source>the field &quot;%1&quot; is not valid UTF-8</source>
        <translation>項目「%1」が正しい UTF-8 ではありません</translation>
    </message>
    <message>
        <source>more than %1 fields</source>
        <translation>項目が %1 個を超えています</translation>
    </message>
    <message>
        <source>a quoted field has no closing quote</source>
        <translation>引用符で始まる項目に閉じる引用符がありません</translation>
    </message>
    <message>
        <source>a field longer than %1 bytes</source>
        <translation>%1 バイトより長い項目があります</translation>
    </message>
    <message>
        <source>text after the closing quote of a field</source>
        <translation>項目の閉じる引用符の後に文字があります</translation>
    </message>
    <message>
        <source>fare_rules.txt:%1: %2</source>
        <translation>fare_rules.txt:%1: %2</translation>
    </message>
    <message>
        <source>%1: no %2 column</source>
        <translation>%1: %2 の列がありません</translation>
    </message>
    <message>
        <source>the feed has no %1</source>
        <translation>フィードに %1 がありません</translation>
    </message>
    <message>
        <source>empty %1</source>
        <translation>%1 が空です</translation>
    </message>
    <message>
        <source>route_id %1 appears twice</source>
        <translation>route_id %1 が二度あります</translation>
    </message>
    <message>
        <source>stop_id %1 appears twice</source>
        <translation>stop_id %1 が二度あります</translation>
    </message>
    <message>
        <source>trip_id %1 appears twice</source>
        <translation>trip_id %1 が二度あります</translation>
    </message>
    <message>
        <source>trips.txt: %1 trips name a route_id that routes.txt does not have; they are left out</source>
        <translation>trips.txt: %1 便が routes.txt にない route_id を指しています。これらは除きます</translation>
    </message>
    <message>
        <source>stop_id &quot;%1&quot; is not in stops.txt</source>
        <translation>stop_id「%1」が stops.txt にありません</translation>
    </message>
    <message>
        <source>stop_sequence &quot;%1&quot; is not a whole number</source>
        <translation>stop_sequence「%1」が整数ではありません</translation>
    </message>
    <message>
        <source>the time &quot;%1&quot; is not H:MM:SS</source>
        <translation>時刻「%1」が H:MM:SS ではありません</translation>
    </message>
    <message>
        <source>stop_times.txt:%1: trip %2 has stop_sequence %3 twice</source>
        <translation>stop_times.txt:%1: 便 %2 に stop_sequence %3 が二度あります</translation>
    </message>
    <message>
        <source>stop_times.txt: %1 rows name a trip_id that trips.txt does not have; they are left out</source>
        <translation>stop_times.txt: %1 行が trips.txt にない trip_id を指しています。これらは除きます</translation>
    </message>
    <message>
        <source>fare_id %1 appears twice</source>
        <translation>fare_id %1 が二度あります</translation>
    </message>
    <message>
        <source>fare_id %1 is not in fare_attributes.txt</source>
        <translation>fare_id %1 が fare_attributes.txt にありません</translation>
    </message>
    <message>
        <source>fare_attributes.txt:%1: the price &quot;%2&quot; of fare_id %3 is not a whole number of yen from 0 to 32767</source>
        <translation>fare_attributes.txt:%1: fare_id %3 の運賃「%2」が 0 … 32767 円の整数ではありません</translation>
    </message>
    <message>
        <source>translations.txt: neither trans_id nor table_name columns; no readings taken</source>
        <translation>translations.txt: trans_id の列も table_name の列もありません。よみは取り込みません</translation>
    </message>
    <message>
        <source>%1 (the routes this row applies to are not written)</source>
        <translation>%1（この行が当てはまる系統は書き込みません）</translation>
    </message>
    <message>
        <source>route %1 (direction %2)</source>
        <translation>系統 %1（方向 %2）</translation>
    </message>
    <message>
        <source>%1: not written, route numbers end at 99999</source>
        <translation>%1: 書き込みません。系統番号は 99999 までです</translation>
    </message>
    <message>
        <source>%1: not written: %2</source>
        <translation>%1: 書き込みません: %2</translation>
    </message>
    <message>
        <source>%1 as route %2: %3</source>
        <translation>%1（系統番号 %2）: %3</translation>
    </message>
    <message>
        <source>%1 routes written as %2 … %3 in %4 (the numbers are in %5); %6: %7 readings added, %8 replaced, %9 kept as they were</source>
        <translation>%1 系統を %2 … %3 として %4 に書き込みました（番号の一覧は %5）; %6: よみ %7 件追加、%8 件置き換え、%9 件はそのまま</translation>
    </message>
    <message>
        <source>these files could not be put back as they were: %1</source>
        <translation>次のファイルを元に戻せませんでした: %1</translation>
    </message>
    <message>
        <source>%1: the folder cannot be made</source>
        <translation>%1: フォルダーを作れません</translation>
    </message>
    <message>
        <source>%1 has a character that Shift_JIS (code page 932) cannot hold</source>
        <translation>%1 に Shift_JIS（コードページ 932）で表せない文字があります</translation>
    </message>
    <message>
        <source>%1 holds a double quote, which the announcement file cannot hold</source>
        <translation>%1 に二重引用符があり、放送ファイルに書けません</translation>
    </message>
    <message>
        <source>%1 holds a line break or another control character</source>
        <translation>%1 に改行などの制御文字があります</translation>
    </message>
    <message>
        <source>%1 is longer than 32767 bytes</source>
        <translation>%1 が 32767 バイトを超えています</translation>
    </message>
    <message>
        <source>route %1 has no trips with stop times in direction %2</source>
        <translation>系統 %1 には方向 %2 の停車時刻のある便がありません</translation>
    </message>
    <message>
        <source>route %1 has no trips with stop times</source>
        <translation>系統 %1 には停車時刻のある便がありません</translation>
    </message>
    <message>
        <source> and %1 more</source>
        <translation> ほか %1 件</translation>
    </message>
    <message>
        <source>%1 → %2 (direction %3, %4 stops, %5 trips)</source>
        <translation>%1 → %2（方向 %3、停留所 %4、%5 便）</translation>
    </message>
    <message>
        <source>the pattern of route %1 has only one stop</source>
        <translation>系統 %1 の停車パターンに停留所が一つしかありません</translation>
    </message>
    <message>
        <source>the pattern of route %1 has %2 stops; a route holds at most %3</source>
        <translation>系統 %1 の停車パターンは停留所 %2 です。一系統は %3 までです</translation>
    </message>
    <message>
        <source>the stop name &quot;%1&quot; (stop_id %2)</source>
        <translation>停留所名「%1」（stop_id %2）</translation>
    </message>
    <message>
        <source>the pattern has %1 ticket numbers: only tickets 1 … %2 have fares</source>
        <translation>整理券番号が %1 あります: 運賃があるのは整理券 1 … %2 だけです</translation>
    </message>
    <message>
        <source>tickets 19 … %1 have no cell on the display, which shows 1 … 18</source>
        <translation>整理券 19 … %1 は運賃表示器に欄がありません（表示は 1 … 18）</translation>
    </message>
    <message>
        <source>%1 rides match several fares of the same precedence; each takes the lowest: %2</source>
        <translation>%1 区間で同じ優先度の運賃が複数あります。いちばん安い運賃にしました: %2</translation>
    </message>
    <message>
        <source>%1 rides have no fare (blank on the display): %2</source>
        <translation>%1 区間に運賃がありません（表示は空欄）: %2</translation>
    </message>
    <message>
        <source>the headsign &quot;%1&quot; of trip %2</source>
        <translation>便 %2 の行先「%1」</translation>
    </message>
    <message>
        <source>routes.txt has no route %1</source>
        <translation>routes.txt に系統 %1 がありません</translation>
    </message>
    <message>
        <source>route %1 has no trips</source>
        <translation>系統 %1 には便がありません</translation>
    </message>
    <message>
        <source>trips.txt has no trip %1</source>
        <translation>trips.txt に便 %1 がありません</translation>
    </message>
    <message>
        <source>trip %1 belongs to another route than %2</source>
        <translation>便 %1 は系統 %2 の便ではありません</translation>
    </message>
    <message>
        <source>trip %1 does not run in direction %2</source>
        <translation>便 %1 は方向 %2 に走りません</translation>
    </message>
    <message>
        <source>trip %1 has no stop times</source>
        <translation>便 %1 には停車時刻がありません</translation>
    </message>
    <message>
        <source>route %1 has several patterns; taken: %2</source>
        <translation>系統 %1 には停車パターンが複数あります。使ったもの: %2</translation>
    </message>
    <message>
        <source>  another: %1: --trip %2</source>
        <translation>  ほかのパターン: %1: --trip %2</translation>
    </message>
    <message>
        <source>%1 (left out: the row cannot apply to this route)</source>
        <translation>%1（この系統には当てはまらないので除きました）</translation>
    </message>
    <message>
        <source>usage: hy3tool build IN.csv OUT.hy3
       hy3tool dump IN.hy3
       hy3tool gtfs FEED --list | --route ROUTE_ID --number N --out DIR | --all --out DIR [...]
       hy3tool --version
</source>
        <translation>使い方: hy3tool build IN.csv OUT.hy3
        hy3tool dump IN.hy3
        hy3tool gtfs FEED --list | --route ROUTE_ID --number N --out DIR | --all --out DIR [...]
        hy3tool --version
</translation>
    </message>
    <message>
        <source>the quoted stop name has no closing quote</source>
        <translation>引用符で始まる停留所名に閉じる引用符がありません</translation>
    </message>
    <message>
        <source>text after the closing quote of the stop name</source>
        <translation>停留所名の閉じる引用符の後に文字があります</translation>
    </message>
    <message>
        <source>%1 &quot;%2&quot; is not a 16-bit integer (-32768 … 32767)</source>
        <translation>%1「%2」が 16 ビットの整数（-32768 … 32767）ではありません</translation>
    </message>
    <message>
        <source>the file is not valid UTF-8</source>
        <translation>ファイルが正しい UTF-8 ではありません</translation>
    </message>
    <message>
        <source>a stop needs at least a name and a ticket number</source>
        <translation>停留所には少なくとも名前と整理券番号が要ります</translation>
    </message>
    <message>
        <source>%1 fields; a stop has at most %2 (name, ticket number, 150 fares)</source>
        <translation>項目が %1 個あります。停留所は %2 個まで（名前、整理券番号、運賃 150）です</translation>
    </message>
    <message>
        <source>more than %1 stops; a route holds at most %1</source>
        <translation>停留所が %1 を超えています。一系統は %1 までです</translation>
    </message>
    <message>
        <source>the stop name &quot;%1&quot; has characters that Shift_JIS (code page 932) cannot hold</source>
        <translation>停留所名「%1」に Shift_JIS（コードページ 932）で表せない文字があります</translation>
    </message>
    <message>
        <source>the stop name is longer than 32767 bytes</source>
        <translation>停留所名が 32767 バイトを超えています</translation>
    </message>
    <message>
        <source>the ticket number</source>
        <translation>整理券番号</translation>
    </message>
    <message>
        <source>fare %1</source>
        <translation>運賃 %1</translation>
    </message>
    <message>
        <source>no stops: the file is empty or holds only comments</source>
        <translation>停留所がありません: ファイルが空か、注釈しかありません</translation>
    </message>
    <message>
        <source>%1: the feed&apos;s files add up to more than %2 bytes</source>
        <translation>%1: フィードのファイルの合計が %2 バイトを超えています</translation>
    </message>
    <message>
        <source>%1: not a readable zip archive (%2)</source>
        <translation>%1: 読める zip アーカイブではありません（%2）</translation>
    </message>
    <message>
        <source>%1: missing</source>
        <translation>%1: ありません</translation>
    </message>
    <message>
        <source>%1: the archive&apos;s directory entry is damaged</source>
        <translation>%1: アーカイブの目録が壊れています</translation>
    </message>
    <message>
        <source>%1: encrypted</source>
        <translation>%1: 暗号化されています</translation>
    </message>
    <message>
        <source>%1: larger than %2 bytes</source>
        <translation>%1: %2 バイトより大きいファイルです</translation>
    </message>
    <message>
        <source>%1: unpacks to more than %2 times its packed size</source>
        <translation>%1: 展開すると圧縮時の %2 倍を超えます</translation>
    </message>
    <message>
        <source>%1: damaged (%2)</source>
        <translation>%1: 壊れています（%2）</translation>
    </message>
    <message>
        <source>%1: damaged (its size differs from the archive&apos;s directory)</source>
        <translation>%1: 壊れています（大きさがアーカイブの目録と違います）</translation>
    </message>
    <message>
        <source>%1: more than %2 entries</source>
        <translation>%1: 項目が %2 を超えています</translation>
    </message>
    <message>
        <source>yomi.csv:%1: not a 表記,よみ pair; kept as it is</source>
        <translation>yomi.csv:%1: 表記,よみ の組ではありません。そのまま残します</translation>
    </message>
    <message>
        <source>yomi.csv: the reading of &quot;%1&quot; holds a line break or another control character; not written</source>
        <translation>yomi.csv: 「%1」のよみに改行などの制御文字があります。書き込みません</translation>
    </message>
    <message>
        <source>yomi.csv: the reading &quot;%1&quot; of &quot;%2&quot; has a character that Shift_JIS (code page 932) cannot hold; not written</source>
        <translation>yomi.csv: 「%2」のよみ「%1」に Shift_JIS（コードページ 932）で表せない文字があります。書き込みません</translation>
    </message>
</context>
</TS>
