#pragma once

#include <QStringList>

#include <functional>

namespace vardomel {

// Starting another program on a file. Tests install a handler that records the start (and
// what the archive held at that moment) or fails it; with nothing installed the program
// really starts.
namespace ProgramStartSeam {

// Given the argument vector (program first) and whether the caller waits for the program to
// end; returns 0 for a start, else a start error code.
using Handler = std::function<int(const QStringList& arguments, bool wait)>;

// The installed handler; empty when programs really start.
const Handler& Current();
// An empty handler restores the real start.
void Install(Handler handler);

} // namespace ProgramStartSeam
} // namespace vardomel
