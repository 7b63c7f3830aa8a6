// SPDX-License-Identifier: MIT
#include "tools/hy3tool/gtfs_output.h"

#include "platform/base/safe_file.h"
#include "platform/base/text.h"

#include <QDir>
#include <QFileInfo>

namespace GtfsOutput {
namespace {

QString plain(QString text)
{
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u' ';
    }
    return text;
}

QString field(const QString& text)
{
    return text.contains(u',') ? u'"' + text + u'"' : text;
}

// The largest file of ours that a failed write may have to put back (fare files are ~10 MB at most).
constexpr qint64 kMaxKeptBytes = qint64(64) * 1024 * 1024;

} // namespace

QByteArray patternList(const GtfsFeed& feed, const QList<GtfsPattern>& patterns)
{
    QString out;
    for (const GtfsPattern& p : patterns) {
        const GtfsRoute& route = feed.routes[p.route];
        const QStringList columns{plain(QString::fromUtf8(route.id)),
                                  plain(QString::fromUtf8(p.direction)),
                                  QString::number(p.stops.size()),
                                  QString::number(p.trips.size()),
                                  plain(feed.stops[p.stops.first()].name),
                                  plain(feed.stops[p.stops.last()].name),
                                  plain(route.name)};
        out += columns.join(u'\t') + u'\n';
    }
    return out.toUtf8();
}

QByteArray announcementFile(const QList<FareStop>& stops, const QString& headsign)
{
    QString out =
        field(QStringLiteral("このバスは、") + headsign + QStringLiteral("行きです。")) + QStringLiteral(",0,1\r\n");
    for (qsizetype j = 1; j < stops.size(); ++j) {
        const bool last = j == stops.size() - 1;
        const QString lead = last ? QStringLiteral("次は、終点、") : QStringLiteral("次は、");
        out += field(lead + stops[j].Name + QStringLiteral("です。")) +
               (last ? QStringLiteral(",1,3\r\n") : QStringLiteral(",1,2\r\n"));
    }
    return Sjis::encode(out);
}

bool writeAll(const QList<Target>& targets, QString* error)
{
    struct Before
    {
        bool existed = false;
        QByteArray bytes;
    };
    QList<Before> before(targets.size());
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const QFileInfo info(targets[i].path);
        if (!info.exists() && !info.isSymLink())
            continue;
        QString reason;
        if (!SafeFile::readRegularFile(targets[i].path, kMaxKeptBytes, before[i].bytes, &reason)) {
            if (error)
                *error = QDir::toNativeSeparators(targets[i].path) + QStringLiteral(": ") + reason;
            return false;
        }
        before[i].existed = true;
    }
    for (qsizetype i = 0; i < targets.size(); ++i) {
        if (before[i].existed && before[i].bytes == targets[i].data)
            continue;
        QString reason;
        if (SafeFile::writeFile(targets[i].path, targets[i].data, &reason))
            continue;
        for (qsizetype k = i - 1; k >= 0; --k) {
            if (before[k].existed)
                SafeFile::writeFile(targets[k].path, before[k].bytes);
            else
                QFile::remove(targets[k].path);
        }
        if (error)
            *error = QDir::toNativeSeparators(targets[i].path) + QStringLiteral(": ") + reason;
        return false;
    }
    return true;
}

} // namespace GtfsOutput
