#pragma once

#include <QString>

// Uploading and downloading 1,000 files of mixed sizes (1 KB to 10 MB) through the archive
// package on the demo archive and, when largeHome is given, on a copy of that archive, against
// copying each file and flushing it with fdatasync; then the store of a 1 GiB upload. Prints
// the ratios; returns 0 when it ran and met its targets.
int RunTransferBenchmark(int fileCount, const QString& largeHome = {});

// Deleting the fullest folder, with its documents, attributes and stamps, against
// loading the whole archive. Works on a copy of the archive at home. Returns 0 when it ran
// and met its target.
int RunDeleteBenchmark(const QString& home, double loadSeconds);
