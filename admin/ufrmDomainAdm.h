#pragma once

#include "admin/uAdminWindowFactories.h"
#include "data/uClasses.h"

#include <QDialog>
#include <QSize>

#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
class QTreeWidgetItem;
class TDbpack;
class TLvwSubs;
class TfrmArchParameters;
class TfrmPics;
class TlpkgArch;
namespace vardomel {
class TwoPictureTree;
class ValueListEditor;
} // namespace vardomel

namespace vardomel::admin {

// The administration program's window for domains: the domain tree, the domain's and its
// manager's values, the libraries the domain uses, and the commands that create, modify and
// remove a domain and give or take its manager's login. Each command that changes the
// archive is one unit of work.
class TfrmDomainAdm : public QDialog
{
    Q_OBJECT
public:
    static constexpr QSize FixedSize{512, 517};
    // GatherDomain's answers besides the change bits 1 (domain), 2 (manager), 4 (libraries).
    static constexpr int kNewDomain = 8;
    static constexpr int kNothingToDo = -1;

    TfrmDomainAdm(TfrmArchParameters& cache, TlpkgArch& package, const TfrmPics& pics,
                  const TLvwSubs& lvwSubs, QWidget* parent = nullptr);
    ~TfrmDomainAdm() override;

    void Prepare();
    // Reads employees, departments, the top of the folder tree and the system documents
    // again, selects the domain with that id (none when there is no such domain) and shows
    // it.
    void Reload(int domainId);
    void RefillTree(int key);
    void ShowDomain();
    void FillLibraryList();
    // The checked libraries without a folder of the selected domain, and the domain folders
    // below unchecked libraries (ids); returns how many there are in all.
    int LibraryChanges(std::vector<int>& librariesToAdd, std::vector<int>& foldersToRemove) const;
    // Validates the editors and fills EditedDomain and EditedManager: kNewDomain, 1 to 7 (the
    // change bits), or kNothingToDo after telling the user why.
    int GatherDomain(std::vector<int>& librariesToAdd, std::vector<int>& foldersToRemove);
    // The domain folder below parent (a library or folder 2 or 3) with the manager's owner
    // group: its id, or a negative code.
    int NewDomainFolder(const TFOLDER* parent, const TDEPTMENT* domain);
    int DeleteDomainFolder(const TFOLDER* folder);

    const TDEPTMENT& SelectedDomain() const { return selectedDomain_; }
    const TEMPLOYEE& SelectedManager() const { return selectedManager_; }
    const TDEPTMENT& EditedDomain() const { return editedDomain_; }
    const TEMPLOYEE& EditedManager() const { return editedManager_; }

    // ---- event handlers, public so that tests can drive them ----
    bool tvwDEPARTChanging(QTreeWidgetItem* next) const;
    void tvwDEPARTChange(QTreeWidgetItem* node);
    void btnClearClick();
    void btNewClick();
    void btnUpdDeptClick(QObject* sender);
    void btnDeleteClick();
    void btnSetUserClick();
    void btnDropUserClick();
    void btnRefrashClick();
    void btnUsageClick();
    void btnPlanEditClick();
    void btnCustomerClick();
    void btnPaymentsClick();
    void btnCancelClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // ---- layout (ufrmDomainAdmLayout.cpp) ----
    void BuildComponents();
    QWidget* BuildEditorsPanel();
    QWidget* BuildStatusBar();
    void ConnectHandlers();
    void RebuildEditorRows();

    void FormCreate();
    void FillTreeLevel(const TDeptmentList& departments, const TDEPTMENT* parentDepartment,
                       QTreeWidgetItem* parentNode, int key, QTreeWidgetItem*& keyNode, int depth);
    void CopySelection(int domainId);
    void ShowLogin();
    void SetCommandStates();
    int CreateDomainFolders(int domainId, const std::vector<int>& librariesToAdd);
    int NewDomainFolders(const std::vector<int>& parents, const TDEPTMENT& domain);
    // The manager joins the group governing the databank folder: 0, or the writer's failure.
    int JoinDatabankGroup(int managerId);
    // 0, or the first failure of a domain folder to add or to remove.
    int ApplyLibraryChanges(const std::vector<int>& librariesToAdd,
                            const std::vector<int>& foldersToRemove);
    // Asks before each domain folder to remove that holds a folder or a document, as the
    // client asks before it deletes a folder; false at the first answer but Yes.
    bool ConfirmDomainFolderRemovals(const std::vector<int>& foldersToRemove);
    // Whether a folder or a document lies in the folder, whoever may see it; true when that
    // cannot be read, so that the user is asked.
    bool FolderHoldsAnything(int folderId);
    void FillEditedRows(bool newDomain);
    bool RefuseEdited(const QString& message, QWidget* focus);
    bool MayChange() const;
    bool IsAdministrator() const;
    int ActingUser() const;
    // Closes an open cell editor so that what was typed counts.
    void FinishTyping();
    void ShowFailure(int result) const;
    QString Tr(const char* text) const;

    TfrmArchParameters& cache_;
    TlpkgArch& package_;
    TDbpack& dbpack_;
    const TfrmPics& pics_;
    const TLvwSubs& lvwSubs_;

    TDEPTMENT selectedDomain_;
    TEMPLOYEE selectedManager_;
    TDEPTMENT editedDomain_;
    TEMPLOYEE editedManager_;
    bool filling_ = false;
    bool domainEdited_ = false;
    bool managerEdited_ = false;

    vardomel::TwoPictureTree* tvwDEPART = nullptr;
    vardomel::ValueListEditor* ledDpt = nullptr;
    vardomel::ValueListEditor* ledEmp = nullptr;
    vardomel::ValueListEditor* ledUser = nullptr;
    QListWidget* lbxLibs = nullptr;
    QToolButton* btnClear = nullptr;
    QToolButton* newDept = nullptr;
    QToolButton* btnUpdDept = nullptr;
    QToolButton* btnDelete = nullptr;
    QToolButton* btnSetUser = nullptr;
    QToolButton* btnDropUser = nullptr;
    QPushButton* btnRefrash = nullptr;
    QPushButton* btnUsage = nullptr;
    QPushButton* btnPayments = nullptr;
    QPushButton* btnPlanEdit = nullptr;
    QPushButton* btnCustomer = nullptr;
    QPushButton* btnCancel = nullptr;
};

// The main window's Domains command: the window over the program's objects, prepared, run
// modally and freed.
AdminWindowFactories::Opener DomainsWindowOpener();

} // namespace vardomel::admin
