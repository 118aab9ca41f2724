#pragma once

// What the templates window decides without its widgets: which node the user may select,
// what a selected node stands for, what the right side shows for it, the texts of New and
// Delete and the index attribute lists. Everything reads the session cache only.

#include "data/uClasses.h"
#include "data/uRecordLists.h"
#include "platform/ui/twopicturetree.h"
#include "platform/ui/valuelisteditor.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class TfrmArchParameters;

namespace templates {

// Life states of the template rows (1500 plus the template kind).
inline constexpr int kFolderTemplate = 1511;
inline constexpr int kDocumentTemplate = 1512;
inline constexpr int kTemplateSubFolder = 1513;
inline constexpr int kTemplateContentDocument = 1514;
inline constexpr int kFolderShortcut = 1523;
inline constexpr int kDocumentShortcut = 1524;
inline constexpr int kIndex = 1531;
inline constexpr int kDocumentIndex = 1532;
inline constexpr int kFirstTemplateState = 1510;
inline constexpr int kTemplateStateBase = 1500;
inline constexpr int kRootFolderId = 1;

// What a tree node names: an archive folder, a TEMPLATES row or a TEMPLDOCS row.
inline constexpr int kArchiveFolderNode = 1;
inline constexpr int kTemplateNode = 2;
inline constexpr int kTemplateDocumentNode = 3;

// Pages of the index attributes and stamps; owner kind of a template.
inline constexpr int kIndexAttributePage = 12;
inline constexpr int kIndexStampPage = 13;
inline constexpr int kTemplateOwner = 3;
inline constexpr int kTemplateDocumentOwner = 4;

// What the tree selection stands for (the window's SelectionLevel and its four records).
struct TemplateSelection
{
    int Level = 0;
    TFOLDER HolderFolder;
    TFOLDER TemplateFolder;
    TFOLDER SubFolder;
    TDOCUMENT TemplateDocument;
};

bool IsAdministrator(const TEMPLOYEE& employee); // categories 1307 and 1308

// The folder template (1511) a template row belongs to, the row itself when it is one;
// none when a link is missing from the cache.
const TFOLDER* TopTemplateOf(const TFolderList& templates, const TFOLDER& row);
// The archive folder a node's template is held by (an archive folder of life state 1500 to
// 1507 governs itself); none when a link is missing.
const TFOLDER* GoverningFolder(const TfrmArchParameters& cache, vardomel::TreeItemKey node);
// Whether the logged-on employee may select the node: administrators templates held by
// folders up to 199, domain managers those held by folders from 100 on, others nothing.
bool MaySelectNode(const TfrmArchParameters& cache, vardomel::TreeItemKey node);
// The level and records of a selected node; none when a record on the way is missing.
std::optional<TemplateSelection> SelectionOfNode(const TfrmArchParameters& cache,
                                                 vardomel::TreeItemKey node);
// The id the tree reselects for a selection, with the kind of node that carries it.
vardomel::TreeItemKey NodeToReselect(const TemplateSelection& selection);

// Whether an archive sub-folder appears in the tree for the logged-on employee: the
// libraries and (administrators none, domain managers their own, others all) domains; no
// system folder.
bool ShowsArchiveFolder(const TFOLDER& folder, const TEMPLOYEE& employee,
                        const TDEPTMENT* scopeDepartment);
// Whether a TEMPLATES row of that life state hangs in the tree below a parent of that life
// state (archive folders hold folder templates and indexes, template folders the rest).
bool ShowsTemplateBelow(int parentLifeState, int childLifeState);
bool ShowsTemplateDocumentBelow(int parentLifeState, int childLifeState);
// The template image list's picture for a child node, by its life state and its parent's.
int TemplateStateImage(int childLifeState, int childId, int parentLifeState, bool administrator);

// "DOC[24576]", or "Select>" without a body.
QString TemplateBodyText(qint64 size, const QString& extension);

// A shortcut's code (at most 30 characters) and name (at most 33): prefix and target code.
struct ShortcutTexts
{
    QString Code;
    QString Name;
};
ShortcutTexts ShortcutTextsFor(const QString& prefix, const QString& targetCode);
// Whether a shortcut to the folder template targetId, placed inside the folder template
// editedTopId, would lead back to it: the target is it, or holds (through sub-folders and
// further shortcuts) a shortcut to it.
bool ShortcutLeadsBack(const TFolderList& templates, int targetId, int editedTopId);

// How many folder templates, sub-folders and template documents name the index; deleting the
// index deletes them with it.
int IndexUseCount(const TfrmArchParameters& cache, int indexId);

// Drops from the attribute and stamp caches the rows of templates (owner kind 3) and template
// documents (owner kind 4) no longer cached: a reload merges rows in but never drops the
// rows a deletion took with it.
void DropRowsOfDeletedTemplates(TfrmArchParameters& cache);

// The indexes (1531) a holder folder offers, in their order.
std::vector<const TFOLDER*> IndexesOfHolder(const TFolderList& templates, int holderId);
// The code of the holder's index with that id; empty when none.
QString IndexCode(const TFolderList& templates, int holderId, int indexId);

// One row of the detail editor.
struct DetailRow
{
    QString Key;
    QString Value;
    vardomel::ValueListItemProps Props;
};

// What the right side shows for a selection.
struct TemplateDetails
{
    QString Caption;
    std::vector<DetailRow> Rows;
    bool NewEnabled = false;
    bool RemoveEnabled = false;
    bool IconsVisible = false;
    int Icon = -1;
    bool PagesVisible = false;
};
// fieldNames: the translated "Code1" to "Code4".
TemplateDetails DetailsFor(const TfrmArchParameters& cache, const TemplateSelection& selection,
                           const QStringList& fieldNames);

// Rows of the detail editor a level stores (counted from 0); levels without stored rows
// accept any.
bool StoresRow(int level, int row);

// The confirmation asked before the selection is deleted; empty when nothing can be.
QString DeleteConfirmation(const TfrmArchParameters& cache, const TemplateSelection& selection);
// The level a deletion leaves, that of the deleted node's parent.
int LevelAfterDelete(int level);

// One item of the index attribute lists: its text and the attribute (Included) or the
// definition (Available) by id.
struct AttributeListItem
{
    QString Text;
    int Id = -1;
};
struct IndexAttributeLists
{
    bool Known = false; // false: the index's library is not known, the lists stay as they are
    std::vector<AttributeListItem> Included;
    std::vector<AttributeListItem> Available;
};
IndexAttributeLists IndexAttributeListsOf(const TfrmArchParameters& cache, const TFOLDER& index);
// The library whose definitions an index offers; -1 when it is not known.
int LibraryOfIndex(const TfrmArchParameters& cache, const TFOLDER& index);

} // namespace templates
