// SPDX-License-Identifier: MIT
// Tests of the panel's keys: each key presses its button from either window, only while the button
// is enabled, once per press however long it is held, and not while a control that uses the key
// itself has the focus; F11 and Esc switch the display's full screen.
#include "core/main_window.h"
#include "core/operator_panel.h"
#include "core/panel_controls.h"
#include "core/panel_keys.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

void sendKey(QWidget* target, int key, bool autoRepeat = false, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(target, &release);
}

struct Windows
{
    Form1 form;
    frmCtl ctl;
    PanelKeys keys{form, ctl};

    Windows()
    {
        // As after a route setting with the speech engine there.
        ctl.grpQ_Tape().setEnabled(true);
        for (QAbstractButton* b : buttons())
            b->setEnabled(true);
    }
    QList<QAbstractButton*> buttons()
    {
        return {&ctl.Command2(1), &ctl.Command2(0), &ctl.cmdTapeNext(), &ctl.cmdTapeBack(), &ctl.cmdTapeStop()};
    }
};

} // namespace

class PanelKeysTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void key_pressesItsButton_fromEitherWindow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("button"); // index into Windows::buttons()
        QTest::addColumn<bool>("onPanel");
        const struct
        {
            const char* name;
            int key;
            int button;
        } rows[] = {
            {"Right データ送り", Qt::Key_Right, 0}, {"PageDown データ送り", Qt::Key_PageDown, 0},
            {"Left データ戻し", Qt::Key_Left, 1},   {"PageUp データ戻し", Qt::Key_PageUp, 1},
            {"Down 送り", Qt::Key_Down, 2},         {"Up 戻し", Qt::Key_Up, 3},
            {"Delete ■", Qt::Key_Delete, 4},
        };
        for (const auto& r : rows) {
            QTest::newRow(qPrintable(QStringLiteral("%1 on the display").arg(QString::fromUtf8(r.name))))
                << r.key << r.button << false;
            QTest::newRow(qPrintable(QStringLiteral("%1 on the panel").arg(QString::fromUtf8(r.name))))
                << r.key << r.button << true;
        }
    }
    void key_pressesItsButton_fromEitherWindow()
    {
        QFETCH(int, key);
        QFETCH(int, button);
        QFETCH(bool, onPanel);
        Windows w;
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (QAbstractButton* b : w.buttons())
            spies.push_back(std::make_unique<QSignalSpy>(b, &QAbstractButton::clicked));
        sendKey(onPanel ? static_cast<QWidget*>(&w.ctl) : &w.form, key);
        for (int i = 0; i < int(spies.size()); ++i)
            QCOMPARE(spies[i]->count(), i == button ? 1 : 0);
    }

    void disabledButton_isNotPressed()
    {
        Windows w;
        // As at start: no route set, stepping disabled.
        w.ctl.Command2(1).setEnabled(false);
        QSignalSpy step(&w.ctl.Command2(1), &QAbstractButton::clicked);
        sendKey(&w.form, Qt::Key_PageDown);
        QCOMPARE(step.count(), 0);
        // A disabled panel disables its buttons too (a digit settings dialog is open).
        w.ctl.Command2(1).setEnabled(true);
        w.ctl.setEnabled(false);
        sendKey(&w.form, Qt::Key_PageDown);
        QCOMPARE(step.count(), 0);
        w.ctl.setEnabled(true);
        sendKey(&w.form, Qt::Key_PageDown);
        QCOMPARE(step.count(), 1);
    }

    void heldKey_stepsOnce()
    {
        Windows w;
        QSignalSpy step(&w.ctl.Command2(1), &QAbstractButton::clicked);
        sendKey(&w.ctl, Qt::Key_Right);
        for (int i = 0; i < 5; ++i)
            sendKey(&w.ctl, Qt::Key_Right, true);
        QCOMPARE(step.count(), 1);
    }

    void keyWithModifier_isNotOurs()
    {
        Windows w;
        QSignalSpy step(&w.ctl.Command2(1), &QAbstractButton::clicked);
        sendKey(&w.ctl, Qt::Key_Right, false, Qt::ControlModifier);
        QCOMPARE(step.count(), 0);
        sendKey(&w.ctl, Qt::Key_Right, false, Qt::KeypadModifier); // the arrow on the number pad
        QCOMPARE(step.count(), 1);
    }

    void controlThatUsesTheKey_keepsIt_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("digit list") << QStringLiteral("list");
        QTest::newRow("slider") << QStringLiteral("slider");
        QTest::newRow("drop-down list") << QStringLiteral("combo");
    }
    void controlThatUsesTheKey_keepsIt()
    {
        QFETCH(QString, control);
        Windows w;
        w.ctl.show();
        QVERIFY(QTest::qWaitForWindowActive(&w.ctl));
        QWidget* focus = control == u"list"     ? static_cast<QWidget*>(&w.ctl.List2(0))
                         : control == u"slider" ? static_cast<QWidget*>(&w.ctl.HScroll1(0))
                                                : static_cast<QWidget*>(&w.ctl.Combo1());
        focus->setEnabled(true);
        if (QApplication::focusWidget() != nullptr)
            QApplication::focusWidget()->clearFocus();
        focus->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), focus);
        QSignalSpy next(&w.ctl.cmdTapeNext(), &QAbstractButton::clicked);
        QSignalSpy step(&w.ctl.Command2(1), &QAbstractButton::clicked);
        const int before = w.ctl.HScroll1(0).value();
        sendKey(focus, Qt::Key_Down);
        sendKey(focus, Qt::Key_Right);
        QCOMPARE(next.count(), 0);
        QCOMPARE(step.count(), 0);
        if (control == u"slider")
            QVERIFY(w.ctl.HScroll1(0).value() != before);
        // Once the focus has left it, the keys act again.
        w.ctl.Command4().setFocus();
        sendKey(&w.ctl.Command4(), Qt::Key_Right);
        QCOMPARE(step.count(), 1);
    }

    void list_keepsTheKeys_onlyWhileTheUserHasChosenIt()
    {
        Windows w;
        w.ctl.show();
        QVERIFY(QTest::qWaitForWindowActive(&w.ctl));
        // Qt gives the first control of a newly active window the focus; nobody chose it.
        if (QApplication::focusWidget() != nullptr)
            QApplication::focusWidget()->clearFocus();
        w.ctl.List2(0).setFocus(Qt::ActiveWindowFocusReason);
        QCOMPARE(QApplication::focusWidget(), &w.ctl.List2(0));
        QSignalSpy step(&w.ctl.Command2(1), &QAbstractButton::clicked);
        sendKey(&w.ctl.List2(0), Qt::Key_PageDown);
        QCOMPARE(step.count(), 1);
        // A click into the list, which has the focus already, is the user's choice.
        w.ctl.Frame1(1).lower(); // the list frame in front
        QTest::mouseClick(w.ctl.List2(0).viewport(), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), &w.ctl.List2(0));
        sendKey(&w.ctl.List2(0), Qt::Key_PageDown);
        QCOMPARE(step.count(), 1);
        // A click on a button takes no focus, but gives the keys back.
        QSignalSpy stop(&w.ctl.cmdTapeStop(), &QAbstractButton::clicked);
        QTest::mouseClick(&w.ctl.cmdTapeStop(), Qt::LeftButton);
        QCOMPARE(stop.count(), 1);
        QCOMPARE(QApplication::focusWidget(), &w.ctl.List2(0));
        sendKey(&w.ctl.List2(0), Qt::Key_PageDown);
        QCOMPARE(step.count(), 2);
    }

    void keyForAnotherWindow_isNotOurs()
    {
        Windows w;
        QWidget dialog;
        QSignalSpy step(&w.ctl.Command2(1), &QAbstractButton::clicked);
        sendKey(&dialog, Qt::Key_Right);
        QCOMPARE(step.count(), 0);
    }

    void f11TogglesFullScreen_escLeavesIt()
    {
        Windows w;
        w.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.form));
        sendKey(&w.ctl, Qt::Key_F11);
        QVERIFY(w.form.isFullScreenView());
        sendKey(&w.form, Qt::Key_F11, true); // its repeat does not switch back
        QVERIFY(w.form.isFullScreenView());
        sendKey(&w.form, Qt::Key_Escape);
        QVERIFY(!w.form.isFullScreenView());
        sendKey(&w.form, Qt::Key_F11);
        QVERIFY(w.form.isFullScreenView());
        sendKey(&w.form, Qt::Key_F11);
        QVERIFY(!w.form.isFullScreenView());
        QCOMPARE(w.form.size(), QSize(543, 283));
    }
};

QTEST_MAIN(PanelKeysTest)
#include "test_panel_keys.moc"
