// SPDX-License-Identifier: MIT
// The object that owns the three windows (Form1, frmCtl, frmOption) and everything they share:
// the route, the announcements, the adapters through which the route setting and the display cycle
// reach the windows. It runs the startup sequence and the close sequence, and holds the blocking
// waits so that a close request during one is answered when it has ended.
#pragma once

#include "core/operator_panel.h"
#include "settings/ini_io.h"
#include "sound/tape.h"

#include <functional>
#include <memory>

class Form1;
class MediaPlayer;
class frmOption;
struct RouteState;

/// The settings file as the startup and close sequences use it.
class SettingsStore
{
public:
    virtual ~SettingsStore() = default;
    /// Read once, as the last step of startup.
    virtual void LoadIniFile() = 0;
    /// Written once, in the close sequence.
    virtual void SaveIniFile() = 0;
};

class AppWindows final : public PanelHost
{
public:
    /// `media` plays the sound channels and the speech; `createEngine` makes the speech engine
    /// (by default Open JTalk on `media`, with Qt's engine as the fallback).
    explicit AppWindows(MediaPlayer& media, mdlQ_Tape::Tape::EngineFactory createEngine = {});
    ~AppWindows() override;
    AppWindows(const AppWindows&) = delete;
    AppWindows& operator=(const AppWindows&) = delete;

    /// The startup sequence (the main window's load), then the main window is shown. The speech
    /// engine is made once the panel has been painted (completeStartup()).
    void start();
    /// What the startup leaves until the panel has been painted: the speech engine, whose probe
    /// (Qt's engines, speech-dispatcher) can take a tenth of a second, with its caption painted at
    /// once, and the fitting of the options dialog's caption faces. Runs once; later calls do
    /// nothing.
    void completeStartup();

    Form1& form1();
    frmCtl& ctl();
    /// The options dialog; built now when it was not yet (it is once the panel has been painted).
    frmOption& option();
    bool optionsBuilt() const;
    RouteState& route();
    mdlQ_Tape::Tape& tape();

    /// Applies every display option (the options dialog's SetProp).
    void SetProp();

    /// What the settings file reads from and writes to.
    mdlIniIoEx::Targets settingsTargets();
    /// The settings file, by default the program's own .in4 file; none means nothing is read or
    /// written.
    void setSettingsStore(SettingsStore* store);

    // PanelHost.
    void showOptions() override;
    bool inWait() const override;
    void deferClose() override;
    bool answerDeferredClose() override;
    void shutdown() override;

    /// True once the close sequence has run.
    bool hasEnded() const;
    /// What ends the program after the close sequence; by default the application's event loop is
    /// told to exit.
    void setEndProgram(std::function<void()> endProgram);
    /// The lamp test's hold, in milliseconds, in place of the route setting's own (for tests).
    void setHoldOverride(int milliseconds);

private:
    struct Parts;
    std::unique_ptr<Parts> m;
};
