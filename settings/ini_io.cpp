// SPDX-License-Identifier: MIT
// mdlIniIoEx: the settings file between the windows and the disk.
#include "settings/ini_io.h"

#include "controls/chimei.h"
#include "controls/degit.h"
#include "platform/message_box.h"
#include "platform/safe_file.h"
#include "platform/twips.h"
#include "settings/options.h"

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

    void text(Field f, QLineEdit* box, const QString& value)
    {
        field(f, [&] { box->setText(value); });
    }
    void check(Field f, OptionControls::CheckBox* box, int16_t value)
    {
        field(f, [&] { box->setValue(value); });
    }
    void option(Field f, OptionControls::OptionButton* button, int16_t value)
    {
        field(f, [&] { button->setValue(value != 0); });
    }
    void list(Field f, OptionControls::DropDownList* list, int16_t value)
    {
        field(f, [&] { list->setListIndex(value); });
    }
    void colour(Field f, OptionControls::ColorButton* button, int32_t value)
    {
        field(f, [&] { button->setBackColor(value); });
    }

    void fail(ErrorCode code, const QString& description) { m_failures.append({code, description}); }

private:
    static QString describe(Field field, const RuntimeError& e)
    {
        return QStringLiteral("%1（設定ファイルの %2）").arg(e.description(), SettingsFile::fieldName(field));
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
        r.fail(ErrorCode::Overflow, QStringLiteral("オーバーフローしました。（設定ファイルの %1 の値 %2）")
                                        .arg(SettingsFile::fieldName(field))
                                        .arg(value));
        return;
    }
    if (value < bar->minimum() || value > bar->maximum()) {
        r.fail(ErrorCode::InvalidPropertyValue,
               QStringLiteral("プロパティの値が不正です。（設定ファイルの %1 の値 %2 が %3 ～ %4 にありません）")
                   .arg(SettingsFile::fieldName(field))
                   .arg(value)
                   .arg(bar->minimum())
                   .arg(bar->maximum()));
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
    const frmOption& o = *targets.option;

    s.folder.FareDataDir = o.Text2(0)->text();
    s.folder.TapeDataDir = o.Text2(1)->text();

    auto& p = s.panel;
    p.AutoSeiriNum = o.Check1()->Value();
    p.SeiriColorOff = o.Command5(0)->BackColor();
    p.SeiriColorOn1 = o.Command5(1)->BackColor();
    p.SeiriColorOn2 = o.Command5(2)->BackColor();
    p.SeiriNumStyle = o.Combo2()->ListIndex();
    p.SeiriZeroPad = o.Check2()->Value();
    p.PanelAuto = optionValue(o.Option3(0)->Value());
    p.PanelEach = optionValue(o.Option3(1)->Value());
    p.OffBuiltIn = optionValue(o.Option3(7)->Value());
    p.OffUser = optionValue(o.Option3(6)->Value());
    p.On1BuiltIn = optionValue(o.Option3(3)->Value());
    p.On1User = optionValue(o.Option3(2)->Value());
    p.On2BuiltIn = optionValue(o.Option3(4)->Value());
    p.On2User = optionValue(o.Option3(5)->Value());
    p.OffPanelFile = o.txtSelectPanel(0)->text();
    p.On1PanelFile = o.txtSelectPanel(1)->text();
    p.On2PanelFile = o.txtSelectPanel(2)->text();

    auto& d = s.degit;
    d.DegitBack = o.Command8(0)->BackColor();
    d.DegitBase = o.Command8(1)->BackColor();
    d.DegitFore = o.Command8(2)->BackColor();
    d.InfoStopOn = o.Check3(0)->Value();
    d.InfoStopCell = o.Combo4(0)->ListIndex();
    d.InfoStopFromZero = o.Check3(4)->Value();
    d.InfoSeiriOn = o.Check3(1)->Value();
    d.InfoSeiriCell = o.Combo4(1)->ListIndex();
    d.InfoKeitouOn = o.Check3(2)->Value();
    d.InfoKeitouCell = o.Combo4(2)->ListIndex();
    d.InfoColumnOn = o.Check3(3)->Value();
    d.InfoColumn = o.Combo4(4)->ListIndex();
    d.InfoColumnCell = o.Combo4(3)->ListIndex();

    auto& c = s.chimei;
    c.ChimeiBack = o.Command9(0)->BackColor();
    c.ChimeiFore = o.Command9(1)->BackColor();
    c.ChimeiFont = o.Combo3()->ListIndex();
    c.ChimeiBold = o.Check4()->Value();
    c.TsugiMode = o.Combo6()->ListIndex();
    c.TsugiColor = o.Command9(2)->BackColor();
    c.TsugiFont = o.Combo5()->ListIndex();
    c.TsugiBold = o.Check5()->Value();

    auto& so = s.sound;
    so.KeitouSound = o.txtSelectSound(0)->text();
    so.ResetSound = o.txtSelectSound(1)->text();
    so.StepAlways = optionValue(o.Option2(0)->Value());
    so.StepByColumn = optionValue(o.Option2(1)->Value());
    so.StepSync = optionValue(o.Option6(0)->Value());
    so.StepAsync = optionValue(o.Option6(1)->Value());
    so.StepSound = o.txtSelectSound(7)->text();
    so.StepColumn = o.Combo1()->ListIndex();
    so.StepSound1 = o.txtSelectSound(8)->text();
    so.StepSound2 = o.txtSelectSound(9)->text();
    so.StepSound3 = o.txtSelectSound(10)->text();
    so.PreAlways = optionValue(o.Option2(2)->Value());
    so.PreByFlag = optionValue(o.Option2(3)->Value());
    so.PreSync = optionValue(o.Option7(0)->Value());
    so.PreAsync = optionValue(o.Option7(1)->Value());
    so.PreSound = o.txtSelectSound(3)->text();
    so.PreSound1 = o.txtSelectSound(4)->text();
    so.PreSound2 = o.txtSelectSound(5)->text();
    so.PreSound3 = o.txtSelectSound(6)->text();

    auto& se = s.seiriken;
    se.UsePreview = o.chkUseSeiriPrev()->Value();
    se.PlgFile = o.txtSeiriPlgDir()->text();
    se.DateEachPrint = optionValue(o.Option4(0)->Value());
    se.DateAtKeitou = optionValue(o.Option4(1)->Value());
    se.DateFixed = optionValue(o.Option4(2)->Value());
    se.FixedDate = o.Label10()->text();
}

void GetCtrlDataInfo(const Targets& targets, Settings& s)
{
    auto& cd = s.ctrlData;
    cd.CtlLeft = Twips::fromPixels(targets.frmCtl->pos().x());
    cd.CtlTop = Twips::fromPixels(targets.frmCtl->pos().y());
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

    // 1. Folders.
    r.text(Field::FareDataDir, o.Text2(0), s.folder.FareDataDir);
    r.text(Field::TapeDataDir, o.Text2(1), s.folder.TapeDataDir);

    // 2 to 4. Ticket-number labels and panel pictures. Check1 flips Frame3 on every change, so it
    // is written once, here.
    const auto& p = s.panel;
    r.check(Field::AutoSeiriNum, o.Check1(), p.AutoSeiriNum);
    r.colour(Field::SeiriColorOff, o.Command5(0), p.SeiriColorOff);
    r.colour(Field::SeiriColorOn1, o.Command5(1), p.SeiriColorOn1);
    r.colour(Field::SeiriColorOn2, o.Command5(2), p.SeiriColorOn2);
    r.list(Field::SeiriNumStyle, o.Combo2(), p.SeiriNumStyle);
    r.check(Field::SeiriZeroPad, o.Check2(), p.SeiriZeroPad);
    r.option(Field::PanelAuto, o.Option3(0), p.PanelAuto);
    r.option(Field::PanelEach, o.Option3(1), p.PanelEach);
    r.option(Field::OffBuiltIn, o.Option3(7), p.OffBuiltIn);
    r.option(Field::OffUser, o.Option3(6), p.OffUser);
    r.option(Field::On1BuiltIn, o.Option3(3), p.On1BuiltIn);
    r.option(Field::On1User, o.Option3(2), p.On1User);
    r.option(Field::On2BuiltIn, o.Option3(4), p.On2BuiltIn);
    r.option(Field::On2User, o.Option3(5), p.On2User);
    r.text(Field::OffPanelFile, o.txtSelectPanel(0), p.OffPanelFile);
    r.text(Field::On1PanelFile, o.txtSelectPanel(1), p.On1PanelFile);
    r.text(Field::On2PanelFile, o.txtSelectPanel(2), p.On2PanelFile);

    // 5. The restored pictures and label colours take effect for the state the panel shows.
    const int16_t state = targets.Option4(0) ? 0 : targets.Option4(1) ? 1 : 2;
    targets.Option4_Click(state);

    // 6 to 8. Digit colours and information digits. Check3(0) … (3) flip their lists, so each is
    // written once.
    const auto& d = s.degit;
    r.colour(Field::DegitBack, o.Command8(0), d.DegitBack);
    r.colour(Field::DegitBase, o.Command8(1), d.DegitBase);
    r.colour(Field::DegitFore, o.Command8(2), d.DegitFore);
    r.check(Field::InfoStopOn, o.Check3(0), d.InfoStopOn);
    r.list(Field::InfoStopCell, o.Combo4(0), d.InfoStopCell);
    r.check(Field::InfoStopFromZero, o.Check3(4), d.InfoStopFromZero);
    r.check(Field::InfoSeiriOn, o.Check3(1), d.InfoSeiriOn);
    r.list(Field::InfoSeiriCell, o.Combo4(1), d.InfoSeiriCell);
    r.check(Field::InfoKeitouOn, o.Check3(2), d.InfoKeitouOn);
    r.list(Field::InfoKeitouCell, o.Combo4(2), d.InfoKeitouCell);
    r.check(Field::InfoColumnOn, o.Check3(3), d.InfoColumnOn);
    r.list(Field::InfoColumn, o.Combo4(4), d.InfoColumn);
    r.list(Field::InfoColumnCell, o.Combo4(3), d.InfoColumnCell);
    Q_Degit& preview = *o.Q_Degit1();
    preview.setBackColor(o.Command8(0)->BackColor());
    preview.setBaseForeColor(o.Command8(1)->BackColor());
    preview.setDegitForeColor(o.Command8(2)->BackColor());

    // 9. Stop name and lead-in.
    const auto& c = s.chimei;
    r.colour(Field::ChimeiBack, o.Command9(0), c.ChimeiBack);
    r.colour(Field::ChimeiFore, o.Command9(1), c.ChimeiFore);
    r.list(Field::ChimeiFont, o.Combo3(), c.ChimeiFont);
    r.check(Field::ChimeiBold, o.Check4(), c.ChimeiBold);
    r.list(Field::TsugiMode, o.Combo6(), c.TsugiMode);
    r.colour(Field::TsugiColor, o.Command9(2), c.TsugiColor);
    r.list(Field::TsugiFont, o.Combo5(), c.TsugiFont);
    r.check(Field::TsugiBold, o.Check5(), c.TsugiBold);

    // 10. Sounds.
    const auto& so = s.sound;
    r.text(Field::KeitouSound, o.txtSelectSound(0), so.KeitouSound);
    r.text(Field::ResetSound, o.txtSelectSound(1), so.ResetSound);
    r.option(Field::StepSync, o.Option6(0), so.StepSync);
    r.option(Field::StepAsync, o.Option6(1), so.StepAsync);
    r.option(Field::StepAlways, o.Option2(0), so.StepAlways);
    r.option(Field::StepByColumn, o.Option2(1), so.StepByColumn);
    r.text(Field::StepSound, o.txtSelectSound(7), so.StepSound);
    r.list(Field::StepColumn, o.Combo1(), so.StepColumn);
    r.text(Field::StepSound1, o.txtSelectSound(8), so.StepSound1);
    r.text(Field::StepSound2, o.txtSelectSound(9), so.StepSound2);
    r.text(Field::StepSound3, o.txtSelectSound(10), so.StepSound3);
    r.option(Field::PreSync, o.Option7(0), so.PreSync);
    r.option(Field::PreAsync, o.Option7(1), so.PreAsync);
    r.option(Field::PreAlways, o.Option2(2), so.PreAlways);
    r.option(Field::PreByFlag, o.Option2(3), so.PreByFlag);
    r.text(Field::PreSound, o.txtSelectSound(3), so.PreSound);
    r.text(Field::PreSound1, o.txtSelectSound(4), so.PreSound1);
    r.text(Field::PreSound2, o.txtSelectSound(5), so.PreSound2);
    r.text(Field::PreSound3, o.txtSelectSound(6), so.PreSound3);

    // 11. Ticket preview.
    const auto& se = s.seiriken;
    r.check(Field::UsePreview, o.chkUseSeiriPrev(), se.UsePreview);
    r.text(Field::PlgFile, o.txtSeiriPlgDir(), se.PlgFile);
    r.option(Field::DateEachPrint, o.Option4(0), se.DateEachPrint);
    r.option(Field::DateAtKeitou, o.Option4(1), se.DateAtKeitou);
    r.option(Field::DateFixed, o.Option4(2), se.DateFixed);
    r.field(Field::FixedDate, [&] { o.Label10()->setText(se.FixedDate); });

    // The colour picker's custom colours; an entry that was not read keeps its colour.
    CustomColors colors = o.customColors();
    for (int i = 0; i < SettingsFile::kCustomColorCount; ++i)
        if (r.usable(SettingsFile::customColorField(i)))
            colors[static_cast<size_t>(i)] = s.customColors[static_cast<size_t>(i)];
    o.setCustomColors(colors);

    // 12. The plug-in named by the restored path; what it answers is not used here.
    if (targets.SetPlgin)
        targets.SetPlgin(o.txtSeiriPlgDir()->text());
}

void SetCtrlDataInfo(const Targets& targets, const Settings& s, const SettingsFile::ReadResult& read,
                     Failures& failures)
{
    Restorer r(read, failures);
    const auto& cd = s.ctrlData;
    QWidget& panel = *targets.frmCtl;

    if (r.usable(Field::CtlLeft))
        panel.move(Twips::toPixels(cd.CtlLeft), panel.pos().y());
    if (r.usable(Field::CtlTop))
        panel.move(panel.pos().x(), Twips::toPixels(cd.CtlTop));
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
            place.FormLeft = s.form.FormLeft;
        if (r.usable(Field::FormTop))
            place.FormTop = s.form.FormTop;
        targets.SetFormInfo(place);
    }

    targets.option->SetProp();
}

// --- the file ------------------------------------------------------------------------------

QString fileName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".in4");
}

QString savePath()
{
    if (!pathOverride().isEmpty())
        return pathOverride();
    const QString folder = QCoreApplication::applicationDirPath();
    if (QFileInfo(folder).isWritable())
        return besideExecutable();
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return config.isEmpty() ? besideExecutable() : QDir(config).filePath(fileName());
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
    return QStringLiteral("エラー Code:") + QString::number(code) + QStringLiteral("\r\n内容:") + description;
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
                        errorDescription(ErrorCode::PathFileAccessError) + QStringLiteral("（") +
                            QDir::toNativeSeparators(path) + QStringLiteral("）"));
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
        failures.append({ErrorCode::InternalError, errorDescription(ErrorCode::InternalError) + QStringLiteral("（") +
                                                       QString::fromLocal8Bit(e.what()) + QStringLiteral("）")});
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

    const QFileInfo info(path);
    if (!info.absoluteDir().exists() && !QDir().mkpath(info.absolutePath())) {
        showFailure(targets, static_cast<int>(ErrorCode::PathNotFound),
                    errorDescription(ErrorCode::PathNotFound) + QStringLiteral("（") +
                        QDir::toNativeSeparators(info.absolutePath()) + QStringLiteral("）"));
        return;
    }
    // The old file is replaced only by a complete new one: a full disk leaves it as it was.
    QString reason;
    if (!SafeFile::writeFile(path, SettingsFile::serialize(settings), &reason))
        showFailure(targets, static_cast<int>(ErrorCode::PathFileAccessError),
                    errorDescription(ErrorCode::PathFileAccessError) + QStringLiteral("（") +
                        QDir::toNativeSeparators(path) + QStringLiteral("：") + reason + QStringLiteral("）"));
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
