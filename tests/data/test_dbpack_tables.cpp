#include "archivefixture.h"
#include "filefaults.h"

#include "data/uDBpack.h"
#include "data/uDmFiles.h"
#include "data/uTableSchema.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>

namespace {

using vardomel::ClientDataSet;

const QByteArray kMarker = "untouched";

class DbpackTables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(archive.IsValid());
        for (auto [id, master, kind] :
             {std::tuple{11, 2, 1}, {12, 2, 2}, {13, 201, 2}, {14, 3, 1}, {15, 2, 1}})
            archive.AddRow("ATTRIBUTES",
                           {{"ATRID", id}, {"ATRMASTERID", master}, {"ATRMASTESSNS", kind}});
        for (int id : {0, 2, 3})
            archive.AddRow("FOLDERS", {{"FOLDID", id}, {"FOLDMASTERID", 1}});
        QString error;
        ASSERT_TRUE(files.DataModuleCreate(&error)) << error.toStdString();
    }

    // Replaces every table file by a marker, so that a test sees which files a save wrote.
    void MarkAllFiles()
    {
        for (const QString& table : TableSchema::TableNames()) {
            QFile file(archive.TablePath(table));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(kMarker);
        }
    }

    std::set<QString> RewrittenFiles() const
    {
        std::set<QString> rewritten;
        for (const QString& table : TableSchema::TableNames()) {
            QFile file(archive.TablePath(table));
            if (file.open(QIODevice::ReadOnly) && file.readAll() != kMarker)
                rewritten.insert(table);
        }
        return rewritten;
    }

    // Appends an empty row to a table in memory.
    void ChangeRows(const QString& table)
    {
        files.TableOf(int(TableSchema::TableNames().indexOf(table)) + 1).AppendRow();
    }

    // The bytes of every table file.
    std::map<QString, QByteArray> TableFiles() const
    {
        std::map<QString, QByteArray> bytes;
        for (const QString& table : TableSchema::TableNames())
            bytes[table] = ReadTable(table);
        return bytes;
    }
    std::set<QString> ChangedSince(const std::map<QString, QByteArray>& before) const
    {
        std::set<QString> changed;
        for (const auto& [table, bytes] : TableFiles()) {
            if (before.at(table) != bytes)
                changed.insert(table);
        }
        return changed;
    }

    QByteArray ReadTable(const QString& table) const
    {
        QFile file(archive.TablePath(table));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QStringList TableFolderEntries() const
    {
        return QDir(archive.TableFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    TestArchive archive;
    TdmFiles files{archive.ProgramFolder()};
    TDbpack pack{files};
    QStringList cleanFolder = TableFolderEntries();
};

TEST_F(DbpackTables, ASaveWritesOnlyTheTablesWhoseRowsChanged)
{
    const struct
    {
        std::set<QString> changed;
        int code;
        std::set<QString> written;
    } cases[] = {
        {{"TEXTDOCS"}, TDbpack::DOCUMENTS_CODE, {"TEXTDOCS"}},
        {{}, TDbpack::DOCUMENTS_CODE, {}},
        {{"ATTRIBUTES"}, TDbpack::ATTRIBUTES_CODE, {"ATTRIBUTES"}},
        {{"TEMPLDOCS", "TEMPLBODIES"}, TDbpack::TEMPLDOCS_CODE, {"TEMPLDOCS", "TEMPLBODIES"}},
        // Whatever changed is committed with the save: memory and files never drift apart.
        {{"FOLDERS", "TEAMS"}, TDbpack::FOLDERS_CODE, {"FOLDERS", "TEAMS"}},
        {{}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        MarkAllFiles();
        for (const QString& table : c.changed)
            ChangeRows(table);
        EXPECT_EQ(pack.SaveTable(c.code), 0);
        EXPECT_EQ(RewrittenFiles(), c.written);
        EXPECT_FALSE(pack.HasDirtyTables());
    }
}

TEST_F(DbpackTables, ASavedFileHoldsEveryRowAndLoadsAgain)
{
    ClientDataSet& folders = files.DataSet("FOLDERS");
    folders.Append();
    folders.SetInteger("FOLDID", 7);
    folders.Post();
    ASSERT_EQ(pack.SaveTable(TDbpack::FOLDERS_CODE), 0);

    vardomel::Table reloaded;
    QString error;
    ASSERT_TRUE(reloaded.LoadFromFile(archive.TablePath("FOLDERS"), &error)) << error.toStdString();
    EXPECT_EQ(reloaded.RowCount(), 4);
    EXPECT_EQ(reloaded.Fields().size(), TableSchema::FieldDefs("FOLDERS").size());
}

TEST_F(DbpackTables, SavingMovesTheTableAndItsViewsToTheirFirstRow)
{
    ClientDataSet& folders1 = files.DataSet("FOLDERS1");
    ASSERT_TRUE(folders1.Locate("FOLDID", 3));
    pack.SaveTable(TDbpack::FOLDERS_CODE);
    ASSERT_FALSE(folders1.Eof());
    EXPECT_EQ(folders1.AsInteger("FOLDID"), 0);
}

TEST_F(DbpackTables, AnOperationWritesEachChangedTableOnceAtItsEnd)
{
    MarkAllFiles();
    {
        TDbpack::OperationScope outer(pack);
        {
            TDbpack::OperationScope inner(pack);
            ChangeRows("FOLDERS");
            EXPECT_EQ(pack.SaveTable(TDbpack::FOLDERS_CODE), 0);
            EXPECT_EQ(pack.SaveTable(TDbpack::FOLDERS_CODE), 0);
            EXPECT_EQ(inner.Finish(0), 0);
        }
        ChangeRows("TEMPLDOCS");
        EXPECT_EQ(pack.SaveTable(TDbpack::TEMPLDOCS_CODE), 0);
        EXPECT_TRUE(RewrittenFiles().empty()) << "written before the operation ended";
        EXPECT_TRUE(pack.HasDirtyTables());
        EXPECT_EQ(outer.Finish(0), 0);
    }
    EXPECT_EQ(RewrittenFiles(), (std::set<QString>{"FOLDERS", "TEMPLDOCS"}));
    EXPECT_FALSE(pack.HasDirtyTables());
}

// A failed operation leaves nothing: its rows go from memory, no table file is written, the
// body it staged is removed and the body it asked to remove stays.
TEST_F(DbpackTables, AFailedOperationLeavesNothing)
{
    const QByteArray folders = ReadTable("FOLDERS");
    const QString kept = pack.BlobFolder + "DNT3.blb";
    const QString staged = pack.BlobFolder + "DNT4.blb.new";
    for (const QString& path : {kept, staged}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("body");
    }
    {
        TDbpack::OperationScope scope(pack);
        ChangeRows("FOLDERS");
        pack.SaveTable(TDbpack::FOLDERS_CODE);
        ASSERT_EQ(pack.ReplaceFileOnCommit(staged, pack.BlobFolder + "DNT4.blb"), 0);
        pack.RemoveFilesAfterSave({kept});
        EXPECT_EQ(scope.Finish(-27004), -27004);
    }
    EXPECT_EQ(ReadTable("FOLDERS"), folders);
    EXPECT_EQ(files.TableOf(TdmFiles::FOLDERS_FILE).RowCount(), 3);
    EXPECT_FALSE(pack.HasDirtyTables());
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_FALSE(QFile::exists(staged));
    EXPECT_FALSE(QFile::exists(pack.BlobFolder + "DNT4.blb"));
    // The next operation commits only its own work.
    {
        TDbpack::OperationScope scope(pack);
        ChangeRows("OWNERS");
        EXPECT_EQ(scope.Finish(0), 0);
    }
    EXPECT_EQ(ReadTable("FOLDERS"), folders);
    EXPECT_TRUE(QFile::exists(kept));
}

// Inner scopes decide nothing, whatever their result; the outermost decides for all.
TEST_F(DbpackTables, TheOutermostScopeDecides)
{
    for (const int outerResult : {-27004, 0}) {
        SCOPED_TRACE(outerResult);
        const auto before = TableFiles();
        TDbpack::OperationScope outer(pack);
        {
            TDbpack::OperationScope inner(pack);
            ChangeRows("FOLDERS");
            EXPECT_EQ(inner.Finish(-27001), -27001);
        }
        EXPECT_TRUE(ChangedSince(before).empty());
        EXPECT_TRUE(pack.HasDirtyTables()) << "an inner failure rolled back";
        ChangeRows("TEAMS");
        EXPECT_EQ(outer.Finish(outerResult), outerResult);
        const std::set<QString> written =
            outerResult == 0 ? std::set<QString>{"FOLDERS", "TEAMS"} : std::set<QString>{};
        EXPECT_EQ(ChangedSince(before), written);
        EXPECT_FALSE(pack.HasDirtyTables());
    }
}

// A scope left without Finish, by a return or by an exception, ends as a failure.
TEST_F(DbpackTables, AScopeLeftWithoutFinishWritesNothing)
{
    const auto before = TableFiles();
    {
        TDbpack::OperationScope scope(pack);
        ChangeRows("OWNERS");
        pack.SaveTable(TDbpack::OWNERS_CODE);
    }
    try {
        TDbpack::OperationScope scope(pack);
        ChangeRows("TEAMS");
        throw std::runtime_error("left by an exception");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(ChangedSince(before).empty());
    EXPECT_FALSE(pack.HasDirtyTables());
}

// What a long batch committed on its way stays when it then fails; the rest goes.
TEST_F(DbpackTables, WhatAFlushCommittedStaysWhenTheOperationThenFails)
{
    const auto before = TableFiles();
    {
        TDbpack::OperationScope scope(pack);
        ChangeRows("FOLDERS");
        EXPECT_EQ(pack.FlushDirtyTables(), 0);
        ChangeRows("TEAMS");
        EXPECT_EQ(scope.Finish(-27001), -27001);
    }
    EXPECT_EQ(ChangedSince(before), (std::set<QString>{"FOLDERS"}));
    EXPECT_FALSE(pack.HasDirtyTables());
    EXPECT_EQ(files.TableOf(TdmFiles::FOLDERS_FILE).RowCount(), 4);
    EXPECT_EQ(files.TableOf(TdmFiles::TEAMS_FILE).RowCount(), 0);
}

// A result that is an answer rather than a failure keeps the work when the caller says so; a
// save that then fails is reported over the answer, naming the file.
TEST_F(DbpackTables, KeepingTheWorkCommitsWhateverTheResult)
{
    const auto before = TableFiles();
    {
        TDbpack::OperationScope scope(pack);
        ChangeRows("OWNERS");
        EXPECT_EQ(scope.FinishKeepingWork(-27004), -27004);
    }
    EXPECT_EQ(ChangedSince(before), (std::set<QString>{"OWNERS"}));

    ASSERT_TRUE(QFile::remove(archive.TablePath("TEAMS")));
    ASSERT_TRUE(QDir().mkpath(archive.TablePath("TEAMS") + "/blocker"));
    TDbpack::OperationScope scope(pack);
    ChangeRows("TEAMS");
    pack.SaveTable(TDbpack::TEAMS_CODE);
    EXPECT_EQ(scope.FinishKeepingWork(-27004), TDbpack::kSaveFailed);
    EXPECT_TRUE(pack.LastSaveError().contains("TEAMS.xml")) << pack.LastSaveError().toStdString();
}

TEST_F(DbpackTables, SelectByFilterReadsTheMatchingRowsAndRestoresTheTable)
{
    const struct
    {
        QString filter;
        std::set<int> ids;
    } cases[] = {
        {"ATRMASTERID = 2 and ATRMASTESSNS = 1", {11, 15}},
        {"ATRMASTESSNS=2", {12, 13}},
        {"(ATRMASTERID=3 OR ATRMASTERID=201) AND ATRMASTESSNS<>1", {13}},
        {"ATRMASTERID = 999", {}},
    };
    ClientDataSet& attributes = files.DataSet("ATTRIBUTES");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter.toStdString());
        attributes.Last();
        TAttributeList list;
        EXPECT_EQ(pack.SelectByFilter(TDbpack::ATTRIBUTES_CODE, c.filter, list), 0);
        std::set<int> ids;
        for (const auto& attribute : list)
            ids.insert(attribute->ATRID);
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(list.size(), c.ids.size());

        EXPECT_FALSE(attributes.Filtered());
        EXPECT_EQ(attributes.RecordCount(), 5);
        ASSERT_FALSE(attributes.Eof());
        EXPECT_EQ(attributes.AsInteger("ATRID"), 11);
    }
}

TEST_F(DbpackTables, SelectByFilterAppendsAndKeepsTheListReadersRules)
{
    TFolderList folders;
    folders.push_back(std::make_unique<TFOLDER>());
    EXPECT_EQ(pack.SelectByFilter(TDbpack::FOLDERS_CODE, "FOLDMASTERID=1", folders), 0);
    ASSERT_EQ(folders.size(), 3u); // the row with FOLDID 0 is skipped
    EXPECT_EQ(folders[1]->FOLDID, 2);
    EXPECT_EQ(folders[2]->FOLDID, 3);
}

TEST_F(DbpackTables, SelectByFilterWithAnotherCodeOrABadFilter)
{
    TAttributeList list;
    EXPECT_EQ(pack.SelectByFilter(12, "ATRID=11", list), 0);
    EXPECT_EQ(pack.SelectByFilter(TDbpack::FOLDERS_CODE, "ATRID=11", list), 0);
    EXPECT_TRUE(list.empty());

    EXPECT_EQ(pack.SelectByFilter(TDbpack::ATTRIBUTES_CODE, "NOSUCHCOLUMN=1", list),
              TDbpack::kWrongParameters);
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(files.DataSet("ATTRIBUTES").Filtered());
    EXPECT_EQ(files.DataSet("ATTRIBUTES").RecordCount(), 5);
}

TEST_F(DbpackTables, TheBodyFolderIsCreatedInTheTableFolder)
{
    EXPECT_EQ(pack.BlobFolder, archive.TableFolder() + "BLOBs/");
    EXPECT_TRUE(QDir(pack.BlobFolder).exists());
    EXPECT_EQ(pack.CurrentEmployee, -1);
    EXPECT_TRUE(pack.Disconnected);
    EXPECT_EQ(pack.BufferFileName, QStringLiteral("Buffr.blb"));
}

// ---- a journaled archive ----

class JournaledTables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(archive.IsValid());
        for (int id : {11, 12, 13})
            archive.AddRow("ATTRIBUTES", {{"ATRID", id}, {"ATRMASTERID", 2}});
        for (int id : {0, 2, 3})
            archive.AddRow("FOLDERS", {{"FOLDID", id}, {"FOLDMASTERID", 1}});
        files.SetJournalFromBytes(0);
        QString error;
        ASSERT_TRUE(files.DataModuleCreate(&error)) << error.toStdString();
        ASSERT_TRUE(files.Journaled());
        cleanFolder = TableFolderEntries();
    }

    // One operation that changes two tables: a folder deleted, an attribute renamed and one
    // added.
    int ChangeTwoTables(const QString& name)
    {
        TDbpack::OperationScope scope(pack);
        ClientDataSet& folders = files.DataSet("FOLDERS");
        if (folders.Locate("FOLDID", 3))
            folders.Delete();
        vardomel::Table& attributes = files.TableOf(TdmFiles::ATTRIBUTES_FILE);
        attributes.SetText(attributes.FindFirst(attributes.FieldIndex(u"ATRID"), 12),
                           attributes.FieldIndex(u"ATRSTRING"), name);
        attributes.SetInteger(attributes.AppendRow(), attributes.FieldIndex(u"ATRID"), 20);
        pack.SaveTable(TDbpack::FOLDERS_CODE);
        return scope.Finish(0);
    }

    QByteArray ReadFile(const QString& name) const
    {
        QFile file(archive.TableFolder() + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QStringList TableFolderEntries() const
    {
        return QDir(archive.TableFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    // Every table as a second start reads it (files plus journal) equals memory.
    void ExpectAStartReadsWhatMemoryHolds()
    {
        TdmFiles again(archive.ProgramFolder());
        QString error;
        ASSERT_TRUE(again.DataModuleCreate(&error)) << error.toStdString();
        for (int position = 1; position <= TdmFiles::FileCount; ++position)
            EXPECT_EQ(again.TableOf(position).SaveToBytes(), files.TableOf(position).SaveToBytes())
                << files.FileList()[position].toStdString();
    }

    TestArchive archive;
    TdmFiles files{archive.ProgramFolder()};
    TDbpack pack{files};
    QStringList cleanFolder;
};

// A commit appends the changes to the journal and leaves the table files as they were; a
// start reads files and journal together. Writing the table files (as closing the archive
// does) leaves plain table files that hold every change, and no journal.
TEST_F(JournaledTables, ChangesGoToTheJournalUntilTheTableFilesAreWritten)
{
    const QByteArray folders = ReadFile("FOLDERS.xml");
    const QByteArray attributes = ReadFile("ATTRIBUTES.xml");
    ASSERT_EQ(ChangeTwoTables("first"), 0);
    ASSERT_EQ(ChangeTwoTables("second"), 0);
    EXPECT_FALSE(pack.HasDirtyTables());
    EXPECT_EQ(ReadFile("FOLDERS.xml"), folders);
    EXPECT_EQ(ReadFile("ATTRIBUTES.xml"), attributes);
    EXPECT_TRUE(TableFolderEntries().contains("commit.jrn"));
    ExpectAStartReadsWhatMemoryHolds();

    ASSERT_EQ(pack.WriteTableFiles(), 0) << pack.LastSaveError().toStdString();
    EXPECT_EQ(TableFolderEntries(), QStringList(cleanFolder));
    EXPECT_EQ(ReadFile("FOLDERS.xml"), files.TableOf(TdmFiles::FOLDERS_FILE).SaveToBytes());
    EXPECT_EQ(ReadFile("ATTRIBUTES.xml"), files.TableOf(TdmFiles::ATTRIBUTES_FILE).SaveToBytes());
    // The rows' places in the new files differ from memory's (the deleted row is gone):
    // later changes still reach the right rows.
    ASSERT_EQ(ChangeTwoTables("third"), 0);
    ExpectAStartReadsWhatMemoryHolds();
}

// Closing the archive writes its table files; a journal that a crash left is read by the
// next start and written out when that program closes.
TEST_F(JournaledTables, ClosingTheArchiveWritesItsTableFiles)
{
    ASSERT_EQ(ChangeTwoTables("closed"), 0);
    const QByteArray attributes = files.TableOf(TdmFiles::ATTRIBUTES_FILE).SaveToBytes();
    {
        TdmFiles again(archive.ProgramFolder());
        QString error;
        ASSERT_TRUE(again.DataModuleCreate(&error)) << error.toStdString();
        EXPECT_TRUE(again.Journaled()); // a small archive with a journal
        TDbpack closing(again);
    }
    EXPECT_EQ(ReadFile("ATTRIBUTES.xml"), attributes);
    EXPECT_FALSE(QFile::exists(archive.TableFolder() + "commit.jrn"));
}

// Every step of a journaled two-table commit fails once in turn: the files and the journal
// keep their bytes, memory holds what they hold, and the next commit works.
TEST_F(JournaledTables, AFailedCommitLeavesFilesJournalAndMemoryAsTheyWere)
{
    ASSERT_EQ(ChangeTwoTables("before"), 0);
    const QByteArray journal = ReadFile("commit.jrn");
    const QByteArray attributes = files.TableOf(TdmFiles::ATTRIBUTES_FILE).SaveToBytes();
    for (int step = 1;; ++step) {
        SCOPED_TRACE(step);
        FileFaults faults(step);
        const int result = ChangeTwoTables("after");
        if (!faults.Fired() || result == 0) {
            EXPECT_EQ(result, 0);
            break;
        }
        EXPECT_EQ(result, TDbpack::kSaveFailed);
        EXPECT_TRUE(pack.LastSaveError().contains("commit.jrn"))
            << pack.LastSaveError().toStdString();
        EXPECT_EQ(ReadFile("commit.jrn"), journal);
        EXPECT_EQ(files.TableOf(TdmFiles::ATTRIBUTES_FILE).SaveToBytes(), attributes);
        EXPECT_FALSE(pack.HasDirtyTables());
    }
    EXPECT_NE(files.TableOf(TdmFiles::ATTRIBUTES_FILE).SaveToBytes(), attributes);
    ExpectAStartReadsWhatMemoryHolds();
}

// A journal that grows beyond a quarter of the tables is folded into their files by the
// next commit, which starts a new journal afterwards.
TEST_F(JournaledTables, ALargeJournalIsFoldedIntoTheTableFiles)
{
    const QByteArray attributes = ReadFile("ATTRIBUTES.xml");
    bool folded = false;
    for (int round = 0; round < 200 && !folded; ++round) {
        ASSERT_EQ(ChangeTwoTables(QString("round %1").arg(round)), 0);
        folded = !TableFolderEntries().contains("commit.jrn");
    }
    EXPECT_TRUE(folded);
    EXPECT_NE(ReadFile("ATTRIBUTES.xml"), attributes);
    EXPECT_EQ(ReadFile("ATTRIBUTES.xml"), files.TableOf(TdmFiles::ATTRIBUTES_FILE).SaveToBytes());
    ASSERT_EQ(ChangeTwoTables("after folding"), 0);
    EXPECT_TRUE(TableFolderEntries().contains("commit.jrn"));
    ExpectAStartReadsWhatMemoryHolds();
}

} // namespace
