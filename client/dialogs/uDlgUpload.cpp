/*
 * Runs one transfer between a file or byte array and the buffer file inside a fixed-size modal
 * window. RunTransfer fills the setters and then SetTransferKind, which reads the file name for
 * its label. Showing the window arms a 100 ms one-shot timer. Its timeout picks the copy for the
 * mode and hands it to a TransferWorker, whose queued signals move the progress bar and end in
 * Finish. Cancel, Esc and the close box all go through btnCancelClick. It holds the worker while
 * asking about the log-off, and Finish, guarded by closing_, closes the dialog only once.
 */
#include "client/dialogs/uDlgUpload.h"

#include "client/dialogs/uTransferWorker.h"

#include "data/uTranslate.h"
#include "platform/core/atomicfile.h"
#include "platform/core/messageseam.h"
#include "platform/ui/formtranslation.h"
#include "platform/ui/modalseam.h"
#include "platform/ui/namedwidgets.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using vardomel::MessageBoxSeam::Show;
namespace Box = vardomel::MessageBoxSeam;

constexpr int kWidth = 321;
constexpr int kHeight = 165;
constexpr int kStartDelayMs = 100;

struct ModeTexts
{
    const char* caption;
    const char* info;
    bool showsFileName;
};

// The caption, info line and name line of modes 1 to 4; nullptr outside them.
const ModeTexts* TextsOfMode(int mode)
{
    // Indexed by mode - 1: mode 3 reads entry 2, the stream upload, which shows no file name.
    static const ModeTexts texts[] = {
        {"Uploading...", "Uploading file ", true},
        {"Downloading...", "Downloading file ", true},
        {"Uploading...", "Uploading stream ", false},
        {"Downloading...", "Downloading stream ", false},
    };
    return (mode >= 1 && mode <= 4) ? &texts[mode - 1] : nullptr;
}

int Kibibytes(qint64 bytes)
{
    // Rounds up, so 1 byte gives 1, 1024 gives 1 and 1025 gives 2; a progress bar at 1 KiB steps
    // never shows a started small copy as zero.
    return int((bytes + 1023) / 1024);
}

QLabel* NamedLabel(const char* name, int pixelSize, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QFrame* NamedPanel(const char* name, int width, QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFixedWidth(width);
    return panel;
}

} // namespace

TdlgUpload::TdlgUpload(TDbpack& pack, QWidget* parent) : QDialog(parent), pack_(pack)
{
    setObjectName(QStringLiteral("dlgUpload"));
    setWindowTitle(Translate(QStringLiteral("File transfer")));
    // No border icons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(kWidth, kHeight);
    BuildComponents();
    FormCreate();
}

TdlgUpload::~TdlgUpload() = default;

void TdlgUpload::BuildComponents()
{
    SeSkinForm1 = vardomel::NamedFrameFilling("SeSkinForm1", *this);

    auto* column = new QVBoxLayout(SeSkinForm1);
    column->setContentsMargins(4, 4, 4, 0);
    lbInfo = NamedLabel("lbInfo", 19, Qt::red, SeSkinForm1);
    lbInfo->setFixedHeight(24);
    lblName = NamedLabel("lblName", 13, QColor(0, 0, 128), SeSkinForm1);
    pbTransfer = new QProgressBar(SeSkinForm1);
    pbTransfer->setObjectName(QStringLiteral("pbTransfer"));
    // A range of 0 to 1 at value 0 shows an empty bar until the first progress report sets the
    // real range.
    pbTransfer->setRange(0, 1);
    pbTransfer->setValue(0);
    pbTransfer->setTextVisible(false);
    column->addWidget(lbInfo);
    column->addWidget(lblName, 1);
    column->addWidget(pbTransfer);

    SeSkinStatusBar1 = new QFrame(SeSkinForm1);
    SeSkinStatusBar1->setObjectName(QStringLiteral("SeSkinStatusBar1"));
    auto* panels = new QHBoxLayout(SeSkinStatusBar1);
    panels->setContentsMargins(0, 0, 0, 0);
    panels->addWidget(NamedPanel("SeSkinStatusBar1Panel0", 110, SeSkinStatusBar1));
    QFrame* buttonPanel = NamedPanel("SeSkinStatusBar1Panel1", 100, SeSkinStatusBar1);
    auto* buttonLayout = new QHBoxLayout(buttonPanel);
    buttonLayout->setContentsMargins(1, 1, 1, 1);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), buttonPanel);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setToolTip(QStringLiteral("Log off"));
    // Not auto-default, so Enter does not press Cancel and start the log-off question.
    btnCancel->setAutoDefault(false);
    buttonLayout->addWidget(btnCancel);
    panels->addWidget(buttonPanel);
    panels->addStretch(1);
    column->addWidget(SeSkinStatusBar1);
    connect(btnCancel, &QPushButton::clicked, this, &TdlgUpload::btnCancelClick);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kStartDelayMs);
    // Single shot: the copy starts once per show, and Timer1Timer also clears started_ against a
    // stale timeout.
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TdlgUpload::Timer1Timer);
}

void TdlgUpload::FormCreate()
{
    started_ = false;
    vardomel::TranslateWindow(*this);
}

void TdlgUpload::SetFileName(const QString& fileName)
{
    fileName_ = fileName;
}

void TdlgUpload::SetSourceStream(const QByteArray* source)
{
    sourceStream_ = source;
}

void TdlgUpload::SetTargetStream(QByteArray* target)
{
    targetStream_ = target;
}

void TdlgUpload::SetBusyFlag(bool* busy)
{
    busy_ = busy;
}

void TdlgUpload::SetLogOff(std::function<bool()> logOff)
{
    logOff_ = std::move(logOff);
}

void TdlgUpload::SetFillBuffer(std::function<int(TDbpack::CopyProgress*)> fill, int minimum)
{
    fill_.FillBuffer = std::move(fill);
    fill_.FillBufferMinimum = minimum;
}

void TdlgUpload::SetFileCopy(std::function<int(TDbpack::CopyProgress*)> copy)
{
    fill_.CopyFile = std::move(copy);
}

void TdlgUpload::SetTransferKind(int mode)
{
    // Every mode, valid or not, resets the result, so a mode outside 1 to 4 ends with kNotStarted,
    // because CopyOfMode returns no copy for it.
    result_ = kNotStarted;
    mode_ = mode;
    const ModeTexts* texts = TextsOfMode(mode);
    if (texts == nullptr)
        return;
    setWindowTitle(Translate(QLatin1String(texts->caption)));
    lbInfo->setText(Translate(QLatin1String(texts->info)));
    // Reads fileName_, which is why SetFileName must come before this call.
    lblName->setText(texts->showsFileName ? fileName_ : QString());
}

int TdlgUpload::RunTransfer(TDbpack& pack, QWidget* owner,
                            const TlpkgArch::TransferRequest& request, bool* busy,
                            std::function<bool()> logOff)
{
    TdlgUpload dialog(pack, owner);
    dialog.SetFileName(request.FileName);
    dialog.SetSourceStream(request.SourceStream);
    dialog.SetTargetStream(request.TargetStream);
    dialog.SetBusyFlag(busy);
    dialog.SetLogOff(std::move(logOff));
    dialog.SetFillBuffer(request.FillBuffer, request.FillBufferMinimum);
    dialog.SetFileCopy(request.CopyFile);
    dialog.SetTransferKind(request.Mode);
    vardomel::ModalSeam::Run(dialog);
    return dialog.Result();
}

void TdlgUpload::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only shows that the program asks for run FormShow; a spontaneous show from the window
    // system, such as restoring a minimised window, does not start the copy again.
    if (!event->spontaneous())
        FormShow();
}

void TdlgUpload::FormShow()
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    if (loggedOff_)
        return; // a dialog closed by a log-off never starts its transfer
    started_ = true;
    Timer1->start();
}

void TdlgUpload::Timer1Timer()
{
    if (!started_)
        return;
    started_ = false;
    Timer1->stop();
    StartTransferOfMode();
}

void TdlgUpload::StartTransferOfMode()
{
    std::function<int(TDbpack::CopyProgress&)> copy = CopyOfMode();
    if (!copy) {
        // No copy: the dialog closes at once with result_, which is kNotStarted or the reason
        // CopyOfMode left there. Finish still clears the busy flag, though it was never set.
        Finish(result_);
        return;
    }
    // The busy flag is set only once a copy really starts, and Finish clears it.
    SetBusy(true);
    worker_ = std::make_unique<TransferWorker>();
    // Queued, because the worker emits from its own thread; the slots then run on the dialog's
    // thread, where touching widgets and the dialog's state is allowed.
    connect(worker_.get(), &TransferWorker::progressed, this, &TdlgUpload::ShowProgress,
            Qt::QueuedConnection);
    connect(worker_.get(), &TransferWorker::finished, this, &TdlgUpload::TransferFinished,
            Qt::QueuedConnection);
    worker_->Start(std::move(copy));
}

// The copy of the current mode, to run on the worker; empty when the mode has nothing to
// copy (Result() then tells why).
std::function<int(TDbpack::CopyProgress&)> TdlgUpload::CopyOfMode()
{
    switch (mode_) {
    case DiskFileToBuffer:
        // Each copy lambda captures this and runs on the worker thread. The dialog must therefore
        // outlive the worker, which Finish and the log-off path ensure by resetting or stopping it
        // first.
        return [this](TDbpack::CopyProgress& progress) {
            if (fill_.CopyFile)
                return fill_.CopyFile(&progress);
            return pack_.CopyBlobFile(fileName_, pack_.BufferFilePath(), &progress);
        };
    case BufferToDiskFile:
        return [this](TDbpack::CopyProgress& progress) {
            // FillThen first fills the buffer file with the body on the same worker and then runs
            // the inner copy; per the header, a fill result below the minimum ends the transfer
            // with that result.
            return fill_.FillThen(&progress, [&] {
                if (fill_.CopyFile)
                    return fill_.CopyFile(&progress);
                return pack_.CopyBlobFile(pack_.BufferFilePath(), fileName_, &progress);
            });
        };
    case StreamToBuffer:
        if (sourceStream_ == nullptr)
            return {};
        // An empty stream sets result_ to its size, 0, so it ends with 0 rather than an error
        // code; a stream over kLargestBody ends with kBodyTooLarge. Neither starts the worker.
        if (sourceStream_->size() < 1 || sourceStream_->size() > TDbpack::kLargestBody) {
            result_ =
                sourceStream_->size() < 1 ? int(sourceStream_->size()) : TDbpack::kBodyTooLarge;
            return {};
        }
        return [this](TDbpack::CopyProgress& progress) {
            return WriteStreamToBuffer(*sourceStream_, progress);
        };
    case BufferToStream:
        if (targetStream_ == nullptr)
            return {};
        return [this](TDbpack::CopyProgress& progress) {
            return fill_.FillThen(&progress, [&] {
                // Reads into streamCopy_, not into the caller's array, which Finish replaces only
                // after a result of 0 or more.
                return pack_.BufferToStream(pack_.CurrentEmployee, streamCopy_, &progress);
            });
        };
    default:
        return {};
    }
}

int TdlgUpload::WriteStreamToBuffer(const QByteArray& source, TDbpack::CopyProgress& progress)
{
    // Written through an atomic writer, so the buffer file changes only on Commit; any early
    // return leaves it as it was.
    vardomel::AtomicFileWriter writer(pack_.BufferFilePath());
    if (!writer.Open())
        return kStreamWriteFailed;
    const qint64 size = source.size();
    for (qint64 written = 0; written < size;) {
        // Writes in kCopyChunk pieces so that progress and a hold or cancel are checked between
        // chunks.
        const qint64 chunk = std::min(TDbpack::kCopyChunk, size - written);
        if (!writer.Write(source.constData() + written, chunk))
            return kStreamWriteFailed;
        written += chunk;
        if (!progress.Continue(written, size))
            return TDbpack::kCopyCancelled; // the writer, dropped, leaves the buffer file
    }
    if (!writer.Commit())
        return kStreamWriteFailed;
    // On success the result is the size of the buffer file after the commit, truncated to int.
    return int(QFileInfo(pack_.BufferFilePath()).size());
}

void TdlgUpload::ShowProgress(qint64 copiedBytes, qint64 totalBytes)
{
    // Progress queued before the close would otherwise touch the bar after Finish.
    if (closing_)
        return;
    if (pbTransfer->maximum() != Kibibytes(totalBytes))
        pbTransfer->setRange(0, std::max(1, Kibibytes(totalBytes)));
    pbTransfer->setValue(Kibibytes(copiedBytes));
    Q_EMIT progressed(copiedBytes, totalBytes);
}

void TdlgUpload::TransferFinished(int result)
{
    copyEnded_ = true;
    copyResult_ = result;
    // While the log-off question is open, the finished copy only records its result;
    // btnCancelClick finishes with it after a No.
    if (!asking_)
        Finish(result);
}

// Closes the dialog with the copy's outcome; the worker has ended or been stopped.
void TdlgUpload::Finish(int result)
{
    if (closing_)
        return;
    closing_ = true;
    // The worker goes before the stream is handed over, so no copy is still writing streamCopy_
    // when it moves.
    worker_.reset();
    if (mode_ == BufferToStream && targetStream_ != nullptr && result >= 0)
        *targetStream_ = std::move(streamCopy_);
    // After a log-off the result is kLoggedOff whatever the copy returned.
    result_ = loggedOff_ ? kLoggedOff : result;
    SetBusy(false);
    done(loggedOff_ ? QDialog::Rejected : QDialog::Accepted);
}

void TdlgUpload::SetBusy(bool busy)
{
    if (busy_ != nullptr)
        *busy_ = busy;
}

void TdlgUpload::btnCancelClick()
{
    // Guards against a second question, for example Esc pressed while the message box is open.
    if (closing_ || asking_)
        return;
    if (worker_)
        worker_->RequestHold(); // nothing moves while the user decides
    asking_ = true;
    const bool loggedOff = AskAndLogOff();
    asking_ = false;
    if (loggedOff) {
        loggedOff_ = true;
        started_ = false;
        // Stops a timer that has not fired yet, so a log-off before the copy starts leaves it
        // unstarted.
        Timer1->stop();
        if (worker_)
            worker_->StopAndWait();
        Finish(kLoggedOff);
        return;
    }
    if (worker_)
        worker_->Resume();
    // The copy may have ended during the question; TransferFinished deferred the close to here.
    if (copyEnded_)
        Finish(copyResult_);
}

// Asks whether to log off and, on Yes, runs the log-off with the copy held. True when the
// session ended.
bool TdlgUpload::AskAndLogOff()
{
    const int answer = Show(Translate(QStringLiteral("Are you shure you want to log off?!")),
                            Box::Warning, Box::Yes | Box::No);
    if (answer != Box::AnswerYes)
        return false;
    // The log-off runs only once the worker sits between two chunks, so the copy cannot move while
    // the session ends.
    if (worker_)
        worker_->WaitUntilHeld();
    // Without a callback, a Yes counts as an ended session.
    return !logOff_ || logOff_();
}

void TdlgUpload::reject()
{
    btnCancelClick();
}

// The close box asks like Cancel; the dialog closes itself only through done().
void TdlgUpload::closeEvent(QCloseEvent* event)
{
    // Ignored so the window stays open on No; the dialog closes only through done() in Finish.
    event->ignore();
    btnCancelClick();
}
