#pragma once

#include "data/uClasses.h"

#include <QDialog>

class QFrame;
class QPushButton;
class QTreeWidget;
class TLvwSubs;
class TfrmArchParameters;

// The opened-documents window the log-off shows while documents are open. "Return" on a
// chosen document whose folder is cached makes it the current document and closes with OK,
// which cancels the log-off; "Ignore" closes with Cancel and the log-off goes on.
class TfrmDocsOpend : public QDialog
{
    Q_OBJECT

public:
    TfrmDocsOpend(TfrmArchParameters& cache, const TLvwSubs& lvwSubs, QWidget* parent = nullptr);
    ~TfrmDocsOpend() override;

    // A window owned by owner, run modally through the modal-run seam; its modal result
    // (1 OK: the log-off is cancelled).
    static int Run(TfrmArchParameters& cache, const TLvwSubs& lvwSubs, QWidget* owner);

    // The document chosen in the list; DOCID 0 or below when none.
    const TDOCUMENT& ChosenDocument() const { return chosen_; }

    // ---- event handlers, public so that tests and the modal seam can drive them ----
    void FormShow();
    void lvwDocsChange();
    void btnOKClick();
    void done(int result) override; // FormClose: later changes of the list are ignored

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildComponents();
    void FormCreate();

    TfrmArchParameters& cache_;
    const TLvwSubs& lvwSubs_;
    TDOCUMENT chosen_;
    bool filling_ = false;

    QFrame* SeSkinForm1 = nullptr;
    QTreeWidget* lvwDocs = nullptr;
    QFrame* SeSkinStatusBar1 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* SeSkinButton1 = nullptr;
};
