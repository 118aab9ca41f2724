#pragma once

#include "platform/core/atomicfile.h"

#include <cerrno>

// Makes the k-th step of the file layer (counting writes, flushes, renames, removals and
// folder flushes from 1) fail with "No space left on device" while it lives; 0 fails none.
// Counts every step, so a test can ask how many an operation took.
class FileFaults
{
public:
    explicit FileFaults(int failingStep = 0) : failingStep_(failingStep)
    {
        vardomel::SetFileFaultHook([this](vardomel::FileStep, const QByteArray&) {
            return ++steps_ == failingStep_ ? ENOSPC : 0;
        });
    }
    ~FileFaults() { vardomel::SetFileFaultHook({}); }
    FileFaults(const FileFaults&) = delete;
    FileFaults& operator=(const FileFaults&) = delete;

    int Steps() const { return steps_; }
    bool Fired() const { return failingStep_ > 0 && steps_ >= failingStep_; }

private:
    int failingStep_;
    int steps_ = 0;
};
