// SPDX-License-Identifier: MIT
// The files of a GTFS feed: a .zip as operators publish it, or a folder of the .txt files.
// A feed is untrusted: the archive, each file and the sum of what is read are bounded, and an
// archive entry that unpacks to far more than its compressed size is refused.
#pragma once

#include "tools/hy3tool/gtfs_error.h"

#include <QByteArray>
#include <QString>

#include <memory>

class GtfsSource
{
public:
    static constexpr qint64 kMaxArchiveBytes = qint64(512) * 1024 * 1024;
    static constexpr qint64 kMaxFileBytes = qint64(256) * 1024 * 1024;
    static constexpr qint64 kMaxTotalBytes = qint64(1024) * 1024 * 1024;
    /// Entries larger than kRatioFreeBytes may unpack to at most this many times their packed size.
    static constexpr qint64 kMaxCompressionRatio = 200;
    static constexpr qint64 kRatioFreeBytes = qint64(1024) * 1024;
    static constexpr qint64 kMaxEntries = 10000;

    virtual ~GtfsSource() = default;

    /// True when the feed holds the file ("stops.txt"; the case of the name does not matter).
    virtual bool contains(const QString& name) const = 0;
    /// The bytes of the file. Throws GtfsError naming the file when it is missing, cannot be read,
    /// is damaged or breaks a bound.
    virtual QByteArray read(const QString& name) = 0;

    /// A folder, or a file read as a zip archive. Throws GtfsError.
    static std::unique_ptr<GtfsSource> open(const QString& path);
    /// A zip archive held in memory; `label` names it in messages. Throws GtfsError.
    static std::unique_ptr<GtfsSource> fromZip(QByteArray archive, const QString& label);
};
