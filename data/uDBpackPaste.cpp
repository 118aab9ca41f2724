// Copying objects: the copy-source loaders, which read one object with what hangs below it,
// and the paste operations, which write the copies with new ids and copy their body files.

#include "data/uDBpack.h"

#include "data/uBodyFiles.h"
#include "data/uDmFiles.h"
#include "data/uRecordLists.h"
#include "platform/core/parallelruns.h"

#include <algorithm>
#include <limits>
#include <optional>

using vardomel::Table;

namespace {

// Copies folders, templates and documents together with their attribute and stamp pages and their
// body files. Loaders read one object and its direct children; template-side rows are read through
// at most one shortcut. PasteFolders first walks the whole source tree with CheckPasteBodies,
// which checks every body file and records what to write in a PastePlan. PasteFolderTree then
// writes from that plan alone, so the source is read once. Body files are copied in two steps:
// they are staged first, then claimed, and claiming upserts their size rows before the tables are
// saved. A PasteTrail stack stops a template reached again through a shortcut from being pasted
// twice.
constexpr int kFolderKind = 1;
constexpr int kDocumentKind = 2;
constexpr int kTemplateKind = 3;
constexpr int kTemplateDocumentKind = 4;
// Clipboard kinds accepted by PasteAttributeOrStamp; any other kind finishes with 0.
constexpr int kAttributeClip = 3;
constexpr int kStampClip = 4;

// Life states given to new copies: kArchiveState on the folder side, kFolderInTemplateState and
// kDocumentInTemplateState on the template side; kTopTemplateState ends the ancestor walk in
// IsAncestor.
constexpr int kArchiveState = 1503;
constexpr int kTopTemplateState = 1511;
constexpr int kFolderInTemplateState = 1513;
constexpr int kDocumentInTemplateState = 1514;
constexpr int kTemplateShortcut = 1523;
constexpr int kTemplateDocumentShortcut = 1524;
// The order given to every object pasted below the top object of a paste.
constexpr int kBelowOrder = 999;

// The attribute page of an object kind; its stamps live on the page after it.
int AttributePage(int kind)
{
    // A template or template document uses page 12, with stamps on 13; a folder or document uses
    // page 2, with stamps on 3.
    return kind == kTemplateKind || kind == kTemplateDocumentKind ? 12 : 2;
}

bool IsTemplateSide(int kind)
{
    return kind == kTemplateKind || kind == kTemplateDocumentKind;
}

struct KindTable
{
    int file;
    const char* idColumn;
};

// The table of an object kind; file 0 for another kind.
KindTable TableOfKind(int kind)
{
    switch (kind) {
    case kFolderKind:
        return {TdmFiles::FOLDERS_FILE, "FOLDID"};
    case kDocumentKind:
        return {TdmFiles::DOCUMENTS_FILE, "DOCID"};
    case kTemplateKind:
        return {TdmFiles::TEMPLATES_FILE, "TEMPLID"};
    case kTemplateDocumentKind:
        return {TdmFiles::TEMPLDOCS_FILE, "TMDCID"};
    default:
        return {0, nullptr};
    }
}

int FieldOf(const Table& table, const char* column)
{
    return table.RequireField(QString::fromLatin1(column));
}

// The row slot of an object of that kind, -1 when missing or of another kind.
int SlotOfObject(TdmFiles& files, int kind, int id)
{
    // A kind without a table gives -1, so ObjectExists is false for it.
    const KindTable where = TableOfKind(kind);
    if (where.file == 0)
        return -1;
    const Table& table = files.TableOf(where.file);
    return table.FindFirst(FieldOf(table, where.idColumn), id);
}

bool ObjectExists(TdmFiles& files, int kind, int id)
{
    return SlotOfObject(files, kind, id) >= 0;
}

// Updates the body row of id, or appends one, with the size and extension.
void UpsertBodyRow(Table& rows, const char* keyColumn, const char* sizeColumn,
                   const char* extensionColumn, int id, qint64 size, const QString& extension)
{
    // The row is appended only when no row has the id yet; the size is clamped to int, so a
    // negative size is stored as 0 and one above INT_MAX as INT_MAX.
    const int key = FieldOf(rows, keyColumn);
    int slot = rows.FindFirst(key, id);
    if (slot < 0) {
        slot = rows.AppendRow();
        rows.SetInteger(slot, key, id);
    }
    rows.SetInteger(slot, FieldOf(rows, sizeColumn),
                    int(std::clamp<qint64>(size, 0, std::numeric_limits<int>::max())));
    rows.SetText(slot, FieldOf(rows, extensionColumn), extension);
}

// The slots of the rows of an owner's page (attributes or stamps), in the table's order,
// found through the owner column's index.
std::vector<int> OwnedRowSlots(const Table& rows, const char* master, const char* masterKind,
                               const char* page, int ownerId, int ownerKind, int pageNumber)
{
    // The index finds every row of the owner id; filtering on kind and page keeps a folder's rows
    // apart from a document's rows with the same id.
    const int kindField = FieldOf(rows, masterKind);
    const int pageField = FieldOf(rows, page);
    std::vector<int> slots;
    for (int slot : rows.Find(FieldOf(rows, master), ownerId)) {
        if (rows.AsInteger(slot, kindField) == ownerKind &&
            rows.AsInteger(slot, pageField) == pageNumber)
            slots.push_back(slot);
    }
    return slots;
}

// The record of a template or template document row, read through a shortcut (life state
// `shortcut`, target in the successor column); none for a missing row or target and for a
// shortcut to a shortcut.
template <typename Record, typename List>
std::unique_ptr<Record> ReadThroughShortcut(TDbpack& pack, int tableCode, const char* idColumn,
                                            int id, int Record::*state, int Record::*successor,
                                            int shortcut)
{
    // Selects the single row by id and copies the first record found, so the caller owns its own
    // record.
    auto readOne = [&](int wanted) -> std::unique_ptr<Record> {
        List found;
        pack.SelectByFilter(
            tableCode, QStringLiteral("%1 = %2").arg(QLatin1String(idColumn)).arg(wanted), found);
        return found.empty() || !found.front() ? nullptr : std::make_unique<Record>(*found.front());
    };
    std::unique_ptr<Record> record = readOne(id);
    // Only one shortcut is followed; a shortcut that leads to another shortcut yields no record,
    // so a chain of shortcuts can never loop here.
    if (record && (*record).*state == shortcut) {
        record = readOne((*record).*successor);
        if (record && (*record).*state == shortcut)
            record.reset();
    }
    return record;
}

} // namespace

// What a folder paste has on its way down: the templates being pasted (a shortcut back to
// one of them is skipped) and how deep it is.
struct TDbpack::PasteTrail
{
    // Used as a stack: CheckPasteBodies pushes a source before descending into its children and
    // pops it afterwards, so it holds only the current path.
    std::vector<int> sources;
};

// A folder or template of the source tree as the check before a paste found it: its record,
// its documents and the folders below it that the paste will write. The paste writes from
// it, so the source tree is read once.
struct TDbpack::PastePlan
{
    // Stays false when loading failed or the source was pasted before on this path; such a plan is
    // dropped by its parent and writes nothing.
    bool visited = false;
    TFOLDER source;
    TDocumentList documents;
    std::vector<PastePlan> subfolders;
};

namespace {

// A template reached again through a shortcut, or a tree deeper than any chain may be, is not
// pasted a second time.
bool PastedBefore(const std::vector<int>& sources, int folderId)
{
    // The depth cap also stops descent once the path reaches kMaxChainSteps entries, whatever the
    // ids.
    return std::find(sources.begin(), sources.end(), folderId) != sources.end() ||
           int(sources.size()) >= TDbpack::kMaxChainSteps;
}

} // namespace

int TDbpack::IsAncestor(int startId, int candidateId, int kind)
{
    // Only folder and template trees have parents to walk.
    if (kind != kFolderKind && kind != kTemplateKind)
        return kWrongParameters;
    // An object counts as its own ancestor, which lets PasteFolders refuse pasting a tree into
    // itself.
    if (startId == candidateId)
        return candidateId;
    try {
        const KindTable where = TableOfKind(kind);
        const Table& table = files_.TableOf(where.file);
        const int idField = FieldOf(table, where.idColumn);
        const int parentField =
            FieldOf(table, kind == kFolderKind ? "FOLDMASTERID" : "TEMPLMASTERID");
        const int stateField = kind == kTemplateKind ? FieldOf(table, "TEMPLLIFESTTUS") : -1;
        int current = startId;
        // The walk is bounded by kMaxChainSteps, so a parent cycle ends as kArchiveIntegrity
        // instead of looping.
        for (int step = 0; step < kMaxChainSteps; ++step) {
            const int slot = table.FindFirst(idField, current);
            if (slot < 0)
                return kArchiveIntegrity;
            int parent = table.AsInteger(slot, parentField);
            // A top template is treated as having the root 1 as its parent.
            if (stateField >= 0 && table.AsInteger(slot, stateField) == kTopTemplateState)
                parent = 1;
            if (parent == candidateId)
                return candidateId;
            // Reaching the root without meeting the candidate returns 1.
            if (parent == 1)
                return 1;
            current = parent;
        }
    } catch (const std::exception&) {
        // Any table error during the walk is reported as an integrity error.
        return kArchiveIntegrity;
    }
    return kArchiveIntegrity;
}

void TDbpack::ReadOwnedAttributes(int ownerId, int ownerKind, int page, TAttributeList& attributes)
{
    const Table& rows = files_.TableOf(TdmFiles::ATTRIBUTES_FILE);
    for (int slot : OwnedRowSlots(rows, "ATRMASTERID", "ATRMASTESSNS", "ATRGRPPAGE", ownerId,
                                  ownerKind, page)) {
        auto attribute = ReadAttributeAt(rows, slot);
        // Rows read back with a negative ATRID are not returned.
        if (attribute->ATRID >= 0)
            attributes.push_back(std::move(attribute));
    }
}

void TDbpack::ReadOwnedStamps(int ownerId, int ownerKind, int page, TStampList& stamps)
{
    const Table& rows = files_.TableOf(TdmFiles::STAMPATTRS_FILE);
    for (int slot :
         OwnedRowSlots(rows, "STMASTERID", "STMASTESSNS", "STGRPPAGE", ownerId, ownerKind, page))
        stamps.push_back(ReadStampAt(rows, slot));
}

void TDbpack::DocumentFilesToCopy(const TDOCUMENT& document, QString& bodyFile,
                                  QString& thumbnailFile) const
{
    // Only files with a positive size are named; the other output is left as it was, which is why
    // callers clear both first.
    if (document.BodySize > 0)
        bodyFile = BodyFiles::DocumentBodyFile(BlobFolder, document.DOCID);
    if (document.ThumbSize > 0)
        thumbnailFile = BodyFiles::ThumbnailFile(BlobFolder, document.DOCID);
}

int TDbpack::LoadDocumentCopySource(int documentId, TDOCUMENT& document, TAttributeList& attributes,
                                    TStampList& stamps, QString& bodyFile, QString& thumbnailFile)
{
    bodyFile.clear();
    thumbnailFile.clear();
    attributes.clear();
    stamps.clear();
    const Table& documents = files_.TableOf(TdmFiles::DOCUMENTS_FILE);
    const std::vector<int> slots = documents.Find(FieldOf(documents, "DOCID"), documentId);
    if (slots.empty())
        return kMissingRecord;
    // A document's pages are 2 and 3, the values AttributePage gives for kDocumentKind.
    document.CopyDocument(*ReadDocumentAt(documents, slots.front()));
    DocumentFilesToCopy(document, bodyFile, thumbnailFile);
    ReadOwnedAttributes(documentId, kDocumentKind, 2, attributes);
    ReadOwnedStamps(documentId, kDocumentKind, 3, stamps);
    return 0;
}

int TDbpack::LoadTemplateDocumentCopySource(int templateDocumentId, TDOCUMENT& document,
                                            TAttributeList& attributes, TStampList& stamps,
                                            QString& bodyFile)
{
    bodyFile.clear();
    attributes.clear();
    stamps.clear();
    // Resolving the shortcut first means a shortcut's body and pages are those of the template
    // document it points to.
    const auto record = ReadThroughShortcut<TDOCUMENT, TDocumentList>(
        *this, TEMPLDOCS_CODE, "TMDCID", templateDocumentId, &TDOCUMENT::DOCLIFESTUS,
        &TDOCUMENT::DOCSUCSORID, kTemplateDocumentShortcut);
    if (!record)
        return kMissingRecord;
    document.CopyDocument(*record);
    if (document.BodySize > 0)
        bodyFile = BodyFiles::TemplateBodyFile(BlobFolder, document.DOCID);
    // The pages come from the template named by DOCKINDID, on pages 12 and 13, not from the
    // template document itself.
    ReadOwnedAttributes(document.DOCKINDID, kTemplateKind, 12, attributes);
    ReadOwnedStamps(document.DOCKINDID, kTemplateKind, 13, stamps);
    return 0;
}

int TDbpack::LoadFolderCopySource(int folderId, TFOLDER& folder, TFolderList& subfolders,
                                  TDocumentList& documents)
{
    folder.InitFolder();
    subfolders.clear();
    documents.clear();
    RightsSkipped noRights(*this);
    TFolderList found;
    // Reads the folder first, then its direct subfolders and documents; deeper levels are loaded
    // by the recursion in CheckPasteBodies.
    SelectByFilter(FOLDERS_CODE, QStringLiteral("FOLDID = %1").arg(folderId), found);
    if (found.empty() || !found.front())
        return kMissingRecord;
    folder.CopyFolder(*found.front());
    SelectByFilter(FOLDERS_CODE, QStringLiteral("FOLDMASTERID = %1").arg(folderId), subfolders);
    SelectByFilter(DOCUMENTS_CODE, QStringLiteral("DOCFOLDID = %1").arg(folderId), documents);
    return 0;
}

int TDbpack::LoadTemplateCopySource(int templateId, TFOLDER& folder, TFolderList& subtemplates,
                                    TDocumentList& templateDocuments)
{
    folder.InitFolder();
    subtemplates.clear();
    templateDocuments.clear();
    const auto record = ReadThroughShortcut<TFOLDER, TFolderList>(
        *this, TEMPLATES_CODE, "TEMPLID", templateId, &TFOLDER::FOLDLIFESTTUS,
        &TFOLDER::FOLDSUCSORID, kTemplateShortcut);
    if (!record)
        return kMissingRecord;
    folder.CopyFolder(*record);
    // Children are selected by the resolved FOLDID, so a shortcut lists the children of the
    // template it points to.
    SelectByFilter(TEMPLATES_CODE, QStringLiteral("TEMPLMASTERID = %1").arg(folder.FOLDID),
                   subtemplates);
    SelectByFilter(TEMPLDOCS_CODE, QStringLiteral("TMDCFOLDID = %1").arg(folder.FOLDID),
                   templateDocuments);
    return 0;
}

int TDbpack::LoadTreeCopySource(int sourceId, int sourceKind, TFOLDER& folder,
                                TFolderList& subfolders, TDocumentList& documents)
{
    // Any other kind gives kMissingRecord, which CheckPasteBodies treats as nothing to paste.
    if (sourceKind == kFolderKind)
        return LoadFolderCopySource(sourceId, folder, subfolders, documents);
    if (sourceKind == kTemplateKind)
        return LoadTemplateCopySource(sourceId, folder, subfolders, documents);
    return kMissingRecord;
}

int TDbpack::PasteDocuments(int who, int targetId, int targetKind, int order, int sourceId,
                            int sourceKind)
{
    // System folders hold no documents; this is checked before the scope is opened.
    if (targetId <= kLastSystemFolder)
        return kNoDocumentsHere;
    OperationScope scope(*this);
    try {
        // An unsupported target kind finishes with 0 and writes nothing.
        if (targetKind != kFolderKind && targetKind != kTemplateKind)
            return scope.Finish(0);
        if (!ObjectExists(files_, targetKind, targetId))
            return scope.Finish(kMissingRecord);
        // Bodies are checked before any row is written, so an unreadable body ends the paste
        // before it starts.
        if (const int unreadable = CheckDocumentBodies(sourceId, sourceKind); unreadable < 0)
            return scope.Finish(unreadable);
        return scope.Finish(
            PasteOneDocument(who, targetId, targetKind, order, sourceId, sourceKind));
    } catch (const std::exception&) {
        return scope.Finish(kOtherDbError);
    }
}

// The same files, resolved the same way, as PasteOneDocument reads: a template shortcut's
// body is its template's.
int TDbpack::CheckDocumentBodies(int sourceId, int sourceKind)
{
    // A document checks its own body and thumbnail. A template document is resolved through its
    // shortcut first; an unresolvable source or any other kind returns 0, leaving PasteOneDocument
    // to skip it.
    if (sourceKind == kDocumentKind)
        return CheckBodiesToCopy({BodyFiles::DocumentBodyFile(BlobFolder, sourceId),
                                  BodyFiles::ThumbnailFile(BlobFolder, sourceId)});
    TDOCUMENT source;
    TAttributeList attributes;
    TStampList stamps;
    QString bodyFile;
    if (sourceKind != kTemplateDocumentKind ||
        LoadTemplateDocumentCopySource(sourceId, source, attributes, stamps, bodyFile) < 0)
        return 0;
    return CheckBodiesToCopy({BodyFiles::TemplateBodyFile(BlobFolder, source.DOCID)});
}

// The body and thumbnail files of thousands of documents are looked at side by side; the
// first problem in the documents' order is the one reported.
int TDbpack::CheckBodiesOfDocuments(const TDocumentList& documents)
{
    // Each document owns one entry, so the runs of 64 write disjoint slots; scanning afterwards in
    // list order reports the first problem by position, not by which run finished first.
    std::vector<FileProblem> problems(documents.size());
    constexpr std::size_t kDocumentsPerRun = 64;
    vardomel::ParallelRuns(
        documents.size(), kDocumentsPerRun, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                const int id = documents[i]->DOCID;
                problems[i] = BodiesToCopyProblem({BodyFiles::DocumentBodyFile(BlobFolder, id),
                                                   BodyFiles::ThumbnailFile(BlobFolder, id)});
            }
        });
    for (const FileProblem& problem : problems) {
        if (problem.code < 0)
            return NoteFileFailure(problem.code, problem.text);
    }
    return 0;
}

// Walks the source tree as the paste will, keeping in plan what the paste is to write.
int TDbpack::CheckPasteBodies(int sourceId, int sourceKind, PasteTrail& trail, PastePlan& plan)
{
    TFolderList subfolders;
    // A failed load or a repeated template returns 0 with the plan unvisited, so that branch is
    // skipped silently rather than failing the paste.
    if (LoadTreeCopySource(sourceId, sourceKind, plan.source, subfolders, plan.documents) < 0 ||
        PastedBefore(trail.sources, plan.source.FOLDID))
        return 0;
    plan.visited = true;
    // Folder documents are checked as one parallel batch; template documents one by one, because
    // each is resolved through its own shortcut.
    if (sourceKind == kFolderKind) {
        if (const int checked = CheckBodiesOfDocuments(plan.documents); checked < 0)
            return checked;
    } else {
        for (const auto& document : plan.documents) {
            if (const int checked = CheckDocumentBodies(document->DOCID, kTemplateDocumentKind);
                checked < 0)
                return checked;
        }
    }
    // For example, when template A has a child that is a shortcut back to A, the child loads as A,
    // finds A already on the trail and is skipped.
    trail.sources.push_back(plan.source.FOLDID);
    for (const auto& subfolder : subfolders) {
        PastePlan below;
        if (const int checked = CheckPasteBodies(subfolder->FOLDID, sourceKind, trail, below);
            checked < 0)
            return checked;
        // Only visited children are kept, so the plan mirrors exactly what PasteFolderTree will
        // write.
        if (below.visited)
            plan.subfolders.push_back(std::move(below));
    }
    trail.sources.pop_back();
    return 0;
}

int TDbpack::PasteOneDocument(int who, int targetId, int targetKind, int order, int sourceId,
                              int sourceKind)
{
    // Also below a pasted folder: a folder whose copy became a library holds no documents.
    if (targetId <= kLastSystemFolder)
        return kNoDocumentsHere;
    TDOCUMENT source;
    TAttributeList attributes;
    TStampList stamps;
    QString bodyFile;
    QString thumbnailFile;
    // The default makes an unknown source kind paste nothing, and a source that fails to load also
    // returns 0 rather than an error.
    int loaded = kMissingRecord;
    if (sourceKind == kDocumentKind)
        loaded =
            LoadDocumentCopySource(sourceId, source, attributes, stamps, bodyFile, thumbnailFile);
    else if (sourceKind == kTemplateDocumentKind)
        loaded = LoadTemplateDocumentCopySource(sourceId, source, attributes, stamps, bodyFile);
    if (loaded < 0)
        return 0;
    return PasteLoadedDocument(who, targetId, targetKind, order, std::move(source), sourceKind,
                               bodyFile, thumbnailFile);
}

int TDbpack::PasteLoadedDocument(int who, int targetId, int targetKind, int order, TDOCUMENT source,
                                 int sourceKind, const QString& bodyFile,
                                 const QString& thumbnailFile)
{
    const bool intoFolder = targetKind == kFolderKind;
    if (intoFolder && sourceKind == kTemplateDocumentKind)
        source.DOCKINDID = source.DOCID; // the document names the template it came from
    // Into a folder the copy gets kArchiveState and is attributed to `who`; into a template it
    // gets kDocumentInTemplateState and is attributed to CurrentEmployee.
    const int newId =
        intoFolder ? NewDocument(who, targetId, source.DOCKINDID, source.DOCEXTNID,
                                 source.DOCCODELOCAL, source.DOCNAMELOCAL, order, kArchiveState, -1)
                   : NewTemplateDocument(CurrentEmployee, targetId, source.DOCKINDID,
                                         source.DOCEXTNID, source.DOCCODELOCAL, source.DOCNAMELOCAL,
                                         order, kDocumentInTemplateState, -1);
    // A zero id means nothing was created and returns 0; a negative id is passed up as the error.
    if (newId <= 0)
        return newId < 0 ? newId : 0;

    const int rows = CopyFilesOfPastedDocument(source, newId, intoFolder, bodyFile, thumbnailFile);
    if (rows < 0)
        return rows; // a copy without its body is no copy: the paste fails whole
    // The document or template document table is saved only when at least one body row was
    // written.
    if (rows > 0)
        SaveTable(intoFolder ? DOCUMENTS_CODE : TEMPLDOCS_CODE);
    // Pages are copied from the source to the new object, whose kind follows the target:
    // kDocumentKind into a folder, kTemplateDocumentKind into a template.
    const int copiedPages = PasteTemplate(who, source.DOCID, sourceKind, newId,
                                          intoFolder ? kDocumentKind : kTemplateDocumentKind);
    return copiedPages < 0 ? copiedPages : newId;
}

int TDbpack::PasteFolders(int who, int targetId, int targetKind, int order, int sourceId,
                          int sourceKind)
{
    OperationScope scope(*this);
    try {
        if (targetKind != kFolderKind && targetKind != kTemplateKind)
            return scope.Finish(0);
        if (!ObjectExists(files_, targetKind, targetId))
            return scope.Finish(kMissingRecord);
        // For example, source 40 and target 55 whose parent is 40: IsAncestor from 55 reaches 40,
        // so the paste is refused. The check applies only when source and target are of the same
        // kind.
        if (sourceKind == targetKind && IsAncestor(targetId, sourceId, targetKind) == sourceId)
            return scope.Finish(kDestinationInSource);
        // The sizes of thousands of bodies are asked through one handle on their folder.
        const BodyFolderOpen bodyFolder(*this);
        // The check fills the trail and the plan; the writing below reads only the plan.
        PasteTrail trail;
        PastePlan plan;
        if (const int unreadable = CheckPasteBodies(sourceId, sourceKind, trail, plan);
            unreadable < 0)
            return scope.Finish(unreadable);
        return scope.Finish(PasteFolderTree(who, targetId, targetKind, order, sourceKind, plan));
    } catch (const std::exception&) {
        return scope.Finish(kOtherDbError);
    }
}

// A document is pasted from the row the check read; a template document is read again, through
// its shortcut.
int TDbpack::PasteDocumentOfPlan(int who, int targetId, int targetKind, const TDOCUMENT& document,
                                 int documentKind)
{
    // Template documents go back through PasteOneDocument to resolve the shortcut again; documents
    // are pasted from the record the check already read.
    if (documentKind != kDocumentKind)
        return PasteOneDocument(who, targetId, targetKind, kBelowOrder, document.DOCID,
                                documentKind);
    if (targetId <= kLastSystemFolder)
        return kNoDocumentsHere;
    QString bodyFile;
    QString thumbnailFile;
    DocumentFilesToCopy(document, bodyFile, thumbnailFile);
    return PasteLoadedDocument(who, targetId, targetKind, kBelowOrder, document, documentKind,
                               bodyFile, thumbnailFile);
}

int TDbpack::PasteDocumentsOfPlan(int who, int targetId, int targetKind, int sourceKind,
                                  const TDocumentList& documents)
{
    // Only a folder pasted into a folder takes the batch path; every other pairing pastes document
    // by document and stops at the first failure.
    if (sourceKind != kFolderKind || targetKind != kFolderKind) {
        const int documentKind = sourceKind == kFolderKind ? kDocumentKind : kTemplateDocumentKind;
        for (const auto& document : documents) {
            const int pasted =
                PasteDocumentOfPlan(who, targetId, targetKind, *document, documentKind);
            if (pasted < 0)
                return pasted;
        }
        return 0;
    }
    if (documents.empty())
        return 0;
    if (targetId <= kLastSystemFolder)
        return kNoDocumentsHere;
    // The pairing below relies on newIds holding one id per document, in the documents' order.
    std::vector<int> newIds;
    if (const int written =
            NewDocumentsLike(who, targetId, documents, kBelowOrder, kArchiveState, newIds);
        written < 0)
        return written;
    std::vector<PastedDocument> pasted;
    auto newId = newIds.cbegin();
    for (const auto& document : documents)
        pasted.push_back({document.get(), *newId++});
    std::vector<StagedCopy> copies = BodyCopiesOf(pasted);
    // Many bodies are linked on another thread while the attributes and stamps are written:
    // the one waits on the file system, the other on memory. They are made at their own
    // names, declared first, which spares the commit a rename each; the declaration is a file
    // step of the staging thread, the only one that touches the commit until it is joined.
    // The copies touch nothing but their own files until they are claimed here, in the
    // documents' order; a copy that fails is reported before anything the pages' writing
    // met, as when the bodies came first.
    const bool many = copies.size() >= kCopiesStagedAsideFrom;
    // Without a staging thread, declared stays 0; a negative value means the declaration failed,
    // and its text is kept for the report.
    int pages = 0;
    int declared = 0;
    QString declarationError;
    {
        // A std::jthread joins when it leaves this block, so declared, declarationError and copies
        // are settled before they are read below.
        std::jthread staging;
        if (many)
            staging = std::jthread([this, &copies, &declared, &declarationError] {
                declared = DeclareCopiesInPlace(copies, declarationError);
                // Copies are staged only when the declaration reported 0.
                if (declared == 0)
                    StageCopies(copies);
            });
        else
            StageCopies(copies);
        // The attribute and stamp pages are written on this thread while the bodies are staged.
        pages = WriteCopiedPagesOf(pasted);
    }
    if (declared < 0)
        return NoteFileFailure(declared, declarationError);
    // The pages' result is returned only when every copy was claimed and saved.
    if (const int saved = SaveBodyCopies(copies); saved < 0)
        return saved;
    return pages;
}

int TDbpack::SaveBodyCopies(std::vector<StagedCopy>& copies)
{
    const int rows = ClaimBodyCopies(copies);
    // The documents table is saved only when rows were claimed; 0 or a failure is returned as it
    // is.
    return rows > 0 ? SaveTable(DOCUMENTS_CODE) : rows;
}

int TDbpack::WriteCopiedPagesOf(const std::vector<PastedDocument>& pasted)
{
    // Pages of all documents accumulate in these two lists and are written in one call.
    TAttributeList attributes;
    TStampList stamps;
    for (const PastedDocument& document : pasted) {
        if (const int collected =
                CollectPagesToCopy(document.source->DOCID, kDocumentKind, document.newId,
                                   kDocumentKind, attributes, stamps);
            collected < 0)
            return collected;
    }
    return WriteCopiedPages(attributes, stamps);
}

// The body and thumbnail of a pasted document copied to its new id, with their rows: how many
// rows were written, or the copy's failure.
int TDbpack::CopyFilesOfPastedDocument(const TDOCUMENT& source, int newId, bool intoFolder,
                                       const QString& bodyFile, const QString& thumbnailFile)
{
    // The single-document path: staged and claimed on the calling thread.
    std::vector<StagedCopy> copies;
    AddCopiesOfPastedDocument(source, newId, intoFolder, bodyFile, thumbnailFile, copies);
    StageCopies(copies);
    return ClaimBodyCopies(copies);
}

void TDbpack::AddCopiesOfPastedDocument(const TDOCUMENT& source, int newId, bool intoFolder,
                                        const QString& bodyFile, const QString& thumbnailFile,
                                        std::vector<StagedCopy>& copies) const
{
    // A body is copied only when it has a size and a named file; its destination and row kind
    // depend on whether the target is a folder.
    if (source.BodySize > 0 && !bodyFile.isEmpty()) {
        if (intoFolder)
            copies.emplace_back(bodyFile, BodyFiles::DocumentBodyFile(BlobFolder, newId), newId,
                                StagedCopy::Row::DocumentBody, source.BodyExtension);
        else
            copies.emplace_back(bodyFile, BodyFiles::TemplateBodyFile(BlobFolder, newId), newId,
                                StagedCopy::Row::TemplateBody, source.BodyExtension);
    }
    // Thumbnails are copied only into folders.
    if (intoFolder && source.ThumbSize > 0 && !thumbnailFile.isEmpty())
        copies.emplace_back(thumbnailFile, BodyFiles::ThumbnailFile(BlobFolder, newId), newId,
                            StagedCopy::Row::Thumbnail, source.ThumbExtension);
}

std::vector<TDbpack::StagedCopy>
TDbpack::BodyCopiesOf(const std::vector<PastedDocument>& pasted) const
{
    std::vector<StagedCopy> copies;
    for (const PastedDocument& document : pasted) {
        QString bodyFile;
        QString thumbnailFile;
        DocumentFilesToCopy(*document.source, bodyFile, thumbnailFile);
        // Always treated as a paste into a folder, because only the folder-to-folder batch calls
        // this.
        AddCopiesOfPastedDocument(*document.source, document.newId, true, bodyFile, thumbnailFile,
                                  copies);
    }
    return copies;
}

void TDbpack::StageCopies(std::vector<StagedCopy>& copies) const
{
    // Paths are taken once; the folder handle is opened lazily, on the first in-place copy.
    const BodyFolderPaths paths = BodyFolderPathsNow();
    std::optional<vardomel::FolderHandle> bodyFolder;
    for (StagedCopy& copy : copies) {
        if (copy.inPlace && !bodyFolder)
            bodyFolder.emplace(paths.folder);
        // A copy that is not in place, or whose in-place staging fails, is staged on commit
        // instead.
        if (!copy.inPlace || !StageCopyInPlace(copy, *bodyFolder))
            StageCopyOnCommit(copy, paths, nullptr);
        if (copy.result < 0)
            return; // a copy without its body is no copy: the paste fails whole
    }
}

int TDbpack::ClaimBodyCopies(std::vector<StagedCopy>& copies)
{
    // The file error is cleared before claiming, so only this claim's failures are recorded.
    ClearFileError();
    int rows = 0;
    for (StagedCopy& copy : copies) {
        // Stops at the first unstaged copy; StageCopies stops after a failure, so every copy after
        // it stays unstaged.
        if (!copy.staged)
            break;
        const int copied = ClaimStagedCopy(copy);
        if (copied < 0)
            return copied;
        // A claim of 0 writes no row; a positive claim is the size stored in the body row.
        if (copied == 0)
            continue;
        switch (copy.row) {
        case StagedCopy::Row::DocumentBody:
            UpsertBodyRow(files_.TableOf(TdmFiles::TEXTDOCS_FILE), "TEXTDOCSID", "TEXTDOCSIZE",
                          "TEXTEXTENT", copy.newId, copied, copy.extension);
            break;
        case StagedCopy::Row::Thumbnail:
            UpsertBodyRow(files_.TableOf(TdmFiles::TXTHUMBS_FILE), "THMBID", "THMBSIZE",
                          "THMBEXTENT", copy.newId, copied, copy.extension);
            break;
        case StagedCopy::Row::TemplateBody:
            UpsertBodyRow(files_.TableOf(TdmFiles::TEMPLBODIES_FILE), "TMBDID", "TMBDSIZE",
                          "TMBDEXTENT", copy.newId, copied, copy.extension);
            break;
        case StagedCopy::Row::None:
            break;
        }
        ++rows;
    }
    return rows;
}

int TDbpack::PasteFolderTree(int who, int targetId, int targetKind, int order, int sourceKind,
                             const PastePlan& plan)
{
    // An unvisited plan writes nothing and returns 0.
    if (!plan.visited)
        return 0;
    const TFOLDER& source = plan.source;

    int newId = 0;
    if (targetKind == kFolderKind) {
        // From a template the new folder's category is the template's id; from a folder it keeps
        // the source's category. A folder pasted into templates gets category -1.
        const int category = sourceKind == kTemplateKind ? source.FOLDID : source.FOLDCATEGORY;
        newId = NewFolder(who, targetId, source.FOLDSUCSORID, kArchiveState, source.FOLDCODE,
                          source.FOLDNAME, source.FOLDPAR3, source.FOLDPAR4, order, category);
    } else {
        const int category = sourceKind == kTemplateKind ? source.FOLDID : -1;
        newId =
            NewTemplate(who, targetId, source.FOLDSUCSORID, kFolderInTemplateState, source.FOLDCODE,
                        source.FOLDNAME, order, category, source.FOLDPAR3, source.FOLDPAR4);
    }
    if (newId <= 0)
        return newId < 0 ? newId : 0;

    // Order of writing: pages, then documents, then subfolders at kBelowOrder; the first failure
    // stops the rest.
    if (const int copied = PasteTemplate(who, source.FOLDID, sourceKind, newId, targetKind);
        copied < 0)
        return copied;
    if (const int pasted = PasteDocumentsOfPlan(who, newId, targetKind, sourceKind, plan.documents);
        pasted < 0)
        return pasted;
    for (const PastePlan& subfolder : plan.subfolders) {
        const int pasted =
            PasteFolderTree(who, newId, targetKind, kBelowOrder, sourceKind, subfolder);
        if (pasted < 0)
            return pasted;
    }
    // The result is the id of the top new object.
    return newId;
}

int TDbpack::PasteTemplate(int /*who*/, int sourceId, int sourceKind, int targetId, int targetKind)
{
    // Copying an object's pages onto itself is refused.
    if (sourceId == targetId && sourceKind == targetKind)
        return kWrongParameters;
    OperationScope scope(*this);
    try {
        TAttributeList attributes;
        TStampList stamps;
        if (const int collected =
                CollectPagesToCopy(sourceId, sourceKind, targetId, targetKind, attributes, stamps);
            collected < 0)
            return scope.Finish(collected);
        return scope.Finish(WriteCopiedPages(attributes, stamps));
    } catch (const std::exception&) {
        return scope.Finish(kOtherDbError);
    }
}

int TDbpack::CollectPagesToCopy(int sourceId, int sourceKind, int targetId, int targetKind,
                                TAttributeList& attributes, TStampList& stamps)
{
    const int sourceSlot = SlotOfObject(files_, sourceKind, sourceId);
    // A missing source copies nothing and returns 0; a missing target is an error.
    if (sourceSlot < 0)
        return 0;
    if (!ObjectExists(files_, targetKind, targetId))
        return kMissingRecord;

    int ownerId = sourceId;
    int ownerKind = sourceKind;
    // For example, a template document with TMDCKINDID 7 pasted into a folder copies template 7's
    // page 12 and stamp page 13 onto pages 2 and 3 of the new document.
    if (IsTemplateSide(sourceKind) && !IsTemplateSide(targetKind)) {
        // Onto an archive object go the rows of the category template.
        const Table& table = files_.TableOf(TableOfKind(sourceKind).file);
        const char* categoryColumn = sourceKind == kTemplateKind ? "TEMPLCATEGORY" : "TMDCKINDID";
        ownerId = table.AsInteger(sourceSlot, FieldOf(table, categoryColumn));
        ownerKind = kTemplateKind;
    }
    const int sourcePage = AttributePage(sourceKind);
    const int targetPage = AttributePage(targetKind);

    // Only rows appended by this call are retargeted, so the lists can accumulate across the
    // documents of a batch.
    const std::size_t firstAttribute = attributes.size();
    ReadOwnedAttributes(ownerId, ownerKind, sourcePage, attributes);
    for (std::size_t i = firstAttribute; i < attributes.size(); ++i) {
        TATTRIBUTES& attribute = *attributes[i];
        // An ATRID of -1 makes the row a new insert, leaving the source row in place.
        attribute.ATRID = -1;
        attribute.ATRMASTERID = targetId;
        attribute.ATRMASTESSNS = targetKind;
        attribute.ATRGRPPAGE = targetPage;
    }
    const std::size_t firstStamp = stamps.size();
    ReadOwnedStamps(ownerId, ownerKind, sourcePage + 1, stamps);
    for (std::size_t i = firstStamp; i < stamps.size(); ++i) {
        TSTAMPATTRS& stamp = *stamps[i];
        stamp.STATTRID = -1; // a new row: the source's stamp stays where it is
        stamp.STMASTERID = targetId;
        stamp.STMASTESSNS = targetKind;
        stamp.STGRPPAGE = targetPage + 1;
    }
    return 0;
}

int TDbpack::WriteCopiedPages(TAttributeList& attributes, TStampList& stamps)
{
    // Attributes are written only when there are any; stamps are always passed on, even when the
    // list is empty.
    if (!attributes.empty()) {
        if (const int written = WriteAttributes(kModeInsert, attributes); written < 0)
            return written;
    }
    return WriteStamps(kModeInsert, stamps);
}

int TDbpack::PasteAttributeOrStamp(int who, int clipboardKind, int targetId, int targetKind,
                                   int sourceRowId)
{
    OperationScope scope(*this);
    try {
        // Only folders and documents can receive a single attribute or stamp.
        if ((targetKind != kFolderKind && targetKind != kDocumentKind) ||
            !ObjectExists(files_, targetKind, targetId))
            return scope.Finish(kMissingRecord);
        if (clipboardKind == kAttributeClip) {
            TAttributeList found;
            SelectByFilter(ATTRIBUTES_CODE, QStringLiteral("ATRID = %1").arg(sourceRowId), found);
            if (found.empty())
                return scope.Finish(kMissingRecord);
            const TATTRIBUTES& a = *found.front();
            // The copy lands on page 2, with its values and order taken from the source row; the
            // stamp below lands on page 3.
            const int id =
                NewAttribute(who, targetId, targetKind, 2, a.ATRPAGEORDR, a.ATRKIND, a.ATRPREFKS,
                             a.ATRINTG, a.ATRFLOAT, a.ATRSTRING, a.ATRDATE, a.ATRSUFKS);
            // The table is saved only when the insert succeeded, and the scope finishes with the
            // save's result.
            return scope.Finish(id < 0 ? id : SaveTable(ATTRIBUTES_CODE));
        }
        if (clipboardKind == kStampClip) {
            TStampList found;
            SelectByFilter(STAMPATTRS_CODE, QStringLiteral("STATTRID = %1").arg(sourceRowId),
                           found);
            if (found.empty())
                return scope.Finish(kMissingRecord);
            const TSTAMPATTRS& s = *found.front();
            const int id =
                NewStamp(who, targetId, targetKind, 3, s.STPAGEORDR, s.STLABELID, s.STATRVALUEID,
                         s.STPOSITIONID, s.STFUNCTID, s.STACTORID, s.STDUEDATE, s.STACTDATE);
            return scope.Finish(id < 0 ? id : SaveTable(STAMPATTRS_CODE));
        }
        return scope.Finish(0);
    } catch (const std::exception&) {
        return scope.Finish(kOtherDbError);
    }
}
