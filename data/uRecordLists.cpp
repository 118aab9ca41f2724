/*
 * Provides id lookups, merges, removals and sorted display views over lists of owned records, each
 * record keyed by an int id member. The generic templates in the anonymous namespace take that id
 * member as a template argument. The many named wrappers bind one record type to its id member.
 * Lookups use the list's own IndexOfId hash when the list type has one, and scan in order
 * otherwise. Views fill a TDisplayStrings with one text key and one (kind, id) reference per
 * accepted record, then sort by key; RecordOfItem and the *IndexInStrings functions map a row back
 * to its record. Merges match records by id: they copy into the listed record or append a new one.
 */
#include "data/uRecordLists.h"

#include <algorithm>
#include <concepts>

namespace {

// ---- generic list work; IdMember names the id member of the list's record class ----

template <auto IdMember, typename List> int IndexByKey(const List& list, int id)
{
    // This is chosen at compile time. A list type with IndexOfId returning something convertible
    // to int gets its hashed lookup. Any other list gets the linear scan below. Both paths give
    // the position of the first record with the id, or -1.
    if constexpr (requires {
                      {
                          list.IndexOfId(id)
                          } -> std::convertible_to<int>;
                  }) {
        return list.IndexOfId(id);
    } else {
        // The scan skips empty entries, so an empty slot is never found. This matches the hashed
        // path.
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i] && (*list[i]).*IdMember == id)
                return int(i);
        }
        return -1;
    }
}

template <auto IdMember, typename List> auto* FindByKey(const List& list, int id)
{
    // The record is looked up again through the list's own element access. The returned pointer is
    // non-owning and stays valid until that record is removed from the list.
    const int pos = IndexByKey<IdMember>(list, id);
    return pos < 0 ? nullptr : list[std::size_t(pos)].get();
}

template <typename List, typename Predicate> void EraseRecordsIf(List& list, Predicate accept)
{
    // With EraseIf, the list removes the matches in one pass and drops its hash only from the
    // first match on. Any other container falls back to std::erase_if.
    if constexpr (requires { list.EraseIf(accept); })
        list.EraseIf(accept);
    else
        std::erase_if(list, accept);
}

template <auto IdMember, typename List> void RemoveByKey(List& list, int id)
{
    // Only the first record with the id is removed. If the id occurs more than once, later
    // duplicates stay in the list.
    const int pos = IndexByKey<IdMember>(list, id);
    if (pos >= 0)
        list.erase(list.begin() + pos);
}

// Each overload hands the copy to the record class's own copy method. MergeByKey and MoveByKey can
// then call CopyRecord without knowing the record type.
void CopyRecord(TOWNERS& to, const TOWNERS& from)
{
    to.CopyOwner(from);
}
void CopyRecord(TOWNERSHIPS& to, const TOWNERSHIPS& from)
{
    to.CopyOwnership(from);
}
void CopyRecord(TTEAMS& to, const TTEAMS& from)
{
    to.CopyTeam(from);
}
void CopyRecord(TFOLDER& to, const TFOLDER& from)
{
    to.CopyFolder(from);
}
void CopyRecord(TDOCUMENT& to, const TDOCUMENT& from)
{
    to.CopyDocument(from);
}
void CopyRecord(TSTAMPATTRS& to, const TSTAMPATTRS& from)
{
    to.CopyStamp(from);
}
void CopyRecord(TATTRIBUTES& to, const TATTRIBUTES& from)
{
    to.CopyAttribute(from);
}

template <auto IdMember, typename List> void MergeByKey(const List& source, List& target)
{
    // Without this guard, merging a list into itself would append to the list while iterating over
    // it.
    if (&source == &target)
        return;
    // Records are taken in source order. A source record whose id repeats is appended on its first
    // occurrence, and every later occurrence copies into that appended record, because the lookup
    // finds it.
    for (const auto& record : source) {
        if (!record)
            continue;
        if (auto* existing = FindByKey<IdMember>(target, (*record).*IdMember)) {
            CopyRecord(*existing, *record);
        } else {
            // A new record is default-constructed and then filled by CopyRecord rather than
            // copy-constructed. The target therefore holds its own copy, built through the same
            // path as an update.
            auto copy = std::make_unique<typename std::decay_t<decltype(*record)>>();
            CopyRecord(*copy, *record);
            target.push_back(std::move(copy));
        }
    }
}

// As MergeByKey, but the new records move over instead of being copied; source ends empty.
template <auto IdMember, typename List> void MoveByKey(List&& source, List& target)
{
    // Source and target must differ: TakeRecords would otherwise empty the target itself before
    // the loop starts.
    if (&source == &target)
        return;
    // TakeRecords leaves source empty whatever follows. Records whose id the target already holds
    // are only copied from, and are destroyed with the taken storage at the end of the loop.
    for (auto& record : source.TakeRecords()) {
        if (!record)
            continue;
        if (auto* existing = FindByKey<IdMember>(target, (*record).*IdMember))
            CopyRecord(*existing, *record);
        else
            target.push_back(std::move(record));
    }
}

// ---- display strings ----

template <typename List, typename Accept, typename Key>
void FillView(const List& list, TDisplayStrings& strings, RecordKind kind, auto IdMember,
              Accept accept, Key key)
{
    // The view is rebuilt from scratch on every call. Its rows follow list order until the caller
    // sorts them.
    strings.clear();
    // Each position yielded here is dereferenced directly, so it must hold a record.
    for (const std::size_t i : AcceptedPositions(list, accept)) {
        const auto& record = *list[i];
        // Each row carries its display key and a reference of kind and id. The reference is what
        // RecordOfItem and IndexInStrings later match on.
        strings.push_back({key(record), {kind, record.*IdMember}});
    }
}

int IndexInStrings(const TDisplayStrings& strings, RecordKind kind, int id)
{
    // A row matches only when both kind and id agree. A folder and a document with the same number
    // are therefore told apart.
    const RecordRef wanted{kind, id};
    for (std::size_t i = 0; i < strings.size(); ++i) {
        if (strings[i].Record == wanted)
            return int(i);
    }
    return -1;
}

template <auto IdMember, typename List>
auto* ResolveItem(const DisplayItem& item, RecordKind kind, const List& list)
{
    using Record = std::remove_pointer_t<decltype(FindByKey<IdMember>(list, 0))>;
    // Record is taken from FindByKey's return type so that both branches have one pointer type. A
    // row of another kind resolves to null without touching the list.
    return item.Record.Kind == kind ? FindByKey<IdMember>(list, item.Record.Id)
                                    : static_cast<Record*>(nullptr);
}

// A member's key in the membership views.
QString MemberKey(const TEmployeeList* employees, int employeeId)
{
    // Without an employee list the key is the bare id as text. For example, 42 becomes "42".
    if (!employees)
        return QString::number(employeeId);
    const TEMPLOYEE* employee = FindEmployeeById(*employees, employeeId);
    // An id missing from the list gives "n/a". All such members then sort together.
    return employee ? employee->EMPSHRTNAME.str() : QStringLiteral("n/a");
}

} // namespace

// ---- display strings ----

void SortDisplayStrings(TDisplayStrings& strings)
{
    // The sort is stable: rows whose texts differ only in case, or are equal, keep their fill
    // order, which is list order.
    std::stable_sort(strings.begin(), strings.end(),
                     [](const DisplayItem& a, const DisplayItem& b) {
                         return QString::compare(a.Text, b.Text, Qt::CaseInsensitive) < 0;
                     });
}

namespace {

// The number as printf's "%.Nd" writes it: a minus sign for a negative number, then at least
// that many digits, zeros first. Views key thousands of rows this way at a time.
QString ZeroPadded(int value, int digits)
{
    // The magnitude is widened to 64 bits so that negating the most negative int cannot overflow.
    qint64 magnitude = value < 0 ? -qint64(value) : qint64(value);
    char reversed[24];
    int count = 0;
    // The do-while loop writes at least one digit, so zero becomes "0" before padding. Digits are
    // stored least significant first and reversed on output.
    do {
        reversed[count++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    // For example, value -42 with digits 5 stores "24", pads it to "24000" and writes "-00042". A
    // value wider than digits is not cut: 123456 with 5 gives "123456".
    while (count < digits)
        reversed[count++] = '0';
    // The length is counted exactly, so the string is allocated once without initialisation and
    // each character is written once.
    QString text(count + (value < 0 ? 1 : 0), Qt::Uninitialized);
    QChar* out = text.data();
    if (value < 0)
        *out++ = QLatin1Char('-');
    while (count > 0)
        *out++ = QLatin1Char(reversed[--count]);
    return text;
}

} // namespace

QString OrderKey(int value)
{
    // The width is 5 digits. Text order therefore matches numeric order for values from 0 to
    // 99999.
    return ZeroPadded(value, 5);
}
QString IdKey(int value)
{
    // The width is 7 digits. Text order therefore matches numeric order for ids from 0 to 9999999.
    return ZeroPadded(value, 7);
}

TFOLDER* RecordOfItem(const DisplayItem& item, const TFolderList& list)
{
    // Each overload binds the row kind and the id member of one record type. A row of another
    // kind, or one whose id is no longer listed, gives null.
    return ResolveItem<&TFOLDER::FOLDID>(item, RecordKind::Folder, list);
}
TDOCUMENT* RecordOfItem(const DisplayItem& item, const TDocumentList& list)
{
    return ResolveItem<&TDOCUMENT::DOCID>(item, RecordKind::Document, list);
}
TATTRIBUTES* RecordOfItem(const DisplayItem& item, const TAttributeList& list)
{
    return ResolveItem<&TATTRIBUTES::ATRID>(item, RecordKind::Attribute, list);
}
TSTAMPATTRS* RecordOfItem(const DisplayItem& item, const TStampList& list)
{
    return ResolveItem<&TSTAMPATTRS::STATTRID>(item, RecordKind::Stamp, list);
}
TEMPLOYEE* RecordOfItem(const DisplayItem& item, const TEmployeeList& list)
{
    return ResolveItem<&TEMPLOYEE::EMPID>(item, RecordKind::Employee, list);
}
TDEPTMENT* RecordOfItem(const DisplayItem& item, const TDeptmentList& list)
{
    return ResolveItem<&TDEPTMENT::DEPTID>(item, RecordKind::Deptment, list);
}
TOWNERS* RecordOfItem(const DisplayItem& item, const TOwnerList& list)
{
    return ResolveItem<&TOWNERS::WRID>(item, RecordKind::Owner, list);
}
TOWNERSHIPS* RecordOfItem(const DisplayItem& item, const TOwnershipList& list)
{
    return ResolveItem<&TOWNERSHIPS::WSMASTERID>(item, RecordKind::Ownership, list);
}
TTEAMS* RecordOfItem(const DisplayItem& item, const TTeamList& list)
{
    return ResolveItem<&TTEAMS::TMID>(item, RecordKind::Team, list);
}
TSHOWTYPE* RecordOfItem(const DisplayItem& item, const TShowTypeList& list)
{
    return ResolveItem<&TSHOWTYPE::SHID>(item, RecordKind::ShowType, list);
}
TARCHPARAMETERS* RecordOfItem(const DisplayItem& item, const TArchParameterList& list)
{
    return ResolveItem<&TARCHPARAMETERS::PARAID>(item, RecordKind::ArchParameter, list);
}

int EmployeeIndexInStrings(const TDisplayStrings& strings, int id)
{
    return IndexInStrings(strings, RecordKind::Employee, id);
}
int ArchParameterIndexInStrings(const TDisplayStrings& strings, int id)
{
    return IndexInStrings(strings, RecordKind::ArchParameter, id);
}
int FolderIndexInStrings(const TDisplayStrings& strings, int id)
{
    return IndexInStrings(strings, RecordKind::Folder, id);
}
int DocumentIndexInStrings(const TDisplayStrings& strings, int id)
{
    return IndexInStrings(strings, RecordKind::Document, id);
}

TFOLDER* FindFolderInStrings(const TDisplayStrings& strings, const TFolderList& folders, int id)
{
    const int pos = FolderIndexInStrings(strings, id);
    // The row is found in the view first and then resolved through the list. A folder that is in
    // the list but not in this view gives null.
    return pos < 0 ? nullptr : RecordOfItem(strings[std::size_t(pos)], folders);
}

TDOCUMENT* FindDocumentInStrings(const TDisplayStrings& strings, const TDocumentList& documents,
                                 int id)
{
    const int pos = DocumentIndexInStrings(strings, id);
    return pos < 0 ? nullptr : RecordOfItem(strings[std::size_t(pos)], documents);
}

void RemoveDocumentFromStrings(TDisplayStrings& strings, const TDOCUMENT& document)
{
    // Only the first row for this document is removed. The document's list entry is left
    // untouched.
    const int pos = DocumentIndexInStrings(strings, document.DOCID);
    if (pos >= 0)
        strings.erase(strings.begin() + pos);
}

// ---- free ----

void FreeLangList(TLangList& list)
{
    // The list owns its records, so clearing it destroys all of them. Any record pointer taken
    // from it is invalid afterwards.
    list.clear();
}
void FreeDeptmentList(TDeptmentList& list)
{
    list.clear();
}
void FreeShowTypeList(TShowTypeList& list)
{
    list.clear();
}
void FreeEmployeeList(TEmployeeList& list)
{
    list.clear();
}
void FreeOwnerList(TOwnerList& list)
{
    list.clear();
}
void FreeProjectList(TProjectList& list)
{
    list.clear();
}
void FreeOwnershipList(TOwnershipList& list)
{
    list.clear();
}
void FreeTeamList(TTeamList& list)
{
    list.clear();
}
void FreeArchParameterList(TArchParameterList& list)
{
    list.clear();
}
void FreeFolderList(TFolderList& list)
{
    list.clear();
}
void FreeDocumentList(TDocumentList& list)
{
    list.clear();
}
void FreeStampList(TStampList& list)
{
    list.clear();
}
void FreeAttributeList(TAttributeList& list)
{
    list.clear();
}

// ---- index and find ----

int DeptmentIndexOf(const TDEPTMENT& record, const TDeptmentList& list)
{
    // The lookup goes by the record's id. It returns the position of the first record with that
    // id, which may be another object than the record passed.
    return DeptmentIndexById(list, record.DEPTID);
}
int EmployeeIndexOf(const TEMPLOYEE& record, const TEmployeeList& list)
{
    return EmployeeIndexById(list, record.EMPID);
}
int ArchParameterIndexOf(const TARCHPARAMETERS& record, const TArchParameterList& list)
{
    return IndexByKey<&TARCHPARAMETERS::PARAID>(list, record.PARAID);
}
int DocumentIndexOf(const TDOCUMENT& record, const TDocumentList& list)
{
    return IndexByKey<&TDOCUMENT::DOCID>(list, record.DOCID);
}

int DeptmentIndexById(const TDeptmentList& list, int id)
{
    return IndexByKey<&TDEPTMENT::DEPTID>(list, id);
}
int EmployeeIndexById(const TEmployeeList& list, int id)
{
    return IndexByKey<&TEMPLOYEE::EMPID>(list, id);
}
int OwnerIndexById(const TOwnerList& list, int id)
{
    return IndexByKey<&TOWNERS::WRID>(list, id);
}
int OwnershipIndexById(const TOwnershipList& list, int id)
{
    return IndexByKey<&TOWNERSHIPS::WSMASTERID>(list, id);
}
int TeamIndexById(const TTeamList& list, int id)
{
    return IndexByKey<&TTEAMS::TMID>(list, id);
}
int FolderIndexById(const TFolderList& list, int id)
{
    return IndexByKey<&TFOLDER::FOLDID>(list, id);
}
int StampIndexById(const TStampList& list, int id)
{
    return IndexByKey<&TSTAMPATTRS::STATTRID>(list, id);
}
int AttributeIndexById(const TAttributeList& list, int id)
{
    return IndexByKey<&TATTRIBUTES::ATRID>(list, id);
}

TDEPTMENT* FindDeptmentById(const TDeptmentList& list, int id)
{
    return FindByKey<&TDEPTMENT::DEPTID>(list, id);
}
TSHOWTYPE* FindShowTypeById(const TShowTypeList& list, int id)
{
    return FindByKey<&TSHOWTYPE::SHID>(list, id);
}
TEMPLOYEE* FindEmployeeById(const TEmployeeList& list, int id)
{
    return FindByKey<&TEMPLOYEE::EMPID>(list, id);
}
TOWNERS* FindOwnerById(const TOwnerList& list, int id)
{
    return FindByKey<&TOWNERS::WRID>(list, id);
}
TOWNERSHIPS* FindOwnershipById(const TOwnershipList& list, int id)
{
    return FindByKey<&TOWNERSHIPS::WSMASTERID>(list, id);
}
TTEAMS* FindTeamById(const TTeamList& list, int id)
{
    return FindByKey<&TTEAMS::TMID>(list, id);
}
TFOLDER* FindFolderById(const TFolderList& list, int id)
{
    return FindByKey<&TFOLDER::FOLDID>(list, id);
}
TSTAMPATTRS* FindStampById(const TStampList& list, int id)
{
    return FindByKey<&TSTAMPATTRS::STATTRID>(list, id);
}
TATTRIBUTES* FindAttributeById(const TAttributeList& list, int id)
{
    return FindByKey<&TATTRIBUTES::ATRID>(list, id);
}
TDOCUMENT* FindDocumentById(const TDocumentList& list, int id)
{
    return FindByKey<&TDOCUMENT::DOCID>(list, id);
}
TDOCUMENT* FindDocument(const TDocumentList& list, const TDOCUMENT& record)
{
    return FindByKey<&TDOCUMENT::DOCID>(list, record.DOCID);
}
TARCHPARAMETERS* FindArchParameter(const TArchParameterList& list, const TARCHPARAMETERS& record)
{
    return FindByKey<&TARCHPARAMETERS::PARAID>(list, record.PARAID);
}

// ---- merge and copy ----

void MergeOwnerList(const TOwnerList& source, TOwnerList& target)
{
    // The const-reference overloads copy source records and leave source unchanged. The rvalue
    // overloads further down move new records over and leave source empty.
    MergeByKey<&TOWNERS::WRID>(source, target);
}
void MergeOwnershipList(const TOwnershipList& source, TOwnershipList& target)
{
    MergeByKey<&TOWNERSHIPS::WSMASTERID>(source, target);
}
void MergeTeamList(const TTeamList& source, TTeamList& target)
{
    MergeByKey<&TTEAMS::TMID>(source, target);
}
void MergeFolderList(const TFolderList& source, TFolderList& target)
{
    MergeByKey<&TFOLDER::FOLDID>(source, target);
}
void MergeDocumentList(const TDocumentList& source, TDocumentList& target)
{
    MergeByKey<&TDOCUMENT::DOCID>(source, target);
}
void MergeStampList(const TStampList& source, TStampList& target)
{
    MergeByKey<&TSTAMPATTRS::STATTRID>(source, target);
}
void MergeAttributeList(const TAttributeList& source, TAttributeList& target)
{
    MergeByKey<&TATTRIBUTES::ATRID>(source, target);
}
void MergeOwnerList(TOwnerList&& source, TOwnerList& target)
{
    MoveByKey<&TOWNERS::WRID>(std::move(source), target);
}
void MergeOwnershipList(TOwnershipList&& source, TOwnershipList& target)
{
    MoveByKey<&TOWNERSHIPS::WSMASTERID>(std::move(source), target);
}
void MergeTeamList(TTeamList&& source, TTeamList& target)
{
    MoveByKey<&TTEAMS::TMID>(std::move(source), target);
}
void MergeFolderList(TFolderList&& source, TFolderList& target)
{
    MoveByKey<&TFOLDER::FOLDID>(std::move(source), target);
}
void MergeDocumentList(TDocumentList&& source, TDocumentList& target)
{
    MoveByKey<&TDOCUMENT::DOCID>(std::move(source), target);
}
void MergeStampList(TStampList&& source, TStampList& target)
{
    MoveByKey<&TSTAMPATTRS::STATTRID>(std::move(source), target);
}
void MergeAttributeList(TAttributeList&& source, TAttributeList& target)
{
    MoveByKey<&TATTRIBUTES::ATRID>(std::move(source), target);
}

void CopyFolderList(const TFolderList& source, TFolderList& target)
{
    // The guard is needed because clearing target would otherwise destroy the records being
    // copied.
    if (&source == &target)
        return;
    target.clear();
    // Empty entries in source are skipped, so target ends with no empty entries. Its records are
    // distinct objects.
    for (const auto& folder : source) {
        if (!folder)
            continue;
        auto copy = std::make_unique<TFOLDER>();
        copy->CopyFolder(*folder);
        target.push_back(std::move(copy));
    }
}

// ---- remove ----

void RemoveOwnerById(TOwnerList& list, int id)
{
    RemoveByKey<&TOWNERS::WRID>(list, id);
}
void RemoveOwnershipById(TOwnershipList& list, int id)
{
    RemoveByKey<&TOWNERSHIPS::WSMASTERID>(list, id);
}
void RemoveTeamById(TTeamList& list, int id)
{
    RemoveByKey<&TTEAMS::TMID>(list, id);
}
void RemoveStampById(TStampList& list, int id)
{
    RemoveByKey<&TSTAMPATTRS::STATTRID>(list, id);
}
void RemoveAttributeById(TAttributeList& list, int id)
{
    RemoveByKey<&TATTRIBUTES::ATRID>(list, id);
}
void RemoveFolder(TFolderList& list, const TFOLDER& record)
{
    const int id = record.FOLDID; // the record may be the one that goes
    RemoveByKey<&TFOLDER::FOLDID>(list, id);
}
void RemoveDocument(TDocumentList& list, const TDOCUMENT& record)
{
    const int id = record.DOCID;
    RemoveByKey<&TDOCUMENT::DOCID>(list, id);
}

void RemoveFolderDocuments(TDocumentList& list, int folderId)
{
    // The null check lets the predicate run on empty entries, which are kept.
    EraseRecordsIf(list, [folderId](const std::unique_ptr<TDOCUMENT>& document) {
        return document && document->DOCFOLDID == folderId;
    });
}

// ---- sorted views ----

void ChildDeptmentsView(const TDEPTMENT& department, const TDeptmentList& list,
                        TDisplayStrings& strings)
{
    // The id is read before filling, because strings is cleared first and the department may
    // belong to the list being viewed.
    const int parentId = department.DEPTID;
    FillView(
        list, strings, RecordKind::Deptment, &TDEPTMENT::DEPTID,
        [parentId](const TDEPTMENT& d) { return d.DEPTPARNTID == parentId; },
        [](const TDEPTMENT& d) { return d.DEPTSHRT.str(); });
    SortDisplayStrings(strings);
}

void DeptEmployeesView(const TEmployeeList& list, TDisplayStrings& strings, int departmentId)
{
    FillView(
        list, strings, RecordKind::Employee, &TEMPLOYEE::EMPID,
        [departmentId](const TEMPLOYEE& e) { return e.EMPDEPTID == departmentId; },
        [](const TEMPLOYEE& e) { return e.EMPSHRTNAME.str(); });
    SortDisplayStrings(strings);
}

void EmployeesView(const TEmployeeList& list, TDisplayStrings& strings)
{
    FillView(
        list, strings, RecordKind::Employee, &TEMPLOYEE::EMPID,
        [](const TEMPLOYEE&) { return true; },
        [](const TEMPLOYEE& e) { return e.EMPSHRTNAME.str(); });
    SortDisplayStrings(strings);
}

void GroupMembersView(const TOwnershipList& ownerships, const TEmployeeList* employees,
                      TDisplayStrings& strings, int ownerGroupId)
{
    // Memberships are shown by member name. WSMASTESSNS is passed as the employee id, and the row
    // refers to the membership, not the employee.
    FillView(
        ownerships, strings, RecordKind::Ownership, &TOWNERSHIPS::WSMASTERID,
        [ownerGroupId](const TOWNERSHIPS& m) { return m.WSWRID == ownerGroupId; },
        [employees](const TOWNERSHIPS& m) { return MemberKey(employees, m.WSMASTESSNS); });
    SortDisplayStrings(strings);
}

void TeamMembersView(const TTeamList& teams, const TEmployeeList* employees,
                     TDisplayStrings& strings, int objectId, int objectKind)
{
    FillView(
        teams, strings, RecordKind::Team, &TTEAMS::TMID,
        [=](const TTEAMS& t) { return t.TMMASTERID == objectId && t.TMMASTESSNS == objectKind; },
        [employees](const TTEAMS& t) { return MemberKey(employees, t.TMEMPID); });
    SortDisplayStrings(strings);
}

void ArchParameterGroupByName(const TArchParameterList& list, TDisplayStrings& strings, int group)
{
    FillView(
        list, strings, RecordKind::ArchParameter, &TARCHPARAMETERS::PARAID,
        [group](const TARCHPARAMETERS& p) { return p.PARAGROUP == group && p.PARAVALUE != 0; },
        [](const TARCHPARAMETERS& p) { return p.PARANAME.str(); });
    SortDisplayStrings(strings);
}

void ArchParameterGroupByValue(const TArchParameterList& list, TDisplayStrings& strings, int group)
{
    // Sorted by value, shown by name: each item keeps its own name through the sort.
    struct Entry
    {
        DisplayItem Item;
        QString Name;
    };
    std::vector<Entry> entries;
    // All parameters of the group are taken here, including those with value 0.
    for (const auto& parameter : list) {
        if (parameter && parameter->PARAGROUP == group)
            entries.push_back(
                {{OrderKey(parameter->PARAVALUE), {RecordKind::ArchParameter, parameter->PARAID}},
                 parameter->PARANAME.str()});
    }
    // Sorting on the padded value text orders by value for values from 0 to 99999. The stable sort
    // keeps list order for equal values.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return QString::compare(a.Item.Text, b.Item.Text, Qt::CaseInsensitive) < 0;
    });
    strings.clear();
    // After the sort, each row's text is swapped for the parameter's name. The row still refers to
    // the same parameter.
    for (auto& entry : entries)
        strings.push_back({std::move(entry.Name), entry.Item.Record});
}

void LibraryNameList(const TArchParameterList& list, TDisplayStrings& strings, int group, int value)
{
    // The view is cleared before the lookup, so a missing library leaves the caller with an empty
    // list.
    strings.clear();
    const TARCHPARAMETERS* library = FindArchParameterByValue(list, group, value);
    if (!library)
        return;
    // The fields of a library are the parameters whose group equals the library parameter's own
    // id.
    const int fieldGroup = library->PARAID;
    FillView(
        list, strings, RecordKind::ArchParameter, &TARCHPARAMETERS::PARAID,
        [fieldGroup](const TARCHPARAMETERS& p) { return p.PARAGROUP == fieldGroup; },
        [](const TARCHPARAMETERS& p) { return IdKey(p.PARAID); });
    SortDisplayStrings(strings);
}

void FolderDocumentsView(const TFOLDER& folder, const TDocumentList& documents,
                         TDisplayStrings& strings)
{
    // This overload keeps every document of the folder.
    FolderDocumentsView(folder, documents, strings, [](const TDOCUMENT&) { return true; });
}

void FolderDocumentsView(const TFOLDER& folder, const TDocumentList& documents,
                         TDisplayStrings& strings,
                         const std::function<bool(const TDOCUMENT&)>& keep)
{
    const int folderId = folder.FOLDID;
    FillView(
        documents, strings, RecordKind::Document, &TDOCUMENT::DOCID,
        [folderId, &keep](const TDOCUMENT& d) { return d.DOCFOLDID == folderId && keep(d); },
        [](const TDOCUMENT& d) { return OrderKey(d.DOCLOCORDER); });
    // Order keys hold digits and a sign only, which have no case: the plain comparison puts
    // them in the caseless order at a fraction of its cost, for folders of many thousands.
    std::stable_sort(strings.begin(), strings.end(),
                     [](const DisplayItem& a, const DisplayItem& b) { return a.Text < b.Text; });
}

void SubfoldersView(const TFOLDER& folder, const TFolderList& folders, TDisplayStrings& strings)
{
    const int folderId = folder.FOLDID;
    FillView(
        folders, strings, RecordKind::Folder, &TFOLDER::FOLDID,
        [folderId](const TFOLDER& f) { return f.FOLDMASTERID == folderId; },
        [](const TFOLDER& f) { return OrderKey(f.FOLDLOCORDER); });
    SortDisplayStrings(strings);
}

void SiblingFoldersView(const TFOLDER& folder, const TFolderList& folders, TDisplayStrings& strings)
{
    // No sort follows, so siblings stay in list order. The given folder itself is included when it
    // is in the list, since it shares the parent.
    const int parentId = folder.FOLDMASTERID;
    FillView(
        folders, strings, RecordKind::Folder, &TFOLDER::FOLDID,
        [parentId](const TFOLDER& f) { return f.FOLDMASTERID == parentId; },
        [](const TFOLDER& f) { return OrderKey(f.FOLDLOCORDER); });
}

void StampsView(const TStampList& list, TDisplayStrings& strings, int ownerId, int ownerKind)
{
    FillView(
        list, strings, RecordKind::Stamp, &TSTAMPATTRS::STATTRID,
        [=](const TSTAMPATTRS& s) { return s.STMASTERID == ownerId && s.STMASTESSNS == ownerKind; },
        [](const TSTAMPATTRS& s) { return OrderKey(s.STPAGEORDR); });
    SortDisplayStrings(strings);
}

void AttributesView(const TAttributeList& list, TDisplayStrings& strings, int ownerId,
                    int ownerKind, int page)
{
    FillView(
        list, strings, RecordKind::Attribute, &TATTRIBUTES::ATRID,
        [=](const TATTRIBUTES& a) {
            // An attribute must match the owner id, the owner kind and the group page before it is
            // shown.
            return a.ATRMASTERID == ownerId && a.ATRMASTESSNS == ownerKind && a.ATRGRPPAGE == page;
        },
        [](const TATTRIBUTES& a) { return OrderKey(a.ATRPAGEORDR); });
    SortDisplayStrings(strings);
}

// ---- single lookups ----

int ArchParameterIcon(const TARCHPARAMETERS& record, const TArchParameterList& list)
{
    // The listed record with the same id is used, not the record passed in. A missing entry gives
    // icon -1.
    const TARCHPARAMETERS* listed = FindArchParameter(list, record);
    return listed ? listed->PARAICON : -1;
}

QString ArchParameterName(const TARCHPARAMETERS& record, const TArchParameterList& list)
{
    const TARCHPARAMETERS* listed = FindArchParameter(list, record);
    // A parameter that is not listed gives an empty name.
    return listed ? listed->PARANAME.str() : QString();
}

TARCHPARAMETERS* FindArchParameterByValue(const TArchParameterList& list, int group, int value)
{
    for (const auto& parameter : list) {
        // Returns the first parameter of the group with this value.
        if (parameter && parameter->PARAGROUP == group && parameter->PARAVALUE == value)
            return parameter.get();
    }
    return nullptr;
}

QString ArchParameterNameByValue(const TArchParameterList& list, int group, int value)
{
    QString name;
    // The loop does not stop at a match, so with several matches the last one's name is returned.
    // With no match the name is empty.
    for (const auto& parameter : list) {
        if (parameter && parameter->PARAGROUP == group && parameter->PARAVALUE == value)
            name = parameter->PARANAME.str();
    }
    return name;
}

int OwnerIndexByFolder(const TOwnerList& owners, int folderId)
{
    for (std::size_t i = 0; i < owners.size(); ++i) {
        // This is a linear scan for the first owner record whose WRMASTER is the folder id. It
        // returns -1 when there is none.
        if (owners[i] && owners[i]->WRMASTER == folderId)
            return int(i);
    }
    return -1;
}

bool IsGroupMember(const TOwnershipList& ownerships, int ownerGroupId, int employeeId)
{
    return std::any_of(ownerships.begin(), ownerships.end(), [&](const auto& membership) {
        // WSMASTESSNS is compared with the employee id here, as in GroupMembersView.
        return membership && membership->WSWRID == ownerGroupId &&
               membership->WSMASTESSNS == employeeId;
    });
}

int FindTeamId(const TTeamList& teams, int objectId, int objectKind, int employeeId)
{
    for (const auto& team : teams) {
        // Returns the TMID of the first team record matching all three values, not a position in
        // the list.
        if (team && team->TMMASTERID == objectId && team->TMMASTESSNS == objectKind &&
            team->TMEMPID == employeeId)
            return team->TMID;
    }
    return -1;
}

TATTRIBUTES* FindAttributeByKind(const TAttributeList& attributes, int attributeKind, int ownerId,
                                 int ownerKind)
{
    TDisplayStrings pageOne;
    // Only page 1 is searched. The view sorts it by page order, so among several attributes of the
    // kind the one first in page order is returned.
    AttributesView(attributes, pageOne, ownerId, ownerKind, 1);
    for (const auto& item : pageOne) {
        TATTRIBUTES* attribute = RecordOfItem(item, attributes);
        if (attribute && attribute->ATRKIND == attributeKind)
            return attribute;
    }
    return nullptr;
}
