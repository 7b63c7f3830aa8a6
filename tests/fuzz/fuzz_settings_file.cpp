// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the settings file reader: it must stop at the end of the data, report
// every field it did not take, and what it took must write back as a file that reads cleanly.
#include "settings/settings_record.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray image = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&image);
    buffer.open(QIODevice::ReadOnly);
    SettingsFile::Settings settings;
    const SettingsFile::ReadResult result = SettingsFile::read(buffer, settings);
    if (result.fieldsRead < 0 || result.fieldsRead > SettingsFile::kFieldCount || buffer.pos() > image.size())
        std::abort();
    // A short file or a refused value is always reported.
    if ((!result.complete() || result.rejected.any()) == result.issues.isEmpty())
        std::abort();

    const QByteArray written = SettingsFile::serialize(settings);
    QBuffer again;
    again.setData(written);
    again.open(QIODevice::ReadOnly);
    SettingsFile::Settings back;
    const SettingsFile::ReadResult reread = SettingsFile::read(again, back);
    if (!reread.complete() || !reread.issues.isEmpty() || again.pos() != written.size())
        std::abort();
    if (SettingsFile::serialize(back) != written)
        std::abort();
    return 0;
}
