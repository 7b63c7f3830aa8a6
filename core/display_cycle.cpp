// SPDX-License-Identifier: MIT
#include "core/display_cycle.h"

#include <algorithm>
#include <limits>

namespace {

// An information number's target digit: a cell list index + 1, or the hidden Degit(0) for a list with
// nothing selected (or an index that no list holds, as a damaged settings file may give).
int targetCell(int listIndex)
{
    return (listIndex >= 0 && listIndex < kFareCells) ? listIndex + 1 : 0;
}

// A fare-data column list's choice as Fare(k); 0 when nothing valid is selected.
int fareColumn(int listIndex)
{
    // List index 0 names Fare(1); -1 becomes 0, which callers test for as no choice.
    const int k = listIndex + 1;
    return FareStop::isFareIndex(k) ? k : 0;
}

} // namespace

namespace DisplayText {

QString ticketDate(const QDate& date)
{
    // Month first, with padding: 5 March 2024 gives 03-05-2024. An invalid date gives an empty
    // string.
    return date.toString(QStringLiteral("MM-dd-yyyy"));
}

QString ticketTime(const QTime& time)
{
    return time.toString(QStringLiteral("HH:mm:ss"));
}

// Reads digits up to the first other character: " 12A" gives 12, while "A12", "-5" and an empty
// text give 0.
qint64 leadingNumber(const QString& text)
{
    qint64 value = 0;
    for (const QChar c : text.trimmed()) {
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + (c.unicode() - u'0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the text is,
        // and the result fits the int32_t cast in drawTicketPreview(): "3000000000" gives
        // 2147483647.
        if (value > std::numeric_limits<int32_t>::max())
            return std::numeric_limits<int32_t>::max();
    }
    return value;
}

} // namespace DisplayText

DisplayCycle::DisplayCycle(RouteState& route, const CorePorts& ports) : m_route(route), m_ports(ports) {}

// Doubles a fare, 150 to 300, but passes -1 through, which would otherwise become -2. The result
// is an int because a doubled int16_t may not fit its own type: 20000 gives 40000.
int DisplayCycle::lateNightFare(int16_t fare, bool lateNight)
{
    if (!lateNight || fare == -1)
        return fare;
    return 2 * static_cast<int>(fare);
}

void DisplayCycle::DispData(int16_t n)
{
    if (!FareTable::isRecordIndex(n))
        return;
    const FareStop& stop = m_route.Table(n);

    // Fares from the starting section on; the cells before it keep what they show.
    const bool lateNight = m_ports.panel.lateNightFares();
    // Cells count from 1, so a section number of 0 still starts at cell 1; with section 3, cells 1
    // and 2 are left alone.
    for (int i = std::max<int>(m_route.SectionNumber, 1); i <= kFareCells; ++i)
        m_ports.display.setDegitValue(i, lateNightFare(stop.Fare(i), lateNight));

    // Information numbers, written after the fares so that they override them.
    writeInformationNumbers(n);

    // The ticket preview.
    drawTicketPreview(n);

    // The stop name; the first record of the data never carries the lead-in.
    const auto mode = static_cast<int16_t>(m_ports.options.leadInMode());
    // The name of record 1 is set while the mode is 0, and the chosen mode is put back afterwards.
    // For other records the mode goes first. Swapping the calls in either branch would set the
    // name under the wrong mode.
    if (n == 1) {
        m_ports.display.setTsugiwaMode(0);
        m_ports.display.setChimei(stop.Name);
        m_ports.display.setTsugiwaMode(mode);
    } else {
        m_ports.display.setTsugiwaMode(mode);
        m_ports.display.setChimei(stop.Name);
    }
}

// The order of the writes matters when two numbers are assigned the same cell: the later one
// stays, with the fare column last.
void DisplayCycle::writeInformationNumbers(int16_t n)
{
    const OptionsPort& options = m_ports.options;
    const FareStop& stop = m_route.Table(n);
    if (options.infoNumberShown(InfoNumber::StopPosition)) {
        // Record 1 shows as 0 when counting from zero, otherwise as 1.
        const int position = options.stopPositionFromZero() ? n - 1 : n;
        m_ports.display.setDegitValue(targetCell(options.infoNumberCell(InfoNumber::StopPosition)), position);
    }
    if (options.infoNumberShown(InfoNumber::TicketNumber))
        m_ports.display.setDegitValue(targetCell(options.infoNumberCell(InfoNumber::TicketNumber)), stop.TicketNumber);
    if (options.infoNumberShown(InfoNumber::RouteNumber))
        m_ports.display.setDegitValue(targetCell(options.infoNumberCell(InfoNumber::RouteNumber)), m_route.RouteNumber);
    if (options.infoNumberShown(InfoNumber::FareColumn)) {
        // A column list with nothing selected names no column: no number is written.
        if (const int k = fareColumn(options.infoFareColumn()); k != 0)
            m_ports.display.setDegitValue(targetCell(options.infoNumberCell(InfoNumber::FareColumn)), stop.Fare(k));
    }
}

QString DisplayCycle::ticketDateText() const
{
    const OptionsPort& options = m_ports.options;
    if (options.ticketDateIs(TicketDateChoice::EachDrawing))
        return DisplayText::ticketDate(m_ports.host.now().date());
    if (options.ticketDateIs(TicketDateChoice::RouteSettingDay))
        return m_route.TicketDate;
    return options.fixedTicketDate();
}

void DisplayCycle::drawTicketPreview(int16_t n)
{
    const QString date = ticketDateText();
    // Cleared before the option is tested, so that switching the preview off also removes the last
    // ticket drawn.
    m_ports.panel.clearTicketPreview();
    if (!m_ports.options.ticketPreviewUsed())
        return;
    const FareStop& stop = m_route.Table(n);
    // The time is read from the clock at each drawing, even when the date is fixed or that of the
    // route setting. The route number goes in as its leading digits only.
    m_ports.ticket.KX4_DrawSeiriken(m_ports.options.ticketPluginPath(), m_ports.panel.ticketPreviewSurface(), stop.Name,
                                    date, DisplayText::ticketTime(m_ports.host.now().time()),
                                    static_cast<int32_t>(DisplayText::leadingNumber(m_route.RouteNumber)),
                                    stop.TicketNumber, n, static_cast<int16_t>(m_ports.panel.ticketCompany()));
    m_ports.panel.refreshTicketPreview();
}

// Chooses the sound from the record at CurrentStop, so the caller must move the stop first. An
// empty optional means that nothing is played: with a column chosen, values 1 to 3 each select a
// sound, while 0, 4 or -1 give none.
std::optional<QString> DisplayCycle::steppingSound() const
{
    const OptionsPort& options = m_ports.options;
    if (options.stepSoundAlways())
        return options.stepSound();
    // A column list with nothing selected names no column: no sound.
    const int k = fareColumn(options.stepSoundColumn());
    if (k == 0 || !FareTable::isRecordIndex(m_route.CurrentStop))
        return std::nullopt;
    const int16_t v = m_route.Table(m_route.CurrentStop).Fare(k);
    if (v >= 1 && v <= 3)
        return options.stepSoundForValue(v);
    return std::nullopt;
}

// Index 0 steps back, any other index forward. At either end the call returns before the sound and
// the redraw: with 10 stops, a forward step at stop 10 changes nothing.
void DisplayCycle::Command2_Click(int index)
{
    if (index == 0) {
        if (m_route.CurrentStop <= 1)
            return;
        --m_route.CurrentStop;
    } else {
        if (m_route.CurrentStop >= m_route.StopCount)
            return;
        ++m_route.CurrentStop;
    }
    if (const std::optional<QString> sound = steppingSound())
        m_ports.sound.PlaySnd(*sound, QStringLiteral("S2"), m_ports.options.stepSoundWaits() ? 1 : 0, 0);
    DispData(m_route.CurrentStop);
}

// Pressing blanks the display and disables the controls that would change it; releasing enables
// them and redraws. CurrentStop is not touched, so the same stop comes back.
void DisplayCycle::Check1_Click(bool pressed)
{
    FareDisplayPort& display = m_ports.display;
    PanelPort& panel = m_ports.panel;
    if (pressed) {
        display.setChimei(QString());
        for (int i = 1; i <= kFareCells; ++i)
            display.resetDegit(i, false);
        display.setTimerEnabled(false);
        display.setTimeDegitValue(0, QString());
        display.setTimeDegitValue(1, QString());
        for (PanelControl c : {PanelControl::ListEntry, PanelControl::KeypadEntry, PanelControl::StepBack,
                               PanelControl::StepForward, PanelControl::Announcements, PanelControl::ScrollSettings})
            panel.setControlEnabled(c, false);
        return;
    }
    for (PanelControl c : {PanelControl::ListEntry, PanelControl::KeypadEntry, PanelControl::StepBack,
                           PanelControl::StepForward, PanelControl::ScrollSettings})
        panel.setControlEnabled(c, true);
    // With the time digits hidden, the timer stays off, as pressing left it.
    if (display.timeDegitVisible())
        display.setTimerEnabled(true);
    // Kept out of the list above because this control depends on the tape: without one it remains
    // disabled after release.
    panel.setControlEnabled(PanelControl::Announcements, m_ports.tape.TapeAvailable());
    // DispData() writes fares from the starting section on, so earlier cells stay as the reset
    // left them unless an information number is assigned there.
    DispData(m_route.CurrentStop);
}
