#pragma once

#include "client/common/uLogonRoad.h"
#include "client/common/uMainWindows.h"
#include "client/shell/uCommandSlots.h"
#include "client/shell/uWindowFactories.h" // commands
#include "data/uClasses.h"
#include "data/uRecordLists.h"

#include <QColor>
#include <QKeySequence>
#include <QMainWindow>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TLangConsts;
class TLvwSubs;
class TfrmArchParameters;
namespace vardomel {
class TwoPictureTree;
}

// ---- what the main window shows, as plain functions ----

// The client main window's first bounds on a screen of this size: at (10, 10), 0.85 of the
// screen's width and height, each rounded to the nearest integer.
QRect MainWindowBounds(QSize screenSize);

// The document pane's height and the folder pane's width for a window client area.
struct PaneSizes
{
    int DocumentPaneHeight = 0;
    int FolderPaneWidth = 0;
    friend bool operator==(const PaneSizes&, const PaneSizes&) = default;
};
PaneSizes MainWindowPaneSizes(QSize clientSize, int toolBarHeight);

// Status bar panel widths, panel 0 to 2.
inline constexpr std::array<int, 3> kStatusPanelWidths{150, 300, 200};

// What the pane captions read from the session cache.
struct PaneCaptionSources
{
    const TFolderList& Folders;
    const TOwnerList& Owners;
    const TArchParameterList& Parameters;
};

// The English kind word of a folder, trailing blank included ("Folder ", "Drawer ", ...).
QString FolderKindWord(const TFOLDER& folder, const TFolderList& folders, const TOwnerList& owners);
// "; Status: \"" + the life state's name + "\"" for life states 1503 to 1507, else empty.
QString LifeStateStatusPart(int lifeState, const TArchParameterList& parameters);
// The document pane's caption for the current folder.
QString DocumentPaneCaption(const TFOLDER& folder, const PaneCaptionSources& sources);
// The detail pane's caption for a folder (no status part) and for a document.
QString FolderDetailCaption(const TFOLDER& folder, const PaneCaptionSources& sources);
QString DocumentDetailCaption(const TDOCUMENT& document, const TArchParameterList& parameters);

// Whether the folder tree lets a node with this key become the selected one: folders below
// id 100 (the databank, system folders, libraries) never do.
bool FolderNodeSelectable(int recordKind, int recordId);

// Colours and border widths of the three inner panels for the active pane and focus.
struct PaneHighlight
{
    QColor Folders;
    QColor Documents;
    QColor Details;
    int FoldersBorder = 5;
    int DocumentsBorder = 5;
    friend bool operator==(const PaneHighlight&, const PaneHighlight&) = default;
};
inline const QColor kSkyBlue{0xA6, 0xCA, 0xF0};
inline const QColor kTeal{0x00, 0x80, 0x80};
inline const QColor kNavy{0x00, 0x00, 0x80};
PaneHighlight PaneHighlightFor(int activePane, int focusContext, const QColor& workAreaColour);

// Pictures of the "Go to..." entries (ImageList Imlitems); -1 for none.
int FolderBookmarkImage(const TFOLDER& folder, bool isDrawer);
int DocumentBookmarkImage(const TDOCUMENT& document);
// The picture of a bookmark; -1 when its record is not cached or has none.
int BookmarkImage(const DisplayItem& bookmark, const TfrmArchParameters& cache);
// Whether "Go to..." entry index opens its bookmark: an index of the list, at most 255.
bool BookmarkIndexOpens(int index, int bookmarkCount);

// Adds a bookmark of the current folder (focus 4 or 6) or document (5 or 7) when it is
// cached and not bookmarked yet; true when one was added.
bool AddBookmark(TfrmArchParameters& cache);
// The bookmark that Add bookmark would add now; empty when it would add nothing.
std::optional<DisplayItem> BookmarkCandidate(const TfrmArchParameters& cache);
// Opens the bookmark: reloads its folder and makes it (or its document) current. A bookmark
// whose object is gone is deleted. True when the current object changed.
bool FollowBookmark(TfrmArchParameters& cache, int index);

// The shell drop target of the folder tree: takes files and folders dropped from the desktop
// while the tree accepts drops, and hands their paths on.
class TExplorerDrop : public QObject
{
    Q_OBJECT
public:
    explicit TExplorerDrop(QWidget& target);
    bool IsEnabled() const;

Q_SIGNALS:
    void Dropped(const QStringList& paths);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& target_;
};

// The client's main window: the folder tree, the documents of the current folder and the
// details of the current folder or document, the menus and tool bar of the commands, the
// status bar and the bookmarks. It works on the program's session cache (Program()).
class TfrmARCHIVE : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int MinimumWidth = 713;

    explicit TfrmARCHIVE(QWidget* parent = nullptr);
    ~TfrmARCHIVE() override;

    void ShowFolderTree();
    void ShowDocuments();
    void ShowDetails();
    void HighlightActivePane();
    // The command refresh: the command states, then the drop target follows New.
    void RefreshCommands();

    // Shows the texts as given; a language switch leaves them as they are.
    void ShowStatus(const StatusTexts& status);
    // Shows what make makes, and makes it again after each language switch.
    void ShowStatus(const StatusMaker& make);
    QString StatusPanelText(int panel) const;
    QString DocumentPaneCaptionText() const;
    QString DetailPaneCaptionText() const;
    int TimesShown() const { return timesShown_; }
    const CommandSlots& Slots() const { return CommandSlots_; }
    TLvwSubs* LvwSubs() const { return lvwSubs_.get(); }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ---- creation and lifecycle ----
    void FormCreate();
    void CreateTranslationObjects();
    void FormShow();
    void FormResize();
    void FormDestroy();
    bool FormClose();

    // ---- layout ----
    void BuildLayout();
    void BuildMenus();
    QAction* AddMenuItem(QMenu& menu, const char* name, const QString& caption,
                         QKeySequence::StandardKey key = QKeySequence::UnknownKey);
    QMenu* AddSubmenu(QMenu& menu, const char* name, const QString& caption);
    void BuildToolBar(QWidget& parent);
    QWidget* BuildWorkArea();
    QFrame* BuildFolderPane();
    QFrame* BuildDocumentPane();
    QFrame* BuildDetailPane();
    void BuildStatusBar();
    void BuildPopupMenu();
    void ShareCommandPictures();
    void ConnectHandlers();

    // ---- navigation ----
    bool trvFoldersChanging(QTreeWidgetItem* next) const;
    void trvFoldersChange(QTreeWidgetItem* node);
    void trvFoldersDblClick();
    // A folder node opened for the first time reads the folder, as a double-click does.
    void trvFoldersExpanded(QTreeWidgetItem* node);
    void ReadFolder(int folderId);
    // ShowFolderTree after a change that changed no document (a folder moved among its
    // siblings): the document list is not filled again for the same folder.
    void ShowFolderTreeOfSameDocuments();
    // Folder nodes without child nodes whose folder was never read get an expand arrow.
    void MarkUnreadFolders();
    void trvFoldersEnter(QWidget* view);
    void lvwDocsChange();
    void ShowFolderDetails();
    void ShowDocumentDetails();
    void ShowVersionsPage(bool shown);
    void FitDetailColumns();
    void SetPaneColour(QWidget& panel, const QColor& colour);
    void SetPaneBorder(QWidget& panel, int width);
    PaneCaptionSources CaptionSources() const;
    void ShowDocumentPaneCaption();
    void ShowDetailCaption();

    // ---- logon ----
    LogonRoad* Road();
    void btnConnectClick();
    void btnDisconnectClick();
    void ShowLogonOutcome(const LogonRoad::Outcome& outcome);
    void FocusConnectButton();
    void EmptyClipboardWindowWithItsList();

    // ---- bookmarks and the tool bar ----
    void mniShowToolbtnsClick();
    void btnAddToCtackClick();
    void btnRemFrmStackClick();
    void mnuBookBeforeDropDown();
    void mitBook1Click(QObject* sender);

    // ---- commands ----
public:
    // Replaces the factories of the windows the commands open; the commands whose window has
    // no factory are disabled whatever their rights (see MissingWindowSlots).
    void SetWindowFactories(WindowFactories factories);
    const WindowFactories& Factories() const { return factories_; }
    // Whether the last copy or cut was a cut (the clipboard window's move flag).
    bool ClipboardMoves() const { return clipboardMove_; }

private:
    void ConnectCommands();
    void DisableMissingWindows();
    // Connected, not busy, and the command enabling grants the slot to the current object.
    bool CommandAllowed(int slot) const;
    bool ConnectedAndIdle() const;
    void ReloadCurrentFolderAndShow();
    void ForgetDeletedDocument(int documentId);
    // Removes the body files a delete left on a worker, under the busy flag; a removal that
    // takes a while shows its progress.
    void RemoveBodiesInBackground(const QStringList& bodies);
    std::vector<RecordRef> SelectedRows(const QTreeWidget& list) const;
    // Ids of the documents on the document list's selected rows.
    std::vector<int> SelectedDocumentIds() const;
    const TDOCUMENT* SingleSelectedVersion() const;
    void TranslateProgramWindows();
    void TranslateViewer();
    // The texts the window makes itself from the language (status bar, pane captions), made
    // again in the language now in use.
    void RemakeLanguageTexts();

    void btnExitClick();
    void btnMoveUpClick(QObject* sender);
    void btnNewFolderClick();
    void btnDeleteFLDClick();
    void btnUpdDocClick();
    void btnSaveBodyClick();
    void btnQwickViewClick(QObject* sender);
    void mnuMainPopup(QMenu* opened);
    void mnpEditBodyAsClick(QObject* sender);
    void btnCopyToclplistClick(QObject* sender);
    void btnPasteFrmClplistClick();
    void btnShowClplistClick(QObject* sender);
    void btnViewAdminClick();
    void btnAssingmentsClick();
    void btnEmpAdminClick();
    void btnTemplatesClick();
    void btnFindClick();
    void btnRestoreDataClick();
    void ShowFoundObject(int modalResult);
    void btnUsageClick();
    void btnPaymentsClick();
    void btnExportClick();
    void DropFoldtreeDropped(const QStringList& paths);
    void mnuHelpClick();
    void mniHelpClick();
    void mnuDbBeforeDropDown(QObject* sender);
    void mnuNLSClick(QObject* sender);
    void btnChngPasClick();

    WindowFactories factories_ = WindowFactoriesOfProgram();
    bool clipboardMove_ = false;
    // ---- end of commands ----

    TfrmArchParameters* Cache() const;

    // Stand-ins for the session values when the program has no session holder or cache
    // (the window made on its own, as in tests).
    TLangList ownLanguageList_;
    QStringList ownReverseDictionary_;
    qint32 ownLanguageIndex_ = 0;
    std::unique_ptr<TLangConsts> langConsts_;
    std::unique_ptr<TLvwSubs> lvwSubs_;
    std::unique_ptr<LogonRoad> logonRoad_;

    CommandSlots CommandSlots_;
    int docsFilling_ = 0;
    int treeFilling_ = 0;
    bool treeRestoring_ = false; // the tree is being rebuilt: expanding reads nothing
    // The folder whose documents the document list shows, as ShowDocuments listed them.
    int listedFolder_ = -1;
    // Set while the tree is rebuilt after a change that left every document as it was: the
    // listed folder, selected again, keeps its list.
    bool documentsUnchanged_ = false;
    QSet<int> foldersRead_; // folders this session has read with their children
    int timesShown_ = 0;
    StatusMaker statusMaker_;
    // What the detail pane's caption names: nothing, CurrentFolder or CurrentDocument.
    enum class DetailSubject
    {
        None,
        Folder,
        Document
    };
    DetailSubject detailSubject_ = DetailSubject::None;

    // Controls reached by the handlers; all are owned by the window.
    QWidget* pnlToolBar = nullptr;
    QToolBar* SeSkinToolBar1 = nullptr;
    QWidget* pnlAll = nullptr;
    QFrame* pnlFolde = nullptr;
    QFrame* pnlFold = nullptr;
    QSplitter* Splitter1 = nullptr;
    QSplitter* SeSkinSplitter1 = nullptr;
    QFrame* pnlDocs1 = nullptr;
    QLabel* pnlDocs1Caption = nullptr;
    QFrame* pnlDocs = nullptr;
    QFrame* pnlAttrs1 = nullptr;
    QLabel* pnlAttrs1Caption = nullptr;
    QFrame* pnlAttrs = nullptr;
    vardomel::TwoPictureTree* trvFolders = nullptr;
    vardomel::TwoPictureTree* lvwDocs = nullptr;
    QTabWidget* pgsAttrs = nullptr;
    QWidget* pgAttr = nullptr;
    QWidget* pgVisa = nullptr;
    QWidget* pgVersions = nullptr;
    vardomel::TwoPictureTree* lvwAttrs = nullptr;
    vardomel::TwoPictureTree* lvwVisas = nullptr;
    vardomel::TwoPictureTree* lvwVersions = nullptr;
    std::array<QLabel*, 3> statusPanels_{};
    QMenu* mnuMain = nullptr;
    QMenu* mnuBook = nullptr;
    QMenu* mnuGoto = nullptr;
    QAction* mniShowToolbtns = nullptr;
    TExplorerDrop* DropFoldtree = nullptr;
};
