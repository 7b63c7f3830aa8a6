// SPDX-License-Identifier: MIT
// Adding readings to a readings file (yomi.csv): one "表記,よみ" pair a line, the fields as in
// announcement files (double quotes around a field that holds a comma, "" for a quote), code page
// 932 or UTF-8 when the file starts with a byte-order mark, '#' comment lines, blank lines.
// The user's file keeps its encoding, line endings, comments, order and pairs; new written forms
// are appended.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace YomiMerge {

struct Pair
{
    QString written;
    QString reading;
};

struct Result
{
    QByteArray bytes;
    int added = 0;
    int replaced = 0; ///< pairs whose reading was replaced (with `replace`)
    int kept = 0;     ///< pairs the user has with another reading, left as they are
    QStringList warnings;
};

/// Merges `pairs` into `existing` (the file's bytes; empty for a new file, which is written in
/// code page 932 with CR LF). A written form the file already has keeps the user's reading unless
/// `replace` is true, which replaces the reading on every line of that form.
Result merge(const QByteArray& existing, const QList<Pair>& pairs, bool replace);

} // namespace YomiMerge
