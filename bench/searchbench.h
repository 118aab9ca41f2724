#pragma once

#include <QString>

// (g) the search over the whole library as the main window runs it (its subtree read into the
// session cache, then the result set built), against loading the archive; (h) the time the
// window's thread spends sorting and grouping the result set in the grid's model.
int RunSearchBenchmark(const QString& home, double loadSeconds);
