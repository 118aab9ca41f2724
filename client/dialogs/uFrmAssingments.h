#pragma once

#include "client/shell/uWindowFactories.h"
#include "data/uAccessManagement.h"
#include "data/uClasses.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TLvwSubs;
class TfrmArchParameters;
class TfrmPics;
namespace vardomel {
class TwoPictureTree;
class ValueListEditor;
} // namespace vardomel

// The access window: for the folder or document selected in its tree, the drawer that
// governs it with the group's PUBLIC and WORK GROUP levels, icon, manager and members, and
// the personal access rows of the selection. Who is logged on decides what may be changed;
// every change is written at once.
class TfrmAssingments : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kHeight = 535;
    static constexpr int kMinWidth = 575;

    TfrmAssingments(TfrmArchParameters& cache, const TfrmPics& pics, const TLvwSubs& lvwSubs,
                    QWidget* parent = nullptr);
    ~TfrmAssingments() override;

    // The selection to start with: kind 4 the folder, 5 the document (which also shows
    // documents in the tree). Prepare then fills the window.
    void SetSelection(int selectedKind, const TFOLDER& folder, const TDOCUMENT& document);
    void Prepare();
    const AccessManagement& Access() const { return access_; }
    bool ShowDocuments() const { return showDocuments_; }

    // ---- event handlers, public so that tests and the modal seam can drive them ----
    void trvFoldersChange(QTreeWidgetItem* node);
    void trvFoldersDblClick();
    void btnRefrashClick();
    void cbxShowDocCheckBoxClick();
    void btnChngeManagerClick(QObject* sender);
    void btnRemoveGrpClick(QObject* sender);
    void btnDelFrmGrpClick(QObject* sender);
    void cbxPublAccessChange(QObject* sender);
    void lvwGroupChange();
    QStringList ledPesonsGetPickList() const;
    void ledPesonsValidate(int row, const QString& text);
    void btnOKClick();

    void RefreshTree();
    void ShowAccess();

protected:
    void showEvent(QShowEvent* event) override; // centred, the tree focused
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildComponents();
    QWidget* BuildTreePane();
    QWidget* BuildInfoPanel();
    QWidget* BuildPersonalPanel();
    QWidget* BuildStatusBar();
    void ConnectHandlers();
    void FormCreate();

    void ShowCaptions();
    void ShowGroupLevels();
    void ShowMembers();
    void FillTeamEditor();
    void UpdateButtons();
    void ChooseEmployees(int mode);
    void SaveGroupLevels();
    void SaveTeamLevel(int teamId, int level);
    QString FolderWord(const TFOLDER& folder) const;
    int LevelPosition(int level) const;
    std::vector<int> SelectedMemberships() const;
    // Shows a negative result other than kBusy (nothing was tried then).
    void ShowFailure(int result) const;
    QString Tr(const char* text) const;

    TfrmArchParameters& cache_;
    const TfrmPics& pics_;
    const TLvwSubs& lvwSubs_;
    AccessManagement access_;
    std::vector<RightsLevelChoice> levels_;
    bool showDocuments_ = false;
    int treeLocked_ = 0;
    bool filling_ = false;
    bool membersFilling_ = false;

    vardomel::TwoPictureTree* trvFolders = nullptr;
    QToolButton* btnCreateGrp = nullptr;
    QToolButton* btnRemoveGrp = nullptr;
    QGroupBox* pnlInfo = nullptr;
    QComboBox* cbxIcons = nullptr;
    QLabel* edPrjctManger = nullptr;
    QToolButton* btnChngeManager = nullptr;
    QComboBox* cbxPublAccess = nullptr;
    QComboBox* cbxGrpAccess = nullptr;
    vardomel::TwoPictureTree* lvwGroup = nullptr;
    QToolButton* btnAddToGrp = nullptr;
    QToolButton* btnDelFrmGrp = nullptr;
    QGroupBox* pnlPersAcc = nullptr;
    vardomel::ValueListEditor* ledPesons = nullptr;
    QToolButton* btnAddToTeam = nullptr;
    QToolButton* btnDelFrmTeam = nullptr;
    QPushButton* btnRefrash = nullptr;
    QCheckBox* cbxShowDoc = nullptr;
    QPushButton* btnOk = nullptr;
};

// The main window's Access management command: the window over the program's objects,
// started on the focus context's folder or document, run modally and freed. On OK the
// outcome holds the folder and document last selected there (never an empty folder).
WindowFactories::ObjectWindow AccessManagementFactory();
