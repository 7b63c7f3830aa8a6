// SPDX-License-Identifier: MIT
// The options dialog as one table: every control with its kind, container, place and size in
// twips, caption (a list's fixed items, one a line) and design value. The dialog is built from it.
#pragma once

#include "platform/gui/form_builder.h"

#include <QRect>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <span>

namespace OptionLayout {

/// The indexes of txtSelectSound (and cmdSelectSound) that the dialog has: KeitouSound and
/// ResetSound (0, 1), PreSound … PreSound3 (3 … 6), StepSound … StepSound3 (7 … 10). There is no 2.
inline constexpr std::array<int, 10> kSoundFileBoxes{0, 1, 3, 4, 5, 6, 7, 8, 9, 10};

enum class Kind : uint8_t
{
    Frame,        ///< QGroupBox; an empty caption draws the box alone
    Label,        ///< QLabel, wrapped, top-left
    TextBox,      ///< QLineEdit
    Button,       ///< QPushButton
    ColorButton,  ///< OptionControls::ColorButton; `color` is its design colour
    CheckBox,     ///< OptionControls::CheckBox
    OptionButton, ///< OptionControls::OptionButton; the buttons of one container form a group
    PushOption,   ///< OptionControls::PushOption; the buttons of one container form a group
    DropDown,     ///< OptionControls::DropDownList
    ListBox,      ///< QListWidget
    CommentBox,   ///< read-only QPlainTextEdit with a vertical scroll bar; `color` is its background
    Degit,        ///< Q_Degit
};

enum Flag : uint8_t
{
    NoFlag = 0,
    Set = 1, ///< ticked, selected
    Disabled = 2,
    Hidden = 4,
    Opaque = 8,  ///< a label or check box painted in `color`
    Framed = 16, ///< a label with a sunken border
};

struct ControlSpec
{
    Kind kind;
    QStringView name;
    int index;          ///< −1 for a control that is not part of an array
    QStringView parent; ///< empty: the dialog itself
    int parentIndex;
    int left, top, width, height; ///< twips
    QStringView caption;
    uint8_t flags = NoFlag;
    int32_t color = 0; ///< 0x00BBGGRR
};

/// Every control in the order of creation: containers before their contents, and a later control
/// lies over an earlier one.
std::span<const ControlSpec> controls();

using FormBuilder::controlKey;

/// The control's place in pixels inside its container (15 twips a pixel).
QRect pixelRect(const ControlSpec& spec);

/// The dialog's client size: 9570 × 5610 twips.
inline constexpr int kDialogWidthTwips = 9570;
inline constexpr int kDialogHeightTwips = 5610;

/// The options dialog's background, 0xC0C0C0.
inline constexpr int32_t kBackColor = 0xC0C0C0;

} // namespace OptionLayout
