// SPDX-License-Identifier: MIT
// The support library's dialogs: digit settings, version, date, colour, file and folder.
#pragma once

#include "platform/base/support_lib.h"

#include <QString>

#include <cstdint>

class QWidget;

// Each runs modally over `owner`.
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
