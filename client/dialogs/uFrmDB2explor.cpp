/*
 * Exports an archive folder and its tree into a disk directory from a modal window. Showing the
 * window starts a single-shot timer once; on timeout the folder's tree is loaded, each
 * transfer-log line is routed to PostLine, and the export runs through StartBatch, which hands
 * over a stop flag the exporter polls.
 */
#include "client/dialogs/uFrmDB2explor.h"

#include "client/common/program.h"
#include "data/About.h"
#include "data/uFolderTreeExport.h"
#include "data/uTranslate.h"
#include "platform/ui/formtranslation.h"
#include "platform/ui/modalseam.h"

#include <QTimer>

TfrmDB2explor::TfrmDB2explor(TfrmArchParameters& cache, TDbpack& dbpack, const TFOLDER& folder,
                             const QString& targetDirectory, const QString& setCaptionWord,
                             QWidget* parent)
    : TBatchWindow(QStringLiteral("ExportLog"), u'E', parent), cache_(cache), dbpack_(dbpack),
      folder_(folder), targetDirectory_(targetDirectory)
{
    setObjectName(QStringLiteral("frmDB2explor"));
    resize(520, 400);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TfrmDB2explor::Timer1Timer);
    vardomel::TranslateWindow(*this);
    // Made of translated pieces around the folder's code, after the window's own texts.
    setWindowTitle(Translate(QStringLiteral("Downloading ")) + setCaptionWord +
                   QStringLiteral(" \"") + folder.FOLDCODE.str() +
                   Translate(QStringLiteral("\" from DB")));
}

void TfrmDB2explor::showEvent(QShowEvent* event)
{
    TBatchWindow::showEvent(event);
    // Each later show returns here, so one window runs the export only once.
    if (started_)
        return;
    started_ = true;
    // The export begins from the timer after this show event has returned, not inside it.
    Timer1->start();
}

void TfrmDB2explor::Timer1Timer()
{
    // Shared and captured by value below, so the exporter stays alive for the batch after this
    // method returns.
    auto exporter = std::make_shared<TFolderTreeExport>(cache_, dbpack_);
    exporter->LoadTree(folder_.FOLDID);
    exporter->TransferLog().LineWritten = [this](const QString& line) { PostLine(line); };
    StartBatch(
        [exporter, folder = folder_, target = targetDirectory_](const std::atomic<bool>& stop) {
            // StopRequested reads the flag StartBatch passes, so a stop request reaches the
            // running export.
            exporter->StopRequested = [&stop] { return stop.load(); };
            exporter->Run(folder, target);
        });
}

std::function<void(QWidget& owner, const TFOLDER& folder, const QString& targetFolder)>
BatchExportFactory()
{
    return [](QWidget& owner, const TFOLDER& folder, const QString& targetFolder) {
        const vardomel::ProgramObjects& program = vardomel::Program();
        // Without the parameters window or the database package nothing is exported and no window
        // is shown.
        if (!program.frmArchParameters || !program.Dbpack)
            return;
        // Without the about box the caption falls back to this fixed word.
        const QString setWord =
            program.AboutBox ? program.AboutBox->SetCaptionWord : QStringLiteral("Set \"");
        TfrmDB2explor window(*program.frmArchParameters, *program.Dbpack, folder, targetFolder,
                             setWord, &owner);
        vardomel::ModalSeam::Run(window);
    };
}
