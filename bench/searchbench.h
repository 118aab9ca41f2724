#pragma once

#include <QString>

// (h) the search over the whole library as the search window runs it (what it needs taken
// from the session cache, then the subtree read and the result set built from the tables on
// the worker), against loading the archive; (i) the time the window's thread spends sorting
// and grouping the result set in the grid's model.
int RunSearchBenchmark(const QString& home, double loadSeconds);
