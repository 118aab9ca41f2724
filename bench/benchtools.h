#pragma once

#include <QString>

#include <functional>
#include <vector>

// Reports a failure on stderr; returns the exit status 1.
int BenchFail(const QString& message);

// One line of the report: both measurements, their ratio and whether it meets the target.
// Returns whether it does; a missed target makes the benchmark's exit status non-zero.
bool PrintRatio(const QString& label, double measured, double baseline, double target,
                const char* unit);
// The same for a figure that is reported with no target.
void PrintFigure(const QString& label, double measured, double baseline, const char* unit);

double Median(std::vector<double> values);

// Runs each piece of work `rounds` times, interleaved (a, b, c, a, b, c, ...), and returns
// the median seconds of each.
std::vector<double> InterleavedMedians(const std::vector<std::function<void()>>& work, int rounds);
