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
#include "settings/option_values.h"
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
#include <utility>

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

/// One binding: the field's value in `s`, taken from the record's own table, with its control.
template <Field F, typename S, typename Visit, typename Control> void bind(Visit& visit, Control&& control, S& s)
{
    visit(F, control, SettingsFile::fieldRef<F>(s));
}

/// Every field of blocks 1 to 6 with the control that holds it, walked by saving and loading alike:
/// `visit(field, control, value)`, and `reached(stage)` between them. The order is the one loading
/// needs: Check1 and Check3(0) … (3) flip other controls on every change, so each is written once;
/// the way a sound plays comes before which sound plays.
template <typename Option, typename S, typename Visit, typename Reached>
void visitBindings(Option& o, S& s, Visit&& visit, Reached&& reached)
{
    bind<Field::FareDataDir>(visit, o.Text2(0), s);
    bind<Field::TapeDataDir>(visit, o.Text2(1), s);

    bind<Field::AutoSeiriNum>(visit, o.Check1(), s);
    bind<Field::SeiriColorOff>(visit, o.Command5(0), s);
    bind<Field::SeiriColorOn1>(visit, o.Command5(1), s);
    bind<Field::SeiriColorOn2>(visit, o.Command5(2), s);
    bind<Field::SeiriNumStyle>(visit, o.Combo2(), s);
    bind<Field::SeiriZeroPad>(visit, o.Check2(), s);
    bind<Field::PanelAuto>(visit, o.Option3(0), s);
    bind<Field::PanelEach>(visit, o.Option3(1), s);
    bind<Field::OffBuiltIn>(visit, o.Option3(7), s);
    bind<Field::OffUser>(visit, o.Option3(6), s);
    bind<Field::On1BuiltIn>(visit, o.Option3(3), s);
    bind<Field::On1User>(visit, o.Option3(2), s);
    bind<Field::On2BuiltIn>(visit, o.Option3(4), s);
    bind<Field::On2User>(visit, o.Option3(5), s);
    bind<Field::OffPanelFile>(visit, o.txtSelectPanel(0), s);
    bind<Field::On1PanelFile>(visit, o.txtSelectPanel(1), s);
    bind<Field::On2PanelFile>(visit, o.txtSelectPanel(2), s);
    reached(Stage::PanelPicturesDone);

    bind<Field::DegitBack>(visit, o.Command8(0), s);
    bind<Field::DegitBase>(visit, o.Command8(1), s);
    bind<Field::DegitFore>(visit, o.Command8(2), s);
    bind<Field::InfoStopOn>(visit, o.Check3(0), s);
    bind<Field::InfoStopCell>(visit, o.Combo4(0), s);
    bind<Field::InfoStopFromZero>(visit, o.Check3(4), s);
    bind<Field::InfoSeiriOn>(visit, o.Check3(1), s);
    bind<Field::InfoSeiriCell>(visit, o.Combo4(1), s);
    bind<Field::InfoKeitouOn>(visit, o.Check3(2), s);
    bind<Field::InfoKeitouCell>(visit, o.Combo4(2), s);
    bind<Field::InfoColumnOn>(visit, o.Check3(3), s);
    bind<Field::InfoColumn>(visit, o.Combo4(4), s);
    bind<Field::InfoColumnCell>(visit, o.Combo4(3), s);
    reached(Stage::DigitColoursDone);

    bind<Field::ChimeiBack>(visit, o.Command9(0), s);
    bind<Field::ChimeiFore>(visit, o.Command9(1), s);
    bind<Field::ChimeiFont>(visit, o.Combo3(), s);
    bind<Field::ChimeiBold>(visit, o.Check4(), s);
    bind<Field::TsugiMode>(visit, o.Combo6(), s);
    bind<Field::TsugiColor>(visit, o.Command9(2), s);
    bind<Field::TsugiFont>(visit, o.Combo5(), s);
    bind<Field::TsugiBold>(visit, o.Check5(), s);

    bind<Field::KeitouSound>(visit, o.txtSelectSound(0), s);
    bind<Field::ResetSound>(visit, o.txtSelectSound(1), s);
    bind<Field::StepSync>(visit, o.Option6(0), s);
    bind<Field::StepAsync>(visit, o.Option6(1), s);
    bind<Field::StepAlways>(visit, o.Option2(0), s);
    bind<Field::StepByColumn>(visit, o.Option2(1), s);
    bind<Field::StepSound>(visit, o.txtSelectSound(7), s);
    bind<Field::StepColumn>(visit, o.Combo1(), s);
    bind<Field::StepSound1>(visit, o.txtSelectSound(8), s);
    bind<Field::StepSound2>(visit, o.txtSelectSound(9), s);
    bind<Field::StepSound3>(visit, o.txtSelectSound(10), s);
    bind<Field::PreSync>(visit, o.Option7(0), s);
    bind<Field::PreAsync>(visit, o.Option7(1), s);
    bind<Field::PreAlways>(visit, o.Option2(2), s);
    bind<Field::PreByFlag>(visit, o.Option2(3), s);
    bind<Field::PreSound>(visit, o.txtSelectSound(3), s);
    bind<Field::PreSound1>(visit, o.txtSelectSound(4), s);
    bind<Field::PreSound2>(visit, o.txtSelectSound(5), s);
    bind<Field::PreSound3>(visit, o.txtSelectSound(6), s);

    bind<Field::UsePreview>(visit, o.chkUseSeiriPrev(), s);
    bind<Field::PlgFile>(visit, o.txtSeiriPlgDir(), s);
    bind<Field::DateEachPrint>(visit, o.Option4(0), s);
    bind<Field::DateAtKeitou>(visit, o.Option4(1), s);
    bind<Field::DateFixed>(visit, o.Option4(2), s);
    bind<Field::FixedDate>(visit, o.Label10(), s);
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
    void operator()(Field, const OptionValues::Cell& cell, QString& value) const { value = cell.text(); }
    void operator()(Field, const OptionValues::Cell& cell, int16_t& value) const { value = cell.fieldValue(); }
    void operator()(Field, const OptionValues::Cell& cell, int32_t& value) const { value = cell.BackColor(); }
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
    void operator()(Field f, OptionValues::Cell& cell, const QString& value)
    {
        field(f, [&] { cell.setText(value); });
    }
    void operator()(Field f, OptionValues::Cell& cell, int16_t value)
    {
        field(f, [&] { cell.setFieldValue(value); });
    }
    void operator()(Field f, OptionValues::Cell& cell, int32_t value)
    {
        field(f, [&] { cell.setBackColor(value); });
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
    if (targets.option)
        visitBindings(std::as_const(*targets.option), s, Gatherer{}, [](Stage) {});
    else
        visitBindings(*targets.values, s, Gatherer{}, [](Stage) {});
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
    s.customColors = targets.option ? targets.option->customColors() : targets.values->customColors();
    s.degitFormatCount = SettingsFile::kDegitFormatCount;
    return s;
}

// --- restoring ---------------------------------------------------------------------------------

namespace {

/// The digit preview of the dialog in the dialog's digit colours.
void colourPreview(frmOption& o)
{
    Q_Degit& preview = o.Q_Degit1();
    preview.setBackColor(o.Command8(0).BackColor());
    preview.setBaseForeColor(o.Command8(1).BackColor());
    preview.setDegitForeColor(o.Command8(2).BackColor());
}

void colourPreview(OptionValues&) {}

/// SetOptionInfo into the dialog or into its values: the same walk, the same stages.
template <typename Option>
void restoreOptions(Option& o, const Targets& targets, const Settings& s, const SettingsFile::ReadResult& read,
                    Failures& failures)
{
    Restorer r(read, failures);
    visitBindings(o, s, r, [&](Stage stage) {
        switch (stage) {
        case Stage::PanelPicturesDone: {
            // The restored pictures and label colours take effect for the state the panel shows.
            const int16_t state = targets.Option4(0) ? 0 : targets.Option4(1) ? 1 : 2;
            targets.Option4_Click(state);
            break;
        }
        case Stage::DigitColoursDone:
            colourPreview(o);
            break;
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

} // namespace

void SetOptionInfo(const Targets& targets, const Settings& s, const SettingsFile::ReadResult& read, Failures& failures)
{
    if (targets.option)
        restoreOptions(*targets.option, targets, s, read, failures);
    else
        restoreOptions(*targets.values, targets, s, read, failures);
}

void takeOver(frmOption& option, OptionValues& values)
{
    Settings s;
    visitBindings(values, s, Gatherer{}, [](Stage) {});
    // Every field as read: the values are ones the controls take.
    SettingsFile::ReadResult all;
    all.fieldsRead = SettingsFile::kFieldCount;
    Failures ignored;
    Restorer r(all, ignored);
    visitBindings(option, s, r, [&](Stage stage) {
        if (stage == Stage::DigitColoursDone)
            colourPreview(option);
    });
    option.setCustomColors(values.customColors());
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

    if (targets.SetProp)
        targets.SetProp();
    else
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
