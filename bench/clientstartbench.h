#pragma once

#include <QString>

#include <chrono>

// Client start to main window: the client's own start-up on an archive, from the program's
// entry to its main window shown, on the large archive against the demo archive.

// In the child process the parent starts with "client-start DIR": starts the client on the
// archive at DIR the way the client does and prints the seconds from `entry` (the program's
// entry) to the main window shown. Returns the exit status.
int MeasureClientStart(int argc, char** argv, const QString& home,
                       std::chrono::steady_clock::time_point entry);

// Reports the median of a few interleaved starts on each archive. Returns 0 when every start
// succeeded.
int RunClientStartBenchmark(const QString& largeHome);
