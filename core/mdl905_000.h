// SPDX-License-Identifier: MIT
// What is particular to display model 905: eighteen fare cells with a ticket-number label above
// each, the twelve numbering styles of those labels, and the model's defaults at startup.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class DisplayOptions;
class Form1;

namespace mdl905_000 {

/// Sets the eighteen fare digits to 0.
void ZeroFareDigits(Form1& form);

/// Writes the ticket numbers into the eighteen labels in numbering style 0 … 11, with a leading
/// zero for one-digit numbers when `lead` is not 0. A style outside 0 … 11 writes no number.
void SeirikenNumSet(Form1& form, int16_t style, int16_t lead);

/// The labels shown, their colours for the three backlight states, the built-in panel picture in
/// all three states; then applies every option once through `setProp`.
void SetModelDefaults(Form1& form, DisplayOptions& options, const std::function<void()>& setProp);

/// A ticket number as a label shows it: full-width digits, two at least with the leading zero.
QString numberText(int number, bool lead);

/// The text of label 1 for a style of 2 or more ("な し", "無 券", …; empty from 10 on).
QString firstLabelText(int16_t style);

} // namespace mdl905_000
