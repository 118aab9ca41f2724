#include "client/shell/ufrmARCHIVE.h"

#include "client/common/program.h"
#include "client/common/uListViews.h"
#include "client/common/uTransferSeams.h"
#include "data/About.h"
#include "data/uArchParameters.h"
#include "data/uCachedLookups.h"
#include "data/uLangConsts.h"
#include "data/uLocData.h"
#include "data/uTranslate.h"
#include "data/ulpkgArch.h"
#include "platform/core/datetime.h"
#include "platform/core/programfolder.h"
#include "platform/ui/screenseam.h"
#include "platform/ui/twopicturetree.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>

#include <cmath>

// ---- captions and geometry ----

QRect MainWindowBounds(QSize screenSize)
{
    constexpr double share = 0.85;
    const int width = static_cast<int>(std::lround(share * screenSize.width()));
    const int height = static_cast<int>(std::lround(share * screenSize.height()));
    return QRect(10, 10, width, height);
}

PaneSizes MainWindowPaneSizes(QSize clientSize, int toolBarHeight)
{
    return {(clientSize.height() - toolBarHeight) / 2, clientSize.width() / 3};
}

namespace {

constexpr int kLifeStateSystem = 1500;
constexpr int kLifeStateLibrary = 1501;
constexpr int kLifeStateDomain = 1502;
constexpr int kStatusGroup = 15;
constexpr int kFirstSelectableFolder = 100;

bool HasStatusPart(int lifeState)
{
    return lifeState >= 1503 && lifeState <= 1507;
}

} // namespace

QString FolderKindWord(const TFOLDER& folder, const TFolderList& folders, const TOwnerList& owners)
{
    switch (folder.FOLDLIFESTTUS) {
    case kLifeStateSystem:
        return folder.FOLDID == 1 ? QStringLiteral("DataBank ") : QStringLiteral("System ");
    case kLifeStateLibrary:
        return QStringLiteral("Library ");
    case kLifeStateDomain:
        return QStringLiteral("Domain ");
    default:
        break;
    }
    if (FindGoverningOwner(folders, owners, folder.FOLDID).Flag == 1)
        return QStringLiteral("Drawer ");
    return QStringLiteral("Folder ");
}

QString LifeStateStatusPart(int lifeState, const TArchParameterList& parameters)
{
    if (!HasStatusPart(lifeState))
        return {};
    return Translate(QStringLiteral("; Status: \"")) +
           ArchParameterNameByValue(parameters, kStatusGroup, lifeState - kLifeStateSystem) +
           QLatin1Char('"');
}

QString FolderDetailCaption(const TFOLDER& folder, const PaneCaptionSources& sources)
{
    // The kind word's own trailing blank may or may not survive translation: one blank
    // stands between it and the code either way.
    return Translate(FolderKindWord(folder, sources.Folders, sources.Owners)).trimmed() +
           QStringLiteral(" \"") + folder.FOLDCODE.str() + QLatin1Char('"');
}

QString DocumentPaneCaption(const TFOLDER& folder, const PaneCaptionSources& sources)
{
    return FolderDetailCaption(folder, sources) +
           LifeStateStatusPart(folder.FOLDLIFESTTUS, sources.Parameters);
}

QString DocumentDetailCaption(const TDOCUMENT& document, const TArchParameterList& parameters)
{
    return Translate(QStringLiteral("Document \"")) + document.DOCCODELOCAL.str() +
           QLatin1Char('"') + LifeStateStatusPart(document.DOCLIFESTUS, parameters);
}

bool FolderNodeSelectable(int recordKind, int recordId)
{
    return recordKind != static_cast<int>(RecordKind::Folder) || recordId >= kFirstSelectableFolder;
}

PaneHighlight PaneHighlightFor(int activePane, int focusContext, const QColor& workAreaColour)
{
    PaneHighlight look{workAreaColour, workAreaColour, workAreaColour, 5, 5};
    const bool detailsFocused = focusContext == TfrmArchParameters::FocusAttributeList ||
                                focusContext == TfrmArchParameters::FocusSignatureList ||
                                focusContext == TfrmArchParameters::FocusVersionList;
    if (activePane == TfrmArchParameters::PaneFolderTree) {
        look.Folders = kTeal;
        if (detailsFocused) {
            look.FoldersBorder = 3;
            look.Details = kTeal;
        }
    } else if (activePane == TfrmArchParameters::PaneDocumentList) {
        look.Documents = kNavy;
        if (detailsFocused) {
            look.DocumentsBorder = 3;
            look.Details = kNavy;
        }
    }
    return look;
}

// ---- the window's lifecycle ----

TfrmARCHIVE::TfrmARCHIVE(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmARCHIVE"));
    setMinimumWidth(MinimumWidth);
    FormCreate();
    SetTransferLogOffHandler([this] { btnDisconnectClick(); });
}

TfrmARCHIVE::~TfrmARCHIVE()
{
    SetTransferLogOffHandler({});
    FormDestroy();
}

TfrmArchParameters* TfrmARCHIVE::Cache() const
{
    return vardomel::Program().frmArchParameters;
}

void TfrmARCHIVE::CreateTranslationObjects()
{
    CreateProgramTranslation(langConsts_, lvwSubs_,
                             {ownLanguageList_, ownReverseDictionary_, ownLanguageIndex_});
}

void TfrmARCHIVE::FormCreate()
{
    CreateTranslationObjects();
    BuildLayout();
    CommandSlots_ = FindCommandSlots(*this);
    DisableCommands(CommandSlots_);
    statusPanels_[1]->clear();
    statusPanels_[2]->clear();
    docsFilling_ = 0;
    treeFilling_ = 0;
    const QRect bounds = MainWindowBounds(vardomel::ScreenSeam::ScreenSize());
    move(bounds.topLeft());
    resize(bounds.size());
    ConnectCommands();
}

void TfrmARCHIVE::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (timesShown_ > 0 || event->spontaneous())
        return;
    ++timesShown_;
    FormShow();
}

void TfrmARCHIVE::FormShow()
{
    vardomel::ProgramObjects& program = vardomel::Program();
    const QString productCaption =
        program.frmLocData ? program.frmLocData->ProductCaption : QString();
    setWindowTitle(MainWindowCaption(productCaption, vardomel::HostNameSeam::HostName()));
    RefreshCommands();
    if (program.SplashForm)
        program.SplashForm->close();
    if (program.AboutBox && program.AboutBox->LanguageIndex != 0) {
        lvwSubs_->FollowLanguage();
        lvwSubs_->TranslateForm(*this);
        TranslateViewer();
    }
    ShowStatus(&LogonRoad::NotConnectedStatus);
}

void TfrmARCHIVE::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TfrmARCHIVE::FormResize()
{
    // The splitters take sizes against their own extent, so bring it up to date first.
    for (QWidget* area : {centralWidget(), pnlAll}) {
        if (area && area->layout())
            area->layout()->activate();
    }
    const PaneSizes sizes = MainWindowPaneSizes(size(), pnlToolBar->height());
    const int width = Splitter1->width();
    Splitter1->setSizes({sizes.FolderPaneWidth, std::max(0, width - sizes.FolderPaneWidth)});
    const int height = SeSkinSplitter1->height();
    SeSkinSplitter1->setSizes(
        {sizes.DocumentPaneHeight, std::max(0, height - sizes.DocumentPaneHeight)});
}

void TfrmARCHIVE::closeEvent(QCloseEvent* event)
{
    if (FormClose())
        event->accept();
    else
        event->ignore();
}

// True when the window may close: nobody is logged on any more.
bool TfrmARCHIVE::FormClose()
{
    docsFilling_ = 1;
    treeFilling_ = 1;
    vardomel::ProgramObjects& program = vardomel::Program();
    TfrmArchParameters* cache = Cache();
    if (cache && cache->Connected() && program.lpkgArch) {
        Road(); // installs the opened-documents question of the log-off
        program.lpkgArch->Disconnect();
    }
    if (!cache || !cache->Connected()) {
        if (program.AboutBox && !program.AboutBox->TempFolder.isEmpty())
            TlpkgArch::DeleteFolderTree(program.AboutBox->TempFolder);
        return true;
    }
    // The log-off was cancelled to go back to an opened document.
    docsFilling_ = 0;
    treeFilling_ = 0;
    if (logonRoad_)
        ShowStatus([road = logonRoad_.get(), when = vardomel::Clock::Now()] {
            return road->ReturnedStatus(when);
        });
    HighlightActivePane();
    ShowFolderTree();
    RefreshCommands();
    return false;
}

void TfrmARCHIVE::FormDestroy()
{
    logonRoad_.reset();
    DestroyProgramTranslation(langConsts_, lvwSubs_);
}

void TfrmARCHIVE::RefreshCommands()
{
    TfrmArchParameters* cache = Cache();
    // Drops on the tree need the import window.
    if (cache)
        RefreshCommandStates(CommandSlots_, *cache, factories_.BatchImport ? trvFolders : nullptr,
                             SelectedDocumentIds());
    if (!cache || !factories_.BatchImport)
        AcceptDrops(*trvFolders, false);
    // Not a command slot, but a menu entry that would do nothing stays disabled too.
    if (auto* addBookmark = findChild<QAction*>(QStringLiteral("mniAddBook")))
        addBookmark->setEnabled(cache && cache->Connected() && BookmarkCandidate(*cache));
}

void TfrmARCHIVE::ShowStatus(const StatusTexts& status)
{
    ShowStatus([status] { return status; });
}

void TfrmARCHIVE::ShowStatus(const StatusMaker& make)
{
    statusMaker_ = make;
    const StatusTexts status = make();
    statusPanels_[0]->setText(status.Panel0);
    statusPanels_[1]->setText(status.Panel1);
    statusPanels_[2]->setText(status.Panel2);
}

QString TfrmARCHIVE::StatusPanelText(int panel) const
{
    if (panel < 0 || panel >= static_cast<int>(statusPanels_.size()))
        return {};
    return statusPanels_[panel]->text();
}

QString TfrmARCHIVE::DocumentPaneCaptionText() const
{
    return pnlDocs1Caption->text();
}

QString TfrmARCHIVE::DetailPaneCaptionText() const
{
    return pnlAttrs1Caption->text();
}

// ---- logon ----

LogonRoad* TfrmARCHIVE::Road()
{
    if (logonRoad_)
        return logonRoad_.get();
    vardomel::ProgramObjects& program = vardomel::Program();
    if (!program.frmArchParameters || !program.lpkgArch || !program.AboutBox)
        return nullptr;
    logonRoad_ = std::make_unique<LogonRoad>(*program.frmArchParameters, *program.lpkgArch,
                                             *program.AboutBox, *lvwSubs_, this);
    return logonRoad_.get();
}

void TfrmARCHIVE::btnConnectClick()
{
    LogonRoad* road = Road();
    if (!road)
        return;
    // The waiting texts are painted at once, without running queued input in the middle of
    // the logon.
    ShowLogonOutcome(road->Connect([this](const StatusTexts& status) {
        ShowStatus(status);
        statusBar()->repaint();
    }));
}

void TfrmARCHIVE::btnDisconnectClick()
{
    if (LogonRoad* road = Road())
        ShowLogonOutcome(road->Disconnect());
}

// Logon and log-off empty the session's clipboard list with the caches; the clipboard window
// must not go on listing the previous session's objects.
void TfrmARCHIVE::EmptyClipboardWindowWithItsList()
{
    const TfrmArchParameters* cache = Cache();
    ClipboardWindow* clipboard = factories_.Clipboard ? factories_.Clipboard() : nullptr;
    if (cache && clipboard && cache->ClipboardList.empty())
        clipboard->ClearClipboard();
}

void TfrmARCHIVE::ShowLogonOutcome(const LogonRoad::Outcome& outcome)
{
    if (!outcome.Ran)
        return;
    EmptyClipboardWindowWithItsList();
    ShowStatus(outcome.Status);
    pnlAll->setVisible(outcome.Connected);
    if (outcome.Connected) {
        FormResize();
        ShowFolderTree();
        if (!Cache()->CurrentFolder.FOLDID || Cache()->CurrentFolder.FOLDID < 0)
            ShowDocuments();
        HighlightActivePane();
        trvFolders->setFocus(); // a logon by keys goes on by keys, in the tree
    } else {
        for (QTreeWidget* view :
             {static_cast<QTreeWidget*>(trvFolders), static_cast<QTreeWidget*>(lvwDocs),
              static_cast<QTreeWidget*>(lvwAttrs), static_cast<QTreeWidget*>(lvwVisas),
              static_cast<QTreeWidget*>(lvwVersions)}) {
            treeFilling_ = 1;
            docsFilling_ = 1;
            view->clear();
            treeFilling_ = 0;
            docsFilling_ = 0;
        }
        pnlDocs1Caption->clear();
        detailSubject_ = DetailSubject::None;
        pnlAttrs1Caption->clear();
        foldersRead_.clear();
    }
    RefreshCommands();
    if (!outcome.Connected)
        FocusConnectButton();
}

// Logged off, the keys wait on Connect, the command that comes next.
void TfrmARCHIVE::FocusConnectButton()
{
    if (auto* connect = findChild<QToolButton*>(QStringLiteral("btnConnect")))
        connect->setFocus(Qt::OtherFocusReason);
}
