#pragma once

#include <cstddef>
#include <functional>

namespace vardomel {

// The cores of the machine, at least 1. The system is asked once: it answers by reading a file.
unsigned CoreCount();

// Calls work(begin, end) for the runs of runSize indexes that cover [0, count), on every core,
// the calling thread included, and returns when all have ended; a helper thread that starts
// only after every run was taken is not waited for, and never calls work. Helpers that have
// ended their runs take those of a call that follows within a fifth of a millisecond, from any
// thread, before they end. The first exception a run throws is thrown again once all have
// ended. Where no thread can be started, the calling thread does every run itself.
void ParallelRuns(std::size_t count, std::size_t runSize,
                  const std::function<void(std::size_t begin, std::size_t end)>& work);

} // namespace vardomel
