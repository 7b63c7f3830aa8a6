// SPDX-License-Identifier: MIT
// The digit settings dialog behind Call_dlg100: zero display, shift and zero fill of a segment digit
// control. Tests and hosts can answer it without a modal loop through DigitDialogSeam.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>

class QButtonGroup;
class QPushButton;
class QRadioButton;
class QSpinBox;

class DigitDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DigitDialog)

public:
    static constexpr int kZeroModeCount = 4;

    /// Opens with the control's digit count and its current settings. A zero mode outside 0 … 3
    /// selects no choice and is kept unless the user picks one; a shift or fill outside the ranges
    /// (0 … count − 1, 0 … count) is shown at the nearest end of its range.
    DigitDialog(int16_t keta, int16_t zeroMode, int16_t shift, int16_t fillZero, QWidget* parent = nullptr);
    ~DigitDialog() override;

    int16_t keta() const { return m_keta; }
    /// The settings as the controls hold them now.
    int16_t zeroMode() const;
    int16_t shift() const;
    int16_t fillZero() const;

    /// The words for a zero mode 0 … 3 (empty for any other).
    static QString zeroModeText(int mode);

    // The controls, so tests can work the dialog as a user would; a const dialog hands out const
    // controls.
    QRadioButton* zeroModeButton(int mode);
    const QRadioButton* zeroModeButton(int mode) const;
    QSpinBox* shiftBox() { return m_shift; }
    const QSpinBox* shiftBox() const { return m_shift; }
    QSpinBox* fillZeroBox() { return m_fillZero; }
    const QSpinBox* fillZeroBox() const { return m_fillZero; }
    QPushButton* okButton() { return m_ok; }
    const QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() { return m_cancel; }
    const QPushButton* cancelButton() const { return m_cancel; }

private:
    int16_t m_keta = 0;
    int16_t m_initialZeroMode = 0;
    QButtonGroup* m_zeroModes = nullptr;
    QSpinBox* m_shift = nullptr;
    QSpinBox* m_fillZero = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

namespace DigitDialogSeam {

/// Answers one Call_dlg100 in place of the dialog: receives the call's arguments, may change the
/// three values and returns the result.
using Answer =
    std::function<int32_t(QWidget* owner, int16_t keta, int16_t& zeroMode, int16_t& shift, int16_t& fillZero)>;
/// Works the real dialog for one call instead of the user: set its controls, then accept() or
/// reject() it. The dialog is never shown.
using Driver = std::function<void(DigitDialog& dialog)>;

/// Queues the answer of the next call. While anything is queued no dialog is shown.
void setNextAnswer(Answer answer);
void setNextDriver(Driver driver);
/// Queued answers not used yet.
int pending();
/// Drops the queue.
void clear();

} // namespace DigitDialogSeam
