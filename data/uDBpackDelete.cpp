// Deleting records: the generic row delete, the single-row deletes on cached records and the
// cascades for documents, folders, templates, employees, owner groups and departments.
//
// Every cascade first collects the table slots it will delete (through the tables' hash
// indexes), then deletes them and saves each affected table once. Body files go last, after
// the tables are written, so a failed save never leaves rows that name removed files.

#include "data/uDBpack.h"

#include "data/uBodyFiles.h"
#include "data/uDmFiles.h"
#include "data/uTranslate.h"
#include "platform/core/folderhandle.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <unordered_set>

using vardomel::DataSetError;
using vardomel::Table;

namespace {

// Deletes rows through a two-phase DeletionPlan: starting ids are queued, Expand follows each
// cascade and gathers table slots and body-file paths, and Execute deletes those slots and saves
// each affected table once. RunDeletion wraps every operation in an OperationScope, turns
// DataSetError or other std::exception into kOtherDbError, and afterwards either removes the body
// files itself or appends them to collectedBodies_. The public methods check their arguments, then
// pass RunDeletion a lambda that seeds the plan. A negative result from that lambda stops the
// operation before any row or file is touched.
constexpr int kLibraryState = 1501;
constexpr int kDomainState = 1502;
constexpr int kLockedState = 1504;
constexpr int kFolderTemplateState = 1511;
constexpr int kDocumentTemplateState = 1512;
constexpr int kTemplateSubFolderState = 1513;
constexpr int kTemplateInnerDocumentState = 1514;
constexpr int kFolderShortcutState = 1523;
constexpr int kDocumentShortcutState = 1524;
constexpr int kIndexState = 1531;

// Maps a file list position to the table code that SaveTable takes. Several positions share one
// code: a row removed from the documents, text or thumbnail file all lead to saving
// DOCUMENTS_CODE. Positions not listed give 0.
int TableCodeOfFile(int position)
{
    switch (position) {
    case TdmFiles::ARCHPARAMETERS_FILE:
        return TDbpack::ARCHPARAMETERS_CODE;
    case TdmFiles::ATTRIBUTES_FILE:
        return TDbpack::ATTRIBUTES_CODE;
    case TdmFiles::DEPTMENTS_FILE:
        return TDbpack::DEPTMENTS_CODE;
    case TdmFiles::DOCUMENTS_FILE:
    case TdmFiles::TEXTDOCS_FILE:
    case TdmFiles::TXTHUMBS_FILE:
        return TDbpack::DOCUMENTS_CODE;
    case TdmFiles::EMPLOYEES_FILE:
        return TDbpack::EMPLOYEES_CODE;
    case TdmFiles::FOLDERS_FILE:
        return TDbpack::FOLDERS_CODE;
    case TdmFiles::OWNERS_FILE:
        return TDbpack::OWNERS_CODE;
    case TdmFiles::OWNERSHIPS_FILE:
        return TDbpack::OWNERSHIPS_CODE;
    case TdmFiles::STAMPATTRS_FILE:
        return TDbpack::STAMPATTRS_CODE;
    case TdmFiles::SHOWTYPES_FILE:
        return TDbpack::SHOWTYPES_CODE;
    case TdmFiles::TEAMS_FILE:
        return TDbpack::TEAMS_CODE;
    case TdmFiles::TEMPLDOCS_FILE:
    case TdmFiles::TEMPLBODIES_FILE:
        return TDbpack::TEMPLDOCS_CODE;
    case TdmFiles::TEMPLATES_FILE:
        return TDbpack::TEMPLATES_CODE;
    default:
        return 0;
    }
}

// A linear scan, which is enough for the one or two states each caller passes.
bool IsOneOf(int value, std::initializer_list<int> choices)
{
    return std::find(choices.begin(), choices.end(), value) != choices.end();
}

// Ids to visit, each once: a cascade that meets an id again (a cycle in damaged data, or a
// shortcut reached twice) does not walk it again.
class IdQueue
{
public:
    // seen_ keeps every id ever added, including ids already taken, so an id enters the queue once
    // per plan. For example, Add(7), Take() gives 7, and a later Add(7) does nothing.
    void Add(int id)
    {
        if (seen_.insert(id).second)
            pending_.push_back(id);
    }
    bool Empty() const { return pending_.empty(); }
    // Precondition: not Empty. Ids come off the back, so the walk is depth-first. Collection only
    // inserts into sets, so the order does not change the final plan.
    int Take()
    {
        const int id = pending_.back();
        pending_.pop_back();
        return id;
    }

private:
    std::unordered_set<int> seen_;
    std::vector<int> pending_;
};

} // namespace

// The rows and body files one delete operation removes. Collecting changes nothing; Execute
// deletes the rows and marks their tables for saving.
class TDbpack::DeletionPlan
{
public:
    // blobFolder is the root from which BodyFiles builds every body-file path this plan lists.
    DeletionPlan(TdmFiles& files, QString blobFolder)
        : files_(files), blobFolder_(std::move(blobFolder))
    {
    }

    // These only queue ids; nothing is looked up until Expand runs.
    void AddDocument(int id) { documents_.Add(id); }
    void AddTemplateDocument(int id) { templateDocuments_.Add(id); }
    void AddFolder(int id) { folders_.Add(id); }
    void AddTemplate(int id) { templates_.Add(id); }
    void AddOwnerGroup(int id) { ownerGroups_.Add(id); }

    // Walks the cascades until every collected object has given its dependants.
    void Expand()
    {
        // Each Collect call may queue ids in any of the five queues, so the loop runs until all of
        // them are empty. It ends because each IdQueue accepts an id only once.
        while (!folders_.Empty() || !templates_.Empty() || !documents_.Empty() ||
               !templateDocuments_.Empty() || !ownerGroups_.Empty()) {
            // Folders are drained first, then templates, documents, template documents and owner
            // groups.
            if (!folders_.Empty())
                CollectFolder(folders_.Take());
            else if (!templates_.Empty())
                CollectTemplate(templates_.Take());
            else if (!documents_.Empty())
                CollectDocument(documents_.Take());
            else if (!templateDocuments_.Empty())
                CollectTemplateDocument(templateDocuments_.Take());
            else
                CollectOwnerGroup(ownerGroups_.Take());
        }
    }

    // Every row whose column holds value (and, when given, whose kind column holds kind);
    // returns how many there are.
    int AddRowsWhere(int position, const char* column, int value, const char* kindColumn = nullptr,
                     int kind = 0)
    {
        // The returned count includes matching slots that were already planned, because added
        // grows whether or not the insert was new. This lets CollectDocument see a thumbnail row
        // that another path already planned.
        const Table& table = TableAt(position);
        // -1 means no kind filter, so every row matching column and value is taken.
        const int kindField = kindColumn ? Field(table, kindColumn) : -1;
        int added = 0;
        for (int slot : table.Find(Field(table, column), value)) {
            if (kindField < 0 || table.AsInteger(slot, kindField) == kind) {
                slots_[position].insert(slot);
                ++added;
            }
        }
        return added;
    }

    // The first row with this id that is not planned already; false when there is none.
    bool AddFirstRow(int position, const char* idColumn, int id)
    {
        // Each call plans at most one more row with this id. Two listed records that share an id,
        // such as ownerships keyed by WSMASTERID, therefore remove two different rows. A false
        // result tells DeleteListed to skip dependants, so body files are not listed twice.
        const Table& table = TableAt(position);
        std::set<int>& planned = slots_[position];
        for (int slot : table.Find(Field(table, idColumn), id)) {
            if (planned.insert(slot).second)
                return true;
        }
        return false;
    }

    void AddBodyFile(const QString& path) { bodyFiles_ << path; }
    // A thumbnail's file is named only when its row says there is one.
    void AddDocumentBodyFiles(int documentId, bool hasThumbnail)
    {
        // The document body path is always listed. The thumbnail path is listed only when the
        // caller found a thumbnail row.
        AddBodyFile(BodyFiles::DocumentBodyFile(blobFolder_, documentId));
        if (hasThumbnail)
            AddBodyFile(BodyFiles::ThumbnailFile(blobFolder_, documentId));
    }
    void AddTemplateBodyFile(int templateDocumentId)
    {
        AddBodyFile(BodyFiles::TemplateBodyFile(blobFolder_, templateDocumentId));
    }

    // Deletes the planned rows and saves each table that lost rows.
    void Execute(TDbpack& pack)
    {
        // A slot that is no longer live is skipped, and its table is not marked for saving because
        // of it. All deletions happen before any save.
        std::set<int> codes;
        for (const auto& [position, slots] : slots_) {
            Table& table = TableAt(position);
            for (int slot : slots) {
                if (table.IsLive(slot)) {
                    table.DeleteRow(slot);
                    codes.insert(TableCodeOfFile(position));
                }
            }
        }
        // Each table code is saved once, in ascending order, however many rows it lost.
        for (int code : codes)
            pack.SaveTable(code);
    }

    const QStringList& BodyFilesToRemove() const { return bodyFiles_; }

private:
    Table& TableAt(int position) { return files_.TableOf(position); }
    static int Field(const Table& table, const char* column)
    {
        return table.RequireField(QString::fromLatin1(column));
    }

    // Ids from the rows whose column holds value and whose state column is one of states.
    std::vector<int> IdsWhere(int position, const char* idColumn, const char* column, int value,
                              const char* stateColumn, std::initializer_list<int> states)
    {
        // Returns only the ids of rows whose state column holds one of states. Rows in other
        // states with the same value are left out and are not walked.
        Table& table = TableAt(position);
        const int field = Field(table, column);
        // Templates are found by columns that are not among the loaded indexes; adding one
        // keeps repeated lookups linear.
        table.AddIndex(table.Fields()[field].name);
        const int idField = Field(table, idColumn);
        const int stateField = Field(table, stateColumn);
        std::vector<int> ids;
        for (int slot : table.Find(field, value)) {
            if (IsOneOf(table.AsInteger(slot, stateField), states))
                ids.push_back(table.AsInteger(slot, idField));
        }
        return ids;
    }

    // Returns -1 when no row has this id. -1 matches none of the state constants, so no
    // state-specific cascade runs.
    int StateOf(int position, const char* idColumn, int id, const char* stateColumn)
    {
        const Table& table = TableAt(position);
        const int slot = table.FindFirst(Field(table, idColumn), id);
        return slot < 0 ? -1 : table.AsInteger(slot, Field(table, stateColumn));
    }

    void AddAttributesAndStamps(int masterId, int ownerKind)
    {
        // Filtering by ownerKind limits the deletion to attribute and stamp rows that belong to
        // this kind of object. Rows of other object kinds with the same master id are kept.
        AddRowsWhere(TdmFiles::ATTRIBUTES_FILE, "ATRMASTERID", masterId, "ATRMASTESSNS", ownerKind);
        AddRowsWhere(TdmFiles::STAMPATTRS_FILE, "STMASTERID", masterId, "STMASTESSNS", ownerKind);
    }

    void CollectDocument(int id)
    {
        // Team rows are filtered by kind, like attributes. Text and thumbnail rows are keyed
        // directly by the document id.
        AddRowsWhere(TdmFiles::TEAMS_FILE, "TMMASTERID", id, "TMMASTESSNS", kDocumentObject);
        AddRowsWhere(TdmFiles::TEXTDOCS_FILE, "TEXTDOCSID", id);
        const bool hasThumbnail = AddRowsWhere(TdmFiles::TXTHUMBS_FILE, "THMBID", id) > 0;
        AddRowsWhere(TdmFiles::DOCUMENTS_FILE, "DOCID", id);
        AddAttributesAndStamps(id, kDocumentObject);
        AddDocumentBodyFiles(id, hasThumbnail);
    }

    void CollectTemplateDocument(int id)
    {
        // Only a row in the document-template state has shortcut rows that point to it through
        // TMDCSUCSORID. Those shortcuts are queued, so their own rows, bodies and attributes are
        // removed too. A shortcut's row fails this state check, so nothing is followed from it.
        if (StateOf(TdmFiles::TEMPLDOCS_FILE, "TMDCID", id, "TMDCLIFESTUS") ==
            kDocumentTemplateState) {
            for (int shortcut : IdsWhere(TdmFiles::TEMPLDOCS_FILE, "TMDCID", "TMDCSUCSORID", id,
                                         "TMDCLIFESTUS", {kDocumentShortcutState}))
                AddTemplateDocument(shortcut);
        }
        // The template body path is listed even when no TEMPLBODIES row was found.
        AddRowsWhere(TdmFiles::TEMPLBODIES_FILE, "TMBDID", id);
        AddRowsWhere(TdmFiles::TEMPLDOCS_FILE, "TMDCID", id);
        AddAttributesAndStamps(id, kTemplateDocumentObject);
        AddTemplateBodyFile(id);
    }

    void CollectFolder(int id)
    {
        // The state is read before anything is planned. Planning does not delete anything, so the
        // folder row is still there to be read.
        const int state = StateOf(TdmFiles::FOLDERS_FILE, "FOLDID", id, "FOLDLIFESTTUS");
        AddRowsWhere(TdmFiles::TEAMS_FILE, "TMMASTERID", id, "TMMASTESSNS", kFolderObject);
        // Owner groups whose WRMASTER is this folder are queued. Through CollectOwnerGroup their
        // ownership rows go as well.
        for (int group : ColumnWhere(TdmFiles::OWNERS_FILE, "WRID", "WRMASTER", id))
            AddOwnerGroup(group);
        for (int document : ColumnWhere(TdmFiles::DOCUMENTS_FILE, "DOCID", "DOCFOLDID", id))
            AddDocument(document);
        // Child ids of 0 or below are not queued.
        for (int child : ColumnWhere(TdmFiles::FOLDERS_FILE, "FOLDID", "FOLDMASTERID", id)) {
            if (child > 0)
                AddFolder(child);
        }
        // Only folders in the library or domain state are searched for top-level folder templates,
        // indexes and document templates.
        if (state == kLibraryState || state == kDomainState) {
            for (int templ : IdsWhere(TdmFiles::TEMPLATES_FILE, "TEMPLID", "TEMPLMASTERID", id,
                                      "TEMPLLIFESTTUS", {kFolderTemplateState, kIndexState}))
                AddTemplate(templ);
            for (int document : IdsWhere(TdmFiles::TEMPLDOCS_FILE, "TMDCID", "TMDCFOLDID", id,
                                         "TMDCLIFESTUS", {kDocumentTemplateState}))
                AddTemplateDocument(document);
        }
        AddRowsWhere(TdmFiles::FOLDERS_FILE, "FOLDID", id);
        AddAttributesAndStamps(id, kFolderObject);
    }

    void CollectTemplate(int id)
    {
        // A folder template or template subfolder gives up its inner documents and document
        // shortcuts (by TMDCFOLDID), and its subfolders and folder shortcuts (by TEMPLMASTERID). A
        // folder template also gives up the folder shortcuts that point to it. An index gives up
        // the templates filed under it, so deleting an index also removes each such template and,
        // through it, that template's contents.
        const int state = StateOf(TdmFiles::TEMPLATES_FILE, "TEMPLID", id, "TEMPLLIFESTTUS");
        if (state == kFolderTemplateState || state == kTemplateSubFolderState) {
            for (int document :
                 IdsWhere(TdmFiles::TEMPLDOCS_FILE, "TMDCID", "TMDCFOLDID", id, "TMDCLIFESTUS",
                          {kTemplateInnerDocumentState, kDocumentShortcutState}))
                AddTemplateDocument(document);
            for (int templ :
                 IdsWhere(TdmFiles::TEMPLATES_FILE, "TEMPLID", "TEMPLMASTERID", id,
                          "TEMPLLIFESTTUS", {kTemplateSubFolderState, kFolderShortcutState}))
                AddTemplate(templ);
        }
        if (state == kFolderTemplateState) {
            for (int shortcut : IdsWhere(TdmFiles::TEMPLATES_FILE, "TEMPLID", "TEMPSUCSORID", id,
                                         "TEMPLLIFESTTUS", {kFolderShortcutState}))
                AddTemplate(shortcut);
        }
        if (state == kIndexState) {
            for (int document :
                 IdsWhere(TdmFiles::TEMPLDOCS_FILE, "TMDCID", "TMDCKINDID", id, "TMDCLIFESTUS",
                          {kDocumentTemplateState, kTemplateInnerDocumentState}))
                AddTemplateDocument(document);
            for (int templ :
                 IdsWhere(TdmFiles::TEMPLATES_FILE, "TEMPLID", "TEMPLCATEGORY", id,
                          "TEMPLLIFESTTUS", {kFolderTemplateState, kTemplateSubFolderState}))
                AddTemplate(templ);
        }
        AddRowsWhere(TdmFiles::TEMPLATES_FILE, "TEMPLID", id);
        AddAttributesAndStamps(id, kTemplateObject);
    }

    void CollectOwnerGroup(int id)
    {
        // The group's ownership rows are planned with its own row, so no ownership is left naming
        // a removed group.
        AddRowsWhere(TdmFiles::OWNERSHIPS_FILE, "WSWRID", id);
        AddRowsWhere(TdmFiles::OWNERS_FILE, "WRID", id);
    }

    // The idColumn values of the rows whose column holds value.
    std::vector<int> ColumnWhere(int position, const char* idColumn, const char* column, int value)
    {
        const Table& table = TableAt(position);
        const int idField = Field(table, idColumn);
        std::vector<int> ids;
        for (int slot : table.Find(Field(table, column), value))
            ids.push_back(table.AsInteger(slot, idField));
        return ids;
    }

    TdmFiles& files_;
    QString blobFolder_;
    IdQueue folders_;
    IdQueue templates_;
    IdQueue documents_;
    IdQueue templateDocuments_;
    IdQueue ownerGroups_;
    // std::map keeps Execute in position order. Each std::set drops slots reached by more than one
    // path.
    std::map<int, std::set<int>> slots_; // file list position -> slots to delete
    QStringList bodyFiles_;
};

// Returns the result of the collect lambda as passed through scope.Finish, or kOtherDbError when
// collection, planning or execution throws.
template <typename Collect> int TDbpack::RunDeletion(Collect collect)
{
    // Bodies handed to the caller are removed after the rows' save, outside its commit: a
    // crash between the two leaves only body files that no row names. Otherwise they go with
    // the commit, which a start finishes.
    const bool handedOver = scopeDepth_ == 0 && collectedBodies_ != nullptr;
    // handedOver is computed above from scopeDepth_ and collectedBodies_ before this call's
    // OperationScope is constructed.
    OperationScope scope(*this);
    QStringList bodyFiles;
    int result = 0;
    try {
        // The plan is built inside the try, so a failure while looking up any table or column
        // becomes kOtherDbError rather than escaping.
        DeletionPlan plan(files_, BlobFolder);
        // A negative result, such as kMissingRecord from DeleteEmployee, skips Expand and Execute.
        // No rows change and bodyFiles stays empty.
        result = collect(plan);
        if (result >= 0) {
            plan.Expand();
            plan.Execute(*this);
            bodyFiles = plan.BodyFilesToRemove();
        }
    } catch (const DataSetError&) {
        result = kOtherDbError;
    } catch (const std::exception&) {
        result = kOtherDbError;
    }
    if (result >= 0 && !handedOver)
        RemoveFilesAfterSave(bodyFiles);
    // Finish may replace the result. Bodies are handed over only when the final result is still
    // non-negative, so a failed finish leaves them where they are.
    result = scope.Finish(result);
    if (result >= 0 && handedOver)
        *collectedBodies_ += bodyFiles;
    return result;
}

// Returns how many files could not be removed. A file that is already gone (ENOENT) is not
// counted. When a folder cannot be opened, every file in it counts as failed. progress runs after
// each file, whether it succeeded or failed.
int TDbpack::RemoveBodyFiles(const QStringList& files,
                             const std::function<void(int done, int total)>& progress)
{
    std::map<QString, vardomel::FolderHandle> folders;
    int failed = 0;
    int done = 0;
    for (const QString& file : files) {
        // For "a/b/7" the folder is "a/b" and the name is "7". For a bare "7", slash is -1, the
        // folder is "." and mid(0) gives the whole name.
        const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
        const QString folderPath = slash < 0 ? QStringLiteral(".") : file.left(slash);
        auto folder = folders.find(folderPath);
        if (folder == folders.end())
            folder = folders.emplace(folderPath, vardomel::FolderHandle(folderPath)).first;
        if (!folder->second.IsOpen() ||
            (!folder->second.Remove(file.mid(slash + 1)) && errno != ENOENT))
            ++failed;
        if (progress)
            progress(++done, int(files.size()));
    }
    // Each open folder is synced once after all removals, not once per file.
    for (const auto& [path, folder] : folders) {
        if (folder.IsOpen())
            folder.Sync();
    }
    return failed;
}

// ---- the generic row delete ----

namespace {

// Where DeleteRecords finds the row of each record class.
struct RecordTable
{
    // A position of 0 means the record class does not match kind, and the record is skipped.
    int position; // file list position; 0 skips the record
    const char* idColumn;
};

// Record classes that map to a single table ignore kind.
RecordTable TableOfRecord(const TARCHPARAMETERS&, int)
{
    return {TdmFiles::ARCHPARAMETERS_FILE, "PARAID"};
}
RecordTable TableOfRecord(const TATTRIBUTES&, int)
{
    return {TdmFiles::ATTRIBUTES_FILE, "ATRID"};
}
RecordTable TableOfRecord(const TDEPTMENT&, int)
{
    return {TdmFiles::DEPTMENTS_FILE, "DEPTID"};
}
// A TDOCUMENT names either a document or a template document, depending on kind. Any other kind
// skips the record without an error.
RecordTable TableOfRecord(const TDOCUMENT&, int kind)
{
    if (kind == TDbpack::kDocumentRecord)
        return {TdmFiles::DOCUMENTS_FILE, "DOCID"};
    if (kind == TDbpack::kTemplateDocumentRecord)
        return {TdmFiles::TEMPLDOCS_FILE, "TMDCID"};
    return {0, nullptr};
}
RecordTable TableOfRecord(const TEMPLOYEE&, int)
{
    return {TdmFiles::EMPLOYEES_FILE, "EMPID"};
}
RecordTable TableOfRecord(const TFOLDER&, int kind)
{
    if (kind == TDbpack::kFolderRecord)
        return {TdmFiles::FOLDERS_FILE, "FOLDID"};
    if (kind == TDbpack::kTemplateRecord)
        return {TdmFiles::TEMPLATES_FILE, "TEMPLID"};
    return {0, nullptr};
}
RecordTable TableOfRecord(const TOWNERS&, int)
{
    return {TdmFiles::OWNERS_FILE, "WRID"};
}
RecordTable TableOfRecord(const TOWNERSHIPS&, int)
{
    // WSMASTERID is not unique here. AddFirstRow therefore removes one matching row per listed
    // record.
    return {TdmFiles::OWNERSHIPS_FILE, "WSMASTERID"};
}
RecordTable TableOfRecord(const TSTAMPATTRS&, int)
{
    return {TdmFiles::STAMPATTRS_FILE, "STATTRID"};
}
RecordTable TableOfRecord(const TSHOWTYPE&, int)
{
    return {TdmFiles::SHOWTYPES_FILE, "SHID"};
}
RecordTable TableOfRecord(const TTEAMS&, int)
{
    return {TdmFiles::TEAMS_FILE, "TMID"};
}

int IdOf(const TARCHPARAMETERS& r)
{
    return r.PARAID;
}
int IdOf(const TATTRIBUTES& r)
{
    return r.ATRID;
}
int IdOf(const TDEPTMENT& r)
{
    return r.DEPTID;
}
int IdOf(const TDOCUMENT& r)
{
    return r.DOCID;
}
int IdOf(const TEMPLOYEE& r)
{
    return r.EMPID;
}
int IdOf(const TFOLDER& r)
{
    return r.FOLDID;
}
int IdOf(const TOWNERS& r)
{
    return r.WRID;
}
int IdOf(const TOWNERSHIPS& r)
{
    return r.WSMASTERID;
}
int IdOf(const TSTAMPATTRS& r)
{
    return r.STATTRID;
}
int IdOf(const TSHOWTYPE& r)
{
    return r.SHID;
}
int IdOf(const TTEAMS& r)
{
    return r.TMID;
}

// The list holds smart pointers. Their raw pointers stay valid while the list is alive, which
// covers the whole delete call.
template <typename List> auto RecordPointers(const List& list)
{
    std::vector<const typename List::value_type::element_type*> records;
    records.reserve(list.size());
    for (const auto& record : list)
        records.push_back(record.get());
    return records;
}

// When FindById finds nothing, the vector is empty. DeleteListed then plans nothing, and the
// result is whatever scope.Finish makes of 0.
template <typename List> auto CachedRecord(const List& cache, int id)
{
    std::vector<const typename List::value_type::element_type*> records;
    if (const auto* record = cache.FindById(id))
        records.push_back(record);
    return records;
}

} // namespace

// Unlike the cascades, this removes only the listed rows and their direct dependants. Those are
// text and thumbnail rows plus body files for documents, the body row and file for template
// documents, and all ownerships for owner groups. Attributes, stamps and teams of the listed
// objects stay.
template <typename Record>
int TDbpack::DeleteListed(int kind, const std::vector<const Record*>& records)
{
    return RunDeletion([&](DeletionPlan& plan) {
        for (const Record* record : records) {
            if (record == nullptr)
                continue;
            const RecordTable table = TableOfRecord(*record, kind);
            if (table.position == 0)
                continue;
            const int id = IdOf(*record);
            // A record with no unplanned row is skipped whole. This happens when it is not in the
            // table, or when an earlier record in the list already took its row.
            if (!plan.AddFirstRow(table.position, table.idColumn, id))
                continue;
            if (table.position == TdmFiles::DOCUMENTS_FILE) {
                plan.AddFirstRow(TdmFiles::TEXTDOCS_FILE, "TEXTDOCSID", id);
                // The thumbnail file is listed only if a thumbnail row was planned here.
                const bool hasThumbnail = plan.AddFirstRow(TdmFiles::TXTHUMBS_FILE, "THMBID", id);
                plan.AddDocumentBodyFiles(id, hasThumbnail);
            } else if (table.position == TdmFiles::TEMPLDOCS_FILE) {
                plan.AddFirstRow(TdmFiles::TEMPLBODIES_FILE, "TMBDID", id);
                plan.AddTemplateBodyFile(id);
            } else if (table.position == TdmFiles::OWNERS_FILE) {
                // An owner group takes all of its ownership rows, not just the first.
                plan.AddRowsWhere(TdmFiles::OWNERSHIPS_FILE, "WSWRID", id);
            }
        }
        return 0;
    });
}

int TDbpack::DeleteRecords(int kind, const TArchParameterList& list)
{
    return DeleteListed(kind, RecordPointers(list));
}
int TDbpack::DeleteRecords(int kind, const TAttributeList& list)
{
    return DeleteListed(kind, RecordPointers(list));
}
int TDbpack::DeleteRecords(int kind, const TDeptmentList& list)
{
    return DeleteListed(kind, RecordPointers(list));
}
int TDbpack::DeleteRecords(int kind, const TDocumentList& list)
{
    return DeleteListed(kind, RecordPointers(list));
}
int TDbpack::DeleteRecords(int kind, const TEmployeeList& list)
{
    return DeleteListed(kind, RecordPointers(list));
}
int TDbpack::DeleteRecords(int kind, const TFolderList& list)
{
    return DeleteListed(kind, RecordPointers(list));
}
int TDbpack::DeleteRecords(int kind, const TOwnerList& list)
{
    return DeleteListed(kind, RecordPointers(list));
}
int TDbpack::DeleteRecords(int kind, const TOwnershipList& list)
{
    return DeleteListed(kind, RecordPointers(list));
}
int TDbpack::DeleteRecords(int kind, const TStampList& list)
{
    return DeleteListed(kind, RecordPointers(list));
}
int TDbpack::DeleteRecords(int kind, const TShowTypeList& list)
{
    return DeleteListed(kind, RecordPointers(list));
}
int TDbpack::DeleteRecords(int kind, const TTeamList& list)
{
    return DeleteListed(kind, RecordPointers(list));
}

// ---- single-row deletes on cached records ----

int TDbpack::DeleteAttribute(int, int attributeId, const TAttributeList& cache)
{
    // kind 0 is enough here, because kind is read only for documents and folders.
    return DeleteListed(0, CachedRecord(cache, attributeId));
}
int TDbpack::DeleteOwner(int, int ownerId, const TOwnerList& cache)
{
    return DeleteListed(0, CachedRecord(cache, ownerId));
}
int TDbpack::DeleteOwnership(int, int ownershipId, const TOwnershipList& cache)
{
    return DeleteListed(0, CachedRecord(cache, ownershipId));
}
int TDbpack::DeleteShowType(int, int showTypeId, const TShowTypeList& cache)
{
    return DeleteListed(0, CachedRecord(cache, showTypeId));
}
int TDbpack::DeleteStamp(int, int stampId, const TStampList& cache)
{
    return DeleteListed(0, CachedRecord(cache, stampId));
}
int TDbpack::DeleteTeam(int, int teamId, const TTeamList& cache)
{
    return DeleteListed(0, CachedRecord(cache, teamId));
}

// ---- cascades ----

QString TDbpack::TemplatePlanRefusalText(const QString& planName)
{
    // The refusal message is translated in two pieces with the plan name between them. The name is
    // empty when DeleteDocument could not read it.
    return Translate(QStringLiteral("Plan \"")) + planName +
           Translate(QStringLiteral(
               "\" is copied into the profile of every new domain and may not be removed."));
}

int TDbpack::DeleteDocument(int, int documentId, int kind)
{
    // A wrong kind is refused before any scope opens or any table is read.
    if (kind != kDocumentObject && kind != kTemplateDocumentObject)
        return kWrongParameters;
    // Only the ordinary document with this id is protected. A template document with the same id
    // number is deleted normally.
    if (kind == kDocumentObject && documentId == kTemplatePlanDocument) {
        // The file error is cleared before any lookup, so the reported failure is the only one
        // recorded.
        ClearFileError();
        QString name;
        try {
            const Table& documents = files_.TableOf(TdmFiles::DOCUMENTS_FILE);
            const int slot = documents.FindFirst(documents.RequireField(u"DOCID"), documentId);
            if (slot >= 0)
                name = documents.AsText(slot, documents.RequireField(u"DOCCODELOCAL"));
        } catch (const DataSetError&) {
        }
        return NoteFileFailure(kTemplatePlanKept, TemplatePlanRefusalText(name));
    }
    // The lambda runs synchronously inside RunDeletion, so capturing by reference is enough.
    return RunDeletion([&](DeletionPlan& plan) {
        if (kind == kDocumentObject)
            plan.AddDocument(documentId);
        else
            plan.AddTemplateDocument(documentId);
        return 0;
    });
}

int TDbpack::DeleteFolder(int, int folderId, int kind)
{
    if (kind != kFolderObject && kind != kTemplateObject)
        return kWrongParameters;
    return RunDeletion([&](DeletionPlan& plan) {
        // The same id is treated as a folder id or a template id, depending on kind.
        if (kind == kFolderObject)
            plan.AddFolder(folderId);
        else
            plan.AddTemplate(folderId);
        return 0;
    });
}

int TDbpack::DeleteOwnerGroup(int, int ownerId)
{
    // No checks are made. A group id with no rows plans nothing and still returns Finish(0).
    return RunDeletion([&](DeletionPlan& plan) {
        plan.AddOwnerGroup(ownerId);
        return 0;
    });
}

namespace {

// True when a folder or document is locked for editing (life state 1504) by the employee.
bool HoldsEditLock(TdmFiles& files, int employeeId)
{
    // This scans every live slot of both tables, so the cost grows with table size. NextLiveSlot
    // returns a value not below SlotCount when no live slot is left, which ends the loop.
    const struct
    {
        int position;
        const char* stateColumn;
        const char* whoColumn;
    } lockable[] = {{TdmFiles::FOLDERS_FILE, "FOLDLIFESTTUS", "FOLDTWHOID"},
                    {TdmFiles::DOCUMENTS_FILE, "DOCLIFESTUS", "DOCWHOID"}};
    for (const auto& entry : lockable) {
        const Table& table = files.TableOf(entry.position);
        const int stateField = table.RequireField(QString::fromLatin1(entry.stateColumn));
        const int whoField = table.RequireField(QString::fromLatin1(entry.whoColumn));
        for (int slot = table.NextLiveSlot(0); slot < table.SlotCount();
             slot = table.NextLiveSlot(slot + 1)) {
            if (table.AsInteger(slot, stateField) == kLockedState &&
                table.AsInteger(slot, whoField) == employeeId)
                return true;
        }
    }
    return false;
}

bool AnyRowWhere(TdmFiles& files, int position, const char* column, int value)
{
    const Table& table = files.TableOf(position);
    // This uses an indexed lookup, unlike HoldsEditLock's full scan.
    return table.FindFirst(table.RequireField(QString::fromLatin1(column)), value) >= 0;
}

} // namespace

int TDbpack::DeleteEmployee(int, int employeeId)
{
    // The checks run inside the scope, so a failed table or column lookup becomes kOtherDbError.
    return RunDeletion([&](DeletionPlan& plan) {
        const Table& employees = files_.TableOf(TdmFiles::EMPLOYEES_FILE);
        const int slot = employees.FindFirst(employees.RequireField(u"EMPID"), employeeId);
        // Checks run in this order, and each refusal returns before anything is planned: a missing
        // employee, the system user category, then managing an owner group or holding an edit
        // lock.
        if (slot < 0)
            return kMissingRecord;
        if (employees.AsInteger(slot, employees.RequireField(u"EMPMGR")) == kSystemUserCategory)
            return kSystemUserUnchangeable;
        if (AnyRowWhere(files_, TdmFiles::OWNERS_FILE, "WREMPID", employeeId) ||
            HoldsEditLock(files_, employeeId))
            return kGroupManagerNotDismissed;
        // The employee's team memberships and the ownership rows whose WSMASTESSNS equals the
        // employee id are removed with the employee row.
        plan.AddRowsWhere(TdmFiles::TEAMS_FILE, "TMEMPID", employeeId);
        plan.AddRowsWhere(TdmFiles::OWNERSHIPS_FILE, "WSMASTESSNS", employeeId);
        plan.AddRowsWhere(TdmFiles::EMPLOYEES_FILE, "EMPID", employeeId);
        return 0;
    });
}

int TDbpack::DeleteEmptyDepartment(int, int departmentId)
{
    // Departments below kFirstOrdinaryDepartment are refused before any scope opens.
    if (departmentId < kFirstOrdinaryDepartment)
        return kSystemObject;
    return RunDeletion([&](DeletionPlan& plan) {
        // Only an empty department is removed: no employee may name it, and it may have no child
        // departments. Nothing cascades from it.
        if (AnyRowWhere(files_, TdmFiles::EMPLOYEES_FILE, "EMPDEPTID", departmentId) ||
            AnyRowWhere(files_, TdmFiles::DEPTMENTS_FILE, "DEPTPARNTID", departmentId))
            return kDependentObjects;
        plan.AddRowsWhere(TdmFiles::DEPTMENTS_FILE, "DEPTID", departmentId);
        return 0;
    });
}
