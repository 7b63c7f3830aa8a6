// SPDX-License-Identifier: MIT
// The display options as plain values, for tests of SetProp, the labels and the backlight.
#pragma once

#include "settings/set_prop.h"

#include <QMap>
#include <QStringList>

#include <array>

class FakeDisplayOptions : public DisplayOptions
{
public:
    int16_t autoTicketNumbers() const override { return check1; }
    void setAutoTicketNumbers(int16_t value) override
    {
        check1 = value;
        writes.append(QStringLiteral("Check1=%1").arg(value));
    }
    int16_t ticketLabelStyle() const override { return combo2; }
    int16_t ticketLabelLeadingZero() const override { return check2; }
    int32_t ticketLabelColor(int i) const override { return command5.at(i); }
    void setTicketLabelColor(int i, int32_t color) override
    {
        command5.at(i) = color;
        writes.append(QStringLiteral("Command5(%1)=%2").arg(i).arg(color, 6, 16, QLatin1Char('0')));
    }
    int32_t digitColor(int i) const override { return command8.at(i); }
    int32_t stopNameColor(int i) const override { return command9.at(i); }
    int16_t stopNameFaceRule() const override { return combo3; }
    int16_t stopNameBold() const override { return check4; }
    int16_t leadInMode() const override { return combo6; }
    int16_t leadInFaceRule() const override { return combo5; }
    int16_t leadInBold() const override { return check5; }
    bool picturePerState() const override { return option3.value(1, false); }
    bool userPicture(int state) const override { return option3.value(kUser[state], false); }
    QString userPicturePath(int i) const override { return panels.value(i); }

    /// Selects "個別に設定する" or the built-in pictures for all states.
    void setEach(bool each)
    {
        option3[0] = !each;
        option3[1] = each;
    }
    /// Selects the user picture (true) or the built-in one for a state.
    void setOwnPicture(int state, bool own)
    {
        static constexpr int builtIn[3] = {7, 3, 4};
        option3[kUser[state]] = own;
        option3[builtIn[state]] = !own;
    }

    // The dialog's defaults before any settings file.
    int16_t check1 = 1;
    int16_t combo2 = 0;
    int16_t check2 = 0;
    std::array<int32_t, 3> command5{0x008000, 0x00C000, 0xC0FFC0};
    std::array<int32_t, 3> command8{0x808080, 0x969696, 0x72D2F8};
    std::array<int32_t, 3> command9{0x808080, 0x00FFFF, 0x00FFFF};
    int16_t combo3 = -1;
    int16_t check4 = 0;
    int16_t combo6 = -1;
    int16_t combo5 = -1;
    int16_t check5 = 0;
    // The dialog's Option3 buttons: 0 built-in for all, 1 each state on its own; per state the user's
    // picture (6, 2, 5) or the built-in one (7, 3, 4).
    static constexpr int kUser[3] = {6, 2, 5};
    QMap<int, bool> option3{{0, true}, {7, true}, {3, true}, {4, true}};
    QMap<int, QString> panels;
    QStringList writes;
};
