#include "inifixture.h"

#include <QDir>

#include <csignal>
#include <sys/resource.h>

using vardomel::IniFile;
using vardomel::IniResult;

namespace {

const QByteArray kLayout = "; grid layouts\r\n"
                           "[GridSettings]\r\n"
                           "Default=\r\n"
                           "Mine = old value\r\n"
                           "\r\n"
                           "[NLS]\r\n"
                           "NlsID=1\r\n"
                           "\r\n"
                           "\r\n"
                           "[Mine]\r\n"
                           "Width=10\r\n";

class IniFileWrite : public IniFileTest
{
protected:
    void SetUp() override { WriteBytes(kLayout); }
};

TEST_F(IniFileWrite, RewritesAChangedKeyOnItsOwnLine)
{
    IniFile ini(Path());
    ASSERT_TRUE(ini.WriteString("gridsettings", "MINE", "new value"));
    EXPECT_EQ(ReadBytes(), "; grid layouts\r\n"
                           "[GridSettings]\r\n"
                           "Default=\r\n"
                           "Mine=new value\r\n"
                           "\r\n"
                           "[NLS]\r\n"
                           "NlsID=1\r\n"
                           "\r\n"
                           "\r\n"
                           "[Mine]\r\n"
                           "Width=10\r\n");
}

TEST_F(IniFileWrite, AddsANewKeyAtTheEndOfItsSectionBeforeItsBlankLines)
{
    IniFile ini(Path());
    ASSERT_TRUE(ini.WriteInteger("nls", "Extra", 5));
    ASSERT_TRUE(ini.WriteString("GridSettings", "Other", ""));
    EXPECT_EQ(ReadBytes(), "; grid layouts\r\n"
                           "[GridSettings]\r\n"
                           "Default=\r\n"
                           "Mine = old value\r\n"
                           "Other=\r\n"
                           "\r\n"
                           "[NLS]\r\n"
                           "NlsID=1\r\n"
                           "Extra=5\r\n"
                           "\r\n"
                           "\r\n"
                           "[Mine]\r\n"
                           "Width=10\r\n");
    EXPECT_EQ(ini.ReadSection("GridSettings"), QStringList({"Default", "Mine", "Other"}));
}

TEST_F(IniFileWrite, AddsANewSectionAtTheEndOfTheFile)
{
    IniFile ini(Path());
    ASSERT_TRUE(ini.WriteString("LocalFilesClient", "DB", "Main"));
    EXPECT_EQ(ReadBytes(), kLayout + "[LocalFilesClient]\r\nDB=Main\r\n");
    EXPECT_EQ(ini.ReadSections(), QStringList({"GridSettings", "NLS", "Mine", "LocalFilesClient"}));
}

TEST_F(IniFileWrite, EraseSectionRemovesOnlyThatSection)
{
    IniFile ini(Path());
    ASSERT_TRUE(ini.EraseSection("nls"));
    EXPECT_EQ(ReadBytes(), "; grid layouts\r\n"
                           "[GridSettings]\r\n"
                           "Default=\r\n"
                           "Mine = old value\r\n"
                           "\r\n"
                           "[Mine]\r\n"
                           "Width=10\r\n");
    EXPECT_FALSE(ini.SectionExists("NLS"));
    EXPECT_TRUE(ini.EraseSection("NLS")) << "erasing a missing section is no error";
}

TEST_F(IniFileWrite, DeleteKeyRemovesOnlyThatLine)
{
    IniFile ini(Path());
    ASSERT_TRUE(ini.DeleteKey("GRIDSETTINGS", "mine"));
    EXPECT_EQ(ReadBytes(), "; grid layouts\r\n"
                           "[GridSettings]\r\n"
                           "Default=\r\n"
                           "\r\n"
                           "[NLS]\r\n"
                           "NlsID=1\r\n"
                           "\r\n"
                           "\r\n"
                           "[Mine]\r\n"
                           "Width=10\r\n");
    EXPECT_TRUE(ini.SectionExists("GridSettings"));
    EXPECT_TRUE(ini.DeleteKey("GridSettings", "Mine")) << "deleting a missing key is no error";
}

TEST_F(IniFileTest, DeleteKeyRemovesEveryCopyOfADuplicateKey)
{
    // Otherwise the second copy would show up as the value after the delete.
    WriteBytes("[LocalFilesClient]\nuserpas=one\nDB=x\nUSERPAS=two\n");
    IniFile ini(Path());
    ASSERT_TRUE(ini.DeleteKey("LocalFilesClient", "userpas"));
    EXPECT_FALSE(ini.ValueExists("LocalFilesClient", "userpas"));
    EXPECT_EQ(ReadBytes(), "[LocalFilesClient]\nDB=x\n");
}

TEST_F(IniFileTest, EraseSectionRemovesEveryPartOfARepeatedSection)
{
    WriteBytes("[Lay]\na=1\n[Keep]\nb=2\n[LAY]\nc=3\n");
    IniFile ini(Path());
    ASSERT_TRUE(ini.EraseSection("lay"));
    EXPECT_EQ(ReadBytes(), "[Keep]\nb=2\n");
}

TEST_F(IniFileTest, TheFirstWriteCreatesTheFileWithWindowsLineEndings)
{
    IniFile ini(Path());
    ASSERT_TRUE(ini.WriteString("LocalFilesClient", "DB", "Main"));
    ASSERT_TRUE(ini.WriteString("LocalFilesClient", "username", "ADMIN"));
    ASSERT_TRUE(ini.WriteInteger("NLS", "NlsID", 3));
    EXPECT_EQ(ReadBytes(),
              "[LocalFilesClient]\r\nDB=Main\r\nusername=ADMIN\r\n[NLS]\r\nNlsID=3\r\n");
}

TEST_F(IniFileTest, KeepsTheLineEndingsOfAnLfFile)
{
    WriteBytes("[NLS]\nNlsID=1\n");
    IniFile ini(Path());
    ASSERT_TRUE(ini.WriteInteger("NLS", "NlsID", 2));
    ASSERT_TRUE(ini.WriteString("New", "k", "v"));
    EXPECT_EQ(ReadBytes(), "[NLS]\nNlsID=2\n[New]\nk=v\n");
}

TEST_F(IniFileTest, WritesValuesAsTheyStandAndReadsThemBackTrimmed)
{
    IniFile ini(Path());
    const QString formula = QStringLiteral("a = b; \"c\" [d] %e%");
    ASSERT_TRUE(ini.WriteString("S", "formula", formula));
    ASSERT_TRUE(ini.WriteString("S", "padded", "  middle  "));
    ASSERT_TRUE(ini.WriteString("S", "cyrillic", QStringLiteral("Договор №5")));
    EXPECT_EQ(ini.ReadString("S", "formula"), formula);
    EXPECT_EQ(ini.ReadString("S", "padded"), "middle");
    EXPECT_EQ(ini.ReadString("S", "cyrillic"), QStringLiteral("Договор №5"));
    EXPECT_TRUE(ReadBytes().contains("formula=a = b; \"c\" [d] %e%\r\n"));
    EXPECT_TRUE(ReadBytes().contains(QStringLiteral("cyrillic=Договор №5\r\n").toUtf8()));
}

TEST_F(IniFileTest, ALineBreakInAValueIsWrittenAsABlank)
{
    IniFile ini(Path());
    ASSERT_TRUE(ini.WriteString("$Folder$", "FOLDNAME", "first\r\nsecond\nthird\rfourth"));
    ASSERT_TRUE(ini.WriteString("$Folder$", "FOLDCODE", "C1"));
    EXPECT_EQ(ini.ReadString("$Folder$", "FOLDNAME"), "first second third fourth");
    EXPECT_EQ(ini.ReadSection("$Folder$"), QStringList({"FOLDNAME", "FOLDCODE"}));
    EXPECT_EQ(ReadBytes(), "[$Folder$]\r\nFOLDNAME=first second third fourth\r\nFOLDCODE=C1\r\n");
}

TEST_F(IniFileTest, WriteBoolWritesOneOrZero)
{
    IniFile ini(Path());
    ASSERT_TRUE(ini.WriteBool("S", "on", true));
    ASSERT_TRUE(ini.WriteBool("S", "off", false));
    EXPECT_EQ(ReadBytes(), "[S]\r\non=1\r\noff=0\r\n");
    EXPECT_TRUE(ini.ReadBool("S", "on", false));
    EXPECT_FALSE(ini.ReadBool("S", "off", true));
}

TEST_F(IniFileTest, AWindows1251FileKeepsItsOtherLinesWhenAKeyChanges)
{
    WriteBytes("[$Folder$]\r\nFOLDNAME=\xC4\xEE\xE3\xEE\xE2\xEE\xF0\xFB\r\nFOLDCODE=1\r\n");
    IniFile ini(Path());
    ASSERT_TRUE(ini.WriteInteger("$Folder$", "FOLDCODE", 2));
    IniFile again(Path());
    EXPECT_EQ(again.ReadString("$Folder$", "FOLDNAME"), QStringLiteral("Договоры"));
    EXPECT_EQ(again.ReadInteger("$Folder$", "FOLDCODE", 0), 2);
}

TEST_F(IniFileTest, TwoObjectsOnOneFileDoNotLoseEachOthersChanges)
{
    IniFile client(Path());
    IniFile admin(Path());
    ASSERT_TRUE(client.WriteString("LocalFilesClient", "username", "ANNA"));
    ASSERT_TRUE(admin.WriteString("LocalFilesAdmin", "username", "BORIS"));
    ASSERT_TRUE(client.WriteInteger("NLS", "NlsID", 2));
    IniFile reader(Path());
    EXPECT_EQ(reader.ReadString("LocalFilesClient", "username"), "ANNA");
    EXPECT_EQ(reader.ReadString("LocalFilesAdmin", "username"), "BORIS");
    EXPECT_EQ(reader.ReadInteger("NLS", "NlsID", 0), 2);
}

struct NameCase
{
    const char* label;
    QString section;
    QString key;
};

class IniRefusedNames : public IniFileTest, public ::testing::WithParamInterface<NameCase>
{
};

TEST_P(IniRefusedNames, AreReportedAndNothingIsWritten)
{
    WriteBytes("[S]\nk=v\n");
    IniFile ini(Path());
    const auto result = ini.WriteString(GetParam().section, GetParam().key, "value");
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(ini.LastError(), result.error);
    EXPECT_EQ(ReadBytes(), "[S]\nk=v\n");
}

INSTANTIATE_TEST_SUITE_P(Names, IniRefusedNames,
                         ::testing::Values(NameCase{"SectionWithBracket", "Lay]out", "k"},
                                           NameCase{"SectionWithEquals", "a=b", "k"},
                                           NameCase{"SectionWithLineBreak", "a\nb", "k"},
                                           NameCase{"EmptySection", "  ", "k"},
                                           NameCase{"KeyWithEquals", "S", "a=b"},
                                           NameCase{"KeyWithBracket", "S", "a]"},
                                           NameCase{"KeyWithLineBreak", "S", "a\r\nb"},
                                           NameCase{"KeyLikeASection", "S", "[T"},
                                           NameCase{"KeyLikeAComment", "S", ";note"},
                                           NameCase{"EmptyKey", "S", ""}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(IniFileTest, AWriteIntoAMissingFolderIsReported)
{
    IniFile ini(m_folder.filePath(QStringLiteral("Admin/LumiClient.ini")));
    const auto result = ini.WriteInteger("NLS", "NlsID", 3);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains("LumiClient.ini")) << result.error.toStdString();
    EXPECT_EQ(ini.LastError(), result.error);
    EXPECT_FALSE(ini.ValueExists("NLS", "NlsID")) << "the change that failed is not kept";
}

TEST_F(IniFileTest, AFileThatCannotBeReadIsNeverOverwritten)
{
    ASSERT_TRUE(QDir(m_folder.path()).mkdir(QStringLiteral("LumiClient.ini")));
    IniFile ini(Path());
    EXPECT_FALSE(ini.WriteString("S", "k", "v").ok);
    EXPECT_FALSE(ini.LastError().isEmpty());
    EXPECT_TRUE(QFileInfo(Path()).isDir());
}

// A file of one of the archive's own folders is read and replaced through that folder; a link in
// the folder's place is neither read nor written through, where a file named by path follows it.
TEST_F(IniFileTest, AFileInItsOwnFolderIsNeverReadOrWrittenThroughALinkInPlaceOfThatFolder)
{
    WriteBytes("[NLS]\r\nNlsID=4\r\n");
    auto own = IniFile::InOwnFolder(Path());
    EXPECT_EQ(own.ReadInteger("NLS", "NlsID", 0), 4);
    EXPECT_TRUE(own.WriteInteger("NLS", "NlsID", 6).ok);
    EXPECT_EQ(ReadBytes(), "[NLS]\r\nNlsID=6\r\n");

    const QDir root(m_folder.path());
    ASSERT_TRUE(root.mkdir(QStringLiteral("outside")));
    const QByteArray outsideBytes = "[NLS]\r\nNlsID=2\r\n";
    {
        QFile outside(root.filePath(QStringLiteral("outside/LumiClient.ini")));
        ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
        outside.write(outsideBytes);
    }
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("outside")),
                            root.filePath(QStringLiteral("Admin"))));
    const QString linked = root.filePath(QStringLiteral("Admin/LumiClient.ini"));

    EXPECT_EQ(IniFile(linked).ReadInteger("NLS", "NlsID", 0), 2); // by path, as named
    auto refused = IniFile::InOwnFolder(linked);
    EXPECT_EQ(refused.ReadInteger("NLS", "NlsID", 0), 0);
    const IniResult result = refused.WriteInteger("NLS", "NlsID", 5);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains("symbolic link")) << result.error.toStdString();
    QFile outside(root.filePath(QStringLiteral("outside/LumiClient.ini")));
    ASSERT_TRUE(outside.open(QIODevice::ReadOnly));
    EXPECT_EQ(outside.readAll(), outsideBytes);
    EXPECT_EQ(QDir(root.filePath(QStringLiteral("outside"))).entryList(QDir::Files),
              QStringList{QStringLiteral("LumiClient.ini")});
}

// Limits the size of files this process may write, so that a write fails even for root.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};

TEST_F(IniFileWrite, AFailedWriteLeavesTheOldFileAndReportsTheFailure)
{
    IniFile ini(Path());
    IniResult result;
    {
        const FileSizeLimit limit(static_cast<rlim_t>(kLayout.size()) + 16);
        result = ini.WriteString("GridSettings", "Mine", QString(4096, u'x'));
    }
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(ini.LastError(), result.error);
    EXPECT_EQ(ReadBytes(), kLayout);
    EXPECT_EQ(ini.ReadString("GridSettings", "Mine"), "old value");
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files), QStringList({"LumiClient.ini"}))
        << "no temporary file is left behind";

    ASSERT_TRUE(ini.WriteString("GridSettings", "Mine", "after"));
    EXPECT_TRUE(ini.LastError().isEmpty());
}

} // namespace
