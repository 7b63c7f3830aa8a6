// SPDX-License-Identifier: MIT
// The scroll position as a function of the clock.
#include "controls/scroll_motion.h"

#include <algorithm>

namespace {

constexpr int64_t kStepNs = 1'000'000; // one nominal step per millisecond

int64_t ceilDiv(int64_t value, int64_t divisor)
{
    return value >= 0 ? (value + divisor - 1) / divisor : -((-value) / divisor);
}

int64_t floorDiv(int64_t value, int64_t divisor)
{
    return value >= 0 ? value / divisor : -ceilDiv(-value, divisor);
}

} // namespace

MonotonicClock steadyClock()
{
    return [] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    };
}

ScrollMotion::ScrollMotion(int frameWidth, int stripWidth, int speed, int32_t startWait, std::chrono::nanoseconds start)
    : m_frame(int64_t{frameWidth} * kUnits), m_stripWidth(std::max<int64_t>(stripWidth, 0) * kUnits), m_pos(m_frame),
      m_left(m_frame), m_nextStepNs(start.count())
{
    setSpeed(speed);
    setStartWait(startWait);
    advanceTo(start);
}

void ScrollMotion::setSpeed(int speed)
{
    const int64_t s = std::max(speed, 1);
    m_whole = (s / kUnits) * kUnits;
    m_fraction = s;
}

void ScrollMotion::setStartWait(int32_t startWait)
{
    m_waitNs = int64_t{std::max(startWait, 0)} * kStepNs;
}

int ScrollMotion::leftPixel() const
{
    return static_cast<int>(floorDiv(m_left + kUnits / 2, kUnits));
}

std::chrono::nanoseconds ScrollMotion::nextPixelChange() const
{
    // Step j from the next one shows m_pos + fraction − j·stepUnits; the pixel shown changes once
    // that falls below the pixel's rounding edge.
    const int64_t edge = int64_t{leftPixel()} * kUnits - kUnits / 2;
    const int64_t j = floorDiv(m_pos + m_fraction - edge, stepUnits()) + 1;
    const int64_t steps = std::min(std::max<int64_t>(j, 1), stepsToPassEnd());
    return std::chrono::nanoseconds(m_nextStepNs + (steps - 1) * kStepNs);
}

int64_t ScrollMotion::stepsToPassEnd() const
{
    // Step j shows m_pos − j·whole − (j − 1)·fraction; the pass ends at the first step that puts
    // the left edge at or left of minus the strip's width.
    return std::max<int64_t>(1, ceilDiv(m_pos + m_stripWidth + m_fraction, stepUnits()));
}

void ScrollMotion::advanceTo(std::chrono::nanoseconds now)
{
    const int64_t t = now.count();
    while (t >= m_nextStepNs) {
        const int64_t due = (t - m_nextStepNs) / kStepNs + 1;
        const int64_t toEnd = stepsToPassEnd();
        if (due < toEnd) {
            m_left = m_pos - due * m_whole - (due - 1) * m_fraction;
            m_pos = m_left - m_fraction;
            m_nextStepNs += due * kStepNs;
            m_pausing = false;
            return;
        }
        // The pass ends: the strip waits at the right edge, then the next pass starts from there.
        m_left = m_frame;
        m_pos = m_frame - m_fraction;
        m_nextStepNs += (toEnd - 1) * kStepNs + m_waitNs;
        m_pausing = true;

        // Every later pass is the same; skip the whole ones at once after a long time away.
        const int64_t passNs = (stepsToPassEnd() - 1) * kStepNs + m_waitNs;
        if (passNs <= 0) {
            // A strip that leaves in a single step with no wait: it is never seen moving.
            m_nextStepNs = t + 1;
            return;
        }
        if (t - m_nextStepNs >= passNs)
            m_nextStepNs += ((t - m_nextStepNs) / passNs) * passNs;
    }
}
