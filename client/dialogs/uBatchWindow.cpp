#include "client/dialogs/uBatchWindow.h"

#include "client/common/program.h"
#include "data/About.h"
#include "data/uTransferLog.h"
#include "data/uTranslate.h"
#include "platform/core/messageseam.h"
#include "platform/ui/accessiblenames.h"
#include "platform/ui/filedialogseam.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QStatusBar>
#include <QThread>
#include <QVBoxLayout>

namespace {

QString Tr(const char* text)
{
    return Translate(QString::fromLatin1(text));
}

} // namespace

TBatchWindow::TBatchWindow(const QString& reportPrefix, QChar reportMark, QWidget* parent)
    : QDialog(parent), reportPrefix_(reportPrefix), reportMark_(reportMark)
{
    auto* layout = new QVBoxLayout(this);
    top_ = new QVBoxLayout;
    layout->addLayout(top_);

    memLog = new QPlainTextEdit(this);
    memLog->setObjectName(QStringLiteral("memLog"));
    vardomel::NameForScreenReaders(*memLog, "Log");
    memLog->setReadOnly(true);
    memLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(memLog, 1);

    lbCurrent = new QLabel(this);
    lbCurrent->setObjectName(QStringLiteral("lbCurrent"));
    layout->addWidget(lbCurrent);
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setRange(0, 1);
    pbProgress->setTextVisible(false);
    layout->addWidget(pbProgress);

    auto* buttons = new QHBoxLayout;
    btnSaveLog = new QPushButton(QStringLiteral("Save Report"), this);
    btnSaveLog->setObjectName(QStringLiteral("btnSaveLog"));
    btnSaveLog->setEnabled(false);
    buttons->addWidget(btnSaveLog);
    buttons->addStretch();
    layout->addLayout(buttons);

    pnlStat = new QStatusBar(this);
    pnlStat->setObjectName(QStringLiteral("pnlStat"));
    pnlStat->setSizeGripEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("Exit"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setToolTip(QStringLiteral("Close"));
    pnlStat->addPermanentWidget(btnCancel);
    layout->addWidget(pnlStat);

    connect(btnCancel, &QPushButton::clicked, this, &TBatchWindow::btnCancelClick);
    connect(btnSaveLog, &QPushButton::clicked, this, &TBatchWindow::btnSaveLogClick);
}

TBatchWindow::~TBatchWindow()
{
    if (worker_) {
        stop_ = true;
        worker_->wait();
    }
}

void TBatchWindow::StartBatch(std::function<void(const std::atomic<bool>& stop)> work)
{
    if (worker_)
        return;
    stop_ = false;
    memLog->clear();
    lines_.clear();
    pbProgress->setRange(0, 0); // moves while the batch runs
    btnCancel->setText(Tr("Cancel"));
    worker_.reset(QThread::create([this, work = std::move(work)] { work(stop_); }));
    connect(worker_.get(), &QThread::finished, this, &TBatchWindow::WorkerEnded,
            Qt::QueuedConnection);
    worker_->start();
}

void TBatchWindow::PostLine(const QString& line)
{
    QMetaObject::invokeMethod(
        this, [this, line] { AddLine(line); }, Qt::QueuedConnection);
}

void TBatchWindow::AddLine(const QString& line)
{
    lines_.append(line);
    memLog->appendPlainText(line);
    lbCurrent->setText(line);
}

void TBatchWindow::WorkerEnded()
{
    if (!worker_)
        return;
    worker_->wait();
    worker_.reset();
    pbProgress->setRange(0, 1);
    pbProgress->setValue(1);
    lbCurrent->clear();
    btnCancel->setText(Tr("Exit"));
    btnSaveLog->setEnabled(true);
    BatchFinished();
    Q_EMIT BatchEnded();
}

void TBatchWindow::btnCancelClick()
{
    if (worker_)
        stop_ = true;
    else
        reject();
}

void TBatchWindow::reject()
{
    if (worker_) {
        stop_ = true;
        return;
    }
    QDialog::reject();
}

void TBatchWindow::closeEvent(QCloseEvent* event)
{
    if (worker_) {
        stop_ = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TBatchWindow::btnSaveLogClick()
{
    const TAboutBox* about = vardomel::Program().AboutBox;
    const QString folder = about ? about->ReportsFolder : QString();
    const QString proposed = QDir(folder).filePath(
        TTransferLog::ReportBaseName(lines_, reportPrefix_, reportMark_) + QStringLiteral(".txt"));
    const QString chosen = vardomel::FileDialogSeam::SaveFileName(
        this, Tr("Save document as..."), proposed, QStringLiteral("All Files (*)"));
    if (chosen.isEmpty())
        return;
    // Written whole or not at all: a failed save leaves an earlier report as it was.
    QSaveFile file(chosen);
    if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        file.write((lines_.join(u'\n') + u'\n').toUtf8());
        if (file.commit())
            return;
    }
    namespace Box = vardomel::MessageBoxSeam;
    Box::Show(Tr("Cannot write the file ") + u'"' + chosen + QStringLiteral("\": ") +
                  file.errorString(),
              Box::Error, Box::Ok);
}
