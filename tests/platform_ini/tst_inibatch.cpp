#include "inifixture.h"

#include "platform/ini/inibatch.h"

#include <QDir>

using vardomel::IniBatch;
using vardomel::IniFile;

namespace {

TEST_F(IniFileTest, ABatchWritesTheFileOnceAtItsEnd)
{
    WriteBytes("[GridSettings]\r\nDefault=\r\n");
    IniFile ini(Path());
    IniBatch batch(ini);
    for (int column = 0; column < 30; ++column)
        ASSERT_TRUE(ini.WriteInteger("Mine\\Column" + QString::number(column), "Width", column));
    ASSERT_TRUE(ini.WriteString("GridSettings", "Mine", ""));

    EXPECT_EQ(ReadBytes(), "[GridSettings]\r\nDefault=\r\n") << "nothing written before the end";
    EXPECT_EQ(ini.ReadInteger("mine\\column7", "width", -1), 7) << "reads see pending changes";

    ASSERT_TRUE(batch.Commit());
    IniFile reader(Path());
    EXPECT_EQ(reader.ReadSection("GridSettings"), QStringList({"Default", "Mine"}));
    EXPECT_EQ(reader.ReadSections().size(), 31);
    EXPECT_EQ(reader.ReadInteger("Mine\\Column29", "Width", -1), 29);
}

TEST_F(IniFileTest, OnlyTheOutermostBatchWrites)
{
    IniFile ini(Path());
    {
        IniBatch outer(ini);
        {
            IniBatch inner(ini);
            ASSERT_TRUE(ini.WriteString("S", "a", "1"));
            ASSERT_TRUE(inner.Commit());
        }
        EXPECT_FALSE(QFile::exists(Path()));
        ASSERT_TRUE(ini.EraseSection("S"));
        ASSERT_TRUE(ini.WriteString("T", "b", "2"));
    } // the outer batch ends without Commit() and still writes
    EXPECT_EQ(ReadBytes(), "[T]\r\nb=2\r\n");
    EXPECT_TRUE(ini.LastError().isEmpty());
}

TEST_F(IniFileTest, AFailedBatchDiscardsItsChangesAndReportsTheFailure)
{
    const QString missingFolderFile = m_folder.filePath(QStringLiteral("Admin/LumiClient.ini"));
    IniFile ini(missingFolderFile);
    IniBatch batch(ini);
    ASSERT_TRUE(ini.WriteString("S", "a", "1"));
    const auto result = batch.Commit();
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_FALSE(ini.ValueExists("S", "a"));
}

// The changes of a batch whose file cannot be read are refused one by one; the batch's commit
// says so too, although it has nothing to write.
TEST_F(IniFileTest, ABatchWhoseFileCannotBeReadFailsItsCommit)
{
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("LumiClient.ini")));
    IniFile ini(Path());
    IniBatch batch(ini);
    EXPECT_FALSE(ini.EraseSection("S").ok);
    const auto result = batch.Commit();
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(ini.LastError(), result.error);
}

TEST_F(IniFileTest, ABatchWithoutChangesDoesNotCreateTheFile)
{
    IniFile ini(Path());
    IniBatch batch(ini);
    ASSERT_TRUE(ini.DeleteKey("S", "a"));
    ASSERT_TRUE(batch.Commit());
    EXPECT_FALSE(QFile::exists(Path()));
}

// Many changes in one batch, in every order: each key lands at the end of its own section
// (the first part of a repeated one), also after lines were added or removed above it.
TEST_F(IniFileTest, ABatchOfChangesKeepsEveryKeyInItsSection)
{
    WriteBytes("[A]\na=1\n\n[B]\nb=1\n[a]\nc=1\n");
    IniFile ini(Path());
    {
        IniBatch batch(ini);
        ini.WriteString("B", "b2", "2");
        ini.WriteString("A", "a2", "2");
        ini.WriteString("C", "x", "1");
        ini.WriteString("A", "c", "3"); // found in the second part of A
        ini.DeleteKey("A", "a");
        ini.WriteString("B", "b3", "3");
        ini.WriteString("C", "y", "2");
        ini.EraseSection("B");
        ini.WriteString("A", "a3", "3");
        ini.WriteString("C", "z", "3");
        ASSERT_TRUE(batch.Commit());
    }
    EXPECT_EQ(ReadBytes(), "[A]\na2=2\na3=3\n\n[a]\nc=3\n[C]\nx=1\ny=2\nz=3\n");
}

} // namespace
