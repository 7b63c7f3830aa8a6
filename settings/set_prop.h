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

/// The options of the display's look, read from the options dialog at the moment of use. Colours
/// are 0x00BBGGRR; a list with nothing selected reads −1. States are 0 OFF, 1 ON1, 2 ON2.
class DisplayOptions
{
public:
    virtual ~DisplayOptions() = default;
    /// "整理券番号自動表示機能を使用": 0 unticked, 1 ticked.
    virtual int16_t autoTicketNumbers() const = 0;
    virtual void setAutoTicketNumbers(int16_t value) = 0;
    /// The numbering style of the ticket-number labels, and a leading zero for one-digit numbers.
    virtual int16_t ticketLabelStyle() const = 0;
    virtual int16_t ticketLabelLeadingZero() const = 0;
    /// The ticket-number labels' text colour in a backlight state.
    virtual int32_t ticketLabelColor(int state) const = 0;
    virtual void setTicketLabelColor(int state, int32_t color) = 0;
    /// The digits' colours: 0 back, 1 unlit, 2 lit.
    virtual int32_t digitColor(int i) const = 0;
    /// The stop name's colours: 0 back, 1 text, 2 lead-in.
    virtual int32_t stopNameColor(int i) const = 0;
    /// The stop name's face rule and bold.
    virtual int16_t stopNameFaceRule() const = 0;
    virtual int16_t stopNameBold() const = 0;
    /// The lead-in mode, the lead-in's face rule and bold.
    virtual int16_t leadInMode() const = 0;
    virtual int16_t leadInFaceRule() const = 0;
    virtual int16_t leadInBold() const = 0;
    /// True when the panel picture is chosen for each state on its own ("個別に設定する").
    virtual bool picturePerState() const = 0;
    /// True when a state, chosen on its own, shows the user's picture rather than the built-in one.
    virtual bool userPicture(int state) const = 0;
    /// The user's picture of a state.
    virtual QString userPicturePath(int state) const = 0;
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
