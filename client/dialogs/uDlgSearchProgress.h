#pragma once

#include <QDialog>

#include <atomic>
#include <functional>
#include <memory>

class QPushButton;

// The progress dialog of a search: the search runs on a worker thread while the dialog shows
// that it is working, and the user may cancel it. The session's busy flag is set for as long
// as the worker runs, so that the windows refuse their commands meanwhile. Input reaches
// only the dialog, through its own modal loop.
class TdlgSearchProgress : public QDialog
{
    Q_OBJECT
public:
    // The work's own result when it ran to its end and the user did not cancel.
    static constexpr int kCancelled = 1;
    using Work = std::function<int(const std::atomic<bool>& cancelled)>;

    // Runs work on a worker with the dialog shown modally over owner; busy is set until the
    // worker has ended. Returns the work's result, or kCancelled when the user cancelled (the
    // work's result is then dropped, even when it had ended). While busy is already set,
    // nothing runs and the answer is kCancelled.
    static int Run(QWidget* owner, bool& busy, Work work);

    ~TdlgSearchProgress() override;

    void btnCancelClick();

protected:
    void reject() override;

private:
    explicit TdlgSearchProgress(QWidget* owner);
    void Start(Work work);
    void WorkEnded(int result);

    // Shared with the worker, which may still look at it while the dialog is destroyed.
    std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
    int result_ = kCancelled;
    QPushButton* btnCancel = nullptr;
};
