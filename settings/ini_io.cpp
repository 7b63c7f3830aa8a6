// SPDX-License-Identifier: MIT
// mdlIniIoEx: the settings file between the windows and the disk.
#include "settings/ini_io.h"

#include "controls/chimei.h"
#include "controls/degit.h"
#include "platform/base/install_place.h"
#include "platform/base/program_name.h"
#include "platform/base/runtime_error.h"
#include "platform/base/safe_file.h"
#include "platform/base/twips.h"
#include "platform/dialogs/message_box.h"
#include "settings/options.h"
#include "settings/seiriken_preview.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardPaths>

#include <exception>
#include <limits>

using SettingsFile::Field;
using SettingsFile::Settings;

namespace mdlIniIoEx {
namespace {

int16_t checkValue(bool ticked)
{
    return ticked ? 1 : 0;
}

int16_t optionValue(bool selected)
{
    return selected ? -1 : 0;
}

/// A failure's description with what it concerns: "description（detail）".
QString withDetail(const QString& description, const QString& detail)
{
    return description + QStringLiteral("（") + detail + QStringLiteral("）");
}

/// The points between the bindings where restoring does more than copy values.
enum class Stage
{
    PanelPicturesDone, ///< the backlight state refreshed with the restored pictures and colours
    DigitColoursDone,  ///< the digit preview coloured
};

/// Every field of blocks 1 to 6 with the control that holds it, walked by saving and loading alike:
/// `visit(field, control, value)`, and `reached(stage)` between them. The order is the one loading
/// needs: Check1 and Check3(0) … (3) flip other controls on every change, so each is written once;
/// the way a sound plays comes before which sound plays.
template <typename S, typename Visit, typename Reached>
void visitBindings(const frmOption& o, S& s, Visit&& visit, Reached&& reached)
{
    visit(Field::FareDataDir, o.Text2(0), s.folder.FareDataDir);
    visit(Field::TapeDataDir, o.Text2(1), s.folder.TapeDataDir);

    auto& p = s.panel;
    visit(Field::AutoSeiriNum, o.Check1(), p.AutoSeiriNum);
    visit(Field::SeiriColorOff, o.Command5(0), p.SeiriColorOff);
    visit(Field::SeiriColorOn1, o.Command5(1), p.SeiriColorOn1);
    visit(Field::SeiriColorOn2, o.Command5(2), p.SeiriColorOn2);
    visit(Field::SeiriNumStyle, o.Combo2(), p.SeiriNumStyle);
    visit(Field::SeiriZeroPad, o.Check2(), p.SeiriZeroPad);
    visit(Field::PanelAuto, o.Option3(0), p.PanelAuto);
    visit(Field::PanelEach, o.Option3(1), p.PanelEach);
    visit(Field::OffBuiltIn, o.Option3(7), p.OffBuiltIn);
    visit(Field::OffUser, o.Option3(6), p.OffUser);
    visit(Field::On1BuiltIn, o.Option3(3), p.On1BuiltIn);
    visit(Field::On1User, o.Option3(2), p.On1User);
    visit(Field::On2BuiltIn, o.Option3(4), p.On2BuiltIn);
    visit(Field::On2User, o.Option3(5), p.On2User);
    visit(Field::OffPanelFile, o.txtSelectPanel(0), p.OffPanelFile);
    visit(Field::On1PanelFile, o.txtSelectPanel(1), p.On1PanelFile);
    visit(Field::On2PanelFile, o.txtSelectPanel(2), p.On2PanelFile);
    reached(Stage::PanelPicturesDone);

    auto& d = s.degit;
    visit(Field::DegitBack, o.Command8(0), d.DegitBack);
    visit(Field::DegitBase, o.Command8(1), d.DegitBase);
    visit(Field::DegitFore, o.Command8(2), d.DegitFore);
    visit(Field::InfoStopOn, o.Check3(0), d.InfoStopOn);
    visit(Field::InfoStopCell, o.Combo4(0), d.InfoStopCell);
    visit(Field::InfoStopFromZero, o.Check3(4), d.InfoStopFromZero);
    visit(Field::InfoSeiriOn, o.Check3(1), d.InfoSeiriOn);
    visit(Field::InfoSeiriCell, o.Combo4(1), d.InfoSeiriCell);
    visit(Field::InfoKeitouOn, o.Check3(2), d.InfoKeitouOn);
    visit(Field::InfoKeitouCell, o.Combo4(2), d.InfoKeitouCell);
    visit(Field::InfoColumnOn, o.Check3(3), d.InfoColumnOn);
    visit(Field::InfoColumn, o.Combo4(4), d.InfoColumn);
    visit(Field::InfoColumnCell, o.Combo4(3), d.InfoColumnCell);
    reached(Stage::DigitColoursDone);

    auto& c = s.chimei;
    visit(Field::ChimeiBack, o.Command9(0), c.ChimeiBack);
    visit(Field::ChimeiFore, o.Command9(1), c.ChimeiFore);
    visit(Field::ChimeiFont, o.Combo3(), c.ChimeiFont);
    visit(Field::ChimeiBold, o.Check4(), c.ChimeiBold);
    visit(Field::TsugiMode, o.Combo6(), c.TsugiMode);
    visit(Field::TsugiColor, o.Command9(2), c.TsugiColor);
    visit(Field::TsugiFont, o.Combo5(), c.TsugiFont);
    visit(Field::TsugiBold, o.Check5(), c.TsugiBold);

    auto& so = s.sound;
    visit(Field::KeitouSound, o.txtSelectSound(0), so.KeitouSound);
    visit(Field::ResetSound, o.txtSelectSound(1), so.ResetSound);
    visit(Field::StepSync, o.Option6(0), so.StepSync);
    visit(Field::StepAsync, o.Option6(1), so.StepAsync);
    visit(Field::StepAlways, o.Option2(0), so.StepAlways);
    visit(Field::StepByColumn, o.Option2(1), so.StepByColumn);
    visit(Field::StepSound, o.txtSelectSound(7), so.StepSound);
    visit(Field::StepColumn, o.Combo1(), so.StepColumn);
    visit(Field::StepSound1, o.txtSelectSound(8), so.StepSound1);
    visit(Field::StepSound2, o.txtSelectSound(9), so.StepSound2);
    visit(Field::StepSound3, o.txtSelectSound(10), so.StepSound3);
    visit(Field::PreSync, o.Option7(0), so.PreSync);
    visit(Field::PreAsync, o.Option7(1), so.PreAsync);
    visit(Field::PreAlways, o.Option2(2), so.PreAlways);
    visit(Field::PreByFlag, o.Option2(3), so.PreByFlag);
    visit(Field::PreSound, o.txtSelectSound(3), so.PreSound);
    visit(Field::PreSound1, o.txtSelectSound(4), so.PreSound1);
    visit(Field::PreSound2, o.txtSelectSound(5), so.PreSound2);
    visit(Field::PreSound3, o.txtSelectSound(6), so.PreSound3);

    auto& se = s.seiriken;
    visit(Field::UsePreview, o.chkUseSeiriPrev(), se.UsePreview);
    visit(Field::PlgFile, o.txtSeiriPlgDir(), se.PlgFile);
    visit(Field::DateEachPrint, o.Option4(0), se.DateEachPrint);
    visit(Field::DateAtKeitou, o.Option4(1), se.DateAtKeitou);
    visit(Field::DateFixed, o.Option4(2), se.DateFixed);
    visit(Field::FixedDate, o.Label10(), se.FixedDate);
}

/// Saving's side of the bindings: each control's value into its field.
struct Gatherer
{
    void operator()(Field, const QLineEdit& box, QString& value) const { value = box.text(); }
    void operator()(Field, const QLabel& label, QString& value) const { value = label.text(); }
    void operator()(Field, const OptionControls::CheckBox& box, int16_t& value) const { value = box.Value(); }
    void operator()(Field, const OptionControls::OptionButton& button, int16_t& value) const
    {
        value = optionValue(button.Value());
    }
    void operator()(Field, const OptionControls::DropDownList& list, int16_t& value) const { value = list.ListIndex(); }
    void operator()(Field, const OptionControls::ColorButton& button, int32_t& value) const
    {
        value = button.BackColor();
    }
};

/// Writes the fields that were read into controls, each at most once; a control that refuses a
/// value keeps its own, and the refusal is kept for the message.
class Restorer
{
public:
    Restorer(const SettingsFile::ReadResult& read, Failures& failures) : m_read(read), m_failures(failures) {}

    bool usable(Field field) const { return m_read.usable(field); }

    /// Runs `write` when the field is usable; a RuntimeError it throws becomes a failure of the field.
    template <typename Write> void field(Field field, Write&& write)
    {
        if (!usable(field))
            return;
        try {
            write();
        } catch (const RuntimeError& e) {
            fail(e.code(), describe(field, e));
        }
    }

    // One field of the bindings into its control.
    void operator()(Field f, QLineEdit& box, const QString& value)
    {
        field(f, [&] { box.setText(value); });
    }
    void operator()(Field f, QLabel& label, const QString& value)
    {
        field(f, [&] { label.setText(value); });
    }
    void operator()(Field f, OptionControls::CheckBox& box, int16_t value)
    {
        field(f, [&] { box.setValue(value); });
    }
    void operator()(Field f, OptionControls::OptionButton& button, int16_t value)
    {
        field(f, [&] { button.setValue(value != 0); });
    }
    void operator()(Field f, OptionControls::DropDownList& list, int16_t value)
    {
        field(f, [&] { list.setListIndex(value); });
    }
    void operator()(Field f, OptionControls::ColorButton& button, int32_t value)
    {
        field(f, [&] { button.setBackColor(value); });
    }

    void fail(ErrorCode code, const QString& description) { m_failures.append({code, description}); }

private:
    static QString describe(Field field, const RuntimeError& e)
    {
        return withDetail(e.description(), QStringLiteral("設定ファイルの ") + SettingsFile::fieldName(field));
    }

    const SettingsFile::ReadResult& m_read;
    Failures& m_failures;
};

/// A slider's value from a 32-bit field: outside 16 bits is an overflow, outside the slider's
/// range an invalid value; both leave the slider as it is.
void restoreSlider(Restorer& r, Field field, QScrollBar* bar, int32_t value)
{
    if (!r.usable(field))
        return;
    if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max()) {
        r.fail(ErrorCode::Overflow,
               withDetail(errorDescription(ErrorCode::Overflow),
                          QStringLiteral("設定ファイルの %1 の値 %2").arg(SettingsFile::fieldName(field)).arg(value)));
        return;
    }
    if (value < bar->minimum() || value > bar->maximum()) {
        r.fail(ErrorCode::InvalidPropertyValue,
               withDetail(errorDescription(ErrorCode::InvalidPropertyValue),
                          QStringLiteral("設定ファイルの %1 の値 %2 が %3 ～ %4 にありません")
                              .arg(SettingsFile::fieldName(field))
                              .arg(value)
                              .arg(bar->minimum())
                              .arg(bar->maximum())));
        return;
    }
    bar->setValue(value);
}

void showFailure(const Targets& targets, int code, const QString& description)
{
    MsgBox::plain(targets.frmCtl, errorText(code, description));
}

QString besideExecutable()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(fileName());
}

/// The file named at startup, when one was.
QString& pathOverride()
{
    static QString path;
    return path;
}

} // namespace

// --- gathering ---------------------------------------------------------------------------------

void GetOptionInfo(const Targets& targets, Settings& s)
{
    visitBindings(*targets.option, s, Gatherer{}, [](Stage) {});
}

void GetCtrlDataInfo(const Targets& targets, Settings& s)
{
    auto& cd = s.ctrlData;
    const QPoint place = targets.CtlPlace ? targets.CtlPlace() : targets.frmCtl->pos();
    cd.CtlLeft = Twips::fromPixels(place.x());
    cd.CtlTop = Twips::fromPixels(place.y());
    cd.ScrollSpeed = targets.HScroll1[0]->value();
    cd.ScrollWait = targets.HScroll1[1]->value();
    cd.EntryMode = targets.EntryMode();
    cd.PreviewOpen = checkValue(targets.Check4->isChecked());
    cd.LateNight = checkValue(targets.Check2->isChecked());
}

Settings gather(const Targets& targets)
{
    Settings s;
    for (int n = 1; n <= SettingsFile::kDegitFormatCount; ++n) {
        const Q_Degit& digit = *targets.Degit[static_cast<size_t>(n)];
        auto& e = s.degitFormats[static_cast<size_t>(n - 1)];
        e.ZeroMode = digit.ZeroMode();
        e.Shift = digit.Shift();
        e.FillZero = digit.FillZero();
    }
    GetOptionInfo(targets, s);
    GetCtrlDataInfo(targets, s);
    s.form = targets.GetFormInfo();
    s.customColors = targets.option->customColors();
    s.degitFormatCount = SettingsFile::kDegitFormatCount;
    return s;
}

// --- restoring ---------------------------------------------------------------------------------

void SetOptionInfo(const Targets& targets, const Settings& s, const SettingsFile::ReadResult& read, Failures& failures)
{
    frmOption& o = *targets.option;
    Restorer r(read, failures);
    visitBindings(o, s, r, [&](Stage stage) {
        switch (stage) {
        case Stage::PanelPicturesDone: {
            // The restored pictures and label colours take effect for the state the panel shows.
            const int16_t state = targets.Option4(0) ? 0 : targets.Option4(1) ? 1 : 2;
            targets.Option4_Click(state);
            break;
        }
        case Stage::DigitColoursDone: {
            Q_Degit& preview = o.Q_Degit1();
            preview.setBackColor(o.Command8(0).BackColor());
            preview.setBaseForeColor(o.Command8(1).BackColor());
            preview.setDegitForeColor(o.Command8(2).BackColor());
            break;
        }
        }
    });

    // The colour picker's custom colours; an entry that was not read keeps its colour.
    CustomColors colors = o.customColors();
    for (int i = 0; i < SettingsFile::kCustomColorCount; ++i)
        if (r.usable(SettingsFile::customColorField(i)))
            colors[static_cast<size_t>(i)] = s.customColors[static_cast<size_t>(i)];
    o.setCustomColors(colors);

    // The plug-in named by the restored path. One that is there but cannot be taken gets the
    // options page's own answer; one that is gone is left unsaid, as a missing panel picture is.
    if (targets.SetPlgin) {
        const QString plugin = o.txtSeiriPlgDir().text();
        if (targets.SetPlgin(plugin) == 0 && !plugin.isEmpty() && QFileInfo::exists(plugin))
            SeirikenPreview::showLoadError(targets.frmCtl, plugin);
    }
}

void SetCtrlDataInfo(const Targets& targets, const Settings& s, const SettingsFile::ReadResult& read,
                     Failures& failures)
{
    Restorer r(read, failures);
    const auto& cd = s.ctrlData;
    QWidget& panel = *targets.frmCtl;

    // Any stored place is held to the range the window system and the sums over it handle; one
    // that no screen shows is brought back by the windows before they are shown.
    if (r.usable(Field::CtlLeft))
        panel.move(Twips::toPixels(Twips::clampPosition(cd.CtlLeft)), panel.pos().y());
    if (r.usable(Field::CtlTop))
        panel.move(panel.pos().x(), Twips::toPixels(Twips::clampPosition(cd.CtlTop)));
    // Each slider's change handler passes both values on to the stop-name control.
    restoreSlider(r, Field::ScrollSpeed, targets.HScroll1[0], cd.ScrollSpeed);
    restoreSlider(r, Field::ScrollWait, targets.HScroll1[1], cd.ScrollWait);
    r.field(Field::PreviewOpen, [&] { targets.Check4->setChecked(cd.PreviewOpen != 0); });
    r.field(Field::LateNight, [&] { targets.Check2->setChecked(cd.LateNight != 0); });
    // The entry frames in the stored order; the switch sets the panel's EntryMode itself.
    r.field(Field::EntryMode, [&] { targets.Frame1_DblClick(cd.EntryMode); });
}

void restore(const Targets& targets, const Settings& s, const SettingsFile::ReadResult& read, Failures& failures)
{
    Restorer r(read, failures);
    const auto& d = s.degit;

    for (int n = 1; n <= SettingsFile::kDegitFormatCount; ++n) {
        Q_Degit& digit = *targets.Degit[static_cast<size_t>(n)];
        const auto& e = s.degitFormats[static_cast<size_t>(n - 1)];
        r.field(SettingsFile::degitZeroModeField(n), [&] { digit.setZeroMode(e.ZeroMode); });
        r.field(SettingsFile::degitShiftField(n), [&] { digit.setShift(e.Shift); });
        r.field(SettingsFile::degitFillZeroField(n), [&] { digit.setFillZero(e.FillZero); });
        r.field(Field::DegitBack, [&] { digit.setBackColor(d.DegitBack); });
        r.field(Field::DegitBase, [&] { digit.setBaseForeColor(d.DegitBase); });
        r.field(Field::DegitFore, [&] { digit.setDegitForeColor(d.DegitFore); });
        // Blank until the display cycle writes a fare.
        digit.setValue(QStringLiteral(" "));
    }
    for (Q_Degit* clock : targets.TimeDegit) {
        r.field(Field::DegitBack, [&] { clock->setBackColor(d.DegitBack); });
        r.field(Field::DegitBase, [&] { clock->setBaseForeColor(d.DegitBase); });
        r.field(Field::DegitFore, [&] { clock->setDegitForeColor(d.DegitFore); });
    }

    ChimeiCtl_DX& chimei = *targets.ChimeiCtl;
    const auto& c = s.chimei;
    r.field(Field::ChimeiBack, [&] { chimei.setBackColor(c.ChimeiBack); });
    r.field(Field::ChimeiFore, [&] { chimei.setForeColor(c.ChimeiFore); });
    r.field(Field::TsugiMode, [&] { chimei.setTsugiwaMode(c.TsugiMode); });
    r.field(Field::TsugiColor, [&] { chimei.setTsugiwaColor(c.TsugiColor); });
    r.field(Field::TsugiBold, [&] { chimei.setTsugiwaBold(c.TsugiBold != 0); });
    r.field(Field::TsugiFont, [&] { chimei.setTsugiwaFontMode(c.TsugiFont); });

    SetOptionInfo(targets, s, read, failures);
    SetCtrlDataInfo(targets, s, read, failures);

    if (r.usable(Field::FormLeft) || r.usable(Field::FormTop)) {
        SettingsFile::FormInfo place = targets.GetFormInfo();
        if (r.usable(Field::FormLeft))
            place.FormLeft = Twips::clampPosition(s.form.FormLeft);
        if (r.usable(Field::FormTop))
            place.FormTop = Twips::clampPosition(s.form.FormTop);
        targets.SetFormInfo(place);
    }

    targets.option->SetProp();
}

// --- the file ------------------------------------------------------------------------------

QString fileName()
{
    return programName() + QStringLiteral(".in4");
}

QString savePath()
{
    if (!pathOverride().isEmpty())
        return pathOverride();
    // A build tree or a copied folder keeps its settings with it; an installed program's folder is
    // shared by every user, and a root who could write it must not leave files there either.
    const bool installed = InstallPlace::isInstalled();
    if (!installed && QFileInfo(QCoreApplication::applicationDirPath()).isWritable())
        return besideExecutable();
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (config.isEmpty())
        return installed ? QString() : besideExecutable();
    return QDir(config).filePath(fileName());
}

QString loadPath()
{
    if (!pathOverride().isEmpty())
        return pathOverride();
    QString path = savePath();
    if (!QFileInfo::exists(path) && QFileInfo::exists(besideExecutable()))
        return besideExecutable();
    return path;
}

void setPathOverride(const QString& path)
{
    pathOverride() = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

QString errorText(int code, const QString& description)
{
    return errorBoxText(code, description);
}

void LoadIniFile(const Targets& targets, const QString& path)
{
    // No file, or no usable name: the first run. Nothing is said and nothing changes.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;

    Settings settings;
    SettingsFile::ReadResult read;
    {
        // A folder, a FIFO or a device in its place is refused without being read (a FIFO would
        // block the start for good).
        QFile file;
        if (!SafeFile::openRegularFile(file, path)) {
            showFailure(targets, static_cast<int>(ErrorCode::PathFileAccessError),
                        withDetail(errorDescription(ErrorCode::PathFileAccessError), QDir::toNativeSeparators(path)));
            return;
        }
        read = SettingsFile::read(file, settings);
    }

    Failures failures;
    for (const SettingsFile::Issue& issue : read.issues)
        failures.append({issue.code, issue.description});
    try {
        restore(targets, settings, read, failures);
    } catch (const RuntimeError& e) {
        failures.append({e.code(), e.description()});
    } catch (const std::exception& e) {
        failures.append({ErrorCode::InternalError,
                         withDetail(errorDescription(ErrorCode::InternalError), QString::fromLocal8Bit(e.what()))});
    }
    if (!failures.isEmpty())
        showFailure(targets, static_cast<int>(failures.first().code), failures.first().description);
}

void SaveIniFile(const Targets& targets, const QString& path)
{
    Settings settings;
    try {
        settings = gather(targets);
    } catch (const RuntimeError& e) {
        showFailure(targets, e.number(), e.description());
        return;
    }

    // No place at all: an installed program whose user has no configuration folder.
    if (path.isEmpty()) {
        showFailure(targets, static_cast<int>(ErrorCode::PathNotFound),
                    withDetail(errorDescription(ErrorCode::PathNotFound), QStringLiteral("設定ファイルの保存先")));
        return;
    }
    const QFileInfo info(path);
    if (!info.absoluteDir().exists() && !QDir().mkpath(info.absolutePath())) {
        showFailure(
            targets, static_cast<int>(ErrorCode::PathNotFound),
            withDetail(errorDescription(ErrorCode::PathNotFound), QDir::toNativeSeparators(info.absolutePath())));
        return;
    }
    // The old file is replaced only by a complete new one: a full disk leaves it as it was.
    QString reason;
    if (!SafeFile::writeFile(path, SettingsFile::serialize(settings), &reason))
        MsgBox::plain(targets.frmCtl, saveFailureText(path, reason));
}

void SaveViewFile(const Targets& targets, const QString& path, const ViewSettings::Choice& choice)
{
    QString reason;
    if (!ViewSettings::write(path, choice, &reason))
        MsgBox::plain(targets.frmCtl, saveFailureText(path, reason));
}

void LoadIniFile(const Targets& targets)
{
    LoadIniFile(targets, loadPath());
}

void SaveIniFile(const Targets& targets)
{
    SaveIniFile(targets, savePath());
}

} // namespace mdlIniIoEx
