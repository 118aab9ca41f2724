#include "client/shell/uFrmShowClip.h"

#include "client/common/uListViews.h"
#include "client/common/uListViewsFill.h"
#include "client/shell/ufrmARCHIVECommands.h"
#include "data/uArchParameters.h"
#include "data/uDBpack.h"
#include "data/uTranslate.h"
#include "platform/core/messageseam.h"
#include "platform/ui/accessiblenames.h"
#include "platform/ui/formtranslation.h"

#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

namespace Box = vardomel::MessageBoxSeam;

constexpr int kFolderClip = 1;
constexpr int kDocumentClip = 2;
constexpr int kAttributeClip = 3;
constexpr int kStampClip = 4;
constexpr int kFolderObject = 1;
constexpr int kDocumentObject = 2;
constexpr int kPasteOrder = 999;
// A folder whose parent has an id below this is a library.
constexpr int kFirstNonLibraryParent = 10;

// A copy answers the new object's id; one that made nothing found no source to copy (it was
// deleted since it was put on the clipboard).
int SourceGoneWhenNothingPasted(int pasted)
{
    return pasted == 0 ? TDbpack::kMissingRecord : pasted;
}

} // namespace

TfrmShowClip::TfrmShowClip(TfrmArchParameters& cache, const TLvwSubs& lvwSubs, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      cache_(cache), lvwSubs_(lvwSubs)
{
    BuildComponents();
    FormCreate();
}

TfrmShowClip::~TfrmShowClip() = default;

void TfrmShowClip::BuildComponents()
{
    setObjectName(QStringLiteral("frmShowClip"));
    setFixedSize(kWidth, kHeight);
    setWindowTitle(QStringLiteral("Copy/move"));
    auto* layout = new QVBoxLayout(this);
    lbElename = new QLabel(this);
    lbElename->setObjectName(QStringLiteral("lbElename"));
    lbElename->setWordWrap(true);
    lvwEssence = new QTreeWidget(this);
    lvwEssence->setObjectName(QStringLiteral("lvwEssence"));
    vardomel::NameForScreenReaders(*lvwEssence, "Content of the buffer");
    lvwEssence->setRootIsDecorated(false);
    lvwEssence->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvwEssence->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(lbElename);
    layout->addWidget(lvwEssence, 1);
}

void TfrmShowClip::FormCreate()
{
    moveFlag_ = false;
    vardomel::TranslateWindow(*this);
}

void TfrmShowClip::showEvent(QShowEvent* event)
{
    ShowClipboard();
    QDialog::showEvent(event);
}

int TfrmShowClip::Busy(const std::function<int()>& call)
{
    BusyScope busy(cache_.Busy);
    return call();
}

int TfrmShowClip::ActingEmployee() const
{
    return cache_.CurrentEmployee.EMPID;
}

void TfrmShowClip::HideWhenVisible()
{
    if (isVisible())
        hide();
}

void TfrmShowClip::ClearClipboard()
{
    lvwEssence->clear();
    lbElename->clear();
    setWindowTitle(QString());
    cache_.ClipboardList.clear();
}

void TfrmShowClip::ShowClipboard()
{
    const TfrmArchParameters::ClipboardInfo info = cache_.ClipboardKind();
    if (info.Kind == kFolderClip && info.OwnerFolder &&
        info.OwnerFolder->FOLDID < kFirstNonLibraryParent) {
        cache_.ClipboardList.clear();
        lvwEssence->clear();
        cache_.msgWarning(Translate(QStringLiteral("You may not copy library.")), Box::Error,
                          Box::Abort);
        return;
    }

    const FillSources sources = FillSourcesOf(cache_);
    lvwEssence->clear();
    lvwSubs_.SetupClipboardColumns(*lvwEssence, sources, info.Kind);
    QTreeWidgetItem* selected = nullptr;
    for (const RecordRef& entry : cache_.ClipboardList) {
        switch (entry.Kind) {
        case RecordKind::Folder:
            if (info.Kind == kFolderClip)
                if (const TFOLDER* folder = cache_.FolderCache.FindById(entry.Id))
                    lvwSubs_.AddClipboardFolderItem(*lvwEssence, sources, *folder, selected, -1);
            break;
        case RecordKind::Document:
            if (info.Kind == kDocumentClip)
                if (const TDOCUMENT* document = cache_.DocumentCache.FindById(entry.Id))
                    lvwSubs_.AddClipboardDocumentItem(*lvwEssence, sources, *document, selected,
                                                      -1);
            break;
        case RecordKind::Attribute:
            if (info.Kind == kAttributeClip)
                if (const TATTRIBUTES* attribute = cache_.AttributeCache.FindById(entry.Id))
                    lvwSubs_.AddClipboardAttributeItem(*lvwEssence, sources, *attribute);
            break;
        case RecordKind::Stamp:
            if (info.Kind == kStampClip)
                if (const TSTAMPATTRS* stamp = cache_.StampCache.FindById(entry.Id))
                    lvwSubs_.AddClipboardStampItem(*lvwEssence, sources, *stamp);
            break;
        default:
            break;
        }
    }

    QString caption = moveFlag_ ? Translate(QStringLiteral("About to move from "))
                                : QStringLiteral("About to copy from ");
    if (info.OwnerKind == kFolderObject && info.OwnerFolder)
        caption += Translate(QStringLiteral("folder \"")) + info.OwnerFolder->FOLDCODE.str() + '"';
    else if (info.OwnerKind == kDocumentObject && info.OwnerDocument)
        caption += Translate(QStringLiteral(" document \"")) +
                   info.OwnerDocument->DOCCODELOCAL.str() + '"';
    else
        caption.clear();
    lbElename->setText(caption);

    static const char* const kTitles[] = {"Folders ", "Documents ", "Attributes ", "Signatures "};
    setWindowTitle(info.Kind >= 1 && info.Kind <= 4
                       ? Translate(QString::fromLatin1(kTitles[info.Kind - 1]))
                       : Translate(QStringLiteral("Empty clipboard")));
}

bool TfrmShowClip::PasteClipboard()
{
    if (cache_.Busy)
        return false;
    const TfrmArchParameters::ClipboardInfo info = cache_.ClipboardKind();
    if (info.Count == 0 || info.Kind < 0)
        return true;
    if (!PasteDestinationFits(info.Kind, cache_.FocusContext)) {
        cache_.msgWarning(Translate(QStringLiteral("Wrong destination.")), Box::Error, Box::Ok);
        return false;
    }
    switch (info.Kind) {
    case kFolderClip: {
        const int firstId = cache_.ClipboardList.front().Id;
        const int target = cache_.CurrentFolder.FOLDID;
        const int ancestor =
            Busy([&] { return cache_.Dbpack().IsAncestor(target, firstId, kFolderObject); });
        if (ancestor < 0) {
            cache_.Dbpack().ShowError(ancestor);
            return false;
        }
        if (ancestor == firstId) {
            // The destination is the folder itself or lies below it.
            cache_.Dbpack().ShowError(TDbpack::kDestinationInSource);
            return false;
        }
        if (moveFlag_)
            MoveFolders(target);
        else
            CopyFolder();
        break;
    }
    case kDocumentClip:
        PasteDocumentList();
        break;
    default:
        PasteAttributeList(info.Kind);
        break;
    }
    return true;
}

void TfrmShowClip::MoveFolders(int targetFolderId)
{
    const bool allMoved = PasteEachEntry(RecordKind::Folder, targetFolderId, [&](int id) {
        return cache_.Dbpack().Relocate(ActingEmployee(), kFolderObject, targetFolderId, id);
    });
    if (allMoved)
        HideWhenVisible();
}

int TfrmShowClip::CopyFolder()
{
    const int target = cache_.CurrentFolder.FOLDID;
    if (cache_.Busy || target <= kLastUncopyableTarget || cache_.ClipboardList.empty() ||
        cache_.ClipboardList.front().Kind != RecordKind::Folder)
        return kRefused;
    const int source = cache_.ClipboardList.front().Id;
    const int result = SourceGoneWhenNothingPasted(Busy([&] {
        return cache_.Dbpack().PasteFolders(ActingEmployee(), target, kFolderObject, kPasteOrder,
                                            source, kFolderObject);
    }));
    if (result < 0)
        cache_.Dbpack().ShowError(result);
    else
        cache_.LoadFolderChildren(target);
    return result;
}

void TfrmShowClip::PasteDocumentList()
{
    const int target = cache_.CurrentFolder.FOLDID;
    PasteEachEntry(RecordKind::Document, target, [&](int id) {
        TDbpack& pack = cache_.Dbpack();
        return moveFlag_ ? pack.Relocate(ActingEmployee(), kDocumentObject, target, id)
                         : SourceGoneWhenNothingPasted(
                               pack.PasteDocuments(ActingEmployee(), target, kFolderObject,
                                                   kPasteOrder, id, kDocumentObject));
    });
}

// The first failure is shown as it happened (the file and the reason, while they are still
// the archive's last error), and the other entries are still pasted. After a Cut the entries
// that did not move stay on the clipboard.
bool TfrmShowClip::PasteEachEntry(RecordKind kind, int targetFolderId,
                                  const std::function<int(int)>& paste)
{
    const std::vector<RecordRef> entries = cache_.ClipboardList;
    std::vector<RecordRef> notPasted;
    for (const RecordRef& entry : entries) {
        if (entry.Kind != kind)
            continue;
        const int result = Busy([&] { return paste(entry.Id); });
        if (result >= 0)
            continue;
        if (notPasted.empty())
            cache_.Dbpack().ShowError(result);
        notPasted.push_back(entry);
    }
    cache_.LoadFolderChildren(targetFolderId);
    const bool allPasted = notPasted.empty();
    if (!moveFlag_)
        return allPasted;
    if (allPasted) {
        ClearClipboard();
    } else {
        cache_.ClipboardList = std::move(notPasted);
        ShowClipboard();
    }
    return allPasted;
}

void TfrmShowClip::PasteAttributeList(int clipboardKind)
{
    const int pane = cache_.ActivePane;
    int targetId = -1;
    int folderToReload = -1;
    if (pane == TfrmArchParameters::PaneFolderTree) {
        targetId = cache_.CurrentFolder.FOLDID;
        folderToReload = targetId;
    } else if (pane == TfrmArchParameters::PaneDocumentList) {
        targetId = cache_.CurrentDocument.DOCID;
        folderToReload = cache_.CurrentDocument.DOCFOLDID;
    } else {
        return;
    }
    const RecordKind wanted =
        clipboardKind == kAttributeClip ? RecordKind::Attribute : RecordKind::Stamp;
    const std::vector<RecordRef> entries = cache_.ClipboardList;
    for (const RecordRef& entry : entries) {
        if (entry.Kind != wanted)
            continue;
        Busy([&] {
            TDbpack& pack = cache_.Dbpack();
            return moveFlag_ ? pack.RelocateAttributes(ActingEmployee(), clipboardKind, targetId,
                                                       pane, entry.Id)
                             : pack.PasteAttributeOrStamp(ActingEmployee(), clipboardKind, targetId,
                                                          pane, entry.Id);
        });
    }
    cache_.LoadFolderChildren(folderToReload);
    if (moveFlag_)
        ClearClipboard();
    HideWhenVisible();
}

std::function<ClipboardWindow*()> ClipboardWindowFactory(TfrmShowClip* window)
{
    return [window]() -> ClipboardWindow* { return window; };
}
