#pragma once

#include "admin/uAdminWindowFactories.h"
#include "data/uClasses.h"

#include <QDialog>
#include <QSize>

class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidgetItem;
class TDbpack;
class TLvwSubs;
class TfrmArchParameters;
class TfrmPics;
namespace vardomel {
class TwoPictureTree;
class ValueListEditor;
} // namespace vardomel

namespace vardomel::admin {

// The administration program's window for libraries: the tree of folder 1, its libraries and
// their domain folders; the four names of the selected library; the searchable attributes of
// the root or of a library; and the commands that create, remove and measure libraries and
// add and delete attributes. Each command that changes the archive is one unit of work.
class TfrmLibrAdm : public QDialog
{
    Q_OBJECT
public:
    static constexpr QSize FixedSize{504, 497};

    TfrmLibrAdm(TfrmArchParameters& cache, const TfrmPics& pics, const TLvwSubs& lvwSubs,
                QWidget* parent = nullptr);
    ~TfrmLibrAdm() override;

    void Prepare();
    void ShowLibrary();
    void FillAttributes();
    bool IsAttributeNameFree(int libraryId, const QString& name) const;
    QString DefaultAttributeName(int libraryId) const;

    const TFOLDER& SelectedLibrary() const { return selectedLibrary_; }
    const TARCHPARAMETERS& SelectedAttribute() const { return selectedAttribute_; }

    // ---- event handlers, public so that tests can drive them ----
    bool tvwDEPARTChanging(QTreeWidgetItem* next) const;
    void tvwDEPARTChange(QTreeWidgetItem* node);
    void tvwDEPARTDblClick();
    void btnRefrashClick();
    void btnNewClick();
    void btnRemoveClick();
    void btnUsageClick();
    bool ledLibidentSelectCell(const ValueListEditor& editor, int row);
    void ledEntCapsEnter();
    void ledLibidentValidate(const ValueListEditor& editor, int row, int column,
                             const QString& text);
    void btnNewAttrClick();
    void btnDeletAttrClick();
    void btnCancelClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ---- layout (ufrmLibrAdmLayout.cpp) ----
    void BuildComponents();
    QWidget* BuildEditorsPanel();
    QWidget* BuildStatusBar();
    void ConnectHandlers();

    void FormCreate();
    void RefillTree(int folderId);
    void Reselect(int folderId);
    void ClearSelectedLibrary();
    void SelectAttribute(int row);
    void ReloadAttribute(int parameterId);
    void RenameLibrary(int row, const QString& text);
    void ChangeDataType(int row, const QString& text);
    void RenameAttribute(int row, const QString& text);
    void UpdateAttribute(int value, const QString& name);
    int DeleteLibrary(int libraryId);
    QStringList DataTypeNames() const;
    bool IsRootOrLibrary() const;
    bool EditorsIdle() const;
    int ActingUser() const;
    QString Tr(const char* text) const;

    TfrmArchParameters& cache_;
    TDbpack& dbpack_;
    const TfrmPics& pics_;
    const TLvwSubs& lvwSubs_;

    TFOLDER selectedLibrary_;
    int selectedIdentityRow_ = -1;
    TARCHPARAMETERS selectedAttribute_;
    int filling_ = 0;
    bool editorFilling_ = false;

    vardomel::TwoPictureTree* tvwDEPART = nullptr;
    QToolButton* btnUsage = nullptr;
    QToolButton* btnNew = nullptr;
    QToolButton* btnRemove = nullptr;
    QLabel* lbLibrName = nullptr;
    vardomel::ValueListEditor* ledLibident = nullptr;
    vardomel::ValueListEditor* ledIndex = nullptr;
    QToolButton* btnNewAttr = nullptr;
    QToolButton* btnDeletAttr = nullptr;
    QPushButton* btnRefrash = nullptr;
    QPushButton* btnCancel = nullptr;
};

// The main window's Libraries command: the window over the program's objects, prepared, run
// modally and freed.
AdminWindowFactories::Opener LibrariesWindowOpener();

} // namespace vardomel::admin
