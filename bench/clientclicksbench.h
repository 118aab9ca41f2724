#pragma once

#include <QString>

// What a user waits for in the client's real windows (offscreen) on the large archive: the
// start to the main window, the logon to the folder tree shown, opening a drawer of a
// thousand folders, selecting the folder of ten thousand documents until its list is filled,
// selecting a document until its three detail pages are filled, deleting a document and
// moving a folder up. Each against the load the other figures of the run are measured against
// (the programs' load of the archive's table files, on every core).

// In the child process the parent starts with "client-clicks DIR MS": works on a copy of the
// archive at DIR, prints one line per figure, each against the load of MS milliseconds, and
// returns non-zero when a figure misses its target or a step fails.
int MeasureClientClicks(int argc, char** argv, const QString& home, double loadMs);

// Runs the measurement in a fresh process and passes its lines on. loadSeconds: the load the
// run's other figures use; when 0, the load is measured here first. Returns its status.
int RunClientClicksBenchmark(const QString& home, double loadSeconds);
