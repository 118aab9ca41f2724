#pragma once

#include <QString>

// Batch import of a tree of fileCount files (1 KB to 1 MB, in 100 folders) into the archive
// and batch export of the imported folder, each against cp -r of the same tree and sync, on
// the demo archive and on a copy of the large archive at largeHome. Prints the ratios;
// returns 0 when it ran and met its targets.
int RunBatchBenchmark(const QString& largeHome, int fileCount);
