#pragma once

#include "data/uDBpack.h"
#include "data/ulpkgArch.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TransferWorker;

// The small modal window inside which one transfer between the outside world and the buffer
// file runs. It starts the copy from a one-shot timer 100 ms after it is shown, runs it on a
// worker thread (the window keeps painting and the progress bar moves), closes itself when
// the copy ends and leaves the outcome in Result().
//
// Cancel, Esc and closing the window hold the copy between two chunks and ask whether to log
// off. On No the copy goes on. On Yes the log-off callback runs; when it ends the session,
// the copy stops (its target keeps its old content) and the result is kLoggedOff; when the
// log-off is declined after all, the copy goes on.
class TdlgUpload : public QDialog
{
    Q_OBJECT

public:
    enum TransferMode
    {
        DiskFileToBuffer = 1,
        BufferToDiskFile = 2,
        StreamToBuffer = 3,
        BufferToStream = 4,
    };
    static constexpr int kNotStarted = TDbpack::kBusy; // "DB is buisy": no transfer has run
    static constexpr int kLoggedOff =
        TDbpack::kNotConnected; // "Not connected": the user logged off
    static constexpr int kStreamWriteFailed = -1;

    explicit TdlgUpload(TDbpack& pack, QWidget* parent = nullptr);
    ~TdlgUpload() override;

    // ---- set-up, before SetTransferKind ----
    void SetFileName(const QString& fileName);      // modes 1 and 2
    void SetSourceStream(const QByteArray* source); // mode 3; not owned
    void SetTargetStream(QByteArray* target);       // mode 4; not owned, replaced whole
    void SetBusyFlag(bool* busy);                   // set around the copy; not owned
    // Modes 2 and 4: a body copied into the buffer file first, on the same worker; a result
    // below minimum ends the transfer with it.
    void SetFillBuffer(std::function<int(TDbpack::CopyProgress*)> fill, int minimum);
    // Modes 1 and 2: the copy that runs in place of the one between the file and the buffer
    // file (straight between the file and a body).
    void SetFileCopy(std::function<int(TDbpack::CopyProgress*)> copy);
    // What a confirmed Cancel runs; answers whether the session really ended.
    void SetLogOff(std::function<bool()> logOff);

    // Result := kNotStarted, mode := mode; for modes 1 to 4 also the caption and the lines.
    void SetTransferKind(int mode);

    int Result() const { return result_; }
    int Mode() const { return mode_; }

    // The whole calling order in one: a dialog owned by owner, set up from the request, run
    // modally through the modal-run seam, its result returned.
    static int RunTransfer(TDbpack& pack, QWidget* owner, const TlpkgArch::TransferRequest& request,
                           bool* busy, std::function<bool()> logOff);

    // ---- event handlers, public so that tests and the modal seam can drive them ----
    void FormShow();
    void Timer1Timer();
    void btnCancelClick();
    void reject() override; // Esc: the same question as Cancel

Q_SIGNALS:
    // After each chunk of the copy, once the progress bar shows it.
    void progressed(qint64 copiedBytes, qint64 totalBytes);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void BuildComponents();
    void StartTransferOfMode();
    std::function<int(TDbpack::CopyProgress&)> CopyOfMode();
    int CopyStreamToBuffer(TDbpack::CopyProgress& progress);
    int WriteStreamToBuffer(const QByteArray& source, TDbpack::CopyProgress& progress);
    void ShowProgress(qint64 copiedBytes, qint64 totalBytes);
    void TransferFinished(int result);
    void Finish(int result);
    bool AskAndLogOff();
    void SetBusy(bool busy);

    TDbpack& pack_;
    bool started_ = false;
    bool loggedOff_ = false;
    bool asking_ = false;
    bool closing_ = false;
    bool copyEnded_ = false;
    int copyResult_ = kNotStarted;
    QByteArray streamCopy_; // mode 4: the buffer read on the worker, handed over at the end
    std::unique_ptr<TransferWorker> worker_;
    QString fileName_;
    int result_ = kNotStarted;
    int mode_ = 0;
    QByteArray* targetStream_ = nullptr;
    const QByteArray* sourceStream_ = nullptr;
    bool* busy_ = nullptr;
    std::function<bool()> logOff_;
    TlpkgArch::TransferRequest fill_; // only its FillBuffer, FillBufferMinimum and CopyFile

    QFrame* SeSkinForm1 = nullptr;
    QLabel* lbInfo = nullptr;
    QLabel* lblName = nullptr;
    QProgressBar* pbTransfer = nullptr;
    QFrame* SeSkinStatusBar1 = nullptr;
    QPushButton* btnCancel = nullptr;
    QTimer* Timer1 = nullptr;
};
