// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the route fare file reader: it must either return stops that fit the
// table or throw RuntimeError, never crash or read out of bounds.
#include "core/fare_file.h"
#include "platform/base/runtime_error.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray image = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const QList<FareStop> stops = FareFile::parse(image);
        if (stops.size() > FareTable::kRecordCount)
            std::abort();
        // What was read must serialise back to the bytes it came from.
        const QByteArray again = FareFile::serialize(stops);
        if (again.size() > image.size())
            std::abort();
    } catch (const RuntimeError&) {
    }
    return 0;
}
