// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the GTFS CSV reader: it must read records or refuse with a message
// naming the file and line, never crash, hang or read out of bounds.
#include "tools/hy3tool/gtfs_csv.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        GtfsCsv::Reader reader(bytes, QStringLiteral("f.txt"), 100000);
        const int columns[] = {reader.column("stop_id"), reader.column("stop_name"), 0, 1, 7};
        qsizetype records = 0;
        int lastLine = 0;
        while (reader.next()) {
            ++records;
            // Each record starts on a later line than the one before.
            if (reader.line() <= lastLine)
                std::abort();
            lastLine = reader.line();
            for (const int c : columns) {
                if (reader.field(c).size() > GtfsCsv::kMaxFieldBytes)
                    std::abort();
                (void)reader.text(c);
            }
        }
        // A record ends at a line feed or a carriage return (CR LF, LF or CR alone).
        if (records > bytes.count('\n') + bytes.count('\r') + 1)
            std::abort();
    } catch (const GtfsError& error) {
        if (!error.message().startsWith(QStringLiteral("f.txt:")))
            std::abort();
    }
    return 0;
}
