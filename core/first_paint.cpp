// SPDX-License-Identifier: MIT
#include "core/first_paint.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// A one-shot event filter owned by the window: if the window is destroyed before it paints, the
// watch goes too and the work never runs.
class FirstPaintWatch final : public QObject
{
public:
    FirstPaintWatch(QWidget& window, std::function<void()> work) : QObject(&window), m_work(std::move(work))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            // Removed at once, because m_work is moved out below and a second paint must not
            // schedule it again.
            watched->removeEventFilter(this);
            // Queued, so the painted picture reaches the screen before the work starts.
            QTimer::singleShot(0, watched, std::move(m_work));
            // Deletion is deferred because this object's own eventFilter is still running.
            deleteLater();
        }
        // Returning false lets the window handle the paint itself.
        return false;
    }

private:
    std::function<void()> m_work;
};

} // namespace

void afterFirstPaint(QWidget& window, std::function<void()> work)
{
    new FirstPaintWatch(window, std::move(work));
}
