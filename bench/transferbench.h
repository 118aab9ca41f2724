#pragma once

#include <QString>

// Uploading and downloading 1,000 files of mixed sizes (1 KB to 10 MB) through the archive
// package, against copying the same files with cp. Prints the ratios; returns 0 when it ran.
int RunTransferBenchmark(int fileCount);

// Deleting a folder that holds 10,000 documents with their attributes and stamps, against
// loading the whole archive. Works on a copy of the archive at home. Returns 0 when it ran.
int RunDeleteBenchmark(const QString& home, double loadSeconds);
