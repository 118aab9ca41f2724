#include "data/uDBpack.h"

#include "data/uArchiveErrors.h"
#include "data/uBodyFiles.h"
#include "data/uDmFiles.h"
#include "data/uTranslate.h"
#include "platform/core/atomicfile.h"
#include "platform/core/ownfolders.h"
#include "platform/core/writerefusal.h"

#include <QDir>
#include <QFile>

#include <utility>
#include <vector>

using vardomel::ClientDataSet;
using vardomel::DataSetError;

namespace {

struct TableCodeFiles
{
    int code;
    const char* dataSet;
    std::vector<int> files; // the code's own file first, then the body tables saved with it
};

const std::vector<TableCodeFiles>& CodeTable()
{
    using F = TdmFiles;
    static const std::vector<TableCodeFiles> codes = {
        {TDbpack::ARCHPARAMETERS_CODE, "ARCHPARAMETERS", {F::ARCHPARAMETERS_FILE}},
        {TDbpack::ATTRIBUTES_CODE, "ATTRIBUTES", {F::ATTRIBUTES_FILE}},
        {TDbpack::DEPTMENTS_CODE, "DEPTMENTS", {F::DEPTMENTS_FILE}},
        {TDbpack::DOCUMENTS_CODE,
         "DOCUMENTS",
         {F::DOCUMENTS_FILE, F::TEXTDOCS_FILE, F::TXTHUMBS_FILE}},
        {TDbpack::EMPLOYEES_CODE, "EMPLOYEES", {F::EMPLOYEES_FILE}},
        {TDbpack::FOLDERS_CODE, "FOLDERS", {F::FOLDERS_FILE}},
        {TDbpack::OWNERS_CODE, "OWNERS", {F::OWNERS_FILE}},
        {TDbpack::OWNERSHIPS_CODE, "OWNERSHIPS", {F::OWNERSHIPS_FILE}},
        {TDbpack::STAMPATTRS_CODE, "STAMPATTRS", {F::STAMPATTRS_FILE}},
        {TDbpack::SHOWTYPES_CODE, "SHOWTYPES", {F::SHOWTYPES_FILE}},
        {TDbpack::TEAMS_CODE, "TEAMS", {F::TEAMS_FILE}},
        {TDbpack::TEMPLDOCS_CODE, "TEMPLDOCS", {F::TEMPLDOCS_FILE, F::TEMPLBODIES_FILE}},
        {TDbpack::TEMPLATES_CODE, "TEMPLATES", {F::TEMPLATES_FILE}},
    };
    return codes;
}

const TableCodeFiles* FindCode(int tableCode)
{
    for (const TableCodeFiles& entry : CodeTable()) {
        if (entry.code == tableCode)
            return &entry;
    }
    return nullptr;
}

// Puts a data set's filter back as it was, whatever happens while it is filtered.
class FilterRestorer
{
public:
    explicit FilterRestorer(ClientDataSet& dataSet)
        : dataSet_(dataSet), filter_(dataSet.Filter()), filtered_(dataSet.Filtered())
    {
    }
    ~FilterRestorer()
    {
        dataSet_.Close();
        dataSet_.SetFiltered(filtered_);
        dataSet_.SetFilter(filter_);
        dataSet_.Open();
        dataSet_.First();
    }
    FilterRestorer(const FilterRestorer&) = delete;
    FilterRestorer& operator=(const FilterRestorer&) = delete;

private:
    ClientDataSet& dataSet_;
    QString filter_;
    bool filtered_;
};

} // namespace

// ---- construction ----

TDbpack::TDbpack(TdmFiles& files)
    : ErrorTexts(ArchiveErrorTextLines()), BlobFolder(BodyFiles::BlobFolder(files.TableFolder())),
      BufferFileName(QLatin1String(BodyFiles::kBufferFileName)),
      DocumentBodyPrefix(QLatin1String(BodyFiles::kDocumentBodyPrefix)),
      ThumbnailPrefix(QLatin1String(BodyFiles::kThumbnailPrefix)),
      TemplateBodyPrefix(QLatin1String(BodyFiles::kTemplateBodyPrefix)),
      PlainBodyPrefix(QLatin1String(BodyFiles::kPlainBodyPrefix)),
      BodyFileExtension(QLatin1String(BodyFiles::kBodyFileExtension)), files_(files),
      pendingFiles_(files.TableFolder())
{
    vardomel::EnsureOwnFolder(BlobFolder); // a link in its place is refused by every save
}

TDbpack::~TDbpack()
{
    // A journaled archive is left with its table files whole. Changes no operation committed
    // are not written with them: then the journal stays, for the next start.
    if (files_.Loaded() && files_.Journaled() && pendingFiles_.JournalSize() > 0 &&
        !HasDirtyTables())
        WriteTableFiles();
}

// ---- units of work ----

TDbpack::OperationScope::OperationScope(TDbpack& pack) : pack_(pack)
{
    // What explains an earlier operation's failure must not be shown with this one's.
    if (pack_.scopeDepth_++ == 0) {
        pack_.lastSaveError_.clear();
        pack_.ClearFileError();
    }
}

TDbpack::OperationScope::~OperationScope()
{
    if (finished_)
        return;
    try {
        End(kOtherDbError, false);
    } catch (...) {
        // A destructor must not throw; the tables are read again at the next failure.
    }
}

int TDbpack::OperationScope::Finish(int result)
{
    return End(result, result >= 0);
}

int TDbpack::OperationScope::FinishKeepingWork(int result)
{
    return End(result, true);
}

// Never throws: callers end their scopes inside their own catch blocks. Whatever escapes the
// commit or the rollback leaves memory unsure, so it counts as a rollback that failed.
int TDbpack::OperationScope::End(int result, bool keepWork)
{
    if (finished_)
        return result;
    finished_ = true;
    if (--pack_.scopeDepth_ > 0)
        return result;
    try {
        if (!keepWork) {
            pack_.RollBack();
            return result;
        }
        const int saved = pack_.CommitChanges();
        return saved < 0 ? saved : result;
    } catch (const std::exception& e) {
        pack_.RefuseWrites(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        pack_.RefuseWrites(QStringLiteral("an unexpected failure while ending an operation"));
    }
    return result < 0 ? result : kSaveFailed;
}

void TDbpack::RemoveFilesAfterSave(const QStringList& files)
{
    for (const QString& file : files)
        pendingFiles_.AddRemoval(file);
    if (scopeDepth_ == 0)
        CommitChanges();
}

int TDbpack::ReplaceFileOnCommit(const QString& temporary, const QString& target,
                                 vardomel::FileCommit::Flushed flushed)
{
    pendingFiles_.AddReplacement(temporary, target, flushed);
    return scopeDepth_ > 0 ? 0 : CommitChanges();
}

// ---- saving ----

int TDbpack::SaveTable(int tableCode)
{
    const TableCodeFiles* entry = FindCode(tableCode);
    if (entry == nullptr || !files_.Loaded())
        return 0;
    for (int position : entry->files) {
        // The views of a file that has been saved start again from their first row.
        for (const QString& name : files_.DataSetNamesOf(position)) {
            ClientDataSet& dataSet = files_.DataSet(name);
            if (dataSet.Active() && !dataSet.Editing())
                dataSet.First();
        }
    }
    return scopeDepth_ > 0 ? 0 : CommitChanges();
}

int TDbpack::FlushDirtyTables()
{
    return CommitChanges();
}

bool TDbpack::HasDirtyTables() const
{
    if (!files_.Loaded())
        return false;
    for (int position = 1; position <= TdmFiles::FileCount; ++position) {
        if (files_.DiffersFromFile(position))
            return true;
    }
    return false;
}

int TDbpack::CommitChanges()
{
    lastSaveError_.clear();
    if (vardomel::WriteRefusal::IsRefused())
        return RefusedCommit();
    if (files_.Loaded() && files_.Journaled() && !JournalWantsFolding())
        return CommitToJournal();
    return CommitTableFiles();
}

// The journal is folded into the table files once reading it at a start would cost more than
// a fair share of reading the tables, or when it cannot take another record.
bool TDbpack::JournalWantsFolding()
{
    return !pendingFiles_.JournalAppendable() ||
           pendingFiles_.JournalSize() > files_.LoadedTableBytes() / 4;
}

// Writes the file of every table whose rows changed (and, in a journaled archive, of every
// table the journal holds changes of, and removes the journal).
int TDbpack::CommitTableFiles()
{
    std::vector<int> written;
    if (files_.Loaded()) {
        for (int position = 1; position <= TdmFiles::FileCount; ++position) {
            if (!files_.DiffersFromFile(position) && !files_.InJournal(position))
                continue;
            if (!PrepareFile(position)) {
                RollBack();
                return kSaveFailed;
            }
            written.push_back(position);
        }
        if (files_.Journaled() && pendingFiles_.JournalSize() > 0)
            pendingFiles_.AddRemoval(vardomel::FileCommit::JournalPath(files_.TableFolder()));
    }
    QString error;
    const auto result = pendingFiles_.Commit(&error);
    return AfterCommit(result, error, written, &TdmFiles::MarkWrittenInFull);
}

// Appends what the tables' rows changed to the journal, instead of writing their files.
int TDbpack::CommitToJournal()
{
    std::vector<int> changed;
    std::vector<vardomel::JournalRecord::TableChanges> changes;
    for (int position = 1; position <= TdmFiles::FileCount; ++position) {
        if (!files_.DiffersFromFile(position))
            continue;
        changed.push_back(position);
        changes.push_back(
            {files_.FileList().value(position), files_.TableOf(position).TakeRecordedChanges()});
    }
    // Changes too large for one record of the journal go to the table files: the table files
    // hold every row, so the changes taken are not needed. Half the limit leaves room for the
    // names of the bodies.
    qint64 changedBytes = 0;
    for (const auto& table : changes)
        changedBytes += table.changes.size();
    if (changedBytes > vardomel::kMaxJournalPayload / 2)
        return CommitTableFiles();
    QString error;
    const auto result = pendingFiles_.CommitToJournal(changes, &error);
    return AfterCommit(result, error, changed, &TdmFiles::MarkJournaled);
}

// A failed commit leaves memory as the files hold it; a decided one marks the tables it
// saved (markSaved), also while the files wait for the rest.
int TDbpack::AfterCommit(vardomel::FileCommit::Result result, const QString& error,
                         const std::vector<int>& saved, void (TdmFiles::*markSaved)(int))
{
    if (result == vardomel::FileCommit::Result::Failed) {
        lastSaveError_ = error;
        RollBack();
        return kSaveFailed;
    }
    for (int position : saved)
        (files_.*markSaved)(position);
    if (result == vardomel::FileCommit::Result::Unfinished) {
        lastSaveError_ = error;
        return kSaveFailed;
    }
    return 0;
}

int TDbpack::WriteTableFiles()
{
    if (!files_.Loaded() || !files_.Journaled() || scopeDepth_ > 0)
        return 0;
    lastSaveError_.clear();
    if (vardomel::WriteRefusal::IsRefused())
        return RefusedCommit();
    return CommitTableFiles();
}

// Writes a changed table to a flushed temporary file that the commit puts in place.
bool TDbpack::PrepareFile(int fileListPosition)
{
    const QString path = files_.FilePath(fileListPosition);
    vardomel::AtomicFileWriter writer(path);
    if (writer.Open() && files_.TableOf(fileListPosition).WriteTo(writer) && writer.Prepare()) {
        pendingFiles_.AddReplacement(writer.TakeTemporary(), path);
        return true;
    }
    lastSaveError_ = writer.ErrorText().isEmpty() ? path : writer.ErrorText();
    return false;
}

// After a failed operation or commit: nothing of it stays on the disk, and memory holds what
// the files hold, so the next operation starts from a clean state. A table that cannot be read
// back keeps what it held (never less than its file), and from then on nothing is written.
void TDbpack::RollBack()
{
    pendingFiles_.Discard();
    if (!files_.Loaded())
        return;
    std::vector<int> changed;
    for (int position = 1; position <= TdmFiles::FileCount; ++position) {
        if (files_.DiffersFromFile(position))
            changed.push_back(position);
    }
    QString error;
    if (!files_.ReloadTables(changed, &error))
        RefuseWrites(error);
}

// Since a rollback failed nothing is written: the work of the operation is taken back (read
// again from the files where they can be read) and the refusal is what the save reports.
int TDbpack::RefusedCommit()
{
    RollBack();
    lastSaveError_ = WriteRefusalText();
    return kSaveFailed;
}

void TDbpack::RefuseWrites(const QString& reason)
{
    vardomel::WriteRefusal::Refuse(reason);
    lastSaveError_ = WriteRefusalText();
}

QString TDbpack::WriteRefusalText()
{
    return Translate(QStringLiteral("Nothing more can be saved: %1. Restart the program."))
        .arg(vardomel::WriteRefusal::Reason());
}

// ---- filtered reads ----

QString TDbpack::DataSetNameOfCode(int tableCode) const
{
    const TableCodeFiles* entry = FindCode(tableCode);
    return entry ? QString::fromLatin1(entry->dataSet) : QString();
}

template <typename List, typename Reader>
int TDbpack::SelectFiltered(int tableCode, const QString& filter, List& list, Reader reader)
{
    ClientDataSet* dataSet = files_.FindDataSet(DataSetNameOfCode(tableCode));
    if (dataSet == nullptr)
        return 0;
    try {
        FilterRestorer restorer(*dataSet);
        dataSet->Close();
        if (!dataSet->SetFilter(filter))
            return kWrongParameters;
        dataSet->SetFiltered(true);
        dataSet->Open();
        dataSet->First();
        return reader(*dataSet, list);
    } catch (const DataSetError&) {
        return kOtherDbError;
    }
}

int TDbpack::SelectByFilter(int tableCode, const QString& filter, TArchParameterList& list)
{
    if (tableCode != ARCHPARAMETERS_CODE)
        return 0;
    return SelectFiltered(tableCode, filter, list,
                          [this](ClientDataSet&, auto& l) { return GetArchParameters(l); });
}

int TDbpack::SelectByFilter(int tableCode, const QString& filter, TAttributeList& list)
{
    if (tableCode != ATTRIBUTES_CODE)
        return 0;
    return SelectFiltered(tableCode, filter, list,
                          [this](ClientDataSet& ds, auto& l) { return GetAttributes(ds, l); });
}

int TDbpack::SelectByFilter(int tableCode, const QString& filter, TDeptmentList& list)
{
    if (tableCode != DEPTMENTS_CODE)
        return 0;
    return SelectFiltered(tableCode, filter, list,
                          [this](ClientDataSet&, auto& l) { return GetDepartments(l); });
}

int TDbpack::SelectByFilter(int tableCode, const QString& filter, TDocumentList& list)
{
    if (tableCode == DOCUMENTS_CODE)
        return SelectFiltered(tableCode, filter, list,
                              [this](ClientDataSet& ds, auto& l) { return GetDocuments(ds, l); });
    if (tableCode == TEMPLDOCS_CODE)
        return SelectFiltered(tableCode, filter, list,
                              [this](ClientDataSet&, auto& l) { return GetTemplateDocuments(l); });
    return 0;
}

int TDbpack::SelectByFilter(int tableCode, const QString& filter, TEmployeeList& list)
{
    if (tableCode != EMPLOYEES_CODE)
        return 0;
    return SelectFiltered(tableCode, filter, list,
                          [this](ClientDataSet&, auto& l) { return GetEmployees(l); });
}

int TDbpack::SelectByFilter(int tableCode, const QString& filter, TFolderList& list)
{
    if (tableCode == FOLDERS_CODE)
        return SelectFiltered(tableCode, filter, list,
                              [this](ClientDataSet& ds, auto& l) { return GetFolders(ds, l); });
    if (tableCode == TEMPLATES_CODE)
        return SelectFiltered(tableCode, filter, list,
                              [this](ClientDataSet&, auto& l) { return GetTemplates(l); });
    return 0;
}

int TDbpack::SelectByFilter(int tableCode, const QString& filter, TOwnerList& list)
{
    if (tableCode != OWNERS_CODE)
        return 0;
    return SelectFiltered(tableCode, filter, list,
                          [this](ClientDataSet& ds, auto& l) { return GetOwners(ds, l); });
}

int TDbpack::SelectByFilter(int tableCode, const QString& filter, TOwnershipList& list)
{
    if (tableCode != OWNERSHIPS_CODE)
        return 0;
    return SelectFiltered(tableCode, filter, list,
                          [this](ClientDataSet& ds, auto& l) { return GetOwnerships(ds, l); });
}

int TDbpack::SelectByFilter(int tableCode, const QString& filter, TStampList& list)
{
    if (tableCode != STAMPATTRS_CODE)
        return 0;
    return SelectFiltered(tableCode, filter, list,
                          [this](ClientDataSet& ds, auto& l) { return GetStamps(ds, l); });
}

int TDbpack::SelectByFilter(int tableCode, const QString& filter, TShowTypeList& list)
{
    if (tableCode != SHOWTYPES_CODE)
        return 0;
    return SelectFiltered(tableCode, filter, list,
                          [this](ClientDataSet&, auto& l) { return GetShowTypes(l); });
}

int TDbpack::SelectByFilter(int tableCode, const QString& filter, TTeamList& list)
{
    if (tableCode != TEAMS_CODE)
        return 0;
    return SelectFiltered(tableCode, filter, list,
                          [this](ClientDataSet& ds, auto& l) { return GetTeams(ds, l); });
}

// ---- list readers ----

namespace {

// Appends a record for every row the data set shows that passes keep; leaves it at its end.
template <typename List, typename Read, typename Keep>
int ReadRows(ClientDataSet& dataSet, List& list, Read read, Keep keep)
{
    if (!dataSet.Active())
        return 0;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
        auto record = read(dataSet);
        if (keep(*record))
            list.push_back(std::move(record));
    }
    return 0;
}

constexpr auto kEveryRow = [](const auto&) { return true; };

} // namespace

int TDbpack::GetArchParameters(TArchParameterList& list)
{
    ClientDataSet* dataSet = files_.FindDataSet(QStringLiteral("ARCHPARAMETERS"));
    return dataSet ? ReadRows(
                         *dataSet, list,
                         [this](ClientDataSet& ds) { return ReadArchParameterRow(ds); }, kEveryRow)
                   : 0;
}

int TDbpack::GetDepartments(TDeptmentList& list)
{
    ClientDataSet* dataSet = files_.FindDataSet(QStringLiteral("DEPTMENTS"));
    return dataSet ? ReadRows(
                         *dataSet, list, [this](ClientDataSet& ds) { return ReadDeptmentRow(ds); },
                         kEveryRow)
                   : 0;
}

int TDbpack::GetEmployees(TEmployeeList& list)
{
    ClientDataSet* dataSet = files_.FindDataSet(QStringLiteral("EMPLOYEES"));
    return dataSet ? ReadRows(
                         *dataSet, list, [this](ClientDataSet& ds) { return ReadEmployeeRow(ds); },
                         kEveryRow)
                   : 0;
}

int TDbpack::GetShowTypes(TShowTypeList& list)
{
    ClientDataSet* dataSet = files_.FindDataSet(QStringLiteral("SHOWTYPES"));
    return dataSet ? ReadRows(
                         *dataSet, list, [this](ClientDataSet& ds) { return ReadShowTypeRow(ds); },
                         kEveryRow)
                   : 0;
}

int TDbpack::GetAttributes(ClientDataSet& dataSet, TAttributeList& list)
{
    return ReadRows(
        dataSet, list, [this](ClientDataSet& ds) { return ReadAttributeRow(ds); },
        [](const TATTRIBUTES& r) { return r.ATRID >= 0; });
}

int TDbpack::GetStamps(ClientDataSet& dataSet, TStampList& list)
{
    return ReadRows(
        dataSet, list, [this](ClientDataSet& ds) { return ReadStampRow(ds); }, kEveryRow);
}

int TDbpack::GetTeams(ClientDataSet& dataSet, TTeamList& list)
{
    return ReadRows(
        dataSet, list, [this](ClientDataSet& ds) { return ReadTeamRow(ds); }, kEveryRow);
}

int TDbpack::GetOwners(ClientDataSet& dataSet, TOwnerList& list)
{
    return ReadRows(
        dataSet, list, [this](ClientDataSet& ds) { return ReadOwnerRow(ds); }, kEveryRow);
}

int TDbpack::GetOwnerships(ClientDataSet& dataSet, TOwnershipList& list)
{
    return ReadRows(
        dataSet, list, [this](ClientDataSet& ds) { return ReadOwnershipRow(ds); }, kEveryRow);
}

int TDbpack::GetDocuments(ClientDataSet& dataSet, TDocumentList& list)
{
    return ReadRows(
        dataSet, list, [this](ClientDataSet& ds) { return ReadDocumentRow(ds); }, kEveryRow);
}

int TDbpack::GetFolders(ClientDataSet& dataSet, TFolderList& list)
{
    return ReadRows(
        dataSet, list, [this](ClientDataSet& ds) { return ReadFolderRow(ds); },
        [](const TFOLDER& r) { return r.FOLDID > 0; });
}

int TDbpack::GetTemplates(TFolderList& list)
{
    ClientDataSet* dataSet = files_.FindDataSet(QStringLiteral("TEMPLATES"));
    return dataSet ? ReadRows(
                         *dataSet, list, [this](ClientDataSet& ds) { return ReadTemplateRow(ds); },
                         [](const TFOLDER& r) { return r.FOLDID > 0; })
                   : 0;
}

int TDbpack::GetTemplateDocuments(TDocumentList& list)
{
    ClientDataSet* dataSet = files_.FindDataSet(QStringLiteral("TEMPLDOCS"));
    return dataSet ? ReadRows(
                         *dataSet, list,
                         [this](ClientDataSet& ds) { return ReadTemplateDocumentRow(ds); },
                         [](const TDOCUMENT& r) { return r.DOCID > 0; })
                   : 0;
}
