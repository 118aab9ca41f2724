#pragma once

#include "admin/uAdminWindowFactories.h"
#include "client/common/uLogonRoad.h"
#include "data/uClasses.h"

#include <QMainWindow>
#include <QSize>
#include <QStringList>

#include <array>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class TLangConsts;
class TLvwSubs;
class TfrmArchParameters;

namespace vardomel::admin {

// The administration program's main window: menu, tool bar and status bar around an empty
// area; all work happens in the windows it opens. Only the two administrator categories
// keep a session here.
class TfrmARCHIVE : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr QSize ClientSize{602, 344};
    static constexpr std::array<int, 3> StatusPanelWidths{150, 300, 250};

    // Takes the program's window openers (AdminWindowFactoriesOfProgram).
    explicit TfrmARCHIVE(QWidget* parent = nullptr);
    ~TfrmARCHIVE() override;

    // Replaces the window openers and enables the commands that now have one.
    void SetWindowFactories(AdminWindowFactories factories);

    QString StatusPanelText(int panel) const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // ---- layout (ufrmARCHIVELayout.cpp) ----
    void BuildMenus();
    void BuildToolBar();
    void BuildStatusBar();
    void ConnectHandlers();
    void CentreOnScreen();

    // ---- life ----
    void FormCreate();
    void CreateTranslationObjects();
    void FormShow();
    void FormClose();
    void FormDestroy();

    // ---- commands ----
    void btnConnectClick();
    void btnDisconnectClick();
    void btnChngPasClick();
    void btnExitClick();
    void OpenWindow(const AdminWindowFactories::Opener& open);
    void btnHelpClick();
    void mnuHelpClick();
    void mnuDbBeforeDropDown(QObject* sender);
    void mnuNLSClick(QObject* sender);

    // Shows what make makes, and makes it again after each language switch.
    void ShowStatus(const StatusMaker& make);
    void FitStatusPanels();
    void WidenForLastStatusPanel();
    void RefreshCommands();
    bool Busy() const;
    TfrmArchParameters* Cache() const;
    LogonRoad* Road();

    AdminWindowFactories factories_;
    bool shownOnce_ = false;
    bool logonTried_ = false; // Log off's menu item is enabled until then
    StatusMaker statusMaker_;

    // The translation objects, published in vardomel::Program() while the window lives; the
    // own language list, dictionary and index stand in while there is no session holder.
    TLangList ownLanguageList_;
    QStringList ownReverseDictionary_;
    qint32 ownLanguageIndex_ = 0;
    std::unique_ptr<TLangConsts> langConsts_;
    std::unique_ptr<TLvwSubs> lvwSubs_;
    std::unique_ptr<LogonRoad> logonRoad_;

    QMenu* mnuDb = nullptr;
    QMenu* mniNLSs = nullptr;
    QAction* mnuConnect = nullptr;
    QAction* mnuDisconnect = nullptr;
    QToolBar* SeSkinToolBar1 = nullptr;
    QToolButton* btnConnect = nullptr;
    QToolButton* btnDisconnect = nullptr;
    std::array<QLabel*, 3> statusPanels_{};
};

} // namespace vardomel::admin
