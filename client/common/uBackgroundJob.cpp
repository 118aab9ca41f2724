/*
 * Runs work on a std::thread owned by the job, then queues done onto the owner's thread, where the
 * job deletes itself afterwards.
 */
#include "client/common/uBackgroundJob.h"

#include <QMetaObject>

#include <utility>

BackgroundJob::BackgroundJob(QObject& owner) : QObject(&owner) {}

BackgroundJob::~BackgroundJob()
{
    if (thread_.joinable())
        thread_.join();
}

void BackgroundJob::Start(QObject& owner, std::function<void()> work, std::function<void()> done)
{
    auto* job = new BackgroundJob(owner); // owned by owner, deleted after done
    job->thread_ = std::thread([job, work = std::move(work), done = std::move(done)] {
        work();
        QMetaObject::invokeMethod(
            job,
            [job, done] {
                done();
                // deleteLater lets this queued call return before the destructor joins the worker
                // thread.
                job->deleteLater();
            },
            Qt::QueuedConnection);
    });
}
