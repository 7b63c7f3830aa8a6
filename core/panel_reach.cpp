// SPDX-License-Identifier: MIT
#include "core/panel_reach.h"

#include "core/main_window.h"
#include "core/window_place.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

QList<QRect> availableAreas()
{
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}

} // namespace

PanelReach::PanelReach(Form1& form, QWidget& panel) : m_form(form), m_panel(panel)
{
    m_panel.installEventFilter(this);
}

PanelReach::~PanelReach() = default;

QRect PanelReach::displayFrame() const
{
    return m_form.frameGeometry();
}

QRect PanelReach::panelFrame() const
{
    // Before it is first shown the window manager has not framed the panel yet; its frame is taken
    // as large as the usual title bar and borders, so one brought back onto a screen fits there
    // with its frame.
    const QRect frame = m_panel.frameGeometry();
    if (m_panel.windowHandle() != nullptr && m_panel.windowHandle()->isExposed())
        return frame;
    if (frame != m_panel.geometry())
        return frame;
    return {frame.topLeft(), frame.size() + kFrameAllowance};
}

void PanelReach::movePanel(const QPoint& to)
{
    m_placedAt = to;
    m_panel.move(to);
}

void PanelReach::placeByDefault()
{
    // The display at the screen's top-left, the panel at its bottom-right (the whole screen, not
    // the work area), its frame as estimated before it is shown inside the corner.
    m_form.move(0, 0);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect whole = screen->geometry();
        const QSize outer = panelFrame().size();
        m_panel.move(whole.x() + whole.width() - outer.width(), whole.y() + whole.height() - outer.height());
    }
}

void PanelReach::placeAtStart()
{
    const QList<QRect> areas = availableAreas();
    if (!m_form.isFullScreenView()) {
        const QRect display = displayFrame();
        const QPoint at = WindowPlace::keepReachable(display, areas);
        if (at != display.topLeft())
            m_form.move(at);
    }
    const QRect panel = panelFrame();
    const QPoint at = WindowPlace::keepReachable(panel, areas);
    if (at != panel.topLeft())
        m_panel.move(at);
    m_started = true;
    viewChanged();
}

void PanelReach::viewChanged()
{
    // The settings file sets the scale before the places are checked; placeAtStart comes back here.
    if (!m_started)
        return;
    const bool large = m_form.isFullScreenView() || m_form.windowScale() > 1;
    if (!large) {
        // Back to the panel's own place, unless the user has put it somewhere else meanwhile.
        if (m_home && m_placedAt && m_panel.pos() == *m_placedAt)
            movePanel(*m_home);
        m_home.reset();
        return;
    }
    const QRect display = displayFrame();
    // Measured from the panel's own place: a panel that stands aside for ×3 goes back beside a ×2
    // display if its own place is covered at ×2 too, and home if it is not.
    const QPoint own = m_home.value_or(m_panel.pos());
    const QRect panel(own, panelFrame().size());
    if (!panel.intersects(display)) {
        if (m_home && m_placedAt && m_panel.pos() == *m_placedAt)
            movePanel(*m_home);
        m_home.reset();
        return;
    }
    const QScreen* screen = m_form.displayScreen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : display;
    if (const std::optional<QPoint> beside = WindowPlace::besideDisplay(panel, display, available)) {
        m_home = own;
        movePanel(*beside);
    }
    // Where there is no room the panel stays where it is; the window system keeps it above the
    // display, for which it is a transient window.
    m_panel.raise();
}

QPoint PanelReach::panelPlace() const
{
    if (m_home && m_placedAt && m_panel.pos() == *m_placedAt)
        return *m_home;
    return m_panel.pos();
}

bool PanelReach::eventFilter(QObject* watched, QEvent* event)
{
    // Shown for the first time: the panel becomes the display's transient window, which window
    // managers keep above it, so a display that covers the panel's place never hides the panel.
    if (watched == &m_panel && event->type() == QEvent::Show) {
        m_form.winId();
        QWindow* panel = m_panel.windowHandle();
        QWindow* display = m_form.windowHandle();
        if (panel != nullptr && display != nullptr && panel->transientParent() != display)
            panel->setTransientParent(display);
    }
    return QObject::eventFilter(watched, event);
}
