// SPDX-License-Identifier: MIT
// The colour form of the options, the settings file and the controls: a 32-bit 0x00BBGGRR.
#pragma once

#include <QColor>

#include <cstdint>

namespace OleColor {
/// 0x00BBGGRR to QColor; the top byte is ignored.
QColor toQColor(int32_t bgr);
/// QColor to 0x00BBGGRR.
int32_t fromQColor(const QColor& color);
} // namespace OleColor
