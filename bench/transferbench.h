#pragma once

#include <QString>

// Uploading and downloading 1,000 files of mixed sizes (1 KB to 10 MB) through the archive
// package on the demo archive and, when largeHome is given, on a copy of that archive, against
// copying each file and flushing it with fdatasync; then the store of a 1 GiB upload. Prints
// the ratios; returns 0 when it ran and met its targets.
int RunTransferBenchmark(int fileCount, const QString& largeHome = {});

// Deleting the fullest folder, with its documents, attributes, stamps and bodies, on a copy of
// the archive at home: how long the window waits for it (the rows' save) against loading the
// whole archive, the removal of the bodies against removing the same files by hand, and the
// whole delete against the load. Returns 0 when it ran and met its targets.
int RunDeleteBenchmark(const QString& home, double loadSeconds);
// The same on its own: the load it is measured against is timed here (the median of three).
int RunDeleteBenchmarkAlone(const QString& home);
