#pragma once

#include "client/shell/uWindowFactories.h"
#include "data/uClasses.h"
#include "data/uPropertyEditing.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class TAboutBox;
class TLvwSubs;
class TfrmArchParameters;
class TfrmPics;
class TlpkgArch;
namespace vardomel {
class ValueListEditor;
}

// The property editor of the folder (object kind 4) or document (5) selected in the main
// window: codes, status, icon, attributes, signatures, the number of old versions a document
// keeps, and its body and thumbnail. Every change is written at once; there is no OK step.
// The main window reads Changed() and the records after the window closes.
class TfrmEditEss : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kWidth = 340;
    static constexpr int kHeight = 525;

    TfrmEditEss(TfrmArchParameters& cache, TlpkgArch& package, TAboutBox& aboutBox,
                const TfrmPics& pics, const TLvwSubs& lvwSubs, QWidget* parent = nullptr);
    ~TfrmEditEss() override;

    // Sets the object kind and the records to edit; Reload then fills the window.
    void SetObject(int objectKind, const TFOLDER& folder, const TDOCUMENT& document);
    void Reload();

    bool Changed() const { return editing_.Changed; }
    const TFOLDER& Folder() const { return editing_.Folder; }
    const TDOCUMENT& Document() const { return editing_.Document; }
    const PropertyPermissions& Permissions() const { return editing_.Permissions(); }

    // ---- event handlers, public so that tests and the modal seam can drive them ----
    void cbxIconsChange(QObject* sender);
    void ledMndatoryValidate(int row, const QString& text);
    void ledMndatoryEditButtonClick(int row);
    void ledAtrbutesValidate(int row, const QString& text);
    void ledAtrbutesEditButtonClick(int row);
    void lvwAttrsChange();
    void btnUpdAttrClick(QObject* sender);
    void edVersQtyExit();
    void btnCancelClick();

protected:
    void showEvent(QShowEvent* event) override; // centred on the screen

private:
    void BuildComponents();
    void BuildGeneralPanel();
    void BuildPages();
    void BuildStatusBar();
    void ConnectHandlers();
    void FormCreate();
    void FillPickLists();
    void FillForm();
    void FillFolderRows();
    void FillDocumentRows();
    void FillAttributesAndSignatures();
    void UpdateControlStates();
    void SelectStatus(int lifeState);
    void ShowStamp();

    // Mode 1 typed text, 2 icon, 3 status.
    void SaveProperties(int mode, int editedRow = -1);
    void UploadFile(int type);
    QString UploadStartFolder(int type) const;
    void SaveAttributeAndRefill(const TATTRIBUTES& attribute);
    // Shows a negative result (not a refusal because something else runs).
    void ShowFailure(int result) const;
    QString Tr(const char* text) const;

    TfrmArchParameters& cache_;
    TlpkgArch& package_;
    TAboutBox& aboutBox_;
    const TfrmPics& pics_;
    const TLvwSubs& lvwSubs_;
    PropertyEditing editing_;
    bool filling_ = false;
    // The translated keys "Code1" .. "Code4" of the main value list.
    QStringList codeKeys_;

    QFrame* pnlGenrl = nullptr;
    QLabel* lbStatus = nullptr;
    QComboBox* cbStatus = nullptr;
    QComboBox* cbxIcons = nullptr;
    vardomel::ValueListEditor* ledMndatory = nullptr;
    QLabel* lbVersQty = nullptr;
    QSpinBox* edVersQty = nullptr;
    QTabWidget* pgsAttrs = nullptr;
    vardomel::ValueListEditor* ledAtrbutes = nullptr;
    QTreeWidget* lvwFldVisas = nullptr;
    QComboBox* cbLabel = nullptr;
    QComboBox* cbEmps = nullptr;
    QDateEdit* edDate = nullptr;
    QToolButton* btnSign = nullptr;
    QToolButton* btnUpdStamp = nullptr;
    QFrame* pnlStat = nullptr;
    QLabel* pnlStatText = nullptr;
    QPushButton* btnCancel = nullptr;
};

// The main window's Property command: the editor over the program's objects, filled with the
// object of the focus context, run modally and freed; what it leaves is the outcome.
WindowFactories::ObjectWindow PropertyEditorFactory();
