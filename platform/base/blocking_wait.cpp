// SPDX-License-Identifier: MIT
// The nested event loop of the blocking waits and its holding back of user input.
#include "platform/base/blocking_wait.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

// Nested waits of the GUI thread; other threads have no waits of their own here.
thread_local int t_running = 0;

enum class Input
{
    Other,
    Hold,
    Drop
};

// Sorts event types for eventFilter(). Types not named here, such as timer and paint events, go
// through, which keeps the windows alive during a wait.
Input classify(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return Input::Hold;
    // A pointer moving about does nothing that needs to be replayed later.
    case QEvent::MouseMove:
    case QEvent::TabletMove:
        return Input::Drop;
    default:
        return Input::Other;
    }
}

} // namespace

BlockingWait::BlockingWait(QObject* parent) : QObject(parent)
{
    m_timeout.setSingleShot(true);
    // Exit code 1 marks a timeout and quit() uses 0; exec() tells the two apart by it.
    connect(&m_timeout, &QTimer::timeout, &m_loop, [this] { m_loop.exit(1); });
}

BlockingWait::~BlockingWait()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    deliverHeld();
}

bool BlockingWait::exec(int timeoutMs)
{
    QCoreApplication* app = QCoreApplication::instance();
    // A quit() is remembered for good, so later calls return true at once. A call while this
    // object is already waiting returns false.
    if (m_quit || !app || m_running)
        return m_quit;
    m_running = true;
    ++t_running;
    app->installEventFilter(this);
    m_timeout.start(std::max(timeoutMs, 0));
    const int result = m_loop.exec(QEventLoop::ExcludeUserInputEvents);
    m_timeout.stop();
    app->removeEventFilter(this);
    --t_running;
    m_running = false;
    // Comes after the filter is removed and m_running cleared, so this wait does not catch its own
    // events again. If an outer wait is still running, its filter holds them in turn.
    deliverHeld();
    return result == 0;
}

void BlockingWait::quit()
{
    m_quit = true;
    if (m_running)
        m_loop.exit(0);
}

bool BlockingWait::isAnyRunning()
{
    return t_running > 0;
}

bool BlockingWait::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_running)
        return false;
    switch (classify(event->type())) {
    case Input::Hold:
        // The sender keeps ownership of the event and may destroy it after this call, so a copy is
        // stored.
        m_held.push_back({watched, std::unique_ptr<QEvent>(event->clone())});
        return true;
    case Input::Drop:
        return true;
    case Input::Other:
        break;
    }
    return false;
}

void BlockingWait::deliverHeld()
{
    // Works on a swapped-out list, leaving m_held empty. An event whose receiver was deleted
    // during the wait is freed with the list; for the others postEvent() takes ownership.
    std::vector<Held> held;
    held.swap(m_held);
    for (Held& h : held) {
        if (h.receiver)
            QCoreApplication::postEvent(h.receiver, h.event.release());
    }
}
