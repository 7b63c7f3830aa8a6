// SPDX-License-Identifier: MIT
// The route fare file (.hy3): a 16-bit count N, then N stop records. Little-endian, no padding.
//   record: int16 L, L bytes of name (code page 932), int16 ticket number, 150 × int16 fares.
#pragma once

#include "core/fare_table.h"

#include <QList>

#include <cstdint>

class QIODevice;

namespace FareFile {

inline constexpr int kRecordFixedBytes = 2 + 2 + 2 * FareStop::kFareCount; ///< a record is this + L bytes

/// Reads the 16-bit record count at the start of the device.
/// Throws RuntimeError(InputPastEndOfFile) when the device holds fewer than two bytes.
int16_t readCount(QIODevice& device);

/// Reads `count` records from the device's current position. Throws RuntimeError with a telling
/// description when the count is above what the table holds, a name length is negative, or the
/// device ends before the last record; nothing is returned then.
QList<FareStop> readRecords(QIODevice& device, int count);

/// Reads a whole file image: count and records. Throws as the two above, also for a negative count.
QList<FareStop> parse(const QByteArray& image);

/// The file image of the stops (for the converter; the simulator itself never writes fare files).
/// Names are encoded in code page 932; the caller checks that they fit.
QByteArray serialize(const QList<FareStop>& stops);

} // namespace FareFile
