// SPDX-License-Identifier: MIT
// The support library's records and its entries that need no window: the system's name and the
// byte-wise text routines. Its dialogs are in platform/dialogs/dialog_entries.h, its ticket
// plug-in calls in platform/plugin/plugin_entries.h. Texts are Unicode here; the Shift_JIS form is
// the library's business.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

/// Capabilities of a ticket plug-in, as `KX4_GetPlgInfo` fills them (56 bytes on disk and in the
/// settings: 14 little-endian signed 32-bit integers in this order).
struct PlgInfo
{
    int32_t Reserved = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t CanDate = 0;
    int32_t CanTime = 0;
    int32_t CanRouteNo = 0;
    int32_t CanStopName = 0;
    int32_t CanBarcode = 0;
    int32_t BarcodeCount = 0;
    int32_t RouteMax = 0;
    int32_t BarcodeRouteMode = 0;
    int32_t StopFrom = 0;
    int32_t StopTo = 0;
    int32_t CorpCount = 0;
};

/// The 16-byte date record of the date dialog: year at byte 0, month at 2, day at 6 (16 bits each).
struct DateRecord
{
    int16_t Year = 0;
    int16_t Month = 0;
    int16_t DayOfWeek = 0;
    int16_t Day = 0;
    int16_t Hour = 0;
    int16_t Minute = 0;
    int16_t Second = 0;
    int16_t Milliseconds = 0;
};

/// The 17 custom colours of the colour picker (0x00BBGGRR each), kept in the settings file.
using CustomColors = std::array<int32_t, 17>;

/// The operating system's name.
QString GetOsInfo();

/// Length of the text in Shift_JIS bytes.
int32_t LenB_ASCII(const QString& text);
/// The characters inside the 1-based byte range [start, start + count) of the Shift_JIS form of the
/// text; empty past the end. A double-byte character cut by the range contributes nothing.
QString MidB_ASCII(const QString& text, int32_t start, int32_t count);
