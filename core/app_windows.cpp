// SPDX-License-Identifier: MIT
// The owner of the windows: the adapters over the real controls, the startup and close sequences,
// and the waits.
#include "core/app_windows.h"

#include "controls/chimei.h"
#include "controls/degit.h"
#include "core/backlight.h"
#include "core/display_cycle.h"
#include "core/first_paint.h"
#include "core/main_window.h"
#include "core/mdl905_000.h"
#include "core/panel_controls.h"
#include "core/panel_keys.h"
#include "core/panel_reach.h"
#include "core/ports.h"
#include "core/route_setting.h"
#include "platform/base/blocking_wait.h"
#include "platform/dialogs/message_box.h"
#include "platform/media/media.h"
#include "platform/media/speech_media.h"
#include "platform/plugin/plugin_entries.h"
#include "settings/ini_io.h"
#include "settings/option_values.h"
#include "settings/options.h"
#include "settings/options_layout.h"
#include "settings/seiriken_preview.h"
#include "settings/set_prop.h"
#include "settings/view_settings.h"
#include "sound/snd_api.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <array>

namespace {

// Which of the options dialog's controls hold what the ports below ask for.
constexpr int kRouteSettingSound = 0; // txtSelectSound
constexpr int kResetSound = 1;        // txtSelectSound
constexpr int kOneChimeSound = 3;     // txtSelectSound; the chimes of flags 1 … 3 follow it
constexpr int kStepSound = 7;         // txtSelectSound; the sounds of values 1 … 3 follow it
constexpr int kOneChime = 2;          // Option2: the one chime at every step forward
constexpr int kChimeFirst = 0;        // Option7: the chime plays to its end before the words

/// Option4's button of each ticket-date choice.
int ticketDateButton(TicketDateChoice choice)
{
    switch (choice) {
    case TicketDateChoice::EachDrawing:
        return 0;
    case TicketDateChoice::RouteSettingDay:
        return 1;
    case TicketDateChoice::Fixed:
        return 2;
    }
    return 0;
}

/// The index of Check3 and Combo4 that holds each information number.
int infoNumberRow(InfoNumber number)
{
    switch (number) {
    case InfoNumber::StopPosition:
        return 0;
    case InfoNumber::TicketNumber:
        return 1;
    case InfoNumber::RouteNumber:
        return 2;
    case InfoNumber::FareColumn:
        return 3;
    }
    return 0;
}
constexpr int kFareColumnList = 4;       // Combo4: the fare column the FareColumn number shows
constexpr int kStopPositionFromZero = 4; // Check3: stop positions counted from 0

// --- the main display ----------------------------------------------------------------------------

class DisplayAdapter final : public FareDisplayPort
{
public:
    explicit DisplayAdapter(Form1& form) : m_form(form) {}
    void setDegitValue(int index, const QVariant& value) override { m_form.Degit(index).setValue(value); }
    void resetDegit(int index, bool lit) override { m_form.Degit(index).ResetDegit(lit); }
    int16_t tsugiwaMode() const override { return m_form.ChimeiCtl().TsugiwaMode(); }
    void setTsugiwaMode(int16_t mode) override { m_form.ChimeiCtl().setTsugiwaMode(mode); }
    void setChimei(const QString& name) override { m_form.ChimeiCtl().SetChimei(name); }
    bool timeDegitVisible() const override { return !m_form.TimeDegit(0).isHidden(); }
    void setTimerEnabled(bool enabled) override
    {
        if (enabled)
            m_form.Timer1().start();
        else
            m_form.Timer1().stop();
    }
    void setTimeDegitValue(int index, const QVariant& value) override { m_form.TimeDegit(index).setValue(value); }

private:
    Form1& m_form;
};

// --- the operator panel --------------------------------------------------------------------------

class PanelAdapter final : public PanelPort
{
public:
    explicit PanelAdapter(frmCtl& ctl) : m_ctl(ctl) {}
    QString routeListDigit(int i) const override { return m_ctl.List2(i).selectedText(); }
    QString sectionListDigit(int i) const override { return m_ctl.List3(i).selectedText(); }
    QString keypadRoute() const override { return m_ctl.Label2(0).text(); }
    QString keypadSection() const override { return m_ctl.Label2(2).text(); }
    bool lateNightFares() const override { return m_ctl.Check2().isChecked(); }
    int ticketCompany() const override { return m_ctl.Combo1().currentIndex(); }
    void setControlEnabled(PanelControl control, bool enabled) override { widget(control).setEnabled(enabled); }
    void clearTicketPreview() override { m_ctl.picSeirikenPrev().Cls(); }
    QPaintDevice* ticketPreviewSurface() override { return &m_ctl.picSeirikenPrev().image(); }
    void refreshTicketPreview() override { m_ctl.picSeirikenPrev().Refresh(); }
    void showMessage(const QString& text) override { MsgBox::plain(&m_ctl, text); }

private:
    QWidget& widget(PanelControl control) const
    {
        switch (control) {
        case PanelControl::ListEntry:
            return m_ctl.Frame1(0);
        case PanelControl::KeypadEntry:
            return m_ctl.Frame1(1);
        case PanelControl::StepBack:
            return m_ctl.Command2(0);
        case PanelControl::StepForward:
            return m_ctl.Command2(1);
        case PanelControl::DisplayClear:
            return m_ctl.Check1();
        case PanelControl::Announcements:
            return m_ctl.grpQ_Tape();
        case PanelControl::ScrollSettings:
            return m_ctl.Frame6();
        }
        return m_ctl;
    }

    frmCtl& m_ctl;
};

// --- the options dialog --------------------------------------------------------------------------

/// The options dialog, built on its first use or once the panel has been painted; until then the
/// values it will hold stand in for it (the settings file is loaded into them and the display is
/// set from them at the start).
class LazyOptions
{
public:
    /// `owner` shows the dialog; `built` runs once the dialog exists and has taken the values.
    LazyOptions(QWidget& owner, std::function<void(frmOption&)> built) : m_owner(owner), m_built(std::move(built)) {}

    bool isBuilt() const { return m_dialog != nullptr; }
    frmOption& dialog()
    {
        if (!m_dialog) {
            m_dialog = std::make_unique<frmOption>(&m_owner, frmOption::CaptionFitting::Later);
            mdlIniIoEx::takeOver(*m_dialog, m_values);
            m_built(*m_dialog);
        }
        return *m_dialog;
    }
    OptionValues& values() { return m_values; }

    /// Runs `read` on the dialog when it is built, on its values before.
    template <typename Read> auto read(Read&& read) { return m_dialog ? read(*m_dialog) : read(m_values); }

private:
    QWidget& m_owner;
    std::function<void(frmOption&)> m_built;
    OptionValues m_values;
    std::unique_ptr<frmOption> m_dialog; // owned by the panel that shows it, so it stays above it
};

/// Whether an option button (or its value) is selected.
bool selected(const OptionControls::OptionButton& button)
{
    return button.Value();
}
bool selected(const OptionValues::Cell& cell)
{
    return cell.selected();
}

class OptionsAdapter final : public OptionsPort
{
public:
    explicit OptionsAdapter(LazyOptions& options) : m_options(options) {}
    QString fareFolder() const override { return option().Text2(0).text(); }
    QString announcementFolder() const override { return option().Text2(1).text(); }
    QString routeSettingSound() const override { return option().txtSelectSound(kRouteSettingSound).text(); }
    QString resetSound() const override { return option().txtSelectSound(kResetSound).text(); }
    QString stepSound() const override { return option().txtSelectSound(kStepSound).text(); }
    QString stepSoundForValue(int value) const override { return option().txtSelectSound(kStepSound + value).text(); }
    bool stepSoundAlways() const override { return option().Option2(0).Value(); }
    int stepSoundColumn() const override { return option().Combo1().ListIndex(); }
    bool stepSoundWaits() const override { return option().Option6(0).Value(); }
    bool ticketDateIs(TicketDateChoice choice) const override
    {
        return option().Option4(ticketDateButton(choice)).Value();
    }
    QString fixedTicketDate() const override { return option().Label10().text(); }
    bool infoNumberShown(InfoNumber number) const override
    {
        return option().Check3(infoNumberRow(number)).Value() == 1;
    }
    int infoNumberCell(InfoNumber number) const override { return option().Combo4(infoNumberRow(number)).ListIndex(); }
    int infoFareColumn() const override { return option().Combo4(kFareColumnList).ListIndex(); }
    bool stopPositionFromZero() const override { return option().Check3(kStopPositionFromZero).Value() == 1; }
    int leadInMode() const override { return option().Combo6().ListIndex(); }
    bool ticketPreviewUsed() const override { return option().chkUseSeiriPrev().Value() == 1; }
    QString ticketPluginPath() const override { return option().txtSeiriPlgDir().text(); }

private:
    const frmOption& option() const { return m_options.dialog(); }
    LazyOptions& m_options;
};

class DisplayOptionsAdapter final : public DisplayOptions
{
public:
    explicit DisplayOptionsAdapter(LazyOptions& options) : m_options(options) {}
    int16_t autoTicketNumbers() const override
    {
        return m_options.read([](auto& o) { return o.Check1().Value(); });
    }
    void setAutoTicketNumbers(int16_t value) override
    {
        m_options.read([value](auto& o) { o.Check1().setValue(value); });
    }
    int16_t ticketLabelStyle() const override
    {
        return m_options.read([](auto& o) { return o.Combo2().ListIndex(); });
    }
    int16_t ticketLabelLeadingZero() const override
    {
        return m_options.read([](auto& o) { return o.Check2().Value(); });
    }
    int32_t ticketLabelColor(int state) const override
    {
        return m_options.read([state](auto& o) { return o.Command5(state).BackColor(); });
    }
    void setTicketLabelColor(int state, int32_t color) override
    {
        m_options.read([state, color](auto& o) { o.Command5(state).setBackColor(color); });
    }
    int32_t digitColor(int i) const override
    {
        return m_options.read([i](auto& o) { return o.Command8(i).BackColor(); });
    }
    int32_t stopNameColor(int i) const override
    {
        return m_options.read([i](auto& o) { return o.Command9(i).BackColor(); });
    }
    int16_t stopNameFaceRule() const override
    {
        return m_options.read([](auto& o) { return o.Combo3().ListIndex(); });
    }
    int16_t stopNameBold() const override
    {
        return m_options.read([](auto& o) { return o.Check4().Value(); });
    }
    int16_t leadInMode() const override
    {
        return m_options.read([](auto& o) { return o.Combo6().ListIndex(); });
    }
    int16_t leadInFaceRule() const override
    {
        return m_options.read([](auto& o) { return o.Combo5().ListIndex(); });
    }
    int16_t leadInBold() const override
    {
        return m_options.read([](auto& o) { return o.Check5().Value(); });
    }
    bool picturePerState() const override
    {
        return m_options.read([](auto& o) { return selected(o.Option3(kPicturePerState)); });
    }
    bool userPicture(int state) const override
    {
        return m_options.read([state](auto& o) { return selected(o.Option3(kUserPicture.at(state))); });
    }
    QString userPicturePath(int state) const override
    {
        return m_options.read([state](auto& o) { return o.txtSelectPanel(state).text(); });
    }

private:
    // Option3's buttons: 1 "個別に設定する"; "ユーザーパネル" of OFF, ON1, ON2.
    static constexpr int kPicturePerState = 1;
    static constexpr std::array<int, 3> kUserPicture{6, 2, 5};
    LazyOptions& m_options;
};

// --- announcements -------------------------------------------------------------------------------

class TapeHostAdapter final : public mdlQ_Tape::TapeHost
{
public:
    TapeHostAdapter(frmCtl& ctl, LazyOptions& options) : m_ctl(ctl), m_options(options) {}
    bool oneChimeForEveryStep() const override { return option().Option2(kOneChime).Value(); }
    bool chimeBeforeWords() const override { return option().Option7(kChimeFirst).Value(); }
    QString oneChime() const override { return option().txtSelectSound(kOneChimeSound).text(); }
    QString flaggedChime(int flag) const override { return option().txtSelectSound(kOneChimeSound + flag).text(); }
    void Command2_Click(int index) override { m_ctl.stepFromTape(index); }
    void setTapeControlEnabled(mdlQ_Tape::TapeControl control, bool enabled) override
    {
        using mdlQ_Tape::TapeControl;
        switch (control) {
        case TapeControl::grpQ_Tape:
            m_ctl.grpQ_Tape().setEnabled(enabled);
            break;
        case TapeControl::cmdTapeNext:
            m_ctl.cmdTapeNext().setEnabled(enabled);
            break;
        case TapeControl::cmdTapeBack:
            m_ctl.cmdTapeBack().setEnabled(enabled);
            break;
        case TapeControl::cmdTapeStop:
            m_ctl.cmdTapeStop().setEnabled(enabled);
            break;
        case TapeControl::cmdTapeSet:
            m_ctl.cmdTapeSet().setEnabled(enabled);
            break;
        }
    }
    void setTapeCaption(const QString& caption) override { m_ctl.grpQ_Tape().setCaption(caption); }
    QWidget* tapeDialogOwner() const override { return &m_ctl; }

private:
    const frmOption& option() const { return m_options.dialog(); }
    frmCtl& m_ctl;
    LazyOptions& m_options;
};

class TapeAdapter final : public TapePort
{
public:
    explicit TapeAdapter(mdlQ_Tape::Tape& tape) : m_tape(tape) {}
    void LoadTapeData(const QString& folder, const QString& route) override { m_tape.LoadTapeData(folder, route); }
    bool TapeAvailable() const override { return m_tape.TapeAvailable(); }

private:
    mdlQ_Tape::Tape& m_tape;
};

// --- ticket preview --------------------------------------------------------------------------------

class TicketAdapter final : public TicketPort
{
public:
    void KX4_DrawSeiriken(const QString& pluginPath, QPaintDevice* surface, const QString& stopName,
                          const QString& dateText, const QString& timeText, int32_t routeNumber, int16_t ticketNumber,
                          int16_t stopNumber, int16_t companyIndex) override
    {
        ::KX4_DrawSeiriken(pluginPath, surface, stopName, dateText, timeText, routeNumber, ticketNumber, stopNumber,
                           companyIndex);
    }
};

// --- the settings file -----------------------------------------------------------------------------

/// The settings file beside the executable (or in the user's configuration folder), and the view
/// file beside it.
class IniSettings final : public SettingsStore
{
public:
    IniSettings(std::function<mdlIniIoEx::Targets()> targets, Form1& form) : m_targets(std::move(targets)), m_form(form)
    {
    }
    void LoadIniFile() override
    {
        mdlIniIoEx::LoadIniFile(m_targets());
        // After the window's place was restored: full screen keeps it for leaving.
        const ViewSettings::Choice view = ViewSettings::read(ViewSettings::pathBeside(mdlIniIoEx::savePath()));
        // A scale whose window no longer fits on the display's screen starts at the largest that does.
        m_form.setWindowScale(std::min(view.scale, m_form.largestWindowScale()));
        m_form.setFullScreenView(view.fullScreen);
    }
    void SaveIniFile() override
    {
        mdlIniIoEx::SaveIniFile(m_targets());
        mdlIniIoEx::SaveViewFile(m_targets(), ViewSettings::pathBeside(mdlIniIoEx::savePath()),
                                 {m_form.windowScale(), m_form.isFullScreenView()});
    }

private:
    std::function<mdlIniIoEx::Targets()> m_targets;
    Form1& m_form;
};

} // namespace

// --- the waits -----------------------------------------------------------------------------------

/// The sound channels for the panel, the display cycle and the announcements. After a synchronous
/// play a close request that came meanwhile is answered, and a confirmed end stops the work here.
class SoundAdapter final : public SoundPort, public mdlQ_Tape::TapeSound
{
public:
    SoundAdapter(MediaPlayer& media, PanelHost& host) : m_media(media), m_host(host) {}
    void PlaySnd(const QString& file, const QString& channel, int16_t wait, int16_t pause) override
    {
        mdlSndAPI::PlaySnd(m_media, file, channel, wait, pause);
        if (wait != 0 && m_host.answerDeferredClose())
            throw ProgramEnding{};
    }

private:
    MediaPlayer& m_media;
    PanelHost& m_host;
};

class HostAdapter final : public HostPort
{
public:
    explicit HostAdapter(PanelHost& host) : m_host(host) {}
    void holdMilliseconds(int milliseconds) override
    {
        BlockingWait hold;
        hold.exec(m_override >= 0 ? m_override : milliseconds);
        if (m_host.answerDeferredClose())
            throw ProgramEnding{};
    }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    void setOverride(int milliseconds) { m_override = milliseconds; }

private:
    PanelHost& m_host;
    int m_override = -1;
};

// --- the owner -----------------------------------------------------------------------------------

struct AppWindows::Parts
{
    Parts(AppWindows& owner, MediaPlayer& player, mdlQ_Tape::Tape::EngineFactory createEngine)
        : owner(owner), media(player), option(ctl, [this](frmOption& dialog) { dialogBuilt(dialog); }),
          options(option), displayOptions(option),
          panel(ctl), display(form1), sound(player, owner), host(owner), tapeHost(ctl, option),
          tape(tapeHost, sound, createEngine ? std::move(createEngine) : defaultEngine(player)),
          tapePort(tape), ports{display, panel, options, sound, tapePort, ticket, host}, cycle(route, ports),
          setting(route, ports, cycle), backlight(form1, displayOptions),
          copyMenu(&ctl.picSeirikenPrev(), [this] { return ctl.picSeirikenPrev().image(); }),
          ini([this] { return iniTargets(); }, form1), keys(form1, ctl), reach(form1, ctl)
    {
        preview.setPanel(&ctl.picSeirikenPrev(), &ctl.Combo1());
    }

    /// The options dialog, just built: it applies the options through the owner, and its ticket
    /// page is the preview's.
    void dialogBuilt(frmOption& dialog)
    {
        dialog.setSetProp([this] { owner.SetProp(); });
        preview.attach(dialog);
    }

    /// What the settings file reads from and writes to.
    mdlIniIoEx::Targets iniTargets()
    {
        mdlIniIoEx::Targets t;
        if (option.isBuilt())
            t.option = &option.dialog();
        else
            t.values = &option.values();
        t.SetProp = [this] { owner.SetProp(); };
        for (int i = 0; i <= kFareCells; ++i)
            t.Degit[i] = &form1.Degit(i);
        t.TimeDegit = {&form1.TimeDegit(0), &form1.TimeDegit(1)};
        t.ChimeiCtl = &form1.ChimeiCtl();
        t.GetFormInfo = [this] {
            FormInfoRecord record;
            form1.GetFormInfo(record);
            return SettingsFile::FormInfo{record.FormLeft, record.FormTop};
        };
        t.SetFormInfo = [this](const SettingsFile::FormInfo& info) {
            form1.SetFormInfo(FormInfoRecord{info.FormLeft, info.FormTop});
        };
        t.frmCtl = &ctl;
        t.CtlPlace = [this] { return reach.panelPlace(); };
        t.HScroll1 = {&ctl.HScroll1(0), &ctl.HScroll1(1)};
        t.Check2 = &ctl.Check2();
        t.Check4 = &ctl.Check4();
        t.EntryMode = [this] { return ctl.EntryMode(); };
        t.Frame1_DblClick = [this](int index) { ctl.Frame1_DblClick(index); };
        t.Option4 = [this](int i) { return ctl.Option4(i).isChecked(); };
        t.Option4_Click = [this](int16_t state) { ctl.Option4_Click(state); };
        t.SetPlgin = [this](const QString& path) { return preview.SetPlgin(path); };
        return t;
    }

    static mdlQ_Tape::Tape::EngineFactory defaultEngine(MediaPlayer& player)
    {
        return [&player] { return createSpeechEngine(player); };
    }

    AppWindows& owner;
    MediaPlayer& media;
    RouteState route;
    Form1 form1;
    frmCtl ctl;
    LazyOptions option;
    OptionsAdapter options;
    DisplayOptionsAdapter displayOptions;
    PanelAdapter panel;
    DisplayAdapter display;
    SoundAdapter sound;
    HostAdapter host;
    TicketAdapter ticket;
    TapeHostAdapter tapeHost;
    mdlQ_Tape::Tape tape;
    TapeAdapter tapePort;
    CorePorts ports;
    DisplayCycle cycle;
    RouteSetting setting;
    Backlight backlight;
    SeirikenPreview preview;
    SeirikenCopyMenu copyMenu;
    IniSettings ini;
    PanelKeys keys;
    PanelReach reach;

    SettingsStore* settings = &ini;
    std::function<void()> endProgram = [] { QCoreApplication::exit(0); };
    bool closePending = false;
    bool startupCompleted = false;
    bool ended = false;
};

AppWindows::AppWindows(MediaPlayer& media, mdlQ_Tape::Tape::EngineFactory createEngine)
    : m(std::make_unique<Parts>(*this, media, std::move(createEngine)))
{
    m->form1.setOperatorPanel(m->ctl);
    m->ctl.attach(
        PanelLinks{m->form1, m->route, m->setting, m->cycle, m->backlight, m->tape, m->options, m->sound, *this});
    m->form1.setViewChanged([this] { m->reach.viewChanged(); });
    // A close request kept during a wait that no handler of the panel answers is answered as soon
    // as the program is back in its event loop.
    QObject::connect(&m->media, &MediaPlayer::waitEnded, &m->ctl,
                     [this] { QTimer::singleShot(0, &m->ctl, [this] { answerDeferredClose(); }); });
}

AppWindows::~AppWindows() = default;

Form1& AppWindows::form1()
{
    return m->form1;
}

frmCtl& AppWindows::ctl()
{
    return m->ctl;
}

frmOption& AppWindows::option()
{
    return m->option.dialog();
}

bool AppWindows::optionsBuilt() const
{
    return m->option.isBuilt();
}

RouteState& AppWindows::route()
{
    return m->route;
}

mdlQ_Tape::Tape& AppWindows::tape()
{
    return m->tape;
}

mdlIniIoEx::Targets AppWindows::settingsTargets()
{
    return m->iniTargets();
}

void AppWindows::setSettingsStore(SettingsStore* store)
{
    m->settings = store;
}

void AppWindows::setEndProgram(std::function<void()> endProgram)
{
    m->endProgram = std::move(endProgram);
}

void AppWindows::setHoldOverride(int milliseconds)
{
    m->host.setOverride(milliseconds);
}

bool AppWindows::hasEnded() const
{
    return m->ended;
}

void AppWindows::SetProp()
{
    Form1& form = m->form1;
    SetPropTargets targets;
    for (int i = 0; i <= kFareCells; ++i) {
        targets.lblSeiriNum[i] = &form.lblSeiriNum(i);
        targets.Degit[i] = &form.Degit(i);
    }
    targets.TimeDegit = {&form.TimeDegit(0), &form.TimeDegit(1)};
    targets.ChimeiCtl = &form.ChimeiCtl();
    targets.SeirikenNumSet = [&form](int16_t style, int16_t lead) { mdl905_000::SeirikenNumSet(form, style, lead); };
    targets.Option4 = [this](int i) { return m->ctl.Option4(i).isChecked(); };
    targets.Option4_Click = [this](int16_t state) { m->ctl.Option4_Click(state); };
    ::SetProp(m->displayOptions, targets);
}

void AppWindows::start()
{
    Form1& form = m->form1;
    frmCtl& ctl = m->ctl;

    // No channel left open under our aliases from an earlier run.
    mdlSndAPI::CloseAllSnd(m->media);
    // The fare digits at 0, the model's defaults, every option applied once: from the options
    // dialog's values, the dialog itself is built once the panel has been painted.
    mdl905_000::ZeroFareDigits(form);
    mdl905_000::SetModelDefaults(form, m->displayOptions, [this] { SetProp(); });

    // The panel's own load; it is shown once every place is known, so it never moves in sight.
    ctl.Form_Load();

    // The display at the screen's top-left, the panel at its bottom-right.
    m->reach.placeByDefault();

    // The window's rectangular shape, then a repaint.
    form.SetWindowRgn();
    form.update();

    // The settings file, which overrides the places above.
    if (m->settings != nullptr)
        m->settings->LoadIniFile();
    // Places that no screen shows now are brought back, and the panel steps out from under a
    // display that was left large.
    m->reach.placeAtStart();

    // A MIDI sound among the options: its synthesiser gets ready in the background from now on.
    QStringList sounds;
    for (int i : OptionLayout::kSoundFileBoxes)
        sounds << m->option.read([i](auto& o) { return o.txtSelectSound(i).text(); });
    mdlSndAPI::PrepareSounds(m->media, sounds);

    // The display first, so the window manager knows it when the panel comes as its transient
    // window, on top; the speech engine once the panel has been painted.
    form.show();
    ctl.show();
    ctl.raise();
    afterFirstPaint(ctl, [this] { completeStartup(); });
}

void AppWindows::completeStartup()
{
    if (m->startupCompleted || m->ended)
        return;
    m->startupCompleted = true;
    m->tape.InitTape();
    // The caption the speech engine gives the announcement frame goes on the screen now, before
    // whatever comes next in the event loop (opening the audio device) holds it up.
    m->ctl.grpQ_Tape().repaint();
    // The options dialog, with its faces fitted, which nothing shows before the dialog itself.
    m->option.dialog().fitCaptionsNow();
}

void AppWindows::showOptions()
{
    // The dialog is a window of its own above the panel; the panel was disabled just before, and a
    // disabled parent disables its child windows too, so the dialog is enabled again here.
    frmOption& dialog = m->option.dialog();
    dialog.setEnabled(true);
    dialog.exec();
}

bool AppWindows::inWait() const
{
    return BlockingWait::isAnyRunning() || m->media.isWaiting();
}

void AppWindows::deferClose()
{
    m->closePending = true;
}

bool AppWindows::answerDeferredClose()
{
    if (m->ended)
        return true;
    // A wait that encloses the one that ended answers when it ends itself.
    if (!m->closePending || inWait())
        return false;
    m->closePending = false;
    return m->ctl.QueryUnload();
}

void AppWindows::shutdown()
{
    if (m->ended)
        return;
    m->ended = true;
    m->closePending = false;
    m->form1.ChimeiCtl().SetChimei(QString());
    m->form1.DeleteRgn();
    mdlSndAPI::CloseAllSnd(m->media);
    // The speech engine's processes end while the settings are written and the windows go.
    m->tape.beginRelease();
    if (m->settings != nullptr)
        m->settings->SaveIniFile();
    // Every window goes without further events.
    if (m->option.isBuilt())
        m->option.dialog().hide();
    m->ctl.hide();
    m->form1.hide();
    m->tape.ReleaseTape();
    m->endProgram();
}
