// SPDX-License-Identifier: MIT
// The support library's ticket plug-in calls, over our own plug-in format.
#pragma once

#include "platform/base/support_lib.h"

#include <QString>

#include <cstdint>

class QComboBox;
class QPaintDevice;
class QPlainTextEdit;

/// 0 when the file is not a usable plug-in; else `info` is filled.
int32_t KX4_GetPlgInfo(const QString& pluginPath, PlgInfo& info);
/// Puts the plug-in's remarks into the text box.
void KX4_SetPlgComment(const QString& pluginPath, QPlainTextEdit* box);
/// Adds the plug-in's company names to the list.
void KX4_SetCorpAddList(const QString& pluginPath, QComboBox* list);
/// Draws the ticket on the surface.
void KX4_DrawSeiriken(const QString& pluginPath, QPaintDevice* surface, const QString& stopName,
                      const QString& dateText, const QString& timeText, int32_t routeNumber, int16_t ticketNumber,
                      int16_t stopNumber, int16_t companyIndex);
