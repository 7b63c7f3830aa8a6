// SPDX-License-Identifier: MIT
#include "tools/make_demo_settings/demo_settings.h"

#include <QDir>

namespace DemoSettings {
namespace {

constexpr int16_t kTicked = 1;
constexpr int16_t kSelected = -1;

} // namespace

QString panelPicture(const QString& demoFolder)
{
    return QDir::cleanPath(QDir(demoFolder).filePath(QStringLiteral("panels/panel905_demo.bmp")));
}

SettingsFile::Settings preset(const QString& demoFolder)
{
    const QDir demo(demoFolder);
    const auto sound = [&demo](const char* name) {
        return QDir::cleanPath(demo.filePath(QStringLiteral("sounds/") + QLatin1String(name)));
    };
    SettingsFile::Settings s;

    // Page "運賃データと放送用データ": both kinds of route data in the demo folder.
    s.folder.FareDataDir = QDir::cleanPath(demo.absolutePath());
    s.folder.TapeDataDir = s.folder.FareDataDir;

    // Page "パネルと整理券番号表示": the model's defaults (numbers shown, white / light green), and
    // the demo's own panel picture for every backlight state. The built-in picture has 次は printed
    // left of the dot field; with the lead-in drawn in dots as well, the display would say it twice,
    // and the printed one would stand at a route's first stop too, where the lead-in is left off.
    auto& p = s.panel;
    p.AutoSeiriNum = kTicked;
    p.SeiriColorOff = 0xFFFFFF;
    p.SeiriColorOn1 = 0xC0FFC0;
    p.SeiriColorOn2 = 0xC0FFC0;
    p.SeiriNumStyle = 0;     // 1,2,3... 18 （既定の表示）
    p.PanelEach = kSelected; // 個別に設定する
    p.OffUser = kSelected;
    p.On1User = kSelected;
    p.On2User = kSelected;
    p.OffPanelFile = panelPicture(demoFolder);
    p.On1PanelFile = p.OffPanelFile;
    p.On2PanelFile = p.OffPanelFile;

    // Page "デジタル部品と情報用数字": the design colours, no information digits.
    auto& d = s.degit;
    d.DegitBack = 0x808080;
    d.DegitBase = 0x969696;
    d.DegitFore = 0x72D2F8;

    // Page "停名の設定": gothic faces, and the "次は" lead-in with the smaller "は".
    auto& c = s.chimei;
    c.ChimeiBack = 0x808080;
    c.ChimeiFore = 0x00FFFF;
    c.ChimeiFont = 0; // ゴシック体
    c.TsugiMode = 1;  // 「次は」を表示（「は」が小さい）
    c.TsugiColor = 0x00FFFF;
    c.TsugiFont = 0; // すべてゴシック体

    // Page "サウンド": a beep on setting the route, a click on the panel's lists and keys, one
    // stepping sound played while the display changes; the chime before an announcement chosen by
    // the flag in the announcement file (1 the greeting, 2 the next stop, 3 the terminus), played to
    // its end before the words. Route 1's column 150 picks among three stepping sounds for whoever
    // switches to the column rule.
    auto& so = s.sound;
    so.KeitouSound = sound("route_set.wav");
    so.ResetSound = sound("key_click.wav");
    so.StepAlways = kSelected;
    so.StepAsync = kSelected;
    so.StepSound = sound("step.wav");
    so.StepColumn = 149; // column 150
    so.StepSound1 = sound("step.wav");
    so.StepSound2 = sound("step_bells.mid");
    so.StepSound3 = sound("melody.mid");
    so.PreByFlag = kSelected;
    so.PreSync = kSelected;
    so.PreSound = sound("chime1.wav");
    so.PreSound1 = sound("chime1.wav");
    so.PreSound2 = sound("chime2.wav");
    so.PreSound3 = sound("chime3.wav");

    // Page "整理券プレビュー": the preview off, the demo's standard plug-in ready for it.
    auto& se = s.seiriken;
    se.PlgFile = QDir::cleanPath(demo.filePath(QStringLiteral("plugins/kario_standard.4SP")));
    se.DateEachPrint = kSelected;
    se.FixedDate = QStringLiteral("2024/04/01");

    // The panel: the digit lists in front (the keypad frame sent back), a scroll that reads well,
    // no late-night fares, the preview part closed; placed just below the display, which sits at the
    // screen's top-left corner, so both fit on any screen.
    auto& cd = s.ctrlData;
    cd.EntryMode = 1;
    cd.ScrollSpeed = 30;
    cd.ScrollWait = 1000;
    cd.CtlLeft = 0;
    cd.CtlTop = 4500; // 300 pixels, just below the 283 of the display
    s.form = {0, 0};

    // No custom colours yet. The fare digits show a fare of −1 (the demo's free zone) as a lit 0
    // and a fare of 0 as nothing; no shift, no zero fill.
    s.customColors.fill(0);
    s.degitFormatCount = SettingsFile::kDegitFormatCount;
    s.degitFormats.fill({0, 2, 0});
    return s;
}

} // namespace DemoSettings
