#include "client/dialogs/uDlgSearchProgress.h"

#include "client/common/uBackgroundJob.h"
#include "data/uArchParameters.h"
#include "data/uTranslate.h"
#include "platform/ui/modalseam.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

TdlgSearchProgress::TdlgSearchProgress(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("dlgSearchProgress"));
    setWindowTitle(Translate(QStringLiteral("Search")));
    auto* label =
        new QLabel(Translate(QStringLiteral("Searching the folder and its subfolders")), this);
    label->setObjectName(QStringLiteral("lblSearching"));
    auto* bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("pbSearch"));
    bar->setRange(0, 0); // moving without an end: the search cannot tell how far it is
    btnCancel = new QPushButton(Translate(QStringLiteral("Cancel")), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, &TdlgSearchProgress::btnCancelClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(bar);
    layout->addLayout(buttons);
    setMinimumWidth(320);
}

// A dialog closed before its worker ended asks the worker to stop; the job, a child of the
// dialog, then waits for it.
TdlgSearchProgress::~TdlgSearchProgress()
{
    *cancelled_ = true;
}

int TdlgSearchProgress::Run(QWidget* owner, bool& busy, Work work)
{
    if (busy)
        return kCancelled; // someone else's work runs; its flag stays
    BusyScope busyWhileWorking(busy);
    auto dialog = std::unique_ptr<TdlgSearchProgress>(new TdlgSearchProgress(owner));
    dialog->Start(std::move(work));
    vardomel::ModalSeam::Run(*dialog);
    const int result = dialog->result_;
    dialog.reset(); // waits for the worker before the busy flag goes
    return result;
}

void TdlgSearchProgress::Start(Work work)
{
    auto outcome = std::make_shared<int>(kCancelled);
    BackgroundJob::Start(
        *this,
        [cancelled = cancelled_, outcome, work = std::move(work)] { *outcome = work(*cancelled); },
        [this, outcome] { WorkEnded(*outcome); });
}

void TdlgSearchProgress::WorkEnded(int result)
{
    if (*cancelled_)
        return;
    result_ = result;
    accept();
}

void TdlgSearchProgress::btnCancelClick()
{
    *cancelled_ = true;
    result_ = kCancelled;
    QDialog::reject();
}

void TdlgSearchProgress::reject()
{
    btnCancelClick();
}
