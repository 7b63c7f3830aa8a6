// SPDX-License-Identifier: MIT
// Tests of Form1: where its controls are, the built-in picture under them, the drag, the digit
// settings for the whole grid, the clock tick and the window's place in twips.
#include "controls/chimei.h"
#include "controls/degit.h"
#include "core/main_window.h"
#include "core/panel_artwork.h"
#include "platform/dialogs/digit_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

namespace {

/// The dark ticket-number strip and the lighter stop-name field of the built-in picture.
bool isDarkStrip(QColor c)
{
    return c.red() < 30 && c.green() < 30 && c.blue() < 30;
}

// Delivers the event straight to the target, without Qt's search for the child under the point.
// The global position is worked out from where the target is at the time of the call, so it shifts
// once the window has moved. In a move event `button` is Qt::NoButton and the held button is in
// `buttons`; in a release it is the reverse.
void sendMouse(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    const QPointF global = target->mapToGlobal(QPointF(local));
    QMouseEvent event(type, QPointF(local), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

// Each test creates its own Form1 and reads its state directly, mostly without showing it; the
// window is shown where dragging, clicking or closing needs it. Dialog answers are the exception
// to this isolation: DigitDialogSeam keeps them outside the form, so a test that queues one must
// see it used or clear it before it ends.
class MainWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void window_isBorderlessAndOfTheGivenSize()
    {
        Form1 form;
        QCOMPARE(form.size(), QSize(543, 283));
        QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(form.ChimeiCtl().geometry(), QRect(80, 18, 432, 56));
        // The fare cells are numbered 1 to 18. Element 0 of both arrays exists but stays hidden,
        // so loops over the grid start at 1.
        QVERIFY(form.Degit(0).isHidden());
        QVERIFY(form.lblSeiriNum(0).isHidden());
        QCOMPARE(form.TimeDegit(0).geometry(), QRect(363, 2, 26, 20));
        QCOMPARE(form.TimeDegit(1).geometry(), QRect(390, 2, 26, 20));
        QVERIFY(form.TimeDegit(0).isHidden() && form.TimeDegit(1).isHidden());
        QCOMPARE(form.TimeDegit(0).Keta(), int16_t(2));
        QVERIFY(!form.Timer1().isActive());
        QCOMPARE(form.Timer1().interval(), 1000);
    }

    // The cells run row by row, six to a row, with digits at y 121, 172 and 224. A label sits 12
    // pixels right of its digit and 18 above it, except in cell 13, where 870 / 15 gives 58
    // instead of 59.
    void fareCells_sitInTheirGrid_data()
    {
        QTest::addColumn<int>("cell");
        QTest::addColumn<QPoint>("digit");
        QTest::addColumn<QPoint>("label");
        // Twips ÷ 15, rounded: 1923 → 128, 4359 → 291, 2103 → 140, 885 → 59.
        QTest::newRow("1") << 1 << QPoint(47, 121) << QPoint(59, 103);
        QTest::newRow("2") << 2 << QPoint(128, 121) << QPoint(140, 103);
        // 4359 / 15 is 290.6, so cutting off the fraction instead of rounding would place this
        // digit at 290.
        QTest::newRow("4") << 4 << QPoint(291, 121) << QPoint(303, 103);
        QTest::newRow("6") << 6 << QPoint(453, 121) << QPoint(465, 103);
        QTest::newRow("8") << 8 << QPoint(128, 172) << QPoint(140, 154);
        QTest::newRow("11") << 11 << QPoint(372, 172) << QPoint(384, 154);
        QTest::newRow("13 label at 870") << 13 << QPoint(47, 224) << QPoint(58, 206);
        QTest::newRow("15") << 15 << QPoint(209, 224) << QPoint(221, 206);
        QTest::newRow("18") << 18 << QPoint(453, 224) << QPoint(465, 206);
    }
    void fareCells_sitInTheirGrid()
    {
        QFETCH(int, cell);
        QFETCH(QPoint, digit);
        QFETCH(QPoint, label);
        Form1 form;
        QCOMPARE(form.Degit(cell).geometry(), QRect(digit, QSize(76, 29)));
        QCOMPARE(form.lblSeiriNum(cell).geometry(), QRect(label, QSize(52, 16)));
        QCOMPARE(form.Degit(cell).DegitSize(), int16_t(2));
        QCOMPARE(form.Degit(cell).DegitStyle(), int16_t(1));
        QCOMPARE(form.Degit(cell).Keta(), int16_t(4));
        QVERIFY(form.lblSeiriNum(cell).isHidden());
    }

    void builtInPicture_linesUpWithTheControls()
    {
        const QImage art = PanelArtwork::builtIn();
        QCOMPARE(art.size(), QSize(544, 284));
        // Black bands at the top and the bottom.
        QCOMPARE(art.pixelColor(272, 1), QColor(Qt::black));
        QCOMPARE(art.pixelColor(272, 282), QColor(Qt::black));
        for (int cell = 1; cell <= 18; ++cell) {
            const QRect label = PanelGeometry::labelRect(cell);
            // The dark strip reaches past the label on both sides, so no face shows beside it.
            QVERIFY2(isDarkStrip(art.pixelColor(label.left() - 1, label.center().y())),
                     qPrintable(QString::number(cell)));
            // QRect::right() is the last column inside the rectangle, so right() + 1 is the first
            // one beside the label, just as left() - 1 is on the other side.
            QVERIFY(isDarkStrip(art.pixelColor(label.right() + 1, label.center().y())));
            // A bezel frames the digit's field one pixel outside it.
            const QRect digit = PanelGeometry::degitRect(cell);
            QVERIFY(art.pixelColor(digit.left() - 1, digit.center().y()).red() > 60);
        }
        // The lighter field shows in a margin around the stop-name control, within its box.
        const QRect name = PanelGeometry::kChimeiRect;
        // Two pixels outside the control must show the lighter field, with the same colour at the
        // opposite corner; five pixels outside must already be dark. The field's left edge
        // therefore lies between those two points.
        const QColor field = art.pixelColor(name.left() - 2, name.center().y());
        QVERIFY(field.red() > 70 && field == art.pixelColor(name.right() + 2, name.top() - 2));
        QVERIFY(art.pixelColor(name.left() - 5, name.center().y()).red() < 40);
    }

    void background_isDrawnAtItsOwnSizeFromTheTopLeft()
    {
        Form1 form;
        QImage picture(544, 284, QImage::Format_RGB32);
        picture.fill(QColor(0, 0, 255));
        // The picture is one pixel wider and taller than the form, so its last pixel, at (543,
        // 283), must not show. If the picture were shrunk to fit, red would reach the form's own
        // last pixel at (542, 282), which is checked to be pure blue.
        picture.setPixelColor(543, 283, Qt::red);
        form.setPicture(picture);
        const QImage shot = form.grab().toImage();
        QCOMPARE(shot.size(), QSize(543, 283));
        QCOMPARE(shot.pixelColor(300, 90), QColor(0, 0, 255));
        QCOMPARE(shot.pixelColor(542, 282), QColor(0, 0, 255)); // the last column and row are cut off
    }

    void leftDrag_movesTheWindow_otherButtonsDoNot_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("moves");
        QTest::newRow("left") << int(Qt::LeftButton) << true;
        QTest::newRow("right") << int(Qt::RightButton) << false;
        QTest::newRow("middle") << int(Qt::MiddleButton) << false;
    }
    void leftDrag_movesTheWindow_otherButtonsDoNot()
    {
        QFETCH(int, button);
        QFETCH(bool, moves);
        Form1 form;
        form.move(100, 100);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const auto b = static_cast<Qt::MouseButton>(button);
        // Row 90 lies below the stop-name control, which ends at row 73, and above the first
        // labels at row 103, so the press lands on bare picture.
        const QPoint start(300, 90);
        // Read after the window is exposed, so a place given to it on showing counts as the start
        // rather than as a drag.
        const QPoint before = form.pos();
        sendMouse(&form, QEvent::MouseButtonPress, start, b, b);
        sendMouse(&form, QEvent::MouseMove, start + QPoint(40, 25), Qt::NoButton, b);
        // After a left drag the window has already moved by (40, 25), so this point maps to a
        // global position (80, 50) from the press. The expected place counts the move event only;
        // the release must not shift the window again.
        sendMouse(&form, QEvent::MouseButtonRelease, start + QPoint(40, 25), b, Qt::NoButton);
        QCOMPARE(form.pos(), moves ? before + QPoint(40, 25) : before);
    }

    void pressOnADigit_doesNotDragTheWindow()
    {
        Form1 form;
        form.move(100, 100);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QPoint before = form.pos();
        const QPoint onDigit = PanelGeometry::degitRect(5).center();
        // The events go to the form itself, with a point inside digit 5, so it is the form's own
        // handling that must refuse to start a drag there.
        sendMouse(&form, QEvent::MouseButtonPress, onDigit, Qt::LeftButton, Qt::LeftButton);
        sendMouse(&form, QEvent::MouseMove, onDigit + QPoint(30, 0), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(form.pos(), before);
    }

    // The double-click goes through the digit widget, so this also covers its connection to the
    // form; the next two tests call Degit_DblClick directly. The digits get different values, 10
    // to 180, to show that only the format is copied and each value stays.
    void digitDoubleClick_confirmed_copiesTheFormatToAllEighteen()
    {
        Form1 form;
        QWidget panel;
        form.setOperatorPanel(panel);
        for (int i = 1; i <= 18; ++i)
            form.Degit(i).setValue(i * 10);
        // Starts as true, and ketaAsked as 0, so the checks below fail if the answer function is
        // never called.
        bool panelEnabledMeanwhile = true;
        int16_t ketaAsked = 0;
        DigitDialogSeam::setNextAnswer([&](QWidget*, int16_t keta, int16_t& zeroMode, int16_t& shift, int16_t& fill) {
            panelEnabledMeanwhile = panel.isEnabled();
            ketaAsked = keta;
            zeroMode = 1;
            shift = 1;
            fill = 3;
            return 1;
        });
        form.show();
        QTest::mouseDClick(&form.Degit(7), Qt::LeftButton);
        QCOMPARE(DigitDialogSeam::pending(), 0);
        QCOMPARE(ketaAsked, int16_t(4));
        QVERIFY(!panelEnabledMeanwhile);
        QVERIFY(panel.isEnabled());
        for (int i = 1; i <= 18; ++i) {
            QCOMPARE(form.Degit(i).ZeroMode(), int16_t(1));
            QCOMPARE(form.Degit(i).Shift(), int16_t(1));
            QCOMPARE(form.Degit(i).FillZero(), int16_t(3));
            QCOMPARE(form.Degit(i).Value().toInt(), i * 10);
            // Redrawn under the new format: the value moved one cell left with zero fill.
            QCOMPARE(form.Degit(i).shownText(), QStringLiteral("%1 ").arg(i * 10, 3, 10, QLatin1Char('0')));
        }
    }

    void digitDoubleClick_cancelled_copiesNothing()
    {
        Form1 form;
        QWidget panel;
        form.setOperatorPanel(panel);
        // The answer writes new settings but returns 2, where the confirmed case returns 1.
        // Nonzero settings are used because a wrongly made copy would then differ from the 0
        // expected in the other digits.
        DigitDialogSeam::setNextAnswer([&](QWidget*, int16_t, int16_t& zeroMode, int16_t& shift, int16_t& fill) {
            zeroMode = 3;
            shift = 2;
            fill = 2;
            return 2;
        });
        form.Degit_DblClick(7);
        QVERIFY(panel.isEnabled());
        for (int i = 1; i <= 18; ++i) {
            if (i == 7)
                continue; // the dialog's own digit takes its values back whatever the answer
            QCOMPARE(form.Degit(i).ZeroMode(), int16_t(0));
            QCOMPARE(form.Degit(i).Shift(), int16_t(0));
            QCOMPARE(form.Degit(i).FillZero(), int16_t(0));
        }
    }

    void digitDoubleClick_withoutUserSet_opensNothing()
    {
        Form1 form;
        QWidget panel;
        form.setOperatorPanel(panel);
        form.Degit(3).setUserSet(false);
        DigitDialogSeam::setNextAnswer([](QWidget*, int16_t, int16_t&, int16_t&, int16_t&) { return 1; });
        form.Degit_DblClick(3);
        // The queued answer is still waiting, which proves that no dialog was asked for. It must
        // then be cleared, or the next dialog opened in this process would take it.
        QCOMPARE(DigitDialogSeam::pending(), 1);
        DigitDialogSeam::clear();
        QVERIFY(panel.isEnabled());
    }

    void clockTick_showsHoursAndMinutesAsNumbers()
    {
        Form1 form;
        form.setClock([] { return QDateTime(QDate(2008, 1, 14), QTime(9, 5, 7)); });
        form.Timer1_Timer();
        // The type is checked apart from the value because QVariant would also convert a text such
        // as "09" to 9.0. The handler is called directly, as the timer is not running, and the 7
        // seconds of the set time appear in neither digit.
        QCOMPARE(form.TimeDegit(0).Value().typeId(), QMetaType::Double);
        QCOMPARE(form.TimeDegit(0).Value().toDouble(), 9.0);
        QCOMPARE(form.TimeDegit(1).Value().toDouble(), 5.0);
    }

    void formInfo_isTheWindowsPlaceInTwips()
    {
        Form1 form;
        form.move(10, 20);
        FormInfoRecord record;
        form.GetFormInfo(record);
        QCOMPARE(record.FormLeft, 150);
        QCOMPARE(record.FormTop, 300);
        // 4500 / 15 is exactly 300, while 1507 / 15 is 100.47 and must come out as the whole pixel
        // 100.
        form.SetFormInfo(FormInfoRecord{4500, 1507});
        QCOMPARE(form.pos(), QPoint(300, 100));
    }

    void closeRequest_isRefused()
    {
        Form1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // QWidget::close() returns false when the close event is ignored. Destroying the form at
        // the end of the test sends no such request, so the refusal does not hold it back.
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
    }

    void windowRegion_isTheClientRectangle()
    {
        Form1 form;
        form.SetWindowRgn();
        QCOMPARE(form.mask(), QRegion(0, 0, 543, 283));
        form.DeleteRgn();
        QCOMPARE(form.mask(), QRegion(0, 0, 543, 283)); // the shape stays with the window
    }
};

QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
