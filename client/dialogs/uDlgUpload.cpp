#include "client/dialogs/uDlgUpload.h"

#include "data/uTranslate.h"
#include "platform/core/atomicfile.h"
#include "platform/core/messageseam.h"
#include "platform/ui/formtranslation.h"
#include "platform/ui/modalseam.h"
#include "platform/ui/namedwidgets.h"

#include <QCloseEvent>
#include <QCoreApplication>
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
    setWindowTitle(QStringLiteral("Dialog"));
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
    btnCancel->setAutoDefault(false);
    buttonLayout->addWidget(btnCancel);
    panels->addWidget(buttonPanel);
    panels->addStretch(1);
    column->addWidget(SeSkinStatusBar1);
    connect(btnCancel, &QPushButton::clicked, this, &TdlgUpload::btnCancelClick);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kStartDelayMs);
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

void TdlgUpload::SetLogOff(std::function<void()> logOff)
{
    logOff_ = std::move(logOff);
}

void TdlgUpload::SetTransferKind(int mode)
{
    result_ = kNotStarted;
    mode_ = mode;
    const ModeTexts* texts = TextsOfMode(mode);
    if (texts == nullptr)
        return;
    setWindowTitle(Translate(QLatin1String(texts->caption)));
    lbInfo->setText(Translate(QLatin1String(texts->info)));
    lblName->setText(texts->showsFileName ? fileName_ : QString());
}

int TdlgUpload::RunTransfer(TDbpack& pack, QWidget* owner, int mode, const QString& fileName,
                            const QByteArray* source, QByteArray* target, bool* busy,
                            std::function<void()> logOff)
{
    TdlgUpload dialog(pack, owner);
    dialog.SetFileName(fileName);
    dialog.SetSourceStream(source);
    dialog.SetTargetStream(target);
    dialog.SetBusyFlag(busy);
    dialog.SetLogOff(std::move(logOff));
    dialog.SetTransferKind(mode);
    vardomel::ModalSeam::Run(dialog);
    QCoreApplication::processEvents();
    return dialog.Result();
}

void TdlgUpload::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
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
    LetEventsRun();
    RunTransferOfMode();
    if (loggedOff_)
        result_ = kLoggedOff;
    LetEventsRun();
    done(loggedOff_ ? QDialog::Rejected : QDialog::Accepted);
    LetEventsRun();
}

void TdlgUpload::RunTransferOfMode()
{
    switch (mode_) {
    case DiskFileToBuffer:
        CopyFileToBuffer();
        break;
    case BufferToDiskFile:
        CopyBufferToFile();
        break;
    case StreamToBuffer:
        CopyStreamToBuffer();
        break;
    case BufferToStream:
        CopyBufferToStream();
        break;
    default:
        return;
    }
    SetBusy(false); // also where a routine stopped before its copy
}

void TdlgUpload::CopyFileToBuffer()
{
    SetBusy(true);
    result_ = pack_.CopyBlobFile(fileName_, pack_.BufferFilePath(), this);
    SetBusy(false);
}

void TdlgUpload::CopyBufferToFile()
{
    result_ = kNotStarted;
    SetBusy(true);
    result_ = pack_.CopyBlobFile(pack_.BufferFilePath(), fileName_, this);
    SetBusy(false);
}

void TdlgUpload::CopyStreamToBuffer()
{
    result_ = kNotStarted;
    if (sourceStream_ == nullptr)
        return;
    const qint64 size = sourceStream_->size();
    if (size < 1) {
        result_ = int(size);
    } else if (size > TDbpack::kLargestBody) {
        result_ = TDbpack::kBodyTooLarge;
    } else {
        result_ = WriteStreamToBuffer(*sourceStream_);
    }
}

int TdlgUpload::WriteStreamToBuffer(const QByteArray& source)
{
    vardomel::AtomicFileWriter writer(pack_.BufferFilePath());
    if (!writer.Open())
        return kStreamWriteFailed;
    const qint64 size = source.size();
    for (qint64 written = 0; written < size;) {
        const qint64 chunk = std::min(TDbpack::kCopyChunk, size - written);
        if (!writer.Write(source.constData() + written, chunk))
            return kStreamWriteFailed;
        written += chunk;
        if (!Continue(written, size))
            return kLoggedOff; // the writer, dropped, leaves the buffer file as it was
    }
    if (!writer.Commit())
        return kStreamWriteFailed;
    return int(QFileInfo(pack_.BufferFilePath()).size());
}

void TdlgUpload::CopyBufferToStream()
{
    result_ = kNotStarted;
    if (targetStream_ == nullptr)
        return;
    SetBusy(true);
    result_ = pack_.BufferToStream(pack_.CurrentEmployee, *targetStream_, this);
    SetBusy(false);
}

void TdlgUpload::SetBusy(bool busy)
{
    if (busy_ != nullptr)
        *busy_ = busy;
}

void TdlgUpload::LetEventsRun()
{
    QCoreApplication::processEvents();
}

bool TdlgUpload::Continue(qint64 copiedBytes, qint64 totalBytes)
{
    if (pbTransfer->maximum() != Kibibytes(totalBytes))
        pbTransfer->setRange(0, std::max(1, Kibibytes(totalBytes)));
    pbTransfer->setValue(Kibibytes(copiedBytes));
    Q_EMIT progressed(copiedBytes, totalBytes);
    LetEventsRun();
    return !loggedOff_;
}

void TdlgUpload::btnCancelClick()
{
    if (loggedOff_)
        return;
    const int answer = Show(Translate(QStringLiteral("Are you shure you want to log off?!")),
                            Box::Warning, Box::Yes | Box::No);
    if (answer != Box::AnswerYes)
        return;
    if (logOff_)
        logOff_();
    loggedOff_ = true;
    started_ = false;
    Timer1->stop();
    result_ = kLoggedOff;
    done(QDialog::Rejected);
}

void TdlgUpload::reject()
{
    btnCancelClick();
}

// The close box asks like Cancel; the dialog closes itself only through done().
void TdlgUpload::closeEvent(QCloseEvent* event)
{
    event->ignore();
    btnCancelClick();
}
