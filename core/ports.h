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

/// Controls of the operator panel that the display cycle and the route setting enable and disable.
enum class PanelControl { Frame1_0, Frame1_1, Command2_0, Command2_1, Check1, grpQ_Tape, Frame6 };

/// The operator panel's entry controls and its ticket preview box.
class PanelPort
{
public:
    virtual ~PanelPort() = default;
    /// The item that List2(i) (route digits, i 0 … 4) or List3(i) (section digits, i 0 … 2) has
    /// selected; empty when nothing is selected.
    virtual QString List2(int i) const = 0;
    virtual QString List3(int i) const = 0;
    /// Caption of Label2(i): 0 the keypad's route, 2 the keypad's section.
    virtual QString Label2(int i) const = 0;
    /// Check2 ("深夜料金") ticked.
    virtual bool Check2() const = 0;
    /// Selected index of Combo1, the plug-in's company list; −1 when nothing is selected.
    virtual int Combo1() const = 0;
    virtual void setControlEnabled(PanelControl control, bool enabled) = 0;
    /// picSeirikenPrev: cleared before each drawing, refreshed after it.
    virtual void clearSeirikenPrev() = 0;
    virtual QPaintDevice* seirikenPrevSurface() = 0;
    virtual void refreshSeirikenPrev() = 0;
    /// Shows the route setting's message in a plain box (OK only) over the panel.
    virtual void showMessage(const QString& text) = 0;
};

/// The option values, read from the options dialog's controls at the moment of use.
class OptionsPort
{
public:
    virtual ~OptionsPort() = default;
    /// Text2(0) the fare-data folder, Text2(1) the announcement folder.
    virtual QString Text2(int i) const = 0;
    /// txtSelectSound(i): 0 route setting, 7 stepping, 8 … 10 stepping by column value.
    virtual QString txtSelectSound(int i) const = 0;
    /// Option4(i) selected: 0 today at each drawing, 1 the day of the route setting, 2 the fixed date.
    virtual bool Option4(int i) const = 0;
    /// Caption of Label10, the fixed date.
    virtual QString Label10() const = 0;
    /// Check3(i): 0 unticked, 1 ticked. 0 stop position, 1 ticket number, 2 route number,
    /// 3 a fare-data column, 4 count the position from 0.
    virtual int Check3(int i) const = 0;
    /// Selected index of Combo4(i) (0 … 3 a target cell − 1, 4 a fare-data column − 1); −1 when none.
    virtual int Combo4(int i) const = 0;
    /// Selected index of Combo1, the fare-data column of the stepping-sound choice; −1 when none.
    virtual int Combo1() const = 0;
    /// Selected index of Combo6, the "次は" lead-in mode.
    virtual int Combo6() const = 0;
    /// Option2(0): always the one stepping sound; Option2(1): the sound chosen by a column.
    virtual bool Option2(int i) const = 0;
    /// Option6(0): play the stepping sound to its end before the display changes.
    virtual bool Option6(int i) const = 0;
    /// chkUseSeiriPrev: 0 unticked, 1 ticked; txtSeiriPlgDir: the plug-in's path.
    virtual int chkUseSeiriPrev() const = 0;
    virtual QString txtSeiriPlgDir() const = 0;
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
    /// Lets pending window events run once, so the screen paints in order.
    virtual void processPendingEvents() = 0;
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
