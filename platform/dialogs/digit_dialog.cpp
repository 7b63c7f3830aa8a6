// SPDX-License-Identifier: MIT
// Call_dlg100 and the digit settings dialog.
#include "platform/dialogs/digit_dialog.h"

#include "platform/dialogs/dialog_entries.h"
#include "platform/dialogs/dialog_seam.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

// Builds the digit settings dialog and answers Call_dlg100 with it. A call first takes the oldest
// entry of the seam's queue, and only when there is none does it run the dialog modally. A queued
// driver works on a real DigitDialog without that loop. Both dialog paths copy the three values
// back only after acceptance, so a cancelled dialog leaves the caller's variables as they were.
DigitDialog::DigitDialog(int16_t keta, int16_t zeroMode, int16_t shift, int16_t fillZero, QWidget* parent)
    : QDialog(parent), m_keta(keta), m_initialZeroMode(zeroMode)
{
    setWindowTitle(QStringLiteral("桁表示の設定"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setModal(true);

    // A digit count that came unchecked from stored settings may be 0 or negative: empty ranges then.
    const int shiftMax = std::max(0, keta - 1);
    // The type is named because keta is an int16_t and std::max needs both arguments alike; keta -
    // 1 above is already an int.
    const int fillMax = std::max<int>(0, keta);

    auto* count = new QLabel(QStringLiteral("%1 桁").arg(keta), this);
    count->setObjectName(QStringLiteral("ketaLabel"));

    auto* zeroBox = new QGroupBox(QStringLiteral("ゼロの表示"), this);
    auto* zeroLayout = new QVBoxLayout(zeroBox);
    m_zeroModes = new QButtonGroup(this);
    for (int mode = 0; mode < kZeroModeCount; ++mode) {
        auto* button = new QRadioButton(zeroModeText(mode), zeroBox);
        // The mode serves as the button's id, which lets zeroMode() read the choice straight from
        // checkedId().
        m_zeroModes->addButton(button, mode);
        zeroLayout->addWidget(button);
    }
    // The range test also guards the pointer: button() returns null for an id that was never
    // added.
    if (zeroMode >= 0 && zeroMode < kZeroModeCount)
        m_zeroModes->button(zeroMode)->setChecked(true);

    m_shift = new QSpinBox(this);
    // With 4 digits the range is 0 to 3, so a stored shift of 7 is shown as 3, and OK hands back
    // 3, not 7.
    m_shift->setRange(0, shiftMax);
    m_shift->setValue(shift);
    m_shift->setSuffix(QStringLiteral(" 桁"));
    // Qt shows this text in place of the minimum value, so it stands for 0 only as long as the
    // range starts at 0.
    m_shift->setSpecialValueText(QStringLiteral("しない"));

    m_fillZero = new QSpinBox(this);
    // The fill may cover every digit, one more than the shift allows: 0 to 4 for 4 digits.
    m_fillZero->setRange(0, fillMax);
    m_fillZero->setValue(fillZero);
    m_fillZero->setSuffix(QStringLiteral(" 桁"));
    m_fillZero->setSpecialValueText(QStringLiteral("しない"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("桁数:"), count);
    form->addRow(QStringLiteral("左へずらす桁数:"), m_shift);
    form->addRow(QStringLiteral("先頭を0で埋める桁数:"), m_fillZero);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    m_ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(zeroBox);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

DigitDialog::~DigitDialog() = default;

int16_t DigitDialog::zeroMode() const
{
    const int id = m_zeroModes->checkedId();
    // checkedId() is -1 while no button is checked, which happens when the dialog opened with a
    // mode outside the choices; that mode is then returned unchanged.
    return id >= 0 ? static_cast<int16_t>(id) : m_initialZeroMode;
}

int16_t DigitDialog::shift() const
{
    return static_cast<int16_t>(m_shift->value());
}

int16_t DigitDialog::fillZero() const
{
    return static_cast<int16_t>(m_fillZero->value());
}

QString DigitDialog::zeroModeText(int mode)
{
    switch (mode) {
    case 0:
        return QStringLiteral("0 と空白は何も表示しない");
    case 1:
        return QStringLiteral("0 と空白は「0」を表示する");
    case 2:
        return QStringLiteral("−1 で「0」を表示し、0 は何も表示しない");
    case 3:
        return QStringLiteral("−1・0・空白はどれも「0」を表示する");
    default:
        return {};
    }
}

// Null for a mode without a button, since qobject_cast passes a null pointer through.
QRadioButton* DigitDialog::zeroModeButton(int mode)
{
    return qobject_cast<QRadioButton*>(m_zeroModes->button(mode));
}

const QRadioButton* DigitDialog::zeroModeButton(int mode) const
{
    return qobject_cast<const QRadioButton*>(m_zeroModes->button(mode));
}

namespace DigitDialogSeam {
namespace {

DialogSeam::AnswerQueue<Answer>& queue()
{
    // Living in DialogSeam's state, the queue is also emptied by resetAll(), and so by a Guard.
    return DialogSeam::state<DialogSeam::AnswerQueue<Answer>>();
}

} // namespace

void setNextAnswer(Answer answer)
{
    queue().push(std::move(answer));
}

void setNextDriver(Driver driver)
{
    queue().push([driver = std::move(driver)](QWidget* owner, int16_t keta, int16_t& zeroMode, int16_t& shift,
                                              int16_t& fillZero) -> int32_t {
        DigitDialog dialog(keta, zeroMode, shift, fillZero, owner);
        if (driver)
            driver(dialog);
        // accept() and reject() set the result without a running loop. A driver that calls
        // neither, or an empty one, leaves it at Rejected, and the call returns 0.
        if (dialog.result() != QDialog::Accepted)
            return 0;
        zeroMode = dialog.zeroMode();
        shift = dialog.shift();
        fillZero = dialog.fillZero();
        return 1;
    });
}

int pending()
{
    return queue().size();
}

void clear()
{
    queue() = {};
}

} // namespace DigitDialogSeam

int32_t Call_dlg100(QWidget* owner, int16_t keta, int16_t& zeroMode, int16_t& shift, int16_t& fillZero)
{
    // take() removes the entry, so each answer serves one call. An empty function counts as a
    // cancel, because calling it would throw.
    if (const std::optional<DigitDialogSeam::Answer> answer = DigitDialogSeam::queue().take())
        return *answer ? (*answer)(owner, keta, zeroMode, shift, fillZero) : 0;
    // On the heap and watched: closing the owner's window during the dialog's loop deletes the dialog.
    QPointer<DigitDialog> dialog = new DigitDialog(keta, zeroMode, shift, fillZero, owner);
    const int code = dialog->exec();
    // The pointer is null if the dialog was deleted inside exec(), so this test has to come before
    // any use of it, whatever the code says.
    if (!dialog)
        return 0;
    int32_t result = 0;
    if (code == QDialog::Accepted) {
        zeroMode = dialog->zeroMode();
        shift = dialog->shift();
        fillZero = dialog->fillZero();
        result = 1;
    }
    // Deleted only after the values are read from its controls; otherwise a dialog with an owner
    // would stay alive until the owner goes.
    delete dialog;
    return result;
}
