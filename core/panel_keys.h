// SPDX-License-Identifier: MIT
// The panel's common buttons as keys, whichever of the display and the panel is the active window:
// a presenter remote or a foot pedal sends PageDown / PageUp or the arrow keys. F11 and Esc put the
// display into full screen and take it out again.
#pragma once

#include <QObject>
#include <QPointer>

class Form1;
class QAbstractButton;
class QKeyEvent;
class QWidget;
class frmCtl;

class PanelKeys final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PanelKeys)

public:
    /// Watches the key presses of the whole application for the two windows.
    PanelKeys(Form1& form, frmCtl& ctl);
    ~PanelKeys() override;

    /// The panel button a key stands for, or none:
    /// Right / PageDown "データ送り", Left / PageUp "データ戻し", Down "送り", Up "戻し", Delete "■".
    QAbstractButton* buttonFor(int key) const;
    /// True for a control that uses these keys itself: a digit list, a slider, a drop-down list.
    static bool usesTheKeys(const QWidget* widget);
    /// True while such a control has the focus because the user put it there (a click, Tab, or the
    /// program's own setFocus) and has not clicked elsewhere on the two windows since. The focus Qt
    /// hands to the first control of a window when the window becomes active does not count, so keys
    /// work on a panel that nobody has clicked into.
    bool focusKeepsKeys() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// True when the key was one of ours (taken, whether it acted or not).
    bool handle(const QKeyEvent& key);
    void followFocus(QWidget* widget, const QEvent& event);

    Form1& m_form;
    frmCtl& m_ctl;
    QPointer<QWidget> m_chosenFocus;
};
