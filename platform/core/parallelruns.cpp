#include "platform/core/parallelruns.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace vardomel {

unsigned CoreCount()
{
    static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return cores;
}

namespace {

constexpr std::chrono::microseconds kSpinning{2000};

void PauseBriefly()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// What the threads of one call share. The caller waits for the runs, not for the threads: a
// thread can take a millisecond to start, and one that starts after every run was taken finds
// none left and ends on its own, the shared state kept alive by its own reference.
struct SharedRuns
{
    SharedRuns(std::size_t count, std::size_t runSize,
               const std::function<void(std::size_t, std::size_t)>& work)
        : count(count), runSize(runSize), runs((count + runSize - 1) / runSize), work(work)
    {
    }

    // Takes runs until none is left. The work is called only for a run taken, and a run taken
    // is waited for by the caller, so the work is never called after the caller returned.
    void DoRuns()
    {
        for (std::size_t run = nextRun++; run < runs; run = nextRun++) {
            try {
                work(run * runSize, std::min(count, (run + 1) * runSize));
            } catch (...) {
                const std::lock_guard lock(failureMutex);
                if (!failure)
                    failure = std::current_exception();
            }
            if (++doneRuns == runs)
                doneRuns.notify_all();
        }
    }

    // The last runs usually end within a fraction of a millisecond of the caller's, while
    // waking a thread that went to sleep can take milliseconds: the caller looks again and
    // again for a while before it sleeps.
    void WaitForRuns()
    {
        const auto spinUntil = std::chrono::steady_clock::now() + kSpinning;
        while (doneRuns.load() < runs && std::chrono::steady_clock::now() < spinUntil)
            PauseBriefly();
        for (std::size_t done = doneRuns.load(); done < runs; done = doneRuns.load())
            doneRuns.wait(done);
    }

    const std::size_t count;
    const std::size_t runSize;
    const std::size_t runs;
    const std::function<void(std::size_t, std::size_t)>& work;
    std::atomic<std::size_t> nextRun{0};
    std::atomic<std::size_t> doneRuns{0};
    std::mutex failureMutex;
    std::exception_ptr failure;
};

// Helpers that have done their runs and look, for a fifth of a millisecond, for the runs of a
// next call before they end. The steps of one operation (the folders of a read, what hangs on
// them, the merges) follow each other within microseconds, and starting a thread costs its
// starter a tenth of a millisecond on some machines: a step after another takes the threads of
// the one before. While looking, a helper gives way to any other thread that has work. A helper
// that ends just as a call counts on it only leaves more runs to the others. (Threads kept for
// the program's life, asleep between the steps, were tried: woken, they took longer to start
// than new ones.)
class Lingering
{
public:
    static const std::shared_ptr<Lingering>& Instance()
    {
        // Helpers hold it too: it outlives the program's statics as long as one of them runs.
        static const std::shared_ptr<Lingering> lingering = std::make_shared<Lingering>();
        return lingering;
    }

    // Hands the call's runs to the helpers looking for work; how many of them there are.
    std::size_t Offer(const std::shared_ptr<SharedRuns>& runs)
    {
        const int looking = looking_.load();
        if (looking <= 0)
            return 0;
        {
            const std::lock_guard lock(mutex_);
            offered_ = runs;
        }
        ++generation_;
        return std::size_t(looking);
    }

    // After a helper's runs: takes the runs of the calls offered while it looks, and returns
    // when none was offered for a while.
    void LookForRuns()
    {
        for (;;) {
            ++looking_;
            const std::uint64_t seen = generation_.load();
            const auto until = std::chrono::steady_clock::now() + kLingering;
            while (generation_.load() == seen && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            --looking_;
            if (generation_.load() == seen)
                return;
            std::shared_ptr<SharedRuns> runs;
            {
                const std::lock_guard lock(mutex_);
                runs = offered_;
            }
            if (runs)
                runs->DoRuns();
        }
    }

private:
    static constexpr std::chrono::microseconds kLingering{200};

    std::atomic<int> looking_{0};
    std::atomic<std::uint64_t> generation_{0};
    std::mutex mutex_;
    // The newest call's runs, guarded by mutex_. Kept after that call returned, when none of
    // them is left to take: a helper that takes them then never calls the work.
    std::shared_ptr<SharedRuns> offered_;
};

} // namespace

void ParallelRuns(std::size_t count, std::size_t runSize,
                  const std::function<void(std::size_t begin, std::size_t end)>& work)
{
    // One run or none is the caller's alone: no thread to start, no state to share. Callers
    // that read short lists as runs of one go through here on every click.
    if (count <= std::max<std::size_t>(runSize, 1)) {
        if (count > 0)
            work(0, count);
        return;
    }
    const auto shared =
        std::make_shared<SharedRuns>(count, std::max<std::size_t>(runSize, 1), work);
    const std::size_t runs = shared->runs;
    const std::size_t wanted = std::min<std::size_t>(runs, CoreCount()) - (runs > 0);
    const std::shared_ptr<Lingering>& lingering = Lingering::Instance();
    const std::size_t helpers = wanted - std::min(wanted, lingering->Offer(shared));
    for (std::size_t i = 0; i < helpers; ++i) {
        try {
            std::thread([runs = shared, lingering]() mutable {
                runs->DoRuns();
                runs.reset(); // its caller may have returned; only the runs offered next count
                lingering->LookForRuns();
            }).detach();
        } catch (const std::system_error&) {
            break; // the threads started, and this one, do the rest
        }
    }
    shared->DoRuns();
    shared->WaitForRuns();
    if (shared->failure)
        std::rethrow_exception(shared->failure);
}

} // namespace vardomel
