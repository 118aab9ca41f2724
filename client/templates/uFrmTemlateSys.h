#pragma once

#include "client/templates/uTemplateRules.h"
#include "data/uClasses.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TLvwSubs;
class TfrmArchParameters;
class TfrmPics;
class TlpkgArch;
namespace vardomel {
class TwoPictureTree;
class ValueListEditor;
} // namespace vardomel

// "Templates": the modal window in which an administrator or a domain manager keeps the
// archive's templates: folder templates with their sub-folders, documents and shortcuts,
// document templates with their bodies, and indexes with their attributes and stamps. The
// tree shows the root, the libraries and the domains the user may see, with the templates
// they hold; every change is written at once and the affected cache reloaded.
class TfrmTemlateSys : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kWidth = 568;
    static constexpr int kHeight = 522;

    TfrmTemlateSys(TfrmArchParameters& cache, TlpkgArch& package, const TfrmPics& pics,
                   const TLvwSubs& lvwSubs, QWidget* parent = nullptr);
    ~TfrmTemlateSys() override;

    // ---- what the selection stands for ----
    int SelectionLevel = 0;
    TFOLDER HolderFolder;
    TFOLDER TemplateFolder;
    TFOLDER SubFolder;
    TDOCUMENT TemplateDocument;
    TSTAMPATTRS CurrentStamp;
    bool TreeLocked = false;
    bool Filling = false;
    QStringList FieldNames; // the translated "Code1" to "Code4"

    // ---- event handlers, public so that tests can drive them ----
    bool trvTemplatesChanging(QTreeWidgetItem* node);
    void trvTemplatesChange(QTreeWidgetItem* node);
    void btnNewTemplateClick();
    void btnDelTemplateClick();
    void ledMndatoryValidate(int row, const QString& text);
    void ledMndatoryEditButtonClick(int row);
    void cbxIconsChange();
    void btnAddFldClick(bool adding); // adding: btnAddFld, else btnDelFld
    void lvwFldVisasChange();
    void btnNewAttrClick();
    void btnDelAttrClick();
    void btnUpdAttrClick();
    void btnRefrashClick();
    void btnCancelClick();

    // ---- own routines ----
    void RefreshTree();
    void ShowTemplateDetails(int level);
    void SaveTemplateFields(int reason, int row = -1);
    void UploadTemplateBody();
    void FillIndexAttributeLists();
    void FillActionList();
    void SelectStamp();
    void ShowStampAction();

protected:
    void showEvent(QShowEvent* event) override; // centred; FormShow the first time
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildComponents();
    QWidget* BuildRightSide();
    QWidget* BuildAttributesPage();
    QWidget* BuildStampsPage();
    QWidget* BuildStatusBar();
    void ConnectHandlers();
    void FormCreate();
    void AddTemplateNodes(const TFOLDER* start, QTreeWidgetItem* parent, QTreeWidgetItem*& toSelect,
                          vardomel::TreeItemKey wanted);
    void AddTemplateChildren(const TFOLDER& start, QTreeWidgetItem* node,
                             QTreeWidgetItem*& toSelect, vardomel::TreeItemKey wanted);
    void FillStampList();
    // Selects the stamp's row without running the selection handler.
    void SelectStampRow(const TSTAMPATTRS& stamp);
    void SetSelection(const templates::TemplateSelection& selection);
    templates::TemplateSelection Selection() const;
    // Creates the row the chooser asked for; the new id, 0 when nothing was created, or a
    // negative result code.
    int CreateTemplate(int kind, int targetId);
    // Shows a negative result; true when there was none.
    bool Succeeded(int result) const;
    int ActingUser() const;
    // The index chosen in the "Index" row: its id when the row's text is one of its pick
    // list, else fallback.
    int ChosenIndex(int fallback) const;

    TfrmArchParameters& cache_;
    TlpkgArch& package_;
    const TfrmPics& pics_;
    const TLvwSubs& lvwSubs_;
    bool shownOnce_ = false;

public:
    vardomel::TwoPictureTree* trvTemplates = nullptr;
    QToolButton* btnNew = nullptr;
    QToolButton* btnRemove = nullptr;
    QLabel* pnlMand = nullptr;
    QComboBox* cbxIcons = nullptr;
    vardomel::ValueListEditor* ledMndatory = nullptr;
    QTabWidget* pgsAttrs = nullptr;
    QListWidget* lbxAttrs = nullptr;
    QListWidget* lbxPars = nullptr;
    QToolButton* btnAddFld = nullptr;
    QToolButton* btnDelFld = nullptr;
    QTreeWidget* lvwFldVisas = nullptr;
    QComboBox* cbLabel = nullptr;
    QToolButton* btnNewStamp = nullptr;
    QToolButton* btnDelValue = nullptr;
    QToolButton* btnUpdStamp = nullptr;
    QToolButton* btnRefrash = nullptr;
    QPushButton* btnCancel = nullptr;
};

// The Templates command of both programs: the window over the program's objects, shown
// modally and freed; nothing while the archive is disconnected or busy.
std::function<void(QWidget& owner)> TemplatesWindowOpener();
