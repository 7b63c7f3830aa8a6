// SPDX-License-Identifier: MIT
#include "tools/hy3tool/gtfs_output.h"

#include "platform/base/safe_file.h"
#include "platform/base/text.h"
#include "tools/hy3tool/hy3tool_text.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace GtfsOutput {
namespace {

// Builds the contents of the text files and puts sets of files on disk so that a failure part way
// is rolled back. The builders only return bytes; writeInto makes the folder and hands the targets
// to writeAll, which first reads what every target holds now. Small sets are then saved one by
// one, while larger ones in a single folder go through writeStaged, which fills a temporary
// folder, syncs it and renames the files into place. Both ways skip targets whose bytes would not
// change, and use the earlier contents to undo what was already replaced.
QString plain(QString text)
{
    // Tab and line feed separate the columns and lines of patternList, so one inside a name would
    // shift the columns. Each control character becomes one space, and the caller's string is
    // untouched because text is a copy.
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
// From this many targets on, they are staged and synced once (a network's files).
constexpr qsizetype kStagedFrom = 8;

} // namespace

QByteArray patternList(const GtfsFeed& feed, const QList<GtfsPattern>& patterns, const QList<int>& tickets)
{
    QString out;
    for (qsizetype i = 0; i < patterns.size(); ++i) {
        const GtfsPattern& p = patterns[i];
        const GtfsRoute& route = feed.routes[p.route];
        // A ticket list shorter than the pattern list is allowed: the patterns beyond its end get
        // -1 and show as "-".
        const int t = i < tickets.size() ? tickets[i] : -1;
        const QStringList columns{plain(QString::fromUtf8(route.id)),
                                  plain(QString::fromUtf8(p.direction)),
                                  QString::number(p.stops.size()),
                                  QString::number(p.trips.size()),
                                  t < 0 ? QStringLiteral("-") : QString::number(t),
                                  plain(feed.stops[p.stops.first()].name),
                                  plain(feed.stops[p.stops.last()].name),
                                  plain(route.name)};
        out += columns.join(u'\t') + u'\n';
    }
    return out.toUtf8();
}

QByteArray routeTable(const GtfsFeed& feed, const QList<NetworkRoute>& routes)
{
    // Quotes inside a field are doubled before the field is wrapped, so A "B" becomes "A ""B""".
    // Text without a comma, quote or line break passes through as it is.
    auto csv = [](const QString& text) -> QString {
        if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
            return text;
        QString quoted = text;
        quoted.replace(u'"', QStringLiteral("\"\""));
        return u'"' + quoted + u'"';
    };
    QString out =
        QStringLiteral("number,route_id,direction_id,route_name,first_stop,last_stop,stops,tickets,trips\r\n");
    for (const NetworkRoute& r : routes) {
        const GtfsPattern& p = *r.pattern;
        const QStringList columns{QString::number(r.number),
                                  csv(QString::fromUtf8(feed.routes[p.route].id)),
                                  csv(QString::fromUtf8(p.direction)),
                                  csv(feed.routes[p.route].name),
                                  csv(feed.stops[p.stops.first()].name),
                                  csv(feed.stops[p.stops.last()].name),
                                  QString::number(p.stops.size()),
                                  QString::number(r.tickets),
                                  QString::number(p.trips.size())};
        out += columns.join(u',') + QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

QByteArray announcementFile(const QList<FareStop>& stops, const QString& headsign)
{
    // The opening line stands for the first stop, whose name is not announced. With three stops
    // the file has three lines: this one, the second stop with chime 2 and the third as terminus
    // with chime 3.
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

namespace {

// Takes the error number as an argument so that a caller can save errno before cleanup calls
// overwrite it.
QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Our staging folders beside the targets: ".hy3tool-" and six letters or digits.
const QString kStagePrefix = QStringLiteral(".hy3tool-");

// A folder of ours left by a run that was killed: complete or not, never ours to keep. A younger
// one may belong to a run that is writing right now.
void removeStaleStages(const QDir& dir)
{
    const QDateTime cutoff = QDateTime::currentDateTimeUtc().addSecs(-3600);
    // The name starts with a dot, so QDir::Hidden is needed to list it at all. Symbolic links are
    // left out, so the recursive removal does not start from a link.
    for (const QFileInfo& entry :
         dir.entryInfoList({kStagePrefix + QStringLiteral("??????")}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks)) {
        if (entry.lastModified().toUTC() < cutoff)
            QDir(entry.absoluteFilePath()).removeRecursively();
    }
}

// Many files into one folder: each written into a staging folder beside them, all synced at
// once, then renamed into place. One save at a time for thousands of files would scan the folder
// and sync the disk for each; this keeps the all-or-nothing promise at the cost of one sync.
bool writeStaged(const QList<Target>& targets, const QList<bool>& unchanged,
                 const QList<std::optional<QByteArray>>& before, QString* error)
{
    const QDir dir = QFileInfo(targets.first().path).absoluteDir();
    removeStaleStages(dir);
    // The stage lies inside the target folder so that the later renames stay on one file system.
    // It is removed with its contents when this object goes out of scope, on every return below.
    QTemporaryDir stage(dir.filePath(kStagePrefix + QStringLiteral("XXXXXX")));
    auto fail = [&](const QString& path, const QString& reason) {
        if (error)
            *error = QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason;
        return false;
    };
    if (!stage.isValid())
        return fail(dir.path(), stage.errorString());
    for (qsizetype i = 0; i < targets.size(); ++i) {
        if (unchanged[i])
            continue;
        // Files are staged under their index in targets, and the rename loop looks them up by the
        // same index. Skipped targets leave gaps instead of shifting the names.
        QFile file(stage.filePath(QString::number(i)));
        // Cleared so that a value left by an earlier call is not reported as the reason, and saved
        // again before close() can change it.
        errno = 0;
        bool ok = file.open(QIODevice::WriteOnly | QIODevice::NewOnly) &&
                  file.write(targets[i].data) == targets[i].data.size() && file.flush();
        const int writeErrno = errno;
        file.close();
        ok = ok && file.error() == QFileDevice::NoError;
        if (!ok)
            return fail(targets[i].path, writeErrno != 0 ? systemReason(writeErrno) : file.errorString());
    }
    // The data must reach the disk before any rename; otherwise a crash could leave a final name
    // pointing at incomplete contents. syncfs covers the whole file system holding the stage,
    // hence one call for all files.
    const int stageFd = ::open(QFile::encodeName(stage.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (stageFd < 0 || ::syncfs(stageFd) != 0) {
        const int e = errno;
        if (stageFd >= 0)
            ::close(stageFd);
        return fail(stage.path(), systemReason(e));
    }
    ::close(stageFd);
    for (qsizetype i = 0; i < targets.size(); ++i) {
        if (unchanged[i])
            continue;
        // rename() replaces an existing file in one step, whereas QFile::rename refuses when the
        // destination exists.
        if (::rename(QFile::encodeName(stage.filePath(QString::number(i))).constData(),
                     QFile::encodeName(targets[i].path).constData()) == 0)
            continue;
        const QString reason = systemReason(errno);
        QStringList notBack;
        // Target i itself was not replaced, so the undoing starts at the one before it.
        for (qsizetype k = i - 1; k >= 0; --k) {
            if (unchanged[k])
                continue;
            QString restoreReason;
            bool back = false;
            if (before[k]) {
                back = SafeFile::writeFile(targets[k].path, *before[k], &restoreReason);
            } else {
                // A file that was new is undone by removing it, and one that is already gone
                // counts as undone.
                back = ::unlink(QFile::encodeName(targets[k].path).constData()) == 0 || errno == ENOENT;
                if (!back)
                    restoreReason = systemReason(errno);
            }
            if (!back)
                notBack.append(QDir::toNativeSeparators(targets[k].path) + QStringLiteral(" (") + restoreReason + u')');
        }
        // Sets the message first, because the list of files not put back is appended to it.
        fail(targets[i].path, reason);
        if (error && !notBack.isEmpty())
            *error += u'\n' + Hy3tool::tr("these files could not be put back as they were: %1")
                                  .arg(notBack.join(QStringLiteral(", ")));
        return false;
    }
    // Syncing the folder makes the renames themselves durable. Its result does not change the
    // outcome, since the files are already in place.
    const int dirFd = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

} // namespace

bool writeAll(const QList<Target>& targets, QString* error)
{
    struct Before
    {
        // Tells an empty file from a missing one: the first is put back empty, the second is
        // removed.
        bool existed = false;
        QByteArray bytes;
    };
    // Every target is read before the first write, so one that cannot be read, or exceeds
    // kMaxKeptBytes, ends the call with nothing changed.
    QList<Before> before(targets.size());
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const QFileInfo info(targets[i].path);
        // exists() follows links and is false for a dangling one, so the link test keeps that from
        // passing as a new file.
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
    // Many targets, all plain files (or new) in one folder: staged.
    if (targets.size() > kStagedFrom) {
        // Eight targets are still saved one by one and nine are staged. For a network, three
        // routes give 3 × 2 + 2 = 8 targets and four give 10.
        const QString folder = QFileInfo(targets.first().path).absolutePath();
        bool plain = true;
        for (const Target& t : targets) {
            const QFileInfo info(t.path);
            // A rename would replace a symbolic link itself rather than the file it points to, so
            // a single link sends the whole set down the one-by-one path.
            plain = plain && info.absolutePath() == folder && !info.isSymLink();
        }
        if (plain) {
            QList<bool> unchanged;
            QList<std::optional<QByteArray>> kept;
            for (qsizetype i = 0; i < targets.size(); ++i) {
                unchanged.append(before[i].existed && before[i].bytes == targets[i].data);
                kept.append(before[i].existed ? std::optional<QByteArray>(before[i].bytes) : std::nullopt);
            }
            return writeStaged(targets, unchanged, kept, error);
        }
    }
    for (qsizetype i = 0; i < targets.size(); ++i) {
        // The undo loop below repeats this same test, so that it leaves alone the files that were
        // never written.
        if (before[i].existed && before[i].bytes == targets[i].data)
            continue;
        QString reason;
        if (SafeFile::writeFile(targets[i].path, targets[i].data, &reason))
            continue;
        // The reason of this failure is the one to tell; putting back the files written before it
        // may fail too (the same full disk), and the user must then know which files are not as
        // they were.
        QStringList notBack;
        for (qsizetype k = i - 1; k >= 0; --k) {
            if (before[k].existed && before[k].bytes == targets[k].data)
                continue;
            QString restoreReason;
            bool back = false;
            if (before[k].existed) {
                back = SafeFile::writeFile(targets[k].path, before[k].bytes, &restoreReason);
            } else {
                QFile file(targets[k].path);
                back = file.remove() || !QFileInfo(targets[k].path).exists();
                if (!back)
                    restoreReason = file.errorString();
            }
            if (!back)
                notBack.append(QDir::toNativeSeparators(targets[k].path) + QStringLiteral(" (") + restoreReason + u')');
        }
        if (error) {
            *error = QDir::toNativeSeparators(targets[i].path) + QStringLiteral(": ") + reason;
            if (!notBack.isEmpty())
                *error += u'\n' + Hy3tool::tr("these files could not be put back as they were: %1")
                                      .arg(notBack.join(QStringLiteral(", ")));
        }
        return false;
    }
    return true;
}

void writeInto(const QString& dir, const QList<Target>& targets)
{
    const bool created = !QFileInfo(dir).isDir();
    if (created && !QDir().mkpath(dir))
        throw GtfsError(Hy3tool::tr("%1: the folder cannot be made").arg(QDir::toNativeSeparators(dir)));
    QString error;
    if (!writeAll(targets, &error)) {
        // rmdir removes only an empty folder, so one that still holds a file that could not be
        // removed stays.
        if (created)
            QDir().rmdir(dir);
        throw GtfsError(error);
    }
}

// A missing file gives empty bytes, which lets a merge start from nothing. A dangling link does
// not count as missing and goes on to the read.
QByteArray existingFile(const QString& path)
{
    QByteArray bytes;
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return bytes;
    QString error;
    if (!SafeFile::readRegularFile(path, kMaxKeptBytes, bytes, &error))
        throw GtfsError(QDir::toNativeSeparators(path) + QStringLiteral(": ") + error);
    return bytes;
}

} // namespace GtfsOutput
