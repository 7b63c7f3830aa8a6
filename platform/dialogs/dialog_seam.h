// SPDX-License-Identifier: MIT
// The test side of every dialog seam (message boxes, pickers, the digit dialog, the folder opener):
// each keeps its queued answers and what it was asked in a state of its own, and a Guard drops
// them all at its end, so answers a failing test left queued never answer the next test's boxes.
#pragma once

#include <QList>

#include <functional>
#include <optional>
#include <utility>

namespace DialogSeam {

/// Answers queued by a test, taken first in, first out.
template <typename Answer> class AnswerQueue
{
public:
    void push(Answer answer) { m_answers.append(std::move(answer)); }
    /// The next answer; nullopt when none is queued.
    std::optional<Answer> take()
    {
        if (m_answers.isEmpty())
            return std::nullopt;
        return m_answers.takeFirst();
    }
    bool isEmpty() const { return m_answers.isEmpty(); }
    int size() const { return static_cast<int>(m_answers.size()); }

private:
    QList<Answer> m_answers;
};

/// Runs `reset` at every resetAll(); each seam registers the reset of its state once.
void addReset(std::function<void()> reset);
/// Every seam back to its first state: nothing queued, nothing recorded, real dialogs.
void resetAll();

/// A seam's test state: one per State type, default-constructed, put back to a fresh State by
/// resetAll().
template <typename State> State& state()
{
    static State current;
    static const bool registered = [] {
        addReset([] { current = State{}; });
        return true;
    }();
    (void)registered;
    return current;
}

/// The test state of a seam that answers its dialogs from queues and records what each was asked.
/// While active, no real dialog is shown.
template <typename Answers, typename Request> struct Recorder
{
    bool active = false;
    Answers answers{};
    QList<Request> requests;

    /// Test mode from here on, with nothing queued or recorded; end() returns to the real dialogs.
    void begin()
    {
        *this = Recorder{};
        active = true;
    }
    void end() { *this = Recorder{}; }
    /// The queues, to add an answer to: queuing starts test mode.
    Answers& queue()
    {
        active = true;
        return answers;
    }
};

/// Resets every seam when made and when it ends, however the test in between ended.
class Guard
{
public:
    Guard() { resetAll(); }
    ~Guard() { resetAll(); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
};

} // namespace DialogSeam
