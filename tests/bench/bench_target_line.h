// SPDX-License-Identifier: MIT
// One line of a benchmark's Targets block: the figure, its limit and whether it was met. Shared by
// the Google Benchmark programs and the ones that time whole processes, so every block reads alike.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

namespace BenchTargets {

/// "(≤ 1.3)", "(0.95 … 1.05)", "(≥ 2)"; empty for a figure shown without a limit.
inline std::string limitText(double atLeast, double atMost)
{
    char text[64];
    if (std::isfinite(atLeast) && std::isfinite(atMost))
        std::snprintf(text, sizeof text, "(%.3g … %.3g)", atLeast, atMost);
    else if (std::isfinite(atMost))
        std::snprintf(text, sizeof text, "(≤ %.3g)", atMost);
    else if (std::isfinite(atLeast))
        std::snprintf(text, sizeof text, "(≥ %.3g)", atLeast);
    else
        text[0] = '\0';
    return text;
}

/// The label padded to `columns` places on a terminal: a character of the CJK and kana ranges
/// takes two places, any other one.
inline std::string padded(const std::string& label, int columns)
{
    int used = 0;
    for (size_t i = 0; i < label.size();) {
        const auto lead = static_cast<unsigned char>(label[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // Three-byte sequences from U+3000 on (E3 80 80) are the wide ones among our labels.
        used += length == 3 && lead >= 0xE3 ? 2 : 1;
        i += length;
    }
    return label + std::string(static_cast<size_t>(used < columns ? columns - used : 0), ' ');
}

/// Prints the line; true when the figure lies within its limits (a shown figure always does).
inline bool printLine(const std::string& label, double value, double atLeast = -INFINITY, double atMost = INFINITY)
{
    const bool met = value <= atMost && value >= atLeast;
    const bool shownOnly = !std::isfinite(atMost) && !std::isfinite(atLeast);
    std::printf("  %s %10.3f  %s\n", padded(label, 58).c_str(), value,
                shownOnly ? "" : (limitText(atLeast, atMost) + (met ? " met" : " MISSED")).c_str());
    return met;
}

/// A line for a figure that could not be measured.
inline void printNotRun(const std::string& label)
{
    std::printf("  %s not run\n", padded(label, 58).c_str());
}

} // namespace BenchTargets
