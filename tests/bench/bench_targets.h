// SPDX-License-Identifier: MIT
// Targets of a benchmark program: after the usual console table, each target is printed with the
// measured figure and whether it was met, and the program's exit status tells scripts/bench.
#pragma once

#include "tests/bench/bench_target_line.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace BenchTargets {

/// One figure and its limit. `measure` is "time" (real time per iteration, in microseconds) or the
/// name of a counter; a counter of seconds (a time per cell) is shown in microseconds when
/// `microseconds` is set. With `per` set, the figure is the ratio of two benchmarks' figures.
struct Target
{
    std::string benchmark;
    std::string measure = "time";
    double atMost = INFINITY;
    double atLeast = -INFINITY;
    std::string per;
    bool microseconds = false;
    std::string label;
};

/// A figure that must stay at or below `limit`.
inline Target atMost(std::string label, std::string benchmark, double limit, std::string measure = "time")
{
    Target t;
    t.label = std::move(label);
    t.benchmark = std::move(benchmark);
    t.measure = std::move(measure);
    t.atMost = limit;
    return t;
}

/// A figure that must lie in [low, high].
inline Target within(std::string label, std::string benchmark, std::string measure, double low, double high)
{
    Target t = atMost(std::move(label), std::move(benchmark), high, std::move(measure));
    t.atLeast = low;
    return t;
}

/// A figure shown beside the targets, with no limit.
inline Target shown(std::string label, std::string benchmark, std::string measure, bool microseconds = false)
{
    Target t = atMost(std::move(label), std::move(benchmark), INFINITY, std::move(measure));
    t.microseconds = microseconds;
    return t;
}

/// One benchmark's figure against another's, at most `limit` times it.
inline Target ratioAtMost(std::string label, std::string benchmark, std::string per, std::string measure, double limit)
{
    Target t = atMost(std::move(label), std::move(benchmark), limit, std::move(measure));
    t.per = std::move(per);
    return t;
}

class Reporter : public benchmark::ConsoleReporter
{
public:
    explicit Reporter(std::vector<Target> targets) : ConsoleReporter(OO_Tabular), m_targets(std::move(targets)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            auto& figures = m_figures[run.benchmark_name()];
            figures["time"] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e6;
            for (const auto& [name, counter] : run.counters)
                figures[name] = counter.value;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (m_targets.empty())
            return;
        std::printf("\nTargets\n");
        for (const Target& target : m_targets) {
            double value = 0;
            if (!figure(target.benchmark, target, value)) {
                printNotRun(describe(target));
                continue;
            }
            if (!target.per.empty()) {
                double base = 0;
                if (!figure(target.per, target, base) || base == 0) {
                    printNotRun(describe(target));
                    continue;
                }
                value /= base;
            }
            m_missed += printLine(describe(target), value, target.atLeast, target.atMost) ? 0 : 1;
        }
        std::fflush(stdout);
    }

    int missed() const { return m_missed; }

private:
    bool figure(const std::string& benchmark, const Target& target, double& value) const
    {
        const auto run = m_figures.find(benchmark);
        if (run == m_figures.end())
            return false;
        const auto found = run->second.find(target.measure);
        if (found == run->second.end())
            return false;
        value = found->second * (target.microseconds ? 1e6 : 1.0);
        return true;
    }

    static std::string describe(const Target& target)
    {
        if (!target.label.empty())
            return target.label;
        std::string text = target.benchmark + " " + target.measure;
        if (!target.per.empty())
            text += " / " + target.per;
        return text;
    }

    std::vector<Target> m_targets;
    std::map<std::string, std::map<std::string, double>> m_figures;
    int m_missed = 0;
};

/// Runs the benchmarks asked for on the command line and checks the targets; 1 when one is missed.
inline int run(int& argc, char** argv, std::vector<Target> targets)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    Reporter reporter(std::move(targets));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.missed() == 0 ? 0 : 1;
}

} // namespace BenchTargets
