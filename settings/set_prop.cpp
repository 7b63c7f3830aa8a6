// SPDX-License-Identifier: MIT
// SetProp in the order the display expects: labels, digits, clock digits, stop name, backlight.
#include "settings/set_prop.h"

#include "controls/chimei.h"
#include "controls/degit.h"

#include <QLabel>
#include <QPalette>

namespace LabelColor {

void set(QLabel& label, int32_t color)
{
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, OleColor::toQColor(color));
    label.setPalette(palette);
}

int32_t get(const QLabel& label)
{
    return OleColor::fromQColor(label.palette().color(QPalette::WindowText));
}

} // namespace LabelColor

namespace {

constexpr int kCells = 18;

void colourDigit(Q_Degit& digit, const DisplayOptions& options)
{
    digit.setBackColor(options.digitColor(0));
    digit.setBaseForeColor(options.digitColor(1));
    digit.setDegitForeColor(options.digitColor(2));
}

} // namespace

void SetProp(const DisplayOptions& options, const SetPropTargets& targets)
{
    // Labels shown or hidden; their texts and colours are written either way.
    const bool shown = options.autoTicketNumbers() != 0;
    for (int i = 1; i <= kCells; ++i)
        targets.lblSeiriNum[i]->setVisible(shown);

    // Numbering style.
    targets.SeirikenNumSet(options.ticketLabelStyle(), options.ticketLabelLeadingZero());

    // The colour of the selected backlight state; black when none is selected.
    int32_t color = 0;
    for (int s = 0; s <= 2; ++s) {
        if (targets.Option4(s))
            color = options.ticketLabelColor(s);
    }
    for (int i = 1; i <= kCells; ++i)
        LabelColor::set(*targets.lblSeiriNum[i], color);

    // Every segment digit, the hidden clock digits included.
    for (int i = 1; i <= kCells; ++i)
        colourDigit(*targets.Degit[i], options);
    for (Q_Degit* clock : targets.TimeDegit)
        colourDigit(*clock, options);

    // The stop-name display. The writes do not redraw; the next SetChimei shows them.
    ChimeiCtl_DX& chimei = *targets.ChimeiCtl;
    chimei.setBackColor(options.stopNameColor(0));
    chimei.setForeColor(options.stopNameColor(1));
    chimei.setFontMode(options.stopNameFaceRule());
    chimei.setFontBold(options.stopNameBold() == 1);
    chimei.setTsugiwaMode(options.leadInMode());
    chimei.setTsugiwaColor(options.stopNameColor(2));
    chimei.setTsugiwaFontMode(options.leadInFaceRule());
    chimei.setTsugiwaBold(options.leadInBold() == 1);

    // The backlight handler for the state selected on the panel (ON2 when none is), which puts
    // that state's picture behind the display and colours the labels once more.
    int16_t state = 2;
    if (targets.Option4(0))
        state = 0;
    else if (targets.Option4(1))
        state = 1;
    targets.Option4_Click(state);
}
