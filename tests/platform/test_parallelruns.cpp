#include "platform/core/parallelruns.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using vardomel::ParallelRuns;

TEST(ParallelRuns, EveryIndexIsWorkedOnceWhateverTheRunSize)
{
    // count, run size
    const std::pair<std::size_t, std::size_t> cases[] = {
        {0, 10}, {1, 10}, {10, 10}, {11, 10}, {10'000, 7}, {10'000, 0}, {5, 100}};
    for (const auto& [count, runSize] : cases) {
        SCOPED_TRACE(testing::Message() << count << " by " << runSize);
        std::vector<std::atomic<int>> visits(count);
        std::atomic<int> calls{0};
        ParallelRuns(count, runSize, [&](std::size_t begin, std::size_t end) {
            ++calls;
            ASSERT_LT(begin, end);
            ASSERT_LE(end, count);
            for (std::size_t i = begin; i < end; ++i)
                ++visits[i];
        });
        for (std::size_t i = 0; i < count; ++i)
            ASSERT_EQ(visits[i], 1) << i;
        const std::size_t run = runSize == 0 ? 1 : runSize;
        EXPECT_EQ(std::size_t(calls), (count + run - 1) / run);
    }
}

TEST(ParallelRuns, AFailingRunIsThrownAgainAfterTheOthersEnded)
{
    std::atomic<int> worked{0};
    EXPECT_THROW(ParallelRuns(100, 1,
                              [&](std::size_t begin, std::size_t) {
                                  if (begin == 37)
                                      throw std::runtime_error("run 37");
                                  ++worked;
                              }),
                 std::runtime_error);
    EXPECT_EQ(worked, 99); // the other runs still ran
}

TEST(ParallelRuns, ReturnsOnlyOnceEveryRunHasEndedAndNeverCallsTheWorkAfterwards)
{
    // The caller does not wait for its helper threads, only for the runs: a slow run still
    // holds the call, and a helper that starts late must find nothing left to call.
    std::atomic<int> lateCalls{0};
    for (int call = 0; call < 200; ++call) {
        SCOPED_TRACE(call);
        std::vector<std::atomic<bool>> ended(16);
        auto open = std::make_shared<std::atomic<bool>>(true);
        ParallelRuns(ended.size(), 1, [&, open](std::size_t begin, std::size_t) {
            if (!*open)
                ++lateCalls;
            if (begin == 3 && call % 50 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ended[begin] = true;
        });
        *open = false;
        for (std::size_t run = 0; run < ended.size(); ++run)
            ASSERT_TRUE(ended[run]) << run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // helpers that start late end
    EXPECT_EQ(lateCalls, 0);
}
