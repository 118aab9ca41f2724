#pragma once

#include "client/dialogs/uBatchWindow.h"
#include "data/uClasses.h"

#include <functional>

class QTimer;
class TDbpack;
class TfrmArchParameters;

// "Batch downloading": exports an archive folder with its tree into a disk directory as
// soon as it is shown, writing the transfer log as it goes.
class TfrmDB2explor : public TBatchWindow
{
    Q_OBJECT
public:
    TfrmDB2explor(TfrmArchParameters& cache, TDbpack& dbpack, const TFOLDER& folder,
                  const QString& targetDirectory, const QString& setCaptionWord,
                  QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Timer1Timer();

    TfrmArchParameters& cache_;
    TDbpack& dbpack_;
    TFOLDER folder_;
    QString targetDirectory_;
    QTimer* Timer1 = nullptr;
    bool started_ = false;
};

// The main window's export factory of the running program.
std::function<void(QWidget& owner, const TFOLDER& folder, const QString& targetFolder)>
BatchExportFactory();
