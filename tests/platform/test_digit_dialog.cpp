// SPDX-License-Identifier: MIT
// The digit settings dialog and Call_dlg100: ranges, the four zero modes, OK and cancel, the seam.
#include "platform/dialogs/dialog_entries.h"
#include "platform/dialogs/dialog_seam.h"
#include "platform/dialogs/digit_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

// Checks the digit dialog directly and through Call_dlg100, which takes the zero mode, shift and
// fill count by reference and writes them back when it returns 1. Most calls are steered by a seam
// queued beforehand: a driver operates the dialog in the user's place, while an answer replaces
// the dialog altogether. Two tests queue nothing and act from a timer while the real modal dialog
// is open.
class DigitDialogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function and data row, so a driver or answer left unused
    // by a failed test can't reach the next one.
    void cleanup() { DialogSeam::resetAll(); }

    void ranges_followTheDigitCount_data()
    {
        QTest::addColumn<int>("keta");
        QTest::addColumn<int>("shiftMax");
        QTest::addColumn<int>("fillMax");
        QTest::newRow("1") << 1 << 0 << 1;
        QTest::newRow("4") << 4 << 3 << 4;
        // The shift goes up to one less than the digit count, the fill up to the count itself: 15
        // digits give 14 and 15.
        QTest::newRow("15") << 15 << 14 << 15;
        QTest::newRow("0 from a file") << 0 << 0 << 0;
        // Both maxima stop at 0 instead of following the count below it, but the label still shows
        // the -2 as given.
        QTest::newRow("negative from a file") << -2 << 0 << 0;
    }

    void ranges_followTheDigitCount()
    {
        QFETCH(int, keta);
        QFETCH(int, shiftMax);
        QFETCH(int, fillMax);
        DigitDialog dialog(static_cast<int16_t>(keta), 0, 0, 0);
        QCOMPARE(dialog.shiftBox()->minimum(), 0);
        QCOMPARE(dialog.shiftBox()->maximum(), shiftMax);
        QCOMPARE(dialog.fillZeroBox()->minimum(), 0);
        QCOMPARE(dialog.fillZeroBox()->maximum(), fillMax);
        auto* count = dialog.findChild<QLabel*>(QStringLiteral("ketaLabel"));
        QVERIFY(count);
        QVERIFY(count->text().contains(QString::number(keta)));
    }

    void opensOnTheCurrentSettings()
    {
        // The arguments are digit count, zero mode, shift and fill. The last three all differ, so
        // a mix-up between them would show.
        DigitDialog dialog(4, 2, 1, 3);
        QVERIFY(dialog.zeroModeButton(2)->isChecked());
        QCOMPARE(dialog.zeroMode(), int16_t(2));
        QCOMPARE(dialog.shift(), int16_t(1));
        QCOMPARE(dialog.fillZero(), int16_t(3));
        for (int mode = 0; mode < DigitDialog::kZeroModeCount; ++mode)
            QCOMPARE(dialog.zeroModeButton(mode)->text(), DigitDialog::zeroModeText(mode));
        // The modes run from 0 to 3; a number past them gives an empty text.
        QVERIFY(DigitDialog::zeroModeText(4).isEmpty());
    }

    void zeroModeChoice_isHandedBackOnOk_data()
    {
        QTest::addColumn<int>("mode");
        for (int mode = 0; mode < DigitDialog::kZeroModeCount; ++mode)
            QTest::addRow("mode %d", mode) << mode;
    }

    void zeroModeChoice_isHandedBackOnOk()
    {
        QFETCH(int, mode);
        // Queued before the call, since Call_dlg100 returns only when the dialog is done. The mode
        // is captured by value.
        DigitDialogSeam::setNextDriver([mode](DigitDialog& dialog) {
            QTest::mouseClick(dialog.zeroModeButton(mode), Qt::LeftButton);
            dialog.shiftBox()->setValue(2);
            dialog.fillZeroBox()->setValue(4);
            QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        });
        // Starts on a mode other than the one to be chosen, so the check can't pass on an
        // untouched value: mode 0 starts from 1, the others from 0.
        int16_t zeroMode = mode == 0 ? 1 : 0;
        int16_t shift = 0;
        int16_t fillZero = 0;
        QCOMPARE(Call_dlg100(nullptr, 4, zeroMode, shift, fillZero), 1);
        QCOMPARE(zeroMode, int16_t(mode));
        QCOMPARE(shift, int16_t(2));
        QCOMPARE(fillZero, int16_t(4));
    }

    void cancel_handsBackTheValuesItWasGiven()
    {
        DigitDialogSeam::setNextDriver([](DigitDialog& dialog) {
            QTest::mouseClick(dialog.zeroModeButton(3), Qt::LeftButton);
            dialog.shiftBox()->setValue(3);
            QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        });
        int16_t zeroMode = 1;
        int16_t shift = 1;
        int16_t fillZero = 2;
        // Only "not 1" is checked, as that is what tells a cancel from OK. The references keep 1,
        // 1 and 2 although the driver had changed the mode and the shift.
        QVERIFY(Call_dlg100(nullptr, 4, zeroMode, shift, fillZero) != 1);
        QCOMPARE(zeroMode, int16_t(1));
        QCOMPARE(shift, int16_t(1));
        QCOMPARE(fillZero, int16_t(2));
    }

    void valuesOutsideTheChoices_areKeptOrShownAtTheRangeEnd()
    {
        // A negative zero mode (allowed by the control) selects nothing and stays unless changed;
        // a shift past the cells shows as the last cell.
        DigitDialogSeam::setNextDriver([](DigitDialog& dialog) {
            for (int mode = 0; mode < DigitDialog::kZeroModeCount; ++mode)
                QVERIFY(!dialog.zeroModeButton(mode)->isChecked());
            QCOMPARE(dialog.shiftBox()->value(), 3);
            QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        });
        int16_t zeroMode = -1;
        int16_t shift = 9;
        int16_t fillZero = -4;
        QCOMPARE(Call_dlg100(nullptr, 4, zeroMode, shift, fillZero), 1);
        // OK writes back what the dialog shows. The mode stays -1 because no button was chosen,
        // while the shift of 9 returns as 3 and the fill of -4 as 0.
        QCOMPARE(zeroMode, int16_t(-1));
        QCOMPARE(shift, int16_t(3));
        QCOMPARE(fillZero, int16_t(0));
    }

    void answerSeam_seesTheCallAndWritesBack()
    {
        QWidget owner;
        QWidget* seen = nullptr;
        DigitDialogSeam::setNextAnswer(
            [&seen](QWidget* o, int16_t keta, int16_t& zeroMode, int16_t& shift, int16_t& fillZero) -> int32_t {
                seen = o;
                // Passes the digit count out through the zero mode, so the 2 checked below shows
                // that the argument arrived.
                zeroMode = static_cast<int16_t>(keta);
                shift = 7;
                fillZero = -1;
                return 5;
            });
        QCOMPARE(DigitDialogSeam::pending(), 1);
        int16_t zeroMode = 0;
        int16_t shift = 0;
        int16_t fillZero = 0;
        // The answer's result and values come back as they are, without the dialog's ranges: with
        // 2 digits a shift of 7 and a fill of -1 would not be possible there.
        QCOMPARE(Call_dlg100(&owner, 2, zeroMode, shift, fillZero), 5);
        QCOMPARE(seen, &owner);
        QCOMPARE(zeroMode, int16_t(2));
        QCOMPARE(shift, int16_t(7));
        QCOMPARE(fillZero, int16_t(-1));
        // An answer is used up by one call.
        QCOMPARE(DigitDialogSeam::pending(), 0);
    }

    void modalDialog_acceptedByTheUser_returnsOne()
    {
        QWidget owner;
        owner.show();
        // Set before the call because Call_dlg100 blocks. The timer fires in the dialog's own
        // event loop, when it is the active modal widget.
        QTimer::singleShot(0, &owner, [] {
            auto* dialog = qobject_cast<DigitDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QVERIFY(dialog->isVisible());
            QTest::mouseClick(dialog->zeroModeButton(2), Qt::LeftButton);
            dialog->fillZeroBox()->setValue(3);
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        });
        int16_t zeroMode = 0;
        int16_t shift = 0;
        int16_t fillZero = 0;
        QCOMPARE(Call_dlg100(&owner, 4, zeroMode, shift, fillZero), 1);
        QCOMPARE(zeroMode, int16_t(2));
        QCOMPARE(fillZero, int16_t(3));
        // The owner outlives the call, so a dialog left as its child would pile up with each use.
        QVERIFY(owner.findChildren<DigitDialog*>().isEmpty());
    }

    void ownerClosedDuringTheDialog_isACancel()
    {
        // On the heap because the timer deletes it while the dialog is open. The QPointer turns
        // null at that moment, which is checked after the call.
        QPointer<QWidget> owner = new QWidget;
        owner->show();
        QTimer::singleShot(0, owner.data(), [&owner] { delete owner.data(); });
        int16_t zeroMode = 1;
        int16_t shift = 2;
        int16_t fillZero = 3;
        // Call_dlg100 has to survive losing the owner in mid-call. It reports no OK and leaves the
        // three values alone.
        QVERIFY(Call_dlg100(owner, 4, zeroMode, shift, fillZero) != 1);
        QVERIFY(!owner);
        QCOMPARE(zeroMode, int16_t(1));
        QCOMPARE(shift, int16_t(2));
        QCOMPARE(fillZero, int16_t(3));
    }
};

QTEST_MAIN(DigitDialogTest)
#include "test_digit_dialog.moc"
