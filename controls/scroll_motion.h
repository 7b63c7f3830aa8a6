// SPDX-License-Identifier: MIT
// Where a scrolling strip stands at a given moment: passes from the right edge to past the left
// edge at one nominal step per millisecond, with a pause between passes. Pure arithmetic on a
// clock reading, so the pace does not depend on how often anyone asks.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

/// A monotonic clock; tests hand in a fake one.
using MonotonicClock = std::function<std::chrono::nanoseconds()>;

/// The system's steady clock.
MonotonicClock steadyClock();

class ScrollMotion
{
public:
    /// A pass starts at `start` with the strip's left edge at `frameWidth`. `speed` below 1 moves
    /// as 1 and a negative `startWait` waits 0, so a pass always ends.
    ScrollMotion(int frameWidth, int stripWidth, int speed, int32_t startWait, std::chrono::nanoseconds start);

    /// Runs every step due up to `now`; earlier readings than the last one change nothing.
    void advanceTo(std::chrono::nanoseconds now);

    /// The new values count from the next step on (a pause already begun keeps its length).
    void setSpeed(int speed);
    void setStartWait(int32_t startWait);

    /// Left edge of the strip in pixels, exact, and rounded to the nearest pixel.
    double left() const { return static_cast<double>(m_left) / kUnits; }
    int leftPixel() const;
    /// True while the window waits between passes.
    bool pausing() const { return m_pausing; }
    /// The clock reading at which leftPixel() next changes (a pass's end included), the speed and
    /// wait as they are now.
    std::chrono::nanoseconds nextPixelChange() const;

private:
    // Positions are kept in 1/200 pixel, where every step distance is a whole number.
    static constexpr int64_t kUnits = 200;

    int64_t stepsToPassEnd() const;
    int64_t stepUnits() const { return m_whole + m_fraction; }

    int64_t m_frame;
    int64_t m_stripWidth;
    int64_t m_whole = 0;    // Speed \ 200 pixels, in units
    int64_t m_fraction = 0; // Speed / 200 pixels, in units
    int64_t m_waitNs = 0;
    int64_t m_pos;  // the position the next step starts from
    int64_t m_left; // the position shown
    int64_t m_nextStepNs;
    bool m_pausing = false;
};
