// SPDX-License-Identifier: MIT
// The three windows as the settings file reaches them, for the tests: the real options dialog and
// display controls, and plain widgets in place of the panel's controls and the main window.
#pragma once

#include "controls/chimei.h"
#include "controls/degit.h"
#include "platform/base/twips.h"
#include "settings/ini_io.h"
#include "settings/options.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>

#include <array>
#include <memory>

namespace IniTest {

/// The windows; a log of the calls that the settings file makes of them.
struct Windows
{
    // Fills the digit arrays and gives the plain widgets the limits that the tests rely on.
    Windows()
    {
        for (auto& d : degit)
            d = std::make_unique<Q_Degit>();
        for (auto& d : clock)
            d = std::make_unique<Q_Degit>();
        // The range comes first because a scroll bar clamps its value to the range, which is 0 to
        // 99 by default.
        speed.setRange(1, 2000);
        speed.setValue(1);
        wait.setRange(0, 3000);
        wait.setValue(0);
        // A push button ignores setChecked unless it is checkable.
        preview.setCheckable(true);
        option.setSetProp([this] { log << QStringLiteral("SetProp"); });
    }

    // Collects raw pointers and callbacks that refer to this object. They own nothing, so the
    // result must not be used after the Windows object is gone.
    mdlIniIoEx::Targets targets()
    {
        mdlIniIoEx::Targets t;
        t.option = &option;
        for (size_t i = 0; i < degit.size(); ++i)
            t.Degit[i] = degit[i].get();
        t.TimeDegit = {clock[0].get(), clock[1].get()};
        t.ChimeiCtl = &chimei;
        t.GetFormInfo = [this] {
            return SettingsFile::FormInfo{Twips::fromPixels(form.pos().x()), Twips::fromPixels(form.pos().y())};
        };
        // Moves the form to the nearest whole pixel, so a place that is no multiple of 15 reads
        // back changed: 100 twips become 7 pixels, then 105 twips.
        t.SetFormInfo = [this](const SettingsFile::FormInfo& place) {
            form.move(Twips::toPixels(place.FormLeft), Twips::toPixels(place.FormTop));
            log << QStringLiteral("form");
        };
        t.frmCtl = &panel;
        t.HScroll1 = {&speed, &wait};
        t.Check2 = &lateNight;
        t.Check4 = &preview;
        t.EntryMode = [this] { return entryMode; };
        t.Frame1_DblClick = [this](int index) {
            entryMode = static_cast<int16_t>(index);
            log << QStringLiteral("entry %1").arg(index);
        };
        t.Option4 = [this](int i) { return backlight.at(static_cast<size_t>(i)); };
        // Logs the picture path and digit colour that the dialog holds at the moment of the call,
        // so a test can see whether they were filled in before the click. The backlight array
        // itself stays as it was.
        t.Option4_Click = [this](int16_t state) {
            log << QStringLiteral("backlight %1 picture=%2 digits=%3")
                       .arg(state)
                       .arg(option.txtSelectPanel(2).text())
                       .arg(option.Command8(0).BackColor(), 6, 16, QLatin1Char('0'));
        };
        t.SetPlgin = [this](const QString& path) {
            log << QStringLiteral("plug-in ") + path;
            return pluginAnswer;
        };
        return t;
    }

    // Builds fresh targets and reads the current state of the windows through them.
    SettingsFile::Settings gathered() { return mdlIniIoEx::gather(targets()); }

    // Declared before option, which receives its address: members are built in this order and
    // destroyed in reverse, so panel outlives the dialog.
    QWidget panel;
    frmOption option{&panel};
    std::array<std::unique_ptr<Q_Degit>, 19> degit;
    std::array<std::unique_ptr<Q_Degit>, 2> clock;
    ChimeiCtl_DX chimei;
    QWidget form;
    QScrollBar speed{Qt::Horizontal};
    QScrollBar wait{Qt::Horizontal};
    QCheckBox lateNight;
    QPushButton preview;
    int16_t entryMode = 0;
    /// What SetPlgin answers: 0 not taken, 2 taken.
    int32_t pluginAnswer = 2;
    // One flag per backlight state, with the first selected at the start.
    std::array<bool, 3> backlight{true, false, false};
    QStringList log;
};

} // namespace IniTest
