// SPDX-License-Identifier: MIT
// mdlIniIoEx: the settings file read once at the end of startup and written once at shutdown, and
// the copying between its values and the windows' controls. The windows are handed over as a small
// set of targets, so this folder does not depend on the windows that hold them.
#pragma once

#include "settings/settings_record.h"
#include "settings/view_settings.h"

#include <QList>
#include <QPoint>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class ChimeiCtl_DX;
class QAbstractButton;
class QScrollBar;
class QWidget;
class Q_Degit;
class frmOption;
class OptionValues;

namespace mdlIniIoEx {

/// Everything the settings file reads from and writes to. Every member but SetPlgin and SetProp
/// must be set, and one of option and values.
struct Targets
{
    /// Blocks 1 to 6: the options dialog, or, while it is not built, the values it will take.
    frmOption* option = nullptr;
    OptionValues* values = nullptr;
    /// Applies every option to the display; unset: the dialog's own SetProp.
    std::function<void()> SetProp;

    // Form1.
    std::array<Q_Degit*, 19> Degit{}; ///< 1 … 18 are the fare cells
    std::array<Q_Degit*, 2> TimeDegit{};
    ChimeiCtl_DX* ChimeiCtl = nullptr;
    /// Form1.GetFormInfo / SetFormInfo: the window's left and top edges in twips.
    std::function<SettingsFile::FormInfo()> GetFormInfo;
    std::function<void(const SettingsFile::FormInfo&)> SetFormInfo;

    // frmCtl.
    QWidget* frmCtl = nullptr; ///< its place, and the owner of the error box
    /// The panel's place to keep (its frame's top-left); unset: where frmCtl stands.
    std::function<QPoint()> CtlPlace;
    std::array<QScrollBar*, 2> HScroll1{};      ///< "ｽｸﾛｰﾙ速度", "ｽｸﾛｰﾙ間隔"
    QAbstractButton* Check2 = nullptr;          ///< "深夜料金"
    QAbstractButton* Check4 = nullptr;          ///< ">>", the ticket preview part shown
    std::function<int16_t()> EntryMode;         ///< frmCtl.EntryMode
    std::function<void(int)> Frame1_DblClick;   ///< puts the entry frames in the order of a mode
    std::function<bool(int)> Option4;           ///< backlight state i selected
    std::function<void(int16_t)> Option4_Click; ///< the backlight handler

    /// SetPlgin(path): reads the ticket plug-in; 0 when it could not be taken, which is said when the
    /// file is there (the options page's "プラグインロードエラー"). Unset: nothing is read.
    std::function<int32_t(const QString&)> SetPlgin;
};

// --- gathering and restoring, as the windows' own procedures do it ----------------------------

/// Blocks 1 to 6 from the options dialog's controls.
void GetOptionInfo(const Targets& targets, SettingsFile::Settings& settings);
/// Block 7 from the panel. Positions in twips, pixels × 15.
void GetCtrlDataInfo(const Targets& targets, SettingsFile::Settings& settings);
/// Every block from the windows, as saving writes it.
SettingsFile::Settings gather(const Targets& targets);

/// A failure met while loading: the code and description the message shows.
struct Failure
{
    ErrorCode code;
    QString description;
};
/// The failures in the order they were met; the first one is what the user is shown.
using Failures = QList<Failure>;

/// Blocks 1 to 6 into the options dialog (or its values), in the order its handlers expect, then
/// the backlight refresh and the plug-in. Only fields that `read` marks usable are written; a value
/// a control refuses keeps the control's value and is added to `failures`.
void SetOptionInfo(const Targets& targets, const SettingsFile::Settings& settings, const SettingsFile::ReadResult& read,
                   Failures& failures);
/// Block 7 into the panel: place, sliders, entry mode, preview, late-night fares, entry frames.
void SetCtrlDataInfo(const Targets& targets, const SettingsFile::Settings& settings,
                     const SettingsFile::ReadResult& read, Failures& failures);
/// Everything loading does after the file was read: the digit formats and colours, the stop-name
/// control, the dialog, the panel, the main window, and every option applied again.
void restore(const Targets& targets, const SettingsFile::Settings& settings, const SettingsFile::ReadResult& read,
             Failures& failures);

// --- the file ------------------------------------------------------------------------------

/// The file's name: the executable's name without its extension, then ".in4".
QString fileName();
/// Where saving writes: beside the executable when its folder is writable and not an installed
/// one (InstallPlace), otherwise in the user's configuration folder
/// (QStandardPaths::AppConfigLocation); empty for an installed program when there is none.
QString savePath();
/// Where loading reads: the save path, or, when nothing is there yet, the file beside the
/// executable (a preset installed with a read-only program).
QString loadPath();
/// A settings file named at startup (the command line's --settings, the demo's own file): from then
/// on savePath() and loadPath() are that file. An empty path returns to the usual places.
void setPathOverride(const QString& path);

/// Reads the file at `path` and restores it. A missing file shows nothing and changes nothing;
/// any other failure shows "エラー Code:" + code + CR LF + "内容:" + description once, after
/// everything that could be restored was.
void LoadIniFile(const Targets& targets, const QString& path);
/// Gathers every value and writes the file at `path` through a temporary file that replaces the
/// old one only when complete. A failure shows the same message; the old file stays as it was.
void SaveIniFile(const Targets& targets, const QString& path);

/// Writes the view file at `path` as SaveIniFile writes the settings file; a failure shows the same
/// message, naming the view file.
void SaveViewFile(const Targets& targets, const QString& path, const ViewSettings::Choice& choice);

/// The options dialog, built after the settings were loaded into `values`, takes them over: every
/// control of blocks 1 to 6 is set to its value (its handlers run as on a load), the digit preview
/// takes the digit colours, the colour picker the custom colours. Nothing is applied to the display.
void takeOver(frmOption& option, OptionValues& values);

/// The startup and shutdown ends: LoadIniFile at loadPath(), SaveIniFile at savePath().
void LoadIniFile(const Targets& targets);
void SaveIniFile(const Targets& targets);

/// The text of the error box.
QString errorText(int code, const QString& description);

} // namespace mdlIniIoEx
