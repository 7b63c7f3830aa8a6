// SPDX-License-Identifier: MIT
// SetProp: pushes the options that set the look of the main display from the options dialog into
// the display's controls. The display is handed over as a small set of targets, so this folder does
// not depend on the windows that hold them.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class ChimeiCtl_DX;
class QLabel;
class Q_Degit;

/// The options of the display's look, read from the options dialog's controls at the moment of use.
/// Colours are 0x00BBGGRR; a list with nothing selected reads −1.
class DisplayOptions
{
public:
    virtual ~DisplayOptions() = default;
    /// Check1 "整理券番号自動表示機能を使用": 0 unticked, 1 ticked.
    virtual int16_t Check1() const = 0;
    virtual void setCheck1(int16_t value) = 0;
    /// Combo2, the numbering style of the ticket-number labels.
    virtual int16_t Combo2() const = 0;
    /// Check2, a leading zero for one-digit ticket numbers.
    virtual int16_t Check2() const = 0;
    /// Command5(i): the labels' text colour for backlight OFF, ON1, ON2.
    virtual int32_t Command5(int i) const = 0;
    virtual void setCommand5(int i, int32_t color) = 0;
    /// Command8(i): the digits' back colour, unlit colour and lit colour.
    virtual int32_t Command8(int i) const = 0;
    /// Command9(i): the stop name's back colour, text colour and lead-in colour.
    virtual int32_t Command9(int i) const = 0;
    /// Combo3, the stop name's face rule; Check4 its bold.
    virtual int16_t Combo3() const = 0;
    virtual int16_t Check4() const = 0;
    /// Combo6, the lead-in mode; Combo5 the lead-in's face rule; Check5 its bold.
    virtual int16_t Combo6() const = 0;
    virtual int16_t Combo5() const = 0;
    virtual int16_t Check5() const = 0;
    /// Option3(i) selected: 0 built-in pictures for every state, 1 each state set on its own,
    /// then the per-state choices (7/6 OFF built-in/user, 3/2 ON1, 4/5 ON2).
    virtual bool Option3(int i) const = 0;
    /// txtSelectPanel(i): the user picture of backlight state i.
    virtual QString txtSelectPanel(int i) const = 0;
};

/// What SetProp writes and calls on the display and the operator panel.
struct SetPropTargets
{
    std::array<QLabel*, 19> lblSeiriNum{}; ///< 1 … 18 are the ticket-number labels
    std::array<Q_Degit*, 19> Degit{};      ///< 1 … 18 are the fare cells
    std::array<Q_Degit*, 2> TimeDegit{};
    ChimeiCtl_DX* ChimeiCtl = nullptr;
    /// mdl905_000.SeirikenNumSet(style, leading zero).
    std::function<void(int16_t, int16_t)> SeirikenNumSet;
    /// frmCtl.Option4(i) selected, i = 0 OFF, 1 ON1, 2 ON2.
    std::function<bool(int)> Option4;
    /// frmCtl.Option4_Click(state): the backlight handler.
    std::function<void(int16_t)> Option4_Click;
};

/// Applies every display option once, in a fixed order; keeps no state.
void SetProp(const DisplayOptions& options, const SetPropTargets& targets);

/// The text colour of a label (0x00BBGGRR).
namespace LabelColor {
void set(QLabel& label, int32_t color);
int32_t get(const QLabel& label);
} // namespace LabelColor
