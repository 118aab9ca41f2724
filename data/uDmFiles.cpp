/*
 * Loads the archive's table files into one in-memory Table each, replays the journal of saves over
 * them, and builds the named data sets (cursors) over those tables. DataModuleCreate sets the
 * order: recover an interrupted save, load every table in parallel, apply the journal records,
 * decide whether the archive is journaled, check columns, then create data sets from the layout
 * list. diskChangeCounts_ and inJournal_, indexed by file list position, track whether each table
 * still matches its file and whether the journal holds its changes. ReloadTables repeats the
 * load-and-replay for chosen files. TdmXdb separately owns one replaceable local table and the
 * LocalData data set over it.
 */
#include "data/uDmFiles.h"

#include "data/uTableSchema.h"

#include "platform/core/filecommit.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

using vardomel::ClientDataSet;
using vardomel::DataSetError;
using vardomel::FieldType;
using vardomel::FileCommit;
using vardomel::JournalRecord;
using vardomel::Table;

namespace {

// One named data set of the module.
struct DataSetLayout
{
    const char* name;
    // File list position of the Table this data set reads; several layouts share one Table, such
    // as FOLDERS, FOLDERS1, FOLDERS2 and FOLDERS3.
    int file;
    const char* master = nullptr; // data set it follows, or none
    const char* masterColumn = nullptr;
    const char* detailColumn = nullptr;
    // Filter expression passed to SetFilter, after which filtering is switched on; index is set
    // before any master link.
    const char* filter = nullptr;
    const char* index = nullptr;
    bool readOnly = false;
};

// Masters come before the views that follow them.
const std::vector<DataSetLayout>& DataSetLayouts()
{
    using F = TdmFiles;
    // Built once on first call. Order matters: CreateDataSets finds a master only among data sets
    // already created, and DataSetNamesOf lists each file's names in this order, so a file's own
    // table must come first.
    static const std::vector<DataSetLayout> layouts = {
        {"ARCHPARAMETERS", F::ARCHPARAMETERS_FILE},
        {"ATTRIBUTES", F::ATTRIBUTES_FILE},
        {"DEPTMENTS", F::DEPTMENTS_FILE},
        {"DOCUMENTS", F::DOCUMENTS_FILE},
        {"EMPLOYEES", F::EMPLOYEES_FILE},
        {"FOLDERS", F::FOLDERS_FILE, nullptr, nullptr, nullptr, nullptr, "FOLDID"},
        {"OWNERS", F::OWNERS_FILE},
        {"OWNERSHIPS", F::OWNERSHIPS_FILE},
        {"STAMPATTRS", F::STAMPATTRS_FILE},
        {"SHOWTYPES", F::SHOWTYPES_FILE},
        {"TEAMS", F::TEAMS_FILE},
        {"TEXTDOCSW", F::TEXTDOCS_FILE},
        {"TEXTDOCSR", F::TEXTDOCS_FILE, nullptr, nullptr, nullptr, nullptr, nullptr, true},
        {"TXTHUMBS", F::TXTHUMBS_FILE},
        {"TEMPLDOCS", F::TEMPLDOCS_FILE},
        {"TEMPLBODIES", F::TEMPLBODIES_FILE},
        {"TEMPLATES", F::TEMPLATES_FILE},
        {"FOLDERS1", F::FOLDERS_FILE, nullptr, nullptr, nullptr, nullptr, "FOLDID"},
        {"FOLDERS2", F::FOLDERS_FILE, "FOLDERS1", "FOLDID", "FOLDMASTERID", nullptr, "FOLDMASTERID",
         true},
        {"FOLDERS3", F::FOLDERS_FILE, "FOLDERS1", "FOLDMASTERID", "FOLDID", nullptr, "FOLDID",
         true},
        {"DOCUMENTS2", F::DOCUMENTS_FILE, "FOLDERS1", "FOLDID", "DOCFOLDID", nullptr, "DOCFOLDID"},
        {"OWNERS2", F::OWNERS_FILE, "FOLDERS1", "FOLDID", "WRMASTER", nullptr, "WRMASTER"},
        {"OWNERSHIPS2", F::OWNERSHIPS_FILE, "OWNERS2", "WRID", "WSWRID", nullptr, "WSWRID"},
        {"ATTRIBUTES2", F::ATTRIBUTES_FILE, "FOLDERS1", "FOLDID", "ATRMASTERID", "ATRMASTESSNS=1",
         "ATRMASTERID"},
        {"ATTRIBUTES3", F::ATTRIBUTES_FILE, "DOCUMENTS2", "DOCID", "ATRMASTERID", "ATRMASTESSNS=2",
         "ATRMASTERID"},
        {"STAMPATTRS2", F::STAMPATTRS_FILE, "FOLDERS1", "FOLDID", "STMASTERID", "STMASTESSNS=1",
         "STMASTERID"},
        {"STAMPATTRS3", F::STAMPATTRS_FILE, "DOCUMENTS2", "DOCID", "STMASTERID", "STMASTESSNS=2",
         "STMASTERID"},
        {"TEAMS2", F::TEAMS_FILE, "FOLDERS1", "FOLDID", "TMMASTERID", "TMMASTESSNS=1",
         "TMMASTERID"},
        {"TEAMS3", F::TEAMS_FILE, "DOCUMENTS2", "DOCID", "TMMASTERID", "TMMASTESSNS=2",
         "TMMASTERID"},
    };
    return layouts;
}

// Why a table path cannot be read as a table file, or empty when it is a regular file.
QString NotARegularFile(const QString& path)
{
    struct stat info;
    // Follows symbolic links, so a link to a regular file passes; any stat failure, such as a
    // missing file or an unreadable folder, is reported as not found.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("Table file not found: %1").arg(path);
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("Table file is a folder: %1").arg(path);
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("Table file is a pipe: %1").arg(path);
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return QStringLiteral("Table file is a device: %1").arg(path);
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("Table file is not a regular file: %1").arg(path);
    return {};
}

QString TableNameOf(int position)
{
    // Positions start at 1 and TableNames at 0, so position 1 maps to TableNames()[0]; an
    // out-of-range position yields an empty name.
    return TableSchema::TableNames().value(position - 1);
}

} // namespace

TdmFiles::TdmFiles(const QString& programFolder) : fileList_(BuildFileList(programFolder))
{
    // Sized FileCount + 1 so the index equals the file list position; slot 0 stays unused and
    // tables_[0] stays null.
    tables_.resize(FileCount + 1);
    diskChangeCounts_.resize(FileCount + 1);
    inJournal_.resize(FileCount + 1);
    for (int position = 1; position <= FileCount; ++position)
        tables_[position] = std::make_unique<Table>();
}

TdmFiles::~TdmFiles()
{
    DataModuleDestroy();
}

QStringList TdmFiles::BuildFileList(const QString& programFolder)
{
    QString folder = programFolder;
    // Trailing slashes are removed so exactly one precedes "DBfiles"; for example "/opt/app//"
    // gives "/opt/app/DBfiles/".
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    QStringList list{folder + QStringLiteral("/DBfiles/")};
    for (const QString& table : TableSchema::TableNames())
        list << table + QStringLiteral(".xml");
    return list;
}

bool TdmFiles::DataModuleCreate(QString* error)
{
    // Drops data sets from an earlier call; the tables themselves are refilled by LoadTables.
    DataModuleDestroy();
    std::vector<JournalRecord> journal;
    // Recovery runs before any file is read, so the tables load what a completed save left, and
    // the journal's records come back for replay.
    if (!FinishInterruptedSave(error, &journal))
        return false;
    // A vector of all ones marks every table as just read, so every journal record is applied.
    if (!LoadTables(error) || !ApplyJournal(journal, std::vector<char>(FileCount + 1, 1), error))
        return false;
    // Runs after loading because it sums the sizes of the files just read.
    StartJournal();
    for (int position = 1; position <= FileCount; ++position) {
        if (!TableSchema::CheckColumns(FilePath(position), tables_[position]->Fields(), error))
            return false;
    }
    // Data sets created before a failing one would otherwise remain, so they are removed.
    if (!CreateDataSets(error)) {
        DataModuleDestroy();
        return false;
    }
    loaded_ = true;
    return true;
}

bool TdmFiles::FinishInterruptedSave(QString* error, std::vector<JournalRecord>* journal)
{
    // Cleared so SetAsideAtStart reports only this recovery's files.
    setAside_.clear();
    return vardomel::FileCommit::Recover(TableFolder(), {QStringLiteral("BLOBs")}, error, journal,
                                         &setAside_);
}

void TdmFiles::DataModuleDestroy()
{
    // Details first: a view must not outlive the master it follows.
    while (!dataSets_.empty())
        dataSets_.pop_back();
    dataSetsByName_.clear();
    dataSetNamesByFile_.clear();
    loaded_ = false;
    journaled_ = false;
    std::fill(inJournal_.begin(), inJournal_.end(), 0);
}

QString TdmFiles::FilePath(int fileListPosition) const
{
    // value() gives an empty name for an unknown position, leaving only the folder path.
    return TableFolder() + fileList_.value(fileListPosition);
}

bool TdmFiles::LoadTables(QString* error)
{
    // Each thread writes only its own slot, so no lock is needed. char is used rather than bool
    // because std::vector<bool> packs bits, and writes to neighbouring positions would then race.
    std::vector<QString> errors(FileCount + 1);
    std::vector<char> loaded(FileCount + 1, 0);
    {
        // jthreads join when this block ends, so the results are read only after every loader has
        // finished.
        std::vector<std::jthread> loaders;
        for (int position = 1; position <= FileCount; ++position) {
            loaders.emplace_back([this, position, &errors, &loaded] {
                try {
                    loaded[position] = LoadTable(position, &errors[position]);
                } catch (const DataSetError& e) { // a table beyond what memory can address
                    errors[position] = QStringLiteral("%1: %2").arg(
                        FilePath(position), QString::fromStdString(e.what()));
                }
            });
        }
    }
    // Scanning in list order reports the lowest failing position, whatever order the threads
    // finished in.
    for (int position = 1; position <= FileCount; ++position) {
        if (!loaded[position]) {
            if (error)
                *error = errors[position];
            return false;
        }
    }
    return true;
}

bool TdmFiles::LoadTable(int position, QString* error)
{
    const QString path = FilePath(position);
    // Checked before LoadFromFile so folders, pipes and devices get a clear reason instead of a
    // read error.
    if (const QString problem = NotARegularFile(path); !problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    QString loadError;
    if (!tables_[position]->LoadFromFile(path, &loadError)) {
        if (error)
            *error = loadError.contains(path) ? loadError
                                              : QStringLiteral("%1: %2").arg(path, loadError);
        return false;
    }
    IndexTable(position);
    // Records the matching count so DiffersFromFile is false right after a load.
    diskChangeCounts_[position] = tables_[position]->ChangeCount();
    return true;
}

bool TdmFiles::ReloadTables(const std::vector<int>& fileListPositions, QString* error)
{
    // With nothing to reload, the journal is not read at all.
    if (fileListPositions.empty())
        return true;
    std::vector<JournalRecord> journal;
    if (!FileCommit::ReadJournal(TableFolder(), &journal, error))
        return false;
    // Each table is read even when another cannot be; the first failure is reported.
    bool allRead = true;
    std::vector<char> reloaded(FileCount + 1, 0);
    for (const int position : fileListPositions) {
        QString loadError;
        try {
            reloaded[position] = LoadTable(position, &loadError);
        } catch (const DataSetError& e) { // a table beyond what memory can address
            loadError =
                QStringLiteral("%1: %2").arg(FilePath(position), QString::fromStdString(e.what()));
        }
        // std::exchange returns the previous allRead, which is true only at the first failure, so
        // only that error is stored. If positions 4 and 6 both fail, the error from 4 is reported.
        if (!reloaded[position] && std::exchange(allRead, false) && error)
            *error = loadError;
    }
    // Only reloaded tables receive the journal's changes; the others already hold them in memory.
    if (!ApplyJournal(journal, reloaded, error))
        return false;
    for (const int position : fileListPositions)
        tables_[position]->SetChangeRecording(journaled_);
    return allRead;
}

// Applies the journal's changes to the tables just read (those marked in `tables`, by file
// list position); they then hold what the last completed operation left.
bool TdmFiles::ApplyJournal(const std::vector<JournalRecord>& records,
                            const std::vector<char>& tables, QString* error)
{
    const QString journal = FileCommit::JournalPath(TableFolder());
    for (const JournalRecord& record : records) {
        for (const JournalRecord::TableChanges& changes : record.tables) {
            // Matches the journal's table name against file list entries such as "FOLDERS.xml"; -1
            // means none.
            const int position = PositionOfFile(changes.table);
            // An unknown name fails the whole replay even when its table is not being reloaded.
            if (position < 1) {
                if (error)
                    *error = QStringLiteral("The journal of saves \"%1\" names an unknown table "
                                            "\"%2\"")
                                 .arg(journal, changes.table);
                return false;
            }
            if (!tables[position])
                continue;
            QString problem;
            if (!tables_[position]->ApplyChanges(
                    std::string_view(changes.changes.constData(), changes.changes.size()),
                    &problem)) {
                if (error)
                    *error = QStringLiteral("The journal of saves \"%1\" does not fit \"%2\": %3")
                                 .arg(journal, FilePath(position), problem);
                return false;
            }
            // Marks that this file must be written before the journal is removed.
            inJournal_[position] = 1;
        }
    }
    for (int position = 1; position <= FileCount; ++position) {
        if (tables[position])
            diskChangeCounts_[position] = tables_[position]->ChangeCount();
    }
    return true;
}

int TdmFiles::PositionOfFile(const QString& fileName) const
{
    for (int position = 1; position <= FileCount; ++position) {
        // Exact, case-sensitive comparison over positions 1 to FileCount; item 0, the folder, is
        // never matched.
        if (fileList_.value(position) == fileName)
            return position;
    }
    return -1;
}

void TdmFiles::StartJournal()
{
    loadedTableBytes_ = 0;
    for (int position = 1; position <= FileCount; ++position)
        loadedTableBytes_ += QFileInfo(FilePath(position)).size();
    // For example, 5 MB of tables against the 8 MiB default is not journaled unless a journal file
    // already exists.
    journaled_ = loadedTableBytes_ >= journalFromBytes_ ||
                 QFileInfo::exists(FileCommit::JournalPath(TableFolder()));
    for (int position = 1; position <= FileCount; ++position)
        tables_[position]->SetChangeRecording(journaled_);
}

void TdmFiles::MarkJournaled(int fileListPosition)
{
    MarkWritten(fileListPosition);
    inJournal_[fileListPosition] = 1;
}

void TdmFiles::MarkWrittenInFull(int fileListPosition)
{
    MarkWritten(fileListPosition);
    // The table's own record of changes is marked as written as well as the change count.
    tables_[fileListPosition]->MarkWrittenToFile();
    inJournal_[fileListPosition] = 0;
}

bool TdmFiles::DiffersFromFile(int fileListPosition) const
{
    // Any change after the last load, replay or MarkWritten makes the counts differ.
    return tables_[fileListPosition]->ChangeCount() != diskChangeCounts_[fileListPosition];
}

void TdmFiles::MarkWritten(int fileListPosition)
{
    diskChangeCounts_[fileListPosition] = tables_[fileListPosition]->ChangeCount();
}

void TdmFiles::IndexTable(int position)
{
    Table& table = *tables_[position];
    for (const QString& column : TableSchema::IndexedColumns(TableNameOf(position))) {
        const int field = table.FieldIndex(column);
        // Indexes are added only for listed columns that exist and are Integer; others are skipped
        // silently.
        if (field >= 0 && table.Fields()[field].type == FieldType::Integer)
            table.AddIndex(column);
    }
}

bool TdmFiles::CreateDataSets(QString* error)
{
    for (const DataSetLayout& layout : DataSetLayouts()) {
        const QString name = QString::fromLatin1(layout.name);
        // The data set keeps a raw pointer to a Table that tables_ owns for the module's lifetime.
        auto dataSet = std::make_unique<ClientDataSet>(name, tables_[layout.file].get());
        try {
            if (layout.index)
                dataSet->SetIndexFieldName(QString::fromLatin1(layout.index));
            if (layout.master)
                dataSet->SetMasterLink(dataSetsByName_.value(QString::fromLatin1(layout.master)),
                                       QString::fromLatin1(layout.masterColumn),
                                       QString::fromLatin1(layout.detailColumn));
            QString filterError;
            if (layout.filter) {
                if (!dataSet->SetFilter(QString::fromLatin1(layout.filter), &filterError))
                    throw DataSetError(filterError.toStdString());
                dataSet->SetFiltered(true);
            }
            dataSet->SetReadOnly(layout.readOnly);
            dataSet->Open();
            dataSet->First();
        } catch (const DataSetError& e) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(FilePath(layout.file),
                                                      QString::fromStdString(e.what()));
            // Data sets created so far stay registered; DataModuleCreate removes them.
            return false;
        }
        // Registered only after opening succeeded.
        dataSetsByName_.insert(name, dataSet.get());
        dataSetNamesByFile_[layout.file] << name;
        dataSets_.push_back(std::move(dataSet));
    }
    return true;
}

ClientDataSet& TdmFiles::DataSet(const QString& name)
{
    if (ClientDataSet* dataSet = FindDataSet(name))
        return *dataSet;
    throw DataSetError(QStringLiteral("Unknown data set \"%1\"").arg(name).toStdString());
}

ClientDataSet* TdmFiles::FindDataSet(const QString& name)
{
    // Registered names are upper case, so lookup ignores case: "folders1" finds FOLDERS1. An
    // unknown name, or any name before a load, gives nullptr.
    return dataSetsByName_.value(name.toUpper(), nullptr);
}

Table& TdmFiles::TableOf(int fileListPosition)
{
    if (fileListPosition < 1 || fileListPosition > FileCount)
        throw std::out_of_range("table file position out of range");
    return *tables_[fileListPosition];
}

QStringList TdmFiles::DataSetNamesOf(int fileListPosition) const
{
    // A position with no data sets gives an empty list.
    return dataSetNamesByFile_.value(fileListPosition);
}

TdmXdb::TdmXdb()
{
    // An empty column list gives LocalData a valid data set from construction on.
    DefineLocalData({});
}

TdmXdb::~TdmXdb() = default;

void TdmXdb::DefineLocalData(QVector<vardomel::FieldDef> fields)
{
    AdoptLocalData(std::make_unique<Table>(std::move(fields)));
}

void TdmXdb::AdoptLocalData(std::unique_ptr<vardomel::Table> table)
{
    // The old data set is released first, since it points at the table being replaced.
    localData_.reset();
    localTable_ = std::move(table);
    localData_ = std::make_unique<ClientDataSet>(QStringLiteral("LocalData"), localTable_.get());
    localData_->Open();
    // Callers holding the previous LocalData pointer now hold a destroyed object.
    LocalData = localData_.get();
}
