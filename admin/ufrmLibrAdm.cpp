/*
 * Runs the library window: the folder-1 tree, the selected library's four names, and the
 * attributes of the root or of a library. A tree change copies the chosen folder into
 * selectedLibrary_, and ShowLibrary then fills the identity editor and, through FillAttributes,
 * the attribute editor. filling_ stops tree handlers and editorFilling_ stops editor handlers
 * while widgets are filled or the window closes. cache_.Busy blocks refreshes, cell selection and
 * edits while work runs.
 */
#include "admin/ufrmLibrAdm.h"

#include "admin/uLibraryRules.h"
#include "client/common/uListViews.h"
#include "client/common/uListViewsFill.h"
#include "data/uArchParameters.h"
#include "data/uRecordLists.h"
#include "platform/ui/twopicturetree.h"
#include "platform/ui/valuelisteditor.h"

#include <QCloseEvent>
#include <QLabel>
#include <QTableWidget>

namespace vardomel::admin {

using namespace libraries;

// Widgets are built before handlers are connected, and FormCreate runs last because it resets the
// selection and translates widgets that must already exist.
TfrmLibrAdm::TfrmLibrAdm(TfrmArchParameters& cache, const TfrmPics& pics, const TLvwSubs& lvwSubs,
                         QWidget* parent)
    : QDialog(parent), cache_(cache), dbpack_(cache.Dbpack()), pics_(pics), lvwSubs_(lvwSubs)
{
    setObjectName(QStringLiteral("frmLibrAdm"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(FixedSize);
    BuildComponents();
    ConnectHandlers();
    FormCreate();
}

TfrmLibrAdm::~TfrmLibrAdm() = default;

QString TfrmLibrAdm::Tr(const char* text) const
{
    return lvwSubs_.Translate(QString::fromLatin1(text));
}

// An id of -1 in either selection means nothing is selected, and a row of -1 means no identity row
// is noted.
void TfrmLibrAdm::FormCreate()
{
    ClearSelectedLibrary();
    selectedAttribute_.InitArchParameter();
    selectedAttribute_.PARAID = -1;
    selectedIdentityRow_ = -1;
    setWindowTitle(Tr("Libraries administration"));
    lvwSubs_.TranslateForm(*this);
}

void TfrmLibrAdm::ClearSelectedLibrary()
{
    selectedLibrary_.InitFolder();
    selectedLibrary_.FOLDID = -1;
}

// Events of the tree and the editors while the window closes are ignored.
void TfrmLibrAdm::closeEvent(QCloseEvent* event)
{
    // Setting the flags before the base close makes every tree and editor handler return early
    // from here on.
    filling_ = 1;
    tvwDEPART->SetFilling(true);
    editorFilling_ = true;
    QDialog::closeEvent(event);
}

void TfrmLibrAdm::btnCancelClick()
{
    close();
}

int TfrmLibrAdm::ActingUser() const
{
    return cache_.CurrentEmployee.EMPID;
}

// -1 (no selection) goes through the same AttributeGroupOf test.
bool TfrmLibrAdm::IsRootOrLibrary() const
{
    return AttributeGroupOf(selectedLibrary_.FOLDID) > 0;
}

bool TfrmLibrAdm::EditorsIdle() const
{
    return !editorFilling_ && !cache_.Busy;
}

// ---- the tree and the selection ----

void TfrmLibrAdm::Prepare()
{
    RefillTree(kRootFolder);
}

void TfrmLibrAdm::RefillTree(int folderId)
{
    // A false result means nothing was selected, so the editors are cleared through
    // tvwDEPARTChange(nullptr).
    if (!lvwSubs_.FillFolderTree(*tvwDEPART, FillSourcesOf(cache_), 1, filling_, folderId,
                                 TreeKinds::Libraries))
        tvwDEPARTChange(nullptr); // nothing to select: the editors must not show a stale one
}

// Moving away from a node is refused during a fill, allowed to no node or the root, and otherwise
// allowed only to a cached folder whose parent is folder 1 and whose id passes IsLibraryId.
bool TfrmLibrAdm::tvwDEPARTChanging(QTreeWidgetItem* next) const
{
    if (filling_ != 0)
        return false;
    if (!next)
        return true;
    const int id = TwoPictureTree::KeyOf(next).Id;
    if (id == kRootFolder)
        return true;
    // Folder 1's other children (such as the service plans' folder) are no libraries.
    const TFOLDER* folder = cache_.FolderCache.FindById(id);
    return folder && folder->FOLDMASTERID == kRootFolder && IsLibraryId(id);
}

void TfrmLibrAdm::tvwDEPARTChange(QTreeWidgetItem* node)
{
    // Only a change to the tree's current item counts; any other is dropped.
    if (filling_ != 0 || node != tvwDEPART->currentItem())
        return;
    const TFOLDER* folder =
        node ? cache_.FolderCache.FindById(TwoPictureTree::KeyOf(node).Id) : nullptr;
    if (folder)
        selectedLibrary_.CopyFolder(folder);
    else
        ClearSelectedLibrary();
    // The noted identity row is reset, so a new library opens at row 0.
    selectedIdentityRow_ = -1;
    ShowLibrary();
}

void TfrmLibrAdm::tvwDEPARTDblClick()
{
    // Does nothing without a selection or while busy. Otherwise it reloads the selected folder's
    // subtree into the cache and refills the tree with it selected.
    if (selectedLibrary_.FOLDID < 0 || cache_.Busy)
        return;
    const int id = selectedLibrary_.FOLDID;
    cache_.LoadSubtree(id);
    RefillTree(id);
}

void TfrmLibrAdm::btnRefrashClick()
{
    tvwDEPARTDblClick();
}

// Reads the changed library (the children of folder 1) and its descendants again, selects it
// and refills the tree with it selected.
void TfrmLibrAdm::Reselect(int folderId)
{
    cache_.LoadFolderChildren(kRootFolder);
    cache_.LoadSubtree(folderId);
    if (const TFOLDER* folder = cache_.FolderCache.FindById(folderId))
        selectedLibrary_.CopyFolder(folder);
    else
        ClearSelectedLibrary();
    RefillTree(folderId);
}

// ---- the editors ----

void TfrmLibrAdm::ShowLibrary()
{
    lbLibrName->setText(Tr("Library: ") + selectedLibrary_.FOLDCODE.str());
    // editorFilling_ wraps the appends so that validate and select-cell events during them are
    // ignored.
    editorFilling_ = true;
    ledLibident->Clear();
    ledLibident->AppendRow(Tr("Name 1"), selectedLibrary_.FOLDCODE);
    ledLibident->AppendRow(Tr("Name 2"), selectedLibrary_.FOLDNAME);
    ledLibident->AppendRow(Tr("Name 3"), selectedLibrary_.FOLDPAR3);
    ledLibident->AppendRow(Tr("Name 4"), selectedLibrary_.FOLDPAR4);
    editorFilling_ = false;
    // The noted row is kept only if it lies within the four rows. For example, 3 stays 3, while -1
    // or 5 falls back to row 0.
    const bool valid = selectedIdentityRow_ >= 0 && selectedIdentityRow_ < ledLibident->RowCount();
    ledLibident->SetCurrentRow(valid ? selectedIdentityRow_ : 0);
    FillAttributes();
}

// Takes the names of parameters in the data-type group whose value is nonzero, sorted, to use as
// every attribute row's pick list.
QStringList TfrmLibrAdm::DataTypeNames() const
{
    QStringList names;
    for (const auto& parameter : cache_.ParameterCache) {
        if (parameter && parameter->PARAGROUP == kDataTypeGroup && parameter->PARAVALUE != 0)
            names << parameter->PARANAME.str();
    }
    names.sort();
    return names;
}

void TfrmLibrAdm::FillAttributes()
{
    editorFilling_ = true;
    ledIndex->Clear();
    TDisplayStrings attributes;
    // Only the root or a library has a positive group. For any other folder the editor stays
    // empty.
    const int group = AttributeGroupOf(selectedLibrary_.FOLDID);
    if (group > 0)
        ArchParameterGroupByName(cache_.ParameterCache, attributes, group);
    const QStringList typeNames = DataTypeNames();
    int notedRow = -1;
    for (const DisplayItem& item : attributes) {
        const TARCHPARAMETERS* attribute = RecordOfItem(item, cache_.ParameterCache);
        if (!attribute)
            continue;
        const TARCHPARAMETERS* type = cache_.ParameterCache.FindById(attribute->PARAVALUE);
        // Each row shows the attribute's name and its type's name, looked up through PARAVALUE,
        // and keeps PARAID as row data for SelectAttribute.
        const int row = ledIndex->AppendRow(
            attribute->PARANAME, type ? type->PARANAME.str() : QString(), attribute->PARAID);
        ledIndex->SetPickList(row, typeNames);
        if (attribute->PARAID == selectedAttribute_.PARAID)
            notedRow = row;
    }
    editorFilling_ = false;
    // The previously selected attribute's row becomes current again after the fill.
    if (notedRow >= 0)
        ledIndex->SetCurrentRow(notedRow);
}

bool TfrmLibrAdm::ledLibidentSelectCell(const ValueListEditor& editor, int row)
{
    // While filling, every cell may be selected. Otherwise selection is refused while busy or on a
    // row with an empty key.
    if (editorFilling_)
        return true;
    if (cache_.Busy || editor.Key(row).isEmpty())
        return false;
    if (&editor == ledLibident)
        selectedIdentityRow_ = row;
    else
        SelectAttribute(row);
    return true;
}

void TfrmLibrAdm::ledEntCapsEnter()
{
    if (EditorsIdle() && !ledIndex->Key(ledIndex->CurrentRow()).isEmpty())
        SelectAttribute(ledIndex->CurrentRow());
}

void TfrmLibrAdm::SelectAttribute(int row)
{
    // A missing or uncached id resets the selected attribute to none (-1).
    const QVariant id = ledIndex->RowData(row);
    const TARCHPARAMETERS* attribute =
        id.isValid() ? cache_.ParameterCache.FindById(id.toInt()) : nullptr;
    if (attribute) {
        selectedAttribute_.CopyArchParameter(*attribute);
    } else {
        selectedAttribute_.InitArchParameter();
        selectedAttribute_.PARAID = -1;
    }
}

void TfrmLibrAdm::ledLibidentValidate(const ValueListEditor& editor, int row, int column,
                                      const QString& text)
{
    if (!EditorsIdle())
        return;
    if (&editor == ledLibident) {
        RenameLibrary(row, text);
        return;
    }
    // Attribute edits need a selected attribute. The value column changes its data type, and any
    // other column renames it.
    if (selectedAttribute_.PARAID < 0)
        return;
    if (column == ValueListEditor::ValueColumn)
        ChangeDataType(row, text);
    else
        RenameAttribute(row, text);
}

bool TfrmLibrAdm::IsAttributeNameFree(int libraryId, const QString& name) const
{
    return libraries::IsAttributeNameFree(cache_.ParameterCache, libraryId, name);
}

QString TfrmLibrAdm::DefaultAttributeName(int libraryId) const
{
    return libraries::DefaultAttributeName(cache_.ParameterCache, libraryId);
}

} // namespace vardomel::admin
