#include "archivefixture.h"
#include "filefaults.h"

#include "data/uDBpack.h"
#include "data/uDmFiles.h"
#include "data/uTableSchema.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <set>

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

TEST_F(DbpackTables, AScopeLeftWithoutFinishStillWrites)
{
    MarkAllFiles();
    {
        TDbpack::OperationScope scope(pack);
        ChangeRows("OWNERS");
        pack.SaveTable(TDbpack::OWNERS_CODE);
    }
    EXPECT_EQ(RewrittenFiles(), (std::set<QString>{"OWNERS"}));
}

// Every step of a two-table save fails once in turn: the save reports the file and the
// reason, both files keep their bytes, no temporary file stays, memory holds the files' rows
// again, and the next save works.
TEST_F(DbpackTables, AFailedSaveLeavesFilesAndMemoryAsTheyWere)
{
    const QByteArray folders = ReadTable("FOLDERS");
    const QByteArray attributes = ReadTable("ATTRIBUTES");
    for (int step = 1;; ++step) {
        SCOPED_TRACE(step);
        FileFaults faults(step);
        int result = 0;
        {
            TDbpack::OperationScope scope(pack);
            files.DataSet("FOLDERS").Locate("FOLDID", 3);
            files.DataSet("FOLDERS").Delete();
            ChangeRows("ATTRIBUTES");
            pack.SaveTable(TDbpack::FOLDERS_CODE);
            result = scope.Finish(0);
        }
        if (!faults.Fired()) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(files.TableOf(TdmFiles::FOLDERS_FILE).RowCount(), 2);
            EXPECT_NE(ReadTable("FOLDERS"), folders);
            EXPECT_NE(ReadTable("ATTRIBUTES"), attributes);
            break;
        }
        if (result == 0) {
            // The fault hit a step after the decision and the second try finished it.
            EXPECT_EQ(files.TableOf(TdmFiles::FOLDERS_FILE).RowCount(), 2);
            EXPECT_NE(ReadTable("FOLDERS"), folders);
            break;
        }
        EXPECT_EQ(result, TDbpack::kSaveFailed);
        EXPECT_TRUE(pack.LastSaveError().contains("No space left on device"))
            << pack.LastSaveError().toStdString();
        EXPECT_EQ(ReadTable("FOLDERS"), folders);
        EXPECT_EQ(ReadTable("ATTRIBUTES"), attributes);
        EXPECT_EQ(files.TableOf(TdmFiles::FOLDERS_FILE).RowCount(), 3);
        EXPECT_EQ(files.TableOf(TdmFiles::ATTRIBUTES_FILE).RowCount(), 5);
        EXPECT_TRUE(files.DataSet("FOLDERS").Locate("FOLDID", 3));
        EXPECT_FALSE(pack.HasDirtyTables());
        EXPECT_EQ(TableFolderEntries(), cleanFolder);
    }
    EXPECT_EQ(TableFolderEntries(), cleanFolder);
}

TEST_F(DbpackTables, AnOperationsOwnErrorIsKeptOverASaveFailure)
{
    ASSERT_TRUE(QFile::remove(archive.TablePath("TEAMS")));
    ASSERT_TRUE(QDir().mkpath(archive.TablePath("TEAMS") + "/blocker"));
    TDbpack::OperationScope scope(pack);
    ChangeRows("TEAMS");
    pack.SaveTable(TDbpack::TEAMS_CODE);
    EXPECT_EQ(scope.Finish(-27004), -27004);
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

} // namespace
