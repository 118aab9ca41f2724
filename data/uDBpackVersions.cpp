// Old versions of a document: a copy of its row and body kept in its folder, bounded by the
// document's keep count.

#include "data/uDBpack.h"

#include "data/uBodyFiles.h"
#include "data/uDmFiles.h"

#include <QFile>

#include <algorithm>
#include <limits>

using vardomel::ClientDataSet;
using vardomel::Table;

namespace {

constexpr int kDocumentOwner = 2;

int FieldOf(const Table& table, const char* column)
{
    return table.RequireField(QString::fromLatin1(column));
}

// The keep count: ATRINTG of the document's first attribute of the keep kind; a missing row
// or a negative value counts as 0.
int KeepCount(const Table& attributes, int documentId)
{
    const int master = FieldOf(attributes, "ATRMASTERID");
    const int masterKind = FieldOf(attributes, "ATRMASTESSNS");
    const int kind = FieldOf(attributes, "ATRKIND");
    const int value = FieldOf(attributes, "ATRINTG");
    for (int slot : attributes.Find(master, documentId)) {
        if (attributes.AsInteger(slot, masterKind) == kDocumentOwner &&
            attributes.AsInteger(slot, kind) == TDbpack::kKeepVersionsKind)
            return std::max(0, int(attributes.AsInteger(slot, value)));
    }
    return 0;
}

// Deletes every row whose integer column equals value (and, when given, whose kind column
// equals kind). Returns how many went.
int DeleteRowsWhere(Table& table, const char* column, int value, const char* kindColumn = nullptr,
                    int kind = 0)
{
    const int field = FieldOf(table, column);
    const int kindField = kindColumn ? FieldOf(table, kindColumn) : -1;
    int deleted = 0;
    for (int slot : table.Find(field, value)) {
        if (kindField >= 0 && table.AsInteger(slot, kindField) != kind)
            continue;
        table.DeleteRow(slot);
        ++deleted;
    }
    return deleted;
}

// Updates the document's TEXTDOCS row, or appends one, with the size and extension.
void WriteBodyRow(Table& bodies, int documentId, int size, const QString& extension)
{
    const int key = FieldOf(bodies, "TEXTDOCSID");
    int slot = bodies.FindFirst(key, documentId);
    if (slot < 0) {
        slot = bodies.AppendRow();
        bodies.SetInteger(slot, key, documentId);
    }
    bodies.SetInteger(slot, FieldOf(bodies, "TEXTDOCSIZE"), size);
    bodies.SetText(slot, FieldOf(bodies, "TEXTEXTENT"), extension);
}

// Takes back a version that could not be completed: its rows, and its body file when the
// copy had made it.
void DiscardVersion(TDbpack& pack, int versionId, bool bodyCopied)
{
    TdmFiles& files = pack.Files();
    DeleteRowsWhere(files.TableOf(TdmFiles::DOCUMENTS_FILE), "DOCID", versionId);
    DeleteRowsWhere(files.TableOf(TdmFiles::TEXTDOCS_FILE), "TEXTDOCSID", versionId);
    pack.SaveTable(TDbpack::DOCUMENTS_CODE);
    if (bodyCopied)
        pack.RemoveFilesAfterSave({BodyFiles::DocumentBodyFile(pack.BlobFolder, versionId)});
}

int RecordedSize(qint64 size)
{
    return int(std::clamp<qint64>(size, 0, std::numeric_limits<int>::max()));
}

} // namespace

int TDbpack::NewestVersionIndex(const TDocumentList& list)
{
    int best = -1;
    for (int i = 0; i < int(list.size()); ++i) {
        const TDOCUMENT* document = list[size_t(i)].get();
        if (document && (best < 0 || document->DOCLOCORDER > list[size_t(best)]->DOCLOCORDER))
            best = i;
    }
    return best;
}

int TDbpack::DropNewestVersion(TDocumentList& list)
{
    const int index = NewestVersionIndex(list);
    if (index >= 0)
        list.erase(list.begin() + index);
    return index;
}

int TDbpack::NewVersion(int who, int documentId, const QString& /*unused*/)
{
    OperationScope scope(*this);
    int versionId = -1;
    bool bodyCopied = false;
    int result = 0;
    try {
        ClientDataSet& documentRows = files_.DataSet(QStringLiteral("DOCUMENTS"));
        if (!documentRows.Active())
            documentRows.Open();
        if (!documentRows.Locate(QStringLiteral("DOCID"), documentId))
            return scope.Finish(kMissingRecord);
        if (RefusedBodyFile(BodyFiles::DocumentBodyFile(BlobFolder, documentId)))
            return scope.Finish(kBodyNotPlainFile);
        std::unique_ptr<TDOCUMENT> current;
        {
            RightsSkipped noRights(*this);
            current = ReadDocumentRow(documentRows);
        }

        // The versions it has in its folder, in table order.
        Table& documents = files_.TableOf(TdmFiles::DOCUMENTS_FILE);
        const int folderField = FieldOf(documents, "DOCFOLDID");
        const int stateField = FieldOf(documents, "DOCLIFESTUS");
        const int orderField = FieldOf(documents, "DOCLOCORDER");
        const int idField = FieldOf(documents, "DOCID");
        TDocumentList earlier;
        int largestOrder = 0;
        for (int slot : documents.Find(FieldOf(documents, "DOCSUCSORID"), documentId)) {
            if (documents.AsInteger(slot, folderField) != current->DOCFOLDID ||
                documents.AsInteger(slot, stateField) != kOldVersionState)
                continue;
            auto version = std::make_unique<TDOCUMENT>();
            version->DOCID = documents.AsInteger(slot, idField);
            version->DOCLOCORDER = documents.AsInteger(slot, orderField);
            largestOrder = std::max(largestOrder, version->DOCLOCORDER);
            earlier.push_back(std::move(version));
        }
        if (largestOrder == std::numeric_limits<int>::max())
            return scope.Finish(kWrongParameters);

        versionId = NewDocument(who, current->DOCFOLDID, current->DOCKINDID, current->DOCEXTNID,
                                current->DOCCODELOCAL, current->DOCNAMELOCAL, largestOrder + 1,
                                kOldVersionState, documentId);
        if (versionId < 0)
            return scope.Finish(versionId);

        int size = RecordedSize(current->BodySize);
        if (current->BodySize > 0) {
            const int copied = CopyBlobFile(BodyFiles::DocumentBodyFile(BlobFolder, documentId),
                                            BodyFiles::DocumentBodyFile(BlobFolder, versionId));
            if (copied < 0) {
                // No half-made version: the row goes again and nothing is pruned.
                DiscardVersion(*this, versionId, false);
                return scope.Finish(copied);
            }
            size = copied;
            bodyCopied = true;
        }
        WriteBodyRow(files_.TableOf(TdmFiles::TEXTDOCS_FILE), versionId, size,
                     current->BodyExtension);
        SaveTable(DOCUMENTS_CODE);

        // The newest keep - 1 earlier versions stay beside the new one; the rest go.
        const int keep = KeepCount(files_.TableOf(TdmFiles::ATTRIBUTES_FILE), documentId);
        const int staying = keep - 1;
        for (int kept = 0; kept < staying && !earlier.empty(); ++kept)
            DropNewestVersion(earlier);
        for (const auto& version : earlier) {
            if (const int deleted = DeleteDocument(who, version->DOCID, kDocumentObject);
                deleted < 0)
                return scope.Finish(deleted);
        }
    } catch (const vardomel::DataSetError&) {
        result = kOtherDbError;
    } catch (const std::exception&) {
        result = kOtherDbError;
    }
    if (result < 0 && versionId > 0) {
        try {
            DiscardVersion(*this, versionId, bodyCopied);
        } catch (const std::exception&) {
        }
    }
    return scope.Finish(result);
}
