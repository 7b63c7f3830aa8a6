// SPDX-License-Identifier: MIT
// A wait that holds the program's work without freezing its windows.
#pragma once

#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <vector>

class QEvent;

/// Runs a nested event loop until quit() or a timeout: the windows keep painting and timers fire,
/// but user input (clicks, keys, wheel, touch) does not act. Input from the window system stays
/// queued by the loop's ExcludeUserInputEvents; input posted or sent inside the program is held by
/// an application event filter. Both are delivered after the wait, in the order they came.
class BlockingWait final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BlockingWait)

public:
    explicit BlockingWait(QObject* parent = nullptr);
    ~BlockingWait() override;

    /// Waits at most `timeoutMs` (negative: 0). True when quit() ended the wait, false on timeout.
    /// Returns at once without a QCoreApplication, or when quit() came before.
    bool exec(int timeoutMs);
    void quit();

    /// True while any BlockingWait of the calling thread is running.
    static bool isAnyRunning();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Held
    {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };
    void deliverHeld();

    QEventLoop m_loop;
    QTimer m_timeout;
    bool m_quit = false;
    bool m_running = false;
    std::vector<Held> m_held;
};
