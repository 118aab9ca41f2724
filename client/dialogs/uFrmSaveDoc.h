#pragma once

#include "data/uClasses.h"

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TAboutBox;
class TfrmArchParameters;
class TlpkgArch;

// "Downloading": copies the body of one document (or one old version) into a disk file the
// user chooses. The window proposes a target from the document's name or code and the body's
// extension; "Download" copies the body there through the facade, whose progress dialog shows
// the copy. The copy writes a temporary file beside the target and renames it only when
// complete, so an existing file is replaced only by a finished download.
class TfrmSaveDoc : public QDialog
{
    Q_OBJECT

public:
    TfrmSaveDoc(TlpkgArch& package, TfrmArchParameters& cache, const TAboutBox& aboutBox,
                QWidget* parent = nullptr);
    ~TfrmSaveDoc() override;

    // A window owned by owner, loaded with the document and run modally through the modal-run
    // seam; its modal result.
    static int Run(TlpkgArch& package, TfrmArchParameters& cache, const TAboutBox& aboutBox,
                   const TDOCUMENT& document, QWidget* owner);

    // Loads the window with a copy of the document (an empty record for none). The mode is
    // always 1 (body only), whatever is passed.
    void SetDocument(const TDOCUMENT* document, int mode);

    const QString& TargetFile() const { return targetFile_; }
    const TDOCUMENT& Document() const { return document_; }

    // ---- the parts of the proposal that need no window ----
    // The extension of a file name: from its last dot on, dot included; empty without a dot.
    static QString FileExtension(const QString& fileName);
    // The name trimmed, cut before the first occurrence of its extension when that is not
    // blank and trimmed again; "Def" when nothing remains.
    static QString BaseName(const QString& fileName);
    // The target proposed for a document: a folder (that of DOCNAMELOCAL when it exists, else
    // the work folder), a safe base name and the body extension without dots.
    static QString ProposedTarget(const TDOCUMENT& document, const QString& workFolder);
    // The target made of a path chosen in the save dialog.
    static QString TargetOfChosenPath(const QString& chosenPath, const QString& workFolder);
    // Why target cannot be written (tried with a scratch file beside it); empty when it can.
    static QString WhyNotWritable(const QString& target);

    // ---- event handlers, public so that tests and the modal seam can drive them ----
    void btnOpenfileClick();
    void btnCreateClick();
    void btnCancelClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildComponents();
    void FormCreate();
    void ShowTarget(const QString& target);
    bool HasBody() const;

    TlpkgArch& package_;
    TfrmArchParameters& cache_;
    const TAboutBox& aboutBox_;
    QString targetFile_;
    QString thumbnailFile_; // always empty: only the body is downloaded
    // A target the file dialog has already asked to replace: not asked again.
    QString replaceConfirmed_;
    int mode_ = 1;
    TDOCUMENT document_;

    QFrame* SeSkinForm1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* edFilename = nullptr;
    QPushButton* btnOpenfile = nullptr;
    QFrame* SeSkinStatusBar1 = nullptr;
    QPushButton* btnCreate = nullptr;
    QPushButton* btnCancel = nullptr;
};
