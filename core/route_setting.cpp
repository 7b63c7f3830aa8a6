// SPDX-License-Identifier: MIT
#include "core/route_setting.h"

#include "core/fare_file.h"
#include "platform/base/data_path.h"
#include "platform/base/memory_trim.h"
#include "platform/base/runtime_error.h"
#include "platform/base/safe_file.h"

#include <QFile>
#include <QFileInfo>

#include <limits>

namespace {

// A failure that has its own message (the two count checks and the missing file).
struct RouteMessage
{
    QString text;
};

int16_t sectionFromText(const QString& text)
{
    // The panel admits at most three digits, so the value always fits 16 bits.
    int16_t section = static_cast<int16_t>(qMin<qint64>(DisplayText::leadingNumber(text), 32767));
    if (section == 0)
        section = 1;
    if (section >= 301)
        section = 300;
    return section;
}

} // namespace

RouteSetting::RouteSetting(RouteState& route, const CorePorts& ports, DisplayCycle& cycle)
    : m_route(route), m_ports(ports), m_cycle(cycle)
{
}

QString RouteSetting::noDataMessage()
{
    return QStringLiteral("指定した系統はデータの数が0(未登録)の可能性があります...");
}

QString RouteSetting::sectionTooLargeMessage()
{
    return QStringLiteral("指定した区間はデータの数よりも多いです...\r\n  解決法：正しい区間を入力して下さい.");
}

QString RouteSetting::fileMissingMessage()
{
    return QStringLiteral("指定した系統のデータがありません...");
}

void RouteSetting::enteredRoute(int index, QString& sectionText)
{
    m_route.RouteNumber.clear();
    sectionText.clear();
    const PanelPort& panel = m_ports.panel;
    if (index == 1) {
        m_route.RouteNumber = panel.keypadRoute();
        sectionText = panel.keypadSection();
        return;
    }
    for (int i = 0; i <= 4; ++i)
        m_route.RouteNumber += panel.routeListDigit(i);
    for (int i = 0; i <= 2; ++i)
        sectionText += panel.sectionListDigit(i);
}

void RouteSetting::Command1_Click(int index)
{
    // Folders; the separator is appended when the path is made (DataPath).
    const QString fareFolder = m_ports.options.fareFolder();
    const QString tapeFolder = m_ports.options.announcementFolder();

    // The route-setting sound, not waiting.
    m_ports.sound.PlaySnd(m_ports.options.routeSettingSound(), QStringLiteral("S1"), 0, 0);

    // Route and section as entered; they stay even when the setting fails.
    QString sectionText;
    enteredRoute(index, sectionText);
    m_route.SectionNumber = sectionFromText(sectionText);

    // From here on every failure ends in a message box; the file is closed before it.
    try {
        loadAndShow(fareFolder, tapeFolder);
    } catch (const RouteMessage& message) {
        m_ports.panel.showMessage(message.text);
    } catch (const RuntimeError& error) {
        m_ports.panel.showMessage(error.description());
    } catch (const std::bad_alloc&) {
        m_ports.panel.showMessage(errorDescription(ErrorCode::OutOfMemory));
    }
}

void RouteSetting::loadAndShow(const QString& fareFolder, const QString& tapeFolder)
{
    // What reading the route allocates for a moment goes back to the system when it is over.
    MemoryTrim::soon();
    // The file number: the route number without leading zeros.
    const QString fileNumber = QString::number(DisplayText::leadingNumber(m_route.RouteNumber));

    // The announcements come first and load even when the fare file is missing.
    m_ports.tape.LoadTapeData(DataPath::withSeparator(tapeFolder), fileNumber);

    // The fare file.
    const QString path = DataPath::resolve(fareFolder, fileNumber + QStringLiteral(".hy3"));
    const QFileInfo info(path);
    if (!info.exists())
        throw RouteMessage{fileMissingMessage()};

    QList<FareStop> stops;
    {
        // A folder, a FIFO or a device is refused without being read: a FIFO would block for good.
        QFile file;
        if (!SafeFile::openRegularFile(file, path))
            throw RuntimeError(ErrorCode::PathFileAccessError);
        // The count checks; the file closes (RAII) before any message.
        const int16_t count = FareFile::readCount(file);
        if (count == 0)
            throw RouteMessage{noDataMessage()};
        if (count == std::numeric_limits<int16_t>::min())
            throw RuntimeError(ErrorCode::Overflow); // count − 1 does not fit 16 bits
        if (count - 1 < m_route.SectionNumber)
            throw RouteMessage{sectionTooLargeMessage()};
        // The records, then the file is closed.
        stops = FareFile::readRecords(file, count);
    }

    // Replace the whole table.
    DataIo::StoreStops(m_route.Table, stops);
    m_route.StopCount = static_cast<int16_t>(stops.size());
    m_route.CurrentStop = m_route.SectionNumber;

    // Lamp test.
    lampTest();

    // The stepping buttons and the display-clear toggle.
    m_ports.panel.setControlEnabled(PanelControl::StepBack, true);
    m_ports.panel.setControlEnabled(PanelControl::StepForward, true);
    m_ports.panel.setControlEnabled(PanelControl::DisplayClear, true);

    // The ticket date.
    const OptionsPort& options = m_ports.options;
    if (options.ticketDateIs(TicketDateChoice::EachDrawing) || options.ticketDateIs(TicketDateChoice::RouteSettingDay))
        m_route.TicketDate = DisplayText::ticketDate(m_ports.host.now().date());
    else
        m_route.TicketDate = options.fixedTicketDate();

    // The first stop.
    m_cycle.DispData(m_route.CurrentStop);
}

void RouteSetting::lampTest()
{
    FareDisplayPort& display = m_ports.display;
    const int16_t mode = display.tsugiwaMode();
    display.setTsugiwaMode(0);
    display.setChimei(QStringLiteral("系統選別中"));
    display.setTsugiwaMode(mode);
    for (int i = 1; i <= kFareCells; ++i)
        display.resetDegit(i, true);
    m_ports.host.holdMilliseconds(kLampTestMilliseconds);
    for (int i = 1; i <= kFareCells; ++i)
        display.setDegitValue(i, 0);
}
