#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QThread;
class QVBoxLayout;

// What the batch export and import windows share: the transfer log memo, Save Report, a
// moving bar with the current step, and Exit, which is Cancel while the batch runs. The
// batch runs on a worker thread; its log lines reach the memo through the window's event
// queue, and the window cannot be closed until the worker has ended.
class TBatchWindow : public QDialog
{
    Q_OBJECT
public:
    ~TBatchWindow() override;

    bool Running() const { return worker_ != nullptr; }
    QStringList LogLines() const { return lines_; }

Q_SIGNALS:
    void BatchEnded();

protected:
    // reportPrefix and reportMark name the saved report ("ExportLog" and 'E').
    TBatchWindow(const QString& reportPrefix, QChar reportMark, QWidget* parent);

    // The place for the window's own controls, above the log.
    QVBoxLayout& TopLayout() { return *top_; }
    // Runs work on a worker thread; Cancel sets the flag it is handed.
    void StartBatch(std::function<void(const std::atomic<bool>& stop)> work);
    // Safe from any thread: the line is shown once the window's thread gets to it.
    void PostLine(const QString& line);
    // Called on the window's thread when the work has ended.
    virtual void BatchFinished() {}

    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void AddLine(const QString& line);
    void WorkerEnded();
    void btnCancelClick();
    void btnSaveLogClick();

    QString reportPrefix_;
    QChar reportMark_;
    QVBoxLayout* top_ = nullptr;
    QPlainTextEdit* memLog = nullptr;
    QPushButton* btnSaveLog = nullptr;
    QStatusBar* pnlStat = nullptr;
    QPushButton* btnCancel = nullptr;
    QProgressBar* pbProgress = nullptr;
    QLabel* lbCurrent = nullptr;
    QStringList lines_;
    std::atomic<bool> stop_{false};
    std::unique_ptr<QThread> worker_;
};
