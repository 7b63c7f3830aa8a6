// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the view file reader: it must give a scale of 1 to 4 whatever it reads,
// never crash, hang or read out of bounds.
#include "settings/view_settings.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ViewSettings::Choice choice = ViewSettings::parse(bytes);
    if (choice.scale < 1 || choice.scale > 4)
        std::abort();
    return 0;
}
