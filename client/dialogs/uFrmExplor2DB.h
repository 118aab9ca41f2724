#pragma once

#include "client/dialogs/uBatchWindow.h"
#include "data/uClasses.h"

#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;
class TDbpack;
class TfrmArchParameters;

// "Uploading": shows the files and directories dropped on the folder tree and, on Upload,
// stores them below the target folder, writing the transfer log as it goes. Used once.
class TfrmExplor2DB : public TBatchWindow
{
    Q_OBJECT
public:
    TfrmExplor2DB(TfrmArchParameters& cache, TDbpack& dbpack, const TFOLDER& target,
                  QWidget* parent = nullptr);

    // Fills the list and the labels from the dropped paths.
    void ShowDroppedItems(const QStringList& paths);
    // Set once the upload has started; the main window then reloads the target folder.
    bool Imported() const { return imported_; }

private:
    void btnStartUplClick();

    TfrmArchParameters& cache_;
    TDbpack& dbpack_;
    TFOLDER target_;
    QStringList dropped_;
    bool imported_ = false;
    QLabel* lbTopDir = nullptr;
    QLabel* lbTopFlder = nullptr;
    QTreeWidget* lvwDirFiles = nullptr;
    QPushButton* btnStartUpl = nullptr;
};

// The main window's drop factory of the running program: true when something was imported.
std::function<bool(QWidget& owner, const TFOLDER& target, const QStringList& paths)>
BatchImportFactory();
