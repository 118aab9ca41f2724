#pragma once

#include <QString>

// One document change, one upload over a body and one folder delete, on a copy of the
// archive at home: the time and the bytes each wrote, and the change against a durable write
// of the changed table's bytes. Prints the figures; returns 0 when it ran.
int RunCommitBenchmark(const QString& home);
