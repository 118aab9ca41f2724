#pragma once

#include "platform/core/commitjournal.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/table.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The archive's table files in memory: one Table per file in the table folder "DBfiles",
// and the named data sets over them (the tables, their second copies and the detail views
// that follow FOLDERS1, DOCUMENTS2 and OWNERS2). Every data set of a file is a live cursor
// over that file's one Table.
class TdmFiles
{
public:
    // Positions in the file list (item 0 is the table folder).
    enum FilePosition
    {
        ARCHPARAMETERS_FILE = 1,
        ATTRIBUTES_FILE,
        DEPTMENTS_FILE,
        DOCUMENTS_FILE,
        EMPLOYEES_FILE,
        FOLDERS_FILE,
        OWNERS_FILE,
        OWNERSHIPS_FILE,
        STAMPATTRS_FILE,
        SHOWTYPES_FILE,
        TEAMS_FILE,
        TEXTDOCS_FILE,
        TXTHUMBS_FILE,
        TEMPLDOCS_FILE,
        TEMPLBODIES_FILE,
        TEMPLATES_FILE,
        FileCount = TEMPLATES_FILE
    };

    explicit TdmFiles(const QString& programFolder);
    ~TdmFiles();
    TdmFiles(const TdmFiles&) = delete;
    TdmFiles& operator=(const TdmFiles&) = delete;

    // The table folder (programFolder + "/DBfiles/", exactly one "/" at the end) followed by
    // the sixteen file names.
    static QStringList BuildFileList(const QString& programFolder);

    // Finishes an interrupted save first (FinishInterruptedSave), then loads every file in
    // list order, then creates and opens the data sets. Stops at the first missing or
    // unreadable file: returns false with *error naming it, and no data set exists.
    bool DataModuleCreate(QString* error);
    // Completes a save that a crash interrupted after it was decided, and removes the
    // temporary files of saves that were not, in the table and body folders; what such a
    // save left is set aside (SetAsideAtStart).
    // *journal (when given) receives the journal's whole records.
    bool FinishInterruptedSave(QString* error,
                               std::vector<vardomel::JournalRecord>* journal = nullptr);
    void DataModuleDestroy();
    bool Loaded() const { return loaded_; }
    // The files the last FinishInterruptedSave set a save cut short by a crash aside in, for
    // the start to say so once.
    const QStringList& SetAsideAtStart() const { return setAside_; }

    const QStringList& FileList() const { return fileList_; }
    QString TableFolder() const { return fileList_.value(0); }
    QString FilePath(int fileListPosition) const;

    // Throws vardomel::DataSetError for an unknown name or before a successful load.
    vardomel::ClientDataSet& DataSet(const QString& name);
    vardomel::ClientDataSet* FindDataSet(const QString& name);
    // Throws std::out_of_range outside 1 .. FileCount.
    vardomel::Table& TableOf(int fileListPosition);
    // Names of the data sets over one file, the file's own table first.
    QStringList DataSetNamesOf(int fileListPosition) const;

    // Reads files again into their tables, with the journal's changes of them; the data sets
    // over them stay valid. A table whose file cannot be read keeps its rows; false then, with
    // the first failure (file and reason) in *error.
    bool ReloadTables(const std::vector<int>& fileListPositions, QString* error);
    // Whether the table's rows changed since it was read or marked written.
    bool DiffersFromFile(int fileListPosition) const;
    void MarkWritten(int fileListPosition);

    // ---- the journal ----
    // An archive whose table files together reach this size (or that has a journal) is
    // journaled: a commit appends the tables' changes to the journal of saves instead of
    // rewriting their files (see vardomel::FileCommit::CommitToJournal), and the table files
    // are written when the journal grows large and when the program closes the archive.
    static constexpr qint64 kJournalFromBytes = 8 * 1024 * 1024;
    // Set before DataModuleCreate (tests journal small archives with 0).
    void SetJournalFromBytes(qint64 bytes) { journalFromBytes_ = bytes; }
    bool Journaled() const { return journaled_; }
    // The size of the table files when they were loaded.
    qint64 LoadedTableBytes() const { return loadedTableBytes_; }
    // Whether the journal holds changes of the table: its file must be written before the
    // journal is removed.
    bool InJournal(int fileListPosition) const { return inJournal_[fileListPosition]; }
    // The table's changes were appended to the journal, so its file and memory agree again.
    void MarkJournaled(int fileListPosition);
    // The table's file was written with every row: the journal no longer holds changes of it.
    void MarkWrittenInFull(int fileListPosition);

private:
    // Loads the table files side by side; the failure reported is the first in list order, as
    // a load one file after another would report it.
    bool LoadTables(QString* error);
    bool LoadTable(int position, QString* error);
    bool CreateDataSets(QString* error);
    void IndexTable(int position);
    bool ApplyJournal(const std::vector<vardomel::JournalRecord>& records,
                      const std::vector<char>& tables, QString* error);
    int PositionOfFile(const QString& fileName) const;
    void StartJournal();

    QStringList fileList_;
    std::vector<std::unique_ptr<vardomel::Table>> tables_; // index = file list position
    std::vector<quint64> diskChangeCounts_; // each table's ChangeCount when it matched its file
    std::vector<std::unique_ptr<vardomel::ClientDataSet>> dataSets_;
    QHash<QString, vardomel::ClientDataSet*> dataSetsByName_;
    QHash<int, QStringList> dataSetNamesByFile_;
    bool loaded_ = false;
    qint64 journalFromBytes_ = kJournalFromBytes;
    bool journaled_ = false;
    qint64 loadedTableBytes_ = 0;
    std::vector<char> inJournal_;
    QStringList setAside_;
};

// The second data module: one free data set, LocalData, that the search and payments
// windows give their own columns and fill as the data set of their grids.
class TdmXdb
{
public:
    TdmXdb();
    ~TdmXdb();
    TdmXdb(const TdmXdb&) = delete;
    TdmXdb& operator=(const TdmXdb&) = delete;

    // Replaces LocalData's table by an empty one with these columns; LocalData stays valid
    // as a pointer only until the next call.
    void DefineLocalData(QVector<vardomel::FieldDef> fields);
    // Replaces LocalData's table by this one (read from a file); the same pointer rule holds.
    void AdoptLocalData(std::unique_ptr<vardomel::Table> table);
    vardomel::Table& LocalTable() { return *localTable_; }

    vardomel::ClientDataSet* LocalData = nullptr;

private:
    std::unique_ptr<vardomel::Table> localTable_;
    std::unique_ptr<vardomel::ClientDataSet> localData_;
};
