#pragma once

#include "platform/dataset/table.h"

#include <functional>
#include <utility>

// Makes the k-th row appended to or deleted from the tables it counts (from 1) fail as a full
// table would, while it lives; 0 fails none. Counts every one, so a test can ask how many an
// operation made.
class RowFaults
{
public:
    using Counts = std::function<bool(const vardomel::Table&)>;

    explicit RowFaults(Counts counts, int failingStep = 0)
        : counts_(std::move(counts)), failingStep_(failingStep)
    {
        vardomel::SetRowFaultHook([this](const vardomel::Table& table) {
            return counts_(table) && ++steps_ == failingStep_;
        });
    }
    ~RowFaults() { vardomel::SetRowFaultHook({}); }
    RowFaults(const RowFaults&) = delete;
    RowFaults& operator=(const RowFaults&) = delete;

    // Counts the rows of one table only.
    static Counts Only(const vardomel::Table& table)
    {
        return [&table](const vardomel::Table& changed) { return &changed == &table; };
    }

    int Steps() const { return steps_; }
    bool Fired() const { return failingStep_ > 0 && steps_ >= failingStep_; }

private:
    Counts counts_;
    int failingStep_;
    int steps_ = 0;
};
