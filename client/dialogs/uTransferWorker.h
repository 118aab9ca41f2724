#pragma once

#include "data/uDBpack.h"

#include <QObject>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// One copy run on a thread of its own, so that the window's thread keeps painting and
// answering while the bytes move. The copy reports each chunk through CopyProgress; the
// worker passes the report on to the window's thread as a signal and, between two chunks,
// holds the copy or stops it when the window asks.
//
// Signals are emitted on the worker's thread; connect them queued to a window.
class TransferWorker : public QObject, private TDbpack::CopyProgress
{
    Q_OBJECT

public:
    using Copy = std::function<int(TDbpack::CopyProgress& progress)>;
    // Runs on the worker after each chunk, before the copy looks at a hold or a stop. Tests
    // install one to keep a copy between two chunks; empty by default.
    using ChunkHook = std::function<void()>;

    explicit TransferWorker(QObject* parent = nullptr);
    // Stops a running copy at its next chunk and waits for it.
    ~TransferWorker() override;
    TransferWorker(const TransferWorker&) = delete;
    TransferWorker& operator=(const TransferWorker&) = delete;

    // Starts copy on the worker; one copy per worker.
    void Start(Copy copy);
    // Asks the copy to wait at its next chunk; returns at once.
    void RequestHold();
    // Waits until the copy is held or has ended.
    void WaitUntilHeld();
    // Lets a held copy go on.
    void Resume();
    // Makes the copy stop at its next chunk (kCopyCancelled) and waits for its end.
    void StopAndWait();

    static void SetChunkHook(ChunkHook hook);

Q_SIGNALS:
    void progressed(qint64 copiedBytes, qint64 totalBytes);
    void finished(int result);

private:
    bool Continue(qint64 copiedBytes, qint64 totalBytes) override;
    void Run(const Copy& copy);

    std::mutex mutex_;
    std::condition_variable changed_;
    bool holdRequested_ = false;
    bool held_ = false;
    bool stopRequested_ = false;
    bool ended_ = true;
    std::thread thread_;
};
