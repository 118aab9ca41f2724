#pragma once

#include <QString>

namespace vardomel {

// Once the program can no longer be sure that what it holds in memory, or what a save left on
// the disk, is whole (a table that could not be read back after a failed operation, a commit
// whose record could be neither kept nor removed for sure), it refuses every further write
// until it is restarted: a write from then on could put a partial table over a whole file.
// One latch for the whole process; the first reason is kept.
namespace WriteRefusal {

// Refuses every further write, for the reason given (which names the file and the failure).
void Refuse(const QString& reason);
bool IsRefused();
// The first reason given; empty while writes are let through.
QString Reason();
// The text a refused write reports: the first reason, and that the program must be restarted.
QString Message();
// Tests only: lets writes through again.
void ResetForTests();

} // namespace WriteRefusal
} // namespace vardomel
