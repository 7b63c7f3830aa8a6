// SPDX-License-Identifier: MIT
#include "editor/route_check.h"

#include "core/fare_file.h"
#include "core/route_setting.h"
#include "platform/base/runtime_error.h"
#include "platform/base/text.h"

namespace RouteCheck {
namespace {

// Gathers the messages that refuse a save, testing stops, announcement lines and readings in that
// order and going on after a problem so that one call reports several. Every text that goes out as
// code page 932 is tried character by character here, and line breaks are looked for separately.
// The fare file is built and read back only when the stop tests found nothing. displayable offers
// the name test alone, for a single name.
QString unencodable(const QString& text)
{
    QString bad;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is tested and reported as one character, since half of it means nothing
        // alone. The index then skips the second half; a high surrogate at the very end is taken
        // by itself.
        const qsizetype width = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString one = text.mid(i, width);
        if (!Sjis::canEncode(one) && !bad.contains(one))
            bad += one;
        i += width - 1;
    }
    return bad;
}

bool hasLineBreak(const QString& text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

} // namespace

// `bad` is overwritten even on success. A name whose only trouble is a line break returns false
// with `bad` empty, and problems() picks its message by that.
bool displayable(const QString& name, QString* bad)
{
    const QString missing = unencodable(name);
    if (bad)
        *bad = missing;
    return missing.isEmpty() && !hasLineBreak(name);
}

QStringList problems(const RouteData& data)
{
    QStringList out;
    if (data.stops.isEmpty())
        out << RouteSetting::noDataMessage();
    for (qsizetype k = 0; k < data.stops.size(); ++k) {
        const QString& name = data.stops[k].Name;
        QString bad;
        if (!displayable(name, &bad)) {
            // Name and characters go in through one arg call, so a name that itself contains "%3"
            // is not filled in by mistake.
            out << (bad.isEmpty() ? QStringLiteral("%1 番目の停留所名に改行があります。").arg(k + 1)
                                  : QStringLiteral("%1 番目の停留所名「%2」の「%3」は、運賃表示器の文字"
                                                   "（シフトJIS）にないため表示できません。")
                                        .arg(k + 1)
                                        .arg(name, bad));
        } else if (Sjis::byteLength(name) > kMaxNameBytes) {
            // The length is shown as a signed 16-bit field would hold it: 40000 bytes appear as
            // -25536.
            out << QStringLiteral("運賃データの %1 件目の停留所名の長さ（%2）が不正です。")
                       .arg(k + 1)
                       .arg(static_cast<int16_t>(Sjis::byteLength(name)));
        }
    }
    // By this point every name is known to encode and to fit the length field, so serialize gets
    // only such names.
    if (out.isEmpty()) {
        // Whatever else the simulator's own reader refuses (more records than the table holds), in
        // its words: the file image goes through the very reader the route setting uses.
        try {
            FareFile::parse(FareFile::serialize(data.stops));
        } catch (const RuntimeError& error) {
            out << error.description();
        }
        // Adds the count message only if the reader has not already reported something.
        if (data.stops.size() > FareTable::kRecordCount && out.isEmpty())
            out << QStringLiteral("運賃データの数（%1）が、扱える上限の %2 を超えています。")
                       .arg(data.stops.size())
                       .arg(FareTable::kRecordCount);
    }
    for (qsizetype i = 0; i < data.tape.size(); ++i) {
        const QString& text = data.tape[i].entry.Text;
        const QString bad = unencodable(text);
        if (!bad.isEmpty())
            out << QStringLiteral("放送 %1 行目の「%2」はシフトJISにないため書き込めません。").arg(i + 1).arg(bad);
        if (hasLineBreak(text))
            out << QStringLiteral("放送 %1 行目に改行があります。").arg(i + 1);
    }
    for (qsizetype i = 0; i < data.readings.size(); ++i) {
        const Readings::Pair& pair = data.readings[i].pair;
        if (pair.written.trimmed().isEmpty() || pair.reading.trimmed().isEmpty())
            out << QStringLiteral("よみ %1 行目の表記かよみが空です。").arg(i + 1);
        else if (!Readings::isKana(pair.reading.trimmed()))
            out << QStringLiteral("よみ %1 行目のよみ「%2」がかなではありません。").arg(i + 1).arg(pair.reading);
        // Tested on the untrimmed text, because trimming above hides a break at either end from
        // the other tests.
        if (hasLineBreak(pair.written) || hasLineBreak(pair.reading))
            out << QStringLiteral("よみ %1 行目に改行があります。").arg(i + 1);
    }
    return out;
}

} // namespace RouteCheck
