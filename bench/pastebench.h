#pragma once

#include <QString>

// (p) Pasting a folder of a tenth of the archive's documents with their attributes, stamps and
// bodies against loading the archive; returns 1 when the figure misses its target, else 0.
int RunPasteBenchmark(const QString& home, double loadSeconds);

// The same on its own: the load it is measured against is timed here (the median of three).
int RunPasteBenchmarkAlone(const QString& home);
