#pragma once

#include "data/uClasses.h"
#include "data/uRecordList.h"
#include "platform/core/parallelruns.h"

#include <QString>

#include <functional>
#include <vector>

// Routines over the record lists of the session cache and of single operations: free,
// index, find, merge, copy, remove, and sorted display views. They are free functions,
// keep no state, and skip empty entries. Lookups by id go through the list's hash when
// the list has one (RecordList) and scan otherwise; either way the first match in list
// order wins.

// ---- display strings ----

// The record class an item of a display list refers to.
enum class RecordKind
{
    None,
    Folder,
    Document,
    Attribute,
    Stamp,
    Employee,
    Deptment,
    Owner,
    Ownership,
    Team,
    ShowType,
    ArchParameter,
};

// A record named by its class and id. Display items carry this, never a pointer, so an
// item that outlives a reload finds the new record or nothing.
struct RecordRef
{
    RecordKind Kind = RecordKind::None;
    int Id = -1;
    friend bool operator==(const RecordRef&, const RecordRef&) = default;
};

// One item of a display list: its text (the sort key, for most views) and its record.
struct DisplayItem
{
    QString Text;
    RecordRef Record;
};
using TDisplayStrings = std::vector<DisplayItem>;

// Sorts ascending by text without regard to case; items with equal texts keep their order.
void SortDisplayStrings(TDisplayStrings& strings);

// The record an item refers to, looked up in the given list; none when the item is of
// another kind or its record is no longer listed.
TFOLDER* RecordOfItem(const DisplayItem& item, const TFolderList& list);
TDOCUMENT* RecordOfItem(const DisplayItem& item, const TDocumentList& list);
TATTRIBUTES* RecordOfItem(const DisplayItem& item, const TAttributeList& list);
TSTAMPATTRS* RecordOfItem(const DisplayItem& item, const TStampList& list);
TEMPLOYEE* RecordOfItem(const DisplayItem& item, const TEmployeeList& list);
TDEPTMENT* RecordOfItem(const DisplayItem& item, const TDeptmentList& list);
TOWNERS* RecordOfItem(const DisplayItem& item, const TOwnerList& list);
TOWNERSHIPS* RecordOfItem(const DisplayItem& item, const TOwnershipList& list);
TTEAMS* RecordOfItem(const DisplayItem& item, const TTeamList& list);
TSHOWTYPE* RecordOfItem(const DisplayItem& item, const TShowTypeList& list);
TARCHPARAMETERS* RecordOfItem(const DisplayItem& item, const TArchParameterList& list);

// Position of the first item that refers to a record of that kind with that id, -1 if none.
int EmployeeIndexInStrings(const TDisplayStrings& strings, int id);
int ArchParameterIndexInStrings(const TDisplayStrings& strings, int id);
int FolderIndexInStrings(const TDisplayStrings& strings, int id);
int DocumentIndexInStrings(const TDisplayStrings& strings, int id);
// The record of the first item that refers to that id, looked up in the list.
TFOLDER* FindFolderInStrings(const TDisplayStrings& strings, const TFolderList& folders, int id);
TDOCUMENT* FindDocumentInStrings(const TDisplayStrings& strings, const TDocumentList& documents,
                                 int id);
// Deletes the first item that refers to the document's DOCID; the document stays.
void RemoveDocumentFromStrings(TDisplayStrings& strings, const TDOCUMENT& document);

// ---- free ----
void FreeLangList(TLangList& list);
void FreeDeptmentList(TDeptmentList& list);
void FreeShowTypeList(TShowTypeList& list);
void FreeEmployeeList(TEmployeeList& list);
void FreeOwnerList(TOwnerList& list);
void FreeProjectList(TProjectList& list);
void FreeOwnershipList(TOwnershipList& list);
void FreeTeamList(TTeamList& list);
void FreeArchParameterList(TArchParameterList& list);
void FreeFolderList(TFolderList& list);
void FreeDocumentList(TDocumentList& list);
void FreeStampList(TStampList& list);
void FreeAttributeList(TAttributeList& list);

// ---- index of a record (by its id), -1 if none ----
int DeptmentIndexOf(const TDEPTMENT& record, const TDeptmentList& list);
int EmployeeIndexOf(const TEMPLOYEE& record, const TEmployeeList& list);
int ArchParameterIndexOf(const TARCHPARAMETERS& record, const TArchParameterList& list);
int DocumentIndexOf(const TDOCUMENT& record, const TDocumentList& list);

// ---- index by id, -1 if none ----
int DeptmentIndexById(const TDeptmentList& list, int id);
int EmployeeIndexById(const TEmployeeList& list, int id);
int OwnerIndexById(const TOwnerList& list, int id);
int OwnershipIndexById(const TOwnershipList& list, int id); // WSMASTERID
int TeamIndexById(const TTeamList& list, int id);
int FolderIndexById(const TFolderList& list, int id);
int StampIndexById(const TStampList& list, int id); // STATTRID
int AttributeIndexById(const TAttributeList& list, int id);

// ---- find by id, none if absent ----
TDEPTMENT* FindDeptmentById(const TDeptmentList& list, int id);
TSHOWTYPE* FindShowTypeById(const TShowTypeList& list, int id);
TEMPLOYEE* FindEmployeeById(const TEmployeeList& list, int id);
TOWNERS* FindOwnerById(const TOwnerList& list, int id);
TOWNERSHIPS* FindOwnershipById(const TOwnershipList& list, int id);
TTEAMS* FindTeamById(const TTeamList& list, int id);
TFOLDER* FindFolderById(const TFolderList& list, int id);
TSTAMPATTRS* FindStampById(const TStampList& list, int id);
TATTRIBUTES* FindAttributeById(const TAttributeList& list, int id);
TDOCUMENT* FindDocumentById(const TDocumentList& list, int id);
TDOCUMENT* FindDocument(const TDocumentList& list, const TDOCUMENT& record);
TARCHPARAMETERS* FindArchParameter(const TArchParameterList& list, const TARCHPARAMETERS& record);

// ---- merge: copy each source record over the target's record with its id, else append
// a copy. Target records keep their addresses; the source is unchanged. ----
void MergeOwnerList(const TOwnerList& source, TOwnerList& target);
void MergeOwnershipList(const TOwnershipList& source, TOwnershipList& target);
void MergeTeamList(const TTeamList& source, TTeamList& target);
void MergeFolderList(const TFolderList& source, TFolderList& target);
void MergeDocumentList(const TDocumentList& source, TDocumentList& target);
void MergeStampList(const TStampList& source, TStampList& target);
void MergeAttributeList(const TAttributeList& source, TAttributeList& target);
// The same, moving the new records over instead of copying them; the source ends empty.
void MergeOwnerList(TOwnerList&& source, TOwnerList& target);
void MergeOwnershipList(TOwnershipList&& source, TOwnershipList& target);
void MergeTeamList(TTeamList&& source, TTeamList& target);
void MergeFolderList(TFolderList&& source, TFolderList& target);
void MergeDocumentList(TDocumentList&& source, TDocumentList& target);
void MergeStampList(TStampList&& source, TStampList& target);
void MergeAttributeList(TAttributeList&& source, TAttributeList& target);

// Frees the target's folders, then appends a copy of every source folder in order.
// Copying a list onto itself leaves it as it is.
void CopyFolderList(const TFolderList& source, TFolderList& target);

// ---- remove: frees the first record with the id; nothing if absent ----
void RemoveOwnerById(TOwnerList& list, int id);
void RemoveOwnershipById(TOwnershipList& list, int id);
void RemoveTeamById(TTeamList& list, int id);
void RemoveStampById(TStampList& list, int id);
void RemoveAttributeById(TAttributeList& list, int id);
// By the record's id; the record may be one of the list's own.
void RemoveFolder(TFolderList& list, const TFOLDER& record);
void RemoveDocument(TDocumentList& list, const TDOCUMENT& record);
// Frees every document whose DOCFOLDID is the folder id.
void RemoveFolderDocuments(TDocumentList& list, int folderId);

// ---- sorted views: empty the strings, add an item per matching record (its key as the
// text, the record referred to by kind and id) and sort by key as text, case ignored.
// Numeric keys are "%.5d" (or "%.7d") of the number. ----
void ChildDeptmentsView(const TDEPTMENT& department, const TDeptmentList& list,
                        TDisplayStrings& strings);
void DeptEmployeesView(const TEmployeeList& list, TDisplayStrings& strings, int departmentId);
void EmployeesView(const TEmployeeList& list, TDisplayStrings& strings);
// Items refer to the membership rows. Key: the member's EMPSHRTNAME, "n/a" when the member
// is not listed, the member's id in decimal when no employee list is given.
void GroupMembersView(const TOwnershipList& ownerships, const TEmployeeList* employees,
                      TDisplayStrings& strings, int ownerGroupId);
// Items refer to the team rows; keys as in GroupMembersView, for TMEMPID.
void TeamMembersView(const TTeamList& teams, const TEmployeeList* employees,
                     TDisplayStrings& strings, int objectId, int objectKind);
void ArchParameterGroupByName(const TArchParameterList& list, TDisplayStrings& strings, int group);
// Sorted by "%.5d" of PARAVALUE; the texts are then the PARANAMEs.
void ArchParameterGroupByValue(const TArchParameterList& list, TDisplayStrings& strings, int group);
// The parameters of the group named by the PARAID of the first (group, value) parameter,
// keyed "%.7d" of PARAID; empty when there is no such parameter.
void LibraryNameList(const TArchParameterList& list, TDisplayStrings& strings, int group,
                     int value);
void FolderDocumentsView(const TFOLDER& folder, const TDocumentList& documents,
                         TDisplayStrings& strings);
// The same view of only the documents that pass keep, in the order the full view gives them;
// the documents left out cost no key and no sorting.
void FolderDocumentsView(const TFOLDER& folder, const TDocumentList& documents,
                         TDisplayStrings& strings,
                         const std::function<bool(const TDOCUMENT&)>& keep);
void SubfoldersView(const TFOLDER& folder, const TFolderList& folders, TDisplayStrings& strings);
// Left unsorted: the folders with the folder's FOLDMASTERID, itself included.
void SiblingFoldersView(const TFOLDER& folder, const TFolderList& folders,
                        TDisplayStrings& strings);
void StampsView(const TStampList& list, TDisplayStrings& strings, int ownerId, int ownerKind);
void AttributesView(const TAttributeList& list, TDisplayStrings& strings, int ownerId,
                    int ownerKind, int page);

// ---- single lookups ----
// PARAICON / PARANAME of the listed parameter with the record's PARAID; -1 / empty if none.
int ArchParameterIcon(const TARCHPARAMETERS& record, const TArchParameterList& list);
QString ArchParameterName(const TARCHPARAMETERS& record, const TArchParameterList& list);
// The first parameter with that group and value.
TARCHPARAMETERS* FindArchParameterByValue(const TArchParameterList& list, int group, int value);
// The PARANAME of the last parameter with that group and value; empty if none.
QString ArchParameterNameByValue(const TArchParameterList& list, int group, int value);
// Position of the first owner group whose WRMASTER is the folder, -1 if none.
int OwnerIndexByFolder(const TOwnerList& owners, int folderId);
bool IsGroupMember(const TOwnershipList& ownerships, int ownerGroupId, int employeeId);
// TMID of the first team row of that object and employee, -1 if none.
int FindTeamId(const TTeamList& teams, int objectId, int objectKind, int employeeId);
// The owner's page-1 attribute of that kind, the first in page order; none if absent.
TATTRIBUTES* FindAttributeByKind(const TAttributeList& attributes, int attributeKind, int ownerId,
                                 int ownerKind);

// "%.5d" / "%.7d" of a number, as the views key them.
QString OrderKey(int value);
QString IdKey(int value);

// The positions of the list's records (empty entries left out) that pass accept, in list order.
// A long list is read on every core: its records lie apart in memory, and asked one after the
// other each is a wait. accept must only read the record.
template <typename List, typename Accept>
std::vector<std::size_t> AcceptedPositions(const List& list, const Accept& accept)
{
    // Below this, the threads would take longer to start than the scan (measured: about even
    // at 50,000 attributes, twice as fast at 95,000).
    constexpr std::size_t kReadApartFrom = 65'536;
    constexpr std::size_t kRecordsPerRun = 16'384;
    std::vector<std::size_t> positions;
    if (list.size() < kReadApartFrom) {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i] && accept(*list[i]))
                positions.push_back(i);
        return positions;
    }
    // One flag a record, made and read on this thread: the reading threads allocate nothing.
    std::vector<char> accepted(list.size());
    vardomel::ParallelRuns(list.size(), kRecordsPerRun, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i)
            accepted[i] = list[i] && accept(*list[i]);
    });
    for (std::size_t i = 0; i < accepted.size(); ++i)
        if (accepted[i])
            positions.push_back(i);
    return positions;
}
