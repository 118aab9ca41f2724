// The one-row operations above the table writers: a New and an Update per table, and the
// creation of a library with its parameter rows.

#include "data/uDBpack.h"

#include "data/uDmFiles.h"
#include "platform/core/programfolder.h"

using vardomel::Clock;
using vardomel::DataSetError;
using vardomel::Table;
using vardomel::TDateTime;

namespace {

// The fixed word at the start of the pending-drop marker. Six capital letters; the users
// window and the domain window recognise a stored marker by it.
constexpr char kPendingDropWord[] = "DROPNG";
// The fixed word of the pending-grant marker: seven capital letters.
constexpr char kPendingGrantWord[] = "GRANTNG";

// The id range a library folder may take: NewFolder gives a library the lowest FOLDID from 12 to
// 99 that FOLDERS does not yet hold, so at most 88 libraries fit.
constexpr int kFirstLibraryId = 12;
constexpr int kLastLibraryId = 99;
// PARAGROUP of a library's first registration row; the second row takes kLibraryFieldsGroup, while
// its field-name rows take the group-six row's own id as their group.
constexpr int kLibraryGroup = 5;
constexpr int kLibraryFieldsGroup = 6;
// How many "Name k" rows LibraryParameters adds under the group-six row: with 4, k runs 1 to 4.
constexpr int kLibraryFieldNameCount = 4;
// RightsCode stamped on every document record these operations build, together with OwnerHere and
// GoverningOwner of -1.
constexpr int kOwnerlessRightsCode = 200;

// Writes one record with a writer and gives the record's id, or the writer's error.
template <typename Record, typename List>
int WriteOne(std::unique_ptr<Record> record, int mode, int (TDbpack::*write)(int, List&),
             TDbpack& pack, int Record::*id)
{
    // The raw pointer is taken before ownership moves into the list, so the record's id member can
    // still be read once the writer has run.
    Record* written = record.get();
    List list;
    list.push_back(std::move(record));
    // A negative writer result is passed on unchanged as the error; any other result is dropped
    // and the id member is returned instead, which for an update is the id the caller set.
    const int result = (pack.*write)(mode, list);
    return result < 0 ? result : written->*id;
}

// A document without body, as the New and Update operations write it.
void ClearComputedMembers(TDOCUMENT& d)
{
    // No body and no thumbnail: both sizes go to zero and both extensions to empty, so an update
    // through DocumentRecord writes these values too unless the caller puts them back.
    d.BodySize = 0;
    d.BodyExtension = QString();
    d.ThumbSize = 0;
    d.ThumbExtension = QString();
    d.OwnerHere = -1;
    d.GoverningOwner = -1;
    d.RightsCode = kOwnerlessRightsCode;
}

// The first number of [first, last] that no row of the table holds in the column, or -1.
int FirstFreeId(TdmFiles& files, const char* dataSet, const char* column, int first, int last)
{
    // Scans the range in order with one FindFirst per id, so a full range costs last - first + 1
    // lookups. Example: with 12 and 13 in the column and 14 free, a call for [12, 99] returns 14.
    const Table& table = *files.DataSet(QString::fromLatin1(dataSet)).GetTable();
    const int field = table.RequireField(QString::fromLatin1(column));
    for (int id = first; id <= last; ++id) {
        if (table.FindFirst(field, id) < 0)
            return id;
    }
    // Every id in the range is taken; callers must check for -1 before using the result.
    return -1;
}

std::unique_ptr<TARCHPARAMETERS> Parameter(int id, int group, int value, const QString& name,
                                           const QString& comment)
{
    // Every parameter row built here gets PARAICON -1; only id, group, value, name and comment
    // vary.
    auto p = std::make_unique<TARCHPARAMETERS>();
    p->PARAID = id;
    p->PARAGROUP = group;
    p->PARAVALUE = value;
    p->PARANAME = name;
    p->PARACOMMENT = comment;
    p->PARAICON = -1;
    return p;
}

// The rows that register library L: its group-5 and group-6 rows and its field names.
TArchParameterList LibraryParameters(int libraryId, int groupFiveId, int groupSixId,
                                     const TFOLDER& folder)
{
    // Example: library 14 with free ids 502 and 603 gives six rows: 502 in group 5 and 603 in
    // group 6, both with value 14 and the folder's code and name, then 60301 to 60304 in group
    // 603, named "Name 1" to "Name 4", with empty comments.
    TArchParameterList rows;
    rows.push_back(
        Parameter(groupFiveId, kLibraryGroup, libraryId, folder.FOLDCODE, folder.FOLDNAME));
    rows.push_back(
        Parameter(groupSixId, kLibraryFieldsGroup, libraryId, folder.FOLDCODE, folder.FOLDNAME));
    for (int k = 1; k <= kLibraryFieldNameCount; ++k)
        rows.push_back(Parameter(groupSixId * 100 + k, groupSixId, libraryId,
                                 QStringLiteral("Name %1").arg(k), QString()));
    return rows;
}

// Whether a text fits its record member without being cut.
template <int Capacity> bool Fits(const QString& text, const FixedText<Capacity>&)
{
    // Counts characters against the member's capacity, so a text exactly Capacity long fits. With
    // a capacity of 20, 20 characters pass and 21 fail.
    return text.size() <= Capacity;
}

} // namespace

// ---- attributes ----

namespace {
std::unique_ptr<TATTRIBUTES> AttributeRecord(int who, int masterId, int masterKind, int groupPage,
                                             int pageOrder, int kind, const QString& prefix,
                                             int intValue, double floatValue,
                                             const QString& stringValue, TDateTime dateValue,
                                             const QString& suffix)
{
    // The record's id is left for the caller: New leaves it for the writer, and Update sets it
    // after building. New and Update both build through here, so an update rewrites every column
    // and the caller must pass all values, not only the changed ones.
    auto a = std::make_unique<TATTRIBUTES>();
    a->ATRMASTERID = masterId;
    a->ATRMASTESSNS = masterKind;
    a->ATRGRPPAGE = groupPage;
    a->ATRPAGEORDR = pageOrder;
    a->ATRKIND = kind;
    a->ATRPREFKS = prefix;
    a->ATRINTG = intValue;
    a->ATRFLOAT = floatValue;
    a->ATRSTRING = stringValue;
    a->ATRDATE = dateValue;
    a->ATRSUFKS = suffix;
    a->ATRWHOID = who;
    // The change time is taken when the record is built, not when the writer stores it.
    a->ATRWHENID = Clock::Now();
    return a;
}
} // namespace

int TDbpack::NewAttribute(int who, int masterId, int masterKind, int groupPage, int pageOrder,
                          int kind, const QString& prefix, int intValue, double floatValue,
                          const QString& stringValue, TDateTime dateValue, const QString& suffix)
{
    auto a = AttributeRecord(who, masterId, masterKind, groupPage, pageOrder, kind, prefix,
                             intValue, floatValue, stringValue, dateValue, suffix);
    // Gives the new ATRID, or the writer's negative error.
    return WriteOne(std::move(a), kModeInsert, &TDbpack::WriteAttributes, *this,
                    &TATTRIBUTES::ATRID);
}

int TDbpack::UpdateAttribute(int who, int attributeId, int masterId, int masterKind, int groupPage,
                             int pageOrder, int kind, const QString& prefix, int intValue,
                             double floatValue, const QString& stringValue, TDateTime dateValue,
                             const QString& suffix)
{
    auto a = AttributeRecord(who, masterId, masterKind, groupPage, pageOrder, kind, prefix,
                             intValue, floatValue, stringValue, dateValue, suffix);
    // The id is set after building so the update targets that row. Who and when come from this
    // call, not from the stored row.
    a->ATRID = attributeId;
    return WriteOne(std::move(a), kModeUpdate, &TDbpack::WriteAttributes, *this,
                    &TATTRIBUTES::ATRID);
}

// ---- departments ----

namespace {
std::unique_ptr<TDEPTMENT> DeptmentRecord(int who, int parentId, int managerId,
                                          const QString& shortName, const QString& name)
{
    // Like the attribute records: all columns come from the arguments, DEPTID is left for the
    // caller, and DEPTWHEN is taken now.
    auto d = std::make_unique<TDEPTMENT>();
    d->DEPTPARNTID = parentId;
    d->DEPTMANGRID = managerId;
    d->DEPTSHRT = shortName;
    d->DEPTNAME = name;
    d->DEPTWHOID = who;
    d->DEPTWHEN = Clock::Now();
    return d;
}
} // namespace

int TDbpack::NewDepartment(int who, int parentId, int managerId, const QString& shortName,
                           const QString& name)
{
    // Gives the new DEPTID, or the writer's negative error.
    return WriteOne(DeptmentRecord(who, parentId, managerId, shortName, name), kModeInsert,
                    &TDbpack::WriteDepartments, *this, &TDEPTMENT::DEPTID);
}

int TDbpack::UpdateDepartment(int who, int departmentId, int parentId, int managerId,
                              const QString& shortName, const QString& name)
{
    auto d = DeptmentRecord(who, parentId, managerId, shortName, name);
    // Every column is rewritten from the arguments, including parent and manager.
    d->DEPTID = departmentId;
    return WriteOne(std::move(d), kModeUpdate, &TDbpack::WriteDepartments, *this,
                    &TDEPTMENT::DEPTID);
}

// ---- documents and template documents ----

namespace {
std::unique_ptr<TDOCUMENT> DocumentRecord(int who, int folderId, int kindId, int extensionId,
                                          const QString& code, const QString& name, int order,
                                          int lifeState, int successorId)
{
    // Successor, order and life state come from the caller. ClearComputedMembers runs last, so
    // each record leaves here with no body, no thumbnail and owner values of -1.
    auto d = std::make_unique<TDOCUMENT>();
    d->DOCFOLDID = folderId;
    d->DOCKINDID = kindId;
    d->DOCEXTNID = extensionId;
    d->DOCCODELOCAL = code;
    d->DOCNAMELOCAL = name;
    d->DOCLOCORDER = order;
    d->DOCLIFESTUS = lifeState;
    d->DOCSUCSORID = successorId;
    d->DOCWHOID = who;
    d->DOCWHENID = Clock::Now();
    ClearComputedMembers(*d);
    return d;
}

// The size and extension the template document's body row holds now; none without a row.
void KeepTemplateBody(TdmFiles& files, TDOCUMENT& d)
{
    // Looks up the TEMPLBODIES row whose TMBDID equals the record's DOCID, so DOCID must be set
    // before the call.
    const Table& bodies = *files.DataSet(QStringLiteral("TEMPLBODIES")).GetTable();
    const int slot = bodies.FindFirst(bodies.RequireField(u"TMBDID"), d.DOCID);
    // Without a body row the record keeps the zero size and empty extension that DocumentRecord
    // gave it.
    if (slot < 0)
        return;
    // The size and extension columns are looked up with FieldIndex, not RequireField, and each is
    // copied only if the table has it. The thumbnail is never restored.
    if (const int size = bodies.FieldIndex(u"TMBDSIZE"); size >= 0)
        d.BodySize = bodies.AsInteger(slot, size);
    if (const int extension = bodies.FieldIndex(u"TMBDEXTENT"); extension >= 0)
        d.BodyExtension = bodies.AsText(slot, extension);
}
} // namespace

int TDbpack::NewDocument(int who, int folderId, int kindId, int extensionId, const QString& code,
                         const QString& name, int order, int lifeState, int successorId)
{
    return WriteOne(DocumentRecord(who, folderId, kindId, extensionId, code, name, order, lifeState,
                                   successorId),
                    kModeInsert, &TDbpack::WriteDocuments, *this, &TDOCUMENT::DOCID);
}

int TDbpack::NewDocumentsLike(int who, int folderId, const TDocumentList& sources, int order,
                              int lifeState, std::vector<int>& newIds)
{
    // Each copy takes kind, extension, code and name from its source, but the target folder,
    // order, life state and writer come from this call. The successor is -1, so no copy carries
    // its source's successor.
    TDocumentList documents;
    for (const auto& source : sources)
        documents.push_back(DocumentRecord(who, folderId, source->DOCKINDID, source->DOCEXTNID,
                                           source->DOCCODELOCAL, source->DOCNAMELOCAL, order,
                                           lifeState, -1));
    // All copies go to the writer in one call. On error the error is returned and newIds is left
    // as the caller passed it.
    if (const int written = WriteDocuments(kModeInsert, documents); written < 0)
        return written;
    // newIds is cleared only after a successful write. It then lists the DOCID of each record in
    // source order, and the function returns 0 rather than an id. With empty sources it ends up
    // empty.
    newIds.clear();
    for (const auto& document : documents)
        newIds.push_back(document->DOCID);
    return 0;
}

int TDbpack::UpdateDocument(int who, int documentId, int folderId, int kindId, int extensionId,
                            const QString& code, const QString& name, int order, int lifeState,
                            int successorId)
{
    auto d = DocumentRecord(who, folderId, kindId, extensionId, code, name, order, lifeState,
                            successorId);
    // Nothing is restored here: the record reaches WriteDocuments with BodySize 0 and an empty
    // body extension.
    d->DOCID = documentId;
    return WriteOne(std::move(d), kModeUpdate, &TDbpack::WriteDocuments, *this, &TDOCUMENT::DOCID);
}

int TDbpack::NewTemplateDocument(int who, int folderId, int kindId, int extensionId,
                                 const QString& code, const QString& name, int order, int lifeState,
                                 int successorId)
{
    return WriteOne(DocumentRecord(who, folderId, kindId, extensionId, code, name, order, lifeState,
                                   successorId),
                    kModeInsert, &TDbpack::WriteTemplateDocuments, *this, &TDOCUMENT::DOCID);
}

int TDbpack::UpdateTemplateDocument(int who, int templateDocumentId, int folderId, int kindId,
                                    int extensionId, const QString& code, const QString& name,
                                    int order, int lifeState, int successorId)
{
    auto d = DocumentRecord(who, folderId, kindId, extensionId, code, name, order, lifeState,
                            successorId);
    // DOCID must be set before KeepTemplateBody, because that lookup is keyed on it.
    d->DOCID = templateDocumentId;
    // Rewriting the row must not make its body look empty.
    try {
        // Any std::exception from the body lookup ends the update with kOtherDbError before
        // anything is written.
        KeepTemplateBody(files_, *d);
    } catch (const std::exception&) {
        return kOtherDbError;
    }
    return WriteOne(std::move(d), kModeUpdate, &TDbpack::WriteTemplateDocuments, *this,
                    &TDOCUMENT::DOCID);
}

// ---- employees ----

QString TDbpack::PendingDropWord()
{
    // The word comes from a Latin-1 constant, so it holds the same six letters the users and
    // domain windows look for.
    return QString::fromLatin1(kPendingDropWord);
}

QString TDbpack::PendingGrantWord()
{
    // Gives the seven-letter pending-grant word as a QString.
    return QString::fromLatin1(kPendingGrantWord);
}

QString TDbpack::PendingDropMarker(int buildNumber)
{
    // The marker is the drop word followed by the build number; for example, build 417 gives
    // "DROPNG417". It passes through a FixedText sized like EMPPASSWORD, so the result is the text
    // as the password member would hold it.
    const FixedText<decltype(TEMPLOYEE::EMPPASSWORD)::capacity> marker(
        PendingDropWord() + QString::number(buildNumber));
    return marker.str();
}

namespace {
std::unique_ptr<TEMPLOYEE> EmployeeRecord(int who, const QString& shortName,
                                          const QString& userName, const QString& password,
                                          const QString& name, const QString& address,
                                          const QString& phone, const QString& position,
                                          int category, int departmentId)
{
    // The category argument is stored in EMPMGR, and the change time is taken now.
    auto e = std::make_unique<TEMPLOYEE>();
    e->EMPSHRTNAME = shortName;
    e->EMPUSERNAME = userName;
    e->EMPPASSWORD = password;
    e->EMPNAME = name;
    e->EMPADDRESS = address;
    e->EMPPHONE = phone;
    e->EMPOSITION = position;
    e->EMPMGR = category;
    e->EMPDEPTID = departmentId;
    e->EMPCHANGEWHO = who;
    e->EMPCHANGEDATE = Clock::Now();
    return e;
}

// A login or password cut to its column would no longer be the one the user was given.
bool LoginFits(const TEMPLOYEE& e, const QString& userName, const QString& password)
{
    // Only the login and the password are checked. Name, address, phone and the other texts go to
    // their members without a length test.
    return Fits(userName, e.EMPUSERNAME) && Fits(password, e.EMPPASSWORD);
}
} // namespace

int TDbpack::NewEmployee(int who, const QString& shortName, const QString& userName,
                         const QString& password, const QString& name, const QString& address,
                         const QString& phone, const QString& position, int category,
                         int departmentId)
{
    auto e = EmployeeRecord(who, shortName, userName, password, name, address, phone, position,
                            category, departmentId);
    // A login or password longer than its column fails with kWrongParameters, and nothing is
    // written.
    if (!LoginFits(*e, userName, password))
        return kWrongParameters;
    return WriteOne(std::move(e), kModeInsert, &TDbpack::WriteEmployees, *this, &TEMPLOYEE::EMPID);
}

int TDbpack::UpdateEmployee(int who, int employeeId, const QString& shortName,
                            const QString& userName, const QString& password, const QString& name,
                            const QString& address, const QString& phone, const QString& position,
                            int category, int departmentId)
{
    auto e = EmployeeRecord(who, shortName, userName, password, name, address, phone, position,
                            category, departmentId);
    e->EMPID = employeeId;
    // A drop request is recognised only when the category is kPendingDropCategory and the password
    // equals this build's marker. The row is then written with EMPMGR 0 and an empty login and
    // password, and the length check is skipped. Any other update with a login or password too
    // long fails with kWrongParameters.
    if (category == kPendingDropCategory && password == PendingDropMarker(BuildNumber)) {
        e->EMPMGR = 0;
        e->EMPUSERNAME = QString();
        e->EMPPASSWORD = QString();
    } else if (!LoginFits(*e, userName, password)) {
        return kWrongParameters;
    }
    return WriteOne(std::move(e), kModeUpdate, &TDbpack::WriteEmployees, *this, &TEMPLOYEE::EMPID);
}

// ---- folders and templates ----

namespace {
std::unique_ptr<TFOLDER> FolderRecord(int who, int masterId, int successorId, int lifeState,
                                      const QString& code, const QString& name, const QString& par3,
                                      const QString& par4, int order, int category)
{
    // Shared by folders and templates: all columns come from the arguments, FOLDID is left for the
    // caller, and FOLDWHENID is taken now.
    auto f = std::make_unique<TFOLDER>();
    f->FOLDMASTERID = masterId;
    f->FOLDSUCSORID = successorId;
    f->FOLDLIFESTTUS = lifeState;
    f->FOLDCODE = code;
    f->FOLDNAME = name;
    f->FOLDPAR3 = par3;
    f->FOLDPAR4 = par4;
    f->FOLDLOCORDER = order;
    f->FOLDCATEGORY = category;
    f->FOLDTWHOID = who;
    f->FOLDWHENID = Clock::Now();
    return f;
}
} // namespace

int TDbpack::NewFolder(int who, int masterId, int successorId, int lifeState, const QString& code,
                       const QString& name, const QString& par3, const QString& par4, int order,
                       int category)
{
    auto f = FolderRecord(who, masterId, successorId, lifeState, code, name, par3, par4, order,
                          category);
    // A folder of any category other than kLibraryCategory is one plain insert that returns the
    // writer's id.
    if (category != kLibraryCategory)
        return WriteOne(std::move(f), kModeInsert, &TDbpack::WriteFolders, *this, &TFOLDER::FOLDID);

    // Every exit of the library branch, including the exception path, hands its result to
    // scope.Finish.
    OperationScope scope(*this);
    try {
        // Library, group-five and group-six ids are searched in separate ranges. Example: with
        // FOLDIDs 12 and 13, and PARAIDs 501, 601 and 602 taken, this gives 14, 502 and 603.
        const int libraryId =
            FirstFreeId(files_, "FOLDERS", "FOLDID", kFirstLibraryId, kLastLibraryId);
        const int groupFiveId = FirstFreeId(files_, "ARCHPARAMETERS", "PARAID", 501, 599);
        const int groupSixId = FirstFreeId(files_, "ARCHPARAMETERS", "PARAID", 601, 699);
        // If any one of the three ranges is full, nothing is written and kTooManyLibraries is
        // returned.
        if (libraryId < 0 || groupFiveId < 0 || groupSixId < 0)
            return scope.Finish(kTooManyLibraries);
        // The chosen id goes into the record before the insert. The parameter rows are built
        // before the record is moved into WriteOne, because they read its code and name.
        f->FOLDID = libraryId;
        TArchParameterList parameters = LibraryParameters(libraryId, groupFiveId, groupSixId, *f);
        const int folderResult =
            WriteOne(std::move(f), kModeInsert, &TDbpack::WriteFolders, *this, &TFOLDER::FOLDID);
        // A failed folder insert stops here, so no parameter rows are written for it.
        if (folderResult < 0)
            return scope.Finish(folderResult);
        const int parameterResult = WriteArchParameters(kModeInsert, parameters);
        // On success the chosen library id is returned. If the parameter insert fails, its error
        // is returned after the folder row has already been written.
        return scope.Finish(parameterResult < 0 ? parameterResult : libraryId);
    } catch (const std::exception&) {
        // Exceptions from the id searches or from either writer become kOtherDbError.
        return scope.Finish(kOtherDbError);
    }
}

int TDbpack::UpdateFolder(int who, int folderId, int masterId, int successorId, int lifeState,
                          const QString& code, const QString& name, const QString& par3,
                          const QString& par4, int order, int category)
{
    auto f = FolderRecord(who, masterId, successorId, lifeState, code, name, par3, par4, order,
                          category);
    f->FOLDID = folderId;
    // No library registration happens on update, even when the category is kLibraryCategory.
    return WriteOne(std::move(f), kModeUpdate, &TDbpack::WriteFolders, *this, &TFOLDER::FOLDID);
}

int TDbpack::NewTemplate(int who, int masterId, int successorId, int lifeState, const QString& code,
                         const QString& name, int order, int category, const QString& par3,
                         const QString& par4)
{
    // Same record as a folder, but written through WriteTemplates, and no category gets library
    // handling. Here order and category come before par3 and par4 in the argument list, unlike
    // NewFolder.
    return WriteOne(FolderRecord(who, masterId, successorId, lifeState, code, name, par3, par4,
                                 order, category),
                    kModeInsert, &TDbpack::WriteTemplates, *this, &TFOLDER::FOLDID);
}

int TDbpack::UpdateTemplate(int who, int templateId, int masterId, int successorId, int lifeState,
                            const QString& code, const QString& name, int order, int category,
                            const QString& par3, const QString& par4)
{
    auto f = FolderRecord(who, masterId, successorId, lifeState, code, name, par3, par4, order,
                          category);
    f->FOLDID = templateId;
    // Note the same argument order as NewTemplate, which differs from UpdateFolder's.
    return WriteOne(std::move(f), kModeUpdate, &TDbpack::WriteTemplates, *this, &TFOLDER::FOLDID);
}

// ---- owner groups and memberships ----

namespace {
std::unique_ptr<TOWNERS> OwnerRecord(int who, int masterFolderId, int ownerEmployeeId,
                                     const QString& name, int othersFolderLevel,
                                     int membersFolderLevel, int othersDocumentLevel,
                                     int membersDocumentLevel)
{
    // The two folder levels and the two document levels are stored as given, with who and when
    // taken now.
    auto o = std::make_unique<TOWNERS>();
    o->WRMASTER = masterFolderId;
    o->WREMPID = ownerEmployeeId;
    o->WRNAME = name;
    o->WRGFA = othersFolderLevel;
    o->WRLFA = membersFolderLevel;
    o->WRGDA = othersDocumentLevel;
    o->WRLDA = membersDocumentLevel;
    o->WRWHOID = who;
    o->WRWHENID = Clock::Now();
    return o;
}
} // namespace

int TDbpack::NewOwner(int who, int masterFolderId, int ownerEmployeeId, const QString& name,
                      int othersFolderLevel, int membersFolderLevel, int othersDocumentLevel,
                      int membersDocumentLevel)
{
    // Gives the new WRID, or the writer's negative error.
    return WriteOne(OwnerRecord(who, masterFolderId, ownerEmployeeId, name, othersFolderLevel,
                                membersFolderLevel, othersDocumentLevel, membersDocumentLevel),
                    kModeInsert, &TDbpack::WriteOwners, *this, &TOWNERS::WRID);
}

int TDbpack::UpdateOwner(int who, int ownerId, int ownerEmployeeId, const QString& name,
                         int othersFolderLevel, int membersFolderLevel, int othersDocumentLevel,
                         int membersDocumentLevel)
{
    // The master folder comes from the cached row, so an update cannot move an owner group to
    // another folder. Without a cache or a cached row, kMissingRecord is returned and nothing is
    // written.
    const TOWNERS* cached = OwnerCache ? OwnerCache->FindById(ownerId) : nullptr;
    if (cached == nullptr)
        return kMissingRecord;
    auto o = OwnerRecord(who, cached->WRMASTER, ownerEmployeeId, name, othersFolderLevel,
                         membersFolderLevel, othersDocumentLevel, membersDocumentLevel);
    o->WRID = ownerId;
    return WriteOne(std::move(o), kModeUpdate, &TDbpack::WriteOwners, *this, &TOWNERS::WRID);
}

int TDbpack::NewOwnership(int who, int memberEmployeeId, int ownerId)
{
    // Links the member employee to the owner group. The value returned on success is the record's
    // WSMASTERID member as it stands after the write.
    auto o = std::make_unique<TOWNERSHIPS>();
    o->WSMASTESSNS = memberEmployeeId;
    o->WSWRID = ownerId;
    o->WSWHOID = who;
    o->WSWHENID = Clock::Now();
    return WriteOne(std::move(o), kModeInsert, &TDbpack::WriteOwnerships, *this,
                    &TOWNERSHIPS::WSMASTERID);
}

// ---- stamps ----

namespace {
std::unique_ptr<TSTAMPATTRS> StampRecord(int who, int masterId, int masterKind, int groupPage,
                                         int pageOrder, int labelId, int valueId, int positionId,
                                         int functionId, int actorId, TDateTime dueDate,
                                         TDateTime actionDate)
{
    // Who and when go into STSETBYID and STSETWHEN. The due and action dates are stored as passed.
    auto s = std::make_unique<TSTAMPATTRS>();
    s->STMASTERID = masterId;
    s->STMASTESSNS = masterKind;
    s->STGRPPAGE = groupPage;
    s->STPAGEORDR = pageOrder;
    s->STLABELID = labelId;
    s->STATRVALUEID = valueId;
    s->STPOSITIONID = positionId;
    s->STFUNCTID = functionId;
    s->STACTORID = actorId;
    s->STDUEDATE = dueDate;
    s->STACTDATE = actionDate;
    s->STSETBYID = who;
    s->STSETWHEN = Clock::Now();
    return s;
}
} // namespace

int TDbpack::NewStamp(int who, int masterId, int masterKind, int groupPage, int pageOrder,
                      int labelId, int valueId, int positionId, int functionId, int actorId,
                      TDateTime dueDate, TDateTime actionDate)
{
    // Gives the new STATTRID, or the writer's negative error.
    return WriteOne(StampRecord(who, masterId, masterKind, groupPage, pageOrder, labelId, valueId,
                                positionId, functionId, actorId, dueDate, actionDate),
                    kModeInsert, &TDbpack::WriteStamps, *this, &TSTAMPATTRS::STATTRID);
}

int TDbpack::UpdateStamp(int who, int stampId, int masterId, int masterKind, int groupPage,
                         int pageOrder, int labelId, int valueId, int positionId, int functionId,
                         int actorId, TDateTime dueDate, TDateTime actionDate)
{
    auto s = StampRecord(who, masterId, masterKind, groupPage, pageOrder, labelId, valueId,
                         positionId, functionId, actorId, dueDate, actionDate);
    // Every column is rewritten from the arguments, including both dates.
    s->STATTRID = stampId;
    return WriteOne(std::move(s), kModeUpdate, &TDbpack::WriteStamps, *this,
                    &TSTAMPATTRS::STATTRID);
}

// ---- personal rights ----

namespace {
std::unique_ptr<TTEAMS> TeamRecord(int who, int masterId, int masterKind, int employeeId,
                                   int folderLevel, int documentLevel)
{
    // Folder and document levels are stored as given, with who and when taken now.
    auto t = std::make_unique<TTEAMS>();
    t->TMMASTERID = masterId;
    t->TMMASTESSNS = masterKind;
    t->TMEMPID = employeeId;
    t->TMPFA = folderLevel;
    t->TMPDA = documentLevel;
    t->TMWHOID = who;
    t->TMWHEN = Clock::Now();
    return t;
}
} // namespace

int TDbpack::NewTeam(int who, int masterId, int masterKind, int employeeId, int folderLevel,
                     int documentLevel)
{
    // Gives the new TMID, or the writer's negative error.
    return WriteOne(TeamRecord(who, masterId, masterKind, employeeId, folderLevel, documentLevel),
                    kModeInsert, &TDbpack::WriteTeams, *this, &TTEAMS::TMID);
}

int TDbpack::UpdateTeam(int who, int teamId, int folderLevel, int documentLevel)
{
    // Master, master kind and employee are copied from the cached row, so only the two levels can
    // change. If the row is not cached, kMissingRecord is returned.
    const TTEAMS* cached = TeamCache ? TeamCache->FindById(teamId) : nullptr;
    if (cached == nullptr)
        return kMissingRecord;
    auto t = TeamRecord(who, cached->TMMASTERID, cached->TMMASTESSNS, cached->TMEMPID, folderLevel,
                        documentLevel);
    t->TMID = teamId;
    return WriteOne(std::move(t), kModeUpdate, &TDbpack::WriteTeams, *this, &TTEAMS::TMID);
}

// ---- viewer registrations ----

namespace {
std::unique_ptr<TSHOWTYPE> ShowTypeRecord(const QString& machine, int clientId,
                                          const QString& extension, int kind,
                                          const QString& command, const QString& editor)
{
    // This record has no who or when columns to fill.
    auto s = std::make_unique<TSHOWTYPE>();
    s->SHMACHINE = machine;
    s->SHCLIENTID = clientId;
    s->SHEXTENT = extension;
    s->SHKIND = kind;
    s->SHCOMMAND = command;
    s->SHEDEDITOR = editor;
    return s;
}
} // namespace

int TDbpack::NewShowType(int /*who: the table records nobody*/, const QString& machine,
                         int clientId, const QString& extension, int kind, const QString& command,
                         const QString& editor)
{
    // The who argument is ignored. The result is the new SHID, or the writer's negative error.
    return WriteOne(ShowTypeRecord(machine, clientId, extension, kind, command, editor),
                    kModeInsert, &TDbpack::WriteShowTypes, *this, &TSHOWTYPE::SHID);
}

int TDbpack::UpdateShowType(int /*who*/, int showTypeId, int clientId, int kind,
                            const QString& command, const QString& editor)
{
    // The extension comes from the cached row and cannot change. If the row is not cached,
    // kMissingRecord is returned.
    const TSHOWTYPE* cached = ShowTypeCache ? ShowTypeCache->FindById(showTypeId) : nullptr;
    if (cached == nullptr)
        return kMissingRecord;
    // The machine column is always replaced with the current host: HostName when it is set, or
    // else the name from HostNameSeam. It does not keep the value the row had before.
    const QString machine = HostName.isEmpty() ? vardomel::HostNameSeam::HostName() : HostName;
    auto s = ShowTypeRecord(machine, clientId, cached->SHEXTENT, kind, command, editor);
    s->SHID = showTypeId;
    return WriteOne(std::move(s), kModeUpdate, &TDbpack::WriteShowTypes, *this, &TSHOWTYPE::SHID);
}
