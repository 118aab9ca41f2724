// The list and tree fillers of TLvwSubs: they put the looks of uListViewsFill into views.

#include "client/common/uListViews.h"

#include "client/common/ShellExt.h"
#include "platform/core/parallelruns.h"
#include "platform/ui/twopicturetree.h"
#include "platform/ui/valuelisteditor.h"

#include <QHeaderView>
#include <QLabel>
#include <QSet>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

using vardomel::TreeItemKey;
using vardomel::TwoPictureItem;
using vardomel::TwoPictureTree;

namespace {

// ---- items ----

TreeItemKey KeyOf(RecordKind kind, int id)
{
    // Every item these fillers make is keyed this way, with the record kind as an int next to the
    // id. ShowsRow and FindListItem compare keys built here, so an item keyed any other way is
    // never found or matched.
    return {static_cast<int>(kind), id};
}

// The selected picture is always set to the image picture, so a node looks the same when selected.
// ShowsRow expects exactly this pairing when it compares an existing row.
void SetPictures(QTreeWidgetItem& item, int stateIndex, int imageIndex)
{
    TwoPictureTree::SetStateIndex(&item, stateIndex);
    TwoPictureTree::SetImageIndex(&item, imageIndex);
    TwoPictureTree::SetSelectedIndex(&item, imageIndex);
}

// Tree nodes carry their text in column 0 only; the key ties the node back to its record.
void SetNode(QTreeWidgetItem& item, const NodeLook& look, TreeItemKey key)
{
    item.setText(0, look.Text);
    TwoPictureTree::SetKey(&item, key);
    SetPictures(item, look.StateIndex, look.ImageIndex);
}

// With a parent, the node is appended as that parent's last child. Without one, it becomes the
// tree's last top-level item. Either way the parent or the tree owns it.
QTreeWidgetItem* AddNode(QTreeWidget& tree, QTreeWidgetItem* parent, const NodeLook& look,
                         TreeItemKey key)
{
    auto* item = parent ? new TwoPictureItem(parent) : new TwoPictureItem(&tree);
    SetNode(*item, look, key);
    return item;
}

// A row not yet in the view; its cells take the alignments of their columns' headers. Built
// apart, its cells cost the view nothing until it is inserted.
std::unique_ptr<QTreeWidgetItem> MakeRow(RowLook row, TreeItemKey key)
{
    auto item = std::make_unique<TwoPictureItem>();
    // A list's row never has rows under it; told so, the view lays out a long list without
    // asking each row for children it might show.
    item->setFlags(item->flags() | Qt::ItemNeverHasChildren);
    // The row is taken by value, so its caption and cells are moved into the item rather than
    // copied.
    item->SetTexts(std::move(row.Caption), std::move(row.Cells));
    item->SetKeyAndPictures(key, row.StateIndex, row.ImageIndex);
    return item;
}

// Whether the item shows the row as MakeRow would make it.
bool ShowsRow(const QTreeWidgetItem& item, const RowLook& row, TreeItemKey key)
{
    // The cheap checks come first: key, caption, the three pictures, and that the item has no
    // children. A row holding any child never counts as matching.
    if (TwoPictureTree::KeyOf(&item) != key || item.text(0) != row.Caption ||
        TwoPictureTree::StateIndex(&item) != row.StateIndex ||
        TwoPictureTree::ImageIndex(&item) != row.ImageIndex ||
        TwoPictureTree::SelectedIndex(&item) != row.ImageIndex || item.childCount() != 0)
        return false;
    // Cell i of the look sits in column i + 1, because column 0 holds the caption.
    for (int cell = 0; cell < row.Cells.size(); ++cell) {
        if (item.text(cell + 1) != row.Cells[cell])
            return false;
    }
    // The item may not carry more columns than the look fills. For example, a look with 2 cells
    // allows at most 3 columns, so an item left with text in a fourth column counts as different.
    return item.columnCount() <= row.Cells.size() + 1;
}

// Whether the view's top-level rows are these rows, in this order; keyOf(i) is row i's key.
template <typename KeyOf>
bool ShowsRows(const QTreeWidget& view, const std::vector<RowLook>& rows, const KeyOf& keyOf)
{
    // A different row count rejects the view before any row is compared.
    if (std::size_t(view.topLevelItemCount()) != rows.size())
        return false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!ShowsRow(*view.topLevelItem(int(i)), rows[i], keyOf(i)))
            return false;
    }
    return true;
}

// A long list's rows are made on every core, since a row not yet in a view touches nothing
// another row does.
bool RowsMadeApart(std::size_t count)
{
    // Below 2048 rows, making them on several threads would cost more than it saves, so they are
    // made on the calling thread.
    constexpr std::size_t kRowsMadeApartFrom = 2048;
    return count >= kRowsMadeApartFrom;
}

// Calls make(i) for each of count rows, side by side where RowsMadeApart (else in one run,
// on this thread).
void MakeRows(std::size_t count, const std::function<void(std::size_t)>& make)
{
    // Long lists are cut into runs of 512 rows. For example, 5000 rows give 10 runs, and the last
    // holds 392. Shorter lists form a single run of all rows. Because runs may go side by side,
    // make(i) must touch only what belongs to row i.
    const std::size_t rowsPerRun = RowsMadeApart(count) ? 512 : count;
    vardomel::ParallelRuns(count, rowsPerRun, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            make(i);
    });
}

// Appends a row.
QTreeWidgetItem* AddRow(QTreeWidget& view, const RowLook& row, TreeItemKey key)
{
    // The view takes ownership of the released item when it is added as a top-level row.
    QTreeWidgetItem* item = MakeRow(row, key).release();
    view.addTopLevelItem(item);
    return item;
}

// Brackets a change of a picture tree's rows: no change events until it ends.
class FillingOnly
{
public:
    // For a plain QTreeWidget the cast yields null and the scope does nothing. For a picture tree,
    // the previous filling state is kept, so an inner scope ending inside an outer one leaves
    // filling on.
    explicit FillingOnly(QTreeWidget& view) : pictureTree_(qobject_cast<TwoPictureTree*>(&view))
    {
        if (pictureTree_) {
            wasFilling_ = pictureTree_->IsFilling();
            pictureTree_->SetFilling(true);
        }
    }
    ~FillingOnly()
    {
        // The filling state is restored to what it was, not simply switched off.
        if (pictureTree_)
            pictureTree_->SetFilling(wasFilling_);
    }
    FillingOnly(const FillingOnly&) = delete;
    FillingOnly& operator=(const FillingOnly&) = delete;

private:
    TwoPictureTree* pictureTree_;
    bool wasFilling_ = false;
};

// Brackets a fill: no repaint and, for a picture tree, no change events until it ends.
class FillScope
{
public:
    // Members are destroyed after the destructor body runs. Repainting therefore comes back first,
    // and only then does filling_ restore the picture tree's change events.
    explicit FillScope(QTreeWidget& view) : view_(view), filling_(view)
    {
        view_.setUpdatesEnabled(false);
    }
    ~FillScope() { view_.setUpdatesEnabled(true); }
    FillScope(const FillScope&) = delete;
    FillScope& operator=(const FillScope&) = delete;

private:
    QTreeWidget& view_;
    FillingOnly filling_;
};

// A picture tree selects through its own SelectItem, including when node is null. A plain tree
// with no node loses both its selection and its current item.
void SelectNode(QTreeWidget& tree, QTreeWidgetItem* node)
{
    if (auto* pictureTree = qobject_cast<TwoPictureTree*>(&tree)) {
        pictureTree->SelectItem(node);
        return;
    }
    if (node) {
        tree.setCurrentItem(node);
    } else {
        tree.clearSelection();
        tree.setCurrentItem(nullptr);
    }
}

// This turns the view into a flat report list: the header shows, there are no expand marks, and
// there is one column per spec. Captions and vertically centred alignments go to the header cells.
// A kFitItems column follows its contents. Any other column can be resized by the user and starts
// at a set width: for kFitHeader, the caption's width plus 16 pixels (a caption 60 pixels wide
// gives 76), otherwise the spec's own width.
void ApplyColumns(QTreeWidget& view, const ColumnSet& columns)
{
    // A report list shows its column captions.
    view.setHeaderHidden(false);
    view.setRootIsDecorated(false);
    view.setColumnCount(int(columns.size()));
    QStringList captions;
    std::vector<Qt::Alignment> alignments;
    for (const ColumnSpec& column : columns) {
        captions << column.Caption;
        alignments.push_back(column.Alignment | Qt::AlignVCenter);
    }
    vardomel::SetHeaderCells(view, &captions, alignments);
    QHeaderView* headerView = view.header();
    for (int i = 0; i < int(columns.size()); ++i) {
        const ColumnSpec& column = columns[std::size_t(i)];
        if (column.Width == kFitItems) {
            headerView->setSectionResizeMode(i, QHeaderView::ResizeToContents);
            continue;
        }
        headerView->setSectionResizeMode(i, QHeaderView::Interactive);
        const int width = column.Width == kFitHeader
                              ? view.fontMetrics().horizontalAdvance(column.Caption) + 16
                              : column.Width;
        view.setColumnWidth(i, width);
    }
}

// Whether the view has these columns, with these captions. Their widths and alignments
// are the last fit's.
bool ShowsColumns(const QTreeWidget& view, const ColumnSet& columns)
{
    // This checks the same header state ApplyColumns sets: visible header, no root decoration, the
    // column count and each caption. Widths and alignments are not compared.
    if (view.isHeaderHidden() || view.rootIsDecorated() ||
        view.columnCount() != int(columns.size()))
        return false;
    for (int i = 0; i < int(columns.size()); ++i) {
        if (view.headerItem()->text(i) != columns[std::size_t(i)].Caption)
            return false;
    }
    return true;
}

// ---- folder tree ----

// The cached folders and documents by parent, in display order, built once per fill so
// that a fill takes time in proportion to what it shows.
class FolderTreeIndex
{
public:
    // The documents are indexed only for a tree that shows them.
    FolderTreeIndex(const FillSources& cache, bool withDocuments)
    {
        // Null cache entries are skipped, and folders are grouped under their FOLDMASTERID.
        for (const auto& folder : cache.FolderCache) {
            if (folder)
                childFolders_[folder->FOLDMASTERID].push_back(folder.get());
        }
        // The stable sort keeps cache order among folders with the same FOLDLOCORDER, so equal
        // orders show in the order they were cached.
        for (auto& [parent, children] : childFolders_)
            std::stable_sort(children.begin(), children.end(),
                             [](const TFOLDER* a, const TFOLDER* b) {
                                 return a->FOLDLOCORDER < b->FOLDLOCORDER;
                             });
        // A tree without documents never needs the document groups, so they are left empty.
        if (!withDocuments)
            return;
        // Documents are grouped by DOCFOLDID and then sorted by DOCLOCORDER, again stably.
        for (const auto& document : cache.DocumentCache) {
            if (document)
                documents_[document->DOCFOLDID].push_back(document.get());
        }
        for (auto& [folder, documents] : documents_)
            std::stable_sort(documents.begin(), documents.end(),
                             [](const TDOCUMENT* a, const TDOCUMENT* b) {
                                 return a->DOCLOCORDER < b->DOCLOCORDER;
                             });
    }

    // An id with no children gives an empty vector, so callers can loop without checking. The
    // reference stays valid while the index lives.
    const std::vector<const TFOLDER*>& ChildrenOf(int folderId) const
    {
        return Find(childFolders_, folderId);
    }
    const std::vector<const TDOCUMENT*>& DocumentsOf(int folderId) const
    {
        return Find(documents_, folderId);
    }

private:
    template <typename T>
    static const std::vector<T>& Find(const std::unordered_map<int, std::vector<T>>& map, int key)
    {
        // One shared empty vector per element type serves every missing key.
        static const std::vector<T> none;
        const auto found = map.find(key);
        return found == map.end() ? none : found->second;
    }

    std::unordered_map<int, std::vector<const TFOLDER*>> childFolders_;
    std::unordered_map<int, std::vector<const TDOCUMENT*>> documents_;
};

// The fill works through references to the tree, the cache and the caller's selection pointer. It
// owns its index and its Placed set, so both last exactly one fill.
struct FolderTreeFill
{
    QTreeWidget& Tree;
    const FillSources& Cache;
    const FolderTreeIndex Index;
    int TreeKind;
    int WantedId;
    int SelectType;
    // This refers to the caller's pointer and is written whenever a wanted node is made.
    QTreeWidgetItem*& NodeToSelect;
    // Folders already placed: a parent cycle or a repeated id adds nothing twice.
    QSet<int> Placed;

    // A null folder stands for the root folder of this tree kind. When that root is not cached,
    // nothing is added.
    void AddFolder(const TFOLDER* folder, QTreeWidgetItem* parent)
    {
        if (!folder)
            folder = Cache.FolderCache.FindById(TreeRootFolderId(TreeKind));
        if (!folder)
            return;
        // The folder is marked before its children are added, so a child that names an ancestor as
        // its parent is skipped rather than recursed into.
        Placed.insert(folder->FOLDID);
        // A new root is built apart and goes into the tree whole: thousands of nodes then
        // cost the view one insertion.
        std::unique_ptr<QTreeWidgetItem> root;
        // Without a parent, the folder is a new root and is built detached.
        if (!parent) {
            root = MakeRoot(*folder);
            parent = root.get();
        }
        // Subfolders are added before documents, so under each node the documents follow the
        // folders.
        AddChildFolders(*folder, *parent);
        if (TreeShowsDocuments(TreeKind))
            AddDocuments(*folder, *parent);
        // Only now, with the whole subtree built, does the root enter the tree.
        if (root)
            Tree.addTopLevelItem(root.release());
    }

    // The root's look comes from FolderRootLook, not FolderNodeLook.
    std::unique_ptr<QTreeWidgetItem> MakeRoot(const TFOLDER& folder)
    {
        std::unique_ptr<QTreeWidgetItem> root = std::make_unique<TwoPictureItem>();
        QTreeWidgetItem* node = root.get();
        SetNode(*node, FolderRootLook(folder, TreeKind), KeyOf(RecordKind::Folder, folder.FOLDID));
        // In the system folder tree, the root is wanted when its id matches, or when no id is
        // wanted (-1). In other kinds it is wanted only when folders are selected (SelectType 1)
        // and its id matches.
        const bool wanted = TreeKind == TreeKinds::SystemFolders
                                ? folder.FOLDID == WantedId || WantedId == -1
                                : SelectType == 1 && folder.FOLDID == WantedId;
        if (wanted)
            NodeToSelect = node;
        return root;
    }

    void AddChildFolders(const TFOLDER& folder, QTreeWidgetItem& parent)
    {
        // Children come in FOLDLOCORDER order from the index.
        for (const TFOLDER* child : Index.ChildrenOf(folder.FOLDID)) {
            // A folder this tree kind does not show is skipped along with its whole subtree, since
            // its children are only reached through it.
            if (Placed.contains(child->FOLDID) || !TreeShowsFolder(*child, TreeKind))
                continue;
            QTreeWidgetItem* node = AddNode(Tree, &parent, FolderNodeLook(*child, Cache, TreeKind),
                                            KeyOf(RecordKind::Folder, child->FOLDID));
            // The recursion goes as deep as the folder nesting.
            AddFolder(child, node);
            // Folders are matched only when SelectType is 1.
            if (SelectType == 1 && child->FOLDID == WantedId)
                NodeToSelect = node;
        }
    }

    void AddDocuments(const TFOLDER& folder, QTreeWidgetItem& parent)
    {
        // The drawer number depends only on the folder, so it is looked up once and shared by all
        // its documents.
        const int drawer =
            DrawerPictureOf(Cache.FolderCache, Cache.OwnerCache, folder.FOLDID).Number;
        for (const TDOCUMENT* document : Index.DocumentsOf(folder.FOLDID)) {
            // Documents with DOCLIFESTUS 1500 or 1546 never appear in the tree.
            if (document->DOCLIFESTUS == 1500 || document->DOCLIFESTUS == 1546)
                continue;
            QTreeWidgetItem* node = AddNode(
                Tree, &parent, DocumentNodeLook(*document, drawer, Cache.TemplateDocumentCache),
                KeyOf(RecordKind::Document, document->DOCID));
            // Documents are matched only when SelectType is 2.
            if (SelectType == 2 && document->DOCID == WantedId)
                NodeToSelect = node;
        }
    }
};

// ---- department tree ----

struct DepartmentTreeFill
{
    QTreeWidget& Tree;
    const FillSources& Cache;
    int WantedEmployeeId;
    int WantedDepartmentId;
    bool WithEmployees;
    QTreeWidgetItem*& NodeToSelect;
    QSet<int> Placed;

    // The department is marked first, so a department reached again through its children is not
    // added twice.
    void AddDepartment(const TDEPTMENT& department, QTreeWidgetItem* parent)
    {
        Placed.insert(department.DEPTID);
        if (!parent) {
            parent = AddNode(Tree, nullptr, DepartmentNodeLook(department),
                             KeyOf(RecordKind::Deptment, department.DEPTID));
            // The root is the first top-level node.
            Tree.insertTopLevelItem(0, Tree.takeTopLevelItem(Tree.indexOfTopLevelItem(parent)));
        }
        AddChildDepartments(department, *parent);
        if (WithEmployees)
            AddEmployees(department, *parent);
    }

    void AddChildDepartments(const TDEPTMENT& department, QTreeWidgetItem& parent)
    {
        TDisplayStrings children;
        // Child departments come as display items. An item that resolves to no cached department,
        // or to one already placed, is skipped.
        ChildDeptmentsView(department, Cache.DepartmentCache, children);
        for (const DisplayItem& item : children) {
            const TDEPTMENT* child = RecordOfItem(item, Cache.DepartmentCache);
            if (!child || Placed.contains(child->DEPTID))
                continue;
            QTreeWidgetItem* node = AddNode(Tree, &parent, DepartmentNodeLook(*child),
                                            KeyOf(RecordKind::Deptment, child->DEPTID));
            // A department is chosen only while nothing is chosen yet, so the first match in the
            // fill's order stays.
            if (!NodeToSelect && child->DEPTID == WantedDepartmentId)
                NodeToSelect = node;
            // Each child's own subtree, including its employees, is built before the next sibling.
            AddDepartment(*child, node);
        }
    }

    void AddEmployees(const TDEPTMENT& department, QTreeWidgetItem& parent)
    {
        TDisplayStrings employees;
        // Employees are listed by department id and resolved back to cached records; unresolved
        // items are skipped.
        DeptEmployeesView(Cache.EmployeeCache, employees, department.DEPTID);
        for (const DisplayItem& item : employees) {
            const TEMPLOYEE* employee = RecordOfItem(item, Cache.EmployeeCache);
            if (!employee)
                continue;
            QTreeWidgetItem* node =
                AddNode(Tree, &parent, EmployeeNodeLook(*employee, Cache.ParameterCache),
                        KeyOf(RecordKind::Employee, employee->EMPID));
            // Unlike departments, a matching employee always takes the selection, even over a
            // department chosen earlier.
            if (employee->EMPID == WantedEmployeeId)
                NodeToSelect = node;
        }
    }
};

} // namespace

// ---- folder and department trees ----

QTreeWidgetItem* TLvwSubs::FillFolderTree(QTreeWidget& tree, const FillSources& cache,
                                          int selectType, int& fillingFlag, int wantedId,
                                          int treeKind) const
{
    // The caller's flag reads 1 while nodes are built and is back to 0 before the selection is
    // made.
    QTreeWidgetItem* nodeToSelect = nullptr;
    fillingFlag = 1;
    {
        // The scope ends before the selection, so selecting repaints and raises the picture tree's
        // change events as a normal selection would.
        FillScope scope(tree);
        tree.clear();
        AddFolderNodes(tree, cache, nullptr, nodeToSelect, treeKind, wantedId, selectType, nullptr);
    }
    fillingFlag = 0;
    SelectNode(tree, nodeToSelect);
    // The chosen node is also expanded so that its children show.
    if (nodeToSelect)
        nodeToSelect->setExpanded(true);
    return nodeToSelect;
}

void TLvwSubs::AddFolderNodes(QTreeWidget& tree, const FillSources& cache, const TFOLDER* folder,
                              QTreeWidgetItem*& nodeToSelect, int treeKind, int wantedId,
                              int selectType, QTreeWidgetItem* parent) const
{
    // A fresh index is built for every call. Documents are indexed only for a tree kind that shows
    // them.
    FolderTreeFill fill{
        tree,         cache,    FolderTreeIndex(cache, TreeShowsDocuments(treeKind)),
        treeKind,     wantedId, selectType,
        nodeToSelect, {}};
    fill.AddFolder(folder, parent);
}

void TLvwSubs::FillDepartmentTree(QTreeWidget& tree, const FillSources& cache,
                                  const TDEPTMENT* root, QTreeWidgetItem*& nodeToSelect,
                                  int wantedEmployeeId, int wantedDepartmentId, int employeesFlag,
                                  QTreeWidgetItem* parent) const
{
    // Without a root, the tree starts at the logged-on employee's department. A category that sees
    // none adds nothing.
    if (!root)
        root = DepartmentTreeRoot(cache.CurrentEmployee, cache.DepartmentCache);
    if (!root)
        return;
    DepartmentTreeFill fill{
        tree, cache, wantedEmployeeId, wantedDepartmentId, employeesFlag == 1, nodeToSelect, {}};
    // The tree is not cleared here, so existing top-level nodes stay after the new root.
    FillScope scope(tree);
    fill.AddDepartment(*root, parent);
}

// ---- column sets ----

void TLvwSubs::SetupDocumentColumns(QTreeWidget& view, int listKind) const
{
    // The column captions pass through this object's Translate.
    ApplyColumns(view,
                 DocumentColumns(listKind, [this](const QString& t) { return Translate(t); }));
}

void TLvwSubs::SetupListColumns(QTreeWidget& view, int listKind) const
{
    // A list kind without a column set leaves the view's columns untouched.
    if (const auto columns =
            ListColumns(listKind, [this](const QString& t) { return Translate(t); }))
        ApplyColumns(view, *columns);
}

void TLvwSubs::SetupClipboardColumns(QTreeWidget& view, const FillSources& cache,
                                     int clipboardKind) const
{
    ApplyColumns(view, ClipboardColumns(clipboardKind, cache,
                                        [this](const QString& t) { return Translate(t); }));
}

// ---- document lists ----

namespace {

// Whether a document of that order comes before one of the other order in a folder's view,
// whose keys are OrderKey texts.
bool OrderKeyBefore(int order, int other)
{
    // Five-digit keys sort as their numbers do.
    constexpr int kPlainKeys = 100000;
    // For two orders from 0 to 99999, a plain number comparison gives the same result as comparing
    // their keys. For example, 7 comes before 42 without building either key. Any order outside
    // that range, such as -1, goes through the OrderKey texts.
    if (order >= 0 && order < kPlainKeys && other >= 0 && other < kPlainKeys)
        return order < other;
    return OrderKey(order) < OrderKey(other);
}

// The folder's documents that pass keep, in the order of FolderDocumentsView. A folder may
// hold thousands of documents, of which a list of versions keeps a few: the others are left
// out first. The cache mostly holds a folder's documents in their order already, and then
// they are neither keyed nor sorted.
std::vector<const TDOCUMENT*>
FolderDocumentsInOrder(const TFOLDER& folder, const TDocumentList& documents,
                       const std::function<bool(const TDOCUMENT&)>& keep)
{
    std::vector<const TDOCUMENT*> rows;
    const auto inFolder = [&](const TDOCUMENT& document) {
        return document.DOCFOLDID == folder.FOLDID && keep(document);
    };
    // AcceptedPositions yields the positions whose document is in this folder and passes keep, in
    // cache order.
    for (const std::size_t i : AcceptedPositions(documents, inFolder))
        rows.push_back(documents[i].get());
    const auto before = [](const TDOCUMENT* a, const TDOCUMENT* b) {
        return OrderKeyBefore(a->DOCLOCORDER, b->DOCLOCORDER);
    };
    // A sorted run is what the view's stable sort leaves as it is.
    if (std::is_sorted(rows.begin(), rows.end(), before))
        return rows;
    TDisplayStrings view;
    // Otherwise the display list of FolderDocumentsView sets the order. Items that resolve to no
    // document are dropped.
    FolderDocumentsView(folder, documents, view, keep);
    rows.clear();
    for (const DisplayItem& row : view) {
        if (const TDOCUMENT* document = RecordOfItem(row, documents))
            rows.push_back(document);
    }
    return rows;
}

} // namespace

QTreeWidgetItem* TLvwSubs::FillDocumentList(QTreeWidget* view, QLabel* caption,
                                            const FillSources& cache, int listKind, int folderId,
                                            int selectDocumentId) const
{
    if (!view)
        return nullptr;
    // The caption is cleared first, so it stays empty on every early return.
    if (caption)
        caption->clear();
    const TFOLDER* folder = cache.FolderCache.FindById(folderId);
    // There are no rows when the folder is not cached, except for plans, which do not read it.
    // List kinds 20 and 21 also have none when the session's current document is not cached.
    const bool noRows = (!folder && listKind != DocumentListKinds::Plans) ||
                        ((listKind == 20 || listKind == 21) &&
                         !cache.DocumentCache.ContainsId(cache.CurrentDocument.DOCID));
    if (noRows) {
        // The view is emptied, but its columns are left as they were.
        FillScope scope(*view);
        view->clear();
        return nullptr;
    }
    if (caption && folder)
        caption->setText(QLatin1Char('"') + folder->FOLDCODE.str() + QLatin1Char('"'));
    const ColumnSet columns =
        DocumentColumns(listKind, [this](const QString& t) { return Translate(t); });

    const bool plans = listKind == DocumentListKinds::Plans;
    // Plans list the system documents of folder 100. Every other kind lists the cached documents
    // of folderId, and only FOLDID of rowsFolder is read for that.
    const TDocumentList& documents = plans ? cache.SystemDocumentCache : cache.DocumentCache;
    const TFOLDER rowsFolder = [&] {
        TFOLDER f;
        f.FOLDID = plans ? 100 : folderId;
        return f;
    }();
    const auto kept = [&](const TDOCUMENT& document) {
        return DocumentRowKept(document, listKind, cache.CurrentDocument.DOCID, selectDocumentId);
    };
    const std::vector<const TDOCUMENT*> rows = FolderDocumentsInOrder(rowsFolder, documents, kept);
    const auto keyOf = [&](std::size_t i) { return KeyOf(RecordKind::Document, rows[i]->DOCID); };
    // The rows of versions name their authors: looked up from several threads, the
    // employees' index must be whole first.
    if (listKind == DocumentListKinds::Versions && RowsMadeApart(rows.size()))
        cache.EmployeeCache.IndexForSharedLookups();
    const auto lookOf = [&](std::size_t i) {
        return DocumentRowLook(*rows[i], listKind, cache.EmployeeCache);
    };

    // A list that would show the same rows again is left as it is, scrolled where the user
    // left it: nothing is laid out or painted again. The selection starts afresh, as after a
    // refill.
    std::vector<RowLook> looks;
    // Rows are compared only when the count and the columns already match. The looks computed for
    // the comparison are kept, so a refill does not compute them again.
    if (std::size_t(view->topLevelItemCount()) == rows.size() && ShowsColumns(*view, columns)) {
        looks.resize(rows.size());
        MakeRows(rows.size(), [&](std::size_t i) { looks[i] = lookOf(i); });
        if (ShowsRows(*view, looks, keyOf)) {
            // Change events are held back while the selection is cleared, but repainting stays on.
            FillingOnly scope(*view);
            view->clearSelection();
            view->setCurrentItem(nullptr);
            const auto selected = std::find_if(rows.begin(), rows.end(), [&](const TDOCUMENT* d) {
                return d->DOCID == selectDocumentId;
            });
            // The row of the wanted document is returned, not selected; with no match the result
            // is null.
            return selected == rows.end() ? nullptr
                                          : view->topLevelItem(int(selected - rows.begin()));
        }
    }

    FillScope scope(*view);
    view->clear();
    // Columns are applied after the clear, since the rows take their alignments from the header.
    ApplyColumns(*view, columns);
    // The rows go in at once.
    std::vector<std::unique_ptr<QTreeWidgetItem>> made(rows.size());
    MakeRows(rows.size(), [&](std::size_t i) {
        // Looks already computed for the comparison are moved in; otherwise each row's look is
        // made here.
        made[i] = MakeRow(looks.empty() ? lookOf(i) : std::move(looks[i]), keyOf(i));
    });
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(rows.size()));
    QTreeWidgetItem* selected = nullptr;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        items << made[i].release();
        // If several rows share the wanted DOCID, the last one is returned.
        if (rows[i]->DOCID == selectDocumentId)
            selected = items.back();
    }
    // All rows enter the view in one call.
    view->addTopLevelItems(items);
    return selected;
}

QTreeWidgetItem* TLvwSubs::FillOpenedDocuments(QTreeWidget* view, const FillSources& cache,
                                               const TDisplayStrings& opened,
                                               int selectDocumentId) const
{
    if (!view)
        return nullptr;
    FillScope scope(*view);
    view->clear();
    // The opened list always uses the column set of list kind Opened.
    SetupDocumentColumns(*view, DocumentListKinds::Opened);
    QTreeWidgetItem* selected = nullptr;
    for (const DisplayItem& entry : opened) {
        // Entries that name anything but a document are left out.
        if (entry.Record.Kind != RecordKind::Document)
            continue;
        // A document no longer cached still shows the file it was opened as.
        const TDOCUMENT* document = RecordOfItem(entry, cache.DocumentCache);
        // Such a row has an empty caption and the entry's text in the second column.
        const RowLook row = document ? OpenedDocumentRowLook(*document, entry.Text)
                                     : RowLook{QString(), {entry.Text}};
        // The key uses the entry's id even when the document is not cached, so the row can still
        // be found by id.
        QTreeWidgetItem* item = AddRow(*view, row, KeyOf(RecordKind::Document, entry.Record.Id));
        if (entry.Record.Id == selectDocumentId)
            selected = item;
    }
    return selected;
}

QTreeWidgetItem* TLvwSubs::FillOwnerList(QTreeWidget* view, const FillSources& cache,
                                         const TDisplayStrings& entries, int listKind,
                                         int wantedId) const
{
    if (!view)
        return nullptr;
    FillScope scope(*view);
    view->clear();
    // The column set comes from the owner list kind; a kind without a set keeps the current
    // columns.
    SetupListColumns(*view, listKind);
    QTreeWidgetItem* selected = nullptr;
    for (const DisplayItem& entry : entries) {
        // Entries of the wrong record kind, or whose record is not cached, give no row.
        const std::optional<RowLook> row = OwnerRowLook(entry, listKind, cache);
        if (!row)
            continue;
        // The key takes the entry's own record kind.
        QTreeWidgetItem* item = AddRow(*view, *row, KeyOf(entry.Record.Kind, entry.Record.Id));
        // The last matching row is the one returned.
        if (OwnerRowSelected(entry, listKind, wantedId))
            selected = item;
    }
    return selected;
}

// ---- attributes and signatures ----

namespace {

void FillAttributeRows(QTreeWidget& view, const FillSources& cache, int ownerId, int ownerKind,
                       int page)
{
    // Rows come in ATRPAGEORDR order.
    for (const TATTRIBUTES* attribute :
         OwnerAttributes(cache.AttributeCache, ownerId, ownerKind, page))
        AddRow(view, AttributeRowLook(*attribute, page, cache.ParameterCache),
               KeyOf(RecordKind::Attribute, attribute->ATRID));
}

void FillEditorRows(vardomel::ValueListEditor& editor, const FillSources& cache, int ownerId,
                    int ownerKind, int page)
{
    const std::vector<AttributeEditorLine> lines =
        AttributeEditorLines(cache.AttributeCache, ownerId, ownerKind, page);
    QList<vardomel::ValueListLine> rows;
    // Each line stores its attribute id with it, so an edited line can be traced back to its
    // record.
    for (const AttributeEditorLine& line : lines)
        rows.push_back({line.Key, line.Value, QVariant(line.AttributeId)});
    // The editor's row indexes match the line indexes, which is what the loop below relies on.
    editor.SetLines(rows);
    for (int row = 0; row < int(lines.size()); ++row) {
        if (!lines[std::size_t(row)].EditedByButton)
            continue;
        // Such a row gets an ellipsis button and a read-only text, so its value changes only
        // through the button.
        editor.SetEditStyle(row, vardomel::ValueEditStyle::Ellipsis);
        editor.SetRowReadOnly(row, true);
    }
}

void FillSignatureRows(QTreeWidget& view, const FillSources& cache, int ownerId, int ownerKind,
                       int signatureKind)
{
    // Rows follow the order OwnerStamps returns.
    for (const TSTAMPATTRS* stamp : OwnerStamps(cache.StampCache, ownerId, ownerKind))
        AddRow(view, SignatureRowLook(*stamp, signatureKind, cache),
               KeyOf(RecordKind::Stamp, stamp->STATTRID));
}

} // namespace

void TLvwSubs::FillAttributeListOf(QTreeWidget* view, const FillSources& cache, int ownerId,
                                   bool isFolder, int page) const
{
    if (!view)
        return;
    FillScope scope(*view);
    view->clear();
    // Pages from 10 up use the set of list kind 20, and page 2 uses that of kind 22. Any other
    // page keeps whatever columns the view had.
    if (page >= 10)
        SetupListColumns(*view, 20);
    else if (page == 2)
        SetupListColumns(*view, 22);
    // A negative owner id leaves the list empty with its columns in place.
    if (ownerId >= 0)
        FillAttributeRows(*view, cache, ownerId, AttributeOwnerKind(isFolder, page), page);
}

void TLvwSubs::FillAttributeList(QTreeWidget* view, const FillSources& cache, const TFOLDER& owner,
                                 int page) const
{
    FillAttributeListOf(view, cache, owner.FOLDID, true, page);
}

void TLvwSubs::FillAttributeList(QTreeWidget* view, const FillSources& cache,
                                 const TDOCUMENT& owner, int page) const
{
    FillAttributeListOf(view, cache, owner.DOCID, false, page);
}

void TLvwSubs::FillAttributeEditor(vardomel::ValueListEditor& editor, const FillSources& cache,
                                   const TFOLDER& owner, int page) const
{
    FillEditorRows(editor, cache, owner.FOLDID, AttributeOwnerKind(true, page), page);
}

void TLvwSubs::FillAttributeEditor(vardomel::ValueListEditor& editor, const FillSources& cache,
                                   const TDOCUMENT& owner, int page) const
{
    FillEditorRows(editor, cache, owner.DOCID, AttributeOwnerKind(false, page), page);
}

void TLvwSubs::FillSignatureListOf(QTreeWidget* view, const FillSources& cache, int ownerId,
                                   bool isFolder, int signatureKind) const
{
    if (!view)
        return;
    FillScope scope(*view);
    view->clear();
    // Signature kind 11 uses set 26, and every other kind uses set 16.
    SetupListColumns(*view, signatureKind == 11 ? 26 : 16);
    if (ownerId >= 0)
        FillSignatureRows(*view, cache, ownerId, SignatureOwnerKind(isFolder, signatureKind),
                          signatureKind);
}

// The page plays no part in a signature list.
void TLvwSubs::FillSignatureList(QTreeWidget* view, const FillSources& cache, const TFOLDER& owner,
                                 int /*page*/, int signatureKind) const
{
    FillSignatureListOf(view, cache, owner.FOLDID, true, signatureKind);
}

void TLvwSubs::FillSignatureList(QTreeWidget* view, const FillSources& cache,
                                 const TDOCUMENT& owner, int /*page*/, int signatureKind) const
{
    FillSignatureListOf(view, cache, owner.DOCID, false, signatureKind);
}

// ---- viewers and editors ----

QTreeWidgetItem* TLvwSubs::FillShowTypeList(QTreeWidget* view, const FillSources& cache,
                                            const QString& extension, const QString& machine,
                                            int mode, int selectShowTypeId,
                                            const TypeDescriber& describeType) const
{
    if (!view)
        return nullptr;
    FillScope scope(*view);
    view->clear();
    // Modes 1 and 2 each have their own set, modes 3 and 4 share set 3, and any other mode leaves
    // the columns unchanged.
    if (mode == 1 || mode == 2)
        SetupListColumns(*view, mode);
    else if (mode == 3 || mode == 4)
        SetupListColumns(*view, 3);
    QTreeWidgetItem* selected = nullptr;
    const TextTranslator translate = [this](const QString& t) { return Translate(t); };
    for (const TSHOWTYPE* row : ShowTypeRows(cache.ShowTypeCache, mode, extension, machine)) {
        // Without a describer, every row gets an empty description.
        const QString description = describeType ? describeType(row->SHEXTENT) : QString();
        QTreeWidgetItem* item =
            AddRow(*view, ShowTypeRowLook(*row, mode, description, cache.ParameterCache, translate),
                   KeyOf(RecordKind::ShowType, row->SHID));
        // The last row with the wanted SHID is returned, not selected.
        if (row->SHID == selectShowTypeId)
            selected = item;
    }
    return selected;
}

TLvwSubs::TypeDescriber TLvwSubs::DescribeTypesWith(TShellExt& shellExt)
{
    // The function holds shellExt by reference, so shellExt must outlive it. Each call overwrites
    // shellExt's extension before looking up the description.
    return [&shellExt](const QString& extension) {
        shellExt.SetExtension(extension);
        shellExt.LookupAssociation();
        return shellExt.FileDescription();
    };
}

// ---- finding an item ----

namespace {

// A node is tested before its children, and children in order, so the first match in display order
// wins. The recursion goes as deep as the tree.
QTreeWidgetItem* FindDepthFirst(QTreeWidgetItem* item, TreeItemKey key)
{
    if (TwoPictureTree::KeyOf(item) == key)
        return item;
    for (int i = 0; i < item->childCount(); ++i) {
        if (QTreeWidgetItem* found = FindDepthFirst(item->child(i), key))
            return found;
    }
    return nullptr;
}

} // namespace

QTreeWidgetItem* TLvwSubs::FindListItem(const QTreeWidget* view, RecordRef record)
{
    // Only folders, documents, stamps and attributes are searched. Any other kind returns null
    // without looking at the view.
    switch (record.Kind) {
    case RecordKind::Folder:
    case RecordKind::Document:
    case RecordKind::Stamp:
    case RecordKind::Attribute:
        break;
    default:
        return nullptr;
    }
    if (!view)
        return nullptr;
    const TreeItemKey key = KeyOf(record.Kind, record.Id);
    // Each top-level item's subtree is searched in turn.
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        if (QTreeWidgetItem* found = FindDepthFirst(view->topLevelItem(i), key))
            return found;
    }
    return nullptr;
}

QTreeWidgetItem* TLvwSubs::FindListItem(const QTreeWidget* view, const TFOLDER& record)
{
    return FindListItem(view, RecordRef{RecordKind::Folder, record.FOLDID});
}

QTreeWidgetItem* TLvwSubs::FindListItem(const QTreeWidget* view, const TDOCUMENT& record)
{
    return FindListItem(view, RecordRef{RecordKind::Document, record.DOCID});
}

QTreeWidgetItem* TLvwSubs::FindListItem(const QTreeWidget* view, const TSTAMPATTRS& record)
{
    return FindListItem(view, RecordRef{RecordKind::Stamp, record.STATTRID});
}

QTreeWidgetItem* TLvwSubs::FindListItem(const QTreeWidget* view, const TATTRIBUTES& record)
{
    return FindListItem(view, RecordRef{RecordKind::Attribute, record.ATRID});
}

// ---- clipboard rows ----

QTreeWidgetItem* TLvwSubs::AddClipboardFolderItem(QTreeWidget& view, const FillSources& cache,
                                                  const TFOLDER& folder, QTreeWidgetItem*& selected,
                                                  int selectId) const
{
    QTreeWidgetItem* item = AddRow(view, ClipboardFolderRowLook(folder, cache.ParameterCache),
                                   KeyOf(RecordKind::Folder, folder.FOLDID));
    // The caller's pointer changes only on a match, so a match from an earlier call stays
    // otherwise.
    if (folder.FOLDID == selectId)
        selected = item;
    return item;
}

QTreeWidgetItem* TLvwSubs::AddClipboardDocumentItem(QTreeWidget& view, const FillSources& cache,
                                                    const TDOCUMENT& document,
                                                    QTreeWidgetItem*& selected, int selectId) const
{
    QTreeWidgetItem* item = AddRow(view, ClipboardDocumentRowLook(document, cache.ParameterCache),
                                   KeyOf(RecordKind::Document, document.DOCID));
    if (document.DOCID == selectId)
        selected = item;
    return item;
}

QTreeWidgetItem* TLvwSubs::AddClipboardAttributeItem(QTreeWidget& view, const FillSources& cache,
                                                     const TATTRIBUTES& attribute) const
{
    // Attribute and stamp rows take no selection; they are only appended.
    return AddRow(view, ClipboardAttributeRowLook(attribute, cache.ParameterCache),
                  KeyOf(RecordKind::Attribute, attribute.ATRID));
}

QTreeWidgetItem* TLvwSubs::AddClipboardStampItem(QTreeWidget& view, const FillSources& cache,
                                                 const TSTAMPATTRS& stamp) const
{
    return AddRow(view, ClipboardStampRowLook(stamp, cache),
                  KeyOf(RecordKind::Stamp, stamp.STATTRID));
}
