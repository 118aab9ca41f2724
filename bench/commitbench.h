#pragma once

#include <QString>

// One document change, one upload over a body and one folder delete, on a copy of the
// archive at home: the time and the bytes each wrote; and uploads of one body against a
// durable copy of it, with the flushes each makes. Prints the figures; returns 0 when it ran.
int RunCommitBenchmark(const QString& home);
// Saves of one change of DOCUMENTS in the archive at home against one append and fdatasync of
// the bytes each save wrote, with the flushes each makes. Returns the number of missed
// targets; *failed when a save or the yardstick failed.
int RunSaveBenchmark(const QString& home, bool* failed);
