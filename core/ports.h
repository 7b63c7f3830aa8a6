// SPDX-License-Identifier: MIT
// What the route setting and the display cycle need of the windows, the options, the sound and the
// announcements. The windows implement these; tests give fakes. Options are read through
// OptionsPort at the moment of use and never kept.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <cstdint>

class QPaintDevice;

/// The fare cells of the display: Degit(1) … Degit(18).
inline constexpr int kFareCells = 18;

/// The controls of the main display window that the display cycle writes.
class FareDisplayPort
{
public:
    virtual ~FareDisplayPort() = default;
    /// Form1.Degit(index).Value, index 0 … 18 (0 is the hidden spare digit).
    virtual void setDegitValue(int index, const QVariant& value) = 0;
    /// Form1.Degit(index).ResetDegit(lit): lit lights every segment, otherwise the digit is blanked.
    virtual void resetDegit(int index, bool lit) = 0;
    /// Form1.ChimeiCtl.TsugiwaMode.
    virtual int16_t tsugiwaMode() const = 0;
    virtual void setTsugiwaMode(int16_t mode) = 0;
    /// Form1.ChimeiCtl.SetChimei(name).
    virtual void setChimei(const QString& name) = 0;
    /// Form1.TimeDegit(0).Visible, Form1.Timer1.Enabled, Form1.TimeDegit(index).Value.
    virtual bool timeDegitVisible() const = 0;
    virtual void setTimerEnabled(bool enabled) = 0;
    virtual void setTimeDegitValue(int index, const QVariant& value) = 0;
};

/// Controls of the operator panel that the display cycle and the route setting enable and disable:
/// the two entry frames, the stepping buttons, the display clear, the announcements, the sliders.
enum class PanelControl
{
    ListEntry,
    KeypadEntry,
    StepBack,
    StepForward,
    DisplayClear,
    Announcements,
    ScrollSettings
};

/// The operator panel's entry controls and its ticket preview box.
class PanelPort
{
public:
    virtual ~PanelPort() = default;
    /// The digit that route list i (0 … 4) or section list i (0 … 2) has selected; empty when
    /// nothing is selected.
    virtual QString routeListDigit(int i) const = 0;
    virtual QString sectionListDigit(int i) const = 0;
    /// The route and the section typed on the keypad.
    virtual QString keypadRoute() const = 0;
    virtual QString keypadSection() const = 0;
    /// "深夜料金" ticked.
    virtual bool lateNightFares() const = 0;
    /// Selected index of the plug-in's company list; −1 when nothing is selected.
    virtual int ticketCompany() const = 0;
    virtual void setControlEnabled(PanelControl control, bool enabled) = 0;
    /// The ticket preview box: cleared before each drawing, refreshed after it.
    virtual void clearTicketPreview() = 0;
    virtual QPaintDevice* ticketPreviewSurface() = 0;
    virtual void refreshTicketPreview() = 0;
    /// Shows the route setting's message in a plain box (OK only) over the panel.
    virtual void showMessage(const QString& text) = 0;
};

/// Which date a ticket carries.
enum class TicketDateChoice
{
    EachDrawing,
    RouteSettingDay,
    Fixed
};

/// The numbers the options put into fare cells, over the fares.
enum class InfoNumber
{
    StopPosition,
    TicketNumber,
    RouteNumber,
    FareColumn
};

/// The option values, read from the options dialog's controls at the moment of use.
class OptionsPort
{
public:
    virtual ~OptionsPort() = default;
    virtual QString fareFolder() const = 0;
    virtual QString announcementFolder() const = 0;
    /// The sound of a route setting, and of the reset, the entry lists and the keypad.
    virtual QString routeSettingSound() const = 0;
    virtual QString resetSound() const = 0;
    /// The one stepping sound, and the stepping sound for a fare-data column's value 1 … 3.
    virtual QString stepSound() const = 0;
    virtual QString stepSoundForValue(int value) const = 0;
    /// True when the stepping sound is always the one sound (otherwise a column's value chooses).
    virtual bool stepSoundAlways() const = 0;
    /// Selected index of the stepping sound's fare-data column list; −1 when none.
    virtual int stepSoundColumn() const = 0;
    /// True when the stepping sound plays to its end before the display changes.
    virtual bool stepSoundWaits() const = 0;
    /// The ticket date's choice selected (none may be).
    virtual bool ticketDateIs(TicketDateChoice choice) const = 0;
    virtual QString fixedTicketDate() const = 0;
    /// An information number ticked (a greyed box is not).
    virtual bool infoNumberShown(InfoNumber number) const = 0;
    /// Selected index of an information number's cell list (a target cell − 1); −1 when none.
    virtual int infoNumberCell(InfoNumber number) const = 0;
    /// Selected index of the information number's fare-data column list; −1 when none.
    virtual int infoFareColumn() const = 0;
    /// The stop position counted from 0 (ticked).
    virtual bool stopPositionFromZero() const = 0;
    /// Selected index of the "次は" lead-in mode list.
    virtual int leadInMode() const = 0;
    /// The ticket preview in use (ticked), and the plug-in's path.
    virtual bool ticketPreviewUsed() const = 0;
    virtual QString ticketPluginPath() const = 0;
};

/// The sound channels.
class SoundPort
{
public:
    virtual ~SoundPort() = default;
    virtual void PlaySnd(const QString& file, const QString& channel, int16_t wait, int16_t pause) = 0;
};

/// The announcements.
class TapePort
{
public:
    virtual ~TapePort() = default;
    virtual void LoadTapeData(const QString& folder, const QString& route) = 0;
    virtual bool TapeAvailable() const = 0;
};

/// The ticket plug-in's drawing.
class TicketPort
{
public:
    virtual ~TicketPort() = default;
    virtual void KX4_DrawSeiriken(const QString& pluginPath, QPaintDevice* surface, const QString& stopName,
                                  const QString& dateText, const QString& timeText, int32_t routeNumber,
                                  int16_t ticketNumber, int16_t stopNumber, int16_t companyIndex) = 0;
};

/// The host: pending events, the blocking hold and the clock.
class HostPort
{
public:
    virtual ~HostPort() = default;
    /// Blocks the program's work for the given time; the windows keep painting, input does not act.
    virtual void holdMilliseconds(int milliseconds) = 0;
    virtual QDateTime now() const = 0;
};

/// Everything the core talks to, handed over by the object that owns the windows.
struct CorePorts
{
    FareDisplayPort& display;
    PanelPort& panel;
    OptionsPort& options;
    SoundPort& sound;
    TapePort& tape;
    TicketPort& ticket;
    HostPort& host;
};
