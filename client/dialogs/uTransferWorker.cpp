/*
 * Runs one copy on a thread of its own and lets the window's thread hold, resume or stop it
 * between chunks. One mutex guards the flags, and one condition variable announces every change.
 * Continue, which the copy calls after each chunk, parks while a hold is requested, and Run marks
 * the end so that waiters wake.
 */
#include "client/dialogs/uTransferWorker.h"

#include <utility>

namespace {

TransferWorker::ChunkHook& InstalledChunkHook()
{
    static TransferWorker::ChunkHook hook;
    return hook;
}

} // namespace

TransferWorker::TransferWorker(QObject* parent) : QObject(parent) {}

TransferWorker::~TransferWorker()
{
    StopAndWait();
}

void TransferWorker::SetChunkHook(ChunkHook hook)
{
    InstalledChunkHook() = std::move(hook);
}

void TransferWorker::Start(Copy copy)
{
    // A thread that has not been joined, even a finished one, makes a second Start do nothing.
    if (thread_.joinable())
        return;
    // Reset so that WaitUntilHeld blocks until this copy is held or ends.
    ended_ = false;
    thread_ = std::thread([this, copy = std::move(copy)] { Run(copy); });
}

void TransferWorker::Run(const Copy& copy)
{
    int result = TDbpack::kCopyFailed;
    // A copy that throws reports kCopyFailed.
    try {
        result = copy(*this);
    } catch (...) {
    }
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
    }
    changed_.notify_all();
    Q_EMIT finished(result);
}

bool TransferWorker::Continue(qint64 copiedBytes, qint64 totalBytes)
{
    Q_EMIT progressed(copiedBytes, totalBytes);
    if (const ChunkHook& hook = InstalledChunkHook())
        hook();
    std::unique_lock lock(mutex_);
    if (holdRequested_ && !stopRequested_) {
        held_ = true;
        changed_.notify_all();
        // held_ wakes WaitUntilHeld; the wait ends on Resume or StopAndWait, and after a stop the
        // copy gets false.
        changed_.wait(lock, [this] { return !holdRequested_ || stopRequested_; });
        held_ = false;
    }
    return !stopRequested_;
}

void TransferWorker::RequestHold()
{
    std::lock_guard lock(mutex_);
    holdRequested_ = true;
}

void TransferWorker::WaitUntilHeld()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return held_ || ended_; });
}

void TransferWorker::Resume()
{
    {
        std::lock_guard lock(mutex_);
        holdRequested_ = false;
    }
    changed_.notify_all();
}

void TransferWorker::StopAndWait()
{
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}
