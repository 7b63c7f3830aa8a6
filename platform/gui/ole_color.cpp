// SPDX-License-Identifier: MIT
#include "platform/gui/ole_color.h"

namespace OleColor {

// Converts between QColor and integers with red in the lowest byte: 0x0000FF is red, 0xFF0000
// blue. The top byte is ignored.
QColor toQColor(int32_t bgr)
{
    const auto v = static_cast<uint32_t>(bgr);
    return QColor(static_cast<int>(v & 0xFFu), static_cast<int>((v >> 8) & 0xFFu), static_cast<int>((v >> 16) & 0xFFu));
}

int32_t fromQColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    // Alpha is dropped and the top byte stays zero.
    return static_cast<int32_t>(static_cast<uint32_t>(rgb.red()) | (static_cast<uint32_t>(rgb.green()) << 8) |
                                (static_cast<uint32_t>(rgb.blue()) << 16));
}

} // namespace OleColor
