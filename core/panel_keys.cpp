// SPDX-License-Identifier: MIT
#include "core/panel_keys.h"

#include "core/main_window.h"
#include "core/operator_panel.h"
#include "core/panel_controls.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>

PanelKeys::PanelKeys(Form1& form, frmCtl& ctl) : m_form(form), m_ctl(ctl)
{
    qApp->installEventFilter(this);
}

PanelKeys::~PanelKeys()
{
    qApp->removeEventFilter(this);
}

QAbstractButton* PanelKeys::buttonFor(int key) const
{
    switch (key) {
    case Qt::Key_Right:
    case Qt::Key_PageDown:
        return &m_ctl.Command2(1);
    case Qt::Key_Left:
    case Qt::Key_PageUp:
        return &m_ctl.Command2(0);
    case Qt::Key_Down:
        return &m_ctl.cmdTapeNext();
    case Qt::Key_Up:
        return &m_ctl.cmdTapeBack();
    case Qt::Key_Delete:
        return &m_ctl.cmdTapeStop();
    default:
        return nullptr;
    }
}

bool PanelKeys::usesTheKeys(const QWidget* widget)
{
    return qobject_cast<const DigitList*>(widget) != nullptr ||
           qobject_cast<const QAbstractSlider*>(widget) != nullptr || qobject_cast<const QComboBox*>(widget) != nullptr;
}

bool PanelKeys::focusKeepsKeys() const
{
    const QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && focus == m_chosenFocus && usesTheKeys(focus);
}

void PanelKeys::followFocus(QWidget* widget, const QEvent& event)
{
    const Qt::FocusReason reason = static_cast<const QFocusEvent&>(event).reason();
    // Leaving and coming back with the window, or for a pop-up, changes nothing.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;
    if (event.type() == QEvent::FocusIn)
        m_chosenFocus = usesTheKeys(widget) ? widget : nullptr;
    else if (widget == m_chosenFocus)
        m_chosenFocus = nullptr;
}

bool PanelKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return false;
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        followFocus(static_cast<QWidget*>(watched), *event);
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        // A click into a control that already has the focus moves no focus, but chooses it all the
        // same (the press lands on the list's viewport, inside the list); a click anywhere else on
        // the two windows gives the keys back, though the panel's buttons take no focus.
        auto* pressed = static_cast<QWidget*>(watched);
        if (pressed->window() != &m_form && pressed->window() != &m_ctl)
            return false;
        QWidget* chosen = nullptr;
        for (QWidget* w = pressed; w != nullptr && !w->isWindow(); w = w->parentWidget()) {
            if (usesTheKeys(w)) {
                chosen = w;
                break;
            }
        }
        m_chosenFocus = chosen;
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    // Only keys meant for the display or the panel: a dialog in front of them has its own.
    const QWidget* window = static_cast<QWidget*>(watched)->window();
    if (window != &m_form && window != &m_ctl)
        return false;
    return handle(*static_cast<QKeyEvent*>(event));
}

bool PanelKeys::handle(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier)
        return false;

    if (key.key() == Qt::Key_F11 || (key.key() == Qt::Key_Escape && m_form.isFullScreenView())) {
        if (!key.isAutoRepeat())
            m_form.setFullScreenView(key.key() == Qt::Key_F11 && !m_form.isFullScreenView());
        return true;
    }

    QAbstractButton* button = buttonFor(key.key());
    if (button == nullptr || focusKeepsKeys())
        return false;
    // A held key steps once: its repeats are taken without acting. The button's own enabling
    // decides, as for a click.
    if (!key.isAutoRepeat() && button->isEnabled())
        button->click();
    return true;
}
