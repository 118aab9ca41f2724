#pragma once

#include <QString>

// (p) Pasting a folder of a tenth of the archive's documents with their attributes, stamps and
// bodies, each time on a fresh copy of the archive, against loading the archive: the medians of
// eleven interleaved rounds of a load and a paste. Returns 1 when the figure misses its target
// or a step fails, else 0.
int RunPasteBenchmark(const QString& home);
