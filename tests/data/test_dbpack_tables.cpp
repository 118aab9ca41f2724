#include "archivefixture.h"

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

    TestArchive archive;
    TdmFiles files{archive.ProgramFolder()};
    TDbpack pack{files};
};

TEST_F(DbpackTables, EachTableCodeWritesItsFiles)
{
    const struct
    {
        int code;
        std::set<QString> files;
    } cases[] = {
        {1, {"ARCHPARAMETERS"}},
        {2, {"ATTRIBUTES"}},
        {4, {"DOCUMENTS", "TEXTDOCS", "TXTHUMBS"}},
        {6, {"FOLDERS"}},
        {11, {"TEAMS"}},
        {24, {"TEMPLDOCS", "TEMPLBODIES"}},
        {26, {"TEMPLATES"}},
        {0, {}},
        {12, {}},
        {13, {}},
        {-4, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        MarkAllFiles();
        EXPECT_EQ(pack.SaveTable(c.code), 0);
        EXPECT_EQ(RewrittenFiles(), c.files);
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

TEST_F(DbpackTables, AnOperationWritesEachDirtyTableOnceAtItsEnd)
{
    MarkAllFiles();
    {
        TDbpack::OperationScope outer(pack);
        {
            TDbpack::OperationScope inner(pack);
            EXPECT_EQ(pack.SaveTable(TDbpack::FOLDERS_CODE), 0);
            EXPECT_EQ(pack.SaveTable(TDbpack::FOLDERS_CODE), 0);
            EXPECT_EQ(inner.Finish(0), 0);
        }
        EXPECT_EQ(pack.SaveTable(TDbpack::TEMPLDOCS_CODE), 0);
        EXPECT_TRUE(RewrittenFiles().empty()) << "written before the operation ended";
        EXPECT_TRUE(pack.HasDirtyTables());
        EXPECT_EQ(outer.Finish(0), 0);
    }
    EXPECT_EQ(RewrittenFiles(), (std::set<QString>{"FOLDERS", "TEMPLDOCS", "TEMPLBODIES"}));
    EXPECT_FALSE(pack.HasDirtyTables());
}

TEST_F(DbpackTables, AScopeLeftWithoutFinishStillWrites)
{
    MarkAllFiles();
    {
        TDbpack::OperationScope scope(pack);
        pack.SaveTable(TDbpack::OWNERS_CODE);
    }
    EXPECT_EQ(RewrittenFiles(), (std::set<QString>{"OWNERS"}));
}

// A directory in the file's place makes the rename of the new file fail.
TEST_F(DbpackTables, AFailedWriteIsReportedAndRetried)
{
    const QString path = archive.TablePath("FOLDERS");
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path + "/blocker"));

    EXPECT_EQ(pack.SaveTable(TDbpack::FOLDERS_CODE), TDbpack::kSaveFailed);
    EXPECT_TRUE(pack.LastSaveError().contains("FOLDERS.xml")) << pack.LastSaveError().toStdString();

    {
        TDbpack::OperationScope scope(pack);
        EXPECT_EQ(pack.SaveTable(TDbpack::FOLDERS_CODE), 0);
        EXPECT_EQ(scope.Finish(0), TDbpack::kSaveFailed);
    }
    EXPECT_TRUE(pack.HasDirtyTables());

    ASSERT_TRUE(QDir(path).removeRecursively());
    EXPECT_EQ(pack.FlushDirtyTables(), 0);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(pack.HasDirtyTables());
}

TEST_F(DbpackTables, AnOperationsOwnErrorIsKeptOverASaveFailure)
{
    ASSERT_TRUE(QFile::remove(archive.TablePath("TEAMS")));
    ASSERT_TRUE(QDir().mkpath(archive.TablePath("TEAMS") + "/blocker"));
    TDbpack::OperationScope scope(pack);
    pack.SaveTable(TDbpack::TEAMS_CODE);
    EXPECT_EQ(scope.Finish(-27004), -27004);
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
