#include "inifixture.h"

#include "platform/ini/inibatch.h"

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

TEST_F(IniFileTest, ABatchWithoutChangesDoesNotCreateTheFile)
{
    IniFile ini(Path());
    IniBatch batch(ini);
    ASSERT_TRUE(ini.DeleteKey("S", "a"));
    ASSERT_TRUE(batch.Commit());
    EXPECT_FALSE(QFile::exists(Path()));
}

} // namespace
