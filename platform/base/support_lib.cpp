// SPDX-License-Identifier: MIT
// The byte-wise text routines. The dialogs and plug-in entries live in the units that build them.
#include "platform/base/support_lib.h"

#include "platform/base/text.h"

int32_t LenB_ASCII(const QString& text)
{
    return static_cast<int32_t>(Sjis::byteLength(text));
}

QString MidB_ASCII(const QString& text, int32_t start, int32_t count)
{
    return Sjis::byteSlice(text, start, count);
}
