// SPDX-License-Identifier: MIT
// The stop display cycle: one stop on the display, stepping through the stops, and the
// display-clear toggle of the operator panel.
#pragma once

#include "core/fare_table.h"
#include "core/ports.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace DisplayText {
/// Month-day-year with hyphens, ten characters (01-14-2008).
QString ticketDate(const QDate& date);
/// Hours:minutes:seconds, eight characters.
QString ticketTime(const QTime& time);
/// The leading decimal digits of a text as a whole number ("00012" → 12, "" → 0), as the number
/// of a route file and the route number handed to the ticket plug-in.
qint64 leadingNumber(const QString& text);
} // namespace DisplayText

class DisplayCycle
{
public:
    DisplayCycle(RouteState& route, const CorePorts& ports);

    /// Puts stop n (a record of the fare table) on the display.
    void DispData(int16_t n);
    /// Steps one stop back (0, "データ戻し") or forward (1, "データ送り") with the stepping sound.
    void Command2_Click(int index);
    /// "表示消去": pressed blanks the display and locks the panel, released shows the stop again.
    void Check1_Click(bool pressed);

    /// The fare shown for a table value: doubled when late-night fares are on, −1 passed as it is.
    /// The doubled value is computed in 32 bits, so a fare above 16383 shows its true double.
    static int lateNightFare(int16_t fare, bool lateNight);

private:
    void writeInformationNumbers(int16_t n);
    QString ticketDateText() const;
    void drawTicketPreview(int16_t n);
    /// The stepping sound for the new stop; none when the column choice gives no sound.
    std::optional<QString> steppingSound() const;

    RouteState& m_route;
    CorePorts m_ports;
};
