#pragma once

// Whole processes timed from their start to their end, for the rows that compare programs.

#include <benchmark/benchmark.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <utility>

struct Command
{
    QString program;
    QStringList arguments;
};

// The seconds that a program took from its start to its end; -1 when it failed.
inline double processSeconds(const Command &command)
{
    using Clock = std::chrono::steady_clock;
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const auto start = Clock::now();
    process.start(command.program, command.arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return -1;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs both commands, start-up included, one after the other on each iteration and returns
// their best times, which a busy machine disturbs least; false, with the benchmark skipped,
// when a process failed.
inline bool bestProcessSeconds(benchmark::State &state, const Command &first, const Command &second,
                               std::pair<double, double> &best)
{
    best = {1e300, 1e300};
    for (auto _ : state) {
        const double a = processSeconds(first);
        const double b = processSeconds(second);
        if (a < 0 || b < 0) {
            state.SkipWithError("a process failed");
            return false;
        }
        best.first = std::min(best.first, a);
        best.second = std::min(best.second, b);
    }
    return true;
}
