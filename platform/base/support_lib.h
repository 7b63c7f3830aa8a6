// SPDX-License-Identifier: MIT
// The support library's entries: dialogs, pickers, the system's name, byte-wise text routines and
// the ticket plug-in calls. Texts are Unicode here; the Shift_JIS form is the library's business.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

class QComboBox;
class QPaintDevice;
class QPlainTextEdit;
class QWidget;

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

// Dialogs. Each runs modally over `owner`.
/// Digit settings of a segment digit control: returns 1 when confirmed; the three values are in and out.
int32_t Call_dlg100(QWidget* owner, int16_t keta, int16_t& zeroMode, int16_t& shift, int16_t& fillZero);
/// Shows the version text.
int32_t Call_dlg110(QWidget* owner, int32_t kind, const QString& text);
/// Date picker: 0 when cancelled, else the record holds the chosen date.
int32_t Call_dlg111(QWidget* owner, DateRecord& date);
/// Colour picker: 0 when cancelled, else `color` is the choice.
int32_t Kx3ChooseColor(QWidget* owner, int32_t& color, CustomColors& customColors);
/// File picker; `filter` holds description and pattern pairs, each ended by a NUL. Empty when cancelled.
QString Kx3FileDlg(QWidget* owner, int32_t flags, const QString& filter, const QString& initialFile,
                   const QString& title);
/// Folder picker: empty when cancelled.
QString Kx3FolderDlg(QWidget* owner, const QString& prompt);

/// The operating system's name.
QString GetOsInfo();

/// Length of the text in Shift_JIS bytes.
int32_t LenB_ASCII(const QString& text);
/// The characters inside the 1-based byte range [start, start + count) of the Shift_JIS form of the
/// text; empty past the end. A double-byte character cut by the range contributes nothing.
QString MidB_ASCII(const QString& text, int32_t start, int32_t count);

// Ticket plug-ins.
/// 0 when the file is not a usable plug-in; else `info` is filled.
int32_t KX4_GetPlgInfo(const QString& pluginPath, PlgInfo& info);
/// Puts the plug-in's remarks into the text box.
void KX4_SetPlgComment(const QString& pluginPath, QPlainTextEdit* box);
/// Adds the plug-in's company names to the list.
void KX4_SetCorpAddList(const QString& pluginPath, QComboBox* list);
/// Draws the ticket on the surface.
void KX4_DrawSeiriken(const QString& pluginPath, QPaintDevice* surface, const QString& stopName,
                      const QString& dateText, const QString& timeText, int32_t routeNumber,
                      int16_t ticketNumber, int16_t stopNumber, int16_t companyIndex);
