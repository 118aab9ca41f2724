#include "client/common/uStorageMeasure.h"

#include "client/common/uBackgroundJob.h"

#include <QObject>

#include <memory>
#include <utility>

namespace {

// Holds the busy flag for one measurement: set while it lives, cleared when the measurement
// ends or its owner goes.
class BusyHold : public QObject
{
public:
    BusyHold(QObject& owner, bool& busy) : QObject(&owner), busy_(busy) { busy_ = true; }
    ~BusyHold() override { busy_ = false; }
    BusyHold(const BusyHold&) = delete;
    BusyHold& operator=(const BusyHold&) = delete;

private:
    bool& busy_;
};

} // namespace

void MeasureBodyFilesInBackground(QObject& owner, bool& busy, std::vector<QStringList> lists,
                                  std::function<void(const std::vector<TDbpack::BodySizes>&)> done)
{
    auto* hold = new BusyHold(owner, busy); // a child of owner until the measurement ends
    auto sizes = std::make_shared<std::vector<TDbpack::BodySizes>>();
    BackgroundJob::Start(
        owner,
        [lists = std::move(lists), sizes] {
            for (const QStringList& files : lists)
                sizes->push_back(TDbpack::MeasureBodyFiles(files, 0));
        },
        [hold, sizes, done = std::move(done)] {
            delete hold;
            done(*sizes);
        });
}
