#include "admin/ufrmARCHIVE.h"

#include "admin/uAdminStatus.h"
#include "client/common/About.h"
#include "client/common/program.h"
#include "client/common/uListViews.h"
#include "client/common/uMainWindows.h"
#include "client/dialogs/uDlgLogon.h"
#include "data/About.h"
#include "data/uArchParameters.h"
#include "data/uLangConsts.h"
#include "data/uLocData.h"
#include "data/ulpkgArch.h"
#include "platform/core/messageseam.h"
#include "platform/core/programfolder.h"
#include "platform/ui/modalseam.h"
#include "platform/ui/screenseam.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QShowEvent>
#include <QStatusBar>
#include <QToolButton>

#include <algorithm>

namespace vardomel::admin {

TfrmARCHIVE::TfrmARCHIVE(QWidget* parent)
    : QMainWindow(parent), factories_(AdminWindowFactoriesOfProgram())
{
    setObjectName(QStringLiteral("frmARCHIVE"));
    FormCreate();
}

TfrmARCHIVE::~TfrmARCHIVE()
{
    FormDestroy();
}

void TfrmARCHIVE::SetWindowFactories(AdminWindowFactories factories)
{
    factories_ = std::move(factories);
    RefreshCommands();
}

QString TfrmARCHIVE::StatusPanelText(int panel) const
{
    if (panel < 0 || panel >= static_cast<int>(statusPanels_.size()))
        return {};
    return statusPanels_[static_cast<size_t>(panel)]->text();
}

// ---- life ----

void TfrmARCHIVE::FormCreate()
{
    CreateTranslationObjects();
    BuildMenus();
    BuildToolBar();
    BuildStatusBar();
    ConnectHandlers();
    RefreshCommands();
    statusPanels_[1]->clear();
    statusPanels_[2]->clear();
    resize(ClientSize);
    CentreOnScreen();
}

void TfrmARCHIVE::CreateTranslationObjects()
{
    CreateProgramTranslation(langConsts_, lvwSubs_,
                             {ownLanguageList_, ownReverseDictionary_, ownLanguageIndex_});
}

void TfrmARCHIVE::CentreOnScreen()
{
    const QSize screen = ScreenSeam::ScreenSize();
    move((screen.width() - width()) / 2, (screen.height() - height()) / 2);
}

void TfrmARCHIVE::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (shownOnce_ || event->spontaneous())
        return;
    shownOnce_ = true;
    FormShow();
}

// The caption stays untranslated, whatever the language.
void TfrmARCHIVE::FormShow()
{
    const ProgramObjects& program = Program();
    const QString caption =
        program.frmLocData ? program.frmLocData->DomainManagerCaption : QString();
    setWindowTitle(MainWindowCaption(caption, HostNameSeam::HostName()));
    if (program.SplashForm)
        program.SplashForm->close();
    if (program.AboutBox && program.AboutBox->LanguageIndex != 0) {
        lvwSubs_->FollowLanguage();
        lvwSubs_->TranslateForm(*this);
    }
    ShowStatus(&NotConnectedStatus);
}

void TfrmARCHIVE::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

// Unlike the client's main window, a cancelled log-off does not keep this one open.
void TfrmARCHIVE::FormClose()
{
    ProgramObjects& program = Program();
    if (TfrmArchParameters* cache = Cache(); cache && cache->Connected() && program.lpkgArch) {
        Road(); // installs the opened-documents question of the log-off
        program.lpkgArch->Disconnect();
    }
    if (program.AboutBox && !program.AboutBox->TempFolder.isEmpty())
        TlpkgArch::DeleteFolderTree(program.AboutBox->TempFolder);
}

// Destroying TLangConsts writes the texts that found no translation.
void TfrmARCHIVE::FormDestroy()
{
    logonRoad_.reset();
    DestroyProgramTranslation(langConsts_, lvwSubs_);
}

// ---- logon and log-off ----

TfrmArchParameters* TfrmARCHIVE::Cache() const
{
    return Program().frmArchParameters;
}

bool TfrmARCHIVE::Busy() const
{
    const TfrmArchParameters* cache = Cache();
    return cache && cache->Busy;
}

LogonRoad* TfrmARCHIVE::Road()
{
    if (logonRoad_)
        return logonRoad_.get();
    ProgramObjects& program = Program();
    if (!program.frmArchParameters || !program.lpkgArch || !program.AboutBox)
        return nullptr;
    logonRoad_ = std::make_unique<LogonRoad>(*program.frmArchParameters, *program.lpkgArch,
                                             *program.AboutBox, *lvwSubs_, this);
    return logonRoad_.get();
}

void TfrmARCHIVE::btnConnectClick()
{
    TfrmArchParameters* cache = Cache();
    ProgramObjects& program = Program();
    if (!cache || Busy() || !Road())
        return;
    logonTried_ = true;
    ShowStatus(&LogonRoad::ConnectingStatus);
    {
        TdlgLogon dialog(*cache, *program.lpkgArch, *program.AboutBox, this);
        ModalSeam::Run(dialog);
    }
    if (!cache->Connected()) {
        RefreshCommands();
        ShowStatus(&LoggedOffStatus);
        cache->ClearSessionCaches();
        return;
    }
    RefreshCommands();
    ShowStatus([details = LogonDetailsOf(*cache)] { return LoggedOnStatus(details); });
    cache->LoadRootFolders(); // the libraries and domains windows work on it
    if (!IsAuthorisedCategory(cache->CurrentEmployee.EMPMGR)) {
        MessageBoxSeam::Show(NotAuthorisedMessage(), MessageBoxSeam::Error, MessageBoxSeam::Abort);
        btnDisconnectClick();
    }
}

// The session caches stay as they are: the next logon empties them.
void TfrmARCHIVE::btnDisconnectClick()
{
    TfrmArchParameters* cache = Cache();
    if (!cache || Busy() || !Road())
        return;
    logonTried_ = true;
    Program().lpkgArch->Disconnect();
    RefreshCommands();
    if (!cache->Connected()) {
        ShowStatus(&LoggedOffStatus);
        btnConnect->setFocus(Qt::OtherFocusReason); // the command that comes next
        return;
    }
    ShowStatus([details = LogonDetailsOf(*cache), now = Clock::Now()] {
        return ReturnedStatus(details, now);
    });
}

void TfrmARCHIVE::btnChngPasClick()
{
    if (LogonRoad* road = Road())
        road->ChangePassword(); // does nothing while busy
}

void TfrmARCHIVE::ShowStatus(const StatusMaker& make)
{
    statusMaker_ = make;
    const StatusTexts status = make();
    statusPanels_[0]->setText(status.Panel0);
    statusPanels_[1]->setText(status.Panel1);
    statusPanels_[2]->setText(status.Panel2);
    FitStatusPanels();
    // The logon dialog follows at once: show the texts before it.
    for (QLabel* panel : statusPanels_)
        panel->repaint();
}

namespace {

// Measured here: a label's own hint grows with the fixed width it was given last. A framed
// label indents its text by half an "x".
int WidthShowingText(const QLabel& panel)
{
    const QFontMetrics metrics = panel.fontMetrics();
    return metrics.horizontalAdvance(panel.text()) + 2 * panel.frameWidth() +
           metrics.horizontalAdvance(QLatin1Char('x'));
}

} // namespace

// The panels before the last keep their widths unless a text needs more: the logon details
// and a long short name are shown whole. The last panel takes what is left.
void TfrmARCHIVE::FitStatusPanels()
{
    for (size_t i = 0; i + 1 < statusPanels_.size(); ++i) {
        QLabel* panel = statusPanels_[i];
        panel->setFixedWidth(std::max(StatusPanelWidths[i], WidthShowingText(*panel)));
    }
    WidenForLastStatusPanel();
}

// At its first size the window is narrower than its panels, and the last one takes what is
// left: the window grows (never shrinks) until that panel's text shows whole too.
void TfrmARCHIVE::WidenForLastStatusPanel()
{
    if (!isVisible())
        return;
    QLabel* last = statusPanels_.back();
    statusBar()->layout()->activate();
    if (const int missing = WidthShowingText(*last) - last->width(); missing > 0)
        resize(width() + missing, height());
}

// ---- the other commands ----

void TfrmARCHIVE::btnExitClick()
{
    if (!Busy())
        close();
}

void TfrmARCHIVE::OpenWindow(const AdminWindowFactories::Opener& open)
{
    const TfrmArchParameters* cache = Cache();
    if (!open || !cache || !cache->Connected() || cache->Busy)
        return;
    open(*this);
}

void TfrmARCHIVE::btnHelpClick()
{
    if (!Busy())
        OpenWebHelp();
}

void TfrmARCHIVE::mnuHelpClick()
{
    const TAboutBox* holder = Program().AboutBox;
    if (!holder || Busy())
        return;
    TAboutBoxForm about(*holder, this);
    ModalSeam::Run(about);
}

void TfrmARCHIVE::mnuDbBeforeDropDown(QObject* sender)
{
    if (sender != mnuDb)
        return;
    mniNLSs->clear(); // the items are children of the menu: clearing deletes them
    const TfrmArchParameters* cache = Cache();
    const TLangList& languages = cache ? cache->LanguageList : ownLanguageList_;
    mniNLSs->menuAction()->setEnabled(!languages.empty());
    for (size_t i = 0; i < languages.size(); ++i) {
        auto* item = new QAction(languages[i]->Name, mniNLSs);
        item->setObjectName(LanguageItemName(static_cast<int>(i)));
        item->setProperty("tag", static_cast<int>(i));
        connect(item, &QAction::triggered, this, [this, item] { mnuNLSClick(item); });
        mniNLSs->addAction(item);
    }
}

// Only the main window is translated here: other windows, the About window among them,
// translate themselves when they are shown. The status bar's texts are made again.
void TfrmARCHIVE::mnuNLSClick(QObject* sender)
{
    TAboutBox* holder = Program().AboutBox;
    if (!holder)
        return;
    const int language = ChosenLanguage(sender, holder->LanguageIndex);
    if (language < 0)
        return;
    SwitchLanguage(*holder, *lvwSubs_, language, [this] { lvwSubs_->TranslateForm(*this); });
    if (statusMaker_)
        ShowStatus(statusMaker_);
}

} // namespace vardomel::admin
