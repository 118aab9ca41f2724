#pragma once

#include "data/uDBpack.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <functional>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// The small modal window inside which one transfer between the outside world and the buffer
// file runs. It starts the copy from a one-shot timer 100 ms after it is shown, copies in
// chunks (letting events run between them so Cancel answers and the progress bar moves),
// closes itself when the copy ends and leaves the outcome in Result().
//
// Cancel, Esc and closing the window ask whether to log off; on Yes the log-off callback
// runs, a copy under way stops (its target keeps its old content) and the result is
// kLoggedOff.
class TdlgUpload : public QDialog, private TDbpack::CopyProgress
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
    void SetLogOff(std::function<void()> logOff);   // what a confirmed Cancel runs

    // Result := kNotStarted, mode := mode; for modes 1 to 4 also the caption and the lines.
    void SetTransferKind(int mode);

    int Result() const { return result_; }
    int Mode() const { return mode_; }

    // The whole calling order in one: a dialog owned by owner, set up, run modally through
    // the modal-run seam, its result returned. source is read in mode 3, target filled in
    // mode 4.
    static int RunTransfer(TDbpack& pack, QWidget* owner, int mode, const QString& fileName,
                           const QByteArray* source, QByteArray* target, bool* busy,
                           std::function<void()> logOff);

    // ---- event handlers, public so that tests and the modal seam can drive them ----
    void FormShow();
    void Timer1Timer();
    void btnCancelClick();
    void reject() override; // Esc: the same question as Cancel

Q_SIGNALS:
    // After each chunk of the copy, before events run.
    void progressed(qint64 copiedBytes, qint64 totalBytes);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void BuildComponents();
    void RunTransferOfMode();
    void CopyFileToBuffer();
    void CopyBufferToFile();
    void CopyStreamToBuffer();
    void CopyBufferToStream();
    int WriteStreamToBuffer(const QByteArray& source);
    void SetBusy(bool busy);
    void LetEventsRun();
    bool Continue(qint64 copiedBytes, qint64 totalBytes) override;

    TDbpack& pack_;
    bool started_ = false;
    bool loggedOff_ = false;
    QString fileName_;
    int result_ = kNotStarted;
    int mode_ = 0;
    QByteArray* targetStream_ = nullptr;
    const QByteArray* sourceStream_ = nullptr;
    bool* busy_ = nullptr;
    std::function<void()> logOff_;

    QFrame* SeSkinForm1 = nullptr;
    QLabel* lbInfo = nullptr;
    QLabel* lblName = nullptr;
    QProgressBar* pbTransfer = nullptr;
    QFrame* SeSkinStatusBar1 = nullptr;
    QPushButton* btnCancel = nullptr;
    QTimer* Timer1 = nullptr;
};
