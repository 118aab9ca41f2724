#pragma once

#include <QString>

// Reports a failure on stderr; returns the exit status 1.
int BenchFail(const QString& message);

// One line of the report: both measurements, their ratio and whether it meets the target.
void PrintRatio(const char* label, double measured, double baseline, double target,
                const char* unit);
