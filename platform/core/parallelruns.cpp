#include "platform/core/parallelruns.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace vardomel {

unsigned CoreCount()
{
    static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return cores;
}

void ParallelRuns(std::size_t count, std::size_t runSize,
                  const std::function<void(std::size_t begin, std::size_t end)>& work)
{
    runSize = std::max<std::size_t>(runSize, 1);
    const std::size_t runs = (count + runSize - 1) / runSize;
    std::atomic<std::size_t> nextRun{0};
    std::mutex failureMutex;
    std::exception_ptr failure;
    const auto doRuns = [&] {
        for (std::size_t run = nextRun++; run < runs; run = nextRun++) {
            try {
                work(run * runSize, std::min(count, (run + 1) * runSize));
            } catch (...) {
                const std::lock_guard lock(failureMutex);
                if (!failure)
                    failure = std::current_exception();
            }
        }
    };
    {
        const std::size_t helpers = std::min<std::size_t>(runs, CoreCount()) - (runs > 0);
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < helpers; ++i) {
            try {
                threads.emplace_back(doRuns);
            } catch (const std::system_error&) {
                break; // the threads started, and this one, do the rest
            }
        }
        doRuns();
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace vardomel
