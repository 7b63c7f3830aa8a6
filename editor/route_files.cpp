// SPDX-License-Identifier: MIT
#include "editor/route_files.h"

#include "core/fare_file.h"
#include "core/route_setting.h"
#include "editor/route_check.h"
#include "platform/base/runtime_error.h"
#include "platform/base/safe_file.h"
#include "platform/base/text.h"
#include "sound/readings.h"
#include "tools/hy3tool/gtfs_output.h"
#include "tools/hy3tool/yomi_merge.h"

#include <QDir>
#include <QFileInfo>

namespace RouteFiles {
namespace {

// QFileInfo::exists() follows links, so it answers false for a link whose target is gone. The
// isSymLink() test counts such a link as present, so the reader then reports a failure instead of
// the path being taken for a free name.
bool exists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString where(const QString& path)
{
    return QDir::toNativeSeparators(path) + QStringLiteral(": ");
}

// Leaves one of three results in `form`: the default form when nothing is at `path`, present with
// `bytes` filled, or present but not readable with the reason in `error`. `bytes` is not touched
// for an absent file, so callers test `present` and `readable` before using it.
void readTextFile(const QString& path, qint64 maxBytes, TextFileForm& form, QByteArray& bytes)
{
    form = TextFileForm();
    if (!exists(path))
        return;
    form.present = true;
    QString reason;
    if (!SafeFile::readRegularFile(path, maxBytes, bytes, &reason)) {
        form.readable = false;
        form.error = where(path) + reason;
    }
}

} // namespace

// The folder part is dropped and the extension matched in any case, so "00012.HY3" gives 12.
// "0.hy3" gives 0 too, the same answer as a name without a number, so route 0 cannot be opened by
// name.
int numberOfFile(const QString& fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    if (!name.endsWith(QStringLiteral(".hy3"), Qt::CaseInsensitive))
        return 0;
    const QString digits = name.chopped(4);
    if (digits.isEmpty() || digits.size() > 5)
        return 0;
    // ASCII digits are compared directly because QChar::isDigit() would also accept full-width
    // ones. With at most five digits the largest result is 99999, which toInt() holds without
    // overflow.
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return 0;
    }
    return digits.toInt();
}

// Both lists are emptied first, so a file that is absent leaves no lines of an earlier folder
// behind. Failures are recorded in the two forms and not returned, which lets the route open
// without these files.
void loadTexts(const RoutePlace& place, LoadedRoute& out)
{
    out.data.tape.clear();
    out.data.readings.clear();
    QByteArray bytes;
    readTextFile(place.tapePath(), TapeFile::kMaxFileBytes, out.tapeForm, bytes);
    if (out.tapeForm.present && out.tapeForm.readable && !RouteText::readTape(bytes, out.data.tape, out.tapeForm))
        out.tapeForm.error = where(place.tapePath()) + out.tapeForm.error;

    bytes.clear();
    readTextFile(place.readingsPath(), Readings::kMaxFileBytes, out.readingsForm, bytes);
    if (out.readingsForm.present && out.readingsForm.readable)
        RouteText::readReadings(bytes, out.data.readings, out.readingsForm);
}

// Everything is read into a local route and moved to `out` at the end, so a failure leaves the
// caller's route untouched. Only the fare file can make this return false.
bool load(const RoutePlace& place, LoadedRoute& out, QString* error)
{
    LoadedRoute loaded;
    loaded.place = place;
    const QString farePath = place.farePath();
    if (!exists(farePath)) {
        if (error)
            *error = where(farePath) + RouteSetting::fileMissingMessage();
        return false;
    }
    QByteArray image;
    QString reason;
    if (!SafeFile::readRegularFile(farePath, kMaxFareFileBytes, image, &reason)) {
        if (error)
            *error = where(farePath) + reason;
        return false;
    }
    // The parser reports a bad fare file by throwing; the exception ends here and becomes the
    // false return and message that callers expect.
    try {
        loaded.data.stops = FareFile::parse(image);
    } catch (const RuntimeError& failure) {
        if (error)
            *error = where(farePath) + failure.description();
        return false;
    }

    loadTexts(place, loaded);
    out = std::move(loaded);
    return true;
}

// The work runs in a fixed order: check the data, build each changed file in memory, make the
// folders, write all targets in one call, then update `saved`. Every early return comes before
// that update, so after a failure `saved` still describes the earlier files and the next save
// compares against the right state.
bool save(const RoutePlace& place, const RouteData& data, LoadedRoute& saved, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!place.isSet())
        return fail(QStringLiteral("保存先の系統番号とフォルダーが決まっていません。"));
    QStringList problems = RouteCheck::problems(data);
    // Without a UTF-8 mark the readings are written as Shift-JIS, so each pair must be encodable
    // in it. Rows are counted from 1 in the message: index 0 is reported as row 1.
    if (!saved.readingsForm.utf8Bom) {
        for (qsizetype i = 0; i < data.readings.size(); ++i) {
            const Readings::Pair& p = data.readings[i].pair;
            if (!Sjis::canEncode(p.written) || !Sjis::canEncode(p.reading))
                problems << QStringLiteral("よみ %1 行目の「%2」はシフトJISにないため書き込めません。")
                                .arg(i + 1)
                                .arg(p.written);
        }
    }
    if (!problems.isEmpty())
        return fail(problems.join(u'\n'));

    // `saved.place` is where the files were last read or written. A different place forces the
    // fare file out even when the stops are equal, since the new place needs its own copy.
    const bool samePlace = place == saved.place;
    QList<GtfsOutput::Target> targets;
    const bool fareChanged = !samePlace || data.stops != saved.data.stops;
    if (fareChanged)
        targets.append({place.farePath(), FareFile::serialize(data.stops)});

    // A file that could not be read is never written: what is in it would be lost.
    const bool tapeWritable = saved.tapeForm.readable;
    // The file is written when its lines differ, when an existing file has to follow the route to
    // a new place, or when there are lines but no file yet. A route with no announcements and no
    // file therefore does not gain an empty one.
    const bool tapeChanged = tapeWritable && (data.tape != saved.data.tape || (!samePlace && saved.tapeForm.present) ||
                                              (!saved.tapeForm.present && !data.tape.isEmpty()));
    QByteArray tapeBytes;
    if (tapeChanged) {
        // Unchanged lines going to a new place are copied from the original bytes, so the file's
        // own formatting survives; edited lines are formatted anew.
        tapeBytes = data.tape == saved.data.tape && saved.tapeForm.present
                        ? saved.tapeForm.original
                        : RouteText::tapeFile(data.tape, saved.tapeForm);
        targets.append({place.tapePath(), tapeBytes});
    }
    const bool readingsWritable = saved.readingsForm.readable;
    const bool readingsChanged =
        readingsWritable && (data.readings != saved.data.readings || (!samePlace && saved.readingsForm.present) ||
                             (!saved.readingsForm.present && !data.readings.isEmpty()));
    QByteArray readingsBytes;
    if (readingsChanged) {
        const QString target = place.readingsPath();
        // A new route number in the same folder changes the place but not the readings path. The
        // lines then came from this very file, so it is rewritten instead of merged; a merge would
        // bring back pairs the user has deleted.
        const bool readFromThere = saved.place.isSet() && QFileInfo(target).absoluteFilePath() ==
                                                              QFileInfo(saved.place.readingsPath()).absoluteFilePath();
        if (!samePlace && exists(target) && !readFromThere) {
            // Another folder's readings serve all of its routes: this route's pairs are added to
            // them (the user's readings kept), never written over them.
            QByteArray existing;
            QString reason;
            if (!SafeFile::readRegularFile(target, Readings::kMaxFileBytes, existing, &reason))
                return fail(where(target) + reason);
            QList<YomiMerge::Pair> pairs;
            for (const ReadingLine& l : data.readings)
                pairs.append({l.pair.written, l.pair.reading});
            readingsBytes = YomiMerge::merge(existing, pairs, false).bytes;
        } else if (data.readings == saved.data.readings && saved.readingsForm.present) {
            readingsBytes = saved.readingsForm.original;
        } else {
            readingsBytes = RouteText::readingsFile(data.readings, saved.readingsForm);
        }
        targets.append({target, readingsBytes});
    }

    // The folders must exist before writeAll() runs. When both are the same folder, the second
    // pass finds it already there.
    for (const QString& folder : {place.fareFolder, place.tapeFolder}) {
        if (!QDir(folder).exists() && !QDir().mkpath(folder))
            return fail(where(folder) + QStringLiteral("フォルダーを作れません。"));
    }
    QString reason;
    // With no targets nothing is written, and the save still succeeds and goes on to update
    // `saved`.
    if (!targets.isEmpty() && !GtfsOutput::writeAll(targets, &reason))
        return fail(reason + QStringLiteral("\n保存できませんでした。ファイルは保存前のままです。"));

    // What is on disk now: read back the lines so that they are written as they now stand.
    saved.place = place;
    saved.data.stops = data.stops;
    // The lines are parsed from the bytes just handed to writeAll(), not read from disk again. The
    // form is refreshed with them, so a later save starts from the new original.
    if (tapeChanged) {
        QList<TapeLine> lines;
        TextFileForm form = saved.tapeForm;
        RouteText::readTape(tapeBytes, lines, form);
        saved.tapeForm = form;
        saved.data.tape = lines;
    } else {
        saved.data.tape = data.tape;
    }
    // After a merge these bytes also hold the pairs that were already in the target folder, so
    // `saved.data.readings` can be longer than the route's own list.
    if (readingsChanged) {
        QList<ReadingLine> lines;
        TextFileForm form = saved.readingsForm;
        RouteText::readReadings(readingsBytes, lines, form);
        saved.readingsForm = form;
        saved.data.readings = lines;
    } else {
        saved.data.readings = data.readings;
    }
    return true;
}

} // namespace RouteFiles
