#pragma once

#include "data/uCachedLookups.h"
#include "data/uClasses.h"
#include "data/uRecordLists.h"

#include <QString>
#include <QStringList>
#include <Qt>

#include <functional>
#include <optional>
#include <vector>

class TfrmArchParameters;

// What the list and tree fillers read: the session cache's lists and current records. The
// fillers never change them and never keep a pointer into them past a call; tree and list
// items name their record by (kind, id).
struct FillSources
{
    const TFolderList& FolderCache;
    const TDocumentList& DocumentCache;
    const TDocumentList& TemplateDocumentCache;
    const TDocumentList& SystemDocumentCache;
    const TAttributeList& AttributeCache;
    const TStampList& StampCache;
    const TOwnerList& OwnerCache;
    const TOwnershipList& OwnershipCache;
    const TTeamList& TeamCache;
    const TEmployeeList& EmployeeCache;
    const TDeptmentList& DepartmentCache;
    const TArchParameterList& ParameterCache;
    const TShowTypeList& ShowTypeCache;
    const TFOLDER& CurrentFolder;
    const TDOCUMENT& CurrentDocument;
    const TEMPLOYEE& CurrentEmployee;
};

// The session cache's lists as the fillers read them.
FillSources FillSourcesOf(const TfrmArchParameters& cache);

using TextTranslator = std::function<QString(const QString&)>;

// ---- what one row or node shows ----

inline constexpr int kNoPicture = -1;

struct NodeLook
{
    QString Text;
    int StateIndex = kNoPicture;
    int ImageIndex = kNoPicture;
    friend bool operator==(const NodeLook&, const NodeLook&) = default;
};

// A row of a report-style list: the caption (first column), the further cells in column
// order, and its pictures.
struct RowLook
{
    QString Caption;
    QStringList Cells;
    int StateIndex = kNoPicture;
    int ImageIndex = kNoPicture;
    friend bool operator==(const RowLook&, const RowLook&) = default;
};

// ---- shared texts ----

// "%3.d": right-aligned in three characters; zero shows as "0".
QString OrderText(int order);
// Date, time, date and time (the time left out at midnight) in the fixed formats of
// data/uAttributeValues.h, never the machine's locale; empty for a value outside the calendar.
QString DateText(vardomel::TDateTime value);
QString TimeText(vardomel::TDateTime value);
QString DateTimeText(vardomel::TDateTime value);

// PARANAME of parameter P, empty when it is not cached; PARAICON, -1 when not cached.
QString ParameterName(const TArchParameterList& parameters, int parameterId);
int ParameterIcon(const TArchParameterList& parameters, int parameterId);

// The value of an attribute by ATRKIND mod 100 (1 money, 2 integer, 3 float, 4 date, 5 text,
// 6 time, 7 date and time; anything else counts as text).
QString AttributeValueText(const TATTRIBUTES& attribute);
// The value by the data type (PARAVALUE) of the attribute's type parameter: 2 integer,
// 3 float, 4 date, 5 text; anything else, or a type not cached, "-".
QString ClipboardAttributeValueText(const TATTRIBUTES& attribute,
                                    const TArchParameterList& parameters);

// ---- folder tree ----

// TreeKind values with a meaning of their own; every other value shows documents too and
// sets no pictures.
namespace TreeKinds {
inline constexpr int Folders = 1;
inline constexpr int FoldersAndDocuments = 2;
inline constexpr int AccessFolders = 3;
inline constexpr int Libraries = 4;
inline constexpr int SystemFolders = 51;
} // namespace TreeKinds

int TreeRootFolderId(int treeKind);
bool TreeSetsPictures(int treeKind);
bool TreeShowsDocuments(int treeKind);
// Whether the tree of that kind shows the folder below its parent.
bool TreeShowsFolder(const TFOLDER& folder, int treeKind);

// The drawer picture of the owner group governing a folder: Number is the group's WRGDA
// remainder of 4 (0 when the group is not cached); IsDrawer when the group sits on the
// folder itself.
struct DrawerPicture
{
    int Number = 0;
    bool IsDrawer = false;
};
DrawerPicture DrawerPictureOf(const TFolderList& folders, const TOwnerList& owners, int folderId);

NodeLook FolderRootLook(const TFOLDER& folder, int treeKind);
NodeLook FolderNodeLook(const TFOLDER& folder, const FillSources& sources, int treeKind);
// A document under its folder; drawerNumber comes from the group governing that folder.
NodeLook DocumentNodeLook(const TDOCUMENT& document, int drawerNumber,
                          const TDocumentList& templateDocuments);

// ---- department tree ----

inline constexpr int kDepartmentImage = 11;
inline constexpr int kEmployeeImageWithoutCategory = 6;

// The department the tree starts at for the logged-on employee; none for categories that
// see no departments.
const TDEPTMENT* DepartmentTreeRoot(const TEMPLOYEE& user, const TDeptmentList& departments);
NodeLook DepartmentNodeLook(const TDEPTMENT& department);
NodeLook EmployeeNodeLook(const TEMPLOYEE& employee, const TArchParameterList& parameters);

// ---- column sets ----

inline constexpr int kFitItems = -1;  // width: fit the widest item text
inline constexpr int kFitHeader = -2; // width: fit the header text

struct ColumnSpec
{
    QString Caption;
    int Width = kFitItems;
    Qt::Alignment Alignment = Qt::AlignLeft;
    friend bool operator==(const ColumnSpec&, const ColumnSpec&) = default;
};
using ColumnSet = std::vector<ColumnSpec>;

// Document list kinds: 1 folder contents, 51 system folder contents, 2 opened documents,
// 41 service plans, 46 versions; any other kind has no columns.
ColumnSet DocumentColumns(int listKind, const TextTranslator& translate);
// Other list kinds; none (leave the columns as they are) for a kind without a set.
std::optional<ColumnSet> ListColumns(int listKind, const TextTranslator& translate);
// Clipboard kinds 1 folders, 2 documents, 3 attributes, 4 stamps; any other has no columns.
ColumnSet ClipboardColumns(int clipboardKind, const FillSources& sources,
                           const TextTranslator& translate);

// ---- document lists ----

namespace DocumentListKinds {
inline constexpr int Contents = 1;
inline constexpr int Opened = 2;
inline constexpr int Plans = 41;
inline constexpr int Versions = 46;
inline constexpr int SystemContents = 51;
} // namespace DocumentListKinds

// Whether a document of the listed folder is a row of the list. currentDocumentId is the
// DOCID of the session's current document, selectedDocumentId that of the document to
// select (-1 for none).
bool DocumentRowKept(const TDOCUMENT& document, int listKind, int currentDocumentId,
                     int selectedDocumentId);
RowLook DocumentRowLook(const TDOCUMENT& document, int listKind, const TEmployeeList& employees);
// "$" + the integer in DOCNAMELOCAL + ".00"; "0" when it holds no integer.
QString PlanRateText(const QString& rate);
RowLook OpenedDocumentRowLook(const TDOCUMENT& document, const QString& fileName);

// ---- owner lists (list kinds 11, 12, 14, 15) ----

// The record kind the owner list kind expects; None for other kinds.
RecordKind OwnerListRecordKind(int listKind);
// The row of an entry, or none when its record is of another kind or not cached.
std::optional<RowLook> OwnerRowLook(const DisplayItem& entry, int listKind,
                                    const FillSources& sources);
// Whether the row of this entry is the one to select.
bool OwnerRowSelected(const DisplayItem& entry, int listKind, int wantedId);

// ---- attributes and signatures ----

// Owner kinds of attributes and stamps: 1 folder, 2 document, 3 and 4 their templates.
int AttributeOwnerKind(bool isFolder, int page);
int SignatureOwnerKind(bool isFolder, int signatureKind);
// The attributes of an owner on a page, in ATRPAGEORDR order.
std::vector<const TATTRIBUTES*> OwnerAttributes(const TAttributeList& attributes, int ownerId,
                                                int ownerKind, int page);
RowLook AttributeRowLook(const TATTRIBUTES& attribute, int page,
                         const TArchParameterList& parameters);

// One line of the attribute editor: key = ATRPREFKS, the value text, its record, and whether
// the value is edited only through the ellipsis button (dates).
struct AttributeEditorLine
{
    QString Key;
    QString Value;
    int AttributeId = -1;
    bool EditedByButton = false;
    friend bool operator==(const AttributeEditorLine&, const AttributeEditorLine&) = default;
};
std::vector<AttributeEditorLine> AttributeEditorLines(const TAttributeList& attributes, int ownerId,
                                                      int ownerKind, int page);

// Signature kinds: 1 archive (action, actor, due and actual date), 11 templates (action only).
std::vector<const TSTAMPATTRS*> OwnerStamps(const TStampList& stamps, int ownerId, int ownerKind);
RowLook SignatureRowLook(const TSTAMPATTRS& stamp, int signatureKind, const FillSources& sources);

// ---- viewers and editors ----

// The rows of ShowTypeListMode 1 to 4, in the order the list shows them.
std::vector<const TSHOWTYPE*> ShowTypeRows(const TShowTypeList& showTypes, int mode,
                                           const QString& extension, const QString& machine);
// typeDescription: the file type's description, empty when the lookup failed.
RowLook ShowTypeRowLook(const TSHOWTYPE& row, int mode, const QString& typeDescription,
                        const TArchParameterList& parameters, const TextTranslator& translate);

// ---- clipboard rows ----

RowLook ClipboardFolderRowLook(const TFOLDER& folder, const TArchParameterList& parameters);
RowLook ClipboardDocumentRowLook(const TDOCUMENT& document, const TArchParameterList& parameters);
RowLook ClipboardAttributeRowLook(const TATTRIBUTES& attribute,
                                  const TArchParameterList& parameters);
RowLook ClipboardStampRowLook(const TSTAMPATTRS& stamp, const FillSources& sources);
