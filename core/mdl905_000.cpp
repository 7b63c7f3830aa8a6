// SPDX-License-Identifier: MIT
// The ticket-number labels and the model's defaults.
#include "core/mdl905_000.h"

#include "controls/degit.h"
#include "core/main_window.h"
#include "core/ports.h"
#include "platform/base/runtime_error.h"
#include "platform/dialogs/message_box.h"
#include "platform/gui/fonts.h"
#include "settings/set_prop.h"

#include <QLabel>

#include <new>

namespace mdl905_000 {
namespace {

// Writes numbers and fixed texts into the ticket-number labels of the display window, and puts the
// fare digits and display options into their starting state. SeirikenNumSet leads the labelling:
// writeLabels picks font and numbers by style, numberText turns each number into full-width
// digits, and a failure on the way ends in a message box. SetModelDefaults stores its option
// values and pictures first and has them applied afterwards by the callback it is given.
QString toFullWidth(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // U+0021 … U+007E have their full-width forms at U+FF01 … U+FF5E.
        if (c.unicode() >= 0x21 && c.unicode() <= 0x7E)
            out += QChar(char16_t(c.unicode() - 0x21 + 0xFF01));
        else
            out += c;
    }
    return out;
}

QString errorText(int code, const QString& description)
{
    return QStringLiteral("エラーです！\r\n\r\nコード：") + QString::number(code) + QStringLiteral("\r\n\r\n内容：") +
           description + QStringLiteral("\r\n\r\nモジュール：IniIO-SeirikenNumSet( )");
}

// Style 0 numbers the cells 1 … 18 and style 1 numbers them 0 … 17. From style 2 on, label 1 holds
// a text and numbering starts at label 2: in style 4 label 18 shows 17, in style 5 it shows 18.
void writeLabels(Form1& form, int16_t style, bool lead)
{
    QLabel& first = form.lblSeiriNum(1);
    if (style < 2) {
        first.setFont(Fonts::font(QStringLiteral("Q_NumC2"), 12));
    } else {
        first.setFont(Fonts::font(QStringLiteral("ＭＳ Ｐゴシック"), 12));
        first.setText(firstLabelText(style));
    }

    auto show = [&](int label, int number) { form.lblSeiriNum(label).setText(numberText(number, lead)); };
    if (style == 0) {
        for (int i = 1; i <= kFareCells; ++i)
            show(i, i);
    } else if (style == 1) {
        for (int i = 0; i <= kFareCells - 1; ++i)
            show(i + 1, i);
    } else if (style >= 2 && style <= 11) {
        // Even styles number the cells after the first from 1, odd ones from 2.
        const int offset = style % 2 == 0 ? 0 : 1;
        for (int i = 1; i <= kFareCells - 1; ++i)
            show(i + 1, i + offset);
    }
}

} // namespace

// The zero goes in front before the conversion, so it becomes full-width too: 7 with `lead` gives
// "０７", 12 stays "１２".
QString numberText(int number, bool lead)
{
    QString digits = QString::number(number);
    if (lead && number >= 0 && number < 10)
        digits = QStringLiteral("0") + digits;
    return toFullWidth(digits);
}

QString firstLabelText(int16_t style)
{
    switch (style) {
    case 2:
    case 3:
        return QStringLiteral("な し");
    case 4:
    case 5:
        return QStringLiteral("無 券");
    case 6:
    case 7:
        return QStringLiteral("券なし");
    case 8:
    case 9:
        return QStringLiteral("券無し");
    default:
        return QString();
    }
}

void ZeroFareDigits(Form1& form)
{
    for (int i = 1; i <= kFareCells; ++i)
        form.Degit(i).setValue(int16_t(0));
}

void SeirikenNumSet(Form1& form, int16_t style, int16_t lead)
{
    // Labels already written keep their new texts when a later step fails.
    try {
        writeLabels(form, style, lead != 0);
    } catch (const RuntimeError& error) {
        MsgBox::show({form.messageOwner(), errorText(error.number(), error.description()), QStringLiteral("エラー！"),
                      MsgBox::Icon::Critical, MsgBox::Buttons::Ok});
    } catch (const std::bad_alloc&) {
        // std::bad_alloc carries no code or description of its own, so both come from the
        // program's error codes, and the box looks the same as for a RuntimeError.
        const auto code = ErrorCode::OutOfMemory;
        MsgBox::show({form.messageOwner(), errorText(static_cast<int>(code), errorDescription(code)),
                      QStringLiteral("エラー！"), MsgBox::Icon::Critical, MsgBox::Buttons::Ok});
    }
}

void SetModelDefaults(Form1& form, DisplayOptions& options, const std::function<void()>& setProp)
{
    options.setAutoTicketNumbers(1);
    options.setTicketLabelColor(0, 0xFFFFFF);
    options.setTicketLabelColor(1, 0xC0FFC0);
    options.setTicketLabelColor(2, 0xC0FFC0);

    // All three backlight states start with the one built-in panel.
    const PanelPicture builtIn = form.imgRes(0).picture();
    form.setPicture(builtIn);
    form.imgRes(1).setPicture(builtIn);
    form.imgRes(2).setPicture(builtIn);

    // Last, because applying the options has to find the values and pictures set above.
    setProp();
}

} // namespace mdl905_000
