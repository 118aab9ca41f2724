#pragma once

#include <QObject>

#include <functional>
#include <thread>

// Work that would freeze a window, run on a thread of its own while the window's thread goes
// on painting and answering. When the work is done, done runs on the owner's thread. The job
// is a child of its owner: destroying the owner waits for the work and drops done.
//
// The work must touch nothing the window's thread may change meanwhile; hand it copies.
class BackgroundJob : public QObject
{
    Q_OBJECT

public:
    static void Start(QObject& owner, std::function<void()> work, std::function<void()> done);
    ~BackgroundJob() override;

private:
    explicit BackgroundJob(QObject& owner);

    std::thread thread_;
};
